#pragma once

#include <QString>

// A daemon recorded in its pid file (the DHCP client of an interface, the
// access point's DHCP server). It is ended only when the pid in the file is
// still that program, so that a stale file never ends an unrelated process.
class PidFileProcess
{
public:
    PidFileProcess() = delete;

    // The pid in pidFile when that process runs the program named program
    // (its /proc/PID/comm); 0 otherwise.
    static int runningPid(const QString& pidFile, const QString& program);
    // Asks that process to end (SIGTERM) and waits, bounded, until it has
    // gone. True when it has gone or none ran.
    static bool stop(const QString& pidFile, const QString& program);
};
