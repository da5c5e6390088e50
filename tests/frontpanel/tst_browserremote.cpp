// The remote on the library browser, inside the box sandbox, with the box's
// MPD started by the program and the sandbox's music plus two folders the
// test adds: "Remote Many" with 30 album folders (three pages) and "Remote
// Ten" with 10 songs. The grid keys walk and page the real list view, the up
// key goes one folder up, OK opens folders and plays songs in MPD, and the
// eject menu and the forced-eject question answer the remote's keys.

#include "boxmpd.h"
#include "common/globals.h"
#include "common/waittips.h"
#include "engine/enginetypes.h"
#include "frontpanel/remoter.h"
#include "main/mainwindow.h"
#include "modalwait.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewdelegate.h"
#include "screens/ccategoryviewmodel.h"
#include "screens/cplayui.h"
#include "ui_ccategoryview.h"
#include <QLabel>
#include <QListView>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

using boxmpd::mpdEntries;
using boxmpd::shell;

namespace {
// These times are upper limits for waiting, not fixed pauses: a QTRY check goes on as soon as its
// condition holds.
const int kMpdStartMs = 30000;
const int kListingMs = 15000;
const int kPlayMs = 10000;
const int kHoldMs = 4000;
const int kModalMs = 5000;
// The same -1 that an invalid QModelIndex gives as its row, so it can be compared with row()
// directly.
const int kMenuKeyRow = -1; // the focus is off the grid
// The grid has 4 columns and 12 entries to a page. 30 entries fill pages 0-11 and 12-23 and leave
// 24-29 on a short third page; 10 entries leave the last two cells of their third row empty.
const int kManyCount = 30;
const int kTenCount = 10;
// These paths are relative to MPD's music folder, whereas kSource below is a full path for the
// shell.
const QString kHdd = QStringLiteral("Music/HDD1");
const QString kMany = QStringLiteral("Music/HDD1/Remote Many");
const QString kTen = QStringLiteral("Music/HDD1/Remote Ten");
const QString kSource = QStringLiteral("/opt/media/Music/HDD1/Sine Tones 44k/01 - A 440.flac");

// Lays out the two test folders in the sandbox's media tree.
bool makeTestFolders()
{
    // seq -w pads the numbers to equal width (01 to 30, 01 to 10), so sorting by name is also
    // sorting by number and "Song 04" lands on row 3. mkdir -p and cp accept folders and files
    // left from an earlier run.
    const QString script = QStringLiteral("set -e; src='%1'; root=/opt/media/Music/HDD1\n"
                                          "for i in $(seq -w 1 %2); do\n"
                                          "  mkdir -p \"$root/Remote Many/Folder $i\"\n"
                                          "  cp \"$src\" \"$root/Remote Many/Folder $i/01 - Track.flac\"\n"
                                          "done\n"
                                          "mkdir -p \"$root/Remote Ten\"\n"
                                          "for i in $(seq -w 1 %3); do\n"
                                          "  cp \"$src\" \"$root/Remote Ten/Song $i.flac\"\n"
                                          "done\n")
                               .arg(kSource)
                               .arg(kManyCount)
                               .arg(kTenCount);
    // With set -e the script ends at the first command that fails, so exit code 0 means that all
    // folders and songs were laid out.
    return shell(script) == 0;
}

} // namespace

// All cases share one main window and one running MPD, because starting them is slow and only done
// once. Each case therefore first brings the browser to the folder it needs and doesn't rely on
// where the previous one ended.
class TestBrowserRemote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void gridKeys_data();
    void gridKeys();
    void pageFlipsShowTheNewPage();
    void shortUpOnTopRowGoesOneFolderUp();
    void heldUpGoesUpOnce();
    void okOpensFolderThenPlaysSong();
    void gridKeyCancelsReturnAfterTouchTap();
    void ejectMenu_data();
    void ejectMenu();
    void forcedEjectQuestion_data();
    void forcedEjectQuestion();

private:
    void openFolder(const QString& folder, int count);
    void setRow(int row);
    int row() const;
    void keys(const QList<int>& codes);

    // These look the objects up through the window on each call, so they work only after
    // initTestCase has created it.
    CCategoryView* browser() const { return m_window->findChild<CCategoryView*>(); }
    QListView* view() const { return browser()->findChild<QListView*>(QStringLiteral("listView")); }
    CCategoryViewModel* model() const { return browser()->getmodel(); }

    MainWindow* m_window = nullptr;
};

void TestBrowserRemote::initTestCase()
{
    // A skip in initTestCase makes QtTest leave out the test functions too.
    if (!boxmpd::isInBox())
        QSKIP("runs inside the box sandbox");
    registerEngineTypes();
    QVERIFY(makeTestFolders());
    QVERIFY(boxmpd::writeFile(QStringLiteral("/opt/zorvik/config.ini"), "[General]\nupnp=false\nlanguage=0\n",
                              0600));
    boxmpd::openMpdStartGates();
    m_window = new MainWindow;
    m_window->show();
    // The waits build on each other: MPD must answer before its entries can be counted, and both
    // folders must be in its database before a case can list them.
    QTRY_VERIFY_WITH_TIMEOUT(boxmpd::mpdAnswers(), kMpdStartMs);
    QTRY_COMPARE_WITH_TIMEOUT(mpdEntries(kMany), kManyCount, kMpdStartMs);
    QTRY_COMPARE_WITH_TIMEOUT(mpdEntries(kTen), kTenCount, kMpdStartMs);
    // The start-up refresh has finished: no listing arrives unasked later.
    QTRY_VERIFY_WITH_TIMEOUT(!boxmpd::mpc({QStringLiteral("status")}).contains(QStringLiteral("Updating")),
                             kMpdStartMs);
    QTRY_VERIFY_WITH_TIMEOUT(MainWindow::waittips->isHidden(), kMpdStartMs);
    // MPD was not playing at start: the first status opened the browser at
    // the disks. Its listing is in before the cases begin.
    auto* page = m_window->findChild<CPlayUI*>();
    QTRY_VERIFY_WITH_TIMEOUT(page->startUpDecided(), kMpdStartMs);
    // The folder name alone doesn't show that the listing is complete, so the number of entries is
    // compared with what MPD itself reports.
    QTRY_VERIFY_WITH_TIMEOUT(!browser()->isHidden() && model()->getcurDir() == QLatin1String("Music") &&
                                 model()->data_count() == mpdEntries(QStringLiteral("Music")),
                             kMpdStartMs);
    // No real disk here: the eject requests stop at the browser.
    QObject::disconnect(browser(), SIGNAL(sig_umount(QString)), nullptr, nullptr);
    // With no receiver and slot named, this drops every connection the signal has at this time.
    // The spies in the eject cases connect later and so still see it.
    QObject::disconnect(browser(), SIGNAL(sig_Forciblyumount(QString)), nullptr, nullptr);
}

void TestBrowserRemote::init()
{
    // A test is no front-panel line: keep the idle return away.
    m_window->slotSetWatchdog();
}

void TestBrowserRemote::cleanupTestCase()
{
    // The window is gone before MPD is killed, so no part of the program is left to see the
    // connection break. The -x option matches the exact process name only.
    delete m_window;
    m_window = nullptr;
    shell(QStringLiteral("pkill -x mpd"));
}

// Opens the browser at folder and waits for its listing; the remote focus
// is then on the grid.
void TestBrowserRemote::openFolder(const QString& folder, int count)
{
    // If the browser already shows this folder with the right count, nothing is reloaded, and
    // waiting for a model reset would time out.
    if (browser()->isHidden() || model()->getcurDir() != folder || model()->data_count() != count) {
        // The spy has to exist before the folder is requested, or a reset that comes during the
        // call would be missed.
        QSignalSpy listed(model(), SIGNAL(modelReset()));
        m_window->slotAutoShowUsbdisk(folder);
        QTRY_VERIFY_WITH_TIMEOUT(!listed.isEmpty(), kListingMs);
    }
    QVERIFY(!browser()->isHidden());
    // A reset alone may not mean that the wanted listing is in, so both the count and the folder
    // are waited for.
    QTRY_VERIFY_WITH_TIMEOUT(model()->data_count() == count && model()->getcurDir() == folder, kListingMs);
    // These globals decide where the remote's keys act. Here they are put back to the browser page
    // with the focus on the grid, whatever the case before left in them.
    current_page = 0;
    current_menu = 0;
}

void TestBrowserRemote::setRow(int r)
{
    // A negative row clears the current entry, which is how a case starts with nothing selected.
    view()->setCurrentIndex(r < 0 ? QModelIndex() : model()->index(r, 0));
}

int TestBrowserRemote::row() const
{
    return view()->currentIndex().row();
}

void TestBrowserRemote::keys(const QList<int>& codes)
{
    // Only the release of the up key needs to be listed: the press is sent just before it. A
    // listed press is dropped, so a held key can't be played through this helper and is sent
    // directly instead.
    for (int code : codes) {
        if (code == RemoteUpPressed) // a press is followed by its release
            continue;
        if (code == RemoteUpReleased)
            m_window->slot_RemoterPlayDirectory_button(RemoteUpPressed);
        m_window->slot_RemoterPlayDirectory_button(code);
    }
}

void TestBrowserRemote::gridKeys_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("expected");

    // Down and up move by 4, one grid row, and left and right by 1. The expected value is the row
    // in the whole listing, not on the page.
    const int down = RemoteDownPressed;
    const int left = RemoteLeftPressed;
    const int right = RemoteRightPressed;
    const int up = RemoteUpReleased; // pressed and released within a second
    QTest::newRow("down within the page") << kMany << 5 << QList<int>{down} << 9;
    // 5 + 4 = 9 is still on page one, but 9 + 4 = 13 belongs to page two. Down never turns a page;
    // the focus goes to the menu keys instead.
    QTest::newRow("down onto the next page leaves the grid")
        << kMany << 5 << QList<int>{down, down} << kMenuKeyRow;
    // 8 + 4 = 12 is beyond the last entry, 9. In the next row 6 + 4 = 10 is a cell on the same
    // page, but one without an entry, and the result is the same.
    QTest::newRow("down past the listing's end leaves the grid")
        << kTen << 8 << QList<int>{down} << kMenuKeyRow;
    QTest::newRow("down onto the empty cell after the last leaves the grid")
        << kTen << 6 << QList<int>{down} << kMenuKeyRow;
    QTest::newRow("left within the row") << kMany << 6 << QList<int>{left} << 5;
    // Left in the first column turns back a page and lands on that page's first entry: 12 - 12 =
    // 0, not the neighbour 11.
    QTest::newRow("left on the first of page two") << kMany << 12 << QList<int>{left} << 0;
    // Page one has no page before it, so left in its first column goes to entry 0, not to 3 at the
    // end of the row above.
    QTest::newRow("left in the first column of page one") << kMany << 4 << QList<int>{left} << 0;
    QTest::newRow("left on entry 0") << kMany << 0 << QList<int>{left} << 0;
    QTest::newRow("right within the row") << kMany << 5 << QList<int>{right} << 6;
    QTest::newRow("right in the last column") << kMany << 11 << QList<int>{right} << 12;
    // Right in the last column heads for the next page, which would begin at 12. The listing ends
    // at 9, so the last entry is taken.
    QTest::newRow("right past a short last page") << kTen << 3 << QList<int>{right} << 9;
    QTest::newRow("right on the last entry") << kTen << 9 << QList<int>{right} << 9;
    // With nothing selected the step is counted as if from entry 0, which gives 1.
    QTest::newRow("right with no current entry") << kMany << -1 << QList<int>{right} << 1;
    QTest::newRow("up below the top row") << kMany << 6 << QList<int>{up} << 2;
    // 13 is in the top row of page two (12 to 15). Up neither moves to 9 on page one nor leaves
    // the folder; that happens only from the top row of page one.
    QTest::newRow("up on the top row of page two") << kMany << 13 << QList<int>{up} << 13;
}

void TestBrowserRemote::gridKeys()
{
    QFETCH(QString, folder);
    QFETCH(int, start);
    QFETCH(QList<int>, codes);
    QFETCH(int, expected);
    openFolder(folder, folder == kMany ? kManyCount : kTenCount);
    setRow(start);

    keys(codes);
    QCOMPARE(row(), expected);
    // current_menu is 1 while the focus is off the grid and 0 while it is on it, and it has to
    // change together with the cleared entry.
    QCOMPARE(int(current_menu), expected == kMenuKeyRow ? 1 : 0);
    QCOMPARE(model()->getcurDir(), folder);
    if (codes.contains(RemoteDownPressed))
        QCOMPARE(int(list_direction), 1);
}

// A page flip scrolls the grid: the new entry is on the screen, the busy
// overlay is gone again and the arrows show where more pages are.
void TestBrowserRemote::pageFlipsShowTheNewPage()
{
    openFolder(kMany, kManyCount);
    auto* leftArrow = browser()->findChild<QLabel*>(QStringLiteral("lableft"));
    auto* rightArrow = browser()->findChild<QLabel*>(QStringLiteral("labright"));
    // An arrow is switched off by taking away its picture, so the label's pixmap is tested, not
    // whether the label is visible.
    const auto showsPicture = [](QLabel* label) { return !label->pixmap(Qt::ReturnByValue).isNull(); };
    struct Flip
    {
        int from;
        int code;
        int to;
        bool left;
        bool right;
    };
    // Follows the 30 entries there and back: page two has neighbours on both sides, page three
    // only a left one and page one only a right one. Going back from 24 lands on 12, the first
    // entry of page two.
    const Flip flips[] = {{11, RemoteRightPressed, 12, true, true},
                          {23, RemoteRightPressed, 24, true, false},
                          {24, RemoteLeftPressed, 12, true, true},
                          {12, RemoteLeftPressed, 0, false, true}};
    for (const Flip& flip : flips) {
        setRow(flip.from);
        m_window->slot_RemoterPlayDirectory_button(flip.code);
        QCOMPARE(row(), flip.to);
        // The current row would be right even if the view had not scrolled, so the entry's whole
        // cell has to lie inside the visible area.
        QVERIFY(view()->viewport()->rect().contains(view()->visualRect(view()->currentIndex())));
        QTRY_VERIFY(MainWindow::waittips_Cover->isHidden());
        QCOMPARE(showsPicture(leftArrow), flip.left);
        QCOMPARE(showsPicture(rightArrow), flip.right);
    }
}

void TestBrowserRemote::shortUpOnTopRowGoesOneFolderUp()
{
    openFolder(kMany, kManyCount);
    // Entry 2 is in the top row of page one, the only place where a short up leaves the folder.
    setRow(2);
    keys({RemoteUpReleased});
    QCOMPARE(model()->getcurDir(), kHdd);
    QTRY_VERIFY_WITH_TIMEOUT(model()->data_count() > kTenCount, kListingMs);
}

// Held for a second the up key goes up at once; its release does no more.
void TestBrowserRemote::heldUpGoesUpOnce()
{
    openFolder(kMany, kManyCount);
    // From entry 6 a short up would just move to entry 2, so a change of folder can only come from
    // holding the key.
    setRow(6);
    m_window->slot_RemoterPlayDirectory_button(RemoteUpPressed);
    // Nothing may happen at the press itself, since it isn't yet known whether the key will be
    // held. The wait below lets the hold time run out.
    QCOMPARE(model()->getcurDir(), kMany);
    QTRY_COMPARE_WITH_TIMEOUT(model()->getcurDir(), kHdd, kHoldMs);
    // The late release must not count as a second up, which would go on from kHdd to its parent.
    m_window->slot_RemoterPlayDirectory_button(RemoteUpReleased);
    QCOMPARE(model()->getcurDir(), kHdd);
}

// OK on a folder opens it; OK on a song queues the folder's songs and plays
// that one; a second later the now-playing page is back.
void TestBrowserRemote::okOpensFolderThenPlaysSong()
{
    openFolder(kHdd, mpdEntries(kHdd));
    // The sandbox has other folders beside this one, so its row is looked up by path. -1 means not
    // found and fails the check after the loop.
    int tenRow = -1;
    for (int r = 0; r < model()->data_count(); ++r) {
        if (model()->index(r, 0).data(CATEGORY_ROLE_PATH).toString() == kTen)
            tenRow = r;
    }
    QVERIFY(tenRow >= 0);
    setRow(tenRow);
    m_window->slot_RemoterPlay_OK_PRESSED();
    m_window->slot_RemoterPlay_OK_RELEASED();
    QTRY_COMPARE_WITH_TIMEOUT(model()->getcurDir(), kTen, kListingMs);
    // The folder name changes before the listing need be complete, so the count is waited for
    // before any row is used.
    QTRY_COMPARE_WITH_TIMEOUT(model()->data_count(), kTenCount, kListingMs);
    QTRY_VERIFY(MainWindow::waittips_Cover->isHidden());

    setRow(0);
    // Three steps from entry 0 lead to entry 3, which is "Song 04" as the names count from 01.
    keys({RemoteRightPressed, RemoteRightPressed, RemoteRightPressed});
    QCOMPARE(row(), 3);
    m_window->slot_RemoterPlay_OK_PRESSED();
    m_window->slot_RemoterPlay_OK_RELEASED();
    const QStringList current = {QStringLiteral("current"), QStringLiteral("-f"), QStringLiteral("%file%")};
    QTRY_COMPARE_WITH_TIMEOUT(boxmpd::mpc(current).trimmed(), kTen + QStringLiteral("/Song 04.flac"),
                              kPlayMs);
    // Playing one song has to queue the whole folder, one line per song. Without trimmed the last
    // line break would make an eleventh, empty part.
    QCOMPARE(boxmpd::mpc({QStringLiteral("playlist")}).trimmed().split(QLatin1Char('\n')).size(), kTenCount);
    QVERIFY(boxmpd::mpc({QStringLiteral("status")}).contains(QStringLiteral("[playing]")));
    // Page 1 is the now-playing page. The browser must be hidden by then as well, not just lose
    // the keys.
    QTRY_COMPARE_WITH_TIMEOUT(int(current_page), 1, kPlayMs);
    QVERIFY(browser()->isHidden());
    boxmpd::mpc({QStringLiteral("stop")});
}

void TestBrowserRemote::gridKeyCancelsReturnAfterTouchTap()
{
    openFolder(kTen, kTenCount);
    // The timer belongs to the view's delegate. A touch tap starts it to leave the browser after a
    // while; a key press on the grid shows that the user is still browsing and has to stop it.
    QTimer* returnTimer = browser()->getdelegate()->returnTimer;
    const QPoint tap = view()->visualRect(model()->index(0, 0)).center();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, tap);
    QVERIFY(returnTimer->isActive());
    m_window->slot_RemoterPlayDirectory_button(RemoteRightPressed);
    QVERIFY(!returnTimer->isActive());
    // The tap made entry 0 the current one, so right moves from there to 1.
    QCOMPARE(row(), 1);
    QVERIFY(!browser()->isHidden());
    boxmpd::mpc({QStringLiteral("stop")});
}

void TestBrowserRemote::ejectMenu_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("ejected");
    const int up = RemoteUpPressed;
    const int down = RemoteDownPressed;
    const int ok = RemoteOkPressed;
    const int menu = RemoteMenuReleased;
    // The first disk is highlighted as the menu opens, so OK alone ejects "sdq" and one step down
    // reaches "sdr". An empty expected name means that no eject may be requested.
    QTest::newRow("OK ejects the highlighted disk") << QList<int>{ok} << "sdq";
    QTest::newRow("down then OK ejects the next disk") << QList<int>{down, ok} << "sdr";
    QTest::newRow("down, up, OK") << QList<int>{down, up, ok} << "sdq";
    QTest::newRow("the menu key closes without ejecting") << QList<int>{down, menu} << "";
}

void TestBrowserRemote::ejectMenu()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, ejected);
    openFolder(kTen, kTenCount);
    QSignalSpy spy(browser(), SIGNAL(sig_umount(QString)));
    bool isMenu = false;
    int menuWhileOpen = -1;
    // Has to be set up before the menu is opened: the call that shows it returns only when it is
    // closed, so the keys must be sent from within its event loop. The captured locals are still
    // alive then, as this function is waiting in that call.
    whenModalUp([&](QWidget* modal) {
        isMenu = qobject_cast<QMenu*>(modal) != nullptr;
        menuWhileOpen = current_menu;
        for (int code : codes)
            m_window->slot_RemoterRight_button(code);
        if (modal->isVisible()) // keep a failing row from hanging the test
            modal->close();
    });
    browser()->slot_showmenu(100, 100, {QStringLiteral("sdq"), QStringLiteral("sdr")});
    QVERIFY(isMenu);
    // 3 marks the open eject menu and sends the keys there. It has to be read while the menu is
    // up, because closing it sets the value back to 0.
    QCOMPARE(menuWhileOpen, 3);
    QCOMPARE(spy.count(), ejected.isEmpty() ? 0 : 1);
    if (!ejected.isEmpty())
        QCOMPARE(spy.at(0).at(0).toString(), ejected);
    QCOMPARE(int(current_page), 0);
    QCOMPARE(int(current_menu), 0);
}

void TestBrowserRemote::forcedEjectQuestion_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("forced");
    const int left = RemoteLeftPressed;
    const int right = RemoteRightPressed;
    const int ok = RemoteOkPressed;
    QTest::newRow("right then OK answers No") << QList<int>{right, ok} << false;
    // By its name this row builds on the one above, which ended on No, so the two have to stay in
    // this order.
    QTest::newRow("OK keeps the last choice") << QList<int>{ok} << false;
    QTest::newRow("left then OK answers Yes") << QList<int>{left, ok} << true;
    QTest::newRow("right, left, OK answers Yes") << QList<int>{right, left, ok} << true;
}

void TestBrowserRemote::forcedEjectQuestion()
{
    QFETCH(QList<int>, codes);
    QFETCH(bool, forced);
    openFolder(kTen, kTenCount);
    QSignalSpy spy(browser(), SIGNAL(sig_Forciblyumount(QString)));
    bool isQuestion = false;
    int menuWhileOpen = -1;
    // As with the eject menu, the answer must be prepared before the question is shown, since
    // showing it blocks. The keys go to the dialog's own slot here, not to the one that serves the
    // menu.
    whenModalUp([&](QWidget* modal) {
        isQuestion = qobject_cast<QMessageBox*>(modal) != nullptr;
        menuWhileOpen = current_menu;
        for (int code : codes)
            m_window->slot_RemoterDialo_button(code);
        if (modal->isVisible()) // keep a failing row from hanging the test
            modal->close();
    });
    browser()->slot_Forciblyumount(QStringLiteral("sdq"));
    QVERIFY(isQuestion);
    // The question has its own value, 4, apart from the menu's 3. Either answer has to bring the
    // focus back to the grid, which the last check confirms.
    QCOMPARE(menuWhileOpen, 4);
    QCOMPARE(spy.count(), forced ? 1 : 0);
    QCOMPARE(int(current_menu), 0);
}

// The full main is needed here, unlike in a test without widgets: the window and its dialogs
// require a QApplication.
QTEST_MAIN(TestBrowserRemote)
#include "tst_browserremote.moc"
