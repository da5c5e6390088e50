#include "frontpanel/browserremote.h"

#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/remotefocus.h"
#include "common/windowservices.h"
#include "frontpanel/remoter.h"
#include "frontpanel/remoterouter.h"
#include "screens/ccategoryview.h"
#include "screens/cplayui.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
const int kHoldMs = 1000;

// The eject menu's state: showing its actions, and OK pressed in it.
const int kEjectMenuShowing = 1;
const int kEjectMenuConfirmed = 2;
} // namespace

// The router is the QObject parent, so it deletes this object and, with it, the timer.
BrowserRemote::BrowserRemote(CCategoryView* browser, CPlayUI* player, RemoteRouter* router)
    : QObject(router), browser(browser), player(player), router(router)
{
    upFolderTimer = new QTimer(this);
    upFolderTimer->setObjectName(QStringLiteral("upFolderTimer"));
    upFolderTimer->setSingleShot(true);
    upFolderTimer->setInterval(kHoldMs);
    connect(upFolderTimer, &QTimer::timeout, this, &BrowserRemote::upFolder);
}

void BrowserRemote::connectReader(Remoter* reader)
{
    // The same key codes arrive through different signals, and the signal decides which handler
    // reads them. Connecting a reader twice would run the handlers twice per key.
    connect(reader, &Remoter::sigRemoterPlayDirectory_button, this, &BrowserRemote::gridKey);
    connect(reader, &Remoter::sigRemoterPlay_OK_PRESSED, this, &BrowserRemote::okPressed);
    connect(reader, &Remoter::sigRemoterPlay_OK_RELEASED, this, &BrowserRemote::okReleased);
    connect(reader, &Remoter::sigRemoterRight_button, this, &BrowserRemote::ejectMenuKey);
    connect(reader, &Remoter::sigRemoterMainDialo_button, this, &BrowserRemote::ejectQuestionKey);
}

void BrowserRemote::enterArea(int area)
{
    browser->stopReturnTimer();
    if (area == BrowserMenuBar) {
        browser->clearGridFocus();
        const QString root = browser->currentDir().section(QLatin1Char('/'), 0, 0);
        if (root == QLatin1String("usb"))
            router->setMenubarFocus(CPlayUI::MenubarUsb);
        else if (root == QLatin1String("smb"))
            router->setMenubarFocus(CPlayUI::MenubarNas);
        else if (root == QLatin1String("Music"))
            router->setMenubarFocus(CPlayUI::MenubarDisk);
        RemoteFocus::setMenuBarEntry(router->menubarFocus());
        router->showMenubarFocus(router->menubarFocus());
    } else if (area == BrowserGrid) {
        router->cancelMenubarFocus(router->menubarFocus());
        browser->focusGridRow(browser->rememberedRow());
    }
}

void BrowserRemote::gridKey(int code)
{
    if (code != RemoteUpPressed && code != RemoteUpReleased && code != RemoteDownPressed &&
        code != RemoteLeftPressed && code != RemoteRightPressed)
        return;
    const int row = browser->takeGridFocus();
    switch (code) {
    case RemoteUpPressed:
        // The press only starts the timer, as Up acts on release or when the hold time ends. A
        // repeated press code while it runs does not prolong the hold.
        if (!upFolderTimer->isActive())
            upFolderTimer->start();
        break;
    case RemoteUpReleased:
        gridUpReleased(row);
        break;
    case RemoteDownPressed:
        gridDown(row);
        break;
    case RemoteLeftPressed:
        gridLeft(row);
        break;
    case RemoteRightPressed:
        gridRight(row);
        break;
    default:
        break;
    }
}

void BrowserRemote::gridUpReleased(int row)
{
    if (!upFolderTimer->isActive())
        return;
    upFolderTimer->stop();
    const int columns = browser->pageColumns();
    const int page = browser->pageSize();
    if (row < columns) {
        player->clickUpFolder();
        return;
    }
    RemoteFocus::setListDirection(0);
    if (row / page == (row - columns) / page)
        browser->sendGridKey(Qt::Key_Up);
}

void BrowserRemote::gridDown(int row)
{
    const int columns = browser->pageColumns();
    const int page = browser->pageSize();
    const int count = browser->data_count();
    if (count > columns)
        RemoteFocus::setListDirection(1);
    if (row / page == (row + columns) / page && row + columns < count) {
        browser->sendGridKey(Qt::Key_Down);
        return;
    }
    router->nextArea(BrowserMenuBar);
}

void BrowserRemote::gridLeft(int row)
{
    if (row == 0)
        return;
    // A remainder of 1 marks the first column: with 4 columns, row 12 gives 13 % 4 = 1 and turns
    // the page, while row 13 gives 2 and moves left.
    if ((row + 1) % browser->pageColumns() != 1) {
        browser->sendGridKey(Qt::Key_Left);
        return;
    }
    pageBack(row);
}

void BrowserRemote::gridRight(int row)
{
    if (row == browser->data_count() - 1)
        return;
    // A remainder of 0 marks the last column, such as rows 3 and 7 with 4 columns.
    if ((row + 1) % browser->pageColumns() != 0) {
        browser->sendGridKey(Qt::Key_Right);
        return;
    }
    pageForward(row);
}

// To the first entry of the previous page, or entry 0 on the first page.
void BrowserRemote::pageBack(int row)
{
    WindowServices::showBusyCover();
    // Lets the cover be painted before the work below holds up the event loop.
    QCoreApplication::processEvents();
    const int page = browser->pageSize();
    // With pages of 8, row 12 gives (1 - 1) * 8 = 0; row 4 gives -8, which qMax raises to 0.
    showRow(qMax(0, (row / page - 1) * page));
}

// One screen down, to the first entry of the next page, or to the last entry
// when the next page starts past the listing.
void BrowserRemote::pageForward(int row)
{
    WindowServices::showBusyCover();
    QCoreApplication::processEvents();
    browser->scrollGridOnePage();
    const int page = browser->pageSize();
    const int count = browser->data_count();
    const int next = (row / page + 1) * page;
    // With pages of 8 and 22 entries, row 7 goes to 8; row 19 gives 24, past the end, so entry 21
    // is taken.
    showRow(next < count ? next : count - 1);
}

void BrowserRemote::showRow(int row)
{
    browser->focusGridRow(row);
    browser->updatePageArrows(row);
}

void BrowserRemote::okPressed()
{
    browser->pressFocusedEntry();
}

void BrowserRemote::okReleased()
{
    browser->releaseFocusedEntry();
}

// Keys of the USB eject menu. A key that arrives after the menu closed (it
// was decoded while the menu still ran) is dropped: on a closed menu, OK
// would still trigger the highlighted action and eject a disk.
void BrowserRemote::ejectMenuKey(int code)
{
    if (!browser->ejectMenuShown())
        return;
    switch (code) {
    case RemoteUpPressed:
        browser->sendEjectMenuKey(Qt::Key_Up);
        break;
    case RemoteDownPressed:
        browser->sendEjectMenuKey(Qt::Key_Down);
        break;
    case RemoteLeftPressed:
        browser->sendEjectMenuKey(Qt::Key_Left);
        break;
    case RemoteRightPressed:
        browser->sendEjectMenuKey(Qt::Key_Right);
        break;
    case RemoteOkPressed:
        if (current_class_menu == kEjectMenuShowing)
            RemoteFocus::setClassMenu(kEjectMenuConfirmed);
        if (current_class_menu == kEjectMenuShowing || current_class_menu == kEjectMenuConfirmed)
            browser->sendEjectMenuKey(Qt::Key_Enter);
        break;
    case RemoteMenuReleased:
        if (current_class_menu == kEjectMenuConfirmed)
            RemoteFocus::setClassMenu(kEjectMenuShowing);
        if (current_class_menu == kEjectMenuShowing || current_class_menu == kEjectMenuConfirmed)
            browser->sendEjectMenuKey(Qt::Key_Escape);
        break;
    default:
        break;
    }
}

// Keys of the forced-eject question: left chooses Yes, right No, OK answers
// with the chosen button. Like the menu's, a late key finds it closed.
void BrowserRemote::ejectQuestionKey(int code)
{
    switch (code) {
    case RemoteLeftPressed:
        browser->chooseEjectAnswer(true);
        break;
    case RemoteRightPressed:
        browser->chooseEjectAnswer(false);
        break;
    case RemoteOkPressed:
        browser->confirmEjectAnswer();
        break;
    default:
        break;
    }
}

void BrowserRemote::upFolder()
{
    player->clickUpFolder();
}
