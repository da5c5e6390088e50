#include "network/wpaparse.h"

#include <QStringList>
#include <cctype>
#include <cstring>

namespace wpaparse {

const char* const kConfigHeader = "ctrl_interface=/var/run/wpa_supplicant\n"
                                  "ctrl_interface_group=0\n"
                                  "update_config=1\n"
                                  "ap_scan=1\n"
                                  "\n";

namespace {
const float kStrongLevel = -40.0f;
const float kWeakLevel = -100.0f;
// Equals kStrongLevel - kWeakLevel; the three change together, or signalPercent leaves its range.
const float kLevelSpan = 60.0f;
const int kFullSignal = 100;
const int kWeakestSignal = 1;
const int kHexBase = 16;
const char kFirstPrintable = 0x20;
const char kLastPrintable = 0x7e;
const char* const kCompleted = "COMPLETED";

// Flag markers and their authentication codes, the first match wins.
const struct
{
    // No closing bracket, so "[WPA2-PSK" also matches "[WPA2-PSK-CCMP]". With the order below, a
    // mixed "[WPA-PSK-CCMP][WPA2-PSK-CCMP]" gives AuthWpaPsk.
    const char* marker;
    int code;
} kAuthMarkers[] = {
    {"[WPA2-EAP", AuthWpa2Eap},
    {"[WPA-EAP", AuthWpaEap},
    {"[WPA-PSK", AuthWpaPsk},
    {"[WPA2-PSK", AuthWpa2Psk},
};

// Keys of a "BSS n" reply's lines that a scan row takes.
const char* const kSsidKey = "ssid";
const char* const kBssidKey = "bssid";
const char* const kFrequencyKey = "freq";
const char* const kLevelKey = "level";
const char* const kFlagsKey = "flags";

// Bytes from 0x80 up fail whether char is signed (below the range) or unsigned (above it).
bool isPrintableAscii(char c)
{
    return c >= kFirstPrintable && c <= kLastPrintable;
}

// Empty text passes, so a caller that needs digits checks the length itself.
bool isHexText(const QByteArray& text)
{
    for (const char c : text) {
        // The cast is required: isxdigit is undefined for negative values other than EOF.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Reads the escape at text[i] (text[i] is '\'), appends its byte and
// returns the index after it.
int unescapeOne(const QString& text, int i, QByteArray& out)
{
    // A lone backslash at the end stands for itself.
    if (i + 1 >= text.size()) {
        out.append('\\');
        return i + 1;
    }
    const QChar c = text.at(i + 1);
    switch (c.unicode()) {
    case 'n':
        out.append('\n');
        return i + 2;
    case 'r':
        out.append('\r');
        return i + 2;
    case 't':
        out.append('\t');
        return i + 2;
    case 'e':
        out.append('\033');
        return i + 2;
    case 'x':
        // Needs both digits inside the text: for "\xe4" at i = 0 the size is 4 and i + 3 is the
        // last index.
        if (i + 3 < text.size() && isHexText(text.mid(i + 2, 2).toLatin1())) {
            out.append(static_cast<char>(text.mid(i + 2, 2).toInt(nullptr, kHexBase)));
            return i + 4;
        }
        // Without two hex digits only the backslash is dropped; what follows the x is read as
        // plain text.
        out.append('x');
        return i + 2;
    default:
        out.append(text.mid(i + 1, 1).toUtf8());
        return i + 2;
    }
}

QByteArray fromHex(const QByteArray& text)
{
    // QByteArray::fromHex skips characters that are no digits, so malformed text is turned away
    // here instead of yielding other bytes.
    if (text.size() % 2 != 0 || !isHexText(text))
        return QByteArray();
    return QByteArray::fromHex(text);
}
} // namespace

bool str_match(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int signalPercent(const QString& level)
{
    bool ok = false;
    float dbm = level.trimmed().toFloat(&ok);
    // Unreadable text then counts as strong and gives 100.
    if (!ok)
        dbm = 0.0f;
    if (dbm > kStrongLevel)
        return kFullSignal;
    if (dbm < kWeakLevel)
        return kWeakestSignal;
    // For example -70 dBm: 30 / 60 * 100 = 50.
    return static_cast<int>(((dbm - kWeakLevel) / kLevelSpan) * 100.0f);
}

ScanRow parseBss(const QByteArray& reply)
{
    ScanRow row;
    for (const QByteArray& line : reply.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        if (key == kSsidKey) {
            row.ssid = unescapeSsid(QString::fromUtf8(value));
        } else if (key == kBssidKey) {
            row.bssid = QString::fromUtf8(value);
            row.hasBssid = true;
        } else if (key == kFrequencyKey) {
            row.frequency = QString::fromUtf8(value);
        } else if (key == kLevelKey) {
            row.signal = signalPercent(QString::fromUtf8(value));
        } else if (key == kFlagsKey) {
            row.flags = QString::fromUtf8(value);
        }
    }
    return row;
}

QByteArray unescapeSsid(const QString& escaped)
{
    QByteArray out;
    int i = 0;
    while (i < escaped.size()) {
        if (escaped.at(i) == QLatin1Char('\\')) {
            i = unescapeOne(escaped, i, out);
            continue;
        }
        // Plain text is converted a whole run at a time, so a character made of two UTF-16 units
        // is not split.
        int next = escaped.indexOf(QLatin1Char('\\'), i);
        if (next < 0)
            next = escaped.size();
        out.append(escaped.mid(i, next - i).toUtf8());
        i = next;
    }
    return out;
}

QString displaySsid(const QString& escaped)
{
    // Bytes first, UTF-8 second: one Chinese character arrives as three \xHH escapes and can only
    // be decoded once they are joined. Invalid bytes are replaced in decoding, so this name cannot
    // always be turned back into the SSID.
    return QString::fromUtf8(unescapeSsid(escaped));
}

QByteArray ssidValue(const QByteArray& ssid)
{
    // One unfit byte switches the whole name to hex: a"b becomes 612262.
    for (const char c : ssid) {
        if (!isPrintableAscii(c) || c == '"' || c == '\\')
            return ssid.toHex();
    }
    return '"' + ssid + '"';
}

QByteArray configSsid(const QByteArray& value)
{
    if (value.startsWith('"')) {
        const int last = value.lastIndexOf('"');
        // A lone quote is its own last quote (index 0) and gives an empty result; in "ab" the last
        // is at 3 and two bytes are taken.
        return last > 0 ? value.mid(1, last - 1) : QByteArray();
    }
    if (value.startsWith("P\"")) {
        const int last = value.lastIndexOf('"');
        return last > 1 ? unescapeSsid(QString::fromUtf8(value.mid(2, last - 2))) : QByteArray();
    }
    return fromHex(value.trimmed());
}

bool isValidKey(const QString& key)
{
    // Lengths count UTF-8 bytes. At 64 bytes only hex digits pass, since a pass phrase ends at 63.
    const QByteArray bytes = key.toUtf8();
    if (bytes.size() == kHexKeyLength)
        return isHexText(bytes);
    if (bytes.size() < kMinPassPhrase || bytes.size() > kMaxPassPhrase)
        return false;
    for (const char c : bytes) {
        if (!isPrintableAscii(c))
            return false;
    }
    return true;
}

QByteArray pskValue(const QString& key)
{
    const QByteArray bytes = key.toUtf8();
    if (bytes.size() == kHexKeyLength && isHexText(bytes))
        return bytes;
    return '"' + bytes + '"';
}

bool isValidSsid(const QByteArray& ssid)
{
    return !ssid.isEmpty() && ssid.size() <= kMaxSsidBytes;
}

bool isValidApField(const QString& text)
{
    // Empty text passes; a caller that needs a name checks for that separately.
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QList<int> securityParams(const QString& flags)
{
    int code = AuthOpen;
    // Examples of the result: "[WPA2-PSK-CCMP][ESS]" gives {6, 1}, "[WEP][ESS]" gives {1, 1},
    // "[ESS]" gives {0, 0}.
    for (const auto& marker : kAuthMarkers) {
        if (flags.contains(QLatin1String(marker.marker))) {
            code = marker.code;
            break;
        }
    }
    int encrypted = 0;
    if (flags.contains(QLatin1String("-CCMP"))) {
        encrypted = 1;
    } else if (flags.contains(QLatin1String("-TKIP"))) {
        encrypted = 0;
    } else if (flags.contains(QLatin1String("WEP"))) {
        encrypted = 1;
        if (code == AuthOpen)
            code = AuthWep;
    }
    return {code, encrypted};
}

Status parseStatus(const QByteArray& reply)
{
    Status status;
    const QList<QByteArray> lines = reply.split('\n');
    // A final line feed counts too: "a\nb\n" has 3 parts, an empty reply has 1.
    status.parts = lines.size();
    for (const QByteArray& line : lines) {
        // Clears what earlier lines gave and stops, or a later ip_address line would fill the
        // status again. Without a wpa_state line the values are kept.
        if (line.startsWith("wpa_state=") && line.mid(10) != kCompleted) {
            status.ssid.clear();
            status.ipAddress.clear();
            break;
        }
        if (line.startsWith("ssid="))
            status.ssid = displaySsid(QString::fromUtf8(line.mid(5)));
        else if (line.startsWith("ip_address="))
            status.ipAddress = QString::fromUtf8(line.mid(11));
    }
    return status;
}

QByteArray eventText(const QByteArray& message)
{
    if (!message.startsWith('<'))
        return message;
    // "<3>CTRL-EVENT-CONNECTED" gives "CTRL-EVENT-CONNECTED"; without a '>' the message stays
    // whole.
    const int close = message.indexOf('>');
    return close < 0 ? message : message.mid(close + 1);
}

QList<int> networkIds(const QByteArray& reply)
{
    QList<int> ids;
    const QList<QByteArray> lines = reply.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        bool ok = false;
        const int id = lines.at(i).split('\t').value(0).toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

QString storedPassPhrase(const QByteArray& config, const QByteArray& ssid)
{
    bool inBlock = false;
    bool matched = false;
    QByteArray psk;
    for (const QByteArray& raw : config.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line == "network={") {
            inBlock = true;
            matched = false;
            // Each block starts without a key, so the psk of an earlier network is not returned
            // for this one.
            psk.clear();
            continue;
        }
        if (!inBlock)
            continue;
        if (line == "}") {
            // The decision waits for the end of the block, so ssid and psk may stand in either
            // order. The first matching block ends the search, even without a psk.
            if (matched)
                break;
            inBlock = false;
            continue;
        }
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1);
        if (key == "ssid")
            matched = configSsid(value) == ssid;
        else if (key == "psk")
            psk = value;
    }
    if (!matched || psk.isNull())
        return QString();
    // The size test keeps a lone quote from counting as both opening and closing one. A bare
    // 64-digit key passes unchanged.
    if (psk.size() >= 2 && psk.startsWith('"') && psk.endsWith('"'))
        psk = psk.mid(1, psk.size() - 2);
    return QString::fromUtf8(psk);
}

} // namespace wpaparse
