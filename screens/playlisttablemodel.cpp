/*
 * Holds the play queue as song records it owns and answers the views' role queries from them.
 * updatePlaylist() replaces the records inside a model reset, and updateCurrentSong() stores the
 * playing id and announces the rows whose look changes. The two are independent: the id survives a
 * reset, so a song is marked as current as soon as a list holding its id arrives. Rows are list
 * indexes, while a record's pos is its own stored number, and the lookup methods translate between
 * them.
 */
#include "screens/playlisttablemodel.h"

#include "engine/song.h"

#include <QBrush>
#include <QPixmap>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {
const int kFontPointSize = 30;
const int kRowHeight = 115;
const int kLeftPictureWidth = 300;
// The title picture leaves room for the scroll bar once the table can no
// longer show every row.
const int kRightPictureWidth = 855;
const int kRightPictureWidthScrolling = 832;
const int kRowsWithoutScrolling = 8;

const char* const kSongLeft = "./images/qel/song-left.png";
const char* const kSongRight = "./images/qel/song-right.png";
const char* const kPlayerLeft = "./images/qel/player-left.png";
const char* const kPlayerRight = "./images/qel/player-right.png";

// Counts digits without the sign: 0 and 9 give 1, 10 gives 2.
int decimalDigits(int value)
{
    long v = std::labs(static_cast<long>(value));
    int digits = 1;
    while (v >= 10) {
        v /= 10;
        ++digits;
    }
    return digits;
}

QBrush pictureBrush(const char* file, int width)
{
    const QPixmap picture(QString::fromLatin1(file));
    // An unreadable file gives a brush without a style, which the queue delegate takes as no
    // background. The paths are relative, so they depend on the process's working directory.
    if (picture.isNull())
        return QBrush();
    return QBrush(picture.scaled(width, kRowHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
} // namespace

QString getpos(int count, int n)
{
    const int countDigits = decimalDigits(count);
    // The cap keeps the padding length from going negative. Count 120 and n 7 give 3 - 1 = 2
    // zeros, "007"; count 9 and n 12 give 1 - 1 = 0 zeros, "12".
    const int nDigits = std::min(decimalDigits(n), countDigits);
    return QString(countDigits - nDigits, QLatin1Char('0')) + QString::number(n);
}

PlaylistTableModel::PlaylistTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_font.setPointSize(kFontPointSize);
}

PlaylistTableModel::~PlaylistTableModel()
{
    // The model owns the records, so whatever the last list still holds is freed here.
    while (!m_songs.isEmpty())
        delete m_songs.takeLast();
}

int PlaylistTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children; a table model has to report zero rows below a valid parent.
    return parent.isValid() ? 0 : m_songs.count();
}

int PlaylistTableModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    return ColumnCount;
}

Qt::ItemFlags PlaylistTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant PlaylistTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnInfo:
    case ColumnNumber:
        return QStringLiteral(" ");
    case ColumnTitle:
        return tr("Title");
    case ColumnArtist:
        return tr("Artist");
    case ColumnAlbum:
        return tr("Album");
    case ColumnTime:
        return tr("Time");
    case ColumnDate:
        return tr("Date");
    default:
        return QVariant();
    }
}

QVariant PlaylistTableModel::data(const QModelIndex& index, int role) const
{
    // A row beyond the present queue gets an empty answer instead of an access outside the list.
    if (!index.isValid() || index.row() >= m_songs.count() || index.column() >= ColumnCount)
        return QVariant();
    const Song& song = *m_songs.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(song, column);
    case Qt::FontRole:
        return m_font;
    case Qt::TextAlignmentRole:
        // The empty value leaves the title at the view's default alignment; the other columns are
        // centred. The flags go out as an int, the form in which item views read this role.
        if (column == ColumnTitle)
            return QVariant();
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return background(song, column);
    case Qt::ForegroundRole:
        if (isCurrent(song))
            return QBrush(Qt::white, Qt::SolidPattern);
        // No value here means the view's own text colour applies.
        return QVariant();
    // Does not depend on the column, so any cell of a row yields the song's full information text.
    case Qt::UserRole:
        return infoText(song);
    default:
        return QVariant();
    }
}

QVariant PlaylistTableModel::displayText(const Song& song, int column) const
{
    switch (column) {
    case ColumnInfo:
        return QStringLiteral("  ");
    case ColumnNumber:
        // pos counts from zero and the display from one: pos 0 in a queue of 12 shows "01".
        return getpos(m_songs.count(), static_cast<int>(song.pos) + 1);
    case ColumnTitle:
        return song.title.isEmpty() ? song.fileName : song.title;
    case ColumnArtist:
        return song.artist;
    case ColumnAlbum:
        return song.album;
    case ColumnTime:
        return Song::formattedTime(song.duration);
    case ColumnDate:
        return song.date;
    default:
        return QVariant();
    }
}

// The row picture is split over two cells, the left part under the number and the right part under
// the title; other columns get no background.
QVariant PlaylistTableModel::background(const Song& song, int column) const
{
    const bool current = isCurrent(song);
    if (column == ColumnNumber)
        return pictureBrush(current ? kPlayerLeft : kSongLeft, kLeftPictureWidth);
    if (column == ColumnTitle) {
        // Eight songs still use the width 855, nine switch to 832. The width follows the song
        // count alone, not the real size of the view.
        const int width =
            m_songs.count() > kRowsWithoutScrolling ? kRightPictureWidthScrolling : kRightPictureWidth;
        return pictureBrush(current ? kPlayerRight : kSongRight, width);
    }
    return QVariant();
}

QString PlaylistTableModel::infoText(const Song& song) const
{
    const QStringList lines{
        tr("file:") + song.fileName,
        tr("title:") + song.title,
        tr("artist:") + song.artist,
        tr("album:") + song.album,
        tr("time:") + Song::formattedTime(song.duration),
        tr("date:") + song.date,
    };
    return lines.join(QLatin1Char('\n'));
}

bool PlaylistTableModel::isCurrent(const Song& song) const
{
    // The id starts as -1, which stands for no current song.
    return song.id == m_currentId;
}

unsigned PlaylistTableModel::getPosByRow(int row) const
{
    if (row < 0 || row >= m_songs.count())
        return static_cast<unsigned>(-1);
    return m_songs.at(row)->pos;
}

int PlaylistTableModel::getRowById(int id) const
{
    for (int row = 0; row < m_songs.count(); ++row) {
        if (m_songs.at(row)->id == id)
            return row;
    }
    return -1;
}

int PlaylistTableModel::getRowByPos(int pos) const
{
    // Must precede the cast below: -1 as unsigned is 4294967295, the value getPosByRow() returns
    // for a row out of range, and not a real position.
    if (pos < 0)
        return -1;
    for (int row = 0; row < m_songs.count(); ++row) {
        if (m_songs.at(row)->pos == static_cast<unsigned>(pos))
            return row;
    }
    return -1;
}

void PlaylistTableModel::setFont(const QFont& font)
{
    m_font = font;
}

// Stores the path without any signal; it is sent out by the next updatePlaylist() that finds the
// flag set.
void PlaylistTableModel::setmountpath(QString path)
{
    m_mountPath = path;
}

void PlaylistTableModel::setflag(bool flag)
{
    m_flag = flag;
}

bool PlaylistTableModel::getflag() const
{
    return m_flag;
}

// A null list counts as an empty queue. Records that the new list holds
// again are kept, so that nothing the model shows is ever freed.
void PlaylistTableModel::updatePlaylist(QList<Song*>* _songs)
{
    // Copies the pointers before the container is deleted; the records themselves live on and now
    // belong to the model.
    const QList<Song*> songs = _songs ? *_songs : QList<Song*>();
    delete _songs;

    // Sent while the old rows are still in place, so a directly called receiver must rely on the
    // argument and not on rowCount().
    emit sigPlayListUpdatedFinished(songs.count());
    beginResetModel();
    // Records are freed only between the begin and end of the reset, when views must not read the
    // model. With old records A, B and new ones B, C, A is deleted, B is kept and C is added.
    const QSet<Song*> kept(songs.cbegin(), songs.cend());
    while (!m_songs.isEmpty()) {
        Song* old = m_songs.takeLast();
        if (!kept.contains(old))
            delete old;
    }
    m_songs = songs;
    endResetModel();
    // The new rows are in place by now, so receivers can look up rows by id or position.
    emit sigFinished();

    // A one-shot request: the path is announced after one queue update, then flag and path are
    // cleared so that later updates stay silent.
    if (m_flag) {
        emit sigAutoShowUsbdisk(m_mountPath);
        m_flag = false;
        m_mountPath = QString();
    }
}

void PlaylistTableModel::updateCurrentSong(qint32 id)
{
    const int oldId = m_currentId;
    // The new id is stored before either row is announced, because views react by reading data()
    // again and the old row must then already answer as not current. Going from id 5 to 7
    // announces the row of 5, then the row of 7.
    m_currentId = id;
    if (oldId != -1)
        announceRow(getRowById(oldId));
    announceRow(getRowById(id));
}

// Only the cells with row pictures change with the playing song; a row of
// -1 (the id is in no row) announces nothing.
void PlaylistTableModel::announceRow(int row)
{
    if (row < 0)
        return;
    // The empty role list tells views that any role may have changed, so both pictures and text
    // colour are read again.
    emit dataChanged(index(row, ColumnInfo), index(row, ColumnTitle), QVector<int>());
}
