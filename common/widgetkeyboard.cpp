#include "common/remotefocus.h"
#include "common/widgetkeyboard.h"
#include "ui_widgetkeyboard.h"

#include "common/focuscodes.h"
#include "common/globals.h"
#include "common/newedit.h"
#include "common/pagestyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QSignalMapper>
#include <QToolButton>
#include <utility>

namespace {
const int kHexBase = 16;

// A key label and its label with Shift held.
struct SymbolLabel
{
    // A pointer to a member of the form class, so the constant table needs no form instance; ui->*
    // applies it to one.
    QToolButton* Ui_WidgetKeyboard::*key;
    const char* plain;
    const char* shifted;
};

// The shifted 7 reads "&&" so that the button shows one ampersand.
const SymbolLabel kSymbols[] = {
    {&Ui_WidgetKeyboard::btnComma, ",", "<"},       {&Ui_WidgetKeyboard::btnPeriod, ".", ">"},
    {&Ui_WidgetKeyboard::btnBcwdSlash, "/", "?"},   {&Ui_WidgetKeyboard::btnSemiColon, ";", ":"},
    {&Ui_WidgetKeyboard::btnSp, "'", "\""},         {&Ui_WidgetKeyboard::btnStartSquare, "[", "{"},
    {&Ui_WidgetKeyboard::btnCloseSquare, "]", "}"}, {&Ui_WidgetKeyboard::btnFwdSlash, "\\", "|"},
    {&Ui_WidgetKeyboard::btnTilt, "`", "~"},        {&Ui_WidgetKeyboard::btn1, "1", "!"},
    {&Ui_WidgetKeyboard::btn2, "2", "@"},           {&Ui_WidgetKeyboard::btn3, "3", "#"},
    {&Ui_WidgetKeyboard::btn4, "4", "$"},           {&Ui_WidgetKeyboard::btn5, "5", "%"},
    {&Ui_WidgetKeyboard::btn6, "6", "^"},           {&Ui_WidgetKeyboard::btn7, "7", "&&"},
    {&Ui_WidgetKeyboard::btn8, "8", "*"},           {&Ui_WidgetKeyboard::btn9, "9", "("},
    {&Ui_WidgetKeyboard::btn0, "0", ")"},           {&Ui_WidgetKeyboard::btnHiphen, "-", "_"},
    {&Ui_WidgetKeyboard::btnAssign, "=", "+"},
};

// Held in lower case; changeTextCaps derives the capital.
const std::pair<QToolButton * Ui_WidgetKeyboard::*, char> kLetters[] = {
    {&Ui_WidgetKeyboard::btnA, 'a'}, {&Ui_WidgetKeyboard::btnB, 'b'}, {&Ui_WidgetKeyboard::btnC, 'c'},
    {&Ui_WidgetKeyboard::btnD, 'd'}, {&Ui_WidgetKeyboard::btnE, 'e'}, {&Ui_WidgetKeyboard::btnF, 'f'},
    {&Ui_WidgetKeyboard::btnG, 'g'}, {&Ui_WidgetKeyboard::btnH, 'h'}, {&Ui_WidgetKeyboard::btnI, 'i'},
    {&Ui_WidgetKeyboard::btnJ, 'j'}, {&Ui_WidgetKeyboard::btnK, 'k'}, {&Ui_WidgetKeyboard::btnL, 'l'},
    {&Ui_WidgetKeyboard::btnM, 'm'}, {&Ui_WidgetKeyboard::btnN, 'n'}, {&Ui_WidgetKeyboard::btnO, 'o'},
    {&Ui_WidgetKeyboard::btnP, 'p'}, {&Ui_WidgetKeyboard::btnQ, 'q'}, {&Ui_WidgetKeyboard::btnR, 'r'},
    {&Ui_WidgetKeyboard::btnS, 's'}, {&Ui_WidgetKeyboard::btnT, 't'}, {&Ui_WidgetKeyboard::btnU, 'u'},
    {&Ui_WidgetKeyboard::btnV, 'v'}, {&Ui_WidgetKeyboard::btnW, 'w'}, {&Ui_WidgetKeyboard::btnX, 'x'},
    {&Ui_WidgetKeyboard::btnY, 'y'}, {&Ui_WidgetKeyboard::btnZ, 'z'},
};

// Keys that type no text.
const int kNotTextKeys[] = {
    Qt::Key_Escape, Qt::Key_Tab,      Qt::Key_Return,  Qt::Key_Enter,      Qt::Key_Insert, Qt::Key_Delete,
    Qt::Key_Pause,  Qt::Key_Print,    Qt::Key_Home,    Qt::Key_End,        Qt::Key_Left,   Qt::Key_Up,
    Qt::Key_Right,  Qt::Key_Down,     Qt::Key_PageUp,  Qt::Key_PageDown,   Qt::Key_Shift,  Qt::Key_Control,
    Qt::Key_Alt,    Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock, Qt::Key_F1,     Qt::Key_F2,
    Qt::Key_F3,     Qt::Key_F4,       Qt::Key_F5,      Qt::Key_F6,         Qt::Key_F7,     Qt::Key_F8,
    Qt::Key_F9,     Qt::Key_F10,      Qt::Key_F11,     Qt::Key_F12,
};
} // namespace

WidgetKeyboard::WidgetKeyboard(QWidget* parent)
    : QDialog(nullptr), targetWidget(nullptr), ui(new Ui_WidgetKeyboard), keyboardParent(parent)
{
    ui->setupUi(this);
    PageStyle::apply(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);

    // Starts the letters in lower case, to match isCaps and isShift, which are both false here.
    changeTextCaps(false);
    connectKeys();
    moveToScreenCentre();
}

WidgetKeyboard::~WidgetKeyboard()
{
    delete ui;
}

void WidgetKeyboard::connectKeys()
{
    signalMapper = new QSignalMapper(this);
    // The mapper ids are indexes into this list, so its order must not change once the keys are
    // mapped.
    allButtons = findChildren<QToolButton*>();
    for (int i = 0; i < allButtons.size(); ++i) {
        QToolButton* key = allButtons.at(i);
        connect(key, &QToolButton::clicked, signalMapper, qOverload<>(&QSignalMapper::map));
        signalMapper->setMapping(key, i);
    }
    connect(signalMapper, &QSignalMapper::mappedInt, this, &WidgetKeyboard::btn_clicked);
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::hide);
}

void WidgetKeyboard::moveToScreenCentre()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // A keyboard 1000 pixels wide on a 1920 pixel screen starts at (1920 - 1000) / 2 = 460.
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
}

void WidgetKeyboard::setKeyText(QString text)
{
    ui->edtInput->setText(text);
}

void WidgetKeyboard::displayMode(QLineEdit::EchoMode mode)
{
    ui->edtInput->setEchoMode(mode);
}

void WidgetKeyboard::btn_clicked(int btn)
{
    // value() gives null for an index outside the list, where at() requires a valid one.
    const QToolButton* key = allButtons.value(btn);
    if (!key)
        return;
    bool ok = false;
    const QString name = key->accessibleName();
    // The name "41" read in base 16 gives 65, which is Qt::Key_A. An empty name or one that is not
    // hexadecimal ends in the message below and sends nothing.
    const int code = name.toInt(&ok, kHexBase);
    if (name.isEmpty() || !ok) {
        QMessageBox::information(nullptr, QString(), tr("Key Not Found"), QMessageBox::Ok);
        return;
    }
    // These three have already changed their state through their toggle.
    if (code == Qt::Key_Shift || code == Qt::Key_Control || code == Qt::Key_Alt)
        return;
    // Text and flags must be used before the release, which relabels the keys and clears the
    // modifiers that deliver reads.
    deliver(code, keyText(key, code));
    releaseOneShotKeys();
}

Qt::KeyboardModifiers WidgetKeyboard::modifiers() const
{
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (isCtrl)
        mods |= Qt::ControlModifier;
    if (isShift)
        mods |= Qt::ShiftModifier;
    if (isAlt)
        mods |= Qt::AltModifier;
    return mods;
}

// Takes the label as it stands, so Shift needs no handling here: while it is held the 1 key reads
// "!" and types "!". Keys without text still go out with their code and an empty string.
QString WidgetKeyboard::keyText(const QToolButton* key, int code)
{
    if (code == Qt::Key_Space)
        return QStringLiteral(" ");
    if (checkNotTextKey(code))
        return QString();
    // In a button label "&&" stands for one ampersand, so the shifted 7 is reduced to the single
    // character it shows.
    QString text = key->text().trimmed();
    if (text == QLatin1String("&&"))
        text = QStringLiteral("&");
    return text;
}

void WidgetKeyboard::deliver(int code, const QString& text)
{
    // The event's key count is one for the key plus one for each held modifier: Ctrl and Shift
    // together give 3.
    const int count = 1 + int(isCtrl) + int(isShift) + int(isAlt);
    QKeyEvent event(QEvent::KeyPress, code, modifiers(), text, false, ushort(count));
    // A set target wins. Otherwise focusWidget() gives the child that last had the focus inside
    // the parent, which works while the keyboard itself is the active window. With neither, the
    // key press is dropped.
    QWidget* receiver = targetWidget;
    if (!receiver && keyboardParent)
        receiver = keyboardParent->focusWidget();
    if (receiver)
        QApplication::sendEvent(receiver, &event);
}

// setChecked(false) emits toggled() only for a key that was down; that signal runs the slots
// below, which clear the flag and, for Shift, restore the labels. btnCaps is left out, so Caps
// lasts.
void WidgetKeyboard::releaseOneShotKeys()
{
    ui->btnShiftLeft->setChecked(false);
    ui->btnShiftRight->setChecked(false);
    ui->btnCtrlLeft->setChecked(false);
    ui->btnAltLeft->setChecked(false);
}

void WidgetKeyboard::on_btnCaps_toggled(bool checked)
{
    changeTextCaps(checked);
    isCaps = checked;
}

// The order matters: changeTextShift first gives the letters the case that is right with Caps on,
// and the last step overrides it with Caps off. Pressing Shift thus ends in "A" with Caps off and
// in "a" with Caps on.
void WidgetKeyboard::on_btnShiftLeft_toggled(bool checked)
{
    isShift = checked;
    changeTextShift(checked);
    if (!isCaps)
        changeTextCaps(checked);
}

void WidgetKeyboard::on_btnShiftRight_toggled(bool checked)
{
    on_btnShiftLeft_toggled(checked);
}

void WidgetKeyboard::on_btnCtrlLeft_toggled(bool checked)
{
    isCtrl = checked;
}

void WidgetKeyboard::on_btnAltLeft_toggled(bool checked)
{
    isAlt = checked;
}

void WidgetKeyboard::changeTextShift(bool isShift)
{
    changeTextCaps(!isShift);
    for (const SymbolLabel& symbol : kSymbols)
        (ui->*symbol.key)->setText(QString::fromLatin1(isShift ? symbol.shifted : symbol.plain));
}

// The parameter hides the member isCaps, so Shift can change the case of the letters without
// altering the Caps state.
void WidgetKeyboard::changeTextCaps(bool isCaps)
{
    for (const auto& letter : kLetters) {
        const QChar c = QLatin1Char(letter.second);
        (ui->*letter.first)->setText(isCaps ? c.toUpper() : c);
    }
}

bool WidgetKeyboard::checkNotTextKey(int keyId)
{
    for (int key : kNotTextKeys) {
        if (key == keyId)
            return true;
    }
    return false;
}

WidgetKeyboard* WidgetKeyboard::shared = nullptr;

void WidgetKeyboard::editText(NewEdit* edit, QLineEdit::EchoMode mode, bool bindTarget)
{
    WidgetKeyboard* keyboard = shared;
    if (!keyboard || !edit)
        return;
    if (bindTarget)
        keyboard->targetWidget = edit;
    connect(edit, SIGNAL(textChanged(QString)), keyboard, SLOT(setKeyText(QString)), Qt::UniqueConnection);
    keyboard->displayMode(mode);
    keyboard->setKeyText(edit->text());

    const int savedPage = current_page;
    RemoteFocus::setPage(PageKeyboard);
    keyboard->exec();
    RemoteFocus::setPage(savedPage);

    if (bindTarget)
        keyboard->targetWidget = nullptr;
    disconnect(edit, SIGNAL(textChanged(QString)), keyboard, SLOT(setKeyText(QString)));
}
