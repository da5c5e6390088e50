#pragma once

#include <QString>

// Selecting one of the box's audio outputs: "mp" (main output), "spdif",
// "hdmi" or "usbxxx" (a USB audio device).

// Finds the output's sound card, puts its MPD configuration in place, makes
// the card the sound system's default, restarts MPD and stores the choice
// under `audio` in the settings file. An empty name means "mp"; "usbxxx"
// without a USB card selects "mp". Returns the output actually selected, or
// "" when no card fits (then nothing is changed). Blocks its caller for the
// commands and a final second; selections run one at a time, whichever
// thread asks.
QString setAudio(QString name);

// Card-list parsing, without any I/O. The list is the output of
// `aplay -l|grep "card"|cut -d '[' -f 1 `: one card a line, "card N: NAME ".

// True when the line (as listed, with its trailing blank) belongs to the
// output `name`.
bool audioCardLineFits(const QString& line, const QString& name);
// The card number of a listed line ("card 10: USB " gives "10"); "" when the
// line holds no card number.
QString audioCardNumber(const QString& line);
// The card number of the first listed card that fits `name`; "" when none.
QString findAudioCard(const QString& cardList, const QString& name);
