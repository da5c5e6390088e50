/*
 * Replaces the base class's test of a single key column with a search through the display texts of
 * the source's columns, accepting a row at the first match. The constructor sets the case rules
 * that the pattern and any sorting use.
 */
#include "screens/playlisttableproxymodel.h"

#include <QRegExp>

PlaylistTableProxyModel::PlaylistTableProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Lets the proxy filter again when the source's data changes.
    setDynamicSortFilter(true);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

bool PlaylistTableProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QRegExp pattern = filterRegExp();
    const int columns = source->columnCount(sourceParent);
    for (int column = 0; column < columns; ++column) {
        const QString text = source->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
        // An empty pattern matches at position 0, so without a search text the rows stay visible.
        if (text.indexOf(pattern) != -1)
            return true;
    }
    return false;
}
