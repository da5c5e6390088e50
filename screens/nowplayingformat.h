#pragma once

// Texts and paths of the now-playing page, as free functions of plain
// values, so that tables of cases can check them.

#include <QString>

struct MPDStatus;

namespace nowplaying {

// "PCM  |  <kbit/s> kbps  |  <kHz> KHz" for a three-part `audio` text,
// "DSD  |  <kbit/s> kbps  |  <MHz> MHz" when the text contains "dsd",
// otherwise empty.
QString audioFormatLine(const MPDStatus& status);

// The volume text of the page: "<dB>dB" (or "----" at 0) for the
// hardware volume of the output "mp", the software volume otherwise.
QString volumeText(const QString& audioOutput, int hardwareVolume, int softwareVolume);

// Where the folder picture `name` ("Folder.jpg", "Cover.jpg") of the song
// at `uri` (relative to mediaRoot) is looked for. A song inside an image
// file (".iso" anywhere in its folder path, any case) has it beside the
// image file.
QString folderPicturePath(const QString& mediaRoot, const QString& uri, const QString& name);

} // namespace nowplaying
