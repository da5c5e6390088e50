#include "frontpanel/remoter.h"

#include "common/audiooutputs.h"
#include "common/ccommon.h"
#include "common/focuscodes.h"
#include "common/frontpanelport.h"
#include "common/globals.h"
#include "common/newpushbutton.h"
#include "common/panelprotocol.h"
#include "common/remotefocus.h"

#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using Panel = PanelProtocol;

namespace {

// The reader waits for bytes in slices this long, so that a stop request is
// seen soon.
const int kReadSliceMs = 100;
// After a read that brought no byte (the panel's end closed) or failed, the
// reader waits this long before it reads again, instead of spinning.
const int kQuietAfterEmptyReadMs = 200;
// Bytes taken from the port per read.
const int kReadChunk = 256;

const char* const kShutdownCommand = "shutdown -h now";

constexpr unsigned bit(int code)
{
    return 1u << code;
}

// Which codes each focus area takes.
constexpr unsigned kArrowKeys =
    bit(RemoteUpPressed) | bit(RemoteDownPressed) | bit(RemoteLeftPressed) | bit(RemoteRightPressed);
constexpr unsigned kPopupKeys = kArrowKeys | bit(RemoteOkPressed) | bit(RemoteMenuReleased);
constexpr unsigned kSettingsKeys = kPopupKeys | bit(RemoteOkReleased);
constexpr unsigned kQueueKeys = kArrowKeys | bit(RemoteOkPressed) | bit(RemoteLeftReleased) |
                                bit(RemoteRightReleased) | bit(RemoteUpReleased) | bit(RemoteDownReleased);
constexpr unsigned kFolderGridKeys = kArrowKeys | bit(RemoteUpReleased);
constexpr unsigned kEjectQuestionKeys =
    bit(RemoteLeftPressed) | bit(RemoteRightPressed) | bit(RemoteOkPressed);
constexpr unsigned kPlayModeKeys =
    bit(RemoteLeftPressed) | bit(RemoteRightPressed) | bit(RemoteOkPressed) | bit(RemoteOkReleased);

// The now-playing page's pop-ups and dialogs, one focus area each from NowPlayingFirstPopup on.
void (Remoter::*const kPopupSignals[])(int) = {
    &Remoter::sigRemoterWireless_button,         &Remoter::sigRemoterWireline_button,
    &Remoter::sigRemoterWireless_list_button,    &Remoter::sigRemoterWireless_wifi_pwd_button,
    &Remoter::sigRemoterWireless_wifi_AP_button, &Remoter::sigRemoterWireless_main_button,
};
const int kPopupCount = int(sizeof kPopupSignals / sizeof kPopupSignals[0]);

} // namespace

Remoter::Remoter(int fd, QList<QObject*>* list, QObject* parent) : QThread(parent), fd(fd), buttons(list)
{
    if (this->fd >= 0)
        return;
    this->fd = open_port(kFrontPanelDevice);
    ownsFd = this->fd >= 0;
}

Remoter::~Remoter()
{
    stop();
    if (ownsFd)
        ::close(fd);
}

int Remoter::open_port(const char* path)
{
    const int port = openFrontPanelPort(path);
    if (port >= 0)
        setupFrontPanelLine(port);
    return port;
}

void Remoter::stop()
{
    requestInterruption();
    wait();
}

void Remoter::run()
{
    QMetaObject::invokeMethod(
        this, [] { RemoteFocus::setMenuBarEntry(0); }, Qt::QueuedConnection);
    if (fd >= 0)
        tcflush(fd, TCIFLUSH);
    char chunk[kReadChunk];
    while (!isInterruptionRequested()) {
        if (!waitReadable())
            continue;
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count > 0) {
            failing = false;
            takeBytes(chunk, int(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            readFailed();
        pause(kQuietAfterEmptyReadMs);
    }
}

// True when a read will not block; false after a quiet slice.
bool Remoter::waitReadable()
{
    if (fd < 0) {
        pause(kReadSliceMs);
        return false;
    }
    struct pollfd port = {fd, POLLIN, 0};
    return ::poll(&port, 1, kReadSliceMs) > 0;
}

void Remoter::pause(int ms)
{
    for (int left = ms; left > 0 && !isInterruptionRequested(); left -= kReadSliceMs)
        msleep(qMin(left, kReadSliceMs));
}

// A line ends at a line feed; a NUL ends its text; a line too long for the
// buffer is dropped whole.
void Remoter::takeBytes(const char* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        const char byte = bytes[i];
        if (byte == '\n') {
            endLine();
        } else if (lineEnded || lineTooLong) {
            continue;
        } else if (byte == '\0') {
            lineEnded = true;
        } else if (lineLength >= kLineBufferSize - 1) {
            lineTooLong = true;
        } else {
            lineBuffer[lineLength++] = byte;
        }
    }
}

void Remoter::endLine()
{
    const bool whole = !lineTooLong;
    const QString line = whole ? QString::fromLatin1(lineBuffer, lineLength) : QString();
    QMetaObject::invokeMethod(
        this, [this, line, whole] { takeLine(line, whole); }, Qt::QueuedConnection);
    lineLength = 0;
    lineEnded = false;
    lineTooLong = false;
}

// A failed read drops the line read so far and counts as an empty line;
// a port that keeps failing is reported once.
void Remoter::readFailed()
{
    lineLength = 0;
    lineEnded = false;
    lineTooLong = false;
    if (failing)
        return;
    failing = true;
    puts("Server Recieve Data Failed!");
    fflush(stdout);
    QMetaObject::invokeMethod(
        this, [this] { emit sigSetWatchdog(); }, Qt::QueuedConnection);
}

// In the GUI thread, in the order read: a line too long counts only for the
// watchdog.
void Remoter::takeLine(const QString& line, bool whole)
{
    emit sigSetWatchdog();
    if (whole)
        process_cmd(line);
}

void Remoter::process_cmd(QString line)
{
    const Panel::Line parsed = Panel::parse(line);
    switch (parsed.kind) {
    case Panel::PowerDown:
        CCommon::sysCmd(QString::fromLatin1(kShutdownCommand));
        return;
    case Panel::Output:
        emit sigShowAudio(QString::fromLatin1(kOutputsInPanelOrder[parsed.value]));
        return;
    case Panel::Volume:
        if (Panel::volumeFits(parsed.value, isMainOutput(getCurAudio())))
            emit sigRemoterSetvol(parsed.value);
        return;
    case Panel::PlayPause:
        emit sigRemoterButton_PLAY_PAUSE(parsed.pressed);
        return;
    case Panel::MenuPressed:
        RemoteFocus::setMenuKeyHeld(true);
        emit sigSendMenu_key();
        return;
    default:
        break;
    }
    routeKey(parsed.kind == Panel::Key ? parsed.value : -1);
}

// A key (or -1 for a line that is none) to the page that has the focus.
void Remoter::routeKey(int code)
{
    if (code == RemoteMenuReleased) {
        if (menu_key) {
            RemoteFocus::setMenuKeyHoldActed(false);
            return;
        }
        RemoteFocus::setMenuKeyHeld(false);
    }
    switch (current_page) {
    case PageBrowser:
        main_page(code);
        break;
    case PageNowPlaying:
        list_cmd(code);
        break;
    case PageSettings:
        set_page(code);
        break;
    case PageKeyboard:
        keyborad_page(code);
        break;
    default:
        break;
    }
}

bool Remoter::emitCode(void (Remoter::*signal)(int), int code, unsigned codes)
{
    if (code < 0 || !(codes & bit(code)))
        return false;
    (this->*signal)(code);
    return true;
}

// Library browser.
void Remoter::main_page(int code)
{
    const int menu = current_menu;
    if (menu == BrowserEjectMenu) {
        emitCode(&Remoter::sigRemoterRight_button, code, kPopupKeys);
    } else if (menu == BrowserEjectQuestion) {
        emitCode(&Remoter::sigRemoterMainDialo_button, code, kEjectQuestionKeys);
    } else if (code == RemoteMenuReleased) {
        RemoteFocus::setListDirection(0);
        RemoteFocus::setMenu(menu < BrowserMenuBar ? menu + 1 : BrowserGrid);
        emit sigRemoterSetSelectmenubar(current_menu);
    } else {
        main_menu_cmd(menu, code);
    }
}

void Remoter::main_menu_cmd(int menu, int code)
{
    if (menu == BrowserMenuBar) {
        handle_menubar(code);
    } else if (menu != BrowserGrid) {
        return;
    } else if (code == RemoteOkPressed) {
        emit sigRemoterPlay_OK_PRESSED();
    } else if (code == RemoteOkReleased) {
        emit sigRemoterPlay_OK_RELEASED();
    } else {
        emitCode(&Remoter::sigRemoterPlayDirectory_button, code, kFolderGridKeys);
    }
}

// Now-playing page.
void Remoter::list_cmd(int code)
{
    const int menu = current_menu;
    const bool cycles = menu == NowPlayingQueue || menu == NowPlayingSongList ||
                        menu == NowPlayingPlayModes || menu == NowPlayingMenuBar;
    if (cycles && code == RemoteMenuReleased) {
        RemoteFocus::setMenu(menu < NowPlayingPlayModes ? menu + 1 : NowPlayingQueue);
        emit sigRemoterSetSelectmenubar(current_menu);
        return;
    }
    list_menu_cmd(menu, code);
}

void Remoter::list_menu_cmd(int menu, int code)
{
    switch (menu) {
    case NowPlayingQueue:
        emitCode(&Remoter::sigRemoterPlayList_button, code, kQueueKeys);
        return;
    case NowPlayingSongList:
        emitCode(&Remoter::sigRemoterShowSonglist, code, bit(RemoteOkPressed));
        return;
    case NowPlayingPlayModes:
        emitCode(&Remoter::sigRemoterPlayMode, code, kPlayModeKeys);
        return;
    case NowPlayingMenuBar:
        handle_menubar(code);
        return;
    default:
        break;
    }
    const int popup = menu - NowPlayingFirstPopup;
    if (popup >= 0 && popup < kPopupCount)
        emitCode(kPopupSignals[popup], code, kPopupKeys);
}

void Remoter::set_page(int code)
{
    emitCode(&Remoter::sigRemoterSetpage_menu, code, kSettingsKeys);
}

void Remoter::keyborad_page(int code)
{
    emitCode(&Remoter::sigRemoter_keyborad_button, code, kPopupKeys);
}

void Remoter::handle_menubar(int code)
{
    if (code == RemoteLeftPressed)
        walk(-1);
    else if (code == RemoteRightPressed)
        walk(1);
    else if (code == RemoteOkPressed)
        emit sigRemoterButton_OK_PRESSED(index_button);
    else if (code == RemoteOkReleased)
        emit sigRemoterButton_OK_RELEASED(index_button);
    else if (code == RemoteUpPressed || code == RemoteUpReleased)
        emit sigRemoterButton_UP(index_button, code == RemoteUpPressed);
}

// Steps over the focus list with wrap-around to the next entry that can
// take the focus; after one full pass without one, nothing changes.
void Remoter::walk(int step)
{
    if (isInterruptionRequested() || !buttons || buttons->isEmpty())
        return;
    const int count = buttons->size();
    int index = qBound(0, int(index_button), count - 1);
    for (int tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (entryTakesFocus(index)) {
            RemoteFocus::setMenuBarEntry(index);
            emit sigRemoterSetSelectmenubutton(index);
            return;
        }
    }
}

// A visible widget; the queue button only while its flag is set.
bool Remoter::entryTakesFocus(int index) const
{
    const auto* widget = qobject_cast<const QWidget*>(buttons->at(index));
    if (!widget || !widget->isVisible())
        return false;
    if (!widget->objectName().contains(QLatin1String("btnPlayList")))
        return true;
    const auto* button = qobject_cast<const NewPushButton*>(widget);
    return button && button->getflag();
}
