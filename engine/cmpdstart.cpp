#include "engine/cmpdstart.h"

#include "common/childprocess.h"
#include "common/globals.h"

#include <QMutexLocker>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const int kGatePollMs = 1000;
const int kRestartDelayMs = 1000;
const char* const kScriptDir = "/mpd";
const char* const kScript = "start_mpd.sh";
const char* const kLogFile = "/run/mpd.log";
const mode_t kLogMode = 0666;

// The texts of the errors an exec can give, made before any fork: the child
// of a threaded program may only make async-signal-safe calls.
struct ExecErrorTexts
{
    static const int kCount = 64;
    std::string text[kCount];
    ExecErrorTexts()
    {
        for (int e = 0; e < kCount; ++e)
            text[e] = std::string("execl error: ") + strerror(e) + "\n";
    }
};

void writeAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void execScript(const ExecErrorTexts& errors)
{
    if (chdir(kScriptDir) != 0) {
        // The exec below fails as well and says why.
    }
    const int log = open(kLogFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kLogMode);
    if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        if (log <= STDERR_FILENO)
            fcntl(log, F_SETFD, 0);
    }
    // MPD gets none of the program's sockets and files.
    ChildProcess::keepOnlyStandardDescriptors();
    execl(kScript, "", static_cast<char*>(nullptr));
    const int error = errno;
    if (error >= 0 && error < ExecErrorTexts::kCount) {
        const std::string& text = errors.text[error];
        writeAll(STDERR_FILENO, text.data(), text.size());
    } else {
        static const char kUnknown[] = "execl error: unknown error\n";
        writeAll(STDERR_FILENO, kUnknown, sizeof kUnknown - 1);
    }
    _exit(127);
}

const ExecErrorTexts& execErrorTexts()
{
    static const ExecErrorTexts texts;
    return texts;
}
} // namespace

Cmpdstart::Cmpdstart(QObject* parent) : QThread(parent)
{
    execErrorTexts();
}

Cmpdstart::~Cmpdstart()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        if (m_child > 0)
            kill(m_child, SIGTERM);
        m_stopCondition.wakeAll();
    }
    wait();
}

void Cmpdstart::run()
{
    if (!waitForGates())
        return;
    for (;;) {
        const pid_t pid = startScript();
        if (pid == 0)
            return;
        if (pid > 0)
            waitForChild(pid);
        if (!pause(kRestartDelayMs))
            return;
    }
}

bool Cmpdstart::waitForGates()
{
    while (!isMpdstart) {
        if (!pause(kGatePollMs))
            return false;
    }
    while (!boot_mpd) {
        if (!pause(kGatePollMs))
            return false;
    }
    return true;
}

// Sleeps `ms`; false when the supervision is being ended.
bool Cmpdstart::pause(int ms)
{
    QMutexLocker lock(&m_mutex);
    if (!m_stopping)
        m_stopCondition.wait(&m_mutex, ms);
    return !m_stopping;
}

// The child's pid; -1 when fork failed; 0 when the supervision is ending.
pid_t Cmpdstart::startScript()
{
    const ExecErrorTexts& errors = execErrorTexts();
    QMutexLocker lock(&m_mutex);
    if (m_stopping)
        return 0;
    const pid_t pid = fork();
    if (pid == 0)
        execScript(errors);
    if (pid < 0) {
        perror("fork error:");
        return -1;
    }
    m_child = pid;
    return pid;
}

// Waits for the script to end. The child is reaped only after it was
// forgotten, so that the destructor never signals a reused process id.
void Cmpdstart::waitForChild(pid_t pid)
{
    siginfo_t info = {};
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        QMutexLocker lock(&m_mutex);
        m_child = -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}
