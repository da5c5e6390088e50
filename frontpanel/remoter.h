#pragma once

// The front-panel reader: the only reader of the panel's serial line. Its
// thread only reads lines and hands each one to the thread that created the
// reader (the GUI thread), which turns it (remote keys, output choice,
// volume, power key) into a signal for the main window, routed by the
// remote-focus globals. The reader never waits for the GUI thread.

#include "common/panelprotocol.h"

#include <QList>
#include <QString>
#include <QThread>

class Remoter : public QThread
{
    Q_OBJECT
public:
    // fd: the port the main window opened, or -1, and then the reader opens
    // it itself. list: the main window's menu-bar focus list, not owned.
    Remoter(int fd, QList<QObject*>* list, QObject* parent);
    ~Remoter() override;

    // Ends the thread and waits for it; lines read and not yet handled
    // still reach the GUI thread, but walk the menu bar no more.
    void stop();

signals:
    void sigSetWatchdog();
    void sigShowAudio(QString audio);
    void sigRemoterSetvol(int vol);
    void sigRemoterButton_PLAY_PAUSE(bool flag);
    void sigSendMenu_key();
    void sigRemoterSetSelectmenubar(int menu);
    void sigRemoterSetSelectmenubutton(int index);
    void sigRemoterButton_OK_PRESSED(int index);
    void sigRemoterButton_OK_RELEASED(int index);
    void sigRemoterButton_UP(int index, bool pressed);
    void sigRemoterPlayList_button(int btn);
    void sigRemoterShowSonglist(int btn);
    void sigRemoterPlayMode(int btn);
    void sigRemoterPlayDirectory_button(int btn);
    void sigRemoterPlay_OK_PRESSED();
    void sigRemoterPlay_OK_RELEASED();
    void sigRemoterRight_button(int btn);
    void sigRemoterMainDialo_button(int btn);
    void sigRemoterSetpage_menu(int btn);
    void sigRemoter_keyborad_button(int btn);
    void sigRemoterWireless_wifi_pwd_button(int btn);
    void sigRemoterWireless_button(int btn);
    void sigRemoterWireline_button(int btn);
    void sigRemoterWireless_list_button(int btn);
    void sigRemoterWireless_wifi_AP_button(int btn);
    void sigRemoterWireless_main_button(int btn);

protected:
    void run() override;

private:
    // In the reader's thread.
    void takeBytes(const char* bytes, int count);
    void endLine();
    void readFailed();
    void pause(int ms);
    bool waitReadable();

    // In the GUI thread.
    void takeLine(const QString& line, bool whole);

    void process_cmd(QString line);
    void main_page(int code);
    void main_menu_cmd(int menu, int code);
    void list_cmd(int code);
    void list_menu_cmd(int menu, int code);
    void set_page(int code);
    void keyborad_page(int code);
    void handle_menubar(int code);
    void routeKey(int code);
    int open_port(const char* path);
    bool entryTakesFocus(int index) const;
    void walk(int step);
    bool emitCode(void (Remoter::*signal)(int), int code, unsigned codes);

    static const int kLineBufferSize = 512;

    int fd = -1;
    bool ownsFd = false;
    QList<QObject*>* buttons = nullptr;

    // The line being read; only the reader thread touches these.
    char lineBuffer[kLineBufferSize] = {};
    int lineLength = 0;
    bool lineEnded = false;   // a NUL ended the text; the rest is skipped
    bool lineTooLong = false; // dropped up to the next line feed
    bool failing = false;     // the last read failed
};
