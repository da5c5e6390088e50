#include "screens/coveritem.h"

#include "common/ccommon.h"
#include "storage/csearchfile.h"

#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QTimer>

namespace {
// Repaint after a song change: soon with the song's own picture, a little
// later with the default picture.
const int kSongPictureShotMs = 10;
const int kDefaultPictureShotMs = 40;
// Next repaint after a search has found pictures.
const int kFoundPicturesShotMs = 30000;
const char kMediaRoot[] = "/opt/media";
const char* const kPicturePatterns[] = {"*.jpg", "*.png", "*.bmp", "*.svg"};
} // namespace

QPixmap* CoverItem::defaultPix = nullptr;
const char* const CoverItem::kDefaultPicture = "./images/qel/dist.png";

CoverItem::CoverItem(QGraphicsItem* parent)
    : QGraphicsObject(parent), m_timer(new QTimer(this)), m_decoder(new QThreadPool(this))
{
    m_decoder->setMaxThreadCount(1);
    if (!defaultPix)
        defaultPix = new QPixmap(QString::fromLatin1(kDefaultPicture));
    connect(m_timer, &QTimer::timeout, this, &CoverItem::slotHandleTimer, Qt::UniqueConnection);
}

// A search still running is stopped and its thread waited for, so that the
// item can go at any time.
CoverItem::~CoverItem()
{
    if (m_searchThread)
        m_searchThread->setstop_flag();
    endSearch();
    m_decoder->clear();
    m_decoder->waitForDone();
}

QRectF CoverItem::boundingRect() const
{
    return QRectF(m_left, m_top, m_width, m_height);
}

void CoverItem::setRect(int left, int top, int width, int height)
{
    prepareGeometryChange();
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_defaultScaled = QPixmap();
    if (!m_pictures.isEmpty())
        decodeChosen(true);
}

// Draws a picture that is ready at the item's size; a picture that could
// not be read draws nothing.
void CoverItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_pictures.isEmpty()) {
        painter->drawPixmap(boundingRect(), m_picture, QRectF());
        return;
    }
    if (m_defaultScaled.isNull() && defaultPix && !defaultPix->isNull())
        m_defaultScaled = defaultPix->scaled(pictureSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter->drawPixmap(boundingRect(), m_defaultScaled, QRectF());
}

// Decodes the chosen picture at the item's size in the worker thread,
// unless it is the one shown or on its way already. With repaint false the
// picture waits for the next repaint.
void CoverItem::decodeChosen(bool repaint)
{
    if (m_index < 0 || m_index >= m_pictures.size()) {
        ++m_generation;
        m_decoding = false;
        m_picture = QPixmap();
        m_pictureFile.clear();
        return;
    }
    const QString file = m_pictures.at(m_index);
    if (file == m_pictureFile && pictureSize() == m_pictureFileSize)
        return;
    m_pictureFile = file;
    m_pictureFileSize = pictureSize();
    const int generation = ++m_generation;
    ++m_decodes;
    m_decoding = true;
    const QSize size = pictureSize();
    m_decoder->start([this, generation, file, size, repaint]() {
        const QImage image = CCommon::readScaledImage(file, size);
        QMetaObject::invokeMethod(
            this, [this, generation, image, repaint]() { takePicture(generation, image, repaint); },
            Qt::QueuedConnection);
    });
}

void CoverItem::takePicture(int generation, const QImage& image, bool repaint)
{
    if (generation != m_generation)
        return;
    m_decoding = false;
    m_picture = QPixmap::fromImage(image);
    if (repaint)
        update(boundingRect());
}

void CoverItem::slotShowFrontcover(QStringList* picture_list)
{
    m_pictures = picture_list ? *picture_list : QStringList();
    delete picture_list;
    m_timer->setSingleShot(true);
    m_interval = m_pictures.isEmpty() ? kDefaultPictureShotMs : kSongPictureShotMs;
    slotHandleTimer();
    m_timer->start(m_interval);
}

void CoverItem::stopRotate()
{
    m_timer->stop();
}

void CoverItem::slotHandleTimer()
{
    if (!m_pictures.isEmpty()) {
        m_index = int(QRandomGenerator::global()->bounded(quint32(m_pictures.size())));
        decodeChosen(true);
    }
    update(boundingRect());
}

void CoverItem::searchPicture()
{
    if (m_searching)
        return;
    if (!m_searchThread)
        m_searchThread = new CSearchFile(nullptr);
    m_searching = true;
    connect(this, &CoverItem::sigSearch, m_searchThread, &CSearchFile::slotSearchs, Qt::QueuedConnection);
    connect(m_searchThread, &CSearchFile::sigSearchResults, this, &CoverItem::slotSearchResult,
            Qt::UniqueConnection);
    QStringList patterns;
    for (const char* pattern : kPicturePatterns)
        patterns << QString::fromLatin1(pattern);
    emit sigSearch(QString::fromLatin1(kMediaRoot), patterns);
}

void CoverItem::slotSearchResult(QStringList list)
{
    m_pictures = list;
    endSearch();
    m_timer->setSingleShot(true);
    m_interval = m_pictures.isEmpty() ? kDefaultPictureShotMs : kFoundPicturesShotMs;
    if (m_timer->isActive()) {
        slotHandleTimer();
        m_timer->start(m_interval);
    } else {
        decodeChosen(false);
    }
}

// The thread has sent its result (or was told to stop): its event loop
// ends at once, so the wait is short.
void CoverItem::endSearch()
{
    if (m_searchThread) {
        m_searchThread->quit();
        m_searchThread->wait();
        delete m_searchThread;
        m_searchThread = nullptr;
    }
    m_searching = false;
}
