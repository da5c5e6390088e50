/*
 * Feeds text lines into one end of a pty pair and checks which signals a Remoter on the other end
 * emits for them. A Recorder turns the emissions into strings such as "sigRemoterSetvol(85)", so a
 * test compares plain string lists. The usual path is makeReader(), startReader(), setting the
 * global page and focus area, then send() or drain(), which use further lines to tell when the
 * input has been handled. The page, area and menu-key globals are shared between the test and the
 * reader, so they are reset before each test. Other tests cover a dead or absent port, a busy GUI
 * thread, stopping, and the shutdown command.
 */
#include "common/globals.h"
#include "common/newpushbutton.h"
#include "common/remotefocus.h"
#include "frontpanel/remoter.h"
#include "panelpty.h"
#include "queuedspy.h"
#include "sandbox.h"

#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const int kSignalWaitMs = 5000;
const int kStartProbeMs = 20;
// 250 probes of 20 ms give the reader about 5 s to start, the same as kSignalWaitMs.
const int kStartProbes = 250;
// CPU share of the reader's thread allowed while the panel is dead: a
// reader that spins takes a whole core.
const int kCpuWindowMs = 1000;
// Over the 1000 ms window this allows about 20 ms of CPU time.
const double kMaxCpuShare = 0.02;

// Both conditions are needed before a test may trigger the real shutdown path; without them
// powerKeyRunsShutdown() skips itself.
bool inBoxSandbox()
{
    return geteuid() == 0 && sandbox::isInBox();
}

double cpuSeconds(clockid_t clock)
{
    timespec now = {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The CPU time of every thread of the process but the test's own (called
// from it): the reader's. The test's event loop is left out, so that other
// tests on the same cores (cold caches, late wake-ups) cannot push it over.
double readerCpuSeconds()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// Every signal of the reader, recorded in the test's thread as
// "name(arg,arg)"; the watchdog apart.
class Recorder
{
public:
    // Connecting here, before the reader is started, means that no emission can be missed. The
    // watchdog has its own spy so that take() does not list it and send() can count it.
    explicit Recorder(Remoter* remoter) : reader(remoter), watchdog(remoter, &Remoter::sigSetWatchdog)
    {
        add("sigShowAudio", &Remoter::sigShowAudio);
        add("sigRemoterSetvol", &Remoter::sigRemoterSetvol);
        add("sigRemoterButton_PLAY_PAUSE", &Remoter::sigRemoterButton_PLAY_PAUSE);
        add("sigSendMenu_key", &Remoter::sigSendMenu_key);
        add("sigRemoterSetSelectmenubar", &Remoter::sigRemoterSetSelectmenubar);
        add("sigRemoterSetSelectmenubutton", &Remoter::sigRemoterSetSelectmenubutton);
        add("sigRemoterButton_OK_PRESSED", &Remoter::sigRemoterButton_OK_PRESSED);
        add("sigRemoterButton_OK_RELEASED", &Remoter::sigRemoterButton_OK_RELEASED);
        add("sigRemoterButton_UP", &Remoter::sigRemoterButton_UP);
        add("sigRemoterPlayList_button", &Remoter::sigRemoterPlayList_button);
        add("sigRemoterShowSonglist", &Remoter::sigRemoterShowSonglist);
        add("sigRemoterPlayMode", &Remoter::sigRemoterPlayMode);
        add("sigRemoterPlayDirectory_button", &Remoter::sigRemoterPlayDirectory_button);
        add("sigRemoterPlay_OK_PRESSED", &Remoter::sigRemoterPlay_OK_PRESSED);
        add("sigRemoterPlay_OK_RELEASED", &Remoter::sigRemoterPlay_OK_RELEASED);
        add("sigRemoterRight_button", &Remoter::sigRemoterRight_button);
        add("sigRemoterMainDialo_button", &Remoter::sigRemoterMainDialo_button);
        add("sigRemoterSetpage_menu", &Remoter::sigRemoterSetpage_menu);
        add("sigRemoter_keyborad_button", &Remoter::sigRemoter_keyborad_button);
        add("sigRemoterWireless_wifi_pwd_button", &Remoter::sigRemoterWireless_wifi_pwd_button);
        add("sigRemoterWireless_button", &Remoter::sigRemoterWireless_button);
        add("sigRemoterWireline_button", &Remoter::sigRemoterWireline_button);
        add("sigRemoterWireless_list_button", &Remoter::sigRemoterWireless_list_button);
        add("sigRemoterWireless_wifi_AP_button", &Remoter::sigRemoterWireless_wifi_AP_button);
        add("sigRemoterWireless_main_button", &Remoter::sigRemoterWireless_main_button);
    }

    // The emissions recorded since the last call.
    QStringList take()
    {
        // The result is grouped by signal in the order of the add() calls, not by time of
        // emission. Emissions of one signal keep their order, but a test cannot learn from this
        // list which of two different signals came first.
        QStringList taken;
        for (auto& entry : spies) {
            const auto& calls = entry.spy->calls();
            // Each entry remembers how many calls were already handed out, so a second take()
            // returns only what arrived in between and the spies need no clearing.
            for (; entry.seen < calls.size(); ++entry.seen) {
                QStringList args;
                for (const QVariant& arg : calls.at(entry.seen))
                    args << arg.toString();
                // Arguments go through QVariant::toString(): an int 4 and a bool true become
                // "sigRemoterButton_UP(4,true)", and a signal without arguments ends in "()".
                taken << entry.name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
            }
        }
        return taken;
    }

    Remoter* reader;
    // The tests count on one emission per line read, an empty line included; that is what makes it
    // usable as an acknowledgement.
    QueuedSpy watchdog;

private:
    // Args is deduced from the member pointer, so signals with different parameter lists can go
    // through one helper.
    template <typename... Args> void add(const char* name, void (Remoter::*signal)(Args...))
    {
        spies.push_back({QString::fromLatin1(name), std::make_unique<QueuedSpy>(reader, signal), 0});
    }
    struct Entry
    {
        QString name;
        // Held by pointer so that a spy keeps its address when the vector grows and moves its
        // entries.
        std::unique_ptr<QueuedSpy> spy;
        int seen;
    };
    std::vector<Entry> spies;
};

} // namespace

// QtTest runs init() and cleanup() around each test and each data row, so every row of
// decodesLines() gets a fresh pty, and state cannot leak from one row to the next.
class TestRemoter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void decodesLines_data();
    void decodesLines();
    void menuKeyHoldAndRelease();
    void menuBarWalkRunsInGuiThread();
    void discardsInputQueuedBeforeStart();
    void garbageThenValidKeyActs();
    void closedPanelKeepsCpuLow();
    void failingPortKeepsCpuLowAndReportsOnce();
    void missingPortIdlesAndStops();
    void stopsWhileWalkIsPending();
    void readsOnWhileGuiThreadIsBusy();
    void powerKeyRunsShutdown();

private:
    void makeReader(int fd, QList<QObject*>* list = nullptr);
    bool startReader();
    QStringList send(const QByteArray& line);
    QStringList drain();
    double cpuShareOverWindow();
    void resetGlobals();

    std::unique_ptr<PanelPty> panel;
    std::unique_ptr<Remoter> reader;
    std::unique_ptr<Recorder> recorder;
};

void TestRemoter::resetGlobals()
{
    // Page 1 with area 0 is the starting point the tests rely on when they set only current_menu.
    // The "mp" output matters too, because the accepted volume range depends on it.
    current_page = 1;
    current_menu = 0;
    index_button = 0;
    list_direction = 0;
    menu_key_flag = false;
    menu_key = false;
    setCurAudio(QStringLiteral("mp"));
}

void TestRemoter::init()
{
    resetGlobals();
    panel = std::make_unique<PanelPty>();
    QVERIFY(panel->master >= 0);
}

void TestRemoter::cleanup()
{
    QCOMPARE(RemoteFocus::offGuiThreadChanges(), 0);
    // A test that skips itself before makeReader() leaves no reader to stop.
    if (reader)
        reader->stop();
    // The recorder goes first, since it holds a plain pointer to the reader. The panel goes last,
    // because the reader works on its slave descriptor.
    recorder.reset();
    reader.reset();
    panel.reset();
}

// The list is passed by pointer, so the caller's list and its widgets must outlive the running
// reader. Without one there is no menu bar to walk.
void TestRemoter::makeReader(int fd, QList<QObject*>* list)
{
    reader = std::make_unique<Remoter>(fd, list, nullptr);
    recorder = std::make_unique<Recorder>(reader.get());
}

// Starts the reader and waits until it reads: empty lines until one is
// seen (those written before its start-up flush are discarded), then a
// marker line behind all of them.
bool TestRemoter::startReader()
{
    reader->start();
    for (int probe = 0; probe < kStartProbes; ++probe) {
        panel->write("\n");
        if (recorder->watchdog.waitForCount(1, kStartProbeMs))
            return drain().contains(QStringLiteral("sigShowAudio(hdmi)"));
    }
    return false;
}

// Writes one line (no line feed in it) and an empty one behind it; once the second line's
// watchdog is in, every emission of the first one has arrived too.
QStringList TestRemoter::send(const QByteArray& line)
{
    // Drops leftovers of earlier lines, so that the result belongs to this line alone.
    recorder->take();
    const int before = recorder->watchdog.count();
    // Two watchdogs are expected, one for the line and one for the empty line: from a count of 3
    // the wait ends at 5. On a timeout or failed write the returned text matches no expected list,
    // so the caller's comparison fails and shows the cause.
    if (!panel->write(line + "\n\n") || !recorder->watchdog.waitForCount(before + 2, kSignalWaitMs))
        return {QStringLiteral("no watchdog")};
    return recorder->take();
}

// After bulk writes: a marker line whose answer comes after all of them.
QStringList TestRemoter::drain()
{
    // The bulk data must not contain "output(2)" as a line of its own, or the wait would end
    // before the real marker.
    const QString marker = QStringLiteral("sigShowAudio(hdmi)");
    QStringList seen;
    panel->write("output(2)\n");
    QElapsedTimer timer;
    timer.start();
    // Gives up after 20 s and returns what has come so far; callers notice this by the missing
    // marker. Nothing is cleared first, so emissions not yet taken are part of the result.
    while (!seen.contains(marker) && timer.elapsed() < kSignalWaitMs * 4) {
        QTest::qWait(10);
        seen << recorder->take();
    }
    return seen;
}

double TestRemoter::cpuShareOverWindow()
{
    QElapsedTimer wall;
    const double before = readerCpuSeconds();
    wall.start();
    QTest::qWait(kCpuWindowMs);
    // Divides by the time really elapsed, as the wait can overrun: 0.01 s of CPU over 1.25 s gives
    // a share of 0.008.
    return (readerCpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
}

void TestRemoter::decodesLines_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("menuAfter");

    // A negative menuAfter means that the line must leave the focus area alone: "grid up" starts
    // in area 0 and expects 0, while "browser menu 0 to 1" passes 1.
    auto row = [&](const char* name, int page, int menu, const QByteArray& line, const QStringList& expected,
                   int menuAfter = -1, const QString& audio = QStringLiteral("mp")) {
        QTest::newRow(name) << page << menu << audio << line << expected
                            << (menuAfter < 0 ? menu : menuAfter);
    };
    const QStringList none;

    // Panel lines and play/pause, the same on every page.
    row("empty line", 1, 0, "", none);
    row("output 0", 2, 0, "output(0)", {"sigShowAudio(mp)"});
    row("output 1", 0, 1, "output(1)", {"sigShowAudio(spdif)"});
    row("output 2", 3, 0, "output(2)", {"sigShowAudio(hdmi)"});
    row("output 3", 5, 0, "output(3)", {"sigShowAudio(usbxxx)"});
    row("output 4 ignored", 1, 0, "output(4)", none);
    row("play pressed, keyboard", 3, 0, "ir_down(94)", {"sigRemoterButton_PLAY_PAUSE(true)"});
    row("play released, busy", 5, 0, "ir_up(94)", {"sigRemoterButton_PLAY_PAUSE(false)"});
    // Key lines must match to the last character, so a carriage return, a trailing blank or upper
    // case spoils them. A volume line survives the carriage return because its number ends at the
    // ')'.
    row("play with carriage return", 1, 0, "ir_up(94)\r", none);
    // The length is given because a plain C string would stop at the NUL: 11 characters of key
    // text, the NUL and 4 of "junk" make 16.
    row("NUL ends the text", 1, 0, QByteArray("ir_down(94)\0junk", 16),
        {"sigRemoterButton_PLAY_PAUSE(true)"});
    row("trailing blank", 1, 0, "ir_down(9) ", none);
    row("upper case", 1, 0, "IR_DOWN(9)", none);
    row("unknown key number", 1, 0, "ir_down(11)", none);
    row("busy page ignores keys", 5, 0, "ir_down(10)", none);

    // Volume: value after the last '(' up to ')'; outside the output's range
    // (or no number) it is dropped.
    row("volume", 1, 0, "vol(85)", {"sigRemoterSetvol(85)"});
    row("volume with carriage return", 1, 0, "vol(85)\r", {"sigRemoterSetvol(85)"});
    row("volume no number", 1, 0, "volume", {});
    // Taking the first '(' would give 1. The missing ')' does no harm: the number then runs to the
    // end of the line.
    row("volume last parenthesis", 1, 0, "a(1)vol(40", {"sigRemoterSetvol(40)"});
    row("volume negative", 1, 0, "vol(-3)", {});
    row("volume mp above step range", 1, 0, "vol(250)", {"sigRemoterSetvol(250)"});
    row("volume mp step top", 1, 0, "vol(192)", {"sigRemoterSetvol(192)"});
    row("volume mp top", 1, 0, "vol(255)", {"sigRemoterSetvol(255)"});
    // With "mp" 255 passes and 256 is dropped. With "spdif" below, 150 is already too much, so the
    // limit must be looked up for the current output.
    row("volume above mp range", 1, 0, "vol(256)", {});
    row("volume mp zero", 1, 0, "vol(0)", {"sigRemoterSetvol(0)"});
    row("volume above spdif range", 1, 0, "vol(150)", {}, -1, QStringLiteral("spdif"));
    row("volume spdif", 1, 0, "vol(40)", {"sigRemoterSetvol(40)"}, -1, QStringLiteral("spdif"));
    // Larger than a 32-bit int can hold; it must be dropped, not wrapped or clamped into range.
    row("volume overflow", 1, 0, "vol(99999999999)", {});

    // Library browser.
    row("grid up", 0, 0, "ir_down(10)", {"sigRemoterPlayDirectory_button(0)"});
    // The number is a key code shared by the page handlers: 0 up, 1 down, 2 left, 3 right, 4 OK, 5
    // OK released, 6 menu released, and 8 to 11 for left, right, up and down released.
    row("grid right", 0, 0, "ir_down(6)", {"sigRemoterPlayDirectory_button(3)"});
    row("grid up released", 0, 0, "ir_up(10)", {"sigRemoterPlayDirectory_button(10)"});
    // Of the arrow releases, the grid is sent the one for up (10) but not the one for down.
    row("grid down released", 0, 0, "ir_up(12)", none);
    row("grid ok pressed", 0, 0, "ir_down(92)", {"sigRemoterPlay_OK_PRESSED()"});
    row("grid ok released", 0, 0, "ir_up(92)", {"sigRemoterPlay_OK_RELEASED()"});
    row("browser menu 0 to 1", 0, 0, "ir_up(77)", {"sigRemoterSetSelectmenubar(1)"}, 1);
    row("browser menu 1 to 0", 0, 1, "ir_up(77)", {"sigRemoterSetSelectmenubar(0)"}, 0);
    // Area 0 goes to 1, and both 1 and 2 go back to 0. Area 2 takes no arrow keys, but the menu
    // key still leaves it.
    row("browser menu 2 to 0", 0, 2, "ir_up(77)", {"sigRemoterSetSelectmenubar(0)"}, 0);
    row("browser area 2 keys", 0, 2, "ir_down(10)", none);
    row("eject menu down", 0, 3, "ir_down(12)", {"sigRemoterRight_button(1)"});
    // In area 3 the menu key is passed on as code 6 and the area stays; in area 4, the question,
    // it is ignored.
    row("eject menu back", 0, 3, "ir_up(77)", {"sigRemoterRight_button(6)"});
    row("eject question right", 0, 4, "ir_down(6)", {"sigRemoterMainDialo_button(3)"});
    row("eject question up", 0, 4, "ir_down(10)", none);
    row("eject question back", 0, 4, "ir_up(77)", none);

    // Now-playing page.
    row("queue up", 1, 0, "ir_down(10)", {"sigRemoterPlayList_button(0)"});
    row("queue ok", 1, 0, "ir_down(92)", {"sigRemoterPlayList_button(4)"});
    row("queue left released", 1, 0, "ir_up(9)", {"sigRemoterPlayList_button(8)"});
    row("queue right released", 1, 0, "ir_up(6)", {"sigRemoterPlayList_button(9)"});
    row("queue down released", 1, 0, "ir_up(12)", {"sigRemoterPlayList_button(11)"});
    row("queue ok released", 1, 0, "ir_up(92)", none);
    row("song list ok", 1, 1, "ir_down(92)", {"sigRemoterShowSonglist(4)"});
    row("song list up", 1, 1, "ir_down(10)", none);
    row("play mode left", 1, 2, "ir_down(9)", {"sigRemoterPlayMode(2)"});
    row("play mode ok released", 1, 2, "ir_up(92)", {"sigRemoterPlayMode(5)"});
    row("play mode up", 1, 2, "ir_down(10)", none);
    row("area 3 keys", 1, 3, "ir_down(92)", none);
    row("now playing menu 0 to 1", 1, 0, "ir_up(77)", {"sigRemoterSetSelectmenubar(1)"}, 1);
    row("now playing menu 2 to 0", 1, 2, "ir_up(77)", {"sigRemoterSetSelectmenubar(0)"}, 0);
    row("now playing menu 4 to 0", 1, 4, "ir_up(77)", {"sigRemoterSetSelectmenubar(0)"}, 0);
    // Area 3 is left out of the cycle on this page, although 2 and 4 both return to 0.
    row("now playing menu 3 stays", 1, 3, "ir_up(77)", none);
    // Areas 5 to 10 each have a signal of their own. There the menu key arrives as code 6 and does
    // not change the area.
    row("wireless pop-up", 1, 5, "ir_down(12)", {"sigRemoterWireless_button(1)"});
    row("wired pop-up back", 1, 6, "ir_up(77)", {"sigRemoterWireline_button(6)"});
    row("chooser ok", 1, 7, "ir_down(92)", {"sigRemoterWireless_list_button(4)"});
    row("dialog keyboard", 1, 8, "ir_down(9)", {"sigRemoterWireless_wifi_pwd_button(2)"});
    row("access point back", 1, 9, "ir_up(77)", {"sigRemoterWireless_wifi_AP_button(6)"});
    row("start-up question", 1, 10, "ir_down(6)", {"sigRemoterWireless_main_button(3)"});
    row("pop-up ok released", 1, 5, "ir_up(92)", none);
    row("area 11", 1, 11, "ir_down(10)", none);

    // Settings menu and keyboard.
    row("settings up", 2, 0, "ir_down(10)", {"sigRemoterSetpage_menu(0)"});
    row("settings ok released", 2, 3, "ir_up(92)", {"sigRemoterSetpage_menu(5)"});
    row("settings back", 2, 2, "ir_up(77)", {"sigRemoterSetpage_menu(6)"});
    row("settings up released", 2, 0, "ir_up(10)", none);
    row("keyboard ok", 3, 0, "ir_down(92)", {"sigRemoter_keyborad_button(4)"});
    row("keyboard back", 3, 0, "ir_up(77)", {"sigRemoter_keyborad_button(6)"});
    // The keyboard drops the OK release, whereas the settings menu receives it as code 5.
    row("keyboard ok released", 3, 0, "ir_up(92)", none);
}

void TestRemoter::decodesLines()
{
    QFETCH(int, page);
    QFETCH(int, menu);
    QFETCH(QString, audio);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, expected);
    QFETCH(int, menuAfter);

    makeReader(panel->slave);
    QVERIFY(startReader());
    // Set only after the start-up lines are through, so that the row's line is the first to meet
    // this state.
    current_page = page;
    current_menu = menu;
    setCurAudio(audio);
    QCOMPARE(send(line), expected);
    // The reader has finished with the line by now, since send() waited for the one behind it;
    // reading the area earlier would race with the change.
    QCOMPARE(int(current_menu), menuAfter);
}

void TestRemoter::menuKeyHoldAndRelease()
{
    makeReader(panel->slave);
    QVERIFY(startReader());

    current_menu = 2;
    // The press reports the key and raises menu_key_flag, but leaves the focus area to the
    // release.
    QCOMPARE(send("ir_down(77)"), QStringList{"sigSendMenu_key()"});
    QVERIFY(menu_key_flag);

    // The hold has acted: its release is swallowed.
    menu_key = true;
    // Swallowing consumes menu_key only: the flag stays up and the area stays 2. The next release
    // therefore acts as usual, moves the area from 2 to 0 and clears the flag.
    QCOMPARE(send("ir_up(77)"), QStringList());
    QVERIFY(!menu_key);
    QVERIFY(menu_key_flag);
    QCOMPARE(int(current_menu), 2);

    QCOMPARE(send("ir_up(77)"), QStringList{"sigRemoterSetSelectmenubar(0)"});
    QVERIFY(!menu_key_flag);

    // On the busy overlay a release only clears the flag.
    current_page = 5;
    menu_key_flag = true;
    QCOMPARE(send("ir_up(77)"), QStringList());
    QVERIFY(!menu_key_flag);

    // The browser's focus-area cycle clears the list direction.
    current_page = 0;
    current_menu = 0;
    list_direction = 1;
    QCOMPARE(send("ir_up(77)"), QStringList{"sigRemoterSetSelectmenubar(1)"});
    QCOMPARE(int(list_direction), 0);
}

void TestRemoter::menuBarWalkRunsInGuiThread()
{
    QWidget window;
    auto* home = new NewPushButton(&window);
    home->setObjectName(QStringLiteral("btnHome"));
    auto* title = new QLabel(&window);
    title->setObjectName(QStringLiteral("labTitle"));
    auto* queue = new NewPushButton(&window);
    queue->setObjectName(QStringLiteral("btnPlayList"));
    auto* hidden = new NewPushButton(&window);
    hidden->setObjectName(QStringLiteral("btnMenu"));
    hidden->hide();
    auto* settings = new NewPushButton(&window);
    settings->setObjectName(QStringLiteral("btnSettings"));
    window.show();
    // The position in this list is the index the signals carry: home 0, title 1, queue 2, hidden
    // 3, settings 4.
    QList<QObject*> list{home, title, queue, hidden, settings};

    makeReader(panel->slave, &list);
    bool offGuiThread = false;
    // A direct connection runs the lambda in whichever thread emits, which is what is being
    // tested. A queued one would run in the GUI thread in any case and prove nothing.
    connect(
        reader.get(), &Remoter::sigRemoterSetSelectmenubutton, reader.get(),
        [&offGuiThread] { offGuiThread |= QThread::currentThread() != qApp->thread(); },
        Qt::DirectConnection);
    QVERIFY(startReader());
    // On page 1, area 4 is the menu bar.
    current_menu = 4;

    QCOMPARE(send("ir_down(9)"), QStringList{"sigRemoterSetSelectmenubutton(4)"}); // left from 0: the last
    // Right from the last entry, 4, wraps to 0, and the next step stops at 1: a label can take the
    // focus without any flag.
    QCOMPARE(send("ir_down(6)"), QStringList{"sigRemoterSetSelectmenubutton(0)"});
    QCOMPARE(send("ir_down(6)"), QStringList{"sigRemoterSetSelectmenubutton(1)"});
    // The queue button (flag clear) and the hidden entry are stepped over.
    QCOMPARE(send("ir_down(6)"), QStringList{"sigRemoterSetSelectmenubutton(4)"});
    QCOMPARE(int(index_button), 4);
    // OK and up do not move the focus; they report the current index, 4, and up adds whether the
    // key was pressed or released.
    QCOMPARE(send("ir_down(92)"), QStringList{"sigRemoterButton_OK_PRESSED(4)"});
    QCOMPARE(send("ir_up(92)"), QStringList{"sigRemoterButton_OK_RELEASED(4)"});
    QCOMPARE(send("ir_down(10)"), QStringList{"sigRemoterButton_UP(4,true)"});
    QCOMPARE(send("ir_up(10)"), QStringList{"sigRemoterButton_UP(4,false)"});
    QCOMPARE(send("ir_down(12)"), QStringList());

    queue->setflag(true);
    // Left from 4 passes the hidden entry 3 and now stops at 2, because the flag is set.
    QCOMPARE(send("ir_down(9)"), QStringList{"sigRemoterSetSelectmenubutton(2)"});

    current_page = 0;
    // In the library browser the menu bar is area 1 instead of 4; the walk goes on from the same
    // index, 2, over 3 to 4.
    current_menu = 1;
    QCOMPARE(send("ir_down(6)"), QStringList{"sigRemoterSetSelectmenubutton(4)"});

    // Nothing can take the focus: the walk ends and the index stays.
    window.hide();
    // All five entries are invisible now, so a walk that only looked for the next visible one
    // would go round for ever.
    QCOMPARE(send("ir_down(6)"), QStringList());
    QCOMPARE(int(index_button), 4);
    QVERIFY(!offGuiThread);
    // The list and the widgets are locals that are gone before cleanup() runs, so the reader has
    // to end here.
    reader->stop();
}

void TestRemoter::discardsInputQueuedBeforeStart()
{
    makeReader(panel->slave);
    // A value outside any menu bar used here, to show that starting the reader sets the index back
    // to 0.
    index_button = 7;
    QVERIFY(panel->write("ir_down(94)\n"));
    QVERIFY(startReader());
    QCOMPARE(int(index_button), 0);
    QCOMPARE(send("output(1)"), QStringList{"sigShowAudio(spdif)"}); // nothing of the queued line
}

void TestRemoter::garbageThenValidKeyActs()
{
    makeReader(panel->slave);
    QVERIFY(startReader());
    current_page = 5;

    QByteArray junk(1 << 20, '\0');
    // The fixed seed yields the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(8101);
    for (char& byte : junk)
        byte = char(random.bounded(256));
    // Ends the last junk line; otherwise the marker would be glued to it and not be recognised.
    junk += '\n';
    // A megabyte is far more than a pty buffers, so this write can complete only while the reader
    // keeps reading.
    QVERIFY(panel->write(junk));
    QVERIFY(drain().contains(QStringLiteral("sigShowAudio(hdmi)")));

    // Lines of 10,000 characters are dropped whole, whatever they end with.
    QByteArray longLines = QByteArray(10000, 'x') + "ir_down(94)\n";
    // Each of these lines has a beginning or an end that looks valid. A reader that cut long lines
    // into pieces could take the tail "ir_down(94)" or "output(0)" for a line of its own.
    longLines += "vol(" + QByteArray(10000, '9') + ")\n";
    longLines += QByteArray(10000, 'v') + "output(0)\n";
    QVERIFY(panel->write(longLines));
    // The whole list is compared here, since none of the long lines may emit anything; after the
    // random bytes only the marker's presence was checked.
    QCOMPARE(drain(), QStringList{"sigShowAudio(hdmi)"});

    QCOMPARE(send("ir_down(94)"), QStringList{"sigRemoterButton_PLAY_PAUSE(true)"});
}

void TestRemoter::closedPanelKeepsCpuLow()
{
    makeReader(panel->slave);
    QVERIFY(startReader());
    QCOMPARE(send("ir_down(94)"), QStringList{"sigRemoterButton_PLAY_PAUSE(true)"});

    const int before = recorder->watchdog.count();
    // Closing the master hangs up the slave, whose reads then return at once instead of waiting
    // for input. A loop that simply retried would spin.
    panel->closeMaster();
    const double share = cpuShareOverWindow();
    QVERIFY2(share < kMaxCpuShare, qPrintable(QStringLiteral("CPU share %1").arg(share)));
    QCOMPARE(recorder->watchdog.count(), before); // a closed line is no stream of empty lines
}

void TestRemoter::failingPortKeepsCpuLowAndReportsOnce()
{
    // Every read of a directory fails at once.
    const int dir = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(dir >= 0);
    makeReader(dir);
    // startReader() cannot be used, as lines written to the panel do not reach this descriptor.
    reader->start();
    QVERIFY(recorder->watchdog.waitForCount(1, kSignalWaitMs));
    const double share = cpuShareOverWindow();
    QVERIFY2(share < kMaxCpuShare, qPrintable(QStringLiteral("CPU share %1").arg(share)));
    // The wait above saw the first report; a second of further failures must not add another.
    QCOMPARE(recorder->watchdog.count(), 1);
    // Stopped before the descriptor is closed, because its number could be given to another file
    // while the reader still uses it.
    reader->stop();
    ::close(dir);
}

void TestRemoter::missingPortIdlesAndStops()
{
    if (QFile::exists(QStringLiteral("/dev/ttymxc1")))
        QSKIP("this machine has a front-panel port");
    // Unlike a descriptor whose reads fail, which gives one watchdog, a missing port gives none.
    makeReader(-1);
    reader->start();
    const double share = cpuShareOverWindow();
    QVERIFY2(share < kMaxCpuShare, qPrintable(QStringLiteral("CPU share %1").arg(share)));
    reader->stop();
    QVERIFY(reader->isFinished());
    QCOMPARE(recorder->watchdog.count(), 0);
}

// The reader waits for the GUI thread's menu-bar walk while the GUI thread
// stops it: the stop must serve the walk, not wait for ever.
void TestRemoter::stopsWhileWalkIsPending()
{
    QWidget window;
    auto* button = new NewPushButton(&window);
    window.show();
    // One button listed twice is enough for a step from index 0 to 1.
    QList<QObject*> list{button, button};
    makeReader(panel->slave, &list);
    QVERIFY(startReader());
    current_menu = 4;

    // Two walks are requested, so the second key is already waiting while the first is still
    // unanswered.
    QVERIFY(panel->write("ir_down(6)\nir_down(6)\n"));
    QThread::msleep(200); // no event processing: the reader blocks on the walk
    reader->stop();
    // stop() must not return before the thread has ended.
    QVERIFY(reader->isFinished());
}

// A menu-bar walk waits for no one: while the GUI thread is busy, the
// reader takes every line the panel sends.
void TestRemoter::readsOnWhileGuiThreadIsBusy()
{
    QWidget window;
    auto* button = new NewPushButton(&window);
    window.show();
    QList<QObject*> list{button, button};
    makeReader(panel->slave, &list);
    QVERIFY(startReader());
    current_menu = 4;

    QVERIFY(panel->write("ir_down(6)\n"));
    QThread::msleep(200); // no event processing
    QVERIFY(panel->write("output(1)\n"));
    QThread::msleep(200);
    // Starts at -1 so that a call that left it untouched could not pass for an empty queue. Zero
    // unread bytes show that "output(1)" was taken while this thread slept.
    int unread = -1;
    QCOMPARE(::ioctl(panel->slave, FIONREAD, &unread), 0);
    QCOMPARE(unread, 0);
    // Only now are events processed, and both results must arrive: the walk to index 1 and the
    // output line read behind it.
    const QStringList seen = drain();
    QVERIFY(seen.contains(QStringLiteral("sigRemoterSetSelectmenubutton(1)")));
    QVERIFY(seen.contains(QStringLiteral("sigShowAudio(spdif)")));
}

void TestRemoter::powerKeyRunsShutdown()
{
    if (!inBoxSandbox())
        QSKIP("runs the shutdown command: only inside the box sandbox");
    QFile log(QStringLiteral("/run/standins.log"));
    // Remembers where the log ended, so that only what this test adds is compared. A log that does
    // not exist yet has size 0.
    const qint64 logged = log.size();

    makeReader(panel->slave);
    QVERIFY(startReader());
    // The power line must work even on the busy page, where the arrow keys are ignored.
    current_page = 5;
    // The command runs before the line behind it is read.
    QCOMPARE(send("pwrDown()"), QStringList());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.seek(logged));
    QCOMPARE(log.readAll(), QByteArray("shutdown '-h' 'now'\n"));
}

QTEST_MAIN(TestRemoter)
#include "tst_remoter.moc"
