#include "network/setnetwork.h"

#include "common/audiooutputs.h"
#include "common/ccommon.h"
#include "common/childqprocess.h"
#include "common/frontpanelport.h"
#include "common/globals.h"
#include "common/mountlist.h"
#include "common/panelprotocol.h"
#include "network/addresstext.h"
#include "network/interfacesnapshot.h"
#include "network/netinterface.h"
#include "network/pidfileprocess.h"
#include "network/resolverfile.h"

#include <QProcess>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// True when ifname is up (administratively).
bool interfaceIsUp(const char* ifname)
{
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return false;
    ifreq request = {};
    std::strncpy(request.ifr_name, ifname, IFNAMSIZ - 1);
    const bool up = ::ioctl(sock, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP);
    ::close(sock);
    return up;
}

// How long a write waits for a descriptor that is not ready to take more
// bytes before the line is given up. Any progress starts the wait anew.
constexpr int kPortReadyWaitMs = 2000;
// How long a DHCP attempt that a newer one replaces may take to end.
constexpr int kDhcpAttemptEndWaitMs = 1000;
// Buffers handed to the interface reads.
constexpr int kInterfaceTextSize = 128;

constexpr const char* kWirelessInterface = "wlan0";
constexpr const char* kAccessPointInterface = "uap0";
constexpr const char* kWiredInterface = "eth0";

constexpr const char* kWriteFailedText = "Server Recieve Data Failed!";

// The interface numbers of the page's requests.
constexpr int kWiredMode = 0;
constexpr int kWirelessMode = 1;
// Positions in the page's list of manual values.
constexpr int kAddressEntry = 0;
constexpr int kNetmaskEntry = 1;
constexpr int kRouterEntry = 2;
constexpr int kDnsEntry = 3;
constexpr int kManualEntries = 4;
// "route del default" removes one default route a call; there is one per
// configured interface at most.
constexpr int kMostDefaultRoutes = 4;
// The access point's driver needs its interface to settle before it starts.
constexpr unsigned long kAccessPointSettleMs = 1000;

constexpr const char* kDhcpClient = "udhcpc";
constexpr const char* kDhcpServer = "udhcpd";
constexpr const char* kDhcpServerPidFile = "/var/run/udhcpd.pid";
constexpr const char* kAccessPointNetmask = "255.255.255.0";

QString dhcpClientPidFile(const char* ifname)
{
    return QStringLiteral("/var/run/udhcpc.%1.pid").arg(QLatin1String(ifname));
}

// Runs a command line for its effect. Its output is dropped, so that a
// daemon it starts keeps no pipe of ours open.
int run(const QString& cmd)
{
    return CCommon::sysCmd(cmd + QStringLiteral(" >/dev/null"));
}

// The manual values as plain addresses, or empty when one is not an address
// or the interface's own address is 0.0.0.0 (no address at all).
QStringList normalizedValues(const QStringList& values)
{
    QStringList plain;
    for (int i = 0; i < kManualEntries; ++i) {
        const QString address = AddressText::normalized(values.value(i));
        if (address.isEmpty() || (i == kAddressEntry && AddressText::isDhcpRequest(address)))
            return {};
        plain << address;
    }
    return plain;
}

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

QByteArray addressLine(const QString& ip)
{
    return PanelProtocol::framed(PanelProtocol::address(ip));
}

} // namespace

// The wired and the wireless interface: what a configuration of each runs
// and how it answers the page.
struct SetNetwork::Section
{
    int mode;
    const char* ifname;
    // The shell commands a DHCP attempt starts with, before the interface
    // is brought up.
    const char* dhcpPrelude;
    // Brought up first by configNetworkManual too, whatever it is asked:
    // the switch may have taken it down.
    bool upBeforeConfiguring;
    bool (SetNetwork::*readValues)(QStringList& list);
    int (SetNetwork::*applyValues)(QStringList& values, const QString& route);
    void (SetNetwork::*autoFinished)(QStringList list, bool flag);
    void (SetNetwork::*manualFinished)(bool flag);
};

const SetNetwork::Section* SetNetwork::sectionOf(int networkMode)
{
    static const Section sections[] = {
        {kWiredMode, kWiredInterface, "", true, &SetNetwork::slotGetNetworkWireline,
         &SetNetwork::slotSetNetWorkWireline, &SetNetwork::sigSetWirelineAutoFinish,
         &SetNetwork::sigSetWirelineManualFinish},
        {kWirelessMode, kWirelessInterface, "iwconfig wlan0 mode Managed; ", false,
         &SetNetwork::slotGetNetworkWireless, &SetNetwork::slotSetNetworkWireless,
         &SetNetwork::sigSetWirelessAutoFinish, &SetNetwork::sigSetWirelessManualFinish},
    };
    for (const Section& section : sections) {
        if (section.mode == networkMode)
            return &section;
    }
    return nullptr;
}

SetNetwork::SetNetwork(QObject* parent) : QObject(parent), fd(tcfd)
{
    if (fd < 0)
        opentty();
    makeWritesNonBlocking(fd);
}

// The descriptor is shared with the front-panel reader and stays open. A
// DHCP attempt still running ends with the worker, unanswered.
SetNetwork::~SetNetwork()
{
    for (const QString& ifname : dhcpAttempts.keys())
        endDhcpAttempt(ifname);
}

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
    const bool main = isMainOutput(getCurAudio());
    vol = PanelProtocol::boundedVolume(vol, main);
    if (main) {
        emit sigShowVol(vol);
        ghw_vol = vol;
    } else {
        emit sigSetVolumn(vol);
        gsoft_vol = vol;
    }
    sendLine(PanelProtocol::framed(PanelProtocol::setVolume(vol)));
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
        line = PanelProtocol::framed(PanelProtocol::noAddress());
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

// ------------------------------------------------------- configurations

// A newer attempt replaces one still running: the older one's client ends
// (before it can go into the background) and its end is no answer.
void SetNetwork::endDhcpAttempt(const QString& ifname)
{
    QProcess* older = dhcpAttempts.take(ifname);
    if (!older)
        return;
    disconnect(older, nullptr, this, nullptr);
    if (older->state() != QProcess::NotRunning) {
        ::kill(-static_cast<pid_t>(older->processId()), SIGTERM);
        older->waitForFinished(kDhcpAttemptEndWaitMs);
    }
    older->deleteLater();
}

// The client's foreground part (until it has a lease, or has given up and
// gone into the background: about 9 s without a server) runs beside this
// thread's event loop, so that the panel's lines and the other interface's
// configuration never wait for it.
void SetNetwork::startDhcpClient(const char* ifname, const QString& prelude,
                                 const std::function<void()>& done)
{
    const QString name = QLatin1String(ifname);
    const QString pidFile = dhcpClientPidFile(ifname);
    endDhcpAttempt(name);
    PidFileProcess::stop(pidFile, QLatin1String(kDhcpClient));
    auto* attempt = new ChildQProcess(this);
    attempt->setOwnProcessGroup(true);
    attempt->setStandardOutputFile(QProcess::nullDevice());
    attempt->setStandardErrorFile(QProcess::nullDevice());
    dhcpAttempts.insert(name, attempt);
    const auto ended = [this, name, attempt, done] {
        if (dhcpAttempts.value(name) != attempt)
            return;
        dhcpAttempts.remove(name);
        attempt->deleteLater();
        if (done)
            done();
    };
    connect(attempt, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, ended);
    connect(attempt, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    attempt->start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), prelude + QStringLiteral("udhcpc -R -b -p %1 -i %2 ").arg(pidFile, name)});
}

// The interface's own commands run in the attempt's shell too: nothing of
// the attempt holds this thread.
void SetNetwork::configNetworkAuto(int networkMode)
{
    const Section* section = sectionOf(networkMode);
    if (!section)
        return;
    startDhcpClient(section->ifname, QLatin1String(section->dhcpPrelude) + bringUpCommand(section->ifname),
                    [this, section] {
                        QStringList list;
                        const bool result = (this->*section->readValues)(list);
                        emit(this->*section->autoFinished)(list, result);
                    });
}

// A DHCP request keeps the default route its client set; manual values end
// with the default route through the router typed for the interface.
void SetNetwork::configNetworkManual(int networkMode, QString ipaddr, bool, QStringList m_list)
{
    const Section* section = sectionOf(networkMode);
    if (!section)
        return;
    if (section->upBeforeConfiguring)
        bringUp(section->ifname);
    if (AddressText::isDhcpRequest(ipaddr)) {
        startDhcpClient(section->ifname, QString(), nullptr);
        return;
    }
    PidFileProcess::stop(dhcpClientPidFile(section->ifname), QLatin1String(kDhcpClient));
    const bool applied = (this->*section->applyValues)(m_list, defaultRouteCommand(m_list)) == 0;
    if (applied)
        ::sync();
    emit(this->*section->manualFinished)(applied);
}

bool SetNetwork::applyManualValues(const char* ifname, const QStringList& values, const QString& route)
{
    const QStringList plain = normalizedValues(values);
    if (plain.isEmpty()) {
        std::printf("%s: not an address among the manual values\n", ifname);
        std::fflush(stdout);
        return false;
    }
    // Each step must succeed; a failed one puts back what was there.
    const InterfaceSnapshot before = InterfaceSnapshot::take(ifname);
    // One shell for the address and, in a manual configuration, the route
    // after it: its status is the first failed step's.
    QString cmd = QStringLiteral("ifconfig %1 %2 netmask %3")
                      .arg(QLatin1String(ifname), CCommon::shellQuote(plain.at(kAddressEntry)),
                           CCommon::shellQuote(plain.at(kNetmaskEntry)));
    if (!route.isEmpty())
        cmd += QStringLiteral(" && { %1; }").arg(route);
    const bool applied = run(cmd) == 0;
    if (!applied) {
        std::printf("%s: the manual values were not taken; the previous ones are back\n", ifname);
        std::fflush(stdout);
        run(before.restoreCommands().join(QStringLiteral("; ")));
        return false;
    }
    if (!ResolverFile::write(plain.at(kDnsEntry)))
        std::puts("the resolver file could not be written");
    std::fflush(stdout);
    return true;
}

// Every default route goes (each "route del default" removes one), then
// the one through the router typed for the interface comes.
QString SetNetwork::defaultRouteCommand(const QStringList& values)
{
    const QString router = AddressText::normalized(values.value(kRouterEntry));
    if (router.isEmpty())
        return QString();
    return QStringLiteral("i=0; while [ $i -lt %1 ] && route del default 2>/dev/null; do i=$((i+1)); done; "
                          "route add default gw %2")
        .arg(kMostDefaultRoutes)
        .arg(CCommon::shellQuote(router));
}

void SetNetwork::bringUp(const char* ifname)
{
    const QString cmd = bringUpCommand(ifname);
    if (!cmd.isEmpty())
        run(cmd);
}

QString SetNetwork::bringUpCommand(const char* ifname)
{
    return interfaceIsUp(ifname) ? QString() : QStringLiteral("ifconfig %1 up; ").arg(QLatin1String(ifname));
}

int SetNetwork::slotSetNetworkWireless(QStringList& m_list, const QString& route)
{
    if (CCommon::checkProceWorking(QStringLiteral("wpa_supplicant")) == 0) {
        wireless_ip.clear();
        write_port(wireline_up, wireline_ip);
        return -1;
    }
    if (!applyManualValues(kWirelessInterface, m_list, route))
        return -1;
    wireless_ip = AddressText::normalized(m_list.at(kAddressEntry));
    write_port(wireless_up, wireless_ip);
    return 0;
}

int SetNetwork::slotSetNetWorkWireline(QStringList& m_list, const QString& route)
{
    if (!applyManualValues(kWiredInterface, m_list, route))
        return -1;
    wireline_ip = AddressText::normalized(m_list.at(kAddressEntry));
    if (wireless_ip.isEmpty())
        write_port(wireline_up, wireline_ip);
    return 0;
}

void SetNetwork::slot_Setnetwork(bool flag)
{
    PidFileProcess::stop(QLatin1String(kDhcpServerPidFile), QLatin1String(kDhcpServer));
    run(QStringLiteral("iwconfig wlan0 mode Managed"));
    run(QStringLiteral("ifconfig wlan0 up"));
    // wpa_supplicant writes its configuration (pass phrases) with the umask
    // it was started with.
    run(QStringLiteral("umask 077; wpa_supplicant -Dwext -B -iwlan0 -c/opt/zorvik/wps.conf"));
    if (!flag)
        run(QStringLiteral("ifconfig wlan0 down"));
}

void SetNetwork::slot_SetnetworkAP(int, QString, bool, QStringList m_list)
{
    const QString address = AddressText::normalized(m_list.value(kAddressEntry));
    if (address.isEmpty()) {
        std::puts("access point: its address is not an address");
        std::fflush(stdout);
        emit sigAccessPointFinish(false);
        return;
    }
    run(QStringLiteral("wpa_cli -iwlan0 term"));
    run(QStringLiteral("ifconfig wlan0 0.0.0.0 "));
    int status = -1;
    CCommon::sysCmdReturnStdOutPut(QStringLiteral("ifconfig %1 %2 netmask %3 up")
                                       .arg(QLatin1String(kAccessPointInterface),
                                            CCommon::shellQuote(address), QLatin1String(kAccessPointNetmask)),
                                   &status);
    if (status != 0) {
        std::puts("access point: its interface did not take the address");
        std::fflush(stdout);
        emit sigAccessPointFinish(false);
        return;
    }
    QThread::msleep(kAccessPointSettleMs);
    CCommon::sysCmdReturnStdOutPut(QStringLiteral("iwpriv uap0 start"));
    run(QStringLiteral("iwpriv uap0  bssstart"));
    wireless_ip = address;
    write_port(true, wireless_ip);
    run(QStringLiteral("udhcpd /etc/udhcpd.conf"));
    emit sigAccessPointFinish(true);
}

// ------------------------------------------------------ page's commands

void SetNetwork::slotStopInterface(int networkMode)
{
    const Section* section = sectionOf(networkMode);
    if (!section)
        return;
    const char* ifname = section->ifname;
    PidFileProcess::stop(dhcpClientPidFile(ifname), QLatin1String(kDhcpClient));
    run(QStringLiteral("ifconfig %1 down").arg(QLatin1String(ifname)));
}

void SetNetwork::slotConfigureAccessPoint(QString ssid, QString key)
{
    const QString setting = QStringLiteral("ASCII_CMD=AP_CFG,SSID=%1,SEC=WPA2-PSK,KEY=%2").arg(ssid, key);
    CCommon::sysCmdReturnStdOutPut(QStringLiteral("iwpriv uap0 apcfg ") + CCommon::shellQuote(setting));
}

void SetNetwork::slotStopAccessPointServer()
{
    PidFileProcess::stop(QLatin1String(kDhcpServerPidFile), QLatin1String(kDhcpServer));
    run(QStringLiteral("/etc/init.d/hostapd stop"));
    CCommon::sysCmdReturnStdOutPut(QStringLiteral("iwpriv uap0 bssstop"));
}

void SetNetwork::slotShutAccessPoint()
{
    run(QStringLiteral("iwpriv uap0  bssstop"));
    run(QStringLiteral("ifconfig uap0 down"));
}

void SetNetwork::slotSetDhcpRange(QString gateway, QString first, QString last)
{
    QStringList plain;
    for (const QString& text : {gateway, first, last}) {
        plain << AddressText::normalized(text);
        if (plain.last().isEmpty()) {
            std::printf("access point: %s is not an address\n", qPrintable(text));
            std::fflush(stdout);
            return;
        }
    }
    run(QStringLiteral("/mpd/setDhcp.sh %1 %2 %3 ")
            .arg(CCommon::shellQuote(plain.at(0)), CCommon::shellQuote(plain.at(1)),
                 CCommon::shellQuote(plain.at(2))));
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
