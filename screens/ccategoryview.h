#pragma once

#include <QList>
#include <QModelIndex>
#include <QScroller>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class CCategoryView;
}

class CCategoryViewDelegate;
class CCategoryViewModel;
class QMenu;
class QMessageBox;
class QPixmap;
class QStyleOption;
class QTimer;

// The library browser page: a grid of twelve entries per page of one MPD
// folder level, arrows for earlier and later pages, a place for the shared
// player bar, the row remembered per folder depth, database refreshes and
// the USB eject pop-ups.
class CCategoryView : public QWidget
{
    Q_OBJECT
public:
    explicit CCategoryView(QWidget* parent = nullptr);
    ~CCategoryView() override;

    CCategoryViewModel* getmodel() const { return model; }
    CCategoryViewDelegate* getdelegate() const { return delegate; }
    int data_count() const;

    // Number of parts of an MPD folder path split at "/", empty parts kept
    // ("Music" 1, "Music/HDD1" 2, the root "/" 2).
    static int pathDepth(const QString& dir);
    // The folder one level up from dir for the up-folder key: dir itself
    // at the roots "Music" and "smb" and at a folder named "usb", "Music"
    // for an empty dir.
    static QString upperFolder(const QString& dir);

    Ui::CCategoryView* ui = nullptr;
    QPixmap* leftPixmap = nullptr;
    QPixmap* rightPixmap = nullptr;
    QPixmap* emptyPixmap = nullptr;
    QList<int> rowStack;
    QMenu* ejectMenu = nullptr;
    QMessageBox* forceEjectBox = nullptr;
    bool firstReset = true;
    QStyleOption* styleOption = nullptr;
    CCategoryViewModel* model = nullptr;
    CCategoryViewDelegate* delegate = nullptr;
    QScroller* scroller = nullptr;
    QTimer* scrollBarTimer = nullptr;

signals:
    void requestPlayListAndDB();
    void requestPlayListAndDB_curDir(QString path);
    void sigShowWait(QString state);
    void sigSetLeftRightHide(int cur);
    void sig_umount(QString dev);
    void sig_Forciblyumount(QString dev);
    void sigEnterPlaylist(qint8 id);

public slots:
    void slotBtnRefresh(QString state);
    void slotBtnRefresh();
    void slotBtnRefresh_curDir();
    void slot_showmenu(int pos_x, int pos_y, QStringList l);
    void slot_umount();
    void slot_Forciblyumount(QString dev);
    void slotScrollerStateChanged(QScroller::State newState);
    void slot_ResetMInde();
    void slot_SaveIndex(QModelIndex cur, QModelIndex last);
    void slotBtnPlaylistClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupLook();
    void setupArrows();
    void createActions();
    void setupModelAndDelegate();
    void setupListView();
    void setupButtons();
    void setupScrolling();
    void fitRowStack();
    void showRememberedRow(int row);
};
