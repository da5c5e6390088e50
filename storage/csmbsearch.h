#pragma once

#include "storage/smbserverinfo.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>

// The share search: finds SMB servers and their disk shares with the Samba
// client tools and hands each share found to the share page as a new record
// (sigSmbServerInfo; the receiver owns it). It lives in a thread of its own,
// started by the constructor, and serves one request at a time: the LAN
// search (findsmb, then a listing of each server), the listing of one
// address, and, called in the network worker's thread at start-up, the
// listing of the server of one saved mount entry (with the entry's user and
// password when the server refuses an anonymous listing). Every listing has
// a time limit.
class CSmbSearch : public QThread
{
    Q_OBJECT
public:
    // The page's listings and the start-up listing (which has the remount's
    // own wait after it). A server that does not list its shares within
    // the start-up bound is left out for the whole start: the bound leaves
    // room for a server that answers on a loaded box (3 s was too short),
    // and holds the start-up well under 10 s for a server that is gone.
    static const int kListingTimeoutMs = 10000;
    static const int kStartupListingTimeoutMs = 5000;
    static const int kFindsmbTimeoutMs = 30000;

    CSmbSearch();
    ~CSmbSearch() override;

    // Lists the disk shares of server.ip; one record per share, copying
    // server (a server named "unknow" is named from the listing first).
    void findSmbShare(SmbServerInfo& server);
    // Parses findsmb's output and lists the shares of each server in it.
    void handleFindsmb(QString& text);

    // Servers of a findsmb output, in order: address (without leading
    // zeros), NetBIOS name and the three bracketed texts.
    static QList<SmbServerInfo> parseFindsmb(const QString& text);
    // The share a line of smbclient's machine listing (-g: type|name|comment)
    // names, exactly as listed; empty for none: a type other than Disk, a
    // hidden share (its name ends in "$"), or a line of another form.
    static QString diskShare(const QString& line);
    // The text of the first "Domain=[...]", empty when the listing has none
    // (Debian's smbclient prints none).
    static QString domainText(const QString& output);
    // A typed or listed IPv4 address as four decimal numbers without
    // leading zeros; empty when it is not one.
    static QString normalizeAddress(const QString& text);
    // Whether a start-up listing names at least one share and no failure.
    static bool holdsShares(const QString& output);

signals:
    void sigSmbServerInfo(SmbServerInfo* smbInfo);
    void sigHideWaiting();

public slots:
    void slotSearchSmbServer();
    void slotSearchSmbServer(SmbServerInfo* smbInfo);
    // Start-up step 1 for one saved mount entry.
    void findSmbShare(QString mount_cmd);

private:
    // smbclient's share listing of address: anonymous, or with user and
    // password (handed over in the environment).
    // `silent` (anonymous listing only): whether the server did not answer.
    static QString listShares(const QString& address, int timeoutMs, const QString& user = QString(),
                              const QString& password = QString(), bool* silent = nullptr);
    // Whether a listing says that the server did not answer at all (no
    // connection, or the listing's time limit ran out).
    static bool serverSilent(const QString& output, bool timedOut);
    // Servers that did not answer a start-up listing: each is tried once
    // per start, not once per saved entry.
    bool isSilentServer(const QString& address) const;
    void markSilentServer(const QString& address);

    mutable QMutex silentMutex;
    QSet<QString> silentServers;
    void emitShares(const QString& output, const SmbServerInfo& base);
};
