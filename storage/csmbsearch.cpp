#include "storage/csmbsearch.h"

#include "common/boundedcommand.h"
#include "common/ccommon.h"
#include "common/globals.h"
#include "common/mountlist.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace {
const char kUnknownName[] = "unknow";
const char kWorkgroup[] = "WORKGROUP";
// "-g": one share a line, type|name|comment (a name holds no "|").
const char kListingAnonymous[] = "smbclient -g -L %1 -N";
const char kListingWithUser[] = "smbclient -g -L %1";
const char kUserVariable[] = "LOGNAME";
const char kSplitUserVariable[] = "USER";
const char kPasswordVariable[] = "PASSWD";
const QChar kFieldSeparator = QLatin1Char('|');
const char kDiskType[] = "Disk";
const QChar kHiddenMark = QLatin1Char('$');
const char kFindsmb[] = "findsmb";
const char kErrorMark[] = "failed (Error NT_STATUS_";
const char kDomainMark[] = "Domain=[";
// smbclient's failures that say the server itself did not answer.
const char* const kSilentServerMarks[] = {"NT_STATUS_HOST_UNREACHABLE", "NT_STATUS_IO_TIMEOUT",
                                          "NT_STATUS_CONNECTION_REFUSED", "NT_STATUS_NETWORK_UNREACHABLE"};
const int kAddressParts = 4;
const int kAddressPartTop = 255;
const int kBracketTexts = 3;

const QRegularExpression& addressPattern()
{
    static const QRegularExpression re(
        QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)"));
    return re;
}

// Finds a word after white space that is followed by "*", "+" or more white space; in " NAS1
// [HOME]" the second capture is "NAS1". A word that directly ends the text does not match.
const QRegularExpression& namePattern()
{
    static const QRegularExpression re(QStringLiteral("(\\s+([A-Za-z0-9\\-_]+)(\\*|\\s|\\+){1})"));
    return re;
}

const QRegularExpression& bracketPattern()
{
    static const QRegularExpression re(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    return re;
}

// A listing that is one error line (and its line end) names no share.
bool isErrorOnly(const QString& output)
{
    // "error" with its line end splits into two pieces, the text and an empty string; a listing
    // with shares has more lines.
    return output.split(QLatin1Char('\n')).size() == 2;
}
} // namespace

// Whether a start-up listing names a share: not empty, no failure, and at
// least one disk share line.
bool CSmbSearch::holdsShares(const QString& output)
{
    if (output.isEmpty() || output.contains(QLatin1String(kErrorMark)))
        return false;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (!diskShare(line).isEmpty())
            return true;
    }
    return false;
}

// Built without a parent, since Qt does not move an object that has one. After the move, queued
// slots run in run()'s event loop, which start() sets going.
CSmbSearch::CSmbSearch() : QThread(nullptr)
{
    qRegisterMetaType<SmbServerInfo*>("SmbServerInfo*");
    moveToThread(this);
    start(QThread::InheritPriority);
}

bool CSmbSearch::isSilentServer(const QString& address) const
{
    QMutexLocker lock(&silentMutex);
    return silentServers.contains(address);
}

void CSmbSearch::markSilentServer(const QString& address)
{
    QMutexLocker lock(&silentMutex);
    silentServers.insert(address);
}

// To be called from another thread, as a thread cannot wait for itself. quit() takes effect when
// the running slot returns, so a search under way is finished first.
CSmbSearch::~CSmbSearch()
{
    quit();
    wait();
}

QString CSmbSearch::normalizeAddress(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != kAddressParts)
        return QString();
    QStringList numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok || part.isEmpty() || value < 0 || value > kAddressPartTop)
            return QString();
        numbers += QString::number(value);
    }
    return numbers.join(QLatin1Char('.'));
}

QString CSmbSearch::diskShare(const QString& line)
{
    const int typeEnd = line.indexOf(kFieldSeparator);
    if (typeEnd < 0 || line.leftRef(typeEnd) != QLatin1String(kDiskType))
        return QString();
    const int nameEnd = line.indexOf(kFieldSeparator, typeEnd + 1);
    if (nameEnd < 0)
        return QString();
    const QString name = line.mid(typeEnd + 1, nameEnd - typeEnd - 1);
    if (name.isEmpty() || name.endsWith(kHiddenMark))
        return QString();
    return name;
}

QString CSmbSearch::domainText(const QString& output)
{
    const int at = output.indexOf(QLatin1String(kDomainMark));
    if (at < 0)
        return QString();
    // sizeof counts the closing null, so the 1 is taken off: the mark is 8 characters long, and
    // "Domain=[HOME] OS=[Unix]" gives "HOME".
    const QString rest = output.mid(at + int(sizeof(kDomainMark)) - 1);
    return rest.section(QLatin1Char(']'), 0, 0);
}

QList<SmbServerInfo> CSmbSearch::parseFindsmb(const QString& text)
{
    // Line ends turn into single spaces here, so the servers are told apart by their addresses and
    // not by lines.
    const QString line = text.simplified();
    QList<SmbServerInfo> servers;
    int position = 0;
    QRegularExpressionMatch address;
    while ((address = addressPattern().match(line, position)).hasMatch()) {
        // Moving past the address makes each round advance, which ends the loop; the name is then
        // looked for behind it.
        position = address.capturedEnd();
        const QRegularExpressionMatch name = namePattern().match(line, position);
        if (!name.hasMatch())
            break;
        SmbServerInfo server;
        server.ip = normalizeAddress(address.captured());
        server.netbiosName = name.captured(2).trimmed();
        // The brackets are taken in the order they follow the name: "[HOME] [Unix] [Samba]" fills
        // workgroup, os and serverVersion. The first one missing leaves the remaining fields
        // empty.
        QString* texts[kBracketTexts] = {&server.workgroup, &server.os, &server.serverVersion};
        int from = name.capturedEnd();
        for (QString* out : texts) {
            const QRegularExpressionMatch bracket = bracketPattern().match(line, from);
            if (!bracket.hasMatch())
                break;
            *out = bracket.captured(1).trimmed();
            from = bracket.capturedEnd();
        }
        if (!server.ip.isEmpty())
            servers += server;
    }
    return servers;
}

bool CSmbSearch::serverSilent(const QString& output, bool timedOut)
{
    if (timedOut)
        return true;
    for (const char* mark : kSilentServerMarks) {
        if (output.contains(QLatin1String(mark)))
            return true;
    }
    return false;
}

QString CSmbSearch::listShares(const QString& address, int timeoutMs, const QString& user,
                               const QString& password, bool* silent)
{
    const QString quoted = CCommon::shellQuote(address);
    if (user.isEmpty()) {
        const BoundedCommand::Result result =
            BoundedCommand::run(QString::fromLatin1(kListingAnonymous).arg(quoted), timeoutMs);
        const QString output = QString::fromUtf8(result.output);
        if (silent)
            *silent = serverSilent(output, result.timedOut);
        return output;
    }
    // smbclient takes the user name as it is from LOGNAME while USER is not
    // set, and the password from PASSWD. USER, -U and an -A file all split
    // the name at "%", "\\" and "@", and an -A file drops a password's
    // leading and trailing blanks, so neither carries every name and
    // password (Samba 4.17).
    QProcessEnvironment secret;
    secret.insert(QString::fromLatin1(kUserVariable), user);
    secret.insert(QString::fromLatin1(kPasswordVariable), password);
    return QString::fromUtf8(BoundedCommand::run(QString::fromLatin1(kListingWithUser).arg(quoted), timeoutMs,
                                                 secret, {QString::fromLatin1(kSplitUserVariable)})
                                 .output);
}

void CSmbSearch::emitShares(const QString& output, const SmbServerInfo& base)
{
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QString share = diskShare(line);
        if (share.isEmpty())
            continue;
        // Each share gets its own copy, since the receiver keeps and frees records one by one.
        // User and password in base go along, so a row found through a saved entry can be mounted
        // without the dialog.
        auto* info = new SmbServerInfo(base);
        info->share = share;
        emit sigSmbServerInfo(info);
    }
}

void CSmbSearch::findSmbShare(SmbServerInfo& server)
{
    const QString output = listShares(server.ip, kListingTimeoutMs);
    if (output.isEmpty() || isErrorOnly(output))
        return;
    // Reached with a typed address. Domain "HOME" becomes the name, but "WORKGROUP" is a common
    // default that would give many servers the same folder, so the address is used instead.
    if (server.netbiosName == QLatin1String(kUnknownName)) {
        const QString domain = domainText(output);
        server.netbiosName =
            domain.isEmpty() || domain == QLatin1String(kWorkgroup) || !SmbServerInfo::usableName(domain)
                ? server.ip
                : domain;
    }
    emitShares(output, server);
}

void CSmbSearch::handleFindsmb(QString& text)
{
    QList<SmbServerInfo> servers = parseFindsmb(text);
    // The servers are asked one after another, each with its own time limit, so the whole search
    // takes longer the more servers are silent.
    for (SmbServerInfo& server : servers)
        findSmbShare(server);
}

void CSmbSearch::slotSearchSmbServer()
{
    const BoundedCommand::Result result =
        BoundedCommand::run(QString::fromLatin1(kFindsmb), kFindsmbTimeoutMs);
    QString text = QString::fromUtf8(result.output);
    if (!text.isEmpty())
        handleFindsmb(text);
    // Sent even when nothing was found, because the page shows its waiting overlay for each
    // search.
    emit sigHideWaiting();
}

void CSmbSearch::slotSearchSmbServer(SmbServerInfo* smbInfo)
{
    if (smbInfo) {
        smbInfo->ip = normalizeAddress(smbInfo->ip);
        if (!smbInfo->ip.isEmpty())
            findSmbShare(*smbInfo);
    }
    emit sigHideWaiting();
    // The slot owns the request; the shares were sent as copies, so nothing still refers to it.
    // Deleting null is harmless.
    delete smbInfo;
}

// The server is named as the saved entry names it (its mount point), so
// that the record matches the entry whichever search first found it. An
// anonymous listing the server refuses is made again with the saved user.
void CSmbSearch::findSmbShare(QString mount_cmd)
{
    SmbServerInfo base;
    base.ip = normalizeAddress(MountList::serverAddress(mount_cmd));
    base.netbiosName = MountList::serverName(mount_cmd);
    base.user = MountList::userName(mount_cmd);
    base.password = MountList::password(mount_cmd);
    if (base.ip.isEmpty() || !SmbServerInfo::usableName(base.netbiosName) || isSilentServer(base.ip)) {
        auto_mount_flag = true; // no record will come
        return;
    }
    bool silent = false;
    QString output = listShares(base.ip, kStartupListingTimeoutMs, QString(), QString(), &silent);
    if (silent) {
        markSilentServer(base.ip);
        auto_mount_flag = true;
        return;
    }
    if (!holdsShares(output) && !base.user.isEmpty())
        output = listShares(base.ip, kStartupListingTimeoutMs, base.user, base.password);
    if (!holdsShares(output)) {
        auto_mount_flag = true;
        return;
    }
    const QString domain = domainText(output);
    base.workgroup = domain.isEmpty() ? QString::fromLatin1(kWorkgroup) : domain;
    emitShares(output, base);
}
