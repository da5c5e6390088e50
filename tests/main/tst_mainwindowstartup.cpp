// The main window's first page, with the box's real MPD: every page is
// hidden when the window has been built, and the busy overlay runs; MPD's
// first status then decides. Not playing: the library browser opens at the
// internal disks. Already playing (MPD resumes what it played when it was
// stopped): the start-up question is asked over the now-playing page; No
// leaves that page, Yes stops MPD and opens the browser at the disks. No
// MPD at all: the now-playing page shows after a bound.

#include "boxmpd.h"
#include "common/globals.h"
#include "common/waittips.h"
#include "engine/enginetypes.h"
#include "main/mainwindow.h"
#include "modalwait.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewmodel.h"
#include "screens/cplaylist.h"
#include "screens/cplayui.h"
#include "settings/cmenu.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using boxmpd::mpc;

namespace {
const int kMpdStartMs = 30000;
const int kMpdUpdateMs = 60000;
// The decision comes with the first status poll after MPD answers; the
// browser opens at most a second after it.
const int kFirstPageMs = 15000;
const int kQuestionMs = 15000;
// The window's bound for a first status (30 s), and some.
const int kNoMpdPageMs = 40000;
// A start script that never brings MPD up.
const char kFailingStartScript[] = "#!/bin/sh\nexit 1\n";
const char kAlbum[] = "Music/HDD1/Sine Tones 44k";
} // namespace

class TestMainWindowStartUp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void notPlayingOpensTheDisks();
    void playingAsksOverThePlayer_data();
    void playingAsksOverThePlayer();
    void withoutMpdThePlayerShowsAfterABound();
    void cleanup();

private:
    void buildWindow();
    bool leaveMpdPlaying();
    QList<QWidget*> pages() const;
    QStringList shownPages() const;
    CPlayUI* player() const { return m_window->findChild<CPlayUI*>(); }
    CCategoryView* browser() const { return m_window->findChild<CCategoryView*>(); }

    MainWindow* m_window = nullptr;
};

void TestMainWindowStartUp::initTestCase()
{
    if (!boxmpd::isInBox())
        QSKIP("runs inside the box sandbox");
    registerEngineTypes();
    QVERIFY(boxmpd::writeFile(QStringLiteral("/opt/zorvik/config.ini"), "[General]\nupnp=false\nlanguage=0\n",
                              0600));
    boxmpd::openMpdStartGates();
}

void TestMainWindowStartUp::cleanup()
{
    // The window's MPD supervisor ends MPD with SIGTERM: MPD keeps its state.
    delete m_window;
    m_window = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(!boxmpd::mpdAnswers(), kMpdStartMs);
}

QList<QWidget*> TestMainWindowStartUp::pages() const
{
    return {player(), browser(), m_window->findChild<CMenu*>(), m_window->findChild<CPlayList*>()};
}

// The class names of the pages not hidden.
QStringList TestMainWindowStartUp::shownPages() const
{
    QStringList shown;
    for (QWidget* page : pages()) {
        if (!page->isHidden())
            shown << QLatin1String(page->metaObject()->className());
    }
    return shown;
}

// Builds and shows the window; when the constructor returns no page shows,
// only the busy overlay of the first library refresh, and the remote focus
// is on the now-playing page.
void TestMainWindowStartUp::buildWindow()
{
    m_window = new MainWindow;
    QCOMPARE(pages().size(), 4);
    QCOMPARE(shownPages(), QStringList());
    QVERIFY(!MainWindow::waittips->isHidden());
    QVERIFY(!player()->startUpDecided());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // MPD may have answered meanwhile; no page before its first status.
    QVERIFY(player()->startUpDecided() || shownPages().isEmpty());
}

// Plays the album with an MPD of the test's own and stops MPD with SIGTERM,
// so that its state file says play and the next MPD resumes.
bool TestMainWindowStartUp::leaveMpdPlaying()
{
    QProcess mpd;
    if (!boxmpd::startBoxMpd(mpd, kMpdStartMs, kMpdUpdateMs))
        return false;
    mpc({QStringLiteral("clear")});
    mpc({QStringLiteral("add"), QLatin1String(kAlbum)});
    mpc({QStringLiteral("play")});
    const bool playing = QTest::qWaitFor(
        [] { return mpc({QStringLiteral("status")}).contains(QStringLiteral("[playing]")); }, kMpdStartMs);
    mpd.terminate();
    return mpd.waitForFinished(kMpdStartMs) && playing;
}

void TestMainWindowStartUp::notPlayingOpensTheDisks()
{
    buildWindow();
    QTRY_VERIFY_WITH_TIMEOUT(player()->startUpDecided(), kMpdStartMs);
    QTRY_COMPARE_WITH_TIMEOUT(shownPages(), QStringList{QStringLiteral("CCategoryView")}, kFirstPageMs);
    QCOMPARE(browser()->getmodel()->getcurDir(), QStringLiteral("Music"));
    QCOMPARE(int(current_page), 0);
}

void TestMainWindowStartUp::playingAsksOverThePlayer_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("answered no") << false;
    QTest::newRow("answered yes") << true;
}

void TestMainWindowStartUp::playingAsksOverThePlayer()
{
    QFETCH(bool, yes);
    QVERIFY(leaveMpdPlaying());
    QStringList shownWhileAsked;
    QString question;
    int pageWhileAsked = -1;
    whenModalUp([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        question = box->text();
        shownWhileAsked = shownPages();
        pageWhileAsked = current_page;
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    buildWindow();
    QTRY_COMPARE_WITH_TIMEOUT(question, QStringLiteral("Whether to enter the home page?"), kQuestionMs);
    QCOMPARE(shownWhileAsked, QStringList{QStringLiteral("CPlayUI")});
    QCOMPARE(pageWhileAsked, 1);
    if (yes) {
        QTRY_COMPARE_WITH_TIMEOUT(shownPages(), QStringList{QStringLiteral("CCategoryView")}, kFirstPageMs);
        QCOMPARE(browser()->getmodel()->getcurDir(), QStringLiteral("Music"));
        QTRY_VERIFY_WITH_TIMEOUT(!mpc({QStringLiteral("status")}).contains(QStringLiteral("[playing]")),
                                 kFirstPageMs);
    } else {
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(shownPages(), QStringList{QStringLiteral("CPlayUI")});
        QCOMPARE(int(current_page), 1);
        QCOMPARE(int(current_menu), 0);
        QVERIFY(mpc({QStringLiteral("status")}).contains(QStringLiteral("[playing]")));
    }
}

void TestMainWindowStartUp::withoutMpdThePlayerShowsAfterABound()
{
    const QString script = QLatin1String(boxmpd::kStartScript);
    QVERIFY(boxmpd::writeFile(script, kFailingStartScript, 0755));
    buildWindow();
    QTRY_COMPARE_WITH_TIMEOUT(shownPages(), QStringList{QStringLiteral("CPlayUI")}, kNoMpdPageMs);
    QVERIFY(!player()->startUpDecided());
    QCOMPARE(int(current_menu), 0);
    QVERIFY(boxmpd::writeFile(script, boxmpd::kBoxStartScript, 0755));
}

QTEST_MAIN(TestMainWindowStartUp)
#include "tst_mainwindowstartup.moc"
