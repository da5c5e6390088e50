#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// The network worker. It lives in a thread of its own and is the one writer
// of the front-panel serial line: the audio output, the busy text, the volume
// and the IP address of the box go out through its slots, one whole line at a
// time, in the order the requests arrive. The configuration of the network
// interfaces runs in the same thread: DHCP or manual addresses on the wired
// eth0 (interface 0) and the wireless wlan0 (interface 1), the resolver
// file, the default route, the access point on uap0 and the return from it
// to the Wi-Fi client. A DHCP attempt never holds the thread: its client
// runs beside it and answers when it has ended, so a panel line waits for
// no DHCP server, and the wired interface not for the wireless one.
class SetNetwork : public QObject
{
    Q_OBJECT
public:
    explicit SetNetwork(QObject* parent = nullptr);
    ~SetNetwork() override;

    // Reads the wireless interface (wlan0, else the access point uap0):
    // appends address, netmask, gateway and DNS server to list, stores the
    // address and sends the address line. False, list unchanged, when
    // neither interface has an address.
    bool slotGetNetworkWireless(QStringList& list);
    // The same for the wired interface eth0; its address line goes out only
    // while no wireless address is known.
    bool slotGetNetworkWireline(QStringList& list);

    // Sends "ip(a,b,c,d)" for ip when up and ip is known, else for the stored
    // wired address when its link is up, else "ip_null()" (forgetting both
    // stored addresses). 0, or -1 when the line could not be written.
    int write_port(bool up, QString ip);

    // Writes all of data to fd: a write cut short or interrupted is
    // continued, a descriptor that is not ready is waited for (bounded).
    // False on a real error; the rest of the data is then dropped.
    static bool writeAll(int fd, const char* data, qint64 size);

    void opentty();
    int open_port(const char* path);

    // Applies manual values {address, netmask, router, DNS server} to wlan0
    // while wpa_supplicant runs, and then the shell commands route, if any,
    // in the same shell: 0 applied, -1 refused (no Wi-Fi client, a value
    // that is not an address, or a step that failed; the previous address
    // is then back).
    int slotSetNetworkWireless(QStringList& m_list, const QString& route = QString());
    // The same for eth0, without the Wi-Fi client test.
    int slotSetNetWorkWireline(QStringList& m_list, const QString& route = QString());

signals:
    void sigSetVolumn(int hw_vol); // software volume after the clamp
    void sigShowVol(int hw_vol);   // hardware volume after the clamp
    // Start-up share remount: step 1 (list the entry's server) and step 2
    // (mount the entry's share) for one saved mount entry.
    void sigAndAutoMount(QString cmd);
    void sigMountAutoMount(QString cmd);

    // Answers to the page: the values read from the interface after DHCP
    // (address, netmask, gateway, DNS server; empty on failure) and success.
    void sigSetWirelessAutoFinish(QStringList list, bool flag);
    void sigSetWirelineAutoFinish(QStringList list, bool flag);
    // Answers to a manual configuration: applied or refused.
    void sigSetWirelessManualFinish(bool flag);
    void sigSetWirelineManualFinish(bool flag);
    // Answer to an access-point start: whether its interface took the
    // address and the driver started.
    void sigAccessPointFinish(bool started);

public slots:
    void slotSetCmd(QString cmd);
    void slotSet_HW_Volumn(int vol);
    void slotSetHw_vol(int vol);
    void slot_SendWirelessIp(bool flag);
    void slot_SendWirelineIp(bool flag);
    // Start-up share remount: replays the mount list, then opens the MPD
    // start-up gate boot_mpd. Runs once, blocking this thread meanwhile.
    void slot_auto_mount();

    // DHCP on interface networkMode (0 eth0, 1 wlan0); other values: nothing.
    // Answers once the client has a lease or has given up.
    void configNetworkAuto(int networkMode);
    // Manual values m_list {address, netmask, router, DNS server, router},
    // or DHCP when ipaddr is exactly "0.0.0.0". useTips is not used.
    void configNetworkManual(int networkMode, QString ipaddr, bool useTips, QStringList m_list);
    // Back from the access point to the Wi-Fi client; wlan0 then stays up
    // only when flag (the page's wireless switch) is on.
    void slot_Setnetwork(bool flag);
    // Starts the access point on uap0 with the first entry of m_list as its
    // own address; answers with sigAccessPointFinish.
    void slot_SetnetworkAP(int networkMode, QString ipaddr, bool useTips, QStringList m_list);

    // The commands of the page's switches, run here rather than in the GUI
    // thread. The interface (0 eth0, 1 wlan0) switched off: its DHCP client
    // ends and it goes down.
    void slotStopInterface(int networkMode);
    // Hands the access point's name and pass phrase to the driver; the
    // command line carries the key and is never printed.
    void slotConfigureAccessPoint(QString ssid, QString key);
    // Before the access point is started again at start-up: its DHCP
    // server, hostapd and the driver's service stop.
    void slotStopAccessPointServer();
    // The access point switched off.
    void slotShutAccessPoint();
    // The range of the access point's DHCP server (board script); the
    // addresses reach it without leading zeros, and one that is not an
    // address stops it.
    void slotSetDhcpRange(QString gateway, QString first, QString last);

private:
    struct Section;
    // The interface networkMode (0 eth0, 1 wlan0) names; null for others.
    static const Section* sectionOf(int networkMode);
    // Sends one line through writeAll; prints the failure and returns false
    // when it could not be written whole.
    bool sendLine(const QByteArray& line);
    // Address, netmask, gateway and DNS server of ifname; empty when the
    // interface has no address.
    QStringList readInterfaceValues(const char* ifname) const;
    // Stops the DHCP client of ifname and starts a new one after the shell
    // commands prelude, without waiting for them; done runs in this thread
    // once the client's foreground part has ended (a lease, or given up),
    // unless a newer attempt replaced it.
    void startDhcpClient(const char* ifname, const QString& prelude, const std::function<void()>& done);
    void endDhcpAttempt(const QString& ifname);
    // Sets address and netmask of ifname, then runs the shell commands
    // route (if any) in the same shell, and writes the resolver file from
    // the manual values; false, nothing done, when a value is not an
    // address, and the previous address back when a step failed.
    bool applyManualValues(const char* ifname, const QStringList& values, const QString& route);
    // The command line that makes the default route go through the router
    // typed for the interface; empty when there is none.
    static QString defaultRouteCommand(const QStringList& values);
    // "ifconfig IF up" when the interface is down.
    static void bringUp(const char* ifname);
    // The same as shell commands ending in "; ", or empty when it is up.
    static QString bringUpCommand(const char* ifname);

    QString wireless_ip;
    QString wireline_ip;
    bool wireline_up = false;
    bool wireless_up = false;
    int fd = -1;
    int hw_vol = 0;
    // The DHCP attempt running for each interface name.
    QHash<QString, QProcess*> dhcpAttempts;
};
