#include "frontpanel/remoterouter.h"

#include "common/audiooutputs.h"
#include "common/clabel.h"
#include "common/globals.h"
#include "common/newpushbutton.h"
#include "common/panelprotocol.h"
#include "common/remotefocus.h"
#include "frontpanel/remotepage.h"
#include "frontpanel/remoter.h"
#include "screens/cplayui.h"

#include <QLabel>
#include <QThread>

namespace {
// Key holds and repeats.
const int kHoldMs = 1000;
const int kIdleMs = 60000;
const int kVolumeRepeatMs = 300;

// Steps of the hardware volume: coarse below these, one at a time above.
const int kHwCoarseUpMax = 111;   // up to here a step up adds 4
const int kHwCoarseDownMax = 112; // up to here a step down takes 4
const int kHwCoarseStep = 4;

QString labelFocusStyle()
{
    const QString blanks(69, QLatin1Char(' '));
    return QStringLiteral("QLabel{border:-2px;background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,") +
           blanks + QStringLiteral("stop: 0 #E1E1E1, stop: 0.4 #DDDDDD,") + blanks +
           QStringLiteral("stop: 0.5 #D8D8D8, stop: 1.0 #D3D3D3);}");
}

const char kLabelNormalStyle[] = "QLabel{border:-2px;background: transparent;}";

void showIcon(NewPushButton* button, const QIcon* icon)
{
    if (button && icon)
        button->setIcon(*icon);
}

// The picture a menu-bar button shows under the highlight. The browser's
// player button keeps it as its focus-off picture; the transport buttons
// have none and show their pressed picture.
const QIcon* menubarFocusIcon(const NewPushButton* button)
{
    if (button->focusIcon)
        return button->focusIcon;
    if (button->focusOffIcon)
        return button->focusOffIcon;
    return button->onIcon;
}

bool hasFocusPicture(const NewPushButton* button)
{
    return button->focusIcon || button->focusOffIcon;
}

bool isMenubarButton(const QObject* entry)
{
    return entry->objectName().contains(QLatin1String("btn"));
}
} // namespace

RemoteRouter::RemoteRouter(int fd, QObject* parent) : QObject(parent), portFd(fd)
{
    createTimers();
}

RemoteRouter::~RemoteRouter()
{
    stop();
}

void RemoteRouter::addPage(FocusPage page, RemotePage* handler)
{
    pages.insert(page, handler);
}

void RemoteRouter::addDialogHandler(RemotePage* handler)
{
    dialogHandlers.append(handler);
}

void RemoteRouter::setMenubar(const QList<QObject*>& entries)
{
    menubar = entries;
}

void RemoteRouter::setUsbHoldTimer(QTimer* timer)
{
    usbHoldTimer = timer;
}

void RemoteRouter::start()
{
    remoter = new Remoter(portFd, &menubar, nullptr);
    focus = 0;
    RemoteFocus::setPage(PageNowPlaying);
    RemoteFocus::setMenu(NowPlayingQueue);
    connectReader();
    for (RemotePage* page : qAsConst(pages))
        page->connectReader(remoter);
    for (RemotePage* handler : qAsConst(dialogHandlers))
        handler->connectReader(remoter);
    idleTimer->start();
    remoter->start(QThread::InheritPriority);
}

// The box never ends the reader; a window that is destroyed (in a test) ends
// it before the focus list the reader walks goes away.
void RemoteRouter::stop()
{
    if (!remoter)
        return;
    remoter->disconnect();
    delete remoter; // ends the thread first
    remoter = nullptr;
}

void RemoteRouter::connectReader()
{
    // Panel lines and the keys that act on every page.
    connect(remoter, &Remoter::sigSetWatchdog, this, &RemoteRouter::resetIdle);
    connect(remoter, &Remoter::sigShowAudio, this, &RemoteRouter::sigOutputChosen, Qt::QueuedConnection);
    connect(remoter, &Remoter::sigRemoterSetvol, this, &RemoteRouter::panelVolume, Qt::QueuedConnection);
    connect(remoter, &Remoter::sigRemoterButton_PLAY_PAUSE, this, &RemoteRouter::playPauseKey);
    connect(remoter, &Remoter::sigSendMenu_key, this, &RemoteRouter::menuKeyPressed);

    // Focus areas and the menu bar.
    connect(remoter, &Remoter::sigRemoterSetSelectmenubar, this, &RemoteRouter::enterArea);
    connect(remoter, &Remoter::sigRemoterSetSelectmenubutton, this, &RemoteRouter::selectMenubarEntry);
    connect(remoter, &Remoter::sigRemoterButton_OK_PRESSED, this, &RemoteRouter::menubarOkPressed);
    connect(remoter, &Remoter::sigRemoterButton_UP, this, &RemoteRouter::menubarUp);
}

void RemoteRouter::createTimers()
{
    playPauseTimer = new QTimer(this);
    playPauseTimer->setObjectName(QStringLiteral("playPauseTimer"));
    playPauseTimer->setSingleShot(true);
    playPauseTimer->setInterval(kHoldMs);
    connect(playPauseTimer, &QTimer::timeout, this, &RemoteRouter::sigPlayPauseHeld);

    idleTimer = new QTimer(this);
    idleTimer->setObjectName(QStringLiteral("idleTimer"));
    idleTimer->setInterval(kIdleMs);
    connect(idleTimer, &QTimer::timeout, this, &RemoteRouter::sigIdle);

    menuHoldTimer = new QTimer(this);
    menuHoldTimer->setObjectName(QStringLiteral("menuHoldTimer"));
    menuHoldTimer->setSingleShot(true);
    menuHoldTimer->setInterval(kHoldMs);
    connect(menuHoldTimer, &QTimer::timeout, this, &RemoteRouter::sigMenuHeld);

    volumeRepeatTimer.setInterval(kVolumeRepeatMs);
    connect(&volumeRepeatTimer, &QTimer::timeout, this, [this] {
        if (volumeDirection < 0)
            volumeDown();
        else if (volumeDirection > 0)
            volumeUp();
    });
}

// ------------------------------------------------------------ focus areas

void RemoteRouter::enterArea(int area)
{
    if (RemotePage* page = pages.value(current_page))
        page->enterArea(area);
}

// The menu key or an arrow past the last row: the next focus area of the
// page, after lastArea the first.
void RemoteRouter::nextArea(int lastArea)
{
    const int next = current_menu + 1;
    RemoteFocus::setMenu(next > lastArea ? 0 : next);
    enterArea(current_menu);
}

// -------------------------------------------------------------- menu bar

void RemoteRouter::showMenubarFocus(int index)
{
    if (index < 0 || index >= menubar.size())
        return;
    QObject* entry = menubar.at(index);
    if (isMenubarButton(entry)) {
        if (auto* button = qobject_cast<NewPushButton*>(entry))
            showIcon(button, menubarFocusIcon(button));
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(entry))
        label->setStyleSheet(labelFocusStyle());
}

void RemoteRouter::cancelMenubarFocus(int index)
{
    if (index < 0 || index >= menubar.size())
        return;
    QObject* entry = menubar.at(index);
    if (!isMenubarButton(entry)) {
        if (auto* label = qobject_cast<QLabel*>(entry))
            label->setStyleSheet(QLatin1String(kLabelNormalStyle));
        return;
    }
    auto* button = qobject_cast<NewPushButton*>(entry);
    if (!button)
        return;
    // The normal picture: the on picture of the menu-bar buttons, the off
    // picture of the transport buttons, whose on picture is the pressed one.
    const QIcon* icon = hasFocusPicture(button) ? button->onIcon : button->offIcon;
    if (index == CPlayUI::MenubarPlayList && !button->getflag())
        icon = button->offIcon;
    showIcon(button, icon);
}

void RemoteRouter::selectMenubarEntry(int index)
{
    if (index < 0 || index >= menubar.size())
        return;
    cancelMenubarFocus(focus);
    showMenubarFocus(index);
    focus = index;
}

void RemoteRouter::menubarOkPressed(int index)
{
    if (index < 0 || index >= menubar.size())
        return;
    QObject* entry = menubar.at(index);
    if (!isMenubarButton(entry)) {
        auto* label = qobject_cast<CLabel*>(entry);
        if (!label)
            return;
        label->slot_emitclick();
        if (index == CPlayUI::MenubarWireless || index == CPlayUI::MenubarWireline)
            return;
        // The clicked mode label hides and the next mode's label shows.
        for (int mode = CPlayUI::MenubarRepeatSingle; mode <= CPlayUI::MenubarRepeat; ++mode) {
            auto* widget = qobject_cast<QWidget*>(menubar.at(mode));
            if (widget && widget->isVisible()) {
                RemoteFocus::setMenuBarEntry(mode);
                selectMenubarEntry(mode);
                return;
            }
        }
        return;
    }
    auto* button = qobject_cast<NewPushButton*>(entry);
    if (!button)
        return;
    button->slot_emitclick();
    if (index == CPlayUI::MenubarPlayer) {
        RemoteFocus::setMenuBarEntry(CPlayUI::MenubarDisk);
        selectMenubarEntry(CPlayUI::MenubarDisk);
    }
}

void RemoteRouter::menubarUp(int index, bool pressed)
{
    if (pressed) {
        if (index == CPlayUI::MenubarUsb) {
            if (usbHoldTimer && !usbHoldTimer->isActive())
                usbHoldTimer->start();
            return;
        }
        leaveMenubar();
        return;
    }
    if (!usbHoldTimer || !usbHoldTimer->isActive())
        return;
    usbHoldTimer->stop();
    leaveMenubar();
}

// From the menu bar to the grid (browser) or the queue table (now playing).
// The browser's grid takes the highlight off the menu bar itself; the
// now-playing page's queue does not, so it is taken off here.
void RemoteRouter::leaveMenubar()
{
    const int next = current_menu + 1;
    RemoteFocus::setMenu(next > BrowserMenuBar ? 0 : next);
    if (current_page == PageNowPlaying)
        cancelMenubarFocus(focus);
    enterArea(current_menu);
}

// ---------------------------------------------------- play/pause and volume

void RemoteRouter::playPauseKey(bool pressed)
{
    if (pressed) {
        if (!playPauseTimer->isActive())
            playPauseTimer->start();
        return;
    }
    if (!playPauseTimer->isActive())
        return; // the hold has acted
    playPauseTimer->stop();
    emit sigPlayPauseShort();
}

void RemoteRouter::panelVolume(int vol)
{
    const bool main = isMainOutput(getCurAudio());
    if (!PanelProtocol::volumeFits(vol, main))
        return;
    if (main) {
        ghw_vol = vol;
        emit sigShowHardwareVolume(vol);
        return;
    }
    gsoft_vol = vol;
    emit sigSoftVol(vol);
}

void RemoteRouter::volumeUp()
{
    if (isMainOutput(getCurAudio())) {
        const int hw = ghw_vol;
        if (hw < kHwVolumeTop)
            emit sigSetVol(hw <= kHwCoarseUpMax ? hw + kHwCoarseStep : hw + 1);
        return;
    }
    const int soft = gsoft_vol;
    if (soft < kSoftVolumeTop)
        emit sigSetVol(soft + 1);
}

void RemoteRouter::volumeDown()
{
    if (isMainOutput(getCurAudio())) {
        const int hw = ghw_vol;
        if (hw > 0)
            emit sigSetVol(qMax(0, hw <= kHwCoarseDownMax ? hw - kHwCoarseStep : hw - 1));
        return;
    }
    const int soft = gsoft_vol;
    if (soft > 0)
        emit sigSetVol(soft - 1);
}

// One step source at a time: a press after a lost release replaces the
// running repeat instead of adding a second one beside it.
void RemoteRouter::startVolumeRepeat(int direction)
{
    volumeDirection = direction;
    if (direction < 0)
        volumeDown();
    else
        volumeUp();
    volumeRepeatTimer.start();
}

void RemoteRouter::stopVolumeRepeat()
{
    volumeRepeatTimer.stop();
    volumeDirection = 0;
}

void RemoteRouter::menuKeyPressed()
{
    menuHoldTimer->start();
}

void RemoteRouter::resetIdle()
{
    if (idleTimer)
        idleTimer->start();
}
