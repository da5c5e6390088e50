#pragma once

#include "network/keygrid.h"

#include <QDialog>
#include <QString>

class QMessageBox;
class QToolButton;
class Ui_LuranoAp;
class WidgetKeyboard;

// Edits the name, gateway and pass phrase of the box's own access point.
// "Okey" refuses a name or pass phrase that the driver's parameter line
// cannot carry and a gateway that is not a whole address, and accepts
// otherwise; the network page reads the three
// values and stores them in its own settings. The dialog writes no file: the
// Wi-Fi client's pass phrase in the Wi-Fi settings file is not the access
// point's.
class LuranoAp : public QDialog
{
    Q_OBJECT
public:
    LuranoAp(QWidget* parent, QString bssid);
    ~LuranoAp() override;

    void setSsid(QString ssid);
    void setGat(QString gateway);
    void setPwd(QString password);
    // Name and gateway trimmed; the pass phrase as typed.
    QString getSsid() const;
    QString getGatewat() const;
    QString getPassword() const;
    // Length of the pass phrase in UTF-8 bytes.
    int getPwdLen() const;

    Ui_LuranoAp* ui;
    WidgetKeyboard* keyboard;
    // The keyboard's keys for the remote control (also known as keyGrid).
    QToolButton* keyButtons[kKeyRows][kKeyColumns];
    QToolButton* (&keyGrid)[kKeyRows][kKeyColumns] = keyButtons;
    int keyRow = 0;
    int keyColumn = 0;
    // The warning box about the name or pass phrase while it runs, else
    // null; the remote's OK closes it.
    QMessageBox* warningBox = nullptr;

    // For the remote: the form takes the keyboard focus; Exit is clicked;
    // whether an entry is the gateway's address edit.
    void focusForm();
    void exitDialog();
    bool isGatewayEdit(const QObject* entry) const;

private slots:
    void clearPassword();
    void confirmPassword();
    void showKeyborad();
    void Showpaw(int flag);

private:
    bool fieldsAccepted();
    void warn(const QString& text);
};
