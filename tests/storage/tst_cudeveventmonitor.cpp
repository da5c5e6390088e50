/*
 * Tests the monitor that turns kernel uevents into disk and audio signals, on two paths. The
 * parsing tests call parse_event directly with hand-made messages and compare the filled record,
 * the emitted signals and the selected audio output. The socket tests let the monitor's own thread
 * receive events, either real ones caused by creating and removing a loop device or forged ones
 * sent from this process. Both paths share the fixture: each test gets a new monitor, which runs
 * from its construction, and cleanup removes a loop device that is still there.
 */
#include "common/globals.h"
#include "queuedspy.h"
#include "sandbox.h"
#include "storage/cudeveventmonitor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <initializer_list>
#include <linux/netlink.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using sandbox::writeFile;

namespace {
// Emptied before each test; parseEventRules then searches it for a call of aplay to learn whether
// an output selection ran.
const char* const kStandinsLog = "/run/standins.log";
// Holds the card list for one parseEventRules row. It is removed before each test so that no list
// is left over from an earlier row.
const char* const kAplayOutput = "/run/standins/aplay.out";
const char* const kImage = "/tmp/uevent-disk.img";
const char* const kImageSizeMb = "8";
const int kScriptTimeoutMs = 30000;
const int kSocketOpenWithinMs = 5000;
// A kernel event reaches the monitor at once; a removal adds one second.
const int kEventWithinMs = 10000;
// The monitor waits for messages in short slices and ends after the slice.
const int kStopWithinMs = 3000;

// `aplay -l` of the board without and with a USB DAC.
const char* const kBoardCards = "card 0: mp [mp-codec], device 0: HiFi wm8524-hifi-0 []\n"
                                "card 1: imxspdif [imx-spdif], device 0: S/PDIF PCM []\n";
const char* const kUsbCard = "card 10: DAC [USB Audio DAC], device 0: USB Audio [USB Audio]\n";

// A message as the kernel sends it: NUL after each text.
QByteArray kernelMessage(std::initializer_list<const char*> lines)
{
    // For example, {"A", "BC"} gives the five bytes A, NUL, B, C, NUL.
    QByteArray message;
    for (const char* line : lines)
        message.append(line).append('\0');
    return message;
}

// The same as the monitor holds it after receiving: two NULs behind it.
QByteArray received(std::initializer_list<const char*> lines)
{
    // The last text thus ends in three NULs: its own and two more. A reader that walks from text
    // to text meets an empty text there and stops, and even an empty list gives a readable message
    // of two NULs.
    return kernelMessage(lines).append('\0').append('\0');
}

// Add and remove messages of a USB disk and a partition.
QByteArray blockEvent(const char* action, const char* name)
{
    // The joined texts are kept in named variables because the list below holds bare pointers into
    // them. They must live until received() has copied the bytes. The numbers 8 and 17 and the
    // type partition stay the same for a whole disk such as sdb, so the rows differ by action and
    // name.
    const QByteArray devpath = QByteArray("DEVPATH=/devices/usb1/1-1/host0/block/") + name;
    const QByteArray actionLine = QByteArray("ACTION=") + action;
    const QByteArray devname = QByteArray("DEVNAME=") + name;
    return received({"x@y", actionLine.constData(), devpath.constData(), "SUBSYSTEM=block", "MAJOR=8",
                     "MINOR=17", devname.constData(), "DEVTYPE=partition", "SEQNUM=2001"});
}

QByteArray soundEvent(const char* action, const char* devpath, const char* major)
{
    // The major number is passed as text so that rows can also send something that is not a
    // number, such as x116. MINOR and DEVNAME stay fixed even when the path names a capture or
    // control device, so those rows show the effect of the path alone.
    const QByteArray actionLine = QByteArray("ACTION=") + action;
    const QByteArray devpathLine = QByteArray("DEVPATH=") + devpath;
    const QByteArray majorLine = QByteArray("MAJOR=") + major;
    return received({"x@y", actionLine.constData(), devpathLine.constData(), "SUBSYSTEM=sound",
                     majorLine.constData(), "MINOR=24", "DEVNAME=snd/pcmC1D0p", "SEQNUM=3001"});
}

// The descriptors of this process that are bound uevent sockets, with
// their port ids.
QList<QPair<int, quint32>> ueventSockets()
{
    QList<QPair<int, quint32>> sockets;
    // Each entry is named after a descriptor number. The System filter is needed because the links
    // of sockets do not lead to regular files.
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& entry : entries) {
        const int fd = entry.toInt();
        // If an entry is not a socket, or its descriptor has been closed since the listing,
        // getsockopt fails and the entry is skipped.
        int protocol = -1;
        socklen_t protocolLength = sizeof protocol;
        struct sockaddr_nl address = {};
        socklen_t addressLength = sizeof address;
        // The order of the tests matters: the address can be judged only after getsockname has
        // filled it. The family is checked as well because protocol numbers are counted per
        // family, so another kind of socket may use the same number. A port id of 0 means that the
        // socket is not bound yet.
        if (getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &protocolLength) != 0 ||
            protocol != NETLINK_KOBJECT_UEVENT ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0 ||
            address.nl_family != AF_NETLINK || address.nl_pid == 0)
            continue;
        sockets.append(qMakePair(fd, address.nl_pid));
    }
    return sockets;
}

// Sends `message` from a netlink socket of this process.
bool sendFromProcess(const QByteArray& message, quint32 portId, quint32 groups)
{
    // The socket is not bound here; the kernel gives it a port id when it sends.
    const int fd = socket(PF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0)
        return false;
    struct sockaddr_nl target = {};
    target.nl_family = AF_NETLINK;
    // Port id and groups choose the receiver: a port id with groups 0 addresses one socket, while
    // port id 0 with groups 1 addresses the listeners of the first multicast group, as groups is a
    // bit mask.
    target.nl_pid = portId;
    target.nl_groups = groups;
    const ssize_t sent = sendto(fd, message.constData(), size_t(message.size()), 0,
                                reinterpret_cast<sockaddr*>(&target), sizeof target);
    // While open, this socket would be found by ueventSockets() too, and waitForMonitorSocket()
    // accepts exactly one.
    close(fd);
    // A failed send returns -1 and so gives false, as does a short one.
    return sent == message.size();
}

QStringList firstArguments(const QueuedSpy& spy)
{
    QStringList values;
    // value(0) gives an invalid variant for a call without arguments, which becomes an empty text
    // instead of an access past the end.
    for (const QVariantList& call : spy.calls())
        values << call.value(0).toString();
    return values;
}

// Records the emissions of a text signal made in the thread that creates it
// (parse_event called by the test), not those of the monitor's own thread.
class ThisThreadRecorder
{
public:
    ThisThreadRecorder(const CUdevEventMonitor* monitor, void (CUdevEventMonitor::*signal)(QString))
        : m_thread(QThread::currentThread())
    {
        // The direct connection runs the lambda in the thread that emits, so comparing threads
        // there tells a call by the test from one by the monitor. With a queued connection the
        // lambda would run in the receiver's thread and the comparison would say nothing. Since
        // other threads return before the append, the list needs no lock.
        QObject::connect(
            monitor, signal, &m_receiver,
            [this](const QString& value) {
                if (QThread::currentThread() == m_thread)
                    m_values << value;
            },
            Qt::DirectConnection);
    }
    QStringList values() const { return m_values; }

private:
    QThread* m_thread;
    // Serves as the context of the connection: when the recorder goes out of scope, this object is
    // destroyed and the signal no longer reaches the lambda. The lambda holds a pointer to the
    // recorder, so the connection must not outlive it.
    QObject m_receiver;
    QStringList m_values;
};
} // namespace

class TestCUdevEventMonitor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parseEventFillsTheRecord_data();
    void parseEventFillsTheRecord();
    void parseEventRules_data();
    void parseEventRules();
    void kernelPartitionEventsGiveAddAndRemove();
    void forgedEventsAreIgnored_data();
    void forgedEventsAreIgnored();
    void socketIsCloseOnExecAndMonitorStopsPromptly();

private:
    quint32 waitForMonitorSocket();
    bool runLoopDisk(const QStringList& arguments, QString* output = nullptr);
    QString createLoopPartition();

    std::unique_ptr<CUdevEventMonitor> m_monitor;
    // Path of the loop device that still has to be removed, or empty if there is none. Whoever
    // removes it must clear this, or cleanup() tries again.
    QString m_loopDisk;
};

// The monitor selects audio outputs and writes the box's settings: it runs
// inside the box sandbox only, where kernel events also reach it.
void TestCUdevEventMonitor::initTestCase()
{
    // A skip in initTestCase skips the whole class, so no monitor is created outside the box.
    if (!sandbox::isInBox())
        QSKIP("needs the box sandbox");
}

void TestCUdevEventMonitor::init()
{
    // The audio setting, the log and the card list are reset before the monitor exists, so its
    // thread starts with the same state in each test.
    setCurAudio(QString());
    QVERIFY(writeFile(QString::fromLatin1(kStandinsLog), QByteArray()));
    QFile::remove(QString::fromLatin1(kAplayOutput));
    m_monitor = std::make_unique<CUdevEventMonitor>(nullptr);
}

void TestCUdevEventMonitor::cleanup()
{
    // Qt Test calls this after a failed check as well, so a test that stops half way does not
    // leave its loop device behind.
    if (!m_loopDisk.isEmpty())
        runLoopDisk({QStringLiteral("remove"), m_loopDisk});
    m_loopDisk.clear();
    m_monitor.reset();
}

bool TestCUdevEventMonitor::runLoopDisk(const QStringList& arguments, QString* output)
{
    QProcess script;
    // Error text of the script goes straight to the test's own error output, while standard output
    // stays separate because it carries the result.
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(ZORVIK_SOURCE_DIR "/tests/fixtures/loopdisk.sh"), arguments);
    // The exit status is asked before the exit code, as the code means nothing after a crash. A
    // script that cannot start or exceeds the time limit fails at the first condition.
    if (!script.waitForFinished(kScriptTimeoutMs) || script.exitStatus() != QProcess::NormalExit ||
        script.exitCode() != 0)
        return false;
    // The caller's text is written on success alone; trimming removes the line end that would
    // otherwise become part of the device path.
    if (output)
        *output = QString::fromLocal8Bit(script.readAllStandardOutput()).trimmed();
    return true;
}

// A disk image with one partition on a loop device: the partition's name.
QString TestCUdevEventMonitor::createLoopPartition()
{
    const QStringList arguments{QStringLiteral("create"), QString::fromLatin1(kImage),
                                QString::fromLatin1(kImageSizeMb), QStringLiteral("1")};
    // The path goes directly into the member, so cleanup() can remove the device even if the test
    // fails right after this.
    if (!runLoopDisk(arguments, &m_loopDisk) || m_loopDisk.isEmpty())
        return QString();
    // A path /dev/loop3 gives loop3p1. The kernel puts a p before the partition number when the
    // disk's name ends in a digit.
    return QFileInfo(m_loopDisk).fileName() + QStringLiteral("p1");
}

// The monitor opens its socket in its own thread: its port id once bound.
quint32 TestCUdevEventMonitor::waitForMonitorSocket()
{
    QElapsedTimer timer;
    timer.start();
    // qWait keeps the event loop running between the looks, and the loop ends at the first socket
    // found or after the time limit.
    while (ueventSockets().isEmpty() && timer.elapsed() < kSocketOpenWithinMs)
        QTest::qWait(10);
    const QList<QPair<int, quint32>> sockets = ueventSockets();
    // 0 stands for failure, either no socket or more than one. It cannot be a real result, because
    // ueventSockets() leaves out port id 0.
    return sockets.size() == 1 ? sockets.first().second : 0;
}

void TestCUdevEventMonitor::parseEventFillsTheRecord_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QByteArray>("devpath");
    QTest::addColumn<QByteArray>("subsystem");
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<QByteArray>("devname");
    QTest::addColumn<QByteArray>("devtype");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");

    QTest::newRow("every key") << received({"add@/devices/platform/x", "ACTION=add",
                                            "DEVPATH=/devices/platform/x", "SUBSYSTEM=firmware",
                                            "FIRMWARE=fw.bin", "MAJOR=189", "MINOR=3",
                                            "DEVNAME=bus/usb/001/004", "DEVTYPE=usb_device", "SEQNUM=7"})
                               << QByteArray("add") << QByteArray("/devices/platform/x")
                               << QByteArray("firmware") << QByteArray("fw.bin")
                               << QByteArray("bus/usb/001/004") << QByteArray("usb_device") << 189 << 3;
    // -1 marks a number that was not sent, which keeps it apart from a number that was sent but
    // reads as 0, as in the row with x116.
    QTest::newRow("missing keys keep the defaults")
        << received({"change@/devices/x", "SEQNUM=8"}) << QByteArray() << QByteArray() << QByteArray()
        << QByteArray() << QByteArray() << QByteArray() << -1 << -1;
    QTest::newRow("empty message") << received({}) << QByteArray() << QByteArray() << QByteArray()
                                   << QByteArray() << QByteArray() << QByteArray() << -1 << -1;
    QTest::newRow("numbers without a leading digit give 0")
        << received({"MAJOR=x116", "MINOR="}) << QByteArray() << QByteArray() << QByteArray() << QByteArray()
        << QByteArray() << QByteArray() << 0 << 0;
    // 116p gives 116, and "7 8" gives 7: reading stops at the p and at the blank.
    QTest::newRow("numbers end at the first non-digit")
        << received({"MAJOR=116p", "MINOR=7 8"}) << QByteArray() << QByteArray() << QByteArray()
        << QByteArray() << QByteArray() << QByteArray() << 116 << 7;
    QTest::newRow("a key twice: the later counts")
        << received({"DEVNAME=sda", "MAJOR=8", "DEVNAME=sdc", "MAJOR=9"}) << QByteArray() << QByteArray()
        << QByteArray() << QByteArray() << QByteArray("sdc") << QByteArray() << 9 << -1;
    // Four near misses in one message. DEVNAME=MAJOR=5 sets the name to MAJOR=5 and leaves the
    // major number at -1; a letter or a blank before the key, or small letters, make the text
    // unknown.
    QTest::newRow("keys count at the start of a text only")
        << received({"XACTION=add", "DEVNAME=MAJOR=5", "devtype=disk", " DEVTYPE=disk"}) << QByteArray()
        << QByteArray() << QByteArray() << QByteArray() << QByteArray("MAJOR=5") << QByteArray() << -1 << -1;
    // The empty text in the middle is a lone NUL, taken for the end of the message. DEVNAME=sdb
    // behind it is not read and the name stays empty.
    QTest::newRow("reading ends at an empty text")
        << received({"ACTION=add", "", "DEVNAME=sdb"}) << QByteArray("add") << QByteArray() << QByteArray()
        << QByteArray() << QByteArray() << QByteArray() << -1 << -1;
}

void TestCUdevEventMonitor::parseEventFillsTheRecord()
{
    QFETCH(QByteArray, message);
    nesko_vardel record;
    // Without these old values a parser that leaves absent keys untouched would pass. The row
    // without MAJOR and DEVNAME must bring them back to -1 and empty.
    record.major = 42; // a record is read afresh
    record.devname = "stale";

    m_monitor->parse_event(message.constData(), &record);

    // QTEST compares with the column of that name in the current row, so the names here must match
    // those added in the data slot.
    QTEST(QByteArray(record.action), "action");
    QTEST(QByteArray(record.devpath), "devpath");
    QTEST(QByteArray(record.subsystem), "subsystem");
    QTEST(QByteArray(record.firmware), "firmware");
    QTEST(QByteArray(record.devname), "devname");
    QTEST(QByteArray(record.devtype), "devtype");
    QTEST(record.major, "major");
    QTEST(record.minor, "minor");
}

void TestCUdevEventMonitor::parseEventRules_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("cards"); // `aplay -l` output
    QTest::addColumn<QString>("audioBefore");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("audioAfter");
    QTest::addColumn<bool>("selects"); // an output selection ran

    const QByteArray board(kBoardCards);
    const QByteArray withUsb = board + kUsbCard;
    const QStringList none;
    // The last letter of the path is what counts: pcmC1D0p is a playback device, and the capture
    // row below differs by ending in c.
    const char* const playback = "/devices/usb1/1-1/1-1:1.0/sound/card1/pcmC1D0p";

    QTest::newRow("disk added") << blockEvent("add", "sdb") << board << "mp" << QStringList{"sdb"} << none
                                << none << "mp" << false;
    QTest::newRow("partition added") << blockEvent("add", "sdb1") << board << "mp" << QStringList{"sdb1"}
                                     << none << none << "mp" << false;
    QTest::newRow("partition removed") << blockEvent("remove", "sdb1") << board << "mp" << none
                                       << QStringList{"sdb1"} << none << "mp" << false;
    QTest::newRow("block change: nothing")
        << blockEvent("change", "sdb") << board << "mp" << none << none << none << "mp" << false;
    QTest::newRow("names passed on as received")
        << blockEvent("add", "../x") << board << "mp" << QStringList{"../x"} << none << none << "mp" << false;
    QTest::newRow("quotes passed on as received") << blockEvent("remove", "`r`'") << board << "mp" << none
                                                  << QStringList{"`r`'"} << none << "mp" << false;
    // A list with one empty text is not the same as an empty list: the signal is expected once,
    // with an empty name.
    QTest::newRow("block add without DEVNAME: empty name")
        << received({"add@/devices/x/block/sdb", "ACTION=add", "SUBSYSTEM=block", "MAJOR=8"}) << board << "mp"
        << QStringList{QString()} << none << none << "mp" << false;
    QTest::newRow("subsystem other than block") << received({"ACTION=add", "SUBSYSTEM=blocks", "DEVNAME=sdb"})
                                                << board << "mp" << none << none << none << "mp" << false;
    QTest::newRow("the later SUBSYSTEM counts")
        << received({"ACTION=add", "SUBSYSTEM=block", "DEVNAME=sdb", "SUBSYSTEM=usb"}) << board << "mp"
        << none << none << none << "mp" << false;

    // The USB card is in the list, so the output moves from mp to usbxxx. The next row sends the
    // same message with the board's cards alone and ends at mp, so the card list decides and not
    // the event.
    QTest::newRow("USB playback added") << soundEvent("add", playback, "116") << withUsb << "mp" << none
                                        << none << QStringList{"usbxxx"} << "usbxxx" << true;
    QTest::newRow("playback added without a USB card: main output")
        << soundEvent("add", playback, "116") << board << "spdif" << none << none << QStringList{"mp"} << "mp"
        << true;
    QTest::newRow("USB playback removed") << soundEvent("remove", playback, "116") << board << "usbxxx"
                                          << none << none << QStringList{"mp"} << "mp" << true;
    // A change event still reports the current output but does not run a selection, hence one
    // shown value together with false in the last column.
    QTest::newRow("playback changed: output kept")
        << soundEvent("change", playback, "116") << withUsb << "usbxxx" << none << none
        << QStringList{"usbxxx"} << "usbxxx" << false;
    QTest::newRow("capture device") << soundEvent("add", "/devices/usb1/sound/card1/pcmC1D0c", "116")
                                    << withUsb << "mp" << none << none << none << "mp" << false;
    QTest::newRow("control device") << soundEvent("add", "/devices/usb1/sound/card1/controlC1", "116")
                                    << withUsb << "mp" << none << none << none << "mp" << false;
    QTest::newRow("other major") << soundEvent("add", playback, "189") << withUsb << "mp" << none << none
                                 << none << "mp" << false;
    QTest::newRow("MAJOR not a number")
        << soundEvent("add", playback, "x116") << withUsb << "mp" << none << none << none << "mp" << false;
    // The temporary path text lives until the end of the whole statement, by which time received()
    // has copied it. With no MAJOR the record keeps -1, which does not match the sound number of
    // the rows above.
    QTest::newRow("sound without MAJOR")
        << received({"ACTION=add", "SUBSYSTEM=sound", (QByteArray("DEVPATH=") + playback).constData()})
        << withUsb << "mp" << none << none << none << "mp" << false;
}

void TestCUdevEventMonitor::parseEventRules()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, cards);
    QFETCH(QString, audioBefore);
    QFETCH(bool, selects);
    // Card list and current output must be in place before parse_event, which may read both while
    // it handles the message.
    QVERIFY(writeFile(QString::fromLatin1(kAplayOutput), cards));
    setCurAudio(audioBefore);
    // The monitor's own thread is running too and may report real events of the box at any time.
    // The recorders leave those out, so the lists can be compared exactly.
    ThisThreadRecorder added(m_monitor.get(), &CUdevEventMonitor::sigDiskAdd);
    ThisThreadRecorder removed(m_monitor.get(), &CUdevEventMonitor::sigDiskRemove);
    ThisThreadRecorder shown(m_monitor.get(), &CUdevEventMonitor::sigShowAudio);

    nesko_vardel record;
    m_monitor->parse_event(message.constData(), &record);

    QTEST(added.values(), "added");
    QTEST(removed.values(), "removed");
    QTEST(shown.values(), "shown");
    QTEST(getCurAudio(), "audioAfter");
    // The log was emptied in init(), so a call of aplay found here was made during this row.
    QCOMPARE(sandbox::readBytes(QString::fromLatin1(kStandinsLog)).contains("aplay '-l'"), selects);
}

void TestCUdevEventMonitor::kernelPartitionEventsGiveAddAndRemove()
{
    QueuedSpy added(m_monitor.get(), &CUdevEventMonitor::sigDiskAdd);
    QueuedSpy removed(m_monitor.get(), &CUdevEventMonitor::sigDiskRemove);
    // The socket has to be bound before the partition is created: the kernel does not keep events
    // for listeners that come later.
    QVERIFY(waitForMonitorSocket() != 0);

    const QString partition = createLoopPartition();
    QVERIFY(!partition.isEmpty());
    // Looks for the name among the reported ones instead of comparing the whole list, since the
    // loop disk itself and other devices may be reported as well.
    QTRY_VERIFY_WITH_TIMEOUT(firstArguments(added).contains(partition), kEventWithinMs);
    QVERIFY(!firstArguments(removed).contains(partition));

    QVERIFY(runLoopDisk({QStringLiteral("remove"), m_loopDisk}));
    // Cleared after the removal has succeeded; if it failed, the path stays set and cleanup()
    // makes another attempt.
    m_loopDisk.clear();
    QTRY_VERIFY_WITH_TIMEOUT(firstArguments(removed).contains(partition), kEventWithinMs);
}

void TestCUdevEventMonitor::forgedEventsAreIgnored_data()
{
    QTest::addColumn<bool>("toKernelGroup");
    QTest::newRow("sent to the monitor's port id") << false;
    // The sandbox's own network: no other listener gets it.
    QTest::newRow("sent to the kernel's group") << true;
}

// The forged message is sent first, then a real kernel event follows; the
// monitor reads its socket in order, so once the real one is reported the
// forged one has been read.
void TestCUdevEventMonitor::forgedEventsAreIgnored()
{
    QFETCH(bool, toKernelGroup);
    // Built without the two closing NULs, because these are the bytes that go over the socket. The
    // direct call below adds them itself.
    const QByteArray forged =
        kernelMessage({"add@/block/sdq", "ACTION=add", "DEVPATH=/block/sdq", "SUBSYSTEM=block", "MAJOR=65",
                       "MINOR=0", "DEVNAME=sdq", "DEVTYPE=disk", "SEQNUM=1"});
    {
        // The same bytes from the kernel would be taken.
        ThisThreadRecorder direct(m_monitor.get(), &CUdevEventMonitor::sigDiskAdd);
        const QByteArray copy = forged + QByteArray(2, '\0');
        nesko_vardel record;
        m_monitor->parse_event(copy.constData(), &record);
        // Proves that the content is acceptable. If sdq is missing later, the reason is where the
        // message came from and not a mistake in its text.
        QCOMPARE(direct.values(), QStringList{"sdq"});
    }
    // Created after the direct call, so the sdq reported there is not in this list.
    QueuedSpy added(m_monitor.get(), &CUdevEventMonitor::sigDiskAdd);
    const quint32 portId = waitForMonitorSocket();
    QVERIFY(portId != 0);

    // The first form reaches the listeners of group 1, the second just the socket with the
    // monitor's port id.
    QVERIFY(toKernelGroup ? sendFromProcess(forged, 0, 1) : sendFromProcess(forged, portId, 0));
    const QString partition = createLoopPartition();
    QVERIFY(!partition.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(firstArguments(added).contains(partition), kEventWithinMs);
    // This check counts only after the wait above: before the real partition is reported, a
    // missing sdq might simply not have been read yet.
    QVERIFY2(!firstArguments(added).contains("sdq"), qPrintable(firstArguments(added).join(' ')));
}

// Programs started later must not inherit the socket; the program ends its
// monitor while it sits in its receive loop.
void TestCUdevEventMonitor::socketIsCloseOnExecAndMonitorStopsPromptly()
{
    QVERIFY(waitForMonitorSocket() != 0);
    const int fd = ueventSockets().first().first;
    // F_GETFD returns the descriptor flags. A failure would return -1, which has all bits set, but
    // the descriptor was found open just before.
    QVERIFY(fcntl(fd, F_GETFD) & FD_CLOEXEC);

    QueuedSpy added(m_monitor.get(), &CUdevEventMonitor::sigDiskAdd);
    const QString partition = createLoopPartition();
    QVERIFY(!partition.isEmpty());
    // One event received shows that the thread has reached its receive loop, so the stop below is
    // measured from there and not from its start-up.
    QTRY_VERIFY_WITH_TIMEOUT(firstArguments(added).contains(partition), kEventWithinMs);

    QElapsedTimer stopping;
    stopping.start();
    // Destroys the monitor and so includes the wait for its thread. The later reset in cleanup()
    // then finds nothing to do, while the loop device is still removed there.
    m_monitor.reset();
    QVERIFY2(stopping.elapsed() < kStopWithinMs, qPrintable(QString::number(stopping.elapsed())));
    // The socket must be closed along with the monitor, or each new monitor would leave a
    // descriptor open and waitForMonitorSocket() would find more than one.
    QVERIFY(ueventSockets().isEmpty());
}

// No window is needed, but the application object is: the waits and the queued signals rely on its
// event loop.
QTEST_GUILESS_MAIN(TestCUdevEventMonitor)
#include "tst_cudeveventmonitor.moc"
