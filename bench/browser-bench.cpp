// Benchmark of the library browser on a library of album folders (2,000 by
// default), each with one short song and a Folder.jpg (500x500 by default):
// the time from MPD's listing arriving to the first page painted and to the
// first page complete with its covers, the time of each page when paging
// through all folders (painted, and complete once its covers are decoded),
// the decodes while paging back over the last three pages, and the
// program's resident memory afterwards against the thumbnail cache's bound.
// Prints figures; runs inside the box sandbox (bench/browser-bench.sh),
// where it makes the library, starts MPD through /mpd/start_mpd.sh and has
// it update its database.
//
//   browser-bench [--albums N] [--cover-side S]

#include "boxmpd.h"
#include "common/globals.h"
#include "engine/cmpdcommunication.h"
#include "engine/enginetypes.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewdelegate.h"
#include "screens/ccategoryviewmodel.h"
#include "screens/thumbnailcache.h"
#include "ui_ccategoryview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {
const int kDefaultAlbums = 2000;
const int kDefaultCoverSide = 500;
const int kPagesBack = 3;
const int kStartTimeoutMs = 10000;
const int kUpdateTimeoutMs = 600000;
const int kListingTimeoutMs = 60000;
const int kScreenWidth = 1920;
const int kScreenHeight = 1080;
// The goals only choose the word "met" or "MISSED" in the printed lines. The exit status does not
// depend on them: report() fails only when a listing does not come.
const double kGoalFirstPageMs = 300.0;
const double kGoalPageMedianMs = 40.0;
const double kGoalPageMaxMs = 100.0;
const double kGoalResidentMiB = 160.0;
const char kLibraryRoot[] = "/opt/media/Music/HDD1";
const char kLibrary[] = "Music/HDD1";
// The seed song and cover are made once per run by makeSeeds() and then copied into the album
// folders, so sox and convert run once and not once per album.
const char kSeedSong[] = "/tmp/browser-bench-seed.flac";
const char kSeedCover[] = "/tmp/browser-bench-seed.jpg";

// One clock for the whole program, started in main() before the worker thread exists and not
// restarted after that. Every stamp is nanoseconds since that start, so a stamp taken in the
// worker thread can be subtracted from a reading in the GUI thread.
QElapsedTimer g_clock;
// Written in the worker's thread at the emission and read in the GUI thread after the paint, hence
// atomic.
std::atomic<qint64> g_emittedNs{0};

// Milliseconds from the stamp until now: with the clock at 5,000,000 ns, a stamp of 2,000,000
// gives 3.0.
double msSince(qint64 ns)
{
    return double(g_clock.nsecsElapsed() - ns) / 1e6;
}

// Blocks until the program ends. QProcess::execute returns a negative value when the program
// cannot start or crashes, so only a normal exit with status 0 counts as success.
bool run(const QString& program, const QStringList& args)
{
    return QProcess::execute(program, args) == 0;
}

bool makeSeeds(int coverSide)
{
    // Both markers have the number 1, so a single arg() fills them: 500 gives "500x500".
    const QString size = QStringLiteral("%1x%1").arg(coverSide);
    // The song is one second of a 440 Hz sine, 16 bit stereo. The && skips the cover when sox
    // fails, and plasma: gives a picture with detail everywhere, so decoding it is real work,
    // unlike a plain colour.
    return run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                       QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                                       QStringLiteral("2"), QLatin1String(kSeedSong), QStringLiteral("synth"),
                                       QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}) &&
           run(QStringLiteral("convert"),
               {QStringLiteral("-size"), size, QStringLiteral("plasma:"), QStringLiteral("-quality"),
                QStringLiteral("85"), QLatin1String(kSeedCover)});
}

bool copyInto(const char* seed, const QString& target)
{
    // QFile::copy does not overwrite and returns false when the target exists. The check first
    // keeps a second run over the same library from failing here.
    return QFile::exists(target) || QFile::copy(QLatin1String(seed), target);
}

// N album folders "Album 0000"... each with one song and a Folder.jpg.
bool makeLibrary(int albums, int coverSide)
{
    if (!makeSeeds(coverSide))
        return false;
    for (int i = 0; i < albums; ++i) {
        // The number is padded to four digits, so folder 7 is "Album 0007" and sorting by name
        // gives the order of the numbers up to 9999.
        const QString folder =
            QStringLiteral("%1/Album %2").arg(QLatin1String(kLibraryRoot)).arg(i, 4, 10, QLatin1Char('0'));
        // mkpath also succeeds for a folder that is already there. The first folder or copy that
        // fails ends the whole set-up, and main() then stops before MPD is started.
        if (!QDir().mkpath(folder) || !copyInto(kSeedSong, folder + QStringLiteral("/01 Track.flac")) ||
            !copyInto(kSeedCover, folder + QStringLiteral("/Folder.jpg")))
            return false;
    }
    return true;
}

// Resident memory of this process in kB as the kernel reports it, or -1 when the status file
// cannot be opened or has no VmRSS line.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For a line such as "VmRSS:   153600 kB", mid(6) drops the label, trimmed() the padding,
        // and the first word is the number 153600.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Counts paint events of the list view's viewport.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only counts: the result of the base class lets the event go on, so the viewport still
        // paints itself.
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// State shared by the set-up, the listing callbacks and the measurements. The callbacks made in
// wire() hold a reference to it, so it must outlive the worker thread. The window owns the page as
// its parent; the worker has no parent and is deleted when the thread finishes.
struct Bench
{
    QWidget window;
    CCategoryView* page = nullptr;
    QThread thread;
    CMPDCommunication* worker = nullptr;
    PaintCounter counter;
    qint64 arrivedNs = 0;
    double emitToPaintMs = -1;
    // Also the signal that a listing is done: openFolder() sets it to -1 and waits until the
    // callback in wire() stores a time, which is not negative.
    double arriveToPaintMs = -1;
    double arriveToCompleteMs = -1;
    int listedEntries = 0;
    bool painted = false;
};

// Waits until the covers the last paint asked for are decoded, then paints
// the page again with them.
void completePage(Bench& b)
{
    ThumbnailCache* cache = b.page->getmodel()->thumbnailCache();
    // With nothing pending, the last paint already showed every cover, so the page is complete and
    // a second paint would only add time.
    if (cache->pendingCount() == 0)
        return;
    // Events are handled between the checks, so the GUI thread stays responsive to the cache while
    // its covers are being decoded.
    while (cache->pendingCount() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // repaint() paints before it returns, where update() would only schedule it. The callers take
    // their time right after this call and so include the paint.
    b.page->findChild<QListView*>(QStringLiteral("listView"))->viewport()->repaint();
}

// The connections of the main window's browser set-up that a listing takes.
void wire(Bench& b)
{
    CCategoryViewModel* model = b.page->getmodel();
    CCategoryViewDelegate* delegate = b.page->getdelegate();
    const char* listSignal =
        SIGNAL(sigDirectoryList(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString));
    // Stamps: the emission in the worker thread, and the queued call just
    // before the model's slotRecDirList runs.
    QObject::connect(
        b.worker, &CMPDCommunication::sigDirectoryList, b.worker,
        [](QList<CCategoryViewModel::CCategoryViewModelData*>*, QString) {
            // Runs inside the emission, in the worker's thread, because the connection is direct.
            // A queued one would stamp the delivery and hide the time the signal spends waiting
            // for the GUI thread.
            g_emittedNs = g_clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    // This queued call, the model's slot and the painting call below go to the same receiver, and
    // Qt delivers the calls of one emission in the order of their connections. The order of these
    // three connects is therefore part of the measurement: stamp, fill the model, paint.
    QObject::connect(
        b.worker, &CMPDCommunication::sigDirectoryList, model,
        [&b](QList<CCategoryViewModel::CCategoryViewModelData*>* list, QString) {
            b.arrivedNs = g_clock.nsecsElapsed();
            // Counted here, before slotRecDirList gets the list; the painting callback after it
            // leaves the pointer alone.
            b.listedEntries = list->size();
        },
        Qt::QueuedConnection);
    QObject::connect(b.worker, listSignal, model,
                     SLOT(slotRecDirList(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString)),
                     Qt::UniqueConnection);
    QObject::connect(
        b.worker, &CMPDCommunication::sigDirectoryList, model,
        [&b](QList<CCategoryViewModel::CCategoryViewModelData*>*, QString) {
            QListView* view = b.page->findChild<QListView*>(QStringLiteral("listView"));
            const int before = b.counter.paints;
            // Item views put off their layout until the event loop runs. Forcing it here makes the
            // repaint that follows show the new rows.
            view->doItemsLayout();
            view->viewport()->repaint();
            // repaint() on a widget that is not visible sends no paint event, and the times would
            // then measure nothing. The count tells the two cases apart, and report() prints a
            // note.
            b.painted = b.counter.paints > before;
            // With emission at 90 ms, arrival at 100 ms and the paint done at 250 ms, this is 150
            // ms and the time from the emission 160 ms.
            b.arriveToPaintMs = msSince(b.arrivedNs);
            b.emitToPaintMs = msSince(g_emittedNs);
            // Handles events while still inside this callback. openFolder() waits further down the
            // same stack, so it sees the paint time only once the completion time is stored too.
            completePage(b);
            b.arriveToCompleteMs = msSince(b.arrivedNs);
        },
        Qt::QueuedConnection);
    QObject::connect(
        b.worker, SIGNAL(sigPlayDirectory(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString)),
        model, SLOT(slotPlayDirList(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString)),
        Qt::UniqueConnection);
    QObject::connect(delegate, SIGNAL(sigReqDirectory(QString)), b.worker, SLOT(slotGetDirectory(QString)),
                     Qt::UniqueConnection);
    QObject::connect(delegate, SIGNAL(sigPlayDirectory(QString)), b.worker, SLOT(slotPlayDirectory(QString)),
                     Qt::UniqueConnection);
    QObject::connect(model, SIGNAL(sigSendListAndUri(QStringList*, QString)), b.worker,
                     SLOT(addListToQueuePlayUri(QStringList*, QString)), Qt::UniqueConnection);
    QObject::connect(model, SIGNAL(sigSendPlayList(QString)), b.worker, SLOT(slotLoad(QString)),
                     Qt::QueuedConnection);
}

// Asks for one folder through the delegate and runs the event loop until the callback in wire()
// has painted it. True needs both a painted listing within kListingTimeoutMs and a model that
// stands in the folder asked for.
bool openFolder(Bench& b, const QString& dir)
{
    // Clears the result of the folder before; otherwise the wait would end at once on the old
    // time.
    b.arriveToPaintMs = -1;
    QString folder = dir;
    b.page->getmodel()->setcurDir(folder);
    b.page->getdelegate()->firstTimeIn(folder);
    QElapsedTimer waited;
    waited.start();
    while (b.arriveToPaintMs < 0 && !waited.hasExpired(kListingTimeoutMs))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return b.arriveToPaintMs >= 0 && b.page->getmodel()->getcurDir() == dir;
}

// A row counts as shown when its centre lies in the viewport, so an entry cut off slightly at the
// edge still passes.
bool rowShown(QListView* view, int row)
{
    return view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)).center());
}

struct PageTimes
{
    QVector<double> painted;  // the page painted (stand-ins for covers still decoding)
    QVector<double> complete; // the page painted again with every cover
    int faults = 0;
};

// Brings the page starting at first in view as the remembered-row walk does
// (its last entry, then its first current), paints it and completes it.
void showPage(Bench& b, int first, PageTimes& times)
{
    QListView* view = b.page->findChild<QListView*>(QStringLiteral("listView"));
    CCategoryViewModel* model = b.page->getmodel();
    const int perPage = model->pageRows * model->pageColumns;
    // Both times of a page run from this one start, so the complete time contains the painted
    // time: 12 ms to paint and 18 ms more for the covers are stored as 12 and 30.
    const qint64 start = g_clock.nsecsElapsed();
    // Making an entry current scrolls it into view. Going to the last entry first brings the far
    // end of the page in, and the first entry then becomes current as it would be for a user.
    view->setCurrentIndex(model->index(first + perPage - 1, 0));
    view->setCurrentIndex(model->index(first, 0));
    view->viewport()->repaint();
    times.painted << msSince(start);
    completePage(b);
    times.complete << msSince(start);
    // Handles what is left in the event queue after both times are taken, so it costs the page
    // nothing and the check below sees the settled view.
    QCoreApplication::processEvents();
    if (!rowShown(view, first) || !rowShown(view, first + perPage - 1))
        ++times.faults;
}

PageTimes pageThrough(Bench& b)
{
    CCategoryViewModel* model = b.page->getmodel();
    const int perPage = model->pageRows * model->pageColumns;
    PageTimes times;
    // Starts at the second page, as the first was measured when the folder was opened. With 2,000
    // entries and, say, 12 a page, first runs 12, 24 up to 1992, which is 166 pages. A library of
    // one page gives empty lists.
    for (int first = perPage; first < model->data_count(); first += perPage)
        showPage(b, first, times);
    return times;
}

// Pages back from the last page over the kPagesBack pages before it.
PageTimes pageBack(Bench& b)
{
    CCategoryViewModel* model = b.page->getmodel();
    const int perPage = model->pageRows * model->pageColumns;
    // The integer division rounds down to the start of the last page: for 2,000 entries and 12 a
    // page, 1999 / 12 is 166, times 12 is 1992. The loop then shows 1980, 1968 and 1956, and stops
    // earlier when it would go before row 0.
    const int last = (model->data_count() - 1) / perPage * perPage;
    PageTimes times;
    for (int i = 1; i <= kPagesBack && last - i * perPage >= 0; ++i)
        showPage(b, last - i * perPage, times);
    return times;
}

// Sorts its own copy, so the caller's times keep their page order. An even count takes the upper
// of the two middle values: 1, 2, 3, 4 gives 3.
double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void setUp(Bench& b)
{
    QFile sheet(QStringLiteral(":/window_style.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        b.window.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    b.window.resize(kScreenWidth, kScreenHeight);
    b.page = new CCategoryView(&b.window);
    b.page->resize(kScreenWidth, kScreenHeight);
    // An item view draws in its viewport, so the paint events go there and not to the list view
    // itself.
    b.page->findChild<QListView*>(QStringLiteral("listView"))->viewport()->installEventFilter(&b.counter);
    // Made without a parent, because Qt does not move an object that has one to another thread.
    b.worker = new CMPDCommunication;
    b.worker->moveToThread(&b.thread);
    QObject::connect(&b.thread, &QThread::finished, b.worker, &QObject::deleteLater);
    wire(b);
    // Started last, so the connections are in place before the worker's event loop runs.
    b.thread.start();
}

void printPages(const char* what, const PageTimes& pages)
{
    auto summary = [](const QVector<double>& t) {
        double total = 0;
        for (double v : t)
            total += v;
        // For an empty list max_element returns the end, which must not be read.
        const double worst = t.isEmpty() ? 0 : *std::max_element(t.begin(), t.end());
        return QStringLiteral("total %1 ms, median %2 ms, max %3 ms a page")
            .arg(total, 0, 'f', 0)
            .arg(median(t), 0, 'f', 1)
            .arg(worst, 0, 'f', 1);
    };
    // The goals are held against the complete times, not the painted ones, and both must be kept:
    // a median of 35 ms with one page of 120 ms is MISSED.
    const QVector<double>& t = pages.complete;
    const double worst = t.isEmpty() ? 0 : *std::max_element(t.begin(), t.end());
    printf("%s %d pages:\n  painted:           %s\n  complete (covers): %s; goal median < %.0f ms, "
           "max < %.0f ms: %s%s\n",
           what, t.size(), qPrintable(summary(pages.painted)), qPrintable(summary(t)), kGoalPageMedianMs,
           kGoalPageMaxMs, median(t) < kGoalPageMedianMs && worst < kGoalPageMaxMs ? "met" : "MISSED",
           pages.faults ? "  [some pages not fully in view]" : "");
}

int report(Bench& b, int albums, int coverSide)
{
    printf("library: %d album folders, each one 1 s FLAC and a %dx%d Folder.jpg\n", albums, coverSide,
           coverSide);
    // The listing of Music comes before the library's. Its times and entry count are overwritten
    // by the next openFolder(), so the figures printed below are the library's alone.
    if (!openFolder(b, QStringLiteral("Music"))) {
        fprintf(stderr, "browser-bench: no listing of Music\n");
        return 1;
    }
    if (!openFolder(b, QLatin1String(kLibrary))) {
        fprintf(stderr, "browser-bench: no listing of %s\n", kLibrary);
        return 1;
    }
    ThumbnailCache* cache = b.page->getmodel()->thumbnailCache();
    printf("listing of %s: %d entries (model rows %d)%s\n", kLibrary, b.listedEntries,
           b.page->getmodel()->rowCount(), b.painted ? "" : "  [no paint event seen]");
    printf("first page painted: %.1f ms after slotRecDirList was called (%.1f ms after sigDirectoryList "
           "was emitted); complete with its covers after %.1f ms; goal < %.0f ms: %s\n",
           b.arriveToPaintMs, b.emitToPaintMs, b.arriveToCompleteMs, kGoalFirstPageMs,
           b.arriveToCompleteMs < kGoalFirstPageMs ? "met" : "MISSED");
    // decodeCount() is a running total, so each stretch of paging is the difference of two
    // readings: 12 before and 2,000 after means 1,988 decodes.
    const int decodesBefore = cache->decodeCount();
    printPages("paging through the later", pageThrough(b));
    printf("covers decoded while paging forward: %d\n", cache->decodeCount() - decodesBefore);
    // Read after paging forward and before paging back. A difference of 0 later means the last
    // pages were painted again without decoding any cover.
    const int decodesForward = cache->decodeCount();
    printPages("paging back over the last", pageBack(b));
    printf("covers decoded while paging back over the last %d pages: %d (goal 0)\n", kPagesBack,
           cache->decodeCount() - decodesForward);
    // The kernel's kB are 1,024 bytes, so dividing by 1,024 gives MiB: 153,600 kB is 150.0 MiB,
    // under the goal of 160.
    const long rssKb = residentKb();
    printf("resident memory after paging: VmRSS %ld kB (%.1f MiB); goal < %.0f MiB: %s\n", rssKb,
           rssKb / 1024.0, kGoalResidentMiB, rssKb / 1024.0 < kGoalResidentMiB ? "met" : "MISSED");
    printf("thumbnail cache: %d pictures, %.1f MiB of its bound %.1f MiB\n", cache->count(),
           cache->totalBytes() / 1048576.0, cache->maxBytes() / 1048576.0);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // indexOf gives -1 for a missing option and index 0 is the program's name, so only positions
    // above 0 count. An option that comes last without a value falls back to the default.
    const int at = args.indexOf(QStringLiteral("--albums"));
    const int albums = at > 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : kDefaultAlbums;
    const int sideAt = args.indexOf(QStringLiteral("--cover-side"));
    const int coverSide =
        sideAt > 0 && sideAt + 1 < args.size() ? args.at(sideAt + 1).toInt() : kDefaultCoverSide;
    // Checked before anything is written, since the next steps create folders under /opt/media and
    // start MPD.
    if (geteuid() != 0 || !boxmpd::isInBox()) {
        fprintf(stderr, "browser-bench: runs inside the box sandbox (bench/browser-bench.sh)\n");
        return 77;
    }
    registerEngineTypes();
    // The style sheet that setUp() opens is read from the built-in resources, so they are
    // registered first.
    Q_INIT_RESOURCE(resources);
    g_clock.start();
    if (!makeLibrary(albums, coverSide)) {
        fprintf(stderr, "browser-bench: could not make the library\n");
        return 1;
    }
    printf("library made in %.1f s\n", g_clock.elapsed() / 1000.0);
    QProcess mpd;
    if (!boxmpd::startBoxMpd(mpd, kStartTimeoutMs, kUpdateTimeoutMs)) {
        fprintf(stderr, "browser-bench: MPD did not start or update\n");
        return 1;
    }
    printf("MPD started and updated after %.1f s\n", g_clock.elapsed() / 1000.0);
    Bench b;
    setUp(b);
    // Shown, and its events handled, before the first listing, because a hidden window would get
    // no paint events.
    b.window.show();
    QCoreApplication::processEvents();
    const int status = report(b, albums, coverSide);
    // The thread must have ended before b goes out of scope: destroying a QThread that still runs
    // aborts the program. Ending it also deletes the worker, and only then is MPD stopped.
    b.thread.quit();
    b.thread.wait();
    boxmpd::stopBoxMpd(mpd, kStartTimeoutMs);
    return status;
}
