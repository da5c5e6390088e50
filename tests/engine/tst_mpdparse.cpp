/*
 * Checks the helpers that turn MPD replies into the engine's own data: the audio format block,
 * joined tags and track sums, queue rows, the current song, and path or listing arithmetic. Songs
 * are built in memory with libmpdclient's own parser calls, so no MPD server is contacted. Most
 * checks are table driven: a slot ending in _data fills rows, and the slot of the same name
 * without that ending runs once per row. No state is shared between the cases.
 */
#include "engine/mpdparse.h"
#include "engine/song.h"

#include <QTest>
#include <memory>

namespace {
// mpd_song is an opaque C type that only mpd_song_free may release, so unique_ptr can't use its
// default delete. unique_ptr skips the deleter for a null pointer.
struct SongDeleter
{
    void operator()(mpd_song* song) const { mpd_song_free(song); }
};
using SongPtr = std::unique_ptr<mpd_song, SongDeleter>;

// A song as the library builds it from a reply: "file" first, then the
// other name/value pairs in order.
SongPtr makeSong(const char* uri, const QList<QPair<QByteArray, QByteArray>>& pairs)
{
    // mpd_song_begin accepts only a pair named "file". The pair merely points at the caller's
    // text, and the library makes its own copy, so the song may outlive both uri and pairs.
    const mpd_pair file = {"file", uri};
    SongPtr song(mpd_song_begin(&file));
    // Order matters for repeated names: the library keeps several values of one tag in the order
    // they are fed, and the joined text is expected in that order.
    for (const auto& p : pairs) {
        const mpd_pair pair = {p.first.constData(), p.second.constData()};
        mpd_song_feed(song.get(), &pair);
    }
    return song;
}
} // namespace

class TestMpdParse : public QObject
{
    Q_OBJECT
private slots:
    void statusAudioFormat_data();
    void statusAudioFormat();
    void absentAudioLineLeavesBlockZero();
    void tagsAndTrackNumbers_data();
    void tagsAndTrackNumbers();
    void queueRowCarriesEverythingButUri();
    void currentSongCarriesUriAndTags();
    void listingDepthAndCounting_data();
    void listingDepthAndCounting();
    void pathParts_data();
    void pathParts();
};

void TestMpdParse::statusAudioFormat_data()
{
    // The expected columns mirror the fields of MPDAudioFormat. Rows with rate 0 also expect an
    // empty text: without a usable rate nothing of the line is kept.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<uint>("rate");
    QTest::addColumn<uint>("bits");
    QTest::addColumn<uint>("channels");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("cd") << QByteArray("44100:16:2") << 44100u << 16u << 2u << QByteArray("44100:16:2");
    QTest::newRow("hi-res") << QByteArray("96000:24:2") << 96000u << 24u << 2u << QByteArray("96000:24:2");
    // A DSD rate is expected in bytes per second and channel: 64 * 44100 / 8 = 352800. The next
    // rows follow the same sum, 128 giving 705600 and 512 giving 2822400. Bits stay 0 for DSD.
    QTest::newRow("dsd64") << QByteArray("dsd64:2") << 352800u << 0u << 2u << QByteArray("dsd64:2");
    QTest::newRow("dsd128") << QByteArray("dsd128:2") << 705600u << 0u << 2u << QByteArray("dsd128:2");
    QTest::newRow("dsd512 six channels")
        << QByteArray("dsd512:6") << 2822400u << 0u << 6u << QByteArray("dsd512:6");
    // The bits part is no number, so bits and the channels after it both read 0, although a "2"
    // follows. The rate and the full text are still kept.
    QTest::newRow("float bits") << QByteArray("44100:f:2") << 44100u << 0u << 0u << QByteArray("44100:f:2");
    QTest::newRow("old dsd word") << QByteArray("2822400:dsd:2") << 2822400u << 0u << 0u
                                  << QByteArray("2822400:dsd:2");
    QTest::newRow("rate only") << QByteArray("48000") << 48000u << 0u << 0u << QByteArray("48000");
    // Channels keep only their low eight bits: 258 - 256 = 2. The text still shows 258 unchanged.
    QTest::newRow("channels low byte")
        << QByteArray("48000:16:258") << 48000u << 16u << 2u << QByteArray("48000:16:258");
    // No number stands where the rate belongs, so the readable 24 and 2 are dropped as well and
    // the block stays empty.
    QTest::newRow("mask") << QByteArray("*:24:2") << 0u << 0u << 0u << QByteArray();
    QTest::newRow("empty") << QByteArray("") << 0u << 0u << 0u << QByteArray();
    QTest::newRow("all zero") << QByteArray("0:0:0") << 0u << 0u << 0u << QByteArray();
    QTest::newRow("words") << QByteArray("unknown") << 0u << 0u << 0u << QByteArray();
    QTest::newRow("dsd without rate") << QByteArray("dsd:2") << 0u << 0u << 0u << QByteArray();
    // The short DSD form needs both its number and its channels; missing either one gives an empty
    // block, unlike a plain "48000", which keeps its rate.
    QTest::newRow("dsd without channels") << QByteArray("dsd64") << 0u << 0u << 0u << QByteArray();
    QTest::newRow("dsd zero") << QByteArray("dsd0:2") << 0u << 0u << 0u << QByteArray();
    // 99999999999 is above 4294967295, the largest 32-bit value, and has to be refused rather than
    // wrapped into some smaller rate.
    QTest::newRow("dsd huge") << QByteArray("dsd99999999999:2") << 0u << 0u << 0u << QByteArray();
    // "192000:32:2" takes 11 characters and " and a long " another 12, which makes 23. The tail
    // spoils neither the channels nor the other numbers.
    QTest::newRow("long text cut to 23") << QByteArray("192000:32:2 and a long tail") << 192000u << 32u << 2u
                                         << QByteArray("192000:32:2 and a long ");
}

void TestMpdParse::statusAudioFormat()
{
    QFETCH(QByteArray, value);
    QFETCH(uint, rate);
    QFETCH(uint, bits);
    QFETCH(uint, channels);
    QFETCH(QByteArray, text);

    // The leading :: is needed: inside the class the plain name would find this test slot instead
    // of the function under test.
    const MPDAudioFormat format = ::statusAudioFormat(value.constData());
    QCOMPARE(uint(format.sample_rate), rate);
    QCOMPARE(uint(format.bits), bits);
    QCOMPARE(uint(format.channels), channels);
    QCOMPARE(QByteArray(format.buffer), text);
    // The longest text fills bytes 0 to 22, so byte 23 has to stay the terminator, also in the row
    // whose text is cut.
    QCOMPARE(format.buffer[23], '\0');
    QCOMPARE(format.reserved0, uint16_t(0));
    QCOMPARE(format.reserved1, uint32_t(0));
    // The text is NUL-padded to the end of the buffer.
    for (size_t i = size_t(text.size()); i < sizeof(format.buffer); ++i)
        QCOMPARE(format.buffer[i], '\0');
}

void TestMpdParse::absentAudioLineLeavesBlockZero()
{
    // A null pointer stands for a status reply with no audio line at all, which is a different
    // input from the empty string in the table.
    const MPDAudioFormat format = ::statusAudioFormat(nullptr);
    QVERIFY(!hasAudioFormat(format));
    // The explicit size makes the comparison cover every byte; without it QByteArray would stop at
    // the first NUL and miss leftovers behind it.
    QCOMPARE(QByteArray(format.buffer, sizeof(format.buffer)), QByteArray(sizeof(format.buffer), '\0'));
}

void TestMpdParse::tagsAndTrackNumbers_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QList<QByteArray>>("values");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<int>("track");

    using L = QList<QByteArray>;
    // Values of a repeated tag are joined with no separator. The track sum is 0 here because the
    // song has no Track tag.
    QTest::newRow("two artists") << QByteArray("Artist") << L{"A", "B"} << "AB" << 0;
    QTest::newRow("no value") << QByteArray("Artist") << L{} << "" << 0;
    QTest::newRow("utf-8") << QByteArray("Artist") << L{"古琴演奏家"} << QString::fromUtf8("古琴演奏家") << 0;
    // The same values are read in two ways: as text they join to "34", as numbers they add up to 3
    // + 4 = 7.
    QTest::newRow("tracks add up") << QByteArray("Track") << L{"3", "4"} << "34" << 7;
    // A value counts only if all of it is a number, so "3/12" adds 0, not 3. In the next row only
    // "5" counts, and the sum is 5.
    QTest::newRow("track with total") << QByteArray("Track") << L{"3/12"} << "3/12" << 0;
    QTest::newRow("mixed tracks") << QByteArray("Track") << L{"3/12", "5"} << "3/125" << 5;
    QTest::newRow("signed track") << QByteArray("Track") << L{"-2", "+4"} << "-2+4" << 2;
    // The leading space keeps " 3" from counting as a number, yet the joined text keeps it. The
    // empty value adds nothing to either result.
    QTest::newRow("blank track") << QByteArray("Track") << L{" 3", ""} << " 3" << 0;
    // 99999999999 doesn't fit an int and adds 0, so only the 1 is left in the sum.
    QTest::newRow("too big track") << QByteArray("Track") << L{"99999999999", "1"} << "999999999991" << 1;
}

void TestMpdParse::tagsAndTrackNumbers()
{
    QFETCH(QByteArray, name);
    QFETCH(QList<QByteArray>, values);
    QFETCH(QString, joined);
    QFETCH(int, track);

    QList<QPair<QByteArray, QByteArray>> pairs;
    for (const QByteArray& value : values)
        pairs.append({name, value});
    const SongPtr song = makeSong("a/b.flac", pairs);
    const mpd_tag_type tag = mpd_tag_name_parse(name.constData());
    QCOMPARE(joinedTagValues(song.get(), tag), joined);
    // The sum reads the Track tag whatever tag the row is about, which is why the Artist rows
    // expect 0.
    QCOMPARE(sumTrackNumbers(song.get()), track);
    // With several values the first one alone is expected, not the joined text; with none, an
    // empty string.
    QCOMPARE(firstTagValue(song.get(), tag),
             values.isEmpty() ? QString() : QString::fromUtf8(values.first()));
}

void TestMpdParse::queueRowCarriesEverythingButUri()
{
    // Artist and Track are given twice so that the row has to show the joined "AB" and the sum 3 +
    // 4 = 7, while "65.300" ends as 65 whole seconds.
    const SongPtr song = makeSong("Music/HDD1/Album/02 - Two.flac", {{"Artist", "A"},
                                                                     {"Artist", "B"},
                                                                     {"Album", "Al"},
                                                                     {"Title", "T"},
                                                                     {"Date", "2024"},
                                                                     {"Track", "3"},
                                                                     {"Track", "4"},
                                                                     {"duration", "65.300"},
                                                                     {"Pos", "7"},
                                                                     {"Id", "42"}});
    // The caller owns the returned row. The check for no parent below makes sure that no QObject
    // tree owns it too.
    std::unique_ptr<Song> row(queueSongFromEntity(song.get()));
    QCOMPARE(row->id, 42);
    QCOMPARE(row->pos, 7u);
    QCOMPARE(row->duration, 65u);
    QCOMPARE(row->artist, QStringLiteral("AB"));
    QCOMPARE(row->album, QStringLiteral("Al"));
    QCOMPARE(row->title, QStringLiteral("T"));
    QCOMPARE(row->date, QStringLiteral("2024"));
    QCOMPARE(row->track, 7);
    QCOMPARE(row->fileName, QStringLiteral("02 - Two.flac"));
    QVERIFY(row->uri.isEmpty());
    QVERIFY(!row->parent());
}

void TestMpdParse::currentSongCarriesUriAndTags()
{
    const SongPtr song =
        makeSong("Music/HDD1/中文专辑/01.flac",
                 {{"Artist", "X"}, {"Title", "高山流水"}, {"Album", "Y"}, {"Pos", "3"}, {"Id", "9"}});
    Song current;
    fillCurrentSong(current, song.get());
    QCOMPARE(current.uri, QString::fromUtf8("Music/HDD1/中文专辑/01.flac"));
    QCOMPARE(current.title, QString::fromUtf8("高山流水"));
    QCOMPARE(current.artist, QStringLiteral("X"));
    QCOMPARE(current.album, QStringLiteral("Y"));
    // The reply carried Id 9 and Pos 3, but neither may reach the current song: id reads -1 and
    // pos 0 afterwards. fileName stays empty too, while uri is filled, the reverse of a queue row.
    QCOMPARE(current.id, -1);
    QCOMPARE(current.pos, 0u);
    QVERIFY(current.fileName.isEmpty());
}

void TestMpdParse::listingDepthAndCounting_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("counts");

    // Depth is the number of parts in the listing's path, with "/" as 0. An entry counts when it
    // has as many slashes as that depth: "Music" has none and counts, "Music/HDD1" has one and
    // doesn't.
    QTest::newRow("root, top folder") << "/" << 0 << QByteArray("Music") << true;
    QTest::newRow("root, deeper") << "/" << 0 << QByteArray("Music/HDD1") << false;
    QTest::newRow("child") << "Music/HDD1" << 2 << QByteArray("Music/HDD1/Jazz") << true;
    QTest::newRow("grandchild") << "Music/HDD1" << 2 << QByteArray("Music/HDD1/Jazz/a.flac") << false;
    // The slash at the end adds an empty third part, so depth is 3, while the entry has two
    // slashes and no longer counts.
    QTest::newRow("trailing slash") << "Music/HDD1/" << 3 << QByteArray("Music/HDD1/Jazz") << false;
    QTest::newRow("leading slash counts an empty part") << "/Music" << 2 << QByteArray("Music/HDD1") << false;
    QTest::newRow("chinese") << QString::fromUtf8("中文") << 1 << QByteArray("中文/一.flac") << true;
}

void TestMpdParse::listingDepthAndCounting()
{
    QFETCH(QString, listing);
    QFETCH(int, depth);
    QFETCH(QByteArray, entry);
    QFETCH(bool, counts);

    QCOMPARE(listingDepth(listing), depth);
    QCOMPARE(countsInListing(entry.constData(), depth), counts);
}

void TestMpdParse::pathParts_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("one part") << QByteArray("Music") << "Music"
                              << "Music";
    // Quotes and apostrophes come through as they are, with no escaping added or removed.
    QTest::newRow("three parts") << QByteArray("Music/HDD1/It's \"x\"") << "Music"
                                 << "It's \"x\"";
    // What follows the last slash is nothing, so the last part is empty rather than "b".
    QTest::newRow("trailing slash") << QByteArray("a/b/") << "a"
                                    << "";
    QTest::newRow("chinese") << QByteArray("Music/中文专辑") << "Music" << QString::fromUtf8("中文专辑");
}

void TestMpdParse::pathParts()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, first);
    QFETCH(QString, last);

    QCOMPARE(firstPathPart(path.constData()), first);
    QCOMPARE(lastPathPart(path.constData()), last);
}

QTEST_GUILESS_MAIN(TestMpdParse)
#include "tst_mpdparse.moc"
