/*
 * Mounts CIFS shares, unmounts them and tidies leftover folders and links. Mounting, unmounting
 * and tidying all read the kernel's mount table first, so a path on a share that no longer answers
 * is not probed by accident. A mount goes from that check through an unmount or a new folder to a
 * short-lived credentials file and the mount command. An unmount reads the table again to learn
 * its result. No state is kept between calls.
 */
#include "storage/sharemounter.h"

#include "common/boundedcommand.h"
#include "common/ccommon.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kMountTable[] = "/proc/self/mountinfo";
// Counted from 0 after splitting at blanks: in "36 35 98:0 / /mnt rw" field 4 is /mnt.
const int kMountPointField = 4;
const char kCredentialsTemplate[] = "/run/zorvik-share-XXXXXX";
const char kMountTemplate[] = "mount -t cifs -o %1 %2 %3";
const char kMountOptions[] = "credentials=%1,nounix,noserverino,iocharset=utf8";
const char kUnmountTemplate[] = "umount %1";
const char kForcedUnmountTemplate[] = "umount -f %1";

// The mount table writes blank, tab, line feed and backslash as \ooo.
QString unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        // For \040 the octal 40 gives 32, a blank; i then moves on by 3 here and by 1 in the loop.
        // A backslash not followed by three characters that read as octal is kept as it stands.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field.at(i);
    }
    return QFile::decodeName(out);
}

bool pathGone(const QString& path)
{
    struct stat st = {};
    // lstat looks at a link itself, not its target. Errors other than ENOENT leave the path
    // counted as present.
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
}

void removeEmptyFolder(const QString& path)
{
    ::rmdir(QFile::encodeName(path).constData());
}

// The names in a folder, read without looking at any of them (one may be a
// mount point that does not answer).
QStringList childNames(const QString& path)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        // With ".." kept, clearShareFolders would walk out into the parent folder.
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names += name;
    }
    ::closedir(dir);
    return names;
}
} // namespace

ShareMounter::ShareMounter(QObject* parent) : QObject(parent) {}

QStringList ShareMounter::mountPoints()
{
    QFile table(QString::fromLatin1(kMountTable));
    QStringList points;
    if (!table.open(QIODevice::ReadOnly))
        return points;
    // Files under /proc report size 0, so the table is read in one go instead of looping until
    // atEnd().
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > kMountPointField)
            points += unescapeMountField(fields.at(kMountPointField));
    }
    return points;
}

bool ShareMounter::isMountPoint(const QString& path)
{
    // The table holds paths without a trailing slash; cleanPath makes "/a/b/" match its entry
    // "/a/b".
    return mountPoints().contains(QDir::cleanPath(path));
}

QString ShareMounter::writeCredentials(const QString& user, const QString& password)
{
    QByteArray name(kCredentialsTemplate);
    // mkstemp replaces the X's inside name itself, so name is the real path from here on.
    const int fd = ::mkstemp(name.data()); // mode 0600
    if (fd < 0)
        return QString();
    const QByteArray text = "username=" + user.toUtf8() + "\npassword=" + password.toUtf8() + "\n";
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    // A short write counts as a failure too: a cut-off file must not reach the mount command.
    if (!written) {
        ::unlink(name.constData());
        return QString();
    }
    return QFile::decodeName(name);
}

QString ShareMounter::mountCommand(const Job& job, const QString& credentials)
{
    // One arg() call with three values fills them in a single pass, so a "%3" inside a share name
    // is not replaced.
    return QString::fromLatin1(kMountTemplate)
        .arg(CCommon::shellQuote(QString::fromLatin1(kMountOptions).arg(credentials)),
             CCommon::shellQuote(QStringLiteral("//") + job.address + QLatin1Char('/') + job.share),
             CCommon::shellQuote(job.mountPoint));
}

ShareMounter::Outcome ShareMounter::mount(const Job& job)
{
    const bool mounted = isMountPoint(job.mountPoint);
    // The order matters: for a mounted path the lstat in pathGone is skipped, as it could hang on
    // a dead server.
    const bool existed = mounted || !pathGone(job.mountPoint);
    if (existed) {
        emit sigPlayStop();
        if (mounted)
            BoundedCommand::run(
                QString::fromLatin1(kUnmountTemplate).arg(CCommon::shellQuote(job.mountPoint)),
                kUnmountTimeoutMs);
    } else {
        QDir().mkpath(job.mountPoint);
    }
    const QString credentials = writeCredentials(job.user, job.password);
    bool ok = false;
    if (!credentials.isEmpty()) {
        ok = BoundedCommand::run(mountCommand(job, credentials), kMountTimeoutMs).succeeded();
        QFile::remove(credentials);
    }
    if (ok)
        return Outcome::Mounted;
    // Also reached when no credentials file could be made and no mount was tried.
    return existed ? Outcome::RemountFailed : Outcome::MountFailed;
}

ShareMounter::Outcome ShareMounter::unmount(const QString& mountPoint)
{
    if (!isMountPoint(mountPoint)) {
        if (!pathGone(mountPoint))
            removeEmptyFolder(mountPoint);
        return Outcome::Unmounted;
    }
    emit sigPlayStop();
    BoundedCommand::run(QString::fromLatin1(kForcedUnmountTemplate).arg(CCommon::shellQuote(mountPoint)),
                        kUnmountTimeoutMs);
    // The table decides, not the exit status of umount.
    if (isMountPoint(mountPoint))
        return Outcome::StillMounted;
    removeEmptyFolder(mountPoint);
    return Outcome::Unmounted;
}

void ShareMounter::clearShareFolders(const QString& shareRoot, const QString& linkRoot)
{
    // Paths are compared as plain text with this one snapshot, so both roots must come without a
    // trailing slash.
    const QStringList mounted = mountPoints();
    for (const QString& name : childNames(linkRoot)) {
        const QString path = linkRoot + QLatin1Char('/') + name;
        if (!mounted.contains(path))
            ::unlink(QFile::encodeName(path).constData());
    }
    for (const QString& server : childNames(shareRoot)) {
        const QString serverPath = shareRoot + QLatin1Char('/') + server;
        if (mounted.contains(serverPath))
            continue;
        for (const QString& share : childNames(serverPath)) {
            const QString sharePath = serverPath + QLatin1Char('/') + share;
            if (!mounted.contains(sharePath))
                removeEmptyFolder(sharePath);
        }
        // Fails harmlessly while a share folder remains inside, because rmdir takes only empty
        // folders.
        removeEmptyFolder(serverPath);
    }
}
