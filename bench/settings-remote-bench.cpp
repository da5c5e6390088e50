// Key line to focus moved on the settings list and on the on-screen
// keyboard: writes key lines into a pty pair that stands for the front
// panel and times each from the write to the moment the focus has moved
// (the list's current row, the network page's focused entry, the
// keyboard's focused key). Prints the median
// and the 95th percentile per place. Run by bench/settings-remote-bench.sh.

#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/widgetkeyboard.h"
#include "frontpanel/keyboardremote.h"
#include "frontpanel/networkremote.h"
#include "frontpanel/remoter.h"
#include "frontpanel/settingsremote.h"
#include "network/network.h"
#include "panelpty.h"
#include "settings/cmenu.h"
#include "settings/cmenulistmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
const int kDefaultKeys = 200;
const qint64 kKeyTimeoutNs = 500000000LL;
const int kWarmUpTries = 20;

struct Figures
{
    double median;
    double p95;
    int lost;
};

// Times count keys: each line is written, then the event loop runs until
// moved() reports the new focus.
// Lines alternate between line and back (the list does not wrap).
Figures timeKeys(const PanelPty& panel, const QByteArray& line, const QByteArray& back, int count,
                 std::function<int()> focus)
{
    std::vector<double> ms;
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        const int before = focus();
        QElapsedTimer timer;
        timer.start();
        panel.line(i % 2 ? back : line);
        while (focus() == before && timer.nsecsElapsed() < kKeyTimeoutNs)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (focus() == before)
            ++lost;
        else
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return {0, 0, lost};
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], lost};
}

void print(const char* place, int count, const Figures& f)
{
    std::printf("%-16s keys %d  median %.2f ms  p95 %.2f ms  lost %d  (goal: median under 20 ms)\n", place,
                count, f.median, f.p95, f.lost);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : kDefaultKeys;
    PanelPty panel;
    if (panel.slave < 0)
        return 1;
    CMenuListModel model;
    CMenu menu;
    menu.listView()->setModel(&model);
    menu.listView()->setCurrentIndex(model.index(0, 0));
    menu.show();
    WidgetKeyboard::shared = new WidgetKeyboard(nullptr);
    SettingsRemote settings(&menu, nullptr);
    KeyboardRemote keyboard(WidgetKeyboard::shared, nullptr);
    NetworkRemote network(
        menu.networkPage, [] {}, [&settings] { settings.leavePage(); }, nullptr);
    settings.setAreaHandler(SettingsRemote::AreaNetwork, [&network](int code) { network.settingsKey(code); });
    QList<QObject*> menubar;
    Remoter reader(panel.slave, &menubar, nullptr);
    settings.connectReader(&reader);
    keyboard.connectReader(&reader);
    current_page = PageSettings;
    current_menu = SettingsRemote::AreaList;
    reader.start();
    // The reader drops what came before it started.
    const auto row = [&menu] { return menu.listView()->currentIndex().row(); };
    for (int i = 0; i < kWarmUpTries && timeKeys(panel, "ir_down(12)", "ir_down(12)", 1, row).lost; ++i) {
    }

    print("settings list", count, timeKeys(panel, "ir_down(12)", "ir_down(10)", count, row));

    // The network page's walk over both sections wraps.
    menu.hideAllWidget();
    menu.networkPage->show();
    current_menu = SettingsRemote::AreaNetwork;
    const auto entry = [&menu] { return menu.networkPage->focusIndex; };
    print("network page", count, timeKeys(panel, "ir_down(12)", "ir_down(12)", count, entry));

    WidgetKeyboard::shared->show();
    current_page = PageKeyboard;
    const auto key = [&keyboard] { return keyboard.row() * kKeyColumns + keyboard.column(); };
    print("keyboard", count, timeKeys(panel, "ir_down(6)", "ir_down(6)", count, key));

    reader.stop();
    WidgetKeyboard::shared->hide();
    delete WidgetKeyboard::shared;
    WidgetKeyboard::shared = nullptr;
    return 0;
}
