#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QString>

#include <memory>

// One-line label that scrolls its text to the left, one pixel every 50 ms,
// while the text is at least as wide as the label, and shows it still (left
// or centred) when it fits. The queue table lays two of them over its current
// row. A picture given with QLabel::setPixmap is drawn behind the text.
class Ticker : public QLabel
{
    Q_OBJECT
public:
    explicit Ticker(QLabel* parent = nullptr);
    ~Ticker() override;

    // Hides QLabel::setText: the text is drawn by the ticker itself and
    // measured with font. The scroll position is kept.
    void setText(const QString& text, QFont font);

    QSize sizeHint() const override;

    const QString& tickerText() const { return m_text; }
    int offset() const { return m_offset; }
    int timerId() const { return m_timerId; } // 0 while hidden

    // A text that fits is drawn centred instead of left.
    bool m_alignCenter = false;

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int textWidth() const;

    QString m_text;
    int m_offset = 0;
    int m_timerId = 0;
    QFont m_font;
    std::unique_ptr<QFontMetrics> m_metrics;
};
