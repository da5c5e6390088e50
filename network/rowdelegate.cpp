/*
 * Leaves two QItemDelegate painting steps empty; the rest of each row paints as usual.
 */
#include "network/rowdelegate.h"

RowDelegate::RowDelegate(QObject* parent) : QItemDelegate(parent) {}

void RowDelegate::drawFocus(QPainter*, const QStyleOptionViewItem&, const QRect&) const {}

void RowDelegate::drawCheck(QPainter*, const QStyleOptionViewItem&, const QRect&, Qt::CheckState) const {}
