#include "boxmpd.h"
#include "common/globals.h"
#include "engine/cmpdidleloop.h"
#include "engine/cmpdstart.h"
#include "engine/upnp/plt_mediarenderer.h"
#include "engine/upnp/plt_upnp.h"
#include "storage/cinotify.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace boxmpd;

namespace {
// What the box promises: MPD listens within 2 s once both gates are open
// (plus the one-second gate poll when a gate opens later), and runs again
// within 2.5 s after it ended.
const int kListenWithinMs = 2000;
const int kGatePollMs = 1000;
const int kRestartWithinMs = 2500;
// Those are goals, printed as figures: a wait fails only past this many
// times the goal (a busy 2-core machine misses a goal now and then).
const int kGoalSlack = 4;
// Long enough for the supervisor to act on an open gate several times.
const int kQuietMs = 3 * kGatePollMs;
const char* const kRunsFile = "/tmp/start-runs";
// The UPnP library takes the sandbox's interface once its address is no
// longer tentative.
const int kInterfaceReadyMs = 10000;
const char kListingScript[] = "#!/bin/sh\nls -l /proc/$$/fd\nexec mpd --no-daemon /var/lib/mpd/mpd.conf\n";

// Descriptors of this process that a program it starts would inherit.
QSet<int> inheritableDescriptors()
{
    QSet<int> fds;
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& entry : entries) {
        const int flags = fcntl(entry.toInt(), F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            fds << entry.toInt();
    }
    return fds;
}

QStringList runMarks()
{
    return readFile(QString::fromLatin1(kMpdLog))
        .split(QLatin1Char('\n'))
        .filter(QRegularExpression("^run "));
}
} // namespace

class TestCmpdstart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneGateAloneStartsNothing_data();
    void oneGateAloneStartsNothing();
    void startsMpdWhenBothGatesAreOpen();
    void restartsAfterMpdEnds_data();
    void restartsAfterMpdEnds();
    void scriptEndingAtOnceRunsEverySecond();
    void scriptThatCannotRunIsRetried();
    void mpdInheritsNoDescriptorOfTheProgram();
    void mpdInheritsNoSocketOfTheRenderer();

private:
    void waitForMpd(int withinMs);
    void restartMpdListingItsDescriptors();
    QStringList inheritedByMpd() const;

    // What the test runner handed down to this process.
    QSet<int> m_fromTestRunner;

    std::unique_ptr<Cmpdstart> m_supervisor;
};

void TestCmpdstart::initTestCase()
{
    if (!isInBox())
        QSKIP("needs the box sandbox");
    m_fromTestRunner = inheritableDescriptors();
}

void TestCmpdstart::init()
{
    isMpdstart = false;
    boot_mpd = false;
    QVERIFY(writeFile(QString::fromLatin1(kStartScript), QString::fromLatin1(kMarkingStartScript), 0755));
    QFile::remove(QString::fromLatin1(kMpdLog));
    QFile::remove(QString::fromLatin1(kRunsFile));
    QVERIFY(mpdPids().isEmpty());
}

// Ending the supervisor ends the MPD it runs.
void TestCmpdstart::cleanup()
{
    m_supervisor.reset();
    QTRY_VERIFY(mpdPids().isEmpty());
}

void TestCmpdstart::waitForMpd(int withinMs)
{
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(mpdAnswers(), kGoalSlack * withinMs);
    qInfo("MPD answers after %lld ms (goal %d ms)", static_cast<long long>(clock.elapsed()), withinMs);
}

void TestCmpdstart::oneGateAloneStartsNothing_data()
{
    QTest::addColumn<bool>("usbLinked");
    QTest::newRow("boot-time USB disks linked, shares not remounted") << true;
    QTest::newRow("shares remounted, USB disks not linked") << false;
}

void TestCmpdstart::oneGateAloneStartsNothing()
{
    QFETCH(bool, usbLinked);
    isMpdstart = usbLinked;
    boot_mpd = !usbLinked;
    m_supervisor = std::make_unique<Cmpdstart>();
    m_supervisor->start();

    QTest::qWait(kQuietMs);
    QVERIFY(mpdPids().isEmpty());
    QVERIFY(!QFile::exists(QString::fromLatin1(kMpdLog)));

    isMpdstart = true;
    boot_mpd = true;
    waitForMpd(kGatePollMs + kListenWithinMs);
}

void TestCmpdstart::startsMpdWhenBothGatesAreOpen()
{
    isMpdstart = true;
    boot_mpd = true;
    m_supervisor = std::make_unique<Cmpdstart>();
    m_supervisor->start();
    waitForMpd(kListenWithinMs);
    QCOMPARE(mpdPids().size(), 1);
    QCOMPARE(runMarks(), QStringList{QStringLiteral("run %1").arg(mpdPid())});
}

void TestCmpdstart::restartsAfterMpdEnds_data()
{
    QTest::addColumn<bool>("byProtocol");
    QTest::newRow("kill command") << true;
    QTest::newRow("kill -9") << false;
}

void TestCmpdstart::restartsAfterMpdEnds()
{
    QFETCH(bool, byProtocol);
    isMpdstart = true;
    boot_mpd = true;
    m_supervisor = std::make_unique<Cmpdstart>();
    m_supervisor->start();
    waitForMpd(kListenWithinMs);
    const int first = mpdPid();

    for (int round = 0; round < 2; ++round) {
        const int previous = mpdPid();
        if (byProtocol)
            QVERIFY(killMpdByProtocol());
        else
            kill(previous, SIGKILL);
        QTRY_VERIFY(!mpdPids().contains(previous));
        waitForMpd(kRestartWithinMs);
        const int current = mpdPid();
        QVERIFY(current != previous && current != first);
        QCOMPARE(runMarks(), QStringList{QStringLiteral("run %1").arg(current)});
    }
}

void TestCmpdstart::scriptEndingAtOnceRunsEverySecond()
{
    QVERIFY(writeFile(QString::fromLatin1(kStartScript),
                      QStringLiteral("#!/bin/sh\ndate +%s%N >>%1\necho \"run $$\"\nexit 1\n").arg(kRunsFile),
                      0755));
    isMpdstart = true;
    boot_mpd = true;
    m_supervisor = std::make_unique<Cmpdstart>();
    m_supervisor->start();

    auto runs = [] { return readFile(QString::fromLatin1(kRunsFile)).split('\n', Qt::SkipEmptyParts); };
    QTRY_VERIFY_WITH_TIMEOUT(runs().size() >= 4, 4 * kQuietMs);
    const QStringList times = runs();
    for (int i = 1; i < times.size(); ++i) {
        const qint64 gapMs = (times[i].toLongLong() - times[i - 1].toLongLong()) / 1000000;
        QVERIFY2(gapMs >= 900 && gapMs < 2000, qPrintable(QString::number(gapMs)));
    }
    // Each start empties the log: it holds the latest run's mark alone
    // (read just after a start, the new script may not have written yet).
    QTRY_COMPARE(runMarks().size(), 1);
}

void TestCmpdstart::scriptThatCannotRunIsRetried()
{
    QVERIFY(writeFile(QString::fromLatin1(kStartScript), QString::fromLatin1(kMarkingStartScript), 0644));
    isMpdstart = true;
    boot_mpd = true;
    m_supervisor = std::make_unique<Cmpdstart>();
    m_supervisor->start();

    QTRY_VERIFY(
        readFile(QString::fromLatin1(kMpdLog)).contains(QLatin1String("execl error: Permission denied")));
    QVERIFY(mpdPids().isEmpty());
    QVERIFY(chmod(kStartScript, 0755) == 0);
    waitForMpd(kGatePollMs + kListenWithinMs);
    QVERIFY(!readFile(QString::fromLatin1(kMpdLog)).contains(QLatin1String("execl error")));
}

// The start script lists its descriptors while the program holds an MPD
// connection and the media watcher: beside the standard three and the
// shell's own there is nothing of the program.
void TestCmpdstart::mpdInheritsNoDescriptorOfTheProgram()
{
    isMpdstart = true;
    boot_mpd = true;
    m_supervisor = std::make_unique<Cmpdstart>();
    m_supervisor->start();
    waitForMpd(kListenWithinMs);
    Cmpdidleloop idleLoop;
    idleLoop.start();
    CInotify watcher(nullptr, QStringLiteral("/opt/media"));
    QTRY_COMPARE(ownMpdConnections(), 1);
    QCOMPARE(inheritableDescriptors(), m_fromTestRunner);

    restartMpdListingItsDescriptors();
    const QString listing = readFile(QString::fromLatin1(kMpdLog));
    QVERIFY2(listing.contains(QLatin1String(" 2 -> /run/mpd.log")), qPrintable(listing));
    QVERIFY2(inheritedByMpd().isEmpty(), qPrintable(listing));
}

// The UPnP library opens its sockets without close-on-exec, and so may any
// other library: MPD gets none of them.
void TestCmpdstart::mpdInheritsNoSocketOfTheRenderer()
{
    PLT_UPnP upnp(1900, true);
    NPT_Reference<PLT_DeviceHost> renderer(new PLT_MediaRenderer("Lurano by JKV QEL"));
    upnp.AddDevice(renderer);
    QTRY_VERIFY_WITH_TIMEOUT(!NPT_FAILED(upnp.Start()), kInterfaceReadyMs);
    const int socketWithoutCloexec = socket(AF_INET, SOCK_DGRAM, 0);
    QVERIFY(socketWithoutCloexec > 2);
    QVERIFY(inheritableDescriptors().contains(socketWithoutCloexec));

    isMpdstart = true;
    boot_mpd = true;
    m_supervisor = std::make_unique<Cmpdstart>();
    m_supervisor->start();
    waitForMpd(kListenWithinMs);
    restartMpdListingItsDescriptors();
    const QString listing = readFile(QString::fromLatin1(kMpdLog));
    close(socketWithoutCloexec);
    upnp.Stop();
    QVERIFY2(!listing.contains(QLatin1String("socket:")), qPrintable(listing));
    QVERIFY2(inheritedByMpd().isEmpty(), qPrintable(listing));
}

// MPD is started again by a script that first lists its descriptors into
// MPD's log.
void TestCmpdstart::restartMpdListingItsDescriptors()
{
    QVERIFY(writeFile(QString::fromLatin1(kStartScript), QString::fromLatin1(kListingScript), 0755));
    const int previous = mpdPid();
    QVERIFY(killMpdByProtocol());
    QTRY_VERIFY(!mpdPids().contains(previous));
    waitForMpd(kRestartWithinMs);
}

// The lines of the listing for descriptors above 2 that the test runner did
// not hand down and that are not the script itself.
QStringList TestCmpdstart::inheritedByMpd() const
{
    const QString listing = readFile(QString::fromLatin1(kMpdLog));
    QStringList inherited;
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = QRegularExpression(" (\\d+) -> (.*)$").match(line);
        if (!m.hasMatch())
            continue;
        const int fd = m.captured(1).toInt();
        if (fd > 2 && !m_fromTestRunner.contains(fd) && m.captured(2) != QLatin1String(kStartScript))
            inherited << line;
    }
    return inherited;
}

QTEST_GUILESS_MAIN(TestCmpdstart)
#include "tst_cmpdstart.moc"
