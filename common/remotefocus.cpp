#include "common/remotefocus.h"

#include "common/globals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <atomic>

RelaxedAtomic<int> current_page;
RelaxedAtomic<int> current_menu;
RelaxedAtomic<int> index_button;
RelaxedAtomic<int> list_direction;
RelaxedAtomic<bool> menu_key_flag;
RelaxedAtomic<bool> menu_key;
RelaxedAtomic<int> current_class_menu;
RelaxedAtomic<int> network_last_menu;
RelaxedAtomic<int> network_last_page;

namespace {
std::atomic<int> offThreadChanges{0};
}

void RemoteFocus::checkThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return;
    ++offThreadChanges;
    qWarning("remote focus changed off the GUI thread");
}

int RemoteFocus::offGuiThreadChanges()
{
    return offThreadChanges;
}

void RemoteFocus::setPage(int page)
{
    checkThread();
    current_page = page;
}

void RemoteFocus::setMenu(int menu)
{
    checkThread();
    current_menu = menu;
}

void RemoteFocus::setMenuBarEntry(int index)
{
    checkThread();
    index_button = index;
}

void RemoteFocus::setListDirection(int direction)
{
    checkThread();
    list_direction = direction;
}

void RemoteFocus::setMenuKeyHeld(bool held)
{
    checkThread();
    menu_key_flag = held;
}

void RemoteFocus::setMenuKeyHoldActed(bool acted)
{
    checkThread();
    menu_key = acted;
}

void RemoteFocus::setClassMenu(int state)
{
    checkThread();
    current_class_menu = state;
}

void RemoteFocus::setNetworkReturn(int page, int menu)
{
    checkThread();
    network_last_menu = menu;
    network_last_page = page;
}
