// Benchmark of the MPD command worker against bare libmpdclient calls on the
// same MPD: one status poll, and the listing of a folder of 5,000 songs into
// records. Then the program's CPU use while the worker polls an idle MPD.
// Prints figures; runs inside the box sandbox (bench/mpd-worker-bench.sh),
// where it starts MPD through /mpd/start_mpd.sh and makes its own folder.
//
//   mpd-worker-bench [--idle-seconds N] [--polls N] [--listings N]

#include "engine/cmpdcommunication.h"
#include "engine/enginetypes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <mpd/client.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
const int kEntries = 5000;
const int kDefaultPolls = 2000;
const int kDefaultListings = 20;
const int kDefaultIdleSeconds = 60;
// Taking turns spreads a slow spell of the machine over both sides instead of charging it to one.
const int kRounds = 5; // worker and bare calls alternate in rounds
const int kStartTimeoutMs = 10000;
const int kUpdateTimeoutMs = 120000;
const unsigned kConnectTimeoutMs = 3000;
const double kGoalRatio = 1.5;
const double kGoalIdlePercent = 1.0;
const char kMusicRoot[] = "/opt/media";
// Relative to the music root: makeFolder() joins it to kMusicRoot for the disk path, and the
// listings pass it to MPD as it stands.
const char kFolder[] = "zvbench/big";
const char kSeedFile[] = "/tmp/zvbench-seed.flac";

struct Options
{
    int polls = kDefaultPolls;
    int listings = kDefaultListings;
    int idleSeconds = kDefaultIdleSeconds;
};

// Reads the arguments as pairs of name and value. "--polls 100 --idle-seconds 5" is read at i = 1
// and i = 3. A last name without a value is ignored, as is a pair with an unknown name.
Options parseOptions(const QStringList& args)
{
    Options options;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int value = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--idle-seconds"))
            options.idleSeconds = value;
        else if (args.at(i) == QLatin1String("--polls"))
            options.polls = value;
        else if (args.at(i) == QLatin1String("--listings"))
            options.listings = value;
    }
    return options;
}

bool run(const QString& program, const QStringList& args)
{
    return QProcess::execute(program, args) == 0;
}

// Returns a connection the caller must free, or null. libmpdclient reports a refused connection
// through an object with its error set, so that object is freed here and callers need only test
// for null.
mpd_connection* connectMpd()
{
    mpd_connection* conn = mpd_connection_new("127.0.0.1", 0, kConnectTimeoutMs);
    if (conn && mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS) {
        mpd_connection_free(conn);
        conn = nullptr;
    }
    return conn;
}

// 5,000 hard links of one short FLAC file in one folder.
bool makeFolder()
{
    const QString folder = QStringLiteral("%1/%2").arg(QLatin1String(kMusicRoot), QLatin1String(kFolder));
    // The files are made in rising order, so the last one being there means an earlier run
    // finished the folder.
    if (QFile::exists(folder + QStringLiteral("/04999.flac")))
        return true;
    if (!QDir().mkpath(folder))
        return false;
    if (!run(QStringLiteral("sox"),
             {QStringLiteral("-n"), QStringLiteral("--comment"), QStringLiteral("TITLE=Bench"),
              QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-b"), QStringLiteral("16"),
              QStringLiteral("-c"), QStringLiteral("2"), QLatin1String(kSeedFile), QStringLiteral("synth"),
              QStringLiteral("0.1"), QStringLiteral("sine"), QStringLiteral("440")}))
        return false;
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray target =
            QStringLiteral("%1/%2.flac").arg(folder).arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        // A hard link costs no data blocks, so 5,000 songs take the space of one. Links cannot
        // cross file systems, and the copy covers a /tmp that lies on another one than the music.
        if (::link(kSeedFile, target.constData()) != 0 &&
            !QFile::copy(QLatin1String(kSeedFile), QString::fromUtf8(target)))
            return false;
    }
    return true;
}

bool startMpd(QProcess& mpd)
{
    mpd.setWorkingDirectory(QStringLiteral("/mpd"));
    mpd.setProcessChannelMode(QProcess::MergedChannels);
    mpd.setStandardOutputFile(QStringLiteral("/run/mpd.log"), QIODevice::Truncate);
    mpd.start(QStringLiteral("/mpd/start_mpd.sh"), QStringList());
    if (!mpd.waitForStarted())
        return false;
    // A started process does not yet listen. The loop tries to connect every 50 ms and takes the
    // first connection MPD accepts as the sign that it is ready.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartTimeoutMs) {
        if (mpd_connection* conn = connectMpd()) {
            mpd_connection_free(conn);
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

bool updateDatabase(mpd_connection* conn)
{
    // Returns the number of the update job, or 0 when the command failed.
    if (mpd_run_update(conn, nullptr) == 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kUpdateTimeoutMs) {
        mpd_status* status = mpd_run_status(conn);
        if (!status)
            return false;
        // The status carries the running job's number, or 0 once no update is running, which ends
        // the wait. It is read out before the status is freed.
        const unsigned job = mpd_status_get_update_id(status);
        mpd_status_free(status);
        if (job == 0)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Microseconds per call of `work`, over `count` calls.
double timePerCall(int count, const std::function<void()>& work)
{
    // Nanoseconds over 1,000 and over the count: 20 calls in 4,000,000 ns give 200 us a call. The
    // count must be above 0.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i)
        work();
    return double(clock.nsecsElapsed()) / 1000.0 / count;
}

// Best of the rounds for each side, the two sides taking turns.
void compare(const char* what, int count, const std::function<void()>& worker,
             const std::function<void()>& bare)
{
    // Starts far above any real time, so the first round always replaces it. The lowest round is
    // kept because other load can only make a round slower; 120 us against 100 us gives a ratio of
    // 1.20, which meets the goal.
    double best[2] = {1e300, 1e300};
    for (int round = 0; round < kRounds; ++round) {
        best[0] = qMin(best[0], timePerCall(count, worker));
        best[1] = qMin(best[1], timePerCall(count, bare));
    }
    const double ratio = best[0] / best[1];
    std::printf("%-34s worker %10.1f us   bare %10.1f us   ratio %.2f (goal <= %.1f: %s)\n", what, best[0],
                best[1], ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "NOT met");
}

void bareStatus(mpd_connection* conn)
{
    if (mpd_status* status = mpd_run_status(conn))
        mpd_status_free(status);
}

int bareListing(mpd_connection* conn)
{
    int entries = 0;
    mpd_send_list_meta(conn, kFolder);
    // Null ends the loop both after the last entity and on an error. Each entity belongs to the
    // caller and is freed here.
    while (mpd_entity* entity = mpd_recv_entity(conn)) {
        ++entries;
        mpd_entity_free(entity);
    }
    // Reads the response to its end, so that the connection can take the next command.
    mpd_response_finish(conn);
    return entries;
}

// User and system time of the whole process. It includes the worker thread in benchIdle(), but not
// MPD, which is a process of its own.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void benchCalls(const Options& options, mpd_connection* bare)
{
    // The worker in this thread, called directly; nothing else runs.
    CMPDCommunication worker;
    int listed = 0;
    // The receiver gets the list with its entries and must delete both. Sender and receiver are in
    // this thread, so this runs inside the emission, and the freeing counts in the worker's time
    // just as bareListing() counts its own.
    QObject::connect(&worker, &CMPDCommunication::sigDirectoryList, &worker,
                     [&listed](QList<DirectoryEntry*>* list, QString) {
                         listed = list->size();
                         qDeleteAll(*list);
                         delete list;
                     });
    QObject::connect(&worker, &CMPDCommunication::updatePlayList, &worker, [](QList<Song*>* songs) {
        qDeleteAll(*songs);
        delete songs;
    });
    worker.connectToMPDServer();
    // One poll outside the timing, called by name through Qt's meta-object system. The polls timed
    // below thus start after the worker has connected and had its first status.
    QMetaObject::invokeMethod(&worker, "handleCheckStatusTimer", Qt::DirectConnection);
    worker.slotSetSongChangeFalse();

    compare(
        "status poll", options.polls,
        [&] { QMetaObject::invokeMethod(&worker, "handleCheckStatusTimer", Qt::DirectConnection); },
        [&] { bareStatus(bare); });
    int bareEntries = 0;
    compare(
        "listing of 5,000 songs", options.listings, [&] { worker.slotGetDirectory(QLatin1String(kFolder)); },
        [&] { bareEntries = bareListing(bare); });
    // Both counts are printed so that a reader can see whether the two sides handled the same
    // folder contents before trusting the ratio.
    std::printf("%-34s worker %d records, bare %d entities\n", "listed", listed, bareEntries);
}

void benchIdle(const Options& options)
{
    QThread thread;
    auto* worker = new CMPDCommunication;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    int statuses = 0;
    // With qApp as the receiver the lambda runs in the main thread, so the counter needs no lock
    // although the signal comes from the worker's thread.
    QObject::connect(worker, &CMPDCommunication::sigMPDStatus, qApp, [&statuses](MPDStatus) { ++statuses; });
    QObject::connect(worker, &CMPDCommunication::sigCurrentSongInfo, worker,
                     &CMPDCommunication::slotSetSongChangeFalse);
    QObject::connect(worker, &CMPDCommunication::updatePlayList, qApp, [](QList<Song*>* songs) {
        qDeleteAll(*songs);
        delete songs;
    });
    thread.start();

    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // Ends the event loop below after the chosen time. Until then the main thread only handles the
    // worker's signals.
    QTimer::singleShot(options.idleSeconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    // Divides by the time that really passed, not by the time asked for: 0.3 s of CPU over 60 s is
    // 0.5 %.
    const double percent = 100.0 * (cpuSeconds() - cpuBefore) / (double(clock.elapsed()) / 1000.0);
    std::printf("%-34s %.3f %% of one core over %d s, %d status records (goal < %.1f %%: %s)\n",
                "idle CPU with 500 ms poll", percent, options.idleSeconds, statuses, kGoalIdlePercent,
                percent < kGoalIdlePercent ? "met" : "NOT met");
    // The thread has to end before the local QThread is destroyed; its finished signal also
    // deletes the worker.
    thread.quit();
    thread.wait();
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    registerEngineTypes();
    const Options options = parseOptions(app.arguments());
    if (!QFile::exists(QStringLiteral("/run/box-sandbox"))) {
        std::fprintf(stderr, "mpd-worker-bench: runs inside the box sandbox (bench/mpd-worker-bench.sh)\n");
        return 2;
    }
    if (!makeFolder()) {
        std::fprintf(stderr, "mpd-worker-bench: could not make the 5,000-song folder\n");
        return 1;
    }
    QProcess mpd;
    if (!startMpd(mpd)) {
        std::fprintf(stderr, "mpd-worker-bench: MPD did not start\n");
        return 1;
    }
    mpd_connection* bare = connectMpd();
    if (!bare || !updateDatabase(bare)) {
        std::fprintf(stderr, "mpd-worker-bench: database update failed\n");
        return 1;
    }
    benchCalls(options, bare);
    // Closed before the idle measurement, which makes its own worker and needs no bare connection.
    mpd_connection_free(bare);
    benchIdle(options);
    mpd.kill();
    mpd.waitForFinished();
    return 0;
}
