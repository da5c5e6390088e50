#pragma once

// The box's audio outputs by name, and the volume ranges they take. The
// main output ("mp") has the hardware volume of the panel's amplifier, the
// others MPD's software volume.

#include <QLatin1String>
#include <QString>

constexpr const char* kOutputMain = "mp";
constexpr const char* kOutputSpdif = "spdif";
constexpr const char* kOutputHdmi = "hdmi";
constexpr const char* kOutputUsb = "usbxxx";

// The outputs in the panel's order: output(n) and setOut(n) name entry n.
constexpr const char* kOutputsInPanelOrder[] = {kOutputMain, kOutputSpdif, kOutputHdmi, kOutputUsb};

// Hardware volume of the main output, 0..192 as the remote's keys step it;
// the panel's own scale reaches 255 (+31.5 dB).
constexpr int kHwVolumeTop = 192;
constexpr int kPanelHwVolumeTop = 255;
// Software volume of the other outputs, 0..100.
constexpr int kSoftVolumeTop = 100;

inline bool isMainOutput(const QString& output)
{
    return output == QLatin1String(kOutputMain);
}
