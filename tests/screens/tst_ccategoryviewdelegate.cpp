// The library grid's item delegate inside the page: tap lengths on folders
// (the hold ticker's ticks are given by hand, so no test waits on a clock),
// taps on songs and playlists, the return to the now-playing page and the
// remote's OK key.

#include "browserfixture.h"
#include "engine/enginetypes.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewdelegate.h"
#include "ui_ccategoryview.h"

#include <QListView>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

// Sends presses and releases to the grid's viewport and watches the signals and timers of the
// delegate and the model. A press starts the hold ticker on a folder but plays a song or playlist
// at once; the release then settles the folder's action or arms the return timer. Tests call
// slotCddir themselves between press and release to fix the length of a hold, and call the two
// remote key slots directly. One test sends events through the window instead, so that the
// scroller can take over the touch. The declaration here lets spied signals give back their
// QStringList pointer.
Q_DECLARE_METATYPE(QStringList*)

using namespace browserfixture;

// Row numbers follow the listing made in init(): 0 and 1 are folders, 2 and 3 songs, 4 the
// playlist, and 5 to 11 the fillers of the page of twelve. dragThenTapWorks puts in a listing of
// its own.
class TestCCategoryViewDelegate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { m_page.reset(); }

    void folderTapLength_data();
    void folderTapLength();
    void songPlaysAtPressReturnArmedAtRelease();
    void secondTapKeepsTheReturn();
    void playlistPlaysAtPress();
    void fillerCellsSwallowed();
    void releaseOnSongLeavesTickerRunning();
    void dragThenTapWorks();
    void remoteOk_data();
    void remoteOk();
    void returnClicksPlayerButton();

private:
    QPoint centre(int row) const;
    // Press and release are separate helpers, so that a test can count ticks in between or release
    // over another row.
    void press(int row) { QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, centre(row)); }
    void release(int row) { QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, centre(row)); }
    QWidget* viewport() const { return m_page->ui->listView->viewport(); }

    std::unique_ptr<CCategoryView> m_page;
    // Fetched from the new page in init() and of no use once cleanup() has destroyed that page.
    CCategoryViewDelegate* m_delegate = nullptr;
};

void TestCCategoryViewDelegate::initTestCase()
{
    registerEngineTypes();
    // Signal spies store arguments by their registered type. dragThenTapWorks reads the scroller
    // states back from such a spy.
    qRegisterMetaType<QScroller::State>();
}

// Two folders, two songs and a stored playlist in Music/HDD1/X.
void TestCCategoryViewDelegate::init()
{
    m_page.reset(new CCategoryView);
    QString dir = QStringLiteral("Music");
    m_page->getmodel()->setcurDir(dir);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_delegate = m_page->getdelegate();
    auto* list = new QList<Data*>{
        record(CATEGORY_DIRECTORY, QStringLiteral("It's \"A\""), QStringLiteral("Music/HDD1/X/It's \"A\"")),
        record(CATEGORY_DIRECTORY, QStringLiteral("$(touch pwned)"),
               QStringLiteral("Music/HDD1/X/$(touch pwned)")),
        record(CATEGORY_SONG, QStringLiteral("Music/HDD1/X/01 高山流水.flac")),
        record(CATEGORY_SONG, QStringLiteral("Music/HDD1/X/02 two  blanks.flac")),
        record(CATEGORY_PLAYLIST, QStringLiteral("evening list")),
    };
    m_page->getmodel()->slotRecDirList(list, QStringLiteral("Music/HDD1/X"));
}

QPoint TestCCategoryViewDelegate::centre(int row) const
{
    // The result is in viewport coordinates, which the mouse helpers expect. The row has to be
    // scrolled into view, or the event lands outside the viewport.
    return m_page->ui->listView->visualRect(m_page->getmodel()->index(row, 0)).center();
}

void TestCCategoryViewDelegate::folderTapLength_data()
{
    // A tick stands for 300 ms of holding. No tick means a short tap that plays the folder, one to
    // three ticks open it, and from four ticks (1.2 s) on the release does nothing.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("played");
    QTest::addColumn<int>("opened");
    QTest::addColumn<bool>("returnArmed");
    QTest::newRow("tap under 300 ms plays") << 0 << 0 << 1 << 0 << true;
    QTest::newRow("0.3 s opens") << 0 << 1 << 0 << 1 << false;
    // Also a single tick: at 0.5 s the second one, due at 0.6 s, has not come yet.
    QTest::newRow("0.5 s opens") << 1 << 1 << 0 << 1 << false;
    QTest::newRow("0.9 s opens") << 0 << 3 << 0 << 1 << false;
    QTest::newRow("1.2 s does nothing") << 0 << 4 << 0 << 0 << false;
    QTest::newRow("1.5 s does nothing") << 1 << 5 << 0 << 0 << false;
}

void TestCCategoryViewDelegate::folderTapLength()
{
    QFETCH(int, row);
    QFETCH(int, ticks);
    QFETCH(int, played);
    QFETCH(int, opened);
    QFETCH(bool, returnArmed);
    QSignalSpy play(m_delegate, &CCategoryViewDelegate::sigPlayDirectory);
    QSignalSpy open(m_delegate, &CCategoryViewDelegate::sigReqDirectory);
    press(row);
    // A press on a folder decides nothing by itself; it only starts the measuring.
    QVERIFY(m_delegate->holdTicker->isActive());
    QCOMPARE(m_delegate->holdTicker->interval(), 300);
    // Each call does the work of one timer tick, so three calls make a hold of 0.9 s without
    // waiting.
    for (int i = 0; i < ticks; ++i)
        m_delegate->slotCddir();
    release(row);
    // Both signals carry the path as the model holds it, with quotes and shell characters
    // unchanged.
    const QString path = m_page->getmodel()->index(row, 0).data(CATEGORY_ROLE_PATH).toString();
    QCOMPARE(play.count(), played);
    QCOMPARE(open.count(), opened);
    for (const QSignalSpy* spy : {&play, &open}) {
        if (spy->count())
            QCOMPARE(spy->at(0).at(0).toString(), path);
    }
    // Only playing leads back to the now-playing page. Opening a folder keeps the user in the
    // library.
    QCOMPARE(m_delegate->returnTimer->isActive(), returnArmed);
    if (returnArmed)
        QCOMPARE(m_delegate->returnTimer->interval(), 5000);
    // Holds for all lengths, including those too long to act: the release stops the ticker and
    // clears the time, so the next press starts from nothing.
    QVERIFY(!m_delegate->holdTicker->isActive());
    QCOMPARE(m_delegate->holdSeconds, 0.0f);
}

void TestCCategoryViewDelegate::songPlaysAtPressReturnArmedAtRelease()
{
    QSignalSpy sent(m_page->getmodel(), &CCategoryViewModel::sigSendListAndUri);
    press(3);
    QCOMPARE(sent.count(), 1);
    // The signal passes a list from the heap that its receiver has to free. The test is the
    // receiver here.
    delete sent.at(0).at(0).value<QStringList*>();
    QCOMPARE(sent.at(0).at(1).toString(), QStringLiteral("Music/HDD1/X/02 two  blanks.flac"));
    // The song is already sent, but the return waits for the finger to lift.
    QVERIFY(!m_delegate->returnTimer->isActive());
    release(3);
    QVERIFY(m_delegate->returnTimer->isActive());
    QCOMPARE(m_delegate->returnTimer->interval(), 5000);
}

void TestCCategoryViewDelegate::secondTapKeepsTheReturn()
{
    // A return already under way (about 4 s left) is not pushed further.
    m_delegate->returnTimer->start(4000);
    press(2);
    release(2);
    // interval() is the value the timer was started with, not the time left. A restart by the tap
    // would have made it 5000.
    QCOMPARE(m_delegate->returnTimer->interval(), 4000);
}

void TestCCategoryViewDelegate::playlistPlaysAtPress()
{
    QSignalSpy load(m_page->getmodel(), &CCategoryViewModel::sigSendPlayList);
    // A playlist needs no hold time either: the name goes out at the press and the release only
    // arms the return.
    press(4);
    QCOMPARE(load.count(), 1);
    QCOMPARE(load.at(0).at(0).toString(), QStringLiteral("evening list"));
    release(4);
    QVERIFY(m_delegate->returnTimer->isActive());
}

void TestCCategoryViewDelegate::fillerCellsSwallowed()
{
    QSignalSpy play(m_delegate, &CCategoryViewDelegate::sigPlayDirectory);
    // Row 7 lies behind the five entries, so it exists in the grid but has no record. Neither
    // press nor release may start a timer there.
    press(7);
    release(7);
    QCOMPARE(play.count(), 0);
    QVERIFY(!m_delegate->returnTimer->isActive());
    QVERIFY(!m_delegate->holdTicker->isActive());
}

void TestCCategoryViewDelegate::releaseOnSongLeavesTickerRunning()
{
    QSignalSpy play(m_delegate, &CCategoryViewDelegate::sigPlayDirectory);
    press(0);
    m_delegate->slotCddir();
    // The release lands on a song, so the folder's hold is not settled: the ticker runs on with
    // 0.3 s counted and nothing plays.
    release(2);
    QVERIFY(m_delegate->holdTicker->isActive());
    QCOMPARE(play.count(), 0);
    press(1); // the next folder press counts from 0 again
    QCOMPARE(m_delegate->holdSeconds, 0.0f);
    release(1);
    // Shows that the press really cleared the time. With the old 0.3 s still counted, this release
    // would have opened the folder instead of playing it.
    QCOMPARE(play.count(), 1);
}

void TestCCategoryViewDelegate::remoteOk_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("opened");
    // The expected interval of the return timer. The value -1 means that the timer is stopped
    // beforehand and must stay so.
    QTest::addColumn<int>("returnMs");
    QTest::newRow("folder opens") << 1 << 1 << -1;
    // The key shortens a return already running from 5000 to 1000 ms, whereas a tap leaves a
    // running one as it is.
    QTest::newRow("song plays") << 2 << 0 << 1000;
    QTest::newRow("playlist plays") << 4 << 0 << 1000;
    // Without a current entry the key changes nothing, so the earlier 5000 ms remain.
    QTest::newRow("no current entry") << -1 << 0 << 5000;
}

void TestCCategoryViewDelegate::remoteOk()
{
    QFETCH(int, row);
    QFETCH(int, opened);
    QFETCH(int, returnMs);
    // A 5 s return from an earlier tap runs.
    m_delegate->returnTimer->start(5000);
    if (returnMs < 0)
        m_delegate->returnTimer->stop();
    QSignalSpy open(m_delegate, &CCategoryViewDelegate::sigReqDirectory);
    QSignalSpy play(m_delegate, &CCategoryViewDelegate::sigPlayDirectory);
    // An invalid index stands for a view with no current entry.
    m_delegate->slot_MouseButtonPress(row < 0 ? QModelIndex() : m_page->getmodel()->index(row, 0));
    m_delegate->slot_MouseButtonRelease(QModelIndex());
    QCOMPARE(open.count(), opened);
    // The key never plays a folder in these cases, unlike a short tap: it opens it.
    QCOMPARE(play.count(), 0);
    if (opened)
        QCOMPARE(open.at(0).at(0).toString(), QStringLiteral("Music/HDD1/X/$(touch pwned)"));
    QCOMPARE(m_delegate->returnTimer->isActive(), returnMs > 0);
    if (returnMs > 0)
        QCOMPARE(m_delegate->returnTimer->interval(), returnMs);
}

void TestCCategoryViewDelegate::returnClicksPlayerButton()
{
    QSignalSpy clicked(m_page->ui->btnPlayer, &QPushButton::clicked);
    // Fires at the next turn of the event loop, which the waiting check below runs. The timeout
    // clicks the page's own player button.
    m_delegate->returnTimer->start(0);
    QTRY_COMPARE(clicked.count(), 1);
}

// A finger goes down on a folder and drags the grid: the scroller takes the
// touch over and the release never reaches the delegate. The hold ends with
// the drag, so a later tap on a song still arms the return.
void TestCCategoryViewDelegate::dragThenTapWorks()
{
    // 30 entries fill three pages, enough for the grid to move under the finger.
    auto* list = folders(QStringLiteral("Music/HDD1/X"), 30);
    // The list is not handed over yet, so the test frees the record whose place the song takes.
    delete list->at(1);
    (*list)[1] = record(CATEGORY_SONG, QStringLiteral("Music/HDD1/X/01 song.flac"));
    m_page->getmodel()->slotRecDirList(list, QStringLiteral("Music/HDD1/X"));
    QListView* view = m_page->ui->listView;
    QScroller* scroller = QScroller::scroller(viewport());
    QSignalSpy states(scroller, &QScroller::stateChanged);
    // Events go in at the window, so that they pass through the application's normal delivery,
    // where the scroller's gesture can pick them up.
    QWindow* window = m_page->windowHandle();
    auto at = [this](const QPoint& point) { return viewport()->mapTo(m_page->window(), point); };

    QPoint finger = centre(4); // second row: the drag stays on the screen
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(finger));
    QVERIFY(m_delegate->holdTicker->isActive());
    // Twelve moves of 20 pixels lift the finger by 240 pixels, well beyond the distance at which a
    // press turns into a drag.
    for (int step = 0; step < 12; ++step) {
        finger.ry() -= 20;
        QTest::mouseMove(window, at(finger), 15);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(finger));
    // Searches the whole record of states, as the scroller has usually left Dragging by the time
    // the finger is up.
    bool dragged = false;
    for (const QList<QVariant>& change : states)
        dragged = dragged || change.first().value<QScroller::State>() == QScroller::Dragging;
    // Without a real drag the rest would pass as an ordinary tap and prove nothing.
    QVERIFY2(dragged, "the moves were not taken for a drag");
    // Lets the grid run out first. A touch on a moving grid would stop it rather than tap an
    // entry.
    QTRY_COMPARE(scroller->state(), QScroller::Inactive);
    QVERIFY(!m_delegate->holdTicker->isActive());
    QCOMPARE(m_delegate->holdSeconds, 0.0f);

    // Clears any return armed so far, so that the last check can only be met by the tap that
    // follows.
    m_delegate->returnTimer->stop();
    // The drag has moved the grid, and row 1 must be on screen for centre(1) to be a point that
    // can be tapped.
    view->scrollTo(m_page->getmodel()->index(1, 0));
    QSignalSpy sent(m_page->getmodel(), &CCategoryViewModel::sigSendListAndUri);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(centre(1)));
    QCOMPARE(sent.count(), 1);
    delete sent.at(0).at(0).value<QStringList*>();
    QVERIFY(m_delegate->returnTimer->isActive());
}

QTEST_MAIN(TestCCategoryViewDelegate)
#include "tst_ccategoryviewdelegate.moc"
