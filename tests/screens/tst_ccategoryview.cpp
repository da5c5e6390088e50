// The library browser page standalone, fed listing records directly: the
// row remembered per folder depth, pages of twelve, the refresh requests,
// the scroll bar and the two eject pop-ups.

#include "browserfixture.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewdelegate.h"
#include "ui_ccategoryview.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace browserfixture;

// Feeds the page listings through the model's slotRecDirList and checks what follows in the row
// stack, the view's current index and scroll position, and the page's signals. init() makes a
// fresh page for each test and zeroes the focus globals that the page shares with the rest of the
// program. The first listing on a fresh page sets no row, so the row tests list "Music" once
// before the listing they check. The eject tests open pop-ups that block the caller, so their key
// presses and clicks are queued on a zero timer beforehand.
class TestCCategoryView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Runs after each test and data row, also after a failed one, so no timer or connection of the
    // old page lives on into the next test.
    void cleanup() { m_page.reset(); }

    void firstListingOnlySetsArrows();
    void rememberedRowComesBack_data();
    void rememberedRowComesBack();
    void menuBarFocusMovesNoRow();
    void downAndUpKeepsTheLevelRow();
    void firstPageShowsTwelve();
    void relistAfterDragShowsTheRowsPage();
    void depthOfPaths_data();
    void depthOfPaths();
    void upperFolders_data();
    void upperFolders();
    void refreshRequests();
    void scrollBarShowsWhileScrolling();
    void firstShowListsTheRoot();
    void backgroundIsPainted();
    void ejectMenuSendsChosenDisk();
    void ejectMenuClosedSendsNothing();
    void forcedEjectAsks_data();
    void forcedEjectAsks();

private:
    // Delivers a listing as the worker does and returns the reset count.
    void list(const QString& dir, int count) { m_page->getmodel()->slotRecDirList(folders(dir, count), dir); }
    // Needs a shown page, since it reads the geometry the view has laid out.
    bool rowVisible(int row) const;

    // Replaced in init(), so a pointer taken from the page, such as its model or view, holds for
    // one test only.
    std::unique_ptr<CCategoryView> m_page;
};

void TestCCategoryView::init()
{
    // These globals outlive the page. menuBarFocusMovesNoRow leaves current_menu at 1, and without
    // the reset the next test would start with the focus away from the grid.
    current_page = 0;
    current_menu = 0;
    current_class_menu = 0;
    m_page.reset(new CCategoryView);
    QString dir = QStringLiteral("Music");
    // Set before show(), because a page shown with no folder set asks for the root, as
    // firstShowListsTheRoot checks.
    m_page->getmodel()->setcurDir(dir);
    m_page->show();
    // Row positions mean something only once the window is on screen and laid out. If this fails,
    // Qt Test skips the test function itself.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

bool TestCCategoryView::rowVisible(int row) const
{
    // Tests the centre of the cell in viewport coordinates, so a cell cut slightly by the edge
    // still counts as visible, while one more than half outside does not.
    QListView* view = m_page->ui->listView;
    const QRect rect = view->visualRect(m_page->getmodel()->index(row, 0));
    return view->viewport()->rect().contains(rect.center());
}

// The first listing reports its state through the arrow signal with the value 1, but gives the
// view no current row and leaves the stack empty.
void TestCCategoryView::firstListingOnlySetsArrows()
{
    QSignalSpy arrows(m_page.get(), &CCategoryView::sigSetLeftRightHide);
    list(QStringLiteral("Music"), 30);
    QCOMPARE(arrows.count(), 1);
    QCOMPARE(arrows.at(0).at(0).toInt(), 1);
    QVERIFY(m_page->rowStack.isEmpty());
    QVERIFY(!m_page->ui->listView->currentIndex().isValid());
}

void TestCCategoryView::rememberedRowComesBack_data()
{
    // The stack holds one row per folder level and its last entry belongs to the folder being
    // listed. firstVisible is the start of the page of twelve that holds the current row: 17 / 12
    // is page 1, which starts at row 12.
    QTest::addColumn<QList<int>>("stack");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("firstVisible");
    QTest::newRow("second page") << QList<int>{0, 17} << 30 << 17 << 12;
    // Row 20 no longer exists among 15 entries, so the page falls back to row 0 instead of the
    // nearest row left.
    QTest::newRow("row beyond a shrunk folder") << QList<int>{0, 20} << 15 << 0 << 0;
    // The boundary case: 15 entries have rows 0 to 14, so 15 is already out of range although the
    // filled-up model has 24 rows. The limit is the entry count.
    QTest::newRow("row equal to the count") << QList<int>{0, 15} << 15 << 0 << 0;
    QTest::newRow("last row") << QList<int>{0, 14} << 15 << 14 << 12;
    // "Music/HDD1" has depth 2, so {1, 2, 3, 4} is cut to {1, 2} and the 2 of that level becomes
    // current.
    QTest::newRow("deeper stack cut") << QList<int>{1, 2, 3, 4} << 30 << 2 << 0;
}

void TestCCategoryView::rememberedRowComesBack()
{
    QFETCH(QList<int>, stack);
    QFETCH(int, entries);
    QFETCH(int, current);
    QFETCH(int, firstVisible);
    // Uses up the first listing, which would not restore a row. The stack is set after it, just
    // before the listing under test.
    list(QStringLiteral("Music"), 1);
    m_page->rowStack = stack;
    QSignalSpy arrows(m_page.get(), &CCategoryView::sigSetLeftRightHide);
    list(QStringLiteral("Music/HDD1"), entries);
    QCOMPARE(m_page->rowStack.size(), 2);
    QCOMPARE(m_page->rowStack.last(), current);
    QCOMPARE(m_page->ui->listView->currentIndex().row(), current);
    // The model keeps its own copy of the current row, which has to agree with the view and the
    // stack.
    QCOMPARE(m_page->getmodel()->currentRow, current);
    QCOMPARE(arrows.count(), 1);
    QCOMPARE(arrows.at(0).at(0).toInt(), current);
    QVERIFY(rowVisible(firstVisible));
    // The first and last cell of the page together show that the view stands exactly at a page
    // start. For 15 entries row 23 is a filler cell, which still has a place in the grid.
    QVERIFY(rowVisible(firstVisible + 11));
}

void TestCCategoryView::menuBarFocusMovesNoRow()
{
    list(QStringLiteral("Music"), 1);
    // A non-zero current_menu takes the focus off the grid. The listing may then still track the
    // depth but must not select a row.
    current_menu = 1;
    QSignalSpy arrows(m_page.get(), &CCategoryView::sigSetLeftRightHide);
    list(QStringLiteral("Music/HDD1/Album"), 30);
    // The stack jumps from empty to depth 3 in one listing and is padded with zeros, so later
    // listings can rely on one entry per level.
    QCOMPARE(m_page->rowStack, (QList<int>{0, 0, 0}));
    QVERIFY(!m_page->ui->listView->currentIndex().isValid());
    QCOMPARE(arrows.count(), 0);
}

void TestCCategoryView::downAndUpKeepsTheLevelRow()
{
    list(QStringLiteral("Music"), 1);
    // The 3 belongs to the "Music" level. It must survive all the moves below, which a zero there
    // could not show.
    m_page->rowStack = {3, 0};
    list(QStringLiteral("Music/HDD1"), 20);
    // Changing the current index writes the row into the last stack entry, so {3, 0} becomes {3,
    // 5}.
    m_page->ui->listView->setCurrentIndex(m_page->getmodel()->index(5, 0)); // a tap on row 5
    QCOMPARE(m_page->rowStack, (QList<int>{3, 5}));
    // One level deeper appends a 0 for the new folder and leaves the 5 below it alone.
    list(QStringLiteral("Music/HDD1/Album 05"), 4);
    QCOMPARE(m_page->rowStack, (QList<int>{3, 5, 0}));
    // Going back up drops the deeper entry, and the 5 that is last again is applied to the view.
    list(QStringLiteral("Music/HDD1"), 20);
    QCOMPARE(m_page->rowStack, (QList<int>{3, 5}));
    QCOMPARE(m_page->ui->listView->currentIndex().row(), 5);
}

void TestCCategoryView::firstPageShowsTwelve()
{
    list(QStringLiteral("Music"), 1);
    list(QStringLiteral("Music/HDD1"), 13);
    // 13 entries are made up to two whole pages of twelve, so the second page can be scrolled
    // fully into view although it holds one real entry.
    QCOMPARE(m_page->getmodel()->rowCount(), 24);
    for (int row = 0; row < 12; ++row)
        QVERIFY2(rowVisible(row), qPrintable(QString::number(row)));
    QVERIFY(!rowVisible(12));
    // The next page: its first entry current brings the whole page in view.
    m_page->rowStack = {0, 12};
    // Lists the same folder again so that the stack just set is applied. Row 12 is the first of
    // page 1, so rows 12 to 23 must show and row 11 must not.
    list(QStringLiteral("Music/HDD1"), 13);
    QVERIFY(rowVisible(12));
    QVERIFY(rowVisible(23));
    QVERIFY(!rowVisible(11));
}

// The same folder listed again (the browser reopened at the playing folder)
// after a drag moved the grid: the remembered row's whole page comes back.
void TestCCategoryView::relistAfterDragShowsTheRowsPage()
{
    list(QStringLiteral("Music"), 1);
    m_page->rowStack = {0, 12};
    list(QStringLiteral("Music/HDD1"), 13);
    QVERIFY(rowVisible(12));
    // Moves the grid alone, as a drag does. The current index and the stack stay at row 12.
    m_page->ui->listView->verticalScrollBar()->setValue(0);
    // Proves that the grid really left the second page, so that the checks after the second
    // listing cannot pass on the old position.
    QVERIFY(rowVisible(0));
    // The current row is 12 before and after, so the page has to scroll even though the row it
    // restores is the same one.
    list(QStringLiteral("Music/HDD1"), 13);
    QCOMPARE(m_page->ui->listView->currentIndex().row(), 12);
    QVERIFY(rowVisible(12));
    QVERIFY(rowVisible(23));
    QVERIFY(!rowVisible(11));
}

void TestCCategoryView::depthOfPaths_data()
{
    // The depths match the number of slashes plus one: "Music/HDD1/Album" has two slashes and
    // depth 3.
    QTest::addColumn<QString>("dir");
    QTest::addColumn<int>("depth");
    QTest::newRow("Music") << "Music" << 1;
    QTest::newRow("HDD1") << "Music/HDD1" << 2;
    QTest::newRow("album") << "Music/HDD1/Album" << 3;
    // The lone slash counts like any other, so the root has depth 2, the same as a disk folder.
    QTest::newRow("root") << "/" << 2;
    QTest::newRow("usb disk") << "usb/sda1" << 2;
}

void TestCCategoryView::depthOfPaths()
{
    QFETCH(QString, dir);
    QFETCH(int, depth);
    QCOMPARE(CCategoryView::pathDepth(dir), depth);
}

void TestCCategoryView::upperFolders_data()
{
    // The upper folder is the part before the last slash. The top names Music, usb and smb have
    // nothing above them and return themselves, so going up from there stays put.
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("upper");
    QTest::newRow("album") << "Music/HDD1/Album"
                           << "Music/HDD1";
    QTest::newRow("disk") << "Music/HDD1"
                          << "Music";
    QTest::newRow("Music stays") << "Music"
                                 << "Music";
    QTest::newRow("usb disk") << "usb/sda1"
                              << "usb";
    QTest::newRow("usb stays") << "usb"
                               << "usb";
    QTest::newRow("smb stays") << "smb"
                               << "smb";
    QTest::newRow("share") << "smb/Server/Share"
                           << "smb/Server";
    QTest::newRow("server") << "smb/Server"
                            << "smb";
    QTest::newRow("nothing yet") << ""
                                 << "Music";
    // Quotes, shell characters and non-Latin letters are plain text here. Only the slash divides a
    // path.
    QTest::newRow("quoted name") << "Music/HDD1/It's a \"Quoted\" Album"
                                 << "Music/HDD1";
    QTest::newRow("command name") << "Music/$(touch pwned)/x"
                                  << "Music/$(touch pwned)";
    QTest::newRow("chinese") << "Music/HDD1/中文专辑"
                             << "Music/HDD1";
}

void TestCCategoryView::upperFolders()
{
    QFETCH(QString, dir);
    QFETCH(QString, upper);
    QCOMPARE(CCategoryView::upperFolder(dir), upper);
}

void TestCCategoryView::refreshRequests()
{
    // Both signals write into one list, because two separate spies could count them but not show
    // which came first.
    QList<QString> order;
    connect(m_page.get(), &CCategoryView::requestPlayListAndDB, [&] { order << QStringLiteral("db"); });
    connect(m_page.get(), &CCategoryView::sigShowWait, [&](const QString& s) { order << s; });
    m_page->slotBtnRefresh(QStringLiteral("Reading Usb"));
    m_page->slotBtnRefresh();
    // The database request goes out before the wait notice, and a call without a text shows
    // "Wait".
    QCOMPARE(order, (QList<QString>{"db", "Reading Usb", "db", "Wait"}));
    // Makes this folder the model's current one, which the refresh of a single folder then sends
    // along.
    list(QStringLiteral("Music/HDD1/中文专辑"), 1);
    QSignalSpy curDir(m_page.get(), &CCategoryView::requestPlayListAndDB_curDir);
    m_page->slotBtnRefresh_curDir();
    QCOMPARE(curDir.count(), 1);
    QCOMPARE(curDir.at(0).at(0).toString(), QStringLiteral("Music/HDD1/中文专辑"));
}

void TestCCategoryView::scrollBarShowsWhileScrolling()
{
    // 30 entries become 36 rows, three pages, so there is something to scroll.
    list(QStringLiteral("Music"), 30);
    QScrollBar* bar = m_page->ui->listView->verticalScrollBar();
    QVERIFY(bar->isHidden());
    // The scroller's state is handed in directly, which spares the test a real drag.
    m_page->slotScrollerStateChanged(QScroller::Dragging);
    QVERIFY(!bar->isHidden());
    QVERIFY(!m_page->scrollBarTimer->isActive());
    // The end of the movement does not hide the bar at once but starts a one-second timer.
    m_page->slotScrollerStateChanged(QScroller::Inactive);
    QVERIFY(m_page->scrollBarTimer->isActive());
    QCOMPARE(m_page->scrollBarTimer->interval(), 1000);
    // Runs the event loop until the timer has fired. The default limit of five seconds leaves
    // ample room for the 1000 ms.
    QTRY_VERIFY(bar->isHidden());
}

void TestCCategoryView::firstShowListsTheRoot()
{
    // A page of its own, as init() has already given m_page a folder and shown it.
    CCategoryView page;
    // Attached before show(), since the request is expected by the time show() returns.
    QSignalSpy request(page.getdelegate(), &CCategoryViewDelegate::sigReqDirectory);
    page.show();
    QCOMPARE(request.count(), 1);
    QCOMPARE(request.at(0).at(0).toString(), QStringLiteral("/"));
    QCOMPARE(page.getmodel()->getcurDir(), QStringLiteral("/"));
}

void TestCCategoryView::backgroundIsPainted()
{
    const QImage shot = m_page->grab().toImage();
    const QColor corner = shot.pixelColor(5, 5);
    // Lightness runs from 0 to 255, so under 60 means a dark corner. A background left unpainted
    // in a light default colour fails here.
    QVERIFY2(corner.lightness() < 60, qPrintable(corner.name()));
    QCOMPARE(m_page->size(), QSize(1920, 1080));
}

void TestCCategoryView::ejectMenuSendsChosenDisk()
{
    current_page = 1;
    current_menu = 0;
    // A running return to the player would take the page away under the open menu, so opening the
    // menu has to stop it.
    m_page->getdelegate()->returnTimer->start(5000);
    QSignalSpy umount(m_page.get(), &CCategoryView::sig_umount);
    QStringList texts;
    bool firstActive = false;
    // slot_showmenu returns only when the menu is closed. The zero timer fires inside the menu's
    // own event loop, the one place from which the test can press keys.
    QTimer::singleShot(0, this, [&] {
        QMenu* menu = m_page->ejectMenu;
        for (QAction* action : menu->actions())
            texts << action->text();
        // value(0) gives a null pointer for an empty menu instead of failing; the check of the
        // texts below covers that case.
        firstActive = menu->activeAction() == menu->actions().value(0);
        QCOMPARE(int(current_menu), 3);
        // The first entry is already active, so one step down and Enter choose "sdb".
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Enter);
    });
    m_page->slot_showmenu(100, 100, {QStringLiteral("sda"), QStringLiteral("sdb")});
    QCOMPARE(texts, (QStringList{"Pop-up sda", "Pop-up sdb"}));
    QVERIFY(firstActive);
    QVERIFY(!m_page->getdelegate()->returnTimer->isActive());
    QCOMPARE(umount.count(), 1);
    QCOMPARE(umount.at(0).at(0).toString(), QStringLiteral("sdb"));
    // The page and menu focus from before the pop-up are put back.
    QCOMPARE(int(current_page), 1);
    QCOMPARE(int(current_menu), 0);
}

void TestCCategoryView::ejectMenuClosedSendsNothing()
{
    current_page = 0;
    current_menu = 1;
    QSignalSpy umount(m_page.get(), &CCategoryView::sig_umount);
    QTimer::singleShot(0, this, [&] { QTest::keyClick(m_page->ejectMenu, Qt::Key_Escape); });
    m_page->slot_showmenu(100, 100, {QStringLiteral("sda")});
    QCOMPARE(umount.count(), 0);
    QCOMPARE(int(current_page), 0);
    QCOMPARE(int(current_menu), 1);
    // init() left this at 0, so the 1 was set while the menu was opened or closed.
    QCOMPARE(int(current_class_menu), 1);
}

void TestCCategoryView::forcedEjectAsks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("emitted");
    // Buttons travel as plain int, a type the test table knows without registration, and are cast
    // back at the click.
    QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
    QTest::newRow("no") << int(QMessageBox::No) << 0;
}

void TestCCategoryView::forcedEjectAsks()
{
    QFETCH(int, button);
    QFETCH(int, emitted);
    current_page = 1;
    current_menu = 2;
    QSignalSpy forced(m_page.get(), &CCategoryView::sig_Forciblyumount);
    QString text;
    // Like the menu, the question blocks its caller, so the answer is queued first.
    QTimer::singleShot(0, this, [&] {
        // Copied while the box is open, so the later check does not depend on the box outliving
        // the call.
        text = m_page->forceEjectBox->text();
        QCOMPARE(int(current_menu), 4);
        QCOMPARE(int(current_page), 0);
        // The click closes the box, which lets slot_Forciblyumount return.
        m_page->forceEjectBox->button(QMessageBox::StandardButton(button))->click();
    });
    m_page->slot_Forciblyumount(QStringLiteral("sdb"));
    QCOMPARE(text, QStringLiteral(" Whether to force the pop-up:sdb   "));
    QCOMPARE(forced.count(), emitted);
    // After "no" the spy is empty and at(0) would be out of range.
    if (emitted)
        QCOMPARE(forced.at(0).at(0).toString(), QStringLiteral("sdb"));
    // Page and menu focus return to 1 and 2 after either answer.
    QCOMPARE(int(current_page), 1);
    QCOMPARE(int(current_menu), 2);
}

QTEST_MAIN(TestCCategoryView)
#include "tst_ccategoryview.moc"
