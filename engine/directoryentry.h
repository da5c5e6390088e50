#pragma once

// One entry of a music-database listing, as the MPD worker reads it and the
// library browser shows it (there it is named
// CCategoryViewModel::CCategoryViewModelData). Lists of them are handed over
// by pointer and belong, with their records, to the receiver.

#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QString>

// Entry types of a library listing.
constexpr int CATEGORY_DIRECTORY = 20;
constexpr int CATEGORY_SONG = 21;
constexpr int CATEGORY_PLAYLIST = 22;

struct DirectoryEntry
{
    bool coverChecked = false; // the browser looked for the cover already
    int type = 0;              // CATEGORY_DIRECTORY, CATEGORY_SONG or CATEGORY_PLAYLIST
    QString name;              // song uri, playlist path or directory display name
    QString path;              // a directory's full MPD path
    QString title;             // a song's first Title value
    // Composed thumbnails are not kept in the records: they stay null.
    QPixmap cover;
    QPixmap coverSelected;
    // The folder's cover picture, empty when it has none. Its scaled
    // picture stays in the bounded thumbnail cache only; the frame is
    // added when the entry is drawn.
    QString coverFile;
    bool coverUnreadable = false; // not read again until the next listing
};

Q_DECLARE_METATYPE(QList<DirectoryEntry*>*)
