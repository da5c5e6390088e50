#pragma once

// Helpers for the tests that run inside the box sandbox
// (tests/sandbox/box-sandbox.sh): the check that they do, files of the box,
// and shell lines.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <sys/stat.h>

namespace sandbox {

// How long a shell line of a test may run (loop disks, mkfs, mounts).
const int kShellTimeoutMs = 60000;

// True inside the box sandbox: a test that needs it skips elsewhere.
inline bool isInBox()
{
    return QFile::exists(QStringLiteral("/run/box-sandbox"));
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString readFile(const QString& path)
{
    return QString::fromUtf8(readBytes(path));
}

// Writes `data` to `path` with `mode`, making the folders above it.
inline bool writeFile(const QString& path, const QByteArray& data, mode_t mode = 0644)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return false;
    file.close();
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

inline bool writeFile(const QString& path, const QString& text, mode_t mode = 0644)
{
    return writeFile(path, text.toUtf8(), mode);
}

inline bool writeFile(const QString& path, const char* text, mode_t mode = 0644)
{
    return writeFile(path, QByteArray(text), mode);
}

inline mode_t fileMode(const QString& path)
{
    struct stat st = {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Runs a shell line, its output passed on; its exit code (-2 when it could
// not start, -1 when it crashed, -3 when it did not end within
// kShellTimeoutMs: it is killed and named, so that the test fails there
// instead of waiting for ctest's limit).
inline int shell(const QString& line)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
    if (!process.waitForStarted())
        return -2;
    if (!process.waitForFinished(kShellTimeoutMs)) {
        qWarning("shell line still running after %d ms, killed: %s", kShellTimeoutMs, qPrintable(line));
        process.kill();
        process.waitForFinished();
        return -3;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Runs a shell line; its standard output, trimmed, its errors passed on.
// `ok` receives whether it ended in time with exit code 0.
inline QString shellOutput(const QString& line, bool* ok = nullptr, int timeoutMs = kShellTimeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
    const bool finished = process.waitForFinished(timeoutMs);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

#ifdef ZORVIK_SOURCE_DIR
// A FUSE folder that stops answering (tests/fixtures/hangfs.py) mounted at
// mountPoint, as a network share whose server went away: every call on it
// blocks until releaseHungFolder. True once it is mounted.
inline bool mountHungFolder(const QString& mountPoint)
{
    const QString pidFile = QStringLiteral("/run/hangfs.%1.pid").arg(qHash(mountPoint));
    return shell(QStringLiteral("mkdir -p '%2'; python3 %1/tests/fixtures/hangfs.py '%2' & echo $! >%3; "
                                "for i in $(seq 200); do grep -q ' %2 ' /proc/self/mountinfo && exit 0; "
                                "sleep 0.05; done; exit 1")
                     .arg(QStringLiteral(ZORVIK_SOURCE_DIR), mountPoint, pidFile)) == 0;
}

// Detaches the hung folder and kills its process (by the id it was started
// with): the calls that waited on it fail then. SIGKILL, since a FUSE
// process with a request under way never ends on SIGTERM (its loop waits
// for the request's thread), and the callers would stay blocked for good.
inline void releaseHungFolder(const QString& mountPoint)
{
    const QString pidFile = QStringLiteral("/run/hangfs.%1.pid").arg(qHash(mountPoint));
    shell(QStringLiteral("umount -l '%1'; kill -KILL $(cat %2) 2>/dev/null; rm -f %2; true")
              .arg(mountPoint, pidFile));
}
#endif

} // namespace sandbox
