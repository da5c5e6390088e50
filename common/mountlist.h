#pragma once

#include <QString>
#include <QStringList>

// The list of saved network-share mounts, /opt/zorvik/mount.ini (INI,
// section General): `mount_count` and the entries "mount_cmd1" ..
// "mount_cmdN", numbered without gaps. An entry records one successful mount
// as the text
//   mount -t cifs -o username=U,password=P,nounix,noserverino,iocharset=utf8 //A/S M
// with user name and password unchanged, and share S and mount point M with
// a backslash before every single quote, ASCII blank and backslash. An entry is only
// read, never run. The file holds passwords: it is 0600 from its creation.
class MountList
{
public:
    MountList() = delete;

    static const char* const kDefaultPath;
    static const char* const kShareRoot; // "/mpd/smb": the mount points' root

    // The entry for one mount.
    static QString entry(const QString& user, const QString& password, const QString& address,
                         const QString& share, const QString& mountPoint);
    // Backslash before every single quote, ASCII blank and backslash; every
    // other character (a non-ASCII space too) unchanged.
    static QString escape(const QString& text);
    // Each backslash dropped, the character after it kept.
    static QString unescape(const QString& text);

    // Reading an entry. The mount point: "/mpd/smb" and the text after the
    // last "/mpd/smb", unescaped. The server name: the fourth "/" field of
    // the mount point, empty when it has none.
    static QString mountPoint(const QString& entry);
    static QString serverName(const QString& entry);
    // The server address, user name and password are read against the
    // entry's fixed text, so that "/", "," or "=" in a password do not move
    // them; an entry without that text is read by its "/" and "," fields.
    static QString serverAddress(const QString& entry);
    static QString userName(const QString& entry);
    static QString password(const QString& entry);

    // The entries 1 .. mount_count of the file (a missing key reads empty).
    static QStringList read(const QString& path = QString::fromLatin1(kDefaultPath));
    // Appends entry unless an equal one is there. False when nothing was
    // written (already listed, or the file could not be written).
    static bool add(const QString& entry, const QString& path = QString::fromLatin1(kDefaultPath));
    // Drops every entry whose mount point is mountPoint and numbers the rest
    // from 1. False when none was dropped or the file could not be written.
    static bool removeMountPoint(const QString& mountPoint,
                                 const QString& path = QString::fromLatin1(kDefaultPath));

private:
    static bool write(const QString& path, const QStringList& entries, int oldCount);
};
