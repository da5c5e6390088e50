/*
 * Checks the filtering proxy on top of the real queue model, with six songs whose tags are chosen
 * so that each pattern picks known rows. The tests set a pattern on the proxy, then translate rows
 * between proxy and model with mapToSource() and mapFromSource(). Both directions matter: a song
 * position must find its row in the filtered table, and a tapped row must lead back to its
 * position in the queue.
 */
#include "queuefixture.h"
#include "screens/playlisttablemodel.h"
#include "screens/playlisttableproxymodel.h"

#include <QStandardItemModel>
#include <QtTest>

using namespace queuefixture;

namespace {
// Six songs; rows 1, 3 and 5 are by Miles Davis.
QList<Song*>* sixSongs()
{
    // Each call builds a new list with new records, because the model that receives it takes
    // ownership.
    auto* list = new QList<Song*>;
    list->append(makeSong(0, "Peace Piece", "Bill Evans", "Everybody Digs", 402, "1958"));
    list->append(makeSong(1, "So What", "Miles Davis", "Kind of Blue", 562, "1959"));
    list->append(makeSong(2, "Waltz for Debby", "Bill Evans", "Waltz for Debby", 415, "1961"));
    list->append(makeSong(3, "Blue in Green", "Miles Davis", "Kind of Blue", 337, "1959"));
    // Without any tags, the title cell falls back to the file name, which is what the track5
    // pattern looks for.
    list->append(makeSong(4, "", "", "", 0, ""));
    // The artist is in capitals, so the pattern "miles" finds this row only if case is ignored.
    list->append(makeSong(5, "Flamenco Sketches", "MILES DAVIS", "Kind of Blue", 566, "1959"));
    return list;
}

// The model is declared before the proxy, so the proxy is destroyed first and never outlives its
// source.
struct Queue
{
    PlaylistTableModel model;
    PlaylistTableProxyModel proxy;
    Queue()
    {
        // The proxy is attached while the model is still empty, so its rows come from the reset
        // that the update sends.
        proxy.setSourceModel(&model);
        model.updatePlaylist(sixSongs());
    }
    QList<int> sourceRows() const
    {
        QList<int> rows;
        // Lists the model rows in the order the proxy shows them. Column 2 serves just to form an
        // index, as the row mapping is the same for all columns.
        for (int row = 0; row < proxy.rowCount(); ++row)
            rows << proxy.mapToSource(proxy.index(row, 2)).row();
        return rows;
    }
};
} // namespace

class TestPlaylistTableProxyModel : public QObject
{
    Q_OBJECT
private slots:
    void settings();
    void filter_data();
    void filter();
    void sourceWithoutColumnsRejectsAll();
    void songPositionMapsThroughFilter_data();
    void songPositionMapsThroughFilter();
    void tappedRowPlaysItsSong_data();
    void tappedRowPlaysItsSong();
    void filterHoldsOverReload();
};

void TestPlaylistTableProxyModel::settings()
{
    PlaylistTableProxyModel proxy;
    QVERIFY(proxy.dynamicSortFilter());
    QCOMPARE(proxy.filterCaseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(proxy.sortCaseSensitivity(), Qt::CaseInsensitive);
    QVERIFY(proxy.isSortLocaleAware());
    QCOMPARE(proxy.rowCount(), 0);
}

void TestPlaylistTableProxyModel::filter_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("rows");
    const QList<int> all{0, 1, 2, 3, 4, 5};
    QTest::newRow("empty") << "" << all;
    // The information cell of each row contains blanks, so a blank matches even the song without
    // tags.
    QTest::newRow("one blank (the information cell)") << " " << all;
    QTest::newRow("full stop matches anything") << "." << all;
    QTest::newRow("artist, any case") << "miles" << QList<int>{1, 3, 5};
    QTest::newRow("title") << "waltz" << QList<int>{2};
    QTest::newRow("album") << "everybody" << QList<int>{0};
    // With six songs the numbers are unpadded, so the fourth song shows 4. Without the anchors the
    // pattern would also hit the first song, whose 402 seconds read 6:42.
    QTest::newRow("number") << "^4$" << QList<int>{3};
    QTest::newRow("time") << "9:22" << QList<int>{1};
    QTest::newRow("date") << "1961" << QList<int>{2};
    QTest::newRow("file name of a song without title") << "track5" << QList<int>{4};
    // The anchor applies to each cell on its own. "So What" and "Blue in Green" start with a
    // match, whereas the album "Kind of Blue" does not, so row 5 stays out.
    QTest::newRow("regular expression") << "^(so|blue)" << QList<int>{1, 3};
    QTest::newRow("no match") << "coltrane" << QList<int>{};
    QTest::newRow("unfinished expression matches nothing") << "(" << QList<int>{};
}

void TestPlaylistTableProxyModel::filter()
{
    QFETCH(QString, pattern);
    QFETCH(QList<int>, rows);
    Queue queue;
    queue.proxy.setFilterRegExp(pattern);
    QCOMPARE(queue.sourceRows(), rows);
}

void TestPlaylistTableProxyModel::sourceWithoutColumnsRejectsAll()
{
    // Three rows but no columns: there is no cell that could match, so the rows are rejected even
    // with no pattern set.
    QStandardItemModel source(3, 0);
    PlaylistTableProxyModel proxy;
    proxy.setSourceModel(&source);
    QCOMPARE(proxy.rowCount(), 0);
}

// The now-playing table's current row follows MPD's song position through
// the proxy, so that it stays right while a search filters the table.
void TestPlaylistTableProxyModel::songPositionMapsThroughFilter_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("songPos");
    QTest::addColumn<int>("proxyRow");
    QTest::newRow("no filter") << "" << 3 << 3;
    // The pattern leaves model rows 1, 3 and 5 as proxy rows 0, 1 and 2, so position 3 is found in
    // proxy row 1.
    QTest::newRow("filtered, song shown") << "miles" << 3 << 1;
    QTest::newRow("filtered, last shown") << "miles" << 5 << 2;
    QTest::newRow("filtered, song hidden") << "miles" << 2 << -1;
    QTest::newRow("no song") << "" << -1 << -1;
    QTest::newRow("position past the queue") << "" << 6 << -1;
}

void TestPlaylistTableProxyModel::songPositionMapsThroughFilter()
{
    QFETCH(QString, pattern);
    QFETCH(int, songPos);
    QFETCH(int, proxyRow);
    Queue queue;
    queue.proxy.setFilterRegExp(pattern);
    // A position outside the queue gives row -1. That makes an invalid index, which maps to
    // another invalid index whose row is -1 again, so no special case is needed.
    const int sourceRow = queue.model.getRowByPos(songPos);
    const QModelIndex index = queue.proxy.mapFromSource(queue.model.index(sourceRow, 2));
    QCOMPARE(index.row(), proxyRow);
    if (index.isValid()) {
        QCOMPARE(index.column(), 2);
        // Going back through the proxy must return the position the test started from.
        QCOMPARE(queue.model.getPosByRow(queue.proxy.mapToSource(index).row()), unsigned(songPos));
    }
}

void TestPlaylistTableProxyModel::tappedRowPlaysItsSong_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("tappedRow");
    QTest::addColumn<uint>("pos");
    QTest::newRow("no filter") << "" << 2 << 2u;
    QTest::newRow("filtered") << "miles" << 2 << 5u;
    // "kind" matches the album of rows 1, 3 and 5, so the first row shown is position 1 in the
    // queue.
    QTest::newRow("filtered, first") << "kind" << 0 << 1u;
}

void TestPlaylistTableProxyModel::tappedRowPlaysItsSong()
{
    QFETCH(QString, pattern);
    QFETCH(int, tappedRow);
    QFETCH(uint, pos);
    Queue queue;
    queue.proxy.setFilterRegExp(pattern);
    const QModelIndex tapped = queue.proxy.index(tappedRow, 1);
    QCOMPARE(queue.model.getPosByRow(queue.proxy.mapToSource(tapped).row()), pos);
}

void TestPlaylistTableProxyModel::filterHoldsOverReload()
{
    Queue queue;
    queue.proxy.setFilterRegExp("miles");
    // The update resets the model, and the proxy must apply its pattern to the new records without
    // being told again.
    queue.model.updatePlaylist(sixSongs());
    QCOMPARE(queue.sourceRows(), (QList<int>{1, 3, 5}));
    queue.proxy.setFilterRegExp("");
    QCOMPARE(queue.proxy.rowCount(), 6);
}

QTEST_MAIN(TestPlaylistTableProxyModel)
#include "tst_playlisttableproxymodel.moc"
