#pragma once

#include <QList>
#include <QModelIndex>
#include <QPixmap>
#include <QScroller>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class CCategoryView;
}

class CCategoryViewDelegate;
class CCategoryViewModel;
class NewPushButton;
class QMenu;
class QMessageBox;
class QStyleOption;
class QTimer;

// The library browser page: a grid of twelve entries per page of one MPD
// folder level, arrows for earlier and later pages, a place for the shared
// player bar, the row remembered per folder depth, database refreshes and
// the USB eject pop-ups.
class CCategoryView : public QWidget
{
    Q_OBJECT
    // The page's own tests look at its form and state.
    friend class TestCCategoryView;
    friend class TestCCategoryViewDelegate;
    friend class TestCCategoryViewMpd;
    friend class TestMainWindowRemote;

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

    // The folder shown, and opening another one: the grid lists it when the
    // page shows (openFolder) or at once (listFolder).
    QString currentDir() const;
    void openFolder(const QString& dir);
    void listFolder(const QString& dir);
    void relistCurrentFolder();
    // Music was sent to the queue from the browser: the mark is cleared.
    void clearPlayRequest();
    // Listings the MPD worker handed over in queued calls that still wait
    // are taken in now (before the page goes).
    void takePendingListings();
    // The rows remembered per folder depth: forgotten when another root
    // opens; the one of the current depth (0 when none or past the end).
    void forgetRememberedRows();
    int rememberedRow() const;

    // The grid's focus, as the remote moves it.
    int pageColumns() const;
    int pageSize() const;
    void focusGridRow(int row);
    void clearGridFocus();
    // The focused row (made row 0 when none), with the keyboard focus on the
    // grid and a pending return to the now-playing page cancelled.
    int takeGridFocus();
    // A key press as the remote delivers it to the grid.
    void sendGridKey(int key);
    void scrollGridOnePage();
    // The page arrows for the page that holds row cur.
    void updatePageArrows(int cur);
    // OK pressed and released on the focused entry.
    void pressFocusedEntry();
    void releaseFocusedEntry();
    void stopReturnTimer();

    // The USB eject pop-ups as the remote steers them.
    bool ejectMenuShown() const;
    void sendEjectMenuKey(int key);
    void closeEjectMenu();
    bool ejectQuestionShown() const;
    void chooseEjectAnswer(bool yes);
    void confirmEjectAnswer();

    // The player and refresh buttons live on the shared player bar; the
    // player button leads back to the now-playing page.
    NewPushButton* playerButton() const;
    NewPushButton* refreshButton() const;
    void setPlayerButtonShown(bool shown);
    void returnToPlayer();
    // The player bar, lent by the now-playing page while the browser shows.
    void holdPlayerBar(QWidget* bar);

signals:
    void requestPlayListAndDB();
    void requestPlayListAndDB_curDir(QString path);
    void sigShowWait(QString state);
    void sigSetLeftRightHide(int cur);
    void sig_umount(QString dev);
    void sig_Forciblyumount(QString dev);
    void sigEnterPlaylist(qint8 id);
    void sigUpFolderClicked();
    // A folder of the grid was opened.
    void sigFolderRequested(QString path);
    // The picture of the songs of the folder listed.
    void sigFolderSongImage(QPixmap picture);
    void sigPlayerClicked();
    void sigRefreshClicked();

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
    // The form and the page's state are the page's own: others use the
    // intent methods above.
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
