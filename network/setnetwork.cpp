#include "network/setnetwork.h"

#include "common/audiooutputs.h"
#include "common/frontpanelport.h"
#include "common/globals.h"
#include "common/mountlist.h"
#include "network/netinterface.h"

#include <QThread>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// How long a write waits for a descriptor that is not ready to take more
// bytes before the line is given up. Any progress starts the wait anew.
constexpr int kPortReadyWaitMs = 2000;
// Buffers handed to the interface reads.
constexpr int kInterfaceTextSize = 128;

constexpr const char* kWirelessInterface = "wlan0";
constexpr const char* kAccessPointInterface = "uap0";
constexpr const char* kWiredInterface = "eth0";

constexpr const char* kWriteFailedText = "Server Recieve Data Failed!";

// Start-up share remount: the first wait, and each step's wait for the share
// page's hand-shake (at most kRemountChecks checks kRemountCheckMs apart).
constexpr int kRemountFirstWaitMs = 1000;
constexpr int kRemountCheckMs = 300;
constexpr int kRemountChecks = 10;

void waitForShareStep()
{
    for (int check = 0; check < kRemountChecks && !auto_mount_flag; ++check)
        QThread::msleep(kRemountCheckMs);
}

// A blocking write to a panel that stopped reading would never return: the
// port's writes do not block, and writeAll waits for room with its bound.
// The reader of the same port waits with poll() and takes the flag in its
// stride.
void makeWritesNonBlocking(int fd)
{
    if (fd < 0)
        return;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

QByteArray addressLine(QString ip)
{
    return "\n\nip(" + ip.replace(QLatin1Char('.'), QLatin1Char(',')).toLocal8Bit() + ")\n\n";
}

} // namespace

SetNetwork::SetNetwork(QObject* parent) : QObject(parent), fd(tcfd)
{
    if (fd < 0)
        opentty();
    makeWritesNonBlocking(fd);
}

// The descriptor is shared with the front-panel reader and stays open.
SetNetwork::~SetNetwork() = default;

void SetNetwork::opentty()
{
    fd = open_port(kFrontPanelDevice);
    if (fd >= 0)
        setupFrontPanelLine(fd);
}

int SetNetwork::open_port(const char* path)
{
    return openFrontPanelPort(path);
}

bool SetNetwork::writeAll(int fd, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (written > 0) {
            done += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready = {fd, POLLOUT, 0};
            const int polled = poll(&ready, 1, kPortReadyWaitMs);
            if (polled > 0 || (polled < 0 && errno == EINTR))
                continue;
        }
        return false;
    }
    return true;
}

bool SetNetwork::sendLine(const QByteArray& line)
{
    if (writeAll(fd, line.constData(), line.size()))
        return true;
    std::puts(kWriteFailedText);
    std::fflush(stdout);
    return false;
}

void SetNetwork::slotSetCmd(QString cmd)
{
    sendLine("\n\n" + cmd.toLocal8Bit() + "\n");
}

void SetNetwork::slotSet_HW_Volumn(int vol)
{
    if (isMainOutput(getCurAudio())) {
        vol = qBound(0, vol, kHwVolumeTop);
        emit sigShowVol(vol);
        ghw_vol = vol;
    } else {
        vol = qBound(0, vol, kSoftVolumeTop);
        emit sigSetVolumn(vol);
        gsoft_vol = vol;
    }
    sendLine("\n\nsetVol(" + QByteArray::number(vol) + ")\n\n");
}

void SetNetwork::slotSetHw_vol(int vol)
{
    hw_vol = vol;
}

int SetNetwork::write_port(bool up, QString ip)
{
    QByteArray line;
    if (up && !ip.isEmpty()) {
        line = addressLine(ip);
    } else if (wireline_up && !wireline_ip.isEmpty()) {
        line = addressLine(wireline_ip);
    } else {
        line = "\n\nip_null()\n\n";
        wireline_ip.clear();
        wireless_ip.clear();
    }
    return sendLine(line) ? 0 : -1;
}

QStringList SetNetwork::readInterfaceValues(const char* ifname) const
{
    char ip[kInterfaceTextSize] = {};
    char netmask[kInterfaceTextSize] = {};
    char gateway[kInterfaceTextSize] = {};
    if (read_interface(ifname, ip, netmask, gateway) != 0)
        return {};
    char dns[kDnsTextSize] = {};
    get_dns(dns);
    return {QString::fromLocal8Bit(ip), QString::fromLocal8Bit(netmask), QString::fromLocal8Bit(gateway),
            QString::fromLocal8Bit(dns).trimmed()};
}

bool SetNetwork::slotGetNetworkWireless(QStringList& list)
{
    QStringList values = readInterfaceValues(kWirelessInterface);
    if (values.isEmpty())
        values = readInterfaceValues(kAccessPointInterface);
    if (values.isEmpty()) {
        write_port(wireline_up, wireline_ip);
        wireless_ip.clear();
        return false;
    }
    list += values;
    wireless_ip = values.first();
    write_port(wireless_up, wireless_ip);
    return true;
}

bool SetNetwork::slotGetNetworkWireline(QStringList& list)
{
    const QStringList values = readInterfaceValues(kWiredInterface);
    if (values.isEmpty()) {
        wireline_ip.clear();
        write_port(wireless_up, wireless_ip);
        return false;
    }
    list += values;
    wireline_ip = values.first();
    if (wireless_ip.isEmpty())
        write_port(wireline_up, wireline_ip);
    return true;
}

void SetNetwork::slot_SendWirelessIp(bool flag)
{
    wireless_up = flag;
    QStringList ignored;
    if (flag) {
        slotGetNetworkWireless(ignored);
    } else {
        wireless_ip.clear();
        slotGetNetworkWireline(ignored);
    }
}

void SetNetwork::slot_SendWirelineIp(bool flag)
{
    wireline_up = flag;
    QStringList ignored;
    if (flag) {
        if (wireless_ip.isEmpty())
            slotGetNetworkWireline(ignored);
    } else {
        wireline_ip.clear();
        slotGetNetworkWireless(ignored);
    }
}

// Each saved entry: the share search lists its server (the page adds the
// shares to its table), then the page mounts the entry's share; both are
// called directly, in this thread, and confirm through auto_mount_flag.
void SetNetwork::slot_auto_mount()
{
    QThread::msleep(kRemountFirstWaitMs);
    for (const QString& cmd : MountList::read()) {
        auto_mount_flag = false;
        emit sigAndAutoMount(cmd);
        waitForShareStep();
        auto_mount_flag = false;
        emit sigMountAutoMount(cmd);
        waitForShareStep();
    }
    boot_mpd = true;
}
