// The library browser model with folder covers under the media root, inside
// the box sandbox: thumbnails decoded lazily at their shown size, the frame
// added when drawn, a thumbnail evicted from the bounded cache made again
// alike, an unreadable cover read once per listing, and the pictures as they
// were drawn before (the whole cover decoded and scaled fast onto the frame).

#include "engine/enginetypes.h"
#include "sandbox.h"
#include "screens/ccategoryviewmodel.h"
#include "screens/thumbnailcache.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <unistd.h>

namespace {
using Data = CCategoryViewModel::CCategoryViewModelData;

// Below the media root. init() deletes this folder with all its contents, so it must name a folder
// that holds nothing but what these cases write.
const char kLibrary[] = "Music/HDD1/Covers";
const int kDecodeTimeoutMs = 30000;
// Placement of the cover on the frame as the thumbnails always had it.
const QPoint kInsetAt(34, 33);

// Entries carry paths relative to the media root. Files on disk, and the covers looked up in the
// cache, need the absolute form that this returns.
QString mediaPath(const QString& mpdPath)
{
    return QStringLiteral("/opt/media/") + mpdPath;
}

// The number is padded to three digits, so i = 7 gives "Music/HDD1/Covers/Album 007". kLibrary
// must contain no %1 or %2, because the second arg() would replace it.
QString folderPath(int i)
{
    return QStringLiteral("%1/Album %2").arg(QLatin1String(kLibrary)).arg(i, 3, 10, QLatin1Char('0'));
}

// Paints a gradient from corner to corner, so that a cover scaled or placed wrongly gives other
// pixels, which a plain colour would hide. The suffix of the file name chooses the picture format.
// Returns false when the folder or the file can't be written; the callers check this with QVERIFY.
bool writeCover(const QString& file, const QSize& size, const QColor& colour)
{
    // A new QImage of this kind holds uninitialised pixels; the fillRect below covers all of them.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, colour);
    gradient.setColorAt(0.5, Qt::white);
    gradient.setColorAt(1, Qt::darkBlue);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return QDir().mkpath(QFileInfo(file).path()) && image.save(file);
}

// Builds the kind of list slotRecDirList() takes, with one directory entry per folder. The list
// and its entries are made with new, and the cases don't delete them after handing them over.
QList<Data*>* listing(int count)
{
    auto* list = new QList<Data*>;
    for (int i = 0; i < count; ++i) {
        auto* entry = new Data;
        entry->type = CATEGORY_DIRECTORY;
        entry->path = folderPath(i);
        // Index -1 takes the last part: "Music/HDD1/Covers/Album 007" gives "Album 007".
        entry->name = entry->path.section(QLatin1Char('/'), -1);
        list->append(entry);
    }
    return list;
}

// Asks for the picture through data(), as a view does when it paints, so a call also starts the
// decode of a cover that isn't there yet. Some cases call it for that effect and drop the result.
// The fixed format matters for comparisons: two QImages with equal pixels but different formats
// are unequal.
QImage decoration(CCategoryViewModel& model, int row)
{
    return model.index(row)
        .data(Qt::DecorationRole)
        .value<QPixmap>()
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The thumbnail as it was made before: the whole cover decoded, scaled fast
// and drawn onto the frame.
QImage thumbnailAsBefore(const QString& background, const QString& cover)
{
    QImage canvas(340, 220, QImage::Format_ARGB32_Premultiplied);
    // The canvas starts uninitialised, and without this the see-through parts of the frame would
    // show random pixels.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage back(background);
    painter.drawImage(canvas.rect(), back, back.rect());
    painter.drawImage(kInsetAt, QImage(cover).scaled(CCategoryViewModel::coverInsetSize(),
                                                     Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.end();
    return canvas;
}

// The largest difference among red, green, blue and alpha, so 0 means equal pixels. For (10, 20,
// 30) against (12, 15, 30), both opaque, the differences are 2, 5, 0 and 0, and the result is 5.
int channelDifference(QRgb a, QRgb b)
{
    return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
}
} // namespace

// Each case builds its own model, and with it a fresh decode count; the covers on disk are what
// the cases share, and init() clears them. The usual pattern is to draw once to start the decode,
// wait until no decode is pending, and draw again to get the finished picture.
class TestCCategoryViewModelCovers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void thumbnailIsMadeOnFirstDrawOnly();
    void evictedThumbnailIsMadeAgainAlike();
    void unreadableCoverIsReadOncePerListing();
    void thumbnailLooksAsBefore_data();
    void thumbnailLooksAsBefore();
    void songRowsShowCoverAtShownSize();

private:
    // The wait keeps the event loop running and ends as soon as nothing is pending. On a timeout
    // the macro records the failure and leaves just this helper, so the calling case goes on to
    // its next line.
    void waitForDecodes(CCategoryViewModel& model)
    {
        QTRY_COMPARE_WITH_TIMEOUT(model.thumbnailCache()->pendingCount(), 0, kDecodeTimeoutMs);
    }
};

void TestCCategoryViewModelCovers::initTestCase()
{
    // A skip in initTestCase() skips the cases of the whole class, so none of them touches
    // /opt/media outside the box.
    if (geteuid() != 0 || !sandbox::isInBox())
        QSKIP("runs inside the box sandbox (tests/sandbox/box-sandbox.sh)");
    registerEngineTypes();
}

void TestCCategoryViewModelCovers::init()
{
    // Runs before each case and each data row, so a cover left by an earlier one can't be found by
    // the next. A missing folder is no error.
    QDir(mediaPath(QLatin1String(kLibrary))).removeRecursively();
}

void TestCCategoryViewModelCovers::thumbnailIsMadeOnFirstDrawOnly()
{
    QVERIFY(writeCover(mediaPath(folderPath(0)) + QStringLiteral("/Folder.jpg"), QSize(500, 500), Qt::red));
    CCategoryViewModel model;
    model.slotRecDirList(listing(1), QLatin1String(kLibrary));
    // Receiving the list must not decode yet; the count rises with the first draw below.
    QCOMPARE(model.thumbnailCache()->decodeCount(), 0);
    // The empty frame stands in while the cover is decoded.
    const QImage first = decoration(model, 0);
    QCOMPARE(model.thumbnailCache()->decodeCount(), 1);
    waitForDecodes(model);
    const QImage made = decoration(model, 0);
    QVERIFY(made != first);
    QCOMPARE(made.size(), QSize(340, 220));
    // Two more draws of a finished thumbnail: the count must stay at 1, which shows that no
    // further decode was needed.
    QCOMPARE(decoration(model, 0), made);
    QCOMPARE(model.thumbnailCache()->decodeCount(), 1);
}

// More thumbnails than the cache holds: the first one is evicted, made again
// when it is drawn again, and looks the same.
void TestCCategoryViewModelCovers::evictedThumbnailIsMadeAgainAlike()
{
    CCategoryViewModel model;
    ThumbnailCache* cache = model.thumbnailCache();
    const QSize inset = CCategoryViewModel::coverInsetSize();
    // Four bytes per pixel for a decoded cover, computed in 64 bits.
    const qint64 insetBytes = qint64(inset.width()) * inset.height() * 4;
    // The number of covers that fit, plus 12 so that the limit is surely passed. With a limit of
    // 4,000,000 bytes and covers of 40,000 bytes, 100 would fit and 112 folders would be made.
    const int folders = int(cache->maxBytes() / insetBytes) + 12;
    // Just the first cover is large, since it alone is compared later; the small ones keep the
    // writing of so many files quick. The hue follows the row, so neighbouring covers differ.
    for (int i = 0; i < folders; ++i)
        QVERIFY(writeCover(mediaPath(folderPath(i)) + QStringLiteral("/Folder.jpg"),
                           i == 0 ? QSize(500, 500) : QSize(40, 40), QColor::fromHsv(i % 360, 200, 200)));
    model.slotRecDirList(listing(folders), QLatin1String(kLibrary));
    decoration(model, 0);
    waitForDecodes(model);
    const QImage before = decoration(model, 0);
    const QString cover = mediaPath(folderPath(0)) + QStringLiteral("/Folder.jpg");
    QVERIFY(!cache->find(cover, inset).isNull());
    // Row 0 is left out here, so its thumbnail is the one drawn longest ago when the limit is
    // reached.
    for (int row = 1; row < folders; ++row) {
        decoration(model, row);
        // Lets the decodes finish after every twelfth row, so that requests don't pile up and the
        // check below also sees the cache with finished thumbnails in it.
        if (row % 12 == 0)
            waitForDecodes(model);
        QVERIFY(cache->totalBytes() <= cache->maxBytes());
    }
    waitForDecodes(model);
    QVERIFY(cache->totalBytes() <= cache->maxBytes());
    QVERIFY(cache->count() < folders);
    QVERIFY(cache->find(cover, inset).isNull());
    // Taken before row 0 is drawn again, so that exactly one more decode proves the thumbnail was
    // made anew and not found.
    const int decodes = cache->decodeCount();
    decoration(model, 0);
    QCOMPARE(cache->decodeCount(), decodes + 1);
    waitForDecodes(model);
    QCOMPARE(decoration(model, 0), before);
}

void TestCCategoryViewModelCovers::unreadableCoverIsReadOncePerListing()
{
    const QString cover = mediaPath(folderPath(0)) + QStringLiteral("/Folder.jpg");
    QVERIFY(QDir().mkpath(QFileInfo(cover).path()));
    QFile broken(cover);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The file exists under the name of a cover but can't be decoded, so the decode is tried and
    // fails.
    broken.write("not a picture");
    broken.close();
    CCategoryViewModel model;
    // Converted to the same format as decoration() gives, otherwise the comparison below would
    // fail on the format alone.
    const QImage folderIcon =
        model.folderIcon.value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three draws within a listing count as one decode, and a new listing tries the file once
    // more: the count is 1 after the first round and 2 after the second.
    for (int listings = 1; listings <= 2; ++listings) {
        model.slotRecDirList(listing(1), QLatin1String(kLibrary));
        for (int paint = 0; paint < 3; ++paint) {
            decoration(model, 0);
            // Waiting after each draw makes the next one meet a decode that has already failed,
            // not one still under way.
            waitForDecodes(model);
        }
        QCOMPARE(model.thumbnailCache()->decodeCount(), listings);
        QCOMPARE(decoration(model, 0), folderIcon);
    }
}

void TestCCategoryViewModelCovers::thumbnailLooksAsBefore_data()
{
    QTest::addColumn<QSize>("coverSize");
    QTest::addColumn<bool>("selected");
    QTest::newRow("500x500") << QSize(500, 500) << false;
    QTest::newRow("500x500 selected") << QSize(500, 500) << true;
    QTest::newRow("3000x3000") << QSize(3000, 3000) << false;
    // Not square, so it also shows that the cover is stretched to the inset without keeping its
    // proportions.
    QTest::newRow("120x100 made larger") << QSize(120, 100) << false;
}

// The frame is the same to the pixel; the cover, decoded at its shown size
// instead of whole, differs only by the rounding of the scaling.
void TestCCategoryViewModelCovers::thumbnailLooksAsBefore()
{
    QFETCH(QSize, coverSize);
    QFETCH(bool, selected);
    const QString cover = mediaPath(folderPath(0)) + QStringLiteral("/Folder.jpg");
    QVERIFY(writeCover(cover, coverSize, Qt::red));
    CCategoryViewModel model;
    model.slotRecDirList(listing(1), QLatin1String(kLibrary));
    // -1 matches no row, which gives the plain frame; 0 selects the one row of the listing and
    // gives the selected frame.
    model.currentRow = selected ? 0 : -1;
    decoration(model, 0);
    waitForDecodes(model);
    const QImage made = decoration(model, 0);
    const QString background =
        selected ? QStringLiteral("./images/qel/cover-select.png") : QStringLiteral("./images/qel/cover.png");
    const QImage before = thumbnailAsBefore(background, cover);
    QCOMPARE(made.size(), before.size());
    const QRect insetRect(kInsetAt, CCategoryViewModel::coverInsetSize());
    qint64 insetSum = 0;
    for (int y = 0; y < made.height(); ++y) {
        for (int x = 0; x < made.width(); ++x) {
            const int difference = channelDifference(made.pixel(x, y), before.pixel(x, y));
            // Outside the inset the picture comes from the frame alone, so no rounding is allowed
            // there. Inside it the differences are summed for the mean.
            if (!insetRect.contains(x, y))
                QVERIFY2(difference == 0, qPrintable(QStringLiteral("frame differs at %1,%2").arg(x).arg(y)));
            else
                insetSum += difference;
        }
    }
    // The average of the largest channel difference per pixel, on a scale of 0 to 255. An inset of
    // 100 x 100 pixels with a sum of 25,000 would give 2.5 and pass.
    const double meanDifference = double(insetSum) / (insetRect.width() * insetRect.height());
    qInfo("mean difference of the cover: %.2f", meanDifference);
    QVERIFY2(meanDifference < 4.0, qPrintable(QStringLiteral("mean difference %1").arg(meanDifference)));
}

void TestCCategoryViewModelCovers::songRowsShowCoverAtShownSize()
{
    const QString folder = folderPath(0);
    QVERIFY(writeCover(mediaPath(folder) + QStringLiteral("/Folder.jpg"), QSize(3000, 3000), Qt::green));
    CCategoryViewModel model;
    auto* list = new QList<Data*>;
    for (int i = 0; i < 2; ++i) {
        auto* song = new Data;
        song->type = CATEGORY_SONG;
        // For songs the name holds the whole path below the media root, here ".../Album
        // 000/01.flac" and "02.flac". The song files themselves are never made; the cover is the
        // one file in the folder.
        song->name = folder + QStringLiteral("/0%1.flac").arg(i + 1);
        list->append(song);
    }
    model.slotRecDirList(list, folder);
    // Both rows are drawn before the wait, so the second asks while the first decode may still be
    // pending. Songs of one folder share its cover, and the count must still be 1.
    decoration(model, 0);
    decoration(model, 1);
    waitForDecodes(model);
    QCOMPARE(model.thumbnailCache()->decodeCount(), 1);
    QCOMPARE(model.dirCover.size(), QSize(220, 220));
    QCOMPARE(decoration(model, 1).size(), QSize(220, 220));
    // The centre pixel of the 220 x 220 picture stands for the whole: the row must show the cover
    // kept in dirCover.
    QCOMPARE(decoration(model, 1).pixel(110, 110), model.dirCover.toImage().pixel(110, 110));
}

// Creates the application object before the cases run; QPixmap can't be used without one.
QTEST_MAIN(TestCCategoryViewModelCovers)
#include "tst_ccategoryviewmodelcovers.moc"
