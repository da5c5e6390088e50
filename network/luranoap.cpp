#include "network/luranoap.h"
#include "ui_luranoap.h"

#include "common/globals.h"
#include "common/pagestyle.h"
#include "common/remotefocus.h"
#include "common/widgetkeyboard.h"
#include "network/addresstext.h"
#include "network/wirelesssettings.h"
#include "network/wpaparse.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
const int kKeyboardMenu = 8;
const char* const kGatewayPattern =
    "((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)";
const char* const kGatewayMask = "000.000.000.000;";
} // namespace

LuranoAp::LuranoAp(QWidget* parent, QString bssid) : QDialog(parent), ui(new Ui_LuranoAp), keyboard(nullptr)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    PageStyle::apply(this);
    ui->widget->setStyleSheet(QStringLiteral("QWidget{ background: transparent;}"));
    ui->edt_gat->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(kGatewayPattern)), ui->edt_gat));
    // The mask keeps the dots in place with up to three digits between them; the validator limits
    // each number to 255.
    ui->edt_gat->setInputMask(QLatin1String(kGatewayMask));

    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->btnClear, &QPushButton::clicked, this, &LuranoAp::clearPassword);
    connect(ui->btnConfirm, &QPushButton::clicked, this, &LuranoAp::confirmPassword);
    keyboard = new WidgetKeyboard(this);
    for (NewEdit* edit : {ui->edt_pas, ui->edt_ssid}) {
        connect(edit, &NewEdit::clicked, this, &LuranoAp::showKeyborad);
        // Keeps the keyboard's text in step with the field, also when a setter or clearPassword()
        // changes it.
        connect(edit, &QLineEdit::textChanged, keyboard, &WidgetKeyboard::setKeyText);
    }
    connect(ui->CB_paw, &QCheckBox::stateChanged, this, &LuranoAp::Showpaw);
    keyboard->displayMode(QLineEdit::Password);

    // Offers the stored pass phrase when bssid is the saved address. A later setPwd() replaces it.
    if (WirelessSettings::macAddress() == bssid)
        ui->edt_pas->setText(WirelessSettings::password());

    // The grid only points at the keyboard's buttons, so its entries are valid no longer than the
    // keyboard itself.
    fillKeyGrid(keyboard->keys(), keyButtons);
}

LuranoAp::~LuranoAp()
{
    // Keeps the global from pointing at a deleted dialog, but leaves it alone when it names
    // another one.
    if (rt2870_ap == this)
        rt2870_ap = nullptr;
    delete keyboard;
    delete ui;
}

void LuranoAp::setSsid(QString ssid)
{
    ui->edt_ssid->setText(ssid);
}

void LuranoAp::setGat(QString gateway)
{
    ui->edt_gat->setText(gateway);
}

void LuranoAp::setPwd(QString password)
{
    ui->edt_pas->setText(password);
}

QString LuranoAp::getSsid() const
{
    return ui->edt_ssid->text().trimmed();
}

QString LuranoAp::getGatewat() const
{
    return ui->edt_gat->text().trimmed();
}

QString LuranoAp::getPassword() const
{
    return ui->edt_pas->text();
}

int LuranoAp::getPwdLen() const
{
    // Bytes and characters differ outside ASCII: "ü" counts as 2.
    return ui->edt_pas->text().toUtf8().size();
}

void LuranoAp::clearPassword()
{
    ui->edt_pas->clear();
}

// Name and pass phrase go into one comma-separated parameter line of the
// driver: a comma or a control character in them is refused here. The
// access point's keys are the network page's to store; the Wi-Fi client's
// pass phrase in the Wi-Fi settings file stays as it is. A pass phrase of
// the wrong length is reported by the network page.
void LuranoAp::confirmPassword()
{
    if (!fieldsAccepted())
        return;
    // The order matters: closing a visible dialog rejects it. accept() hides it first, so the
    // result stays Accepted.
    accept();
    close();
}

bool LuranoAp::fieldsAccepted()
{
    const QString ssid = getSsid();
    if (!wpaparse::isValidApField(ssid) || !wpaparse::isValidApField(getPassword()) ||
        !wpaparse::isValidSsid(ssid.toUtf8())) {
        warn(tr("The network name must be 1 to 32 bytes long, and neither the name nor the pass "
                "phrase may hold a comma or a control character."));
        return false;
    }
    // The mask lets an incomplete address through ("192.168.3.").
    if (!AddressText::isValid(getGatewat())) {
        warn(tr("The gateway must be a whole address, such as 192.168.3.1."));
        return false;
    }
    return true;
}

void LuranoAp::warn(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, tr("Access Point"), text, QMessageBox::Ok, this);
    PageStyle::apply(&box);
    warningBox = &box;
    box.exec();
    warningBox = nullptr;
}

void LuranoAp::showKeyborad()
{
    auto* edit = qobject_cast<NewEdit*>(sender());
    if (!edit)
        return;
    const int savedMenu = current_menu;
    RemoteFocus::setMenu(kKeyboardMenu);
    pwd = nullptr;
    rt2870_ap = this;
    keyboard->displayMode(edit->objectName() == QLatin1String("edt_ssid") ? QLineEdit::Normal
                                                                          : QLineEdit::Password);
    keyboard->setKeyText(edit->text());
    keyboard->exec();
    RemoteFocus::setMenu(savedMenu);
    pwd = nullptr;
    rt2870_ap = nullptr;
}

void LuranoAp::Showpaw(int flag)
{
    if (flag == Qt::Checked) {
        ui->edt_pas->setEchoMode(QLineEdit::Normal);
        keyboard->displayMode(QLineEdit::Normal);
    } else {
        keyboard->displayMode(QLineEdit::Password);
        ui->edt_pas->setEchoMode(QLineEdit::Password);
    }
}

void LuranoAp::focusForm()
{
    ui->widget->setFocus(Qt::OtherFocusReason);
}

void LuranoAp::exitDialog()
{
    ui->btnExit->click();
}

bool LuranoAp::isGatewayEdit(const QObject* entry) const
{
    return entry == ui->edt_gat;
}
