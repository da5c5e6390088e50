#pragma once

#include <QString>
#include <QThread>
#include <poll.h>

class QTimer;

// One kernel device event, as parse_event() reads it. The texts point into
// the received message and are valid until the next message is received;
// an absent key leaves "" (texts) or -1 (numbers).
struct nesko_vardel
{
    const char* action = "";
    const char* devpath = "";
    const char* subsystem = "";
    const char* firmware = "";
    const char* devname = "";
    const char* devtype = "";
    int major = -1;
    int minor = -1;
};

// Listens to the kernel's device events (uevents) and turns two kinds of
// them into actions: a block device that comes or goes becomes
// sigDiskAdd()/sigDiskRemove() with its kernel name, passed on as received
// (the receivers check it); a USB playback device that comes or goes
// switches the audio output and reports it with sigShowAudio().
//
// The object runs in its own thread, which it starts itself; it must be
// created without a parent. Only messages that the kernel itself sends are
// taken. Destroying the monitor ends its thread.
class CUdevEventMonitor : public QThread
{
    Q_OBJECT
public:
    explicit CUdevEventMonitor(QObject* parent = nullptr);
    ~CUdevEventMonitor() override;

    // A close-on-exec socket on the kernel's uevent group; -1 on failure.
    int open_uevent_socket();
    // Reads one message (NUL-separated "KEY=value" texts, ended by an empty
    // text) into `record` and applies the block and sound rules to it.
    void parse_event(const char* msg, nesko_vardel* record);
    void mountDisk(const QString& devname);
    // Waits one second, then reports the removal.
    void umountDisk(const QString& devname);

signals:
    void sigDiskAdd(QString str);
    void sigDiskRemove(QString str);
    void sigShowAudio(QString au);

private slots:
    void __run();

private:
    static const int kMaxMessageBytes = 4096;

    bool openSocket();
    bool messageWaiting(int timeoutMs);
    int receiveMessage();
    void receiveLoop();
    void applySoundRule(const nesko_vardel& record);
    void applyBlockRule(const nesko_vardel& record);

    struct pollfd pollFd = {-1, POLLIN, 0};
    int socketFd = -1;
    char recvBuffer[kMaxMessageBytes + 2] = {};
    QTimer* pollTimer = nullptr;
};
