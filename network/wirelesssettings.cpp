/*
 * Reads and stores two Wi-Fi values in an INI file through QSettings. The getters open the file on
 * each call and fall back to a default when the key is missing. Both setters go through write,
 * which calls makePrivateFile before and after storing. The pass phrase falls back first to a
 * setting in a second INI file, then to a built-in constant.
 */
#include "network/wirelesssettings.h"

#include "common/ccommon.h"
#include "common/globals.h"

#include <QSettings>
#include <unistd.h>

const char* const WirelessSettings::kFile = "/opt/zorvik/wireless.ini";
const char* const WirelessSettings::kDefaultMacAddress = "00:11:22:33:44:55";

namespace {
const char* const kMacKey = "macaddr";
const char* const kPasswordKey = "password";
const char* const kDefaultApKey = "wireless_default_appwd";
const char* const kBuiltInApPassPhrase = "5917350826";
} // namespace

QString WirelessSettings::macAddress()
{
    QSettings settings(QString::fromLatin1(kFile), QSettings::IniFormat);
    return settings.value(QLatin1String(kMacKey), QLatin1String(kDefaultMacAddress)).toString();
}

void WirelessSettings::setMacAddress(const QString& mac)
{
    write(kMacKey, mac);
}

QString WirelessSettings::password()
{
    QSettings settings(QString::fromLatin1(kFile), QSettings::IniFormat);
    return settings.value(QLatin1String(kPasswordKey), defaultApPassPhrase()).toString();
}

void WirelessSettings::setPassword(const QString& password)
{
    write(kPasswordKey, password);
}

QString WirelessSettings::defaultApPassPhrase()
{
    QSettings settings(QString::fromLatin1(kConfigIni), QSettings::IniFormat);
    return settings.value(QLatin1String(kDefaultApKey), QLatin1String(kBuiltInApPassPhrase)).toString();
}

void WirelessSettings::write(const char* key, const QString& value)
{
    CCommon::makePrivateFile(QString::fromLatin1(kFile));
    {
        QSettings settings(QString::fromLatin1(kFile), QSettings::IniFormat);
        settings.setValue(QLatin1String(key), value);
        settings.sync();
    }
    // Repeated after the write because QSettings can replace the file with a new one when it
    // syncs, and a new file need not keep the old one's mode.
    CCommon::makePrivateFile(QString::fromLatin1(kFile));
    ::sync();
}
