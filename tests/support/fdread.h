#pragma once

#include <QByteArray>
#include <poll.h>
#include <unistd.h>

// Reads from fd until `expected` bytes came or nothing more arrives within
// timeoutMs; all that was read.
inline QByteArray readBytes(int fd, int expected, int timeoutMs)
{
    QByteArray received;
    char buffer[4096];
    while (received.size() < expected) {
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0)
            break;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, int(n));
    }
    return received;
}

// True when fd has nothing waiting to be read right now.
inline bool nothingToRead(int fd)
{
    pollfd ready = {fd, POLLIN, 0};
    return poll(&ready, 1, 0) == 0;
}
