/*
 * Makes one pass per round() call: it reads the mount list afresh, prunes the table, then probes
 * each entry that is not resting and makes or removes its server's link. The table, keyed by mount
 * point, is the only state carried between rounds. Links are named after the server, not the
 * share, so entries with the same server act on the same link.
 */
#include "network/sharewatchdog.h"

#include "common/boundedcommand.h"
#include "common/ccommon.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

const char* const ShareWatchdog::kProbeScript = "/mpd/ls";
const char* const ShareWatchdog::kMediaShareRoot = "/opt/media/smb";
// A share that answers lists its folder well within this.
const int ShareWatchdog::kProbeTimeoutMs = 3000;

namespace {
// Whether the link itself is there (not following it: the target may lie on
// a share that does not answer).
bool linkExists(const QByteArray& path)
{
    struct stat st = {};
    return ::lstat(path.constData(), &st) == 0;
}

// A server folder name that stays inside the share roots.
bool usableServerName(const QString& server)
{
    // The name is appended to both the link root and the share root, so a slash or ".." would lead
    // to a path elsewhere.
    return !server.isEmpty() && server != QLatin1String(".") && server != QLatin1String("..") &&
           !server.contains(QLatin1Char('/'));
}

QByteArray mediaLink(const QString& server)
{
    return QFile::encodeName(QString::fromLatin1(ShareWatchdog::kMediaShareRoot) + QLatin1Char('/') + server);
}
} // namespace

ShareWatchdog::ShareWatchdog(const QString& mountList, int probeTimeoutMs)
    : path(mountList), probeTimeout(probeTimeoutMs)
{
}

void ShareWatchdog::round()
{
    const QStringList entries = MountList::read(path);
    dropStaleEntries(entries);
    for (int j = 0; j < entries.size(); ++j)
        watch(j + 1, entries.at(j));
}

// Entries of mount points no longer listed go once the table outgrows the
// list.
void ShareWatchdog::dropStaleEntries(const QStringList& entries)
{
    if (table.size() <= entries.size())
        return;
    QStringList listed;
    for (const QString& entry : entries)
        listed += MountList::mountPoint(entry);
    // erase() returns the next iterator, so only the branch that keeps an entry advances it.
    for (auto it = table.begin(); it != table.end();) {
        if (listed.contains(it.key()))
            ++it;
        else
            it = table.erase(it);
    }
}

void ShareWatchdog::watch(int index, const QString& entry)
{
    const QString mountPoint = MountList::mountPoint(entry);
    if (table.size() < index || !table.contains(mountPoint))
        table.insert(mountPoint, 0);
    int& rest = table[mountPoint];
    if (rest != 0) {
        ++rest;
        // A failure in round 1 stores 1; rounds 2 to 4 raise it to 4, round 5 reaches kRestRounds
        // and resets it to 0, and round 6 probes again.
        if (rest >= kRestRounds)
            rest = 0;
        return;
    }
    const Probe result = probe(mountPoint);
    const QString server = MountList::serverName(entry);
    // A probe that could not be started says nothing about the share: the link stays as it is and
    // the count stays 0, so the next round tries again.
    if (result == Probe::NotRun)
        return;
    if (result == Probe::Answers) {
        linkServer(server);
        return;
    }
    table[mountPoint] = 1;
    unlinkServer(server);
}

ShareWatchdog::Probe ShareWatchdog::probe(const QString& mountPoint) const
{
    // The command is one string, so the mount point is quoted to stay a single argument.
    const QString cmd =
        QString::fromLatin1(kProbeScript) + QLatin1Char(' ') + CCommon::shellQuote(mountPoint);
    const BoundedCommand::Result result = BoundedCommand::run(cmd, probeTimeout);
    if (!result.started)
        return Probe::NotRun;
    return result.succeeded() ? Probe::Answers : Probe::Fails;
}

void ShareWatchdog::linkServer(const QString& server)
{
    if (!usableServerName(server))
        return;
    const QByteArray link = mediaLink(server);
    // An existing link is left alone even when its target is missing, because the check does not
    // follow it.
    if (linkExists(link))
        return;
    QDir().mkpath(QString::fromLatin1(kMediaShareRoot));
    const QByteArray target =
        QFile::encodeName(QString::fromLatin1(MountList::kShareRoot) + QLatin1Char('/') + server);
    if (::symlink(target.constData(), link.constData()) != 0)
        std::perror("share link");
}

void ShareWatchdog::unlinkServer(const QString& server)
{
    if (!usableServerName(server))
        return;
    const QByteArray link = mediaLink(server);
    // A link that vanishes between the check and unlink() gives ENOENT; it is gone as wanted, so
    // nothing is printed.
    if (linkExists(link) && ::unlink(link.constData()) != 0 && errno != ENOENT)
        std::perror("share link");
}
