#include "common/globals.h"
#include "common/messagebox.h"
#include "modalwait.h"
#include "network/network.h"
#include "network/passworddialog.h"
#include "network/pidfileprocess.h"
#include "network/wirlessdialog.h"
#include "sandbox.h"
#include "ui_network.h"
#include "wpapeer.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// The hand-off from the network page to the Wi-Fi chooser and back, in the
// box sandbox with --wifi --dhcp: the chooser talks to the stand-in control
// socket (scan rows), which passes every other command to the real
// wpa_supplicant on wlan0; its wired driver really connects.
namespace {
const int kHandOffLimitMs = 60000;
const int kConnectedWithinMs = 25000;
const char kConfig[] = "/opt/zorvik/wps.conf";

QJsonObject scanRow(const QString& ssid)
{
    return {{"ssid", ssid},
            {"bssid", "02:00:00:00:00:09"},
            {"freq", "2412"},
            {"level", "-50"},
            {"flags", "[ESS]"}};
}

template <typename T> bool modalIs()
{
    return qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr;
}
} // namespace

class TestNetworkChooser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void chosenNetworkJoinedAndShown();

private:
    WpaPeer m_peer;
};

void TestNetworkChooser::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("needs the box sandbox");
    if (!QFile::exists(QStringLiteral("/run/peer/udhcpd.wlan0p.pid")))
        QSKIP("needs the sandbox's Wi-Fi and DHCP peer (--wifi --dhcp)");
    tcfd = -1;
    QVERIFY(WpaPeer::hideRealDaemon());
}

// The page's network button opens the chooser; the network picked there
// ("Cafe|Bar") is joined, the page waits for the link and then shows
// "Connected"; the real daemon holds exactly that network. It is an open
// one: the wired driver cannot complete a WPA2 link (the WPA2 join itself
// is tst_wirlessdialog's).
void TestNetworkChooser::chosenNetworkJoinedAndShown()
{
    QCOMPARE(sandbox::shell("wpa_cli -p /run/wpa-real -iwlan0 remove_network all >/dev/null"), 0);
    QVERIFY(m_peer.start({{"networks", QJsonArray{scanRow("Cafe|Bar")}}, {"forward", WpaPeer::kRealSocket}}));
    NetWork page(nullptr);
    page.show();
    ModalGuard guard(kHandOffLimitMs);
    guard.when(modalIs<WirlessDialog>, [&page] {
        page.wirelessDialog->refreshNework();
        page.wirelessDialog->findChild<QTableWidget*>("tableWireless")->setCurrentCell(0, 0);
        QTimer::singleShot(0, page.wirelessDialog->findChild<QPushButton*>("btnConnect"),
                           &QPushButton::click);
    });
    guard.when(modalIs<PasswordDialog>, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        dialog->findChild<QLineEdit*>("edtPassword")->setText("cafe-pass");
        dialog->findChild<QPushButton*>("btnConfirm")->click();
    });
    QString shown;
    guard.when(modalIs<MessageBox>, [&shown] {
        auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
        shown = box->label->text();
        box->close();
    });
    page.ui->btnNetwork->click();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), kConnectedWithinMs);
    QVERIFY(!guard.fired());
    QCOMPARE(shown, QStringLiteral("Connected"));
    QCOMPARE(page.ui->btnNetwork->text(), QStringLiteral("Connected"));

    const QString listed = sandbox::shellOutput("wpa_cli -p /run/wpa-real -iwlan0 list_networks");
    QCOMPARE(listed.trimmed().split('\n').size(), 2);
    QVERIFY2(listed.contains("Cafe|Bar"), qPrintable(listed));
    const QString config = sandbox::readFile(kConfig);
    QVERIFY2(config.contains("ssid=\"Cafe|Bar\"\n\tkey_mgmt=NONE"), qPrintable(config));
    PidFileProcess::stop(QStringLiteral("/var/run/udhcpc.wlan0.pid"), QStringLiteral("udhcpc"));
    PidFileProcess::stop(QStringLiteral("/var/run/udhcpc.eth0.pid"), QStringLiteral("udhcpc"));
}

QTEST_MAIN(TestNetworkChooser)
#include "tst_networkchooser.moc"
