#include "common/mountlist.h"

#include "common/ccommon.h"

#include <QSettings>
#include <unistd.h>

const char* const MountList::kDefaultPath = "/opt/zorvik/mount.ini";
const char* const MountList::kShareRoot = "/mpd/smb";

namespace {
const char kCountKey[] = "mount_count";
const char kEntryKey[] = "mount_cmd%1";
const char kEntryTemplate[] =
    "mount -t cifs -o username=%1,password=%2,nounix,noserverino,iocharset=utf8 //%3/%4 %5";
const char kUserField[] = "username=";
const char kPasswordField[] = ",password=";
const char kPasswordKey[] = "password=";
// The fixed text between the password and the server address.
const char kOptionsTail[] = ",nounix,noserverino,iocharset=utf8 //";
// "/mpd/smb/nas/music" splits into an empty field, "mpd", "smb" and "nas", so field 3 is the
// server.
const int kServerField = 3;  // of the mount point split at "/"
const int kAddressField = 2; // of an entry split at "/"

// The text after the first `key` up to the next "," (to the end without one).
QString fieldAfter(const QString& entry, const QString& key)
{
    const int at = entry.indexOf(key);
    if (at < 0)
        return QString();
    const int start = at + key.size();
    const int end = entry.indexOf(QLatin1Char(','), start);
    return entry.mid(start, end < 0 ? -1 : end - start);
}
} // namespace

QString MountList::entry(const QString& user, const QString& password, const QString& address,
                         const QString& share, const QString& mountPoint)
{
    // One arg() call with all five texts replaces the markers in a single pass, so a "%3" inside a
    // password stays as it is.
    return QString::fromLatin1(kEntryTemplate)
        .arg(user, password, address, escape(share), escape(mountPoint));
}

// Only what the reading rule takes apart is escaped: the ASCII blank (as
// files of earlier versions wrote it), the single quote and the backslash
// itself. Any other character, a non-ASCII space included, stays as it is.
QString MountList::escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char(' ') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString MountList::unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // Steps onto the character after the backslash, which is then copied whatever it is; a
        // lone backslash at the end is dropped.
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        else if (text.at(i) == QLatin1Char('\\'))
            continue;
        out += text.at(i);
    }
    return out;
}

QString MountList::mountPoint(const QString& entry)
{
    const QString root = QString::fromLatin1(kShareRoot);
    // The mount point ends the entry, so the last match counts even when an earlier field holds
    // the same text.
    const int at = entry.lastIndexOf(root);
    if (at < 0)
        return root;
    return root + unescape(entry.mid(at + root.size()));
}

QString MountList::serverName(const QString& entry)
{
    return mountPoint(entry).section(QLatin1Char('/'), kServerField, kServerField);
}

QString MountList::serverAddress(const QString& entry)
{
    const QString tail = QString::fromLatin1(kOptionsTail);
    const int at = entry.lastIndexOf(tail);
    if (at < 0)
        return entry.section(QLatin1Char('/'), kAddressField, kAddressField);
    const int start = at + tail.size();
    const int end = entry.indexOf(QLatin1Char('/'), start);
    return entry.mid(start, end < 0 ? -1 : end - start);
}

QString MountList::userName(const QString& entry)
{
    return fieldAfter(entry, QString::fromLatin1(kUserField));
}

QString MountList::password(const QString& entry)
{
    const QString tail = QString::fromLatin1(kOptionsTail);
    const int end = entry.lastIndexOf(tail);
    const int user = entry.indexOf(QLatin1String(kUserField));
    // In "username=ann,password=a,b,nounix,..." the password runs from this key to the last fixed
    // tail, which gives "a,b" with its comma.
    const int at = user < 0 ? -1 : entry.indexOf(QLatin1String(kPasswordField), user);
    if (end < 0 || at < 0 || at > end)
        return fieldAfter(entry, QString::fromLatin1(kPasswordKey));
    const int start = at + int(sizeof(kPasswordField)) - 1;
    return entry.mid(start, end - start);
}

QStringList MountList::read(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    const int count = settings.value(QLatin1String(kCountKey), 0).toInt();
    QStringList entries;
    for (int i = 1; i <= count; ++i)
        entries += settings.value(QString::fromLatin1(kEntryKey).arg(i)).toString();
    return entries;
}

bool MountList::add(const QString& entry, const QString& path)
{
    QStringList entries = read(path);
    // Whole texts are compared, so the same share with another password is a new entry.
    if (entries.contains(entry))
        return false;
    const int oldCount = entries.size();
    entries += entry;
    return write(path, entries, oldCount);
}

bool MountList::removeMountPoint(const QString& mountPoint, const QString& path)
{
    const QStringList entries = read(path);
    QStringList kept;
    for (const QString& entry : entries) {
        // Qualified because the parameter hides the method of the same name.
        if (MountList::mountPoint(entry) != mountPoint)
            kept += entry;
    }
    if (kept.size() == entries.size())
        return false;
    return write(path, kept, entries.size());
}

bool MountList::write(const QString& path, const QStringList& entries, int oldCount)
{
    // Comes first, so that the file is already private when the passwords go in.
    if (!CCommon::makePrivateFile(path))
        return false;
    QSettings settings(path, QSettings::IniFormat);
    for (int i = 0; i < entries.size(); ++i)
        settings.setValue(QString::fromLatin1(kEntryKey).arg(i + 1), entries.at(i));
    // Removes the keys left over from a longer list: when three entries shrink to two, mount_cmd3
    // goes.
    for (int i = entries.size() + 1; i <= oldCount; ++i)
        settings.remove(QString::fromLatin1(kEntryKey).arg(i));
    settings.setValue(QLatin1String(kCountKey), entries.size());
    settings.sync();
    const bool written = settings.status() == QSettings::NoError;
    // sync() may put a new file in place of the old one, so the mode is set again.
    CCommon::makePrivateFile(path);
    ::sync();
    return written;
}
