/*
 * Guards the shared style strings and the current-audio accessors. The strings are checked twice:
 * as text, by the lengths of their blank runs, and as rendered pixels, by applying them to a
 * themed button.
 */
#include "common/globals.h"
#include "common/skin.h"

#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

class TestGlobals : public QObject
{
    Q_OBJECT
private slots:
    void styleStringsKeepTheirBlankRuns_data();
    void styleStringsKeepTheirBlankRuns();
    void focusStyleIsLighterWithoutBorder();
    void curAudioAccessors();
};

// Lists, in order, the length of each run of two or more blanks; "a    b c  d" gives 4 and 2, as
// single blanks do not count.
static QList<int> blankRuns(const QString& text)
{
    QList<int> runs;
    QRegularExpression re(" {2,}");
    for (auto it = re.globalMatch(text); it.hasNext();)
        runs << it.next().capturedLength();
    return runs;
}

void TestGlobals::styleStringsKeepTheirBlankRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("runs");
    // One run of 16, then ten of 20; a changed, missing or extra run fails the comparison.
    QTest::newRow("btnsly") << btnsly
                            << (QList<int>()
                                << 16 << 20 << 20 << 20 << 20 << 20 << 20 << 20 << 20 << 20 << 20);
    QTest::newRow("btnsly_hover") << btnsly_hover << (QList<int>() << 8);
    QTest::newRow("linesly") << linesly << (QList<int>() << 20 << 20 << 20);
    QTest::newRow("linesly_hover") << linesly_hover << QList<int>();
}

void TestGlobals::styleStringsKeepTheirBlankRuns()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, runs);
    QCOMPARE(blankRuns(text), runs);
}

static int brightness(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

void TestGlobals::focusStyleIsLighterWithoutBorder()
{
    // Inside the application's theme, as on the box.
    Q_INIT_RESOURCE(resources);
    QWidget window;
    // The theme is set on the parent, so the button is drawn with the window's rules beneath its
    // own style.
    Skin::loadStyleSheet(&window, ":/window_style.qss");
    QPushButton button(&window);
    button.setGeometry(10, 10, 200, 80);
    window.resize(220, 100);

    button.setStyleSheet(btnsly);
    // grab renders the widget into a pixmap without showing the window.
    const QImage plain = button.grab().toImage();
    button.setStyleSheet(btnsly_hover);
    const QImage focus = button.grab().toImage();

    // Middle of the button: the focus gradient is the lighter one.
    QVERIFY(brightness(focus, 100, 40) > brightness(plain, 100, 40));
    // No border: the edge pixels continue the gradient of the inside.
    for (const QImage& image : {plain, focus}) {
        // Compares column 0 with column 3 at half height; a drawn border would make a step, while
        // up to 8 of 255 grey levels passes as gradient.
        QVERIFY(qAbs(brightness(image, 0, 40) - brightness(image, 3, 40)) <= 8);
    }
}

void TestGlobals::curAudioAccessors()
{
    setCurAudio("usbxxx");
    QCOMPARE(getCurAudio(), QString("usbxxx"));
    // A null string clears the choice, which also leaves the global empty for later code.
    setCurAudio(QString());
    QVERIFY(getCurAudio().isEmpty());
}

QTEST_MAIN(TestGlobals)
#include "tst_globals.moc"
