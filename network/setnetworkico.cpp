#include "network/setnetworkico.h"

#include "common/globals.h"

#include <QMutexLocker>
#include <cstdio>
#include <cstring>
#include <memory>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const char kWiredInterface[] = "eth0";
const char kWirelessInterface[] = "wlan0";
const char kAccessPointInterface[] = "uap0";
// After a wireless change the next repeat comes one round earlier.
const int kResendAfterWirelessChange = SetNetworkIco::kResendRounds - 1;

// The interface's flags; false when they cannot be read.
bool readFlags(const char* ifname, short& flags, bool report)
{
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        if (report)
            std::printf("%s:%d Open socket error!\n", __FILE__, __LINE__);
        return false;
    }
    struct ifreq request = {};
    std::strncpy(request.ifr_name, ifname, IFNAMSIZ - 1);
    const bool ok = ::ioctl(sock, SIOCGIFFLAGS, &request) == 0;
    ::close(sock);
    if (!ok) {
        if (report) {
            std::printf("%s:%d IOCTL error!\n", __FILE__, __LINE__);
            std::printf("Maybe ethernet inferface %s is not valid!\n", ifname);
            std::fflush(stdout);
        }
        return false;
    }
    flags = request.ifr_flags;
    return true;
}

// The link state read without a word on the console, for the start values.
bool quietRunning(const char* ifname)
{
    short flags = 0;
    return readFlags(ifname, flags, false) && (flags & IFF_RUNNING);
}
} // namespace

bool net_detect(const char* ifname)
{
    short flags = 0;
    return readFlags(ifname, flags, true) && (flags & IFF_RUNNING);
}

// Each flag starts as the inverse of the link's state, so that the first
// round reports both real states and replaces the indicators' "off".
SetNetworkIco::SetNetworkIco(QObject* parent, const QString& mountList) : QThread(parent), watchdog(mountList)
{
    wireline_running = !quietRunning(kWiredInterface);
    wireless_running = !quietRunning(kWirelessInterface);
}

SetNetworkIco::~SetNetworkIco()
{
    stop();
}

void SetNetworkIco::stop()
{
    {
        QMutexLocker lock(&stopMutex);
        stopping = true;
        stopWake.wakeAll();
    }
    wait();
}

void SetNetworkIco::run()
{
    {
        QMutexLocker lock(&stopMutex);
        stopping = false;
    }
    std::unique_ptr<QThread> shares(QThread::create([this] { watchShares(); }));
    shares->start(QThread::InheritPriority);
    do {
        round();
    } while (sleepRound());
    shares->wait();
}

// The share watchdog's loop, in a thread of its own.
void SetNetworkIco::watchShares()
{
    do {
        shareRound();
    } while (sleepRound());
}

// Sleeps one interval; false when a stop was asked for meanwhile.
bool SetNetworkIco::sleepRound()
{
    QMutexLocker lock(&stopMutex);
    if (!stopping)
        stopWake.wait(&stopMutex, kRoundIntervalMs);
    return !stopping;
}

void SetNetworkIco::round()
{
    pollWired();
    pollWireless();
}

void SetNetworkIco::shareRound()
{
    if (boot_mpd)
        watchdog.round();
}

void SetNetworkIco::pollWired()
{
    const bool running = net_detect(kWiredInterface);
    if (running != wireline_running) {
        emit sigSetWirelineIco(running);
        resendCounter = kResendRounds;
    }
    wireline_running = running;
}

void SetNetworkIco::pollWireless()
{
    const bool running = net_detect(kWirelessInterface) || net_detect(kAccessPointInterface);
    if (running != wireless_running) {
        emit sigSetWirelessIco(running);
        resendCounter = kResendAfterWirelessChange;
        wireless_running = running;
        return;
    }
    if (--resendCounter <= 0) {
        emit sigSetWirelessIco(running);
        emit sigSetWirelineIco(wireline_running);
        resendCounter = kResendRounds;
    }
}
