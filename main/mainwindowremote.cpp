// The main window's side of the remote control: it builds the router and
// the pages' handlers, and its remote slots hand each key on to them.

#include "main/mainwindow.h"

#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/remotefocus.h"
#include "frontpanel/browserremote.h"
#include "frontpanel/keyboardremote.h"
#include "frontpanel/networkremote.h"
#include "frontpanel/nowplayingremote.h"
#include "frontpanel/remoter.h"
#include "frontpanel/remoterouter.h"
#include "frontpanel/settingsremote.h"
#include "frontpanel/shareremote.h"
#include "frontpanel/wifiremote.h"
#include "network/network.h"
#include "screens/ccategoryview.h"
#include "screens/cplayui.h"
#include "settings/cmenu.h"
#include "storage/cudeveventmonitor.h"

// ------------------------------------------------------------------ set-up

void MainWindow::setupRemoter()
{
    // Needs the front-panel port, the pages, the keyboard, the menu with its network page, the USB
    // hold timer and the uevent monitor to be set up already, because their members are read here.
    // The router is made first since each handler's constructor takes it.
    remoteRouter = new RemoteRouter(portFd, this);
    nowPlayingRemote = new NowPlayingRemote(playUI, remoteRouter);
    browserRemote = new BrowserRemote(categoryView, playUI, remoteRouter);
    // Handlers are registered under a page code, while the access-point choosers go in through
    // addDialogHandler() and carry no page code.
    remoteRouter->addPage(PageNowPlaying, nowPlayingRemote);
    remoteRouter->addPage(PageBrowser, browserRemote);
    keyboardRemote = new KeyboardRemote(keyboard, remoteRouter);
    settingsRemote = new SettingsRemote(menu, remoteRouter);
    remoteRouter->addPage(PageKeyboard, keyboardRemote);
    remoteRouter->addPage(PageSettings, settingsRemote);
    wifiRemote = new WifiRemote(remoteRouter);
    remoteRouter->addDialogHandler(wifiRemote);
    // The network page keeps one chooser for its whole life.
    wifiRemote->setChooser(menu->networkPage->wirelessDialog);
    connect(settingsRemote, SIGNAL(sigLeaveMenu()), this, SLOT(slotEnterPlayer()));
    remoteRouter->setMenubar(playUI->menubarEntries());
    remoteRouter->setUsbHoldTimer(usbHoldTimer);
    savedIndexButton = CPlayUI::MenubarDisk;

    // A short press goes straight to the now-playing page; held keys, idling and output choices
    // come back to slots of this window.
    connect(remoteRouter, &RemoteRouter::sigPlayPauseShort, playUI, &CPlayUI::clickPlay);
    connect(remoteRouter, SIGNAL(sigPlayPauseHeld()), this, SLOT(slotPlay_Pause()));
    connect(remoteRouter, SIGNAL(sigMenuHeld()), this, SLOT(slotGotoCurrentSongdir()));
    connect(remoteRouter, SIGNAL(sigIdle()), this, SLOT(slotGotoListpage()));
    connect(remoteRouter, SIGNAL(sigOutputChosen(QString)), this, SLOT(slot_SetShowAudio(QString)));
    connect(remoteRouter, SIGNAL(sigShowHardwareVolume(int)), this, SLOT(slot_ShowVol(int)));
    // Signal to signal: the window emits its own signal of the same name with the same value, so
    // listeners connect to the window and need not know the router.
    connect(remoteRouter, SIGNAL(sigSoftVol(int)), this, SIGNAL(sigSoftVol(int)));
    connect(remoteRouter, SIGNAL(sigSetVol(int)), this, SIGNAL(sigSetVol(int)));
    // Queued, so the slot runs from the window's event loop and not inside the monitor's emit,
    // whichever thread that happens in.
    connect(udevMonitor, SIGNAL(sigShowAudio(QString)), this, SLOT(slot_SetShowAudio(QString)),
            Qt::QueuedConnection);
    // UniqueConnection refuses a second identical connection, so one signal cannot run the slot
    // twice.
    connect(categoryView, SIGNAL(sigSetLeftRightHide(int)), this, SLOT(slotSetLeftRightHide(int)),
            Qt::UniqueConnection);
    setupNetworkRemote();
    // Started last, once the pages, dialog handlers and connections above are in place to receive
    // what the router sends.
    remoteRouter->start();
}

// The network page's keys: its sections in the settings menu (area 1) and
// in the now-playing page's pop-up, and its access-point dialog. The menu
// key in the pop-up presses the menu-bar entry that opened it.
void MainWindow::setupNetworkRemote()
{
    // The lambdas run at key time, so menubarFocus() gives the entry focused at that moment, not
    // the one focused during set-up. They read the members through this, which must therefore
    // outlive the handler's use of them.
    networkRemote = new NetworkRemote(
        menu->networkPage, [this] { remoteRouter->menubarOkPressed(remoteRouter->menubarFocus()); },
        [this] { settingsRemote->leavePage(); }, remoteRouter);
    remoteRouter->addDialogHandler(networkRemote);
    // settingsRemote is dereferenced here, so it must exist before this function is called;
    // setupRemoter() keeps that order.
    settingsRemote->setAreaHandler(SettingsRemote::AreaNetwork,
                                   [this](int code) { networkRemote->settingsKey(code); });
}

// The share page's keys (settings area 2); the page is made after the router.
void MainWindow::setupShareRemote()
{
    // Call only after setupRemoter(), which makes settingsRemote and remoteRouter, and once
    // menu->smbPage exists, as that pointer is read here and now.
    shareRemote = new ShareRemote(
        menu->smbPage, [this] { settingsRemote->leavePage(); }, remoteRouter);
    settingsRemote->setAreaHandler(SettingsRemote::AreaShare, [this](int code) { shareRemote->key(code); });
}

void MainWindow::stopRemoter()
{
    // The check lets this run when setupRemoter() has not. The key slots below have no such check
    // and need the router and handlers to exist.
    if (remoteRouter)
        remoteRouter->stop();
}

// ------------------------------------------------- focus areas, menu bar

void MainWindow::slot_RemoterSetSelectmenubar(int remotermenu)
{
    remoteRouter->enterArea(remotermenu);
}

void MainWindow::Remoter_mainhandle(int menu)
{
    browserRemote->enterArea(menu);
}

void MainWindow::Remoter_listhandle(int menu)
{
    nowPlayingRemote->enterArea(menu);
}

void MainWindow::Remoter_Cancel_Selected(int index)
{
    remoteRouter->cancelMenubarFocus(index);
}

// The remote's menu-bar highlight returns to the entry it had before the
// browser opened.
void MainWindow::restoreMenubarFocus()
{
    // The entry in index_button loses its highlight before the saved one takes over. The saved
    // entry then goes to both RemoteFocus and the router, which must agree on it; with the value
    // from setupRemoter() both get MenubarDisk. The focus area itself ends on BrowserGrid, not on
    // the menu bar.
    Remoter_Cancel_Selected(index_button);
    RemoteFocus::setMenuBarEntry(savedIndexButton);
    remoteRouter->setMenubarFocus(savedIndexButton);
    RemoteFocus::setMenu(BrowserGrid);
}

void MainWindow::slot_RemoterSetSelectmenubutton(int index)
{
    remoteRouter->selectMenubarEntry(index);
}

void MainWindow::slot_RemoterButton_OK_PRESSED(int index)
{
    remoteRouter->menubarOkPressed(index);
}

void MainWindow::slot_RemoterButton_OK_RELEASED(int index)
{
    // The release does nothing here: menu-bar OK is forwarded on the press alone.
    Q_UNUSED(index);
}

void MainWindow::slot_RemoterButton_UP(int index, bool state)
{
    remoteRouter->menubarUp(index, state);
}

// ---------------------------------------------------- play/pause and volume

void MainWindow::slot_RemoterButton_PLAY_PAUSE(bool flag)
{
    remoteRouter->playPauseKey(flag);
}

void MainWindow::slot_RemoterVol(int vol)
{
    remoteRouter->panelVolume(vol);
}

void MainWindow::slot_TimerAddvol()
{
    remoteRouter->volumeUp();
}

void MainWindow::slot_TimerSubvol()
{
    remoteRouter->volumeDown();
}

void MainWindow::slotSetLeftRightHide(int cur)
{
    // Goes to the browser page itself and not to its remote handler. setupRemoter() connects it to
    // that page's own sigSetLeftRightHide.
    categoryView->updatePageArrows(cur);
}

// ------------------------------------------------- the now-playing page

void MainWindow::slot_RemoterPlayList_button(int button)
{
    nowPlayingRemote->queueKey(button);
}

void MainWindow::slot_TimerSetIndex()
{
    nowPlayingRemote->jumpToEnd();
}

void MainWindow::slot_TimerCancelSelectStart(QModelIndex current, QModelIndex previous)
{
    nowPlayingRemote->startHighlightTimeout(current, previous);
}

void MainWindow::slot_TimerCancelSelect()
{
    nowPlayingRemote->endHighlight();
}

void MainWindow::slot_RemoterShowSonglist(int key)
{
    nowPlayingRemote->songListKey(key);
}

void MainWindow::slot_RemoterPlayMode(int key)
{
    nowPlayingRemote->playModeKey(key);
}

// ------------------------------------------------------ the library browser

void MainWindow::slot_RemoterPlayDirectory_button(int code)
{
    browserRemote->gridKey(code);
}

void MainWindow::slot_RemoterPlay_OK_PRESSED()
{
    browserRemote->okPressed();
}

void MainWindow::slot_RemoterPlay_OK_RELEASED()
{
    browserRemote->okReleased();
}

void MainWindow::slot_RemoterRight_button(int code)
{
    browserRemote->ejectMenuKey(code);
}

void MainWindow::slot_RemoterDialo_button(int code)
{
    browserRemote->ejectQuestionKey(code);
}

// -------------------------------------------------------------- key holds

void MainWindow::slotUpFolder()
{
    browserRemote->upFolder();
}

void MainWindow::slotStartMenu_timer()
{
    remoteRouter->menuKeyPressed();
}

void MainWindow::slotSetWatchdog()
{
    // The idle state lives in the router; its sigIdle leads to slotGotoListpage().
    remoteRouter->resetIdle();
}

// The menu key held for a second opens the browser at the current song's
// folder; the key's release is then swallowed by the reader.
void MainWindow::slotGotoCurrentSongdir()
{
    // Acts on the now-playing page, or in settings while current_menu is 0, and only while
    // menu_key_flag is still set. In settings with current_menu at 1, for example, the hold is
    // ignored.
    const bool player = current_page == PageNowPlaying;
    const bool settingsList = current_page == PageSettings && current_menu == 0;
    if (!(player || settingsList) || !menu_key_flag)
        return;
    // Set only after the checks, so an ignored hold leaves the flag untouched and the key's
    // release keeps its usual effect.
    RemoteFocus::setMenuKeyHoldActed(true);
    const QString uri = currentSongUri();
    // Drops the last path part: "Music/Album/01.flac" gives "Music/Album". A URI without a slash,
    // or an empty one, gives an empty string, and the browser then opens at "Music".
    QString folder = uri.section(QLatin1Char('/'), 0, -2);
    if (folder.isEmpty())
        folder = QStringLiteral("Music");
    openBrowserAt(folder);
    // Clears the play-mode and song-list focus on the now-playing page, also when the hold began
    // in the settings list.
    playUI->playModeFocusOff();
    playUI->setSongListFocus(false);
}
