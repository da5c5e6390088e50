/*
 * Turns the kernel's address and link messages into a plain "something changed" signal. The
 * constructor opens and binds the socket, and a notifier calls readMessages() from the event loop.
 * The messages are not parsed, so a receiver has to look up the new state itself. If the socket or
 * the bind fails, fd is -1 and no notifier is made.
 */
#include "network/addresswatch.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const int kMessageBufferBytes = 8192;
} // namespace

AddressWatch::AddressWatch(QObject* parent) : QObject(parent)
{
    fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        std::perror("address watch: netlink socket");
        return;
    }
    sockaddr_nl local = {};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_LINK;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::perror("address watch: netlink bind");
        ::close(fd);
        fd = -1;
        return;
    }
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &AddressWatch::readMessages);
}

AddressWatch::~AddressWatch()
{
    // Deleted before the close, so the notifier never watches a descriptor that is already closed.
    delete notifier;
    if (fd >= 0)
        ::close(fd);
}

// Every pending message is read; one signal stands for all of them.
void AddressWatch::readMessages()
{
    char buffer[kMessageBufferBytes];
    bool any = false;
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            any = true;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // ENOBUFS: messages were lost; something changed all the same.
        if (got < 0 && errno == ENOBUFS)
            any = true;
        // Usually reached when the non-blocking socket has nothing more to read.
        break;
    }
    if (any)
        emit addressesChanged();
}
