/*
 * Checks the parsers and formatters of wpaparse on fixed input, with no daemon and no state shared
 * between tests. Most tests come in pairs: the _data function lists rows of input and expected
 * result, and Qt Test then calls the function of the plain name once for each row, which fetches
 * the columns and compares. The cases cover what comes in (scan and status replies, network lists,
 * events), how names and keys are checked and turned into config values, and how a pass phrase is
 * read back from a stored config.
 */
#include "network/wpaparse.h"

#include <QtTest>

using namespace wpaparse;

class TestWpaParse : public QObject
{
    Q_OBJECT
private slots:
    void signalFromLevel_data();
    void signalFromLevel();
    void scanRow_data();
    void scanRow();
    void ssidForms_data();
    void ssidForms();
    void configSsidForms_data();
    void configSsidForms();
    void keys_data();
    void keys();
    void apFields_data();
    void apFields();
    void security_data();
    void security();
    void status_data();
    void status();
    void events_data();
    void events();
    void networkList();
    void storedPassPhrase_data();
    void storedPassPhrase();
    void headerIs89Bytes();
};

// The rows fit a straight line from -100 dBm to -40 dBm, 100 * (level + 100) / 60 with the
// fraction cut off and the result held between 1 and 100: -67 gives 3300 / 60 = 55, -41 gives 5900
// / 60 = 98, and -101 is lifted to 1.
void TestWpaParse::signalFromLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("percent");
    QTest::newRow("-101") << "-101" << 1;
    QTest::newRow("-99") << "-99" << 1;
    QTest::newRow("-94") << "-94" << 10;
    QTest::newRow("-70") << "-70" << 50;
    QTest::newRow("-67") << "-67" << 55;
    QTest::newRow("-41") << "-41" << 98;
    QTest::newRow("-40") << "-40" << 100;
    QTest::newRow("-39") << "-39" << 100;
    QTest::newRow("no number reads 0 dBm") << "abc" << 100;
    QTest::newRow("empty") << "" << 100;
}

void TestWpaParse::signalFromLevel()
{
    QFETCH(QString, level);
    QFETCH(int, percent);
    QCOMPARE(signalPercent(level), percent);
}

// A field missing from the reply has a fixed default: -1 for the signal, empty text for the
// others, and hasBssid is false without a bssid line. A level is turned into percent as in
// signalFromLevel, so -70 gives 50.
void TestWpaParse::scanRow_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("ssid");
    QTest::addColumn<QString>("bssid");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("hasBssid");
    const QByteArray wpa2 = "flags=[WPA2-PSK-CCMP][ESS]\n";
    QTest::newRow("full") << QByteArray(
                                 "id=0\nbssid=00:11:22:33:44:55\nfreq=2412\nbeacon_int=100\nlevel=-70\n"
                                 "flags=[WPA2-PSK-CCMP][ESS]\nssid=Home\n")
                          << QByteArray("Home") << "00:11:22:33:44:55"
                          << "2412" << 50 << "[WPA2-PSK-CCMP][ESS]" << true;
    QTest::newRow("value with =") << QByteArray("bssid=aa\nssid=a=b\n") << QByteArray("a=b") << "aa"
                                  << "" << -1 << "" << true;
    QTest::newRow("no bssid") << QByteArray("ssid=X\nfreq=5180\n") << QByteArray("X") << ""
                              << "5180" << -1 << "" << false;
    // The reply holds the twelve characters \xe4\xb8\xad as text; the expected name is the three
    // bytes they stand for.
    QTest::newRow("escaped ssid") << QByteArray("bssid=b\nssid=\\xe4\\xb8\\xad\n")
                                  << QByteArray("\xe4\xb8\xad") << "b"
                                  << "" << -1 << "" << true;
    // wpa_supplicant does not escape '|': a name holding it stays whole and
    // the fields after it keep their own values.
    for (const char* name : {"Cafe||Bar", "Tail|", "|Lead", "||", "a|b|c||d"}) {
        // The level of -50 gives 5000 / 60, cut to 83. The + binds before <<, so the joined text
        // is a single column.
        QTest::newRow(name) << "bssid=02:00:00:00:00:01\nfreq=2412\nlevel=-50\n" + wpa2 + "ssid=" + name +
                                   "\n"
                            << QByteArray(name) << "02:00:00:00:00:01"
                            << "2412" << 83 << "[WPA2-PSK-CCMP][ESS]" << true;
    }
    QTest::newRow("name before the fields")
        << "ssid=x||y||z\nbssid=b\n" + wpa2 << QByteArray("x||y||z") << "b"
        << "" << -1 << "[WPA2-PSK-CCMP][ESS]" << true;
    // The byte 0xe9 at the end is not valid UTF-8. Decoding the name to a QString would lose it,
    // so the row has to keep raw bytes.
    QTest::newRow("not UTF-8") << QByteArray("bssid=b\nssid=caf\\xe9\n") << QByteArray("caf\xe9") << "b"
                               << "" << -1 << "" << true;
    QTest::newRow("long elements before the name") << "bssid=b\nie=" + QByteArray(3000, 'a') + "\nssid=Far\n"
                                                   << QByteArray("Far") << "b"
                                                   << "" << -1 << "" << true;
}

void TestWpaParse::scanRow()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, ssid);
    QFETCH(QString, bssid);
    QFETCH(QString, frequency);
    QFETCH(int, signal);
    QFETCH(QString, flags);
    QFETCH(bool, hasBssid);
    const ScanRow row = parseBss(reply);
    QCOMPARE(row.ssid, ssid);
    QCOMPARE(row.bssid, bssid);
    QCOMPARE(row.frequency, frequency);
    QCOMPARE(row.signal, signal);
    QCOMPARE(row.flags, flags);
    QCOMPARE(row.hasBssid, hasBssid);
}

// One name in four forms: escaped as in a reply, as bytes, as text for display, and as a config
// value. A name of plain printable characters is written in quotes; a quote, a backslash, a tab or
// a byte outside ASCII turns the whole value to hex, so a"b\c becomes 6122625c63.
void TestWpaParse::ssidForms_data()
{
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("plain") << "Home" << QByteArray("Home") << "Home" << QByteArray("\"Home\"");
    QTest::newRow("chinese") << "\\xe4\\xb8\\xad\\xe6\\x96\\x87" << QByteArray("\xe4\xb8\xad\xe6\x96\x87")
                             << QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87") << QByteArray("e4b8ade69687");
    QTest::newRow("quote and backslash")
        << "a\\\"b\\\\c" << QByteArray("a\"b\\c") << "a\"b\\c" << QByteArray("6122625c63");
    QTest::newRow("tab") << "a\\tb" << QByteArray("a\tb") << "a\tb" << QByteArray("610962");
    QTest::newRow("blank kept") << " x " << QByteArray(" x ") << " x " << QByteArray("\" x \"");
    QTest::newRow("WPA-PSK as a name")
        << "WPA-PSK" << QByteArray("WPA-PSK") << "WPA-PSK" << QByteArray("\"WPA-PSK\"");
}

void TestWpaParse::ssidForms()
{
    QFETCH(QString, escaped);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, display);
    QFETCH(QByteArray, value);
    QCOMPARE(unescapeSsid(escaped), bytes);
    QCOMPARE(displaySsid(escaped), display);
    QCOMPARE(ssidValue(bytes), value);
    // The way back: what ssidValue wrote must read as the same bytes, whether in quotes or in hex.
    QCOMPARE(configSsid(value), bytes);
}

void TestWpaParse::configSsidForms_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("quoted, quote inside") << QByteArray("\"a\"b\"") << QByteArray("a\"b");
    QTest::newRow("P form") << QByteArray("P\"a\\x41\"") << QByteArray("aA");
    QTest::newRow("hex") << QByteArray("414243") << QByteArray("ABC");
    // Five digits make no whole number of bytes, and the result is empty instead of a name cut
    // short.
    QTest::newRow("odd hex") << QByteArray("41424") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestWpaParse::configSsidForms()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(configSsid(value), bytes);
}

// A key is either 8 to 63 printable ASCII characters, written in quotes, or exactly 64 hex digits,
// written bare. So 64 times 'a' passes, while 64 times 'z' and 65 times 'a' do not. Quotes and
// blanks inside a pass phrase are kept as they are.
void TestWpaParse::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("psk");
    const QString hex64 = QString(QLatin1Char('a')).repeated(64);
    QTest::newRow("7") << "1234567" << false << QByteArray();
    QTest::newRow("8") << "12345678" << true << QByteArray("\"12345678\"");
    QTest::newRow("63") << QString(63, QLatin1Char('x')) << true << ('"' + QByteArray(63, 'x') + '"');
    QTest::newRow("64 hex") << hex64 << true << hex64.toLatin1();
    QTest::newRow("64 not hex") << QString(64, QLatin1Char('z')) << false << QByteArray();
    QTest::newRow("65") << QString(65, QLatin1Char('a')) << false << QByteArray();
    QTest::newRow("blanks kept") << "  abc def  " << true << QByteArray("\"  abc def  \"");
    QTest::newRow("quote and =") << "pa\"ss=word" << true << QByteArray("\"pa\"ss=word\"");
    QTest::newRow("line feed") << "abcdefgh\n" << false << QByteArray();
    // Four characters, but twelve bytes in UTF-8: a length check on the bytes alone would accept
    // it.
    QTest::newRow("not ascii") << QString::fromUtf8("\xe5\xaf\x86\xe7\xa0\x81\xe5\xaf\x86\xe7\xa0\x81")
                               << false << QByteArray();
    QTest::newRow("empty") << "" << false << QByteArray();
}

void TestWpaParse::keys()
{
    QFETCH(QString, key);
    QFETCH(bool, valid);
    QFETCH(QByteArray, psk);
    QCOMPARE(isValidKey(key), valid);
    if (valid)
        QCOMPARE(pskValue(key), psk);
}

void TestWpaParse::apFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "XXUXH7" << true;
    QTest::newRow("chinese") << QString::fromUtf8("\xe4\xb8\xad") << true;
    QTest::newRow("comma") << "a,SEC=OPEN" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    QTest::newRow("escape") << "a\x1b" << false;
    QTest::newRow("empty") << "" << true;
}

void TestWpaParse::apFields()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidApField(text), valid);
    // These three checks do not depend on the row. An empty field is valid but an empty name is
    // not, and 32 bytes is the longest name 802.11 allows.
    QCOMPARE(isValidSsid(QByteArray()), false);
    QCOMPARE(isValidSsid(QByteArray(32, 'a')), true);
    QCOMPARE(isValidSsid(QByteArray(33, 'a')), false);
}

// The flags give a pair of numbers. The second is 1 in the CCMP and WEP rows and 0 for TKIP and
// for no security.
void TestWpaParse::security_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QList<int>>("params");
    QTest::newRow("wpa and wpa2 ccmp") << "[WPA-PSK-CCMP][WPA2-PSK-CCMP][ESS]" << QList<int>{4, 1};
    QTest::newRow("wep") << "[WEP][ESS]" << QList<int>{1, 1};
    QTest::newRow("none") << "[ESS]" << QList<int>{0, 0};
    QTest::newRow("wpa2 tkip") << "[WPA2-PSK-TKIP][ESS]" << QList<int>{6, 0};
    QTest::newRow("wpa2 eap") << "[WPA2-EAP-CCMP]" << QList<int>{7, 1};
    QTest::newRow("wpa eap") << "[WPA-EAP-TKIP]" << QList<int>{5, 0};
}

void TestWpaParse::security()
{
    QFETCH(QString, flags);
    QFETCH(QList<int>, params);
    QCOMPARE(securityParams(flags), params);
}

// parts counts the pieces between line feeds, and the empty piece after the last one counts too:
// four closed lines give 5, while FAIL and an empty reply give 1.
void TestWpaParse::status_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("parts");
    QTest::newRow("completed") << QByteArray(
                                      "bssid=x\nssid=Home\nwpa_state=COMPLETED\nip_address=192.168.1.20\n")
                               << "Home"
                               << "192.168.1.20" << 5;
    // The name comes before the state here, so the parser cannot settle on it when it reads that
    // line; without COMPLETED both name and address stay empty.
    QTest::newRow("associating after ssid")
        << QByteArray("ssid=Home\nwpa_state=ASSOCIATING\nip_address=1.2.3.4\n") << ""
        << "" << 4;
    QTest::newRow("chinese name shown") << QByteArray("ssid=\\xe4\\xb8\\xad\nwpa_state=COMPLETED\n")
                                        << QString::fromUtf8("\xe4\xb8\xad") << "" << 3;
    QTest::newRow("bssid is no ssid") << QByteArray("bssid=aa\nwpa_state=COMPLETED\n") << ""
                                      << "" << 3;
    QTest::newRow("no line feed") << QByteArray("FAIL") << ""
                                  << "" << 1;
    QTest::newRow("empty") << QByteArray() << ""
                           << "" << 1;
}

void TestWpaParse::status()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, ssid);
    QFETCH(QString, ip);
    QFETCH(int, parts);
    const Status s = parseStatus(reply);
    QCOMPARE(s.ssid, ssid);
    QCOMPARE(s.ipAddress, ip);
    QCOMPARE(s.parts, parts);
}

void TestWpaParse::events_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("connected");
    QTest::newRow("priority and blank") << QByteArray("<3>CTRL-EVENT-CONNECTED - Connection") << true;
    // The blank after the event's name is part of the match, which keeps a longer word with the
    // same start from passing.
    QTest::newRow("no blank") << QByteArray("<3>CTRL-EVENT-CONNECTEDx") << false;
    QTest::newRow("no priority") << QByteArray("CTRL-EVENT-CONNECTED ") << true;
    QTest::newRow("other") << QByteArray("<2>CTRL-EVENT-DISCONNECTED bssid") << false;
}

void TestWpaParse::events()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, connected);
    QCOMPARE(str_match(eventText(message).constData(), "CTRL-EVENT-CONNECTED "), connected);
}

void TestWpaParse::networkList()
{
    // The heading line gives no id, and the ids are read from the first column, not counted: 0 and
    // 3 come out with a gap.
    QCOMPARE(networkIds("network id / ssid / bssid / flags\n0\tHome\tany\t[CURRENT]\n3\tx\tany\t\n"),
             (QList<int>{0, 3}));
    QCOMPARE(networkIds("network id / ssid / bssid / flags\n"), QList<int>());
    QCOMPARE(networkIds(""), QList<int>());
}

void TestWpaParse::storedPassPhrase_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("ssid");
    QTest::addColumn<QString>("passPhrase");
    // Some values here serve as names in the rows below: secret=one, WPA-PSK and 1 all stand in
    // the config, but not in an ssid line, so looking them up must find nothing.
    const QByteArray config = "ctrl_interface=/var/run/wpa_supplicant\n"
                              "update_config=1\n\n"
                              "network={\n\tssid=\"Home\"\n\tpsk=\"secret=one\"\n\tkey_mgmt=WPA-PSK\n}\n\n"
                              "network={\n\tssid=\"Open\"\n\tkey_mgmt=NONE\n}\n\n"
                              "network={\n\tssid=e4b8ad\n\tpsk=\"pa\"ss\"\n}\n\n"
                              "network={\n\tssid=\"Hexkey\"\n\tpsk=" +
                              QByteArray(64, 'b') + "\n}\n";
    QTest::newRow("pass phrase holding =") << config << QByteArray("Home") << "secret=one";
    QTest::newRow("open network") << config << QByteArray("Open") << QString();
    // The name is stored as e4b8ad, so names have to be compared as decoded bytes, not as written.
    QTest::newRow("hex name, quote inside") << config << QByteArray("\xe4\xb8\xad") << "pa\"ss";
    QTest::newRow("hex key") << config << QByteArray("Hexkey") << QString(64, QLatin1Char('b'));
    QTest::newRow("name equal to a pass phrase") << config << QByteArray("secret=one") << QString();
    QTest::newRow("name equal to a key_mgmt") << config << QByteArray("WPA-PSK") << QString();
    QTest::newRow("name of a header key") << config << QByteArray("1") << QString();
    QTest::newRow("unknown") << config << QByteArray("Nope") << QString();
}

void TestWpaParse::storedPassPhrase()
{
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, ssid);
    QFETCH(QString, passPhrase);
    // The namespace is needed: within the class the plain name means this test slot.
    const QString got = wpaparse::storedPassPhrase(config, ssid);
    QCOMPARE(got, passPhrase);
    // A null QString and an empty one compare as equal, so null, the result for an open or unknown
    // network, is checked by itself.
    QCOMPARE(got.isNull(), passPhrase.isNull());
}

void TestWpaParse::headerIs89Bytes()
{
    // The u is needed because qstrlen returns an unsigned value and QCOMPARE wants both sides of
    // one type.
    QCOMPARE(qstrlen(kConfigHeader), 89u);
}

QTEST_GUILESS_MAIN(TestWpaParse)
#include "tst_wpaparse.moc"
