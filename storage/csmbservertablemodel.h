#pragma once

#include "storage/smbserverinfo.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the share table: one record per share found, the share's path
// ("NAME/SHARE") in column 0, the mount state's check box in column 1. The
// model owns the records. A record equal to a row is dropped; one for the
// same address and share as an unmounted row replaces that row (moving to
// the end); a mounted row is never replaced.
class CSmbServerTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CSmbServerTableModel(QObject* parent = nullptr);
    ~CSmbServerTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The record of the index's row; null outside the list.
    SmbServerInfo* getServerInfoByIndex(const QModelIndex& index) const;
    // Takes info and adds it, replaces a row with it, or deletes it.
    void addOneServerInfo(SmbServerInfo* info);
    // The row of the record for the same share as key (address, name and
    // share), -1 when none.
    int rowOfShare(const SmbServerInfo& key) const;

    // A change of a record's mounted flag repaints its check box.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

    static CSmbServerTableModel* instance;

private:
    QList<SmbServerInfo*> servers;
};
