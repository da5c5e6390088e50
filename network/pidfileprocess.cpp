#include "network/pidfileprocess.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {
// How long a daemon is given to end after SIGTERM (a DHCP client releases
// its lease first), and how often it is looked for meanwhile.
const int kStopWaitMs = 3000;
const int kStopPollMs = 20;
// A pid file holds one line.
const qint64 kPidFileMaxBytes = 32;

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(kPidFileMaxBytes);
}

// A process that has ended but is not yet reaped (a zombie) runs nothing.
bool isZombie(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readLine();
    const int nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 || line.mid(nameEnd + 2, 1) == "Z";
}

bool isProgram(int pid, const QString& program)
{
    const QByteArray comm = readSmallFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed();
    return !comm.isEmpty() && comm == program.toLocal8Bit() && !isZombie(pid);
}
} // namespace

int PidFileProcess::runningPid(const QString& pidFile, const QString& program)
{
    bool ok = false;
    const int pid = readSmallFile(pidFile).trimmed().toInt(&ok);
    if (!ok || pid <= 1)
        return 0;
    return isProgram(pid, program) ? pid : 0;
}

bool PidFileProcess::stop(const QString& pidFile, const QString& program)
{
    const int pid = runningPid(pidFile, program);
    if (pid == 0)
        return true;
    if (::kill(pid, SIGTERM) != 0)
        return errno == ESRCH;
    for (int waited = 0; waited < kStopWaitMs; waited += kStopPollMs) {
        if (!isProgram(pid, program))
            return true;
        QThread::msleep(kStopPollMs);
    }
    return !isProgram(pid, program);
}
