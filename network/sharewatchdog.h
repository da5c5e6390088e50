#pragma once

#include "common/mountlist.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <memory>

// Keeps the media-tree links of the saved network shares up to date: each
// mount point listed in the mount list is probed with the board's probe
// script; while a probe fails the share server's link under /opt/media/smb/
// is removed, and it is made again once a probe answers. A mount point whose
// probe failed rests four rounds before it is probed again.
//
// The probes of a round run side by side, each in a thread of its own, and
// the round waits for them all with one bound: a probe not back by then
// counts as failed, however many shares hang. A probe that did not come
// back (its folder blocks even the killed probe) is left to end by itself;
// until it does, its mount point is not probed again and counts as failed.
//
// Used by one thread at a time (the link poller's share thread); each call
// is one round.
class ShareWatchdog
{
public:
    static const char* const kProbeScript;    // "/mpd/ls"
    static const char* const kMediaShareRoot; // "/opt/media/smb"
    static const int kProbeTimeoutMs;
    // A failing mount point is probed again in the fifth round after.
    static const int kRestRounds = 5;

    explicit ShareWatchdog(const QString& mountList = QString::fromLatin1(MountList::kDefaultPath),
                           int probeTimeoutMs = kProbeTimeoutMs);

    // One round over the list as the file holds it now.
    void round();

    // The rest count of a mount point: 0 probe next round, 1..4 resting;
    // -1 when it has no entry.
    int restCount(const QString& mountPoint) const { return table.value(mountPoint, -1); }
    int tableSize() const { return table.size(); }

private:
    enum class Probe
    {
        Answers,
        Fails,
        NotRun
    };

    struct Pending;

    void dropStaleEntries(const QStringList& entries);
    // Whether the entry's mount point is probed this round (else it rests).
    bool due(int index, const QString& entry);
    void apply(const QString& entry, Probe result);
    // The probes of mountPoints, side by side, within one bound.
    QHash<QString, Probe> probeAll(const QStringList& mountPoints);
    static Probe probe(const QString& mountPoint, int timeoutMs);
    static void linkServer(const QString& server);
    static void unlinkServer(const QString& server);

    QString path;
    int probeTimeout;
    QMap<QString, int> table;
    // Mount points whose probe has not come back; shared with the probes'
    // threads, which may outlive the watchdog.
    std::shared_ptr<Pending> pending;
};
