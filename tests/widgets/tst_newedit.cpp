/*
 * Tests an edit that takes an IPv4 address one digit at a time, the single selected place being
 * the one worked on. The focus and arrow cases build a masked edit, send it one event and compare
 * text and selection. Those events go straight to the edit through the two helpers, so only the
 * touch case needs a shown, active window. The group count and plain typing are checked without
 * the mask.
 */
#include "common/newedit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Each 0 allows a digit without requiring one, and with nothing after the semicolon the blank
// character is a space. Places count from 0 with the dots included: dots sit at 3, 7 and 11, and
// 14 is the last place.
const QString kAddressMask = QStringLiteral("000.000.000.000;");

// sendEvent runs the handler before it returns and does not take ownership, so the event can live
// on the stack and the result can be checked at once.
void sendKey(QWidget* w, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void sendFocusIn(QWidget* w)
{
    QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(w, &event);
}
} // namespace

class TestNewEdit : public QObject
{
    Q_OBJECT
private slots:
    void textcount_data();
    void textcount();
    void focusInSelectsLastDigit_data();
    void focusInSelectsLastDigit();
    void arrowKeys_data();
    void arrowKeys();
    void otherKeysTypeAsUsual();
    void touchEmitsClickedOnly();
};

void TestNewEdit::textcount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("full address") << "192.168.1.10" << 2;
    QTest::newRow("empty masked edit") << "..." << -3;
    QTest::newRow("two groups") << "10.0" << 1;
    QTest::newRow("empty middle group") << "192..1.10" << 0;
    QTest::newRow("no dots") << "hello" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("all groups full") << "255.255.255.255" << 0;
    QTest::newRow("short groups") << "1.2.3.4" << 6;
}

void TestNewEdit::textcount()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    // Without a mask the edit holds each string as written; the address mask would drop the
    // letters of "hello".
    NewEdit edit;
    edit.setText(text);
    QCOMPARE(edit.textcount(), count);
}

void TestNewEdit::focusInSelectsLastDigit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("place");
    // The mask pads short groups with blanks, so the final 0 sits at place 13, although its index
    // in the plain string is 11.
    QTest::newRow("full address") << "192.168.1.10" << 13;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("last place") << "10.0.0.100" << 14;
}

void TestNewEdit::focusInSelectsLastDigit()
{
    QFETCH(QString, text);
    QFETCH(int, place);
    NewEdit edit;
    edit.setInputMask(kAddressMask);
    edit.setText(text);
    sendFocusIn(&edit);
    QCOMPARE(edit.selectionStart(), place);
    QCOMPARE(edit.selectedText().length(), 1);
}

void TestNewEdit::arrowKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedPlace");
    QTest::addColumn<QString>("expectedText");

    const QString addr = QStringLiteral("192.168.1.10");
    QTest::newRow("right to blank place") << addr << 13 << int(Qt::Key_Right) << 14 << addr;
    QTest::newRow("right stops at 14") << addr << 14 << int(Qt::Key_Right) << 14 << addr;
    QTest::newRow("right skips dot") << addr << 2 << int(Qt::Key_Right) << 4 << addr;
    QTest::newRow("left skips dot") << addr << 4 << int(Qt::Key_Left) << 2 << addr;
    QTest::newRow("left at place 0") << addr << 0 << int(Qt::Key_Left) << 0 << addr;
    QTest::newRow("left one place") << addr << 13 << int(Qt::Key_Left) << 12 << addr;
    // Up and down run through a ring of blank and 0 to 9: from blank, up gives 0 and down gives 9,
    // while up on 9 and down on 0 clear the place again.
    QTest::newRow("up on blank") << addr << 14 << int(Qt::Key_Up) << 14 << "192.168.1.100";
    QTest::newRow("down on blank") << addr << 14 << int(Qt::Key_Down) << 14 << "192.168.1.109";
    QTest::newRow("up on 9") << "192.168.1.19" << 13 << int(Qt::Key_Up) << 13 << "192.168.1.1";
    QTest::newRow("down on 0") << addr << 13 << int(Qt::Key_Down) << 13 << "192.168.1.1";
    QTest::newRow("up on 5") << "5.0.0.0" << 0 << int(Qt::Key_Up) << 0 << "6.0.0.0";
    QTest::newRow("down on 5") << "5.0.0.0" << 0 << int(Qt::Key_Down) << 0 << "4.0.0.0";
    QTest::newRow("up on blank in empty edit") << "" << 0 << int(Qt::Key_Up) << 0 << "0...";
}

void TestNewEdit::arrowKeys()
{
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(int, key);
    QFETCH(int, expectedPlace);
    QFETCH(QString, expectedText);

    NewEdit edit;
    edit.setInputMask(kAddressMask);
    edit.setText(text);
    edit.setSelection(selected, 1);
    sendKey(&edit, key);
    QCOMPARE(edit.text(), expectedText);
    QCOMPARE(edit.selectionStart(), expectedPlace);
    QCOMPARE(edit.selectedText().length(), 1);
}

void TestNewEdit::otherKeysTypeAsUsual()
{
    NewEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("a"));
}

void TestNewEdit::touchEmitsClickedOnly()
{
    NewEdit edit;
    edit.setInputMask(kAddressMask);
    edit.setText(QStringLiteral("192.168.1.10"));
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    QTRY_VERIFY(edit.hasFocus());
    // This must follow the focus change, because gaining focus selects the last digit, here place
    // 13. Place 5 is the 6 of 168, so a click near the left edge that moved the selection would
    // show.
    edit.setSelection(5, 1);

    QSignalSpy clicked(&edit, &NewEdit::clicked);
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(edit.text(), QStringLiteral("192.168.1.10"));
    QCOMPARE(edit.selectionStart(), 5);
    QCOMPARE(edit.selectedText(), QStringLiteral("6"));
}

QTEST_MAIN(TestNewEdit)
#include "tst_newedit.moc"
