#pragma once

#include "engine/directoryentry.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class ThumbnailCache;

// Data roles of the browser model beyond Qt's own.
constexpr int CATEGORY_ROLE_NAME = Qt::UserRole;       // 256: name
constexpr int CATEGORY_ROLE_PATH = Qt::UserRole + 1;   // 257: a directory's path
constexpr int CATEGORY_ROLE_TYPE = Qt::UserRole + 2;   // 258: entry type
constexpr int CATEGORY_ROLE_CURDIR = Qt::UserRole + 3; // 259: the model's current folder

// Size of the default folder icon and of the composed thumbnails; the song
// icon is ICON_HEIGHT square. Set by the model's constructor.
extern int ICON_WIDTH;
extern int ICON_HEIGHT;

// The list model behind the library browser: one folder level of the MPD
// music database, as the MPD worker lists it, made up to whole pages of
// twelve cells.
class CCategoryViewModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // One entry of a listing. Lists of them are built by the MPD worker and
    // belong, with their records, to the receiver of the signal carrying them.
    using CCategoryViewModelData = DirectoryEntry;
    using DataList = QList<CCategoryViewModelData*>;

    explicit CCategoryViewModel(QObject* parent = nullptr);
    ~CCategoryViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int data_count() const { return entries->size(); }
    int getmodelCount() const { return entries->size(); }
    QString getcurDir() const { return curDir; }
    void setcurDir(QString& dir) { curDir = dir; }
    void meit_sigReqDirectory(QString path) { emit sigReqDirectory(path); }

    // Set when music was sent to the queue from the browser; the main
    // window clears it when the queue model has been reloaded.
    bool playRequested() const { return playRequest; }
    void clearPlayRequested() { playRequest = false; }

    // The folder whose cover pictures belong to the MPD path: the path
    // itself, or for a disc image (".iso" anywhere) the folder holding it.
    static QString coverFolder(const QString& path);
    // "/opt/media/" + folder + "/" + file, with exactly one "/" between.
    static QString coverCandidate(const QString& folder, const QString& file);
    // The first of the cover names that exists in the cover folder of path;
    // empty when none does or the folder does not answer within its bound
    // (BoundedFileCheck: the folder may lie on a share that hangs).
    static QString findCover(const QString& path, const QStringList& names);
    // The size the folder cover is shown at inside its frame, and the byte
    // bound of the cache of those pictures.
    static QSize coverInsetSize();
    static const qint64 kThumbnailCacheBytes;
    ThumbnailCache* thumbnailCache() const { return thumbnails; }

    QVariant songIcon;
    QVariant folderIcon;
    QVariant songIconSelected;
    QVariant folderIconSelected;
    DataList* entries = nullptr;
    mutable QPixmap dirCover;
    QString curDir;
    int pageRows = 3;
    int pageColumns = 4;
    QSize itemSize;
    int currentRow = -1;

signals:
    void sigReqDirectory(QString path);
    void sigSendListAndUri(QStringList* list, QString uri);
    void sigSendPlayList(QString uri);
    void sigCurDirSongImage(QPixmap img);

public slots:
    void slotRecDirList(QList<CCategoryViewModel::CCategoryViewModelData*>* list, QString curdir);
    void slotPlayDirList(QList<CCategoryViewModel::CCategoryViewModelData*>* list, QString uri);
    void slotPlaySong(QString uri);
    void slotPlayPlayList(QString uri);

private:
    QVariant folderPicture(CCategoryViewModelData* entry, int row) const;
    QVariant songPicture(int row) const;
    void emitDirSongImage();
    QPixmap framed(const QImage& inset, bool selected) const;
    void pictureDecoded(const QString& file, const QSize& size, bool readable);

    ThumbnailCache* thumbnails = nullptr;
    // The thumbnail frames, plain and selected, shared by every folder entry.
    QPixmap frame;
    QPixmap frameSelected;
    mutable QString dirCoverDir;  // the folder dirCover was last looked up for
    mutable QString dirCoverFile; // its cover picture, empty when none
    bool playRequest = false;
};
