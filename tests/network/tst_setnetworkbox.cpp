/*
 * Feeds link reports and value requests to the network worker and compares, byte for byte, the
 * lines it writes to the panel and the lists it fills. Each case gets a fresh pty pair: the worker
 * writes to the slave end through the global tcfd, and the test reads those bytes from the master.
 * Cases add their own interfaces after init() has set up port and resolver file; cleanup() deletes
 * them, so one case's links never reach the next.
 */
#include "common/globals.h"
#include "fdread.h"
#include "network/setnetwork.h"
#include "sandbox.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// Which address the network worker shows on the front panel, with the box
// sandbox's real interfaces: eth0 is 192.168.77.2/24 (default route through
// 192.168.77.1); wlan0 and uap0 are made per case as veth ends (kept down, so
// the routing table stays as it is). A pty pair stands for the panel.
using sandbox::isInBox;

namespace {

constexpr int kReadTimeoutMs = 5000;
const QByteArray kWiredLine = "\n\nip(192,168,77,2)\n\n";
const QByteArray kNullLine = "\n\nip_null()\n\n";

bool run(const QStringList& arguments)
{
    // execute() gives a negative value when the program can't start or crashes, so only a clean
    // exit with 0 counts as success.
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

// Takes the address with commas already in place of dots, as the panel command separates its
// arguments.
QByteArray line(const char* address)
{
    return "\n\nip(" + QByteArray(address) + ")\n\n";
}

} // namespace

class TestSetNetworkBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addressShown_data();
    void addressShown();
    void wirelessValuesFromAccessPoint();
    void wiredValues();
    void noWirelessInterfaceLeavesListUnchanged();
    void noPortAtAll();

private:
    bool addInterface(const QString& spec);
    void writeResolver(const QByteArray& content);

    // Both are valid only from init() to cleanup(); -1 stands for no open descriptor.
    int master = -1;
    int slave = -1;
};

void TestSetNetworkBox::initTestCase()
{
    // A skip here skips the test functions too, which keeps them from changing interfaces and the
    // resolver file of an ordinary machine.
    if (!isInBox())
        QSKIP("needs the box sandbox");
}

void TestSetNetworkBox::init()
{
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    // Raw mode stops the terminal from rewriting output. With the default settings each "\n" would
    // arrive at the master as "\r\n", and the exact comparisons would fail.
    termios raw = {};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    tcfd = slave;
    writeResolver("nameserver 192.168.77.1\n");
}

void TestSetNetworkBox::cleanup()
{
    // Runs whether or not the case made these interfaces; ip merely fails for a missing name and
    // the result isn't looked at. Deleting one veth end removes its peer as well, so "wlan0p" and
    // "uap0p" need no call.
    for (const char* name : {"wlan0", "uap0"})
        QProcess::execute(QStringLiteral("ip"), {"link", "del", name});
    close(slave);
    close(master);
    slave = master = -1;
}

// "name" or "name=address/prefix".
bool TestSetNetworkBox::addInterface(const QString& spec)
{
    // A spec without "=" gives an empty address, and the interface is then made without one. The
    // prefix length stays part of the address, as ip expects it.
    const QString name = spec.section('=', 0, 0);
    const QString address = spec.section('=', 1);
    if (!run({"link", "add", name, "type", "veth", "peer", "name", name + "p"}))
        return false;
    return address.isEmpty() || run({"addr", "add", address, "dev", name});
}

void TestSetNetworkBox::writeResolver(const QByteArray& content)
{
    QFile resolver(QStringLiteral("/etc/resolv.conf"));
    // A failed check in this helper returns only from the helper; the case is marked as failed but
    // its caller goes on.
    QVERIFY(resolver.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(resolver.write(content), qint64(content.size()));
}

void TestSetNetworkBox::addressShown_data()
{
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QStringList>("reports"); // link reports, in order
    QTest::addColumn<QByteArray>("lines");

    QTest::newRow("wired up") << QStringList() << QStringList{"wired up"} << kWiredLine;
    QTest::newRow("wired down, no other link") << QStringList() << QStringList{"wired down"} << kNullLine;
    // Two reports, one line: while the wireless link is up, the wired report writes nothing.
    QTest::newRow("wireless keeps the display")
        << QStringList{"wlan0=10.0.0.7/24"} << QStringList{"wireless up", "wired up"} << line("10,0,0,7");
    QTest::newRow("wireless down shows the wired address")
        << QStringList{"wlan0=10.0.0.7/24"} << QStringList{"wired up", "wireless up", "wireless down"}
        << kWiredLine + line("10,0,0,7") + kWiredLine;
    QTest::newRow("wireless down without wired link")
        << QStringList{"wlan0=10.0.0.7/24"} << QStringList{"wireless up", "wireless down"}
        << line("10,0,0,7") + kNullLine;
    // Three reports give two lines: wireless up writes its address, wired up is silent, and wired
    // down writes the wireless address once more.
    QTest::newRow("wired down falls back to wireless")
        << QStringList{"wlan0=10.0.0.7/24"} << QStringList{"wireless up", "wired up", "wired down"}
        << line("10,0,0,7") + line("10,0,0,7");
    QTest::newRow("access point stands for wireless")
        << QStringList{"uap0=10.1.1.1/24"} << QStringList{"wireless up"} << line("10,1,1,1");
    QTest::newRow("wlan0 without address, access point")
        << QStringList{"wlan0", "uap0=10.1.1.1/24"} << QStringList{"wireless up"} << line("10,1,1,1");
    // A wireless report without any wireless interface writes the wired line again, hence the same
    // line twice.
    QTest::newRow("no wireless interface, wired up")
        << QStringList() << QStringList{"wired up", "wireless up"} << kWiredLine + kWiredLine;
    // eth0 does have an address, but no wired link was reported up, so it isn't shown.
    QTest::newRow("no address anywhere but eth0, wireless up")
        << QStringList{"wlan0"} << QStringList{"wireless up"} << kNullLine;
}

void TestSetNetworkBox::addressShown()
{
    QFETCH(QStringList, interfaces);
    QFETCH(QStringList, reports);
    QFETCH(QByteArray, lines);
    for (const QString& spec : interfaces)
        QVERIFY2(addInterface(spec), qPrintable(spec));

    SetNetwork writer;
    for (const QString& report : reports) {
        // The space belongs to the test for the state. Below, "wired" is enough to tell the links
        // apart, since "wireless" differs from it at the fifth letter.
        const bool up = report.endsWith(QLatin1String(" up"));
        if (report.startsWith(QLatin1String("wired")))
            writer.slot_SendWirelineIp(up);
        else
            writer.slot_SendWirelessIp(up);
    }
    // Reads exactly as many bytes as expected; the check after it catches a surplus line, which
    // this comparison alone would miss.
    QCOMPARE(readBytes(master, lines.size(), kReadTimeoutMs), lines);
    QVERIFY(nothingToRead(master));
}

void TestSetNetworkBox::wirelessValuesFromAccessPoint()
{
    QVERIFY(addInterface(QStringLiteral("uap0=10.1.1.1/24")));
    SetNetwork writer;
    // The entry already in the list must survive: the worker appends address, netmask, router and
    // DNS server. The router is the one of eth0's default route, since uap0 brings no route.
    QStringList list{QStringLiteral("kept")};
    QVERIFY(writer.slotGetNetworkWireless(list));
    QCOMPARE(list, QStringList({"kept", "10.1.1.1", "255.255.255.0", "192.168.77.1", "192.168.77.1"}));
    // The link was never reported up: the panel gets the null line.
    QCOMPARE(readBytes(master, kNullLine.size(), kReadTimeoutMs), kNullLine);
}

void TestSetNetworkBox::wiredValues()
{
    // Without a nameserver line the DNS entry comes back empty, but the list still has its four
    // entries.
    writeResolver("search lan\n");
    SetNetwork writer;
    writer.slot_SendWirelineIp(true);
    QCOMPARE(readBytes(master, kWiredLine.size(), kReadTimeoutMs), kWiredLine);
    QStringList list;
    QVERIFY(writer.slotGetNetworkWireline(list));
    QCOMPARE(list, QStringList({"192.168.77.2", "255.255.255.0", "192.168.77.1", ""}));
    // Asking for the values writes the panel line a second time, after the one from the link
    // report.
    QCOMPARE(readBytes(master, kWiredLine.size(), kReadTimeoutMs), kWiredLine);
}

void TestSetNetworkBox::noWirelessInterfaceLeavesListUnchanged()
{
    SetNetwork writer;
    QStringList list{QStringLiteral("kept")};
    QVERIFY(!writer.slotGetNetworkWireless(list));
    QCOMPARE(list, QStringList{QStringLiteral("kept")});
    QCOMPARE(readBytes(master, kNullLine.size(), kReadTimeoutMs), kNullLine);
}

// No port handed over and no device to open: the worker runs on, and every
// line fails at once.
void TestSetNetworkBox::noPortAtAll()
{
    // With such a device present, the worker would have a port to open and the failures below
    // would not come about.
    QVERIFY(!QFile::exists(QStringLiteral("/dev/ttymxc1")));
    tcfd = -1;
    SetNetwork writer;
    QCOMPARE(writer.write_port(true, QStringLiteral("10.0.0.7")), -1);
    QCOMPARE(writer.write_port(false, QString()), -1);
    writer.slotSetCmd(QStringLiteral("setOut(0)\n"));
    writer.slot_SendWirelineIp(true);
    // The pty pair from init() is still open, so a line sent to the old port would show up here.
    QVERIFY(nothingToRead(master));
}

QTEST_GUILESS_MAIN(TestSetNetworkBox)
#include "tst_setnetworkbox.moc"
