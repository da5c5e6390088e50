#include "network/wirlessdialog.h"
#include "ui_wirlessdialog.h"

#include "common/ccommon.h"
#include "common/globals.h"
#include "common/pagestyle.h"
#include "common/remotekeys.h"
#include "network/passworddialog.h"
#include "network/rowdelegate.h"
#include "network/wpactrl.h"
#include "network/wpaparse.h"

#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wpaparse;

const char* const WirlessDialog::kConfigFile = "/opt/zorvik/wps.conf";
const char* const WirlessDialog::kSocketDir = "/var/run/wpa_supplicant";

namespace {
const int kStatusIntervalMs = 5000;
const int kRefreshIntervalMs = 3000;
// While wpa_supplicant does not answer, the status poll's interval doubles
// up to this.
const int kMaxStatusIntervalMs = 40000;
const int kMaxBssIndex = 1000;
const size_t kStatusBufferSize = 1024;
const size_t kScanBufferSize = 2048;
// A "BSS n" reply carries every information element of the network in hex
// before its name: wpa_supplicant answers with up to 4096 bytes.
const size_t kBssBufferSize = 8192;
const size_t kEventBufferSize = 256;
// Room for the short answers: "OK\n", "FAIL\n", a network id, or a priority such as "1000\n",
// which takes 5 bytes.
const size_t kShortReplySize = 10;
const size_t kListBufferSize = 8192;
const size_t kCommandLimit = 255;
// Given to the network being joined and looked for by set_def_priority when it demotes the
// previous one. The default argument of set_def_priority in the header repeats the number, so the
// two must change together.
const int kPreferredPriority = 1000;
const int kTableRowHeight = 50;
const int kNameColumnWidth = 650;

// Run in this order: the mode is set while the interface is down, since drivers commonly refuse to
// change it on a running interface.
const char* const kResetCommands[] = {"ifconfig wlan0 down", "iwconfig wlan0 mode Managed",
                                      "ifconfig wlan0 up"};
// wpa_supplicant writes its configuration (pass phrases) with the umask it
// was started with.
const char* const kStartCommand = "umask 077; wpa_supplicant -Dwext -B -iwlan0 -dd -c/opt/zorvik/wps.conf";

const char* const kTableStyle =
    "QTableWidget::item:selected{background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6A848C, "
    "stop:1 #0F9EAF);}"
    "QScrollBar:vertical{width:10px; background:grey; border:none; margin:0px; border-radius:4px;}"
    "QScrollBar::handle:vertical{background:#b0b0b0; border-radius:4px;}";

bool isPskCode(int code)
{
    return code == AuthWpaPsk || code == AuthWpa2Psk;
}

bool isEapCode(int code)
{
    return code == AuthIeee8021x || code == AuthWpaEap || code == AuthWpa2Eap;
}

// The order of the tests matters: codes up to AuthSharedWep get no key management, and
// AuthIeee8021x has to be picked out before the last line, which would turn it into WPA-EAP.
const char* keyManagement(int code)
{
    if (code <= AuthSharedWep)
        return "NONE";
    if (code == AuthIeee8021x)
        return "IEEE8021X";
    return isPskCode(code) ? "WPA-PSK" : "WPA-EAP";
}
} // namespace

WirlessDialog::WirlessDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui_WirlessDialog), focusButton(nullptr), passwordDialog(nullptr),
      messageBox(nullptr), focusWidgets(new QList<QObject*>), focusIndex(0), monitorNotifier(nullptr),
      monitorConnection(nullptr), controlConnection(nullptr), socketDir(kSocketDir), connected(false),
      refreshTimer(nullptr), statusTimer(nullptr), answering(true), probeNotifier(nullptr),
      statusIntervalMs(kStatusIntervalMs)
{
    ui->setupUi(this);
    ui->lblNoAnswer->hide();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    PageStyle::apply(this);
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(child))
            child->setFocusPolicy(Qt::NoFocus);
    }
    focusButton = ui->btnConnect;

    connect(ui->btnConnect, &QPushButton::clicked, this, &WirlessDialog::connectNetwork);
    connect(ui->btnRefresh, &QPushButton::clicked, this, &WirlessDialog::refreshNework);
    connect(ui->btnExit, &QPushButton::clicked, this, &QWidget::hide);
    statusTimer = new QTimer(this);
    statusTimer->setInterval(kStatusIntervalMs);
    connect(statusTimer, &QTimer::timeout, this, &WirlessDialog::updateStatus, Qt::UniqueConnection);

    // The daemon is started before its socket is looked for. There is no connection to close yet,
    // but closeConnection also starts the status timer, so polling runs even when openConnection
    // finds no socket.
    resetInterface();
    closeConnection();
    openConnection();

    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(kRefreshIntervalMs);
    connect(refreshTimer, &QTimer::timeout, this, &WirlessDialog::refreshNework);
    // The first fill comes before setUpTable because fillTable sets the two columns, and a width
    // can only be given to a column that exists. setUpTable also connects to refreshTimer, which
    // must have been created by then.
    refreshNework();
    setUpTable();
}

// Each notifier is deleted before the connection whose descriptor it watches is closed. DETACH is
// sent only to a daemon that answers; otherwise it would hold up the exit for the full reply
// timeout.
WirlessDialog::~WirlessDialog()
{
    refreshTimer->stop();
    statusTimer->stop();
    delete probeNotifier;
    probeNotifier = nullptr;
    if (controlConnection)
        wpa_ctrl_close(controlConnection);
    if (monitorConnection) {
        delete monitorNotifier;
        if (answering)
            wpa_ctrl_detach(monitorConnection);
        wpa_ctrl_close(monitorConnection);
    }
    delete focusWidgets;
    delete ui;
}

// makePrivateFile comes first so that access is settled before anything is written. ReadWrite does
// not truncate, so networks saved earlier survive; only an empty file gets the header.
bool WirlessDialog::prepareConfigFile(const QString& path)
{
    if (!CCommon::makePrivateFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    if (file.size() == 0)
        file.write(kConfigHeader);
    return true;
}

void WirlessDialog::resetInterface()
{
    for (const char* command : kResetCommands)
        CCommon::sysCmd(QLatin1String(command));
    // The configuration file has to be in place before the start command, which names it with -c.
    prepareConfigFile(QLatin1String(kConfigFile));
    CCommon::sysCmd(QLatin1String(kStartCommand));
}

void WirlessDialog::setUpTable()
{
    QTableWidget* table = ui->tableWireless;
    table->setStyleSheet(QLatin1String(kTableStyle));
    table->setItemDelegate(new RowDelegate(this));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setColumnWidth(0, kNameColumnWidth);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(kTableRowHeight);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Clicking a row stops the timed rescans, so the list is not cleared and refilled under the
    // selection. Refresh starts them again.
    connect(table, &QTableWidget::clicked, refreshTimer, &QTimer::stop);
    connect(table, &QTableWidget::doubleClicked, this, &WirlessDialog::connectNetwork);
    connect(ui->btnRefresh, &QPushButton::clicked, refreshTimer,
            static_cast<void (QTimer::*)()>(&QTimer::start));
    connect(ui->btnExit, &QPushButton::clicked, refreshTimer, &QTimer::stop);
}

// ---- connections --------------------------------------------------------

bool WirlessDialog::findSocket()
{
    // Takes the first fitting entry in directory order and leaves its name in socketName, which
    // stays empty when the directory is missing or holds no socket.
    socketName.clear();
    DIR* dir = opendir(socketDir.constData());
    if (!dir)
        return false;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Some file systems do not report an entry's type, so DT_UNKNOWN is accepted too; whether
        // it really is a usable socket shows when openConnection connects to it.
        if (entry->d_type == DT_SOCK || entry->d_type == DT_UNKNOWN) {
            socketName = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return !socketName.isEmpty();
}

// Opens the request connection first, then a second one that subscribes to events with ATTACH.
// Three outcomes are possible: both connections, only the request connection when ATTACH timed
// out, or neither. With the socket of wlan0 the path would be /var/run/wpa_supplicant/wlan0.
void WirlessDialog::openConnection()
{
    if (!findSocket())
        return;
    const QByteArray path = socketDir + '/' + socketName;
    controlConnection = wpa_ctrl_open(path.constData());
    if (!controlConnection)
        return;
    monitorConnection = wpa_ctrl_open(path.constData());
    const int attached = monitorConnection ? wpa_ctrl_attach(monitorConnection) : -1;
    if (attached == 0) {
        monitorNotifier =
            new QSocketNotifier(wpa_ctrl_get_fd(monitorConnection), QSocketNotifier::Read, this);
        connect(monitorNotifier, &QSocketNotifier::activated, this, &WirlessDialog::receiveMsgs);
        return;
    }
    wpa_ctrl_close(monitorConnection);
    monitorConnection = nullptr;
    if (attached == -2) {
        // A socket without an answer: probe it on the request connection
        // and open the event connection once it answers.
        stopAnswering();
        return;
    }
    // Any other failure gives up both connections, so a null controlConnection means there is no
    // connection and ctrlRequest returns -3.
    wpa_ctrl_close(controlConnection);
    controlConnection = nullptr;
}

// Leaves both handles null, which openConnection expects. The notifiers go before their
// descriptors are closed, and DETACH is skipped for a silent daemon because it would block until
// the timeout. The status timer is restarted at the end whether or not a connection is opened
// afterwards. `answering` is left as it was, so a caller that wants it true must call
// startAnswering itself.
void WirlessDialog::closeConnection()
{
    statusTimer->stop();
    delete probeNotifier;
    probeNotifier = nullptr;
    if (controlConnection) {
        wpa_ctrl_close(controlConnection);
        controlConnection = nullptr;
    }
    if (monitorConnection) {
        delete monitorNotifier;
        monitorNotifier = nullptr;
        if (answering)
            wpa_ctrl_detach(monitorConnection);
        wpa_ctrl_close(monitorConnection);
        monitorConnection = nullptr;
    }
    statusTimer->start();
}

int WirlessDialog::ctrlRequest(const char* cmd, char* buf, size_t* buflen)
{
    if (!controlConnection)
        return -3;
    if (!answering)
        return -2;
    const int rc = wpa_ctrl_request(controlConnection, cmd, std::strlen(cmd), buf, buflen, nullptr);
    // From here on further requests return -2 at once, so a sequence of commands costs one timeout
    // at most instead of one for each command.
    if (rc == -2)
        stopAnswering();
    return rc;
}

// The reply as bytes, cut at space bytes; empty when the request failed.
QByteArray WirlessDialog::request(const QByteArray& cmd, size_t space)
{
    QByteArray reply(static_cast<int>(space), '\0');
    // Goes in as the capacity and comes back as the number of bytes received, to which the reply
    // is then cut.
    size_t len = space;
    if (ctrlRequest(cmd.constData(), reply.data(), &len) != 0)
        return QByteArray();
    reply.truncate(static_cast<int>(len));
    return reply;
}

bool WirlessDialog::requestOk(const QByteArray& cmd)
{
    return request(cmd, kShortReplySize).startsWith("OK");
}

// ---- a daemon that does not answer --------------------------------------

void WirlessDialog::stopAnswering()
{
    // Needs an open controlConnection, since the new notifier watches its descriptor. Whatever
    // arrives there next, a late reply or the answer to a probe, wakes probeAnswered. Deleting the
    // old notifier first keeps repeated calls from leaving two on one descriptor.
    answering = false;
    ui->lblNoAnswer->show();
    delete probeNotifier;
    probeNotifier = new QSocketNotifier(wpa_ctrl_get_fd(controlConnection), QSocketNotifier::Read, this);
    connect(probeNotifier, &QSocketNotifier::activated, this, &WirlessDialog::probeAnswered);
}

// Besides clearing the state and the notice, this puts the poll back to 5 s, undoing the doubling
// done by sendProbe.
void WirlessDialog::startAnswering()
{
    answering = true;
    ui->lblNoAnswer->hide();
    delete probeNotifier;
    probeNotifier = nullptr;
    statusIntervalMs = kStatusIntervalMs;
    statusTimer->setInterval(statusIntervalMs);
}

// A late reply or the probe's answer: the daemon answers again.
void WirlessDialog::probeAnswered()
{
    // Empties the request connection, because what waits there belongs to requests already given
    // up. wpa_ctrl_recv overwrites len with the size received, so the full capacity is restored
    // before the next round.
    char drop[kScanBufferSize];
    size_t len = sizeof(drop);
    while (controlConnection && wpa_ctrl_pending(controlConnection) > 0 &&
           wpa_ctrl_recv(controlConnection, drop, &len) == 0)
        len = sizeof(drop);
    startAnswering();
    // The event connection is missing when ATTACH itself went unanswered. Both connections are
    // then opened anew, which tries ATTACH again.
    if (!monitorConnection) {
        closeConnection();
        openConnection();
    }
    updateStatus();
}

void WirlessDialog::sendProbe()
{
    static const char kProbe[] = "PING";
    // A full queue (-2) is one more unanswered probe.
    if (wpa_ctrl_send(controlConnection, kProbe, std::strlen(kProbe)) == -1) {
        // The socket is gone (the daemon ended): open anew when it is back.
        startAnswering();
        closeConnection();
        openConnection();
        return;
    }
    statusIntervalMs = qMin(statusIntervalMs * 2, kMaxStatusIntervalMs);
    statusTimer->setInterval(statusIntervalMs);
}

// ---- status, scan, events -----------------------------------------------

void WirlessDialog::updateStatus()
{
    // A silent daemon is only probed, and listeners get an empty name and address instead of the
    // last known ones.
    if (controlConnection && !answering) {
        sendProbe();
        emit connectStatus(QString(), QString());
        return;
    }
    QByteArray reply(static_cast<int>(kStatusBufferSize), '\0');
    size_t len = kStatusBufferSize - 1;
    if (ctrlRequest("STATUS", reply.data(), &len) == 0)
        reply.truncate(static_cast<int>(len));
    else
        reply.clear();
    const Status status = parseStatus(reply);
    // `answering` is tested again because the STATUS request above may just have timed out. In
    // that case the request connection must stay open, as the probe and its notifier depend on it.
    if (status.parts == 1 && answering) {
        closeConnection();
        openConnection();
    }
    emit connectStatus(status.ssid, status.ipAddress);
}

void WirlessDialog::updateResults()
{
    request("SCAN", kScanBufferSize);
    scanResults.clear();
    for (int index = 0; index < kMaxBssIndex; ++index) {
        const QByteArray reply = request("BSS " + QByteArray::number(index), kBssBufferSize);
        if (reply.isEmpty() || reply.startsWith("FAIL"))
            return;
        const ScanRow row = parseBss(reply);
        scanResults.append(row);
        if (!row.hasBssid)
            return;
    }
}

void WirlessDialog::refreshNework()
{
    // Without answers the rows shown last stay.
    if (!answering)
        return;
    ui->tableWireless->clearContents();
    updateResults();
    fillTable();
}

void WirlessDialog::fillTable()
{
    QTableWidget* table = ui->tableWireless;
    table->setRowCount(scanResults.size());
    table->setColumnCount(2);
    for (int row = 0; row < scanResults.size(); ++row) {
        const ScanRow& scanned = scanResults.at(row);
        const QString signal = scanned.signal < 0 ? QString() : QString::number(scanned.signal);
        table->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(scanned.ssid)));
        table->setItem(row, 1, new QTableWidgetItem(signal + QLatin1Char('%')));
    }
}

void WirlessDialog::receiveMsgs()
{
    while (monitorConnection && wpa_ctrl_pending(monitorConnection) > 0) {
        char message[kEventBufferSize];
        // One byte is held back for the terminator, since wpa_ctrl_recv does not add one.
        size_t len = kEventBufferSize - 1;
        if (wpa_ctrl_recv(monitorConnection, message, &len) != 0)
            continue;
        message[len] = '\0';
        processMsgs(message);
    }
}

// Only the connect and disconnect events change `connected`. The status update is queued with a
// zero timer rather than called directly: it may close the connections, which would delete the
// notifier and free the handle while receiveMsgs is still looping over them.
void WirlessDialog::processMsgs(char* msg)
{
    const QByteArray text = eventText(QByteArray(msg));
    if (str_match(text.constData(), "CTRL-EVENT-SCAN-RESULTS "))
        return;
    if (str_match(text.constData(), "CTRL-EVENT-DISCONNECTED ")) {
        connected = false;
    } else if (str_match(text.constData(), "CTRL-EVENT-CONNECTED ")) {
        connected = true;
    } else {
        return;
    }
    // The page learns the change now rather than at the next poll.
    QTimer::singleShot(0, this, &WirlessDialog::updateStatus);
}

void WirlessDialog::paramResults(int index)
{
    networkParams = securityParams(scanResults.value(index).flags);
}

// ---- joining ------------------------------------------------------------

int WirlessDialog::runBox(QMessageBox& box)
{
    // messageBox points at the box only while exec runs, so that code outside can reach it. It is
    // cleared before returning because the box lives on the caller's stack.
    PageStyle::apply(&box);
    messageBox = &box;
    const int result = box.exec();
    messageBox = nullptr;
    return result;
}

void WirlessDialog::warn(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    runBox(box);
}

// A failed step: its own text, or that wpa_supplicant did not answer.
void WirlessDialog::warnFailed(const QString& text)
{
    // `answering` is read after the failed request, so a timeout in that very request already
    // selects the second text.
    warn(tr("wpa_gui"), answering ? text : tr("wpa_supplicant does not answer."));
}

void WirlessDialog::connectNetwork()
{
    const int row = ui->tableWireless->currentRow();
    if (row < 0 || row >= ui->tableWireless->rowCount() || row >= scanResults.size()) {
        QMessageBox box(QMessageBox::NoIcon, QString(), tr("Please Select a network"), QMessageBox::Ok);
        box.setWindowFlags(box.windowFlags() | Qt::FramelessWindowHint);
        runBox(box);
        return;
    }
    // The network chosen now is the one joined, whatever a rescan does
    // meanwhile; the rescans rest while the pass phrase is asked for.
    const ScanRow chosen = scanResults.at(row);
    const bool rescanning = refreshTimer->isActive();
    refreshTimer->stop();
    const QString bssid = chosen.bssid;
    passwordDialog = new PasswordDialog(nullptr, bssid);
    focusIndex = 0;
    passwordDialog->setFocus();
    *focusWidgets << passwordDialog->findChild<QObject*>(QStringLiteral("edtPassword"))
                  << passwordDialog->findChild<QObject*>(QStringLiteral("CB_paw"))
                  << passwordDialog->findChild<QObject*>(QStringLiteral("btnConfirm"))
                  << passwordDialog->findChild<QObject*>(QStringLiteral("btnClear"));
    passwordDialog->getPassword(chosen.ssid);
    if (passwordDialog->exec() == QDialog::Accepted) {
        passwordDialog->setMacAddress(bssid);
        passPhrase = passwordDialog->getPassword();
        passwordDialog->close();
        networkParams = securityParams(chosen.flags);
        if (joinRow(chosen)) {
            saveConfig();
            accept();
        } else {
            reject();
        }
    } else if (rescanning && isVisible()) {
        refreshTimer->start();
    }
    focusWidgets->clear();
    delete passwordDialog;
    passwordDialog = nullptr;
}

// Joins with networkParams and passPhrase as they stand. paramResults for the same index has to
// run first, or the security codes of another network are used.
bool WirlessDialog::selectNetwork(int index)
{
    if (index < 0 || index >= scanResults.size())
        return false;
    return joinRow(scanResults.at(index));
}

bool WirlessDialog::joinRow(const ScanRow& row)
{
    const int code = networkParams.value(0, AuthOpen);
    if (isPskCode(code) && !isValidKey(passPhrase)) {
        warn(tr("WPA Pre-Shared Key Error"),
             tr("WPA-PSK requires a passphrase of 8 to 63 characters or 64 hex digit PSK"));
        return false;
    }
    const QByteArray& ssid = row.ssid;
    if (!isValidSsid(ssid)) {
        warn(tr("wpa_gui"), tr("The network has no name that can be joined."));
        return false;
    }
    set_def_priority(kPreferredPriority);
    int id = findNetwork(ssid);
    if (id < 0 && (id = addNetwork()) < 0)
        return false;
    if (!sendFields(id, code, ssid))
        return false;
    if (!requestOk("ENABLE_NETWORK " + QByteArray::number(id)) ||
        !requestOk("SELECT_NETWORK " + QByteArray::number(id)) || !requestOk("ENABLE_NETWORK all")) {
        warnFailed(tr("Failed to enable network in wpa_supplicant\nconfiguration."));
        return false;
    }
    return true;
}

// The reply is the new id as text: "3\n" becomes 3, while "FAIL\n" or an empty reply does not
// parse and gives -1 after a warning.
int WirlessDialog::addNetwork()
{
    const QByteArray reply = request("ADD_NETWORK", kShortReplySize - 1);
    bool ok = false;
    const int id = reply.trimmed().toInt(&ok);
    if (!ok || id < 0) {
        warnFailed(tr("Failed to add network to wpa_supplicant\nconfiguration."));
        return -1;
    }
    return id;
}

bool WirlessDialog::sendFields(int id, int code, const QByteArray& ssid)
{
    // Relies on the numeric order of the codes: those from AuthWpaPsk on get the WPA fields.
    const bool wpa = code >= AuthWpaPsk;
    const QByteArray priority = QByteArray::number(kPreferredPriority);
    const QByteArray psk = pskValue(passPhrase);
    // wpa_supplicant takes a password only quoted or in hex.
    const QByteArray password = ssidValue(passPhrase.toUtf8());
    // Each row holds a field, its finished value and whether it applies to this code.
    // AuthSharedWep, for example, gives auth_alg SHARED and key_mgmt NONE, with neither psk nor
    // password. Values that need quotes already have them, so paramNetwork is called with quote
    // false.
    const struct
    {
        const char* field;
        QByteArray value;
        bool send;
    } fields[] = {
        {"ssid", ssidValue(ssid), true},
        {"priority", priority, true},
        {"auth_alg", code == AuthSharedWep ? "SHARED" : "OPEN", true},
        {"proto", (code == AuthWpaPsk || code == AuthWpaEap) ? "WPA" : "WPA2", wpa},
        {"key_mgmt", keyManagement(code), true},
        {"pairwise", "CCMP TKIP", wpa},
        {"group", "TKIP CCMP", wpa},
        {"psk", psk, isPskCode(code)},
        {"password", password, isEapCode(code)},
        {"wep_tx_keyidx", "0", true},
    };
    for (const auto& field : fields) {
        if (field.send && paramNetwork(id, field.field, field.value.constData(), false) != 0) {
            warnFailed(tr("Failed to set the network's parameters in wpa_supplicant."));
            return false;
        }
    }
    return true;
}

// With id 0, field "priority" and value "1000" the command reads SET_NETWORK 0 priority 1000.
// `quote` puts double quotes around the value and must stay false for values already quoted.
int WirlessDialog::paramNetwork(int id, const char* field, const char* value, bool quote)
{
    const char* mark = quote ? "\"" : "";
    QByteArray cmd = "SET_NETWORK " + QByteArray::number(id) + ' ' + field + ' ' + mark + value + mark;
    cmd.truncate(static_cast<int>(kCommandLimit));
    return requestOk(cmd) ? 0 : -1;
}

// Compares raw SSID bytes, not the text shown in the table, so the caller has to unescape first.
// It costs one request for the list and one for each network until the first match.
int WirlessDialog::findNetwork(const QByteArray& ssid)
{
    const QList<int> ids = networkIds(request("LIST_NETWORKS", kListBufferSize));
    for (int id : ids) {
        const QByteArray value = request("GET_NETWORK " + QByteArray::number(id) + " ssid", kScanBufferSize);
        if (!value.startsWith("FAIL") && configSsid(value) == ssid)
            return id;
    }
    return -1;
}

// The network joined last drops from the top priority to its place in the
// list plus one, so that at most one network holds it.
void WirlessDialog::set_def_priority(int priority)
{
    // Only the first network found with this priority is changed. A holder in third place, index
    // 2, drops to priority 3. The change is saved at once; when no network holds the priority,
    // nothing is written.
    const QList<int> ids = networkIds(request("LIST_NETWORKS", kListBufferSize));
    for (int i = 0; i < ids.size(); ++i) {
        const QByteArray value =
            request("GET_NETWORK " + QByteArray::number(ids.at(i)) + " priority", kShortReplySize);
        if (value.trimmed().toInt() != priority)
            continue;
        paramNetwork(ids.at(i), "priority", QByteArray::number(i + 1).constData(), false);
        saveConfiguration();
        return;
    }
}

// The file holds pass phrases: it stays owner-only after wpa_supplicant has
// rewritten it.
bool WirlessDialog::saveConfiguration()
{
    const QByteArray reply = request("SAVE_CONFIG", kShortReplySize - 1);
    CCommon::makePrivateFile(QLatin1String(kConfigFile));
    return reply.startsWith("OK");
}

void WirlessDialog::saveConfig()
{
    if (saveConfiguration())
        return;
    QMessageBox box(QMessageBox::Warning, tr("Failed to save configuration"),
                    answering
                        ? tr("The configuration could not be saved.\n\nThe update_config=1 configuration "
                             "option\nmust be used for configuration saving to\nbe permitted.\n")
                        : tr("wpa_supplicant does not answer."),
                    QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    runBox(box);
}

// ---- shown, hidden, language --------------------------------------------

void WirlessDialog::showEvent(QShowEvent* event)
{
    // The first timed rescan comes one interval, 3 s, after showing. Until then the rows from the
    // last fill are visible.
    refreshTimer->start();
    QDialog::showEvent(event);
}

void WirlessDialog::hideEvent(QHideEvent* event)
{
    refreshTimer->stop();
    QDialog::hideEvent(event);
}

void WirlessDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}

void WirlessDialog::focusConnectButton(bool connect)
{
    QPushButton* on = connect ? ui->btnConnect : ui->btnRefresh;
    QPushButton* off = connect ? ui->btnRefresh : ui->btnConnect;
    off->setStyleSheet(btnsly);
    on->setStyleSheet(btnsly_hover);
    focusButton = on;
}

void WirlessDialog::stepList(int key)
{
    emit ui->tableWireless->clicked(ui->tableWireless->currentIndex());
    sendRemoteKey(ui->tableWireless, key);
}

void WirlessDialog::exitDialog()
{
    ui->btnExit->click();
}
