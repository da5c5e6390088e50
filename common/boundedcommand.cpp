#include "common/boundedcommand.h"

#include "common/childqprocess.h"

#include <csignal>
#include <sys/types.h>

namespace {
const char kShell[] = "/bin/sh";
// How long a killed group may take to be collected.
const int kReapTimeoutMs = 2000;
} // namespace

BoundedCommand::Result BoundedCommand::run(const QString& cmd, int timeoutMs,
                                           const QProcessEnvironment& extra, const QStringList& removed)
{
    Result result;
    ChildQProcess process;
    process.setOwnProcessGroup(true);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!extra.isEmpty() || !removed.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : removed)
            environment.remove(name);
        environment.insert(extra);
        process.setProcessEnvironment(environment);
    }
    process.start(QString::fromLatin1(kShell), {QStringLiteral("-c"), cmd});
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.started = true;
    const qint64 pid = process.processId();
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.waitForFinished(kReapTimeoutMs);
        result.output = process.readAll();
        return result;
    }
    result.output = process.readAll();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}
