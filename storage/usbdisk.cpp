#include "storage/usbdisk.h"

#include "common/ccommon.h"
#include "common/globals.h"
#include "engine/cmpdcommunication.h"
#include "storage/diskname.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace {
// Searches after an add report: the first one and the retries.
const int kSearchCount = 20;
const int kRetryIntervalMs = 1000;
// A retry count past the search count: pending retries end.
const int kEndRetries = kSearchCount + 1;
// More holders than this: nothing is stopped.
const int kMaxHolders = 3;
// Pause between the forced unmount and the restart of the services.
const int kServiceRestartDelayMs = 2000;
// How long a stopped holder may take to end before the unmount is tried.
const int kHolderEndTimeoutMs = 3000;
const int kHolderPollMs = 50;
// Read limit of one line of the boot-time list, as a C buffer with its NUL.
const int kBootLineLimit = 1023;

const char* const kMediaRoot = "/opt/media";
const char* const kUsbFolder = "usb";
const char* const kBootList = "/tmp/usb.fmt";

// %1: the quoted disk name.
const char* const kMountFoldersCommand = "mount|grep %1|sed -r 's/.*on (.*) type.*/\\1/'|cut -d '/' -f 3 ";
const char* const kLinkCommand = "ln -s %1 %2";
const char* const kRemoveLinksCommand = "rm %1/%2/%3*";
const char* const kUnmountCommand = "umount /media/%1*";
// Debian's fuser writes names and access letters to standard error: only
// the ids on standard output are wanted.
const char* const kHoldersCommand = "{ fuser -m /media/%1*/ 2>/dev/null; }";
const char* const kSambaStop = "/etc/init.d/samba stop";
const char* const kSambaStart = "/etc/init.d/samba start";
const char* const kMediaServerStop = "/opt/minidlna/minidlna stop";
const char* const kMediaServerStart = "/opt/minidlna/minidlna start";

const char* const kMpdProcess = "mpd";
const char* const kSambaProcess = "smbd";
const char* const kMediaServerProcess = "minidlnad";

QString usbLinkFolder()
{
    return QStringLiteral("%1/%2").arg(QLatin1String(kMediaRoot), QLatin1String(kUsbFolder));
}

// True when name passes check; otherwise the request is logged.
bool accepted(const QString& name, bool (*check)(const QString&), const char* request)
{
    if (check(name))
        return true;
    qWarning() << "UsbDisk:" << request << "ignored for the device name" << name;
    return false;
}

QString processName(int pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(comm.readAll()).trimmed();
}

// True when the process is gone or a zombie (which holds no files).
bool processEnded(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // "pid (name) state ...": the name may itself hold blanks and brackets.
    const int nameEnd = text.lastIndexOf(')');
    return nameEnd < 0 || text.mid(nameEnd + 2, 1) == "Z";
}

// Reads one line of at most kBootLineLimit - 1 bytes; the rest of a longer
// line is skipped.
QByteArray readBootLine(QFile& list)
{
    QByteArray line = list.readLine(kBootLineLimit - 1);
    while (!line.endsWith('\n') && !list.atEnd()) {
        if (list.readLine(kBootLineLimit - 1).endsWith('\n'))
            break;
    }
    return line;
}
} // namespace

UsbDisk::UsbDisk(QObject* parent) : QObject(parent) {}

UsbDisk::~UsbDisk() = default;

QStringList UsbDisk::diskNames() const
{
    QMutexLocker lock(&m_linksMutex);
    return linksPerDisk.keys();
}

QList<int> UsbDisk::holderPids(const QString& fuserOutput)
{
    static const QRegularExpression holder(QStringLiteral("^([0-9]+)[A-Za-z]*$"));
    QList<int> pids;
    const QStringList words =
        fuserOutput.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const QRegularExpressionMatch match = holder.match(word);
        bool ok = false;
        const int pid = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        if (ok && pid > 0 && !pids.contains(pid))
            pids.append(pid);
    }
    return pids;
}

void UsbDisk::slotsearch_usb(QString dev, bool reset)
{
    if (!accepted(dev, &DiskName::isDiskOrPartition, "search"))
        return;
    if (!reset && retryCount > kSearchCount)
        return;
    if (reset)
        retryCount = 0;
    lastDevice = dev;
    if (linkMountFolders(DiskName::diskOf(dev)) > 0)
        emit sigCdShowUsb(lastDevice);
    ++retryCount;
    if (retryCount < kSearchCount)
        QTimer::singleShot(kRetryIntervalMs, this, &UsbDisk::slotresearch);
}

void UsbDisk::slotresearch()
{
    slotsearch_usb(lastDevice, false);
}

void UsbDisk::soltRemoveFile(QString dev)
{
    if (!accepted(dev, &DiskName::isDisk, "link removal"))
        return;
    int removed = 0;
    {
        QMutexLocker lock(&m_linksMutex);
        removed = linksPerDisk.take(dev);
    }
    linkCount -= removed;
    if (linkCount < 1) {
        emit sigHideUsb();
        linkCount = 0;
    }
    CCommon::sysCmd(QString::fromLatin1(kRemoveLinksCommand)
                        .arg(QLatin1String(kMediaRoot), QLatin1String(kUsbFolder), CCommon::shellQuote(dev)));
}

void UsbDisk::slotDiskRemove(QString dev)
{
    if (!accepted(dev, &DiskName::isDiskOrPartition, "removal"))
        return;
    retryCount = kEndRetries;
    const QString disk = DiskName::diskOf(dev);
    soltRemoveFile(disk);
    // The disk is gone: its links go whatever the unmount says.
    unmount(disk);
}

void UsbDisk::slotUmount(QString dev)
{
    if (!accepted(dev, &DiskName::isDisk, "eject"))
        return;
    retryCount = kEndRetries;
    if (unmount(dev))
        soltRemoveFile(dev);
    else
        emit sigForcibly(dev);
}

void UsbDisk::slotForciblyumount(QString dev)
{
    if (!accepted(dev, &DiskName::isDisk, "forced eject"))
        return;
    retryCount = kEndRetries;
    const StoppedHolders stopped = stopHolders(dev);
    waitForHoldersToEnd(stopped.pids);
    const bool unmounted = unmount(dev);
    QThread::msleep(kServiceRestartDelayMs);
    restartServices(stopped);
    if (unmounted) {
        soltRemoveFile(dev);
        return;
    }
    qWarning() << "UsbDisk: forced unmount failed for" << dev;
    emit sigUmountFailed(dev);
}

void UsbDisk::slotDelayUpdate()
{
    if (linkBootList() > 0)
        emit sigShowUsb();
    isMpdstart = true;
}

int UsbDisk::linkBootList()
{
    QFile list(QString::fromLatin1(kBootList));
    if (!list.open(QIODevice::ReadOnly))
        return 0;
    int made = 0;
    while (!list.atEnd()) {
        const QString disk = DiskName::diskOf(QString::fromUtf8(readBootLine(list)));
        if (accepted(disk, &DiskName::isDisk, "boot-time link"))
            made += linkMountFolders(disk);
    }
    return made;
}

int UsbDisk::linkMountFolders(const QString& disk)
{
    const QString folders = CCommon::sysCmdReturnStdOutPut(
        QString::fromLatin1(kMountFoldersCommand).arg(CCommon::shellQuote(disk)));
    int made = 0;
    for (const QString& folder : folders.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (linkFolder(folder)) {
            countLink(disk);
            ++made;
        }
    }
    return made;
}

bool UsbDisk::linkFolder(const QString& folder)
{
    const QString linkFolder = usbLinkFolder();
    // Without the folder, ln would make a link named after it.
    if (!QFileInfo(linkFolder).isDir() && !QDir().mkpath(linkFolder)) {
        qWarning() << "UsbDisk: cannot make" << linkFolder;
        return false;
    }
    const QString target = QStringLiteral("/media/") + folder;
    return CCommon::sysCmd(QString::fromLatin1(kLinkCommand).arg(CCommon::shellQuote(target), linkFolder)) ==
           0;
}

void UsbDisk::countLink(const QString& disk)
{
    ++linkCount;
    QMutexLocker lock(&m_linksMutex);
    ++linksPerDisk[disk];
}

UsbDisk::StoppedHolders UsbDisk::stopHolders(const QString& disk)
{
    StoppedHolders stopped;
    int status = -1;
    const QString output = CCommon::sysCmdReturnStdOutPut(
        QString::fromLatin1(kHoldersCommand).arg(CCommon::shellQuote(disk)), &status);
    const QList<int> pids = holderPids(output);
    if (status != 0 || pids.size() > kMaxHolders) {
        qWarning() << "UsbDisk: holders of" << disk << "left running:" << pids;
        return stopped;
    }
    for (int pid : pids)
        stopHolder(pid, stopped);
    return stopped;
}

void UsbDisk::stopHolder(int pid, StoppedHolders& stopped)
{
    const QString name = processName(pid);
    if (name == QLatin1String(kMpdProcess)) {
        CMPDCommunication::MPDStop();
    } else if (name == QLatin1String(kSambaProcess)) {
        CCommon::sysCmd(QString::fromLatin1(kSambaStop));
        stopped.samba = true;
    } else if (name == QLatin1String(kMediaServerProcess)) {
        CCommon::sysCmd(QString::fromLatin1(kMediaServerStop));
        stopped.mediaServer = true;
    } else {
        return;
    }
    stopped.pids.append(pid);
}

// The services end their processes in their own time (MPD after its "kill"):
// the unmount waits a bounded while for them.
void UsbDisk::waitForHoldersToEnd(const QList<int>& pids)
{
    QElapsedTimer clock;
    clock.start();
    for (int pid : pids) {
        while (!processEnded(pid) && !clock.hasExpired(kHolderEndTimeoutMs))
            QThread::msleep(kHolderPollMs);
    }
}

void UsbDisk::restartServices(const StoppedHolders& stopped)
{
    if (stopped.samba)
        CCommon::sysCmd(QString::fromLatin1(kSambaStart));
    if (stopped.mediaServer)
        CCommon::sysCmd(QString::fromLatin1(kMediaServerStart));
}

bool UsbDisk::unmount(const QString& disk)
{
    return CCommon::sysCmd(QString::fromLatin1(kUnmountCommand).arg(CCommon::shellQuote(disk))) == 0;
}
