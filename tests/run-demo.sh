#!/bin/bash
# Installs what is needed (Debian 12, as root), builds the program and runs
# it in the box sandbox: the board's folders, the generated music under
# /opt/media/Music/HDD1, the box's MPD start script and configurations, the
# front panel as a pty pair (its far end is /tmp/panel inside).
#
#   tests/run-demo.sh [--build DIR]
#
# With a local $DISPLAY the program shows there (stop it with Ctrl-C).
# Without one it runs under Xvfb, and a screenshot of the main window is
# saved as DIR/screenshots/demo.png.
set -euo pipefail

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
readonly kStartTimeout=60
readonly kSettle=2

# ---- inside the sandbox -------------------------------------------------------
if [ "${1:-}" = --inside ]; then
    build=$2
    cd "$build"
    if [ "${BOX_XVFB:-0}" != 1 ]; then
        exec ./zorvik
    fi
    ./zorvik >/tmp/zorvik.out 2>/tmp/zorvik.err &
    pid=$!
    if ! timeout "$kStartTimeout" xdotool search --sync --onlyvisible --name '^MainWindow$' >/dev/null; then
        echo "run-demo.sh: the main window did not come up" >&2
        cat /tmp/zorvik.out /tmp/zorvik.err >&2
        kill -KILL "$pid" 2>/dev/null || true
        exit 1
    fi
    sleep "$kSettle"
    mkdir -p screenshots
    xwd -root -silent | convert xwd:- screenshots/demo.png
    echo "run-demo.sh: screenshot saved as $build/screenshots/demo.png"
    kill -KILL "$pid" 2>/dev/null || true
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
