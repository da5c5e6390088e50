#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QWidget>

class CStyledItemDelegate;
class QAbstractItemModel;
class QModelIndex;
class QStyleOption;
class Ui_CPlayList;

// The queue page: the play queue as a table with a search field, the time
// of the playing song and the number of songs. The main window gives the
// table the shared queue proxy, so that a search here filters both queue
// tables.
class CPlayList : public QWidget
{
    Q_OBJECT
    // The page's own tests look at its form and state.
    friend class TestCPlayList;

public:
    explicit CPlayList(QWidget* parent = nullptr);
    ~CPlayList() override;

    // The table shows model (the queue's shared filter) with the page's
    // columns; a tap on a row's play or info button is signalled.
    void setQueueModel(QAbstractItemModel* model);
    QString searchText() const;

signals:
    void requestPlayList();
    void requestPlayListAndDB();
    void sigLeavePlayList(qint8 leave_id);
    void sigEnterPlayer();
    void sigSearchTextChanged(QString text);
    void sigRowPlayClicked(QModelIndex index);
    void sigRowInfoClicked(QModelIndex index);

public slots:
    void slotEnterPlayList(qint8 enter_id);
    void saveGeo();
    void slotUpdateListCount(int count);
    void slotUpdateCurrentSongTime(QString time);
    void slotHandleSearchClicked();
    // The picture the rows show for songs of the folder the browser lists.
    void slotShowSongImage(QPixmap picture);

    void on_btnPlayer_clicked();
    void on_buttonReturn_clicked();
    void on_refresh_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The form and the page's state are the page's own: others use the
    // intent methods above.
    Ui_CPlayList* ui;
    CStyledItemDelegate* m_delegate;

    void setupButtons();
    void setupTable();
    void restoreGeo();

    QByteArray m_geometry;
    qint8 m_enterId = 0;
    QStyleOption* m_option = nullptr;
};
