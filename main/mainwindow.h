#pragma once

// How the program is put together.
//
// Ownership. main() builds the one MainWindow; it owns, as Qt children or
// members, every page (now-playing CPlayUI, queue CPlayList, library browser
// CCategoryView), the shared queue model and its filter, the busy overlays,
// the remote routing (RemoteRouter with a handler per page) and every worker
// that lives as long as the program. The on-screen keyboard is shared
// through WidgetKeyboard::shared; the window provides the busy overlays to
// the lower layers through WindowServices.
//
// Threads. The GUI thread runs the window, the pages, the models and the
// remote routing (the front-panel reader's thread only reads lines and hands
// them over; the focus changes through RemoteFocus, in the GUI thread only);
// no widget is touched elsewhere. Workers run in threads of
// their own and talk to the GUI through queued signals only: the MPD
// command worker (CMPDCommunication, moved to mpdCommThread), MPD's idle
// loop and start-up supervisor (QThread subclasses), the USB-disk worker
// (usbDiskThread), the network worker that writes the front panel
// (setNetworkThread), the media-folder watcher, the uevent monitor, the
// front-panel reader (Remoter, held by the router) and short-lived command
// and output-selection threads.
//
// Wiring. The window wires pages to workers with the functions of
// screens/pagewiring.h (the tests use the same), and touches the pages only
// through their intent methods.
//
// Layers. common/ < engine/ < storage/; common/ < network/; then screens/ <
// settings/ < frontpanel/ < main/: a folder includes only from folders below
// it (storage/ includes engine/; engine/ and network/ include only common/;
// settings/, the settings menu and its pages, sits above the other pages),
// and each folder is a static library whose include root holds only that
// folder.

#include "common/windowservices.h"
#include "screens/cplayui.h"
#include "screens/playlisttablemodel.h"
#include "screens/playlisttableproxymodel.h"
#include "settings/cmenulistmodel.h"

#include <QLineEdit>
#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QTimer>

namespace Ui {
class MainWindow;
}

class CCategoryView;
class CDlnaManager;
class CMenu;
class CInotify;
class CMPDCommunication;
class CPlayList;
class CPlayUI;
class CSmbCliManager;
class CUdevEventMonitor;
class Cmpdidleloop;
class Cmpdstart;
class NetWork;
class NewEdit;
class NewPushButton;
class OutputSelector;
class QThread;
class RemoteRouter;
class BrowserRemote;
class KeyboardRemote;
class SettingsRemote;
class ShareRemote;
class WifiRemote;
class NetworkRemote;
class NowPlayingRemote;
class CallCommand;
class SetNetwork;
class UsbDisk;
class WaitTips;
class WidgetKeyboard;

// The one top-level window: owns every page and worker that lives as long
// as the program, the shared on-screen keyboard and the two busy overlays.
class MainWindow : public QMainWindow, public WindowServices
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
    static WidgetKeyboard*& keyboard; // WidgetKeyboard::shared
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

    // Remote control: forwarders to the router and the pages' handlers
    // (main/mainwindowremote.cpp). Focus areas, menu bar, play/pause key,
    // volume and the browser arrows.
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

    // Remote control, the library browser.
    void slot_RemoterPlayDirectory_button(int code);
    void slot_RemoterPlay_OK_PRESSED();
    void slot_RemoterPlay_OK_RELEASED();
    void slot_RemoterRight_button(int code);
    void slot_RemoterDialo_button(int code);

    // Settings menu: entering it, the list's arrows and its entries.
    void slotEnterMenu();
    void slotMenuUp();
    void slotMenuDown();

protected:
    void changeEvent(QEvent* e) override;

    // WindowServices.
    void busyShow() override;
    void busyCoverShow() override;
    void busyCoverHide() override;
    void commandAdopt(CallCommand* command, bool onRunEnd) override;

private:
    // Remote control (main/mainwindowremote.cpp).
    void setupRemoter();
    void stopRemoter();
    void Remoter_mainhandle(int menu);
    void Remoter_listhandle(int menu);
    void Remoter_Cancel_Selected(int index);

    void setupMPDCommunication();
    void setupPlaylist();
    void setupPlayer();
    void setupCategoryView();
    void setupCategoryViewPlaylist();
    void openBrowserAt(const QString& folder);
    void restoreMenubarFocus();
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
    int savedIndexButton = CPlayUI::MenubarDisk;
    CDlnaManager* dlnaManager = nullptr;
    int delayUpdateCount = 0;
    QTimer* delayUpdateTimer = nullptr;
    int refreshPending = 0;
    int portFd = -1;
    CInotify* inotify = nullptr;
    CUdevEventMonitor* udevMonitor = nullptr;
    UsbDisk* usbDisk = nullptr;
    QThread* usbDiskThread = nullptr;
    QTimer* usbHoldTimer = nullptr;
    SetNetwork* setNetwork = nullptr;
    QThread* setNetworkThread = nullptr;
    // Network page: made here until the settings menu makes it.
    NetWork* netWork = nullptr;
    OutputSelector* outputSelector = nullptr; // made on the first request

    // Remote control (main/mainwindowremote.cpp).
    RemoteRouter* remoteRouter = nullptr;
    NowPlayingRemote* nowPlayingRemote = nullptr;
    BrowserRemote* browserRemote = nullptr;

    // Remote on the settings pages and the on-screen keyboards.
    KeyboardRemote* keyboardRemote = nullptr;
    SettingsRemote* settingsRemote = nullptr;
    ShareRemote* shareRemote = nullptr;
    WifiRemote* wifiRemote = nullptr; // the network page gives it the chooser
    void setupShareRemote();

    // Remote on the network page, its pop-up sections and access-point dialog.
    NetworkRemote* networkRemote = nullptr;
    void setupNetworkRemote();

    // Settings menu: the page with its settings pages, the list's model, and
    // the set-up that wires them and sends the panel its start-up lines.
    void setupMenu();
    void setupMenuShares();
    void sendStartUpPanelLines();
    void selectMenuRow(int row);
    CMenu* menu = nullptr;
    CMenuListModel menuListModel;

    // Start-up: the first page follows the now-playing page's decision on
    // the first MPD status; until then every page is hidden.
    void setupStartUpPage();
    void tracePages();
    bool anyPageShown() const;
private slots:
    void slotShowStartUpPlayer();
};
