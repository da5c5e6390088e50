#!/bin/bash
# Start-up screens under Xvfb: the splash shows images/playerbg.png with a
# message in its centre, then a frameless 1920x1080 top-level window titled
# "MainWindow" at 0,0 replaces it. The frames are saved as
# BUILD_DIR/screenshots/startup-splash.png and startup-mainwindow.png.
#
#   startup-screens.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kFrames=/tmp/frames
readonly kMatchesPicture=0.05  # RMSE (0..1) below which a frame shows the picture
readonly kShowsMessage=0.002   # RMSE above which the centre differs from the picture
readonly kCentre=600x120+660+480

shots=$build_dir/screenshots

# Names of the program's visible top-level windows, one a line.
visible_windows() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$zorvik_pid" 2>/dev/null); do
        xdotool getwindowname "$id"
    done
}

splash_only() {
    local names
    names=$(visible_windows)
    [ -n "$names" ] && ! grep -qx MainWindow <<<"$names"
}

main_window_alone() {
    [ "$(visible_windows)" = MainWindow ]
}

# Grabs the screen while the program is stopped, as long as the splash is up
# and the main window is not; keeps the last frame, which has the message.
grab_splash() {
    local deadline=$(($(date +%s%N) + $(scaled "$kStartTimeout") * 1000000000)) count=0
    mkdir -p "$kFrames"
    until main_window_shown; do
        [ "$(date +%s%N)" -lt "$deadline" ] || break
        zorvik_running || break
        splash_only || continue
        kill -STOP "$zorvik_pid"
        if splash_only; then
            xwd -root -silent >"$kFrames/last.xwd"
            count=$((count + 1))
        fi
        kill -CONT "$zorvik_pid"
    done
    echo "# splash frames grabbed: $count"
}

# rmse A B [CROP]: root mean square difference of two pictures, 0..1.
rmse() {
    local crop=()
    [ -z "${3:-}" ] || crop=(-crop "$3" +repage)
    convert "$1" "${crop[@]}" "$kFrames/a.png" && convert "$2" "${crop[@]}" "$kFrames/b.png" &&
        compare -metric RMSE "$kFrames/a.png" "$kFrames/b.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}

below() { [ -n "$1" ] && awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
above() { [ -n "$1" ] && awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

geometry_of() {
    xwininfo -name "$1" | sed -n 's/^ *-geometry //p'
}

# decorations field of the Motif hints: 0 = no frame
decorations_of() {
    xprop -name "$1" _MOTIF_WM_HINTS | sed -n 's/.*= \(.*\)/\1/p' | cut -d, -f3 | tr -d ' '
}

parent_is_root() {
    grep -q 'Parent window id: .*(the root window)' <<<"$(xwininfo -name MainWindow -children)"
}

case_screens() {
    mkdir -p "$shots"
    rm -f "$shots"/startup-*.png
    start_zorvik
    grab_splash
    check "the splash was on screen" test -s "$kFrames/last.xwd"
    check "the main window is shown" wait_until "$kStartTimeout" main_window_shown
    check "the splash goes away" wait_until "$kStartTimeout" main_window_alone
    xwd -root -silent >"$kFrames/main.xwd"

    [ ! -s "$kFrames/last.xwd" ] || convert "xwd:$kFrames/last.xwd" "$shots/startup-splash.png"
    convert "xwd:$kFrames/main.xwd" "$shots/startup-mainwindow.png"

    local picture=$build_dir/images/playerbg.png
    if [ -s "$shots/startup-splash.png" ]; then
        local whole centre
        whole=$(rmse "$shots/startup-splash.png" "$picture")
        centre=$(rmse "$shots/startup-splash.png" "$picture" "$kCentre")
        echo "# splash against playerbg.png: whole $whole, centre $centre"
        check "the splash shows playerbg.png" below "$whole" "$kMatchesPicture"
        check "the splash shows a message in its centre" above "$centre" "$kShowsMessage"
    fi
    check "the main window is 1920x1080 at 0,0" test "$(geometry_of MainWindow)" = "1920x1080+0+0"
    check "the main window has no frame" test "$(decorations_of MainWindow)" = 0x0
    check "the main window is a top-level window" parent_is_root
    check "the program runs on" zorvik_running
}

if inside_sandbox; then
    case_screens
    stop_zorvik
    finish_case
fi

run_case --xvfb --no-music -- screens
finish_cases
