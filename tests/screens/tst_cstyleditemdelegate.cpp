/*
 * Checks how the delegate paints the queue table and how it answers taps. The painting tests build
 * the table with its model, proxy and view, grab it into an image and compare pixels at places
 * taken from the cells' rectangles. The tap tests use the model without the proxy and send mouse
 * events either through a view or straight to the delegate. Pictures are loaded by relative path,
 * so the tests must run in the directory that holds "images".
 */
#include "queuefixture.h"
#include "screens/cstyleditemdelegate.h"
#include "screens/playlisttablemodel.h"
#include "screens/playlisttableproxymodel.h"
#include "screens/ticker.h"

#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace queuefixture;

namespace {
const int kRowHeight = 115;
const int kNumberWidth = 150;
const int kTitleWidth = 900;
const QColor kBase(12, 16, 22);
const QColor kHighlight(14, 119, 136);

// The now-playing queue table as the main window sets it up: the number and
// title columns, 115-pixel rows, whole-row single selection.
struct NowPlayingTable
{
    // The view owns neither its model nor its delegate, so all are members here. Model and proxy
    // come before the view and so are destroyed after it.
    PlaylistTableModel model;
    PlaylistTableProxyModel proxy;
    QTableView view;
    CStyledItemDelegate delegate;

    explicit NowPlayingTable(int songs)
    {
        proxy.setSourceModel(&model);
        model.updatePlaylist(makeQueue(songs));
        QFont font(QStringLiteral("PingFang SC"));
        font.setPointSize(30);
        model.setFont(font);
        view.setItemDelegate(&delegate);
        view.setModel(&proxy);
        view.setShowGrid(false);
        // With column 0 and columns 3 to 6 hidden, only the number (1) and the title (2) are left,
        // and they fill the view's width.
        view.setColumnHidden(0, true);
        for (int col = 3; col <= 6; ++col)
            view.setColumnHidden(col, true);
        view.setColumnWidth(1, kNumberWidth);
        view.setColumnWidth(2, kTitleWidth);
        view.horizontalHeader()->hide();
        view.verticalHeader()->hide();
        view.verticalHeader()->setDefaultSectionSize(kRowHeight);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        view.setWordWrap(false);
        QPalette palette = view.palette();
        // Base and Highlight must be the constants that plain() accepts, otherwise an unpainted
        // cell would count as painted.
        palette.setColor(QPalette::Base, kBase);
        palette.setColor(QPalette::Highlight, kHighlight);
        palette.setColor(QPalette::Text, QColor(0xB8, 0xC6, 0xCE));
        palette.setColor(QPalette::WindowText, Qt::white);
        view.setPalette(palette);
        // 1050 by 460 pixels: exactly four rows, as headers, frame and scroll bars are off. Every
        // cell of a four-song table is thus inside the grabbed image.
        view.resize(kNumberWidth + kTitleWidth, kRowHeight * 4);
        view.show();
    }

    // The rectangle is in viewport coordinates. With no frame or headers these are also the
    // coordinates of an image of the whole view.
    QRect cell(int row, int col) const { return view.visualRect(proxy.index(row, col)); }

    // The two scrolling labels over the current row, laid as the
    // now-playing page lays them.
    void placeTickers(int row)
    {
        const QModelIndex number = proxy.index(row, 1);
        const QModelIndex title = proxy.index(row, 2);
        view.setCurrentIndex(title);
        // Made without a parent; setIndexWidget() below hands the label to the view, which deletes
        // it.
        auto* numberLabel = new Ticker(nullptr);
        numberLabel->setAlignment(Qt::AlignLeft);
        numberLabel->m_alignCenter = true;
        // Text and font are read through the proxy, so the label shows what the cell under it
        // holds.
        numberLabel->setText(number.data().toString(), title.data(Qt::FontRole).value<QFont>());
        view.setIndexWidget(number, numberLabel);
        numberLabel->setPixmap(QPixmap("./images/qel/select-background-left.png")
                                   .scaled(350, 115, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        auto* titleLabel = new Ticker(nullptr);
        titleLabel->setText(title.data().toString(), title.data(Qt::FontRole).value<QFont>());
        view.setIndexWidget(title, titleLabel);
        titleLabel->setPixmap(QPixmap("./images/qel/select-background-right.png")
                                  .scaled(850, 115, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
};

// The view itself may fill a selected row with its highlight colour; the
// delegate draws neither the row picture nor the text over it.
bool plain(const QImage& image, const QRect& rect)
{
    // The first pixel sets the colour for the whole cell. A cell that is part base and part
    // highlight fails, though both colours are allowed.
    const QColor colour = image.pixel(rect.topLeft());
    if (colour != kBase && colour != kHighlight)
        return false;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (QColor(image.pixel(x, y)) != colour)
                return false;
        }
    }
    return true;
}

void saveScreenshot(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
    // runs on.
    QVERIFY(image.save(QStringLiteral("screenshots/") + name));
}
} // namespace

class TestCStyledItemDelegate : public QObject
{
    Q_OBJECT
private slots:
    void selectedCellsStayUnpainted_data();
    void selectedCellsStayUnpainted();
    void rowPicturesUnderStyleSheet_data();
    void rowPicturesUnderStyleSheet();
    void currentRowLook();
    void infoCellTap_data();
    void infoCellTap();
    void infoCellConsumesEveryEvent();
    void keepsNoSongImage();
};

void TestCStyledItemDelegate::selectedCellsStayUnpainted_data()
{
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<int>("playingRow");
    QTest::newRow("ordinary row") << 1 << 2;
    // Selection must win over the playing mark: this row stays unpainted although its song is the
    // current one.
    QTest::newRow("the playing song's row") << 2 << 2;
}

void TestCStyledItemDelegate::selectedCellsStayUnpainted()
{
    QFETCH(int, selectedRow);
    QFETCH(int, playingRow);
    NowPlayingTable table(4);
    // Song ids count up from kFirstId, so adding the row number gives the id of the song in that
    // row.
    table.model.updateCurrentSong(kFirstId + playingRow);
    table.view.selectRow(selectedRow);
    const QImage image = table.view.viewport()->grab().toImage();

    for (int row = 0; row < 4; ++row) {
        for (int col = 1; col <= 2; ++col) {
            const QRect rect = table.cell(row, col);
            QVERIFY(!rect.isEmpty());
            // Tests both ways: the selected row must be plain, and every other row, the playing
            // one included, must not be.
            QCOMPARE(plain(image, rect), row == selectedRow);
        }
    }
}

// The window's style sheet has a rule for table items; the row pictures
// must show all the same, each from its cell's corner.
void TestCStyledItemDelegate::rowPicturesUnderStyleSheet_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::newRow("no style sheet") << QString();
    QTest::newRow("item rule") << QStringLiteral("QTableView::item { border: none; padding: 2px 6px; }");
}

void TestCStyledItemDelegate::rowPicturesUnderStyleSheet()
{
    QFETCH(QString, styleSheet);
    NowPlayingTable table(4);
    table.view.setStyleSheet(styleSheet);
    table.model.updateCurrentSong(kFirstId + 1);
    const QImage image = table.view.viewport()->grab().toImage();
    // ARGB32 keeps alpha as a channel of its own, which the blend below reads.
    const QImage left =
        QPixmap("./images/qel/song-left.png").toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage playing =
        QPixmap("./images/qel/player-left.png").toImage().convertToFormat(QImage::Format_ARGB32);
    // A point of the band's top edge with no text: the picture's own colour
    // over the view's base.
    const QPoint probe(60, 8);
    for (int row = 0; row < 4; ++row) {
        // Row 1 holds the current song, set above as kFirstId + 1, so it alone is compared with
        // the playing picture.
        const QImage& picture = row == 1 ? playing : left;
        QColor expected = picture.pixelColor(probe);
        const qreal a = expected.alphaF();
        // Ordinary alpha blending over the base. With alpha 0.5 and a picture red of 112, the base
        // red of 12 gives 0.5 * 112 + 0.5 * 12 = 62. Alpha 0 leaves the base colour.
        expected = QColor::fromRgbF(expected.redF() * a + kBase.redF() * (1 - a),
                                    expected.greenF() * a + kBase.greenF() * (1 - a),
                                    expected.blueF() * a + kBase.blueF() * (1 - a));
        // The same offset is used in the picture and from the cell's corner, so a picture moved by
        // the style sheet's padding would put another pixel here.
        const QColor actual = image.pixelColor(table.cell(row, 1).topLeft() + probe);
        // A difference of 2 per channel is let through, as blending in whole numbers rounds
        // differently from the sum above.
        QVERIFY2(
            qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.green() - expected.green()) <= 2 &&
                qAbs(actual.blue() - expected.blue()) <= 2,
            qPrintable(
                QStringLiteral("row %1: %2 instead of %3").arg(row).arg(actual.name(), expected.name())));
    }
}

// The three looks of a row: ordinary, playing (row 1) and current (row 2,
// under its two scrolling labels). Saved for a look.
void TestCStyledItemDelegate::currentRowLook()
{
    NowPlayingTable table(4);
    table.model.updateCurrentSong(kFirstId + 1);
    table.placeTickers(2);
    const QImage image = table.view.grab().toImage();
    saveScreenshot(image, QStringLiteral("queue-table.png"));

    // A point 450 pixels into the title cell and 12 down, the same in each row, so the three
    // colours can be compared directly.
    const QPoint inBand(kTitleWidth / 2, 12);
    const QColor ordinary = image.pixel(table.cell(0, 2).topLeft() + inBand);
    const QColor playing = image.pixel(table.cell(1, 2).topLeft() + inBand);
    const QColor current = image.pixel(table.cell(2, 2).topLeft() + inBand);
    QVERIFY(ordinary != playing);
    QVERIFY(playing != current);
    QVERIFY(current != ordinary);
    // The three rows could differ and the ordinary one still be bare, so its centre is checked
    // against the base colour too.
    QVERIFY(QColor(image.pixel(table.cell(0, 2).center())) != kBase); // the row picture
}

void TestCStyledItemDelegate::infoCellTap_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<bool>("selects");
    QTest::newRow("information cell") << 0 << 1 << false;
    QTest::newRow("number cell") << 1 << 0 << true;
    QTest::newRow("album cell") << 4 << 0 << true;
}

// The queue page's table: a tap on the information cell asks for the
// song's information once, at the release; other cells select as usual.
void TestCStyledItemDelegate::infoCellTap()
{
    QFETCH(int, col);
    QFETCH(int, emitted);
    QFETCH(bool, selects);
    PlaylistTableModel model;
    model.updatePlaylist(makeQueue(5));
    QTableView view;
    CStyledItemDelegate delegate;
    // No proxy and no hidden columns here: column 0, the information cell, has to be visible to be
    // tapped.
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.resize(1200, 400);
    view.show();
    QSignalSpy clicked(&delegate, &CStyledItemDelegate::sigBtnClicked);
    QSignalSpy played(&delegate, &CStyledItemDelegate::sigBtnPlayClicked);

    const QPoint centre = view.visualRect(model.index(3, col)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // The press alone must not emit; the signal is due at the release.
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(clicked.count(), emitted);
    // Without an emission the list is empty and first() would be invalid. The index expected is
    // the source model's own, as no proxy lies between.
    if (emitted)
        QCOMPARE(clicked.first().first().toModelIndex(), model.index(3, 0));
    // The view offers a press to the delegate's editorEvent() before it selects. A press consumed
    // there leaves the row unselected, which is why column 0 expects false.
    QCOMPARE(view.selectionModel()->isRowSelected(3, QModelIndex()), selects);
    QCOMPARE(played.count(), 0);
}

void TestCStyledItemDelegate::infoCellConsumesEveryEvent()
{
    PlaylistTableModel model;
    model.updatePlaylist(makeQueue(2));
    CStyledItemDelegate delegate;
    QSignalSpy clicked(&delegate, &CStyledItemDelegate::sigBtnClicked);
    QStyleOptionViewItem option;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // No button is held any more at a release, so the buttons argument is NoButton while the
    // button that caused the event is still the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // A plain QEvent with only a type: it must be consumed as well, but without a signal.
    QEvent other(QEvent::MouseButtonDblClick);
    QVERIFY(delegate.editorEvent(&press, &model, option, model.index(1, 0)));
    QVERIFY(delegate.editorEvent(&other, &model, option, model.index(1, 0)));
    QCOMPARE(clicked.count(), 0);
    QVERIFY(delegate.editorEvent(&release, &model, option, model.index(1, 0)));
    QCOMPARE(clicked.count(), 1);
    // For another column the same release returns false, which leaves the event to the view, and
    // the count stays at one.
    QVERIFY(!delegate.editorEvent(&release, &model, option, model.index(1, 2)));
    QCOMPARE(clicked.count(), 1);
}

void TestCStyledItemDelegate::keepsNoSongImage()
{
    CStyledItemDelegate delegate;
    QPixmap cover(20, 20);
    cover.fill(Qt::blue);
    // QPixmap shares its data between copies, and isDetached() is true only while there is a
    // single holder. A copy kept by the delegate would make the check below fail.
    delegate.slotReceiveSongImage(cover);
    // The delegate never draws it, so it holds no share of it.
    QVERIFY(cover.isDetached());
}

QTEST_MAIN(TestCStyledItemDelegate)
#include "tst_cstyleditemdelegate.moc"
