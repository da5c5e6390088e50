#include "common/globals.h"
#include "common/messagebox.h"
#include "network/network.h"
#include "network/pidfileprocess.h"
#include "network/setnetwork.h"
#include "queuedspy.h"
#include "sandbox.h"
#include "ui_network.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

// The network page against the real worker in the box sandbox with the
// DHCP peer (--dhcp): settings file, switches, apply, the worker's answers
// and the access point's settings.
using sandbox::isInBox;

namespace {
const char kConfig[] = "/opt/zorvik/config.ini";
const char kStandinLog[] = "/run/standins.log";
const int kAnswerTimeoutMs = 20000;
// The result box stays up about 3 s.
const int kBoxShortestMs = 2500;

// Reads through a new QSettings on each call, so a polling caller sees what has been stored since
// its last try. A missing key gives an invalid QVariant: isValid() tells a key that was never
// stored from a stored false, while toBool() is false for both.
QVariant setting(const char* key)
{
    return QSettings(QLatin1String(kConfig), QSettings::IniFormat).value(QLatin1String(key));
}

// Records the result boxes shown: their texts and how long each stayed up.
// A box runs its own modal loop inside the page's slot, so it is watched
// from its show and hide events rather than looked for from outside.
class BoxWatch : public QObject
{
public:
    // Installed on the application, the filter sees the events of every object in the GUI thread,
    // so a box created deep inside the page is caught without a pointer to it. Only boxes shown
    // during this object's lifetime are recorded; create it before the action to be watched.
    BoxWatch() { qApp->installEventFilter(this); }
    ~BoxWatch() override { qApp->removeEventFilter(this); }

    // Grows when a box is shown, shownMs when it is hidden, so texts is one entry ahead while a
    // box is up. Wait on shownMs to know that the box has gone again.
    QStringList texts;
    QList<qint64> shownMs;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<MessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            // The filter runs before the box handles its own show event, so the label must already
            // hold its text when the box is shown.
            texts << box->label->text();
            // One clock serves for boxes that follow one another: a show restarts it and the next
            // hide reads it.
            clock.start();
        } else if (box && event->type() == QEvent::Hide) {
            shownMs << clock.elapsed();
        }
        // False lets the event go on to its receiver; true would swallow it, and the boxes would
        // not work normally while being watched.
        return false;
    }

private:
    QElapsedTimer clock;
};

// The order of values is address, netmask, router, DNS. Past the end of a short list value() gives
// an empty string, so the remaining edits are cleared.
void typeManual(NewEdit* address, NewEdit* netmask, NewEdit* router, NewEdit* dns, const QStringList& values)
{
    address->setText(values.value(0));
    netmask->setText(values.value(1));
    router->setText(values.value(2));
    dns->setText(values.value(3));
}
} // namespace

// Qt Test runs init() and cleanup() around each test slot and, where a slot has a _data partner,
// around each of its rows, so rows do not share a page or files.
class TestNetWork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptySettings();
    void manualWiredApply();
    void typedAddressRefused_data();
    void typedAddressRefused();
    void switchOffWithoutApplyIsNotStored();
    void automaticApplyShowsNoBox();
    void apPassphraseLength_data();
    void apPassphraseLength();
    void apGatewayChangeSetsRange();
    void apGatewayChecked_data();
    void apGatewayChecked();
    void apFollowsWhatStarted_data();
    void apFollowsWhatStarted();
    void storedApValuesAtStart_data();
    void storedApValuesAtStart();
    void apOffRestoresWireless();

private:
    std::unique_ptr<NetWork> makePage();
    void waitForStartAnswer();
};

void TestNetWork::initTestCase()
{
    // A skip here skips the whole class. The tests delete files under /opt and take eth0 down,
    // which must not happen on an ordinary machine.
    if (!isInBox())
        QSKIP("needs the box sandbox");
    // Without the peer no lease would arrive, and waitForStartAnswer would run into its time limit
    // in every test.
    if (!QFile::exists(QStringLiteral("/run/peer/udhcpd.eth0p.pid")))
        QSKIP("needs the sandbox's DHCP peer (--dhcp)");
    tcfd = -1;
}

void TestNetWork::init()
{
    QFile::remove(QLatin1String(kConfig));
    // The log is searched as a whole, so a line left by an earlier test, for example one with
    // 'bssstop', would satisfy a later check.
    QFile::remove(QLatin1String(kStandinLog));
    QFile::remove(QStringLiteral("/tmp/PWNED"));
}

void TestNetWork::cleanup()
{
    // The DHCP client is a process of its own, stopped here through its pid file once the page has
    // gone, so that the next test gets its lease through a client started by its own page.
    PidFileProcess::stop(QStringLiteral("/var/run/udhcpc.eth0.pid"), QStringLiteral("udhcpc"));
}

std::unique_ptr<NetWork> TestNetWork::makePage()
{
    // Without a parent widget the unique_ptr is the sole owner: the page is destroyed when the
    // test returns, also when a failed check returns early.
    auto page = std::make_unique<NetWork>(nullptr);
    page->show();
    return page;
}

// The constructor's wired DHCP request is answered (quietly) with the lease.
void TestNetWork::waitForStartAnswer()
{
    QTRY_VERIFY_WITH_TIMEOUT(setting("wireline_ipaddr").toString().startsWith(QLatin1String("192.168.77.1")),
                             kAnswerTimeoutMs);
}

void TestNetWork::emptySettings()
{
    // Watching starts before the page exists, so that a box put up by the constructor would be
    // recorded too.
    BoxWatch boxes;
    auto page = makePage();
    Ui_NetWork* ui = page->ui;
    QCOMPARE(ui->btnWirelessSW->text(), QStringLiteral("status: enable"));
    QCOMPARE(ui->btnWirelineSW->text(), QStringLiteral("status: enable"));
    QVERIFY(ui->btnAutoWireless->isChecked() && ui->btnAutoWireline->isChecked());
    // With automatic addressing selected the edits only display values, hence one edit of each
    // section is checked to be disabled.
    QVERIFY(!ui->edtIpaddrWireless->isEnabled() && !ui->edtDnsWireline->isEnabled());
    QCOMPARE(ui->edtIpaddrWireless->text(), QStringLiteral("192.168.1.193"));
    QCOMPARE(ui->edtNetmaskWireless->text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(ui->edtRouterWireless->text(), QStringLiteral("192.168.1.1"));
    QCOMPARE(ui->edtDnsWireless->text(), QStringLiteral("192.168.1.1"));
    // The defaults have to be read before waitForStartAnswer, since the lease then replaces this
    // address in the edit.
    QCOMPARE(ui->edtIpaddrWireline->text(), QStringLiteral("192.168.1.194"));
    QCOMPARE(ui->btnNetwork->text(), QStringLiteral("Not Connected"));
    QCOMPARE(ui->btnAP->text(), QStringLiteral("AP:disable"));
    QCOMPARE(NetWork::widgetWireless, ui->widgetWireless);
    // The path is relative to the working directory. save() does not create directories, so this
    // must come first; mkpath also succeeds if the directory is there already.
    QDir().mkpath(QStringLiteral("screenshots"));
    QVERIFY(page->grab().save(QStringLiteral("screenshots/network-page.png")));

    // The start-up configuration: the lease lands in the edits and the
    // settings, without a box; the driver gets the default access point.
    waitForStartAnswer();
    QCOMPARE(ui->edtIpaddrWireline->text(), setting("wireline_ipaddr").toString());
    QVERIFY(boxes.texts.isEmpty());
    // The file can hold the access point's pass phrase (wireless_appwd), so nobody but its owner
    // may read it.
    QCOMPARE(sandbox::fileMode(QLatin1String(kConfig)), mode_t(0600));
    QTRY_VERIFY(
        sandbox::readBytes(QLatin1String(kStandinLog))
            .contains("iwpriv 'uap0' 'apcfg' 'ASCII_CMD=AP_CFG,SSID=XXUXH7,SEC=WPA2-PSK,KEY=5917350826'\n"));
}

// The worker gets the stored `ipaddr` (not the edit) and the typed values as
// plain addresses; the success box stays up long enough to read.
void TestNetWork::manualWiredApply()
{
    auto page = makePage();
    Ui_NetWork* ui = page->ui;
    // The start-up answer must be in before the apply: it writes the wired settings and edits as
    // well, and could otherwise overwrite the typed values.
    waitForStartAnswer();
    BoxWatch boxes;
    QSignalSpy request(page.get(), &NetWork::sigsetWirelineManual);
    ui->btnManualWireline->click();
    QVERIFY(ui->edtIpaddrWireline->isEnabled());
    typeManual(ui->edtIpaddrWireline, ui->edtNetmaskWireline, ui->edtRouterWireline, ui->edtDnsWireline,
               {"192.168.077.070", "255.255.255.0", "192.168.77.254", "192.168.77.53"});
    ui->btnNetWorkApplyWireline->click();
    // The signal is emitted inside the click, so no waiting is needed here; only the worker's
    // answer further down takes time.
    QCOMPARE(request.count(), 1);
    QCOMPARE(request.at(0).at(0).toInt(), 0);
    QCOMPARE(request.at(0).at(1).toString(), QStringLiteral("192.168.1.32"));
    QCOMPARE(
        request.at(0).at(3).toStringList(),
        (QStringList{"192.168.77.70", "255.255.255.0", "192.168.77.254", "192.168.77.53", "192.168.77.254"}));

    // Waits for the hide, not the show, because the display time is known only then.
    QTRY_VERIFY_WITH_TIMEOUT(boxes.shownMs.size() == 1, kAnswerTimeoutMs);
    QCOMPARE(boxes.texts, QStringList{"Wireline Configurate Success"});
    QVERIFY2(boxes.shownMs.first() >= kBoxShortestMs, qPrintable(QString::number(boxes.shownMs.first())));
    QCOMPARE(setting("wireline_dns").toString(), QStringLiteral("192.168.77.53"));
    QCOMPARE(setting("wireline_manual").toBool(), true);
}

void TestNetWork::typedAddressRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("held"); // what the masked edit holds; empty: as typed
    QTest::newRow("command after") << "1.2.3.4; touch /tmp/PWNED"
                                   << "1.2.3.4";
    QTest::newRow("part above 255") << "999.1.1.1"
                                    << "";
    QTest::newRow("incomplete") << "192.168.1."
                                << "";
}

// The address edit cannot hold a command; a value it holds that is not an
// address is refused on the page: the failure box, nothing to the worker.
void TestNetWork::typedAddressRefused()
{
    QFETCH(QString, address);
    QFETCH(QString, held);
    auto page = makePage();
    Ui_NetWork* ui = page->ui;
    waitForStartAnswer();
    BoxWatch boxes;
    QSignalSpy request(page.get(), &NetWork::sigsetWirelineManual);
    ui->btnManualWireline->click();
    typeManual(ui->edtIpaddrWireline, ui->edtNetmaskWireline, ui->edtRouterWireline, ui->edtDnsWireline,
               {address, "255.255.255.0", "192.168.77.1", "192.168.77.1"});
    ui->btnNetWorkApplyWireline->click();
    if (held.isEmpty()) {
        QCOMPARE(request.count(), 0);
        // The box runs inside the click and its text is recorded on show, so the text is already
        // there when click() returns.
        QCOMPARE(boxes.texts, QStringList{"Wireline Configurate Failed"});
    } else {
        QCOMPARE(ui->edtIpaddrWireline->text(), held);
        QCOMPARE(request.count(), 1);
        // The first entry of the list is the address; it must be exactly what the edit holds,
        // without any of the command behind it.
        QCOMPARE(request.at(0).at(3).toStringList().value(0), held);
    }
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/PWNED")));
}

void TestNetWork::switchOffWithoutApplyIsNotStored()
{
    auto page = makePage();
    waitForStartAnswer();
    page->ui->btnWirelineSW->click();
    QCOMPARE(page->ui->btnWirelineSW->text(), QStringLiteral("status: disable"));
    // The switch acts on the interface at once, without an apply. The comma ties the match to the
    // UP flag, as in <BROADCAST,MULTICAST,UP,LOWER_UP>; neither LOWER_UP nor "state UP" contains
    // ",UP".
    QTRY_VERIFY(!sandbox::shellOutput(QStringLiteral("ip -o link show eth0")).contains(QLatin1String(",UP")));
    // A missing key would read as false, so this also shows that the enabled state had been stored
    // before the click.
    QCOMPARE(setting("wireline_enable").toBool(), true);
}

// A change of the Wi-Fi link seen by the status poll applies the wireless
// section again by itself: its answer shows no box (the user may be on
// another page). The same apply by the page's button shows it.
void TestNetWork::automaticApplyShowsNoBox()
{
    auto page = makePage();
    waitForStartAnswer();
    BoxWatch boxes;
    QueuedSpy answers(page->setNetwork, &SetNetwork::sigSetWirelessAutoFinish);
    // Calls the slot directly with a network name, in place of a status poll that found a new
    // link.
    page->slotHandleWirelessStatus(QStringLiteral("Home"), QString());
    // The answer has to arrive before the boxes are looked at, since an empty list proves nothing
    // until then. The 200 ms after it would reveal a second answer.
    QVERIFY(answers.waitForCount(1, kAnswerTimeoutMs));
    QVERIFY(answers.staysQuiet(200));
    QCOMPARE(boxes.texts, QStringList());
    // The counterpart to the silent case: the same watch does catch the box when the user applies,
    // so the empty list above is not due to a blind filter.
    page->ui->btnNetWorkApplyWireless->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{"Wireless Configurate Failed"}, kAnswerTimeoutMs);
}

void TestNetWork::apPassphraseLength_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Checked as typed, never trimmed: 8-63 printable ASCII or 64 hex digits.
    QTest::newRow("7 bytes") << "1234567" << false;
    QTest::newRow("65 bytes") << QString(65, QLatin1Char('k')) << false;
    QTest::newRow("64 bytes, not hex") << QString(64, QLatin1Char('k')) << false;
    QTest::newRow("64 hex digits") << QString(64, QLatin1Char('b')) << true;
    QTest::newRow("63 bytes") << QString(63, QLatin1Char('k')) << true;
    // This row and the next catch trimming: without blanks " 1234567" has 7 characters and "
    // abcdef  " has 6, and both would be refused.
    QTest::newRow("8 bytes with a blank") << " 1234567" << true;
    QTest::newRow("blanks around 6") << "  abcdef  " << true;
    // Each of the two Chinese characters takes 3 bytes in UTF-8, so 3 + 3 + 1 + 1 = 8 bytes. The
    // length would do; the characters are what gets it refused.
    QTest::newRow("4 characters, 8 bytes") << QString::fromUtf8("密码ab") << false;
    // At 14 printable characters the length is fine, but the driver command separates its fields
    // by commas, so the rest would be read as a second KEY field.
    QTest::newRow("comma") << "abcdefgh,KEY=x" << false;
}

void TestNetWork::apPassphraseLength()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    auto page = makePage();
    waitForStartAnswer();
    QSignalSpy driver(page.get(), &NetWork::sigConfigureAccessPoint);
    QSignalSpy start(page.get(), &NetWork::sigsetWirelessAP);
    bool warned = false;
    // A refusal holds acceptApValues in the modal box, so the click on OK is queued beforehand and
    // runs in the box's own event loop. Without it a refused row would never return. The page as
    // context drops a timer still pending when the page goes.
    QTimer::singleShot(0, page.get(), [&] {
        if (page->apMessageBox) {
            warned = page->apMessageBox->windowTitle() == QLatin1String("WPA Pre-Shared Key Error");
            page->apMessageBox->button(QMessageBox::Ok)->click();
        }
    });
    QCOMPARE(page->acceptApValues(QStringLiteral("RENKO"), typed, QStringLiteral("192.168.3.1")), accepted);
    QCOMPARE(warned, !accepted);
    QCOMPARE(page->apEnabled, accepted);
    if (!accepted) {
        // The key must be absent, not merely false: a refused value leaves the settings untouched.
        QVERIFY(!setting("wireless_ap").isValid());
        QCOMPARE(page->ui->btnAP->text(), QStringLiteral("AP:disable"));
        QCOMPARE(driver.count(), 0);
        return;
    }
    QCOMPARE(setting("wireless_appwd").toString(), typed);
    QCOMPARE(driver.count(), 1);
    QCOMPARE(driver.at(0).at(1).toString(), typed);
    QCOMPARE(start.count(), 1);
    QCOMPARE(start.at(0).at(3).toStringList().value(0), QStringLiteral("192.168.3.1"));
    QCOMPARE(page->ui->btnAP->text(), QStringLiteral("AP:enable"));
    // The client side's switch is locked while the access point is on; apOffRestoresWireless
    // checks that it is released again.
    QVERIFY(!page->ui->btnWirelessSW->isEnabled());
}

void TestNetWork::apGatewayChangeSetsRange()
{
    auto page = makePage();
    waitForStartAnswer();
    QSignalSpy range(page.get(), &NetWork::sigSetDhcpRange);
    QVERIFY(page->acceptApValues(QStringLiteral("RENKO"), QStringLiteral("12345678"),
                                 QStringLiteral("10.0.0.254")));
    QCOMPARE(range.count(), 1);
    QCOMPARE(range.at(0), (QVariantList{"10.0.0.254", "10.0.0.2", "10.0.0.102"}));
    QCOMPARE(setting("wireless_gatewat").toString(), QStringLiteral("10.0.0.254"));
    QTRY_VERIFY(sandbox::readBytes(QLatin1String(kStandinLog))
                    .contains("setDhcp.sh '10.0.0.254' '10.0.0.2' '10.0.0.102'\n"));
}

void TestNetWork::apGatewayChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QStringList>("range");
    QTest::newRow("incomplete") << "192.168.3." << QString() << QStringList();
    QTest::newRow("part above 255") << "192.168.3.256" << QString() << QStringList();
    // Each part loses its leading zeros, 010 becoming 10 and 001 becoming 1, and the range is
    // built from the cleaned address.
    QTest::newRow("leading zeros") << "192.168.010.001"
                                   << "192.168.10.1" << QStringList{"192.168.10.2", "192.168.10.102"};
}

// A gateway that is not a whole address is refused with a box, nothing is
// stored and nothing starts; one with leading zeros goes on without them.
void TestNetWork::apGatewayChecked()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, range);
    auto page = makePage();
    waitForStartAnswer();
    QSignalSpy start(page.get(), &NetWork::sigsetWirelessAP);
    QSignalSpy ranges(page.get(), &NetWork::sigSetDhcpRange);
    QString title;
    // Queued before the call for the same reason as in apPassphraseLength; the title is read
    // before the click closes the box.
    QTimer::singleShot(0, page.get(), [&] {
        if (page->apMessageBox) {
            title = page->apMessageBox->windowTitle();
            page->apMessageBox->button(QMessageBox::Ok)->click();
        }
    });
    const bool accepted = page->acceptApValues(QStringLiteral("RENKO"), QStringLiteral("12345678"), typed);
    QCOMPARE(accepted, !stored.isEmpty());
    if (!accepted) {
        QCOMPARE(title, QStringLiteral("Access Point"));
        QCOMPARE(start.count(), 0);
        QCOMPARE(ranges.count(), 0);
        QVERIFY(!setting("wireless_ap").isValid());
        QVERIFY(!setting("wireless_gatewat").isValid());
        QCOMPARE(page->ui->btnAP->text(), QStringLiteral("AP:disable"));
        return;
    }
    QCOMPARE(setting("wireless_gatewat").toString(), stored);
    QCOMPARE(ranges.count(), 1);
    // The range must carry the cleaned gateway, not the typed text, as must the start request
    // checked below.
    QCOMPARE(ranges.at(0), (QVariantList{stored, range.at(0), range.at(1)}));
    QCOMPARE(start.at(0).at(3).toStringList().value(0), stored);
}

void TestNetWork::apFollowsWhatStarted_data()
{
    QTest::addColumn<bool>("withInterface");
    QTest::newRow("uap0 there") << true;
    QTest::newRow("no uap0") << false;
}

// The button and the stored switch follow the worker's answer: an access
// point whose interface did not come up is off again, and stays off at the
// next start.
void TestNetWork::apFollowsWhatStarted()
{
    QFETCH(bool, withInterface);
    if (withInterface)
        QCOMPARE(sandbox::shell(QStringLiteral("ip link add uap0 type veth peer name uap0p")), 0);
    // Removes the interface on every way out, and after the page, which is declared later and so
    // destroyed first. Deleting one end of a veth pair removes the other; the redirect hides the
    // error in the row that never made one.
    auto dropInterface = qScopeGuard([] { sandbox::shell(QStringLiteral("ip link del uap0 2>/dev/null")); });
    auto page = makePage();
    waitForStartAnswer();
    QVERIFY(page->acceptApValues(QStringLiteral("RENKO"), QStringLiteral("12345678"),
                                 QStringLiteral("192.168.3.1")));
    QTRY_VERIFY_WITH_TIMEOUT(
        sandbox::readBytes(QLatin1String(kStandinLog)).contains(withInterface ? "'start'" : "'bssstop'"),
        kAnswerTimeoutMs);
    // The log shows that the worker ran its command, not that the page has its answer yet. The
    // wait processes events so that the answer can be delivered.
    QTest::qWait(200);
    QCOMPARE(page->apEnabled, withInterface);
    QCOMPARE(setting("wireless_ap").toBool(), withInterface);
    QCOMPARE(page->ui->btnAP->text(),
             withInterface ? QStringLiteral("AP:enable") : QStringLiteral("AP:disable"));
}

void TestNetWork::storedApValuesAtStart_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("driverCall"); // empty: the driver gets nothing
    // Without this setting the key is the built-in one that emptySettings expects; only KEY=
    // differs between the two calls.
    QTest::newRow("default key from the settings")
        << QByteArray("[General]\nwireless_default_appwd=box-default-1\n")
        << QByteArray(
               "iwpriv 'uap0' 'apcfg' 'ASCII_CMD=AP_CFG,SSID=XXUXH7,SEC=WPA2-PSK,KEY=box-default-1'\n");
    // The quotes matter: QSettings would read an unquoted value with a comma as a list of strings.
    QTest::newRow("comma in the stored key")
        << QByteArray("[General]\nwireless_ap=true\nwireless_appwd=\"abcdefgh,SEC=OPEN\"\n") << QByteArray();
    // The file gets a backslash, x1b and a closing quote; QSettings turns the escape into the
    // control character when reading.
    QTest::newRow("control character in the stored name")
        << QByteArray("[General]\nwireless_ap=true\nwireless_ssid=\"box\\x1b\"\n") << QByteArray();
}

// The values stored for the access point are checked at start-up as in the
// dialog; the built-in key comes from the settings.
void TestNetWork::storedApValuesAtStart()
{
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, driverCall);
    // Must precede makePage, because the page takes the stored values while it is being
    // constructed. The init() of this row has already run and does not delete the file again.
    QVERIFY(sandbox::writeFile(QLatin1String(kConfig), config, 0600));
    auto page = makePage();
    waitForStartAnswer();
    const QByteArray calls = sandbox::readBytes(QLatin1String(kStandinLog));
    if (driverCall.isEmpty()) {
        QVERIFY2(!calls.contains("apcfg"), calls.constData());
        // The refused rows store wireless_ap=true, so the page has to override the stored switch,
        // not just hold back the driver call.
        QVERIFY(!page->apEnabled);
        QCOMPARE(page->ui->btnAP->text(), QStringLiteral("AP:disable"));
    } else {
        QVERIFY2(calls.contains(driverCall), calls.constData());
    }
}

void TestNetWork::apOffRestoresWireless()
{
    auto page = makePage();
    waitForStartAnswer();
    QVERIFY(page->acceptApValues(QStringLiteral("RENKO"), QStringLiteral("12345678"),
                                 QStringLiteral("192.168.3.1")));
    // While the access point is on, the wireless address edit shows its gateway; switching off
    // must bring back the client address 192.168.1.193.
    QCOMPARE(page->ui->edtIpaddrWireless->text(), QStringLiteral("192.168.3.1"));
    QSignalSpy shut(page.get(), &NetWork::sigShutAccessPoint);
    QSignalSpy client(page.get(), &NetWork::sigSetWireless);
    page->ui->btnAP->click();
    QCOMPARE(shut.count(), 1);
    QCOMPARE(client.count(), 1);
    QCOMPARE(client.at(0).at(0).toBool(), true);
    QCOMPARE(page->ui->btnAP->text(), QStringLiteral("AP:disable"));
    QCOMPARE(page->ui->edtIpaddrWireless->text(), QStringLiteral("192.168.1.193"));
    QVERIFY(page->ui->btnWirelessSW->isEnabled());
    // The edits return to the locked state of automatic addressing, although the switch itself can
    // be used again.
    QVERIFY(!page->ui->edtIpaddrWireless->isEnabled());
    QCOMPARE(setting("wireless_ap").toBool(), false);
    QTRY_VERIFY(sandbox::readBytes(QLatin1String(kStandinLog)).contains("iwpriv 'uap0' 'bssstop'\n"));
}

// Creates the QApplication that the widgets and BoxWatch need. The .moc include has to follow
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestNetWork)
#include "tst_network.moc"
