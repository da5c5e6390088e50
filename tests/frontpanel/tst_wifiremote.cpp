// The remote on the Wi-Fi chooser and its pass-phrase dialog, against the
// real wpa_supplicant of the sandbox (a stand-in peer adds the scan rows and
// records the commands). The chooser's keys move the row and the button
// focus; Connect opens the pass-phrase dialog, whose entries the keys walk;
// the dialog's own keyboard types the pass phrase; Okey joins the network.

#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/newedit.h"
#include "common/widgetkeyboard.h"
#include "frontpanel/keyboardremote.h"
#include "frontpanel/remoter.h"
#include "frontpanel/wifiremote.h"
#include "modalwait.h"
#include "network/passworddialog.h"
#include "network/wirlessdialog.h"
#include "sandbox.h"
#include "wpapeer.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
const int kModalMs = 15000;
// Keys: down to the digit row, right to "1".
const int kDigitRow = 1;
const int kDigitOne = 1;
const int kPassPhraseLength = 8;

QJsonObject row(const QString& ssid, int n)
{
    return {{"ssid", ssid},
            {"bssid", QString("02:00:00:00:00:%1").arg(n, 2, 16, QLatin1Char('0'))},
            {"freq", "2412"},
            {"level", "-50"},
            {"flags", "[WPA2-PSK-CCMP][ESS]"}};
}

// Keys arrive from the reader queued; so do these.
void queueKeys(QObject* handler, const char* slot, const QList<int>& codes)
{
    for (int code : codes)
        QMetaObject::invokeMethod(handler, slot, Qt::QueuedConnection, Q_ARG(int, code));
}
} // namespace

class TestWifiRemote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void chooserKeys();
    void passPhraseTypedByRemote();

private:
    WpaPeer m_peer;
};

void TestWifiRemote::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("needs the box sandbox with --wifi");
    QVERIFY(WpaPeer::hideRealDaemon());
}

void TestWifiRemote::cleanup()
{
    m_peer.stop();
}

// Right and left choose the button; up and down go back to Connect and move
// the row; the menu key closes the chooser.
void TestWifiRemote::chooserKeys()
{
    QVERIFY(m_peer.start({{"networks", QJsonArray{row("One", 1), row("Two", 2), row("Three", 3)}}}));
    WirlessDialog dialog;
    WifiRemote remote(nullptr);
    remote.setChooser(&dialog);
    dialog.show();
    auto* table = dialog.findChild<QTableWidget*>("tableWireless");
    auto* connectButton = dialog.findChild<QPushButton*>("btnConnect");
    auto* refresh = dialog.findChild<QPushButton*>("btnRefresh");
    QTRY_COMPARE(table->rowCount(), 3);
    table->setCurrentCell(0, 0);
    remote.chooserKey(RemoteRightPressed);
    QCOMPARE(dialog.focusButton, refresh);
    QCOMPARE(refresh->styleSheet(), btnsly_hover);
    remote.chooserKey(RemoteDownPressed);
    QCOMPARE(dialog.focusButton, connectButton);
    QCOMPARE(refresh->styleSheet(), btnsly);
    QCOMPARE(table->currentRow(), 1);
    remote.chooserKey(RemoteUpPressed);
    QCOMPARE(table->currentRow(), 0);
    remote.chooserKey(RemoteMenuReleased);
    QVERIFY(!dialog.isVisible());
    // A key for the closed chooser does nothing.
    remote.chooserKey(RemoteRightPressed);
    QCOMPARE(dialog.focusButton, connectButton);
}

// Connect, then in the pass-phrase dialog: right goes to the check box,
// right again stays, left back to the edit; OK on the edit opens the
// dialog's keyboard, which types eight "1"s and closes with the menu key;
// down twice reaches Okey, whose OK joins the network with that key.
void TestWifiRemote::passPhraseTypedByRemote()
{
    QVERIFY(m_peer.start({{"networks", QJsonArray{row("Home", 1)}}, {"forward", WpaPeer::kRealSocket}}));
    WirlessDialog dialog;
    WifiRemote remote(nullptr);
    KeyboardRemote keyboards(nullptr, nullptr);
    remote.setChooser(&dialog);
    current_page = PageNowPlaying;
    dialog.show();
    auto* table = dialog.findChild<QTableWidget*>("tableWireless");
    QTRY_COMPARE(table->rowCount(), 1);
    table->setCurrentCell(0, 0);

    int walked = -1;
    whenTrue([&] { return dialog.passwordDialog && dialog.passwordDialog->isVisible(); },
             [&] {
                 auto* edit = dialog.passwordDialog->findChild<NewEdit*>("edtPassword");
                 edit->clear();
                 queueKeys(&remote, "chooserKey", {RemoteRightPressed, RemoteRightPressed});
                 whenTrue([&] { return dialog.pwdFocusIndex == 1; },
                          [&] {
                              walked = dialog.pwdFocusIndex;
                              queueKeys(&remote, "chooserKey", {RemoteLeftPressed, RemoteOkPressed});
                          });
             });
    whenTrue(
        [&] { return pwd && pwd->keyboard->isVisible(); },
        [&] {
            QList<int> typing;
            for (int i = 0; i < kDigitRow; ++i)
                typing << RemoteDownPressed;
            for (int i = 0; i < kDigitOne; ++i)
                typing << RemoteRightPressed;
            for (int i = 0; i < kPassPhraseLength; ++i)
                typing << RemoteOkPressed;
            typing << RemoteMenuReleased;
            queueKeys(&keyboards, "dialogKey", typing);
            whenTrue(
                [&] { return !pwd && dialog.passwordDialog; },
                [&] {
                    queueKeys(&remote, "chooserKey", {RemoteDownPressed, RemoteDownPressed, RemoteOkPressed});
                });
        });
    m_peer.clearLog();
    remote.chooserKey(RemoteOkPressed); // Connect: runs the dialog modally
    QCOMPARE(walked, 1);
    QVERIFY(!dialog.passwordDialog);
    QTRY_VERIFY_WITH_TIMEOUT(m_peer.commands().join('\n').contains("psk \"11111111\""), kModalMs);
}

QTEST_MAIN(TestWifiRemote)
#include "tst_wifiremote.moc"
