#include "storage/cudeveventmonitor.h"

#include "common/audiooutputs.h"
#include "common/globals.h"
#include "engine/audiooutput.h"

#include <QDebug>
#include <QMetaObject>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const int kReceiveBufferBytes = 64 * 1024;
// The kernel sends its device events to this multicast group.
const unsigned kKernelEventGroup = 1;
// Wait for a message in slices of this length, so that the monitor can end.
const int kPollSliceMs = 100;
// A socket that could not be opened is tried again after this delay.
const int kReopenDelayMs = 1000;
const unsigned long kPauseSeconds = 1;
// Longer than the longest step of the receive loop (an output selection).
const unsigned long kStopWaitMs = 10000;
// ALSA devices; their playback PCM device paths end in 'p'.
const int kSoundMajor = 116;
const char kPlaybackSuffix = 'p';

const char* const kActionAdd = "add";
const char* const kActionRemove = "remove";
const char* const kSubsystemBlock = "block";
const char* const kSubsystemSound = "sound";

struct TextKey
{
    const char* key;
    const char* nesko_vardel::*field;
};
struct NumberKey
{
    const char* key;
    int nesko_vardel::*field;
};
// Every key ends in '=', so at most one of them begins a line.
const TextKey kTextKeys[] = {
    {"ACTION=", &nesko_vardel::action},       {"DEVPATH=", &nesko_vardel::devpath},
    {"SUBSYSTEM=", &nesko_vardel::subsystem}, {"FIRMWARE=", &nesko_vardel::firmware},
    {"DEVNAME=", &nesko_vardel::devname},     {"DEVTYPE=", &nesko_vardel::devtype},
};
const NumberKey kNumberKeys[] = {{"MAJOR=", &nesko_vardel::major}, {"MINOR=", &nesko_vardel::minor}};

// The text behind `key` when `line` begins with it, else nullptr.
const char* valueOf(const char* line, const char* key)
{
    const size_t length = strlen(key);
    return strncmp(line, key, length) == 0 ? line + length : nullptr;
}

// Sets the field whose key begins `line`; a line without a known key (such
// as the first one, "ACTION@DEVPATH") is skipped. Numbers are read as
// strtol reads them: no leading digit gives 0.
void readField(const char* line, nesko_vardel* record)
{
    for (const TextKey& entry : kTextKeys) {
        if (const char* value = valueOf(line, entry.key)) {
            record->*entry.field = value;
            return;
        }
    }
    for (const NumberKey& entry : kNumberKeys) {
        if (const char* value = valueOf(line, entry.key)) {
            record->*entry.field = int(strtol(value, nullptr, 10));
            return;
        }
    }
}

void readRecord(const char* msg, nesko_vardel* record)
{
    *record = nesko_vardel();
    for (const char* line = msg; *line != '\0'; line += strlen(line) + 1)
        readField(line, record);
}

bool isPlaybackDevice(const nesko_vardel& record)
{
    const size_t length = strlen(record.devpath);
    return strcmp(record.subsystem, kSubsystemSound) == 0 && record.major == kSoundMajor && length > 0 &&
           record.devpath[length - 1] == kPlaybackSuffix;
}
} // namespace

CUdevEventMonitor::CUdevEventMonitor(QObject* parent) : QThread(parent)
{
    socketFd = -1;
    pollTimer = new QTimer(this);
    connect(pollTimer, SIGNAL(timeout()), this, SLOT(__run()), Qt::UniqueConnection);
    pollTimer->start(0);
    moveToThread(this);
    start(QThread::InheritPriority);
}

CUdevEventMonitor::~CUdevEventMonitor()
{
    requestInterruption();
    // The timer belongs to the monitor's thread: stop it there.
    QMetaObject::invokeMethod(
        this,
        [this] {
            pollTimer->stop();
            quit();
        },
        Qt::QueuedConnection);
    if (!wait(kStopWaitMs)) {
        // Every step of the loop ends by itself; a thread object must not
        // be destroyed while it runs.
        qWarning("uevent monitor: still busy, waiting for it to end");
        wait();
    }
    if (socketFd >= 0)
        close(socketFd);
}

int CUdevEventMonitor::open_uevent_socket()
{
    const int fd = socket(PF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0)
        return -1;
    const int size = kReceiveBufferBytes;
    (void)setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
    // Port id 0: the kernel picks a free one. Only the kernel's group.
    struct sockaddr_nl address;
    memset(&address, 0, sizeof address);
    address.nl_family = AF_NETLINK;
    address.nl_pid = 0;
    address.nl_groups = kKernelEventGroup;
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool CUdevEventMonitor::openSocket()
{
    socketFd = open_uevent_socket();
    if (socketFd < 0) {
        pollTimer->setInterval(kReopenDelayMs);
        return false;
    }
    pollTimer->setInterval(0);
    pollFd.fd = socketFd;
    pollFd.events = POLLIN;
    return true;
}

bool CUdevEventMonitor::messageWaiting(int timeoutMs)
{
    pollFd.revents = 0;
    return poll(&pollFd, 1, timeoutMs) > 0 && (pollFd.revents & POLLIN);
}

void CUdevEventMonitor::__run()
{
    if (socketFd < 0 && !openSocket())
        return;
    if (!messageWaiting(kPollSliceMs))
        return;
    receiveLoop();
}

// From the first message on the thread stays here until it is asked to end.
void CUdevEventMonitor::receiveLoop()
{
    while (!isInterruptionRequested()) {
        const int length = receiveMessage();
        if (length < 1 || length == kMaxMessageBytes)
            continue; // nothing, an error, or a message that may be cut
        recvBuffer[length] = '\0';
        recvBuffer[length + 1] = '\0';
        nesko_vardel record;
        parse_event(recvBuffer, &record);
    }
}

// One message of the kernel into recvBuffer: its length, or 0 when none
// came within a poll slice or it came from anyone else (a process may send
// to our port id or, with the right, to the kernel's group).
int CUdevEventMonitor::receiveMessage()
{
    if (!messageWaiting(kPollSliceMs))
        return 0;
    struct sockaddr_nl sender;
    memset(&sender, 0, sizeof sender);
    socklen_t senderLength = sizeof sender;
    const ssize_t length = recvfrom(socketFd, recvBuffer, kMaxMessageBytes, MSG_DONTWAIT,
                                    reinterpret_cast<struct sockaddr*>(&sender), &senderLength);
    if (length < 1)
        return 0;
    if (senderLength != sizeof sender || sender.nl_family != AF_NETLINK || sender.nl_pid != 0)
        return 0;
    return int(length);
}

void CUdevEventMonitor::parse_event(const char* msg, nesko_vardel* record)
{
    readRecord(msg, record);
    applySoundRule(*record);
    applyBlockRule(*record);
}

void CUdevEventMonitor::applySoundRule(const nesko_vardel& record)
{
    if (!isPlaybackDevice(record))
        return;
    if (strcmp(record.action, kActionAdd) == 0)
        setCurAudio(setAudio(QString::fromLatin1(kOutputUsb)));
    else if (strcmp(record.action, kActionRemove) == 0)
        setCurAudio(setAudio(QString::fromLatin1(kOutputMain)));
    emit sigShowAudio(getCurAudio());
    QThread::sleep(kPauseSeconds);
}

void CUdevEventMonitor::applyBlockRule(const nesko_vardel& record)
{
    if (strcmp(record.subsystem, kSubsystemBlock) != 0)
        return;
    if (strcmp(record.action, kActionAdd) == 0)
        mountDisk(QString::fromLocal8Bit(record.devname));
    else if (strcmp(record.action, kActionRemove) == 0)
        umountDisk(QString::fromLocal8Bit(record.devname));
}

void CUdevEventMonitor::mountDisk(const QString& devname)
{
    emit sigDiskAdd(devname);
}

void CUdevEventMonitor::umountDisk(const QString& devname)
{
    QThread::sleep(kPauseSeconds);
    emit sigDiskRemove(devname);
}
