// The library browser model without covers on disk: rows made up to whole
// pages, roles and the requests it turns taps into.

#include "common/globals.h"
#include "engine/enginetypes.h"
#include "screens/ccategoryviewmodel.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

// Hands listings straight to a model, without page or worker, and reads them back through roles,
// counts and signals. Taps are given as calls to the play slots, and the spied signals show which
// songs, playlist name and picture go out. The lists inside those signals come from the heap, so
// the tests take them over and free them; the declaration here makes the pointer readable from a
// spy. With no cover on disk, the expected picture is the model's default song icon.
Q_DECLARE_METATYPE(QStringList*)

namespace {
using Data = CCategoryViewModel::CCategoryViewModelData;

// Fields are set as given and nothing is derived. For songs the full path goes into name and path
// stays unset; for folders name is the short name and path the full one. The play slots therefore
// look songs up by name.
Data* record(int type, const QString& name, const QString& path = QString(), const QString& title = QString())
{
    auto* entry = new Data;
    entry->type = type;
    entry->name = name;
    entry->path = path;
    entry->title = title;
    return entry;
}

// The paths lie under Music/HDD1 whatever folder the test passes to slotRecDirList. The model
// takes the current folder from that second argument, not from the records.
QList<Data*>* folders(int count)
{
    auto* list = new QList<Data*>;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Album %1").arg(i);
        list->append(record(CATEGORY_DIRECTORY, name, QStringLiteral("Music/HDD1/") + name));
    }
    return list;
}

} // namespace

// Each test builds its own model on the stack, so nothing carries over between tests and no init()
// or cleanup() is needed.
class TestCCategoryViewModel : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests, because the spies need the engine's types registered to store
    // signal arguments.
    void initTestCase() { registerEngineTypes(); }

    void rowsAreWholePages_data();
    void rowsAreWholePages();
    void fillerCellsAnswerSizeOnly();
    void rolesOfEntries_data();
    void rolesOfEntries();
    void namesAreKeptAsGiven_data();
    void namesAreKeptAsGiven();
    void newListingReplacesOld();
    void songTapSendsTheListingsSongs();
    void playlistTapLoadsIt();
    void folderPlaySendsItsSongsAndDefaultPicture();
    void coverFolderOfDiscImages_data();
    void coverFolderOfDiscImages();
};

void TestCCategoryViewModel::rowsAreWholePages_data()
{
    // Rows are the entries rounded up to a multiple of twelve: 13 gives 24, 12 stays 12, and an
    // empty folder has no rows at all instead of a page of fillers.
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one") << 1 << 12;
    QTest::newRow("one page") << 12 << 12;
    QTest::newRow("thirteen") << 13 << 24;
    QTest::newRow("two pages") << 24 << 24;
}

void TestCCategoryViewModel::rowsAreWholePages()
{
    QFETCH(int, entries);
    QFETCH(int, rows);
    CCategoryViewModel model;
    model.slotRecDirList(folders(entries), QStringLiteral("Music/HDD1"));
    QCOMPARE(model.rowCount(), rows);
    // rowCount() includes the fillers, while these two counts give the real entries. Code that
    // walks the records has to use the latter.
    QCOMPARE(model.data_count(), entries);
    QCOMPARE(model.getmodelCount(), entries);
}

void TestCCategoryViewModel::fillerCellsAnswerSizeOnly()
{
    CCategoryViewModel model;
    model.slotRecDirList(folders(3), QStringLiteral("Music/HDD1"));
    // Three entries make twelve rows, so row 5 is a valid index with no record behind it.
    const QModelIndex filler = model.index(5, 0);
    // The size is still answered, so that a filler takes up the same room as an entry and the
    // pages keep their shape.
    QCOMPARE(model.data(filler, Qt::SizeHintRole).toSize(), QSize(340, 255));
    // The casts give the braced list a single element type, which the loop needs.
    for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), CATEGORY_ROLE_NAME, CATEGORY_ROLE_TYPE,
                     CATEGORY_ROLE_CURDIR})
        QVERIFY2(!model.data(filler, role).isValid(), qPrintable(QString::number(role)));
    // An invalid index is no filler and gets not even a size.
    QVERIFY(!model.data(QModelIndex(), Qt::SizeHintRole).isValid());
}

void TestCCategoryViewModel::rolesOfEntries_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // The title is shown if there is one, otherwise the part of the name after its last slash:
    // "Lists/evening" shows as "evening".
    QTest::addColumn<QString>("shown");
    QTest::newRow("song without title") << CATEGORY_SONG << "Music/HDD1/Album/01 Intro.flac"
                                        << ""
                                        << ""
                                        << "01 Intro.flac";
    QTest::newRow("song with title") << CATEGORY_SONG << "Music/HDD1/Album/01.flac"
                                     << ""
                                     << "Intro"
                                     << "Intro";
    QTest::newRow("playlist") << CATEGORY_PLAYLIST << "Lists/evening"
                              << ""
                              << ""
                              << "evening";
    QTest::newRow("folder") << CATEGORY_DIRECTORY << "Album"
                            << "Music/HDD1/Album"
                            << ""
                            << "Album";
}

void TestCCategoryViewModel::rolesOfEntries()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    CCategoryViewModel model;
    auto* list = new QList<Data*>{record(type, name, path, title)};
    model.slotRecDirList(list, QStringLiteral("Music/HDD1/Album"));
    const QModelIndex index = model.index(0, 0);
    // The shortened text is for display. The name role below keeps the full value, which the play
    // requests need.
    QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
    QCOMPARE(index.data(CATEGORY_ROLE_NAME).toString(), name);
    QCOMPARE(index.data(CATEGORY_ROLE_PATH).toString(), path);
    QCOMPARE(index.data(CATEGORY_ROLE_TYPE).toInt(), type);
    // Comes from the folder given with the listing, not from the entry's own path.
    QCOMPARE(index.data(CATEGORY_ROLE_CURDIR).toString(), QStringLiteral("Music/HDD1/Album"));
    QCOMPARE(index.data(Qt::SizeHintRole).toSize(), QSize(340, 255));
    // An entry without a cover still has a picture, so the delegate always has something to draw
    // here.
    QVERIFY(!index.data(Qt::DecorationRole).value<QPixmap>().isNull());
    // Roles the model does not serve return an invalid value.
    QVERIFY(!index.data(Qt::ToolTipRole).isValid());
}

void TestCCategoryViewModel::namesAreKeptAsGiven_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quotes") << QStringLiteral("It's a \"Quoted\" Album");
    QTest::newRow("command") << QStringLiteral("$(touch pwned)");
    // Blanks at the ends and double blanks belong to the name. Trimming them would give a path
    // that does not exist on disk.
    QTest::newRow("blanks") << QStringLiteral("  two  blanks ");
    QTest::newRow("chinese") << QStringLiteral("中文专辑");
    QTest::newRow("markup") << QStringLiteral("<b>bold &amp; <i>");
}

void TestCCategoryViewModel::namesAreKeptAsGiven()
{
    QFETCH(QString, name);
    CCategoryViewModel model;
    // The same name is used twice, as a folder's name and as a directory within a song's path, so
    // both ways through the model are covered.
    model.slotRecDirList(new QList<Data*>{record(CATEGORY_DIRECTORY, name, QStringLiteral("Music/") + name),
                                          record(CATEGORY_SONG, QStringLiteral("Music/") + name + "/x.flac")},
                         QStringLiteral("Music"));
    QCOMPARE(model.index(0, 0).data().toString(), name);
    QCOMPARE(model.index(0, 0).data(CATEGORY_ROLE_PATH).toString(), QStringLiteral("Music/") + name);
    QSignalSpy sent(&model, &CCategoryViewModel::sigSendListAndUri);
    model.slotPlaySong(QStringLiteral("Music/") + name + "/x.flac");
    QCOMPARE(sent.count(), 1);
    // Takes over the list the signal carried, which frees it even if a check below fails.
    std::unique_ptr<QStringList> uris(sent.at(0).at(0).value<QStringList*>());
    QCOMPARE(*uris, QStringList{QStringLiteral("Music/") + name + "/x.flac"});
}

void TestCCategoryViewModel::newListingReplacesOld()
{
    CCategoryViewModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.slotRecDirList(folders(13), QStringLiteral("Music/HDD1"));
    model.slotRecDirList(folders(2), QStringLiteral("Music"));
    // One reset for each listing, which is what makes the view and the page start afresh.
    QCOMPARE(reset.count(), 2);
    // The 13 entries of the first listing are gone and not added to: the count is 2, not 15.
    QCOMPARE(model.data_count(), 2);
    QCOMPARE(model.getcurDir(), QStringLiteral("Music"));
    QString dir = QStringLiteral("Music/HDD2");
    // Changes the folder name alone. The entries stay and no reset is sent, so the view keeps its
    // place.
    model.setcurDir(dir);
    QCOMPARE(model.getcurDir(), dir);
    QCOMPARE(reset.count(), 2);
}

void TestCCategoryViewModel::songTapSendsTheListingsSongs()
{
    CCategoryViewModel model;
    // Folders and a playlist stand among the songs to show that they are left out of the queue and
    // do not disturb its order.
    auto* list = new QList<Data*>{
        record(CATEGORY_DIRECTORY, QStringLiteral("A"), QStringLiteral("Music/HDD1/X/A")),
        record(CATEGORY_DIRECTORY, QStringLiteral("B"), QStringLiteral("Music/HDD1/X/B")),
        record(CATEGORY_SONG, QStringLiteral("Music/HDD1/X/1.flac")),
        record(CATEGORY_PLAYLIST, QStringLiteral("evening")),
        record(CATEGORY_SONG, QStringLiteral("Music/HDD1/X/2.flac")),
        record(CATEGORY_SONG, QStringLiteral("Music/HDD1/X/3.flac")),
    };
    model.slotRecDirList(list, QStringLiteral("Music/HDD1/X"));
    QSignalSpy sent(&model, &CCategoryViewModel::sigSendListAndUri);
    QSignalSpy image(&model, &CCategoryViewModel::sigCurDirSongImage);
    // The middle song is tapped, yet all three are sent from the first on. The second argument
    // tells which one to start with.
    model.slotPlaySong(QStringLiteral("Music/HDD1/X/2.flac"));
    QCOMPARE(sent.count(), 1);
    std::unique_ptr<QStringList> uris(sent.at(0).at(0).value<QStringList*>());
    QCOMPARE(*uris, (QStringList{"Music/HDD1/X/1.flac", "Music/HDD1/X/2.flac", "Music/HDD1/X/3.flac"}));
    QCOMPARE(sent.at(0).at(1).toString(), QStringLiteral("Music/HDD1/X/2.flac"));
    QCOMPARE(image.count(), 1);
    // Compared as images, because QPixmap has no comparison by content.
    QCOMPARE(image.at(0).at(0).value<QPixmap>().toImage(), model.songIcon.value<QPixmap>().toImage());
    // The model remembers that a play was asked for, apart from the signals it sends.
    QVERIFY(model.playRequested());
}

void TestCCategoryViewModel::playlistTapLoadsIt()
{
    CCategoryViewModel model;
    QSignalSpy load(&model, &CCategoryViewModel::sigSendPlayList);
    QSignalSpy image(&model, &CCategoryViewModel::sigCurDirSongImage);
    // Works without a listing: the name is passed on as given and the picture goes out along with
    // it.
    model.slotPlayPlayList(QStringLiteral("evening"));
    QCOMPARE(load.count(), 1);
    QCOMPARE(load.at(0).at(0).toString(), QStringLiteral("evening"));
    QCOMPARE(image.count(), 1);
}

void TestCCategoryViewModel::folderPlaySendsItsSongsAndDefaultPicture()
{
    CCategoryViewModel model;
    model.slotRecDirList(folders(2), QStringLiteral("Music/HDD1"));
    QSignalSpy sent(&model, &CCategoryViewModel::sigSendListAndUri);
    QSignalSpy image(&model, &CCategoryViewModel::sigCurDirSongImage);
    // The songs of a folder that was played without being opened. They come in a list of their
    // own, while the page goes on showing the parent folder.
    auto* songs = new QList<Data*>{record(CATEGORY_SONG, QStringLiteral("Music/HDD1/Album 0/01.flac")),
                                   record(CATEGORY_SONG, QStringLiteral("Music/HDD1/Album 0/02.flac"))};
    // The second argument is the song to start with, here the first of the list.
    model.slotPlayDirList(songs, QStringLiteral("Music/HDD1/Album 0/01.flac"));
    QCOMPARE(sent.count(), 1);
    std::unique_ptr<QStringList> uris(sent.at(0).at(0).value<QStringList*>());
    QCOMPARE(*uris, (QStringList{"Music/HDD1/Album 0/01.flac", "Music/HDD1/Album 0/02.flac"}));
    QCOMPARE(image.count(), 1);
    QCOMPARE(image.at(0).at(0).value<QPixmap>().toImage(), model.songIcon.value<QPixmap>().toImage());
    QCOMPARE(model.data_count(), 2); // the listing is untouched
}

void TestCCategoryViewModel::coverFolderOfDiscImages_data()
{
    // A folder path comes back unchanged, whereas a disc image is cut behind its last slash and
    // keeps that slash: "Music/HDD1/Album/disc.iso" becomes "Music/HDD1/Album/".
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("candidate");
    QTest::newRow("folder") << "Music/HDD1/Album"
                            << "Music/HDD1/Album"
                            << "/opt/media/Music/HDD1/Album/Folder.jpg";
    QTest::newRow("disc image") << "Music/HDD1/Album/disc.iso"
                                << "Music/HDD1/Album/"
                                << "/opt/media/Music/HDD1/Album/Folder.jpg";
    // The ending is recognised in upper case too.
    QTest::newRow("upper case image") << "Music/HDD1/Album/DISC.ISO"
                                      << "Music/HDD1/Album/"
                                      << "/opt/media/Music/HDD1/Album/Folder.jpg";
}

void TestCCategoryViewModel::coverFolderOfDiscImages()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, candidate);
    QCOMPARE(CCategoryViewModel::coverFolder(path), folder);
    // Chains both steps, since the folder arrives here with or without a closing slash. The
    // candidate must have exactly one slash before the file name either way, under the /opt/media
    // mount.
    QCOMPARE(CCategoryViewModel::coverCandidate(CCategoryViewModel::coverFolder(path),
                                                QStringLiteral("Folder.jpg")),
             candidate);
}

// Makes a main() with an application object, which QPixmap needs. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCCategoryViewModel)
#include "tst_ccategoryviewmodel.moc"
