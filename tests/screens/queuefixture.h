#pragma once

// Play-queue records for the queue tests, made as the MPD worker makes them:
// a new list of new records, handed over with updatePlayList.

#include "engine/song.h"

#include <QList>
#include <QString>

namespace queuefixture {

// Song ids start far from the positions, so that a mix-up of the two shows.
constexpr int kFirstId = 100;

inline Song* makeSong(int pos, const QString& title, const QString& artist = QString(),
                      const QString& album = QString(), unsigned duration = 0,
                      const QString& date = QString())
{
    Song* song = new Song;
    song->id = kFirstId + pos;
    song->pos = static_cast<unsigned>(pos);
    song->title = title;
    song->artist = artist;
    song->album = album;
    song->duration = duration;
    song->date = date;
    song->fileName = QStringLiteral("track%1.flac").arg(pos + 1);
    song->uri = QStringLiteral("Music/Album/") + song->fileName;
    return song;
}

// count songs "Song 1", "Song 2", ... by two alternating artists.
inline QList<Song*>* makeQueue(int count)
{
    auto* list = new QList<Song*>;
    for (int pos = 0; pos < count; ++pos) {
        const QString artist = pos % 2 ? QStringLiteral("Miles Davis") : QStringLiteral("Bill Evans");
        list->append(makeSong(pos, QStringLiteral("Song %1").arg(pos + 1), artist,
                              QStringLiteral("Live at the Vanguard"), 185 + pos, QStringLiteral("1961")));
    }
    return list;
}

} // namespace queuefixture
