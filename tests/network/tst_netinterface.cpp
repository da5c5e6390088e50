/*
 * Feeds the C-style network helpers with hand-made route tables and resolver files, and with the
 * sandbox's real interfaces, then compares return code and text. The helpers write into buffers
 * supplied by the caller, so results go into a GuardedBuffer, whose trailing bytes reveal a write
 * past the end. File-based cases go through writeFile, which gives each row a fresh file in a
 * temporary directory. A result of 0 means the output is filled in; on -1 the tests check the
 * guard bytes but, apart from the over-long interface names, not the text.
 */
#include "network/netinterface.h"
#include "sandbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

// The interface, route and DNS helpers. The interface reads and the resolver
// file need the box sandbox: eth0 is 192.168.77.2/24 with the default route
// through 192.168.77.1 listed first, and /etc/resolv.conf is the sandbox's
// own. The parsing cases run on files of their own anywhere.
using sandbox::isInBox;

namespace {

// Must not be NUL, or text() would hide an unterminated result by stopping at the first guard
// byte.
constexpr char kGuard = '#';

constexpr int kGuardBytes = 64;

// A buffer of size bytes followed by guard bytes that must stay untouched.
struct GuardedBuffer
{
    // The whole buffer is filled with the guard character, not just its tail. A helper that
    // forgets the terminating NUL therefore leaves '#' characters in text() and the comparison
    // fails.
    explicit GuardedBuffer(int size) : size(size), bytes(size + kGuardBytes, kGuard) {}
    char* data() { return bytes.data(); }
    // Reads up to the first NUL, as a C caller would.
    QByteArray text() const { return QByteArray(bytes.constData()); }
    // Only the bytes from index size onwards are compared; the ones before it belong to the
    // helper.
    bool guardIntact() const { return bytes.mid(size) == QByteArray(kGuardBytes, kGuard); }

    int size;
    QByteArray bytes;
};

// The layout of /proc/net/route. The heading is itself a line of text columns, which get_route
// must not take for a route; the row with the heading alone expects -1.
const QByteArray kRouteHeading =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one table row in the order of the heading. Addresses are hex in little-endian byte order,
// so the last pair is the first part: 0101A8C0 is C0.A8.01.01, or 192.168.1.1. The counters,
// metric, MTU, window and IRTT are filled with 0.
QByteArray routeLine(const QByteArray& iface, const char* destination, const char* gateway, const char* flags,
                     const char* mask)
{
    return iface + "\t" + destination + "\t" + gateway + "\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
}

} // namespace

class TestNetInterface : public QObject
{
    Q_OBJECT
private slots:
    void get_str_case_data();
    void get_str_case();
    void get_route_data();
    void get_route();
    void routeMissingTableFails();
    void read_interface_data();
    void read_interface();
    void tooLongNameFailsBeforeAnyRead();
    void get_dns_data();
    void get_dns();
    void dnsFromTheResolverFile();

private:
    QString writeFile(const QByteArray& content);
    QTemporaryDir dir;
    int files = 0;
};

// Writes content to a file named by a running number and returns its path, or an empty string when
// opening or writing fails. Callers must check for the empty string. The QFile is closed on
// return, so the helper under test sees the complete content.
QString TestNetInterface::writeFile(const QByteArray& content)
{
    const QString path = dir.filePath(QString::number(++files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

void TestNetInterface::get_str_case_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("field");
    // Index just past the field, counted from the start of the line, from which a caller can read
    // the next field.
    QTest::addColumn<int>("end");
    QTest::newRow("first field") << QByteArray("0.0.0.0 192.168.1.1 0.0.0.0 eth0\n") << 0
                                 << QByteArray("0.0.0.0") << 7;
    // Three blanks plus eleven characters put the end at 14.
    QTest::newRow("leading blanks") << QByteArray("   192.168.1.1 x") << 0 << QByteArray("192.168.1.1") << 14;
    // Fifteen characters are the longest dotted IPv4 address; the sixteenth byte is for the NUL.
    QTest::newRow("fifteen characters fit")
        << QByteArray("255.255.255.255 x") << 0 << QByteArray("255.255.255.255") << 15;
    // A field has to be followed by a blank; a line feed does not end it.
    QTest::newRow("last field of a line") << QByteArray("eth0\n") << -1 << QByteArray() << -1;
    QTest::newRow("blanks only") << QByteArray("    ") << -1 << QByteArray() << -1;
    QTest::newRow("empty") << QByteArray("") << -1 << QByteArray() << -1;
    // One character more than fits is refused rather than cut short.
    QTest::newRow("sixteen characters") << QByteArray("1234567890123456 x") << -1 << QByteArray() << -1;
    QTest::newRow("very long field") << QByteArray(5000, 'a') + " x" << -1 << QByteArray() << -1;
}

void TestNetInterface::get_str_case()
{
    QFETCH(QByteArray, line);
    QFETCH(int, result);
    QFETCH(QByteArray, field);
    QFETCH(int, end);
    GuardedBuffer out(kAddressTextSize);
    out.data()[0] = '\0';
    int gotEnd = -1;
    // The leading :: is needed here and in the tests below: the test slots have the same names as
    // the helpers and would hide them.
    QCOMPARE(::get_str_case(line.constData(), out.data(), &gotEnd), result);
    QVERIFY(out.guardIntact());
    // Field and end are defined only on success.
    if (result == 0) {
        QCOMPARE(out.text(), field);
        QCOMPARE(gotEnd, end);
    }
}

void TestNetInterface::get_route_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("destination");
    QTest::addColumn<QByteArray>("gateway");
    QTest::addColumn<QByteArray>("netmask");

    const QByteArray defaultRoute = routeLine("eth0", "00000000", "0101A8C0", "0003", "00000000");
    const QByteArray localNet = routeLine("eth0", "0001A8C0", "00000000", "0001", "00FFFFFF");
    QTest::newRow("default route first")
        << kRouteHeading + defaultRoute + localNet << 0 << QByteArray("0.0.0.0") << QByteArray("192.168.1.1")
        << QByteArray("0.0.0.0");
    // The first route that is up wins, default or not, so the gateway here is 0.0.0.0.
    QTest::newRow("local network first")
        << kRouteHeading + localNet + defaultRoute << 0 << QByteArray("192.168.1.0") << QByteArray("0.0.0.0")
        << QByteArray("255.255.255.0");
    // Each output gets fifteen characters, the most that an address can need, which tests the
    // buffer size.
    QTest::newRow("widest values") << kRouteHeading +
                                          routeLine("eth0", "FFFFFFFF", "FFFFFFFF", "0001", "FFFFFFFF")
                                   << 0 << QByteArray("255.255.255.255") << QByteArray("255.255.255.255")
                                   << QByteArray("255.255.255.255");
    // Flags 0000 lack the up bit. Were the row taken, the destination would be 10.0.0.0.
    QTest::newRow("route not up is skipped")
        << kRouteHeading + routeLine("eth1", "0000000A", "0100000A", "0000", "000000FF") + localNet << 0
        << QByteArray("192.168.1.0") << QByteArray("0.0.0.0") << QByteArray("255.255.255.0");
    QTest::newRow("long interface name")
        << kRouteHeading + routeLine(QByteArray(3000, 'w'), "00000000", "0101A8C0", "0003", "00000000") << 0
        << QByteArray("0.0.0.0") << QByteArray("192.168.1.1") << QByteArray("0.0.0.0");
    // chopped(1) takes off the line feed, so the 20000 blanks lengthen the same line instead of
    // starting another. Whatever the helper reads in pieces, the tail must not be parsed as a
    // route of its own.
    QTest::newRow("long line") << kRouteHeading + defaultRoute.chopped(1) + QByteArray(20000, ' ') + "\n"
                               << 0 << QByteArray("0.0.0.0") << QByteArray("192.168.1.1")
                               << QByteArray("0.0.0.0");
    // Sixteen hex digits where eight belong make the table fail instead of being cut to a
    // plausible address.
    QTest::newRow("over-long gateway field")
        << kRouteHeading + routeLine("eth0", "00000000", "0101A8C00101A8C0", "0003", "00000000") << -1
        << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("empty table") << kRouteHeading << -1 << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("empty file") << QByteArray() << -1 << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("too few columns") << kRouteHeading + "eth0\t00000000\t0101A8C0\n"
                                     << -1 << QByteArray() << QByteArray() << QByteArray();
}

void TestNetInterface::get_route()
{
    QFETCH(QByteArray, table);
    QFETCH(int, result);
    const QString path = writeFile(table);
    QVERIFY(!path.isEmpty());
    GuardedBuffer destination(kAddressTextSize);
    GuardedBuffer gateway(kAddressTextSize);
    GuardedBuffer netmask(kAddressTextSize);

    QCOMPARE(
        ::get_route(destination.data(), gateway.data(), netmask.data(), QFile::encodeName(path).constData()),
        result);
    QVERIFY(destination.guardIntact() && gateway.guardIntact() && netmask.guardIntact());
    if (result == 0) {
        // QTEST fetches the named column itself, so these columns need no QFETCH above.
        QTEST(destination.text(), "destination");
        QTEST(gateway.text(), "gateway");
        QTEST(netmask.text(), "netmask");
    }
}

void TestNetInterface::routeMissingTableFails()
{
    char destination[kAddressTextSize], gateway[kAddressTextSize], netmask[kAddressTextSize];
    QCOMPARE(::get_route(destination, gateway, netmask, "/nonexistent/route"), -1);
}

void TestNetInterface::read_interface_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<QByteArray>("netmask");
    QTest::addColumn<QByteArray>("gateway");
    // The gateway is the first route's, whatever the interface.
    QTest::newRow("loopback") << QByteArray("lo") << 0 << QByteArray("127.0.0.1") << QByteArray("255.0.0.0")
                              << QByteArray("192.168.77.1");
    QTest::newRow("wired") << QByteArray("eth0") << 0 << QByteArray("192.168.77.2")
                           << QByteArray("255.255.255.0") << QByteArray("192.168.77.1");
    QTest::newRow("missing interface")
        << QByteArray("wlan0") << -1 << QByteArray() << QByteArray() << QByteArray();
    // Fifteen characters are the longest name Linux allows, so this one passes the length check
    // and fails because no such interface exists.
    QTest::newRow("fifteen characters, missing")
        << QByteArray("abcdefghijklmno") << -1 << QByteArray() << QByteArray() << QByteArray();
}

void TestNetInterface::read_interface()
{
    if (!isInBox())
        QSKIP("needs the box sandbox");
    QFETCH(QByteArray, name);
    QFETCH(int, result);
    GuardedBuffer ip(kAddressTextSize);
    GuardedBuffer netmask(kAddressTextSize);
    GuardedBuffer gateway(kAddressTextSize);
    QCOMPARE(::read_interface(name.constData(), ip.data(), netmask.data(), gateway.data()), result);
    QVERIFY(ip.guardIntact() && netmask.guardIntact() && gateway.guardIntact());
    if (result == 0) {
        QTEST(ip.text(), "ip");
        QTEST(netmask.text(), "netmask");
        QTEST(gateway.text(), "gateway");
    }
}

void TestNetInterface::tooLongNameFailsBeforeAnyRead()
{
    // Sixteen characters are one too many, since the kernel's name field also holds the NUL. The
    // second name is far beyond any fixed buffer.
    for (const QByteArray& name : {QByteArray("abcdefghijklmnop"), QByteArray(4000, 'e')}) {
        char ip[] = "untouched", netmask[] = "untouched", gateway[] = "untouched";
        QCOMPARE(::read_interface(name.constData(), ip, netmask, gateway), -1);
        // The outputs must keep their text, which shows that the name is checked before anything
        // is written.
        QCOMPARE(QByteArray(ip), QByteArray("untouched"));
        QCOMPARE(QByteArray(netmask), QByteArray("untouched"));
        QCOMPARE(QByteArray(gateway), QByteArray("untouched"));
    }
}

void TestNetInterface::get_dns_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("server");
    QTest::newRow("one server") << QByteArray("nameserver 8.8.8.8\n") << 0 << QByteArray("8.8.8.8");
    QTest::newRow("first of several")
        << QByteArray("search lan\nnameserver 10.0.0.1\nnameserver 8.8.4.4\n") << 0 << QByteArray("10.0.0.1");
    QTest::newRow("search line only") << QByteArray("search lan\n") << -1 << QByteArray();
    QTest::newRow("last line without line feed")
        << QByteArray("nameserver 8.8.8.8") << 0 << QByteArray("8.8.8.8");
    QTest::newRow("tab after keyword") << QByteArray("nameserver\t1.1.1.1\n") << 0 << QByteArray("1.1.1.1");
    // The keyword counts only at the start of a line; the same rule refuses xnameserver below.
    QTest::newRow("commented-out server")
        << QByteArray("# nameserver 1.1.1.1\nnameserver 9.9.9.9\n") << 0 << QByteArray("9.9.9.9");
    QTest::newRow("keyword inside a word") << QByteArray("xnameserver 1.1.1.1\n") << -1 << QByteArray();
    QTest::newRow("empty file") << QByteArray() << -1 << QByteArray();
    // An over-long value is passed over as a whole and the search goes on to the next server line.
    QTest::newRow("value longer than the buffer skipped")
        << QByteArray("nameserver ") + QByteArray(2000, '1') + "\nnameserver 8.8.8.8\n"
        << 0 << QByteArray("8.8.8.8");
    // One byte is left for the NUL. The value is not checked for being an address, so a run of
    // digits comes back unchanged.
    QTest::newRow("longest value that fits")
        << QByteArray("nameserver ") + QByteArray(int(kDnsTextSize) - 1, '2') + "\n"
        << 0 << QByteArray(int(kDnsTextSize) - 1, '2');
    // The long line must be skipped up to its line feed, or its remainder would be taken for
    // further lines.
    QTest::newRow("long line before the server")
        << QByteArray("search ") + QByteArray(3000, 'd') + "\nnameserver 8.8.8.8\n"
        << 0 << QByteArray("8.8.8.8");
}

void TestNetInterface::get_dns()
{
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    QFETCH(QByteArray, server);
    const QString path = writeFile(content);
    QVERIFY(!path.isEmpty());
    GuardedBuffer out(kDnsTextSize);
    QCOMPARE(::get_dns(out.data(), QFile::encodeName(path).constData()), result);
    QVERIFY(out.guardIntact());
    if (result == 0)
        QCOMPARE(out.text(), server);
}

void TestNetInterface::dnsFromTheResolverFile()
{
    if (!isInBox())
        QSKIP("needs the box sandbox: it writes /etc/resolv.conf");
    QFile resolver(QStringLiteral("/etc/resolv.conf"));
    QVERIFY(resolver.open(QIODevice::WriteOnly | QIODevice::Truncate));
    resolver.write("# written by the test\nnameserver 192.168.77.1\n");
    // Closing flushes the text to disk before get_dns opens the file by itself.
    resolver.close();
    char out[kDnsTextSize] = {};
    // Without a path argument get_dns reads /etc/resolv.conf.
    QCOMPARE(::get_dns(out), 0);
    QCOMPARE(QByteArray(out), QByteArray("192.168.77.1"));

    // The file is not put back. Slots run in the order of their declaration and this one is the
    // last, so no other test misses it.
    QVERIFY(resolver.remove());
    QCOMPARE(::get_dns(out), -1);
}

QTEST_GUILESS_MAIN(TestNetInterface)
#include "tst_netinterface.moc"
