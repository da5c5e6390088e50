#include "storage/csearchfile.h"

#include "common/threadending.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>

namespace {

using NameMatch = std::function<bool(const QString& name)>;
using StopTest = std::function<bool()>;

// Walks every entry below path (the default listing: no hidden entries), following symbolic links (the
// iterator skips a folder it has already entered through a link, so link loops end), and collects the
// absolute paths of the regular files that match. A set stop flag ends the walk with the empty list.
QStringList walk(const QString& path, const NameMatch& matches, const StopTest& stop)
{
    QStringList found;
    QDirIterator it(path, QDir::NoFilter, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (true) {
        if (stop())
            return QStringList();
        if (!it.hasNext())
            break;
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isFile() && matches(info.fileName()))
            found << info.absoluteFilePath();
    }
    return found;
}

// Deepest folder level a disk walk enters.
const int kMaxDiskDepth = 32;

// The device of path itself (a link is not followed); -1 when it cannot be read.
long long deviceOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_dev);
}

// Collects the regular files named name below folder, on device only:
// links are never followed and a folder of another file system (a mount
// point) is not entered.
bool walkDisk(const QString& folder, long long device, const QString& name, int depth, const StopTest& stop,
              QStringList& found)
{
    if (depth > kMaxDiskDepth)
        return true;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : entries) {
        if (stop())
            return false;
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (deviceOf(info.absoluteFilePath()) == device &&
                !walkDisk(info.absoluteFilePath(), device, name, depth + 1, stop, found))
                return false;
        } else if (info.isFile() && info.fileName() == name) {
            found << info.absoluteFilePath();
        }
    }
    return true;
}

} // namespace

CSearchFile::CSearchFile(QObject* parent) : QThread(parent)
{
    moveToThread(this);
    start(QThread::InheritPriority);
}

CSearchFile::~CSearchFile()
{
    m_ending.store(true);
    quit();
    if (QThread::currentThread() != this)
        wait();
}

void CSearchFile::setstop_flag()
{
    stopFlag.store(true);
}

void CSearchFile::slotSearch(const QString& strFilePath, const QString& strNameFilters)
{
    stopFlag.store(false);
    QStringList result;
    if (!strFilePath.isEmpty() && !strNameFilters.isEmpty()) {
        const QStringList parts = strNameFilters.split(QLatin1Char('.'));
        const QString first = parts.first();
        const QString last = parts.last();
        const NameMatch matches = [&first, &last](const QString& name) {
            return name.contains(first) && name.contains(last);
        };
        result = walk(strFilePath, matches, [this] { return stopRequested(); });
    }
    emit sigSearchResults(result);
}

void CSearchFile::slotSearchs(const QString& strFilePath, const QStringList& strNameFilters)
{
    stopFlag.store(false);
    QStringList result;
    if (!strFilePath.isEmpty() && !strNameFilters.isEmpty()) {
        // Wildcards compared without regard to case, as a listing's name
        // filters are.
        const NameMatch matches = [&strNameFilters](const QString& name) {
            return QDir::match(strNameFilters, name);
        };
        result = walk(strFilePath, matches, [this] { return stopRequested(); });
    }
    emit sigSearchResults(result);
}

void CSearchFile::slotSearchOnDisks(const QString& strDisksPath, const QString& strName)
{
    stopFlag.store(false);
    QStringList result;
    const StopTest stop = [this] { return stopRequested(); };
    if (!strDisksPath.isEmpty() && !strName.isEmpty()) {
        const QFileInfoList disks = QDir(strDisksPath).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& disk : disks) {
            const QString root = disk.canonicalFilePath();
            if (root.isEmpty())
                continue;
            if (!walkDisk(root, deviceOf(root), strName, 0, stop, result)) {
                result.clear();
                break;
            }
        }
    }
    emit sigSearchResults(result);
}

void CSearchFile::endSearch(CSearchFile* search, unsigned long waitMs)
{
    search->setstop_flag();
    search->quit();
    if (search->wait(waitMs)) {
        delete search;
        return;
    }
    search->setParent(nullptr);
    ThreadEnding::deleteOnceEnded(search);
}
