/*
 * Loads and stores the output name and both volumes in an INI file.
 */
#include "main/audiosettings.h"

#include "common/ccommon.h"

#include <QSettings>

AudioSettings::Values AudioSettings::load(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    Values values;
    // The fresh Values supplies the fallback for each missing key.
    values.audio = settings.value(QStringLiteral("audio"), values.audio).toString();
    values.hwvol = settings.value(QStringLiteral("hwvol"), values.hwvol).toInt();
    values.sotfvol = settings.value(QStringLiteral("sotfvol"), values.sotfvol).toInt();
    return values;
}

void AudioSettings::save(const QString& path, const QString& audio, int hwvol, int sotfvol)
{
    // Done before QSettings writes, which happens at the latest when the object is destroyed on
    // return.
    CCommon::makePrivateFile(path);
    QSettings settings(path, QSettings::IniFormat);
    if (!audio.isEmpty())
        settings.setValue(QStringLiteral("audio"), audio);
    settings.setValue(QStringLiteral("hwvol"), hwvol);
    settings.setValue(QStringLiteral("sotfvol"), sotfvol);
}
