#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// One song of the play queue, or the current song. Travels by value in
// queued signals; a copy is a new object without parent.
class Song : public QObject
{
    Q_OBJECT
public:
    Song();
    Song(const Song& other);
    Song& operator=(const Song& other);
    ~Song() override;

    // Unpadded minutes, ":" and two-digit seconds (65 gives "1:05").
    static QString formattedTime(const unsigned int& seconds);

    int id = -1;
    QString uri; // relative to the MPD music directory
    unsigned duration = 0;
    QString album;  // every Album value, concatenated
    QString artist; // every Artist value, concatenated
    QString title;  // every Title value, concatenated
    int track = 0;  // sum of the Track values that are plain integers
    unsigned pos = 0;
    QString date;
    QString fileName; // last component of the uri
};

Q_DECLARE_METATYPE(Song)
Q_DECLARE_METATYPE(QList<Song*>*)
