/*
 * Compares share records, derives the folder a share is mounted on and checks names for use in
 * that path. mountPoint() does not check its parts itself; usableName() is the separate test for
 * them.
 */
#include "storage/smbserverinfo.h"

#include "common/mountlist.h"

bool SmbServerInfo::operator==(const SmbServerInfo& other) const
{
    return ip == other.ip && share == other.share && user == other.user && password == other.password &&
           workgroup == other.workgroup && os == other.os && comment == other.comment &&
           netbiosName == other.netbiosName && serverVersion == other.serverVersion;
}

bool SmbServerInfo::sameShare(const SmbServerInfo& other) const
{
    // User and password are left out, so a record with new credentials still matches its share.
    return ip == other.ip && share == other.share && netbiosName == other.netbiosName;
}

QString SmbServerInfo::mountPoint() const
{
    return QStringLiteral("%1/%2/%3").arg(QString::fromLatin1(MountList::kShareRoot), netbiosName, share);
}

bool SmbServerInfo::usableName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // A "/" would add a level to the NAME/SHARE path.
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
