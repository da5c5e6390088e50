#pragma once

// The front-panel reader: the only reader of the panel's serial line. It
// turns each line the panel's micro-controller sends (remote keys, output
// choice, volume, power key) into a signal for the main window, routed by
// the remote-focus globals.

#include <QList>
#include <QString>
#include <QThread>

// Key codes carried by the per-page signals.
enum RemoteButton
{
    RemoteUpPressed = 0,
    RemoteDownPressed = 1,
    RemoteLeftPressed = 2,
    RemoteRightPressed = 3,
    RemoteOkPressed = 4,
    RemoteOkReleased = 5,
    RemoteMenuReleased = 6,
    RemoteLeftReleased = 8,
    RemoteRightReleased = 9,
    RemoteUpReleased = 10,
    RemoteDownReleased = 11,
};

class Remoter : public QThread
{
    Q_OBJECT
public:
    // fd: the port the main window opened, or -1, and then the reader opens
    // it itself. list: the main window's menu-bar focus list, not owned.
    Remoter(int fd, QList<QObject*>* list, QObject* parent);
    ~Remoter() override;

    // Ends the thread and waits for it. Call from the thread that created
    // the reader; a menu-bar walk that the reader is waiting for is served
    // meanwhile, so this never deadlocks.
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
    // Runs in the thread that owns the focus list's widgets.
    Q_INVOKABLE void walkMenubar(int step);

    void takeBytes(const char* bytes, int count);
    void endLine();
    void readFailed();
    void pause(int ms);
    bool waitReadable();

    void process_cmd(QString line);
    void main_page(QString line);
    void main_menu_cmd(int menu, QString line);
    void list_cmd(QString line);
    void list_menu_cmd(int menu, QString line);
    void set_page(QString line);
    void keyborad_page(QString line);
    void handle_menubar(QString line);
    void handle_volume(const QString& line);
    int open_port(const char* path);
    bool entryTakesFocus(int index) const;
    void walk(int step);
    bool emitCode(void (Remoter::*signal)(int), const QString& line, unsigned codes);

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
