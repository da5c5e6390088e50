/*
 * Checks the CCommon helpers that read, scale, stack, fade and turn pictures, put them on labels
 * and install kinetic scrolling. initTestCase() paints three small two-coloured PNG files into a
 * temporary folder, and most tests pass those paths to a helper and compare single pixels of the
 * result. The sharp colour boundary in the middle shows whether a picture was stretched, turned or
 * covered. The files are shared by the tests, so a test that needs another picture saves it under
 * a name of its own.
 */
#include "common/ccommon.h"

#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScroller>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Alpha may be off by one after scaling with opacity.
bool near(int value, int expected)
{
    // A difference of 1 absorbs rounding: half of 255 is 127.5 and may end up as 127 or 128.
    return qAbs(value - expected) <= 1;
}

} // namespace

class TestImageHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void singleIsStretchedToSize();
    void singleWithoutValidSizeKeepsImageSize_data();
    void singleWithoutValidSizeKeepsImageSize();
    void opacityScalesAlphaOnly();
    void listShowsLowerImageThroughUpper();
    void listWithEmptySizeIsNull();
    void angleZeroEqualsList();
    void quarterTurnIsClockwise();
    void missingFileGivesTransparentPixmap();
    void scaledReadGivesShownSize_data();
    void scaledReadGivesShownSize();
    void labelImageTakesLabelSize();
    void labelOfZeroWidthGetsNullPixmap();
    void labelPixmapScalesContents();
    void kineticScroller_data();
    void kineticScroller();

private:
    // Returns the full path, or an empty string if writing failed, so callers can test the result.
    // The suffix of the name picks the file format.
    QString save(const QString& name, const QImage& image);

    // Owns the files on disk: the folder goes with the test object, so the paths below are valid
    // only as long as it lives.
    QTemporaryDir m_dir;
    QString m_halves;       // 100x50: left half red, right half blue
    QString m_redAndClear;  // 100x50: left half red, right half transparent
    QString m_clearAndBlue; // 100x50: left half transparent, right half blue
};

QString TestImageHelpers::save(const QString& name, const QImage& image)
{
    const QString path = m_dir.filePath(name);
    return image.save(path) ? path : QString();
}

static QImage halves(const QColor& left, const QColor& right)
{
    QImage image(100, 50, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Source mode stores the colour with its own alpha instead of blending it with what is already
    // there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, 50, 50, left);
    painter.fillRect(50, 0, 50, 50, right);
    return image;
}

void TestImageHelpers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_halves = save("halves.png", halves(kRed, kBlue));
    m_redAndClear = save("red-clear.png", halves(kRed, Qt::transparent));
    m_clearAndBlue = save("clear-blue.png", halves(Qt::transparent, kBlue));
    // A failure here keeps the test functions from running, so they can rely on the three files.
    QVERIFY(!m_halves.isEmpty() && !m_redAndClear.isEmpty() && !m_clearAndBlue.isEmpty());
}

void TestImageHelpers::scaledReadGivesShownSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("large JPEG shrunk, aspect not kept")
        << "big.jpg" << QSize(2400, 1600) << QSize(181, 156) << QSize(181, 156);
    QTest::newRow("small PNG made larger") << "small.png" << QSize(20, 10) << QSize(80, 80) << QSize(80, 80);
    QTest::newRow("no size: own size") << "own.jpg" << QSize(64, 48) << QSize() << QSize(64, 48);
    // An empty name means that no file is saved. The expected size is 0x0, the size of a null
    // QImage; a default QSize() is -1x-1 and would not compare equal.
    QTest::newRow("missing file") << "" << QSize() << QSize(181, 156) << QSize(0, 0);
}

// The left half red, the right half blue survives the scaling.
void TestImageHelpers::scaledReadGivesShownSize()
{
    QFETCH(QString, name);
    QFETCH(QSize, source);
    QFETCH(QSize, size);
    QFETCH(QSize, expected);
    QString file = m_dir.filePath(QStringLiteral("missing.jpg"));
    // RGB32 drops the alpha channel, which JPEG cannot store. scaled() ignores the aspect ratio by
    // default, so the source has exactly the given size with the boundary still in the middle.
    if (!name.isEmpty())
        file = save(name, halves(kRed, kBlue).scaled(source).convertToFormat(QImage::Format_RGB32));
    const QImage image = CCommon::readScaledImage(file, size);
    QCOMPARE(image.size(), expected);
    QCOMPARE(image.isNull(), expected.isEmpty());
    if (image.isNull())
        return;
    // Samples at one and three quarters of the width stay clear of the boundary: for width 181
    // these are columns 45 and 135, with the change near 90. The limits 200 and 60 leave room for
    // JPEG loss and smoothing.
    const QColor left = image.pixelColor(image.width() / 4, image.height() / 2);
    const QColor right = image.pixelColor(image.width() * 3 / 4, image.height() / 2);
    QVERIFY(left.red() > 200 && left.blue() < 60);
    QVERIFY(right.blue() > 200 && right.red() < 60);
}

void TestImageHelpers::singleIsStretchedToSize()
{
    const QImage image = CCommon::preparePixmap(m_halves, QSize(40, 40), 1.0f).toImage();
    QCOMPARE(image.size(), QSize(40, 40));
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    // The colour boundary moves from column 50 of 100 to column 20 of 40.
    QCOMPARE(image.pixelColor(18, 20), kRed);
    // Columns 19 and 20 are not checked, since scaling may mix the colours right at the boundary.
    QCOMPARE(image.pixelColor(21, 20), kBlue);
    // Opposite corners prove that the aspect ratio is not kept: 100x50 fitted into 40x40 would be
    // only 40x20 and could not reach both.
    QCOMPARE(image.pixelColor(0, 0), kRed);
    QCOMPARE(image.pixelColor(39, 39), kBlue);
}

void TestImageHelpers::singleWithoutValidSizeKeepsImageSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("invalid") << QSize();
    // QSize::isValid() accepts this size, as it only asks for values of at least 0. The fallback
    // to the image's size has to cover zero as well as negative sides.
    QTest::newRow("width 0") << QSize(0, 40);
    QTest::newRow("negative height") << QSize(40, -1);
}

void TestImageHelpers::singleWithoutValidSizeKeepsImageSize()
{
    QFETCH(QSize, size);
    const QImage image = CCommon::preparePixmap(m_halves, size, 1.0f).toImage();
    QCOMPARE(image.size(), QSize(100, 50));
    QCOMPARE(image.pixelColor(10, 10), kRed);
    QCOMPARE(image.pixelColor(90, 10), kBlue);
}

void TestImageHelpers::opacityScalesAlphaOnly()
{
    const QImage image = CCommon::preparePixmap(m_redAndClear, QSize(100, 50), 0.5f).toImage();
    const QColor drawn = image.pixelColor(20, 20);
    // The pixmap is premultiplied, but pixelColor() divides the alpha out again. Opacity 0.5 must
    // therefore show as alpha of about 128 with red still at 255, not as a darker red.
    QVERIFY2(near(drawn.alpha(), 128), qPrintable(QString::number(drawn.alpha())));
    QCOMPARE(drawn.red(), 255);
    QCOMPARE(drawn.blue(), 0);
    QCOMPARE(image.pixelColor(80, 20).alpha(), 0);
}

void TestImageHelpers::listShowsLowerImageThroughUpper()
{
    const QImage image =
        CCommon::preparePixmap(QStringList{m_redAndClear, m_clearAndBlue}, QSize(100, 50), 1.0f).toImage();
    // The opaque halves do not overlap, so this part would pass in either stacking order; the
    // glass picture below settles the order.
    QCOMPARE(image.pixelColor(20, 20), kRed);
    QCOMPARE(image.pixelColor(80, 20), kBlue);

    // A see-through upper image blends with the lower one.
    QImage glass(10, 10, QImage::Format_ARGB32);
    glass.fill(QColor(0, 0, 255, 128));
    const QString glassFile = save("glass.png", glass);
    const QImage blended =
        CCommon::preparePixmap(QStringList{m_redAndClear, glassFile}, QSize(100, 50), 1.0f).toImage();
    // Blue with alpha 128 over opaque red leaves 255 - 128 = 127 of the red and adds 128 of blue.
    // With the first file on top, the pixel would be plain red.
    const QColor mixed = blended.pixelColor(20, 20);
    QCOMPARE(mixed.alpha(), 255);
    QVERIFY(near(mixed.red(), 127) && near(mixed.blue(), 128));
}

void TestImageHelpers::listWithEmptySizeIsNull()
{
    // A list has no fallback to an image's own size, unlike a single file: an empty size gives a
    // null pixmap, with or without an angle.
    QVERIFY(CCommon::preparePixmap(QStringList{m_halves}, QSize(), 1.0f).isNull());
    QVERIFY(CCommon::preparePixmap(QStringList{m_halves}, 0.0f, QSize(0, 40), 1.0f).isNull());
}

void TestImageHelpers::angleZeroEqualsList()
{
    const QStringList files{m_redAndClear, m_clearAndBlue};
    const QImage list = CCommon::preparePixmap(files, QSize(40, 40), 0.8f).toImage();
    const QImage rotated = CCommon::preparePixmap(files, 0.0f, QSize(40, 40), 0.8f).toImage();
    // Comparing whole images covers size and every pixel, so the overload with an angle must stack
    // and fade exactly like the one without.
    QCOMPARE(rotated, list);
}

void TestImageHelpers::quarterTurnIsClockwise()
{
    // Turned by 90 degrees about (19, 19), the red left half comes on top.
    const QImage image = CCommon::preparePixmap(QStringList{m_halves}, 90.0f, QSize(40, 40), 1.0f).toImage();
    // The turn takes a point (x, y) to (38 - y, x). So (20, 5) shows column 5 of the stretched
    // picture and (20, 30) shows column 30, on either side of the boundary at 20. A turn the other
    // way would swap the colours.
    QCOMPARE(image.pixelColor(20, 5), kRed);
    QCOMPARE(image.pixelColor(20, 30), kBlue);
}

void TestImageHelpers::missingFileGivesTransparentPixmap()
{
    const QString missing = m_dir.filePath("missing.png");
    const QImage single = CCommon::preparePixmap(missing, QSize(40, 30), 1.0f).toImage();
    const QImage list = CCommon::preparePixmap(QStringList{missing}, QSize(40, 30), 1.0f).toImage();
    QImage transparent(40, 30, QImage::Format_ARGB32_Premultiplied);
    transparent.fill(Qt::transparent);
    QCOMPARE(single, transparent);
    QCOMPARE(list, transparent);
    // Without a usable size there is no image size to fall back on either, so the result is null
    // instead of transparent.
    QVERIFY(CCommon::preparePixmap(missing, QSize(), 1.0f).isNull());
}

void TestImageHelpers::labelImageTakesLabelSize()
{
    QLabel label;
    // The label gets its size before the call because the pixmap is expected to be made for that
    // size.
    label.resize(60, 30);
    CCommon::setupLabelImage(&label, m_halves, 1.0f);
    QVERIFY(label.hasScaledContents());
    const QImage image = label.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(image.size(), QSize(60, 30));
    QCOMPARE(image.pixelColor(5, 15), kRed);
    QCOMPARE(image.pixelColor(55, 15), kBlue);
}

// Width 0 must not reach the single-file fallback: preparePixmap() would answer with the full
// 100x50 picture, while the label is to get none.
void TestImageHelpers::labelOfZeroWidthGetsNullPixmap()
{
    QLabel label;
    label.resize(0, 30);
    CCommon::setupLabelImage(&label, m_halves, 1.0f);
    QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
}

void TestImageHelpers::labelPixmapScalesContents()
{
    QLabel label;
    QPixmap pixmap(8, 4);
    pixmap.fill(kBlue);
    CCommon::setupLabelPixmap(&label, pixmap);
    QVERIFY(label.hasScaledContents());
    // The pixmap is stored at its own 8x4 size; the stretching is left to the label when it
    // paints.
    QCOMPARE(label.pixmap(Qt::ReturnByValue).toImage(), pixmap.toImage());
}

void TestImageHelpers::kineticScroller_data()
{
    QTest::addColumn<bool>("touch");
    QTest::newRow("touch") << true;
    QTest::newRow("left mouse button") << false;
}

void TestImageHelpers::kineticScroller()
{
    QFETCH(bool, touch);

    // A grabbed gesture has a recognizer type registered above
    // Qt::CustomGesture.
    QListView view;
    QScroller* scroller = CCommon::installKineticScroller(&view, touch);
    // An item view scrolls through its viewport, so the scroller belongs there and not to the
    // view. QScroller::scroller() creates a missing scroller on demand, so only the gesture check
    // below proves that something was grabbed.
    QCOMPARE(scroller, QScroller::scroller(view.viewport()));
    QVERIFY(QScroller::grabbedGesture(view.viewport()) > Qt::CustomGesture);

    QLabel label;
    QScroller* labelScroller = CCommon::installKineticScroller(&label, touch);
    QVERIFY(labelScroller);
    QCOMPARE(labelScroller, QScroller::scroller(&label));
    // A plain widget gets a scroller of its own but no grabbed gesture, for touch and mouse alike.
    QVERIFY(QScroller::grabbedGesture(&label) <= Qt::CustomGesture);
}

// Pixmaps and widgets need a GUI application object, which this macro creates.
QTEST_MAIN(TestImageHelpers)
#include "tst_imagehelpers.moc"
