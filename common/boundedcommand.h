#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a shell command with a time limit, for work that may hang on a
// network share that stopped answering (a probe, a mount, an unmount). The
// command runs in a process group of its own, and the whole group is killed
// when the limit passes. Meant for worker threads: it blocks the caller
// until the command ends or the limit passes.
class BoundedCommand
{
public:
    struct Result
    {
        bool started = false;  // the shell could be run
        bool timedOut = false; // the limit passed; the group was killed
        int exitCode = -1;     // the command's exit code when it ended by itself
        QByteArray output;     // standard output and errors, merged

        // Ended by itself, in time, with exit code 0.
        bool succeeded() const { return started && !timedOut && exitCode == 0; }
    };

    BoundedCommand() = delete;

    // Runs cmd under /bin/sh. The child gets only the standard descriptors,
    // and the program's environment without the variables named in
    // `removed` and with `extra` added (a secret handed to a tool this way
    // never shows on a command line).
    static Result run(const QString& cmd, int timeoutMs,
                      const QProcessEnvironment& extra = QProcessEnvironment(),
                      const QStringList& removed = QStringList());
};
