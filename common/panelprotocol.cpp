#include "common/panelprotocol.h"

#include "common/audiooutputs.h"

#include <iterator>

namespace {

const char* const kPowerLine = "pwrDown()";
const char* const kPlayPausePressed = "ir_down(94)";
const char* const kPlayPauseReleased = "ir_up(94)";
const char* const kMenuPressed = "ir_down(77)";
const char* const kVolumeWord = "vol";
const char* const kOutputLines[] = {"output(0)", "output(1)", "output(2)", "output(3)"};
// The text before the dots is padded so that the display centres it.
const char* const kBusyText = "ostr(\"        Wait%1\")";
const int kBusyDotsMax = 3;

const struct
{
    const char* line;
    RemoteButton code;
} kKeyLines[] = {
    {"ir_down(10)", RemoteUpPressed},   {"ir_down(12)", RemoteDownPressed}, {"ir_down(9)", RemoteLeftPressed},
    {"ir_down(6)", RemoteRightPressed}, {"ir_down(92)", RemoteOkPressed},   {"ir_up(92)", RemoteOkReleased},
    {"ir_up(77)", RemoteMenuReleased},  {"ir_up(9)", RemoteLeftReleased},   {"ir_up(6)", RemoteRightReleased},
    {"ir_up(10)", RemoteUpReleased},    {"ir_up(12)", RemoteDownReleased},
};

bool is(const QString& line, const char* text)
{
    return line == QLatin1String(text);
}

// The panel's volume, read as the text after the last opening parenthesis
// up to the first closing one; -1 when that is no number.
int volumeOf(const QString& line)
{
    QString value = line.mid(line.lastIndexOf(QLatin1Char('(')) + 1);
    const int close = value.indexOf(QLatin1Char(')'));
    if (close >= 0)
        value.truncate(close);
    bool ok = false;
    const int volume = value.toInt(&ok, 10);
    return ok ? volume : -1;
}

PanelProtocol::Line make(PanelProtocol::Kind kind, int value = -1, bool pressed = false)
{
    PanelProtocol::Line parsed;
    parsed.kind = kind;
    parsed.value = value;
    parsed.pressed = pressed;
    return parsed;
}

} // namespace

PanelProtocol::Line PanelProtocol::parse(const QString& line)
{
    if (is(line, kPowerLine))
        return make(PowerDown);
    for (int output = 0; output < int(std::size(kOutputLines)); ++output) {
        if (is(line, kOutputLines[output]))
            return make(Output, output);
    }
    if (line.contains(QLatin1String(kVolumeWord)))
        return make(Volume, volumeOf(line));
    if (is(line, kPlayPausePressed) || is(line, kPlayPauseReleased))
        return make(PlayPause, -1, is(line, kPlayPausePressed));
    if (is(line, kMenuPressed))
        return make(MenuPressed, -1, true);
    for (const auto& key : kKeyLines) {
        if (is(line, key.line))
            return make(Key, key.code);
    }
    return {};
}

bool PanelProtocol::volumeFits(int volume, bool mainOutput)
{
    return volume >= 0 && volume <= (mainOutput ? kPanelHwVolumeTop : kSoftVolumeTop);
}

int PanelProtocol::boundedVolume(int volume, bool mainOutput)
{
    return qBound(0, volume, mainOutput ? kHwVolumeTop : kSoftVolumeTop);
}

QString PanelProtocol::setVolume(int volume)
{
    return QStringLiteral("setVol(%1)").arg(volume);
}

QString PanelProtocol::setOutput(int output)
{
    return QStringLiteral("setOut(%1)").arg(output);
}

QString PanelProtocol::address(QString ip)
{
    return QStringLiteral("ip(%1)").arg(ip.replace(QLatin1Char('.'), QLatin1Char(',')));
}

QString PanelProtocol::noAddress()
{
    return QStringLiteral("ip_null()");
}

QString PanelProtocol::busyDots(int dots)
{
    return QString::fromLatin1(kBusyText).arg(QString(qBound(1, dots, kBusyDotsMax), QLatin1Char('.')));
}

QByteArray PanelProtocol::framed(const QString& command)
{
    return "\n\n" + command.toLocal8Bit() + "\n\n";
}
