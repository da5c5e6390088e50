#pragma once

#include <QMetaType>
#include <QString>

// One SMB share of a file server: found by the share search, shown as a row
// of the share table, mounted by the share page. Records travel by pointer;
// the receiver of a record owns it.
struct SmbServerInfo
{
    bool mounted = false; // the page has this share mounted
    QString ip;           // server IPv4 address, dotted quad
    QString share;
    QString user;
    QString password;
    QString workgroup;
    QString os;
    QString comment; // no search fills it
    QString netbiosName;
    QString serverVersion;

    // The nine texts, case-sensitive; `mounted` takes no part.
    bool operator==(const SmbServerInfo& other) const;
    bool operator!=(const SmbServerInfo& other) const { return !(*this == other); }

    // The same share of the same server (address, name and share).
    bool sameShare(const SmbServerInfo& other) const;
    // "/mpd/smb/NAME/SHARE".
    QString mountPoint() const;

    // Whether a server or share name may be a folder name below /mpd/smb:
    // not empty, ".", "..", and no "/" or control character.
    static bool usableName(const QString& name);
};

Q_DECLARE_METATYPE(SmbServerInfo*)
