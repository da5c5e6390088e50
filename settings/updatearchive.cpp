#include "settings/updatearchive.h"

#include "common/ccommon.h"

#include <QStringList>

const char* const UpdateArchive::kArchiveName = "Lurano_by_JKV_QEL.tar.gz";
const char* const UpdateArchive::kOuterFolder = "Lurano_by_JKV_QEL";
const char* const UpdateArchive::kInnerArchive = "Lurano_by_JKV.tar.gz";
const char* const UpdateArchive::kInnerFolder = "Lurano_by_JKV";
const char* const UpdateArchive::kWorkFolder = "/tmp/Lurano_by_JKV_QEL";

namespace {
const char* const kMarkerSuffix = ".line";
// Sums stop here, far below overflow.
const qint64 kMaxCountedBytes = qint64(1) << 60;

QString checkName(const QString& name, const QString& folder)
{
    if (name.isEmpty())
        return UpdateArchive::tr("unreadable member");
    if (name.startsWith(QLatin1Char('/')))
        return UpdateArchive::tr("absolute member %1").arg(name);
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return UpdateArchive::tr("member with .. %1").arg(name);
    if (parts.isEmpty() || parts.first() != folder)
        return UpdateArchive::tr("member outside %1: %2").arg(folder, name);
    return QString();
}
} // namespace

QString UpdateArchive::unpackCommand(const QString& archivePath)
{
    return QStringLiteral("tar -xvf %1 -C /tmp/").arg(CCommon::shellQuote(archivePath));
}

QString UpdateArchive::innerUnpackCommand()
{
    return QStringLiteral("cd %1 && tar -xvf %2")
        .arg(QLatin1String(kWorkFolder), QLatin1String(kInnerArchive));
}

QString UpdateArchive::scriptCommand()
{
    const QString folder =
        QStringLiteral("%1/%2").arg(QLatin1String(kWorkFolder), QLatin1String(kInnerFolder));
    return QStringLiteral("cd %1 && %1/update.sh").arg(folder);
}

QString UpdateArchive::boundedCommand(const QString& cmd, int seconds)
{
    return QStringLiteral("timeout -s KILL %1 sh -c %2").arg(seconds).arg(CCommon::shellQuote(cmd));
}

QString UpdateArchive::cleanCommand()
{
    return QStringLiteral("rm -rf %1").arg(QLatin1String(kWorkFolder));
}

QString UpdateArchive::innerArchivePath()
{
    return QStringLiteral("%1/%2").arg(QLatin1String(kWorkFolder), QLatin1String(kInnerArchive));
}

QString UpdateArchive::checkMember(MemberType type, const QString& name, const QString& folder)
{
    if (type == MemberType::Link)
        return tr("link member %1").arg(name);
    if (type != MemberType::File && type != MemberType::Folder)
        return tr("device or other member %1").arg(name);
    return checkName(name, folder);
}

qint64 UpdateArchive::addMember(qint64 bytes, qint64 size)
{
    const qint64 blocks = qBound<qint64>(0, size, kMaxCountedBytes) / kBlockBytes + 2;
    return qMin(kMaxCountedBytes, bytes + blocks * kBlockBytes);
}

bool UpdateArchive::fits(qint64 unpacked, qint64 available)
{
    return unpacked <= available - kSpareBytes;
}

bool UpdateArchive::isInnerArchive(const QString& name)
{
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts == QStringList{QLatin1String(kOuterFolder), QLatin1String(kInnerArchive)};
}

int UpdateArchive::markerLines(const QString& log)
{
    const int end = log.indexOf(QLatin1String(kMarkerSuffix));
    if (end < 0)
        return 0;
    const QString before = log.left(end);
    const QString digits = before.mid(before.lastIndexOf(QLatin1Char('/')) + 1);
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok, 10);
    if (!ok || value < 0) {
        // More digits than a number holds are still a large marker.
        bool allDigits = !digits.isEmpty();
        for (const QChar c : digits)
            allDigits = allDigits && c.isDigit();
        return allDigits ? kMaxMarkerLines : 0;
    }
    return int(qMin<qlonglong>(value, kMaxMarkerLines));
}
