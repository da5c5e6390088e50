#include "network/wirlessdialog.h"
#include "network/wpactrl.h"

#include "modalwait.h"
#include "sandbox.h"
#include "stoppeddaemon.h"
#include "wpapeer.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

namespace {
const char* const kConfig = "/opt/zorvik/wps.conf";
const char* const kWirelessIni = "/opt/zorvik/wireless.ini";
// The status poll's period and what a loaded machine may add.
const int kStatusWithinMs = 5000;
const int kSlackMs = 1500;

// Commands of the join itself, without polls, scans and look-ups.
QStringList joinCommands(const QStringList& all)
{
    QStringList join;
    for (const QString& c : all) {
        if (c.startsWith("ADD_NETWORK") || c.startsWith("SET_NETWORK") || c.startsWith("ENABLE_NETWORK") ||
            c.startsWith("SELECT_NETWORK") || c.startsWith("SAVE_CONFIG"))
            join << c;
    }
    return join;
}

QStringList withoutProbes(QStringList commands)
{
    // PING is how the dialog probes a silent daemon; what remains are its real requests.
    commands.removeAll(QStringLiteral("PING"));
    return commands;
}

// The name must be given as the daemon escapes it in scan results. n becomes the last byte of the
// hardware address in hex, so n = 29 ends in "1d" and each row stays distinct.
QJsonObject row(const QString& escapedSsid, const QString& flags, int level = -50, int n = 0)
{
    return {{"ssid", escapedSsid},
            {"bssid", QString("02:00:00:00:00:%1").arg(n, 2, 16, QLatin1Char('0'))},
            {"freq", "2412"},
            {"level", QString::number(level)},
            {"flags", flags}};
}

QJsonArray manyRows(int count)
{
    // The backslashes are doubled for C++: the peer sends the text \xe4 and so on, which the
    // dialog has to decode. The second name also holds escaped quotes and a backslash.
    const QStringList special = {"\\xe4\\xb8\\xad\\xe6\\x96\\x87\\xe7\\xbd\\x91\\xe7\\xbb\\x9c",
                                 "Caf\\xc3\\xa9 \\\"A\\\\B\\\"", "Open Lounge"};
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        const QString name =
            i < special.size() ? special.at(i) : QString("Net%1").arg(i, 2, 10, QLatin1Char('0'));
        // Each third row, from row 0 on, is open and the others need a key. The level drops by 2
        // per row, from -35 in row 0 to -93 in row 29.
        rows.append(row(name, i % 3 ? "[WPA2-PSK-CCMP][ESS]" : "[ESS]", -35 - 2 * i, i));
    }
    return rows;
}

// Types key into the pass-phrase dialog once it is up and confirms it; then
// runs next (for a box that follows).
void answerPassPhrase(const QString& key, std::function<void()> next = nullptr)
{
    whenModalUp([key, next](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("edtPassword")->setText(key);
        // The waiter for the following box must be in place before the click, because confirming
        // lets the join go on and that box may come up at once.
        if (next)
            next();
        dialog->findChild<QPushButton*>("btnConfirm")->click();
    });
}

// Records the text of the next message box and closes it.
void expectBox(QString* text)
{
    // The text is written when the box appears, so the string must live until connectNetwork() has
    // returned.
    whenModalUp([text](QWidget* modal) {
        // Another kind of dialog is recorded by its class name, so the comparison fails with a
        // useful text, and closed, since connectNetwork() would otherwise stay blocked in it.
        auto* box = qobject_cast<QMessageBox*>(modal);
        *text = box ? box->text() : QString("(not a box: %1)").arg(modal->metaObject()->className());
        if (box)
            box->button(QMessageBox::Ok)->click();
        else
            modal->close();
    });
}

bool loadChinese(QTranslator& translator)
{
    // The path is relative, so the test must run from the directory that holds "translate". The
    // translator belongs to the caller and must live as long as it is installed.
    if (!translator.load(QStringLiteral("translate/zh.qm")))
        return false;
    return QCoreApplication::installTranslator(&translator);
}
} // namespace

class TestWirlessDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void configHeader_data();
    void configHeader();
    void chooserListsThirtyNetworks();
    void wpa2PskJoin();
    void namesWithBarsJoined_data();
    void namesWithBarsJoined();
    void longBssReplyRead();
    void namesInHexJoinedAndShown_data();
    void namesInHexJoinedAndShown();
    void silentDaemon();
    void stoppedRealDaemon();
    void failReplyReported_data();
    void failReplyReported();
    void keyChecked_data();
    void keyChecked();
    void lookupBySsidOnly_data();
    void lookupBySsidOnly();
    void chosenNetworkKept();
    void nothingSelected();

private:
    bool startPeer(const QJsonObject& behaviour) { return m_peer.start(behaviour); }
    // A chooser with its table filled and row selected.
    void select(WirlessDialog& dialog, int rowIndex);
    // One peer object serves all cases: a case starts it with its own behaviour and cleanup()
    // stops it again.
    WpaPeer m_peer;
};

void TestWirlessDialog::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("needs the box sandbox with --wifi");
    // With the real daemon out of the way, the dialog meets the scripted peer. The wpa_cli calls
    // further down still reach the real one under /run/wpa-real.
    QVERIFY(WpaPeer::hideRealDaemon());
    // Saving a picture doesn't create missing directories; without this one the saves would fail.
    QDir().mkpath(QStringLiteral("screenshots"));
}

void TestWirlessDialog::cleanup()
{
    m_peer.stop();
    // A key stored by one case must not be found by a later one that checks that a refused key was
    // not written.
    QFile::remove(kWirelessIni);
}

void TestWirlessDialog::select(WirlessDialog& dialog, int rowIndex)
{
    // Fills the table from a new scan, then makes the row current; connectNetwork() joins the
    // network of the current row.
    dialog.refreshNework();
    auto* table = dialog.findChild<QTableWidget*>("tableWireless");
    table->setCurrentCell(rowIndex, 0);
}

// A mode of -1 means that no file is made beforehand.
void TestWirlessDialog::configHeader_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("modeBefore");
    QTest::addColumn<QByteArray>("after");
    const QByteArray header =
        "ctrl_interface=/var/run/wpa_supplicant\nctrl_interface_group=0\nupdate_config=1\n"
        "ap_scan=1\n\n";
    QTest::newRow("missing") << QByteArray() << -1 << header;
    QTest::newRow("empty, open to all") << QByteArray("") << 0644 << header;
    // A file with content keeps it as it is, even though most of the header lines are missing;
    // only its mode is tightened.
    QTest::newRow("content kept") << QByteArray("ap_scan=1\n") << 0644 << QByteArray("ap_scan=1\n");
}

void TestWirlessDialog::configHeader()
{
    QFETCH(QByteArray, before);
    QFETCH(int, modeBefore);
    QFETCH(QByteArray, after);
    const QString path = QStringLiteral("/run/wps-test.conf");
    QFile::remove(path);
    if (modeBefore >= 0)
        QVERIFY(sandbox::writeFile(path, before, static_cast<mode_t>(modeBefore)));
    QVERIFY(WirlessDialog::prepareConfigFile(path));
    QCOMPARE(sandbox::readBytes(path), after);
    // Checked for each row: the file will hold pass phrases, so 0644 must become 0600 even when
    // the content stays.
    QCOMPARE(sandbox::fileMode(path), mode_t(0600));
}

void TestWirlessDialog::chooserListsThirtyNetworks()
{
    QVERIFY(startPeer({{"networks", manyRows(30)}}));
    WirlessDialog dialog;
    auto* table = dialog.findChild<QTableWidget*>("tableWireless");
    // No refresh is asked for here; the constructor alone has to fill the table.
    QCOMPARE(table->rowCount(), 30);
    QCOMPARE(table->item(0, 0)->text(), QString::fromUtf8("中文网络"));
    QCOMPARE(table->item(1, 0)->text(), QString::fromUtf8("Café \"A\\B\""));
    // Row 0 has level -35 and shows 100%; row 29 has level -93 and shows 11%.
    QCOMPARE(table->item(0, 1)->text(), QString("100%"));
    QCOMPARE(table->item(29, 1)->text(), QString("11%"));
    dialog.show();
    table->setCurrentCell(2, 0);
    QVERIFY(dialog.grab().save("screenshots/wifi-chooser-en.png"));

    QTranslator chinese;
    QVERIFY(loadChinese(chinese));
    // The new texts arrive through events, so the check waits for them.
    QTRY_COMPARE(dialog.findChild<QPushButton*>("btnConnect")->text(), QString::fromUtf8("连接"));
    QVERIFY(dialog.grab().save("screenshots/wifi-chooser-zh.png"));
    // Qt asks older translators for texts a newer one lacks, so the first is removed before the
    // next is installed.
    QCoreApplication::removeTranslator(&chinese);

    QTranslator traditional;
    QVERIFY(traditional.load(QStringLiteral("translate/zh_hg.qm")));
    QVERIFY(QCoreApplication::installTranslator(&traditional));
    QTRY_COMPARE(dialog.findChild<QPushButton*>("btnConnect")->text(), QString::fromUtf8("連線"));
    QVERIFY(dialog.grab().save("screenshots/wifi-chooser-zh_hg.png"));
    QCoreApplication::removeTranslator(&traditional);
    QTRY_COMPARE(dialog.findChild<QPushButton*>("btnConnect")->text(), QString("Connect"));
}

// The whole join against the real wpa_supplicant (through the stand-in,
// which adds the scan row and records the commands).
void TestWirlessDialog::wpa2PskJoin()
{
    QVERIFY(startPeer(
        {{"networks", QJsonArray{row("Home", "[WPA2-PSK-CCMP][ESS]")}}, {"forward", WpaPeer::kRealSocket}}));
    WirlessDialog dialog;
    select(dialog, 0);
    // Drops the commands of the constructor and of the refresh, so the log starts with the join.
    m_peer.clearLog();
    // Leading and trailing spaces and an equals sign belong to the key and must come through
    // unchanged.
    answerPassPhrase(" pass=word ");
    dialog.connectNetwork();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const QStringList join = joinCommands(m_peer.commands());
    QVERIFY(!join.isEmpty());
    QCOMPARE(join.first(), QString("ADD_NETWORK"));
    // The real daemon hands out the number and may already have stored networks, so it is read
    // from the second command instead of being taken as 0.
    const QString id = join.at(1).section(' ', 1, 1);
    // The parameters come before the network is enabled. SELECT_NETWORK switches the other
    // networks off, so ENABLE_NETWORK all must follow, and SAVE_CONFIG comes last; saved any
    // earlier, the others would be stored as disabled.
    const QStringList expected = {
        "ADD_NETWORK",
        "SET_NETWORK " + id + " ssid \"Home\"",
        "SET_NETWORK " + id + " priority 1000",
        "SET_NETWORK " + id + " auth_alg OPEN",
        "SET_NETWORK " + id + " proto WPA2",
        "SET_NETWORK " + id + " key_mgmt WPA-PSK",
        "SET_NETWORK " + id + " pairwise CCMP TKIP",
        "SET_NETWORK " + id + " group TKIP CCMP",
        "SET_NETWORK " + id + " psk \" pass=word \"",
        "SET_NETWORK " + id + " wep_tx_keyidx 0",
        "ENABLE_NETWORK " + id,
        "SELECT_NETWORK " + id,
        "ENABLE_NETWORK all",
        "SAVE_CONFIG",
    };
    QCOMPARE(join, expected);
    QCOMPARE(sandbox::fileMode(kConfig), mode_t(0600));
    QVERIFY(sandbox::readFile(kConfig).contains("psk=\" pass=word \""));
    QCOMPARE(sandbox::fileMode(kWirelessIni), mode_t(0600));
    QVERIFY(sandbox::readFile(kWirelessIni).contains("pass=word"));
    // The hardware address of row 0 is stored along with the key.
    QVERIFY(sandbox::readFile(kWirelessIni).contains("02:00:00:00:00:00"));
}

void TestWirlessDialog::namesWithBarsJoined_data()
{
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("name");
    const QString wpa2 = "[WPA2-PSK-CCMP][ESS]";
    const QJsonArray cafeAndTail = {row("Cafe||Bar", wpa2, -50, 0), row("Tail|", wpa2, -60, 1)};
    QTest::newRow("||") << cafeAndTail << 0 << "Cafe||Bar";
    QTest::newRow("trailing |") << cafeAndTail << 1 << "Tail|";
    QTest::newRow("leading |") << QJsonArray{row("|Lead", wpa2)} << 0 << "|Lead";
    QTest::newRow("| alone") << QJsonArray{row("a|b", wpa2), row("|", wpa2, -60, 1)} << 1 << "|";
}

// The name joined is the name scanned, byte for byte, with its security:
// the real wpa_supplicant holds exactly that WPA2 network and no open one.
void TestWirlessDialog::namesWithBarsJoined()
{
    QFETCH(QJsonArray, rows);
    QFETCH(int, chosen);
    QFETCH(QString, name);
    QCOMPARE(sandbox::shell("wpa_cli -p /run/wpa-real -iwlan0 remove_network all >/dev/null"), 0);
    QVERIFY(startPeer({{"networks", rows}, {"forward", WpaPeer::kRealSocket}}));
    WirlessDialog dialog;
    select(dialog, chosen);
    QCOMPARE(dialog.findChild<QTableWidget*>("tableWireless")->item(chosen, 0)->text(), name);
    m_peer.clearLog();
    answerPassPhrase("pass|word");
    dialog.connectNetwork();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const QStringList join = joinCommands(m_peer.commands());
    const QString id = join.value(1).section(' ', 1, 1);
    QVERIFY2(join.contains("SET_NETWORK " + id + " ssid \"" + name + "\""), qPrintable(join.join('\n')));
    QVERIFY(join.contains("SET_NETWORK " + id + " key_mgmt WPA-PSK"));
    QVERIFY(join.contains("SET_NETWORK " + id + " psk \"pass|word\""));
    const QString wpaCli = "wpa_cli -p /run/wpa-real -iwlan0 ";
    QCOMPARE(sandbox::shellOutput(wpaCli + "get_network " + id + " ssid").trimmed(), "\"" + name + "\"");
    QCOMPARE(sandbox::shellOutput(wpaCli + "get_network " + id + " key_mgmt").trimmed(), QString("WPA-PSK"));
    const QString listed = sandbox::shellOutput(wpaCli + "list_networks");
    QCOMPARE(listed.trimmed().split('\n').size(), 2); // its header and the one network
    const QString config = sandbox::readFile(kConfig);
    QVERIFY2(config.contains("ssid=\"" + name + "\"\n\tpsk=\"pass|word\""), qPrintable(config));
    QVERIFY(!config.contains("key_mgmt=NONE"));
}

// A reply with many information elements before the name is read whole.
void TestWirlessDialog::longBssReplyRead()
{
    const QString elements = "ie=" + QString(3000, QLatin1Char('d')) + "\n";
    const QString raw = "id=0\nbssid=02:00:00:00:00:07\nlevel=-50\n" + elements +
                        "flags=[WPA2-PSK-CCMP][ESS]\nssid=Far Away\n";
    QVERIFY(startPeer({{"networks", QJsonArray{QJsonObject{{"raw", raw}}}}}));
    WirlessDialog dialog;
    select(dialog, 0);
    QCOMPARE(dialog.results().size(), 1);
    QCOMPARE(dialog.results().first().ssid, QByteArray("Far Away"));
    QCOMPARE(dialog.results().first().flags, QString("[WPA2-PSK-CCMP][ESS]"));
}

// These names go out as bare hex of their decoded bytes, without quotes: the two Chinese
// characters are six bytes, and in the second name the quote is 22 and the backslash 5c.
void TestWirlessDialog::namesInHexJoinedAndShown_data()
{
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("shown");
    QTest::newRow("chinese") << "\\xe4\\xb8\\xad\\xe6\\x96\\x87"
                             << "e4b8ade69687" << QString::fromUtf8("中文");
    QTest::newRow("quote and backslash") << "say \\\"hi\\\" \\\\o/"
                                         << "7361792022686922205c6f2f"
                                         << "say \"hi\" \\o/";
}

void TestWirlessDialog::namesInHexJoinedAndShown()
{
    QFETCH(QString, escaped);
    QFETCH(QString, hex);
    QFETCH(QString, shown);
    // With its wired driver wpa_supplicant takes the first enabled network of
    // its list, whatever was selected: start from an empty list.
    QCOMPARE(sandbox::shell("wpa_cli -p /run/wpa-real -iwlan0 remove_network all >/dev/null"), 0);
    QVERIFY(startPeer({{"networks", QJsonArray{row(escaped, "[ESS]")}}, {"forward", WpaPeer::kRealSocket}}));
    WirlessDialog dialog;
    // Connected before the join, so that no status signal is missed.
    QSignalSpy status(&dialog, &WirlessDialog::connectStatus);
    select(dialog, 0);
    QCOMPARE(dialog.findChild<QTableWidget*>("tableWireless")->item(0, 0)->text(), shown);
    // The network is open, so the pass-phrase dialog is confirmed with an empty key.
    answerPassPhrase(QString());
    dialog.connectNetwork();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The pattern is anchored at both ends, so a quoted name, a longer one or a second ssid
    // command would fail.
    QVERIFY2(m_peer.commands().filter(QRegularExpression("^SET_NETWORK \\d+ ssid " + hex + "$")).size() == 1,
             qPrintable(joinCommands(m_peer.commands()).join('|')));

    // The name is signalled by the status poll, so the wait is one period plus slack, 5000 + 1500
    // = 6500 ms. The daemon's own status is added to the failure text.
    QTRY_VERIFY2_WITH_TIMEOUT(!status.isEmpty() && status.last().at(0).toString() == shown,
                              qPrintable(sandbox::shellOutput("wpa_cli -p /run/wpa-real -iwlan0 status") +
                                         (status.isEmpty() ? QString() : status.last().at(0).toString())),
                              kStatusWithinMs + kSlackMs);
    QTRY_VERIFY(dialog.isConnected());
    // Cuts the link at the real daemon, without the dialog's part, so the dialog has to notice it
    // by itself. An empty name is then its sign for "not connected".
    QCOMPARE(sandbox::shell("wpa_cli -p /run/wpa-real -iwlan0 disconnect >/dev/null"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isConnected(), kStatusWithinMs);
    QTRY_VERIFY_WITH_TIMEOUT(status.last().at(0).toString().isEmpty(), kStatusWithinMs + kSlackMs);
}

// A daemon that stops answering costs one unanswered request (one reply
// limit); after it nothing but a probe is sent until it answers again.
void TestWirlessDialog::silentDaemon()
{
    // PING is in the list too, so even the probes stay without an answer.
    const QJsonArray all = {"STATUS",         "SCAN",           "BSS",         "PING",
                            "LIST_NETWORKS",  "GET_NETWORK",    "ADD_NETWORK", "SET_NETWORK",
                            "ENABLE_NETWORK", "SELECT_NETWORK", "SAVE_CONFIG"};
    QVERIFY(startPeer({{"networks", manyRows(3)}}));
    WirlessDialog dialog;
    select(dialog, 1);
    // Silence begins only after the table is filled and a row chosen. The networks are given again
    // because the new behaviour states its full set.
    m_peer.setBehaviour({{"networks", manyRows(3)}, {"silent", all}});
    m_peer.clearLog();

    QString box;
    answerPassPhrase("12345678", [&box] { expectBox(&box); });
    dialog.connectNetwork();
    QCOMPARE(box, QString("wpa_supplicant does not answer."));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isAnswering());
    // Only the first request goes out. Were the rest of the join sent as well, each command would
    // cost one more reply limit.
    QCOMPARE(withoutProbes(m_peer.commands()).size(), 1);
    auto* label = dialog.findChild<QLabel*>("lblNoAnswer");
    // The dialog is never shown in this case, so isVisible() would be false whatever the label's
    // state; this asks whether it would show along with the dialog.
    QVERIFY(label->isVisibleTo(&dialog));

    m_peer.clearLog();
    dialog.updateStatus();
    dialog.refreshNework();
    dialog.updateStatus();
    // Waits for at least two probes, so the empty list below means that requests were held back
    // and not that the dialog had stopped trying.
    QTRY_VERIFY(m_peer.commands().size() >= 2);
    QCOMPARE(withoutProbes(m_peer.commands()), QStringList());
    // A refresh without an answer keeps the rows of the last good scan.
    QCOMPARE(dialog.findChild<QTableWidget*>("tableWireless")->rowCount(), 3);

    m_peer.setBehaviour({{"networks", manyRows(3)}});
    dialog.updateStatus();
    QTRY_VERIFY(dialog.isAnswering());
    QVERIFY(!label->isVisibleTo(&dialog));
}

// The real daemon stopped (SIGSTOP): after the one unanswered request the
// status poll's probes fill its queue and then fail at once; neither the
// poll nor the chooser's scan ever waits for the daemon.
void TestWirlessDialog::stoppedRealDaemon()
{
    const int polls = 16;
    const qint64 quickMs = kWpaReplyTimeoutMs / 4;
    QVERIFY(QFile::rename(WpaPeer::kRealSocket, WpaPeer::kSocket));
    auto hideAgain = qScopeGuard([] { WpaPeer::hideRealDaemon(); });
    WirlessDialog dialog;
    QVERIFY(dialog.isAnswering());
    StoppedDaemon stopped(QStringLiteral("/run/wpa_supplicant.pid"));
    QVERIFY(stopped.isStopped());
    dialog.updateStatus();
    QVERIFY(!dialog.isAnswering());
    qint64 longest = 0;
    for (int i = 0; i < polls; ++i) {
        QElapsedTimer timer;
        timer.start();
        dialog.updateStatus();
        dialog.refreshNework();
        longest = qMax(longest, timer.elapsed());
    }
    QVERIFY2(longest < quickMs, QByteArray::number(longest).constData());
    stopped.resume();
    QTRY_VERIFY_WITH_TIMEOUT((dialog.updateStatus(), dialog.isAnswering()), kStatusWithinMs);
}

// The failing text is only the start of a command. "ENABLE_NETWORK all" thus lets "ENABLE_NETWORK
// 0" succeed and fails the later one, and "SET_NETWORK 0 psk" spares the parameters before it.
void TestWirlessDialog::failReplyReported_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("lastSent");
    QTest::newRow("add") << "ADD_NETWORK"
                         << "Failed to add network to wpa_supplicant\nconfiguration."
                         << "ADD_NETWORK";
    QTest::newRow("psk") << "SET_NETWORK 0 psk"
                         << "Failed to set the network's parameters in wpa_supplicant."
                         << "SET_NETWORK 0 psk \"12345678\"";
    QTest::newRow("select") << "SELECT_NETWORK"
                            << "Failed to enable network in wpa_supplicant\nconfiguration."
                            << "SELECT_NETWORK 0";
    QTest::newRow("enable all") << "ENABLE_NETWORK all"
                                << "Failed to enable network in wpa_supplicant\nconfiguration."
                                << "ENABLE_NETWORK all";
}

void TestWirlessDialog::failReplyReported()
{
    QFETCH(QString, failing);
    QFETCH(QString, boxText);
    QFETCH(QString, lastSent);
    const QJsonArray rows = {row("Home", "[WPA2-PSK-CCMP][ESS]")};
    QVERIFY(startPeer({{"networks", rows}, {"fail", QJsonArray{failing}}}));
    WirlessDialog dialog;
    select(dialog, 0);
    QString box;
    answerPassPhrase("12345678", [&box] { expectBox(&box); });
    dialog.connectNetwork();
    QCOMPARE(box, boxText);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The join stops at the refused command: nothing after it is sent, SAVE_CONFIG included, so
    // the half-made network is not saved.
    QCOMPARE(joinCommands(m_peer.commands()).last(), lastSent);
}

// The rows sit at the limits of a WPA key: 7 characters are too few and 63 are the longest pass
// phrase, sent in quotes. 64 characters are taken only as a hex key and sent bare, so 64 times "g"
// is refused. The EAP row allows other keys and uses the password field.
void TestWirlessDialog::keyChecked_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<bool>("refused");
    const QString hex = QString(64, QLatin1Char('a'));
    QTest::newRow("7") << "[WPA2-PSK-CCMP]"
                       << "1234567"
                       << "psk"
                       << "" << true;
    QTest::newRow("64 not hex") << "[WPA2-PSK-CCMP]" << QString(64, QLatin1Char('g')) << "psk"
                                << "" << true;
    QTest::newRow("63") << "[WPA-PSK-TKIP]" << QString(63, QLatin1Char('p')) << "psk"
                        << "\"" + QString(63, 'p') + "\"" << false;
    QTest::newRow("64 hex") << "[WPA2-PSK-CCMP]" << hex << "psk" << hex << false;
    // An empty expected value here means that no psk command is sent at all.
    QTest::newRow("open, no key") << "[ESS]"
                                  << ""
                                  << "psk"
                                  << "" << false;
    QTest::newRow("eap password quoted") << "[WPA2-EAP-CCMP]"
                                         << "user pass"
                                         << "password"
                                         << "\"user pass\"" << false;
}

void TestWirlessDialog::keyChecked()
{
    QFETCH(QString, flags);
    QFETCH(QString, key);
    QFETCH(QString, field);
    QFETCH(QString, sent);
    QFETCH(bool, refused);
    QVERIFY(startPeer({{"networks", QJsonArray{row("Home", flags)}}}));
    WirlessDialog dialog;
    select(dialog, 0);
    QString box;
    // Only a refused key brings up a message box; a waiter queued for the other rows would have
    // nothing to answer.
    answerPassPhrase(key, refused ? std::function<void()>([&box] { expectBox(&box); }) : nullptr);
    dialog.connectNetwork();
    const QStringList join = joinCommands(m_peer.commands());
    if (refused) {
        QCOMPARE(box, QString("WPA-PSK requires a passphrase of 8 to 63 characters or 64 hex digit PSK"));
        // The key is checked before anything is sent, so a refusal leaves no half-made network in
        // the daemon.
        QCOMPARE(join, QStringList());
        QVERIFY(!sandbox::readFile(kWirelessIni).contains(key));
        return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Takes the first command for the field and its text from the fourth word on, so a value with
    // a space, such as "user pass", stays whole.
    QCOMPARE(join.filter(" " + field + " ").value(0).section(' ', 3), sent);
}

// Each row starts by lowering network 0 from priority 1000 to 1 and saving that, so the joined
// network can take the top place. Ids 0 to 2 are taken: an unknown name is added as 3, while a
// stored one is set again under its own id without ADD_NETWORK.
void TestWirlessDialog::lookupBySsidOnly_data()
{
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QStringList>("expectedStart");
    // Network 0 "Home" holds the top priority and the pass phrase WPA-PSK.
    QTest::newRow("a name equal to a key_mgmt")
        << "WPA-PSK"
        << QStringList{"SET_NETWORK 0 priority 1", "SAVE_CONFIG", "ADD_NETWORK",
                       "SET_NETWORK 3 ssid \"WPA-PSK\""};
    QTest::newRow("stored name") << "Office"
                                 << QStringList{"SET_NETWORK 0 priority 1", "SAVE_CONFIG",
                                                "SET_NETWORK 1 ssid \"Office\""};
    QTest::newRow("stored in hex") << "\\xe4\\xb8\\xad"
                                   << QStringList{"SET_NETWORK 0 priority 1", "SAVE_CONFIG",
                                                  "SET_NETWORK 2 ssid e4b8ad"};
}

void TestWirlessDialog::lookupBySsidOnly()
{
    QFETCH(QString, joined);
    QFETCH(QStringList, expectedStart);
    // The names are stored as the daemon returns them, in quotes or as bare hex. The lookup must
    // match the third one with the escaped scan name \xe4\xb8\xad.
    const QJsonArray stored = {QJsonObject{{"ssid", "\"Home\""}, {"priority", "1000"}, {"psk", "*"}},
                               QJsonObject{{"ssid", "\"Office\""}, {"priority", "7"}},
                               QJsonObject{{"ssid", "e4b8ad"}, {"priority", "0"}}};
    QVERIFY(startPeer({{"networks", QJsonArray{row(joined, "[WPA2-PSK-CCMP]")}}, {"stored", stored}}));
    WirlessDialog dialog;
    select(dialog, 0);
    answerPassPhrase("WPA-PSK-secret");
    dialog.connectNetwork();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Only the start is compared, up to the ssid command, because that shows which id was chosen.
    QCOMPARE(joinCommands(m_peer.commands()).mid(0, expectedStart.size()), expectedStart);
}

void TestWirlessDialog::chosenNetworkKept()
{
    QVERIFY(startPeer({{"networks", manyRows(30)}}));
    WirlessDialog dialog;
    // Row 5 is "Net05", and as 5 % 3 is not 0 it needs a key.
    select(dialog, 5);
    // Runs while connectNetwork() waits in the pass-phrase dialog. The refresh shrinks the list to
    // two rows, so row 5 is gone when the key is confirmed; the join must use the network
    // remembered from before.
    whenModalUp([this, &dialog](QWidget* passDialog) {
        m_peer.setBehaviour({{"networks", manyRows(2)}});
        dialog.refreshNework();
        passDialog->findChild<QLineEdit*>("edtPassword")->setText("12345678");
        passDialog->findChild<QPushButton*>("btnConfirm")->click();
    });
    dialog.connectNetwork();
    // Shows that the refresh really replaced the list during the join; otherwise the ssid check
    // would prove nothing.
    QCOMPARE(dialog.results().size(), 2);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(joinCommands(m_peer.commands()).contains("SET_NETWORK 0 ssid \"Net05\""));
}

void TestWirlessDialog::nothingSelected()
{
    QVERIFY(startPeer({}));
    WirlessDialog dialog;
    QString box;
    // Queued before the call, since connectNetwork() returns only after the box has been closed.
    expectBox(&box);
    dialog.connectNetwork();
    QCOMPARE(box, QString("Please Select a network"));
    // Once the box is closed, the dialog must not keep a pointer to it.
    QVERIFY(!dialog.messageBox);
}

// The dialog needs a full QApplication; the other test programs show no widgets and do with the
// main that has no GUI.
QTEST_MAIN(TestWirlessDialog)
#include "tst_wirlessdialog.moc"
