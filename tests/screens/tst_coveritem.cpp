/*
 * Runs a CoverItem inside a small QGraphicsScene and judges it by the pixels it paints and by its
 * child timer. A test hands over a song's list of pictures, waits until the background decoding
 * ends, renders the scene into a transparent image and compares one pixel with the expected
 * colour. The scene owns the item, so dropping the scene is how a test makes the item go in the
 * middle of decoding or searching. The remaining tests check how the timer's pending shot decides
 * what a search result does.
 */
#include "screens/coveritem.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// Side of the item, the scene and the canvas alike. Halved it gives 50, so the scene runs from -50
// to 50 and canvas pixel (50, 50) falls on the scene's origin.
const int kSide = 100;
const int kSearchEndsWithinMs = 30000;

// Returns the path written, or an empty string when saving fails. The image format follows from
// the suffix of the name, so .jpg files may come back with slightly changed colours.
QString writePicture(const QString& dir, const QString& name, const QColor& colour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir + QLatin1Char('/') + name;
    return image.save(path) ? path : QString();
}

// Compares channel by channel and also demands full opacity, so an unpainted, transparent pixel
// never passes, whatever its colour.
bool sameColour(QRgb a, const QColor& b, int tolerance = 8 /* JPEG */)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance && qAlpha(a) == 255;
}
} // namespace

class TestCoverItem : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void songPictureIsPainted();
    void emptyListPaintsDefaultPicture();
    void unreadablePicturePaintsNothing();
    void pictureIsDecodedOnceAtShownSize();
    void nextSongReplacesPicture();
    void itemGoesWhileDecoding();
    void songChangeGivesOneShortShot_data();
    void songChangeGivesOneShortShot();
    void stopRotateCancelsPendingShot();
    void searchResultRepaintsOnlyWhileShotPending_data();
    void searchResultRepaintsOnlyWhileShotPending();
    void secondSearchRequestIsIgnored();
    void itemGoesWhileSearchRuns();

private:
    QRgb pixelAt(int x, int y);
    QRgb centrePixel() { return pixelAt(kSide / 2, kSide / 2); }
    QTimer* timer() const { return m_item->findChild<QTimer*>(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QGraphicsScene> m_scene;
    // Not owned here: addItem() gives the item to m_scene. A test that resets the scene early must
    // clear this pointer too.
    CoverItem* m_item = nullptr;
};

void TestCoverItem::init()
{
    m_dir.reset(new QTemporaryDir);
    m_scene.reset(new QGraphicsScene);
    m_scene->setSceneRect(-kSide / 2, -kSide / 2, kSide, kSide);
    m_item = new CoverItem(nullptr);
    m_item->setRect(-kSide / 2, -kSide / 2, kSide, kSide);
    m_scene->addItem(m_item);
}

void TestCoverItem::cleanup()
{
    // The scene goes first and takes the item with it, so the item is gone before the directory
    // with its pictures is removed.
    m_scene.reset();
    m_item = nullptr;
    m_dir.reset();
}

QRgb TestCoverItem::pixelAt(int x, int y)
{
    QImage canvas(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    // The canvas starts transparent so that alpha 0 in the result means nothing was painted there.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    m_scene->render(&painter, QRectF(0, 0, kSide, kSide), m_scene->sceneRect());
    painter.end();
    return canvas.pixel(x, y);
}

void TestCoverItem::songPictureIsPainted()
{
    const QString red = writePicture(m_dir->path(), QStringLiteral("Folder.jpg"), Qt::red);
    m_item->slotShowFrontcover(new QStringList{red});
    QCOMPARE(m_item->pictures(), QStringList{red});
    QCOMPARE(m_item->pictureIndex(), 0);
    QTRY_VERIFY(sameColour(centrePixel(), Qt::red));
}

// A large picture is decoded once, at the item's size, whatever the shots
// and repaints that follow.
void TestCoverItem::pictureIsDecodedOnceAtShownSize()
{
    QImage large(1600, 1200, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    const QString file = m_dir->filePath(QStringLiteral("Folder.jpg"));
    QVERIFY(large.save(file));
    m_item->slotShowFrontcover(new QStringList{file});
    QTRY_VERIFY(!m_item->isDecoding());
    QCOMPARE(m_item->readyPicture().size(), QSize(kSide, kSide));
    // Pending shots must run out first, or the count below could miss a decode they start.
    QTRY_VERIFY(!timer()->isActive());
    for (int i = 0; i < 3; ++i)
        QVERIFY(sameColour(centrePixel(), Qt::darkGreen));
    QCOMPARE(m_item->decodeCount(), 1);
}

// The next song's picture replaces the last one, even when the last one is
// still being decoded.
void TestCoverItem::nextSongReplacesPicture()
{
    const QString red = writePicture(m_dir->path(), QStringLiteral("a.jpg"), Qt::red);
    const QString blue = writePicture(m_dir->path(), QStringLiteral("b.jpg"), Qt::blue);
    m_item->slotShowFrontcover(new QStringList{red});
    m_item->slotShowFrontcover(new QStringList{blue});
    QTRY_VERIFY(!m_item->isDecoding());
    QVERIFY(sameColour(centrePixel(), Qt::blue));
    // Both requests count as decodes, even though the red picture has been replaced by the time of
    // the check.
    QCOMPARE(m_item->decodeCount(), 2);
}

void TestCoverItem::itemGoesWhileDecoding()
{
    QImage large(2000, 2000, QImage::Format_RGB32);
    large.fill(Qt::red);
    const QString file = m_dir->filePath(QStringLiteral("Folder.jpg"));
    QVERIFY(large.save(file));
    m_item->slotShowFrontcover(new QStringList{file});
    // Without decoding under way at this point, the test would not exercise the item's destruction
    // in mid-decode.
    QVERIFY(m_item->isDecoding());
    m_scene.reset();
    m_item = nullptr;
    // Delivers events the decoding may have queued for the item, which no longer exists.
    QCoreApplication::processEvents();
}

void TestCoverItem::emptyListPaintsDefaultPicture()
{
    QVERIFY2(CoverItem::defaultPix && !CoverItem::defaultPix->isNull(), "images/qel/dist.png missing");
    m_item->slotShowFrontcover(new QStringList);
    const QImage expected = CoverItem::defaultPix->toImage().scaled(kSide, kSide, Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation);
    // A point on the record's label, away from the spindle hole.
    const int x = kSide / 2;
    // 100 * 2 / 5 = 40, so the point lies 10 pixels above the centre.
    const int y = kSide * 2 / 5;
    const QRgb pixel = pixelAt(x, y);
    QVERIFY(qAlpha(pixel) > 0);
    QVERIFY(sameColour(pixel, expected.pixelColor(x, y), 24));
}

void TestCoverItem::unreadablePicturePaintsNothing()
{
    // The list names a file that was not written, which differs from an empty list: the item stays
    // transparent here instead of falling back to the default picture.
    m_item->slotShowFrontcover(new QStringList{m_dir->path() + QStringLiteral("/gone.jpg")});
    QTRY_VERIFY(!m_item->isDecoding());
    QCOMPARE(qAlpha(centrePixel()), 0);
}

void TestCoverItem::songChangeGivesOneShortShot_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<int>("interval");
    QTest::newRow("song picture") << true << 10;
    QTest::newRow("default picture") << false << 40;
}

void TestCoverItem::songChangeGivesOneShortShot()
{
    QFETCH(bool, withPicture);
    QFETCH(int, interval);
    QStringList* list = new QStringList;
    if (withPicture)
        *list << writePicture(m_dir->path(), QStringLiteral("Cover.jpg"), Qt::blue);
    m_item->slotShowFrontcover(list);
    QVERIFY(timer()->isActive());
    QVERIFY(timer()->isSingleShot());
    QCOMPARE(timer()->interval(), interval);
    QTRY_VERIFY(!timer()->isActive());
}

void TestCoverItem::stopRotateCancelsPendingShot()
{
    m_item->slotShowFrontcover(new QStringList);
    m_item->stopRotate();
    QVERIFY(!timer()->isActive());
}

void TestCoverItem::searchResultRepaintsOnlyWhileShotPending_data()
{
    QTest::addColumn<bool>("shotPending");
    QTest::newRow("shot pending") << true;
    QTest::newRow("no shot") << false;
}

// A search result that comes while a shot is pending shows one of the found
// pictures at once and the next 30 s later; otherwise it waits.
void TestCoverItem::searchResultRepaintsOnlyWhileShotPending()
{
    QFETCH(bool, shotPending);
    const QString green = writePicture(m_dir->path(), QStringLiteral("g.png"), Qt::green);
    m_item->slotShowFrontcover(new QStringList);
    if (!shotPending)
        m_item->stopRotate();
    // Called by name through the meta-object system; within one thread the call is direct, so the
    // state can be checked right after it.
    QVERIFY(QMetaObject::invokeMethod(m_item, "slotSearchResult", Q_ARG(QStringList, QStringList{green})));
    QCOMPARE(m_item->pictures(), QStringList{green});
    QCOMPARE(timer()->isActive(), shotPending);
    // -1 means no picture has been chosen from the new list yet.
    QCOMPARE(m_item->pictureIndex(), shotPending ? 0 : -1);
    if (shotPending)
        QCOMPARE(timer()->interval(), 30000);
}

// /opt/media may be missing here: the search then ends with an empty list.
void TestCoverItem::secondSearchRequestIsIgnored()
{
    m_item->searchPicture();
    QVERIFY(m_item->isSearching());
    m_item->searchPicture();
    QTRY_VERIFY_WITH_TIMEOUT(!m_item->isSearching(), kSearchEndsWithinMs);
}

// The page may go while the search thread walks the media tree.
void TestCoverItem::itemGoesWhileSearchRuns()
{
    m_item->searchPicture();
    QVERIFY(m_item->isSearching());
    m_scene.reset();
    m_item = nullptr;
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestCoverItem)
#include "tst_coveritem.moc"
