#pragma once

#include "common/audiooutputs.h"

#include <QString>

// The audio keys of the settings file: the output name and the two volumes.
class AudioSettings
{
public:
    struct Values
    {
        QString audio = QString::fromLatin1(kOutputMain);
        int hwvol = 90;
        int sotfvol = 50;
    };

    // Reads `audio`, `hwvol` and `sotfvol`; defaults where a key is missing.
    static Values load(const QString& path);

    // Writes the current output and both volumes. The file is kept readable
    // and writable by its owner only. An empty output name is not written,
    // so that one start without the sound card keeps the user's choice.
    static void save(const QString& path, const QString& audio, int hwvol, int sotfvol);
};
