/*
 * Checks the queue page: its form, its table, the signals of its buttons, its labels and its
 * search field. Tests that need songs build a QueuePage, where the search text travels from the
 * page to the filter of a shared proxy and the model's end-of-update signal travels back to the
 * page's song count. Because two tables sit on that one proxy, a search narrows both. The keyboard
 * tests point the static MainWindow::keyboard at a local object and must clear it again before
 * that object dies.
 */
#include "common/newedit.h"
#include "common/newpushbutton.h"
#include "common/widgetkeyboard.h"
#include "main/mainwindow.h"
#include "queuefixture.h"
#include "screens/cplaylist.h"
#include "screens/cstyleditemdelegate.h"
#include "screens/playlisttablemodel.h"
#include "screens/playlisttableproxymodel.h"
#include "ui_cplaylist.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScroller>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace queuefixture;

namespace {
// Column widths and hidden columns the main window gives the page's table.
const QList<int> kColumnWidths{50, 570, 200, 100, 100, 100, 30};
// Zero-based, so columns 0, 1, 4 and 6 stay visible, which take 50 + 570 + 100 + 30 = 750 pixels
// before the last one stretches.
const QList<int> kHiddenColumns{2, 3, 5};

// The page wired to the shared queue as the main window wires it, with a
// second view standing for the now-playing table on the same proxy.
struct QueuePage
{
    // Members are destroyed in reverse order of declaration: both views go before the proxy, and
    // the proxy before the model. Keep the models above the widgets.
    PlaylistTableModel model;
    PlaylistTableProxyModel proxy;
    CPlayList page;
    QTableView nowPlaying;

    QueuePage()
    {
        proxy.setSourceModel(&model);
        page.setQueueModel(&proxy);
        // The text is taken as a regular expression. The lambda picks the QString overload of
        // setFilterRegExp(), which as a bare member pointer would be ambiguous. It captures this,
        // so a QueuePage must stay where it was built.
        QObject::connect(&page, &CPlayList::sigSearchTextChanged, &proxy,
                         [this](const QString& text) { proxy.setFilterRegExp(text); });
        QObject::connect(&model, &PlaylistTableModel::sigPlayListUpdatedFinished, &page,
                         &CPlayList::slotUpdateListCount);
        nowPlaying.setModel(&proxy);
    }
};
} // namespace

class TestCPlayList : public QObject
{
    Q_OBJECT
private slots:
    void form();
    void playerButtonPictures();
    void tableSetUp();
    void enter_data();
    void enter();
    void buttonsEmit();
    void labels_data();
    void labels();
    void searchFiltersBothTables();
    void searchTapOpensKeyboard();
    void searchSenderMustBeEdit();
    void screenshot();
};

void TestCPlayList::form()
{
    CPlayList page;
    QCOMPARE(page.objectName(), QString("CPlayList"));
    QCOMPARE(page.size(), QSize(1920, 1080));
    const Ui_CPlayList* ui = page.ui;
    // btnPlayer is a NewPushButton, and a braced list needs one element type, hence the cast.
    for (QPushButton* button : {ui->buttonReturn, static_cast<QPushButton*>(ui->btnPlayer), ui->refresh,
                                ui->buttonAdd, ui->buttonRemove}) {
        QCOMPARE(button->minimumSize(), QSize(50, 50));
        QCOMPARE(button->maximumSize(), QSize(50, 50));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(button->text().isEmpty());
    }
    // The page itself is never shown, so isVisible() would be false for all its children;
    // isHidden() tells which were hidden on purpose.
    for (QWidget* hidden : {static_cast<QWidget*>(ui->buttonAdd), static_cast<QWidget*>(ui->buttonRemove),
                            static_cast<QWidget*>(ui->buttonReturn), static_cast<QWidget*>(ui->refresh)})
        QVERIFY(hidden->isHidden());
    QVERIFY(!ui->btnPlayer->isHidden());
    QCOMPARE(ui->searchLabel->size(), QSize(30, 30));
    QCOMPARE(ui->labelTime->text(), QString("00:00/00:00"));
    QCOMPARE(ui->labelTotal->text(), QString("Total:"));
}

// The on picture is the off picture at half opacity.
void TestCPlayList::playerButtonPictures()
{
    // The path is relative, so the test has to run from the directory that holds images.
    QVERIFY(QFile::exists("./images/splash/player.png"));
    CPlayList page;
    NewPushButton* button = page.ui->btnPlayer;
    QVERIFY(button->onIcon && button->offIcon);
    const QImage on = button->onIcon->pixmap(QSize(50, 50)).toImage();
    const QImage off = button->offIcon->pixmap(QSize(50, 50)).toImage();
    QCOMPARE(off.size(), QSize(50, 50));
    const QColor centreOff = off.pixelColor(25, 25);
    QCOMPARE(centreOff.alpha(), 255);
    // Half of 255 is about 128; the margin accepts 126 to 130 for rounding. The off picture is
    // fully opaque at this point, so the alpha read here is the opacity itself.
    QVERIFY(qAbs(on.pixelColor(25, 25).alpha() - 128) <= 2);
}

void TestCPlayList::tableSetUp()
{
    CPlayList page;
    QTableView* table = page.ui->tableView;
    QCOMPARE(table->itemDelegate(), page.m_delegate);
    QCOMPARE(page.m_delegate->parent(), &page);
    QVERIFY(!table->showGrid());
    QVERIFY(!table->acceptDrops());
    QVERIFY(table->horizontalHeader()->stretchLastSection());
    QCOMPARE(table->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(table->verticalHeader()->isHidden());
    QVERIFY(QScroller::hasScroller(table->viewport()));
}

void TestCPlayList::enter_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QRect>("geometry");
    const QRect saved(0, 0, 1920, 1080);
    const QRect strip(0, 150, 1920, 330);
    // Matches neither the saved geometry nor the strip, so a row that expects it proves the slot
    // left the geometry alone.
    const QRect moved(40, 40, 700, 500);
    QTest::newRow("1 restores the saved geometry") << 1 << saved;
    QTest::newRow("2 makes the strip") << 2 << strip;
    QTest::newRow("3 makes the strip") << 3 << strip;
    QTest::newRow("0 leaves it") << 0 << moved;
    QTest::newRow("7 leaves it") << 7 << moved;
}

void TestCPlayList::enter()
{
    QFETCH(int, id);
    QFETCH(QRect, geometry);
    QWidget window;
    window.resize(1920, 1080);
    CPlayList* page = new CPlayList(&window);
    page->move(0, 0);
    // Saved while the page is still at its full-size place at (0, 0); the later setGeometry()
    // moves it away, so that id 1 has something to restore.
    page->saveGeo();
    // A child is visible only if its window is. With the page hidden here and the window shown
    // next, it takes slotEnterPlayList() to make the page visible.
    page->hide();
    window.show();
    page->setGeometry(40, 40, 700, 500);

    page->slotEnterPlayList(qint8(id));
    QVERIFY(page->isVisible());
    QCOMPARE(page->geometry(), geometry);
    // The page has to remember the id it was entered with: the return button sends the same value
    // back.
    QSignalSpy leave(page, &CPlayList::sigLeavePlayList);
    page->ui->buttonReturn->click();
    QCOMPARE(leave.count(), 1);
    QCOMPARE(leave.first().first().value<qint8>(), qint8(id));
}

void TestCPlayList::buttonsEmit()
{
    CPlayList page;
    QSignalSpy player(&page, &CPlayList::sigEnterPlayer);
    QSignalSpy reload(&page, &CPlayList::requestPlayListAndDB);
    QSignalSpy load(&page, &CPlayList::requestPlayList);
    page.ui->btnPlayer->click();
    QCOMPARE(player.count(), 1);
    page.ui->refresh->click(); // the busy overlay needs the main window: none here
    QCOMPARE(reload.count(), 1);
    QCOMPARE(load.count(), 0);
    QCOMPARE(player.count(), 1);
}

void TestCPlayList::labels_data()
{
    QTest::addColumn<int>("songs");
    QTest::addColumn<QString>("total");
    QTest::newRow("12 songs") << 12 << "Total:12";
    QTest::newRow("empty queue") << 0 << "Total:0";
}

void TestCPlayList::labels()
{
    QFETCH(int, songs);
    QFETCH(QString, total);
    QueuePage queue;
    QVERIFY(queue.page.isHidden());
    // The label is read without waiting, so the model must signal its end of update before
    // updatePlaylist() returns.
    queue.model.updatePlaylist(makeQueue(songs));
    QCOMPARE(queue.page.ui->labelTotal->text(), total);
    queue.page.slotUpdateCurrentSongTime("1:05/3:20");
    QCOMPARE(queue.page.ui->labelTime->text(), QString("1:05/3:20"));
    QCOMPARE(queue.page.ui->labelTime->textFormat(), Qt::PlainText);
}

void TestCPlayList::searchFiltersBothTables()
{
    QueuePage queue;
    queue.model.updatePlaylist(makeQueue(6));
    queue.page.ui->searchLineEdit->setText("MILES");
    QCOMPARE(queue.page.ui->tableView->model()->rowCount(), 3);
    QCOMPARE(queue.nowPlaying.model()->rowCount(), 3);
    queue.page.ui->searchLineEdit->clear();
    QCOMPARE(queue.nowPlaying.model()->rowCount(), 6);
}

// A tap on the search field opens the shared on-screen keyboard on it; the
// keys typed there filter the queue.
void TestCPlayList::searchTapOpensKeyboard()
{
    QueuePage queue;
    queue.model.updatePlaylist(makeQueue(6));
    queue.page.show();
    WidgetKeyboard keyboard;
    MainWindow::keyboard = &keyboard;
    bool wasOpen = false;
    // Queued before the tap, because the tap returns only once the keyboard is closed. The lambda
    // runs in the event loop that spins meanwhile, types and then closes the keyboard, which lets
    // the tap return.
    QTimer::singleShot(0, &keyboard, [&] {
        wasOpen = keyboard.isVisible();
        for (const char* key : {"btnS", "btnO", "btnN", "btnG", "btnSpace", "btn3"})
            keyboard.findChild<QToolButton*>(key)->click();
        keyboard.findChild<QPushButton*>("btnClose")->click();
    });
    QTest::mouseClick(queue.page.ui->searchLineEdit, Qt::LeftButton);
    // Cleared before the checks, since a failing check returns at once and would leave the static
    // pointer on a destroyed local.
    MainWindow::keyboard = nullptr;

    QVERIFY(wasOpen);
    QVERIFY(!keyboard.isVisible());
    QCOMPARE(queue.page.ui->searchLineEdit->text().toLower(), QString("song 3"));
    QCOMPARE(queue.nowPlaying.model()->rowCount(), 1);
    QCOMPARE(queue.nowPlaying.model()->index(0, 2).data().toString(), QString("Song 3"));
}

void TestCPlayList::searchSenderMustBeEdit()
{
    CPlayList page;
    WidgetKeyboard keyboard;
    MainWindow::keyboard = &keyboard;
    bool opened = false;
    // Should the keyboard open after all, this records it and hides it again, so the calls below
    // do not hang.
    QTimer::singleShot(0, &keyboard, [&] {
        opened = keyboard.isVisible();
        keyboard.hide();
    });
    page.slotHandleSearchClicked(); // called directly: no sender
    QPushButton other;
    QObject::connect(&other, &QPushButton::clicked, &page, &CPlayList::slotHandleSearchClicked);
    // Here there is a sender, but it is a button and not an edit field, so nothing may open
    // either.
    other.click();
    MainWindow::keyboard = nullptr;
    // Lets the timer fire while the keyboard still exists; without it opened would stay false
    // whatever happened.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
}

// The page with a few songs, the second playing, inside a window styled as
// the main window is. Saved for a look.
void TestCPlayList::screenshot()
{
    QFile sheet(":/window_style.qss");
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    QWidget window;
    window.setObjectName("MainWindow");
    window.setStyleSheet(QString::fromLatin1(sheet.readAll()) +
                         "QWidget#MainWindow { border-image: url(images/playerbg_back.png); }");
    window.resize(1920, 1080);

    PlaylistTableModel model;
    PlaylistTableProxyModel proxy;
    proxy.setSourceModel(&model);
    CPlayList* page = new CPlayList(&window);
    QTableView* table = page->ui->tableView;
    table->setModel(&proxy);
    for (int col = 0; col < kColumnWidths.count(); ++col)
        table->setColumnWidth(col, kColumnWidths.at(col));
    for (int col : kHiddenColumns)
        table->setColumnHidden(col, true);
    table->verticalHeader()->setDefaultSectionSize(30);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(&model, &PlaylistTableModel::sigPlayListUpdatedFinished, page,
                     &CPlayList::slotUpdateListCount);
    QFont font = window.font();
    font.setPointSize(30);
    model.setFont(font);

    auto* songs = new QList<Song*>;
    songs->append(makeSong(0, "Peace Piece", "Bill Evans", "Everybody Digs Bill Evans", 402, "1958"));
    songs->append(makeSong(1, "So What", "Miles Davis", "Kind of Blue", 562, "1959"));
    songs->append(makeSong(2, "Waltz for Debby", "Bill Evans", "Waltz for Debby", 415, "1961"));
    songs->append(makeSong(3, "<b>Blue</b> in Green", "Miles Davis", "Kind of Blue", 337, "1959"));
    songs->append(makeSong(4, "", "", "", 0, ""));
    model.updatePlaylist(songs);
    model.updateCurrentSong(kFirstId + 1);
    // So What was given 562 seconds, which is 9 * 60 + 22, hence 9:22.
    page->slotUpdateCurrentSongTime("2:14/9:22");
    // Row 2 is selected while the song at position 1 plays, so that the picture shows both looks
    // on separate rows.
    table->selectRow(2);
    page->ui->searchLineEdit->setText("");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QDir().mkpath("screenshots");
    QVERIFY(window.grab().save("screenshots/queue-page.png"));
}

QTEST_MAIN(TestCPlayList)
#include "tst_cplaylist.moc"
