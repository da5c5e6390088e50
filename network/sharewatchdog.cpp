#include "network/sharewatchdog.h"

#include "common/boundedcommand.h"
#include "common/ccommon.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

const char* const ShareWatchdog::kProbeScript = "/mpd/ls";
const char* const ShareWatchdog::kMediaShareRoot = "/opt/media/smb";
// A share that answers lists its folder well within this.
const int ShareWatchdog::kProbeTimeoutMs = 3000;

namespace {
// On top of the probes' own limit, for starting them and collecting the
// killed ones: the round's one bound is the probe limit plus this.
const int kRoundSlackMs = 500;

// The answers of one round's probes, awaited with the round's bound.
struct RoundAnswers
{
    std::mutex mutex;
    std::condition_variable arrived;
    QHash<QString, int> answers; // mount point to ShareWatchdog::Probe
};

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

struct ShareWatchdog::Pending
{
    std::mutex mutex;
    QSet<QString> mountPoints;
};

ShareWatchdog::ShareWatchdog(const QString& mountList, int probeTimeoutMs)
    : path(mountList), probeTimeout(probeTimeoutMs), pending(std::make_shared<Pending>())
{
}

void ShareWatchdog::round()
{
    const QStringList entries = MountList::read(path);
    dropStaleEntries(entries);
    QStringList dueEntries;
    QStringList mountPoints;
    for (int j = 0; j < entries.size(); ++j) {
        if (!due(j + 1, entries.at(j)))
            continue;
        dueEntries += entries.at(j);
        mountPoints += MountList::mountPoint(entries.at(j));
    }
    if (dueEntries.isEmpty())
        return;
    const QHash<QString, Probe> results = probeAll(mountPoints);
    for (const QString& entry : dueEntries)
        apply(entry, results.value(MountList::mountPoint(entry), Probe::Fails));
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

bool ShareWatchdog::due(int index, const QString& entry)
{
    const QString mountPoint = MountList::mountPoint(entry);
    if (table.size() < index || !table.contains(mountPoint))
        table.insert(mountPoint, 0);
    int& rest = table[mountPoint];
    if (rest == 0)
        return true;
    ++rest;
    if (rest >= kRestRounds)
        rest = 0;
    return false;
}

void ShareWatchdog::apply(const QString& entry, Probe result)
{
    const QString server = MountList::serverName(entry);
    if (result == Probe::NotRun)
        return;
    if (result == Probe::Answers) {
        linkServer(server);
        return;
    }
    table[MountList::mountPoint(entry)] = 1;
    unlinkServer(server);
}

// Each probe runs in a detached thread that holds only shared state, so
// that one stuck on a folder that never answers can outlive the round and
// the watchdog. A mount point whose earlier probe is still out is not
// probed again: it counts as failed at once.
QHash<QString, ShareWatchdog::Probe> ShareWatchdog::probeAll(const QStringList& mountPoints)
{
    QHash<QString, Probe> results;
    auto round = std::make_shared<RoundAnswers>();
    int started = 0;
    for (const QString& mountPoint : mountPoints) {
        {
            std::lock_guard<std::mutex> lock(pending->mutex);
            if (pending->mountPoints.contains(mountPoint)) {
                results.insert(mountPoint, Probe::Fails);
                continue;
            }
            pending->mountPoints.insert(mountPoint);
        }
        ++started;
        std::thread([round, out = pending, mountPoint, timeout = probeTimeout] {
            const Probe result = probe(mountPoint, timeout);
            {
                std::lock_guard<std::mutex> lock(out->mutex);
                out->mountPoints.remove(mountPoint);
            }
            std::lock_guard<std::mutex> lock(round->mutex);
            round->answers.insert(mountPoint, int(result));
            round->arrived.notify_all();
        }).detach();
    }
    std::unique_lock<std::mutex> lock(round->mutex);
    round->arrived.wait_for(lock, std::chrono::milliseconds(probeTimeout + kRoundSlackMs),
                            [&] { return round->answers.size() >= started; });
    for (auto it = round->answers.cbegin(); it != round->answers.cend(); ++it)
        results.insert(it.key(), Probe(it.value()));
    return results;
}

ShareWatchdog::Probe ShareWatchdog::probe(const QString& mountPoint, int timeoutMs)
{
    const QString cmd =
        QString::fromLatin1(kProbeScript) + QLatin1Char(' ') + CCommon::shellQuote(mountPoint);
    const BoundedCommand::Result result = BoundedCommand::run(cmd, timeoutMs);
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
