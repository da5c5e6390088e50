/*
 * Drives a virtual keyboard dialog from outside by clicking its buttons and checking what reaches
 * a receiving widget. Keys are looked up by object name, so those names are as much a part of the
 * tested contract as the key events. A click travels from the button through the keyboard to
 * targetWidget, or to the focus widget of the parent when no target is set. The receiver is a
 * recorder that logs raw events, or a real line edit whose text shows the result. Tests share no
 * state, since each builds its own keyboard.
 */
#include "common/newedit.h"
#include "common/widgetkeyboard.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// Must equal the length of kCreationOrder: 1 Esc, 12 F keys, 26 letters, 10 digits and 24 others
// make 73.
const int kKeyCount = 73;
const int kModalPollMs = 10;

// Copy of the event fields, because the QKeyEvent itself cannot be relied on after the handler
// returns. The recorder fills it by position, so the field order must match that initializer.
struct Received
{
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // Not the number of clicks: each held Shift, Ctrl or Alt adds one to the key itself, while
    // Caps adds nothing.
    int count;
};

// Stands for the edit being typed into: records every key press.
class KeyRecorder : public QWidget
{
public:
    QList<Received> keys;

protected:
    // The base handler is not called, as QWidget would ignore the event and let it travel on to a
    // parent.
    void keyPressEvent(QKeyEvent* e) override
    {
        keys.append({e->key(), e->modifiers(), e->text(), e->count()});
    }
};

// The order is compared exactly with keys(), so moving a key in the keyboard's construction means
// moving it here too.
const QStringList kCreationOrder = [] {
    QStringList names{"btnEsc"};
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("btnF%1").arg(i);
    names << "btnShiftLeft";
    for (QChar c : QStringLiteral("ZXCVBNM"))
        names << QStringLiteral("btn") + c;
    names << "btnComma"
          << "btnPeriod"
          << "btnBcwdSlash"
          << "btnShiftRight"
          << "btnCaps";
    for (QChar c : QStringLiteral("ASDFGHJKL"))
        names << QStringLiteral("btn") + c;
    names << "btnSemiColon"
          << "btnSp"
          << "btnTab";
    for (QChar c : QStringLiteral("QWERTYUIOP"))
        names << QStringLiteral("btn") + c;
    names << "btnStartSquare"
          << "btnCloseSquare"
          << "btnFwdSlash"
          << "btnTilt";
    for (QChar c : QStringLiteral("1234567890"))
        names << QStringLiteral("btn") + c;
    names << "btnHiphen"
          << "btnAssign"
          << "btnBackSpace"
          << "btnCtrlLeft"
          << "btnAltLeft"
          << "btnSpace"
          << "btnArrowU"
          << "btnArrowD"
          << "btnArrowL"
          << "btnArrowR"
          << "btnReturn";
    return names;
}();
} // namespace

// Lets QTest store the flags in a data column and QFETCH read them back; it has to stand at global
// scope, ahead of both uses.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestWidgetKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void formLayout();
    void plainLabelsAfterConstruction();
    void keyEvents_data();
    void keyEvents();
    void arrowsEditMaskedAddress();
    void typesIntoParentsFocusWidget();
    void noReceiverStillReleasesShift();
    void badKeyNameShowsBox();
    void closeEndsModalRun();
    void escapeIsDeliveredNotClosing();
    void mirrorsEdit();
    void buildsWithoutStyleSheet();

private:
    // Ends the whole run on an unknown name. QVERIFY cannot be used here because it expands to a
    // plain return, which a function returning a pointer does not allow.
    static QToolButton* key(WidgetKeyboard& kb, const char* name)
    {
        QToolButton* k = kb.findChild<QToolButton*>(QLatin1String(name));
        if (!k)
            qFatal("no key %s", name);
        return k;
    }
};

void TestWidgetKeyboard::formLayout()
{
    WidgetKeyboard kb;
    QStringList names;
    for (QToolButton* k : kb.keys())
        names << k->objectName();
    // The size is checked first so that a missing key is reported as a count before the lists are
    // compared.
    QCOMPARE(names.size(), kKeyCount);
    QCOMPARE(names, kCreationOrder);

    QCOMPARE(kb.objectName(), QStringLiteral("WidgetKeyboard"));
    QCOMPARE(kb.windowTitle(), QStringLiteral("Virtual Keyboard"));
    QCOMPARE(kb.size(), QSize(794, 475));
    QVERIFY(!kb.parent());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred with integer division: a 1920x1080 screen gives (563, 302).
    QCOMPARE(kb.pos(), QPoint((screen.width() - 794) / 2, (screen.height() - 475) / 2));
    QVERIFY(kb.windowFlags() & Qt::FramelessWindowHint);

    QPushButton* close = kb.findChild<QPushButton*>(QStringLiteral("btnClose"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("X"));
    QCOMPARE(close->geometry(), QRect(730, 0, 61, 41));
    QCOMPARE(key(kb, "btnReturn")->parent(), &kb);
    QCOMPARE(key(kb, "btnReturn")->geometry(), QRect(730, 530, 60, 59));
    // The accessible name carries the key code as hexadecimal text, with or without the 0x prefix:
    // "13" here arrives as 0x13 in the "shift =" row.
    QCOMPARE(key(kb, "btnAssign")->accessibleName(), QStringLiteral("13"));
    QCOMPARE(key(kb, "btnF7")->accessibleName(), QStringLiteral("0x01000036"));
    QCOMPARE(key(kb, "btnShiftRight")->text(), QStringLiteral("     Shift      "));
    QVERIFY(key(kb, "btnCaps")->isCheckable());
    QVERIFY(key(kb, "btnA")->autoRepeat());
}

void TestWidgetKeyboard::plainLabelsAfterConstruction()
{
    WidgetKeyboard kb;
    for (char c = 'a'; c <= 'z'; ++c) {
        // Turns the expected label into the object name, so 'q' is looked up as btnQ.
        const QByteArray name = QByteArray("btn") + char(c - 'a' + 'A');
        QCOMPARE(key(kb, name.constData())->text(), QString(QLatin1Char(c)));
    }
    // Names and labels do not always agree: btnFwdSlash shows a backslash and btnBcwdSlash a
    // slash.
    const char* symbols[][2] = {{"btnComma", ","},       {"btnPeriod", "."},    {"btnBcwdSlash", "/"},
                                {"btnSemiColon", ";"},   {"btnSp", "'"},        {"btnStartSquare", "["},
                                {"btnCloseSquare", "]"}, {"btnFwdSlash", "\\"}, {"btnTilt", "`"},
                                {"btn7", "7"},           {"btnHiphen", "-"},    {"btnAssign", "="}};
    for (const auto& s : symbols)
        QCOMPARE(key(kb, s[0])->text(), QString::fromLatin1(s[1]));
}

void TestWidgetKeyboard::keyEvents_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<int>("code");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("labelOfA"); // after the last key

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("a") << QStringList{"btnA"} << 0x41 << none << "a" << 1 << "a";
    // The cast gives the value the exact column type; a bare Qt::ShiftModifier is a different
    // type, which the row would not accept.
    QTest::newRow("shift a") << QStringList{"btnShiftLeft", "btnA"} << 0x41
                             << Qt::KeyboardModifiers(Qt::ShiftModifier) << "A" << 2 << "a";
    // Shift reverses Caps for one key, so "a" is sent, and the label goes back to "A" because Caps
    // stays on.
    QTest::newRow("caps shift a") << QStringList{"btnCaps", "btnShiftLeft", "btnA"} << 0x41
                                  << Qt::KeyboardModifiers(Qt::ShiftModifier) << "a" << 2 << "A";
    QTest::newRow("caps a") << QStringList{"btnCaps", "btnA"} << 0x41 << none << "A" << 1 << "A";
    // Shift changes the text only: the code stays 0x37, that of the digit 7, while the text
    // becomes "&".
    QTest::newRow("shift 7") << QStringList{"btnShiftRight", "btn7"} << 0x37
                             << Qt::KeyboardModifiers(Qt::ShiftModifier) << "&" << 2 << "a";
    QTest::newRow("shift =") << QStringList{"btnShiftLeft", "btnAssign"} << 0x13
                             << Qt::KeyboardModifiers(Qt::ShiftModifier) << "+" << 2 << "a";
    QTest::newRow("space") << QStringList{"btnSpace"} << 0x20 << none << " " << 1 << "a";
    // The button's label travels as the event text, so a receiver has to recognise this key by its
    // code.
    QTest::newRow("backspace") << QStringList{"btnBackSpace"} << 0x01000003 << none << "<--" << 1 << "a";
    QTest::newRow("F5") << QStringList{"btnF5"} << 0x01000034 << none << "" << 1 << "a";
    QTest::newRow("return") << QStringList{"btnReturn"} << 0x01000004 << none << "" << 1 << "a";
    QTest::newRow("ctrl shift c") << QStringList{"btnCtrlLeft", "btnShiftLeft", "btnC"} << 0x43
                                  << (Qt::ControlModifier | Qt::ShiftModifier) << "C" << 3 << "a";
    QTest::newRow("alt x") << QStringList{"btnAltLeft", "btnX"} << 0x58
                           << Qt::KeyboardModifiers(Qt::AltModifier) << "x" << 2 << "a";
}

void TestWidgetKeyboard::keyEvents()
{
    QFETCH(QStringList, presses);
    QFETCH(int, code);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, labelOfA);

    WidgetKeyboard kb;
    KeyRecorder target;
    kb.targetWidget = &target;
    // click() also works on buttons that were never shown, so no window has to be opened.
    for (const QString& name : presses)
        key(kb, name.toLatin1().constData())->click();

    // Guards last(), which must not be called on an empty list.
    QVERIFY(!target.keys.isEmpty());
    const Received& last = target.keys.last();
    QCOMPARE(last.key, code);
    QCOMPARE(last.modifiers, modifiers);
    QCOMPARE(last.text, text);
    QCOMPARE(last.count, count);
    // Shift, Ctrl and Alt send nothing themselves and last one key only.
    for (const char* oneShot : {"btnShiftLeft", "btnShiftRight", "btnCtrlLeft", "btnAltLeft"})
        QVERIFY(!key(kb, oneShot)->isChecked());
    QCOMPARE(key(kb, "btnA")->text(), labelOfA);
    // Holds in the Caps rows as well, since Caps changes letters but not digits.
    QCOMPARE(key(kb, "btn7")->text(), QStringLiteral("7"));
}

void TestWidgetKeyboard::arrowsEditMaskedAddress()
{
    WidgetKeyboard kb;
    NewEdit edit;
    edit.setInputMask(QStringLiteral("000.000.000.000;"));
    edit.setText(QStringLiteral("192.168.1.10"));
    // The mask has three places per group, so the text lies as 192.168.1__.10_ and position 13 is
    // the final 0.
    edit.setSelection(13, 1);
    kb.targetWidget = &edit;

    key(kb, "btnArrowR")->click();
    QCOMPARE(edit.selectionStart(), 14);
    key(kb, "btnArrowL")->click();
    QCOMPARE(edit.selectionStart(), 13);
    key(kb, "btnArrowU")->click();
    QCOMPARE(edit.text(), QStringLiteral("192.168.1.11"));
    key(kb, "btnArrowD")->click();
    // The first press takes the digit from 1 to 0, the second from 0 to blank. The address
    // therefore ends in .1 rather than .9: only the selected place changes, with no borrowing from
    // its neighbour.
    key(kb, "btnArrowD")->click();
    QCOMPARE(edit.text(), QStringLiteral("192.168.1.1"));
    QCOMPARE(edit.selectionStart(), 13);
}

void TestWidgetKeyboard::typesIntoParentsFocusWidget()
{
    QWidget page;
    QLineEdit* other = new QLineEdit(&page);
    QLineEdit* focused = new QLineEdit(&page);
    // Records the focus widget within page even though page is never shown, which is what the
    // keyboard has to find.
    focused->setFocus();
    WidgetKeyboard kb(&page);
    // The widget passed in serves to find the receiver but does not become the parent object.
    QVERIFY(!kb.parent());
    // The text grows as H, Hi, "Hi " and back to Hi, then Hi1. Shift covers the H alone, and the
    // backspace label must not be inserted.
    for (const char* name : {"btnShiftLeft", "btnH", "btnI", "btnSpace", "btnBackSpace", "btn1"})
        key(kb, name)->click();
    QCOMPARE(focused->text(), QStringLiteral("Hi1"));
    QVERIFY(other->text().isEmpty());
}

// With neither a target nor a parent the key goes nowhere, yet the press must still use up Shift.
void TestWidgetKeyboard::noReceiverStillReleasesShift()
{
    WidgetKeyboard kb;
    key(kb, "btnShiftLeft")->click();
    QCOMPARE(key(kb, "btnA")->text(), QStringLiteral("A"));
    key(kb, "btnA")->click();
    QVERIFY(!key(kb, "btnShiftLeft")->isChecked());
    QCOMPARE(key(kb, "btnA")->text(), QStringLiteral("a"));
}

void TestWidgetKeyboard::badKeyNameShowsBox()
{
    WidgetKeyboard kb;
    KeyRecorder target;
    kb.targetWidget = &target;
    key(kb, "btnA")->setAccessibleName(QStringLiteral("not a code"));
    // Held beforehand to show that a failed press, unlike a delivered one, leaves Shift down.
    key(kb, "btnShiftLeft")->click();

    QString boxText;
    QTimer closer;
    // The box blocks click() in its own event loop, so it has to be closed from a timer. The timer
    // repeats because a tick may come before the box is up.
    connect(&closer, &QTimer::timeout, [&] {
        QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(kModalPollMs);
    key(kb, "btnA")->click(); // returns once the box is closed
    closer.stop();

    QCOMPARE(boxText, QStringLiteral("Key Not Found"));
    QVERIFY(target.keys.isEmpty());
    QVERIFY(key(kb, "btnShiftLeft")->isChecked());
}

void TestWidgetKeyboard::closeEndsModalRun()
{
    WidgetKeyboard kb;
    // Queued before exec() and run once its event loop starts; without it exec() would not return.
    QTimer::singleShot(0, &kb, [&] { kb.findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); });
    QCOMPARE(kb.exec(), int(QDialog::Rejected));
    QVERIFY(kb.isHidden());
}

void TestWidgetKeyboard::escapeIsDeliveredNotClosing()
{
    WidgetKeyboard kb;
    KeyRecorder target;
    kb.targetWidget = &target;
    bool openAfterEscape = false;
    QTimer::singleShot(0, &kb, [&] {
        key(kb, "btnEsc")->click();
        key(kb, "btnReturn")->click();
        // Handles anything the two keys may have posted, so that a delayed close would show up in
        // the visibility check.
        QCoreApplication::processEvents();
        // Stored for checking after exec(): a failing QVERIFY in here would leave the lambda
        // before the close click and the dialog would stay open.
        openAfterEscape = kb.isVisible();
        kb.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    });
    kb.exec();
    QVERIFY(openAfterEscape);
    QCOMPARE(target.keys.size(), 2);
    QCOMPARE(target.keys.first().key, int(Qt::Key_Escape));
    QVERIFY(target.keys.first().text.isEmpty());
}

void TestWidgetKeyboard::mirrorsEdit()
{
    WidgetKeyboard kb;
    QLineEdit* line = kb.findChild<QLineEdit*>(QStringLiteral("edtInput"));
    QVERIFY(line);
    NewEdit edit;
    // Typed text goes to the edit first, and its textChanged signal then carries it into the
    // keyboard's own line.
    connect(&edit, &QLineEdit::textChanged, &kb, &WidgetKeyboard::setKeyText);
    kb.targetWidget = &edit;
    kb.displayMode(QLineEdit::Password);
    key(kb, "btnO")->click();
    key(kb, "btnK")->click();
    // text() returns the real characters whatever the echo mode, which affects display only.
    QCOMPARE(line->text(), QStringLiteral("ok"));
    QCOMPARE(line->echoMode(), QLineEdit::Password);
}

void TestWidgetKeyboard::buildsWithoutStyleSheet()
{
    const QString startDir = QDir::currentPath();
    QTemporaryDir empty;
    QVERIFY(QDir::setCurrent(empty.path()));
    WidgetKeyboard kb;
    // Restored before any check, since a failing one returns at once and would leave later tests
    // in a directory about to be deleted.
    QDir::setCurrent(startDir);
    QVERIFY(kb.styleSheet().isEmpty());
    QCOMPARE(kb.keys().size(), kKeyCount);
    QCOMPARE(key(kb, "btnA")->font().pointSize(), 8);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestWidgetKeyboard)
#include "tst_widgetkeyboard.moc"
