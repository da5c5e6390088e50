#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

// Pictures decoded at the size they are shown, kept in a cache bounded in
// bytes with least-recently-used eviction. Decoding runs in worker threads;
// decoded() reports each result in the owner's thread, after a readable
// picture was put into the cache. A picture is decoded once while it is
// pending, whoever asks for it.
class ThumbnailCache : public QObject
{
    Q_OBJECT
public:
    explicit ThumbnailCache(qint64 maxBytes, QObject* parent = nullptr);
    // Drops the decodes not yet started and waits for the running ones.
    ~ThumbnailCache() override;

    // The cached picture of file at size, null when it is not cached. A hit
    // makes it the most recently used.
    QImage find(const QString& file, const QSize& size);
    // Starts decoding file at size unless it is pending; false when it was.
    bool request(const QString& file, const QSize& size);
    bool isPending(const QString& file, const QSize& size) const;
    int pendingCount() const { return m_pending.size(); }

    qint64 maxBytes() const { return m_cache.maxCost(); }
    qint64 totalBytes() const { return m_cache.totalCost(); }
    int count() const { return m_cache.count(); }
    // Decodes started since construction.
    int decodeCount() const { return m_decodes; }
    // Waits until no decode runs (the results still arrive as events).
    void waitForDecodes() { m_pool.waitForDone(); }

signals:
    void decoded(QString file, QSize size, bool readable);

private:
    void takeResult(const QString& file, const QSize& size, const QImage& image);

    QCache<QString, QImage> m_cache;
    QSet<QString> m_pending;
    QThreadPool m_pool;
    int m_decodes = 0;
};
