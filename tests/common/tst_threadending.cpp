// Ending a worker thread on exit: a worker that does not stop within the
// bound is never destroyed while it runs, and goes once it has ended.

#include "common/threadending.h"

#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThread>

namespace {
const unsigned long kShortWaitMs = 50;
}

class TestThreadEnding : public QObject
{
    Q_OBJECT
private slots:
    void idleWorkerEnds();
    void busyWorkerOutlivesItsParent();
    void endedThreadHandedOverIsDeleted();
};

void TestThreadEnding::idleWorkerEnds()
{
    QObject owner;
    QPointer<QThread> thread(new QThread(&owner));
    thread->start();
    QVERIFY(ThreadEnding::endWithin(thread, kShortWaitMs));
    QVERIFY(thread->isFinished());
    QCOMPARE(thread->parent(), &owner);
}

void TestThreadEnding::busyWorkerOutlivesItsParent()
{
    QSemaphore started;
    QSemaphore release;
    auto* owner = new QObject;
    QPointer<QThread> thread(QThread::create([&] {
        started.release();
        release.acquire();
    }));
    thread->setParent(owner);
    thread->start();
    started.acquire();
    QVERIFY(!ThreadEnding::endWithin(thread, kShortWaitMs));
    QVERIFY(thread && thread->isRunning());
    QVERIFY(!thread->parent());
    // Destroying a running QThread aborts the program: the owner's end must
    // not take it along.
    delete owner;
    QVERIFY(thread && thread->isRunning());
    release.release();
    QTRY_VERIFY(!thread);
}

// A thread that ended (its finished() already emitted) just before it was
// handed over is deleted all the same, and only once; one still running
// goes when it ends.
void TestThreadEnding::endedThreadHandedOverIsDeleted()
{
    QPointer<QThread> ended(QThread::create([] {}));
    ended->start();
    QVERIFY(ended->wait());
    ThreadEnding::deleteOnceEnded(ended);
    QTRY_VERIFY(!ended);

    QSemaphore release;
    QPointer<QThread> running(QThread::create([&] { release.acquire(); }));
    running->start();
    ThreadEnding::deleteOnceEnded(running);
    QTest::qWait(int(kShortWaitMs));
    QVERIFY(running);
    release.release();
    QTRY_VERIFY(!running);
}

QTEST_GUILESS_MAIN(TestThreadEnding)
#include "tst_threadending.moc"
