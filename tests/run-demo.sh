#!/bin/bash
# Installs what is needed (Debian 12, as root), builds the program and runs
# it in the box sandbox: the board's folders, the generated music under
# /opt/media/Music/HDD1, the box's MPD start script and configurations, the
# front panel as a pty pair (its far end is /tmp/panel inside).
#
#   tests/run-demo.sh [--build DIR]
#
# With a local $DISPLAY the program shows there (stop it with Ctrl-C); the
# mouse stands for the touch screen, and lines written to the named pipe
# DIR/demo-panel reach the program as the front panel's, e.g. the remote's
# play/pause key: printf 'ir_down(94)\r\nir_up(94)\r\n' >DIR/demo-panel
# What the program sends to the panel is in DIR/demo-panel.out.
# Without a display it runs under Xvfb: once the first library refresh is
# over it plays the album "Sine Tones 44k" and saves a screenshot of the
# program at work as DIR/screenshots/demo.png.
set -euo pipefail

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
readonly kStartTimeout=60
readonly kRefreshTimeout=120
readonly kPlayTimeout=30
readonly kPollStep=0.2
readonly kPanelPipe=demo-panel
readonly kPanelOut=demo-panel.out
readonly kDemoAlbum="Music/HDD1/Sine Tones 44k"
# The now-playing page above and below the band that follows the playing
# song (progress bar, times, play buttons, volume, bit rate).
readonly kStillRegions=(1920x540+0+0 1920x265+0+815)
# The player button on the browser's bar: a tap shows the now-playing page.
readonly kPlayerButton=(790 980)

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_for() {
    local seconds=$1 start=$SECONDS
    shift
    until "$@" >/dev/null 2>&1; do
        [ $((SECONDS - start)) -lt "$seconds" ] || return 1
        sleep "$kPollStep"
    done
}

# The panel shows busy dots ("Wait...") from the start until the busy
# overlay of the first library refresh goes; then the address line again.
refresh_over() {
    grep -aq 'Wait\.' "$kPanelOut" &&
        [ "$(grep -ao 'Wait\.\|ip(\|ip_null(' "$kPanelOut" | tail -n 1)" != Wait. ]
}

playing() {
    grep -q '^\[playing\]' <<<"$(mpc status 2>/dev/null)"
}

# Two screenshots a moment apart agree but for the band that follows the
# playing song: painting is over.
screen_settled() {
    local region
    xwd -root -silent | convert xwd:- /tmp/demo-a.png
    sleep 0.5
    xwd -root -silent | convert xwd:- /tmp/demo-b.png
    for region in "${kStillRegions[@]}"; do
        [ "$(compare -metric AE -extract "$region" /tmp/demo-a.png /tmp/demo-b.png null: 2>&1)" = 0 ] || return 1
    done
}

# The upper part of the screen differs from the screenshot $1.
screen_changed_from() {
    xwd -root -silent | convert xwd:- /tmp/demo-now.png
    [ "$(compare -metric AE -extract "${kStillRegions[0]}" "$1" /tmp/demo-now.png null: 2>&1)" != 0 ]
}

fail() {
    echo "run-demo.sh: $*" >&2
    cat /tmp/zorvik.out /tmp/zorvik.err >&2
    echo "--- front panel:" >&2
    cat -A "$kPanelOut" >&2
    if [ -e /tmp/demo-b.png ]; then
        mkdir -p screenshots
        cp /tmp/demo-a.png screenshots/demo-failed-a.png
        cp /tmp/demo-b.png screenshots/demo-failed-b.png
        echo "run-demo.sh: the last two screenshots are in $PWD/screenshots/demo-failed-*.png" >&2
    fi
    exit 1
}

# Passes what is written to DIR/demo-panel on to the front panel's far end,
# and what comes from there to DIR/demo-panel.out.
forward_panel() {
    local pipe=$1/$kPanelPipe
    rm -f "$pipe"
    mkfifo "$pipe"
    while true; do
        cat "$pipe" >/tmp/panel
    done &
    cat /tmp/panel >"$1/$kPanelOut" &
}

# ---- inside the sandbox -------------------------------------------------------
if [ "${1:-}" = --inside ]; then
    build=$2
    cd "$build"
    forward_panel "$build"
    if [ "${BOX_XVFB:-0}" != 1 ]; then
        # shellcheck disable=SC2028 # the command to type, as it stands
        echo "run-demo.sh: front-panel lines: printf 'ir_down(94)\r\nir_up(94)\r\n' >$build/$kPanelPipe"
        ./zorvik || true
        rm -f "$build/$kPanelPipe"
        exit 0
    fi
    ./zorvik >/tmp/zorvik.out 2>/tmp/zorvik.err &
    timeout "$kStartTimeout" xdotool search --sync --onlyvisible --name '^MainWindow$' >/dev/null ||
        fail "the main window did not come up"
    wait_for "$kRefreshTimeout" refresh_over || fail "the first library refresh did not end"
    { mpc -q clear && mpc -q add "$kDemoAlbum" && mpc -q play; } || fail "MPD did not take the album"
    wait_for "$kPlayTimeout" playing || fail "the album did not play"
    # With nothing playing at start the program opens the library browser;
    # a tap on the player button brings the now-playing page.
    xwd -root -silent | convert xwd:- /tmp/demo-before.png
    xdotool mousemove "${kPlayerButton[@]}" click 1
    wait_for "$kPlayTimeout" screen_changed_from /tmp/demo-before.png || fail "the now-playing page did not come"
    wait_for "$kPlayTimeout" screen_settled || fail "the screen did not come to rest"
    mkdir -p screenshots
    cp /tmp/demo-b.png screenshots/demo.png
    echo "run-demo.sh: screenshot saved as $build/screenshots/demo.png"
    rm -f "$build/$kPanelPipe"
    exit 0
fi

build=$src/build
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=${2:?}; shift ;;
    *) echo "usage: $0 [--build DIR]" >&2; exit 2 ;;
    esac
    shift
done

if [ "$(id -u)" -ne 0 ]; then
    echo "run-demo.sh: must run as root (it installs packages and builds the box sandbox)" >&2
    exit 1
fi
"$src/tests/setup/install-deps.sh"
cmake -S "$src" -B "$build"
cmake --build "$build" -j"${ZORVIK_JOBS:-$(nproc)}"
build=$(cd "$build" && pwd)

display=(--xvfb)
if [ -n "${DISPLAY:-}" ] && [ -d /tmp/.X11-unix ] && [[ $DISPLAY == :* ]]; then
    display=(--host-x11)
fi
exec "$src/tests/sandbox/box-sandbox.sh" --bind "$build" "${display[@]}" -- \
    "$src/tests/run-demo.sh" --inside "$build"
