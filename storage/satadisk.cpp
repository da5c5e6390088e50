#include "storage/satadisk.h"

#include "common/ccommon.h"
#include "storage/diskname.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <cstdio>
#include <unistd.h>

namespace {
const char kAtaList[] = "/tmp/ata.fmt";
const char kSataConfig[] = "/run/sata_config.ini";
const char kAtaDiskKey[] = "atadisk";
const char kFstab[] = "/etc/fstab";
// Read limit of one line of the board's list, the terminating NUL included.
const int kLineBufferSize = 1024;
// Shorter lines cannot hold a partition name and its line feed.
const int kShortestLine = 5;
const int kPartitionNameLength = 4;
const char kNtfsType[] = "ntfs";

const char kRemoveEmptyFolders[] = "rmdir /opt/media/Music/*";
const char kCopyFstabTemplate[] = "cp /home/root/fstab /etc/";
const char kFolderTemplate[] = "/opt/media/Music/HDD%1";
const char kMountNtfs[] = "mount -t ntfs-3g /dev/%1  /opt/media/Music/HDD%2";
const char kMountPlain[] = "mount  /dev/%1  /opt/media/Music/HDD%2";
const char kRemoveFolder[] = "rmdir /opt/media/Music/HDD%1";
const char kBlkid[] = "blkid /dev/%1";
const char kNtfsLine[] = "UUID=%1 /opt/media/Music/HDD%2 ntfs-3g defaults 0 0\n";
const char kAutoLine[] = "UUID=%1 /opt/media/Music/HDD%2 auto defaults 0 0\n";

QString folderPath(int number)
{
    return QString::fromLatin1(kFolderTemplate).arg(number);
}

// Runs cmd under the shell; true when it ran and exited with 0.
bool runCommand(const QString& cmd)
{
    return CCommon::sysCmd(cmd) == 0;
}

void writeAtaDisk(bool inUse)
{
    QSettings sataConfig(QString::fromLatin1(kSataConfig), QSettings::IniFormat);
    sataConfig.setValue(QString::fromLatin1(kAtaDiskKey), inUse);
    sataConfig.sync();
    ::sync();
}

// The partition name of one line of the list: its first characters, without
// the line feed, a carriage return or trailing blanks.
QString partitionName(const char* line)
{
    QString name = QString::fromUtf8(line, kPartitionNameLength);
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    return name;
}

// Outside text made safe for the console: control characters become '?'.
QByteArray printable(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return bytes;
}

// A file-system UUID as blkid prints it: hex digits and dashes (letters and
// digits for the few file systems with other forms), nothing that could
// break the fstab line.
bool isUuid(const QString& uuid)
{
    static const QRegularExpression uuidForm(QStringLiteral("\\A[0-9A-Za-z-]+\\z"));
    return uuidForm.match(uuid).hasMatch();
}

// Whether the file is missing, empty or ends with a line feed, so that an
// appended line starts a line of its own.
bool endsWithLineFeed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return true;
    file.seek(file.size() - 1);
    return file.read(1) == "\n";
}

QString blkidOutput(const QString& dev)
{
    return CCommon::sysCmdReturnStdOutPut(QString::fromLatin1(kBlkid).arg(CCommon::shellQuote(dev)));
}

bool appendLine(const QString& path, const QString& line)
{
    const bool needsLineFeed = !endsWithLineFeed(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fprintf(stderr, "sata: cannot append to %s\n", kFstab);
        return false;
    }
    if (needsLineFeed)
        file.write("\n");
    return file.write(line.toUtf8()) > 0;
}
} // namespace

SataDisk::SataDisk(QObject* parent) : QObject(parent)
{
    probe();
}

SataDisk::~SataDisk() = default;

void SataDisk::probe()
{
    // Empty folders go; folders of partitions the system has mounted stay.
    runCommand(QString::fromLatin1(kRemoveEmptyFolders));
    const QString listPath = QString::fromLatin1(kAtaList);
    if (!QFile::exists(listPath)) {
        writeAtaDisk(false);
        return;
    }
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "sata: cannot read %s: %s\n", kAtaList, qPrintable(list.errorString()));
        return;
    }
    ProbeRun runState;
    probeList(list, runState);
    writeAtaDisk(runState.count != 0);
}

void SataDisk::probeList(QIODevice& list, ProbeRun& run)
{
    char line[kLineBufferSize];
    while (!list.atEnd()) {
        const qint64 length = list.readLine(line, sizeof line);
        if (length <= 0)
            break;
        if (length < kShortestLine)
            continue;
        const QString name = partitionName(line);
        if (!DiskName::isPartition(name)) {
            fprintf(stderr, "sata: '%s' in %s is no partition name; skipped\n", printable(name).constData(),
                    kAtaList);
            continue;
        }
        probePartition(name, run);
    }
}

void SataDisk::probePartition(const QString& name, ProbeRun& run)
{
    if (QDir(folderPath(run.count + 1)).exists())
        takePresentFolder(name, run);
    else
        mountNewFolder(name, run);
}

// The system mounted the partition by its fstab line: it keeps its number.
// When the template replaced /etc/fstab in this run, its line comes back.
void SataDisk::takePresentFolder(const QString& name, ProbeRun& run)
{
    if (run.fstab == FstabTemplate::Undecided)
        run.fstab = FstabTemplate::Kept;
    else if (run.fstab == FstabTemplate::Copied)
        add_fstab(name, run.count + 1);
    ++run.count;
}

void SataDisk::mountNewFolder(const QString& name, ProbeRun& run)
{
    if (run.fstab == FstabTemplate::Undecided) {
        runCommand(QString::fromLatin1(kCopyFstabTemplate));
        run.fstab = FstabTemplate::Copied;
    }
    const int number = run.count + 1;
    QDir().mkpath(folderPath(number));
    const QString mount = QString::fromLatin1(Is_ntfs(name) ? kMountNtfs : kMountPlain);
    if (!runCommand(mount.arg(CCommon::shellQuote(name), QString::number(number)))) {
        runCommand(QString::fromLatin1(kRemoveFolder).arg(number));
        return;
    }
    add_fstab(name, number);
    ++run.count;
}

bool SataDisk::Is_ntfs(const QString& dev)
{
    const QString output = blkidOutput(dev);
    if (blkidField(output, QStringLiteral("UUID")).isEmpty())
        return false;
    return blkidField(output, QStringLiteral("TYPE")) == QLatin1String(kNtfsType);
}

int SataDisk::add_fstab(const QString& dev, int n)
{
    const QString output = blkidOutput(dev);
    const QString uuid = blkidField(output, QStringLiteral("UUID"));
    if (!isUuid(uuid)) {
        fprintf(stderr, "sata: no file-system UUID for %s; no fstab line\n", printable(dev).constData());
        return 0;
    }
    const bool ntfs = blkidField(output, QStringLiteral("TYPE")) == QLatin1String(kNtfsType);
    const QString line = QString::fromLatin1(ntfs ? kNtfsLine : kAutoLine).arg(uuid, QString::number(n));
    appendLine(QString::fromLatin1(kFstab), line);
    return ntfs ? 1 : 0;
}

// blkid prints the device, then fields KEY="value" separated by blanks; a
// quote or backslash inside a value is escaped with a backslash. The fields
// are read one after the other from the left, so that text inside a value
// (a label) is never taken for a field.
QString SataDisk::blkidField(const QString& output, const QString& key)
{
    static const QRegularExpression field(
        QStringLiteral("(?:^|\\s)([A-Za-z0-9_]+)=\"((?:[^\"\\\\]|\\\\.)*)\""));
    static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
    QRegularExpressionMatchIterator fields = field.globalMatch(output);
    while (fields.hasNext()) {
        const QRegularExpressionMatch match = fields.next();
        if (match.captured(1) == key)
            return match.captured(2).replace(escape, QStringLiteral("\\1"));
    }
    return QString();
}
