#pragma once

// Listing records for the library browser tests, as the MPD worker builds
// them.

#include "common/globals.h"
#include "screens/ccategoryviewmodel.h"

#include <QString>

namespace browserfixture {

using Data = CCategoryViewModel::CCategoryViewModelData;

inline Data* record(int type, const QString& name, const QString& path = QString())
{
    auto* entry = new Data;
    entry->type = type;
    entry->name = name;
    entry->path = path;
    return entry;
}

// count folders named "Album N" below dir.
inline QList<Data*>* folders(const QString& dir, int count)
{
    auto* list = new QList<Data*>;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Album %1").arg(i, 2, 10, QLatin1Char('0'));
        list->append(record(CATEGORY_DIRECTORY, name, dir + QLatin1Char('/') + name));
    }
    return list;
}

} // namespace browserfixture
