/*
 * Checks that a Song survives being copied, assigned and sent between threads with all its listed
 * fields, and how seconds are shown as minutes and seconds. One sample song is the source for the
 * copy and thread checks, and one helper compares the results field by field. The engine's types
 * are registered once before the first case, since a queued signal can carry a Song only when Qt
 * knows the type.
 */
#include "engine/enginetypes.h"
#include "engine/song.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {
// Emits a song from its own thread, as the MPD worker does.
class SongSender : public QObject
{
    Q_OBJECT
signals:
    void sigCurrentSongInfo(Song song);
};

class SongReceiver : public QObject
{
    Q_OBJECT
public:
    Song last;
    QThread* thread = nullptr;
public slots:
    // Runs in the receiver's thread once that thread handles its events. Noting the thread lets
    // the test tell a queued delivery from a direct call in the sender's thread.
    void slotCurrentSong(Song song)
    {
        last = song;
        thread = QThread::currentThread();
    }
};

// The numbers all differ (12, 321, 7, 4), so two swapped fields can't pass unseen. A field added
// to Song has to be set here and compared below to be covered.
Song sampleSong()
{
    Song song;
    song.id = 12;
    song.uri = QString::fromUtf8("Music/HDD1/中文专辑/01 - 高山流水.flac");
    song.duration = 321;
    song.album = QStringLiteral("Album");
    song.artist = QStringLiteral("A B");
    song.title = QStringLiteral("Don't \"Stop\"");
    song.track = 7;
    song.pos = 4;
    song.date = QStringLiteral("2024");
    song.fileName = QString::fromUtf8("01 - 高山流水.flac");
    return song;
}

void compareSongs(const Song& actual, const Song& expected)
{
    QCOMPARE(actual.id, expected.id);
    QCOMPARE(actual.uri, expected.uri);
    QCOMPARE(actual.duration, expected.duration);
    QCOMPARE(actual.album, expected.album);
    QCOMPARE(actual.artist, expected.artist);
    QCOMPARE(actual.title, expected.title);
    QCOMPARE(actual.track, expected.track);
    QCOMPARE(actual.pos, expected.pos);
    QCOMPARE(actual.date, expected.date);
    QCOMPARE(actual.fileName, expected.fileName);
}
} // namespace

class TestSong : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void formattedTime_data();
    void formattedTime();
    void copiesAreParentlessAndComplete();
    void queuedSignalCarriesEveryField();
};

void TestSong::initTestCase()
{
    registerEngineTypes();
}

void TestSong::formattedTime_data()
{
    QTest::addColumn<uint>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0u << "0:00";
    QTest::newRow("59") << 59u << "0:59";
    QTest::newRow("65") << 65u << "1:05";
    QTest::newRow("599") << 599u << "9:59";
    // There is no hours part: 3600 / 60 gives 60 minutes.
    QTest::newRow("an hour stays minutes") << 3600u << "60:00";
    // Minutes are shown with six significant digits. 59999999 is 999999 * 60 + 59 and still fits;
    // one second more makes 1000000 minutes and switches to "1e+06". The largest value is 71582788
    // minutes and 15 seconds, rounded to 7.15828e+07.
    QTest::newRow("six digits") << 59999999u << "999999:59";
    QTest::newRow("exponent form") << 60000000u << "1e+06:00";
    QTest::newRow("largest") << 4294967295u << "7.15828e+07:15";
}

void TestSong::formattedTime()
{
    QFETCH(uint, seconds);
    QFETCH(QString, text);
    QCOMPARE(Song::formattedTime(seconds), text);
}

void TestSong::copiesAreParentlessAndComplete()
{
    // Deletes the heap-allocated original at the end of the case, being its parent.
    QObject owner;
    auto* original = new Song(sampleSong());
    original->setParent(&owner);

    const Song copy(*original);
    compareSongs(copy, *original);
    // QObject itself can't be copied, so Song copies just its data, and the copy starts without a
    // parent.
    QVERIFY(!copy.parent());

    Song assigned;
    assigned.setParent(&owner);
    assigned = *original;
    compareSongs(assigned, *original);
    QCOMPARE(assigned.parent(), &owner); // assignment leaves the object itself alone
    assigned.setParent(nullptr);
}

void TestSong::queuedSignalCarriesEveryField()
{
    QThread thread;
    SongSender sender;
    sender.moveToThread(&thread);
    SongReceiver receiver;
    QVERIFY(connect(&sender, SIGNAL(sigCurrentSongInfo(Song)), &receiver, SLOT(slotCurrentSong(Song))));
    thread.start();

    const Song expected = sampleSong();
    // The lambda runs in the sender's thread and holds its own copy of the song. As the receiver
    // lives in the test's thread, the automatic connection queues the signal.
    QMetaObject::invokeMethod(&sender, [&sender, expected] { emit sender.sigCurrentSongInfo(expected); });
    // The wait also runs the event loop, without which the queued slot would not be called.
    QTRY_COMPARE(receiver.thread, QThread::currentThread());
    compareSongs(receiver.last, expected);

    // The thread has to end before the locals are destroyed: a QThread must not be destroyed while
    // running.
    thread.quit();
    QVERIFY(thread.wait(5000));
}

QTEST_GUILESS_MAIN(TestSong)
#include "tst_song.moc"
