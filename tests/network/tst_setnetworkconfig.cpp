#include "common/globals.h"
#include "fdread.h"
#include "network/pidfileprocess.h"
#include "network/setnetwork.h"
#include "queuedspy.h"
#include "sandbox.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <csignal>
#include <sys/wait.h>

// The network worker's configurations against real parts, in the box
// sandbox started with --dhcp: busybox udhcpd in the peer namespace serves
// eth0p (192.168.77.100-150, router and DNS 192.168.77.1), the worker's
// udhcpc (busybox, named udhcpc) runs the sandbox's script, ifconfig and
// route are the real ones; iwpriv, iwconfig and /mpd/setDhcp.sh record their
// calls in /run/standins.log.
using sandbox::isInBox;
using sandbox::readFile;
using sandbox::shellOutput;

namespace {
const int kWiredMode = 0;
const int kWirelessMode = 1;
const char kPidFile[] = "/var/run/udhcpc.eth0.pid";
const char kStandinLog[] = "/run/standins.log";
const char kPwned[] = "/tmp/PWNED";
// A lease from the peer comes within a second; a client without a server
// gives up after about 9 s.
const int kLeaseWithinMs = 15000;
// A panel line's bound, far below one DHCP attempt without a server.
const int kPanelLineWithinMs = 3000;

QString eth0Address()
{
    // Prints one line per address, cut at the slash of the prefix length. An old address left
    // beside the new one would give two lines and fail the exact comparisons.
    return shellOutput(
        QStringLiteral("ip -4 -o addr show dev eth0 | awk '{ split($4, a, \"/\"); print a[1] }'"));
}

QString defaultRoute()
{
    return shellOutput(QStringLiteral("ip route show default"));
}

int udhcpcCount()
{
    // -x compares the whole process name and -c prints the number of matches, which is 0 when
    // there are none.
    return shellOutput(QStringLiteral("pgrep -xc udhcpc")).toInt();
}

// The client's pid; it rewrites its pid file once it has gone into the
// background, so a test waits for it.
int clientPid()
{
    // The cases read 0 as "no client is running" and a value above 0 as its pid.
    return PidFileProcess::runningPid(QLatin1String(kPidFile), QStringLiteral("udhcpc"));
}

QStringList manual(const QString& address, const QString& router = QStringLiteral("192.168.77.254"),
                   const QString& dns = QStringLiteral("192.168.77.53"))
{
    // The order is address, netmask, router, DNS server, and then the router once more.
    return {address, QStringLiteral("255.255.255.0"), router, dns, router};
}
} // namespace

class TestSetNetworkConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void dhcpGetsALease();
    void dhcpAgainReplacesTheClient();
    void dhcpWithoutServerHoldsNothing();
    void stalePidFileSparesOtherProcess();
    void manualValues();
    void manualRefused_data();
    void manualRefused();
    void dhcpRequestIsExact_data();
    void dhcpRequestIsExact();
    void wirelessManualWithoutWifiClient();
    void switchedOffInterfaceGoesDown();
    void accessPointStarts();
    void accessPointKeyReachesDriver();
    void dhcpRangeScript_data();
    void dhcpRangeScript();
    void accessPointWithoutInterface();
    void wifiClientStartsPrivate();

private:
    QByteArray standinCalls() const { return sandbox::readBytes(QLatin1String(kStandinLog)); }
};

void TestSetNetworkConfig::initTestCase()
{
    if (!isInBox())
        QSKIP("needs the box sandbox");
    // The server's pid file shows that the peer namespace has its DHCP server; without one, no
    // case could get a lease.
    if (!QFile::exists(QStringLiteral("/run/peer/udhcpd.eth0p.pid")))
        QSKIP("needs the sandbox's DHCP peer (--dhcp)");
    qRegisterMetaType<QStringList>();
    // No panel port is handed over: these cases look at the system, not at the panel lines.
    tcfd = -1;
}

void TestSetNetworkConfig::init()
{
    QFile::remove(QLatin1String(kStandinLog));
    QFile::remove(QLatin1String(kPwned));
}

void TestSetNetworkConfig::cleanupTestCase()
{
    // The client runs in the background, apart from this process, and would outlive the test.
    PidFileProcess::stop(QLatin1String(kPidFile), QStringLiteral("udhcpc"));
}

void TestSetNetworkConfig::dhcpGetsALease()
{
    SetNetwork worker;
    QSignalSpy answer(&worker, &SetNetwork::sigSetWirelineAutoFinish);
    worker.configNetworkAuto(kWiredMode);
    QTRY_COMPARE_WITH_TIMEOUT(answer.count(), 1, kLeaseWithinMs);
    const QStringList values = answer.at(0).at(0).toStringList();
    QVERIFY(answer.at(0).at(1).toBool());
    QVERIFY2(values.value(0).startsWith(QLatin1String("192.168.77.1")) && values.value(0) != "192.168.77.1",
             qPrintable(values.join(' ')));
    QCOMPARE(values.value(0), eth0Address());
    QCOMPARE(values.mid(1), (QStringList{"255.255.255.0", "192.168.77.1", "192.168.77.1"}));
    QTRY_VERIFY(clientPid() > 0);
    QVERIFY(defaultRoute().contains(QLatin1String("via 192.168.77.1 dev eth0")));
}

void TestSetNetworkConfig::dhcpAgainReplacesTheClient()
{
    // Each client is read once it has its lease and has gone into the
    // background (the worker answers then): before, the pid file names its
    // foreground process.
    SetNetwork worker;
    QSignalSpy answer(&worker, &SetNetwork::sigSetWirelineAutoFinish);
    worker.configNetworkAuto(kWiredMode);
    QTRY_COMPARE_WITH_TIMEOUT(answer.count(), 1, kLeaseWithinMs);
    int first = 0;
    QTRY_VERIFY((first = clientPid()) > 0);
    worker.configNetworkAuto(kWiredMode);
    QTRY_COMPARE_WITH_TIMEOUT(answer.count(), 2, kLeaseWithinMs);
    int second = 0;
    QTRY_VERIFY((second = clientPid()) > 0);
    QVERIFY2(second != first, qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
    QCOMPARE(udhcpcCount(), 1);
}

// wlan0 here is a veth without a DHCP server: its attempt lasts about 9 s.
// Meanwhile the worker, in its own thread as on the box, sends a panel line
// at once, and eth0 (asked for after wlan0) gets its lease and answers first.
void TestSetNetworkConfig::dhcpWithoutServerHoldsNothing()
{
    QCOMPARE(sandbox::shell(
                 QStringLiteral("ip link add wlan0 type veth peer name wlan0x && ip link set wlan0x up")),
             0);
    auto dropWlan = qScopeGuard([] {
        PidFileProcess::stop(QStringLiteral("/var/run/udhcpc.wlan0.pid"), QStringLiteral("udhcpc"));
        sandbox::shell(QStringLiteral("ip link del wlan0 2>/dev/null"));
    });
    int panel[2] = {-1, -1};
    QCOMPARE(::pipe(panel), 0);
    tcfd = panel[1];
    auto* worker = new SetNetwork;
    tcfd = -1;
    QThread thread;
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
    auto endThread = qScopeGuard([&] {
        thread.quit();
        thread.wait();
        ::close(panel[0]);
        ::close(panel[1]);
    });
    QueuedSpy wired(worker, &SetNetwork::sigSetWirelineAutoFinish);
    QueuedSpy wireless(worker, &SetNetwork::sigSetWirelessAutoFinish);
    QMetaObject::invokeMethod(worker, "configNetworkAuto", Qt::QueuedConnection, Q_ARG(int, kWirelessMode));
    QMetaObject::invokeMethod(worker, "configNetworkAuto", Qt::QueuedConnection, Q_ARG(int, kWiredMode));
    QMetaObject::invokeMethod(worker, "slotSet_HW_Volumn", Qt::QueuedConnection, Q_ARG(int, 21));
    const QByteArray line("\n\nsetVol(21)\n\n");
    QCOMPARE(readBytes(panel[0], line.size(), kPanelLineWithinMs), line);
    QVERIFY(wired.waitForCount(1, kLeaseWithinMs));
    QCOMPARE(wireless.count(), 0);
    QVERIFY(wired.calls().first().at(1).toBool());
    QVERIFY(wireless.waitForCount(1, kLeaseWithinMs));
    QVERIFY(!wireless.calls().first().at(1).toBool());
}

// A pid file left behind names a process that is not the DHCP client: it
// is left alone, and the new client starts all the same.
void TestSetNetworkConfig::stalePidFileSparesOtherProcess()
{
    // The real client goes first: clientPid() finds it only through this file, so once the file is
    // overwritten it could no longer be found and stopped.
    PidFileProcess::stop(QLatin1String(kPidFile), QStringLiteral("udhcpc"));
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(other.waitForStarted());
    QVERIFY(sandbox::writeFile(QLatin1String(kPidFile), QByteArray::number(other.processId()) + "\n"));
    SetNetwork worker;
    worker.configNetworkAuto(kWiredMode);
    QCOMPARE(other.state(), QProcess::Running);
    QTRY_VERIFY(clientPid() > 0);
    // Ended and waited for here, so that the QProcess isn't destroyed while its program still
    // runs.
    other.kill();
    other.waitForFinished();
}

// Typed with leading zeros, applied as plain decimal; the default route goes
// through the router typed for the interface; the resolver file is one line.
void TestSetNetworkConfig::manualValues()
{
    SetNetwork worker;
    QSignalSpy answer(&worker, &SetNetwork::sigSetWirelineManualFinish);
    // The separate address argument is not what eth0 gets; the first value of the list is. Leading
    // zeros must not turn the parts into octal numbers: 060 would then become 48 and 053 would
    // become 43, instead of 60 and 53.
    worker.configNetworkManual(kWiredMode, QStringLiteral("192.168.1.32"), true,
                               manual(QStringLiteral("192.168.077.060"), QStringLiteral("192.168.77.254"),
                                      QStringLiteral("192.168.77.053")));
    QCOMPARE(answer.count(), 1);
    QVERIFY(answer.at(0).at(0).toBool());
    QCOMPARE(eth0Address(), QStringLiteral("192.168.77.60"));
    QCOMPARE(defaultRoute(), QStringLiteral("default via 192.168.77.254 dev eth0"));
    QCOMPARE(readFile(QStringLiteral("/etc/resolv.conf")), QStringLiteral("nameserver 192.168.77.53\n"));
    // A manual address ends the DHCP client; left running, it could put a lease over the typed
    // values at its next renewal.
    QCOMPARE(clientPid(), 0);
}

void TestSetNetworkConfig::manualRefused_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::newRow("command after the address") << manual(QStringLiteral("1.2.3.4; touch /tmp/PWNED"));
    QTest::newRow("quote in the router")
        << manual(QStringLiteral("192.168.77.61"), QStringLiteral("1.2.3.4'; touch /tmp/PWNED; '"));
    QTest::newRow("command in the DNS server")
        << manual(QStringLiteral("192.168.77.61"), QStringLiteral("192.168.77.1"),
                  QStringLiteral("$(touch /tmp/PWNED)"));
    QTest::newRow("part above 255") << manual(QStringLiteral("999.1.1.1"));
    QTest::newRow("short list") << QStringList{QStringLiteral("192.168.77.61")};
    QTest::newRow("address 0.0.0.0") << manual(QStringLiteral("0.0.0.0"));
    // Values ifconfig or route refuse: what was there before comes back.
    QTest::newRow("router outside the subnet")
        << manual(QStringLiteral("192.168.77.61"), QStringLiteral("10.9.9.9"));
    QTest::newRow("netmask with a hole")
        << QStringList{"192.168.77.61", "255.0.255.0", "192.168.77.254", "192.168.77.53", "192.168.77.254"};
}

void TestSetNetworkConfig::manualRefused()
{
    QFETCH(QStringList, values);
    SetNetwork worker;
    // Puts a known good configuration in place first. The refused one must leave address, route
    // and resolver file just as this call set them.
    worker.configNetworkManual(kWiredMode, QStringLiteral("192.168.077.060"), true,
                               manual(QStringLiteral("192.168.77.60"), QStringLiteral("192.168.77.1"),
                                      QStringLiteral("192.168.77.1")));
    const QString route = defaultRoute();
    // Created after the first configuration, so the single answer counted is that of the refused
    // one.
    QSignalSpy answer(&worker, &SetNetwork::sigSetWirelineManualFinish);
    worker.configNetworkManual(kWiredMode, QStringLiteral("192.168.1.32"), true, values);
    QCOMPARE(answer.count(), 1);
    QVERIFY(!answer.at(0).at(0).toBool());
    QCOMPARE(eth0Address(), QStringLiteral("192.168.77.60"));
    QCOMPARE(defaultRoute(), route);
    QCOMPARE(readFile(QStringLiteral("/etc/resolv.conf")), QStringLiteral("nameserver 192.168.77.1\n"));
    QVERIFY(!QFile::exists(QLatin1String(kPwned)));
}

// Only the exact "0.0.0.0" asks for DHCP; after DHCP the default route is
// the one the DHCP client set, not the typed router.
void TestSetNetworkConfig::dhcpRequestIsExact_data()
{
    QTest::addColumn<QString>("ipaddr");
    QTest::addColumn<bool>("dhcp");
    QTest::newRow("exact") << "0.0.0.0" << true;
    QTest::newRow("holds 0.0.0.0") << "10.0.0.0" << false;
}

void TestSetNetworkConfig::dhcpRequestIsExact()
{
    QFETCH(QString, ipaddr);
    QFETCH(bool, dhcp);
    SetNetwork worker;
    QSignalSpy answer(&worker, &SetNetwork::sigSetWirelineManualFinish);
    worker.configNetworkManual(kWiredMode, ipaddr, true, manual(QStringLiteral("192.168.77.62")));
    QCOMPARE(answer.count(), dhcp ? 0 : 1);
    if (dhcp) {
        QTRY_VERIFY_WITH_TIMEOUT(eth0Address().startsWith(QLatin1String("192.168.77.1")), kLeaseWithinMs);
        QTRY_COMPARE(defaultRoute(), QStringLiteral("default via 192.168.77.1 dev eth0"));
    } else {
        QCOMPARE(eth0Address(), QStringLiteral("192.168.77.62"));
        QCOMPARE(defaultRoute(), QStringLiteral("default via 192.168.77.254 dev eth0"));
    }
}

void TestSetNetworkConfig::wirelessManualWithoutWifiClient()
{
    // Gives the file a known content, so the comparison at the end shows whether the refused
    // configuration has touched it.
    QVERIFY(sandbox::writeFile(QStringLiteral("/etc/resolv.conf"), "nameserver 192.168.77.1\n"));
    const QString route = defaultRoute();
    SetNetwork worker;
    QSignalSpy answer(&worker, &SetNetwork::sigSetWirelessManualFinish);
    worker.configNetworkManual(kWirelessMode, QStringLiteral("192.168.1.50"), false,
                               manual(QStringLiteral("192.168.1.50")));
    QCOMPARE(answer.count(), 1);
    // Refused as a whole: the answer is false, and neither the default route nor the resolver file
    // changes.
    QVERIFY(!answer.at(0).at(0).toBool());
    QCOMPARE(defaultRoute(), route);
    QCOMPARE(readFile(QStringLiteral("/etc/resolv.conf")), QStringLiteral("nameserver 192.168.77.1\n"));
}

void TestSetNetworkConfig::switchedOffInterfaceGoesDown()
{
    SetNetwork worker;
    worker.configNetworkAuto(kWiredMode);
    QTRY_VERIFY(clientPid() > 0);
    worker.slotStopInterface(kWiredMode);
    QCOMPARE(clientPid(), 0);
    QVERIFY(!shellOutput(QStringLiteral("ip -o link show eth0")).contains(QLatin1String(",UP")));
    worker.configNetworkAuto(kWiredMode);
    QTRY_VERIFY_WITH_TIMEOUT(eth0Address().startsWith(QLatin1String("192.168.77.1")), kLeaseWithinMs);
}

void TestSetNetworkConfig::accessPointStarts()
{
    QVERIFY(sandbox::shell(QStringLiteral("ip link add uap0 type veth peer name uap0p")) == 0);
    SetNetwork worker;
    QSignalSpy answer(&worker, &SetNetwork::sigAccessPointFinish);
    worker.slot_SetnetworkAP(
        kWirelessMode, QStringLiteral("192.168.1.33"), false,
        {"192.168.003.001", "255.255.255.0", "192.168.3.1", "192.168.1.1", "192.168.3.1"});
    QCOMPARE(answer.count(), 1);
    QCOMPARE(answer.at(0).at(0).toBool(), true);
    QVERIFY(
        shellOutput(QStringLiteral("ip -4 -o addr show dev uap0")).contains(QLatin1String("192.168.3.1/24")));
    const QByteArray calls = standinCalls();
    QVERIFY2(calls.contains("iwpriv 'uap0' 'start'\niwpriv 'uap0' 'bssstart'\n"), calls.constData());
    sandbox::shell(QStringLiteral("ip link del uap0"));
}

// The key reaches the driver as one word, whatever it holds.
void TestSetNetworkConfig::accessPointKeyReachesDriver()
{
    SetNetwork worker;
    worker.slotConfigureAccessPoint(QStringLiteral("Bob's net"), QStringLiteral("a b'; touch /tmp/PWNED; '"));
    // The log puts each argument in single quotes and writes a quote inside one as '\''. The key
    // ends in a quote, so that form plus the closing quote gives '\''' at the end. Name and key
    // together must remain one argument.
    QCOMPARE(standinCalls(),
             QByteArray("iwpriv 'uap0' 'apcfg' 'ASCII_CMD=AP_CFG,SSID=Bob'\\''s net,SEC=WPA2-PSK,"
                        "KEY=a b'\\''; touch /tmp/PWNED; '\\'''\n"));
    QVERIFY(!QFile::exists(QLatin1String(kPwned)));
}

void TestSetNetworkConfig::dhcpRangeScript_data()
{
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QByteArray>("call");
    QTest::newRow("plain") << QStringList{"10.0.0.254", "10.0.0.2", "10.0.0.102"}
                           << QByteArray("setDhcp.sh '10.0.0.254' '10.0.0.2' '10.0.0.102'\n");
    // A script reading 010 as octal would put the range in another subnet.
    QTest::newRow("leading zeros") << QStringList{"192.168.010.001", "192.168.010.2", "192.168.010.102"}
                                   << QByteArray(
                                          "setDhcp.sh '192.168.10.1' '192.168.10.2' '192.168.10.102'\n");
    QTest::newRow("incomplete gateway")
        << QStringList{"192.168.3.", "192.168.3.1", "192.168.3.101"} << QByteArray();
}

void TestSetNetworkConfig::dhcpRangeScript()
{
    QFETCH(QStringList, range);
    QFETCH(QByteArray, call);
    SetNetwork worker;
    worker.slotSetDhcpRange(range.at(0), range.at(1), range.at(2));
    QCOMPARE(standinCalls(), call);
}

// Without its interface the access point does not start, and says so.
void TestSetNetworkConfig::accessPointWithoutInterface()
{
    SetNetwork worker;
    QSignalSpy answer(&worker, &SetNetwork::sigAccessPointFinish);
    worker.slot_SetnetworkAP(kWirelessMode, QStringLiteral("192.168.1.33"), false,
                             {"192.168.3.1", "255.255.255.0", "192.168.3.1", "192.168.1.1", "192.168.3.1"});
    QCOMPARE(answer.count(), 1);
    QCOMPARE(answer.at(0).at(0).toBool(), false);
    QVERIFY(!standinCalls().contains("'start'"));
}

// Back from the access point the Wi-Fi client starts under umask 077, so
// that the configuration it saves (pass phrases) is its owner's only.
void TestSetNetworkConfig::wifiClientStartsPrivate()
{
    const QString fake = QStringLiteral("/usr/local/sbin/wpa_supplicant");
    QVERIFY(sandbox::writeFile(fake, "#!/bin/sh\numask >/run/wpa-umask\n", 0755));
    auto dropFake = qScopeGuard([fake] { QFile::remove(fake); });
    SetNetwork worker;
    worker.slot_Setnetwork(true);
    QCOMPARE(readFile(QStringLiteral("/run/wpa-umask")).trimmed(), QStringLiteral("0077"));
}

QTEST_GUILESS_MAIN(TestSetNetworkConfig)
#include "tst_setnetworkconfig.moc"
