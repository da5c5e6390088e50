#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QList>
#include <QString>

class Song;

// n in decimal, left-padded with "0" to the number of digits of count
// (count 12 gives "01" to "12"; an n longer than count gets no zeros).
QString getpos(int count, int n);

// The MPD play queue for the queue tables: one row per queue entry in MPD's
// order, seven columns (information cell, number, title, artist, album, time,
// date). The song being played shows its own row pictures and white text.
// The whole queue is replaced by a model reset whenever MPD's queue changes.
class PlaylistTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        ColumnInfo = 0,
        ColumnNumber,
        ColumnTitle,
        ColumnArtist,
        ColumnAlbum,
        ColumnTime,
        ColumnDate,
        ColumnCount
    };

    explicit PlaylistTableModel(QObject* parent = nullptr);
    ~PlaylistTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Queue position of the song in row; 4294967295 (-1) outside the rows.
    unsigned getPosByRow(int row) const;
    // First row holding the song id; -1 when none.
    int getRowById(int id) const;
    // Row of the song at queue position pos; -1 when none.
    int getRowByPos(int pos) const;
    int currentId() const { return m_currentId; }

    void setFont(const QFont& font);
    void setmountpath(QString path);
    void setflag(bool flag);
    bool getflag() const;

public slots:
    // Takes over the list and its records.
    void updatePlaylist(QList<Song*>* _songs);
    void updateCurrentSong(qint32 id);

signals:
    void sigPlayListUpdatedFinished(int count);
    void sigFinished();
    void sigAutoShowUsbdisk(QString path);

private:
    QVariant displayText(const Song& song, int column) const;
    QVariant background(const Song& song, int column) const;
    QString infoText(const Song& song) const;
    bool isCurrent(const Song& song) const;
    void announceRow(int row);

    QList<Song*> m_songs;
    int m_currentId = -1;
    QString m_mountPath;
    bool m_flag = false;
    QFont m_font;
};
