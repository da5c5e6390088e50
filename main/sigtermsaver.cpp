/*
 * Carries SIGTERM out of signal context through a process-wide socket pair. The handler writes to
 * end 0, and a notifier on end 1 calls readSignal(), which saves once for each byte. A signal that
 * comes after installHandler() but before the object exists waits in the socket.
 */
#include "main/sigtermsaver.h"

#include "common/globals.h"
#include "main/audiosettings.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalFds[2] = {-1, -1};
}

void SigtermSaver::installHandler()
{
    // The constructor calls this again after an early call; the existing pair is kept, with the
    // bytes waiting in it.
    if (g_signalFds[0] >= 0)
        return;
    // Non-blocking, so the handler cannot hang on a full socket and the loop in readSignal() ends
    // once it is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFds) != 0) {
        perror("socketpair");
        return;
    }
    struct sigaction action = {};
    action.sa_handler = &SigtermSaver::handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

SigtermSaver::SigtermSaver(const QString& settingsPath, QObject* parent)
    : QObject(parent), m_settingsPath(settingsPath)
{
    installHandler();
    if (g_signalFds[1] < 0)
        return;
    m_notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SigtermSaver::readSignal);
}

SigtermSaver::~SigtermSaver()
{
    // The handler goes first, so that it is not entered for a new signal while the descriptors are
    // being closed.
    signal(SIGTERM, SIG_DFL);
    for (int& fd : g_signalFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// Runs in whatever thread the signal lands in, between any two of its
// instructions: the write must not leave a changed errno behind.
void SigtermSaver::handler(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (g_signalFds[0] >= 0) {
        ssize_t ignored = ::write(g_signalFds[0], &byte, 1);
        (void)ignored;
    }
    errno = savedErrno;
}

void SigtermSaver::readSignal()
{
    unsigned char byte = 0;
    while (::read(g_signalFds[1], &byte, 1) == 1)
        save(byte);
}

void SigtermSaver::save(int signalNumber)
{
    printf("----num=%d\n", signalNumber);
    fflush(stdout);
    AudioSettings::save(m_settingsPath, getCurAudio(), ghw_vol, gsoft_vol);
}
