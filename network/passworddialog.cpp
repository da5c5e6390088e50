#include "network/passworddialog.h"
#include "ui_passworddialog.h"

#include "common/globals.h"
#include "common/pagestyle.h"
#include "common/remotefocus.h"
#include "common/widgetkeyboard.h"
#include "network/wirelesssettings.h"
#include "network/wirlessdialog.h"
#include "network/wpaparse.h"

#include <QFile>

namespace {
// The keyboard of a dialog has the remote focus.
const int kKeyboardMenu = 8;
} // namespace

PasswordDialog::PasswordDialog(QWidget* parent, QString bssid)
    : QDialog(parent), ui(new Ui_PasswordDialog), keyboard(nullptr)
{
    ui->setupUi(this);
    ui->lblpassowrd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    PageStyle::apply(this);

    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->btnClear, &QPushButton::clicked, this, &PasswordDialog::clearPassword);
    connect(ui->btnConfirm, &QPushButton::clicked, this, &PasswordDialog::confirmPassword);
    keyboard = new WidgetKeyboard(this);
    connect(ui->edtPassword, &NewEdit::clicked, this, &PasswordDialog::showKeyborad);
    connect(ui->edtPassword, &QLineEdit::textChanged, keyboard, &WidgetKeyboard::setKeyText);
    connect(ui->CB_paw, &QCheckBox::stateChanged, this, &PasswordDialog::Showpaw);
    keyboard->displayMode(QLineEdit::Password);

    // Runs after textChanged is connected, so a pre-filled pass phrase reaches the keyboard too.
    if (WirelessSettings::macAddress() == bssid)
        ui->edtPassword->setText(WirelessSettings::password());

    fillKeyGrid(keyboard->keys(), keyButtons);
}

PasswordDialog::~PasswordDialog()
{
    // Another dialog may have set pwd since, so it is cleared only when it still points here.
    if (pwd == this)
        pwd = nullptr;
    delete keyboard;
    delete ui;
}

QString PasswordDialog::getPassword() const
{
    return ui->edtPassword->text();
}

void PasswordDialog::getPassword(const QString& ssid)
{
    getPassword(ssid.toUtf8());
}

void PasswordDialog::getPassword(const QByteArray& ssid)
{
    QFile file(QString::fromLatin1(WirlessDialog::kConfigFile));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString stored = wpaparse::storedPassPhrase(file.readAll(), ssid);
    if (!stored.isNull())
        ui->edtPassword->setText(stored);
}

void PasswordDialog::setMacAddress(const QString& mac)
{
    WirelessSettings::setMacAddress(mac);
}

void PasswordDialog::clearPassword()
{
    ui->edtPassword->clear();
}

// A pass phrase that no network would take is not stored; the chooser
// reports it when it checks the key.
void PasswordDialog::confirmPassword()
{
    const QString key = getPassword();
    if (wpaparse::isValidKey(key))
        WirelessSettings::setPassword(key);
    // accept() hides the dialog with its result set; close() then finds it hidden and does not
    // turn the result into a rejection.
    accept();
    close();
}

void PasswordDialog::showKeyborad()
{
    const int savedMenu = current_menu;
    RemoteFocus::setMenu(kKeyboardMenu);
    pwd = this;
    keyboard->setKeyText(ui->edtPassword->text());
    keyboard->exec();
    RemoteFocus::setMenu(savedMenu);
    pwd = nullptr;
}

void PasswordDialog::Showpaw(int flag)
{
    // Field and keyboard switch together; any state other than Checked hides the text in both.
    if (flag == Qt::Checked) {
        ui->edtPassword->setEchoMode(QLineEdit::Normal);
        keyboard->displayMode(QLineEdit::Normal);
    } else {
        keyboard->displayMode(QLineEdit::Password);
        ui->edtPassword->setEchoMode(QLineEdit::Password);
    }
}

void PasswordDialog::exitDialog()
{
    ui->btnExit->click();
}
