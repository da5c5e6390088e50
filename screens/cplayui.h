#pragma once

#include "engine/mpdstatus.h"
#include "engine/song.h"

#include <QList>
#include <QModelIndex>
#include <QMutex>
#include <QPoint>
#include <QScroller>
#include <QString>
#include <QStringList>
#include <QWidget>

class CMPDCommunication;
class CoverItem;
class CStyledItemDelegate;
class NewPushButton;
class PlaylistTableModel;
class QAbstractItemModel;
class QEvent;
class QGraphicsScene;
class QHideEvent;
class QIcon;
class QMessageBox;
class QShowEvent;
class QTimer;
class Ui_CPlayUI;
class AddressWatch;
class RendererHost;
class UpnpBridge;
class UpnpRenderer;

// Play-mode bits of CPlayUI::m_playMode and sigPlayMode.
constexpr int PLAY_MODE_CONSUME = 1;
constexpr int PLAY_MODE_RANDOM = 2;
constexpr int PLAY_MODE_REPEAT = 4;
constexpr int PLAY_MODE_SINGLE = 8;

// Pictures of the play-mode button, made by the now-playing page's
// constructor and read by the page and the remote-key code.
extern QIcon* singlmode_on;
extern QIcon* singlmode_select_on;
extern QIcon* repeatmode_off;
extern QIcon* allrepeatmode_on;
extern QIcon* repeatmode_select_off;
extern QIcon* allrepeatmode_select_on;

// The now-playing page: cover, song lines, times and seek slider, audio
// format, volume, play modes and transport, the play queue beside the
// player and the player bar. It owns the box's UPnP renderer and keeps the
// renderer's state in step with MPD's status.
//
// The main window wires it (status and song in, requests out); the form's
// widgets are reached through `ui`.
class SetNetworkIco;

class CPlayUI : public QWidget
{
    Q_OBJECT
    // The page's own tests look at its form and state; the wiring function
    // connects its cover item and its renderer's bridge.
    friend class TestCPlayUI;
    friend class TestCPlayUIMpd;
    friend class TestMainWindowRemote;
    friend void wireNowPlaying(CPlayUI* page, CMPDCommunication* worker, PlaylistTableModel* queue);

public:
    explicit CPlayUI(QWidget* parent = nullptr);
    ~CPlayUI() override;

    // Link poller: made by the page, started by the window's set-up.
    SetNetworkIco* linkPoller() const { return m_linkPoller; }

    void simplifyDisplay();
    void emit_tabviewclick(QModelIndex& index);

    // The queue table shows model (the queue's shared filter) with the
    // number and the title; the title column takes the rest of the width.
    void setQueueModel(QAbstractItemModel* model);
    // The queue table's focus, as the remote and the page switch move it.
    int queueRowCount() const;
    int currentQueueRow() const;
    void focusQueueRow(int row);
    void clearQueueFocus();
    // The row selected last (row 0 when it is past the end), focused.
    void focusSelectedQueueRow();
    // The same, and the selected row made row 0 when out of range.
    void restoreQueueFocus();
    void showQueueScrollBar();
    // OK on the focused row: played as by a tap.
    void activateFocusedQueueRow();

    // The play-mode buttons' focus, as the remote moves it.
    void focusFirstPlayMode();
    void playModeFocusOff();
    void movePlayModeFocus(int step);
    void pressFocusedPlayMode();
    void releaseFocusedPlayMode();
    // The play state and modes drawn again from the last status.
    void redrawPlayState();
    void redrawPlayModes();

    // The entries of the menu bar in the remote's walking order, indexed by
    // MenubarEntry; the browser's player and refresh buttons join the
    // player bar first.
    enum MenubarEntry
    {
        MenubarPlayList,
        MenubarRefresh,
        MenubarPrev,
        MenubarPlay,
        MenubarNext,
        MenubarStop,
        MenubarRepeatSingle, // the four play-mode labels, one shown at a time
        MenubarRandom,
        MenubarSingle,
        MenubarRepeat,
        MenubarPlayer,
        MenubarDisk,
        MenubarNas,
        MenubarUsb,
        MenubarWireless,
        MenubarWireline,
        MenubarSetting,
        MenubarEntryCount,
    };
    QList<QObject*> menubarEntries() const;
    void adoptBrowserButtons(QWidget* player, QWidget* refresh);
    // The player bar travels to the browser and back.
    QWidget* playerBar() const;
    void takeBackPlayerBar();
    void setPlayControlsShown(bool shown);
    void setLinkLabelsShown(bool shown);
    // The up-folder button: lit when there is a folder further up.
    void setUpFolderEnabled(bool canGoUp);
    void clickUpFolder();
    void clickPlay();
    void clickSongList();
    // The song-list button's picture: focused or not.
    void setSongListFocus(bool focused);
    // The USB drive button.
    void setUsbButtonShown(bool shown);
    bool usbButtonHidden() const;
    QPoint usbMenuAnchor() const;
    QString usbMountPath() const;
    // The hardware volume as "-51dB" ("----" for 0).
    void showHardwareVolume(int hw);
    QString currentUri() const { return m_currentUri; }
    // True the first time the browser opens.
    bool takeFirstBrowse();
    // The first status has come and the start-up decision is made.
    bool startUpDecided() const { return !m_firstStatus; }

    // Remote on the start-up question: the first key ends its time limit;
    // the button focus moves by step with wrap-around; OK presses the
    // focused button; the menu key answers No. Each does nothing unless the
    // question is up.
    void holdStartQuestion();
    void moveStartQuestionFocus(int step);
    void pressStartQuestionFocus();
    void answerStartQuestionNo();

signals:
    void sigSongSeekByPos(uint song_pos, uint t);
    void sigPlayNext();
    void sigPlayPrevious();
    void sigPlayStop();
    void sigPlay();
    void sigPlayPause();
    void sigRandomMode(bool mode);
    void sigRepeatMode(bool mode);
    void sigConsumeMode(bool mode);
    void sigSingleMode(bool mode);
    void sigSetMCUVol(QString cmd);
    void sigCurrentSongIdChange(int id);
    void sigSongTime(QString time);
    void sigRecievedCurrentSong();
    // The list (zero or one picture path) belongs to the receiver.
    void sigShowFrontcover(QStringList* picture_list);
    void sigMPDPlayStatus(MPDStatus status);
    void sigPlayMode(int mode, bool random);
    void sigshowmes();
    void sigUpnpStateChange(bool on);
    void sigEnterHome();
    void sigEnterPlayList(qint8 id);
    // Signals of the page's controls for the main window.
    void sigQueueRowActivated(QModelIndex index);
    void sigQueueCurrentChanged(QModelIndex current, QModelIndex previous);
    void sigVolumeSliderMoved(int volume);
    void sigDiskClicked();
    void sigNasClicked();
    void sigUsbClicked();
    void sigUsbPressed();
    void sigUsbReleased();
    void sigSongListClicked();

public slots:
    void on_btnSetting_clicked();
    void on_btnPlayList_clicked();
    void slotShowNAS();
    void slotHideNAS();
    void slot_ResetMInde();
    void slotScrollerStateChanged(QScroller::State newState);
    // The cover picture of the current song looked for again.
    void slotSearchCover();

    // Transport, seek and play modes.
    void slotSliderPressed();
    void slotSliderReleased();
    void slotPressedFastbackward();
    void slotReleasedFastbackward();
    void slotPressedFastforward();
    void slotReleasedFastforward();
    void slotHandleButtonPlay(bool isplay = false);
    void slotSetRandom();
    void slotChangPlayMode();
    void slotHandleRepeatClicked();
    void slotHandleRepeat_SingleClicked();
    void slotHandleSingleClicked();
    void slotHandleRandomClicked();

    // The UPnP renderer.
    void slotStartUpRunUpnp();
    void slotStartUpnp();
    void slotStopUpnp();
    void slotUpnpOnPlay();
    void slotUpnpOnPause();
    void slotUpnpOnStop();
    void slotUpnpOnSetUri(QString string);
    void slotUpnpOnSeek(long position);
    void slotUpnpOnSetVolume(int value);

    // Link indicators, network pop-up and start-up question.
    void slotIndicateWireline(bool running);
    void slotIndicateWireless(bool running);
    bool createNetworkWidget();
    void slotWirelessLabelClicked();
    void slotWirelineLabelClicked();
    void slot_show_mes();
    void slot_accept_mes();

    // Status, current song and queue row.
    void slotMPDStatus(MPDStatus status);
    void slotMPDPlayStatus(MPDStatus status);
    void slotPlayMode(int mode, bool random);
    void slotCurrentSong(Song s);
    void slot_setticker(QModelIndex current, QModelIndex previous);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The form and the page's state are the page's own: others use the
    // intent methods above.
    Ui_CPlayUI* ui = nullptr;
    int m_selectedRow = 0;
    int m_playMode = -1;
    MPDStatus m_status;
    QGraphicsScene* m_scene = nullptr;
    CoverItem* m_coverItem = nullptr;
    QMutex m_seekMutex;
    QMutex m_statusMutex;
    QString m_currentUri;
    QScroller* m_scroller = nullptr;
    QTimer* m_scrollBarTimer = nullptr;
    NewPushButton* m_btnUsbDisk = nullptr;
    NewPushButton* m_btnNas = nullptr;
    int m_playState = 0;
    bool m_firstStatus = true;
    bool m_firstBrowse = true;
    // The start-up question and its time limit; null once decided.
    QMessageBox* m_startQuestion = nullptr;
    QTimer* m_startQuestionTimer = nullptr;
    // The renderer on the network; its renderer and bridge, for the status
    // updates and the wiring.
    RendererHost* m_rendererHost = nullptr;
    UpnpBridge* m_upnpBridge = nullptr;
    UpnpRenderer* m_renderer = nullptr;
    AddressWatch* m_addressWatch = nullptr;
    // Link indicators, network pop-up and start-up question.
    QWidget* m_networkWidget = nullptr;
    QList<QObject*> m_startQuestionButtons;
    int m_startQuestionIndex = 0;
    CStyledItemDelegate* m_delegate = nullptr;
    // Link poller.
    SetNetworkIco* m_linkPoller = nullptr;

    void makePlayModeIcons();
    void setupCover();
    void setupButtonPictures();
    void setupModeControls();
    void setupQueueTable();
    void setupDriveButtons();
    void setupRenderer();
    NewPushButton* makeDriveButton(const char* name, const char* picture, const char* focusPicture);
    void fastSeekTo(int seconds);
    void seekCurrentSong(uint seconds);
    void showSongLines();
    void updateSlider(const MPDStatus& status);
    void decideStartUp(const MPDStatus& status);
    void followCurrentSong(const MPDStatus& status);
    void updateVolume(const MPDStatus& status);
    void selectQueueRow(int songPos);
    void switchRenderer(bool on);
    void setupAddressWatch();
    void setupLinkIndicators();
    void setupStartQuestion();
    void showNetworkSection(QWidget* shown, QWidget* other, int menu);

    QList<NewPushButton*> playModeButtons() const;

    int m_playModeFocus = 0; // the play-mode button the remote's focus is on
    // The browser's buttons on the player bar.
    QWidget* m_browserPlayer = nullptr;
    QWidget* m_browserRefresh = nullptr;

    // The values of the last current song, kept whole for the song lines.
    QString m_album;
    QString m_title;
    QString m_artist;
    bool m_songReceived = false;
};
