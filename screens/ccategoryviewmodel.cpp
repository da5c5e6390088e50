#include "screens/ccategoryviewmodel.h"

#include "common/boundedfilecheck.h"
#include "common/ccommon.h"
#include "common/globals.h"
#include "common/pagetrace.h"
#include "screens/thumbnailcache.h"

#include <QFile>
#include <QImage>
#include <QMetaMethod>
#include <QPainter>

int ICON_WIDTH = 340;
int ICON_HEIGHT = 220;

namespace {
const char kMediaRoot[] = "/opt/media";
const char kSongIconFile[] = "./images/qel/music.png";
const char kFolderIconFile[] = "./images/qel/musicfolder.png";
const char kSongIconSelectedFile[] = "./images/qel/music-select.png";
const char kFolderIconSelectedFile[] = "./images/qel/musicfolder-select.png";
const char kCoverBackground[] = "./images/qel/cover.png";
const char kCoverBackgroundSelected[] = "./images/qel/cover-select.png";
const int kIconWidth = 340;
const int kIconHeight = 220;
const int kItemWidth = 340;
const int kItemHeight = 255;
const int kPageRows = 3;
const int kPageColumns = 4;
const int kSongCoverSide = 220;
// Placement of the cover on the thumbnail frame.
const int kCoverInsetWidth = 39;
const int kCoverInsetHeight = 64;
const int kCoverLeft = 34;
const int kCoverTop = 33;
// Bound of the decoded folder covers: about a dozen pages of the grid.
const qint64 kThumbnailCacheMiB = 16;

const QStringList& folderCoverNames()
{
    static const QStringList names = {QStringLiteral("Folder.jpg"), QStringLiteral("folder.jpg"),
                                      QStringLiteral("Cover.jpg"), QStringLiteral("cover.jpg")};
    return names;
}

const QStringList& playedFolderCoverNames()
{
    static const QStringList names = {QStringLiteral("Folder.jpg"), QStringLiteral("Cover.jpg")};
    return names;
}

// The frame of a thumbnail: the background stretched over the whole
// thumbnail, as every folder cover is drawn on it.
QPixmap composeFrame(const QString& background)
{
    QImage canvas(ICON_WIDTH, ICON_HEIGHT, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the background is blended in.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    const QImage back(background);
    painter.drawImage(canvas.rect(), back, back.rect());
    painter.end();
    return QPixmap::fromImage(canvas);
}

QSize songCoverSize()
{
    return QSize(kSongCoverSide, kSongCoverSide);
}

// Names of the songs in listing order; folders and playlists are left out.
QStringList songUris(const CCategoryViewModel::DataList& list)
{
    QStringList uris;
    for (const auto* entry : list) {
        if (entry->type == CATEGORY_SONG)
            uris << entry->name;
    }
    return uris;
}
} // namespace

const qint64 CCategoryViewModel::kThumbnailCacheBytes = kThumbnailCacheMiB * 1024 * 1024;

CCategoryViewModel::CCategoryViewModel(QObject* parent) : QAbstractListModel(parent)
{
    // Set before the icons and frames are made, as composeFrame and the sizes below read these
    // globals.
    ICON_HEIGHT = kIconHeight;
    ICON_WIDTH = kIconWidth;
    const QSize songSize(ICON_HEIGHT, ICON_HEIGHT);
    const QSize folderSize(ICON_WIDTH, ICON_HEIGHT);
    songIcon = CCommon::preparePixmap(QLatin1String(kSongIconFile), songSize, 1.0);
    songIconSelected = CCommon::preparePixmap(QLatin1String(kSongIconSelectedFile), songSize, 1.0);
    folderIcon = CCommon::preparePixmap(QLatin1String(kFolderIconFile), folderSize, 1.0);
    folderIconSelected = CCommon::preparePixmap(QLatin1String(kFolderIconSelectedFile), folderSize, 1.0);
    pageRows = kPageRows;
    pageColumns = kPageColumns;
    itemSize = QSize(kItemWidth, kItemHeight);
    entries = new DataList;
    frame = composeFrame(QLatin1String(kCoverBackground));
    frameSelected = composeFrame(QLatin1String(kCoverBackgroundSelected));
    thumbnails = new ThumbnailCache(kThumbnailCacheBytes, this);
    connect(thumbnails, &ThumbnailCache::decoded, this, &CCategoryViewModel::pictureDecoded);
}

CCategoryViewModel::~CCategoryViewModel()
{
    qDeleteAll(*entries);
    delete entries;
}

// Rounds up to whole pages of 12 so that the last page has all its cells: 13 entries give 24 rows,
// 12 give 12, none give 0. Code that reads entries by row must check against entries->size(), not
// this count.
int CCategoryViewModel::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    const int n = entries->size();
    const int page = pageRows * pageColumns;
    if (n % page == 0)
        return n;
    return page * (n / page + 1);
}

QVariant CCategoryViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0)
        return QVariant();
    // Answered before the check for a real entry, so the empty cells that fill the last page get
    // the same size as the others.
    if (role == Qt::SizeHintRole)
        return itemSize;
    if (index.row() >= entries->size())
        return QVariant();
    CCategoryViewModelData* entry = entries->at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Without a title the last part of the name is shown: "Music/A/01.flac" gives "01.flac".
        return entry->title.isEmpty() ? entry->name.section(QLatin1Char('/'), -1) : entry->title;
    case Qt::DecorationRole:
        if (entry->type == CATEGORY_DIRECTORY)
            return folderPicture(entry, index.row());
        if (entry->type == CATEGORY_SONG || entry->type == CATEGORY_PLAYLIST)
            return songPicture(index.row());
        return QVariant();
    case CATEGORY_ROLE_NAME:
        return entry->name;
    case CATEGORY_ROLE_PATH:
        return entry->path;
    case CATEGORY_ROLE_TYPE:
        return entry->type;
    case CATEGORY_ROLE_CURDIR:
        return curDir;
    default:
        return QVariant();
    }
}

// For a path with ".iso" in it, what follows the last "/" is cut: "Music/A/Disc.iso" gives
// "Music/A/". The "/" left at the end is removed by the callers when they add the file name.
QString CCategoryViewModel::coverFolder(const QString& path)
{
    if (!path.toLower().contains(QLatin1String(".iso")))
        return path;
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString CCategoryViewModel::coverCandidate(const QString& folder, const QString& file)
{
    QString full = QLatin1String(kMediaRoot) + QLatin1Char('/') + folder;
    while (full.endsWith(QLatin1Char('/')))
        full.chop(1);
    return full + QLatin1Char('/') + file;
}

QString CCategoryViewModel::findCover(const QString& path, const QStringList& names)
{
    const QString folder = coverFolder(path);
    QStringList candidates;
    for (const QString& name : names)
        candidates += coverCandidate(folder, name);
    return BoundedFileCheck::firstExisting(candidates);
}

// With ICON_HEIGHT 220 this is 181 x 156. Drawn at (34, 33), a picture of that size ends at x 214
// and y 188, inside the 340 x 220 frame. The size also tells pictureDecoded that a result is for
// folder rows.
QSize CCategoryViewModel::coverInsetSize()
{
    return QSize(ICON_HEIGHT - kCoverInsetWidth, ICON_HEIGHT - kCoverInsetHeight);
}

QPixmap CCategoryViewModel::framed(const QImage& inset, bool selected) const
{
    // Painting goes to a copy because the two frames are shared by all folder rows.
    QPixmap thumbnail = (selected ? frameSelected : frame).copy();
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(kCoverLeft, kCoverTop, inset);
    painter.end();
    return thumbnail;
}

// Looks once per record for the folder's cover. Its scaled picture comes
// from the thumbnail cache, or is decoded in the background while the empty
// frame stands in; a cover that cannot be read shows the folder icon until
// the next listing.
QVariant CCategoryViewModel::folderPicture(CCategoryViewModelData* entry, int row) const
{
    if (!entry->coverChecked) {
        // Set even when no cover is found, so a folder without one is not searched again at each
        // paint.
        entry->coverChecked = true;
        entry->coverFile = findCover(entry->path, folderCoverNames());
    }
    const bool current = row == currentRow;
    // Without the coverUnreadable test a broken cover would be requested again by the very repaint
    // that its failure causes.
    if (!entry->coverFile.isEmpty() && !entry->coverUnreadable) {
        const QImage inset = thumbnails->find(entry->coverFile, coverInsetSize());
        if (!inset.isNull())
            return framed(inset, current);
        // Also reached when the cache no longer holds a picture decoded earlier; it is then
        // requested anew.
        thumbnails->request(entry->coverFile, coverInsetSize());
        return current ? frameSelected : frame;
    }
    return current ? folderIconSelected : folderIcon;
}

// The folder's cover for song rows, looked up once per listing and kept at
// the size it is shown.
QVariant CCategoryViewModel::songPicture(int row) const
{
    if (curDir != dirCoverDir) {
        dirCoverDir = curDir;
        // Dropped first, so the cover of the folder shown before does not appear while the new one
        // is decoded.
        dirCover = QPixmap();
        dirCoverFile = findCover(curDir, folderCoverNames());
        if (!dirCoverFile.isEmpty()) {
            const QImage cached = thumbnails->find(dirCoverFile, songCoverSize());
            if (cached.isNull())
                thumbnails->request(dirCoverFile, songCoverSize());
            else
                dirCover = QPixmap::fromImage(cached);
        }
    }
    // The cover looks the same on the current row; only the icons have a selected form.
    if (!dirCover.isNull())
        return dirCover;
    return row == currentRow ? songIconSelected : songIcon;
}

void CCategoryViewModel::pictureDecoded(const QString& file, const QSize& size, bool readable)
{
    // Results for a folder already left fail the file or folder test and are passed over here.
    if (size == songCoverSize() && file == dirCoverFile && curDir == dirCoverDir) {
        dirCover = QPixmap::fromImage(thumbnails->find(file, size));
        if (!entries->isEmpty())
            emit dataChanged(index(0), index(entries->size() - 1), {Qt::DecorationRole});
    }
    if (size != coverInsetSize())
        return;
    // Goes through all rows, as several can share one cover, such as two disc images in the same
    // folder.
    for (int row = 0; row < entries->size(); ++row) {
        CCategoryViewModelData* entry = entries->at(row);
        if (!entry->coverChecked || entry->coverFile != file)
            continue;
        entry->coverUnreadable = !readable;
        emit dataChanged(index(row), index(row), {Qt::DecorationRole});
    }
}

void CCategoryViewModel::slotRecDirList(QList<CCategoryViewModelData*>* list, QString curdir)
{
    beginResetModel();
    qDeleteAll(*entries);
    delete entries;
    entries = list ? list : new DataList;
    curDir = curdir;
    dirCoverDir.clear();
    endResetModel();
    PageTrace::folderListed(curDir);
}

void CCategoryViewModel::emitDirSongImage()
{
    emit sigCurDirSongImage(dirCover.isNull() ? songIcon.value<QPixmap>() : dirCover);
}

void CCategoryViewModel::slotPlaySong(QString uri)
{
    // The whole folder's songs go out with the chosen uri, so the receiver gets both the list and
    // the song picked from it.
    playRequest = true;
    // The receiver owns the list: make one only when somebody takes it.
    if (isSignalConnected(QMetaMethod::fromSignal(&CCategoryViewModel::sigSendListAndUri)))
        emit sigSendListAndUri(new QStringList(songUris(*entries)), uri);
    emitDirSongImage();
}

void CCategoryViewModel::slotPlayPlayList(QString uri)
{
    playRequest = true;
    emit sigSendPlayList(uri);
    emitDirSongImage();
}

void CCategoryViewModel::slotPlayDirList(QList<CCategoryViewModelData*>* list, QString uri)
{
    if (!list)
        return;
    auto* uris = new QStringList(songUris(*list));
    qDeleteAll(*list);
    delete list;
    playRequest = true;
    emit sigSendListAndUri(uris, uri);

    QStringList parts = uri.split(QLatin1Char('/'));
    parts.removeLast();
    const QString folder =
        coverFolder(QLatin1String(kMediaRoot) + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    QString base = folder;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QStringList candidates;
    for (const QString& name : playedFolderCoverNames())
        candidates += base + QLatin1Char('/') + name;
    const QString file = BoundedFileCheck::firstExisting(candidates);
    QPixmap image;
    if (!file.isEmpty())
        image = QPixmap::fromImage(BoundedFileCheck::readScaledImage(file, QSize(ICON_WIDTH, ICON_HEIGHT)));
    emit sigCurDirSongImage(image.isNull() ? songIcon.value<QPixmap>() : image);
}
