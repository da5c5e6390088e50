#pragma once

#include <QSortFilterProxyModel>

// Filter over the play queue: keeps the rows where any column's text holds a
// match of the search pattern (a regular expression, any letter case). The
// queue is never sorted; rows stay in MPD's order.
class PlaylistTableProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit PlaylistTableProxyModel(QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
