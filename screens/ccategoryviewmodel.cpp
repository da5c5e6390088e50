#include "screens/ccategoryviewmodel.h"

#include "common/ccommon.h"
#include "common/globals.h"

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
const char kSelectedSuffix[] = "-select";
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
// The cache ring: the first kRingKept thumbnails stay for the whole run,
// later ones cycle through the slots from kRingKept on.
const int kRingKept = 1200;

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

// Takes the next ring slot for key, evicting the thumbnail that held it.
void takeRingSlot(const QString& key)
{
    int slot = hash_replace;
    if (slot >= kHashKeySlots) {
        slot = kRingKept;
        hash_replace = kRingKept;
    }
    const QString old = hash_key[slot];
    if (!old.isEmpty())
        delete hash_cover->take(old);
    hash_replace = slot + 1;
    hash_key[slot] = key;
}

QPixmap composeThumbnail(const QString& background, const QImage& cover)
{
    QImage canvas(ICON_WIDTH, ICON_HEIGHT, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    const QImage back(background);
    painter.drawImage(canvas.rect(), back, back.rect());
    const QImage scaled = cover.scaled(ICON_HEIGHT - kCoverInsetWidth, ICON_HEIGHT - kCoverInsetHeight,
                                       Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(kCoverLeft, kCoverTop, scaled);
    painter.end();
    return QPixmap::fromImage(canvas);
}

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

QPixmap* playPainter(QString background, QString coverFile, QString key)
{
    if (!hash_cover)
        return nullptr;
    if (QPixmap* cached = hash_cover->value(key, nullptr))
        return cached;
    const QImage cover(coverFile);
    if (cover.isNull())
        return nullptr;
    auto* thumbnail = new QPixmap(composeThumbnail(background, cover));
    takeRingSlot(key);
    hash_cover->insert(key, thumbnail);
    return thumbnail;
}

CCategoryViewModel::CCategoryViewModel(QObject* parent) : QAbstractListModel(parent)
{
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
}

CCategoryViewModel::~CCategoryViewModel()
{
    qDeleteAll(*entries);
    delete entries;
}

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
    if (role == Qt::SizeHintRole)
        return itemSize;
    if (index.row() >= entries->size())
        return QVariant();
    CCategoryViewModelData* entry = entries->at(index.row());
    switch (role) {
    case Qt::DisplayRole:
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
    for (const QString& name : names) {
        const QString candidate = coverCandidate(folder, name);
        if (QFile::exists(candidate))
            return candidate;
    }
    return QString();
}

QString CCategoryViewModel::thumbnailKey(const QString& coverFile, bool selected)
{
    return coverFile + (selected ? QLatin1String(kSelectedSuffix) : QLatin1String(""));
}

// Looks once per record for the folder's cover and composes both states.
QVariant CCategoryViewModel::folderPicture(CCategoryViewModelData* entry, int row) const
{
    if (!entry->coverChecked) {
        entry->coverChecked = true;
        entry->coverFile = findCover(entry->path, folderCoverNames());
    }
    const bool current = row == currentRow;
    if (!entry->coverFile.isEmpty()) {
        const QPixmap* thumbnail =
            playPainter(QLatin1String(current ? kCoverBackgroundSelected : kCoverBackground),
                        entry->coverFile, thumbnailKey(entry->coverFile, current));
        if (thumbnail)
            return *thumbnail;
    }
    return current ? folderIconSelected : folderIcon;
}

QVariant CCategoryViewModel::songPicture(int row) const
{
    if (curDir != dirCoverDir) {
        dirCoverDir = curDir;
        QString file = findCover(curDir, folderCoverNames());
        if (file.isEmpty())
            file = coverCandidate(coverFolder(curDir), QStringLiteral("cover.jpg"));
        dirCover = QPixmap(file);
    }
    if (!dirCover.isNull())
        return dirCover.scaled(kSongCoverSide, kSongCoverSide, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return row == currentRow ? songIconSelected : songIcon;
}

void CCategoryViewModel::slotRecDirList(QList<CCategoryViewModelData*>* list, QString curdir)
{
    beginResetModel();
    qDeleteAll(*entries);
    delete entries;
    entries = list ? list : new DataList;
    curDir = curdir;
    endResetModel();
}

void CCategoryViewModel::emitDirSongImage()
{
    emit sigCurDirSongImage(dirCover.isNull() ? songIcon.value<QPixmap>() : dirCover);
}

void CCategoryViewModel::slotPlaySong(QString uri)
{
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
    QPixmap image;
    for (const QString& name : playedFolderCoverNames()) {
        QString file = folder;
        while (file.endsWith(QLatin1Char('/')))
            file.chop(1);
        file += QLatin1Char('/') + name;
        if (QFile::exists(file)) {
            image =
                QPixmap(file).scaled(ICON_WIDTH, ICON_HEIGHT, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            break;
        }
    }
    emit sigCurDirSongImage(image.isNull() ? songIcon.value<QPixmap>() : image);
}
