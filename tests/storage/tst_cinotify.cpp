#include "queuedspy.h"
#include "storage/cinotify.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <memory>

namespace {
// Longer than the watcher's read period: a change that is reported at all
// is reported within it.
const int kReadPeriodMs = 3000;
const int kReportWithinMs = 2 * kReadPeriodMs;
// Long enough for a change that would be reported to come through.
const int kQuietMs = kReadPeriodMs + 1000;

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// The descriptors of this process that are inotify instances.
QList<int> inotifyDescriptors()
{
    QList<int> fds;
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& entry : entries) {
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + entry);
        if (target.contains(QLatin1String("inotify")))
            fds << entry.toInt();
    }
    return fds;
}
} // namespace

class TestCInotify : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void changesPendingAtOneReadGiveOneSignal();
    void changesInSubfoldersAreNotReported();
    void changeWhileWaitingInReadIsReportedAtOnce();
    void descriptorIsCloseOnExec();
    void missingRootStillEndsCleanly();

private:
    void startWatcher(const QString& root);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<CInotify> m_watcher;
    std::unique_ptr<QueuedSpy> m_spy;
};

void TestCInotify::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

// Destroying the watcher while it waits in its read must return.
void TestCInotify::cleanup()
{
    m_spy.reset();
    m_watcher.reset();
    m_root.reset();
}

void TestCInotify::startWatcher(const QString& root)
{
    m_watcher = std::make_unique<CInotify>(nullptr, root);
    m_spy = std::make_unique<QueuedSpy>(m_watcher.get(), &CInotify::sigMediaDirChanges);
    QTimer::singleShot(0, m_watcher.get(), SLOT(slotStartMonitor()));
}

void TestCInotify::changesPendingAtOneReadGiveOneSignal()
{
    startWatcher(m_root->path());
    const QString entry = m_root->filePath(QStringLiteral("usb"));
    QVERIFY(QDir().mkdir(entry));
    QVERIFY(touch(m_root->filePath(QStringLiteral("file"))));
    QVERIFY(QDir().rmdir(entry));

    QVERIFY(m_spy->waitForCount(1, kReportWithinMs));
    QVERIFY(m_spy->staysQuiet(kQuietMs));
    QCOMPARE(m_spy->count(), 1);
}

void TestCInotify::changesInSubfoldersAreNotReported()
{
    const QString sub = m_root->filePath(QStringLiteral("Music"));
    QVERIFY(QDir().mkdir(sub));
    startWatcher(m_root->path());

    QVERIFY(touch(sub + QStringLiteral("/song.flac")));
    QVERIFY(QDir().mkdir(sub + QStringLiteral("/HDD2")));
    QVERIFY(m_spy->staysQuiet(kQuietMs));

    QVERIFY(touch(m_root->filePath(QStringLiteral("smb"))));
    QVERIFY(m_spy->waitForCount(1, kReportWithinMs));
    QCOMPARE(m_spy->count(), 1);
}

void TestCInotify::changeWhileWaitingInReadIsReportedAtOnce()
{
    startWatcher(m_root->path());
    QVERIFY(touch(m_root->filePath(QStringLiteral("first"))));
    QVERIFY(m_spy->waitForCount(1, kReportWithinMs));

    // One read period later the watcher sits in its read; the next change
    // must not wait for another period (the next one starts 2.25 s later,
    // so anything well before it is "at once", also on a loaded machine).
    QTest::qWait(kReadPeriodMs + kReadPeriodMs / 4);
    QVERIFY(touch(m_root->filePath(QStringLiteral("second"))));
    QVERIFY(m_spy->waitForCount(2, kReadPeriodMs * 2 / 3));
    QCOMPARE(m_spy->count(), 2);
}

void TestCInotify::descriptorIsCloseOnExec()
{
    const QList<int> before = inotifyDescriptors();
    startWatcher(m_root->path());
    const QList<int> after = inotifyDescriptors();
    QCOMPARE(after.size(), before.size() + 1);
    for (int fd : after) {
        const int flags = fcntl(fd, F_GETFD);
        QVERIFY2(flags >= 0 && (flags & FD_CLOEXEC), qPrintable(QString::number(fd)));
    }
}

void TestCInotify::missingRootStillEndsCleanly()
{
    startWatcher(m_root->filePath(QStringLiteral("absent")));
    QVERIFY(touch(m_root->filePath(QStringLiteral("file"))));
    QVERIFY(m_spy->staysQuiet(kQuietMs));
}

QTEST_GUILESS_MAIN(TestCInotify)
#include "tst_cinotify.moc"
