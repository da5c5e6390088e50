// The settings menu, inside the box sandbox (its share page clears the
// share folders of the last run): its list model, the delegate's touch and remote
// choices, the pages an entry opens, and the entries' texts after a
// language change.

#include "common/globals.h"
#include "sandbox.h"
#include "settings/cmenu.h"
#include "settings/cmenudelegate.h"
#include "settings/cmenulistmodel.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTranslator>

namespace {
// Reaches rows beyond the model's own.
struct ProbeModel : CMenuListModel
{
    using CMenuListModel::createIndex;
};
} // namespace

// The first tests drive the list model and the delegate alone, the later ones a whole CMenu. What
// they share is the global current_menu, which holds the remote focus: 0 for the list, otherwise
// the row of the open page plus one. It keeps its value from test to test, so the tests that read
// it set it first.
class TestCMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void modelData_data();
    void modelData();
    void stateSlotsChangeNoEntry();
    void releaseChooses_data();
    void releaseChooses();
    void remoteOkActsAsRelease();
    void entryOpensItsPage_data();
    void entryOpensItsPage();
    void choosingTheOpenPageShowsItAgain();
    void entriesFollowTheLanguage();
};

void TestCMenu::initTestCase()
{
    // A skip in initTestCase() skips the test functions too, so no CMenu is built outside the box.
    if (!sandbox::isInBox())
        QSKIP("the share page touches the box's folders: only inside the box sandbox");
}

void TestCMenu::modelData_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("first text") << 0 << int(Qt::DisplayRole) << QVariant(QStringLiteral("NetWork"));
    QTest::newRow("exit text") << 6 << int(Qt::DisplayRole) << QVariant(QStringLiteral("Exit"));
    QTest::newRow("size") << 3 << int(Qt::SizeHintRole) << QVariant(QSize(300, 60));
    // The rows run from 0 to 6, so 7 is the first one past the end and must give an invalid
    // QVariant, as the unsupported roles do.
    QTest::newRow("row 7") << 7 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("decoration") << 2 << int(Qt::DecorationRole) << QVariant();
    QTest::newRow("tool tip") << 2 << int(Qt::ToolTipRole) << QVariant();
}

void TestCMenu::modelData()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    ProbeModel model;
    QCOMPARE(model.rowCount(), 7);
    // The count is 7 under a valid parent as well; the model does not look at the parent.
    QCOMPARE(model.rowCount(model.index(2, 0)), 7);
    // index() would return an invalid index for row 7, and data() could then refuse it for that
    // reason alone. createIndex() makes a valid index with that row, so the range check in data()
    // itself is what gets tested.
    const QModelIndex index = row < 7 ? model.index(row, 0) : model.createIndex(row, 0);
    QCOMPARE(model.data(index, role), expected);
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
}

void TestCMenu::stateSlotsChangeNoEntry()
{
    CMenuListModel model;
    // Made before the slots run, since a spy records only what is emitted after its construction.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.slotUpnpStateChanged(false);
    model.slotDLNAStateChanged(false);
    model.slotDLNAAutoStateChanged(false);
    QVERIFY(!model.upnpState() && !model.dlnaState() && !model.dlnaAutoScanState());
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("NetWork"));
    QCOMPARE(changed.count(), 0);
}

void TestCMenu::releaseChooses_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("exits");
    QTest::newRow("network") << 0 << 1 << 0;
    QTest::newRow("shutdown") << 5 << 1 << 0;
    // The last row does not count as a click on an entry: it sends sigExitMenu in place of
    // sigBtnClicked.
    QTest::newRow("exit") << 6 << 0 << 1;
}

void TestCMenu::releaseChooses()
{
    QFETCH(int, row);
    QFETCH(int, clicked);
    QFETCH(int, exits);
    CMenuListModel model;
    CMenuDelegate delegate;
    QSignalSpy clicks(&delegate, &CMenuDelegate::sigBtnClicked);
    QSignalSpy exitSpy(&delegate, &CMenuDelegate::sigExitMenu);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Called directly, without a view, so neither the position nor the empty style option comes
    // from a painted row; the index alone names the entry.
    delegate.editorEvent(&release, &model, QStyleOptionViewItem(), model.index(row, 0));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A press must add nothing. For "shutdown" the release gives one click and no exit, and the
    // counts have to be the same after the press; otherwise one touch would choose twice.
    delegate.editorEvent(&press, &model, QStyleOptionViewItem(), model.index(row, 0));
    QCOMPARE(clicks.count(), clicked);
    QCOMPARE(exitSpy.count(), exits);
    if (clicked)
        QCOMPARE(clicks.first().first().value<QModelIndex>().row(), row);
}

void TestCMenu::remoteOkActsAsRelease()
{
    CMenuListModel model;
    CMenu menu;
    QSignalSpy exits(menu.menuDelegate, &CMenuDelegate::sigExitMenu);
    // Cleared so that the 4 expected below (row 3 plus one) can only come from this choice.
    current_menu = 0;
    menu.menuDelegate->Remoter_OK_PRESSED(model.index(3, 0));
    QCOMPARE(int(current_menu), 4);
    // isVisibleTo() asks whether the page would show once the menu does. The menu is never shown
    // here, so isVisible() would be false for its pages.
    QVERIFY(menu.pageOfRow(3)->isVisibleTo(&menu));
    menu.menuDelegate->Remoter_OK_PRESSED(model.index(6, 0));
    QCOMPARE(exits.count(), 1);
    // "Exit" leaves the open page and the focus as they are.
    QCOMPARE(int(current_menu), 4);
    QVERIFY(menu.pageOfRow(3)->isVisibleTo(&menu));
}

void TestCMenu::entryOpensItsPage_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("menuFocus");
    QTest::newRow("share") << 1 << 2;
    QTest::newRow("language") << 2 << 3;
    QTest::newRow("update") << 3 << 4;
    QTest::newRow("about") << 4 << 5;
    QTest::newRow("shutdown") << 5 << 6;
    // Not a settings page: everything hidden, the focus left alone.
    QTest::newRow("exit row") << 6 << 0;
    QTest::newRow("beyond") << 9 << 0;
}

void TestCMenu::entryOpensItsPage()
{
    QFETCH(int, row);
    QFETCH(int, menuFocus);
    ProbeModel model;
    CMenu menu;
    // The view does not own its model. The model is declared before the menu and so is destroyed
    // after it.
    menu.listView()->setModel(&model);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // pageOfRow() may give null for a row without a page, hence the check before the call.
    for (int r = 0; r < CMenu::kPageCount; ++r)
        QVERIFY(!menu.pageOfRow(r) || !menu.pageOfRow(r)->isVisible());
    // Opens the about page and then clears the focus. For rows 6 and 9 this shows that the click
    // hides an open page and yet leaves current_menu at 0.
    menu.slotHandleMenuClick(model.index(4, 0)); // some page open before
    current_menu = 0;
    menu.slotHandleMenuClick(row < 7 ? model.index(row, 0) : model.createIndex(row, 0));
    QCOMPARE(int(current_menu), menuFocus);
    for (int r = 0; r < CMenu::kPageCount; ++r) {
        if (menu.pageOfRow(r))
            QCOMPARE(menu.pageOfRow(r)->isVisible(), r == row);
    }
    menu.hideAllWidget();
}

void TestCMenu::choosingTheOpenPageShowsItAgain()
{
    CMenuListModel model;
    CMenu menu;
    menu.show();
    QWidget* about = menu.pageOfRow(4);
    int shows = 0;
    // A local class cannot carry Q_OBJECT, but overriding eventFilter() needs none. The filter
    // returns false so that the page still gets the event.
    struct ShowCounter : QObject
    {
        int* count;
        explicit ShowCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                ++*count;
            return false;
        }
    } counter(&shows);
    about->installEventFilter(&counter);
    menu.slotHandleMenuClick(model.index(4, 0));
    menu.slotHandleMenuClick(model.index(4, 0));
    // A widget that is already visible gets no new Show event, so the second one proves that the
    // page was hidden and shown again.
    QCOMPARE(shows, 2);
    QVERIFY(about->isVisible());
}

void TestCMenu::entriesFollowTheLanguage()
{
    CMenuListModel model;
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("./translate/zh_hg.qm")));
    QApplication::installTranslator(&translator);
    // Installing a translator sends a LanguageChange event to the widgets; the model is not one,
    // so it has to be told.
    model.retranslateUi();
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("網路"));
    QCOMPARE(model.data(model.index(5, 0), Qt::DisplayRole).toString(), QStringLiteral("關機"));
    QApplication::removeTranslator(&translator);
    model.retranslateUi();
    QCOMPARE(model.data(model.index(6, 0), Qt::DisplayRole).toString(), QStringLiteral("Exit"));
}

QTEST_MAIN(TestCMenu)
#include "tst_cmenu.moc"
