#include "frontpanel/remoter.h"

#include "common/audiooutputs.h"
#include "common/ccommon.h"
#include "common/focuscodes.h"
#include "common/frontpanelport.h"
#include "common/globals.h"
#include "common/newpushbutton.h"

#include <QCoreApplication>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The reader waits for bytes in slices this long, so that a stop request is
// seen soon.
const int kReadSliceMs = 100;
// After a read that brought no byte (the panel's end closed) or failed, the
// reader waits this long before it reads again, instead of spinning.
const int kQuietAfterEmptyReadMs = 200;
// stop() serves a pending menu-bar walk between waits this long.
const unsigned long kStopSliceMs = 20;
// Bytes taken from the port per read.
const int kReadChunk = 256;

const char* const kShutdownCommand = "shutdown -h now";

const char* const kPowerLine = "pwrDown()";
const char* const kPlayPausePressed = "ir_down(94)";
const char* const kPlayPauseReleased = "ir_up(94)";
const char* const kMenuPressed = "ir_down(77)";
const char* const kMenuReleased = "ir_up(77)";
const char* const kOkPressed = "ir_down(92)";
const char* const kOkReleased = "ir_up(92)";
const char* const kLeftPressed = "ir_down(9)";
const char* const kRightPressed = "ir_down(6)";
const char* const kUpPressed = "ir_down(10)";
const char* const kUpReleased = "ir_up(10)";

const struct
{
    const char* line;
    const char* output;
} kOutputLines[] = {{"output(0)", kOutputsInPanelOrder[0]},
                    {"output(1)", kOutputsInPanelOrder[1]},
                    {"output(2)", kOutputsInPanelOrder[2]},
                    {"output(3)", kOutputsInPanelOrder[3]}};

const struct
{
    const char* line;
    int code;
} kKeyLines[] = {
    {"ir_down(10)", RemoteUpPressed},   {"ir_down(12)", RemoteDownPressed}, {"ir_down(9)", RemoteLeftPressed},
    {"ir_down(6)", RemoteRightPressed}, {"ir_down(92)", RemoteOkPressed},   {"ir_up(92)", RemoteOkReleased},
    {"ir_up(77)", RemoteMenuReleased},  {"ir_up(9)", RemoteLeftReleased},   {"ir_up(6)", RemoteRightReleased},
    {"ir_up(10)", RemoteUpReleased},    {"ir_up(12)", RemoteDownReleased},
};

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

int remoteButtonOf(const QString& line)
{
    for (const auto& key : kKeyLines) {
        if (line == QLatin1String(key.line))
            return key.code;
    }
    return -1;
}

bool is(const QString& line, const char* text)
{
    return line == QLatin1String(text);
}

// The panel's volume, read as the text after the last opening parenthesis
// up to the first closing one; -1 when that is no number.
int panelVolume(const QString& line)
{
    QString value = line.mid(line.lastIndexOf(QLatin1Char('(')) + 1);
    const int close = value.indexOf(QLatin1Char(')'));
    if (close >= 0)
        value.truncate(close);
    bool ok = false;
    const int volume = value.toInt(&ok, 10);
    return ok ? volume : -1;
}

// A volume the output can take: 0..255 for the main output, 0..100 for
// the others. A value outside (or no number at all) is no volume the panel
// can mean, and changes nothing.
bool fitsOutput(int volume)
{
    return volume >= 0 && volume <= (isMainOutput(getCurAudio()) ? kPanelHwVolumeTop : kSoftVolumeTop);
}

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
    const bool owner = QThread::currentThread() == thread();
    while (!wait(kStopSliceMs)) {
        if (owner)
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void Remoter::run()
{
    index_button = 0;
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
    emit sigSetWatchdog();
    if (!lineTooLong)
        process_cmd(QString::fromLatin1(lineBuffer, lineLength));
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
    emit sigSetWatchdog();
}

void Remoter::process_cmd(QString line)
{
    if (is(line, kPowerLine)) {
        CCommon::sysCmd(QString::fromLatin1(kShutdownCommand));
        return;
    }
    for (const auto& output : kOutputLines) {
        if (is(line, output.line)) {
            emit sigShowAudio(QString::fromLatin1(output.output));
            return;
        }
    }
    if (line.contains(QLatin1String("vol"))) {
        handle_volume(line);
        return;
    }
    if (is(line, kPlayPausePressed) || is(line, kPlayPauseReleased)) {
        emit sigRemoterButton_PLAY_PAUSE(is(line, kPlayPausePressed));
        return;
    }
    if (is(line, kMenuPressed)) {
        menu_key_flag = true;
        emit sigSendMenu_key();
        return;
    }
    if (is(line, kMenuReleased)) {
        if (menu_key) {
            menu_key = false;
            return;
        }
        menu_key_flag = false;
    }
    switch (current_page) {
    case PageBrowser:
        main_page(line);
        break;
    case PageNowPlaying:
        list_cmd(line);
        break;
    case PageSettings:
        set_page(line);
        break;
    case PageKeyboard:
        keyborad_page(line);
        break;
    default:
        break;
    }
}

void Remoter::handle_volume(const QString& line)
{
    const int volume = panelVolume(line);
    if (fitsOutput(volume))
        emit sigRemoterSetvol(volume);
}

bool Remoter::emitCode(void (Remoter::*signal)(int), const QString& line, unsigned codes)
{
    const int code = remoteButtonOf(line);
    if (code < 0 || !(codes & bit(code)))
        return false;
    (this->*signal)(code);
    return true;
}

// Library browser.
void Remoter::main_page(QString line)
{
    const int menu = current_menu;
    if (menu == BrowserEjectMenu) {
        emitCode(&Remoter::sigRemoterRight_button, line, kPopupKeys);
    } else if (menu == BrowserEjectQuestion) {
        emitCode(&Remoter::sigRemoterMainDialo_button, line, kEjectQuestionKeys);
    } else if (is(line, kMenuReleased)) {
        list_direction = 0;
        current_menu = menu < BrowserMenuBar ? menu + 1 : BrowserGrid;
        emit sigRemoterSetSelectmenubar(current_menu);
    } else {
        main_menu_cmd(menu, line);
    }
}

void Remoter::main_menu_cmd(int menu, QString line)
{
    if (menu == BrowserMenuBar) {
        handle_menubar(line);
    } else if (menu != BrowserGrid) {
        return;
    } else if (is(line, kOkPressed)) {
        emit sigRemoterPlay_OK_PRESSED();
    } else if (is(line, kOkReleased)) {
        emit sigRemoterPlay_OK_RELEASED();
    } else {
        emitCode(&Remoter::sigRemoterPlayDirectory_button, line, kFolderGridKeys);
    }
}

// Now-playing page.
void Remoter::list_cmd(QString line)
{
    const int menu = current_menu;
    const bool cycles = menu == NowPlayingQueue || menu == NowPlayingSongList ||
                        menu == NowPlayingPlayModes || menu == NowPlayingMenuBar;
    if (cycles && is(line, kMenuReleased)) {
        current_menu = menu < NowPlayingPlayModes ? menu + 1 : NowPlayingQueue;
        emit sigRemoterSetSelectmenubar(current_menu);
        return;
    }
    list_menu_cmd(menu, line);
}

void Remoter::list_menu_cmd(int menu, QString line)
{
    switch (menu) {
    case NowPlayingQueue:
        emitCode(&Remoter::sigRemoterPlayList_button, line, kQueueKeys);
        return;
    case NowPlayingSongList:
        emitCode(&Remoter::sigRemoterShowSonglist, line, bit(RemoteOkPressed));
        return;
    case NowPlayingPlayModes:
        emitCode(&Remoter::sigRemoterPlayMode, line, kPlayModeKeys);
        return;
    case NowPlayingMenuBar:
        handle_menubar(line);
        return;
    default:
        break;
    }
    const int popup = menu - NowPlayingFirstPopup;
    if (popup >= 0 && popup < kPopupCount)
        emitCode(kPopupSignals[popup], line, kPopupKeys);
}

void Remoter::set_page(QString line)
{
    emitCode(&Remoter::sigRemoterSetpage_menu, line, kSettingsKeys);
}

void Remoter::keyborad_page(QString line)
{
    emitCode(&Remoter::sigRemoter_keyborad_button, line, kPopupKeys);
}

void Remoter::handle_menubar(QString line)
{
    if (is(line, kLeftPressed))
        walk(-1);
    else if (is(line, kRightPressed))
        walk(1);
    else if (is(line, kOkPressed))
        emit sigRemoterButton_OK_PRESSED(index_button);
    else if (is(line, kOkReleased))
        emit sigRemoterButton_OK_RELEASED(index_button);
    else if (is(line, kUpPressed) || is(line, kUpReleased))
        emit sigRemoterButton_UP(index_button, is(line, kUpPressed));
}

// The walk reads widget state, so it runs in the widgets' thread; the
// reader waits for it, which keeps index_button and the signals in order.
void Remoter::walk(int step)
{
    if (QThread::currentThread() == thread()) {
        walkMenubar(step);
        return;
    }
    if (isInterruptionRequested())
        return;
    QMetaObject::invokeMethod(this, "walkMenubar", Qt::BlockingQueuedConnection, Q_ARG(int, step));
}

// Steps over the focus list with wrap-around to the next entry that can
// take the focus; after one full pass without one, nothing changes.
void Remoter::walkMenubar(int step)
{
    if (isInterruptionRequested() || !buttons || buttons->isEmpty())
        return;
    const int count = buttons->size();
    int index = qBound(0, int(index_button), count - 1);
    for (int tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (entryTakesFocus(index)) {
            index_button = index;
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
