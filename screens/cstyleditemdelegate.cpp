/*
 * Draws a cell in two steps, first the model's background brush and then the standard item
 * content, and turns mouse releases on the information cell into a signal. The base paint() calls
 * initStyleOption(), whose override here clears the brush, so the background is not drawn a second
 * time over the first.
 */
#include "screens/cstyleditemdelegate.h"

#include <QBrush>
#include <QEvent>
#include <QPainter>

namespace {
const int kInfoColumn = 0;
} // namespace

CStyledItemDelegate::CStyledItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

CStyledItemDelegate::~CStyledItemDelegate() = default;

void CStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    if (option.state & QStyle::State_Selected)
        return;
    const QBrush background = index.data(Qt::BackgroundRole).value<QBrush>();
    if (background.style() != Qt::NoBrush) {
        painter->save();
        // A texture brush tiles from the painter's brush origin. Without this move a cell would
        // show whatever slice of the picture falls at its place in the viewport; save() and
        // restore() keep the shift from leaking into other cells.
        painter->setBrushOrigin(option.rect.topLeft());
        painter->fillRect(option.rect, background);
        painter->restore();
    }
    QStyledItemDelegate::paint(painter, option, index);
}

// The background is already painted, picture origin at the cell's corner.
void CStyledItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->backgroundBrush = QBrush();
}

bool CStyledItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (index.column() != kInfoColumn)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (event->type() == QEvent::MouseButtonRelease)
        emit sigBtnClicked(index);
    // Events on the information cell, presses included, count as handled here and do not reach the
    // base class.
    return true;
}

void CStyledItemDelegate::slotReceiveSongImage(QPixmap img)
{
    Q_UNUSED(img);
}
