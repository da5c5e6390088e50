#pragma once

#include <QItemDelegate>

// Item delegate of the Wi-Fi chooser's table: rows without a focus
// rectangle and without a check indicator.
class RowDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit RowDelegate(QObject* parent);

protected:
    void drawFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect) const override;
    void drawCheck(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                   Qt::CheckState state) const override;
};
