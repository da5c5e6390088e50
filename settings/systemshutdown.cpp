#include "settings/systemshutdown.h"

#include "common/ccommon.h"
#include "common/messagebox.h"
#include "common/pagestyle.h"
#include "common/plainmessage.h"

#include <QLabel>
#include <QString>
#include <cstdio>

namespace {
const char* const kShutdownCommand = "shutdown -h now";
} // namespace

// A press that comes while a run's box is still up (from a nested event
// loop) tries nothing more: one shutdown per run.
bool SystemShutdown::run(const QString& notice, const QString& failure)
{
    static bool running = false;
    if (running)
        return false;
    running = true;
    const bool taken = runOnce(notice, failure);
    running = false;
    return taken;
}

bool SystemShutdown::runOnce(const QString& notice, const QString& failure)
{
    const int status = CCommon::sysCmd(QString::fromLatin1(kShutdownCommand));
    if (status != 0) {
        fprintf(stderr, "%s failed: status %d\n", kShutdownCommand, status);
        showPlainMessage(failure);
        return false;
    }
    MessageBox box(kNoticeMs);
    box.setWindowFlags(Qt::FramelessWindowHint);
    PageStyle::apply(&box);
    box.label->setText(notice);
    box.exec();
    return true;
}
