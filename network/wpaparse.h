#pragma once

// Texts of wpa_supplicant's control interface and configuration file, and
// the checks of names and keys before they reach it: bytes in, values out,
// no I/O.

#include <QByteArray>
#include <QList>
#include <QString>

namespace wpaparse {

// Header of an empty configuration file (89 bytes): saving on, the control
// socket folder.
extern const char* const kConfigHeader;

// Authentication codes of a scanned network.
enum AuthCode
{
    AuthOpen = 0,
    AuthWep = 1,
    AuthSharedWep = 2,
    AuthIeee8021x = 3,
    AuthWpaPsk = 4,
    AuthWpaEap = 5,
    AuthWpa2Psk = 6,
    AuthWpa2Eap = 7
};

// Longest SSID in bytes; shortest and longest pass phrase; hex key length.
const int kMaxSsidBytes = 32;
const int kMinPassPhrase = 8;
const int kMaxPassPhrase = 63;
const int kHexKeyLength = 64;

// True when text starts with prefix (the first strlen(prefix) bytes).
bool str_match(const char* text, const char* prefix);

// Signal in percent from a level in dBm: above -40 is 100, below -100 is 1,
// between them (level + 100) / 60 * 100 truncated; no number reads as 0 dBm.
int signalPercent(const QString& level);

// One network of a scan as its "BSS n" reply gives it, field by field: a
// name may hold any byte, so the fields are never joined into one text.
struct ScanRow
{
    QByteArray ssid;   // the name's bytes, escapes undone
    QString bssid;     // empty when the reply had no "bssid=" line
    QString frequency; // MHz as the reply gives it
    int signal = -1;   // percent; -1 when the reply had no level
    QString flags;
    bool hasBssid = false;
};
ScanRow parseBss(const QByteArray& reply);

// wpa_supplicant prints SSIDs with printf escapes (\\, \", \e, \n, \r, \t,
// \xHH): the bytes of such a text.
QByteArray unescapeSsid(const QString& escaped);
// The name for display: the bytes read as UTF-8.
QString displaySsid(const QString& escaped);
// An SSID as a SET_NETWORK value: in double quotes when it is printable
// ASCII without '"' and '\', else as hex digits (Chinese names, quotes).
QByteArray ssidValue(const QByteArray& ssid);
// The bytes of an "ssid" value as GET_NETWORK or the configuration file
// give it: "text" (up to the last quote), P"escaped" or hex digits.
QByteArray configSsid(const QByteArray& value);

// A pass phrase of 8-63 printable ASCII characters, or exactly 64 hex
// digits. Nothing is trimmed.
bool isValidKey(const QString& key);
// The "psk" value of a valid key: 64 hex digits bare, a pass phrase quoted.
QByteArray pskValue(const QString& key);
// An SSID of 1-32 bytes.
bool isValidSsid(const QByteArray& ssid);
// A name or key handed to the access point's driver: no ',' and no control
// character (either would start a driver parameter of its own).
bool isValidApField(const QString& text);

// [authentication code, encryption flag] from the flags of a scan row.
QList<int> securityParams(const QString& flags);

// What the status poll reports.
struct Status
{
    QString ssid;      // for display; empty when not COMPLETED
    QString ipAddress; // empty when not COMPLETED or unknown
    int parts = 0;     // number of parts the text splits into at line feeds
};
Status parseStatus(const QByteArray& reply);

// The event text of an event message: what follows "<N>".
QByteArray eventText(const QByteArray& message);

// Network ids of a LIST_NETWORKS reply, in order.
QList<int> networkIds(const QByteArray& reply);

// The pass phrase stored for the network whose "ssid" field holds ssid, in
// a configuration file's text: the text after the first '=' of its "psk"
// line, without the enclosing quotes. Null when the file has no such
// network or it has no psk.
QString storedPassPhrase(const QByteArray& config, const QByteArray& ssid);

} // namespace wpaparse
