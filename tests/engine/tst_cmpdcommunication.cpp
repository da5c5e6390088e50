// The MPD command worker against a real MPD inside the box sandbox, with the
// sandbox's music under /opt/media/Music/HDD1. The test plays the MPD
// supervisor's part: it starts /mpd/start_mpd.sh and kills MPD itself.

#include "boxmpd.h"
#include "engine/cmpdcommunication.h"
#include "engine/enginetypes.h"
#include "screens/ccategoryviewmodel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <memory>
#include <mpd/client.h>
#include <unistd.h>

namespace {
// Also limits the wait for an MPD process to end.
const int kStartTimeoutMs = 10000;
const int kUpdateTimeoutMs = 30000;
// Passed to the connection, so an MPD that hangs fails a probe call after 3 s and does not block
// the test.
const int kProbeTimeoutMs = 3000;
// updateRequestsMerge() waits this long plus 1 s to show that no further update follows.
const int kUpdateRetryMs = 3000;
const int kKillCycles = 20;
// Exclusive upper bound: the delays are 0 to 699 ms.
const int kLongestKillDelayMs = 700;
const int kNoFirstConnectDelayMs = 0;
const char kMpdScript[] = "/mpd/start_mpd.sh";
const char kMpdLog[] = "/run/mpd.log";
const char kPlaylistDir[] = "/var/lib/mpd/playlists";
const char kMusicRoot[] = "/opt/media";

// Paths are relative to the music root, as MPD names its songs; makeFixture() puts /opt/media in
// front to reach the files.
const QString kHdd = QStringLiteral("Music/HDD1");
const QString kFlac96 = QStringLiteral("Music/HDD1/Hi-Res 96k/01 - High Resolution.flac");
const QString kFlac44 = QStringLiteral("Music/HDD1/Sine Tones 44k/01 - A 440.flac");
const QString kFlac44b = QStringLiteral("Music/HDD1/Sine Tones 44k/02 - E 660.flac");
const QString kDsf = QStringLiteral("Music/HDD1/DSD Album/01 - Silence.dsf");
// Quotes and blanks in names check that arguments reach MPD correctly quoted.
const QString kQuotedDir = QStringLiteral("Music/HDD1/It's a \"Quoted\" Album");
const QString kQuotedSong = QStringLiteral("Music/HDD1/It's a \"Quoted\" Album/01 - Don't \"Stop\".flac");
const QString kChineseDir = QString::fromUtf8("Music/HDD1/中文专辑");
const QString kTrack07 = QStringLiteral("Music/HDD1/Album 07/01 - Track 07.flac");
const QString kTrack08 = QStringLiteral("Music/HDD1/Album 08/01 - Track 08.flac");
const QString kTrack09 = QStringLiteral("Music/HDD1/Album 09/01 - Track 09.flac");

using Data = CCategoryViewModel::CCategoryViewModelData;
} // namespace

// One listing record as received, by value.
struct Entry
{
    int type = 0;
    // For a song this holds the whole URI and path stays empty. For a folder it holds the
    // displayed name and path the full path. A stored playlist has just a name.
    QString name;
    QString path;
    QString title;
    // QCOMPARE on a QList<Entry> compares element by element and needs this.
    bool operator==(const Entry& o) const
    {
        return type == o.type && name == o.name && path == o.path && title == o.title;
    }
};

struct Listing
{
    // The folder the worker reports with the listing; empty for records of sigPlayDirectory, whose
    // URI is kept in Recorder::playUris.
    QString path;
    QList<Entry> entries;
    bool fresh = true; // every record came with coverChecked false and null pixmaps
};

// Lets QList<Entry> serve as a column type in folderListings_data().
Q_DECLARE_METATYPE(Entry)

namespace {
// Writes one line per entry, its fields parted by bars. The three strings go into a single arg()
// call, so a percent sign followed by a digit in a name is not taken for a placeholder. The caller
// owns the returned text.
char* entriesText(const QList<Entry>& entries)
{
    QStringList lines;
    for (const Entry& e : entries)
        lines << QStringLiteral("%1|%2|%3|%4").arg(e.type).arg(e.name, e.path, e.title);
    return QTest::toString(lines.join(QLatin1Char('\n')));
}
} // namespace

// QCOMPARE prints the entries when they differ.
namespace QTest {
// The specialization has to stand before the first QCOMPARE on such a list, which would otherwise
// instantiate the general template.
template <> char* toString(const QList<Entry>& entries)
{
    return entriesText(entries);
}
} // namespace QTest

// Stands for the pages: receives the worker's signals through the same
// string-based, queued connections as they do, and owns what it receives.
class Recorder : public QObject
{
    Q_OBJECT
public:
    ~Recorder() override { clearPlaylist(); }

    int statusCount = 0;
    int errorStatusCount = 0;
    MPDStatus lastStatus;
    int songCount = 0;
    Song lastSong;
    int playlistCount = 0;
    // Owned here and replaced as a whole by each queue report, so a pointer to one of its songs is
    // good only until the event loop runs again.
    QList<Song*>* lastPlaylist = nullptr;
    int dbFinishedCount = 0;
    QList<Listing> listings;
    QList<Listing> plays;
    QStringList playUris;

public slots:
    void slotMPDStatus(MPDStatus status)
    {
        ++statusCount;
        // Counted, because a later record without an error replaces lastStatus before a test may
        // look at it.
        errorStatusCount += status.error ? 1 : 0;
        lastStatus = status;
    }
    void slotCurrentSong(Song song)
    {
        ++songCount;
        lastSong = song;
    }
    void updatePlaylist(QList<Song*>* songs)
    {
        // The previous list and its songs are freed before the new one is taken over.
        clearPlaylist();
        lastPlaylist = songs;
        ++playlistCount;
    }
    void slotDBUpdateFinished() { ++dbFinishedCount; }
    // The record type is spelled out although the alias Data exists: string-based connections
    // compare the signature's text, and an alias would not match.
    void slotRecDirList(QList<CCategoryViewModel::CCategoryViewModelData*>* list, QString curDir)
    {
        listings.append(take(list, curDir));
    }
    void slotPlayDirList(QList<CCategoryViewModel::CCategoryViewModelData*>* list, QString uri)
    {
        plays.append(take(list, QString()));
        playUris.append(uri);
    }

private:
    void clearPlaylist()
    {
        // The pointer is null until the first queue report, and qDeleteAll() needs a real list.
        if (lastPlaylist)
            qDeleteAll(*lastPlaylist);
        delete lastPlaylist;
        lastPlaylist = nullptr;
    }
    // Copies the records into values and then frees both the records and the list, since the
    // receiver owns them.
    static Listing take(QList<Data*>* list, const QString& path)
    {
        Listing listing;
        listing.path = path;
        for (Data* d : qAsConst(*list)) {
            listing.entries.append({d->type, d->name, d->path, d->title});
            // One record that is not fresh makes the whole listing not fresh; an empty list counts
            // as fresh.
            listing.fresh =
                listing.fresh && !d->coverChecked && d->cover.isNull() && d->coverSelected.isNull();
        }
        qDeleteAll(*list);
        delete list;
        return listing;
    }
};

// The test's own MPD client, to set up and check what MPD does.
class MpdProbe
{
public:
    // The defaults are values MPD does not report, so a failed query is not mistaken for a reply:
    // libmpdclient gives -1 for no current song or no volume, hence -2 here.
    struct Status
    {
        bool valid = false;
        int state = -1;
        int songPos = -2;
        int songId = -2;
        unsigned elapsedMs = 0;
        int volume = -2;
        bool random = false;
        bool repeat = false;
        bool single = false;
        bool consume = false;
        unsigned updateId = 0;
    };

    ~MpdProbe() { close(); }

    // Returns a usable connection or null, connecting on demand. A connection with an error is
    // dropped first, which lets the probe go on by itself after MPD was killed and after a command
    // that MPD refused.
    mpd_connection* conn()
    {
        if (m_conn && mpd_connection_get_error(m_conn) != MPD_ERROR_SUCCESS)
            close();
        if (!m_conn) {
            // A failed connect still gives an object that carries the error, so it has to be freed
            // as well. Port 0 stands for the library's default.
            m_conn = mpd_connection_new("127.0.0.1", 0, kProbeTimeoutMs);
            if (m_conn && mpd_connection_get_error(m_conn) != MPD_ERROR_SUCCESS)
                close();
        }
        return m_conn;
    }
    void close()
    {
        if (m_conn)
            mpd_connection_free(m_conn);
        m_conn = nullptr;
    }
    // True once MPD has sent its greeting, not merely when the port is open.
    bool reachable() { return conn() != nullptr; }

    Status status()
    {
        Status result;
        // conn() runs first because it may replace m_conn; the member is used only after it has
        // succeeded.
        mpd_status* s = conn() ? mpd_run_status(m_conn) : nullptr;
        if (!s)
            return result;
        result.valid = true;
        result.state = mpd_status_get_state(s);
        result.songPos = mpd_status_get_song_pos(s);
        result.songId = mpd_status_get_song_id(s);
        result.elapsedMs = mpd_status_get_elapsed_ms(s);
        result.volume = mpd_status_get_volume(s);
        result.random = mpd_status_get_random(s);
        result.repeat = mpd_status_get_repeat(s);
        result.single = mpd_status_get_single(s);
        result.consume = mpd_status_get_consume(s);
        result.updateId = mpd_status_get_update_id(s);
        mpd_status_free(s);
        return result;
    }

    // URIs of MPD's queue in order. Without a connection the list is empty too.
    QStringList queue()
    {
        QStringList uris;
        if (!conn() || !mpd_send_list_queue_meta(m_conn))
            return uris;
        // The loop ends on null, and each song received belongs to the caller.
        while (mpd_song* song = mpd_recv_song(m_conn)) {
            uris << QString::fromUtf8(mpd_song_get_uri(song));
            mpd_song_free(song);
        }
        // Completes the reply; the connection cannot take another command before that.
        mpd_response_finish(m_conn);
        return uris;
    }

    // Clears the queue, then adds one URI at a time. At the first refusal it returns false and the
    // songs added so far stay; an empty list just clears.
    bool replaceQueue(const QStringList& uris)
    {
        if (!conn() || !mpd_run_clear(m_conn))
            return false;
        for (const QString& uri : uris) {
            if (!mpd_run_add(m_conn, uri.toUtf8().constData()))
                return false;
        }
        return true;
    }

    bool add(const QString& uri) { return conn() && mpd_run_add(m_conn, uri.toUtf8().constData()); }
    bool playPos(unsigned pos) { return conn() && mpd_run_play_pos(m_conn, pos); }
    bool stop() { return conn() && mpd_run_stop(m_conn); }
    bool next() { return conn() && mpd_run_next(m_conn); }
    // The null path asks for an update of the whole database. The result is the job number, or 0
    // on failure.
    unsigned update() { return conn() ? mpd_run_update(m_conn, nullptr) : 0; }
    bool resetModes()
    {
        return conn() && mpd_run_random(m_conn, false) && mpd_run_repeat(m_conn, false) &&
               mpd_run_single(m_conn, false) && mpd_run_consume(m_conn, false);
    }

    // The entries MPD itself lists for a folder, in its order.
    QList<Entry> lsinfo(const QString& path)
    {
        // Lists one level and does not descend into subfolders.
        QList<Entry> entries;
        if (!conn() || !mpd_send_list_meta(m_conn, path.toUtf8().constData()))
            return entries;
        while (mpd_entity* entity = mpd_recv_entity(m_conn)) {
            switch (mpd_entity_get_type(entity)) {
            case MPD_ENTITY_TYPE_DIRECTORY:
                // The name stays empty here because callers expect different ones: the root
                // listing uses the path, a folder listing its last part. They fill it in
                // themselves.
                entries.append({CATEGORY_DIRECTORY, QString(),
                                QString::fromUtf8(mpd_directory_get_path(mpd_entity_get_directory(entity))),
                                QString()});
                break;
            case MPD_ENTITY_TYPE_SONG:
                // The title is left out: tests that need one state it in their expected entries.
                entries.append({CATEGORY_SONG,
                                QString::fromUtf8(mpd_song_get_uri(mpd_entity_get_song(entity))), QString(),
                                QString()});
                break;
            case MPD_ENTITY_TYPE_PLAYLIST:
                entries.append({CATEGORY_PLAYLIST,
                                QString::fromUtf8(mpd_playlist_get_path(mpd_entity_get_playlist(entity))),
                                QString(), QString()});
                break;
            // Other kinds are skipped, but the entity is still freed below.
            default:
                break;
            }
            mpd_entity_free(entity);
        }
        mpd_response_finish(m_conn);
        return entries;
    }

private:
    mpd_connection* m_conn = nullptr;
};

// Each test gets a worker in a thread of its own and a Recorder in the test's thread. Requests go
// to the worker as queued calls by slot name, and its answers come back as queued signals, so
// Recorder fields change only while the test runs its event loop, as the QTRY macros do, and need
// no lock. What MPD really did is read through m_probe, which has its own connection. MPD itself
// keeps running from test to test unless a test stops it.
class TestCMPDCommunication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void statusRecordOfPlayingMusic_data();
    void statusRecordOfPlayingMusic();
    void currentSongReportedUntilAcknowledged();
    void transportRequestsReachMpd();
    void volumeRequests();
    void modeRequests_data();
    void modeRequests();
    void queueFromFolder();
    void queueFromListEdgeCases_data();
    void queueFromListEdgeCases();
    void storedPlaylistAndPushedUri();
    void lineBreakInArgumentSendsNothing_data();
    void lineBreakInArgumentSendsNothing();
    void statusErrorSetsErrorFlag();
    void outsideAddReachesQueue();
    void rootListing();
    void folderListingFollowsMpdOrder();
    void folderListings_data();
    void folderListings();
    void playDirectorySkipsFoldersWithoutSongs();
    void updateRequestsMerge();
    void updateBelowPath();
    void mpdStopEndsWithRestart();
    void mpdStopWithoutMpd();
    void reconnectsAfterEveryKill();

private:
    void startMpd();
    void killMpd();
    void waitForUpdateEnd();
    void waitPolls(int count);
    void makeFixture();

    // Runs the start script. The tests rely on this process ending when MPD does.
    QProcess m_mpd;
    MpdProbe m_probe;
    QThread* m_thread = nullptr;
    // Belongs to its thread: it is deleted through the connection to QThread::finished, not by
    // cleanup().
    CMPDCommunication* m_worker = nullptr;
    Recorder* m_recorder = nullptr;
};

// ---- fixture -------------------------------------------------------------------

void TestCMPDCommunication::makeFixture()
{
    // A folder with a subfolder and two songs, and a stored playlist.
    const QString mix = QStringLiteral("%1/zvtest/mix").arg(QLatin1String(kMusicRoot));
    // The songs are copies of sandbox music, so their titles are known: a.flac is "A 440" and
    // b.flac is "E 660".
    QVERIFY(QDir().mkpath(mix + QStringLiteral("/Jazz")));
    // The first arg() fills the lowest marker with the music root and leaves %2, which each use
    // below fills with a song path.
    const QString source = QStringLiteral("%1/%2").arg(QLatin1String(kMusicRoot));
    // QFile::copy() fails if the target exists, so copies from an earlier run are removed.
    QFile::remove(mix + QStringLiteral("/a.flac"));
    QFile::remove(mix + QStringLiteral("/b.flac"));
    QFile::remove(mix + QStringLiteral("/Jazz/x.flac"));
    QVERIFY(QFile::copy(source.arg(kFlac44), mix + QStringLiteral("/a.flac")));
    QVERIFY(QFile::copy(source.arg(kFlac44b), mix + QStringLiteral("/b.flac")));
    QVERIFY(QFile::copy(source.arg(kFlac44), mix + QStringLiteral("/Jazz/x.flac")));

    QVERIFY(QDir().mkpath(QLatin1String(kPlaylistDir)));
    // MPD knows this playlist by its name without the suffix, so tests load it as "fav".
    QFile fav(QStringLiteral("%1/fav.m3u").arg(QLatin1String(kPlaylistDir)));
    QVERIFY(fav.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is flushed and closed when fav goes out of scope, which is before initTestCase()
    // starts MPD.
    fav.write((kTrack07 + QLatin1Char('\n') + kTrack08 + QLatin1Char('\n')).toUtf8());
}

void TestCMPDCommunication::startMpd()
{
    // Drops the connection to an earlier MPD, so that reachable() speaks for the new one.
    m_probe.close();
    m_mpd.setWorkingDirectory(QStringLiteral("/mpd"));
    m_mpd.setProcessChannelMode(QProcess::MergedChannels);
    m_mpd.setStandardOutputFile(QLatin1String(kMpdLog), QIODevice::Truncate);
    m_mpd.start(QLatin1String(kMpdScript), QStringList());
    // This proves that the script was launched. MPD needs longer until it answers, hence the
    // second wait.
    QVERIFY2(m_mpd.waitForStarted(), qPrintable(m_mpd.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.reachable(), kStartTimeoutMs);
}

// Does nothing more than close the probe if MPD has already ended, so it can be called in any
// state.
void TestCMPDCommunication::killMpd()
{
    m_probe.close();
    if (m_mpd.state() == QProcess::NotRunning)
        return;
    // Kills without a chance to shut down in order, unlike MPDStop().
    m_mpd.kill();
    QVERIFY(m_mpd.waitForFinished(kStartTimeoutMs));
}

void TestCMPDCommunication::waitForUpdateEnd()
{
    // The valid flag matters: a failed query leaves updateId at 0, which would look like a
    // finished update.
    QTRY_VERIFY_WITH_TIMEOUT(m_probe.status().valid && m_probe.status().updateId == 0, kUpdateTimeoutMs);
}

// Waits until the worker has delivered `count` further status records.
void TestCMPDCommunication::waitPolls(int count)
{
    // Counts from the records already received. Tests use this to let a queued request take
    // effect, or to show that nothing more arrives.
    const int target = m_recorder->statusCount + count;
    QTRY_VERIFY(m_recorder->statusCount >= target);
}

void TestCMPDCommunication::initTestCase()
{
    // The tests write below /opt/media and /var/lib/mpd and start MPD, so they are skipped
    // elsewhere.
    if (geteuid() != 0 || !boxmpd::isInBox())
        QSKIP("runs inside the box sandbox (tests/sandbox/box-sandbox.sh)");
    // Queued signals copy their arguments, so the types must be known to Qt before the first
    // worker runs.
    registerEngineTypes();
    // The files have to exist before the update below, which brings them into MPD's database.
    makeFixture();
    // A failed check in a helper returns from the helper alone, so the caller has to ask and stop
    // by itself.
    if (QTest::currentTestFailed())
        return;
    startMpd();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_probe.update() != 0);
    waitForUpdateEnd();
}

void TestCMPDCommunication::cleanupTestCase()
{
    killMpd();
}

void TestCMPDCommunication::init()
{
    // A test may have left MPD dead, as mpdStopWithoutMpd() does.
    if (m_mpd.state() == QProcess::NotRunning) {
        startMpd();
        if (QTest::currentTestFailed())
            return;
    }
    // MPD keeps its state between tests, so each one begins stopped, with an empty queue and all
    // modes off.
    QVERIFY(m_probe.stop());
    QVERIFY(m_probe.replaceQueue({}));
    QVERIFY(m_probe.resetModes());

    // Created in the test's thread and left there, while the worker moves to the other thread.
    m_recorder = new Recorder;
    m_thread = new QThread;
    // Every case starts a worker of its own: none waits out the first-connect
    // delay that the program's one worker has.
    m_worker = new CMPDCommunication(nullptr, kNoFirstConnectDelayMs);
    // An object with a parent cannot be moved to another thread, which is why the worker is built
    // with a null parent.
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // A wrong signature in a string-based connection shows only at run time, as a failed connect,
    // so each result is checked.
    QVERIFY(connect(m_worker, SIGNAL(sigMPDStatus(MPDStatus)), m_recorder, SLOT(slotMPDStatus(MPDStatus))));
    QVERIFY(connect(m_worker, SIGNAL(sigCurrentSongInfo(Song)), m_recorder, SLOT(slotCurrentSong(Song))));
    QVERIFY(connect(m_worker, SIGNAL(updatePlayList(QList<Song*>*)), m_recorder,
                    SLOT(updatePlaylist(QList<Song*>*))));
    QVERIFY(connect(m_worker, SIGNAL(sigDBUpdateFinished()), m_recorder, SLOT(slotDBUpdateFinished())));
    QVERIFY(connect(
        m_worker, SIGNAL(sigDirectoryList(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString)),
        m_recorder, SLOT(slotRecDirList(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString))));
    QVERIFY(connect(
        m_worker, SIGNAL(sigPlayDirectory(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString)),
        m_recorder, SLOT(slotPlayDirList(QList<CCategoryViewModel::CCategoryViewModelData*>*, QString))));
    // Started last, so that no signal is sent before its receiver is connected.
    m_thread->start();
    // The first reply always loads the queue.
    QTRY_VERIFY(m_recorder->statusCount > 0 && m_recorder->playlistCount > 0);
}

void TestCMPDCommunication::cleanup()
{
    // Null if init() failed before it made the thread.
    if (m_thread) {
        m_thread->quit();
        // The thread must have ended before it is deleted, and before the recorder goes, because
        // the worker still sends to it until then.
        m_thread->wait();
    }
    delete m_thread;
    m_thread = nullptr;
    // The object is already gone with its thread; this just clears the pointer.
    m_worker = nullptr;
    delete m_recorder;
    m_recorder = nullptr;
}

// ---- status records ------------------------------------------------------------

void TestCMPDCommunication::statusRecordOfPlayingMusic_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<uint>("rate");
    QTest::addColumn<uint>("bits");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("flac 96 kHz 24 bit") << kFlac96 << 96000u << 24u << QByteArray("96000:24:2");
    QTest::newRow("flac 44.1 kHz 16 bit") << kFlac44 << 44100u << 16u << QByteArray("44100:16:2");
    // DSD64 has 2,822,400 one-bit samples per second. The rate is given in bytes, so 2,822,400 / 8
    // = 352,800, and the bit depth is expected as 0.
    QTest::newRow("dsf dsd64") << kDsf << 352800u << 0u << QByteArray("dsd64:2");
}

void TestCMPDCommunication::statusRecordOfPlayingMusic()
{
    QFETCH(QString, uri);
    QFETCH(uint, rate);
    QFETCH(uint, bits);
    QFETCH(QByteArray, text);

    QVERIFY(m_probe.replaceQueue({uri}));
    QVERIFY(m_probe.playPos(0));
    // A reference, so the checks below see each new record that arrives while the macro waits.
    const MPDStatus& status = m_recorder->lastStatus;
    // The format is known only after decoding has begun, so this is waited for first. The
    // comparisons after it read the same record without running the event loop.
    QTRY_COMPARE(status.audio_format.sample_rate, uint32_t(rate));
    QCOMPARE(status.state, int(MPD_STATE_PLAY));
    QCOMPARE(uint(status.audio_format.bits), bits);
    QCOMPARE(uint(status.audio_format.channels), 2u);
    QCOMPARE(QByteArray(status.audio_format.buffer), text);
    QCOMPARE(status.song_pos, 0);
    QCOMPARE(status.queue_length, 1u);
    QVERIFY(status.total_time > 0);
    QVERIFY(!status.error);
    QCOMPARE(status.mixrampdb, 100.0f);
    QCOMPARE(status.next_song_id, -1);

    QTRY_COMPARE(m_recorder->lastSong.uri, uri);
    // The current-song report carries the URI but no id. Rows of the queue are the other way
    // round, see outsideAddReachesQueue().
    QCOMPARE(m_recorder->lastSong.id, -1);
}

void TestCMPDCommunication::currentSongReportedUntilAcknowledged()
{
    // Two songs, so that next() below leads to another song id.
    QVERIFY(m_probe.replaceQueue({kFlac44, kFlac44b}));
    QVERIFY(m_probe.playPos(0));
    QTRY_COMPARE(m_recorder->lastSong.uri, kFlac44);
    QCOMPARE(m_recorder->lastSong.title, QStringLiteral("A 440"));
    QCOMPARE(m_recorder->lastSong.artist, QStringLiteral("Test Ensemble"));
    QCOMPARE(m_recorder->lastSong.album, QStringLiteral("Sine Tones 44k"));

    // Repeated at every poll until acknowledged, then silent.
    int reports = m_recorder->songCount;
    waitPolls(2);
    QVERIFY(m_recorder->songCount > reports);
    QMetaObject::invokeMethod(m_worker, "slotSetSongChangeFalse", Qt::QueuedConnection);
    // Reports sent before the acknowledgement may still be on their way, so two polls pass before
    // the count is taken.
    waitPolls(2);
    reports = m_recorder->songCount;
    waitPolls(3);
    // Three further polls without a report show that the worker has fallen silent.
    QCOMPARE(m_recorder->songCount, reports);

    // A new song id arms the report again.
    QVERIFY(m_probe.next());
    QTRY_COMPARE(m_recorder->lastSong.uri, kFlac44b);
    // Acknowledged again, so that the reports of the empty song below are not mixed with repeats
    // of this one.
    QMetaObject::invokeMethod(m_worker, "slotSetSongChangeFalse", Qt::QueuedConnection);
    waitPolls(2);

    // No current song: empty songs until acknowledged, then nothing more.
    QVERIFY(m_probe.stop());
    QVERIFY(m_probe.replaceQueue({}));
    QTRY_VERIFY(m_recorder->lastSong.uri.isEmpty());
    QCOMPARE(m_recorder->lastSong.title, QString());
    reports = m_recorder->songCount;
    waitPolls(2);
    QVERIFY(m_recorder->songCount > reports);
    QMetaObject::invokeMethod(m_worker, "slotSetSongChangeFalse", Qt::QueuedConnection);
    waitPolls(2);
    reports = m_recorder->songCount;
    waitPolls(3);
    QCOMPARE(m_recorder->songCount, reports);
}

// ---- requests --------------------------------------------------------------------

void TestCMPDCommunication::transportRequestsReachMpd()
{
    // Three songs leave room to go forward, back and to position 2.
    QVERIFY(m_probe.replaceQueue({kTrack07, kTrack08, kTrack09}));
    auto call = [this](const char* slot) { QMetaObject::invokeMethod(m_worker, slot, Qt::QueuedConnection); };

    // Each step waits for MPD's own status before the next request. That matters most for
    // playPause, which toggles: two calls whose effects were not seen apart would cancel out.
    call("playStart");
    QTRY_COMPARE(m_probe.status().state, int(MPD_STATE_PLAY));
    call("playPause");
    QTRY_COMPARE(m_probe.status().state, int(MPD_STATE_PAUSE));
    call("playPause");
    QTRY_COMPARE(m_probe.status().state, int(MPD_STATE_PLAY));
    call("playNext");
    QTRY_COMPARE(m_probe.status().songPos, 1);
    call("playPrev");
    QTRY_COMPARE(m_probe.status().songPos, 0);
    // The arguments are the position and seconds: 1 and 12 must give song 1 at 12000 ms or later.
    // They are passed as uint because Q_ARG types have to match the slot's.
    QMetaObject::invokeMethod(m_worker, "slotSongSeekByPos", Qt::QueuedConnection, Q_ARG(uint, 1),
                              Q_ARG(uint, 12));
    QTRY_VERIFY(m_probe.status().songPos == 1 && m_probe.status().elapsedMs >= 12000);
    QMetaObject::invokeMethod(m_worker, "slotPlayByPos", Qt::QueuedConnection, Q_ARG(uint, 2));
    QTRY_COMPARE(m_probe.status().songPos, 2);
    call("playStop");
    QTRY_COMPARE(m_probe.status().state, int(MPD_STATE_STOP));

    // The pages see the new state at the next poll.
    QTRY_COMPARE(m_recorder->lastStatus.state, int(MPD_STATE_STOP));
}

void TestCMPDCommunication::volumeRequests()
{
    QVERIFY(m_probe.replaceQueue({kTrack07}));
    QVERIFY(m_probe.playPos(0));
    // Both volume slots take an int and are called by name, so one helper serves both.
    auto setVolume = [this](const char* slot, int value) {
        QMetaObject::invokeMethod(m_worker, slot, Qt::QueuedConnection, Q_ARG(int, value));
    };
    // A mode change runs a poll at once: once the pages see it, every
    // request sent before it has been carried out.
    auto barrier = [this](bool random) {
        QMetaObject::invokeMethod(m_worker, "slotSetRandomMode", Qt::QueuedConnection, Q_ARG(bool, random));
        QTRY_COMPARE(m_recorder->lastStatus.random, random);
    };

    setVolume("slotSetVolumn", 40);
    // Checked at MPD first and then in the record, which follows with a later poll.
    QTRY_COMPARE(m_probe.status().volume, 40);
    QTRY_COMPARE(m_recorder->lastStatus.volume, 40);
    setVolume("slotSet_ser_Volumn", 100);
    QTRY_COMPARE(m_probe.status().volume, 100);
    // This slot ignores a value above 100. An unchanged volume cannot be waited for, so the
    // barrier shows that the request has been handled before the volume is read.
    setVolume("slotSet_ser_Volumn", 101);
    barrier(true);
    QCOMPARE(m_probe.status().volume, 100);
    // Zero is accepted, and it makes the change to 100 below visible.
    setVolume("slotSet_ser_Volumn", 0);
    QTRY_COMPARE(m_probe.status().volume, 0);
    // The other slot limits the value to the range instead of ignoring it: 250 becomes 100 and -5
    // becomes 0.
    setVolume("slotSetVolumn", 250);
    QTRY_COMPARE(m_probe.status().volume, 100);
    setVolume("slotSetVolumn", -5);
    QTRY_COMPARE(m_probe.status().volume, 0);
    // Turns random mode off again and makes sure that all requests are done.
    barrier(false);
}

void TestCMPDCommunication::modeRequests_data()
{
    QTest::addColumn<QByteArray>("slot");
    // Index into the arrays built in modeRequests(), in the order random, repeat, single, consume.
    // Both arrays and these rows have to agree.
    QTest::addColumn<int>("mode");

    QTest::newRow("random") << QByteArray("slotSetRandomMode") << 0;
    QTest::newRow("repeat") << QByteArray("slotSetRepeatMode") << 1;
    QTest::newRow("single") << QByteArray("slotSetSingleMode") << 2;
    QTest::newRow("consume") << QByteArray("slotSetConsumeMode") << 3;
}

void TestCMPDCommunication::modeRequests()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, mode);

    // Reads the mode as the pages receive it; atMpd asks MPD directly.
    auto recorded = [this, mode] {
        const MPDStatus& s = m_recorder->lastStatus;
        const bool modes[] = {s.random, s.repeat, s.single, s.consume};
        return modes[mode];
    };
    auto atMpd = [this, mode] {
        const MpdProbe::Status s = m_probe.status();
        const bool modes[] = {s.random, s.repeat, s.single, s.consume};
        return modes[mode];
    };
    // init() has turned all modes off, so switching on is a real change, and switching off then
    // shows that both values work.
    for (bool on : {true, false}) {
        QMetaObject::invokeMethod(m_worker, slot.constData(), Qt::QueuedConnection, Q_ARG(bool, on));
        QTRY_COMPARE(recorded(), on);
        // No wait is needed: the record could show the new value only after MPD had it.
        QCOMPARE(atMpd(), on);
    }
}

void TestCMPDCommunication::queueFromFolder()
{
    QMetaObject::invokeMethod(m_worker, "slotPlayDirectory", Qt::QueuedConnection,
                              Q_ARG(QString, kChineseDir));
    QTRY_COMPARE(m_recorder->plays.size(), 1);
    // The signal delivers the songs and a URI to play; the queue is not touched until
    // addListToQueuePlayUri is called below.
    const Listing& songs = m_recorder->plays.first();
    QStringList uris;
    for (const Entry& e : songs.entries) {
        QCOMPARE(e.type, CATEGORY_SONG);
        // Records for playing carry just the URI, unlike those of a folder listing, which have
        // titles.
        QVERIFY(e.path.isEmpty() && e.title.isEmpty());
        uris << e.name;
    }
    QVERIFY(songs.fresh);
    QStringList expected;
    // MPD's own order is the expected one, so the test does not depend on how it sorts Chinese
    // names.
    for (const Entry& e : m_probe.lsinfo(kChineseDir))
        expected << e.name;
    QCOMPARE(uris, expected);
    QCOMPARE(uris.size(), 2);
    // The URI to play is the first song of the folder.
    QCOMPARE(m_recorder->playUris.first(), uris.first());

    // What the browser's model then asks for.
    QMetaObject::invokeMethod(m_worker, "addListToQueuePlayUri", Qt::QueuedConnection,
                              Q_ARG(QStringList*, new QStringList(uris)), Q_ARG(QString, uris.at(1)));
    QTRY_COMPARE(m_probe.queue(), uris);
    // The second song was asked for. Position 1 shows that the URI decides and not simply the
    // start of the queue.
    QTRY_VERIFY(m_probe.status().state == MPD_STATE_PLAY && m_probe.status().songPos == 1);
}

void TestCMPDCommunication::queueFromListEdgeCases_data()
{
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<QString>("play");
    QTest::addColumn<int>("playedPos"); // -1: nothing plays

    // The queue is still filled, but nothing plays.
    QTest::newRow("uri not in the list") << QStringList{kTrack07, kTrack08} << kTrack09 << -1;
    // The last match counts: track 07 stands at positions 0 and 2, and 2 is played.
    QTest::newRow("uri twice plays the second") << QStringList{kTrack07, kTrack08, kTrack07} << kTrack07 << 2;
    QTest::newRow("empty list only clears") << QStringList() << kTrack07 << -1;
    QTest::newRow("quotes in the uri") << QStringList{kTrack07, kQuotedSong} << kQuotedSong << 1;
}

void TestCMPDCommunication::queueFromListEdgeCases()
{
    QFETCH(QStringList, uris);
    QFETCH(QString, play);
    QFETCH(int, playedPos);

    // Begins with another queue that is playing, so that both the clearing and the stop are
    // visible.
    QVERIFY(m_probe.replaceQueue({kTrack09, kTrack09}));
    QVERIFY(m_probe.playPos(0));
    // The list is passed as a plain pointer and not freed here; the slot takes it over.
    QMetaObject::invokeMethod(m_worker, "addListToQueuePlayUri", Qt::QueuedConnection,
                              Q_ARG(QStringList*, new QStringList(uris)), Q_ARG(QString, play));
    QTRY_COMPARE(m_probe.queue(), uris);
    if (playedPos < 0) {
        QTRY_COMPARE(m_probe.status().state, int(MPD_STATE_STOP));
    } else {
        QTRY_VERIFY(m_probe.status().state == MPD_STATE_PLAY && m_probe.status().songPos == playedPos);
    }
}

void TestCMPDCommunication::storedPlaylistAndPushedUri()
{
    QMetaObject::invokeMethod(m_worker, "slotLoad", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("fav")));
    // Loading a stored playlist replaces the queue and starts to play.
    QTRY_COMPARE(m_probe.queue(), (QStringList{kTrack07, kTrack08}));
    QTRY_COMPARE(m_probe.status().state, int(MPD_STATE_PLAY));

    QMetaObject::invokeMethod(m_worker, "slotUpnpOnSetUri", Qt::QueuedConnection,
                              Q_ARG(QString, kQuotedSong));
    // A pushed URI replaces the queue as well and plays as its only song.
    QTRY_COMPARE(m_probe.queue(), QStringList{kQuotedSong});
    QTRY_VERIFY(m_probe.status().state == MPD_STATE_PLAY && m_probe.status().songPos == 0);

    // Refused requests leave the queue cleared; the worker carries on.
    QMetaObject::invokeMethod(m_worker, "slotLoad", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("no such")));
    QTRY_COMPARE(m_probe.queue(), QStringList());
    // Puts a song into the empty queue, so that the clearing by the next refused request can be
    // seen.
    QVERIFY(m_probe.add(kTrack07));
    QMetaObject::invokeMethod(m_worker, "slotUpnpOnSetUri", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("Music/none.flac")));
    QTRY_COMPARE(m_probe.queue(), QStringList());
    QTRY_COMPARE(m_probe.status().state, int(MPD_STATE_STOP));
    const int before = m_recorder->statusCount;
    // At least two more records, so the worker is still polling after both refusals.
    QTRY_VERIFY(m_recorder->statusCount > before + 1);
}

// MPD reads a command a line: an argument with a line break would run what
// follows it as commands. Nothing of such a request reaches MPD.
void TestCMPDCommunication::lineBreakInArgumentSendsNothing_data()
{
    // Split at the breaks, each argument would also run "rm fav", which deletes the stored
    // playlist. The test looks for that playlist at the end.
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("argument");
    QTest::newRow("pushed uri, line feeds") << "slotUpnpOnSetUri"
                                            << "http://a/x.flac\nrm fav\nclear\n";
    QTest::newRow("pushed uri, carriage return") << "slotUpnpOnSetUri"
                                                 << "http://a/x.flac\rrm fav";
    QTest::newRow("stored playlist name") << "slotLoad"
                                          << "fav\nrm fav";
}

void TestCMPDCommunication::lineBreakInArgumentSendsNothing()
{
    QFETCH(QString, slot);
    QFETCH(QString, argument);
    // Differs from the queue expected later, so the result below can come only from the later
    // request.
    const QStringList queue{kTrack09, kTrack07};
    QVERIFY(m_probe.replaceQueue(queue));
    QMetaObject::invokeMethod(m_worker, slot.toUtf8().constData(), Qt::QueuedConnection,
                              Q_ARG(QString, argument));
    // A later request in the same queue: once it is done, so is the refused
    // one. Its entry with a line feed is left out.
    auto* later = new QStringList{kTrack08, QStringLiteral("x\nclear")};
    QMetaObject::invokeMethod(m_worker, "addListToQueuePlayUri", Qt::QueuedConnection,
                              Q_ARG(QStringList*, later), Q_ARG(QString, kTrack08));
    // Just one song: the entry "x" with a line feed and "clear" behind it was dropped, and the
    // valid one was kept.
    QTRY_COMPARE(m_probe.queue(), QStringList{kTrack08});
    // The stored playlist is still there and loads as before.
    QMetaObject::invokeMethod(m_worker, "slotLoad", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("fav")));
    QTRY_COMPARE(m_probe.queue(), (QStringList{kTrack07, kTrack08}));
}

// A stream that cannot be opened: MPD's status carries an error, which the
// record reports.
void TestCMPDCommunication::statusErrorSetsErrorFlag()
{
    QVERIFY(m_probe.replaceQueue({QStringLiteral("http://127.0.0.1:9/none.flac")}));
    // The stream is only queued so far. Counting from here leaves out any error records from
    // before.
    const int before = m_recorder->errorStatusCount;
    // MPD answers "play" itself with the stream's error when the refused
    // connection comes back before the command's end (a slow machine); the
    // status carries the error either way.
    m_probe.playPos(0);
    QTRY_VERIFY(m_recorder->errorStatusCount > before);
}

void TestCMPDCommunication::outsideAddReachesQueue()
{
    QVERIFY(m_probe.add(kTrack07));
    // The probe adds the song past the worker, which has to notice the change at a poll and send
    // the whole queue again. The pointer is checked first because it may be null.
    QTRY_VERIFY(m_recorder->lastPlaylist && m_recorder->lastPlaylist->size() == 1);
    QVERIFY(m_probe.add(kQuotedSong));
    QTRY_COMPARE(m_recorder->lastPlaylist->size(), 2);

    // Valid for the checks below, since none of them runs the event loop and so no new list can
    // replace this one.
    const Song* row = m_recorder->lastPlaylist->at(1);
    // Positions count from 0, so the second song has 1.
    QCOMPARE(row->pos, 1u);
    QVERIFY(row->id >= 0);
    QCOMPARE(row->title, QStringLiteral("Don't \"Stop\""));
    QCOMPARE(row->artist, QStringLiteral("O'Brien & \"The Quotes\""));
    QCOMPARE(row->album, QStringLiteral("It's a \"Quoted\" Album"));
    QCOMPARE(row->track, 1);
    QCOMPARE(row->date, QStringLiteral("2024"));
    QCOMPARE(row->duration, 20u);
    QCOMPARE(row->fileName, QStringLiteral("01 - Don't \"Stop\".flac"));
    // Rows carry the file name, but leave the URI empty.
    QVERIFY(row->uri.isEmpty());
    QCOMPARE(m_recorder->lastStatus.queue_length, 2u);
}

// ---- listings --------------------------------------------------------------------

void TestCMPDCommunication::rootListing()
{
    // The root is asked for as "/" and reported under the same path.
    QMetaObject::invokeMethod(m_worker, "slotGetDirectory", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("/")));
    QTRY_COMPARE(m_recorder->listings.size(), 1);
    const Listing& listing = m_recorder->listings.first();
    QCOMPARE(listing.path, QStringLiteral("/"));
    QVERIFY(listing.fresh);

    QList<Entry> expected;
    QList<Entry> playlists;
    for (const Entry& e : m_probe.lsinfo(QStringLiteral("/"))) {
        // Builds the expected order: folders first, then stored playlists, each group in MPD's
        // order. A folder in the root has one path part, so name and path are equal. Songs are not
        // expected here.
        if (e.type == CATEGORY_DIRECTORY)
            expected.append({CATEGORY_DIRECTORY, e.path, e.path, QString()});
        else if (e.type == CATEGORY_PLAYLIST)
            playlists.append(e);
    }
    expected += playlists;
    QCOMPARE(listing.entries, expected);
    // Guards against an expected list that is empty or incomplete because the probe failed.
    QVERIFY(
        expected.contains({CATEGORY_DIRECTORY, QStringLiteral("Music"), QStringLiteral("Music"), QString()}));
    QVERIFY(expected.contains({CATEGORY_PLAYLIST, QStringLiteral("fav"), QString(), QString()}));
}

void TestCMPDCommunication::folderListingFollowsMpdOrder()
{
    QMetaObject::invokeMethod(m_worker, "slotGetDirectory", Qt::QueuedConnection, Q_ARG(QString, kHdd));
    QTRY_COMPARE(m_recorder->listings.size(), 1);

    QList<Entry> expected;
    // This folder holds only subfolders. The name is the last part of the path: Music/HDD1/DSD
    // Album gives "DSD Album".
    for (const Entry& e : m_probe.lsinfo(kHdd))
        expected.append({CATEGORY_DIRECTORY, e.path.section(QLatin1Char('/'), -1), e.path, QString()});
    QCOMPARE(m_recorder->listings.first().entries, expected);
    // The number of folders in the sandbox's music; it has to change along with that music.
    QCOMPARE(expected.size(), 13);
    QStringList names;
    for (const Entry& e : expected)
        names << e.name;
    // Names with quotes, shell characters and Chinese text must come through unchanged.
    for (const QString& name :
         {QStringLiteral("It's a \"Quoted\" Album"), QStringLiteral("$(touch pwned)"),
          QString::fromUtf8("中文专辑"), QStringLiteral("Sine Tones 44k"), QStringLiteral("DSD Album")})
        QVERIFY2(names.contains(name), qPrintable(name));
}

void TestCMPDCommunication::folderListings_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<Entry>>("entries");

    // The whole expected result is written out here and does not come from the probe, so titles
    // and the split into name and path are checked as well.
    QTest::newRow("subfolder first, then songs")
        << QStringLiteral("zvtest/mix")
        << QList<Entry>{
               {CATEGORY_DIRECTORY, QStringLiteral("Jazz"), QStringLiteral("zvtest/mix/Jazz"), QString()},
               {CATEGORY_SONG, QStringLiteral("zvtest/mix/a.flac"), QString(), QStringLiteral("A 440")},
               {CATEGORY_SONG, QStringLiteral("zvtest/mix/b.flac"), QString(), QStringLiteral("E 660")}};
    QTest::newRow("quotes and blanks")
        << kQuotedDir
        << QList<Entry>{{CATEGORY_SONG, kQuotedSong, QString(), QStringLiteral("Don't \"Stop\"")}};
    // Text that a shell would run must stay plain text in the path, the file name and the title.
    QTest::newRow("command substitution stays a name")
        << QStringLiteral("Music/HDD1/$(touch pwned)")
        << QList<Entry>{{CATEGORY_SONG, QStringLiteral("Music/HDD1/$(touch pwned)/01 - $(reboot).flac"),
                         QString(), QStringLiteral("$(reboot)")}};
    QTest::newRow("chinese") << kChineseDir
                             << QList<Entry>{
                                    {CATEGORY_SONG, kChineseDir + QString::fromUtf8("/01 - 高山流水.flac"),
                                     QString(), QString::fromUtf8("高山流水")},
                                    {CATEGORY_SONG, kChineseDir + QString::fromUtf8("/02 - 春江花月夜.flac"),
                                     QString(), QString::fromUtf8("春江花月夜")}};
    // Written with a slash at the end, the same folder gives an empty listing.
    QTest::newRow("trailing slash counts one more part") << QStringLiteral("zvtest/mix/") << QList<Entry>();
    // An unknown folder is still answered, with an empty listing.
    QTest::newRow("unknown folder") << QStringLiteral("zvtest/none") << QList<Entry>();
}

void TestCMPDCommunication::folderListings()
{
    QFETCH(QString, path);
    QFETCH(QList<Entry>, entries);

    QMetaObject::invokeMethod(m_worker, "slotGetDirectory", Qt::QueuedConnection, Q_ARG(QString, path));
    QTRY_COMPARE(m_recorder->listings.size(), 1);
    // The path comes back exactly as it was requested, including a trailing slash.
    QCOMPARE(m_recorder->listings.first().path, path);
    QCOMPARE(m_recorder->listings.first().entries, entries);
    QVERIFY(m_recorder->listings.first().fresh);
    // The worker goes on polling afterwards.
    waitPolls(2);
}

void TestCMPDCommunication::playDirectorySkipsFoldersWithoutSongs()
{
    // Requests are served in order: the second answer proves that the
    // first one sent nothing.
    QMetaObject::invokeMethod(m_worker, "slotPlayDirectory", Qt::QueuedConnection, Q_ARG(QString, kHdd));
    QMetaObject::invokeMethod(m_worker, "slotPlayDirectory", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("zvtest/mix")));
    QTRY_COMPARE(m_recorder->plays.size(), 1);
    // The song in the subfolder Jazz is missing here: playing a folder does not descend into it.
    const QList<Entry> expected{{CATEGORY_SONG, QStringLiteral("zvtest/mix/a.flac"), QString(), QString()},
                                {CATEGORY_SONG, QStringLiteral("zvtest/mix/b.flac"), QString(), QString()}};
    QCOMPARE(m_recorder->plays.first().entries, expected);
    QCOMPARE(m_recorder->playUris.first(), QStringLiteral("zvtest/mix/a.flac"));
}

// ---- database updates and MPD restarts -----------------------------------------

void TestCMPDCommunication::updateRequestsMerge()
{
    // MPD numbers its update jobs: the probe's jobs before and after tell
    // how many the worker started in between.
    const unsigned firstJob = m_probe.update();
    // Job number 0 would mean that the update was not started, and the count at the end would have
    // no base.
    QVERIFY(firstJob != 0);
    waitForUpdateEnd();
    // The worker follows the probe's job too when it sees it running; let
    // that report pass.
    waitPolls(2);
    // No update may be pending at this point, or the requests below would merge into it.
    QCOMPARE(CMPDCommunication::m_mpd_updateing.load(), 0);
    const int reportsBefore = m_recorder->dbFinishedCount;
    const int queueLoadsBefore = m_recorder->playlistCount;

    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(m_worker, "requestPlaylistAndDB", Qt::QueuedConnection);
    // Three requests give two reports: the first starts a job, and the two that arrive during it
    // are merged into one more.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->dbFinishedCount, reportsBefore + 2, kUpdateTimeoutMs);
    // Each finished update also loads the queue again. More loads are allowed.
    QVERIFY(m_recorder->playlistCount >= queueLoadsBefore + 2);
    // Nothing further is pending: no third report after another retry period.
    QTest::qWait(kUpdateRetryMs + 1000);
    // The wait before this is longer than a retry period, so a third update would have been seen.
    QCOMPARE(m_recorder->dbFinishedCount, reportsBefore + 2);
    QCOMPARE(CMPDCommunication::m_mpd_updateing.load(), 0);

    const unsigned lastJob = m_probe.update();
    // If the first job was 5, the worker's two were 6 and 7, and this one is 8. A larger
    // difference would mean that requests were not merged.
    QCOMPARE(lastJob, firstJob + 3);
    // Leaves no running job behind for the next test.
    waitForUpdateEnd();
}

void TestCMPDCommunication::updateBelowPath()
{
    // Two new folders; only the one named in the request is scanned.
    const QString root = QLatin1String(kMusicRoot);
    const QString source = QStringLiteral("%1/%2").arg(root, kFlac44);
    for (const QString& folder : {QStringLiteral("zvtest/late"), QStringLiteral("zvtest/other")}) {
        // Both folders must be unknown to MPD up to here; otherwise the last check could not tell
        // which one was scanned.
        QVERIFY(QDir().mkpath(QStringLiteral("%1/%2").arg(root, folder)));
        QFile::remove(QStringLiteral("%1/%2/c.flac").arg(root, folder));
        QVERIFY(QFile::copy(source, QStringLiteral("%1/%2/c.flac").arg(root, folder)));
    }
    QMetaObject::invokeMethod(m_worker, "requestPlaylistAndDB_curDir", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("zvtest/late")));
    // The recorder is new for each test, so the count starts at 0.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->dbFinishedCount, 1, kUpdateTimeoutMs);
    const QList<Entry> scanned{{CATEGORY_SONG, QStringLiteral("zvtest/late/c.flac"), QString(), QString()}};
    QCOMPARE(m_probe.lsinfo(QStringLiteral("zvtest/late")), scanned);
    // The probe also returns an empty list when MPD refuses the path, so a folder missing from the
    // database passes.
    QCOMPARE(m_probe.lsinfo(QStringLiteral("zvtest/other")), QList<Entry>());
}

void TestCMPDCommunication::mpdStopEndsWithRestart()
{
    QVERIFY(m_probe.replaceQueue({kTrack07}));
    QVERIFY(m_probe.playPos(0));
    QTRY_COMPARE(m_recorder->lastStatus.state, int(MPD_STATE_PLAY));
    // Taken while the song plays, so that the queue load after the restart can be told apart.
    const int queueLoads = m_recorder->playlistCount;

    // A static call, made from the test's thread and not through the worker's queue. It returns 0
    // if MPD took the request and sets the update flag, which stays set until the worker finds MPD
    // again.
    QCOMPARE(CMPDCommunication::MPDStop(), 0);
    QCOMPARE(CMPDCommunication::m_mpd_updateing.load(), 1);
    QVERIFY(m_mpd.waitForFinished(kStartTimeoutMs));
    // MPD must have ended by itself and not through a signal.
    QCOMPARE(m_mpd.exitStatus(), QProcess::NormalExit);
    // Stopping alone is no end of an update; the report is due only after the restart.
    QCOMPARE(m_recorder->dbFinishedCount, 0);

    // The supervisor's part: the script runs again.
    startMpd();
    // One report, a fresh queue load and a cleared flag together end the cycle.
    QTRY_COMPARE(m_recorder->dbFinishedCount, 1);
    QVERIFY(m_recorder->playlistCount > queueLoads);
    QCOMPARE(CMPDCommunication::m_mpd_updateing.load(), 0);
}

void TestCMPDCommunication::mpdStopWithoutMpd()
{
    killMpd();
    // The flag is static and so shared by all workers; it is set to a known value here.
    CMPDCommunication::m_mpd_updateing = 0;
    // Without an MPD to stop, the call returns -1 and must leave the flag at 0, because no restart
    // would come to clear it.
    QCOMPARE(CMPDCommunication::MPDStop(), -1);
    QCOMPARE(CMPDCommunication::m_mpd_updateing.load(), 0);
}

void TestCMPDCommunication::reconnectsAfterEveryKill()
{
    const QStringList songs{kTrack07, kTrack08, kTrack09};
    // The fixed seed gives the same series of delays in every run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    // Runs one round more than there are kills: the last round checks the recovery from the last
    // kill and then leaves.
    for (int cycle = 0; cycle <= kKillCycles; ++cycle) {
        // Each run of MPD gets a queue of another length, so that the
        // records seen are those of the new run.
        const int length = 1 + cycle % songs.size();
        // The lengths go 1, 2, 3, 1 and so on; cycle 4 gives 1 + 4 % 3 = 2. Neighbouring runs
        // therefore differ.
        QVERIFY(m_probe.replaceQueue(songs.mid(0, length)));
        QVERIFY(m_probe.playPos(0));
        QTRY_VERIFY(m_recorder->lastStatus.state == MPD_STATE_PLAY &&
                    m_recorder->lastStatus.queue_length == unsigned(length));
        // The queue rows arrive in a signal of their own, so they are waited for separately.
        QTRY_COMPARE(m_recorder->lastPlaylist->size(), length);
        if (cycle == kKillCycles)
            break;
        // A different delay each time lets the kill hit the worker at different points of its
        // polling.
        QTest::qWait(int(random.bounded(kLongestKillDelayMs)));
        killMpd();
        startMpd();
        // Ends the loop if MPD did not come up, since the failed check left only startMpd().
        if (QTest::currentTestFailed())
            return;
    }
}

// Needs a GUI application object, unlike a test without pixmaps: the listing records contain cover
// pixmaps.
QTEST_MAIN(TestCMPDCommunication)
#include "tst_cmpdcommunication.moc"
