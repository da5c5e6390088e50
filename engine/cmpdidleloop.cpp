/*
 * Runs a thread that sleeps in poll on the MPD socket and an eventfd together, so that the
 * destructor can end a wait early. run opens connections and hands each good one to followEvents,
 * which returns when it breaks or the thread is to stop. databaseupdate is emitted from this
 * thread.
 */
#include "engine/cmpdidleloop.h"

#include <cerrno>
#include <cstdint>
#include <mpd/client.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
const char* const kMpdHost = "127.0.0.1";
const unsigned kMpdDefaultPort = 0;
const unsigned kConnectTimeoutMs = 3000;
const int kRetryDelayMs = 3000;
} // namespace

Cmpdidleloop::Cmpdidleloop(QObject* parent) : QThread(parent)
{
    m_wakeFd = eventfd(0, EFD_CLOEXEC);
}

Cmpdidleloop::~Cmpdidleloop()
{
    // Set before the write, so that a poll woken by it finds the flag.
    m_stopping = true;
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        // The counter is never read back, so later polls return at once too.
        ssize_t written = write(m_wakeFd, &one, sizeof one);
        (void)written;
    }
    wait();
    // Closed only after the thread has ended, as its polls use the descriptor.
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void Cmpdidleloop::run()
{
    while (!m_stopping) {
        mpd_connection* connection = mpd_connection_new(kMpdHost, kMpdDefaultPort, kConnectTimeoutMs);
        if (connection && mpd_connection_get_error(connection) == MPD_ERROR_SUCCESS) {
            followEvents(connection);
            mpd_connection_free(connection);
            continue;
        }
        if (connection)
            mpd_connection_free(connection);
        waitReadable(-1, kRetryDelayMs);
    }
}

// Waits for idle events until the connection breaks or the thread is to stop.
void Cmpdidleloop::followEvents(mpd_connection* connection)
{
    const int fd = mpd_connection_get_fd(connection);
    for (;;) {
        if (!mpd_send_idle(connection))
            return;
        if (!waitReadable(fd, -1))
            return;
        const unsigned events = mpd_recv_idle(connection, true);
        // 0 without an error is an event the library does not know; the loop goes on.
        if (events == 0 && mpd_connection_get_error(connection) != MPD_ERROR_SUCCESS)
            return;
        if (events & MPD_IDLE_UPDATE)
            emit databaseupdate();
        if (!mpd_response_finish(connection))
            return;
    }
}

// Waits until `fd` is readable (-1: only for the time-out). False when the
// thread is to stop.
bool Cmpdidleloop::waitReadable(int fd, int timeoutMs)
{
    struct pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
    const nfds_t count = fd >= 0 ? 2 : 1;
    for (;;) {
        const int n = poll(fds, count, timeoutMs);
        if (m_stopping)
            return false;
        // Only an interrupting signal repeats the poll, with the full time-out again.
        if (n >= 0 || errno != EINTR)
            return true;
    }
}
