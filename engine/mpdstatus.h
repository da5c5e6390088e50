#pragma once

#include <QMetaType>
#include <cstdint>

// Format of the audio being played: the numbers of the status reply's
// `audio` value and its text (first 23 characters), from which the
// now-playing page tells DSD from PCM. All zero when MPD reports no format.
struct MPDAudioFormat
{
    uint32_t sample_rate = 0;
    uint8_t bits = 0; // 0 when the value is not a number (DSD, float)
    uint8_t channels = 0;
    char buffer[24] = {};
    uint16_t reserved0 = 0;
    uint32_t reserved1 = 0;
};

// One MPD status reply, sent by value from the MPD worker to the pages.
struct MPDStatus
{
    int volume = -1; // 0..100, -1 unknown
    bool repeat = false;
    bool random = false;
    bool single = false;
    bool consume = false;
    unsigned queue_length = 0;
    unsigned queue_version = 0;
    int state = 0; // 0 unknown, 1 stop, 2 play, 3 pause
    unsigned crossfade = 0;
    float mixrampdb = 100.0f;
    float mixrampdelay = -1.0f;
    int song_pos = -1;
    int song_id = -1;
    int next_song_pos = -1;
    int next_song_id = -1;
    unsigned elapsed_time = 0;
    unsigned elapsed_ms = 0;
    unsigned total_time = 0;
    unsigned kbit_rate = 0;
    MPDAudioFormat audio_format;
    unsigned update_id = 0;
    bool error = false;
};

Q_DECLARE_METATYPE(MPDStatus)
