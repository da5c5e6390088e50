#include "engine/outputselector.h"
#include "queuedspy.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

namespace {
const int kWaitMs = 10000;
// How long a selection that must not come is given to show that it does.
const int kQuietMs = 300;

// A selection that records what it was asked, may be held at its start, and
// notes how many selections ever ran at the same time.
struct Recorder
{
    QMutex mutex;
    QStringList asked;
    QSemaphore started;
    QSemaphore gate;
    bool holding = false;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};

    OutputSelector::Selection selection()
    {
        return [this](const QString& output) {
            const int now = ++running;
            mostAtOnce = qMax(mostAtOnce.load(), now);
            {
                QMutexLocker lock(&mutex);
                asked << output;
            }
            started.release();
            if (holding)
                gate.acquire();
            QThread::msleep(5);
            --running;
            return output == QLatin1String("none") ? QString() : output;
        };
    }
    QStringList askedSoFar()
    {
        QMutexLocker lock(&mutex);
        return asked;
    }
};

QStringList names(const QueuedSpy& spy)
{
    QStringList result;
    for (const QVariantList& call : spy.calls())
        result << call.first().toString();
    return result;
}
} // namespace

class TestOutputSelector : public QObject
{
    Q_OBJECT
private slots:
    void singleRequestIsReportedInOwnerThread();
    void twoQuickRequestsAppliedInArrivalOrder();
    void newerRequestReplacesOneNotStarted();
    void neverTwoSelectionsAtOnce();
    void emptyResultIsReported();
    void destroyedWhileSelectingReportsNothing();
};

void TestOutputSelector::singleRequestIsReportedInOwnerThread()
{
    Recorder recorder;
    OutputSelector selector(recorder.selection());
    QThread* reportedIn = nullptr;
    QStringList reported;
    connect(&selector, &OutputSelector::selected, this, [&](QString name) {
        reportedIn = QThread::currentThread();
        reported << name;
    });
    selector.request(QStringLiteral("hdmi"));
    QTRY_COMPARE_WITH_TIMEOUT(reported, QStringList{QStringLiteral("hdmi")}, kWaitMs);
    QCOMPARE(reportedIn, QThread::currentThread());
    QCOMPARE(recorder.askedSoFar(), QStringList{QStringLiteral("hdmi")});
}

// The first selection is still running when the second is asked for: the
// second runs after it, and the reports come in the same order.
void TestOutputSelector::twoQuickRequestsAppliedInArrivalOrder()
{
    Recorder recorder;
    recorder.holding = true;
    OutputSelector selector(recorder.selection());
    QueuedSpy spy(&selector, &OutputSelector::selected);
    selector.request(QStringLiteral("spdif"));
    QVERIFY(recorder.started.tryAcquire(1, kWaitMs));
    selector.request(QStringLiteral("hdmi"));
    recorder.gate.release(2);
    QVERIFY(spy.waitForCount(2, kWaitMs));
    QCOMPARE(names(spy), QStringList({"spdif", "hdmi"}));
    QCOMPARE(recorder.askedSoFar(), QStringList({"spdif", "hdmi"}));
    QVERIFY(spy.staysQuiet(kQuietMs));
}

void TestOutputSelector::newerRequestReplacesOneNotStarted()
{
    Recorder recorder;
    recorder.holding = true;
    OutputSelector selector(recorder.selection());
    QueuedSpy spy(&selector, &OutputSelector::selected);
    selector.request(QStringLiteral("spdif"));
    QVERIFY(recorder.started.tryAcquire(1, kWaitMs));
    selector.request(QStringLiteral("hdmi"));
    selector.request(QStringLiteral("usbxxx"));
    recorder.gate.release(2);
    QVERIFY(spy.waitForCount(2, kWaitMs));
    QVERIFY(spy.staysQuiet(kQuietMs));
    QCOMPARE(names(spy), QStringList({"spdif", "usbxxx"}));
    QCOMPARE(recorder.askedSoFar(), QStringList({"spdif", "usbxxx"}));
}

// Requests from a burst of panel lines: one selection at a time, and the
// last one asked for is the last one made and reported.
void TestOutputSelector::neverTwoSelectionsAtOnce()
{
    Recorder recorder;
    OutputSelector selector(recorder.selection());
    QueuedSpy spy(&selector, &OutputSelector::selected);
    const QStringList outputs = {"mp", "spdif", "hdmi"};
    for (int i = 0; i < 40; ++i) {
        selector.request(outputs.at(i % outputs.size()));
        if (i % 7 == 0)
            QThread::msleep(3);
    }
    // The newest request names an output asked for only this once: once
    // it is reported, nothing may follow it.
    selector.request(QStringLiteral("usbxxx"));
    QTRY_VERIFY_WITH_TIMEOUT(names(spy).contains(QLatin1String("usbxxx")), kWaitMs);
    QVERIFY(spy.staysQuiet(kQuietMs));
    QCOMPARE(names(spy).last(), QStringLiteral("usbxxx"));
    QCOMPARE(recorder.mostAtOnce.load(), 1);
    QCOMPARE(names(spy), recorder.askedSoFar());
}

void TestOutputSelector::emptyResultIsReported()
{
    Recorder recorder;
    OutputSelector selector(recorder.selection());
    QueuedSpy spy(&selector, &OutputSelector::selected);
    selector.request(QStringLiteral("none"));
    QVERIFY(spy.waitForCount(1, kWaitMs));
    QCOMPARE(names(spy), QStringList{QString()});
}

void TestOutputSelector::destroyedWhileSelectingReportsNothing()
{
    Recorder recorder;
    recorder.holding = true;
    int reports = 0;
    std::thread releaser;
    {
        OutputSelector selector(recorder.selection());
        connect(&selector, &OutputSelector::selected, this, [&reports] { ++reports; });
        selector.request(QStringLiteral("spdif"));
        QVERIFY(recorder.started.tryAcquire(1, kWaitMs));
        selector.request(QStringLiteral("hdmi"));
        // Lets the running selection end while the destructor waits for it.
        releaser = std::thread([&recorder] {
            QThread::msleep(kQuietMs);
            recorder.gate.release(2);
        });
    }
    releaser.join();
    QTest::qWait(kQuietMs);
    QCOMPARE(reports, 0);
    QCOMPARE(recorder.askedSoFar(), QStringList{QStringLiteral("spdif")});
}

QTEST_GUILESS_MAIN(TestOutputSelector)
#include "tst_outputselector.moc"
