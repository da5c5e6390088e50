/*
 * Checks three helpers that turn player state into text for the now-playing page: the audio format
 * line, the volume and the path of a folder's picture. Each has a table of inputs with the exact
 * string expected, and the rows together spell out its rules. Only plain values go in and out, so
 * no window or event loop is needed.
 */
#include "engine/mpdstatus.h"
#include "screens/nowplayingformat.h"

#include <QTest>
#include <cstring>

namespace {
MPDStatus statusWith(const char* audio, unsigned sampleRate, unsigned kbitRate)
{
    MPDStatus status;
    // Copies at most one byte less than the buffer holds, so a long text never overwrites the last
    // byte.
    std::strncpy(status.audio_format.buffer, audio, sizeof status.audio_format.buffer - 1);
    // The rate is set apart from the text, since the expected line takes its frequency from this
    // number.
    status.audio_format.sample_rate = sampleRate;
    status.kbit_rate = kbitRate;
    return status;
}
} // namespace

class TestNowPlayingFormat : public QObject
{
    Q_OBJECT
private slots:
    void audioFormatLine_data();
    void audioFormatLine();
    void volumeText_data();
    void volumeText();
    void folderPicturePath_data();
    void folderPicturePath();
};

void TestNowPlayingFormat::audioFormatLine_data()
{
    QTest::addColumn<QString>("audio");
    QTest::addColumn<uint>("sampleRate");
    QTest::addColumn<uint>("kbitRate");
    QTest::addColumn<QString>("line");

    // PCM rates are divided by 1000 and lose trailing zeros: 44100 gives 44.1 and 96000 gives 96.
    QTest::newRow("cd") << "44100:16:2" << 44100u << 1411u << "PCM  |  1411 kbps  |  44.1 KHz";
    QTest::newRow("hi-res 96k") << "96000:24:2" << 96000u << 4608u << "PCM  |  4608 kbps  |  96 KHz";
    QTest::newRow("88.2k") << "88200:24:2" << 88200u << 4234u << "PCM  |  4234 kbps  |  88.2 KHz";
    QTest::newRow("float samples") << "48000:f:2" << 48000u << 900u << "PCM  |  900 kbps  |  48 KHz";
    // For DSD the rate is counted in bytes, so it is multiplied by 8: 352800 * 8 = 2822400, shown
    // as 2.8224 MHz. Two parts are enough here.
    QTest::newRow("dsd64") << "dsd64:2" << 352800u << 5645u << "DSD  |  5645 kbps  |  2.8224 MHz";
    QTest::newRow("dsd128, three parts")
        << "dsd128:1:2" << 705600u << 11290u << "DSD  |  11290 kbps  |  5.6448 MHz";
    QTest::newRow("DSD upper case is PCM")
        << "DSD64:1:2" << 352800u << 5645u << "PCM  |  5645 kbps  |  352.8 KHz";
    // Without the "dsd" prefix exactly three parts are needed; two or four give an empty line.
    QTest::newRow("two parts") << "44100:16" << 44100u << 1411u << "";
    QTest::newRow("four parts") << "44100:16:2:x" << 44100u << 1411u << "";
    QTest::newRow("no format") << "" << 0u << 0u << "";
    QTest::newRow("stream, no rate") << "0:0:0" << 0u << 128u << "PCM  |  128 kbps  |  0 KHz";
}

void TestNowPlayingFormat::audioFormatLine()
{
    QFETCH(QString, audio);
    QFETCH(uint, sampleRate);
    QFETCH(uint, kbitRate);
    QFETCH(QString, line);
    // The temporary Latin-1 bytes live until the whole expression ends, and statusWith() has
    // copied them by then.
    QCOMPARE(nowplaying::audioFormatLine(statusWith(audio.toLatin1().constData(), sampleRate, kbitRate)),
             line);
}

void TestNowPlayingFormat::volumeText_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("hardware");
    QTest::addColumn<int>("software");
    QTest::addColumn<QString>("text");

    // For "mp" the hardware value counts half decibels below 192: 90 gives (90 - 192) / 2 = -51.
    // The value 0 is shown as dashes, not as -96dB.
    QTest::newRow("mp 0 dB") << "mp" << 192 << 50 << "0dB";
    QTest::newRow("mp half step") << "mp" << 191 << 50 << "-0.5dB";
    QTest::newRow("mp -51 dB") << "mp" << 90 << 50 << "-51dB";
    QTest::newRow("mp lowest") << "mp" << 1 << 50 << "-95.5dB";
    QTest::newRow("mp muted") << "mp" << 0 << 50 << "----";
    // Any output other than "mp" shows the software volume as it is and ignores the hardware
    // value.
    QTest::newRow("spdif") << "spdif" << 192 << 37 << "37";
    QTest::newRow("usb at 0") << "usbxxx" << 0 << 0 << "0";
    QTest::newRow("no output") << "" << 192 << 80 << "80";
}

void TestNowPlayingFormat::volumeText()
{
    QFETCH(QString, output);
    QFETCH(int, hardware);
    QFETCH(int, software);
    QFETCH(QString, text);
    QCOMPARE(nowplaying::volumeText(output, hardware, software), text);
}

void TestNowPlayingFormat::folderPicturePath_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("path");

    QTest::newRow("album folder") << "Music/HDD1/Album/01.flac"
                                  << "/opt/media/Music/HDD1/Album/Folder.jpg";
    // An .iso in the path is a file, not a folder, so it is dropped along with the track name and
    // the picture is looked for beside the image.
    QTest::newRow("inside an image") << "Music/HDD1/Album.iso/01.dsf"
                                     << "/opt/media/Music/HDD1/Folder.jpg";
    QTest::newRow("image, upper case") << "Music/HDD1/Album.ISO/01.dsf"
                                       << "/opt/media/Music/HDD1/Folder.jpg";
    // With no folder part left, the picture lies right under the root, joined by a single slash.
    QTest::newRow("no song") << ""
                             << "/opt/media/Folder.jpg";
    QTest::newRow("no folder") << "01.flac"
                               << "/opt/media/Folder.jpg";
    QTest::newRow("empty parts kept") << "Music//A/01.flac"
                                      << "/opt/media/Music//A/Folder.jpg";
}

void TestNowPlayingFormat::folderPicturePath()
{
    QFETCH(QString, uri);
    QFETCH(QString, path);
    QCOMPARE(nowplaying::folderPicturePath(QStringLiteral("/opt/media"), uri, QStringLiteral("Folder.jpg")),
             path);
}

QTEST_GUILESS_MAIN(TestNowPlayingFormat)
#include "tst_nowplayingformat.moc"
