#pragma once

// Pure conversions from what MPD sends to the engine's records: no I/O, no
// connection, so that data-driven tests cover them.

#include "engine/mpdstatus.h"

#include <QString>
#include <mpd/client.h>

class Song;

// Reads a status reply's `audio` value: the first 23 characters as text,
// "rate:bits:channels" as numbers (bits 0 when not a number, as for "f"),
// and MPD's DSD form "dsdN:C" as rate N x 44100 / 8, bits 0, channels C.
MPDAudioFormat parseAudioFormat(const char* value);

// True when MPD reports a format: sample rate, bits or channels not 0.
bool hasAudioFormat(const MPDAudioFormat& format);

// The block a status record keeps for an `audio` value (null: no such
// line): the parsed block with its text, or all zero when no format is known.
MPDAudioFormat statusAudioFormat(const char* value);

// A plain decimal integer with an optional sign and nothing else.
bool parsePlainInt(const char* text, int* value);

// Every value of one tag of a song, concatenated without separator.
QString joinedTagValues(const mpd_song* song, mpd_tag_type tag);

// The first value of one tag; empty when the song has none.
QString firstTagValue(const mpd_song* song, mpd_tag_type tag);

// The sum of the Track values that are plain integers.
int sumTrackNumbers(const mpd_song* song);

// The text after the last "/" (the whole text when there is none).
QString lastPathPart(const char* path);

// The text before the first "/" (the whole text when there is none).
QString firstPathPart(const char* path);

// Depth of a listing path: 0 for "/", else the number of parts it splits
// into at "/", empty parts included.
int listingDepth(const QString& path);

// Whether an entry path lies directly in a listing of the given depth.
bool countsInListing(const char* entryPath, int depth);

// A queue row: every field but the uri. The caller owns the new song.
Song* queueSongFromEntity(const mpd_song* song);

// The current song: uri, album, artist and title.
void fillCurrentSong(Song& target, const mpd_song* song);
