#pragma once

// The remote-key routing shared by every page. It owns the front-panel
// reader (Remoter, its own thread) and, in the GUI thread, the menu-bar
// focus list with its highlight, the hold timers of the play/pause and menu
// keys, the volume-key repeat and the idle watchdog. Keys meant for one page
// go to that page's handler (RemotePage), registered under the page's focus
// code.

#include "common/focuscodes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

class RemotePage;
class Remoter;

class RemoteRouter : public QObject
{
    Q_OBJECT
public:
    // fd: the front-panel port the main window opened, or -1.
    RemoteRouter(int fd, QObject* parent = nullptr);
    ~RemoteRouter() override;

    // Set up before start(): the pages' handlers and the menu-bar entries.
    void addPage(FocusPage page, RemotePage* handler);
    void setMenubar(const QList<QObject*>& entries);
    // A handler of dialogs that open over a page (they take the reader's
    // signals only).
    void addDialogHandler(RemotePage* handler);
    // The timer a held USB button starts (it opens the eject menu).
    void setUsbHoldTimer(QTimer* timer);
    // Starts the reader once every connection stands, so that no early line
    // is lost.
    void start();
    // Ends the reader before the menu-bar entries it walks go away.
    void stop();
    Remoter* reader() const { return remoter; }

    // Focus areas and the menu bar.
    void enterArea(int area);
    void nextArea(int lastArea);
    void selectMenubarEntry(int index);
    void showMenubarFocus(int index);
    void cancelMenubarFocus(int index);
    int menubarFocus() const { return focus; }
    void setMenubarFocus(int index) { focus = index; }
    void menubarOkPressed(int index);
    void menubarUp(int index, bool pressed);
    void leaveMenubar();

    // Keys that act on every page.
    void playPauseKey(bool pressed);
    void panelVolume(int vol);
    void volumeUp();
    void volumeDown();
    // Left (-1) or right (1) held: the volume steps at once and repeats.
    void startVolumeRepeat(int direction);
    void stopVolumeRepeat();
    void menuKeyPressed();
    void resetIdle();

signals:
    // The play/pause key pressed briefly, or held.
    void sigPlayPauseShort();
    void sigPlayPauseHeld();
    // The menu key held.
    void sigMenuHeld();
    // A minute without a panel line.
    void sigIdle();
    void sigOutputChosen(QString output);
    // Volumes: shown (hardware), set in MPD (software), sent to the panel.
    void sigShowHardwareVolume(int hw);
    void sigSoftVol(int vol);
    void sigSetVol(int vol);

private:
    void connectReader();
    void createTimers();

    Remoter* remoter = nullptr;
    int portFd = -1;
    QHash<int, RemotePage*> pages;
    QList<RemotePage*> dialogHandlers;
    QList<QObject*> menubar; // fixed before the reader starts
    int focus = 0;           // entry that shows the menu-bar highlight
    QTimer* usbHoldTimer = nullptr;
    QTimer volumeRepeatTimer;
    int volumeDirection = 0;
    QTimer* playPauseTimer = nullptr;
    QTimer* idleTimer = nullptr;
    QTimer* menuHoldTimer = nullptr;
};
