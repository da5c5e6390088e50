#pragma once

#include "network/keygrid.h"

#include <QDialog>
#include <QString>

class QToolButton;
class Ui_PasswordDialog;
class WidgetKeyboard;

// Asks for the pass phrase of the Wi-Fi network being joined, pre-filled
// with what was used for it before; typed on the dialog's own on-screen
// keyboard by touch or remote. "Okey" stores a valid pass phrase as
// `password` in the Wi-Fi settings file and accepts; "X" rejects.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    // bssid: the network's BSSID; the stored pass phrase is pre-filled when
    // the stored `macaddr` equals it.
    PasswordDialog(QWidget* parent, QString bssid);
    ~PasswordDialog() override;

    // The pass phrase as typed (never trimmed).
    QString getPassword() const;
    // Pre-fills the pass phrase stored for the network named ssid in
    // wpa_supplicant's configuration file, if there is one.
    void getPassword(const QString& ssid);
    // The same for the name's bytes (a name need not be UTF-8).
    void getPassword(const QByteArray& ssid);
    // Stores `macaddr`.
    void setMacAddress(const QString& mac);

    Ui_PasswordDialog* ui;
    WidgetKeyboard* keyboard;
    // The keyboard's keys for the remote control (also known as keyGrid).
    QToolButton* keyButtons[kKeyRows][kKeyColumns];
    QToolButton* (&keyGrid)[kKeyRows][kKeyColumns] = keyButtons;
    int keyRow = 0;
    int keyColumn = 0;

    // For the remote: Exit is clicked.
    void exitDialog();

private slots:
    void clearPassword();
    void confirmPassword();
    void showKeyborad();
    void Showpaw(int flag);
};
