#include "settings/cmenulistmodel.h"

#include <QBrush>
#include <QSize>

namespace {
// Each entry is 60 pixels high, dark at its edges and lighter in the middle.
const int kEntryWidth = 300;
const int kEntryHeight = 60;
const QColor kEdgeColour(50, 58, 74);
const QColor kMiddleColour(115, 137, 162);
} // namespace

CMenuListModel::CMenuListModel(QObject* parent)
    : QAbstractListModel(parent), background(0, 0, 0, kEntryHeight)
{
    background.setColorAt(0, kEdgeColour);
    background.setColorAt(0.5, kMiddleColour);
    background.setColorAt(1, kEdgeColour);
    retranslateUi();
}

int CMenuListModel::rowCount(const QModelIndex&) const
{
    return kEntryCount;
}

QVariant CMenuListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= kEntryCount ||
        index.column() < 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return entries.value(index.row());
    case Qt::BackgroundRole:
        return QBrush(background);
    case Qt::ForegroundRole:
        return QBrush(Qt::gray);
    case Qt::SizeHintRole:
        return QSize(kEntryWidth, kEntryHeight);
    default:
        return QVariant();
    }
}

QVariant CMenuListModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

void CMenuListModel::retranslateUi()
{
    entries.clear();
    entries << tr("NetWork") << tr("Share") << tr("Language") << tr("Update") << tr("About") << tr("Shutdown")
            << tr("Exit");
}

void CMenuListModel::slotUpnpStateChanged(bool on)
{
    upnpOn = on;
}

void CMenuListModel::slotDLNAStateChanged(bool on)
{
    dlnaOn = on;
}

void CMenuListModel::slotDLNAAutoStateChanged(bool on)
{
    dlnaAutoScanOn = on;
}
