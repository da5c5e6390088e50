#pragma once

#include <QDialog>
#include <QList>

class NewEdit;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// Asks for the user name and password of a network share: a small
// frameless modal dialog with two fields and OK / Cancel. A tapped field
// opens the shared on-screen keyboard (in password mode for the password);
// the remote walks focusWidgets. The user name comes back trimmed; the
// password exactly as typed (a blank at either end is part of it).
class CUsernamePasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CUsernamePasswordDialog(QWidget* parent = nullptr);
    ~CUsernamePasswordDialog() override;

    QString getUserName() const;
    QString getPassword() const;

    // Remote focus: user name, password, OK, Cancel.
    QList<QObject*> focusWidgets;
    int focusIndex = 0;

public slots:
    void slotShowKeyboard();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Form
    {
        QVBoxLayout* verticalLayout = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QLabel* label = nullptr;
        NewEdit* lineEditUserName = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        QLabel* label_2 = nullptr;
        NewEdit* lineEditPWD = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    };

    void buildForm();
    void retranslate();
    void placeOnScreen();

    Form* ui = nullptr;
};
