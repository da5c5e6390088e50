// The library browser against a real MPD inside the box sandbox, wired to
// the MPD worker as the main window wires it: 13 album folders, the
// composed thumbnail of a folder with Folder.jpg, a tap that plays a folder
// and a hold that opens it, with names that carry quotes, blanks, $(...)
// and Chinese characters. With ZORVIK_SCREENSHOT_DIR set, a picture of the
// first page is saved there.

#include "boxmpd.h"
#include "common/globals.h"
#include "engine/cmpdcommunication.h"
#include "engine/enginetypes.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewdelegate.h"
#include "screens/ccategoryviewmodel.h"
#include "screens/pagewiring.h"
#include "screens/thumbnailcache.h"
#include "ui_ccategoryview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <unistd.h>

using boxmpd::mpc;

namespace {
const int kNoFirstConnectDelayMs = 0;
const int kStartTimeoutMs = 10000;
const int kUpdateTimeoutMs = 60000;
const int kFollowMs = 5000;
const QString kLibrary = QStringLiteral("Music/HDD1");

// The queue as uris, one per line.
QStringList queueFiles()
{
    return mpc({QStringLiteral("-f"), QStringLiteral("%file%"), QStringLiteral("playlist")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

class TestCCategoryViewMpd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void thirteenAlbumsWithACover();
    void tapPlaysFolder_data();
    void tapPlaysFolder();
    void holdOpensFolderAndUpComesBack();

private:
    void openFolder(const QString& dir);
    int rowOf(const QString& name) const;
    void tap(int row, int ticks);

    QProcess m_mpd;
    QThread* m_thread = nullptr;
    CMPDCommunication* m_worker = nullptr;
    std::unique_ptr<QWidget> m_window;
    CCategoryView* m_page = nullptr;
};

void TestCCategoryViewMpd::initTestCase()
{
    if (geteuid() != 0 || !boxmpd::isInBox())
        QSKIP("runs inside the box sandbox (tests/sandbox/box-sandbox.sh)");
    registerEngineTypes();
    Q_INIT_RESOURCE(resources);
    QVERIFY2(boxmpd::startBoxMpd(m_mpd, kStartTimeoutMs, kUpdateTimeoutMs), "the box's MPD did not start");
}

void TestCCategoryViewMpd::cleanupTestCase()
{
    boxmpd::stopBoxMpd(m_mpd, kStartTimeoutMs);
}

void TestCCategoryViewMpd::init()
{
    mpc({QStringLiteral("clear")});
    // The main window's own sheet gives the grid its look.
    m_window.reset(new QWidget);
    QFile sheet(QStringLiteral(":/window_style.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    m_window->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    m_window->resize(1920, 1080);
    m_page = new CCategoryView(m_window.get());
    m_thread = new QThread;
    // A worker for each case: none waits out the program's first-connect
    // delay.
    m_worker = new CMPDCommunication(nullptr, kNoFirstConnectDelayMs);
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    wireBrowser(m_page, m_worker);
    connect(
        m_worker, &CMPDCommunication::updatePlayList, m_page,
        [](QList<Song*>* songs) {
            qDeleteAll(*songs);
            delete songs;
        },
        Qt::QueuedConnection);
    m_thread->start();
    openFolder(QStringLiteral("Music"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestCCategoryViewMpd::cleanup()
{
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
    // Lists the worker handed over just before it stopped still wait in
    // queued calls: their receivers take them now, while they exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    delete m_thread;
    m_thread = nullptr;
    m_worker = nullptr;
    m_page = nullptr;
    m_window.reset();
}

// Opens dir as the main window's root buttons do and waits for its listing.
void TestCCategoryViewMpd::openFolder(const QString& dir)
{
    QSignalSpy reset(m_page->getmodel(), &QAbstractItemModel::modelReset);
    QString folder = dir;
    m_page->getmodel()->setcurDir(folder);
    m_page->getdelegate()->firstTimeIn(folder);
    QVERIFY(reset.wait(kFollowMs));
    QCOMPARE(m_page->getmodel()->getcurDir(), dir);
}

int TestCCategoryViewMpd::rowOf(const QString& name) const
{
    const CCategoryViewModel* model = m_page->getmodel();
    for (int row = 0; row < model->data_count(); ++row) {
        if (model->index(row, 0).data().toString() == name)
            return row;
    }
    return -1;
}

// A touch on row lasting ticks steps of the hold ticker.
void TestCCategoryViewMpd::tap(int row, int ticks)
{
    QListView* view = m_page->ui->listView;
    view->scrollTo(m_page->getmodel()->index(row, 0));
    const QPoint at = view->visualRect(m_page->getmodel()->index(row, 0)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    for (int i = 0; i < ticks; ++i)
        m_page->getdelegate()->slotCddir();
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void TestCCategoryViewMpd::thirteenAlbumsWithACover()
{
    openFolder(kLibrary);
    CCategoryViewModel* model = m_page->getmodel();
    QCOMPARE(model->data_count(), 13);
    QCOMPARE(model->rowCount(), 24);
    QListView* view = m_page->ui->listView;
    for (int row = 0; row < 12; ++row)
        QVERIFY(view->viewport()->rect().contains(view->visualRect(model->index(row, 0)).center()));
    QVERIFY(!view->viewport()->rect().contains(view->visualRect(model->index(12, 0)).center()));
    const int row = rowOf(QStringLiteral("Sine Tones 44k"));
    QVERIFY(row >= 0);
    // The cover is decoded in the background after the first paint.
    const QString cover = QStringLiteral("/opt/media/Music/HDD1/Sine Tones 44k/Folder.jpg");
    QTRY_VERIFY_WITH_TIMEOUT(
        !model->thumbnailCache()->find(cover, CCategoryViewModel::coverInsetSize()).isNull(), kFollowMs);
    const QPixmap thumbnail = model->index(row, 0).data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(thumbnail.size(), QSize(340, 220));
    QVERIFY(thumbnail.toImage() != model->folderIcon.value<QPixmap>().toImage());
    const QPixmap plain =
        model->index(rowOf(QStringLiteral("Album 07")), 0).data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(plain.toImage(), model->folderIcon.value<QPixmap>().toImage());
    for (const QString& name : {QStringLiteral("It's a \"Quoted\" Album"), QStringLiteral("$(touch pwned)"),
                                QStringLiteral("中文专辑")})
        QVERIFY2(rowOf(name) >= 0, qPrintable(name));

    const QByteArray dir = qgetenv("ZORVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QTest::qWait(100); // let the grid paint before the picture is taken
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QVERIFY(m_page->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/browser-13-albums.png")));
    }
}

void TestCCategoryViewMpd::tapPlaysFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("cover folder") << QStringLiteral("Sine Tones 44k");
    QTest::newRow("quotes") << QStringLiteral("It's a \"Quoted\" Album");
    QTest::newRow("command") << QStringLiteral("$(touch pwned)");
    QTest::newRow("chinese") << QStringLiteral("中文专辑");
}

void TestCCategoryViewMpd::tapPlaysFolder()
{
    QFETCH(QString, name);
    openFolder(kLibrary);
    QSignalSpy image(m_page->getmodel(), &CCategoryViewModel::sigCurDirSongImage);
    tap(rowOf(name), 0);
    QVERIFY(image.wait(kFollowMs));
    const QString folder = kLibrary + QLatin1Char('/') + name;
    QStringList expected =
        QDir(QStringLiteral("/opt/media/") + folder)
            .entryList({QStringLiteral("*.flac"), QStringLiteral("*.dsf")}, QDir::Files, QDir::Name);
    for (QString& file : expected)
        file.prepend(folder + QLatin1Char('/'));
    QTRY_COMPARE_WITH_TIMEOUT(queueFiles(), expected, kFollowMs);
    QVERIFY(m_page->getdelegate()->returnTimer->isActive());
    QVERIFY(!QFile::exists(QStringLiteral("/pwned")));
    QVERIFY(!QFile::exists(QStringLiteral("/mpd/pwned")));
}

void TestCCategoryViewMpd::holdOpensFolderAndUpComesBack()
{
    openFolder(kLibrary);
    const int row = rowOf(QStringLiteral("中文专辑"));
    m_page->ui->listView->setCurrentIndex(m_page->getmodel()->index(row, 0));
    QSignalSpy reset(m_page->getmodel(), &QAbstractItemModel::modelReset);
    tap(row, 1);
    QVERIFY(reset.wait(kFollowMs));
    QCOMPARE(m_page->getmodel()->getcurDir(), kLibrary + QStringLiteral("/中文专辑"));
    QCOMPARE(m_page->getmodel()->data_count(), 2);
    QVERIFY(queueFiles().isEmpty());
    QVERIFY(!m_page->getdelegate()->returnTimer->isActive());
    // One folder up, as the up key lists it, brings the row back.
    QString up = CCategoryView::upperFolder(m_page->getmodel()->getcurDir());
    m_page->getmodel()->setcurDir(up);
    m_page->getmodel()->meit_sigReqDirectory(up);
    QVERIFY(reset.wait(kFollowMs));
    QCOMPARE(m_page->ui->listView->currentIndex().row(), row);
}

QTEST_MAIN(TestCCategoryViewMpd)
#include "tst_ccategoryviewmpd.moc"
