#include "common/childqprocess.h"

#include "common/childprocess.h"

#include <unistd.h>

ChildQProcess::ChildQProcess(QObject* parent) : QProcess(parent) {}

// Runs in the child between fork and exec. The descriptors are marked
// close-on-exec rather than closed: QProcess still reports a failed exec
// through its own pipe.
void ChildQProcess::setupChildProcess()
{
    ChildProcess::keepOnlyStandardDescriptors();
    if (ownGroup)
        ::setpgid(0, 0);
}
