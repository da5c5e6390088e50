/*
 * Turns libmpdclient's strings and songs into the engine's records. Audio text is tried as DSD
 * first and read as PCM otherwise; track values pass a strict integer parser before they are
 * summed; and slash counts decide where an entry lies in a listing. The functions share no state,
 * so they can be called in any order.
 */
#include "engine/mpdparse.h"

#include "engine/song.h"

#include <cstring>
#include <limits>

namespace {
const char kDsdPrefix[] = "dsd";
const uint64_t kDsdBaseRate = 44100;
const uint64_t kDsdRateDivisor = 8;
const size_t kAudioTextLength = sizeof(MPDAudioFormat::buffer) - 1;

// Reads the leading decimal digits of `p` (none gives 0), saturating at the
// 32-bit maximum, and leaves `p` after them.
uint32_t readDecimal(const char*& p, bool* any = nullptr)
{
    uint64_t value = 0;
    const char* start = p;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + uint64_t(*p - '0');
        // Capping inside the loop keeps the next step, at most 4294967295 x 10 + 9, far below the
        // 64-bit limit, however long the run of digits is.
        if (value > std::numeric_limits<uint32_t>::max())
            value = std::numeric_limits<uint32_t>::max();
    }
    if (any)
        *any = p != start;
    return uint32_t(value);
}

void copyAudioText(MPDAudioFormat& format, const char* value)
{
    std::memset(format.buffer, 0, sizeof(format.buffer));
    std::strncpy(format.buffer, value, kAudioTextLength);
    format.buffer[kAudioTextLength] = '\0';
}

// "dsdN:C"; false when the value has another form.
bool parseDsdFormat(const char* value, MPDAudioFormat& format)
{
    if (std::strncmp(value, kDsdPrefix, sizeof(kDsdPrefix) - 1) != 0)
        return false;
    const char* p = value + sizeof(kDsdPrefix) - 1;
    bool digits = false;
    const uint64_t multiple = readDecimal(p, &digits);
    if (!digits || multiple == 0 || *p != ':')
        return false;
    ++p;
    const uint32_t channels = readDecimal(p, &digits);
    // "dsd64:2" gives 64 x 44100 / 8 = 352800. The product comes first because 44100 / 8 is not a
    // whole number, and 64 bits hold it for the largest multiple.
    const uint64_t rate = multiple * kDsdBaseRate / kDsdRateDivisor;
    if (!digits || rate > std::numeric_limits<uint32_t>::max())
        return false;
    // Nothing is stored before all checks have passed, so after a false return the PCM reader
    // starts from zeroed numbers.
    format.sample_rate = uint32_t(rate);
    format.bits = 0;
    format.channels = uint8_t(channels);
    return true;
}

// "rate:bits:channels", each part read as far as it is a number.
void parsePcmFormat(const char* value, MPDAudioFormat& format)
{
    const char* p = value;
    format.sample_rate = readDecimal(p);
    if (*p != ':')
        return;
    ++p;
    format.bits = uint8_t(readDecimal(p));
    if (*p != ':')
        return;
    ++p;
    format.channels = uint8_t(readDecimal(p));
}

int countSlashes(const char* path)
{
    int count = 0;
    for (; *path; ++path)
        count += *path == '/';
    return count;
}
} // namespace

MPDAudioFormat parseAudioFormat(const char* value)
{
    MPDAudioFormat format;
    if (!value)
        return format;
    copyAudioText(format, value);
    if (!parseDsdFormat(value, format))
        parsePcmFormat(value, format);
    return format;
}

bool hasAudioFormat(const MPDAudioFormat& format)
{
    return format.sample_rate != 0 || format.bits != 0 || format.channels != 0;
}

MPDAudioFormat statusAudioFormat(const char* value)
{
    // Text without a leading number leaves the numbers 0 but is still copied to the buffer;
    // returning a new block drops that text as well.
    const MPDAudioFormat format = parseAudioFormat(value);
    return hasAudioFormat(format) ? format : MPDAudioFormat();
}

bool parsePlainInt(const char* text, int* value)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Refuses an empty text and a lone sign. On each failure *value stays as the caller set it.
    if (*p == '\0')
        return false;
    long long number = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        number = number * 10 + (*p - '0');
        // The limit applies to the digits before the sign, so the negation below cannot overflow;
        // -2147483648 is therefore refused too.
        if (number > std::numeric_limits<int>::max())
            return false;
    }
    *value = int(negative ? -number : number);
    return true;
}

QString joinedTagValues(const mpd_song* song, mpd_tag_type tag)
{
    QString text;
    const char* value;
    // libmpdclient returns null for an index past the last value, which ends the loop; a song
    // without the tag gives an empty text.
    for (unsigned i = 0; (value = mpd_song_get_tag(song, tag, i)) != nullptr; ++i)
        text += QString::fromUtf8(value);
    return text;
}

QString firstTagValue(const mpd_song* song, mpd_tag_type tag)
{
    return QString::fromUtf8(mpd_song_get_tag(song, tag, 0));
}

int sumTrackNumbers(const mpd_song* song)
{
    long long sum = 0;
    const char* value;
    for (unsigned i = 0; (value = mpd_song_get_tag(song, MPD_TAG_TRACK, i)) != nullptr; ++i) {
        int number = 0;
        // Values "1" and "2" add up to 3, while "3/12" is skipped because of its slash.
        if (parsePlainInt(value, &number))
            sum += number;
    }
    // The sum is kept in 64 bits and clamped here, so many large values cannot wrap around.
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(sum);
}

QString lastPathPart(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return QString::fromUtf8(slash ? slash + 1 : path);
}

QString firstPathPart(const char* path)
{
    const char* slash = std::strchr(path, '/');
    // "a/b" gives "a"; a leading slash gives an empty text.
    return slash ? QString::fromUtf8(path, int(slash - path)) : QString::fromUtf8(path);
}

int listingDepth(const QString& path)
{
    // The root needs its own case, since counting its slash would give 2. "a/b" gives 2 and an
    // empty path gives 1.
    if (path == QLatin1String("/"))
        return 0;
    return path.count(QLatin1Char('/')) + 1;
}

bool countsInListing(const char* entryPath, int depth)
{
    // An entry lies one part deeper than its listing: "a/b/c" has 3 parts and belongs to depth 2,
    // while "a" belongs to the root's depth 0.
    return countSlashes(entryPath) + 1 == depth + 1;
}

Song* queueSongFromEntity(const mpd_song* song)
{
    auto* row = new Song;
    row->id = int(mpd_song_get_id(song));
    row->pos = mpd_song_get_pos(song);
    row->duration = mpd_song_get_duration(song);
    row->artist = joinedTagValues(song, MPD_TAG_ARTIST);
    row->album = joinedTagValues(song, MPD_TAG_ALBUM);
    row->title = joinedTagValues(song, MPD_TAG_TITLE);
    row->date = joinedTagValues(song, MPD_TAG_DATE);
    row->track = sumTrackNumbers(song);
    row->fileName = lastPathPart(mpd_song_get_uri(song));
    return row;
}

// Fields other than these four keep their earlier values when a record is reused.
void fillCurrentSong(Song& target, const mpd_song* song)
{
    target.artist = joinedTagValues(song, MPD_TAG_ARTIST);
    target.album = joinedTagValues(song, MPD_TAG_ALBUM);
    target.title = joinedTagValues(song, MPD_TAG_TITLE);
    target.uri = QString::fromUtf8(mpd_song_get_uri(song));
}
