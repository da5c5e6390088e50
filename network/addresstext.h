#pragma once

#include <QString>
#include <QStringList>

// Dotted IPv4 address texts as the network page and the network worker take
// them from the user: read strictly, written back in their plain form.
class AddressText
{
public:
    AddressText() = delete;

    // The address the page sends when the interface is to use DHCP.
    static const char* const kDhcpRequest;

    // Reads text (blanks around it ignored) as exactly four decimal numbers
    // 0-255 joined by dots and returns them without leading zeros
    // ("192.168.001.010" gives "192.168.1.10"; a number with a leading zero
    // would reach ifconfig as octal). Empty when text is not such an address.
    static QString normalized(const QString& text);
    static bool isValid(const QString& text) { return !normalized(text).isEmpty(); }

    // True only for the exact DHCP request address.
    static bool isDhcpRequest(const QString& ipaddr);

    // The DHCP range of an access point with this gateway: the gateway with
    // its last part replaced by the first and by the last address of the
    // range ({first, last}).
    static QStringList dhcpRange(const QString& gateway);
};
