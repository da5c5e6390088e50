/*
 * Keeps the list of share records behind the table and answers the view's queries from it by row
 * number. Records enter through addOneServerInfo(), which owns them from then on; a replacing
 * record or the destructor deletes them. The static instance lets the check-box delegate look up a
 * row's mounted flag.
 */
#include "storage/csmbservertablemodel.h"

namespace {
const int kColumns = 2;
} // namespace

CSmbServerTableModel* CSmbServerTableModel::instance = nullptr;

CSmbServerTableModel::CSmbServerTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    instance = this;
}

CSmbServerTableModel::~CSmbServerTableModel()
{
    qDeleteAll(servers);
    // A model built later may have taken the pointer over, so only its current holder clears it.
    if (instance == this)
        instance = nullptr;
}

int CSmbServerTableModel::rowCount(const QModelIndex&) const
{
    return servers.size();
}

int CSmbServerTableModel::columnCount(const QModelIndex&) const
{
    return kColumns;
}

QVariant CSmbServerTableModel::data(const QModelIndex& index, int role) const
{
    // Column 1 has no display text, as the delegate paints it.
    if (role != Qt::DisplayRole || index.column() != 0 || index.row() < 0 || index.row() >= servers.size())
        return QVariant();
    const SmbServerInfo* info = servers.at(index.row());
    return info->netbiosName + QLatin1Char('/') + info->share;
}

QVariant CSmbServerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Share path");
    if (section == 1)
        return tr("Status");
    return QVariant();
}

SmbServerInfo* CSmbServerTableModel::getServerInfoByIndex(const QModelIndex& index) const
{
    if (index.row() < 0 || index.row() >= servers.size())
        return nullptr;
    return servers.at(index.row());
}

int CSmbServerTableModel::rowOfShare(const SmbServerInfo& key) const
{
    for (int row = 0; row < servers.size(); ++row) {
        if (servers.at(row)->sameShare(key))
            return row;
    }
    return -1;
}

// Both info and a replaced record may be deleted by the time this returns, so a caller must not
// use earlier pointers to either.
void CSmbServerTableModel::addOneServerInfo(SmbServerInfo* info)
{
    beginResetModel();
    bool keep = true;
    for (int row = 0; row < servers.size(); ++row) {
        SmbServerInfo* existing = servers.at(row);
        if (*existing == *info) {
            keep = false;
            break;
        }
        // The name is not compared: the same address and share under a new server name replaces
        // the old row.
        if (existing->ip == info->ip && existing->share == info->share) {
            if (existing->mounted) {
                keep = false;
            } else {
                servers.removeAt(row);
                delete existing;
            }
            break;
        }
    }
    if (keep)
        servers.append(info);
    else
        delete info;
    endResetModel();
}
