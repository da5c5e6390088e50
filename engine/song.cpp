/*
 * Copies song records field by field and formats their playing time. QObject cannot be copied, so
 * both copy operations list the fields by hand, and a new field must be added to each.
 */
#include "engine/song.h"

namespace {
const int kSecondsPerMinute = 60;
// The minutes are shown as a number with up to six significant digits.
const int kMinuteDigits = 6;
} // namespace

Song::Song() = default;

Song::Song(const Song& other)
    : QObject(), id(other.id), uri(other.uri), duration(other.duration), album(other.album),
      artist(other.artist), title(other.title), track(other.track), pos(other.pos), date(other.date),
      fileName(other.fileName)
{
}

Song& Song::operator=(const Song& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    uri = other.uri;
    duration = other.duration;
    album = other.album;
    artist = other.artist;
    title = other.title;
    track = other.track;
    pos = other.pos;
    date = other.date;
    fileName = other.fileName;
    return *this;
}

Song::~Song() = default;

QString Song::formattedTime(const unsigned int& seconds)
{
    // The division is between integers, so the minutes are whole before they become a double: 125
    // seconds give 2, and the text "2:05".
    const double minutes = seconds / kSecondsPerMinute;
    return QStringLiteral("%1:%2")
        .arg(QString::number(minutes, 'g', kMinuteDigits))
        .arg(seconds % kSecondsPerMinute, 2, 10, QLatin1Char('0'));
}
