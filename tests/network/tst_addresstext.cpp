/*
 * Checks the typed-address helpers against tables of inputs: reduction to a plain dotted address,
 * recognition of the address that asks for DHCP, and the lease range derived from a gateway. Qt
 * Test calls the slot ending in _data first, then runs the slot of the same base name once per
 * row. The rows share no state, so their order does not matter.
 */
#include "network/addresstext.h"

#include <QTest>

// Typed addresses as the network page and worker read them.
class TestAddressText : public QObject
{
    Q_OBJECT
private slots:
    void normalized_data();
    void normalized();
    void dhcpRequestIsExact_data();
    void dhcpRequestIsExact();
    void dhcpRange_data();
    void dhcpRange();
};

void TestAddressText::normalized_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("plain") << "192.168.1.10"
                           << "192.168.1.10";
    // Parts are rewritten in decimal: 001 becomes 1 and 010 becomes 10. Passed on as typed, 010
    // could be read as octal 8.
    QTest::newRow("leading zeros would be octal") << "192.168.001.010"
                                                  << "192.168.1.10";
    QTest::newRow("blanks around") << " 10.0.0.1 "
                                   << "10.0.0.1";
    QTest::newRow("edges") << "0.0.0.0"
                           << "0.0.0.0";
    QTest::newRow("top") << "255.255.255.255"
                         << "255.255.255.255";
    QTest::newRow("part above 255") << "999.1.1.1"
                                    << "";
    QTest::newRow("256") << "1.1.1.256"
                         << "";
    QTest::newRow("command after") << "1.2.3.4; touch /tmp/PWNED"
                                   << "";
    QTest::newRow("quote") << "1.2.3.4'"
                           << "";
    QTest::newRow("three parts") << "1.2.3"
                                 << "";
    QTest::newRow("empty last part") << "1.2.3."
                                     << "";
    QTest::newRow("five parts") << "1.2.3.4.5"
                                << "";
    // Refused for its length although its value is 4; the three-digit 001 above passes.
    QTest::newRow("four digits") << "1.2.3.0004"
                                 << "";
    QTest::newRow("sign") << "1.2.3.+4"
                          << "";
    QTest::newRow("hex") << "0x1.2.3.4"
                         << "";
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("١.2.3.4") << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestAddressText::normalized()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(AddressText::normalized(text), plain);
    // An empty result marks a refused text, so isValid must agree with normalized on each row.
    QCOMPARE(AddressText::isValid(text), !plain.isEmpty());
}

void TestAddressText::dhcpRequestIsExact_data()
{
    QTest::addColumn<QString>("ipaddr");
    QTest::addColumn<bool>("dhcp");
    QTest::newRow("exact") << "0.0.0.0" << true;
    QTest::newRow("holds it") << "10.0.0.0" << false;
    QTest::newRow("blank after") << "0.0.0.0 " << false;
    QTest::newRow("address") << "192.168.1.33" << false;
}

void TestAddressText::dhcpRequestIsExact()
{
    QFETCH(QString, ipaddr);
    QFETCH(bool, dhcp);
    QCOMPARE(AddressText::isDhcpRequest(ipaddr), dhcp);
}

void TestAddressText::dhcpRange_data()
{
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QStringList>("range");
    // The range starts one above the gateway and spans 100 more: 1 gives 2 to 102.
    QTest::newRow("default") << "192.168.3.1" << QStringList{"192.168.3.2", "192.168.3.102"};
    // One above 254 would be 255, so the range starts again at 2.
    QTest::newRow("254 wraps to 2") << "10.0.0.254" << QStringList{"10.0.0.2", "10.0.0.102"};
    // 155 + 100 is 255, which is capped at 254; the 153 row reaches 254 exactly.
    QTest::newRow("154: to 254") << "192.168.3.154" << QStringList{"192.168.3.155", "192.168.3.254"};
    QTest::newRow("200") << "192.168.3.200" << QStringList{"192.168.3.201", "192.168.3.254"};
    QTest::newRow("153") << "192.168.3.153" << QStringList{"192.168.3.154", "192.168.3.254"};
    // A missing last part counts as 0, which gives 1 to 101.
    QTest::newRow("empty last part") << "192.168.3." << QStringList{"192.168.3.1", "192.168.3.101"};
}

void TestAddressText::dhcpRange()
{
    QFETCH(QString, gateway);
    QFETCH(QStringList, range);
    QCOMPARE(AddressText::dhcpRange(gateway), range);
}

QTEST_GUILESS_MAIN(TestAddressText)
#include "tst_addresstext.moc"
