// The remote on the network page, its pop-up sections, the access-point
// dialog and the start-up question, inside the box sandbox with the DHCP
// peer (--dhcp): the page runs its real worker, so an address applied by
// remote reaches eth0. The main road goes from panel lines on a pty pair
// through the reader; the edge cases call the handlers as the reader's
// queued signals do.

#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/messagebox.h"
#include "common/newedit.h"
#include "common/widgetkeyboard.h"
#include "engine/enginetypes.h"
#include "frontpanel/keyboardremote.h"
#include "frontpanel/networkremote.h"
#include "frontpanel/nowplayingremote.h"
#include "frontpanel/remoter.h"
#include "frontpanel/remoterouter.h"
#include "frontpanel/settingsremote.h"
#include "modalwait.h"
#include "network/luranoap.h"
#include "network/network.h"
#include "network/pidfileprocess.h"
#include "network/setnetwork.h"
#include "panelpty.h"
#include "sandbox.h"
#include "screens/cplayui.h"
#include "settings/cmenu.h"
#include "ui_luranoap.h"
#include "ui_network.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace panelkey;

namespace {
const char kConfig[] = "/opt/zorvik/config.ini";
const int kKeyMs = 5000;
const int kAnswerMs = 20000;
const int kModalMs = 15000;
// How long a key that must do nothing is given to show that it does.
const int kQuietMs = 300;
const int kNoArea = 99;
const int kWirelessArea = 5;
const int kWirelineArea = 6;
const int kAccessPointArea = 9;
const int kPlay = 2;
// The start-up question's own time limit.
const int kQuestionMs = 22000;

QVariant setting(const char* key)
{
    return QSettings(QLatin1String(kConfig), QSettings::IniFormat).value(QLatin1String(key));
}

// Keys arrive from the reader queued; so do these.
void queueKeys(QObject* handler, const char* slot, const QList<int>& codes)
{
    for (int code : codes)
        QMetaObject::invokeMethod(handler, slot, Qt::QueuedConnection, Q_ARG(int, code));
}

template <typename T> QList<T> repeated(int count, const T& value)
{
    QList<T> list;
    for (int i = 0; i < count; ++i)
        list << value;
    return list;
}

// The window that was active while activate() waited for another one.
QString activeInstead;

// Runs `act` once the window is active, asking for it until it is: the
// activation comes from the window system some time after the show, and a
// late one gives the window's focus edit a focus-in (which selects its last
// character) in the middle of what the keys do.
void activate(ModalGuard& guard, QWidget* window, std::function<void()> act)
{
    QPointer<QWidget> watched(window);
    guard.when(
        [watched] {
            if (!watched)
                return false;
            if (watched->isActiveWindow())
                return true;
            QWidget* active = QApplication::activeWindow();
            activeInstead =
                active ? QString::fromLatin1(active->metaObject()->className()) : QStringLiteral("none");
            watched->activateWindow();
            return false;
        },
        act);
}

QString eth0Addresses()
{
    return sandbox::shellOutput(QStringLiteral("ip -o -4 addr show eth0"));
}
} // namespace

class TestNetworkRemote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void settingsWalk_data();
    void settingsWalk();
    void dhcpEditTakesNoOk();
    void wiredAddressByDigitsReachesEth0();
    void popupSectionKeys();
    void popupMenuKeyEndsEditing();
    void keyForHiddenSectionIsDropped();
    void touchOnAnotherEntryEndsDigits();
    void accessPointByRemote_data();
    void accessPointByRemote();
    void accessPointWarningClosedByOk();
    void accessPointPassPhraseTypedByRemote();
    void startQuestion_data();
    void startQuestion();

private:
    void settleWorker();
    void keys(const QList<QByteArray>& lines);
    QString focusedEntry() const;
    void settingsCodes(const QList<int>& codes);
    void walkWireless(int entry);

    PanelPty m_panel;
    QList<QObject*> m_menubar;
    Remoter* m_reader = nullptr;
    CMenu* m_menu = nullptr;
    NetWork* m_page = nullptr;
    SettingsRemote* m_settings = nullptr;
    NetworkRemote* m_remote = nullptr;
    int m_menubarPresses = 0;
    int m_handled = 0;
};

void TestNetworkRemote::initTestCase()
{
    if (!sandbox::isInBox())
        QSKIP("runs inside the box sandbox");
    if (!QFile::exists(QStringLiteral("/run/peer/udhcpd.eth0p.pid")))
        QSKIP("needs the sandbox's DHCP peer (--dhcp)");
    QVERIFY(m_panel.slave >= 0);
    // The access point's interface: a start without it fails, and the page
    // switches the access point off again.
    QCOMPARE(sandbox::shell(QStringLiteral("ip link show uap0 >/dev/null 2>&1 || "
                                           "ip link add uap0 type veth peer name uap0p")),
             0);
    tcfd = -1;
    registerEngineTypes();
    QFile::remove(QLatin1String(kConfig));
    m_menu = new CMenu;
    m_menu->show();
    m_page = m_menu->networkPage;
    QVERIFY(m_page);
    // The constructor's wired DHCP request is answered quietly first.
    QTRY_VERIFY_WITH_TIMEOUT(setting("wireline_ipaddr").toString().startsWith(QLatin1String("192.168.77.")),
                             kAnswerMs);

    m_settings = new SettingsRemote(m_menu, this);
    m_remote = new NetworkRemote(
        m_page, [this] { ++m_menubarPresses; }, [this] { m_settings->leavePage(); }, this);
    m_settings->setAreaHandler(SettingsRemote::AreaNetwork,
                               [this](int code) { m_remote->settingsKey(code); });
    m_reader = new Remoter(m_panel.slave, &m_menubar, nullptr);
    m_settings->connectReader(m_reader);
    m_remote->connectReader(m_reader);
    const auto count = [this] { ++m_handled; };
    connect(m_reader, &Remoter::sigRemoterSetpage_menu, this, count, Qt::QueuedConnection);
    connect(m_reader, &Remoter::sigRemoterWireline_button, this, count, Qt::QueuedConnection);
    connect(m_reader, &Remoter::sigRemoterWireless_button, this, count, Qt::QueuedConnection);
    m_reader->start();
    // The reader drops what came before it started: probe until it reads.
    current_page = PageSettings;
    current_menu = kNoArea;
    QVERIFY(m_panel.probeUntilRead(
        kOkUp, [this] { return m_handled > 0; }, kKeyMs, kQuietMs));
}

void TestNetworkRemote::init()
{
    settleWorker();
    current_page = PageSettings;
    current_menu = SettingsRemote::AreaNetwork;
    m_menu->hideAllWidget();
    m_page->show();
    m_page->activateWindow();
    // The edits take the focus (and select a digit) in an active window.
    const bool active = QTest::qWaitForWindowActive(m_page->window());
    Q_UNUSED(active);
    m_page->focusIndex = 0;
    m_menubarPresses = 0;
    // A result box of the case before (it closes itself) takes no keys.
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kModalMs);
}

// A case that switched the access point or applied a configuration left the
// worker busy; its answer opens a self-closing result box that takes no
// keys. Waits until the worker has done all it was asked (its thread runs
// the requests in order), lets the answers open their boxes (each box runs
// its own event loop until it closes itself) and waits for the last to go.
void TestNetworkRemote::settleWorker()
{
    QVERIFY(QMetaObject::invokeMethod(
        m_page->setNetwork, [] {}, Qt::BlockingQueuedConnection));
    QCoreApplication::processEvents();
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kModalMs);
}

// A failed case leaves no address being edited.
void TestNetworkRemote::cleanup()
{
    if (m_remote->editing())
        m_remote->wirelessKey(RemoteOkPressed);
}

void TestNetworkRemote::cleanupTestCase()
{
    if (m_reader) {
        m_reader->stop();
        delete m_reader;
    }
    delete m_menu;
    PidFileProcess::stop(QStringLiteral("/var/run/udhcpc.eth0.pid"), QStringLiteral("udhcpc"));
}

// Sends the lines and waits until each has reached its handler.
void TestNetworkRemote::keys(const QList<QByteArray>& lines)
{
    const int expected = m_handled + lines.size();
    QVERIFY(m_panel.lines(lines));
    QTRY_VERIFY_WITH_TIMEOUT(m_handled >= expected, kKeyMs);
}

void TestNetworkRemote::settingsCodes(const QList<int>& codes)
{
    for (int code : codes)
        m_remote->settingsKey(code);
}

// Down the wireless section (the pop-up's area 5) to an entry.
void TestNetworkRemote::walkWireless(int entry)
{
    for (int i = 0; i < NetworkRemote::kWirelessEntries && m_remote->sectionFocus() != entry; ++i)
        m_remote->wirelessKey(RemoteDownPressed);
    QCOMPARE(m_remote->sectionFocus(), entry);
}

// The one entry of both sections that shows a focused style.
QString TestNetworkRemote::focusedEntry() const
{
    QStringList focused;
    for (QWidget* widget : m_page->findChildren<QWidget*>()) {
        const QString style = widget->styleSheet();
        if (style == btnsly_hover || style == linesly_hover || style == radiosly_checked_hover ||
            style == radiosly_unchecked_hover)
            focused << widget->objectName();
    }
    return focused.join(QLatin1Char(','));
}

void TestNetworkRemote::settingsWalk_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("focused");
    const int up = RemoteUpPressed, down = RemoteDownPressed;
    QTest::newRow("up from the first lands on the last wired entry")
        << 0 << QList<int>{up} << 17 << "btnNetWorkApplyWireline";
    QTest::newRow("down from the last wireless entry to the wired switch")
        << 9 << QList<int>{down} << 10 << "btnWirelineSW";
    QTest::newRow("up from the wired switch to the last wireless entry")
        << 10 << QList<int>{up} << 9 << "btnNetWorkApplyWireless";
    QTest::newRow("down from the last wired entry wraps") << 17 << QList<int>{down} << 0 << "btnWirelessSW";
    QTest::newRow("18 downs return to the start") << 0 << repeated(18, down) << 0 << "btnWirelessSW";
    QTest::newRow("inside the wired section") << 12 << QList<int>{down, down} << 14 << "edtNetmaskWireline";
    QTest::newRow("left, right and OK released do nothing")
        << 3 << QList<int>{RemoteLeftPressed, RemoteRightPressed, RemoteOkReleased, down} << 4
        << "btnManualWireless";
}

// One walk over both sections, one entry highlighted at a time.
void TestNetworkRemote::settingsWalk()
{
    QFETCH(int, start);
    QFETCH(QList<int>, codes);
    QFETCH(int, position);
    QFETCH(QString, focused);
    // Reach the start by walking, so that its entry is highlighted.
    settingsCodes(repeated(start, int(RemoteDownPressed)));
    settingsCodes(codes);
    QCOMPARE(m_page->focusIndex, position);
    QCOMPARE(focusedEntry(), focused);
    settingsCodes(repeated((18 - position) % 18, int(RemoteDownPressed)));
}

// In DHCP mode the address edits are disabled: OK there starts no editing.
void TestNetworkRemote::dhcpEditTakesNoOk()
{
    m_page->ui->btnAutoWireless->click();
    settingsCodes(repeated(5, int(RemoteDownPressed)));
    QCOMPARE(focusedEntry(), QStringLiteral("edtIpaddrWireless"));
    m_remote->settingsKey(RemoteOkPressed);
    QCOMPARE(m_remote->editing(), nullptr);
    QCOMPARE(int(current_menu), int(SettingsRemote::AreaNetwork));
    QCOMPARE(int(current_page), int(PageSettings));
    settingsCodes(repeated(13, int(RemoteDownPressed)));
}

// Down to the wired section's Manual, OK; down to the address, OK starts
// the digits; nine downs take the last digit from 9 to 0; OK ends the
// editing; down to Apply, OK: the address reaches eth0. While the result
// box is up, keys are dropped; the menu key leaves the page.
void TestNetworkRemote::wiredAddressByDigitsReachesEth0()
{
    Ui_NetWork* ui = m_page->ui;
    QVERIFY(m_page->window()->isActiveWindow());
    ui->edtIpaddrWireline->setText(QStringLiteral("192.168.77.79"));
    ui->edtNetmaskWireline->setText(QStringLiteral("255.255.255.0"));
    ui->edtRouterWireline->setText(QStringLiteral("192.168.77.1"));
    ui->edtDnsWireline->setText(QStringLiteral("192.168.77.1"));
    keys(repeated(12, kDown));
    QCOMPARE(focusedEntry(), QStringLiteral("btnManualWireline"));
    keys({kOk});
    QVERIFY(ui->btnManualWireline->isChecked());
    QCOMPARE(ui->btnManualWireline->styleSheet(), radiosly_checked_hover);
    QCOMPARE(ui->btnAutoWireline->styleSheet(), radiosly_unchecked);
    keys({kDown, kOk});
    QCOMPARE(m_remote->editing(), ui->edtIpaddrWireline);
    QCOMPARE(int(current_page), int(PageNowPlaying));
    QCOMPARE(int(current_menu), kWirelineArea);
    keys(repeated(9, kDown));
    QCOMPARE(ui->edtIpaddrWireline->text(), QStringLiteral("192.168.77.70"));
    keys({kOk});
    QCOMPARE(m_remote->editing(), nullptr);
    QCOMPARE(int(current_page), int(PageSettings));
    QCOMPARE(int(current_menu), int(SettingsRemote::AreaNetwork));

    bool dropped = false;
    whenModalUp([&](QWidget* box) {
        QVERIFY(qobject_cast<MessageBox*>(box));
        const int position = m_page->focusIndex;
        m_panel.line(kUp);
        QTest::qWait(kQuietMs);
        dropped = m_page->focusIndex == position;
    });
    keys({kDown, kDown, kDown, kDown});
    QCOMPARE(focusedEntry(), QStringLiteral("btnNetWorkApplyWireline"));
    QDir().mkpath(QStringLiteral("screenshots"));
    QVERIFY(m_page->grab().save(QStringLiteral("screenshots/network-page-remote-apply.png")));
    keys({kOk});
    QTRY_VERIFY_WITH_TIMEOUT(eth0Addresses().contains(QLatin1String("192.168.77.70/24")), kAnswerMs);
    QTRY_VERIFY_WITH_TIMEOUT(dropped, kModalMs);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kModalMs);
    QCOMPARE(setting("wireline_ipaddr").toString(), QStringLiteral("192.168.77.70"));
    keys({kMenu});
    QCOMPARE(int(current_menu), 0);
    QVERIFY(!m_page->isVisible());
    ui->btnAutoWireline->click();
}

// The wireless section in the pop-up (area 5): OK on Auto shows Manual
// unchecked and Auto checked and focused; in manual mode OK on an address
// starts the digits and OK gives the focus area back; the menu key presses
// the menu-bar entry.
void TestNetworkRemote::popupSectionKeys()
{
    Ui_NetWork* ui = m_page->ui;
    current_page = PageNowPlaying;
    current_menu = kWirelessArea;
    m_remote->wirelessKey(RemoteUpPressed); // from wherever it was
    walkWireless(4);
    m_remote->wirelessKey(RemoteOkPressed);
    QVERIFY(ui->btnManualWireless->isChecked());
    QVERIFY(ui->edtIpaddrWireless->isEnabled());
    m_remote->wirelessKey(RemoteUpPressed);
    m_remote->wirelessKey(RemoteOkPressed);
    QVERIFY(ui->btnAutoWireless->isChecked());
    QCOMPARE(ui->btnAutoWireless->styleSheet(), radiosly_checked_hover);
    QCOMPARE(ui->btnManualWireless->styleSheet(), radiosly_unchecked);

    ui->btnManualWireless->click();
    ui->edtRouterWireless->setText(QStringLiteral("192.168.1.21"));
    QVERIFY(m_page->window()->isActiveWindow());
    m_remote->wirelessKey(RemoteDownPressed);
    m_remote->wirelessKey(RemoteDownPressed);
    m_remote->wirelessKey(RemoteDownPressed);
    m_remote->wirelessKey(RemoteDownPressed);
    QCOMPARE(m_remote->sectionFocus(), 7);
    m_remote->wirelessKey(RemoteOkPressed);
    QCOMPARE(m_remote->editing(), ui->edtRouterWireless);
    QCOMPARE(int(network_last_menu), kWirelessArea);
    m_remote->wirelessKey(RemoteUpPressed);
    QCOMPARE(ui->edtRouterWireless->text(), QStringLiteral("192.168.1.22"));
    m_remote->wirelessKey(RemoteLeftPressed);
    m_remote->wirelessKey(RemoteUpPressed);
    QCOMPARE(ui->edtRouterWireless->text(), QStringLiteral("192.168.1.32"));
    m_remote->wirelessKey(RemoteOkPressed);
    QCOMPARE(m_remote->editing(), nullptr);
    QCOMPARE(int(current_menu), kWirelessArea);
    QCOMPARE(int(current_page), int(PageNowPlaying));
    m_remote->wirelessKey(RemoteMenuReleased);
    QCOMPARE(m_menubarPresses, 1);
    ui->btnAutoWireless->click();
}

// The menu key while an address of the pop-up is edited ends the editing
// as well as pressing the menu-bar entry that closes the pop-up.
void TestNetworkRemote::popupMenuKeyEndsEditing()
{
    Ui_NetWork* ui = m_page->ui;
    ui->btnManualWireline->click();
    current_page = PageNowPlaying;
    current_menu = kWirelineArea;
    for (int i = 0; i < NetworkRemote::kWirelineEntries && m_remote->sectionFocus() != 3; ++i)
        m_remote->wirelineKey(RemoteDownPressed);
    QCOMPARE(m_remote->sectionFocus(), 3);
    m_remote->wirelineKey(RemoteOkPressed);
    QCOMPARE(m_remote->editing(), ui->edtIpaddrWireline);
    m_remote->wirelineKey(RemoteMenuReleased);
    QCOMPARE(m_remote->editing(), nullptr);
    QCOMPARE(m_menubarPresses, 1);
    QCOMPARE(int(current_menu), kWirelineArea);
    ui->btnAutoWireline->click();
}

// A key for a section no longer shown (the pop-up closed) moves nothing.
void TestNetworkRemote::keyForHiddenSectionIsDropped()
{
    current_page = PageNowPlaying;
    current_menu = kWirelessArea;
    const int focus = m_remote->sectionFocus();
    queueKeys(m_remote, "wirelessKey", {RemoteDownPressed, RemoteOkPressed});
    m_page->hide();
    QTest::qWait(kQuietMs);
    QCOMPARE(m_remote->sectionFocus(), focus);
}

// Digits of the settings page's wired address started by remote, then a
// touch on another entry of the settings list (the page hides): the
// editing ends there, the remote's focus is on the page the touch opened,
// and a later OK in the now-playing page's pop-up acts there instead of
// ending an editing long gone and sending the focus back to the hidden
// settings page.
void TestNetworkRemote::touchOnAnotherEntryEndsDigits()
{
    Ui_NetWork* ui = m_page->ui;
    ui->btnManualWireline->click();
    settingsCodes(repeated(NetworkRemote::kWirelessEntries + 3, int(RemoteDownPressed)));
    m_remote->settingsKey(RemoteOkPressed);
    QCOMPARE(m_remote->editing(), ui->edtIpaddrWireline);
    QCOMPARE(int(current_page), int(PageNowPlaying));
    QStandardItemModel entries(7, 1);
    m_menu->slotHandleMenuClick(entries.index(SettingsRemote::AreaLanguage - 1, 0));
    QVERIFY(!m_page->isVisible());
    QCOMPARE(m_remote->editing(), nullptr);
    QCOMPARE(int(current_page), int(PageSettings));
    QCOMPARE(int(current_menu), int(SettingsRemote::AreaLanguage));

    // The pop-up of the now-playing page takes the keys next.
    current_page = PageNowPlaying;
    current_menu = kWirelessArea;
    m_remote->wirelessKey(RemoteOkPressed);
    QCOMPARE(int(current_page), int(PageNowPlaying));
    QCOMPARE(int(current_menu), kWirelessArea);
    ui->btnAutoWireline->click();
}

void TestNetworkRemote::accessPointByRemote_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("stored pass phrase") << "12345678" << true;
    QTest::newRow("pass phrase too short: the error box") << "1234" << false;
}

// OK on AP: the dialog runs (area 9). Down to the gateway, OK edits its
// digits (no keyboard), up steps the last one, OK ends; down to Okey, OK:
// a good pass phrase switches the access point on with the new gateway; a
// short one shows the error box, in which only OK acts.
void TestNetworkRemote::accessPointByRemote()
{
    QFETCH(QString, stored);
    QFETCH(bool, accepted);
    {
        QSettings config(QLatin1String(kConfig), QSettings::IniFormat);
        config.setValue(QStringLiteral("wireless_appwd"), stored);
        config.setValue(QStringLiteral("wireless_gatewat"), QStringLiteral("192.168.3.1"));
        config.setValue(QStringLiteral("wireless_ap"), false);
    }
    QSignalSpy range(m_page, &NetWork::sigSetDhcpRange);
    current_page = PageNowPlaying;
    current_menu = kWirelessArea;
    walkWireless(1);
    QString gateway;
    int areaWhileUp = -1;
    bool errorKeysDropped = false;
    whenTrue([&] { return m_page->apDialog && m_page->apDialog->isVisible(); },
             [&] {
                 areaWhileUp = current_menu;
                 queueKeys(m_remote, "accessPointKey", {RemoteDownPressed, RemoteOkPressed, RemoteUpPressed});
                 whenTrue(
                     [&] { return !m_page->apDialog || m_page->apDialog->getGatewat() != "192.168.3.1"; },
                     [&] {
                         if (!m_page->apDialog)
                             return;
                         gateway = m_page->apDialog->getGatewat();
                         queueKeys(m_remote, "accessPointKey",
                                   {RemoteOkPressed, RemoteDownPressed, RemoteDownPressed, RemoteDownPressed,
                                    RemoteOkPressed});
                     });
             });
    if (!accepted)
        whenTrue([&] { return m_page->apMessageBox && m_page->apMessageBox->isVisible(); },
                 [&] {
                     queueKeys(m_remote, "accessPointKey",
                               {RemoteUpPressed, RemoteDownPressed, RemoteMenuReleased});
                     QTimer::singleShot(kQuietMs, [&] {
                         errorKeysDropped = m_page->apMessageBox && m_page->apMessageBox->isVisible();
                         queueKeys(m_remote, "accessPointKey", {RemoteOkPressed});
                     });
                 });
    m_remote->wirelessKey(RemoteOkPressed); // runs the dialog
    QCOMPARE(areaWhileUp, kAccessPointArea);
    QCOMPARE(gateway, QStringLiteral("192.168.3.2"));
    QCOMPARE(m_page->apDialog, nullptr);
    QCOMPARE(m_remote->editing(), nullptr);
    QCOMPARE(int(current_menu), kWirelessArea);
    QCOMPARE(m_page->apEnabled, accepted);
    if (accepted) {
        QCOMPARE(range.count(), 1);
        QCOMPARE(range.at(0).at(0).toString(), QStringLiteral("192.168.3.2"));
        QCOMPARE(setting("wireless_gatewat").toString(), QStringLiteral("192.168.3.2"));
        m_page->ui->btnAP->click(); // off again
    } else {
        QVERIFY(errorKeysDropped);
        QCOMPARE(range.count(), 0);
        QCOMPARE(m_page->apMessageBox, nullptr);
    }
    // A key for the closed dialog is dropped.
    queueKeys(m_remote, "accessPointKey", {RemoteOkPressed, RemoteMenuReleased});
    QTest::qWait(kQuietMs);
    QVERIFY(!m_page->apEnabled);
}

// The dialog's own warning (a comma in the name) is closed by OK.
void TestNetworkRemote::accessPointWarningClosedByOk()
{
    current_page = PageNowPlaying;
    current_menu = kWirelessArea;
    walkWireless(1);
    bool warned = false;
    QString reached = QStringLiteral("the dialog never came up active");
    ModalGuard guard(kModalMs);
    guard.when(
        [this] { return m_page->apDialog && m_page->apDialog->isVisible(); },
        [&] {
            activate(guard, m_page->apDialog, [&] {
                reached = QStringLiteral("the warning never came up");
                m_page->apDialog->setSsid(QStringLiteral("a,b"));
                // Okey is the fifth entry: up wraps to Clear, up again.
                queueKeys(m_remote, "accessPointKey", {RemoteUpPressed, RemoteUpPressed, RemoteOkPressed});
            });
        });
    guard.when([&] { return m_page->apDialog && m_page->apDialog->warningBox; },
               [&] {
                   reached = QStringLiteral("OK never closed the warning");
                   warned = true;
                   queueKeys(m_remote, "accessPointKey", {RemoteOkPressed});
                   guard.when([&] { return m_page->apDialog && !m_page->apDialog->warningBox; },
                              [&] {
                                  reached = QStringLiteral("the menu key never closed the dialog");
                                  queueKeys(m_remote, "accessPointKey", {RemoteMenuReleased});
                              });
               });
    m_remote->wirelessKey(RemoteOkPressed);
    if (guard.fired())
        QFAIL(qPrintable(
            reached +
            QStringLiteral("; focus entry %1; active: %2").arg(m_page->apFocusIndex).arg(activeInstead)));
    QVERIFY(warned);
    QCOMPARE(m_page->apDialog, nullptr);
    QVERIFY(!m_page->apEnabled);
}

// OK on the pass phrase opens the dialog's own keyboard (area 8), on which
// the keys type eight "1"s; the menu key closes it; Okey then switches the
// access point on with that pass phrase. Each step waits until the window
// its keys are for is up and active (window activation comes later than
// the show); a step that never comes fails the test in bounded time.
void TestNetworkRemote::accessPointPassPhraseTypedByRemote()
{
    {
        QSettings config(QLatin1String(kConfig), QSettings::IniFormat);
        config.setValue(QStringLiteral("wireless_appwd"), QString());
        config.setValue(QStringLiteral("wireless_ap"), false);
    }
    KeyboardRemote keyboards(nullptr, nullptr);
    current_page = PageNowPlaying;
    current_menu = kWirelessArea;
    walkWireless(1);
    int keyboardArea = -1;
    QString typed;
    QString reached = QStringLiteral("the dialog never came up active");
    const auto dialogTakesKeys = [this] {
        LuranoAp* dialog = m_page->apDialog;
        return dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog;
    };
    ModalGuard guard(kModalMs);
    guard.when(dialogTakesKeys, [&] {
        activate(guard, m_page->apDialog, [&] {
            reached = QStringLiteral("the keyboard never came up active");
            queueKeys(m_remote, "accessPointKey", {RemoteDownPressed, RemoteDownPressed, RemoteOkPressed});
            guard.when([] { return rt2870_ap && rt2870_ap->keyboard->isVisible(); },
                       [&] {
                           activate(guard, rt2870_ap->keyboard, [&] {
                               reached = QStringLiteral("the keyboard never closed");
                               keyboardArea = current_menu;
                               QList<int> codes{RemoteDownPressed, RemoteRightPressed};
                               for (int i = 0; i < 8; ++i)
                                   codes << RemoteOkPressed;
                               codes << RemoteMenuReleased;
                               queueKeys(&keyboards, "dialogKey", codes);
                               guard.when([&] { return !rt2870_ap && dialogTakesKeys(); },
                                          [&] {
                                              reached = QStringLiteral("Okey never closed the dialog");
                                              typed = m_page->apDialog->getPassword();
                                              queueKeys(
                                                  m_remote, "accessPointKey",
                                                  {RemoteDownPressed, RemoteDownPressed, RemoteOkPressed});
                                          });
                           });
                       });
        });
    });
    m_remote->wirelessKey(RemoteOkPressed);
    if (guard.fired())
        QFAIL(
            qPrintable(reached + QStringLiteral("; typed: \"%1\"; focus entry %2; editing: %3; active: %4")
                                     .arg(typed)
                                     .arg(m_page->apFocusIndex)
                                     .arg(m_remote->editing() ? m_remote->editing()->objectName() : QString())
                                     .arg(activeInstead)));
    QCOMPARE(keyboardArea, 8);
    QCOMPARE(typed, QStringLiteral("11111111"));
    QVERIFY(m_page->apEnabled);
    QCOMPARE(setting("wireless_appwd").toString(), QStringLiteral("11111111"));
    m_page->ui->btnAP->click(); // off again
    QVERIFY(!m_page->apEnabled);
}

void TestNetworkRemote::startQuestion_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("yes");
    QTest::newRow("OK without a move answers Yes") << QList<int>{RemoteOkPressed} << true;
    QTest::newRow("right, OK presses No") << QList<int>{RemoteRightPressed, RemoteOkPressed} << false;
    QTest::newRow("left wraps to No") << QList<int>{RemoteLeftPressed, RemoteOkPressed} << false;
    QTest::newRow("right, left, OK is Yes")
        << QList<int>{RemoteRightPressed, RemoteLeftPressed, RemoteOkPressed} << true;
    QTest::newRow("the menu key answers No") << QList<int>{RemoteUpPressed, RemoteMenuReleased} << false;
}

// Any key stops the question's 22 s limit; the keys answer it; a key that
// comes after it closed is dropped.
void TestNetworkRemote::startQuestion()
{
    QFETCH(QList<int>, codes);
    QFETCH(bool, yes);
    CPlayUI player(nullptr);
    RemoteRouter router(-1);
    NowPlayingRemote remote(&player, &router);
    QSignalSpy stop(&player, &CPlayUI::sigPlayStop);
    current_page = PageNowPlaying;
    current_menu = NowPlayingMenuBar;
    bool timerStopped = false;
    whenModalUp([&](QWidget*) {
        QCOMPARE(int(current_menu), 10);
        remote.startQuestionKey(codes.first());
        timerStopped = true;
        for (QTimer* timer : player.findChildren<QTimer*>()) {
            if (timer->interval() == kQuestionMs && timer->isActive())
                timerStopped = false;
        }
        queueKeys(&remote, "startQuestionKey", codes.mid(1));
    });
    MPDStatus status;
    status.state = kPlay;
    player.slotMPDStatus(status);
    QTRY_VERIFY_WITH_TIMEOUT(timerStopped && !QApplication::activeModalWidget(), kModalMs);
    QTRY_COMPARE(int(current_menu), int(NowPlayingMenuBar));
    QCOMPARE(stop.count(), yes ? 1 : 0);
    remote.startQuestionKey(RemoteOkPressed);
    QCOMPARE(stop.count(), yes ? 1 : 0);
}

QTEST_MAIN(TestNetworkRemote)
#include "tst_networkremote.moc"
