#!/bin/bash
# The box's MPD, started by its own start script in the sandbox, finds the
# generated library (names with blanks, quotes, $(...) and Chinese, tags),
# and plays FLAC at 44.1 kHz/16 bit and 96 kHz/24 bit and DSD64 from a DSF
# file on its null output.
#
#   fixtures-music.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kSongs=15
readonly kAlbumFolders=13

status_has() {
    grep -qx -- "$1" <<<"$(printf 'status\nclose\n' | socat - TCP:127.0.0.1:6600)"
}

# plays FILE AUDIO: MPD plays FILE and reports the audio format AUDIO.
plays() {
    mpc -q clear && mpc -q add "Music/HDD1/$1" && mpc -q play &&
        wait_until "$kLineTimeout" status_has "state: play" &&
        wait_until "$kLineTimeout" status_has "audio: $2"
}

listed() {
    grep -qxF -- "Music/HDD1/$1" <<<"$(mpc listall)"
}

tag_is() {
    [ "$(mpc -f "$2" listall "Music/HDD1/$1")" = "$3" ]
}

case_music() {
    (cd /mpd && exec ./start_mpd.sh >/run/mpd.log 2>&1) &
    check "MPD answers" wait_until "$kStartTimeout" mpd_answers
    check "the database update ends" mpc -q update --wait
    check "$kSongs songs" test "$(mpc listall | grep -c .)" -eq "$kSongs"
    check "$kAlbumFolders album folders" test "$(mpc ls Music/HDD1 | grep -c .)" -eq "$kAlbumFolders"
    check "a name with quotes" listed "It's a \"Quoted\" Album/01 - Don't \"Stop\".flac"
    check "a name with \$(...)" listed '$(touch pwned)/01 - $(reboot).flac'
    check "a Chinese name" listed "中文专辑/01 - 高山流水.flac"
    check "Chinese tags" tag_is "中文专辑/02 - 春江花月夜.flac" "%artist% / %album% / %title%" "古琴演奏家 / 中文专辑 / 春江花月夜"
    check "tags with quotes" tag_is "It's a \"Quoted\" Album/01 - Don't \"Stop\".flac" "%artist% / %title%" \
        "O'Brien & \"The Quotes\" / Don't \"Stop\""
    check "a cover picture" test -s "/opt/media/Music/HDD1/Sine Tones 44k/Folder.jpg"
    check "FLAC 44.1 kHz/16 bit plays" plays "Sine Tones 44k/01 - A 440.flac" 44100:16:2
    check "FLAC 96 kHz/24 bit plays" plays "Hi-Res 96k/01 - High Resolution.flac" 96000:24:2
    check "DSF plays as DSD64" plays "DSD Album/01 - Silence.dsf" dsd64:2
    check "at DSD64's bit rate" status_has "bitrate: 5644"
    if [ "$case_failures" -ne 0 ]; then
        cat /run/mpd.log
    fi
}

if inside_sandbox; then
    case_music
    finish_case
fi

run_case --no-panel -- music
finish_cases
