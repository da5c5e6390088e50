/*
 * Checks and rewrites IPv4 address texts without keeping any state. normalized() reports a bad
 * text by an empty string, which isValid() builds on. dhcpRange() makes no such check and changes
 * only what follows the last dot, so it relies on being given a dotted address.
 */
#include "network/addresstext.h"

#include <QRegularExpression>

namespace {
const int kAddressParts = 4;
const int kPartTop = 255;
// A part has at most three digits (leading zeros included).
const char kAddressPattern[] = "^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$";

// The range of the access point's DHCP server: from the address after the
// gateway, a hundred more, never beyond 254.
const int kRangeHighestFirst = 254;
const int kRangeWrapFirst = 2;
const int kRangeLength = 100;
const int kRangeLongFirstBelow = 155;
const int kRangeLast = 254;
} // namespace

const char* const AddressText::kDhcpRequest = "0.0.0.0";

QString AddressText::normalized(const QString& text)
{
    static const QRegularExpression pattern(QString::fromLatin1(kAddressPattern));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return QString();
    QStringList parts;
    // Capture 0 is the whole match, so the four parts are captures 1 to 4.
    for (int i = 1; i <= kAddressParts; ++i) {
        const int part = match.captured(i).toInt();
        if (part > kPartTop)
            return QString();
        parts << QString::number(part);
    }
    return parts.join(QLatin1Char('.'));
}

bool AddressText::isDhcpRequest(const QString& ipaddr)
{
    return ipaddr == QLatin1String(kDhcpRequest);
}

QStringList AddressText::dhcpRange(const QString& gateway)
{
    QStringList parts = gateway.split(QLatin1Char('.'));
    bool isNumber = false;
    int first = parts.last().toInt(&isNumber, 10);
    first = (isNumber ? first : 0) + 1;
    // A gateway ending in 1 gives 2 to 102, and one ending in 154 gives 155 to 254. After 254 the
    // next number would be 255, so the range starts over at 2 and ends at 102.
    if (first > kRangeHighestFirst)
        first = kRangeWrapFirst;
    const int last = first < kRangeLongFirstBelow ? first + kRangeLength : kRangeLast;
    parts.last() = QString::number(first);
    const QString firstAddress = parts.join(QLatin1Char('.'));
    parts.last() = QString::number(last);
    return {firstAddress, parts.join(QLatin1Char('.'))};
}
