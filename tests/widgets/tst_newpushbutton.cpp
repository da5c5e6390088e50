/*
 * Tests a button that swaps its icon between an on picture while pressed and an off picture once
 * released. The pictures are plain coloured squares, and the cases tell which one is showing by
 * comparing icon cache keys, which copies of one icon share. Further cases cover a picture that is
 * unset or empty, the icon size, and a click made through a slot instead of the mouse.
 */
#include "common/newpushbutton.h"

#include <QIcon>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

namespace {
QPixmap filled(const QColor& colour)
{
    QPixmap pm(16, 16);
    pm.fill(colour);
    return pm;
}
} // namespace

class TestNewPushButton : public QObject
{
    Q_OBJECT
private slots:
    void constructedEmpty();
    void pressShowsOnReleaseShowsOff();
    void missingIconKeepsCurrentPicture_data();
    void missingIconKeepsCurrentPicture();
    void setIconFillsButton();
    void emitClick_data();
    void emitClick();
};

void TestNewPushButton::constructedEmpty()
{
    NewPushButton button;
    QVERIFY(!button.onIcon);
    QVERIFY(!button.offIcon);
    QVERIFY(!button.focusIcon);
    QVERIFY(!button.focusOffIcon);
    QVERIFY(!button.getflag());
    QVERIFY(button.getmountpath().isEmpty());
    button.setflag(true);
    QVERIFY(button.flag);
}

void TestNewPushButton::pressShowsOnReleaseShowsOff()
{
    NewPushButton button;
    button.resize(120, 120);
    button.setOnPixmap(filled(Qt::red));
    // Kept only for its address and never dereferenced, since the second setOnPixmap may free the
    // icon it points to.
    const QIcon* firstOn = button.onIcon;
    button.setOnPixmap(filled(Qt::green)); // replaces the earlier one
    QVERIFY(button.onIcon != firstOn);
    button.setOffPixmap(filled(Qt::blue));
    // Setting the off picture shows it straight away, before any press.
    QCOMPARE(button.icon().cacheKey(), button.offIcon->cacheKey());

    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.icon().cacheKey(), button.onIcon->cacheKey());
    QVERIFY(button.isDown());
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(button.icon().cacheKey(), button.offIcon->cacheKey());
}

// How a test sets one picture of the button: not at all, from a file that
// could not be read (an empty picture), or with a real picture.
enum Picture
{
    NoPicture,
    EmptyPicture,
    RealPicture
};

// The columns are int because Qt Test needs a registered meta type for column data, which the
// plain enum is not.
void TestNewPushButton::missingIconKeepsCurrentPicture_data()
{
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("off");
    QTest::newRow("no picture at all") << int(NoPicture) << int(NoPicture);
    QTest::newRow("only on picture") << int(RealPicture) << int(NoPicture);
    QTest::newRow("only off picture") << int(NoPicture) << int(RealPicture);
    QTest::newRow("off picture from a missing file") << int(RealPicture) << int(EmptyPicture);
    QTest::newRow("on picture from a missing file") << int(EmptyPicture) << int(RealPicture);
    QTest::newRow("both from missing files") << int(EmptyPicture) << int(EmptyPicture);
}

// A press or release whose picture is unset or empty must leave the icon as it is. With a real on
// picture and an empty off one, the press shows red and the release keeps red; it does not go back
// to the icon seen before the press.
void TestNewPushButton::missingIconKeepsCurrentPicture()
{
    QFETCH(int, on);
    QFETCH(int, off);
    NewPushButton button;
    button.resize(120, 120);
    button.setIcon(QIcon(filled(Qt::yellow)));
    if (on != NoPicture)
        button.setOnPixmap(on == RealPicture ? filled(Qt::red) : QPixmap());
    if (off != NoPicture)
        button.setOffPixmap(off == RealPicture ? filled(Qt::blue) : QPixmap());
    // Read after the pictures are set, since setting one can already change the icon from yellow.
    const qint64 before = button.icon().cacheKey();
    QVERIFY(!button.icon().isNull());

    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton);
    const qint64 pressed = button.icon().cacheKey();
    QCOMPARE(pressed, on == RealPicture ? button.onIcon->cacheKey() : before);
    QTest::mouseRelease(&button, Qt::LeftButton);
    // The fallback is the icon seen during the press, not the one from before it.
    QCOMPARE(button.icon().cacheKey(), off == RealPicture ? button.offIcon->cacheKey() : pressed);
    QVERIFY(!button.icon().isNull());
    QCOMPARE(clicked.count(), 1);
}

void TestNewPushButton::setIconFillsButton()
{
    NewPushButton button;
    button.resize(80, 50);
    button.setIcon(QIcon(filled(Qt::red)));
    // The pixmap is only 16 by 16, so an icon size of 80 by 50 has to come from the button's own
    // size.
    QCOMPARE(button.iconSize(), QSize(80, 50));
}

void TestNewPushButton::emitClick_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("checked");
    QTest::newRow("plain") << true << false << 1 << false;
    QTest::newRow("checkable toggles") << true << true << 1 << true;
    // Checkable is on here so that an unwanted toggle would show up as a checked button, even if
    // no signal were emitted.
    QTest::newRow("disabled does nothing") << false << true << 0 << false;
}

void TestNewPushButton::emitClick()
{
    QFETCH(bool, enabled);
    QFETCH(bool, checkable);
    QFETCH(int, clicks);
    QFETCH(bool, checked);
    NewPushButton button;
    button.setEnabled(enabled);
    button.setCheckable(checkable);
    QSignalSpy pressed(&button, &QPushButton::pressed);
    QSignalSpy released(&button, &QPushButton::released);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // One call has to act as a whole click: pressed, released and clicked are each emitted once,
    // and a checkable button toggles.
    button.slot_emitclick();
    QCOMPARE(pressed.count(), clicks);
    QCOMPARE(released.count(), clicks);
    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(button.isChecked(), checked);
}

QTEST_MAIN(TestNewPushButton)
#include "tst_newpushbutton.moc"
