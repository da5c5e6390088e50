#pragma once

#include "engine/directoryentry.h"
#include "engine/mpdstatus.h"
#include "engine/song.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

struct mpd_connection;
struct mpd_status;
class QTimer;

// The program's one command client of MPD. Created without parent, moved
// into a QThread of its own and started there; the pages reach its slots
// through queued connections only. It keeps one connection to MPD open,
// polls the status every 500 ms and reports status records, the current
// song, the queue, database updates and folder listings.
class CMPDCommunication : public QObject
{
    Q_OBJECT
public:
    // The worker first connects this long after it was started.
    static constexpr int kFirstConnectDelayMs = 1000;

    explicit CMPDCommunication(QObject* parent = nullptr, int firstConnectDelayMs = kFirstConnectDelayMs);
    ~CMPDCommunication() override;

    static void initMPDStatus(MPDStatus* status);

    // Stops playback and has MPD exit, on a connection of its own; the MPD
    // supervisor starts it again. Runs in any thread. 0 done, -1 MPD not
    // reachable.
    static int MPDStop();

    // 0 while no database update is followed, else the update job id
    // (1 right after a request or an MPD stop).
    static std::atomic<int> m_mpd_updateing;

    int checkConnection(mpd_connection* conn);
    Song getSongByPos(unsigned int pos);
    int requestUpdateDataBase();
    int requestUpdateDataBase(QString& path);

signals:
    void sigMPDStatus(MPDStatus status);
    void sigCurrentSongInfo(Song song);
    void updatePlayList(QList<Song*>* songs);
    void sigDBUpdateFinished();
    // Lists of the browser's records (CCategoryViewModel::CCategoryViewModelData),
    // handed over to the receiver.
    void sigDirectoryList(QList<DirectoryEntry*>* list, QString curDir);
    void sigPlayDirectory(QList<DirectoryEntry*>* list, QString uri);
    void sigMpdMessages(QString message);
    void sigVolume(int volume);
    void sigSetHw_vol(int volume);
    void sigRequestPlaylistAndDB();

public slots:
    int connectToMPDServer();
    void slotSetSongChangeFalse();

    void playStart();
    void playPause();
    void playStop();
    void playNext();
    void playPrev();
    void slotSongSeekByPos(uint song_pos, uint t);
    void slotPlayByPos(uint song_pos);
    void slotPlayById(uint song_id);

    void slotSetVolumn(int vol);
    void slotSet_ser_Volumn(int hw_vol);

    void slotSetRandomMode(bool mode);
    void slotSetRepeatMode(bool mode);
    void slotSetConsumeMode(bool mode);
    void slotSetSingleMode(bool mode);

    void requestPlaylist();
    void requestPlaylistAndDB();
    void requestPlaylistAndDB_curDir(QString path);

    void addListToQueuePlayUri(QStringList* songlist, QString uri);
    void slotLoad(QString uri);
    void slotUpnpOnSetUri(QString string);

    void slotGetDirectory(QString pathBaseOnMediaPath);
    void slotPlayDirectory(QString pathBaseOnMediaPath);

private slots:
    void setupCheckTimer();
    void handleCheckStatusTimer();
    int getMPDServerRunStatus();
    void sendCurrentSongInfo();

private:
    using ListingData = DirectoryEntry;

    void handle_mpd_status(const mpd_status* status, const char* audioText);
    mpd_status* receiveStatus(QByteArray& audioText);
    void noteSongChange(int newSongId);
    void noteUpdateJob(unsigned updateId);
    void runSimpleCommand(const std::function<bool(mpd_connection*)>& send);
    void setMode(bool (*send)(mpd_connection*, bool), bool mode);
    int startUpdate(const char* path);
    void followUpdate(const char* path);
    bool sendListing(const QString& path);
    void readListing(int depth, bool root, QList<ListingData*>& directories, QList<ListingData*>& entries);
    void readSongsOfListing(int depth, QList<ListingData*>& songs);

    const int m_firstConnectDelayMs;
    MPDStatus m_status;
    bool m_song_changed = true;
    bool m_song_armed = true;
    QTimer* m_retry_timer = nullptr;
    mpd_connection* m_conn = nullptr;
    QTimer* m_check_timer = nullptr;
    unsigned m_queue_version = 0xffffffffu; // all bits set: the first reply loads the queue
};
