/*
 * Runs MPD commands and a status poll in turn on one thread's event loop, so m_conn needs no lock.
 * Each poll compares the reply with m_status, m_queue_version and the song flags, and from the
 * differences reloads the queue, reports the song or announces a finished update. Commands check
 * the connection before sending and again after the reply, so that one with an error is replaced
 * before its next use. Listings are filtered into records and leave as heap lists that change
 * owner with the signal. m_mpd_updateing is atomic because MPDStop may set it from another thread.
 */
#include "engine/cmpdcommunication.h"

#include "common/windowservices.h"
#include "engine/mpdparse.h"

#include <QDebug>
#include <QMetaMethod>
#include <QSet>
#include <QTimer>
#include <cstring>
#include <memory>
#include <mpd/client.h>

namespace {
const char kHost[] = "127.0.0.1";
// 0 leaves the choice of the port to the client library.
const unsigned kDefaultPort = 0;
// The library applies this limit to later replies on the connection as well, and the worker's
// event loop stands still while it waits.
const unsigned kConnectTimeoutMs = 30000;
const int kPollIntervalMs = 500;
const int kUpdateRetryMs = 3000;
const int kMaxVolume = 100;
const char kStatusCommand[] = "status";
const char kKillCommand[] = "kill";
const char kAudioKey[] = "audio";
const char kRootPath[] = "/";
const unsigned kUnknownQueueVersion = 0xffffffffu;

using ListingData = DirectoryEntry;

// A list handed over by pointer belongs, with its records, to the receiver
// of the signal; with no receiver connected the sender frees it. True when
// it was freed.
template <typename Record> bool freeUnreceived(bool received, QList<Record*>* list)
{
    if (received)
        return false;
    qDeleteAll(*list);
    delete list;
    return true;
}

// MPD reads one command a line and the client library quotes only '"' and
// '\': an argument with a line break would end the command early and make
// the rest of it commands of their own. Such an argument is never sent.
bool sendableArgument(const QString& argument, const char* command)
{
    if (!argument.contains(QLatin1Char('\n')) && !argument.contains(QLatin1Char('\r')))
        return true;
    qWarning() << "CMPDCommunication:" << command << "refused for an argument with a line break:" << argument;
    return false;
}

ListingData* newRecord(int type, const QString& name)
{
    auto* record = new ListingData;
    record->type = type;
    record->name = name;
    return record;
}

// A directory of a listing, or null when the listing rules skip it: below
// the root it must lie directly in the folder, and each display name is
// taken once.
ListingData* directoryRecord(const mpd_directory* directory, int depth, bool root, QSet<QString>& names)
{
    const char* path = mpd_directory_get_path(directory);
    if (!root && !countsInListing(path, depth))
        return nullptr;
    const QString name = root ? firstPathPart(path) : lastPathPart(path);
    if (names.contains(name))
        return nullptr;
    // The set lives for one reply, so of two directories with the same display name the first one
    // received gives the record, with its own path.
    names.insert(name);
    ListingData* record = newRecord(CATEGORY_DIRECTORY, name);
    record->path = QString::fromUtf8(path);
    return record;
}

// The record's name is the whole URI, not its last part, so it can be sent back to MPD as it is.
// Null when the song does not count in the listing.
ListingData* songRecord(const mpd_song* song, int depth, bool withTitle)
{
    const char* uri = mpd_song_get_uri(song);
    if (!countsInListing(uri, depth))
        return nullptr;
    ListingData* record = newRecord(CATEGORY_SONG, QString::fromUtf8(uri));
    if (withTitle)
        record->title = firstTagValue(song, MPD_TAG_TITLE);
    return record;
}

ListingData* playlistRecord(const mpd_playlist* playlist, int depth)
{
    const char* path = mpd_playlist_get_path(playlist);
    if (!countsInListing(path, depth))
        return nullptr;
    return newRecord(CATEGORY_PLAYLIST, QString::fromUtf8(path));
}

mpd_connection* openConnection()
{
    mpd_connection* conn = mpd_connection_new(kHost, kDefaultPort, kConnectTimeoutMs);
    // A failed connect still returns an object, which holds the error and must be freed; null
    // comes back only when memory runs out.
    if (conn && mpd_connection_get_error(conn) != MPD_ERROR_SUCCESS) {
        mpd_connection_free(conn);
        conn = nullptr;
    }
    return conn;
}
} // namespace

std::atomic<int> CMPDCommunication::m_mpd_updateing{0};

CMPDCommunication::CMPDCommunication(QObject* parent, int firstConnectDelayMs)
    : QObject(parent), m_firstConnectDelayMs(firstConnectDelayMs)
{
    m_mpd_updateing = 0;
    initMPDStatus(&m_status);
    m_retry_timer = new QTimer(this);
    m_retry_timer->setSingleShot(true);
    // Runs from the event loop of the thread the worker then lives in, so
    // that the poll timer belongs to that thread.
    QMetaObject::invokeMethod(this, "setupCheckTimer", Qt::QueuedConnection);
    // Emitting the signal from another thread is enough to request an update: the queued
    // connection runs the slot in the worker's own thread.
    connect(this, &CMPDCommunication::sigRequestPlaylistAndDB, this, &CMPDCommunication::requestPlaylistAndDB,
            Qt::QueuedConnection);
    connect(m_retry_timer, &QTimer::timeout, this, &CMPDCommunication::requestPlaylistAndDB,
            Qt::QueuedConnection);
}

CMPDCommunication::~CMPDCommunication()
{
    if (m_conn)
        mpd_connection_free(m_conn);
}

void CMPDCommunication::initMPDStatus(MPDStatus* status)
{
    *status = MPDStatus();
}

void CMPDCommunication::setupCheckTimer()
{
    m_check_timer = new QTimer(this);
    connect(m_check_timer, &QTimer::timeout, this, &CMPDCommunication::handleCheckStatusTimer,
            Qt::QueuedConnection);
    m_check_timer->start(kPollIntervalMs);
    // A child timer rather than QTimer::singleShot: it stays with the
    // worker whatever thread the worker is in when it fires.
    auto* firstConnect = new QTimer(this);
    firstConnect->setSingleShot(true);
    connect(firstConnect, &QTimer::timeout, this, &CMPDCommunication::connectToMPDServer);
    // The timer is deleted from the event loop, since it must not be destroyed while its own
    // timeout signal is still being delivered.
    connect(firstConnect, &QTimer::timeout, firstConnect, &QObject::deleteLater);
    firstConnect->start(m_firstConnectDelayMs);
}

// ---- connection ----------------------------------------------------------

int CMPDCommunication::connectToMPDServer()
{
    // Replaces even a working connection. When the new one fails, m_conn stays null and the next
    // checkConnection tries again.
    if (m_conn) {
        mpd_connection_free(m_conn);
        m_conn = nullptr;
    }
    m_conn = openConnection();
    return m_conn ? 0 : -1;
}

// Returns 0 when m_conn can be used, possibly after a reconnect; otherwise -1 if `conn` had an
// error and -2 if it was null. A command that MPD rejects also leaves an error on the connection
// and so leads to a new one. Callers must go on with m_conn, not with a pointer kept from before,
// because the old connection is freed here.
int CMPDCommunication::checkConnection(mpd_connection* conn)
{
    if (conn && mpd_connection_get_error(conn) == MPD_ERROR_SUCCESS)
        return 0;
    const int failure = conn ? -1 : -2;
    if (connectToMPDServer() != 0)
        return failure;
    // The connection was lost or refused: the new one may reach a new run
    // of MPD, whose queue versions and song ids start afresh. Reload the
    // queue and report the current song again.
    m_queue_version = kUnknownQueueVersion;
    m_song_changed = m_song_armed = true;
    return 0;
}

// ---- status poll -----------------------------------------------------------

void CMPDCommunication::handleCheckStatusTimer()
{
    // The status comes first: it sets the song position and the change flag that
    // sendCurrentSongInfo reads.
    getMPDServerRunStatus();
    sendCurrentSongInfo();
}

// Sends "status" and reads the reply pair by pair, keeping the raw text of
// the `audio` value, which the library's status parser does not keep.
mpd_status* CMPDCommunication::receiveStatus(QByteArray& audioText)
{
    if (!mpd_send_command(m_conn, kStatusCommand, nullptr))
        return nullptr;
    mpd_status* status = mpd_status_begin();
    if (!status)
        return nullptr;
    while (mpd_pair* pair = mpd_recv_pair(m_conn)) {
        // The pair is valid only until mpd_return_pair, so the text is copied into the byte array.
        if (std::strcmp(pair->name, kAudioKey) == 0)
            audioText = QByteArray(pair->value, int(std::strlen(pair->value)));
        mpd_status_feed(status, pair);
        mpd_return_pair(m_conn, pair);
    }
    // A null pair means either the end of the reply or an error; only the connection's error state
    // tells them apart, and a partly filled status is dropped.
    if (mpd_connection_get_error(m_conn) != MPD_ERROR_SUCCESS || !mpd_response_finish(m_conn)) {
        mpd_status_free(status);
        return nullptr;
    }
    return status;
}

int CMPDCommunication::getMPDServerRunStatus()
{
    if (checkConnection(m_conn) != 0)
        return -1;
    QByteArray audioText;
    mpd_status* status = receiveStatus(audioText);
    // An error from the failed reply stays on the connection, where the next checkConnection finds
    // it and reconnects.
    if (!status)
        return -1;
    handle_mpd_status(status, audioText.isNull() ? nullptr : audioText.constData());
    mpd_status_free(status);
    checkConnection(m_conn);
    return 0;
}

void CMPDCommunication::handle_mpd_status(const mpd_status* status, const char* audioText)
{
    if (checkConnection(m_conn) != 0)
        return;
    MPDStatus record;
    initMPDStatus(&record);
    record.volume = mpd_status_get_volume(status);
    record.repeat = mpd_status_get_repeat(status);
    record.single = mpd_status_get_single(status);
    record.consume = mpd_status_get_consume(status);
    record.random = mpd_status_get_random(status);
    record.queue_version = mpd_status_get_queue_version(status);
    record.queue_length = mpd_status_get_queue_length(status);
    record.state = int(mpd_status_get_state(status));
    record.song_pos = mpd_status_get_song_pos(status);
    record.elapsed_time = mpd_status_get_elapsed_time(status);
    record.elapsed_ms = mpd_status_get_elapsed_ms(status);
    record.total_time = mpd_status_get_total_time(status);
    record.kbit_rate = mpd_status_get_kbit_rate(status);
    record.song_id = mpd_status_get_song_id(status);
    record.audio_format = statusAudioFormat(audioText);
    // MPD repeats an error in every status until it is cleared. Clearing it here keeps one error
    // from being flagged in record after record.
    if (mpd_status_get_error(status)) {
        mpd_run_clearerror(m_conn);
        record.error = true;
    }
    if (record.queue_version != m_queue_version) {
        // Stored before the reload, not after it: a reconnect inside requestPlaylist resets
        // m_queue_version to unknown, and a later assignment would undo that reset.
        m_queue_version = record.queue_version;
        requestPlaylist();
    }
    // Must run before m_status is overwritten, because it compares the new song id with the one
    // from the previous poll.
    noteSongChange(record.song_id);
    m_status = record;
    emit sigMPDStatus(m_status);
    noteUpdateJob(mpd_status_get_update_id(status));
}

// -1 means no current song. Ids 4, 7, -1, -1 in successive polls flag a change at 7 and at the
// first -1; that one disarms the flag, so the second -1 reports nothing until a song has played
// again.
void CMPDCommunication::noteSongChange(int newSongId)
{
    if (newSongId != -1) {
        if (newSongId != m_status.song_id)
            m_song_changed = m_song_armed = true;
    } else if (m_song_armed) {
        m_song_armed = false;
        m_song_changed = true;
    }
}

// Follows a job from its first sighting to its end, whoever started it. With the flag at 1 after a
// request, a status with id 5 makes it 5, and the next status with id 0 clears it, reloads the
// queue and emits sigDBUpdateFinished.
void CMPDCommunication::noteUpdateJob(unsigned updateId)
{
    if (updateId != 0) {
        m_mpd_updateing = int(updateId);
        return;
    }
    // An MPD stop in another thread may set the flag meanwhile: only the
    // value seen here is cleared.
    int followed = m_mpd_updateing.load();
    if (followed == 0 || !m_mpd_updateing.compare_exchange_strong(followed, 0))
        return;
    // Reloaded even when the queue version is unchanged, since the queue's song data comes with
    // metadata from the database.
    requestPlaylist();
    emit sigDBUpdateFinished();
}

// Does not clear the flag itself: the song is fetched and reported again at each poll until
// slotSetSongChangeFalse is called.
void CMPDCommunication::sendCurrentSongInfo()
{
    if (!m_song_changed)
        return;
    // No current song: report an empty one without asking MPD for an
    // invalid position.
    const Song song = m_status.song_pos < 0 ? Song() : getSongByPos(unsigned(m_status.song_pos));
    emit sigCurrentSongInfo(song);
}

// Gives a default Song when MPD cannot be reached or has no entry at this position.
Song CMPDCommunication::getSongByPos(unsigned int pos)
{
    Song song;
    if (checkConnection(m_conn) != 0)
        return song;
    mpd_song* entry = mpd_run_get_queue_song_pos(m_conn, pos);
    mpd_response_finish(m_conn);
    checkConnection(m_conn);
    // The song object is independent of the connection, so it stays valid even if the check above
    // has replaced m_conn. It belongs to this method and is freed below.
    if (!entry)
        return song;
    fillCurrentSong(song, entry);
    mpd_song_free(entry);
    return song;
}

void CMPDCommunication::slotSetSongChangeFalse()
{
    m_song_changed = false;
}

// ---- transport, volume and modes -------------------------------------------

void CMPDCommunication::runSimpleCommand(const std::function<bool(mpd_connection*)>& send)
{
    if (checkConnection(m_conn) != 0)
        return;
    // The result of the send is not looked at, because a failure is also kept on the connection,
    // where the last check finds it. The effect on playback shows in the next status poll.
    send(m_conn);
    mpd_response_finish(m_conn);
    checkConnection(m_conn);
}

void CMPDCommunication::playStart()
{
    runSimpleCommand(mpd_send_play);
}

void CMPDCommunication::playPause()
{
    // A toggle: the same slot pauses playback and resumes it.
    runSimpleCommand(mpd_send_toggle_pause);
}

void CMPDCommunication::playStop()
{
    runSimpleCommand(mpd_send_stop);
}

void CMPDCommunication::playNext()
{
    runSimpleCommand(mpd_send_next);
}

void CMPDCommunication::playPrev()
{
    runSimpleCommand(mpd_send_previous);
}

// `t` is in whole seconds from the start of the song.
void CMPDCommunication::slotSongSeekByPos(uint song_pos, uint t)
{
    runSimpleCommand([=](mpd_connection* conn) { return mpd_send_seek_pos(conn, song_pos, t); });
}

void CMPDCommunication::slotPlayByPos(uint song_pos)
{
    runSimpleCommand([=](mpd_connection* conn) { return mpd_send_play_pos(conn, song_pos); });
}

// An id stays with its queue entry, while a position shifts when entries before it are added or
// removed.
void CMPDCommunication::slotPlayById(uint song_id)
{
    runSimpleCommand([=](mpd_connection* conn) { return mpd_send_play_id(conn, song_id); });
}

void CMPDCommunication::slotSetVolumn(int vol)
{
    if (checkConnection(m_conn) != 0)
        return;
    // Clamped before the cast to unsigned: -5 is sent as 0 and 130 as 100. Without the clamp a
    // negative volume would turn into a huge number.
    mpd_run_set_volume(m_conn, unsigned(qBound(0, vol, kMaxVolume)));
    checkConnection(m_conn);
}

// Unlike slotSetVolumn, which clamps, this drops values above the maximum: 101 changes nothing,
// 100 is set, and a negative value still ends up as 0.
void CMPDCommunication::slotSet_ser_Volumn(int hw_vol)
{
    if (hw_vol > kMaxVolume)
        return;
    slotSetVolumn(hw_vol);
}

void CMPDCommunication::setMode(bool (*send)(mpd_connection*, bool), bool mode)
{
    if (checkConnection(m_conn) != 0)
        return;
    send(m_conn, mode);
    mpd_response_finish(m_conn);
    checkConnection(m_conn);
    // Polls at once, so that the receivers see the mode MPD now reports without waiting for the
    // timer, also when MPD refused the change.
    getMPDServerRunStatus();
    sendCurrentSongInfo();
}

void CMPDCommunication::slotSetRandomMode(bool mode)
{
    setMode(mpd_send_random, mode);
}

void CMPDCommunication::slotSetRepeatMode(bool mode)
{
    setMode(mpd_send_repeat, mode);
}

void CMPDCommunication::slotSetConsumeMode(bool mode)
{
    setMode(mpd_send_consume, mode);
}

void CMPDCommunication::slotSetSingleMode(bool mode)
{
    setMode(mpd_send_single, mode);
}

// ---- queue -----------------------------------------------------------------

void CMPDCommunication::requestPlaylist()
{
    if (checkConnection(m_conn) != 0)
        return;
    mpd_send_list_queue_meta(m_conn);
    if (checkConnection(m_conn) != 0)
        return;
    auto* songs = new QList<Song*>;
    while (mpd_entity* entity = mpd_recv_entity(m_conn)) {
        if (mpd_entity_get_type(entity) == MPD_ENTITY_TYPE_SONG)
            songs->append(queueSongFromEntity(mpd_entity_get_song(entity)));
        mpd_entity_free(entity);
    }
    mpd_response_finish(m_conn);
    checkConnection(m_conn);
    if (freeUnreceived(isSignalConnected(QMetaMethod::fromSignal(&CMPDCommunication::updatePlayList)), songs))
        return;
    // The pointer passes to the receiver, so just one slot may take ownership; a second one would
    // be given the same list.
    emit updatePlayList(songs);
}

void CMPDCommunication::addListToQueuePlayUri(QStringList* songlist, QString uri)
{
    // Takes ownership first, so that the list is freed on the early returns as well.
    std::unique_ptr<QStringList> list(songlist);
    if (!list || checkConnection(m_conn) < 0)
        return;
    mpd_run_clear(m_conn);
    int playId = -1;
    for (const QString& song : qAsConst(*list)) {
        if (!sendableArgument(song, "add"))
            continue;
        const QByteArray utf8 = song.toUtf8();
        // Only the entry to be played is added with the call that returns an id; plain add reports
        // no more than success. If the list holds `uri` several times, the last one added is
        // played.
        if (song == uri)
            playId = mpd_run_add_id(m_conn, utf8.constData());
        else
            mpd_run_add(m_conn, utf8.constData());
    }
    list.reset();
    checkConnection(m_conn);
    // -1 means that no entry matched `uri` or that its add failed; playback is then not started
    // here.
    if (playId != -1)
        slotPlayById(uint(playId));
}

void CMPDCommunication::slotLoad(QString uri)
{
    // The argument is tested before the queue is cleared, so a refused name leaves the queue as it
    // was.
    if (!sendableArgument(uri, "load") || checkConnection(m_conn) < 0)
        return;
    // Loading a playlist appends to the queue, hence the clear before it.
    mpd_run_clear(m_conn);
    mpd_run_load(m_conn, uri.toUtf8().constData());
    if (checkConnection(m_conn) < 0)
        return;
    mpd_run_play(m_conn);
    checkConnection(m_conn);
}

void CMPDCommunication::slotUpnpOnSetUri(QString string)
{
    if (!sendableArgument(string, "addid") || checkConnection(m_conn) < 0)
        return;
    mpd_run_clear(m_conn);
    // The queue was just emptied, so position 0 makes this the first entry. The returned id is -1
    // on failure, and then nothing is started.
    const int id = mpd_run_add_id_to(m_conn, string.toUtf8().constData(), 0);
    if (id != -1)
        slotPlayById(uint(id));
}

// ---- database update -------------------------------------------------------

int CMPDCommunication::startUpdate(const char* path)
{
    if (checkConnection(m_conn) != 0)
        return -1;
    // A null path updates the whole database. The job id is never 0 for an accepted update, so 0
    // is turned into -1 below.
    const unsigned jobId = mpd_run_update(m_conn, path);
    if (checkConnection(m_conn) < 0)
        return -1;
    mpd_response_finish(m_conn);
    return jobId != 0 ? 0 : -1;
}

int CMPDCommunication::requestUpdateDataBase()
{
    return startUpdate(nullptr);
}

int CMPDCommunication::requestUpdateDataBase(QString& path)
{
    if (!sendableArgument(path, "update"))
        return -1;
    return startUpdate(path.toUtf8().constData());
}

void CMPDCommunication::requestPlaylistAndDB()
{
    if (m_mpd_updateing == 0 && requestUpdateDataBase() == 0) {
        // 1 stands in until a poll brings the real job id. A job that ends between two polls is
        // still announced, because noteUpdateJob then finds the 1 together with update id 0.
        m_mpd_updateing = 1;
        return;
    }
    // Reached while another update is followed or when the request failed. Starting the
    // single-shot timer again resets it, so several requests in this time end in one retry.
    m_retry_timer->start(kUpdateRetryMs);
}

void CMPDCommunication::requestPlaylistAndDB_curDir(QString path)
{
    if (m_mpd_updateing == 0 && requestUpdateDataBase(path) == 0) {
        m_mpd_updateing = 1;
        return;
    }
    // The timer leads to requestPlaylistAndDB, so a postponed folder request is carried out as an
    // update of the whole database.
    m_retry_timer->start(kUpdateRetryMs);
}

// ---- folder listings ---------------------------------------------------------

bool CMPDCommunication::sendListing(const QString& path)
{
    if (!sendableArgument(path, "lsinfo"))
        return false;
    mpd_send_list_meta(m_conn, path.toUtf8().constData());
    return checkConnection(m_conn) >= 0;
}

// Fills two lists so that the caller can put directories ahead of songs and playlists, whatever
// their order in the reply. The caller owns the records.
void CMPDCommunication::readListing(int depth, bool root, QList<ListingData*>& directories,
                                    QList<ListingData*>& entries)
{
    QSet<QString> names;
    while (mpd_entity* entity = mpd_recv_entity(m_conn)) {
        switch (mpd_entity_get_type(entity)) {
        case MPD_ENTITY_TYPE_DIRECTORY:
            if (ListingData* record = directoryRecord(mpd_entity_get_directory(entity), depth, root, names))
                directories.append(record);
            break;
        case MPD_ENTITY_TYPE_SONG:
            if (ListingData* record = songRecord(mpd_entity_get_song(entity), depth, true))
                entries.append(record);
            break;
        case MPD_ENTITY_TYPE_PLAYLIST:
            if (ListingData* record = playlistRecord(mpd_entity_get_playlist(entity), depth))
                entries.append(record);
            break;
        default:
            break;
        }
        // Frees the directory, song or playlist inside the entity too, so the records hold copies
        // of the texts, not pointers to them.
        mpd_entity_free(entity);
    }
}

// Subfolders and playlists in the reply are passed over. Titles are not read, as only the URIs are
// needed to fill the queue.
void CMPDCommunication::readSongsOfListing(int depth, QList<ListingData*>& songs)
{
    while (mpd_entity* entity = mpd_recv_entity(m_conn)) {
        if (mpd_entity_get_type(entity) == MPD_ENTITY_TYPE_SONG) {
            if (ListingData* record = songRecord(mpd_entity_get_song(entity), depth, false))
                songs.append(record);
        }
        mpd_entity_free(entity);
    }
}

void CMPDCommunication::slotGetDirectory(QString pathBaseOnMediaPath)
{
    if (checkConnection(m_conn) != 0)
        return;
    const int depth = listingDepth(pathBaseOnMediaPath);
    if (!sendListing(pathBaseOnMediaPath))
        return;
    QList<ListingData*> directories;
    QList<ListingData*> entries;
    readListing(depth, pathBaseOnMediaPath == QLatin1String(kRootPath), directories, entries);
    mpd_response_finish(m_conn);
    checkConnection(m_conn);
    auto* result = new QList<ListingData*>(directories + entries);
    // An empty list is still sent on with its path, so that the receiver learns the folder has
    // nothing to show.
    if (result->isEmpty())
        WindowServices::hideBusyCover();
    if (freeUnreceived(isSignalConnected(QMetaMethod::fromSignal(&CMPDCommunication::sigDirectoryList)),
                       result))
        return;
    emit sigDirectoryList(result, pathBaseOnMediaPath);
}

void CMPDCommunication::slotPlayDirectory(QString pathBaseOnMediaPath)
{
    if (checkConnection(m_conn) != 0)
        return;
    const int depth = listingDepth(pathBaseOnMediaPath);
    if (!sendListing(pathBaseOnMediaPath))
        return;
    auto* songs = new QList<ListingData*>;
    readSongsOfListing(depth, *songs);
    mpd_response_finish(m_conn);
    checkConnection(m_conn);
    // Unlike slotGetDirectory, a folder without songs emits nothing here, which also guarantees
    // that first() below has an element.
    if (songs->isEmpty()) {
        delete songs;
        return;
    }
    if (freeUnreceived(isSignalConnected(QMetaMethod::fromSignal(&CMPDCommunication::sigPlayDirectory)),
                       songs))
        return;
    // Copied before the emit, because from then on the list belongs to the receiver, which may
    // already have deleted it.
    const QString firstUri = songs->first()->name;
    emit sigPlayDirectory(songs, firstUri);
}

// ---- MPD stop ----------------------------------------------------------------

int CMPDCommunication::MPDStop()
{
    WindowServices::showBusy();
    // m_conn belongs to the worker's thread, and a connection must not be used by two threads at
    // once.
    mpd_connection* conn = openConnection();
    if (!conn)
        return -1;
    mpd_send_stop(conn);
    // Waits for the answer to the stop before the kill is sent. No answer to the kill itself is
    // read, since MPD exits on it.
    mpd_response_finish(conn);
    mpd_send_command(conn, kKillCommand, nullptr);
    mpd_connection_free(conn);
    // Holds back new update requests until the worker gets a status without a running job. That
    // poll then clears the flag, reloads the queue and emits sigDBUpdateFinished.
    m_mpd_updateing = 1;
    return 0;
}
