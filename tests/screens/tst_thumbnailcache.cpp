// The cache of pictures decoded at their shown size: its byte bound with
// least-recently-used eviction, the decoded size of large and small
// pictures, unreadable files, one decode per pending picture, and going
// away while decodes run.

#include "screens/thumbnailcache.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QSize kInset(181, 156);
// An upper limit for slow machines. The waits return as soon as the expected count is reached.
const int kDecodeTimeoutMs = 30000;

// Writes a gradient instead of a flat colour and returns the path, or an empty string if saving
// failed. The file format follows from the suffix of the name.
QString writePicture(const QString& path, const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, Qt::black);
    painter.fillRect(image.rect(), gradient);
    // The painter has to finish before the image is saved.
    painter.end();
    return image.save(path) ? path : QString();
}

// Four bytes per pixel: 181 * 156 * 4 gives 112944 bytes for one picture at the inset size.
qint64 insetBytes()
{
    return qint64(kInset.width()) * kInset.height() * 4;
}
} // namespace

class TestThumbnailCache : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row. Replacing the pointer deletes the former directory
    // with its files, so names such as a.png can be used again.
    void init() { m_dir.reset(new QTemporaryDir); }

    void byteBoundHoldsWithMoreThanFit();
    void hitKeepsPictureLongest();
    void decodedAtShownSize_data();
    void decodedAtShownSize();
    void unreadableIsReportedNotCached();
    void pendingPictureIsDecodedOnce();
    void goesWhileDecoding();

private:
    QString picture(const QString& name, const QSize& size = QSize(40, 40), const QColor& colour = Qt::red)
    {
        return writePicture(m_dir->filePath(name), size, colour);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestThumbnailCache::byteBoundHoldsWithMoreThanFit()
{
    // Room for three and a half pictures, 395304 bytes. Three fit and a fourth would pass the
    // bound, so the limit is not an exact multiple of the picture size.
    ThumbnailCache cache(insetBytes() * 7 / 2);
    QSignalSpy decoded(&cache, &ThumbnailCache::decoded);
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files << picture(QStringLiteral("%1.png").arg(i));
        QVERIFY(cache.request(files.last(), kInset));
        // One at a time, so that the order of use is known.
        QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), i + 1, kDecodeTimeoutMs);
        QVERIFY(cache.totalBytes() <= cache.maxBytes());
    }
    QCOMPARE(cache.count(), 3);
    QCOMPARE(cache.totalBytes(), 3 * insetBytes());
    // Ten pictures went in and three remain, so numbers 0 to 6 have been dropped and 7 to 9 are
    // still found.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(cache.find(files.at(i), kInset).isNull(), i < 7);
}

void TestThumbnailCache::hitKeepsPictureLongest()
{
    ThumbnailCache cache(insetBytes() * 2);
    QSignalSpy decoded(&cache, &ThumbnailCache::decoded);
    const QString a = picture(QStringLiteral("a.png"));
    const QString b = picture(QStringLiteral("b.png"));
    const QString c = picture(QStringLiteral("c.png"));
    cache.request(a, kInset);
    QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 1, kDecodeTimeoutMs);
    cache.request(b, kInset);
    QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 2, kDecodeTimeoutMs);
    // This lookup is part of the test: it makes a the more recently used of the two. When c
    // arrives and just two fit, b has to go, although a was decoded earlier.
    QVERIFY(!cache.find(a, kInset).isNull());
    cache.request(c, kInset);
    QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 3, kDecodeTimeoutMs);
    QVERIFY(!cache.find(a, kInset).isNull());
    QVERIFY(cache.find(b, kInset).isNull());
}

void TestThumbnailCache::decodedAtShownSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("3000x3000 JPEG in the frame") << "big.jpg" << QSize(3000, 3000) << kInset;
    QTest::newRow("3000x3000 JPEG for song rows") << "big.jpg" << QSize(3000, 3000) << QSize(220, 220);
    QTest::newRow("500x500 JPEG") << "Folder.jpg" << QSize(500, 500) << kInset;
    // The shown size is exact: the picture is enlarged, and 40 by 30 becomes 181 by 156 although
    // the proportions differ.
    QTest::newRow("small PNG made larger") << "small.png" << QSize(40, 30) << kInset;
}

void TestThumbnailCache::decodedAtShownSize()
{
    QFETCH(QString, name);
    QFETCH(QSize, source);
    QFETCH(QSize, shown);
    const QString file = picture(name, source, Qt::blue);
    QVERIFY(!file.isEmpty());
    ThumbnailCache cache(insetBytes() * 10);
    QSignalSpy decoded(&cache, &ThumbnailCache::decoded);
    cache.request(file, shown);
    QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 1, kDecodeTimeoutMs);
    // The third argument of the signal tells whether the decode succeeded, and the first carries
    // the file name.
    QCOMPARE(decoded.at(0).at(2).toBool(), true);
    const QImage image = cache.find(file, shown);
    QCOMPARE(image.size(), shown);
    // The total must follow the real size of the decoded image. For 220 by 220 at four bytes per
    // pixel that is 193600 bytes, whatever the size of the source.
    QCOMPARE(cache.totalBytes(), qint64(image.sizeInBytes()));
}

void TestThumbnailCache::unreadableIsReportedNotCached()
{
    QFile broken(m_dir->filePath(QStringLiteral("Folder.jpg")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The name ends in .jpg but the content is plain text, so the file opens and the decode fails.
    broken.write("not a picture");
    broken.close();
    ThumbnailCache cache(insetBytes() * 10);
    QSignalSpy decoded(&cache, &ThumbnailCache::decoded);
    cache.request(broken.fileName(), kInset);
    QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 1, kDecodeTimeoutMs);
    QCOMPARE(decoded.at(0).at(0).toString(), broken.fileName());
    QCOMPARE(decoded.at(0).at(2).toBool(), false);
    QCOMPARE(cache.count(), 0);
    // A failed decode must also give up its pending entry, or the picture would count as being
    // decoded for good.
    QCOMPARE(cache.pendingCount(), 0);
}

void TestThumbnailCache::pendingPictureIsDecodedOnce()
{
    const QString file = picture(QStringLiteral("a.jpg"), QSize(1500, 1500));
    ThumbnailCache cache(insetBytes() * 10);
    QSignalSpy decoded(&cache, &ThumbnailCache::decoded);
    QVERIFY(cache.request(file, kInset));
    // The second request comes before the test has processed any events, while the first still
    // counts as pending, so it is turned down with false.
    QVERIFY(!cache.request(file, kInset));
    QVERIFY(cache.isPending(file, kInset));
    QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 1, kDecodeTimeoutMs);
    // One signal alone could hide a second decode that is still running, so the number of decodes
    // is checked as well.
    QCOMPARE(cache.decodeCount(), 1);
    QVERIFY(!cache.isPending(file, kInset));
}

void TestThumbnailCache::goesWhileDecoding()
{
    // Allocated on the heap so that it can be deleted at a chosen moment, with four large decodes
    // requested. The spy outlives it and keeps its count.
    auto* cache = new ThumbnailCache(insetBytes() * 10);
    QSignalSpy decoded(cache, &ThumbnailCache::decoded);
    for (int i = 0; i < 4; ++i)
        cache->request(picture(QStringLiteral("%1.jpg").arg(i), QSize(1500, 1500)), kInset);
    delete cache;
    // Gives events that were already queued a chance to arrive. No result may be reported once the
    // cache is gone.
    QCoreApplication::processEvents();
    QCOMPARE(decoded.count(), 0);
}

// Starts without a GUI application, which is enough because the test works with QImage and not
// with pixmaps or widgets.
QTEST_GUILESS_MAIN(TestThumbnailCache)
#include "tst_thumbnailcache.moc"
