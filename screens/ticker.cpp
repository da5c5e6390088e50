#include "screens/ticker.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {
const int kTickMs = 50;    // one pixel further every tick
const int kLeftMargin = 3; // indent of a text that fits, left-aligned
const char* const kPaintFamily = "PingFang SC";
} // namespace

Ticker::Ticker(QLabel* parent) : QLabel(parent) {}

Ticker::~Ticker() = default;

void Ticker::setText(const QString& text, QFont font)
{
    m_font = font;
    m_metrics = std::make_unique<QFontMetrics>(m_font);
    QWidget::setFont(m_font);
    m_text = text;
    update();
    updateGeometry();
}

QSize Ticker::sizeHint() const
{
    if (m_metrics)
        return m_metrics->size(Qt::AlignRight, m_text);
    return fontMetrics().size(Qt::AlignRight, m_text);
}

// Without metrics there has been no setText, and so no text to draw.
int Ticker::textWidth() const
{
    return m_metrics ? m_metrics->horizontalAdvance(m_text) : 0;
}

void Ticker::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QLabel::timerEvent(event);
        return;
    }
    const int w = textWidth();
    if (w > width() - 1) {
        ++m_offset;
        if (m_offset >= w)
            m_offset = 0;
        update();
    }
}

// The label's own painting (style sheet, frame and the picture of
// setPixmap) comes first, so that the picture lies behind the text.
void Ticker::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);

    const int w = textWidth();
    if (w == 0)
        return;
    QPainter painter(this);
    QFont font(QString::fromLatin1(kPaintFamily));
    if (m_font.pointSizeF() > 0)
        font.setPointSizeF(m_font.pointSizeF());
    else if (m_font.pixelSize() > 0)
        font.setPixelSize(m_font.pixelSize());
    painter.setFont(font);

    const int W = width();
    const int H = height();
    if (w < W) {
        if (m_alignCenter)
            painter.drawText(QRect(W / 2 - w / 2, 0, w, H), Qt::AlignHCenter | Qt::AlignVCenter, m_text);
        else
            painter.drawText(QRect(kLeftMargin, 0, w, H), Qt::AlignLeft | Qt::AlignVCenter, m_text);
        return;
    }
    for (int x = -m_offset; x <= W - 1; x += w)
        painter.drawText(QRect(x, 0, w, H), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void Ticker::showEvent(QShowEvent* event)
{
    if (m_timerId == 0)
        m_timerId = startTimer(kTickMs, Qt::CoarseTimer);
    QLabel::showEvent(event);
}

void Ticker::hideEvent(QHideEvent* event)
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    QLabel::hideEvent(event);
}
