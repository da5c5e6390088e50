#pragma once

// Helpers for the tests that run a real MPD inside the box sandbox.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <mpd/client.h>
#include <sys/stat.h>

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

inline bool isInBox()
{
    return QFile::exists(QStringLiteral("/run/box-sandbox"));
}

inline QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

inline bool writeFile(const QString& path, const QString& text, mode_t mode = 0644)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    file.close();
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

inline mode_t fileMode(const QString& path)
{
    struct stat st = {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Runs a shell line; its exit code.
inline int shell(const QString& line)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
}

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
