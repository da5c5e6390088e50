#pragma once

#include <QLineEdit>
#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QTimer>

#include "playlisttablemodel.h"
#include "playlisttableproxymodel.h"

namespace Ui {
class MainWindow;
}

class CCategoryView;
class CDlnaManager;
class CInotify;
class CMPDCommunication;
class CPlayList;
class CPlayUI;
class CUdevEventMonitor;
class Cmpdidleloop;
class Cmpdstart;
class NewEdit;
class QThread;
class UsbDisk;
class WaitTips;
class WidgetKeyboard;

// The one top-level window: owns every page and worker that lives as long
// as the program, the shared on-screen keyboard and the two busy overlays.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    static MainWindow* getInstance();
    static WidgetKeyboard* getKeyboardInstance();
    static void showKeyboard(NewEdit* edit, QLineEdit::EchoMode mode, bool bindTarget);
    static void showWaitTips();
    static void showWaitTips_Cover();
    static void hideWaitTips_Cover();

    // Front-panel serial line.
    int open_port(const char* path);
    void setTcfd();
    int frontPanelFd() const { return portFd; }

    static MainWindow* mainwindow;
    static WidgetKeyboard* keyboard;
    static WaitTips* waittips;
    static WaitTips* waittips_Cover;

signals:
    void sigPlayByPos(uint song_pos);
    void sigSetVol(int vol);
    void sigSoftVol(int vol);
    void sigCdShowUsb(QString dev, bool flag);

public slots:
    void slot_showWaitTips();
    void slot_showWaitTips(QString state);
    void slot_hideWaitTips();
    void slotHandleCmdFinishedAndDelete();
    void slotHandleMPDMessage(QString msg);
    void slotDelayUpdate();
    void slotDBUpdateFinished();

    // USB disks.
    void slotDiskAdd(QString name);
    void slot_CdShowUsb(QString dev);
    void slot_showusb();
    void slot_hideusb();
    void slotShowPopUpUSB();
    void slotUsbUmountFailed(QString dev);

    // Page switching and the queue tables.
    void hideAllSubWidget();
    void slotEnterPlayer();
    void slotEnterPlayList(qint8 id);
    void slotLeavePlayList(qint8 id);
    void searchPlayList();
    void slotPlayListPlayAction(const QModelIndex& index);
    void slotItemInfo(const QModelIndex& index, bool isProxy = true);
    void slot_ResetMInde();

    // The library browser and its folders.
    void move_widgetPlayerBar();
    void slotEnterCategotryView();
    void slotGoToUpperFolder();
    void slotShowHWdisk();
    void slotShowNAS();
    void slotShowUsbdisk();
    void slotAutoShowUsbdisk(QString path);
    void slotshowPlayerUI_p_btnplaylist(QString path);
    void slot_ShowSonglist();
    void slotshowrequestPlayListAndDB_curDir();

protected:
    void changeEvent(QEvent* e) override;

private:
    void setupMPDCommunication();
    void setupPlaylist();
    void setupPlayer();
    void setupCategoryView();
    void setupCategoryViewPlaylist();
    void openBrowserAt(const QString& folder);
    void showUpFolderButton(bool canGoUp);
    QString currentSongUri() const;
    void setupDlnaManager();
    void setupMediaFileMonitor();
    void setupUdevMonitor();
    void setupUsbDisk();
    void setupUsbHold();
    void openBootMpdGate();
    void stopWorkerThreads();

    Ui::MainWindow* ui = nullptr;
    QList<QWidget*> pages;
    CPlayList* playList = nullptr;
    PlaylistTableModel playlistTableModel;
    PlaylistTableProxyModel playlistTableProxyModel;
    QThread* mpdCommThread = nullptr;
    CMPDCommunication* mpdComm = nullptr;
    Cmpdidleloop* mpdIdleLoop = nullptr;
    Cmpdstart* mpdStart = nullptr;
    CPlayUI* playUI = nullptr;
    CCategoryView* categoryView = nullptr;
    int savedIndexButton = 11;
    CDlnaManager* dlnaManager = nullptr;
    int delayUpdateCount = 0;
    QTimer* delayUpdateTimer = nullptr;
    int refreshPending = 0;
    int portFd = -1;
    QTimer volumeRepeatTimer;
    QTimer indexTimer;
    QTimer cancelSelectTimer;
    CInotify* inotify = nullptr;
    CUdevEventMonitor* udevMonitor = nullptr;
    UsbDisk* usbDisk = nullptr;
    QThread* usbDiskThread = nullptr;
    QTimer* usbHoldTimer = nullptr;
};
