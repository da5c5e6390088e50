#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// The network worker. It lives in a thread of its own and is the one writer
// of the front-panel serial line: the audio output, the busy text, the volume
// and the IP address of the box go out through its slots, one whole line at a
// time, in the order the requests arrive. The configuration of the network
// interfaces runs in the same thread.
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

signals:
    void sigSetVolumn(int hw_vol); // software volume after the clamp
    void sigShowVol(int hw_vol);   // hardware volume after the clamp
    // Start-up share remount: step 1 (list the entry's server) and step 2
    // (mount the entry's share) for one saved mount entry.
    void sigAndAutoMount(QString cmd);
    void sigMountAutoMount(QString cmd);

public slots:
    void slotSetCmd(QString cmd);
    void slotSet_HW_Volumn(int vol);
    void slotSetHw_vol(int vol);
    void slot_SendWirelessIp(bool flag);
    void slot_SendWirelineIp(bool flag);
    // Start-up share remount: replays the mount list, then opens the MPD
    // start-up gate boot_mpd. Runs once, blocking this thread meanwhile.
    void slot_auto_mount();

private:
    // Sends one line through writeAll; prints the failure and returns false
    // when it could not be written whole.
    bool sendLine(const QByteArray& line);
    // Address, netmask, gateway and DNS server of ifname; empty when the
    // interface has no address.
    QStringList readInterfaceValues(const char* ifname) const;

    QString wireless_ip;
    QString wireline_ip;
    bool wireline_up = false;
    bool wireless_up = false;
    int fd = -1;
    int hw_vol = 0;
};
