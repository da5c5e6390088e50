/*
 * Tests a wait overlay that, while shown, can switch the global current_page to the busy page and
 * give the earlier page back when stopped. Whether a start takes the page depends on the overlay's
 * timer, which already runs after construction; most cases therefore call tipsStop first. Timer
 * ticks also send the display text with its changing dots.
 */
#include "common/waittips.h"

#include "common/globals.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const int kBusyPage = 5;
const int kNowPlaying = 1;
const int kTickWaitMs = 3000;

QString oled(const char* dots)
{
    return QStringLiteral("ostr(\"        Wait%1\")").arg(QLatin1String(dots));
}

// Calls the timer slot by name, so no real time has to pass. A failed QVERIFY here records the
// failure but returns only from this helper.
void tick(WaitTips* tips)
{
    QVERIFY(QMetaObject::invokeMethod(tips, "slotHandleTimer"));
}
} // namespace

class TestWaitTips : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void timerRunsFromConstruction();
    void firstStartKeepsPage();
    void focusSavedAndRestored();
    void twoStartsSaveOnce();
    void stopLeavesChangedPageAlone();
    void stopWhenNotShown();
    void coverNeverTakesFocus();
    void dotsCycleAcrossShowings();
    void hidingParentStopsTimer();
};

// current_page is a global that the cases change, so each one starts from the same value.
void TestWaitTips::init()
{
    current_page = kNowPlaying;
}

void TestWaitTips::timerRunsFromConstruction()
{
    WaitTips tips;
    QVERIFY(tips.isHidden());
    QCOMPARE(tips.size(), QSize(1920, 1080));
    QSignalSpy oledSpy(&tips, &WaitTips::sigSetShowOLED);
    QVERIFY(oledSpy.wait(kTickWaitMs));
    QCOMPARE(oledSpy.first().first().toString(), oled(".."));
}

void TestWaitTips::firstStartKeepsPage()
{
    WaitTips tips;
    tips.tipsStart();
    QVERIFY(tips.isVisible());
    QCOMPARE(int(current_page), kNowPlaying);
}

void TestWaitTips::focusSavedAndRestored()
{
    WaitTips tips;
    QSignalSpy ipSpy(&tips, &WaitTips::sigSetShowOLED_IP);
    // Stops the timer left running by construction; otherwise the next start would not take the
    // page. The IP signal is sent even though the overlay was never shown.
    tips.tipsStop();
    QCOMPARE(ipSpy.count(), 1);
    tips.tipsStart();
    QCOMPARE(int(current_page), kBusyPage);
    tips.tipsStop();
    QCOMPARE(int(current_page), kNowPlaying);
    QVERIFY(tips.isHidden());
    QCOMPARE(ipSpy.count(), 2);
}

void TestWaitTips::twoStartsSaveOnce()
{
    WaitTips tips;
    tips.tipsStop();
    tips.tipsStart();
    // A second start must not save the busy page as the one to return to, or the stop below would
    // leave 5 instead of 1.
    tips.tipsStart();
    QCOMPARE(int(current_page), kBusyPage);
    tips.tipsStop();
    QCOMPARE(int(current_page), kNowPlaying);
}

void TestWaitTips::stopLeavesChangedPageAlone()
{
    WaitTips tips;
    tips.tipsStop();
    tips.tipsStart();
    // Stands for another part of the program changing page meanwhile; stop gives the old page back
    // only if the busy page is still current.
    current_page = 3;
    tips.tipsStop();
    QCOMPARE(int(current_page), 3);
}

void TestWaitTips::stopWhenNotShown()
{
    WaitTips tips;
    current_page = 2;
    tips.tipsStop();
    tips.tipsStop();
    QCOMPARE(int(current_page), 2);
    QVERIFY(tips.isHidden());
}

void TestWaitTips::coverNeverTakesFocus()
{
    WaitTips cover;
    cover.setflag_Cover(false);
    // Without this stop the timer would still be running, and the start would keep the page
    // whatever the cover flag says.
    cover.tipsStop();
    cover.tipsStart();
    QCOMPARE(int(current_page), kNowPlaying);
    QVERIFY(cover.isVisible());
    current_page = kBusyPage; // the main overlay's focus is not the cover's to give back
    cover.tipsStop();
    QCOMPARE(int(current_page), kBusyPage);
}

void TestWaitTips::dotsCycleAcrossShowings()
{
    WaitTips tips;
    QSignalSpy oledSpy(&tips, &WaitTips::sigSetShowOLED);
    tick(&tips);
    tick(&tips);
    tips.tipsStop();
    tips.tipsStart();
    tick(&tips);
    tick(&tips);
    QStringList commands;
    for (const QList<QVariant>& args : oledSpy)
        commands << args.first().toString();
    // Stopping and starting does not reset the dots: two ticks give 2 and 3, the next two wrap to
    // 1 and then 2.
    QCOMPARE(commands, QStringList() << oled("..") << oled("...") << oled(".") << oled(".."));
}

void TestWaitTips::hidingParentStopsTimer()
{
    QWidget window;
    WaitTips* tips = new WaitTips(&window);
    window.show();
    tips->tipsStart(); // timer still running from construction: no focus taken
    QCOMPARE(int(current_page), kNowPlaying);
    // Hiding the window also hides its visible child, so the overlay gets a hide event without
    // tipsStop being called.
    window.hide();
    window.show();
    tips->tipsStart(); // the hide stopped the timer: this start takes the focus
    QCOMPARE(int(current_page), kBusyPage);
    tips->tipsStop();
    QCOMPARE(int(current_page), kNowPlaying);
}

QTEST_MAIN(TestWaitTips)
#include "tst_waittips.moc"
