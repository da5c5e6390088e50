/*
 * Checks the play-queue table model as a view would use it: cells are read through index().data()
 * for a role, and headers, flags and row lookups are asked for directly. Each test builds its own
 * PlaylistTableModel and fills it with updatePlaylist(), which takes over a heap-allocated list of
 * Song records, so no state passes from one test to the next. A second group of tests marks a
 * playing song by id and watches which cells are announced as changed. The rest follow the model's
 * signals and the lifetime of its records over several updates.
 */
#include "engine/song.h"
#include "queuefixture.h"
#include "screens/playlisttablemodel.h"

#include <QBrush>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace queuefixture;

namespace {
// An id that no record in the queue carries, so passing it to updateCurrentSong() leaves all rows
// unmarked.
const int kNoSong = -1;

// Gives one string per row from top to bottom, as the default display role returns it. With no
// rows the list is empty, so a caller must check the count before it asks for first() or last().
QStringList column(const PlaylistTableModel& model, int col)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, col).data().toString();
    return texts;
}

// The picture a background brush carries, or a null image.
QImage brushImage(const QVariant& value)
{
    // A cell without a background returns an invalid variant. The null image given for it has size
    // 0 by 0, so a size comparison in the caller fails cleanly.
    if (!value.canConvert<QBrush>())
        return QImage();
    return value.value<QBrush>().texture().toImage();
}

// Builds the expected picture with the scaling settings spelled out, because the result is
// compared pixel by pixel. Smooth scaling or a kept aspect ratio would give other pixels or
// another size. The file path is relative, so it depends on the directory the test is started in.
QImage scaledPicture(const char* file, int width)
{
    return QPixmap(QString::fromLatin1(file))
        .scaled(width, 115, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .toImage();
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it fills the table first, and the slot of the same name without the ending then
// runs once per row.
class TestPlaylistTableModel : public QObject
{
    Q_OBJECT
private slots:
    void getposPads_data();
    void getposPads();
    void numberColumn_data();
    void numberColumn();
    void displayColumns();
    void titleFallsBackToFileNameOnly();
    void roles_data();
    void roles();
    void rowPictures_data();
    void rowPictures();
    void invalidIndexes();
    void headerTexts();
    void infoText_data();
    void infoText();
    void lookups();
    void updateSignalsInOrder_data();
    void updateSignalsInOrder();
    void updateTakesOwnership();
    void updateKeepsRecordsSentAgain();
    void destructorFreesRecords();
    void currentSongAnnouncements_data();
    void currentSongAnnouncements();
    void currentIdSurvivesReload();
    void handOverSentOnce();
};

void TestPlaylistTableModel::getposPads_data()
{
    // The columns fix the order and types of the values streamed into each row below, and QFETCH
    // finds them by these names. All three must change together.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("12 songs, first") << 12 << 1 << "01";
    QTest::newRow("12 songs, seventh") << 12 << 7 << "07";
    QTest::newRow("12 songs, last") << 12 << 12 << "12";
    // The width comes from the digits of the count: 9 has one digit, so nothing is padded, while
    // 100 has three and turns 1 into 001.
    QTest::newRow("9 songs") << 9 << 9 << "9";
    QTest::newRow("100 songs, first") << 100 << 1 << "001";
    QTest::newRow("100 songs, 42nd") << 100 << 42 << "042";
    QTest::newRow("100 songs, last") << 100 << 100 << "100";
    // Padding adds zeros but never cuts: 5 asks for one digit, and 123 still comes through whole.
    QTest::newRow("n longer than count") << 5 << 123 << "123";
    // A count of 0 also asks for no padding, so the number stays as it is.
    QTest::newRow("count 0") << 0 << 1 << "1";
}

void TestPlaylistTableModel::getposPads()
{
    QFETCH(int, count);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(getpos(count, n), expected);
}

void TestPlaylistTableModel::numberColumn_data()
{
    QTest::addColumn<int>("songs");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("1") << 1 << "1"
                       << "1";
    QTest::newRow("9") << 9 << "1"
                       << "9";
    // Ten is the smallest count with two digits, so the first row changes from 1 to 01 here,
    // although the row itself is the same as with nine songs.
    QTest::newRow("10") << 10 << "01"
                        << "10";
    QTest::newRow("12") << 12 << "01"
                        << "12";
    QTest::newRow("100") << 100 << "001"
                         << "100";
}

void TestPlaylistTableModel::numberColumn()
{
    QFETCH(int, songs);
    QFETCH(QString, first);
    QFETCH(QString, last);
    PlaylistTableModel model;
    model.updatePlaylist(makeQueue(songs));
    const QStringList numbers = column(model, PlaylistTableModel::ColumnNumber);
    // The count is compared first because first() and last() must not be called on an empty list,
    // and a failed QCOMPARE leaves the function.
    QCOMPARE(numbers.count(), songs);
    QCOMPARE(numbers.first(), first);
    QCOMPARE(numbers.last(), last);
}

void TestPlaylistTableModel::displayColumns()
{
    PlaylistTableModel model;
    auto* list = new QList<Song*>;
    // The length is given in seconds: 337 is 5 * 60 + 37, which the time column shows as 5:37.
    list->append(makeSong(0, "Blue in Green", "Miles Davis", "Kind of Blue", 337, "1959"));
    model.updatePlaylist(list);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 7);
    // Listed in column order from 0 to 6. The information cell holds two blanks rather than an
    // empty string, and the number is unpadded because there is one song.
    const QStringList expected{"  ", "1", "Blue in Green", "Miles Davis", "Kind of Blue", "5:37", "1959"};
    for (int col = 0; col < expected.count(); ++col)
        QCOMPARE(model.index(0, col).data().toString(), expected.at(col));
}

void TestPlaylistTableModel::titleFallsBackToFileNameOnly()
{
    PlaylistTableModel model;
    auto* list = new QList<Song*>;
    // A null title makes the title cell use the file name, which for this record is track1.flac.
    list->append(makeSong(0, QString(), "Artist", "Album", 60, "2001"));
    model.updatePlaylist(list);
    QCOMPARE(model.index(0, PlaylistTableModel::ColumnTitle).data().toString(), QString("track1.flac"));
    for (int col = 0; col < model.columnCount(); ++col) {
        // The number cell shows 1, so the search is for track1 and not for the digit alone.
        if (col != PlaylistTableModel::ColumnTitle)
            QVERIFY(!model.index(0, col).data().toString().contains("track1"));
    }
}

void TestPlaylistTableModel::roles_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QVariant>("expected");
    // The flags are cast to int so that the expected variant holds a plain number.
    const QVariant centred(int(Qt::AlignHCenter | Qt::AlignVCenter));
    const QVariant white(QBrush(Qt::white, Qt::SolidPattern));
    QTest::newRow("alignment, number") << int(Qt::TextAlignmentRole) << 1 << false << centred;
    QTest::newRow("alignment, date") << int(Qt::TextAlignmentRole) << 6 << false << centred;
    // An invalid variant stands for a role the model leaves open, in which case the view applies
    // its own default.
    QTest::newRow("alignment, title: view default") << int(Qt::TextAlignmentRole) << 2 << false << QVariant();
    QTest::newRow("foreground, playing") << int(Qt::ForegroundRole) << 4 << true << white;
    QTest::newRow("foreground, not playing") << int(Qt::ForegroundRole) << 4 << false << QVariant();
    QTest::newRow("background, artist") << int(Qt::BackgroundRole) << 3 << true << QVariant();
    QTest::newRow("background, info cell") << int(Qt::BackgroundRole) << 0 << false << QVariant();
    QTest::newRow("edit role") << int(Qt::EditRole) << 2 << false << QVariant();
    QTest::newRow("tool tip") << int(Qt::ToolTipRole) << 2 << false << QVariant();
}

void TestPlaylistTableModel::roles()
{
    QFETCH(int, role);
    QFETCH(int, col);
    QFETCH(bool, current);
    QFETCH(QVariant, expected);
    PlaylistTableModel model;
    model.updatePlaylist(makeQueue(3));
    // The cell under test is in row 1, whose id is kFirstId + 1. In the other case row 2 is
    // marked, so the test also shows that a playing song elsewhere does not colour this row.
    model.updateCurrentSong(current ? kFirstId + 1 : kFirstId + 2);
    const QVariant value = model.index(1, col).data(role);
    // Validity is compared on its own first, so a model that returns a value where none is
    // expected fails here. Values are compared just when there is one.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(value, expected);
}

void TestPlaylistTableModel::rowPictures_data()
{
    QTest::addColumn<int>("songs");
    QTest::addColumn<bool>("current");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::newRow("number, ordinary") << 3 << false << 1 << "./images/qel/song-left.png" << 300;
    QTest::newRow("number, playing") << 3 << true << 1 << "./images/qel/player-left.png" << 300;
    // The title picture is 855 pixels wide for up to the eight songs tried here and 832 with nine,
    // so these rows sit on both sides of the change.
    QTest::newRow("title, 8 songs") << 8 << false << 2 << "./images/qel/song-right.png" << 855;
    QTest::newRow("title, 9 songs") << 9 << false << 2 << "./images/qel/song-right.png" << 832;
    QTest::newRow("title, playing of 8") << 8 << true << 2 << "./images/qel/player-right.png" << 855;
    QTest::newRow("title, playing of 9") << 9 << true << 2 << "./images/qel/player-right.png" << 832;
}

void TestPlaylistTableModel::rowPictures()
{
    QFETCH(int, songs);
    QFETCH(bool, current);
    QFETCH(int, col);
    QFETCH(QString, file);
    QFETCH(int, width);
    // Without this check a wrong working directory would show up as a confusing size mismatch,
    // since a pixmap loaded from a missing file is null.
    QVERIFY2(QFile::exists(file), qPrintable(file));
    PlaylistTableModel model;
    model.updatePlaylist(makeQueue(songs));
    model.updateCurrentSong(current ? kFirstId : kNoSong);
    const QImage picture = brushImage(model.index(0, col).data(Qt::BackgroundRole));
    QCOMPARE(picture.size(), QSize(width, 115));
    QCOMPARE(picture, scaledPicture(qPrintable(file), width));
    // Another row keeps the ordinary picture.
    const QImage other = brushImage(model.index(songs - 1, col).data(Qt::BackgroundRole));
    // With no song playing, the first and last rows must carry equal pictures. With the first row
    // playing, they must differ. This needs at least two songs, as otherwise both indexes would
    // name the same row.
    QCOMPARE(other == picture, !current);
}

void TestPlaylistTableModel::invalidIndexes()
{
    PlaylistTableModel model;
    model.updatePlaylist(makeQueue(2));
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    // Two songs give rows 0 and 1, and there are columns 0 to 6, so this position and the next one
    // are each just past the end.
    QVERIFY(!model.index(2, 1).data().isValid());
    QVERIFY(!model.index(0, 7).data().isValid());
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QCOMPARE(model.flags(model.index(1, 6)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // A table has no child rows, so a valid parent gives 0. The column count does not depend on
    // the parent and stays 7.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QCOMPARE(model.columnCount(model.index(0, 0)), 7);
}

void TestPlaylistTableModel::headerTexts()
{
    PlaylistTableModel model;
    // The first two headers are a single blank, unlike the information cell of a row, which holds
    // two.
    const QStringList expected{" ", " ", "Title", "Artist", "Album", "Time", "Date"};
    for (int section = 0; section < expected.count(); ++section)
        QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), expected.at(section));
    // Past the last section, for the vertical header and for a role other than display, the model
    // returns nothing.
    QVERIFY(!model.headerData(7, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(2, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(2, Qt::Horizontal, Qt::FontRole).isValid());
}

void TestPlaylistTableModel::infoText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all tags") << "So What"
                              << "1959"
                              << "file:track1.flac\ntitle:So What\nartist:Miles Davis\nalbum:Kind of Blue\n"
                                 "time:9:22\ndate:1959";
    // A missing date keeps its label, so the text has the same six lines whichever tags are set.
    QTest::newRow("no date") << "So What"
                             << ""
                             << "file:track1.flac\ntitle:So What\nartist:Miles Davis\nalbum:Kind of Blue\n"
                                "time:9:22\ndate:";
    // Angle brackets and the ampersand must come through unescaped and unchanged.
    QTest::newRow("markup stays text") << "<b>Bold</b> & <i>"
                                       << "1959"
                                       << "file:track1.flac\ntitle:<b>Bold</b> & <i>\nartist:Miles Davis\n"
                                          "album:Kind of Blue\ntime:9:22\ndate:1959";
}

void TestPlaylistTableModel::infoText()
{
    QFETCH(QString, title);
    QFETCH(QString, date);
    QFETCH(QString, expected);
    PlaylistTableModel model;
    auto* list = new QList<Song*>;
    // 562 seconds are 9 * 60 + 22, hence the 9:22 in the expected texts.
    list->append(makeSong(0, title, "Miles Davis", "Kind of Blue", 562, date));
    model.updatePlaylist(list);
    // The same text is expected from all columns, so a caller may read it from whichever cell it
    // has at hand.
    for (int col = 0; col < model.columnCount(); ++col)
        QCOMPARE(model.index(0, col).data(Qt::UserRole).toString(), expected);
}

void TestPlaylistTableModel::lookups()
{
    PlaylistTableModel model;
    QCOMPARE(model.getRowById(kFirstId), -1);
    // Positions are unsigned, so a row without a song gives 4294967295, which is -1 converted to
    // 32 bits. The lookups must already work before the first update, while the model is empty.
    QCOMPARE(model.getPosByRow(0), 4294967295u);
    model.updatePlaylist(makeQueue(4));
    QCOMPARE(model.getPosByRow(3), 3u);
    QCOMPARE(model.getPosByRow(4), 4294967295u);
    QCOMPARE(model.getPosByRow(-1), 4294967295u);
    // Ids and positions are separate numbers: ids count up from kFirstId, positions from 0, so the
    // third song has id kFirstId + 2 and position 2.
    QCOMPARE(model.getRowById(kFirstId + 2), 2);
    QCOMPARE(model.getRowById(7), -1);
    QCOMPARE(model.getRowByPos(1), 1);
    QCOMPARE(model.getRowByPos(4), -1);
    QCOMPARE(model.getRowByPos(-1), -1);
}

void TestPlaylistTableModel::updateSignalsInOrder_data()
{
    QTest::addColumn<int>("songs");
    QTest::addColumn<bool>("nullList");
    QTest::newRow("empty list") << 0 << false;
    QTest::newRow("null list counts as empty") << 0 << true;
    QTest::newRow("12 songs") << 12 << false;
}

void TestPlaylistTableModel::updateSignalsInOrder()
{
    QFETCH(int, songs);
    QFETCH(bool, nullList);
    PlaylistTableModel model;
    // The model starts with three rows, so that the row counts recorded below tell whether a
    // signal came before or after the swap. The connections are made afterwards to keep this first
    // update out of the record.
    model.updatePlaylist(makeQueue(3));
    QStringList order;
    connect(&model, &PlaylistTableModel::sigPlayListUpdatedFinished, this,
            [&](int count) { order << QStringLiteral("count %1 rows %2").arg(count).arg(model.rowCount()); });
    connect(&model, &QAbstractItemModel::modelReset, this,
            [&] { order << QStringLiteral("reset rows %1").arg(model.rowCount()); });
    connect(&model, &PlaylistTableModel::sigFinished, this, [&] { order << QStringLiteral("finished"); });

    model.updatePlaylist(nullList ? nullptr : makeQueue(songs));
    // The new count is announced while the old rows are still in place, then the reset shows the
    // new rows, and the finished signal comes last. For 12 songs that reads "count 12 rows 3",
    // "reset rows 12", "finished".
    const QStringList expected{QStringLiteral("count %1 rows 3").arg(songs),
                               QStringLiteral("reset rows %1").arg(songs), QStringLiteral("finished")};
    QCOMPARE(order, expected);
    QCOMPARE(model.rowCount(), songs);
}

void TestPlaylistTableModel::updateTakesOwnership()
{
    PlaylistTableModel model;
    QList<Song*>* first = makeQueue(3);
    // A QPointer turns null when its object is destroyed, which lets the test see a deletion
    // without reading freed memory.
    QList<QPointer<Song>> old;
    for (Song* song : *first)
        old << song;
    model.updatePlaylist(first);
    for (const QPointer<Song>& song : old)
        QVERIFY(!song.isNull());

    QList<Song*>* second = makeQueue(2);
    // Fetched before the hand-over, because the list belongs to the model once updatePlaylist()
    // has been called.
    QPointer<Song> kept = second->first();
    model.updatePlaylist(second);
    // No event loop runs between the update and this check, so the old records must be gone by the
    // time the call returns. A deferred deletion would fail here.
    for (const QPointer<Song>& song : old)
        QVERIFY(song.isNull());
    QVERIFY(!kept.isNull());
    QCOMPARE(model.index(1, 2).data().toString(), QString("Song 2"));
}

void TestPlaylistTableModel::updateKeepsRecordsSentAgain()
{
    PlaylistTableModel model;
    QList<Song*>* first = makeQueue(2);
    // Copies the pointers, not the records, while the first list may still be read.
    const QList<Song*> records = *first;
    model.updatePlaylist(first);
    // The new list is a different object that holds the same Song pointers. The model must
    // therefore spare records that appear in the new list when it frees the old ones, or the reads
    // below would touch deleted songs.
    model.updatePlaylist(new QList<Song*>(records));
    QCOMPARE(model.index(0, 2).data().toString(), QString("Song 1"));
    QCOMPARE(model.index(1, 2).data().toString(), QString("Song 2"));
}

void TestPlaylistTableModel::destructorFreesRecords()
{
    // Declared outside the inner block, so that the pointers can still be examined after the model
    // has been destroyed at its end.
    QList<QPointer<Song>> records;
    {
        PlaylistTableModel model;
        QList<Song*>* list = makeQueue(3);
        for (Song* song : *list)
            records << song;
        model.updatePlaylist(list);
    }
    for (const QPointer<Song>& song : records)
        QVERIFY(song.isNull());
}

void TestPlaylistTableModel::currentSongAnnouncements_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("first mark") << -1 << kFirstId + 3 << QList<int>{3};
    QTest::newRow("moves on") << kFirstId + 3 << kFirstId + 5 << QList<int>{3, 5};
    // Marking the same id again announces its row twice, once as the old row and once as the new
    // one.
    QTest::newRow("same id again") << kFirstId + 2 << kFirstId + 2 << QList<int>{2, 2};
    // An id outside the queue has no row to announce, so just the row that loses its mark is
    // reported.
    QTest::newRow("id not in queue") << kFirstId + 1 << 9999 << QList<int>{1};
    QTest::newRow("from id not in queue") << 9999 << kFirstId << QList<int>{0};
    QTest::newRow("cleared") << kFirstId + 4 << -1 << QList<int>{4};
}

void TestPlaylistTableModel::currentSongAnnouncements()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QList<int>, rows);
    PlaylistTableModel model;
    model.updatePlaylist(makeQueue(6));
    // -1 means that no song was marked beforehand, so the call is left out.
    if (before != -1)
        model.updateCurrentSong(before);
    // The spy is created after the first mark, so it counts the signals of the second call alone.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.updateCurrentSong(after);
    // The id is stored even when no row has it, as with 9999.
    QCOMPARE(model.currentId(), after);
    QCOMPARE(changed.count(), rows.count());
    for (int i = 0; i < rows.count(); ++i) {
        const QModelIndex topLeft = changed.at(i).at(0).toModelIndex();
        const QModelIndex bottomRight = changed.at(i).at(1).toModelIndex();
        QCOMPARE(topLeft, model.index(rows.at(i), 0));
        // The announced range covers columns 0 to 2 of one row, not the whole row.
        QCOMPARE(bottomRight, model.index(rows.at(i), 2));
        // By Qt's convention an empty role list means that all roles may have changed.
        QVERIFY(changed.at(i).at(2).value<QVector<int>>().isEmpty());
    }
}

void TestPlaylistTableModel::currentIdSurvivesReload()
{
    PlaylistTableModel model;
    model.updatePlaylist(makeQueue(4));
    model.updateCurrentSong(kFirstId + 2);
    // These are new records with the same ids. The mark is kept as an id and not as a pointer or
    // row, so it finds its song again in row 2.
    model.updatePlaylist(makeQueue(4));
    QCOMPARE(model.currentId(), kFirstId + 2);
    QCOMPARE(model.index(2, 5).data(Qt::ForegroundRole), QVariant(QBrush(Qt::white, Qt::SolidPattern)));
    // Gone from the queue: no row is marked.
    model.updatePlaylist(makeQueue(2));
    // Two songs have the ids kFirstId and kFirstId + 1, so the remembered kFirstId + 2 matches
    // neither row.
    for (int row = 0; row < model.rowCount(); ++row)
        QVERIFY(!model.index(row, 5).data(Qt::ForegroundRole).isValid());
}

void TestPlaylistTableModel::handOverSentOnce()
{
    PlaylistTableModel model;
    QStringList order;
    connect(&model, &PlaylistTableModel::sigFinished, this, [&] { order << QStringLiteral("finished"); });
    connect(&model, &PlaylistTableModel::sigAutoShowUsbdisk, this,
            [&](const QString& path) { order << QStringLiteral("show ") + path; });

    model.updatePlaylist(makeQueue(1));
    QCOMPARE(order, QStringList{"finished"});

    // The path and flag are set before an update and used up by it: the path is sent after the
    // finished signal, and the flag is cleared again.
    model.setmountpath("usb/KINGSTON");
    model.setflag(true);
    QVERIFY(model.getflag());
    model.updatePlaylist(makeQueue(2));
    QCOMPARE(order, (QStringList{"finished", "finished", "show usb/KINGSTON"}));
    QVERIFY(!model.getflag());

    // Not armed again: nothing more, even with the flag set and no path.
    model.updatePlaylist(makeQueue(3));
    // Three finished signals and one hand-over make four entries, so the last update added just
    // its finished signal.
    QCOMPARE(order.count(), 4);
    model.setflag(true);
    model.updatePlaylist(makeQueue(3));
    // The path is empty this time, which shows that the hand-over cleared it together with the
    // flag.
    QCOMPARE(order.last(), QString("show "));
}

// Creates a QApplication, without which pixmaps cannot be used. The include below brings in the
// moc code that Q_OBJECT needs for a class defined in a source file.
QTEST_MAIN(TestPlaylistTableModel)
#include "tst_playlisttablemodel.moc"
