#include "boxmpd.h"
#include "common/globals.h"
#include "engine/cmpdidleloop.h"
#include "engine/cmpdstart.h"
#include "queuedspy.h"

#include <QElapsedTimer>
#include <QTest>
#include <memory>

using namespace boxmpd;

namespace {
// The idle loop retries every 3 s while MPD is down; MPD itself comes back
// within 2.5 s.
const int kReconnectWithinMs = 3000 + 2500 + 1000;
// A new MPD without a database scans the library first.
const int kFirstScanMs = 60000;
// An update's reports are all in once none has come for this long.
const int kQuietMs = 500;
const int kQuietBoundMs = 10000;

bool mpdScans()
{
    return mpc({QStringLiteral("status")}).contains(QStringLiteral("Updating DB"));
}
} // namespace

class TestCmpdidleloop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void updateIsReportedAtItsStartAndEnd();
    void followsMpdAcrossRestarts();
    void retriesWhileMpdIsDown();

private:
    void updateAndExpectTwoMoreSignals();

    std::unique_ptr<Cmpdstart> m_supervisor;
    std::unique_ptr<Cmpdidleloop> m_idleLoop;
    // The loop reports from its own thread.
    std::unique_ptr<QueuedSpy> m_spy;
};

void TestCmpdidleloop::initTestCase()
{
    if (!isInBox())
        QSKIP("needs the box sandbox");
    QVERIFY(writeFile(QString::fromLatin1(kStartScript), QString::fromLatin1(kBoxStartScript), 0755));
    isMpdstart = true;
    boot_mpd = true;
}

void TestCmpdidleloop::init()
{
    m_supervisor = std::make_unique<Cmpdstart>();
    m_supervisor->start();
    QTRY_VERIFY(mpdAnswers());
    // The end of MPD's own first scan is no update of the test's: the loop
    // starts after it.
    QTRY_VERIFY_WITH_TIMEOUT(!mpdScans(), kFirstScanMs);
    m_idleLoop = std::make_unique<Cmpdidleloop>();
    m_spy = std::make_unique<QueuedSpy>(m_idleLoop.get(), &Cmpdidleloop::databaseupdate);
    m_idleLoop->start();
    QTRY_COMPARE(ownMpdConnections(), 1);
}

void TestCmpdidleloop::cleanup()
{
    m_spy.reset();
    m_idleLoop.reset();
    QCOMPARE(ownMpdConnections(), 0);
    m_supervisor.reset();
    QTRY_VERIFY(mpdPids().isEmpty());
}

// MPD reports an update's start and its end as two "update" idle events;
// when both fall between two idle calls of the loop (an update of an
// unchanged library on a busy machine), MPD reports them once. So an update
// brings one or two reports, and at least one once the update is over.
void TestCmpdidleloop::updateAndExpectTwoMoreSignals()
{
    const int before = m_spy->count();
    QCOMPARE(shell(QStringLiteral("mpc -q update --wait")), 0);
    QTRY_VERIFY(m_spy->count() >= before + 1);
    // The end's report may come a moment after the start's on a busy
    // machine: the reports are counted once none has come for a while, so
    // that a late one is not taken for the next update's.
    QElapsedTimer quiet;
    quiet.start();
    int seen = m_spy->count();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (m_spy->count() != seen) {
                seen = m_spy->count();
                quiet.restart();
            }
            return quiet.elapsed() >= kQuietMs;
        }(),
        kQuietBoundMs);
    QVERIFY2(m_spy->count() <= before + 2, qPrintable(QString::number(m_spy->count() - before)));
}

void TestCmpdidleloop::updateIsReportedAtItsStartAndEnd()
{
    updateAndExpectTwoMoreSignals();
    updateAndExpectTwoMoreSignals();
}

void TestCmpdidleloop::followsMpdAcrossRestarts()
{
    for (int round = 0; round < 3; ++round) {
        const int previous = mpdPid();
        QVERIFY(killMpdByProtocol());
        QTRY_VERIFY(!mpdPids().contains(previous));
        QTRY_VERIFY_WITH_TIMEOUT(ownMpdConnections() == 1, kReconnectWithinMs);
        updateAndExpectTwoMoreSignals();
    }
}

// Started while MPD is down, the loop connects once MPD is there.
void TestCmpdidleloop::retriesWhileMpdIsDown()
{
    m_spy.reset();
    m_idleLoop.reset();
    m_supervisor.reset();
    QTRY_VERIFY(mpdPids().isEmpty());

    m_idleLoop = std::make_unique<Cmpdidleloop>();
    m_spy = std::make_unique<QueuedSpy>(m_idleLoop.get(), &Cmpdidleloop::databaseupdate);
    m_idleLoop->start();
    m_supervisor = std::make_unique<Cmpdstart>();
    m_supervisor->start();
    QTRY_VERIFY_WITH_TIMEOUT(ownMpdConnections() == 1, kReconnectWithinMs);
    updateAndExpectTwoMoreSignals();
}

QTEST_GUILESS_MAIN(TestCmpdidleloop)
#include "tst_cmpdidleloop.moc"
