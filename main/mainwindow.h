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
class NewPushButton;
class OutputSelector;
class QThread;
class Remoter;
class SetNetwork;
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
    void sigSetShowAudio(QString command);
    void sigSetShowOLED_IP(bool wireless);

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

    // Audio output, volume display and idle save.
    void slot_ShowVol(int hw);
    void slot_SetShowAudio(QString au);
    void slotGotoListpage();
    void slotSetWatchdog();
    void slotSetOLED_IP();

    // Remote control, the routing core, queue and play modes (frontpanel/mainwindowremote.cpp).
    // Focus areas, menu bar, play/pause key, volume and the browser arrows.
    void slot_RemoterSetSelectmenubar(int remotermenu);
    void slot_RemoterSetSelectmenubutton(int index);
    void slot_RemoterButton_OK_PRESSED(int index);
    void slot_RemoterButton_OK_RELEASED(int index);
    void slot_RemoterButton_UP(int index, bool state);
    void slot_RemoterButton_PLAY_PAUSE(bool flag);
    void slot_RemoterVol(int vol);
    void slot_TimerAddvol();
    void slot_TimerSubvol();
    void slotSetLeftRightHide(int cur);
    // Queue table, song-list button and play-mode buttons.
    void slot_RemoterPlayList_button(int button);
    void slot_TimerSetIndex();
    void slot_TimerCancelSelectStart(QModelIndex current, QModelIndex previous);
    void slot_TimerCancelSelect();
    void slot_RemoterShowSonglist(int key);
    void slot_RemoterPlayMode(int key);
    // Key-hold timers.
    void slotPlay_Pause();
    void slotUpFolder();
    void slotStartMenu_timer();
    void slotGotoCurrentSongdir();

    // Remote control, the library browser (frontpanel/mainwindowbrowserremote.cpp).
    void slot_RemoterPlayDirectory_button(int code);
    void slot_RemoterPlay_OK_PRESSED();
    void slot_RemoterPlay_OK_RELEASED();
    void slot_RemoterRight_button(int code);
    void slot_RemoterDialo_button(int code);

protected:
    void changeEvent(QEvent* e) override;

private:
    // Remote control, the routing core, queue and play modes (frontpanel/mainwindowremote.cpp).
    void setupRemoter();
    void stopRemoter();
    void connectRemoterSignals();
    void createRemoterTimers();
    void Remoter_mainhandle(int menu);
    void Remoter_listhandle(int menu);
    void Remoter_Cancel_Selected(int index);
    void showMenubarFocus(int index);
    void leaveMenubar();
    void playModeFocusOff();
    void redrawPlayState();
    void redrawPlayModes();
    void playModeLeft();
    void playModeRight();
    void queueRowUp();
    void queueRowDown();
    void setQueueRow(int row);
    void startVolumeRepeat(const char* step);

    // Remote control, the library browser (frontpanel/mainwindowbrowserremote.cpp).
    int browserGridRow();
    int browserPageColumns() const;
    int browserPageSize() const;
    void browserGridUpReleased(int row);
    void browserGridDown(int row);
    void browserGridLeft(int row);
    void browserGridRight(int row);
    void browserPageBack(int row);
    void browserPageForward(int row);
    void browserShowRow(int row);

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
    void setupNetworkWorker();
    void selectOutputInBackground(const QString& au);
    void applyOutputSelection(const QString& name);
    int outputVolume() const;
    void openBootMpdGate();
    void stopWorkerThreads();
    bool endThread(QThread*& thread);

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
    SetNetwork* setNetwork = nullptr;
    QThread* setNetworkThread = nullptr;
    OutputSelector* outputSelector = nullptr; // made on the first request

    // Remote control, the routing core, queue and play modes (frontpanel/mainwindowremote.cpp).
    Remoter* remoter = nullptr;
    QList<QObject*> menubarButtons; // fixed before the reader starts
    int menubarFocus = 0;           // entry that shows the menu-bar highlight
    QList<NewPushButton*> playModeButtons;
    int playModeIndex = 0;
    int holdDirection = 0; // 0 after an up key, 1 after a down key
    QTimer* playPauseTimer = nullptr;
    QTimer* idleTimer = nullptr;
    QTimer* upFolderTimer = nullptr;
    QTimer* menuHoldTimer = nullptr;
};
