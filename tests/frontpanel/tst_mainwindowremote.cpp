// The remote's routing core on the main window, inside the box sandbox, with
// the box's MPD started by the program and the sandbox's music in the queue.
// A pty pair stands for the front panel, so a few keys go the whole way from
// a panel line through the reader; the rest drive the handlers directly.
// Checked: the focus areas of the now-playing page and their pictures, the
// menu bar's highlight, OK and up keys, the play/pause key's short and long
// press against MPD, the panel volume and the volume-key repeat, the queue
// table's keys and the highlight's time-out, the play-mode buttons and the
// browser's page arrows.

#include "boxmpd.h"
#include "common/clabel.h"
#include "common/globals.h"
#include "common/newpushbutton.h"
#include "engine/enginetypes.h"
#include "frontpanel/remoter.h"
#include "main/mainwindow.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewmodel.h"
#include "screens/cplayui.h"
#include "ui_ccategoryview.h"
#include "ui_cplayui.h"

#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <poll.h>
#include <unistd.h>

using boxmpd::mpc;
using boxmpd::mpdEntries;
using boxmpd::shell;

namespace {
// These limits bound waits that end as soon as their condition holds, so raising one slows failing
// runs alone.
const int kMpdStartMs = 30000;
const int kQueueMs = 15000;
const int kStateMs = 5000;
// The hold timers run 1000 ms, which leaves two seconds for a slow machine.
const int kHoldMs = 3000;
const int kCancelMs = 8000;
// How long a key that must do nothing is given to show that it does.
const int kQuietMs = 700;
// Gives the highlight a column to sit in; the cases compare rows alone.
const int kQueueColumn = 2;
const QString kHdd = QStringLiteral("Music/HDD1");
// Values of the page's m_status.state, as waitForState() compares them.
const int kStatePlay = 2;
const int kStatePause = 3;

// Menu-bar entries.
const int kEntryRepeatSingle = 6;
// Entry numbers are the values of index_button and the positions in the name tables of button()
// and label(), so a renumbering has to change all of them together.
const int kEntryPlayer = 10;
const int kEntryDisk = 11;
const int kEntryNas = 12;
const int kEntryUsb = 13;
const int kEntrySetting = 16;
const int kEntryWireless = 14;

const char kPanel[] = "/tmp/panel";
// The style sheet of a label without the highlight. It is compared as a whole, so it has to match
// the program's text to the character.
const char kLabelNormal[] = "QLabel{border:-2px;background: transparent;}";
// Length of a highlighted label's style sheet. The cases compare the length instead of the text,
// so a change to that style needs a new number here.
const int kLabelFocusLength = 286;

// Copies of a QIcon share their cache key, so this tells whether the button was given this very
// icon. Two icons loaded separately from the same picture would differ. A missing icon counts as
// not shown.
bool shows(const NewPushButton* button, const QIcon* icon)
{
    return icon && button->icon().cacheKey() == icon->cacheKey();
}

// A label without a picture gives a null pixmap, so a cleared arrow reads as false.
bool labelShowsPicture(const QLabel* label)
{
    return !label->pixmap(Qt::ReturnByValue).isNull();
}

// mpc prints the bracketed word while a song plays or is paused. Whatever else comes back, an
// error text included, reads as stopped.
QString mpdState()
{
    const QString status = mpc({QStringLiteral("status")});
    if (status.contains(QStringLiteral("[playing]")))
        return QStringLiteral("playing");
    if (status.contains(QStringLiteral("[paused]")))
        return QStringLiteral("paused");
    return QStringLiteral("stopped");
}

// One line per song. The empty case needs its own answer, because splitting an empty string gives
// one empty part and would count as one song.
int mpdQueueLength()
{
    const QString out = mpc({QStringLiteral("playlist")}).trimmed();
    return out.isEmpty() ? 0 : out.split(QLatin1Char('\n')).size();
}

// What the program wrote to the front panel since the last call, read from
// the panel's end of the line until `expected` shows or timeoutMs pass.
QByteArray panelOutput(const QByteArray& expected, int timeoutMs)
{
    QFile panel(QString::fromLatin1(kPanel));
    if (!panel.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QByteArray();
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // The body runs at least once, and with an empty `expected` exactly once: it takes what is
    // waiting and returns. That is how a case throws away the output of earlier ones.
    do {
        const int fd = panel.handle();
        pollfd ready = {fd, POLLIN, 0};
        // Asks before reading, since read() on this descriptor would block when the line is
        // silent. The inner loop goes on until nothing has come for 50 ms.
        while (::poll(&ready, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, int(n));
        }
        // Searches all that was received, so a line split over two reads is still found.
        if (!expected.isEmpty() && received.contains(expected))
            break;
        // The window lives in this same thread: without the event loop running here, whatever it
        // still has to send would not be sent.
        QTest::qWait(20);
    } while (!expected.isEmpty() && clock.elapsed() < timeoutMs);
    return received;
}

// One line from the front panel, as its micro-controller sends it.
bool panelLine(const QByteArray& line)
{
    QFile panel(QString::fromLatin1(kPanel));
    if (!panel.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // A short write counts as a failure too: "ir_down(77)" has 11 characters, so 12 bytes with the
    // newline must go out.
    return panel.write(line + '\n') == line.size() + 1;
}
} // namespace

// One window, one MPD and one set of globals (current_page, current_menu, index_button, the
// volumes) serve all cases. A case therefore sets up the page and focus it needs, with
// enterPlayer() or openBrowser() for instance, and does not count on what the one before it left.
class TestMainWindowRemote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    // Qt Test runs the slots in the order of these declarations, not of the definitions below: the
    // idle-save and panel-output cases come before the key cases.
    void idleSaveWritesOnlyChangedVolumes();
    void idleSaveKeepsOutputWhenNoneSelected();
    void nowPlayingVolumeReachesPanel();

    void readerIsWiredToEveryHandler();
    void panelLinesReachTheHandlers();
    void menuKeyCyclesNowPlayingAreas();
    void playPauseShortPressToggles();
    void playPauseHoldReturnsFromBrowserOnly();
    void panelVolume_data();
    void panelVolume();
    void volumeStep_data();
    void volumeStep();
    void volumeRepeatsWhileHeld();
    void pressAfterLostReleaseReplacesRepeat();
    void queueKeys_data();
    void queueKeys();
    void queueHoldJumpsToLastRow();
    void queueHighlightTimesOutAndReturns();
    void okPlaysCurrentRowOnly();
    void playModeWalk_data();
    void playModeWalk();
    void okOnPlayPauseActsOnPress();
    void menubarEntryFollowsBrowserRoot_data();
    void menubarEntryFollowsBrowserRoot();
    void menubarWalkMovesHighlight();
    void okOnPlayerReturnsAndHighlightsDisk();
    void okOnModeLabelFollowsVisibleLabel();
    void upKeyOnUsbButton();
    void upLeavesNowPlayingMenubar();
    void browserArrows_data();
    void browserArrows();
    void menuHoldOpensCurrentSongFolder();
    void networkPopupByPanelLines();

private:
    CPlayUI* page() const { return m_window->findChild<CPlayUI*>(); }
    CCategoryView* browser() const { return m_window->findChild<CCategoryView*>(); }
    QTableView* table() const { return page()->ui->tableView; }
    // Finds a timer by its object name and gives null when there is none.
    // readerIsWiredToEveryHandler() checks the names before later cases use the pointers.
    QTimer* timer(const char* name) const { return m_window->findChild<QTimer*>(QLatin1String(name)); }
    NewPushButton* button(int entry) const;
    QLabel* label(int entry) const;
    void enterPlayer();
    void enterPlayModes();
    void waitForState(int state);
    void holdStill();
    void openBrowser(const QString& folder, int count);
    void setQueueHighlight(int row);

    // Stays null when the run is skipped outside the sandbox, and cleanupTestCase() still runs
    // then.
    MainWindow* m_window = nullptr;
    QProcess m_panel;
    QStringList m_connectWarnings;
    // Songs in the queue once the disk folder was added; the last row is m_rows - 1.
    int m_rows = 0;
    int m_hddEntries = 0;
};

namespace {
// A Qt message handler is a plain function without an object, so it reaches the test's list
// through this pointer. The pointer is set while the window is being built and null otherwise.
QStringList* connectWarnings = nullptr;
QtMessageHandler previousHandler = nullptr;

// A connect by name that finds no such signal or slot still compiles and merely prints a warning
// at run time; this collects those warnings. Each message is passed on, so the test log stays
// complete.
void collectConnectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (connectWarnings && text.contains(QLatin1String("QObject::connect")))
        connectWarnings->append(text);
    previousHandler(type, context, text);
}
} // namespace

void TestMainWindowRemote::initTestCase()
{
    if (!boxmpd::isInBox())
        QSKIP("runs inside the box sandbox");
    registerEngineTypes();
    QVERIFY(boxmpd::writeFile(QStringLiteral("/opt/zorvik/config.ini"), "[General]\nupnp=false\nlanguage=0\n",
                              0600));
    setCurAudio(QStringLiteral("mp"));

    // The front panel: a pty pair, its far end at /tmp/panel.
    shell(QStringLiteral("rm -f /dev/ttymxc1 %1").arg(QLatin1String(kPanel)));
    // socat joins two pseudo-terminals: what the program writes to /dev/ttymxc1 can be read at
    // /tmp/panel, and the other way round. raw and echo=0 keep the terminals from altering lines
    // or sending them back.
    m_panel.start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=/dev/ttymxc1"),
                   QStringLiteral("pty,raw,echo=0,link=%1").arg(QLatin1String(kPanel))});
    // start() returns before socat has made its links, and the window needs the device when it is
    // built.
    QTRY_VERIFY(QFile::exists(QStringLiteral("/dev/ttymxc1")) && QFile::exists(QLatin1String(kPanel)));

    // The handler is in place for the constructor alone, so warnings from elsewhere do not land in
    // the list.
    connectWarnings = &m_connectWarnings;
    previousHandler = qInstallMessageHandler(collectConnectWarnings);
    boxmpd::openMpdStartGates();
    m_window = new MainWindow;
    qInstallMessageHandler(previousHandler);
    connectWarnings = nullptr;
    m_window->show();
    QVERIFY(m_window->frontPanelFd() >= 0);
    // Three stages of MPD's start: it answers, it knows the music folder, and its scan is over.
    // Counting entries earlier could give a number that still grows.
    QTRY_VERIFY_WITH_TIMEOUT(boxmpd::mpdAnswers(), kMpdStartMs);
    QTRY_VERIFY_WITH_TIMEOUT(!mpc({QStringLiteral("ls"), QStringLiteral("Music/HDD1")}).contains("error"),
                             kMpdStartMs);
    QTRY_VERIFY_WITH_TIMEOUT(!mpc({QStringLiteral("status")}).contains(QStringLiteral("Updating")),
                             kMpdStartMs);
    // MPD was not playing: its first status showed the first page, the
    // browser at the disks, before the cases begin.
    QTRY_VERIFY_WITH_TIMEOUT(page()->startUpDecided() && !browser()->isHidden(), kMpdStartMs);

    // Taken after the scan, because openBrowser() waits for exactly this number of entries.
    m_hddEntries = mpdEntries(kHdd);
    QVERIFY(m_hddEntries > 12); // more than one page of the browser
    // Cleared first, so that the queue holds the folder's songs and nothing from an earlier run.
    mpc({QStringLiteral("clear")});
    mpc({QStringLiteral("add"), QStringLiteral("Music/HDD1")});
    m_rows = mpdQueueLength();
    QVERIFY(m_rows > 5);
    // The table learns of the queue later than MPD does. Cases that pick a row need the rows to be
    // there.
    QTRY_COMPARE_WITH_TIMEOUT(table()->model()->rowCount(), m_rows, kQueueMs);
}

// Runs before each data row as well, so each gets a full 60 seconds of the idle timer.
void TestMainWindowRemote::init()
{
    // A test is no front-panel line: keep the idle return away.
    if (m_window)
        m_window->slotSetWatchdog();
}

void TestMainWindowRemote::cleanupTestCase()
{
    // The window goes first, while the terminals still exist, so that it closes its end of the
    // line before socat is killed.
    delete m_window;
    m_window = nullptr;
    shell(QStringLiteral("pkill -x mpd"));
    if (m_panel.state() != QProcess::NotRunning) {
        m_panel.kill();
        m_panel.waitForFinished();
    }
}

// The table is indexed by menu-bar entry: 3 gives btnPlay, 13 btnusb_disk, 16 btnSetting. The
// empty strings at 6 to 10, 14 and 15 hold the places of entries that are not looked up here, so
// call this for named entries alone.
NewPushButton* TestMainWindowRemote::button(int entry) const
{
    const char* names[] = {
        "btnPlayList", "btnRefreshDB", "btnPrev",     "btnPlay", "btnNext", "btnStop",   "", "", "", "", "",
        "btnDisk",     "btnNas",       "btnusb_disk", "",        "",        "btnSetting"};
    return m_window->findChild<NewPushButton*>(QLatin1String(names[entry]));
}

// Takes entries 6 to 9 and no others: 6 - 6 = 0 gives labelRepeat_Single, 9 - 6 = 3 gives
// labelRepeat.
QLabel* TestMainWindowRemote::label(int entry) const
{
    const char* names[] = {"labelRepeat_Single", "labelRandom", "labelSingle", "labelRepeat"};
    return m_window->findChild<QLabel*>(QLatin1String(names[entry - kEntryRepeatSingle]));
}

// The now-playing page with the focus on its queue table, as after start-up.
void TestMainWindowRemote::enterPlayer()
{
    // Does nothing when the page and the focus are already right, so a case may call it again
    // without causing a page change.
    if (current_page != 1 || page()->isHidden())
        m_window->slotEnterPlayer();
    // The global and the slot go together: the slot gets the new area as its argument, and the key
    // handlers called afterwards find the same area in the global.
    if (current_menu != 0) {
        current_menu = 0;
        m_window->slot_RemoterSetSelectmenubar(0);
    }
    QCOMPARE(int(current_page), 1);
}

// The menu key twice: song-list button, then the play-mode buttons.
void TestMainWindowRemote::enterPlayModes()
{
    enterPlayer();
    for (int area : {1, 2}) {
        current_menu = area;
        m_window->slot_RemoterSetSelectmenubar(area);
    }
}

// Waits for the page's own view of MPD, which follows MPD with a delay. A key pressed before it
// has caught up would meet the old state, even if mpc already reports the new one.
void TestMainWindowRemote::waitForState(int state)
{
    QTRY_COMPARE_WITH_TIMEOUT(page()->m_status.state, state, kStateMs);
}

// MPD paused, so that no change of song moves the queue's highlight.
void TestMainWindowRemote::holdStill()
{
    // Pausing a stopped MPD leaves it stopped, so it has to play first.
    mpc({QStringLiteral("play")});
    mpc({QStringLiteral("pause")});
    waitForState(kStatePause);
}

// Opens the folder unless the browser already shows it, then puts the focus on the grid. The
// globals are set last, after the page change and the wait are over.
void TestMainWindowRemote::openBrowser(const QString& folder, int count)
{
    CCategoryViewModel* model = browser()->getmodel();
    if (browser()->isHidden() || model->getcurDir() != folder)
        m_window->slotAutoShowUsbdisk(folder);
    QVERIFY(!browser()->isHidden());
    // The folder's name alone does not tell that its entries have arrived, so the count is waited
    // for too.
    QTRY_VERIFY_WITH_TIMEOUT(model->getcurDir() == folder && model->data_count() == count, kQueueMs);
    current_page = 0;
    current_menu = 0;
}

void TestMainWindowRemote::setQueueHighlight(int row)
{
    table()->setCurrentIndex(table()->model()->index(row, kQueueColumn));
    // Fails here, not later in the case, when the table did not take the row.
    QCOMPARE(table()->currentIndex().row(), row);
}

// ------------------------------------------------------------- wiring

void TestMainWindowRemote::readerIsWiredToEveryHandler()
{
    // An empty list means that no connect made while the window was built reported a missing
    // signal or slot.
    QVERIFY2(m_connectWarnings.isEmpty(), qPrintable(m_connectWarnings.join(QLatin1Char('\n'))));
    // Single-shot, so one hold acts once, however long the key stays down.
    for (const char* name : {"playPauseTimer", "upFolderTimer", "menuHoldTimer"}) {
        QVERIFY2(timer(name) && timer(name)->isSingleShot() && timer(name)->interval() == 1000, name);
    }
    QVERIFY(timer("idleTimer")->isActive());
    QCOMPARE(timer("idleTimer")->interval(), 60000);
}

void TestMainWindowRemote::panelLinesReachTheHandlers()
{
    enterPlayer();
    NewPushButton* songList = page()->ui->btnsonglist;
    QVERIFY(panelLine("ir_down(77)"));
    QVERIFY(panelLine("ir_up(77)"));
    // The line passes the pty and the reader before it acts, so the result is waited for. Code 77
    // has to move the focus from area 0 to area 1.
    QTRY_COMPARE(int(current_menu), 1);
    QTRY_VERIFY(shows(songList, songList->focusOffIcon));

    holdStill();
    QVERIFY(panelLine("ir_down(94)"));
    QVERIFY(panelLine("ir_up(94)"));
    // holdStill() left MPD paused, so one press and release of code 94 has to make it play.
    QTRY_COMPARE_WITH_TIMEOUT(mpdState(), QStringLiteral("playing"), kStateMs);
    enterPlayer();
}

// ---------------------------------------------------------- focus areas

void TestMainWindowRemote::menuKeyCyclesNowPlayingAreas()
{
    holdStill();
    enterPlayer();
    NewPushButton* songList = page()->ui->btnsonglist;
    NewPushButton* backward = page()->ui->btnfastbackward;
    setQueueHighlight(3);

    current_menu = 1;
    m_window->slot_RemoterSetSelectmenubar(1);
    // Row -1 is an invalid index: the table has no highlight while the focus is elsewhere. The row
    // itself is remembered and comes back at the end of the cycle.
    QCOMPARE(table()->currentIndex().row(), -1);
    QVERIFY(shows(songList, songList->focusOffIcon));

    current_menu = 2;
    m_window->slot_RemoterSetSelectmenubar(2);
    QVERIFY(shows(songList, songList->offIcon));
    QVERIFY(shows(backward, backward->focusOffIcon));

    current_menu = 0;
    m_window->slot_RemoterSetSelectmenubar(0);
    QVERIFY(shows(backward, backward->offIcon));
    QCOMPARE(table()->currentIndex().row(), 3); // the row it had
}

// ------------------------------------------------------- play/pause key

void TestMainWindowRemote::playPauseShortPressToggles()
{
    enterPlayer();
    mpc({QStringLiteral("play")});
    waitForState(kStatePlay);
    // Press and release follow each other at once, so the one-second hold timer cannot run out and
    // the release counts as a short press.
    m_window->slot_RemoterButton_PLAY_PAUSE(true);
    m_window->slot_RemoterButton_PLAY_PAUSE(false);
    QTRY_COMPARE_WITH_TIMEOUT(mpdState(), QStringLiteral("paused"), kStateMs);
    // Without this the second press could meet a page that still believes MPD is playing.
    waitForState(kStatePause);
    m_window->slot_RemoterButton_PLAY_PAUSE(true);
    m_window->slot_RemoterButton_PLAY_PAUSE(false);
    QTRY_COMPARE_WITH_TIMEOUT(mpdState(), QStringLiteral("playing"), kStateMs);
}

void TestMainWindowRemote::playPauseHoldReturnsFromBrowserOnly()
{
    mpc({QStringLiteral("play")});
    waitForState(kStatePlay);
    QTimer* hold = timer("playPauseTimer");

    // Held on the now-playing page: nothing, not even on the release.
    enterPlayer();
    m_window->slot_RemoterButton_PLAY_PAUSE(true);
    QVERIFY(hold->isActive());
    // The timer running out turns the press into a hold. The release below must then not toggle,
    // which would show as "paused" after the quiet time.
    QTRY_VERIFY_WITH_TIMEOUT(!hold->isActive(), kHoldMs);
    m_window->slot_RemoterButton_PLAY_PAUSE(false);
    QTest::qWait(kQuietMs);
    QCOMPARE(mpdState(), QStringLiteral("playing"));
    QVERIFY(!page()->isHidden());

    // Held on the browser: back to the now-playing page, play goes on.
    m_window->slotShowHWdisk();
    QVERIFY(page()->isHidden());
    current_menu = 0;
    m_window->slot_RemoterButton_PLAY_PAUSE(true);
    // The page has to change while the key is still down; the release comes after it and must
    // change nothing more.
    QTRY_VERIFY_WITH_TIMEOUT(!page()->isHidden(), kHoldMs);
    QCOMPARE(int(current_page), 1);
    m_window->slot_RemoterButton_PLAY_PAUSE(false);
    QTest::qWait(kQuietMs);
    QCOMPARE(mpdState(), QStringLiteral("playing"));
}

// --------------------------------------------------------------- volume

void TestMainWindowRemote::panelVolume_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("value");
    // In both expected columns -1 means that the variable keeps its start value. For mp the value
    // goes to ghw_vol, with 255 still taken and 256 refused; for spdif it goes to gsoft_vol, where
    // 101 is refused.
    QTest::addColumn<int>("hw");   // ghw_vol afterwards
    QTest::addColumn<int>("soft"); // gsoft_vol afterwards, -1 unchanged
    QTest::newRow("mp takes the panel's value") << "mp" << 150 << 150 << -1;
    QTest::newRow("mp above the step scale") << "mp" << 250 << 250 << -1;
    QTest::newRow("mp top of the panel's scale") << "mp" << 255 << 255 << -1;
    QTest::newRow("mp above the panel's scale is ignored") << "mp" << 256 << -1 << -1;
    QTest::newRow("mp below 0 is ignored") << "mp" << -1 << -1 << -1;
    QTest::newRow("spdif sets MPD's volume") << "spdif" << 40 << -1 << 40;
    QTest::newRow("spdif 101 is ignored") << "spdif" << 101 << -1 << -1;
    QTest::newRow("spdif below 0 is ignored") << "spdif" << -3 << -1 << -1;
}

void TestMainWindowRemote::panelVolume()
{
    QFETCH(QString, output);
    QFETCH(int, value);
    QFETCH(int, hw);
    QFETCH(int, soft);
    setCurAudio(output);
    // The start values 90 and 50 appear in no row, so a variable that should have been left alone
    // cannot match by chance.
    ghw_vol = 90;
    gsoft_vol = 50;
    QSignalSpy toMpd(m_window, SIGNAL(sigSoftVol(int)));
    m_window->slot_RemoterVol(value);
    QCOMPARE(int(ghw_vol), hw < 0 ? 90 : hw);
    QCOMPARE(int(gsoft_vol), soft < 0 ? 50 : soft);
    // An accepted value for spdif is sent to MPD exactly once; mp's values and refused ones send
    // nothing.
    QCOMPARE(toMpd.count(), soft < 0 ? 0 : 1);
    if (soft >= 0) {
        mpc({QStringLiteral("play")});
        QTRY_VERIFY_WITH_TIMEOUT(mpc({QStringLiteral("volume")}).contains(QStringLiteral("%1%").arg(soft)),
                                 kStateMs);
    }
    setCurAudio(QStringLiteral("mp"));
}

void TestMainWindowRemote::volumeStep_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("sent"); // -1 nothing sent

    // The start value picks the step: below 112 it is 4, from 112 upwards it is 1. So 111 goes to
    // 115, across the limit, while 112 goes to 113. Downwards 113 gives 112 and 112 gives 108.
    QTest::newRow("mp 110 up by 4") << "mp" << 110 << true << 114;
    QTest::newRow("mp 111 up by 4") << "mp" << 111 << true << 115;
    QTest::newRow("mp 112 up by 1") << "mp" << 112 << true << 113;
    QTest::newRow("mp 191 up to the top") << "mp" << 191 << true << 192;
    QTest::newRow("mp at the top") << "mp" << 192 << true << -1;
    QTest::newRow("mp 113 down by 1") << "mp" << 113 << false << 112;
    QTest::newRow("mp 112 down by 4") << "mp" << 112 << false << 108;
    // A step of 4 from 2 would end at -2; the result is held at 0.
    QTest::newRow("mp 2 down to 0") << "mp" << 2 << false << 0;
    QTest::newRow("mp at 0") << "mp" << 0 << false << -1;
    QTest::newRow("spdif 50 up by 1") << "spdif" << 50 << true << 51;
    QTest::newRow("spdif at 100") << "spdif" << 100 << true << -1;
    QTest::newRow("hdmi 1 down") << "hdmi" << 1 << false << 0;
    QTest::newRow("hdmi at 0") << "hdmi" << 0 << false << -1;
}

void TestMainWindowRemote::volumeStep()
{
    QFETCH(QString, output);
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(int, sent);
    setCurAudio(output);
    (output == QLatin1String("mp") ? ghw_vol : gsoft_vol) = start;
    QSignalSpy spy(m_window, SIGNAL(sigSetVol(int)));
    if (up)
        m_window->slot_TimerAddvol();
    else
        m_window->slot_TimerSubvol();
    // The signal is emitted before the slot returns, so it can be counted at once. The variable
    // follows later, which is why it is waited for below.
    QCOMPARE(spy.count(), sent < 0 ? 0 : 1);
    if (sent >= 0) {
        QCOMPARE(spy.at(0).at(0).toInt(), sent);
        // The panel's writer takes the value before the next row begins.
        QTRY_COMPARE(int(output == QLatin1String("mp") ? ghw_vol : gsoft_vol), sent);
    }
    setCurAudio(QStringLiteral("mp"));
}

void TestMainWindowRemote::volumeRepeatsWhileHeld()
{
    enterPlayer();
    setCurAudio(QStringLiteral("mp"));
    // Chosen so that the repeat crosses the change of step: 104, 108 and 112 by 4, then 113 by 1.
    // The row also proves that each step starts from the value the last one reached.
    ghw_vol = 100;
    QSignalSpy spy(m_window, SIGNAL(sigSetVol(int)));
    m_window->slot_RemoterPlayList_button(RemoteRightPressed);
    QCOMPARE(spy.count(), 1); // at once
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 4, kHoldMs);
    m_window->slot_RemoterPlayList_button(RemoteRightReleased);
    QList<int> sent;
    for (const QVariantList& call : qAsConst(spy))
        sent.append(call.at(0).toInt());
    // More steps may have come before the release was handled, so just the first four are
    // compared.
    QCOMPARE(sent.mid(0, 4), (QList<int>{104, 108, 112, 113}));
    // Read right after the release: any later signal means that the repeat was not stopped.
    const int atRelease = spy.count();
    QTest::qWait(kQuietMs);
    QCOMPARE(spy.count(), atRelease);
}

// A release line lost on the way: the next press steers the one repeat
// instead of running beside it.
void TestMainWindowRemote::pressAfterLostReleaseReplacesRepeat()
{
    enterPlayer();
    setCurAudio(QStringLiteral("mp"));
    // Far enough from both ends: at 0 or 192 no signal would be sent and the waits below would run
    // out.
    ghw_vol = 60;
    QSignalSpy spy(m_window, SIGNAL(sigSetVol(int)));
    m_window->slot_RemoterPlayList_button(RemoteRightPressed);
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 2, kHoldMs);
    m_window->slot_RemoterPlayList_button(RemoteLeftPressed);
    // Drops the upward steps and the one the left press sends at once, so the spy holds repeats
    // alone.
    spy.clear();
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 3, kHoldMs);
    m_window->slot_RemoterPlayList_button(RemoteLeftReleased);
    // Two repeats running side by side would mix rising values with falling ones. Three values
    // that fall each time show that a single one is left.
    for (int i = 1; i < 3; ++i)
        QVERIFY2(spy.at(i).at(0).toInt() < spy.at(i - 1).at(0).toInt(), "the volume only goes down");
    const int atRelease = spy.count();
    QTest::qWait(kQuietMs);
    QCOMPARE(spy.count(), atRelease);
}

// ---------------------------------------------------------- queue table

void TestMainWindowRemote::queueKeys_data()
{
    QTest::addColumn<int>("start"); // highlighted row, -1 highlight gone
    QTest::addColumn<int>("saved"); // the page's saved row
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected"); // -2 the last row
    QTest::addColumn<bool>("scrollBar");

    // While a row is highlighted a key moves from it, and the ends do not wrap around. With the
    // highlight gone the first key just brings it back: saved row 4 stays 4, it does not become 5
    // or 3.
    QTest::newRow("down moves one row") << 2 << 2 << int(RemoteDownPressed) << 3 << true;
    QTest::newRow("up moves one row") << 2 << 2 << int(RemoteUpPressed) << 1 << true;
    QTest::newRow("up on the first row stays") << 0 << 0 << int(RemoteUpPressed) << 0 << true;
    QTest::newRow("down on the last row stays") << -2 << -2 << int(RemoteDownPressed) << -2 << true;
    QTest::newRow("down brings the highlight back") << -1 << 4 << int(RemoteDownPressed) << 4 << false;
    QTest::newRow("up brings the highlight back") << -1 << 4 << int(RemoteUpPressed) << 4 << false;
    // The queue may have become shorter since the row was saved, so a row that no longer exists
    // becomes row 0.
    QTest::newRow("saved row past the end is row 0") << -1 << 999 << int(RemoteDownPressed) << 0 << false;
}

void TestMainWindowRemote::queueKeys()
{
    QFETCH(int, start);
    QFETCH(int, saved);
    QFETCH(int, key);
    QFETCH(int, expected);
    QFETCH(bool, scrollBar);
    holdStill();
    const int last = table()->model()->rowCount() - 1;
    enterPlayer();
    // Hidden beforehand, so that a visible bar afterwards was shown by the key.
    table()->verticalScrollBar()->hide();
    if (start == -1) {
        // Calls the time-out's slot directly instead of waiting for it. The saved row is set after
        // it, so that nothing the slot stores can replace the row's value.
        m_window->slot_TimerCancelSelect();
        page()->m_selectedRow = saved;
    } else {
        setQueueHighlight(start == -2 ? last : start);
    }
    m_window->slot_RemoterPlayList_button(key);
    // Released at once, before the hold can take the highlight to the end of the table.
    m_window->slot_RemoterPlayList_button(key == RemoteUpPressed ? RemoteUpReleased : RemoteDownReleased);
    QCOMPARE(table()->currentIndex().row(), expected == -2 ? last : expected);
    QCOMPARE(table()->verticalScrollBar()->isVisible(), scrollBar);
}

void TestMainWindowRemote::queueHoldJumpsToLastRow()
{
    holdStill();
    enterPlayer();
    setQueueHighlight(1);
    m_window->slot_RemoterPlayList_button(RemoteDownPressed);
    // The press itself moves one row, from 1 to 2; the jump comes while the key stays down. The
    // queue has more than five songs, so the last row cannot be mistaken for row 2.
    QCOMPARE(table()->currentIndex().row(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(table()->currentIndex().row(), m_rows - 1, kHoldMs);
    m_window->slot_RemoterPlayList_button(RemoteDownReleased);

    m_window->slot_RemoterPlayList_button(RemoteUpPressed);
    QTRY_COMPARE_WITH_TIMEOUT(table()->currentIndex().row(), 0, kHoldMs);
    m_window->slot_RemoterPlayList_button(RemoteUpReleased);
}

void TestMainWindowRemote::queueHighlightTimesOutAndReturns()
{
    holdStill();
    enterPlayer();
    setQueueHighlight(3);
    QTRY_COMPARE_WITH_TIMEOUT(table()->currentIndex().row(), -1, kCancelMs);
    // The time-out takes the highlight away but the page keeps the row, so the next key returns to
    // 3 and not to the top.
    QCOMPARE(page()->m_selectedRow, 3);
    m_window->slot_RemoterPlayList_button(RemoteDownPressed);
    m_window->slot_RemoterPlayList_button(RemoteDownReleased);
    QCOMPARE(table()->currentIndex().row(), 3);
}

void TestMainWindowRemote::okPlaysCurrentRowOnly()
{
    holdStill();
    enterPlayer();
    QSignalSpy spy(m_window, SIGNAL(sigPlayByPos(uint)));
    // Without a highlight there is no current row, and OK must not fall back to some song.
    m_window->slot_TimerCancelSelect();
    m_window->slot_RemoterPlayList_button(RemoteOkPressed);
    QCOMPARE(spy.count(), 0);

    setQueueHighlight(2);
    m_window->slot_RemoterPlayList_button(RemoteOkPressed);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toUInt(), 2u);
    // Rows and the signal count from 0, mpc's status from 1: row 2 is shown as #3.
    QTRY_VERIFY_WITH_TIMEOUT(mpc({QStringLiteral("status")}).contains(QStringLiteral("#3/")), kStateMs);
}

// ------------------------------------------------------ play-mode buttons

void TestMainWindowRemote::playModeWalk_data()
{
    QTest::addColumn<QStringList>("modes"); // mpc commands setting MPD's modes
    QTest::addColumn<QList<int>>("keys");
    // The position in the walk: 0 backward, 1 forward, 2 play/pause, 3 play mode, 4 shuffle.
    QTest::addColumn<int>("focused"); // the play-mode button with the focus

    const int left = RemoteLeftPressed;
    const int right = RemoteRightPressed;
    // The repeat command has to stay first in these lists, because playModeWalk() looks at
    // modes.first() to tell whether repeat is on.
    const QStringList off = {"repeat off", "single off", "random off"};
    const QStringList repeatAll = {"repeat on", "single off", "random off"};
    const QStringList repeatOne = {"repeat on", "single on", "random off"};
    QTest::newRow("left on the first stays") << off << QList<int>{left} << 0;
    QTest::newRow("right once") << off << QList<int>{right} << 1;
    QTest::newRow("right twice") << off << QList<int>{right, right} << 2;
    QTest::newRow("right to the mode button") << off << QList<int>{right, right, right} << 3;
    QTest::newRow("right to shuffle, repeat off") << off << QList<int>{right, right, right, right} << 4;
    QTest::newRow("right to shuffle, repeat all") << repeatAll << QList<int>{right, right, right, right} << 4;
    // In repeat-one the walk ends at the mode button: the fourth right key leaves the focus on 3
    // instead of moving it to 4.
    QTest::newRow("repeat one keeps the mode button")
        << repeatOne << QList<int>{right, right, right, right} << 3;
    QTest::newRow("right past the last stays") << off << QList<int>{right, right, right, right, right} << 4;
    QTest::newRow("back from shuffle") << off << QList<int>{right, right, right, right, left} << 3;
    QTest::newRow("back to the first") << off << QList<int>{right, right, left, left} << 0;
}

void TestMainWindowRemote::playModeWalk()
{
    QFETCH(QStringList, modes);
    QFETCH(QList<int>, keys);
    QFETCH(int, focused);
    for (const QString& mode : modes)
        mpc(mode.split(QLatin1Char(' ')));
    const bool repeatOne = modes.contains(QStringLiteral("single on"));
    // Repeat off gives 0, repeat all 4 and repeat one 12.
    const int expectedMode = modes.first() == QLatin1String("repeat on") ? (repeatOne ? 12 : 4) : 0;
    // The walk depends on the mode the page knows, so the keys have to wait until MPD's change has
    // reached it. The random bit is masked out of the comparison.
    QTRY_COMPARE_WITH_TIMEOUT(page()->m_playMode & ~PLAY_MODE_RANDOM, expectedMode, kStateMs);

    enterPlayModes();
    for (int key : keys)
        m_window->slot_RemoterPlayMode(key);

    Ui_CPlayUI* form = page()->ui;
    NewPushButton* buttons[] = {form->btnfastbackward, form->btnfastforward, form->btnplayPause,
                                form->btnplaymode, form->btnrandom};
    // The first two buttons get their focus picture straight from the key. The other three carry a
    // flag that the page uses at its next redraw, so for them the flag is checked at once and the
    // picture is waited for.
    QCOMPARE(shows(buttons[0], buttons[0]->focusOffIcon), focused == 0);
    QCOMPARE(shows(buttons[1], buttons[1]->focusOffIcon), focused == 1);
    for (int i = 2; i < 5; ++i)
        QCOMPARE(buttons[i]->getflag(), focused == i);
    // The page redraws a flagged button with its focus pictures.
    NewPushButton* random = form->btnrandom;
    QTRY_VERIFY(shows(random, focused == 4 ? random->focusOffIcon : random->offIcon));

    current_menu = 0;
    m_window->slot_RemoterSetSelectmenubar(0); // leaving takes the focus off
    for (int i = 2; i < 5; ++i)
        QVERIFY(!buttons[i]->getflag());
    QTRY_VERIFY(shows(random, random->offIcon));
    // Random needs no reset, since each row's commands turn it off.
    mpc({QStringLiteral("repeat"), QStringLiteral("off")});
    mpc({QStringLiteral("single"), QStringLiteral("off")});
}

void TestMainWindowRemote::okOnPlayPauseActsOnPress()
{
    mpc({QStringLiteral("play")});
    waitForState(kStatePlay);
    enterPlayModes();
    m_window->slot_RemoterPlayMode(RemoteRightPressed);
    // From button 0 two right keys lead over 1 to the play/pause button at 2.
    m_window->slot_RemoterPlayMode(RemoteRightPressed);
    QVERIFY(page()->ui->btnplayPause->getflag());
    NewPushButton* playPause = page()->ui->btnplayPause;
    QTRY_VERIFY(shows(playPause, playPause->focusIcon)); // playing, under the focus

    m_window->slot_RemoterPlayMode(RemoteOkPressed);
    // Here the press acts, unlike the play/pause key, which acts on its release. A second toggle
    // on the release would have MPD playing again after the quiet time.
    QTRY_COMPARE_WITH_TIMEOUT(mpdState(), QStringLiteral("paused"), kStateMs);
    waitForState(kStatePause);
    m_window->slot_RemoterPlayMode(RemoteOkReleased);
    QTest::qWait(kQuietMs);
    QCOMPARE(mpdState(), QStringLiteral("paused"));
    QTRY_VERIFY(shows(playPause, playPause->focusOffIcon));
    enterPlayer();
    QTRY_VERIFY(shows(playPause, playPause->offIcon));
}

// ------------------------------------------------------------- menu bar

void TestMainWindowRemote::menubarEntryFollowsBrowserRoot_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("entry");
    // The first part of the path decides: usb gives entry 13, smb 12 and Music 11.
    QTest::newRow("usb") << "usb/sdz1/Album" << kEntryUsb;
    QTest::newRow("smb") << "smb/Server/Share" << kEntryNas;
    QTest::newRow("Music") << "Music/HDD1" << kEntryDisk;
}

void TestMainWindowRemote::menubarEntryFollowsBrowserRoot()
{
    QFETCH(QString, folder);
    QFETCH(int, entry);
    openBrowser(kHdd, m_hddEntries);
    // Changes just the model's idea of its folder, not the entries shown, so neither a USB disk
    // nor a network share is needed.
    browser()->getmodel()->setcurDir(folder);
    current_page = 0;
    current_menu = 1;
    m_window->slot_RemoterSetSelectmenubar(1);
    QCOMPARE(int(index_button), entry);
    NewPushButton* highlighted = button(entry);
    QVERIFY(shows(highlighted, highlighted->focusIcon));
    QCOMPARE(browser()->ui->listView->currentIndex().row(), -1);

    // Up on the entry goes back to the grid, at the level's saved row.
    browser()->rowStack.clear();
    // On the USB entry a press alone does not leave the menu bar, as upKeyOnUsbButton() shows, so
    // that row sends the disk entry instead. The other rows send their own entry.
    m_window->slot_RemoterButton_UP(entry == kEntryUsb ? kEntryDisk : entry, true);
    QCOMPARE(int(current_menu), 0);
    QVERIFY(shows(highlighted, highlighted->onIcon));
    // With the stack of saved rows emptied there is nothing to return to, and the grid starts at
    // row 0.
    QCOMPARE(browser()->ui->listView->currentIndex().row(), 0);
    m_window->slot_RemoterButton_UP(entry, false);
    QString hdd = kHdd;
    browser()->getmodel()->setcurDir(hdd);
    m_window->slotEnterPlayer();
}

void TestMainWindowRemote::menubarWalkMovesHighlight()
{
    openBrowser(kHdd, m_hddEntries);
    current_menu = 1;
    m_window->slot_RemoterSetSelectmenubar(1);
    NewPushButton* disk = button(kEntryDisk);
    QVERIFY(shows(disk, disk->focusIcon));

    QLabel* wireless = m_window->findChild<QLabel*>(QStringLiteral("labelWireLess"));
    index_button = 14;
    m_window->slot_RemoterSetSelectmenubutton(14);
    // A menu button without the highlight shows its onIcon, while the transport buttons below go
    // back to their offIcon.
    QVERIFY(shows(disk, disk->onIcon));
    QCOMPARE(wireless->styleSheet().size(), kLabelFocusLength);
    QVERIFY(wireless->styleSheet().contains(QStringLiteral("qlineargradient")));

    NewPushButton* setting = button(kEntrySetting);
    index_button = kEntrySetting;
    m_window->slot_RemoterSetSelectmenubutton(kEntrySetting);
    QCOMPARE(wireless->styleSheet(), QString::fromLatin1(kLabelNormal));
    QVERIFY(shows(setting, setting->focusIcon));

    // A transport button has no focus picture: its pressed picture marks
    // it, and leaving it restores the normal one.
    NewPushButton* play = button(3);
    index_button = 3;
    m_window->slot_RemoterSetSelectmenubutton(3);
    QVERIFY(shows(play, play->onIcon));
    index_button = kEntryDisk;
    m_window->slot_RemoterSetSelectmenubutton(kEntryDisk);
    QVERIFY(shows(play, play->offIcon));
    QVERIFY(shows(setting, setting->onIcon));
    m_window->slotEnterPlayer();
}

void TestMainWindowRemote::okOnPlayerReturnsAndHighlightsDisk()
{
    openBrowser(kHdd, m_hddEntries);
    current_menu = 1;
    m_window->slot_RemoterSetSelectmenubar(1);
    index_button = kEntryPlayer;
    m_window->slot_RemoterSetSelectmenubutton(kEntryPlayer);
    // Taken from the browser's form, because button() has no name for entry 10.
    NewPushButton* player = browser()->ui->btnPlayer;
    QVERIFY(shows(player, player->focusOffIcon)); // the player button's highlight picture

    m_window->slot_RemoterButton_OK_PRESSED(kEntryPlayer);
    m_window->slot_RemoterButton_OK_RELEASED(kEntryPlayer);
    QVERIFY(!page()->isHidden());
    QCOMPARE(int(current_page), 1);
    // The player button belongs to the browser, which has just been left, so the highlight moves
    // to the disk entry.
    QCOMPARE(int(index_button), kEntryDisk);
    QVERIFY(shows(button(kEntryDisk), button(kEntryDisk)->focusIcon));
    QVERIFY(shows(player, player->onIcon));
}

// The mode labels sit with the transport buttons on the player bar.
void TestMainWindowRemote::okOnModeLabelFollowsVisibleLabel()
{
    enterPlayer();
    // isVisible() is false for a widget inside a hidden parent. With either container hidden the
    // label checks below would say nothing about the labels themselves.
    page()->ui->widgetPlayerBar->show();
    page()->ui->playControlWidget->show();
    const int repeatSingle = kEntryRepeatSingle;
    const int repeat = kEntryRepeatSingle + 3;
    for (int entry = kEntryRepeatSingle; entry <= repeat; ++entry)
        label(entry)->setVisible(entry == repeatSingle);
    // Area 4 is the menu bar of the now-playing page.
    current_menu = 4;
    index_button = repeatSingle;
    m_window->slot_RemoterSetSelectmenubutton(repeatSingle);
    QCOMPARE(label(repeatSingle)->styleSheet().size(), kLabelFocusLength);

    // Its tap hides it and shows the repeat label, which takes the highlight.
    m_window->slot_RemoterButton_OK_PRESSED(repeatSingle);
    QVERIFY(!label(repeatSingle)->isVisible());
    // The highlight follows the label that is now visible: entry 6 gives way to 9, and the next
    // press leads from 9 to 7.
    QCOMPARE(int(index_button), repeat);
    QCOMPARE(label(repeat)->styleSheet().size(), kLabelFocusLength);
    QCOMPARE(label(repeatSingle)->styleSheet(), QString::fromLatin1(kLabelNormal));
    QTRY_VERIFY_WITH_TIMEOUT(mpc({QStringLiteral("status")}).contains(QStringLiteral("repeat: on")),
                             kStateMs);

    // The repeat label's tap shows the shuffle label, next in the cycle.
    m_window->slot_RemoterButton_OK_PRESSED(repeat);
    QCOMPARE(int(index_button), kEntryRepeatSingle + 1);
    const int now = kEntryRepeatSingle + 1;

    // Up leaves the menu bar for the queue and takes the highlight off.
    m_window->slot_RemoterButton_UP(now, true);
    m_window->slot_RemoterButton_UP(now, false);
    QCOMPARE(int(current_menu), 0);
    QCOMPARE(label(now)->styleSheet(), QString::fromLatin1(kLabelNormal));
    for (int entry = kEntryRepeatSingle; entry <= repeat; ++entry)
        label(entry)->hide();
    // The presses above changed MPD's modes; later cases start from all four being off.
    for (const char* mode : {"repeat", "single", "random", "consume"})
        mpc({QLatin1String(mode), QStringLiteral("off")});
    m_window->slotEnterPlayer();
}

void TestMainWindowRemote::upKeyOnUsbButton()
{
    openBrowser(kHdd, m_hddEntries);
    current_menu = 1;

    // Pressed and released within a second: leaves the menu bar on release.
    m_window->slot_RemoterButton_UP(kEntryUsb, true);
    // The press decides nothing yet, because it may still become a hold.
    QCOMPARE(int(current_menu), 1);
    m_window->slot_RemoterButton_UP(kEntryUsb, false);
    QCOMPARE(int(current_menu), 0);

    // Held: the eject pop-up's turn (no disk here), the release does nothing.
    current_menu = 1;
    m_window->slot_RemoterButton_UP(kEntryUsb, true);
    // Longer than the 1000 ms hold. qWait() keeps the event loop running, without which the timer
    // could not fire.
    QTest::qWait(1200);
    m_window->slot_RemoterButton_UP(kEntryUsb, false);
    QCOMPARE(int(current_menu), 1);
    m_window->slotEnterPlayer();
}

// The now-playing page's menu bar (after its network pop-up closed): up
// goes to the queue table, and only one highlight remains.
void TestMainWindowRemote::upLeavesNowPlayingMenubar()
{
    holdStill();
    enterPlayer();
    // Gives the queue a row to come back to; after the up key the focus has to be on this one.
    setQueueHighlight(2);
    const int wireless = 14;
    QLabel* wirelessLabel = m_window->findChild<QLabel*>(QStringLiteral("labelWireLess"));
    current_menu = 4;
    index_button = wireless;
    m_window->slot_RemoterSetSelectmenubutton(wireless);
    QCOMPARE(wirelessLabel->styleSheet().size(), kLabelFocusLength);
    m_window->slot_RemoterButton_UP(wireless, true);
    m_window->slot_RemoterButton_UP(wireless, false);
    QCOMPARE(int(current_menu), 0);
    QCOMPARE(table()->currentIndex().row(), 2);
    QCOMPARE(wirelessLabel->styleSheet(), QString::fromLatin1(kLabelNormal));
}

// --------------------------------------------------------- page arrows

void TestMainWindowRemote::browserArrows_data()
{
    QTest::addColumn<int>("cur");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    // A page holds 12 entries: 11 is the last of the first page, with more to the right, and 12
    // the first of the second. For 12 to show the left arrow alone the folder must fit on two
    // pages.
    QTest::newRow("entry 12, the last page") << 12 << true << false;
    QTest::newRow("entry 11, the first page") << 11 << false << true;
    QTest::newRow("entry 0") << 0 << false << true;
}

void TestMainWindowRemote::browserArrows()
{
    QFETCH(int, cur);
    QFETCH(bool, left);
    QFETCH(bool, right);
    openBrowser(kHdd, m_hddEntries);
    // Starting once from each look shows that an arrow is taken away as well as drawn; a single
    // start could hide an arrow that is left standing.
    for (int from : {0, 12}) { // from either look
        m_window->slotSetLeftRightHide(from);
        m_window->slotSetLeftRightHide(cur);
        QCOMPARE(labelShowsPicture(browser()->ui->lableft), left);
        QCOMPARE(labelShowsPicture(browser()->ui->labright), right);
    }
}

// ------------------------------------------------------------ menu hold

void TestMainWindowRemote::menuHoldOpensCurrentSongFolder()
{
    const QString song = QStringLiteral("Music/HDD1/Sine Tones 44k/02 - E 660.flac");
    const QStringList files =
        mpc({QStringLiteral("playlist"), QStringLiteral("-f"), QStringLiteral("%file%")})
            .split(QLatin1Char('\n'));
    QVERIFY(files.contains(song));
    // mpc counts songs from 1 and indexOf() from 0, hence the 1 added. The check above makes sure
    // that the song was found.
    mpc({QStringLiteral("play"), QString::number(files.indexOf(song) + 1)});
    // The folder comes from the page's current song, so the page has to know it before the slot is
    // called.
    QTRY_COMPARE_WITH_TIMEOUT(page()->m_currentUri, song, kStateMs);
    enterPlayer();

    menu_key_flag = false; // released before the hold ran out
    m_window->slotGotoCurrentSongdir();
    QVERIFY(browser()->isHidden());

    // Stands for a key that is still down when the hold runs out. The slot answers by setting
    // menu_key, which is cleared first so that the change can be seen.
    menu_key_flag = true;
    menu_key = false;
    m_window->slotGotoCurrentSongdir();
    QVERIFY(menu_key);
    QVERIFY(!browser()->isHidden());
    QCOMPARE(browser()->getmodel()->getcurDir(), QStringLiteral("Music/HDD1/Sine Tones 44k"));
    // Both are globals that outlast this case, so they are put back before the next menu key.
    menu_key_flag = false;
    menu_key = false;
    m_window->slotEnterPlayer();
}

// A minute without a panel line: the volume line goes out every time, the
// settings file is written only when a volume changed since the last save.
void TestMainWindowRemote::idleSaveWritesOnlyChangedVolumes()
{
    const QString config = QStringLiteral("/opt/zorvik/config.ini");
    QSignalSpy volumeLines(m_window, &MainWindow::sigSetVol);
    m_window->slotGotoListpage(); // whatever earlier cases changed is saved now
    // With the file gone, its existence after a call tells whether that call saved.
    QVERIFY(QFile::remove(config));

    m_window->slotGotoListpage();
    QVERIFY2(!QFile::exists(config), "unchanged volumes were written");
    // Both calls so far sent the volume line, the one that wrote no file included.
    QCOMPARE(volumeLines.count(), 2);

    // The network worker stores the volume lines it is sent, so it may
    // still put the earlier value back meanwhile: the file holds one of
    // the two.
    const int earlier = ghw_vol;
    // Has to differ from the current value, or there would be nothing to save: 100 becomes 101,
    // anything else becomes 100.
    const int changed = earlier == 100 ? 101 : 100;
    ghw_vol = changed;
    m_window->slotGotoListpage();
    QVERIFY2(QFile::exists(config), "a changed volume was not written");
    QSettings settings(config, QSettings::IniFormat);
    const int saved = settings.value(QStringLiteral("hwvol")).toInt();
    QVERIFY2(saved == changed || saved == earlier, qPrintable(QString::number(saved)));
    QCOMPARE(settings.value(QStringLiteral("audio")).toString(), getCurAudio());
    QCOMPARE(volumeLines.count(), 3);
}

// The idle save after a start without the sound card (no output selected)
// keeps the stored output, as the SIGTERM save does.
void TestMainWindowRemote::idleSaveKeepsOutputWhenNoneSelected()
{
    const QString config = QStringLiteral("/opt/zorvik/config.ini");
    m_window->slotGotoListpage(); // whatever earlier cases changed is saved now
    // The temporary object writes the file when it is destroyed at the end of this statement, so
    // the stored output is hdmi before the save below.
    QSettings(config, QSettings::IniFormat).setValue(QStringLiteral("audio"), QStringLiteral("hdmi"));
    setCurAudio(QString());
    // A changed volume is needed to make the idle save write at all; without it the stored output
    // would survive for the wrong reason.
    const int changed = gsoft_vol == 40 ? 41 : 40;
    gsoft_vol = changed;
    m_window->slotGotoListpage();
    // Put back before the comparisons, so that a failing one does not leave the later cases
    // without an output.
    setCurAudio(QStringLiteral("mp"));
    QSettings settings(config, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("audio")).toString(), QStringLiteral("hdmi"));
    QCOMPARE(settings.value(QStringLiteral("sotfvol")).toInt(), changed);
}

// MPD's volume changes: the now-playing page's volume line reaches the
// front panel through the panel writer.
void TestMainWindowRemote::nowPlayingVolumeReachesPanel()
{
    panelOutput(QByteArray(), 0); // what earlier cases sent
    holdStill();
    // MPD reports a change just when the value differs from the present one, so 38 is used when
    // the volume is already 37.
    const int volume = gsoft_vol == 37 ? 38 : 37;
    mpc({QStringLiteral("volume"), QString::number(volume)});
    // The whole line as the panel gets it, with its blank lines; for 37 that is setVol(37) between
    // two newlines on either side.
    const QByteArray line = "\n\nsetVol(" + QByteArray::number(volume) + ")\n\n";
    const QByteArray sent = panelOutput(line, kStateMs);
    QVERIFY2(sent.contains(line), sent.right(200).constData());
}

// The wireless indicator's OK opens the pop-up; its section takes the
// arrows (from the switch down to AP); the menu key presses the indicator again,
// which closes the pop-up.
void TestMainWindowRemote::networkPopupByPanelLines()
{
    enterPlayer();
    page()->ui->widgetPlayerBar->show();
    current_menu = 4;
    index_button = kEntryWireless;
    m_window->slot_RemoterSetSelectmenubutton(kEntryWireless);
    QVERIFY(panelLine("ir_down(92)"));
    // Focus area 5 is the pop-up and 4 the menu bar it was opened from, to which closing it has to
    // return.
    QTRY_COMPARE(int(current_menu), 5);
    auto* popup = page()->findChild<QWidget*>(QStringLiteral("networkWidget"));
    QVERIFY(popup && popup->isVisible());
    auto* apButton = popup->findChild<QWidget*>(QStringLiteral("btnAP"));
    QVERIFY(apButton);
    QVERIFY(panelLine("ir_down(12)"));
    // The hover style marks the focused button, so one down key has brought the focus to AP.
    QTRY_COMPARE(apButton->styleSheet(), btnsly_hover);
    QVERIFY(panelLine("ir_up(77)"));
    QTRY_COMPARE(int(current_menu), 4);
    QVERIFY(!popup->isVisible());
    enterPlayer();
}

// The window needs a full GUI application, which the guiless variant of this macro does not
// create.
QTEST_MAIN(TestMainWindowRemote)
#include "tst_mainwindowremote.moc"
