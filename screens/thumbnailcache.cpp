/*
 * Decodes pictures in a small thread pool and keeps them in a byte-bounded cache. request() marks
 * a key as pending and queues a worker, which only makes the image and posts it back; takeResult()
 * then clears the mark, stores the image and emits decoded(). Workers touch neither cache nor
 * pending set, so no lock is needed while callers stay in the owner's thread.
 */
#include "screens/thumbnailcache.h"

#include "common/ccommon.h"

#include <QThread>

namespace {
// Decoding threads: enough to fill a page quickly, leaving cores to the
// player and the GUI.
const int kMaxDecodeThreads = 2;

QString cacheKey(const QString& file, const QSize& size)
{
    // The file goes in last, so a "%1" in its name is not replaced.
    return QStringLiteral("%1x%2:%3").arg(size.width()).arg(size.height()).arg(file);
}
} // namespace

ThumbnailCache::ThumbnailCache(qint64 maxBytes, QObject* parent) : QObject(parent)
{
    m_cache.setMaxCost(int(qBound<qint64>(0, maxBytes, std::numeric_limits<int>::max())));
    m_pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), kMaxDecodeThreads));
}

ThumbnailCache::~ThumbnailCache()
{
    // Workers capture this, so none may outlive the object.
    m_pool.clear();
    m_pool.waitForDone();
}

QImage ThumbnailCache::find(const QString& file, const QSize& size)
{
    const QImage* image = m_cache.object(cacheKey(file, size));
    return image ? *image : QImage();
}

bool ThumbnailCache::isPending(const QString& file, const QSize& size) const
{
    return m_pending.contains(cacheKey(file, size));
}

bool ThumbnailCache::request(const QString& file, const QSize& size)
{
    const QString key = cacheKey(file, size);
    if (m_pending.contains(key))
        return false;
    m_pending.insert(key);
    ++m_decodes;
    m_pool.start([this, file, size]() {
        const QImage image = CCommon::readScaledImage(file, size);
        QMetaObject::invokeMethod(
            this, [this, file, size, image]() { takeResult(file, size, image); }, Qt::QueuedConnection);
    });
    return true;
}

void ThumbnailCache::takeResult(const QString& file, const QSize& size, const QImage& image)
{
    const QString key = cacheKey(file, size);
    m_pending.remove(key);
    const bool readable = !image.isNull();
    // The cache owns the copy; unreadable files stay uncached and can be requested again.
    if (readable)
        m_cache.insert(key, new QImage(image), int(image.sizeInBytes()));
    emit decoded(file, size, readable);
}
