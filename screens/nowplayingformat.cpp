/*
 * Builds display texts and picture paths purely from the arguments, with no state kept between
 * calls. The format line is chosen by the shape of the audio text, the volume text by the output's
 * name, and the picture path by the folder part of the song's uri.
 */
#include "screens/nowplayingformat.h"

#include "common/audiooutputs.h"
#include "engine/mpdstatus.h"

#include <QStringList>
#include <cstring>

namespace nowplaying {

namespace {
const char kDsdMark[] = "dsd";
const int kPcmFormatParts = 3; // rate:bits:channels
// The hardware volume of the output "mp" runs 0..255 in half-dB steps with
// 0 dB at 192.
const double kHardwareTopDb = 31.5;
const double kHardwareSteps = 255.0;
const double kStepsPerDb = 2.0;
const char kMutedText[] = "----";
} // namespace

QString audioFormatLine(const MPDStatus& status)
{
    const char* buffer = status.audio_format.buffer;
    // The length is capped at the array size, so a text that fills the buffer without a terminator
    // is not read past its end.
    const QString audio =
        QString::fromLatin1(buffer, int(qstrnlen(buffer, sizeof status.audio_format.buffer)));
    const float sampleRate = float(status.audio_format.sample_rate);
    // Tested before the part count, so a text with the mark is shown as DSD however many parts it
    // has. A sample rate of 352800 gives 352800 * 8 / 1000000 = 2.8224 MHz.
    if (audio.contains(QLatin1String(kDsdMark))) {
        const float mhz = float(double(sampleRate) * 8 / 1000000);
        return QStringLiteral("DSD  |  %1 kbps  |  ").arg(status.kbit_rate) +
               QStringLiteral("%1 MHz").arg(double(mhz));
    }
    if (audio.split(QLatin1Char(':')).size() == kPcmFormatParts) {
        const float khz = sampleRate / 1000.0f;
        return QStringLiteral("PCM  |  %1 kbps  |  ").arg(status.kbit_rate) +
               QStringLiteral("%1 KHz").arg(double(khz));
    }
    return QString();
}

QString volumeText(const QString& audioOutput, int hardwareVolume, int softwareVolume)
{
    if (!isMainOutput(audioOutput))
        return QString::number(softwareVolume);
    if (hardwareVolume == 0)
        return QString::fromLatin1(kMutedText);
    // 255 gives 31.5dB, 192 gives 31.5 - 63 / 2 = 0dB, and 1 gives 31.5 - 254 / 2 = -95.5dB.
    const double db = kHardwareTopDb - (kHardwareSteps - hardwareVolume) / kStepsPerDb;
    return QStringLiteral("%1dB").arg(db);
}

QString folderPicturePath(const QString& mediaRoot, const QString& uri, const QString& name)
{
    QStringList parts = uri.split(QLatin1Char('/'));
    // split() returns at least one part even for an empty uri, so there is a last part to drop. A
    // song directly under the root leaves just mediaRoot as the folder.
    parts.removeLast();
    QString folder = mediaRoot;
    for (const QString& part : parts)
        folder += QLatin1Char('/') + part;
    // With root "/m" and uri "a/disc.iso/01.dsf" the folder is "/m/a/disc.iso"; cutting after its
    // last slash gives "/m/a/" plus the name.
    if (folder.toLower().contains(QLatin1String(".iso")))
        return folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1) + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace nowplaying
