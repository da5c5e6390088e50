#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>

class QTimer;

// Item delegate of the library browser's grid: paints the entries the
// standard way and turns touches and the remote's OK key into the browser's
// requests. A short tap on a folder plays it, a hold of 0.3 s to 1 s opens
// it, a longer hold does nothing; songs and stored playlists play at once.
class CCategoryViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CCategoryViewDelegate(QObject* parent = nullptr);
    ~CCategoryViewDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Lists path (the browser's first folder, a root, a disk or a share).
    void firstTimeIn(const QString& path);

    QTimer* holdTicker = nullptr;  // counts a touch hold on a folder
    float holdSeconds = 0;         // length of that hold, in steps of 0.3 s
    QTimer* returnTimer = nullptr; // back to the now-playing page when it fires

signals:
    void sigReqDirectory(QString path);
    void sigPlayDirectory(QString path);
    void sigPlaySong(QString uri);
    void sigPlayPlayList(QString uri);

public slots:
    void slotCddir();
    // A drag took the touch over: its release never comes here, so the hold
    // it started ends now.
    void cancelHold();
    void slot_MouseButtonPress(QModelIndex index);
    void slot_MouseButtonRelease(QModelIndex index);

private:
    void pressed(const QModelIndex& index);
    void released(const QModelIndex& index);
};
