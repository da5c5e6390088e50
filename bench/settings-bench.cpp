// Settings benchmark, inside the box sandbox: (1) a language switch until
// every page of the main window has repainted in the new language; (2) the
// software update of a 50 MB archive against bare `tar -xf` of the same
// archives in the same run, with the program's own CPU time during the
// update. Prints figures; checks nothing.

#include "boxmpd.h"
#include "common/languageswitch.h"
#include "common/messagebox.h"
#include "main/mainwindow.h"
#include "sandbox.h"
#include "settings/cupdate.h"
#include "settings/updatedialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {
const int kSwitches = 30;
const int kPollMs = 5;
const int kArchiveMb = 50;
const int kFiles = 5;
// The command thread's pause after each output line of an update step.
const double kLinePauseS = 0.1;
// The archive lies here, and makeArchive() links the folder as /opt/media/usb/bench, below the
// music tree.
const char* const kDisk = "/media/benchdisk";

// Counts this process alone. The tar processes of an update are children and do not appear in it,
// so the figure is the program's own share.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

void languageSwitch()
{
    MainWindow window;
    window.show();
    QApplication::processEvents();
    // Only the window's direct children: grabbing one of them paints its descendants as well.
    const QList<QWidget*> pages = window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QVector<double> ms;
    // Neighbouring entries differ, also from the last back to the first, so each round after the
    // first really changes the language. Thirty rounds give ten switches to each.
    const int order[] = {1, 2, 0};
    for (int i = 0; i < kSwitches; ++i) {
        QElapsedTimer clock;
        clock.start();
        LanguageSwitch::apply(order[i % 3]);
        QApplication::processEvents(); // the language change reaches every widget
        for (QWidget* page : pages)
            page->grab(); // each page painted whole, shown or not
        ms << clock.nsecsElapsed() / 1e6;
    }
    // Leaves language 0 set whatever the number of rounds. The update that follows recognises a
    // box by its English text and depends on the language.
    LanguageSwitch::apply(0);
    printf("language switch to every page (%d) repainted: median %.1f ms, max %.1f ms (goal < 300 ms)\n",
           int(pages.size()), median(ms), *std::max_element(ms.begin(), ms.end()));
}

bool makeArchive()
{
    const QString script = QStringLiteral(
        "set -e; rm -rf /tmp/bsrc %1; mkdir -p /tmp/bsrc/Lurano_by_JKV /tmp/bsrc/Lurano_by_JKV_QEL %1;"
        "for i in $(seq %2); do head -c %3M /dev/urandom > /tmp/bsrc/Lurano_by_JKV/part$i; done;"
        "printf '#!/bin/sh\\necho updated\\n' > /tmp/bsrc/Lurano_by_JKV/update.sh; chmod 755 "
        "/tmp/bsrc/Lurano_by_JKV/update.sh;"
        "tar -czf /tmp/bsrc/Lurano_by_JKV_QEL/Lurano_by_JKV.tar.gz -C /tmp/bsrc Lurano_by_JKV;"
        "touch /tmp/bsrc/Lurano_by_JKV_QEL/10.line;"
        "tar -czf %1/Lurano_by_JKV_QEL.tar.gz -C /tmp/bsrc Lurano_by_JKV_QEL; rm -rf /tmp/bsrc;"
        "mkdir -p /opt/media/usb; ln -sfn %1 /opt/media/usb/bench");
    // The three values fill the disk path, the number of files and the MB per file: 5 files of 10
    // MB make 50. Random data does not compress, so the archives stay about that large, and set -e
    // turns any failed step into a false result.
    return sandbox::shell(script.arg(QLatin1String(kDisk)).arg(kFiles).arg(kArchiveMb / kFiles)) == 0;
}

// The reference for the update: unpack the outer archive, then the inner one, then run its script.
// It removes an older copy first and leaves the unpacked files in /tmp, where bareListing() finds
// the inner archive.
double bareTar()
{
    QElapsedTimer clock;
    clock.start();
    sandbox::shell(
        QStringLiteral("rm -rf /tmp/Lurano_by_JKV_QEL && tar -xf %1/Lurano_by_JKV_QEL.tar.gz -C /tmp/ && "
                       "cd /tmp/Lurano_by_JKV_QEL && tar -xf Lurano_by_JKV.tar.gz && "
                       "cd Lurano_by_JKV && ./update.sh >/dev/null")
            .arg(QLatin1String(kDisk)));
    return clock.nsecsElapsed() / 1e9;
}

// The safety check's share: listing both archives as the program does
// (after bareTar, which leaves the inner archive unpacked).
double bareListing()
{
    QElapsedTimer clock;
    clock.start();
    sandbox::shell(QStringLiteral("tar -tvf %1/Lurano_by_JKV_QEL.tar.gz >/dev/null && "
                                  "tar -tvf /tmp/Lurano_by_JKV_QEL/Lurano_by_JKV.tar.gz >/dev/null")
                       .arg(QLatin1String(kDisk)));
    return clock.nsecsElapsed() / 1e9;
}

void update()
{
    if (!makeArchive()) {
        printf("update: the archive could not be made\n");
        return;
    }
    const double bare = bareTar();
    const double listing = bareListing();
    CUpdate page;
    QElapsedTimer clock;
    double seconds = 0;
    double cpuStart = 0;
    double cpu = 0;
    int lines = 0;
    QTimer poll;
    // Plays the user. execUpdate() below does not return until the dialog is done, so this timer,
    // firing every 5 ms inside it, looks at what is on screen and answers it: notice,
    // confirmation, result, then back.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Read again at every tick, as it is null while no dialog is open.
        UpdateDialog* dialog = page.updateDialog;
        if (auto* notice = qobject_cast<MessageBox*>(QApplication::activeModalWidget())) {
            notice->accept();
            return;
        }
        if (!dialog)
            return;
        if (dialog->activeBox && dialog->activeBox->text().startsWith(QLatin1String("Are you sure"))) {
            // The clocks start just before the click that confirms, so opening the page and the
            // dialog is not counted.
            clock.start();
            cpuStart = cpuSeconds();
            dialog->boxButtons.first()->click();
        } else if (dialog->activeBox) {
            // Any other box after the confirmation is taken as the end of the update. The times
            // are stored before it is answered, and a value above 0 then lets the next branch
            // leave the dialog.
            seconds = clock.nsecsElapsed() / 1e9;
            cpu = cpuSeconds() - cpuStart;
            lines = dialog->logText().count(QLatin1Char('\n'));
            dialog->boxButtons.first()->click();
        } else if (seconds > 0 && dialog->backButton()->isEnabled()) {
            dialog->backButton()->click();
        } else if (!dialog->labelText().isEmpty() &&
                   dialog->labelText() != QLatin1String("Lurano_by_JKV_QEL.tar.gz")) {
            dialog->backButton()->click(); // not found
        }
    });
    poll.start(kPollMs);
    // Blocks while the timer above works the dialog; the figures below are read after it returns.
    page.execUpdate();
    printf("update of a %d MB archive: program %.2f s, bare tar -xf of the same archives %.2f s, ratio %.2f "
           "(goal <= 1.2)\n",
           kArchiveMb, seconds, bare, bare > 0 ? seconds / bare : 0);
    // Lines times 0.1 s: 12 lines are 1.20 s of pauses.
    printf("of which required: listing both archives (bare tar -tvf) %.2f s; %d output lines with the "
           "command thread's 100 ms pause after each, %.2f s, partly under tar's own work\n",
           listing, lines, lines * kLinePauseS);
    printf("program CPU during the update: %.2f s = %.0f%% of one core (goal: well under one core)\n", cpu,
           seconds > 0 ? 100 * cpu / seconds : 0);
}
} // namespace

int main(int argc, char** argv)
{
    boxmpd::openMpdStartGates();
    QApplication app(argc, argv);
    // Its main window is gone when it returns, so the update is timed with only its own page
    // alive.
    languageSwitch();
    update();
    return 0;
}
