#pragma once

#include <QByteArray>
#include <cstdio>

// Starting child processes. A child gets only the standard descriptors 0-2:
// every other descriptor of the program (the UPnP library's sockets, the
// MPD connection, open settings files) is closed when it executes, also
// those that libraries open without close-on-exec.
class ChildProcess
{
public:
    ChildProcess() = delete;

    // Marks every descriptor above 2 close-on-exec. Async-signal-safe: meant
    // for a child between fork and exec.
    static void keepOnlyStandardDescriptors();

    // popen(line, "r") and pclose(): the shell runs line with its standard
    // output on the returned stream. Null when the pipe or the fork fails.
    static FILE* openRead(const QByteArray& line);
    // Closes the stream and waits for its shell: the raw wait status, -1
    // when the stream is not one of openRead's or the wait fails.
    static int closeRead(FILE* stream);

    // system(line): the raw wait status of the shell; -1 when the fork
    // fails, 127 times 256 when the shell cannot be run.
    static int runShell(const QByteArray& line);
};
