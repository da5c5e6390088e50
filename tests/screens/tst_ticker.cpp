/*
 * Checks a label that scrolls its text to the left when the text does not fit. Real time plays no
 * part: the tests send timer events carrying the ticker's own timer id, then read its offset or
 * grab its picture and compare pixels. Expected widths are measured with the same font that is
 * given to setText(), so they hold for whatever font the system supplies. The ticker has to be
 * shown before it is ticked, since its timer runs only while it is visible.
 */
#include "screens/ticker.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimerEvent>
#include <QtTest>

namespace {
const QColor kBackground(10, 20, 30);
const QColor kInk(Qt::white);
const int kHeight = 40;

QFont tickerFont()
{
    QFont font(QStringLiteral("PingFang SC"));
    font.setPointSize(14);
    return font;
}

int advance(const QString& text)
{
    return QFontMetrics(tickerFont()).horizontalAdvance(text);
}

// A shown ticker of the given width on a plain background.
struct Shown
{
    // The ticker fills its background with one known colour, which lets the tests tell drawn
    // pixels from empty ones.
    Ticker ticker;
    explicit Shown(const QString& text, int width)
    {
        QPalette palette = ticker.palette();
        palette.setColor(QPalette::Window, kBackground);
        palette.setColor(QPalette::WindowText, kInk);
        ticker.setPalette(palette);
        ticker.setAutoFillBackground(true);
        ticker.setText(text, tickerFont());
        ticker.resize(width, kHeight);
        ticker.show();
    }
    // One beat of the ticker's own timer, delivered at once.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            // The id is read anew for each beat, because hiding and showing the ticker may give it
            // another timer. sendEvent() handles the event before it returns, so the offset can be
            // checked right away.
            QTimerEvent event(ticker.timerId());
            QCoreApplication::sendEvent(&ticker, &event);
        }
    }
    QImage picture() { return ticker.grab().toImage(); }
};

// Columns holding something other than the background: first and last.
QPair<int, int> inkColumns(const QImage& image)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (QColor(image.pixel(x, y)) != kBackground) {
                if (first < 0)
                    first = x;
                last = x;
                // One differing pixel is enough for the column to count, so the rest of it is
                // skipped.
                break;
            }
        }
    }
    // Both values are -1 when the whole image has the background colour.
    return {first, last};
}

// A Qt message handler is a plain function without a user pointer, so what it needs is kept in
// these two variables.
QtMessageHandler previousHandler = nullptr;
QStringList painterWarnings;
void recordPainterWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("QPainter")))
        painterWarnings << message;
    // Messages are passed on after they have been recorded, so the test log still shows them.
    previousHandler(type, context, message);
}

const QString kLong = QStringLiteral("A very long title that runs through its cell and on and on");
} // namespace

class TestTicker : public QObject
{
    Q_OBJECT
private slots:
    void constructed();
    void setTextMeasures();
    void scrollsOnlyWhenAtLeastAsWide_data();
    void scrollsOnlyWhenAtLeastAsWide();
    void wrapsAfterOneTextWidth();
    void movesOnePixelPerTick();
    void emptyTextDrawsNothing();
    void noTextYet();
    void hideStopsShowResumes();
    void newTextKeepsPosition();
    void alignment_data();
    void alignment();
    void centredFlagScrollsAlike();
    void pictureLiesBehindText();
    void foreignTimerIgnored();
};

void TestTicker::constructed()
{
    QLabel parent;
    Ticker ticker(&parent);
    QCOMPARE(ticker.parentWidget(), &parent);
    QVERIFY(!ticker.m_alignCenter);
    QCOMPARE(ticker.offset(), 0);
    // The id is 0 while no timer runs, which is the case until the ticker is shown.
    QCOMPARE(ticker.timerId(), 0);
    QVERIFY(ticker.tickerText().isEmpty());
}

void TestTicker::setTextMeasures()
{
    Ticker ticker;
    ticker.setText("07", tickerFont());
    QCOMPARE(ticker.tickerText(), QString("07"));
    QCOMPARE(ticker.font().family(), tickerFont().family());
    QCOMPARE(ticker.font().pointSize(), tickerFont().pointSize());
    QCOMPARE(ticker.text(), QString()); // the label's own text stays unused
    // The size comes from the text given to setText(), even though the label's own text is empty.
    QCOMPARE(ticker.sizeHint(), QFontMetrics(tickerFont()).size(Qt::AlignRight, "07"));
    ticker.setText("one\ntwo", tickerFont());
    QCOMPARE(ticker.sizeHint().height(), QFontMetrics(tickerFont()).size(0, "one\ntwo").height());
}

void TestTicker::scrollsOnlyWhenAtLeastAsWide_data()
{
    QTest::addColumn<int>("extraWidth"); // label width minus text width
    QTest::addColumn<int>("offset");
    // Equal widths already count as too wide, so three beats move the text by 3. A single spare
    // pixel, as in the next row, keeps it at 0.
    QTest::newRow("exactly as wide") << 0 << 3;
    QTest::newRow("one pixel narrower than the label") << 1 << 0;
    QTest::newRow("much wider") << -200 << 3;
    QTest::newRow("much narrower") << 200 << 0;
}

void TestTicker::scrollsOnlyWhenAtLeastAsWide()
{
    QFETCH(int, extraWidth);
    QFETCH(int, offset);
    Shown shown(kLong, advance(kLong) + extraWidth);
    // The timer runs for text that fits as well; in that case the beats leave the offset alone.
    QVERIFY(shown.ticker.timerId() != 0);
    shown.tick(3);
    QCOMPARE(shown.ticker.offset(), offset);
}

// 100 pixels wide, about 300 pixels of text: after one text width of ticks
// (15 s at 20 pixels a second) the text is back at its start.
void TestTicker::wrapsAfterOneTextWidth()
{
    QString text = QStringLiteral("Kind of Blue");
    // Dots are added until the text is at least 300 pixels wide, so the test does not depend on
    // how wide the font is.
    while (advance(text) < 300)
        text += QLatin1Char('.');
    const int w = advance(text);
    Shown shown(text, 100);
    const QImage start = shown.picture();
    // The offset climbs to w - 1 and the next beat returns it to 0, never reaching w. The picture
    // must then equal the starting one exactly, so the jump cannot be seen.
    shown.tick(w - 1);
    QCOMPARE(shown.ticker.offset(), w - 1);
    QVERIFY(shown.picture() != start);
    shown.tick();
    QCOMPARE(shown.ticker.offset(), 0);
    QCOMPARE(shown.picture(), start);
}

void TestTicker::movesOnePixelPerTick()
{
    Shown shown(kLong, 120);
    shown.tick(5);
    const QImage before = shown.picture();
    shown.tick();
    const QImage after = shown.picture();
    // Everything moved one pixel to the left.
    QCOMPARE(after.copy(0, 0, 119, kHeight), before.copy(1, 0, 119, kHeight));
    QVERIFY(after != before);
}

void TestTicker::emptyTextDrawsNothing()
{
    Shown shown(QString(), 50);
    shown.tick(10);
    QCOMPARE(shown.ticker.offset(), 0);
    QCOMPARE(inkColumns(shown.picture()).first, -1);
}

void TestTicker::noTextYet()
{
    Ticker ticker;
    ticker.resize(50, kHeight);
    // Before setText() has been called, the size hint is that of an empty string in the widget's
    // current font.
    QCOMPARE(ticker.sizeHint(), ticker.fontMetrics().size(Qt::AlignRight, QString()));
    ticker.show();
    QTimerEvent event(ticker.timerId());
    QCoreApplication::sendEvent(&ticker, &event);
    QCOMPARE(ticker.offset(), 0);
    ticker.grab(); // paints without metrics
}

void TestTicker::hideStopsShowResumes()
{
    Shown shown(kLong, 100);
    shown.tick(5);
    shown.ticker.hide();
    QCOMPARE(shown.ticker.timerId(), 0);
    // Hiding stops the timer but keeps the offset, so the text goes on from 5 to 6 after it is
    // shown again.
    QCOMPARE(shown.ticker.offset(), 5);
    shown.ticker.show();
    QVERIFY(shown.ticker.timerId() != 0);
    shown.tick();
    QCOMPARE(shown.ticker.offset(), 6);
}

void TestTicker::newTextKeepsPosition()
{
    // Ten pixels is narrower than both texts, so the short one has to scroll too.
    Shown shown(kLong, 10);
    shown.tick(150);
    shown.ticker.setText("Short one", tickerFont());
    QCOMPARE(shown.ticker.offset(), 150);
    // Guards the premise of the test: 150 must lie past the new text's width, or the next beat
    // would give 151 instead of 0.
    QVERIFY(advance("Short one") < 150);
    shown.tick(); // past the new width: starts again
    QCOMPARE(shown.ticker.offset(), 0);
}

void TestTicker::alignment_data()
{
    QTest::addColumn<bool>("centred");
    QTest::newRow("left") << false;
    QTest::newRow("centred") << true;
}

void TestTicker::alignment()
{
    QFETCH(bool, centred);
    const int width = 200;
    Shown shown(QString(), width);
    shown.ticker.m_alignCenter = centred;
    // The flag is set before the text, and the text is much narrower than 200 pixels, so alignment
    // decides where it is drawn.
    shown.ticker.setText("07", tickerFont());
    shown.tick(4);
    QCOMPARE(shown.ticker.offset(), 0);
    const QPair<int, int> ink = inkColumns(shown.picture());
    QVERIFY(ink.first >= 0);
    const int left = ink.first;
    // Counts the empty columns to the right of the text: with the last drawn column at 20, 200 - 1
    // - 20 gives 179.
    const int right = width - 1 - ink.second;
    if (centred) {
        // Three pixels of difference are allowed, since glyphs need not fill their measured width
        // evenly.
        QVERIFY2(qAbs(left - right) <= 3, qPrintable(QStringLiteral("%1 / %2").arg(left).arg(right)));
    } else {
        QVERIFY2(left >= 3 && left <= 6, qPrintable(QString::number(left)));
        QVERIFY(right > 150);
    }
}

void TestTicker::centredFlagScrollsAlike()
{
    Shown plain(kLong, 150);
    Shown centred(kLong, 150);
    centred.ticker.m_alignCenter = true;
    plain.tick(17);
    centred.tick(17);
    QCOMPARE(centred.ticker.offset(), 17);
    // For text too wide to fit, the centring flag must have no effect, so the two pictures have to
    // agree in each pixel.
    QCOMPARE(centred.picture(), plain.picture());
}

// The picture the queue table gives the ticker is painted first, the text
// over it, and no second painter is opened on the widget.
void TestTicker::pictureLiesBehindText()
{
    painterWarnings.clear();
    previousHandler = qInstallMessageHandler(recordPainterWarnings);
    Shown shown(QString(), 200);
    // Twice as wide as the ticker, so the picture reaches the right edge, where its colour is
    // checked.
    QPixmap picture(400, kHeight);
    picture.fill(Qt::red);
    shown.ticker.setPixmap(picture);
    // Setting the text after the picture also shows that the text does not replace the picture.
    shown.ticker.setText("Blue in Green", tickerFont());
    const QImage image = shown.picture();
    // The handler is restored before the checks, because a failing check returns at once and would
    // leave it installed for later tests.
    qInstallMessageHandler(previousHandler);

    QVERIFY2(painterWarnings.isEmpty(), qPrintable(painterWarnings.join('\n')));
    // The top right corner lies clear of the text, so the picture must show there unchanged.
    QCOMPARE(QColor(image.pixel(199, 0)), QColor(Qt::red));
    int white = 0;
    for (int x = 0; x < image.width(); ++x) {
        // The comparison adds 1 for each fully white pixel. Smoothed glyph edges blend with the
        // red and do not count, so more than ten is a modest demand.
        for (int y = 0; y < image.height(); ++y)
            white += QColor(image.pixel(x, y)) == kInk;
    }
    QVERIFY(white > 10);
}

void TestTicker::foreignTimerIgnored()
{
    Shown shown(kLong, 100);
    // An id other than the ticker's own stands for another timer on the same widget, whose beats
    // must not move the text.
    QTimerEvent event(shown.ticker.timerId() + 1000);
    QCoreApplication::sendEvent(&shown.ticker, &event);
    QCOMPARE(shown.ticker.offset(), 0);
}

QTEST_MAIN(TestTicker)
#include "tst_ticker.moc"
