/*
 * Connects page, model and delegate signals to the command worker's slots and the worker's results
 * back to them. The functions keep no state, and the objects passed in must already be fully
 * built, because their members are read at once. Connections made with Qt::UniqueConnection are
 * refused when repeated, but the plain queued ones would be added again and deliver twice, so wire
 * a given set of objects once.
 */
#include "screens/pagewiring.h"

#include "engine/cmpdcommunication.h"
#include "engine/upnpbridge.h"
#include "screens/ccategoryview.h"
#include "screens/ccategoryviewdelegate.h"
#include "screens/ccategoryviewmodel.h"
#include "screens/coveritem.h"
#include "screens/cplaylist.h"
#include "screens/cplayui.h"
#include "screens/playlisttablemodel.h"

void wireNowPlaying(CPlayUI* page, CMPDCommunication* worker, PlaylistTableModel* queue)
{
    const auto queued = Qt::QueuedConnection;
    // Used alone, this flag keeps the automatic connection type: a call is queued when the
    // receiver lives in another thread than the emitter, and direct otherwise. Argument types that
    // cross threads, such as MPDStatus and Song, must be registered with Qt's meta-type system
    // before they are sent.
    const auto unique = Qt::UniqueConnection;
    QObject::connect(page, SIGNAL(sigShowFrontcover(QStringList*)), page->m_coverItem,
                     SLOT(slotShowFrontcover(QStringList*)), unique);
    QObject::connect(worker, SIGNAL(sigMPDStatus(MPDStatus)), page, SLOT(slotMPDStatus(MPDStatus)), unique);
    // The SIGNAL and SLOT texts are matched at run time. After renaming a slot or changing its
    // parameters this still compiles, and the connection fails with just a warning in the log.
    QObject::connect(page, SIGNAL(sigSongSeekByPos(uint, uint)), worker, SLOT(slotSongSeekByPos(uint, uint)),
                     queued);
    QObject::connect(worker, SIGNAL(sigCurrentSongInfo(Song)), page, SLOT(slotCurrentSong(Song)), unique);
    QObject::connect(page, SIGNAL(sigRecievedCurrentSong()), worker, SLOT(slotSetSongChangeFalse()), queued);
    QObject::connect(page, SIGNAL(sigRandomMode(bool)), worker, SLOT(slotSetRandomMode(bool)), queued);
    QObject::connect(page, SIGNAL(sigRepeatMode(bool)), worker, SLOT(slotSetRepeatMode(bool)), queued);
    QObject::connect(page, SIGNAL(sigConsumeMode(bool)), worker, SLOT(slotSetConsumeMode(bool)), queued);
    QObject::connect(page, SIGNAL(sigSingleMode(bool)), worker, SLOT(slotSetSingleMode(bool)), queued);
    QObject::connect(page, SIGNAL(sigPlayNext()), worker, SLOT(playNext()), queued);
    QObject::connect(page, SIGNAL(sigPlay()), worker, SLOT(playStart()), queued);
    QObject::connect(page, SIGNAL(sigPlayPrevious()), worker, SLOT(playPrev()), queued);
    QObject::connect(page, SIGNAL(sigPlayStop()), worker, SLOT(playStop()), queued);
    QObject::connect(page, SIGNAL(sigPlayPause()), worker, SLOT(playPause()), queued);
    // The sender is the page's bridge object, not the page, so the bridge must exist before
    // wiring.
    QObject::connect(page->m_upnpBridge, SIGNAL(upnpSetUri(QString)), worker, SLOT(slotUpnpOnSetUri(QString)),
                     queued);
    QObject::connect(page, SIGNAL(sigVolumeSliderMoved(int)), worker, SLOT(slotSetVolumn(int)), queued);
    // The queue model is optional; without it the page is wired to the worker alone.
    if (queue)
        QObject::connect(page, &CPlayUI::sigCurrentSongIdChange, queue,
                         &PlaylistTableModel::updateCurrentSong, unique);
}

void wireBrowser(CCategoryView* page, CMPDCommunication* worker)
{
    const auto unique = Qt::UniqueConnection;
    // Both are fetched once. A model or delegate given to the page later would not be connected.
    CCategoryViewModel* model = page->getmodel();
    CCategoryViewDelegate* delegate = page->getdelegate();
    QObject::connect(worker, &CMPDCommunication::sigDirectoryList, model, &CCategoryViewModel::slotRecDirList,
                     unique);
    QObject::connect(worker, &CMPDCommunication::sigPlayDirectory, model,
                     &CCategoryViewModel::slotPlayDirList, unique);
    // sigPlayDirectory exists on both sides: the delegate's carries a folder to the worker, while
    // the worker's, connected above, goes to the model.
    QObject::connect(delegate, SIGNAL(sigReqDirectory(QString)), worker, SLOT(slotGetDirectory(QString)),
                     unique);
    QObject::connect(delegate, SIGNAL(sigPlayDirectory(QString)), worker, SLOT(slotPlayDirectory(QString)),
                     unique);
    // A queued call copies just the pointer, not the list, so the list must stay alive until the
    // worker's slot has run.
    QObject::connect(model, SIGNAL(sigSendListAndUri(QStringList*, QString)), worker,
                     SLOT(addListToQueuePlayUri(QStringList*, QString)), unique);
    QObject::connect(page, SIGNAL(requestPlayListAndDB()), worker, SLOT(requestPlaylistAndDB()), unique);
    QObject::connect(model, SIGNAL(sigSendPlayList(QString)), worker, SLOT(slotLoad(QString)),
                     Qt::QueuedConnection);
    QObject::connect(page, SIGNAL(requestPlayListAndDB_curDir(QString)), worker,
                     SLOT(requestPlaylistAndDB_curDir(QString)), unique);
}

void wireQueuePage(CPlayList* page, PlaylistTableModel* queue, CMPDCommunication* worker)
{
    // updatePlaylist() deletes the list it receives. The unique flag matters here: a second
    // connection would run the slot again with a pointer already freed.
    QObject::connect(worker, SIGNAL(updatePlayList(QList<Song*>*)), queue,
                     SLOT(updatePlaylist(QList<Song*>*)), Qt::UniqueConnection);
    QObject::connect(page, SIGNAL(requestPlayList()), worker, SLOT(requestPlaylist()), Qt::QueuedConnection);
    QObject::connect(page, SIGNAL(requestPlayListAndDB()), worker, SLOT(requestPlaylistAndDB()),
                     Qt::QueuedConnection);
    // The model emits this before its reset begins, so on a direct call the page should use the
    // count it is given; rowCount() still reports the old queue.
    QObject::connect(queue, SIGNAL(sigPlayListUpdatedFinished(int)), page, SLOT(slotUpdateListCount(int)),
                     Qt::UniqueConnection);
}
