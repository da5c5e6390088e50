/*
 * Drives one real MainWindow through its static access points, slots and signals, and checks the
 * widgets it shows and hides. The window is built once in the second test and shared by the later
 * ones, so the tests depend on their order and each leaves the state the next one starts from. Two
 * globals carry the navigation state: current_page is 0 in the folder browser, 1 in the player, 2
 * in the settings menu and 3 while the keyboard is open, and current_menu tells where the focus
 * is. Modal and cross-thread steps depend on the event loop, so their checks run from a timer or
 * are retried.
 */
#include "common/callcommand.h"
#include "common/globals.h"
#include "common/newedit.h"
#include "common/newpushbutton.h"
#include "common/waittips.h"
#include "common/widgetkeyboard.h"
#include "engine/song.h"
#include "main/mainwindow.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewmodel.h"
#include "screens/cplaylist.h"
#include "screens/cplayui.h"
#include "screens/playlisttablemodel.h"
#include "screens/thumbnailcache.h"
#include "settings/cmenu.h"
#include "settings/cmenudelegate.h"
#include "settings/cmenulistmodel.h"
#include "ui_ccategoryview.h"
#include "ui_cplaylist.h"
#include "ui_cplayui.h"
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTranslator>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <functional>

// Qt Test runs the private slots in the order they are declared. The first slot needs a process
// without a window, the second creates it, and the rest use it until cleanupTestCase.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void accessPointsBeforeConstruction();
    void constructedFramelessFullScreen();
    void keyboardWithBoundTarget();
    void keyboardWithoutBoundTarget();
    void waitTipsFromAnotherThread();
    void commandThreadsAreDeletedOthersLeftAlone();
    void languageChangeRetitles();
    void tapOnQueueRowPlaysThatSongUnderFilter();
    void browserAndPlayerShareThePlayerBar();
    void upFolderWalksToTheRoot_data();
    void upFolderWalksToTheRoot();
    void settingsMenuEnteredAndLeft();
    void cleanupTestCase();

private:
    // Runs `check` while the keyboard's modal loop runs, then closes it.
    void whileKeyboardOpen(std::function<void()> check);
    // Null until constructedFramelessFullScreen creates it; owned here and deleted in
    // cleanupTestCase.
    MainWindow* window = nullptr;
};

void TestMainWindow::accessPointsBeforeConstruction()
{
    QVERIFY(MainWindow::getInstance() == nullptr);
    QVERIFY(MainWindow::getKeyboardInstance() == nullptr);
    // With no instance to forward to, these static calls must simply return.
    MainWindow::showWaitTips();
    MainWindow::showWaitTips_Cover();
    MainWindow::hideWaitTips_Cover();
    NewEdit edit(nullptr);
    // Opening the keyboard sets the page to 3, so an unchanged 2 proves that nothing was opened.
    current_page = 2;
    MainWindow::showKeyboard(&edit, QLineEdit::Normal, true); // returns at once
    QCOMPARE(int(current_page), 2);
}

void TestMainWindow::constructedFramelessFullScreen()
{
    window = new MainWindow;
    QCOMPARE(MainWindow::getInstance(), window);
    QVERIFY(MainWindow::getKeyboardInstance() != nullptr);
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window->size(), QSize(1920, 1080));
    QCOMPARE(window->cursor().shape(), Qt::BlankCursor);
    // No front panel on this machine: the port stays closed.
    QCOMPARE(window->frontPanelFd(), -1);
    QCOMPARE(tcfd, -1);
    // The browser's thumbnail cache belongs to the window and goes with it.
    QVERIFY(window->findChild<ThumbnailCache*>() != nullptr);
    // Only direct children are searched; a graphicsView nested deeper would not fail this check.
    QVERIFY(window->centralWidget()->findChild<QWidget*>("graphicsView", Qt::FindDirectChildrenOnly) ==
            nullptr);
}

// Call this before showKeyboard, which blocks: the zero timer fires only once the modal loop
// handles events. The check is captured by value because this function has returned by then. A
// failed QCOMPARE leaves only the check, so the close button is still clicked and the loop ends;
// callers therefore set a flag at the end of the check and verify it afterwards.
void TestMainWindow::whileKeyboardOpen(std::function<void()> check)
{
    WidgetKeyboard* keyboard = MainWindow::getKeyboardInstance();
    QTimer::singleShot(0, keyboard, [keyboard, check] {
        check();
        keyboard->findChild<QPushButton*>("btnClose")->click();
    });
}

// Passing true makes the edit the keyboard's target and mirrors its text into the input while the
// keyboard is open. Closing clears the target, restores the page and ends the mirroring, so the
// input keeps "abcd" when the edit changes later.
void TestMainWindow::keyboardWithBoundTarget()
{
    WidgetKeyboard* keyboard = MainWindow::getKeyboardInstance();
    auto* input = keyboard->findChild<QLineEdit*>("edtInput");
    QVERIFY(input);
    NewEdit edit(window);
    edit.setText("abc");
    current_page = 2;

    bool checked = false;
    whileKeyboardOpen([&] {
        QCOMPARE(int(current_page), 3);
        QCOMPARE(keyboard->targetWidget, static_cast<QWidget*>(&edit));
        QCOMPARE(input->text(), QString("abc"));
        edit.setText("abcd");
        QCOMPARE(input->text(), QString("abcd"));
        checked = true;
    });
    MainWindow::showKeyboard(&edit, QLineEdit::Password, true);
    QVERIFY(checked);
    QCOMPARE(int(current_page), 2);
    QVERIFY(keyboard->targetWidget == nullptr);
    QCOMPARE(input->echoMode(), QLineEdit::Password);
    edit.setText("changed after");
    QCOMPARE(input->text(), QString("abcd"));
}

void TestMainWindow::keyboardWithoutBoundTarget()
{
    WidgetKeyboard* keyboard = MainWindow::getKeyboardInstance();
    auto* input = keyboard->findChild<QLineEdit*>("edtInput");
    NewEdit edit(window);
    QWidget other;
    // With false as the last argument, showKeyboard must leave a target set beforehand alone, yet
    // still mirror the edit's text.
    keyboard->targetWidget = &other;
    current_page = 1;

    bool checked = false;
    whileKeyboardOpen([&] {
        QCOMPARE(keyboard->targetWidget, &other);
        edit.setText("mirrored");
        QCOMPARE(input->text(), QString("mirrored"));
        checked = true;
    });
    MainWindow::showKeyboard(&edit, QLineEdit::Normal, false);
    QVERIFY(checked);
    QCOMPARE(keyboard->targetWidget, &other);
    QCOMPARE(int(current_page), 1);
    // The keyboard outlives this test, so it must not keep a pointer to the local widget.
    keyboard->targetWidget = nullptr;
}

void TestMainWindow::waitTipsFromAnotherThread()
{
    WaitTips* tips = MainWindow::waittips;
    window->slot_hideWaitTips(); // the first library refresh shows it at start
    QVERIFY(tips->isHidden());
    QThread* worker = QThread::create([] { MainWindow::showWaitTips(); });
    worker->start();
    // This blocks the GUI thread, so a showWaitTips that waited for that thread would run into the
    // timeout. The tips appear only when events are handled again, hence the retried check below.
    QVERIFY(worker->wait(5000));
    delete worker;
    QTRY_VERIFY(!tips->isHidden());
    window->slot_hideWaitTips();
    QVERIFY(tips->isHidden());
}

// The slot is connected to two kinds of sender and must delete only the CallCommand. The QPointers
// show which sender is gone.
void TestMainWindow::commandThreadsAreDeletedOthersLeftAlone()
{
    QPointer<QTimer> timer = new QTimer;
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, window, &MainWindow::slotHandleCmdFinishedAndDelete);
    timer->start(0);
    // Gives the timeout, and a deferred deletion if the slot had asked for one, time to run before
    // the timer is checked.
    QTest::qWait(20);
    QVERIFY(!timer.isNull());
    delete timer;

    QPointer<CallCommand> command = new CallCommand("true");
    connect(command, SIGNAL(sigFinished(int)), window, SLOT(slotHandleCmdFinishedAndDelete()),
            Qt::UniqueConnection);
    command->start();
    QTRY_VERIFY(command.isNull());
}

void TestMainWindow::languageChangeRetitles()
{
    window->setWindowTitle("something else");
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers synchronously, so the title can be compared right away.
    QCoreApplication::sendEvent(window, &change);
    QCOMPARE(window->windowTitle(), QString("MainWindow"));
}

// A tap on a row of the now-playing queue table asks for that song's queue
// position, also when the search filter hides rows above it.
void TestMainWindow::tapOnQueueRowPlaysThatSongUnderFilter()
{
    auto* page = window->findChild<CPlayUI*>();
    auto* queuePage = window->findChild<CPlayList*>();
    QVERIFY(page && queuePage);
    auto* table = page->findChild<QTableView*>(QStringLiteral("tableView"));
    QVERIFY(table);
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(table->model());
    QVERIFY(proxy);
    auto* model = qobject_cast<PlaylistTableModel*>(proxy->sourceModel());
    QVERIFY(model);

    auto* songs = new QList<Song*>;
    const QStringList titles = {"Intro", "So What", "Blue in Green", "All Blues"};
    for (int i = 0; i < titles.size(); ++i) {
        auto* song = new Song;
        // Ids start at 100 so that a signal carrying the id instead of the queue position would
        // fail the comparisons.
        song->id = 100 + i;
        song->pos = unsigned(i);
        song->title = titles.at(i);
        song->fileName = titles.at(i) + ".flac";
        songs->append(song);
    }
    model->updatePlaylist(songs);
    QCOMPARE(proxy->rowCount(), 4);

    QSignalSpy spy(window, SIGNAL(sigPlayByPos(uint)));
    emit table->clicked(proxy->index(1, 2));
    QCOMPARE(spy.count(), 1);
    // takeFirst also empties the spy, so the count after the second tap is 1 again.
    QCOMPARE(spy.takeFirst().at(0).toUInt(), 1u);

    auto* search = queuePage->findChild<QLineEdit*>(QStringLiteral("searchLineEdit"));
    QVERIFY(search);
    // The filter ignores case and keeps "Blue in Green" (position 2) and "All Blues" (position 3).
    // Row 1 of the proxy is then source row 3, so the tap must send 3, not 1.
    search->setText("blue");
    QCOMPARE(proxy->rowCount(), 2);
    emit table->clicked(proxy->index(1, 2));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toUInt(), 3u);
    search->clear();
}

// Both pages use a single player bar widget, which moves into the browser when that opens and
// back, hidden, when the player returns. The check for current_menu 1 holds only on the browser's
// first opening, so this test must run before others that open it.
void TestMainWindow::browserAndPlayerShareThePlayerBar()
{
    auto* page = window->findChild<CPlayUI*>();
    auto* browser = window->findChild<CCategoryView*>();
    QVERIFY(page && browser);
    QWidget* bar = page->playerBar();

    window->slotShowHWdisk();
    QVERIFY(!browser->isHidden());
    QVERIFY(page->isHidden());
    QCOMPARE(int(current_page), 0);
    QCOMPARE(int(current_menu), 1); // the first entry puts the focus on the menu bar
    QCOMPARE(browser->getmodel()->getcurDir(), QString("Music"));
    QVERIFY(browser->isAncestorOf(bar));
    QVERIFY(!bar->isHidden());
    QVERIFY(!browser->playerButton()->isHidden());

    browser->playerButton()->click();
    QVERIFY(browser->isHidden());
    QVERIFY(!page->isHidden());
    QCOMPARE(int(current_page), 1);
    QCOMPARE(int(current_menu), 0);
    QVERIFY(page->isAncestorOf(bar));
    QVERIFY(bar->isHidden());

    window->slotShowHWdisk();
    QCOMPARE(int(current_menu), 0); // later entries: the folder list
    browser->playerButton()->click();
}

// Each walk lists the folder expected after each step up. The root stands twice at the end because
// a further step must stay there: "usb/sda1" gives "usb", then "usb" again.
void TestMainWindow::upFolderWalksToTheRoot_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("walk");
    QTest::newRow("internal disk") << "Music/HDD1/Album" << QStringList{"Music/HDD1", "Music", "Music"};
    QTest::newRow("usb disk") << "usb/sda1" << QStringList{"usb", "usb"};
    QTest::newRow("share") << "smb/Server/Share" << QStringList{"smb/Server", "smb", "smb"};
}

void TestMainWindow::upFolderWalksToTheRoot()
{
    QFETCH(QString, start);
    QFETCH(QStringList, walk);
    auto* browser = window->findChild<CCategoryView*>();
    // Despite its name, the slot opens the browser at whichever start path it is given, including
    // the disk and share rows.
    window->slotAutoShowUsbdisk(start);
    QVERIFY(!browser->isHidden());
    for (const QString& expected : walk) {
        window->slotGoToUpperFolder();
        QCOMPARE(browser->getmodel()->getcurDir(), expected);
    }
    auto* up = window->findChild<NewPushButton*>(QStringLiteral("btnPlayList"));
    QVERIFY(up);
    QVERIFY(!up->getflag()); // nothing further up
    // Returns to the player so that the next data row starts from the same page.
    browser->playerButton()->click();
}

// The now-playing page's settings button and the queue page's leave with 1
// open the settings menu; its list wraps; "Exit" returns to the player; the
// list follows the language and the renderer's state reaches its model.
void TestMainWindow::settingsMenuEnteredAndLeft()
{
    auto* page = window->findChild<CPlayUI*>();
    auto* menu = window->findChild<CMenu*>();
    QVERIFY(page && menu);
    QListView* list = menu->listView();
    auto* model = qobject_cast<CMenuListModel*>(list->model());
    QVERIFY(model);

    emit page->sigEnterHome();
    QVERIFY(!menu->isHidden());
    QVERIFY(page->isHidden());
    QCOMPARE(int(current_page), 2);
    QCOMPARE(int(current_menu), 0);
    QCOMPARE(list->currentIndex().row(), 0);
    // The list has seven entries, so up from row 0 wraps to row 6 and down from there wraps back
    // to 0.
    window->slotMenuUp();
    QCOMPARE(list->currentIndex().row(), 6);
    window->slotMenuDown();
    QCOMPARE(list->currentIndex().row(), 0);

    // Row 6 is "Exit"; it is activated through the delegate, as the remote's OK key would do.
    menu->menuDelegate->Remoter_OK_PRESSED(model->index(6, 0));
    QVERIFY(menu->isHidden());
    QVERIFY(!page->isHidden());
    QCOMPARE(int(current_page), 1);

    window->slotLeavePlayList(1);
    QVERIFY(!menu->isHidden());
    QCOMPARE(int(current_page), 2);

    emit page->sigUpnpStateChange(false);
    QVERIFY(!model->upnpState());

    QTranslator translator;
    // The path is relative, so the test must run in a directory that holds translate/zh.qm.
    QVERIFY(translator.load(QStringLiteral("./translate/zh.qm")));
    QCoreApplication::installTranslator(&translator);
    // Installing a translator posts the language change to the widgets, so the text changes only
    // once events are handled; the same goes for the removal below.
    QTRY_COMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("网络"));
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("NetWork"));
    window->slotEnterPlayer();
}

void TestMainWindow::cleanupTestCase()
{
    // The guarded pointer is taken while the window exists; it turns null only if deleting the
    // window also destroys the cache.
    const QPointer<ThumbnailCache> thumbnails = window->findChild<ThumbnailCache*>();
    QVERIFY(thumbnails);
    delete window;
    QVERIFY(MainWindow::getInstance() == nullptr);
    QVERIFY(!thumbnails); // nothing of the window's pictures is left behind
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
