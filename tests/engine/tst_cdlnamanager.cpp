#include "boxmpd.h"
#include "common/globals.h"
#include "engine/cdlnamanager.h"
#include "storage/cinotify.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace boxmpd;

namespace {
const char* const kControlScript = "/opt/minidlna/minidlna";
const char* const kServerPidFile = "/run/minidlna/minidlna.pid";
// Three read periods of the media watcher.
const int kMediaChangeWithinMs = 9000;
// Long enough for a command that was wrongly started to have run.
const int kQuietMs = 1500;
// Three restarts one after another, each stop allowed 2 s before a kill:
// on a slow (sanitizer) build or a busy machine the last server is up well
// after 5 s.
const int kRestartsWithinMs = 20000;

QStringList serverCalls()
{
    return readFile(QString::fromLatin1(kStandinsLog))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .filter(QRegularExpression("^minidlna "));
}

QString call(const char* action)
{
    return QStringLiteral("minidlna '%1'").arg(QLatin1String(action));
}

// Returns the pid of a running server, or -1. Text that is empty or not a number converts to 0 and
// counts as no server.
int serverPid()
{
    const int pid = readFile(QString::fromLatin1(kServerPidFile)).trimmed().toInt();
    if (pid <= 0 || !QFile::exists(QStringLiteral("/proc/%1").arg(pid)))
        return -1;
    // A pid file can outlive its process and the number can be reused, so the process name has to
    // match too.
    return readFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed() == QLatin1String("minidlnad") ? pid
                                                                                                      : -1;
}

// A missing key gives an invalid QVariant, which the start-up test relies on.
QVariant storedValue(const char* key)
{
    return QSettings(QString::fromLatin1(kConfigIni), QSettings::IniFormat).value(QLatin1String(key));
}
} // namespace

class TestCDlnaManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpFollowsTheSettings_data();
    void startUpFollowsTheSettings();
    void mediaChangesRestartTheServer_data();
    void mediaChangesRestartTheServer();
    void watcherChangeRestartsTheServer();

private:
    void loadWith(const QString& settings);

    std::unique_ptr<CDlnaManager> m_manager;
};

void TestCDlnaManager::initTestCase()
{
    if (!isInBox())
        QSKIP("needs the box sandbox");
    QVERIFY(QDir().mkpath(QStringLiteral("/opt/minidlna")));
    // QFile::copy() does not overwrite, so a script left by an earlier run has to go first.
    QFile::remove(QString::fromLatin1(kControlScript));
    QVERIFY(QFile::copy(QStringLiteral(ZORVIK_SOURCE_DIR "/tests/engine/minidlna-control.sh"),
                        QString::fromLatin1(kControlScript)));
}

void TestCDlnaManager::init()
{
    QVERIFY(writeFile(QString::fromLatin1(kStandinsLog), QString()));
}

// Leaves the server stopped; every command thread has ended.
void TestCDlnaManager::cleanup()
{
    m_manager.reset();
    // The script must return 0 even if no server runs, as after the rows with the server off.
    QCOMPARE(shell(QString::fromLatin1(kControlScript) + QStringLiteral(" stop")), 0);
    QCOMPARE(serverPid(), -1);
}

void TestCDlnaManager::loadWith(const QString& settings)
{
    QVERIFY(writeFile(QString::fromLatin1(kConfigIni), settings, 0644));
    m_manager = std::make_unique<CDlnaManager>();
    QCOMPARE(m_manager->objectName(), QStringLiteral("CDlnaManager"));
    // The spies are attached before loadConfigs() and read straight after it without an event
    // loop, so each signal must be emitted exactly once during the call. The values are compared
    // with the file, which must therefore hold both keys' values by then.
    QSignalSpy onOff(m_manager.get(), &CDlnaManager::sigDlnaTr);
    QSignalSpy autoScan(m_manager.get(), &CDlnaManager::sigDlnaAutoTr);
    m_manager->loadConfigs();
    QCOMPARE(onOff.count(), 1);
    QCOMPARE(autoScan.count(), 1);
    QCOMPARE(onOff.first().first().toBool(), storedValue("dlna_enable").toBool());
    QCOMPARE(autoScan.first().first().toBool(), storedValue("dlna_auto_scan").toBool());
}

void TestCDlnaManager::startUpFollowsTheSettings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<bool>("autoScan");

    // Missing keys count as true. The row "server off" relies on this too: it has no
    // dlna_auto_scan and expects true.
    QTest::newRow("no keys: server on, rescans on") << "[General]\nlanguage=2\n" << true << true;
    QTest::newRow("server off") << "[General]\ndlna_enable=false\n" << false << true;
    QTest::newRow("rescans off") << "[General]\ndlna_enable=true\ndlna_auto_scan=false\n" << true << false;
}

void TestCDlnaManager::startUpFollowsTheSettings()
{
    QFETCH(QString, settings);
    QFETCH(bool, enable);
    QFETCH(bool, autoScan);
    loadWith(settings);

    QCOMPARE(storedValue("dlna_enable").toBool(), enable);
    QCOMPARE(storedValue("dlna_auto_scan").toBool(), autoScan);
    // A missing key also reads as false, so the comparisons above do not prove that the defaults
    // were written; this does.
    QVERIFY(storedValue("dlna_enable").isValid() && storedValue("dlna_auto_scan").isValid());
    QCOMPARE(fileMode(QString::fromLatin1(kConfigIni)), mode_t(0600));
    // Exactly one command is expected in each case: a disabled server is stopped explicitly, not
    // just left alone.
    QTRY_COMPARE(serverCalls(), QStringList{call(enable ? "start" : "stop")});
    if (enable)
        QTRY_VERIFY(serverPid() > 0);
    else
        QCOMPARE(serverPid(), -1);
}

void TestCDlnaManager::mediaChangesRestartTheServer_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("restarts");

    QTest::newRow("server and rescans on") << "[General]\n" << true;
    QTest::newRow("server off") << "[General]\ndlna_enable=false\n" << false;
    QTest::newRow("rescans off") << "[General]\ndlna_auto_scan=false\n" << false;
}

// Every change starts a restart of its own; none are merged.
void TestCDlnaManager::mediaChangesRestartTheServer()
{
    QFETCH(QString, settings);
    QFETCH(bool, restarts);
    loadWith(settings);
    // The start-up command must be logged before the log is taken as the baseline.
    QTRY_COMPARE(serverCalls().size(), 1);
    const QStringList atStart = serverCalls();
    // After a start, waits for the process, so that its pid is known before the restarts. With
    // "stop" in the log the condition holds at once.
    QTRY_VERIFY(!atStart.contains(call("start")) || serverPid() > 0);
    const int before = serverPid();

    for (int i = 0; i < 3; ++i)
        m_manager->slotRestartDlna();

    if (!restarts) {
        // A command that must not appear cannot be polled for, so the test gives it a fixed time.
        QTest::qWait(kQuietMs);
        QCOMPARE(serverCalls(), atStart);
        return;
    }
    const QStringList expected = atStart + QStringList{call("restart"), call("restart"), call("restart")};
    QTRY_COMPARE(serverCalls(), expected);
    // The pid may be -1 between a stop and a start, so a pid that merely differs from the old one
    // is not enough.
    QTRY_VERIFY_WITH_TIMEOUT(serverPid() > 0 && serverPid() != before, kRestartsWithinMs);
}

// The real watcher on the media root drives the restart.
void TestCDlnaManager::watcherChangeRestartsTheServer()
{
    loadWith(QStringLiteral("[General]\n"));
    QTRY_COMPARE(serverCalls(), QStringList{call("start")});
    QTRY_VERIFY(serverPid() > 0);
    const int before = serverPid();
    CInotify watcher(nullptr, QStringLiteral("/opt/media"));
    connect(&watcher, &CInotify::sigMediaDirChanges, m_manager.get(), &CDlnaManager::slotRestartDlna,
            Qt::UniqueConnection);
    // The timer fires when the polling below runs the event loop, so the new directory already
    // exists when slotStartMonitor() is called.
    QTimer::singleShot(0, &watcher, SLOT(slotStartMonitor()));

    QVERIFY(QDir().mkdir(QStringLiteral("/opt/media/sdb1")));
    // Looks for one restart and not for an exact log, so further restarts do not matter.
    QTRY_VERIFY_WITH_TIMEOUT(serverCalls().contains(call("restart")), kMediaChangeWithinMs);
    // The restart is logged before its stop: the server that counts is a
    // new one. The stop may take its 2 s before it comes up.
    QTRY_VERIFY_WITH_TIMEOUT(serverPid() > 0 && serverPid() != before, kRestartsWithinMs);
    // Leaves the media root as it was found.
    QVERIFY(QDir().rmdir(QStringLiteral("/opt/media/sdb1")));
}

QTEST_GUILESS_MAIN(TestCDlnaManager)
#include "tst_cdlnamanager.moc"
