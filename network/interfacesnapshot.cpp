#include "network/interfacesnapshot.h"

#include "common/ccommon.h"
#include "network/netinterface.h"

#include <QFile>
#include <QHostAddress>
#include <QtEndian>

namespace {
// "route del default" removes one default route a call; there is one per
// configured interface at most.
const int kMostDefaultRoutes = 4;
const int kHexBase = 16;
// Columns of a route listing line.
const int kInterfaceColumn = 0;
const int kDestinationColumn = 1;
const int kGatewayColumn = 2;
const int kMaskColumn = 7;
const int kColumns = 8;
const int kInterfaceTextSize = 128;

// An address of the listing (hex, the machine's byte order) in dotted form.
QString listedAddress(const QByteArray& hex, bool* ok)
{
    const quint32 raw = hex.toUInt(ok, kHexBase);
    return QHostAddress(qFromBigEndian<quint32>(&raw)).toString();
}
} // namespace

InterfaceSnapshot InterfaceSnapshot::take(const char* ifname)
{
    InterfaceSnapshot snapshot;
    snapshot.ifname = QLatin1String(ifname);
    char ip[kInterfaceTextSize] = {};
    char netmask[kInterfaceTextSize] = {};
    char gateway[kInterfaceTextSize] = {};
    read_interface(ifname, ip, netmask, gateway);
    if (ip[0] && netmask[0]) {
        snapshot.address = QString::fromLatin1(ip);
        snapshot.netmask = QString::fromLatin1(netmask);
    }
    QFile table{QString::fromLatin1(kRouteTable)};
    if (table.open(QIODevice::ReadOnly))
        snapshot.routes = defaultRoutes(table.readAll());
    return snapshot;
}

QList<InterfaceSnapshot::DefaultRoute> InterfaceSnapshot::defaultRoutes(const QByteArray& table)
{
    QList<DefaultRoute> routes;
    const QList<QByteArray> lines = table.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines.at(i).simplified().split(' ');
        if (columns.size() < kColumns)
            continue;
        bool ok = false;
        const quint32 destination = columns.at(kDestinationColumn).toUInt(&ok, kHexBase);
        const quint32 mask = ok ? columns.at(kMaskColumn).toUInt(&ok, kHexBase) : 1;
        if (!ok || destination != 0 || mask != 0)
            continue;
        const QString gateway = listedAddress(columns.at(kGatewayColumn), &ok);
        if (ok)
            routes.append({gateway, QString::fromLatin1(columns.at(kInterfaceColumn))});
    }
    return routes;
}

QStringList InterfaceSnapshot::restoreCommands() const
{
    QStringList commands;
    if (address.isEmpty())
        commands << QStringLiteral("ifconfig %1 0.0.0.0").arg(ifname);
    else
        commands << QStringLiteral("ifconfig %1 %2 netmask %3")
                        .arg(ifname, CCommon::shellQuote(address), CCommon::shellQuote(netmask));
    commands << QStringLiteral(
                    "i=0; while [ $i -lt %1 ] && route del default 2>/dev/null; do i=$((i+1)); done")
                    .arg(kMostDefaultRoutes);
    for (const DefaultRoute& route : routes)
        commands << QStringLiteral("route add default gw %1 dev %2")
                        .arg(CCommon::shellQuote(route.gateway), CCommon::shellQuote(route.interface));
    return commands;
}
