#include "common/globals.h"
#include "network/pidfileprocess.h"
#include "network/setnetwork.h"
#include "sandbox.h"

#include <QSignalSpy>
#include <QTest>

// The network worker's configurations of wlan0 against real parts, in the
// box sandbox started with --wifi --dhcp: the real wpa_supplicant runs on
// wlan0 (wired driver), busybox udhcpd in the peer namespace serves wlan0p
// (192.168.78.100-150, router and DNS 192.168.78.1); ifconfig and route are
// the real ones.
using sandbox::shellOutput;

namespace {
const int kWirelessMode = 1;
const char kPidFile[] = "/var/run/udhcpc.wlan0.pid";
const int kLeaseWithinMs = 15000;

QString wlan0Address()
{
    return shellOutput(
        QStringLiteral("ip -4 -o addr show dev wlan0 | awk '{ split($4, a, \"/\"); print a[1] }'"));
}

QString defaultRoute()
{
    return shellOutput(QStringLiteral("ip route show default"));
}

QStringList manual(const QString& address, const QString& router)
{
    return {address, QStringLiteral("255.255.255.0"), router, QStringLiteral("192.168.78.1"), router};
}
} // namespace

class TestSetNetworkWireless : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void dhcpGetsALease();
    void manualValues_data();
    void manualValues();
};

void TestSetNetworkWireless::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("needs the box sandbox");
    if (!QFile::exists(QStringLiteral("/run/peer/udhcpd.wlan0p.pid")))
        QSKIP("needs the sandbox's Wi-Fi and DHCP peer (--wifi --dhcp)");
    qRegisterMetaType<QStringList>();
    tcfd = -1;
}

void TestSetNetworkWireless::cleanupTestCase()
{
    PidFileProcess::stop(QLatin1String(kPidFile), QStringLiteral("udhcpc"));
}

void TestSetNetworkWireless::dhcpGetsALease()
{
    SetNetwork worker;
    QSignalSpy answer(&worker, &SetNetwork::sigSetWirelessAutoFinish);
    worker.configNetworkAuto(kWirelessMode);
    QTRY_COMPARE_WITH_TIMEOUT(answer.count(), 1, kLeaseWithinMs);
    QVERIFY(answer.at(0).at(1).toBool());
    const QStringList values = answer.at(0).at(0).toStringList();
    QVERIFY2(values.value(0).startsWith(QLatin1String("192.168.78.1")) && values.value(0) != "192.168.78.1",
             qPrintable(values.join(' ')));
    QCOMPARE(values.value(0), wlan0Address());
    QCOMPARE(values.value(1), QStringLiteral("255.255.255.0"));
    QCOMPARE(values.value(3), QStringLiteral("192.168.78.1"));
    QVERIFY2(defaultRoute().contains(QLatin1String("via 192.168.78.1 dev wlan0")),
             qPrintable(defaultRoute()));
}

void TestSetNetworkWireless::manualValues_data()
{
    QTest::addColumn<QString>("router");
    QTest::addColumn<bool>("applied");
    QTest::newRow("router in the subnet") << "192.168.78.1" << true;
    QTest::newRow("router outside the subnet") << "10.9.9.9" << false;
}

// With wpa_supplicant running the manual values reach wlan0; a router that
// route refuses leaves the previous address and default route.
void TestSetNetworkWireless::manualValues()
{
    QFETCH(QString, router);
    QFETCH(bool, applied);
    SetNetwork worker;
    QSignalSpy answer(&worker, &SetNetwork::sigSetWirelessManualFinish);
    worker.configNetworkManual(kWirelessMode, QStringLiteral("192.168.1.50"), false,
                               manual(QStringLiteral("192.168.78.050"), QStringLiteral("192.168.78.1")));
    QCOMPARE(answer.count(), 1);
    QVERIFY(answer.at(0).at(0).toBool());
    QCOMPARE(wlan0Address(), QStringLiteral("192.168.78.50"));
    const QString route = defaultRoute();
    QCOMPARE(route, QStringLiteral("default via 192.168.78.1 dev wlan0"));

    worker.configNetworkManual(kWirelessMode, QStringLiteral("192.168.1.50"), false,
                               manual(QStringLiteral("192.168.78.51"), router));
    QCOMPARE(answer.count(), 2);
    QCOMPARE(answer.at(1).at(0).toBool(), applied);
    QCOMPARE(wlan0Address(), applied ? QStringLiteral("192.168.78.51") : QStringLiteral("192.168.78.50"));
    QCOMPARE(defaultRoute(), applied ? QStringLiteral("default via 192.168.78.1 dev wlan0") : route);
}

QTEST_GUILESS_MAIN(TestSetNetworkWireless)
#include "tst_setnetworkwireless.moc"
