#include "boxmpd.h"
#include "common/ccommon.h"
#include "common/globals.h"
#include "queuedspy.h"
#include "storage/usbdisk.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

using namespace boxmpd;

namespace {
// The source directory macro must expand to a string literal, because the path is joined to it by
// the compiler.
const char* const kLoopDiskScript = ZORVIK_SOURCE_DIR "/tests/fixtures/loopdisk.sh";
const char* const kRecordingStandin = ZORVIK_SOURCE_DIR "/tests/standins/standin.sh";
// Copied over both service scripts below; its calls end up in kOrderLog.
const char* const kServiceStandin = ZORVIK_SOURCE_DIR "/tests/storage/service-standin.sh";
const char* const kSambaScript = "/etc/init.d/samba";
const char* const kMediaServerScript = "/opt/minidlna/minidlna";
// A program whose call would show that a name reached a shell unquoted.
const char* const kInjectedProgram = "/usr/local/sbin/r";

const char* const kImage = "/tmp/usbdisk-test.img";
const int kImageMb = 64;
// The tests address partitions 1 and 2 by number, so this can't go below 2.
const int kPartitions = 2;
const char* const kUsbFolder = "/opt/media/usb";
// Holds one disk name per line. cleanup() deletes it, so a test that writes none runs without a
// list.
const char* const kBootList = "/tmp/usb.fmt";
const char* const kOrderLog = "/run/service-order.log";
// Holds the renamed copies of sleep in bin, and per service a .pids and an optional .delay file
// that forcedEject() writes.
const char* const kHolderFolder = "/run/holders";
// mountPartition() creates this file, so partition 1 must be mounted before a holder can start.
const char* const kHeldFile = "/media/sdz1/file";

// A search and its link, on a loaded machine.
const int kSignalMs = 5000;
// A forced eject: holders' end, unmount, the two-second pause, restarts.
const int kForcedEjectMs = 15000;
// Longer than one retry period: a retry that must not link would have.
const int kRetryQuietMs = 2500;
// After a served request: its queued signals have arrived by then.
const int kSettleMs = 200;
// The board mounts the partition this long after the add report.
const int kLateMountMs = 4000;
const int kMpdStartMs = 10000;
const int kMpdUpdateMs = 60000;
const int kProcessMs = 5000;
// Pause between two looks at /proc while a holder starts.
const int kPollMs = 20;
// When a service's stop ends the processes that hold the disk.
const int kNever = -1;
// Written as a .pids file without a .delay file; kNever writes neither.
const int kAtOnce = 0;

QString partitionName(int number)
{
    return QStringLiteral("sdz%1").arg(number);
}

QString mountFolder(int number)
{
    return QStringLiteral("/media/") + partitionName(number);
}

// mountpoint also fails for a folder that doesn't exist, so a missing folder counts as not
// mounted.
bool isMounted(int number)
{
    return shell(QStringLiteral("mountpoint -q ") + mountFolder(number)) == 0;
}

// The board's mount of a USB partition, with a file on it.
bool mountPartition(int number)
{
    const QString folder = mountFolder(number);
    // The && keeps mount from running when the folder could not be made. For partition 1 it mounts
    // /dev/sdz1 at /media/sdz1.
    if (shell(QStringLiteral("mkdir -p %1 && mount /dev/%2 %1").arg(folder, partitionName(number))) != 0)
        return false;
    return shell(QStringLiteral("echo data > %1/file").arg(folder)) == 0;
}

QString linkPath(const QString& name)
{
    return QString::fromLatin1(kUsbFolder) + QLatin1Char('/') + name;
}

// A missing entry, or a plain file or folder of that name, gives false. The target is compared as
// text, so it need not be mounted.
bool isLinkedTo(const QString& name, const QString& target)
{
    const QFileInfo link(linkPath(name));
    return link.isSymLink() && link.symLinkTarget() == target;
}

QStringList usbEntries()
{
    // QDir::System is needed to list links whose target is gone, so a stale link left after an
    // unmount still shows up. Hidden does the same for names with a leading dot.
    return QDir(QString::fromLatin1(kUsbFolder))
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Empty parts are dropped, so an empty log gives an empty list and the last newline adds no entry.
QStringList lines(const QString& path)
{
    return readFile(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Takes whichever song the directory walk meets first, in no set order, and gives an empty string
// when there is none.
QString firstSong()
{
    QDirIterator songs(QStringLiteral("/opt/media/Music/HDD1"), {QStringLiteral("*.flac")}, QDir::Files,
                       QDirIterator::Subdirectories);
    return songs.hasNext() ? songs.next() : QString();
}

// The loop disk that stands for a USB stick: two ext4 partitions with the
// nodes /dev/sdz1 and /dev/sdz2. Removed at the latest when destroyed.
class LoopDisk
{
public:
    ~LoopDisk() { remove(); }

    // False as soon as one step fails. m_loop is set before the partitions are formatted, so
    // remove() can still detach a half-made disk.
    bool create()
    {
        QProcess script;
        script.start(QString::fromLatin1(kLoopDiskScript),
                     {QStringLiteral("create"), QString::fromLatin1(kImage), QString::number(kImageMb),
                      QString::number(kPartitions)});
        // Making the image gets four times the usual limit, 20 seconds.
        if (!script.waitForFinished(kProcessMs * 4) || script.exitCode() != 0)
            return false;
        // The script prints the loop device on standard output; trimming removes the newline,
        // which would otherwise split the later command lines.
        m_loop = QString::fromUtf8(script.readAllStandardOutput()).trimmed();
        if (m_loop.isEmpty())
            return false;
        for (int number = 1; number <= kPartitions; ++number) {
            const QString script = QString::fromLatin1(kLoopDiskScript);
            // The two-string arg() fills %1 and %2, then the number fills both places of %3:
            // partition 1 gives "mkfs <loop> 1 usb1". labelFolderLinkedAndNothingRuns() relies on
            // that label when it puts the disk back.
            if (shell(QStringLiteral("%1 mkfs %2 %3 usb%3 >/dev/null").arg(script, m_loop).arg(number)) !=
                    0 ||
                shell(QStringLiteral("%1 node %2 %3 %4")
                          .arg(script, m_loop)
                          .arg(number)
                          .arg(partitionName(number))) != 0)
                return false;
        }
        return true;
    }

    // Can be called repeatedly, and also when create() failed or never ran: cleanupTestCase()
    // calls it and the destructor calls it again.
    void remove()
    {
        // Unmounting comes first, as a mounted partition keeps the loop device in use. Errors for
        // partitions that aren't mounted are ignored.
        for (int number = 1; number <= kPartitions; ++number)
            shell(QStringLiteral("umount -q %1 2>/dev/null").arg(mountFolder(number)));
        if (!m_loop.isEmpty())
            shell(QStringLiteral("%1 remove %2").arg(QString::fromLatin1(kLoopDiskScript), m_loop));
        // An empty name makes the next call skip the detach, so a loop device that someone else
        // has since taken is left alone.
        m_loop.clear();
        QFile::remove(QString::fromLatin1(kImage));
    }

private:
    // The loop device as the script printed it; empty while no disk is attached.
    QString m_loop;
};

// The worker in a thread of its own, as the main window runs it, with spies
// on every signal.
class WorkerThread
{
public:
    // The spies connect in the initializer list, before the thread starts, so no signal can be
    // missed. They take worker as an argument, so worker has to stay declared before them.
    WorkerThread()
        : worker(new UsbDisk(nullptr)), cdShowUsb(worker, &UsbDisk::sigCdShowUsb),
          showUsb(worker, &UsbDisk::sigShowUsb), hideUsb(worker, &UsbDisk::sigHideUsb),
          forcibly(worker, &UsbDisk::sigForcibly), umountFailed(worker, &UsbDisk::sigUmountFailed)
    {
        worker->moveToThread(&thread);
        // The worker is deleted in its own thread as that thread finishes, so nothing else may
        // delete it.
        QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        thread.start();
    }
    // quit() lets a running slot finish and wait() blocks until the thread has ended. Destroying a
    // QThread that still runs would abort the program.
    ~WorkerThread()
    {
        thread.quit();
        thread.wait();
    }

    // True only means the call was queued, not that the name was accepted or that something was
    // linked. The result shows in the spies and counters.
    bool search(const QString& dev)
    {
        return QMetaObject::invokeMethod(worker, "slotsearch_usb", Qt::QueuedConnection, Q_ARG(QString, dev),
                                         Q_ARG(bool, true));
    }
    bool request(const char* slot, const QString& dev)
    {
        // The slot is looked up by its name at run time, so a misspelt name compiles and then
        // returns false here.
        return QMetaObject::invokeMethod(worker, slot, Qt::QueuedConnection, Q_ARG(QString, dev));
    }
    bool request(const char* slot) { return QMetaObject::invokeMethod(worker, slot, Qt::QueuedConnection); }

    // Runs in the worker's thread once every request sent before is served.
    template <typename Function> void inWorker(Function function)
    {
        // Blocks the caller until the function has run, which lets the lambdas below capture
        // locals by reference. Called from the worker's own thread it would deadlock.
        QMetaObject::invokeMethod(worker, function, Qt::BlockingQueuedConnection);
    }
    // The counters are read inside the worker's thread, between its slots, so a read can't collide
    // with a write by a slot.
    int linkCount()
    {
        // No real count is -1, so a call that failed to run can't pass for a count of 0.
        int count = -1;
        inWorker([&] { count = worker->linkCount; });
        return count;
    }
    int retryCount()
    {
        int count = -1;
        inWorker([&] { count = worker->retryCount; });
        return count;
    }
    QString lastDevice()
    {
        QString device;
        inWorker([&] { device = worker->lastDevice; });
        return device;
    }
    QMap<QString, int> linksPerDisk()
    {
        // The copy is taken in the worker's thread, so the caller gets a map that later slots
        // can't change.
        QMap<QString, int> links;
        inWorker([&] { links = worker->linksPerDisk; });
        return links;
    }
    // Every request sent before is served and its signals have arrived.
    void settle()
    {
        // The empty call is queued behind the earlier requests, so its return shows that they have
        // been served. qWait() then runs this thread's event loop, which delivers the signals they
        // sent.
        inWorker([] {});
        QTest::qWait(kSettleMs);
    }

    QThread thread;
    // Not owned here; the connection to the thread's finished signal deletes it.
    UsbDisk* worker;
    QueuedSpy cdShowUsb;
    QueuedSpy showUsb;
    QueuedSpy hideUsb;
    QueuedSpy forcibly;
    QueuedSpy umountFailed;
};

using Holder = std::unique_ptr<QProcess>;
} // namespace

// Qt Test finds the private slots by name: a slot ending in _data supplies the rows for the test
// of the same name, and init() and cleanup() run around each row, not just each test.
class TestUsbDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void holderPids_data();
    void holderPids();

    void searchLinksEachMountedPartitionOnce();
    void lateMountIsLinkedByARetry();
    void removalEndsRetriesAndUnlinks();
    void ejectOfIdleDiskUnmountsAndUnlinks();
    void ejectOfBusyDiskAsksForForce();
    void forcedEject_data();
    void forcedEject();
    void forcedEjectEndsMpd();

    void bootPassLinksListedDisks();
    void bootPassWithoutListOpensGate();

    void searchNames_data();
    void searchNames();
    void searchRefusesBadNames();
    void labelFolderLinkedAndNothingRuns();
    void ejectNames_data();
    void ejectNames();

private:
    bool startHolder(const QString& name);
    bool linkFirstPartition();

    // Shared by all tests, so whatever a test changes on a partition, such as its label, it must
    // put back.
    LoopDisk m_disk;
    std::unique_ptr<WorkerThread> m_usb;
    // Processes that keep a file open on /media/sdz1; cleanup() kills them.
    std::vector<Holder> m_holders;
    QProcess m_mpd;
};

void TestUsbDisk::initTestCase()
{
    // The tests mount devices and overwrite files such as /etc/init.d/samba, so they run only in
    // the sandbox. Skipping here skips every test.
    if (!isInBox())
        QSKIP("needs the box sandbox");
    QVERIFY(m_disk.create());
    QVERIFY(QDir().mkpath(QStringLiteral("/opt/minidlna")));
    QVERIFY(QDir().mkpath(QString::fromLatin1(kHolderFolder) + QStringLiteral("/bin")));
    for (const char* script : {kSambaScript, kMediaServerScript}) {
        // QFile::copy() refuses to overwrite, so a copy from an earlier run has to go first.
        QFile::remove(QString::fromLatin1(script));
        QVERIFY(QFile::copy(QString::fromLatin1(kServiceStandin), QString::fromLatin1(script)));
        QCOMPARE(shell(QStringLiteral("chmod 755 ") + QLatin1String(script)), 0);
    }
    QFile::remove(QString::fromLatin1(kInjectedProgram));
    // Some tests send names that contain `r` or $(r). A shell that evaluated them would run this
    // copy, and the tests expect its log to stay empty.
    QVERIFY(QFile::copy(QString::fromLatin1(kRecordingStandin), QString::fromLatin1(kInjectedProgram)));
    // Holders named after the services: copies of sleep.
    for (const char* name : {"smbd", "minidlnad"}) {
        // Linux names a process after the file it executes, so a copy of sleep called smbd shows
        // up as smbd.
        const QString path =
            QString::fromLatin1(kHolderFolder) + QStringLiteral("/bin/") + QLatin1String(name);
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), path));
    }
}

void TestUsbDisk::cleanupTestCase()
{
    m_disk.remove();
}

void TestUsbDisk::init()
{
    // A global that outlives each test. Left true by one test, it would let the boot pass tests
    // succeed without the worker setting it.
    isMpdstart = false;
    QVERIFY(writeFile(QString::fromLatin1(kStandinsLog), QString()));
    QVERIFY(writeFile(QString::fromLatin1(kOrderLog), QString()));
    // A new worker has no links, retries or reports left over from the test before.
    m_usb = std::make_unique<WorkerThread>();
}

// Ends the worker and every holder, unmounts and empties the media tree.
void TestUsbDisk::cleanup()
{
    // The worker goes first, so no retry can make a link while the mounts are taken away.
    m_usb.reset();
    // An open file keeps the partition busy, so the holders and MPD must end before the unmount
    // below.
    for (Holder& holder : m_holders) {
        holder->kill();
        holder->waitForFinished(kProcessMs);
    }
    m_holders.clear();
    stopBoxMpd(m_mpd, kProcessMs);
    // The semicolon lets rmdir run even when nothing was mounted. rmdir removes only an empty
    // folder, so files in it would survive a failed unmount.
    for (int number = 1; number <= kPartitions; ++number)
        shell(QStringLiteral("umount -q %1 2>/dev/null; rmdir %1 2>/dev/null").arg(mountFolder(number)));
    shell(QStringLiteral("rm -f %1/* %2/*.pids %2/*.delay %3")
              .arg(QLatin1String(kUsbFolder), QLatin1String(kHolderFolder), QLatin1String(kBootList)));
}

// A process named name (a copy of sleep) holding a file on /media/sdz1.
bool TestUsbDisk::startHolder(const QString& name)
{
    QString program = QStringLiteral("/bin/sleep");
    // "sleep" runs the original program and so stands for a holder that belongs to no service.
    if (name != QLatin1String("sleep"))
        program = QString::fromLatin1(kHolderFolder) + QStringLiteral("/bin/") + name;
    auto holder = std::make_unique<QProcess>();
    // The shell opens the file, so that only the holder has it open.
    holder->start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec %1 1000 <%2").arg(program, QLatin1String(kHeldFile))});
    if (!holder->waitForStarted(kProcessMs))
        return false;
    // exec replaces the shell but keeps its process id, so this is the id of the holder itself.
    const qint64 pid = holder->processId();
    // Stored before the checks below, so cleanup() also ends a holder that never became ready.
    m_holders.push_back(std::move(holder));
    const QString fd = QStringLiteral("/proc/%1/fd/0").arg(pid);
    const QString comm = QStringLiteral("/proc/%1/comm").arg(pid);
    QElapsedTimer clock;
    clock.start();
    // Both conditions are needed: the shell opens the file while it is still called sh, and only
    // after exec does comm read, for example, smbd.
    while (QFileInfo(fd).symLinkTarget() != QLatin1String(kHeldFile) || readFile(comm).trimmed() != name) {
        if (clock.hasExpired(kProcessMs))
            return false;
        QTest::qWait(kPollMs);
    }
    return true;
}

// /media/sdz1 mounted and linked by a search.
bool TestUsbDisk::linkFirstPartition()
{
    // A partition the test has already mounted is accepted as it is. The wait counts reports since
    // the worker was made, so this has to come before any other search that reports.
    return (isMounted(1) || mountPartition(1)) && m_usb->search(QStringLiteral("sdz1")) &&
           m_usb->cdShowUsb.waitForCount(1, kSignalMs) && isLinkedTo(QStringLiteral("sdz1"), mountFolder(1));
}

void TestUsbDisk::holderPids_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<int>>("pids");

    // The rows cover the shapes in which fuser prints process ids, and each must give plain
    // numbers.
    QTest::newRow("box: ids on one line") << "1234 5678\n" << QList<int>{1234, 5678};
    QTest::newRow("debian: padded ids") << "  1234  5678" << QList<int>{1234, 5678};
    QTest::newRow("debian merged: name and access letters") << "/media/sdz1/:  1234c  5678ce\n"
                                                            << QList<int>{1234, 5678};
    // A process that holds files on both partitions is listed twice but must be returned once.
    QTest::newRow("one holder of two partitions") << "  1234  1234" << QList<int>{1234};
    QTest::newRow("none") << "" << QList<int>{};
    // Text without any process id must give an empty list, not an error.
    QTest::newRow("error text") << "fuser: /media/sdz*/: No such file or directory\n" << QList<int>{};
}

void TestUsbDisk::holderPids()
{
    QFETCH(QString, output);
    QFETCH(QList<int>, pids);
    QCOMPARE(UsbDisk::holderPids(output), pids);
}

// The first search links the mounted partition; a second one adds nothing;
// a partition mounted later is linked by a retry, which reports again.
void TestUsbDisk::searchLinksEachMountedPartitionOnce()
{
    QVERIFY(linkFirstPartition());
    // The report carries the name that was searched for.
    QCOMPARE(m_usb->cdShowUsb.calls().first(), QVariantList{QStringLiteral("sdz1")});
    QCOMPARE(m_usb->worker->diskNames(), QStringList{QStringLiteral("sdz")});
    QCOMPARE(m_usb->linkCount(), 1);

    // This search names the whole disk, so the later retry reports "sdz" and not "sdz1".
    QVERIFY(m_usb->search(QStringLiteral("sdz")));
    m_usb->settle();
    QCOMPARE(m_usb->cdShowUsb.count(), 1);
    QCOMPARE(m_usb->linkCount(), 1);
    QCOMPARE(usbEntries(), QStringList{QStringLiteral("sdz1")});

    QVERIFY(mountPartition(2));
    QVERIFY(m_usb->cdShowUsb.waitForCount(2, kSignalMs));
    // Partition 2 was found, yet the report repeats the name of the latest search.
    QCOMPARE(m_usb->cdShowUsb.calls().last(), QVariantList{QStringLiteral("sdz")});
    QVERIFY(isLinkedTo(QStringLiteral("sdz2"), mountFolder(2)));
    QCOMPARE(m_usb->linkCount(), 2);
    // The extra parentheses keep the comma in QMap<QString, int> from splitting the macro's
    // arguments.
    QCOMPARE(m_usb->linksPerDisk(), (QMap<QString, int>{{QStringLiteral("sdz"), 2}}));
}

void TestUsbDisk::lateMountIsLinkedByARetry()
{
    QVERIFY(m_usb->search(QStringLiteral("sdz1")));
    // With nothing mounted the search must neither report nor give up: the link below can only
    // come from a retry.
    QVERIFY(m_usb->cdShowUsb.staysQuiet(kLateMountMs));
    QVERIFY(usbEntries().isEmpty());
    QVERIFY(mountPartition(1));
    QVERIFY(m_usb->cdShowUsb.waitForCount(1, kSignalMs));
    QVERIFY(isLinkedTo(QStringLiteral("sdz1"), mountFolder(1)));
    QCOMPARE(m_usb->linkCount(), 1);
}

void TestUsbDisk::removalEndsRetriesAndUnlinks()
{
    QVERIFY(linkFirstPartition());
    // The report names one partition, but the whole disk is dropped from the worker's list.
    QVERIFY(m_usb->request("slotDiskRemove", QStringLiteral("sdz1")));
    QVERIFY(m_usb->hideUsb.waitForCount(1, kSignalMs));
    m_usb->settle();
    QVERIFY(usbEntries().isEmpty());
    QVERIFY(m_usb->worker->diskNames().isEmpty());
    QCOMPARE(m_usb->linkCount(), 0);
    // The worker unmounts the partition as well as removing its link.
    QVERIFY(!isMounted(1));

    // The retries of the search have ended: a new mount stays unlinked.
    QVERIFY(mountPartition(1));
    QVERIFY(m_usb->cdShowUsb.staysQuiet(kRetryQuietMs));
    QVERIFY(usbEntries().isEmpty());

    // A second report for the same disk hides the button again.
    QVERIFY(m_usb->request("slotDiskRemove", QStringLiteral("sdz")));
    QVERIFY(m_usb->hideUsb.waitForCount(2, kSignalMs));
    QCOMPARE(m_usb->linkCount(), 0);
}

void TestUsbDisk::ejectOfIdleDiskUnmountsAndUnlinks()
{
    // Partition 2 is mounted before the search, so the single search for sdz1 links both and the
    // count is 2.
    QVERIFY(mountPartition(2));
    QVERIFY(linkFirstPartition());
    QCOMPARE(m_usb->linkCount(), 2);
    QVERIFY(m_usb->request("slotUmount", QStringLiteral("sdz")));
    QVERIFY(m_usb->hideUsb.waitForCount(1, kSignalMs));
    m_usb->settle();
    QVERIFY(!isMounted(1));
    QVERIFY(!isMounted(2));
    QVERIFY(usbEntries().isEmpty());
    QVERIFY(m_usb->worker->diskNames().isEmpty());
    QCOMPARE(m_usb->forcibly.count(), 0);
}

void TestUsbDisk::ejectOfBusyDiskAsksForForce()
{
    QVERIFY(linkFirstPartition());
    // The open file makes a plain unmount fail.
    QVERIFY(startHolder(QStringLiteral("sleep")));
    QVERIFY(m_usb->request("slotUmount", QStringLiteral("sdz")));
    QVERIFY(m_usb->forcibly.waitForCount(1, kSignalMs));
    QCOMPARE(m_usb->forcibly.calls().first(), QVariantList{QStringLiteral("sdz")});
    m_usb->settle();
    // Asking for force must change nothing: mount, link, disk name and count stay as they were, so
    // the user can still refuse.
    QVERIFY(isMounted(1));
    QVERIFY(isLinkedTo(QStringLiteral("sdz1"), mountFolder(1)));
    QCOMPARE(m_usb->worker->diskNames(), QStringList{QStringLiteral("sdz")});
    QCOMPARE(m_usb->linkCount(), 1);
    QCOMPARE(m_usb->hideUsb.count(), 0);
}

void TestUsbDisk::forcedEject_data()
{
    QTest::addColumn<QStringList>("holders");
    // When a service's stop ends its holders: kNever, kAtOnce or seconds
    // after the stop script has returned.
    QTest::addColumn<int>("holdersEnd");
    QTest::addColumn<bool>("unmounts");
    QTest::addColumn<QStringList>("serviceCalls");

    // Each log entry gives the service, the action and the state of the mount at that moment. Here
    // samba has to stop while the disk is mounted and start again only after the unmount.
    const QStringList sambaAround{"samba stop mounted", "samba start unmounted"};
    QTest::newRow("smbd ends on samba stop") << QStringList{"smbd"} << kAtOnce << true << sambaAround;
    QTest::newRow("smbd ends a second after samba stop") << QStringList{"smbd"} << 1 << true << sambaAround;
    QTest::newRow("minidlnad ends on media-server stop")
        << QStringList{"minidlnad"} << kAtOnce << true
        << QStringList{"minidlna stop mounted", "minidlna start unmounted"};
    // Both services stop before the unmount and start after it, samba first each time.
    QTest::newRow("both services") << QStringList{"smbd", "minidlnad"} << kAtOnce << true
                                   << QStringList{"samba stop mounted", "minidlna stop mounted",
                                                  "samba start unmounted", "minidlna start unmounted"};
    // When the unmount fails, a service that was stopped must still be started again, with the
    // disk mounted.
    QTest::newRow("smbd outlives its stop: failed, samba back")
        << QStringList{"smbd"} << kNever << false << QStringList{"samba stop mounted", "samba start mounted"};
    QTest::newRow("unknown holder: nothing stopped")
        << QStringList{"sleep"} << kNever << false << QStringList{};
    QTest::newRow("four holders: nothing stopped")
        << QStringList{"smbd", "smbd", "smbd", "smbd"} << kAtOnce << false << QStringList{};
}

void TestUsbDisk::forcedEject()
{
    QFETCH(QStringList, holders);
    QFETCH(int, holdersEnd);
    QFETCH(bool, unmounts);
    QFETCH(QStringList, serviceCalls);

    QVERIFY(linkFirstPartition());
    QMap<QString, QString> pidsByService;
    for (const QString& name : holders) {
        QVERIFY(startHolder(name));
        // Every name but smbd is filed under minidlna. For the "sleep" row that has no effect,
        // because kNever writes no files.
        const QString service =
            name == QLatin1String("smbd") ? QStringLiteral("samba") : QStringLiteral("minidlna");
        pidsByService[service] += QString::number(m_holders.back()->processId()) + QLatin1Char('\n');
    }
    // The kNever test in the condition ends the loop before its first pass, so the stop script
    // finds no processes to end.
    for (auto it = pidsByService.cbegin(); it != pidsByService.cend() && holdersEnd != kNever; ++it) {
        // Ends in a dot, to which the file's suffix is added: /run/holders/samba.pids, for
        // instance.
        const QString holderFile = QStringLiteral("%1/%2.").arg(QLatin1String(kHolderFolder), it.key());
        QVERIFY(writeFile(holderFile + QStringLiteral("pids"), it.value()));
        if (holdersEnd != kAtOnce)
            QVERIFY(writeFile(holderFile + QStringLiteral("delay"), QString::number(holdersEnd)));
    }

    QVERIFY(m_usb->request("slotForciblyumount", QStringLiteral("sdz")));
    QueuedSpy& outcome = unmounts ? m_usb->hideUsb : m_usb->umountFailed;
    QVERIFY(outcome.waitForCount(1, kForcedEjectMs));
    m_usb->settle();

    // Compares the whole log, so an extra call or a different order fails as well as a missing
    // one.
    QCOMPARE(lines(QString::fromLatin1(kOrderLog)), serviceCalls);
    QCOMPARE(isMounted(1), !unmounts);
    if (unmounts) {
        QVERIFY(usbEntries().isEmpty());
        QVERIFY(m_usb->worker->diskNames().isEmpty());
        QCOMPARE(m_usb->umountFailed.count(), 0);
    } else {
        QCOMPARE(m_usb->umountFailed.calls().first(), QVariantList{QStringLiteral("sdz")});
        QVERIFY(isLinkedTo(QStringLiteral("sdz1"), mountFolder(1)));
        QCOMPARE(m_usb->worker->diskNames(), QStringList{QStringLiteral("sdz")});
        QCOMPARE(m_usb->linkCount(), 1);
        QCOMPARE(m_usb->hideUsb.count(), 0);
        // Nothing was ended by the worker itself.
        for (const Holder& holder : m_holders)
            QCOMPARE(holder->state(), QProcess::Running);
    }
}

// MPD playing a song of the disk is stopped and ended; the disk unmounts.
void TestUsbDisk::forcedEjectEndsMpd()
{
    const QString song = firstSong();
    QVERIFY(!song.isEmpty());
    QVERIFY(mountPartition(1));
    // The song and the link have to be in place before MPD starts, because startBoxMpd() updates
    // the database and MPD can only add what that update found.
    QVERIFY(QFile::copy(song, QStringLiteral("/media/sdz1/song.flac")));
    QVERIFY(linkFirstPartition());
    QVERIFY(startBoxMpd(m_mpd, kMpdStartMs, kMpdUpdateMs));
    QCOMPARE(shell(QStringLiteral("mpc -q add usb/sdz1/song.flac && mpc -q play")), 0);
    const int mpdPid = int(m_mpd.processId());
    // Playback starts some time after mpc returns. Ejecting before MPD has the song open would
    // test an idle disk.
    QTRY_VERIFY_WITH_TIMEOUT(UsbDisk::holderPids(CCommon::sysCmdReturnStdOutPut(
                                                     QStringLiteral("fuser -m /media/sdz1/ 2>/dev/null")))
                                 .contains(mpdPid),
                             kProcessMs);

    QVERIFY(m_usb->request("slotForciblyumount", QStringLiteral("sdz")));
    QVERIFY(m_usb->hideUsb.waitForCount(1, kForcedEjectMs));
    // The links go just after the signal, in the worker's thread.
    m_usb->settle();
    // QProcess learns of the exit through the event loop, so the state is polled and not read
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(m_mpd.state(), QProcess::NotRunning, kProcessMs);
    QVERIFY(!isMounted(1));
    QVERIFY(usbEntries().isEmpty());
    QCOMPARE(m_usb->umountFailed.count(), 0);
    // MPD is the only holder, so neither service may be stopped for it.
    QVERIFY(lines(QString::fromLatin1(kOrderLog)).isEmpty());
}

// Junk lines of the list never reach a command: the program r is never run.
void TestUsbDisk::bootPassLinksListedDisks()
{
    QVERIFY(mountPartition(1));
    // Of the five lines only sdz is a disk name, so exactly one disk and one link are expected.
    QVERIFY(writeFile(QString::fromLatin1(kBootList), QStringLiteral("`r`\n../x\nsd\nsdz\n$(r)\n")));
    QVERIFY(m_usb->request("slotDelayUpdate"));
    QVERIFY(m_usb->showUsb.waitForCount(1, kSignalMs));
    m_usb->settle();
    QVERIFY(isMpdstart);
    QVERIFY(isLinkedTo(QStringLiteral("sdz1"), mountFolder(1)));
    QCOMPARE(m_usb->linkCount(), 1);
    QCOMPARE(m_usb->worker->diskNames(), QStringList{QStringLiteral("sdz")});
    // The boot pass reports through sigShowUsb; sigCdShowUsb belongs to searches.
    QCOMPARE(m_usb->cdShowUsb.count(), 0);

    // A later pass finds everything linked already.
    QVERIFY(m_usb->request("slotDelayUpdate"));
    m_usb->settle();
    // The count is still 1, because a pass that adds no link reports nothing.
    QCOMPARE(m_usb->showUsb.count(), 1);
    QCOMPARE(m_usb->linkCount(), 1);
    QCOMPARE(readFile(QString::fromLatin1(kStandinsLog)), QString());
    QCOMPARE(usbEntries(), QStringList{QStringLiteral("sdz1")});
}

void TestUsbDisk::bootPassWithoutListOpensGate()
{
    QVERIFY(mountPartition(1));
    QVERIFY(m_usb->request("slotDelayUpdate"));
    m_usb->settle();
    // Without a list the mounted partition stays unlinked, but the flag must still be set, as
    // MPD's start waits for it.
    QVERIFY(isMpdstart);
    QCOMPARE(m_usb->showUsb.count(), 0);
    QVERIFY(usbEntries().isEmpty());
}

void TestUsbDisk::searchNames_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("partition") << "sdz1";
    QTest::newRow("disk") << "sdz";
}

void TestUsbDisk::searchNames()
{
    QFETCH(QString, name);

    QVERIFY(mountPartition(1));
    QVERIFY(m_usb->search(name));
    QVERIFY(m_usb->cdShowUsb.waitForCount(1, kSignalMs));
    // The report repeats the requested name, while the link is called sdz1 in both rows.
    QCOMPARE(m_usb->cdShowUsb.calls().first(), QVariantList{name});
    QVERIFY(isLinkedTo(QStringLiteral("sdz1"), mountFolder(1)));
}

// Names that are no device name are all refused at once: none links, none
// starts a retry or runs anything (one quiet wait covers them all).
void TestUsbDisk::searchRefusesBadNames()
{
    const QStringList names{QStringLiteral("../x"),
                            QStringLiteral("`r`"),
                            QStringLiteral("sdz1;r"),
                            QStringLiteral("sd"),
                            QString(),
                            QStringLiteral("SDZ1")};
    // With a partition mounted, a name that was wrongly accepted would have something to link.
    QVERIFY(mountPartition(1));
    for (const QString& name : names)
        QVERIFY2(m_usb->search(name), qPrintable(name));
    m_usb->settle();
    QVERIFY(m_usb->cdShowUsb.staysQuiet(kRetryQuietMs));
    QVERIFY(usbEntries().isEmpty());
    // An empty last device and a retry count of 0 show that no name got as far as starting a
    // search.
    QCOMPARE(m_usb->lastDevice(), QString());
    QCOMPARE(m_usb->retryCount(), 0);
    QCOMPARE(readFile(QString::fromLatin1(kStandinsLog)), QString());
}

// The board mounts a partition at a folder named after its label: blanks,
// quotes and a command substitution in it are linked as they stand, and no
// shell runs the text.
void TestUsbDisk::labelFolderLinkedAndNothingRuns()
{
    // At 14 bytes this fits the 16 that an ext4 label can hold, so it is not cut short.
    const QString label = QStringLiteral("a \"b\" $(r) c'd");
    const QString device = QStringLiteral("/dev/") + partitionName(1);
    const QString folder = QStringLiteral("/media/") + label;
    // QProcess::execute() with an argument list uses no shell, so the test itself can't trigger
    // the substitution in the label.
    QCOMPARE(QProcess::execute(QStringLiteral("e2label"), {device, label}), 0);
    QVERIFY(QDir().mkpath(folder));
    const int mounted = QProcess::execute(QStringLiteral("mount"), {device, folder});
    // Puts back the label that LoopDisk::create() gave, as the disk is shared with later tests.
    // The folder needs quoting because this line does go through a shell.
    const QString restore =
        QStringLiteral("umount -q %1; rmdir %1; e2label %2 usb1").arg(CCommon::shellQuote(folder), device);
    if (mounted != 0)
        shell(restore);
    QCOMPARE(mounted, 0);

    // The results are collected first and checked after the restore: a failing QVERIFY returns at
    // once and would leave the odd label and mount behind.
    const bool reported = m_usb->search(partitionName(1)) && m_usb->cdShowUsb.waitForCount(1, kSignalMs);
    m_usb->settle();
    const bool linked = isLinkedTo(label, folder);
    const QStringList entries = usbEntries();
    const QString calls = readFile(QString::fromLatin1(kStandinsLog));
    m_usb.reset(); // no retry runs while the disk is put back
    shell(restore);

    QVERIFY(reported);
    QVERIFY2(linked, qPrintable(entries.join(QLatin1Char('|'))));
    // The link takes the name of the mount folder, so no sdz1 entry may appear beside it.
    QCOMPARE(entries, QStringList{label});
    QCOMPARE(calls, QString());
}

void TestUsbDisk::ejectNames_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("name");

    const QStringList junk{"../x", "`r`", "sdz;r", "sd", "", "SDZ", "sdz1;r"};
    // The names must match the worker's slots letter for letter, as they are looked up at run
    // time.
    for (const char* slot : {"slotUmount", "slotForciblyumount", "soltRemoveFile", "slotDiskRemove"}) {
        QStringList names = junk;
        // A removal report may name a partition; the other requests name a disk.
        if (QByteArray(slot) != "slotDiskRemove")
            names << QStringLiteral("sdz1");
        // The row title joins both values, as in "slotUmount sdz1", so a failure shows slot and
        // name.
        for (const QString& name : names)
            QTest::addRow("%s %s", slot, qPrintable(name)) << QByteArray(slot) << name;
    }
}

// A request with a name that does not fit changes nothing and runs nothing.
void TestUsbDisk::ejectNames()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, name);

    // A linked disk with a busy smbd gives each slot something to change, so a name let through by
    // mistake would show.
    QVERIFY(linkFirstPartition());
    QVERIFY(startHolder(QStringLiteral("smbd")));
    const int retries = m_usb->retryCount();
    QVERIFY(m_usb->request(slot.constData(), name));
    m_usb->settle();
    QVERIFY(isMounted(1));
    QVERIFY(isLinkedTo(QStringLiteral("sdz1"), mountFolder(1)));
    QCOMPARE(m_usb->worker->diskNames(), QStringList{QStringLiteral("sdz")});
    QCOMPARE(m_usb->linkCount(), 1);
    QVERIFY(m_usb->retryCount() < 21);
    // The retries of the first search go on in the background, so the count may grow during the
    // test, but a refused request must not set it back.
    QVERIFY(m_usb->retryCount() >= retries);
    // None of the counts can be negative, so a sum of 0 means that each is 0.
    QCOMPARE(m_usb->forcibly.count() + m_usb->hideUsb.count() + m_usb->umountFailed.count(), 0);
    QCOMPARE(readFile(QString::fromLatin1(kStandinsLog)), QString());
}

// Creates a QCoreApplication, which gives the event loop that queued signals need without a
// display.
QTEST_GUILESS_MAIN(TestUsbDisk)
#include "tst_usbdisk.moc"
