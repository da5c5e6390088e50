#pragma once

// Helpers for the tests that run a real MPD inside the box sandbox.

#include "common/globals.h"
#include "sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <mpd/client.h>

namespace boxmpd {

const char* const kStartScript = "/mpd/start_mpd.sh";
const char* const kMpdLog = "/run/mpd.log";
const char* const kStandinsLog = "/run/standins.log";

// The box's own start script, as the sandbox lays it out.
const char* const kBoxStartScript = "#!/bin/sh\n"
                                    "exec mpd --no-daemon /var/lib/mpd/mpd.conf\n";
// The same, marking each run with its process id, which MPD keeps.
const char* const kMarkingStartScript = "#!/bin/sh\n"
                                        "echo \"run $$\"\n"
                                        "exec mpd --no-daemon /var/lib/mpd/mpd.conf\n";

using sandbox::fileMode;
using sandbox::isInBox;
using sandbox::readFile;
using sandbox::shell;
using sandbox::writeFile;

// Runs mpc with arguments; all it wrote.
inline QString mpc(const QStringList& arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("mpc"), arguments);
    if (!process.waitForFinished(timeoutMs))
        return QStringLiteral("<mpc hung>");
    return QString::fromUtf8(process.readAll());
}

// The number of entries MPD lists in `folder`; 0 when it has none or no
// such folder.
inline int mpdEntries(const QString& folder)
{
    const QString out = mpc({QStringLiteral("ls"), folder}).trimmed();
    return out.isEmpty() || out.contains(QStringLiteral("error")) ? 0 : out.split(QLatin1Char('\n')).size();
}

// Opens the MPD supervisor's two start-up gates, as the USB worker's first
// start-up pass and the share remount open them on the box. For a test that
// is not about the gates: a supervisor started after this starts MPD at once
// rather than some six seconds after the main window was built.
inline void openMpdStartGates()
{
    isMpdstart = true;
    boot_mpd = true;
}

inline bool mpdAnswers()
{
    mpd_connection* connection = mpd_connection_new("127.0.0.1", 0, 1000);
    const bool ok = connection && mpd_connection_get_error(connection) == MPD_ERROR_SUCCESS;
    if (connection)
        mpd_connection_free(connection);
    return ok;
}

// Starts the box's MPD through its start script from /mpd, output in the
// MPD log, and waits until it answers and its database is up to date.
inline bool startBoxMpd(QProcess& mpd, int startTimeoutMs, int updateTimeoutMs)
{
    mpd.setWorkingDirectory(QStringLiteral("/mpd"));
    mpd.setProcessChannelMode(QProcess::MergedChannels);
    mpd.setStandardOutputFile(QLatin1String(kMpdLog), QIODevice::Truncate);
    mpd.start(QLatin1String(kStartScript), QStringList());
    if (!mpd.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!mpdAnswers()) {
        if (clock.hasExpired(startTimeoutMs))
            return false;
        QThread::msleep(50);
    }
    QProcess update;
    update.start(QStringLiteral("mpc"), {QStringLiteral("--wait"), QStringLiteral("update")});
    return update.waitForFinished(updateTimeoutMs) && update.exitCode() == 0;
}

inline void stopBoxMpd(QProcess& mpd, int timeoutMs)
{
    if (mpd.state() == QProcess::NotRunning)
        return;
    mpd.kill();
    mpd.waitForFinished(timeoutMs);
}

// Tells MPD to exit with the protocol command "kill" (mpc has none).
inline bool killMpdByProtocol()
{
    mpd_connection* connection = mpd_connection_new("127.0.0.1", 0, 1000);
    const bool sent = connection && mpd_connection_get_error(connection) == MPD_ERROR_SUCCESS &&
                      mpd_send_command(connection, "kill", nullptr);
    if (connection)
        mpd_connection_free(connection);
    return sent;
}

// Process ids of the running MPDs.
inline QList<int> mpdPids()
{
    QList<int> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (isPid && readFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed() == QLatin1String("mpd"))
            pids << pid;
    }
    return pids;
}

inline int mpdPid()
{
    const QList<int> pids = mpdPids();
    return pids.size() == 1 ? pids.first() : -1;
}

// The number of this process's established TCP connections to MPD's port.
inline int ownMpdConnections()
{
    QStringList inodes;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& fd : fds) {
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
        const QString name = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.startsWith(QLatin1String("socket:[")))
            inodes << name.mid(8, name.size() - 9);
    }
    int count = 0;
    const QStringList lines = readFile(QStringLiteral("/proc/net/tcp")).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // remote address 127.0.0.1:6600, state ESTABLISHED, the inode ours
        if (fields.size() > 9 && fields[2] == QLatin1String("0100007F:19C8") &&
            fields[3] == QLatin1String("01") && inodes.contains(fields[9]))
            ++count;
    }
    return count;
}

} // namespace boxmpd
