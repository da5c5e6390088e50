#include "storage/csearchfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <functional>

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
