#pragma once

#include "common/relaxedatomic.h"
#include "network/sharewatchdog.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// True when the interface's flags (SIOCGIFFLAGS) hold IFF_RUNNING; false
// when the socket cannot be made or the request fails (both printed).
bool net_detect(const char* ifname);

// The link-status poller: a thread that every two seconds asks the kernel
// whether the wired interface eth0 and the wireless side (wlan0, else the
// access point uap0) have a running link. Each change is reported at once,
// and both states again every 60 rounds. Once the saved shares have been
// remounted at start-up (boot_mpd), the share watchdog keeps the shares'
// links under /opt/media/smb/ up to date, every two seconds as well, in a
// second thread of the poller's own: shares that stop answering never delay
// a link change.
//
// The now-playing page makes it; the window's set-up starts it. It runs for
// the life of the program; stop() (for the window's destructor and the
// tests) ends both loops after the rounds under way.
class SetNetworkIco : public QThread
{
    Q_OBJECT
public:
    static const int kRoundIntervalMs = 2000;
    static const int kResendRounds = 60;

    explicit SetNetworkIco(QObject* parent = nullptr,
                           const QString& mountList = QString::fromLatin1(MountList::kDefaultPath));
    ~SetNetworkIco() override;

    // Ends the loop and waits for the thread.
    void stop();
    // One round of the link poll: the two links.
    void round();
    // One round of the share watchdog, when its gate is open.
    void shareRound();

    RelaxedAtomic<bool> wireless_running;
    RelaxedAtomic<bool> wireline_running;

signals:
    void sigSetWirelineIco(bool running);
    void sigSetWirelessIco(bool running);

protected:
    void run() override;

private:
    void watchShares();
    void pollWired();
    void pollWireless();
    bool sleepRound();

    ShareWatchdog watchdog;
    int resendCounter = kResendRounds;
    QMutex stopMutex;
    QWaitCondition stopWake;
    bool stopping = false;
};
