#include "network/network.h"
#include "ui_network.h"

#include "common/ccommon.h"
#include "common/globals.h"
#include "common/messagebox.h"
#include "common/newedit.h"
#include "common/pagestyle.h"
#include "common/remotefocus.h"
#include "common/threadending.h"
#include "common/widgetkeyboard.h"
#include "common/windowservices.h"
#include "network/addresstext.h"
#include "network/luranoap.h"
#include "network/setnetwork.h"
#include "network/wirelesssettings.h"
#include "network/wirlessdialog.h"
#include "network/wpaparse.h"
#include "ui_luranoap.h"

#include <QEvent>
#include <QMessageBox>
#include <QRegExpValidator>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <thread>
#include <unistd.h>

namespace {
const int kWiredMode = 0;
const int kWirelessMode = 1;
const unsigned long kWorkerStopWaitMs = 5000;
// After the chooser closed with a choice the link is looked at once a
// second, 21 times at most.
const int kLinkCheckMs = 1000;
const int kLinkChecks = 20;
// Remote focus while the chooser or the access-point dialog runs.
const int kChooserFocus = 7;
const int kApDialogFocus = 9;
const int kSettingsFocusPage = 1;

// One octet is 200-249, 250-255, or one to three digits of which a third one in front must be 0 or
// 1. So "33", "192" and "001" match, while "256" and "300" do not.
const char kAddressPattern[] = "((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)";
const char kAddressMask[] = "000.000.000.000;";

// Keys of the settings file. Renaming one, however odd its spelling, makes a value already stored
// under it unreachable, and the fallback is used instead.
const char kWirelessEnable[] = "wireless_enable";
const char kWirelessAuto[] = "wireless_auto";
const char kWirelessManual[] = "wireless_manual";
const char kWirelessIpaddr[] = "wireless_ipaddr";
const char kWirelessNetmask[] = "wireless_netmask";
const char kWirelessRouter[] = "wireless_router";
const char kWirelessDns[] = "wireless_dns";
const char kWirelessNetState[] = "wireless_net_state";
const char kWirelineEnable[] = "wireline_enable";
const char kWirelineAuto[] = "wireline_auto";
const char kWirelineManual[] = "wireline_manual";
const char kWirelineIpaddr[] = "wireline_ipaddr";
const char kWirelineNetmask[] = "wireline_netmask";
const char kWirelineRouter[] = "wireline_router";
const char kWirelineDns[] = "wireline_dns";
const char kWiredApplyIpaddr[] = "ipaddr";
const char kWirelessAp[] = "wireless_ap";
const char kWirelessSsid[] = "wireless_ssid";
const char kWirelessApPassword[] = "wireless_appwd";
const char kWirelessGateway[] = "wireless_gatewat";

const char kWirelessLoadIpaddr[] = "192.168.1.193";
const char kWirelessApplyIpaddr[] = "192.168.1.33";
const char kWirelineLoadIpaddr[] = "192.168.1.194";
const char kWiredApplyDefault[] = "192.168.1.32";
const char kDefaultNetmask[] = "255.255.255.0";
const char kDefaultRouter[] = "192.168.1.1";
const char kApStartSsid[] = "XXUXH7";
const char kApDialogSsid[] = "RENKO";
const char kApDefaultGateway[] = "192.168.3.1";
const char kApNetmask[] = "255.255.255.0";

QString str(const char* text)
{
    return QString::fromLatin1(text);
}

// Every writer keeps the settings file private (it holds pass phrases) and
// flushes the file systems off the GUI thread.
QString privateConfigFile()
{
    // Has to come before the file is opened: ConfigWriter builds its settings member from this
    // function's result, so the call is over before any value is written.
    CCommon::makePrivateFile(str(kConfigIni));
    return str(kConfigIni);
}

// The scope of one batch of writes: values set through settings are in the file at the latest when
// the writer is destroyed. Code that needs them there earlier ends the scope first, as
// slotEnable_AP() does, or calls settings.sync() itself.
class ConfigWriter
{
public:
    ConfigWriter() : settings(privateConfigFile(), QSettings::IniFormat) {}
    ~ConfigWriter()
    {
        // QSettings::sync() must hand the values to the file system before ::sync() can push them
        // on to the storage. The thread captures nothing, so it may outlive the writer.
        settings.sync();
        std::thread([] { ::sync(); }).detach();
    }
    QSettings settings;
};

// Opens the settings anew for each call. QSettings objects on the same file share their values
// within the process, so a value set through a ConfigWriter that is still open is already seen
// here.
QString readText(const char* key, const QString& fallback)
{
    const QSettings settings(str(kConfigIni), QSettings::IniFormat);
    return settings.value(str(key), fallback).toString();
}

// Values of an INI file come back as text, and QVariant takes an empty text, "0" and "false" as
// false and other text as true. A stored 1 and a stored true therefore mean the same.
bool readFlag(const char* key, int fallback)
{
    const QSettings settings(str(kConfigIni), QSettings::IniFormat);
    return settings.value(str(key), fallback).toBool();
}
} // namespace

const int NetWork::kResultBoxMs = 3000;
QWidget* NetWork::widgetWireless = nullptr;
QWidget* NetWork::widgetWireline = nullptr;

NetWork::NetWork(QWidget* parent) : QWidget(parent), ui(new Ui_NetWork), apFocusWidgets(new QList<QObject*>)
{
    startWorker();
    ui->setupUi(this);
    connect(ui->btnNetwork, SIGNAL(clicked()), this, SLOT(slotHandleBtnWireless()));
    setUpEdits();
    makeSections();
    loadConfigs(wirelessSection);
    loadConfigs(wiredSection);
    PageStyle::apply(this);
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(widget))
            widget->setFocusPolicy(Qt::NoFocus);
    }
    connectControls();
    makeChooser();
    connectWorker();
    widgetWireless = ui->widgetWireless;
    widgetWireline = ui->widgetWireline;
    automaticApply = true;
    switchSection(wirelessSection, ui->btnWirelessSW->isChecked());
    switchSection(wiredSection, ui->btnWirelineSW->isChecked());
    automaticApply = false;
    restoreAccessPoint();
}

// The page lives as long as the program on the box; one that is destroyed
// (a test) ends the worker's thread first.
NetWork::~NetWork()
{
    // The statics are cleared only while they still point to this page's sections; a page created
    // later has put its own there, and those must stay.
    if (widgetWireless == ui->widgetWireless)
        widgetWireless = nullptr;
    if (widgetWireline == ui->widgetWireline)
        widgetWireline = nullptr;
    // The worker is deleted only once its thread has ended within 5000 ms. Otherwise it is left
    // allocated, since the thread may still be running one of its slots.
    if (ThreadEnding::endWithin(networkThread, kWorkerStopWaitMs))
        delete setNetwork;
    delete wirelessDialog;
    delete apFocusWidgets;
    delete ui;
}

// The keys of the settings file each section reads and writes.
struct NetWork::SectionKeys
{
    const char* enable;
    const char* automatic;
    const char* manual;
    const char* edits[4];
    const char* editDefaults[4];
    const char* linkState;
    // The address an apply hands the worker; its DHCP request is 0.0.0.0.
    const char* applyAddress;
    const char* applyDefault;
};

void NetWork::makeSections()
{
    static const SectionKeys wiredKeys = {
        kWirelineEnable,
        kWirelineAuto,
        kWirelineManual,
        {kWirelineIpaddr, kWirelineNetmask, kWirelineRouter, kWirelineDns},
        {kWirelineLoadIpaddr, kDefaultNetmask, kDefaultRouter, kDefaultRouter},
        nullptr,
        kWiredApplyIpaddr,
        kWiredApplyDefault};
    static const SectionKeys wirelessKeys = {
        kWirelessEnable,
        kWirelessAuto,
        kWirelessManual,
        {kWirelessIpaddr, kWirelessNetmask, kWirelessRouter, kWirelessDns},
        {kWirelessLoadIpaddr, kDefaultNetmask, kDefaultRouter, kDefaultRouter},
        kWirelessNetState,
        kWirelessIpaddr,
        kWirelessApplyIpaddr};
    wiredSection = {
        kWiredMode,
        &wiredKeys,
        ui->widgetWireline,
        ui->btnWirelineSW,
        ui->btnAutoWireline,
        ui->btnManualWireline,
        {ui->edtIpaddrWireline, ui->edtNetmaskWireline, ui->edtRouterWireline, ui->edtDnsWireline},
        ui->btnNetWorkApplyWireline,
        nullptr,
        {},
        &NetWork::sigsetWirelineAuto,
        &NetWork::sigsetWirelineManual,
        false};
    wirelessSection = {
        kWirelessMode,
        &wirelessKeys,
        ui->widgetWireless,
        ui->btnWirelessSW,
        ui->btnAutoWireless,
        ui->btnManualWireless,
        {ui->edtIpaddrWireless, ui->edtNetmaskWireless, ui->edtRouterWireless, ui->edtDnsWireless},
        ui->btnNetWorkApplyWireless,
        ui->btnNetwork,
        {ui->btnAP, ui->btnNetwork},
        &NetWork::sigsetWirelessAuto,
        &NetWork::sigsetWirelessManual,
        false};
}

// The worker gets no parent because Qt refuses to move an object with a parent to another thread.
// The destructor has to delete it for the same reason.
void NetWork::startWorker()
{
    setNetwork = new SetNetwork(nullptr);
    networkThread = new QThread(this);
    setNetwork->moveToThread(networkThread);
    networkThread->start(QThread::InheritPriority);
}

// One validator serves all address edits and belongs to the page. It checks the range of each
// octet, which the mask alone, limiting only digits and dots, would not.
void NetWork::setUpEdits()
{
    auto* validator = new QRegExpValidator(QRegExp(str(kAddressPattern)), this);
    for (NewEdit* edit : findChildren<NewEdit*>()) {
        edit->setValidator(validator);
        edit->setInputMask(str(kAddressMask));
    }
}

// The wireless apply button's request runs after the click has been
// handled, the wired one's at once.
void NetWork::connectControls()
{
    for (Section* section : {&wirelessSection, &wiredSection}) {
        connect(section->automatic, &QAbstractButton::clicked, this,
                [this, section] { setEditsMode(section->area, false); });
        connect(section->manual, &QAbstractButton::clicked, this,
                [this, section] { setEditsMode(section->area, true); });
        connect(
            section->apply, &QAbstractButton::clicked, this,
            [this, section] { applySection(*section, true); },
            section->mode == kWirelessMode ? Qt::QueuedConnection : Qt::AutoConnection);
        connect(section->onOff, &QAbstractButton::clicked, this,
                [this, section](bool checked) { switchSection(*section, checked); });
    }
    connect(ui->btnAP, SIGNAL(clicked(bool)), this, SLOT(slotEnable_AP()), Qt::UniqueConnection);
}

// The chooser has no parent, so the destructor deletes it. It is created once and kept, because
// slotCheckWirelessStatus() still asks it for the link after it has closed.
void NetWork::makeChooser()
{
    wirelessDialog = new WirlessDialog(nullptr);
    wirelessDialog->close();
    connect(wirelessDialog, SIGNAL(connectStatus(QString, QString)), this,
            SLOT(slotHandleWirelessStatus(QString, QString)), Qt::UniqueConnection);
}

void NetWork::connectWorker()
{
    connect(this, SIGNAL(sigsetWirelessAuto(int)), setNetwork, SLOT(configNetworkAuto(int)));
    connect(this, SIGNAL(sigsetWirelineAuto(int)), setNetwork, SLOT(configNetworkAuto(int)));
    connect(this, SIGNAL(sigsetWirelessManual(int, QString, bool, QStringList)), setNetwork,
            SLOT(configNetworkManual(int, QString, bool, QStringList)));
    connect(this, SIGNAL(sigsetWirelineManual(int, QString, bool, QStringList)), setNetwork,
            SLOT(configNetworkManual(int, QString, bool, QStringList)));
    connect(this, SIGNAL(sigsetWirelessAP(int, QString, bool, QStringList)), setNetwork,
            SLOT(slot_SetnetworkAP(int, QString, bool, QStringList)));
    connect(this, SIGNAL(sigSetWireless(bool)), setNetwork, SLOT(slot_Setnetwork(bool)));
    connect(this, SIGNAL(sigAutoMount()), setNetwork, SLOT(slot_auto_mount()));
    connect(this, SIGNAL(sigStopInterface(int)), setNetwork, SLOT(slotStopInterface(int)));
    connect(this, SIGNAL(sigConfigureAccessPoint(QString, QString)), setNetwork,
            SLOT(slotConfigureAccessPoint(QString, QString)));
    connect(this, SIGNAL(sigStopAccessPointServer()), setNetwork, SLOT(slotStopAccessPointServer()));
    connect(this, SIGNAL(sigShutAccessPoint()), setNetwork, SLOT(slotShutAccessPoint()));
    connect(this, SIGNAL(sigSetDhcpRange(QString, QString, QString)), setNetwork,
            SLOT(slotSetDhcpRange(QString, QString, QString)));
    connect(setNetwork, &SetNetwork::sigSetWirelessAutoFinish, this,
            [this](const QStringList& list, bool flag) { autoFinished(wirelessSection, list, flag); });
    connect(setNetwork, &SetNetwork::sigSetWirelineAutoFinish, this,
            [this](const QStringList& list, bool flag) { autoFinished(wiredSection, list, flag); });
    connect(setNetwork, &SetNetwork::sigSetWirelessManualFinish, this,
            [this](bool flag) { manualFinished(wirelessSection, flag); });
    connect(setNetwork, &SetNetwork::sigSetWirelineManualFinish, this,
            [this](bool flag) { manualFinished(wiredSection, flag); });
    connect(setNetwork, &SetNetwork::sigAccessPointFinish, this, &NetWork::slotAccessPointFinish);
}

// ------------------------------------------------------------ settings

void NetWork::loadConfigs(const Section& section)
{
    const QSettings settings(str(kConfigIni), QSettings::IniFormat);
    const SectionKeys& keys = *section.keys;
    section.onOff->setChecked(settings.value(str(keys.enable), 1).toBool());
    setSwitchText(section.onOff);
    section.automatic->setChecked(settings.value(str(keys.automatic), 1).toBool());
    section.manual->setChecked(settings.value(str(keys.manual), 0).toBool());
    for (int i = 0; i < section.edits.size(); ++i)
        section.edits.at(i)->setText(
            settings.value(str(keys.edits[i]), str(keys.editDefaults[i])).toString());
    if (section.linkState)
        section.linkState->setText(settings.value(str(keys.linkState), tr("Not Connected")).toString());
    setEditsMode(section.area, section.manual->isChecked());
}

void NetWork::saveConfigs(const Section& section)
{
    ConfigWriter writer;
    const SectionKeys& keys = *section.keys;
    writer.settings.setValue(str(keys.enable), section.onOff->isChecked());
    writer.settings.setValue(str(keys.automatic), section.automatic->isChecked());
    writer.settings.setValue(str(keys.manual), section.manual->isChecked());
    for (int i = 0; i < section.edits.size(); ++i)
        writer.settings.setValue(str(keys.edits[i]), section.edits.at(i)->text().trimmed());
    if (section.linkState)
        writer.settings.setValue(str(keys.linkState), section.linkState->text().trimmed());
}

// ---------------------------------------------------------- mode buttons

void NetWork::setEditsMode(QWidget* section, bool manual)
{
    // Works on the edits found below section, so the same code serves both sections, even while
    // one of them is borrowed by another page.
    for (NewEdit* edit : section->findChildren<NewEdit*>()) {
        edit->setEnabled(manual);
        edit->setFocusPolicy(Qt::ClickFocus);
        // The mode can be set to manual several times in a row, on loading and on each click. The
        // unique connection keeps one click from opening the keyboard more than once.
        if (manual)
            connect(edit, SIGNAL(clicked()), this, SLOT(slotShowKeyboard()), Qt::UniqueConnection);
        else
            disconnect(edit, SIGNAL(clicked()), this, SLOT(slotShowKeyboard()));
    }
}

// The edit is found through sender(), so this slot works only when a signal calls it; called
// directly, sender() is null and nothing happens.
void NetWork::slotShowKeyboard()
{
    if (auto* edit = qobject_cast<NewEdit*>(sender()))
        WidgetKeyboard::editText(edit, QLineEdit::Normal, true);
}

// ----------------------------------------------------------------- apply

QStringList NetWork::manualValues(const QList<NewEdit*>& edits) const
{
    QStringList values;
    for (NewEdit* edit : edits) {
        const QString address = AddressText::normalized(edit->text());
        // A typed 0.0.0.0 is no address for the interface.
        if (address.isEmpty() || (values.isEmpty() && AddressText::isDhcpRequest(address)))
            return {};
        values << address;
    }
    values << values.at(2);
    return values;
}

// A manual request whose values are not all addresses is refused here: the
// failure box shows and nothing reaches the worker.
void NetWork::applySection(Section& section, bool useTips)
{
    const QString ipaddr = readText(section.keys->applyAddress, str(section.keys->applyDefault));
    if (section.onOff->isChecked()) {
        const bool manual = !section.automatic->isChecked();
        section.quietAnswer = automaticApply && !(manual && AddressText::isDhcpRequest(ipaddr));
        if (!manual) {
            emit(this->*section.requestAuto)(section.mode);
        } else {
            const QStringList values = manualValues(section.edits);
            if (values.isEmpty())
                showResult(resultText(section, false), section.quietAnswer);
            else
                emit(this->*section.requestManual)(section.mode, ipaddr, useTips, values);
        }
    }
    ConfigWriter writer;
    writer.settings.setValue(str(section.keys->enable), section.onOff->isChecked());
}

// -------------------------------------------------------------- switches

void NetWork::setSwitchText(QPushButton* button)
{
    button->setText(button->isChecked() ? tr("status: enable") : tr("status: disable"));
}

// Switched off, the wireless section's link shows as not connected.
void NetWork::switchSection(Section& section, bool checked)
{
    setSwitchText(section.onOff);
    if (checked) {
        applySection(section, true);
        return;
    }
    emit sigStopInterface(section.mode);
    if (section.linkState) {
        section.linkState->setText(tr("Not Connected"));
        currentSsid.clear();
    }
}

// --------------------------------------------------------------- answers

// An apply the page starts by itself (at start-up, on a change of the Wi-Fi
// link, after the access point failed) answers without a result box: the
// box is for what the user started on the page.
void NetWork::applyAutomatically(const std::function<void()>& apply)
{
    const bool outer = automaticApply;
    automaticApply = true;
    apply();
    automaticApply = outer;
}

void NetWork::showResult(const QString& text, bool& quiet)
{
    // The flag silences exactly one answer and is used up here, so the next answer of that section
    // shows its box again.
    if (quiet) {
        quiet = false;
        return;
    }
    MessageBox box(kResultBoxMs);
    box.setWindowFlags(Qt::FramelessWindowHint);
    PageStyle::apply(&box);
    box.label->setText(text);
    box.exec();
}

QString NetWork::resultText(const Section& section, bool success) const
{
    if (section.mode == kWirelessMode)
        return success ? tr("Wireless Configurate Success") : tr("Wireless Configurate Failed");
    return success ? tr("Wireline Configurate Success") : tr("Wireline Configurate Failed");
}

void NetWork::autoFinished(Section& section, const QStringList& list, bool flag)
{
    if (!flag) {
        showResult(resultText(section, false), section.quietAnswer);
        return;
    }
    for (int i = 0; i < section.edits.size(); ++i)
        section.edits.at(i)->setText(list.value(i));
    saveConfigs(section);
    showResult(resultText(section, true), section.quietAnswer);
}

void NetWork::manualFinished(Section& section, bool flag)
{
    if (flag)
        saveConfigs(section);
    showResult(resultText(section, flag), section.quietAnswer);
}

// -------------------------------------------------- Wi-Fi chooser hand-off

void NetWork::slotHandleBtnWireless()
{
    if (!ui->btnWirelessSW->isChecked() || !wirelessDialog)
        return;
    const int savedMenu = current_menu;
    const int savedPage = current_page;
    RemoteFocus::setMenu(kChooserFocus);
    RemoteFocus::setPage(kSettingsFocusPage);
    if (wirelessDialog->exec() == QDialog::Accepted) {
        checkCount = 0;
        QTimer::singleShot(kLinkCheckMs, this, &NetWork::slotCheckWirelessStatus);
        WindowServices::showBusy();
    }
    RemoteFocus::setMenu(savedMenu);
    RemoteFocus::setPage(savedPage);
}

// Looked at once a second after the chooser closed with a choice, until the
// link is up or after the 21st look.
void NetWork::slotCheckWirelessStatus()
{
    ++checkCount;
    const bool connected = wirelessDialog && wirelessDialog->isConnected();
    if (!connected && checkCount <= kLinkChecks) {
        QTimer::singleShot(kLinkCheckMs, this, &NetWork::slotCheckWirelessStatus);
        return;
    }
    emit sigFinished();
    bool shown = false;
    if (!connected) {
        currentSsid.clear();
        ui->btnNetwork->setText(tr("Not Connected"));
        showResult(tr("Not Connected"), shown);
        return;
    }
    applyAutomatically([this] { switchSection(wirelessSection, true); });
    ui->btnNetwork->setText(tr("Connected"));
    showResult(tr("Connected"), shown);
    currentSsid.clear();
}

void NetWork::slotHandleWirelessStatus(QString ssid, QString)
{
    if (ssid.isEmpty()) {
        ui->btnNetwork->setText(tr("Not Connected"));
        currentSsid.clear();
    } else if (ssid != currentSsid) {
        applyAutomatically([this] { switchSection(wirelessSection, true); });
        ui->btnNetwork->setText(ssid);
        currentSsid = ssid;
    }
}

// ---------------------------------------------------------- access point

// A stored name or key that the driver's parameter line cannot carry is
// refused as in the dialog: the access point stays off.
void NetWork::restoreAccessPoint()
{
    const QString ssid = readText(kWirelessSsid, str(kApStartSsid));
    const QString key = readText(kWirelessApPassword, WirelessSettings::defaultApPassPhrase());
    const bool usable = wpaparse::isValidSsid(ssid.toUtf8()) && wpaparse::isValidApField(ssid) &&
                        wpaparse::isValidApField(key);
    if (usable)
        emit sigConfigureAccessPoint(ssid, key);
    apEnabled = usable && readFlag(kWirelessAp, 0);
    if (apEnabled) {
        emit sigStopAccessPointServer();
        Enable_AP();
    } else {
        ui->btnAP->setText(tr("AP:disable"));
    }
}

QStringList NetWork::apDhcpRange(const QString& gateway)
{
    return AddressText::dhcpRange(gateway);
}

// Switching on goes through the access-point dialog; switching off needs
// none.
void NetWork::slotEnable_AP()
{
    if (!apEnabled) {
        runApDialog();
        return;
    }
    apEnabled = false;
    {
        // The inner block destroys the writer before Enable_AP() runs, so the flag is already in
        // the file when the settings are loaded again.
        ConfigWriter writer;
        writer.settings.setValue(str(kWirelessAp), apEnabled);
    }
    Enable_AP();
}

void NetWork::runApDialog()
{
    apDialog = new LuranoAp(nullptr, QString());
    apFocusIndex = 0;
    apDialog->setFocus(Qt::OtherFocusReason);
    *apFocusWidgets << apDialog->ui->edt_ssid << apDialog->ui->edt_gat << apDialog->ui->edt_pas
                    << apDialog->ui->CB_paw << apDialog->ui->btnConfirm << apDialog->ui->btnClear;
    const int savedMenu = current_menu;
    const int savedPage = current_page;
    RemoteFocus::setMenu(kApDialogFocus);
    RemoteFocus::setPage(kSettingsFocusPage);
    apDialog->setPwd(readText(kWirelessApPassword, QString()));
    apDialog->setSsid(readText(kWirelessSsid, str(kApDialogSsid)));
    apDialog->setGat(readText(kWirelessGateway, str(kApDefaultGateway)));
    if (apDialog->exec() == QDialog::Accepted)
        acceptApValues(apDialog->getSsid(), apDialog->getPassword(), apDialog->getGatewat());
    RemoteFocus::setMenu(savedMenu);
    RemoteFocus::setPage(savedPage);
    apFocusWidgets->clear();
    delete apDialog;
    apDialog = nullptr;
}

void NetWork::warnAp(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    apMessageBox = &box;
    box.exec();
    apMessageBox = nullptr;
}

// The key is taken as typed: WPA2 takes 8-63 printable ASCII characters or
// 64 hex digits, and the driver's line no comma or control character.
bool NetWork::acceptApValues(const QString& ssid, const QString& password, const QString& typedGateway)
{
    if (!wpaparse::isValidKey(password) || !wpaparse::isValidApField(password) ||
        !wpaparse::isValidApField(ssid)) {
        warnAp(tr("WPA Pre-Shared Key Error"),
               tr("WPA-PSK requires a passphrase of 8 to 63 characters or 64 hex digit PSK"));
        return false;
    }
    const QString gateway = AddressText::normalized(typedGateway);
    if (gateway.isEmpty()) {
        warnAp(tr("Access Point"), tr("The gateway must be a whole address, such as 192.168.3.1."));
        return false;
    }
    const QString storedSsid = readText(kWirelessSsid, str(kApDialogSsid));
    const QString storedPassword = readText(kWirelessApPassword, QString());
    const QString storedGateway = readText(kWirelessGateway, str(kApDefaultGateway));
    ConfigWriter writer;
    if (ssid != storedSsid || password != storedPassword) {
        writer.settings.setValue(str(kWirelessSsid), ssid);
        writer.settings.setValue(str(kWirelessApPassword), password);
        emit sigConfigureAccessPoint(ssid, password);
    }
    if (gateway != storedGateway) {
        writer.settings.setValue(str(kWirelessGateway), gateway);
        const QStringList range = apDhcpRange(gateway);
        emit sigSetDhcpRange(gateway, range.at(0), range.at(1));
    }
    apEnabled = true;
    writer.settings.setValue(str(kWirelessAp), apEnabled);
    writer.settings.sync();
    Enable_AP();
    return true;
}

// The worker's answer to a start: one that failed switches the access point
// off again, on the page and in the settings.
void NetWork::slotAccessPointFinish(bool started)
{
    if (started || !apEnabled)
        return;
    apEnabled = false;
    {
        ConfigWriter writer;
        writer.settings.setValue(str(kWirelessAp), apEnabled);
    }
    applyAutomatically([this] { Enable_AP(); });
}

void NetWork::Enable_AP()
{
    if (apEnabled) {
        const QString ipaddr = readText(kWirelessIpaddr, str(kWirelessApplyIpaddr));
        const QString gateway = AddressText::normalized(readText(kWirelessGateway, str(kApDefaultGateway)));
        IsEnabled_UI(false);
        ui->btnAP->setText(tr("AP:enable"));
        ui->edtIpaddrWireless->setText(gateway);
        ui->edtNetmaskWireless->setText(str(kApNetmask));
        ui->edtRouterWireless->setText(gateway);
        emit sigsetWirelessAP(kWirelessMode, ipaddr, false,
                              {ui->edtIpaddrWireless->text().trimmed(),
                               ui->edtNetmaskWireless->text().trimmed(),
                               ui->edtRouterWireless->text().trimmed(), ui->edtDnsWireless->text().trimmed(),
                               ui->edtRouterWireless->text().trimmed()});
        return;
    }
    if (ui->btnAutoWireless->isChecked()) {
        IsEnabled_UI(false);
        for (QWidget* widget :
             QList<QWidget*>{ui->btnAutoWireless, ui->btnManualWireless, ui->btnNetwork, ui->btnWirelessSW})
            widget->setEnabled(true);
    } else {
        IsEnabled_UI(true);
    }
    emit sigShutAccessPoint();
    emit sigSetWireless(ui->btnWirelessSW->isChecked());
    ui->btnAP->setText(tr("AP:disable"));
    loadConfigs(wirelessSection);
    // Back to the Wi-Fi client: the page's own re-apply, answered quietly.
    applyAutomatically([this] { switchSection(wirelessSection, ui->btnWirelessSW->isChecked()); });
}

// Covers the wireless section except btnAP, which therefore stays usable to switch the access
// point off while the rest is locked. The wired section is not touched.
void NetWork::IsEnabled_UI(bool on)
{
    for (QWidget* widget : QList<QWidget*>{ui->btnAutoWireless, ui->btnManualWireless, ui->btnNetwork,
                                           ui->btnWirelessSW, ui->edtIpaddrWireless, ui->edtNetmaskWireless,
                                           ui->edtRouterWireless, ui->edtDnsWireless})
        widget->setEnabled(on);
    ui->btnWirelessSW->setStyleSheet(btnsly);
    ui->btnNetwork->setStyleSheet(btnsly);
}

// ------------------------------------------------------------- the page

void NetWork::showEvent(QShowEvent* event)
{
    // Taking both sections out and adding them again restores their order, wireless above wired.
    // addWidget() also makes a borrowed section a child of this page again, and show() covers one
    // that comes back hidden.
    ui->verticalLayout->removeWidget(ui->widgetWireless);
    ui->verticalLayout->removeWidget(ui->widgetWireline);
    ui->verticalLayout->addWidget(ui->widgetWireless);
    ui->verticalLayout->addWidget(ui->widgetWireline);
    ui->widgetWireless->show();
    ui->widgetWireline->show();
    QWidget::showEvent(event);
}

void NetWork::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else
        QWidget::changeEvent(event);
}

// retranslateUi() resets the texts to those of the form, so texts that depend on a state have to
// be set again after it.
void NetWork::retranslate()
{
    ui->retranslateUi(this);
    setSwitchText(ui->btnWirelessSW);
    setSwitchText(ui->btnWirelineSW);
    ui->btnAP->setText(apEnabled ? tr("AP:enable") : tr("AP:disable"));
    ui->btnNetwork->setText(currentSsid.isEmpty() ? tr("Not Connected")
                                                  : tr(currentSsid.toLocal8Bit().constData()));
}

QList<QWidget*> NetWork::remoteEntries(bool wireless) const
{
    const Section& section = wireless ? wirelessSection : wiredSection;
    QList<QWidget*> entries{section.onOff};
    entries << section.moreRemoteEntries << section.automatic << section.manual;
    for (NewEdit* edit : section.edits)
        entries << edit;
    return entries << section.apply;
}

QWidget* NetWork::remoteSection(bool wireless) const
{
    return (wireless ? wirelessSection : wiredSection).area;
}
