#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPointer>

class NewEdit;
class QSignalMapper;
class QToolButton;
class Ui_WidgetKeyboard;

// On-screen keyboard: 73 keys in a PC layout. Each key holds its Qt key code
// in hexadecimal as its accessible name; a touch on a key sends a key press
// to targetWidget (or to the focus widget of the keyboard's parent), so the
// ordinary line-edit handling does the typing. Shift, Ctrl and Alt apply to
// the next key only; Caps stays until it is toggled again. Only the "X"
// button closes the keyboard.
class WidgetKeyboard : public QDialog
{
    Q_OBJECT
public:
    // parent receives the keys when no target is set; it does not become
    // the dialog's parent.
    explicit WidgetKeyboard(QWidget* parent = nullptr);
    ~WidgetKeyboard() override;

    // The program's one keyboard, shared by every page (the main window
    // makes it); null before.
    static WidgetKeyboard* shared;
    // The shared keyboard edits edit's text, modal, with the remote's focus
    // on it; bindTarget sends the keys to edit rather than to the focus
    // widget. Does nothing without a shared keyboard.
    static void editText(NewEdit* edit, QLineEdit::EchoMode mode, bool bindTarget);

    // Every key in the order the form creates them.
    const QList<QToolButton*>& keys() const { return allButtons; }

    QWidget* targetWidget;

public slots:
    void setKeyText(QString text);
    void displayMode(QLineEdit::EchoMode mode);

private slots:
    void btn_clicked(int btn);
    void on_btnCaps_toggled(bool checked);
    void on_btnShiftLeft_toggled(bool checked);
    void on_btnShiftRight_toggled(bool checked);
    void on_btnCtrlLeft_toggled(bool checked);
    void on_btnAltLeft_toggled(bool checked);
    void changeTextShift(bool isShift);
    void changeTextCaps(bool isCaps);
    bool checkNotTextKey(int keyId);

private:
    void connectKeys();
    void moveToScreenCentre();
    Qt::KeyboardModifiers modifiers() const;
    QString keyText(const QToolButton* key, int code);
    void deliver(int code, const QString& text);
    void releaseOneShotKeys();

    Ui_WidgetKeyboard* ui;
    QPointer<QWidget> keyboardParent; // cleared should the parent go first
    bool isCaps = false;
    bool isShift = false;
    bool isCtrl = false;
    bool isAlt = false;
    QSignalMapper* signalMapper = nullptr;
    QList<QToolButton*> allButtons;
};
