#pragma once

#include <QString>

// The Wi-Fi settings file /opt/zorvik/wireless.ini (INI, section General):
// `macaddr`, the BSSID of the network whose pass phrase was confirmed last,
// and `password`, the pass phrase confirmed last in the Wi-Fi pass-phrase
// dialog or the access-point dialog. The file holds a pass phrase: it is
// made readable and writable by its owner only before the first write. Each
// read or write uses a settings object of its own; writes are written out
// and flushed to the disk.
class WirelessSettings
{
public:
    WirelessSettings() = delete;

    static const char* const kFile;
    static const char* const kDefaultMacAddress;

    static QString macAddress();
    static void setMacAddress(const QString& mac);
    static QString password();
    static void setPassword(const QString& password);

    // The access point's default pass phrase: the setting
    // `wireless_default_appwd` of /opt/zorvik/config.ini, "5917350826" when
    // it is not set.
    static QString defaultApPassPhrase();

private:
    static void write(const char* key, const QString& value);
};
