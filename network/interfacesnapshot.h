#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What an interface had before a manual configuration changed it: its
// address and netmask, and the default routes of the routing table. A
// configuration whose ifconfig or route step failed puts them back.
class InterfaceSnapshot
{
public:
    struct DefaultRoute
    {
        QString gateway;   // dotted decimal
        QString interface; // its device
    };

    // Reads ifname's address and netmask and the kernel's route listing.
    static InterfaceSnapshot take(const char* ifname);

    // The default routes of a route listing in the kernel's form
    // (/proc/net/route: hex addresses in the machine's byte order), in order.
    static QList<DefaultRoute> defaultRoutes(const QByteArray& table);

    // The command lines that put the snapshot back: the address (or none),
    // every default route gone, then the routes that were there.
    QStringList restoreCommands() const;

    QString ifname;
    QString address; // empty when the interface had none
    QString netmask;
    QList<DefaultRoute> routes;
};
