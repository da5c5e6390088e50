#include "network/wpactrl.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

const int kWpaReplyTimeoutMs = 2000;

namespace {
// Local sockets are made here, one file per handle.
const char* const kLocalDir = "/tmp";
// Keeps dropWaiting finite even when a peer sends as fast as it reads.
const int kMaxDrainDatagrams = 64;
const size_t kStaleBufferSize = 4096;
const size_t kShortReplySize = 16;

// Together with the process id this makes each local path unique: the first two handles of process
// 812 get /tmp/wpa_ctrl_812-1 and /tmp/wpa_ctrl_812-2.
std::atomic<int> localCounter{0};

bool isEvent(const char* data, size_t len)
{
    return len > 0 && data[0] == '<';
}

int elapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
            .count());
}

bool fillAddress(sockaddr_un& address, const char* path)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The path must fit together with its terminating zero, so one of exactly the array's size is
    // refused.
    if (std::strlen(path) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path, std::strlen(path) + 1);
    return true;
}

// Drops every datagram already waiting: replies that came after their
// request gave up must not be taken for the next one.
void dropWaiting(int fd)
{
    char stale[kStaleBufferSize];
    for (int i = 0; i < kMaxDrainDatagrams; ++i) {
        if (recv(fd, stale, sizeof(stale), MSG_DONTWAIT) < 0)
            return;
    }
}

int simpleCommand(wpa_ctrl* ctrl, const char* cmd)
{
    char reply[kShortReplySize];
    size_t len = sizeof(reply);
    const int rc = wpa_ctrl_request(ctrl, cmd, std::strlen(cmd), reply, &len, nullptr);
    // Passed on unchanged so that the caller can tell silence, -2, from a refusal, -1.
    if (rc != 0)
        return rc;
    return (len >= 3 && std::memcmp(reply, "OK\n", 3) == 0) ? 0 : -1;
}
} // namespace

struct wpa_ctrl
{
    int fd = -1;
    sockaddr_un local = {};
};

wpa_ctrl* wpa_ctrl_open(const char* ctrlPath)
{
    if (!ctrlPath)
        return nullptr;
    sockaddr_un remote;
    if (!fillAddress(remote, ctrlPath))
        return nullptr;
    auto* ctrl = new wpa_ctrl;
    ctrl->fd = socket(PF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (ctrl->fd < 0) {
        delete ctrl;
        return nullptr;
    }
    char localPath[sizeof(ctrl->local.sun_path)];
    std::snprintf(localPath, sizeof(localPath), "%s/wpa_ctrl_%d-%d", kLocalDir, static_cast<int>(getpid()),
                  ++localCounter);
    fillAddress(ctrl->local, localPath);
    // Removes a file left by an earlier process with the same id, since bind fails on an existing
    // path. The bind is needed because the daemon replies to the sender's address.
    unlink(localPath);
    if (bind(ctrl->fd, reinterpret_cast<sockaddr*>(&ctrl->local), sizeof(ctrl->local)) != 0 ||
        connect(ctrl->fd, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
        wpa_ctrl_close(ctrl);
        return nullptr;
    }
    return ctrl;
}

// Accepts null and half-opened handles, so wpa_ctrl_open can use it for its own failures.
void wpa_ctrl_close(wpa_ctrl* ctrl)
{
    if (!ctrl)
        return;
    if (ctrl->fd >= 0)
        close(ctrl->fd);
    if (ctrl->local.sun_path[0])
        unlink(ctrl->local.sun_path);
    delete ctrl;
}

// A daemon that stopped reading leaves its socket's queue full: the send
// never waits for room, a full queue counts as no answer.
int wpa_ctrl_send(wpa_ctrl* ctrl, const char* cmd, size_t cmdLen)
{
    if (!ctrl)
        return -1;
    for (;;) {
        const ssize_t sent = send(ctrl->fd, cmd, cmdLen, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == static_cast<ssize_t>(cmdLen))
            return 0;
        if (sent < 0 && errno == EINTR)
            continue;
        return (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ? -2 : -1;
    }
}

int wpa_ctrl_request(wpa_ctrl* ctrl, const char* cmd, size_t cmdLen, char* reply, size_t* replyLen,
                     void (*msgCb)(char* msg, size_t len))
{
    if (!ctrl || !reply || !replyLen)
        return -1;
    dropWaiting(ctrl->fd);
    const int sent = wpa_ctrl_send(ctrl, cmd, cmdLen);
    if (sent != 0)
        return sent;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int left = kWpaReplyTimeoutMs - elapsedMs(start);
        if (left <= 0)
            return -2;
        pollfd watch = {ctrl->fd, POLLIN, 0};
        const int ready = poll(&watch, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
            return -2;
        const ssize_t got = recv(ctrl->fd, reply, *replyLen, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got < 0)
            return -1;
        if (isEvent(reply, static_cast<size_t>(got))) {
            if (msgCb)
                msgCb(reply, static_cast<size_t>(got));
            continue;
        }
        *replyLen = static_cast<size_t>(got);
        return 0;
    }
}

int wpa_ctrl_attach(wpa_ctrl* ctrl)
{
    return simpleCommand(ctrl, "ATTACH");
}

int wpa_ctrl_detach(wpa_ctrl* ctrl)
{
    return simpleCommand(ctrl, "DETACH");
}

// Never waits: an empty socket gives -1 and leaves *replyLen untouched.
int wpa_ctrl_recv(wpa_ctrl* ctrl, char* reply, size_t* replyLen)
{
    if (!ctrl || !reply || !replyLen)
        return -1;
    const ssize_t got = recv(ctrl->fd, reply, *replyLen, MSG_DONTWAIT);
    if (got < 0)
        return -1;
    *replyLen = static_cast<size_t>(got);
    return 0;
}

int wpa_ctrl_pending(wpa_ctrl* ctrl)
{
    if (!ctrl)
        return -1;
    pollfd watch = {ctrl->fd, POLLIN, 0};
    const int ready = poll(&watch, 1, 0);
    if (ready < 0)
        return -1;
    return (ready > 0 && (watch.revents & POLLIN)) ? 1 : 0;
}

int wpa_ctrl_get_fd(wpa_ctrl* ctrl)
{
    return ctrl ? ctrl->fd : -1;
}
