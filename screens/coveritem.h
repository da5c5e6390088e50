#pragma once

#include <QGraphicsObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

class CSearchFile;
class QThreadPool;
class QTimer;

// The cover picture of the now-playing page: the current song's folder
// picture, a picture found under the media root by a background search, or
// the default picture when it has none. The rectangle is centred on the
// item's origin; the page sets it to the size of its view. The picture is
// decoded at that size in a worker thread, once each time another picture
// is chosen; painting draws the ready picture.
class CoverItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit CoverItem(QGraphicsItem* parent = nullptr);
    ~CoverItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setRect(int left, int top, int width, int height);
    QStringList pictures() const { return m_pictures; }
    int pictureIndex() const { return m_index; }
    // The decoded picture painting draws (null: nothing, or the default
    // picture when the list is empty), and the decodes started so far.
    QPixmap readyPicture() const { return m_picture; }
    int decodeCount() const { return m_decodes; }
    bool isDecoding() const { return m_decoding; }
    bool isSearching() const { return m_searching; }

    static QPixmap* defaultPix;
    static const char* const kDefaultPicture;

signals:
    void sigSearch(QString strFilePath, QStringList strNameFilters);

public slots:
    // Takes the song's picture list (zero or one path) and deletes it.
    void slotShowFrontcover(QStringList* picture_list);
    void stopRotate();
    // Starts a search for every picture under the media root, unless one
    // runs.
    void searchPicture();

private slots:
    void slotSearchResult(QStringList list);
    void slotHandleTimer();

private:
    void restartShot(int interval);
    void endSearch();
    void decodeChosen(bool repaint);
    void takePicture(int generation, const QImage& image, bool repaint);
    QSize pictureSize() const { return QSize(m_width, m_height); }

    QTimer* m_timer = nullptr;
    QThreadPool* m_decoder = nullptr;
    QStringList m_pictures;
    CSearchFile* m_searchThread = nullptr;
    bool m_searching = false;
    int m_interval = 40;
    int m_index = -1;
    int m_left = -100;
    int m_top = -100;
    int m_width = 200;
    int m_height = 200;
    // The picture in m_picture, or on its way: its file and size.
    QString m_pictureFile;
    QSize m_pictureFileSize;
    QPixmap m_picture;
    QPixmap m_defaultScaled; // the default picture at the item's size
    int m_generation = 0;    // counts decodes; a result of an older one is dropped
    int m_decodes = 0;
    bool m_decoding = false;
};
