#pragma once

// The front panel's line protocol, both ways: the lines its micro-controller
// sends (remote keys, output choice, volume, power key) read into one value,
// and the commands it takes (volume, output, address, busy dots) written,
// with the volume ranges each output takes.

#include <QByteArray>
#include <QString>

// Key codes of the remote's arrow, OK and menu keys.
enum RemoteButton
{
    RemoteUpPressed = 0,
    RemoteDownPressed = 1,
    RemoteLeftPressed = 2,
    RemoteRightPressed = 3,
    RemoteOkPressed = 4,
    RemoteOkReleased = 5,
    RemoteMenuReleased = 6,
    RemoteLeftReleased = 8,
    RemoteRightReleased = 9,
    RemoteUpReleased = 10,
    RemoteDownReleased = 11,
};

class PanelProtocol
{
public:
    enum Kind
    {
        Unknown,
        PowerDown,   // the power key
        Output,      // value: the output's number in the panel's order
        Volume,      // value: the volume, -1 when the line holds no number
        PlayPause,   // pressed: down or up
        MenuPressed, // the menu key going down
        Key,         // value: a RemoteButton
    };

    struct Line
    {
        Kind kind = Unknown;
        int value = -1;
        bool pressed = false;
    };

    // One line as read, without its line feed; a carriage return or a blank
    // makes it another line (only the volume reads past them).
    static Line parse(const QString& line);

    // A volume the output can take as the panel reports it: 0..255 for the
    // main output, 0..100 for the others.
    static bool volumeFits(int volume, bool mainOutput);
    // A volume to send, bounded to what the output takes: 0..192 for the
    // main output, 0..100 for the others.
    static int boundedVolume(int volume, bool mainOutput);

    // Commands, without framing.
    static QString setVolume(int volume); // "setVol(N)"
    static QString setOutput(int output); // "setOut(N)"
    static QString address(QString ip);   // "ip(a,b,c,d)"
    static QString noAddress();           // "ip_null()"
    static QString busyDots(int dots);    // the display's "Wait." .. "Wait..."

    // A command as the panel's writer sends it: blank lines around it.
    static QByteArray framed(const QString& command);
};
