#!/bin/bash
# The now-playing page in the whole program, in the sandbox with a real MPD:
# under Xvfb, screenshots of a 44.1 kHz/16-bit track, a 96 kHz/24-bit track
# and a DSD stream playing (build/screenshots/nowplaying-*.png); with
# `upnp` true a control point finds the renderer and a pushed stream plays
# with GetPositionInfo following; with `upnp` false it is not announced.
#
#   nowplaying.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kConfig=/opt/zorvik/config.ini
readonly kMpdSeconds=30
# The page follows a change within two status polls and the picture search;
# a loaded machine takes longer for the screenshots.
readonly kScreenSeconds=20
# The page above and below the band that follows the playing song (progress
# bar, times, play buttons, volume, bit rate).
readonly kStillRegions=(1920x540+0+0 1920x265+0+815)
readonly kShotDir=screenshots
readonly kControlPoint=$source_dir/tests/upnp/upnp_cp.py

start_with_mpd() {
    printf '[General]\nupnp=%s\nlanguage=0\n' "$1" >"$kConfig"
    chmod 600 "$kConfig"
    start_zorvik
    check "MPD answers" wait_until "$kMpdSeconds" mpd_answers
    mpc -q update --wait
}

# save_when_settled BEFORE NAME: once the page has changed from the
# screenshot BEFORE and come to rest, saves it as nowplaying-NAME.png.
save_when_settled() {
    # The page outside its moving band.
    check "the page shows the change" wait_screen_differs "$kScreenSeconds" "$1" "${kStillRegions[@]}"
    check "the page comes to rest" wait_screen_settled "$kScreenSeconds" "${kStillRegions[@]}"
    mkdir -p "$build_dir/$kShotDir"
    save_screen "$build_dir/$kShotDir/nowplaying-$2.png"
    check "screenshot nowplaying-$2.png" test -s "$build_dir/$kShotDir/nowplaying-$2.png"
}

# play_and_shoot FILE NAME: plays FILE alone and saves a screenshot.
play_and_shoot() {
    local before
    before=$(shoot)
    mpc -q clear && mpc -q add "$1" && mpc -q play
    check "MPD plays $1" wait_until 5 sh -c 'mpc status | grep -q "^\[playing\]"'
    save_when_settled "$before" "$2"
}

case_screens() {
    mkdir -p "$shots"
    start_with_mpd false
    check "the main window is shown" wait_until 10 main_window_shown
    back_to_now_playing
    play_and_shoot "Music/HDD1/Sine Tones 44k/01 - A 440.flac" 44k
    play_and_shoot "Music/HDD1/Hi-Res 96k/01 - High Resolution.flac" 96k
    play_and_shoot "Music/HDD1/DSD Album/01 - Silence.dsf" dsd
    local before
    before=$(shoot)
    mpc -q volume 40
    mpc -q clear && mpc -q add "Music/HDD1/Album 07" "Music/HDD1/Album 08" "Music/HDD1/Album 09" "Music/HDD1/Sine Tones 44k" && mpc -q play 3
    save_when_settled "$before" queue
    check "the program runs on" zorvik_running
}

case_upnp_on() {
    start_with_mpd true
    # A pushed stream plays: only after the start-up decision.
    wait_startup_decision
    check "the renderer is announced" python3 "$kControlPoint" announced "$(scaled 20)"
    check "a pushed stream plays and the position follows" python3 "$kControlPoint" push "Sine Tones 44k/02 - E 660.flac"
    check "the program runs on" zorvik_running
}

case_upnp_off() {
    start_with_mpd false
    check "the renderer is not announced" sh -c "! python3 '$kControlPoint' announced 8"
    check "upnp stays false" grep -qx 'upnp=false' "$kConfig"
}

if inside_sandbox; then
    "case_$2"
    stop_zorvik
    finish_case
fi

run_case --xvfb -- screens
run_case --no-panel -- upnp_on
run_case --no-panel -- upnp_off
finish_cases
