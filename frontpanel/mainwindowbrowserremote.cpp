// The main window's remote-key handlers for the library browser: the focus
// walks the folder grid, flips pages, goes one folder up, opens or plays the
// focused entry and leaves for the menu bar; while one of the browser's USB
// pop-ups runs, the keys steer it.

#include "mainwindow.h"

#include "ccategoryview.h"
#include "ccategoryviewdelegate.h"
#include "ccategoryviewmodel.h"
#include "cplayui.h"
#include "globals.h"
#include "newpushbutton.h"
#include "remoter.h"
#include "ui_ccategoryview.h"
#include "ui_cplayui.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {
// A page flip forward scrolls the grid by one screen.
const int kPageScrollPixels = 1080;

// Focus areas of the browser page.
const int kGridMenu = 0;
const int kMenuBarMenu = 1;

// The eject menu's state: showing its actions, and OK pressed in it.
const int kEjectMenuShowing = 1;
const int kEjectMenuConfirmed = 2;

// A key press as the remote delivers it to a standard widget: keypad
// modifier, no text, one key, sent at once and not spontaneous.
void sendRemoteKey(QWidget* target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeypadModifier, QString(), false, 1);
    QCoreApplication::sendEvent(target, &event);
}
} // namespace

void MainWindow::slot_RemoterPlayDirectory_button(int code)
{
    if (code != RemoteUpPressed && code != RemoteUpReleased && code != RemoteDownPressed &&
        code != RemoteLeftPressed && code != RemoteRightPressed)
        return;
    const int row = browserGridRow();
    switch (code) {
    case RemoteUpPressed:
        if (upFolderTimer && !upFolderTimer->isActive())
            upFolderTimer->start();
        break;
    case RemoteUpReleased:
        browserGridUpReleased(row);
        break;
    case RemoteDownPressed:
        browserGridDown(row);
        break;
    case RemoteLeftPressed:
        browserGridLeft(row);
        break;
    case RemoteRightPressed:
        browserGridRight(row);
        break;
    default:
        break;
    }
}

// The focused entry of the grid, made entry 0 when there is none; every grid
// key also takes the keyboard focus to the grid and cancels a pending return
// to the now-playing page.
int MainWindow::browserGridRow()
{
    QListView* view = categoryView->ui->listView;
    QModelIndex current = view->currentIndex();
    if (!current.isValid()) {
        view->setCurrentIndex(view->model()->index(0, 0));
        current = view->currentIndex();
    }
    view->setFocus(Qt::OtherFocusReason);
    QTimer* returnTimer = categoryView->getdelegate()->returnTimer;
    if (returnTimer->isActive())
        returnTimer->stop();
    return current.isValid() ? current.row() : 0;
}

int MainWindow::browserPageColumns() const
{
    return qMax(1, categoryView->getmodel()->pageColumns);
}

int MainWindow::browserPageSize() const
{
    return qMax(1, categoryView->getmodel()->pageRows * browserPageColumns());
}

void MainWindow::browserGridUpReleased(int row)
{
    if (!upFolderTimer || !upFolderTimer->isActive())
        return;
    upFolderTimer->stop();
    const int columns = browserPageColumns();
    const int page = browserPageSize();
    if (row < columns) {
        playUI->ui->btnPlayList->click();
        return;
    }
    list_direction = 0;
    if (row / page == (row - columns) / page)
        sendRemoteKey(categoryView->ui->listView, Qt::Key_Up);
}

void MainWindow::browserGridDown(int row)
{
    const int columns = browserPageColumns();
    const int page = browserPageSize();
    const int count = categoryView->data_count();
    if (count > columns)
        list_direction = 1;
    if (row / page == (row + columns) / page && row + columns < count) {
        sendRemoteKey(categoryView->ui->listView, Qt::Key_Down);
        return;
    }
    const int next = current_menu + 1;
    current_menu = next > kMenuBarMenu ? kGridMenu : next;
    slot_RemoterSetSelectmenubar(current_menu);
}

void MainWindow::browserGridLeft(int row)
{
    if (row == 0)
        return;
    if ((row + 1) % browserPageColumns() != 1) {
        sendRemoteKey(categoryView->ui->listView, Qt::Key_Left);
        return;
    }
    browserPageBack(row);
}

void MainWindow::browserGridRight(int row)
{
    if (row == categoryView->data_count() - 1)
        return;
    if ((row + 1) % browserPageColumns() != 0) {
        sendRemoteKey(categoryView->ui->listView, Qt::Key_Right);
        return;
    }
    browserPageForward(row);
}

// To the first entry of the previous page, or entry 0 on the first page.
void MainWindow::browserPageBack(int row)
{
    showWaitTips_Cover();
    QCoreApplication::processEvents();
    const int page = browserPageSize();
    browserShowRow(qMax(0, (row / page - 1) * page));
}

// One screen down, to the first entry of the next page, or to the last entry
// when the next page starts past the listing.
void MainWindow::browserPageForward(int row)
{
    showWaitTips_Cover();
    QCoreApplication::processEvents();
    QScrollBar* bar = categoryView->ui->listView->verticalScrollBar();
    bar->setValue(bar->value() + kPageScrollPixels);
    const int page = browserPageSize();
    const int count = categoryView->data_count();
    const int next = (row / page + 1) * page;
    browserShowRow(next < count ? next : count - 1);
}

void MainWindow::browserShowRow(int row)
{
    QListView* view = categoryView->ui->listView;
    view->setCurrentIndex(view->model()->index(row, 0));
    slotSetLeftRightHide(row);
}

void MainWindow::slot_RemoterPlay_OK_PRESSED()
{
    const QModelIndex current = categoryView->ui->listView->currentIndex();
    if (current.isValid())
        categoryView->getdelegate()->slot_MouseButtonPress(current);
}

void MainWindow::slot_RemoterPlay_OK_RELEASED()
{
    const QModelIndex current = categoryView->ui->listView->currentIndex();
    if (current.isValid())
        categoryView->getdelegate()->slot_MouseButtonRelease(current);
}

// Keys of the USB eject menu. A key that arrives after the menu closed (it
// was decoded while the menu still ran) is dropped: on a closed menu, OK
// would still trigger the highlighted action and eject a disk.
void MainWindow::slot_RemoterRight_button(int code)
{
    QMenu* menu = categoryView->ejectMenu;
    if (!menu || !menu->isVisible())
        return;
    switch (code) {
    case RemoteUpPressed:
        sendRemoteKey(menu, Qt::Key_Up);
        break;
    case RemoteDownPressed:
        sendRemoteKey(menu, Qt::Key_Down);
        break;
    case RemoteLeftPressed:
        sendRemoteKey(menu, Qt::Key_Left);
        break;
    case RemoteRightPressed:
        sendRemoteKey(menu, Qt::Key_Right);
        break;
    case RemoteOkPressed:
        if (current_class_menu == kEjectMenuShowing)
            current_class_menu = kEjectMenuConfirmed;
        if (current_class_menu == kEjectMenuShowing || current_class_menu == kEjectMenuConfirmed)
            sendRemoteKey(menu, Qt::Key_Enter);
        break;
    case RemoteMenuReleased:
        if (current_class_menu == kEjectMenuConfirmed)
            current_class_menu = kEjectMenuShowing;
        if (current_class_menu == kEjectMenuShowing || current_class_menu == kEjectMenuConfirmed)
            sendRemoteKey(menu, Qt::Key_Escape);
        break;
    default:
        break;
    }
}

// Keys of the forced-eject question: left chooses Yes, right No, OK answers
// with the chosen button. Like the menu's, a late key finds it closed.
void MainWindow::slot_RemoterDialo_button(int code)
{
    QMessageBox* box = categoryView->forceEjectBox;
    if (!box || !box->isVisible())
        return;
    switch (code) {
    case RemoteLeftPressed:
        box->setDefaultButton(QMessageBox::Yes);
        break;
    case RemoteRightPressed:
        box->setDefaultButton(QMessageBox::No);
        break;
    case RemoteOkPressed:
        // The chosen answer itself, not a key press: the keyboard focus may
        // rest on the other button, which an Enter would take.
        if (QPushButton* answer = box->defaultButton())
            answer->click();
        break;
    default:
        break;
    }
}
