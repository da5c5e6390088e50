#pragma once

#include "common/mountlist.h"

#include <QMap>
#include <QString>

// Keeps the media-tree links of the saved network shares up to date: each
// mount point listed in the mount list is probed with the board's probe
// script; while a probe fails the share server's link under /opt/media/smb/
// is removed, and it is made again once a probe answers. A mount point whose
// probe failed rests four rounds before it is probed again. A probe has a
// time limit, and one that runs out counts as failed, so a share that
// stopped answering never holds the round up for long.
//
// Used by the link poller's thread only; each call is one round.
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

    void dropStaleEntries(const QStringList& entries);
    void watch(int index, const QString& entry);
    Probe probe(const QString& mountPoint) const;
    static void linkServer(const QString& server);
    static void unlinkServer(const QString& server);

    QString path;
    int probeTimeout;
    QMap<QString, int> table;
};
