#!/bin/bash
# The settings menu in the whole program, in the sandbox under Xvfb, driven
# by touches and keys (xdotool), in one program run: the panel gets the
# output and volume lines at start; the settings pages, the browser and the
# now-playing page are shot in English, Simplified and Traditional Chinese
# (the language written to `language` at once, mode 600); the shutdown page
# runs the shutdown stand-in and shows the notice; an update archive on a
# USB stick (a file system of its own), in a folder named d'$(touch /tmp/PWNED)', runs
# its update script in its folder and asks for the shutdown after success,
# and /tmp/PWNED never appears. Screenshots in
# build/screenshots/settings-*.png.
#
#   settings.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kConfig=/opt/zorvik/config.ini
readonly kStandins=/run/standins.log
readonly kShotDir=screenshots
readonly kScreenTimeout=8
readonly kMpdSeconds=30
readonly kUpdateSeconds=30
readonly kTap=0.1
readonly kStick=/media/sdz1
readonly kFolder="$kStick/d'\$(touch /tmp/PWNED)'"

# Places on the 1920 x 1080 screen.
readonly kSettingsButton='1239 980' # player bar in the browser
readonly kPlayerButton='790 980'    # player bar in the browser
readonly kSongListButton='1767 133' # now-playing page, top right
readonly kMenuX=1437                # the settings list
readonly kMenuTop=572               # middle of its first entry
readonly kMenuStep=60
readonly kLanguageBox='547 418'     # language page's combo box
readonly kUpdateButton='481 418'    # update page's button
readonly kShutdownButton='1242 595' # shutdown window's Shutdown
readonly kCancelButton='1131 595'   # shutdown window's Cancal

entry() {
    echo "$kMenuX $((kMenuTop + $1 * kMenuStep))"
}

keep_shot() {
    wait_screen_settled "$kScreenTimeout"
    save_screen "$build_dir/$kShotDir/settings-$1.png"
    check "screenshot settings-$1.png" test -s "$build_dir/$kShotDir/settings-$1.png"
}

# tap X Y: a touch that changes the screen; returns once it has changed
# and settled.
tap() {
    local before
    before=$(shoot)
    touch_at "$1" "$2" "$kTap"
    screen_changes "$before" "$kScreenTimeout"
    local status=$?
    drop_shot "$before"
    return $status
}

stored_language() {
    grep -q "^language=$1\$" "$kConfig" && [ "$(stat -c %a "$kConfig")" = 600 ]
}

# Shoots the browser, the now-playing page and the five settings pages in
# language LANG (en, zh, zh_hg); starts and ends on the browser.
shoot_pages() {
    local lang=$1
    keep_shot "$lang-browser"
    tap $kPlayerButton
    keep_shot "$lang-nowplaying"
    # Back to the browser through its song-list button, then the menu.
    tap $kSongListButton
    wait_screen_settled "$kScreenTimeout"
    tap $kSettingsButton
    tap $(entry 0)
    keep_shot "$lang-network"
    tap $(entry 1)
    keep_shot "$lang-share"
    tap $(entry 2)
    keep_shot "$lang-language"
    tap $(entry 3)
    keep_shot "$lang-update"
    tap $(entry 4)
    keep_shot "$lang-about"
    tap $(entry 5)
    keep_shot "$lang-shutdown"
    tap $kCancelButton
    tap $(entry 2)
}

# Chooses the next entry of the open language page's combo box with one
# turn of the wheel over it (the box takes the wheel without the focus);
# true once entry INDEX is stored.
choose_next_language() {
    # The language page must be painted under the pointer first: a wheel
    # turn over a page still being shown goes nowhere.
    wait_screen_settled "$kScreenTimeout"
    xdotool mousemove $kLanguageBox click 5
    wait_until 5 stored_language "$1"
}

# The output line and the volume line of that output (the start-up output
# selection settles on the main output, or on none, which counts as S/PDIF).
panel_lines() {
    grep -aqF 'setOut(0)' /tmp/panel.out && grep -aqF 'setVol(77)' /tmp/panel.out && return 0
    grep -aqF 'setOut(1)' /tmp/panel.out && grep -aqF 'setVol(33)' /tmp/panel.out
}

case_settings() {
    mkdir -p "$shots" "$build_dir/$kShotDir"
    printf '[General]\nupnp=false\nlanguage=0\naudio=mp\nhwvol=77\nsotfvol=33\n' >"$kConfig"
    chmod 600 "$kConfig"
    check "a USB disk with an update archive" make_update_stick "$kStick" "$kFolder"
    cat /tmp/panel >/tmp/panel.out &
    start_zorvik
    check "the panel gets the output line and its volume line" wait_until "$kStartTimeout" panel_lines
    check "MPD answers" wait_until "$kMpdSeconds" mpd_answers
    check "the main window is shown" wait_until 10 main_window_shown
    ln -sfn "$kStick" /opt/media/usb/sdz1
    wait_startup_browser

    shoot_pages en
    check "Simplified Chinese is stored at once, 600" choose_next_language 1
    tap $(entry 6)
    tap $kSongListButton
    shoot_pages zh
    check "Traditional Chinese is stored at once, 600" choose_next_language 2
    tap $(entry 6)
    tap $kSongListButton
    shoot_pages zh_hg

    : >"$kStandins"
    tap $(entry 5)
    tap $kShutdownButton
    check "Shutdown runs the shutdown command" wait_until 5 grep -q "^shutdown '-h' 'now'" "$kStandins"
    keep_shot zh_hg-shutdown-notice
    xdotool key Escape
    tap $kCancelButton

    : >"$kStandins"
    tap $(entry 3)
    check "the update asks" tap $kUpdateButton
    keep_shot zh_hg-update-question
    xdotool key Return
    check "the update script ran in its folder" wait_until "$kUpdateSeconds" grep -qx /tmp/Lurano_by_JKV_QEL/Lurano_by_JKV /tmp/update-ran
    sleep 1
    keep_shot zh_hg-update-success
    check "no shutdown before the success box is answered" test ! -s "$kStandins"
    xdotool key Return
    check "the shutdown after success" wait_until 5 grep -q "^shutdown '-h' 'now'" "$kStandins"
    keep_shot zh_hg-update-notice
    check "the archive's folder name ran nothing" test ! -e /tmp/PWNED
    check "the program runs on" zorvik_running
    remove_update_stick "$kStick"
}

if inside_sandbox; then
    "case_$2"
    stop_zorvik
    finish_case
fi

run_case --xvfb -- settings
finish_cases
