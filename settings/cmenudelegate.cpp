#include "settings/cmenudelegate.h"

#include "settings/cmenulistmodel.h"

#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QPalette>

namespace {
const QColor kSelectedColour(195, 200, 200, 100);
} // namespace

CMenuDelegate::CMenuDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CMenuDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    QStyleOptionViewItem copy(option);
    if (copy.state & QStyle::State_Selected)
        copy.palette.setBrush(QPalette::Highlight, QBrush(kSelectedColour));
    QStyledItemDelegate::paint(painter, copy, index);
}

bool CMenuDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.isValid())
        choose(index);
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void CMenuDelegate::Remoter_OK_PRESSED(QModelIndex index)
{
    choose(index);
}

void CMenuDelegate::choose(const QModelIndex& index)
{
    if (index.row() == CMenuListModel::kExitRow)
        emit sigExitMenu();
    else
        emit sigBtnClicked(index);
}
