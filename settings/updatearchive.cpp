#include "settings/updatearchive.h"

#include "common/ccommon.h"

#include <QList>
#include <QStringList>

const char* const UpdateArchive::kArchiveName = "Lurano_by_JKV_QEL.tar.gz";
const char* const UpdateArchive::kOuterFolder = "Lurano_by_JKV_QEL";
const char* const UpdateArchive::kInnerArchive = "Lurano_by_JKV.tar.gz";
const char* const UpdateArchive::kInnerFolder = "Lurano_by_JKV";
const char* const UpdateArchive::kWorkFolder = "/tmp/Lurano_by_JKV_QEL";

namespace {
const char* const kMarkerSuffix = ".line";
// Fields of a `tar -tv` line before the member's name: mode, owner/group,
// size, date, time.
const int kFieldsBeforeName = 5;

// The member's name: what follows the fifth blank-separated field.
QString memberName(const QString& line)
{
    int pos = 0;
    for (int field = 0; field < kFieldsBeforeName; ++field) {
        while (pos < line.size() && line.at(pos) == QLatin1Char(' '))
            ++pos;
        while (pos < line.size() && line.at(pos) != QLatin1Char(' '))
            ++pos;
    }
    if (pos >= line.size())
        return QString();
    return line.mid(pos + 1);
}

QString checkName(const QString& name, const QString& folder)
{
    if (name.isEmpty())
        return QStringLiteral("unreadable member");
    if (name.startsWith(QLatin1Char('/')))
        return QStringLiteral("absolute member ") + name;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("member with .. ") + name;
    if (parts.isEmpty() || parts.first() != folder)
        return QStringLiteral("member outside ") + folder + QStringLiteral(": ") + name;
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

QString UpdateArchive::cleanCommand()
{
    return QStringLiteral("rm -rf %1").arg(QLatin1String(kWorkFolder));
}

QString UpdateArchive::innerArchivePath()
{
    return QStringLiteral("%1/%2").arg(QLatin1String(kWorkFolder), QLatin1String(kInnerArchive));
}

QString UpdateArchive::checkListing(const QByteArray& listing, const QString& folder)
{
    const QList<QByteArray> lines = listing.split('\n');
    int members = 0;
    for (const QByteArray& raw : lines) {
        if (raw.isEmpty())
            continue;
        ++members;
        const QString line = QString::fromUtf8(raw);
        const QChar type = line.at(0);
        if (type != QLatin1Char('-') && type != QLatin1Char('d'))
            return QStringLiteral("link or device member ") + line;
        const QString why = checkName(memberName(line), folder);
        if (!why.isEmpty())
            return why;
    }
    if (members == 0)
        return QStringLiteral("empty archive");
    return QString();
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
