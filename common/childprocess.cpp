/*
 * Starts shell commands with fork and exec and hands back their raw wait status, either at once or
 * after their output has been read from a stream. Each open stream is tied to its pid in one
 * mutex-guarded map, filled by openRead() and emptied by closeRead(), which also reaps the child.
 * The parent's other descriptors stay open in the child until the exec itself closes them.
 */
#include "common/childprocess.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const char kShell[] = "/bin/sh";
const int kFirstOwnDescriptor = STDERR_FILENO + 1;
// When the descriptor limit is unknown or unlimited.
const int kDescriptorScanLimit = 65536;
const int kExecFailedStatus = 127;
// close_range(2) flag of Linux 5.11 (linux/close_range.h).
const unsigned int kCloseRangeCloexec = 1u << 2;

QMutex g_streamsMutex;
QHash<FILE*, pid_t> g_streams;

int descriptorLimit()
{
    struct rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > rlim_t(kDescriptorScanLimit))
        return kDescriptorScanLimit;
    return int(limit.rlim_cur);
}

// In the child: runs line under the shell. Never returns.
[[noreturn]] void execShell(const char* line)
{
    ChildProcess::keepOnlyStandardDescriptors();
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(line), nullptr};
    execv(kShell, argv);
    _exit(kExecFailedStatus);
}

int waitFor(pid_t pid)
{
    int status = 0;
    pid_t result = 0;
    while ((result = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return result == pid ? status : -1;
}
} // namespace

void ChildProcess::keepOnlyStandardDescriptors()
{
#ifdef SYS_close_range
    // A kernel without the call or the flag returns an error, and the loop below then does the
    // work one descriptor at a time.
    if (syscall(SYS_close_range, unsigned(kFirstOwnDescriptor), ~0u, kCloseRangeCloexec) == 0)
        return;
#endif
    const int limit = descriptorLimit();
    for (int fd = kFirstOwnDescriptor; fd < limit; ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

FILE* ChildProcess::openRead(const QByteArray& line)
{
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0)
        return nullptr;
    // Fetched before the fork, so that the child needs only async-signal-safe calls.
    const char* text = line.constData();
    const pid_t pid = fork();
    if (pid == 0) {
        // dup2() of a descriptor onto itself would leave close-on-exec set, so here the flag is
        // cleared instead.
        if (ends[1] == STDOUT_FILENO)
            fcntl(STDOUT_FILENO, F_SETFD, 0);
        else
            dup2(ends[1], STDOUT_FILENO);
        execShell(text);
    }
    // While the parent held this end, reading would never reach end of file.
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return nullptr;
    }
    FILE* stream = fdopen(ends[0], "r");
    if (!stream) {
        close(ends[0]);
        waitFor(pid);
        return nullptr;
    }
    QMutexLocker lock(&g_streamsMutex);
    g_streams.insert(stream, pid);
    return stream;
}

int ChildProcess::closeRead(FILE* stream)
{
    pid_t pid = -1;
    {
        QMutexLocker lock(&g_streamsMutex);
        pid = g_streams.take(stream);
    }
    // take() gives 0 for a stream that is not in the map.
    if (pid <= 0)
        return -1;
    // Closed before the wait, since a child blocked on a full pipe would never end.
    fclose(stream);
    return waitFor(pid);
}

int ChildProcess::runShell(const QByteArray& line)
{
    const char* text = line.constData();
    const pid_t pid = fork();
    if (pid == 0)
        execShell(text);
    if (pid < 0)
        return -1;
    return waitFor(pid);
}
