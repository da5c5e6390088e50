/*
 * Tells sd disk names from partition names by pattern and cuts a device name down to its disk.
 */
#include "storage/diskname.h"

#include <QRegularExpression>

namespace {
const int kDiskNameLength = 3;

bool matchesWhole(const QString& name, const QString& pattern)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(name).hasMatch();
}
} // namespace

bool DiskName::isDisk(const QString& name)
{
    return matchesWhole(name, QStringLiteral("sd[a-z]"));
}

bool DiskName::isPartition(const QString& name)
{
    // Accepts sda1 to sda999, but not sda0 or sda01.
    return matchesWhole(name, QStringLiteral("sd[a-z][1-9][0-9]{0,2}"));
}

bool DiskName::isDiskOrPartition(const QString& name)
{
    return isDisk(name) || isPartition(name);
}

QString DiskName::diskOf(const QString& device)
{
    // The name is not checked here: sda12 gives sda, and other text is cut just the same.
    return device.left(kDiskNameLength);
}
