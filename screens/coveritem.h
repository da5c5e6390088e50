#pragma once

#include <QGraphicsObject>
#include <QString>
#include <QStringList>

class CSearchFile;
class QTimer;

// The cover picture of the now-playing page: the current song's folder
// picture, a picture found under the media root by a background search, or
// the default picture when it has none. The rectangle is centred on the
// item's origin; the page sets it to the size of its view.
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

    QTimer* m_timer = nullptr;
    QStringList m_pictures;
    CSearchFile* m_searchThread = nullptr;
    bool m_searching = false;
    int m_interval = 40;
    int m_index = -1;
    int m_left = -100;
    int m_top = -100;
    int m_width = 200;
    int m_height = 200;
};
