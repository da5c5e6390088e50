#!/bin/bash
# Remote-key latency benchmark (not a test): in the box sandbox with the
# whole program and its real MPD, writes play/pause key presses into the pty
# that stands for the front panel and times each one from the moment its
# release line is written to the moment MPD reports the player change that
# the key asked for (MPD's "idle player" on a connection of its own). Prints
# the median and the 95th percentile over KEYS keys; goal: median under
# 20 ms. Root only.
#
#   bench/remote-bench.sh BUILD_DIR [KEYS]
set -euo pipefail

readonly kDefaultKeys=200
readonly kConfig=/opt/zorvik/config.ini
readonly kMpdTimeout=30
readonly kReadySeconds=8
readonly kAlbum="Music/HDD1/Sine Tones 44k"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/.." && pwd)

die() {
    echo "remote-bench.sh: $*" >&2
    exit 1
}

measure() {
    python3 - "$1" <<'PY'
import os, socket, statistics, sys, time

keys = int(sys.argv[1])
# Between keys the page's status poll catches up with the last change, so
# that the play/pause key decides from the state MPD is in.
pause_between = 0.6

mpd = socket.create_connection(("127.0.0.1", 6600))
reader = mpd.makefile("r")
reader.readline()  # greeting
panel = os.open("/tmp/panel", os.O_WRONLY)

def answer():
    lines = []
    while True:
        line = reader.readline()
        if not line:
            raise SystemExit("MPD closed the connection")
        if line.startswith("OK") or line.startswith("ACK"):
            return lines
        lines.append(line.strip())

latencies = []
missed = 0
for _ in range(keys):
    os.write(panel, b"ir_down(94)\n")
    time.sleep(0.05)
    mpd.sendall(b"idle player\n")
    time.sleep(0.01)
    start = time.monotonic()
    os.write(panel, b"ir_up(94)\n")
    mpd.settimeout(2.0)
    try:
        answer()
        latencies.append((time.monotonic() - start) * 1000)
    except socket.timeout:
        missed += 1
        mpd.sendall(b"noidle\n")
        mpd.settimeout(None)
        answer()
    mpd.settimeout(None)
    time.sleep(pause_between)

latencies.sort()
p95 = latencies[max(0, int(len(latencies) * 0.95) - 1)]
print(f"play/pause key to MPD player change over {len(latencies)} keys "
      f"({missed} without a change within 2 s):")
print(f"  median {statistics.median(latencies):.1f} ms, 95th percentile {p95:.1f} ms, "
      f"max {latencies[-1]:.1f} ms (goal: median under 20 ms)")
PY
}

inside() {
    local build_dir=$1 keys=$2
    printf '[General]\nupnp=false\nlanguage=0\n' >"$kConfig"
    chmod 600 "$kConfig"
    (cd "$build_dir" && QT_QPA_PLATFORM=offscreen exec ./zorvik >/tmp/zorvik.out 2>/tmp/zorvik.err) &
    local pid=$! i
    for ((i = 0; i < kMpdTimeout * 10; i++)); do
        mpc -q status >/dev/null 2>&1 && break
        sleep 0.1
    done
    mpc -q status >/dev/null 2>&1 || die "MPD did not answer"
    mpc -q update --wait
    mpc -q clear
    mpc -q add "$kAlbum"
    mpc -q repeat on
    mpc -q play
    mpc -q pause
    sleep "$kReadySeconds"
    measure "$keys"
    kill -KILL "$pid"
}

main() {
    local build_dir keys
    [ $# -ge 1 ] || die "usage: $0 BUILD_DIR [KEYS]"
    build_dir=$(cd "$1" && pwd)
    keys=${2:-$kDefaultKeys}
    if [ -e /run/box-sandbox ]; then
        inside "$build_dir" "$keys"
        return
    fi
    [ "$(id -u)" -eq 0 ] || die "needs root"
    [ -x "$build_dir/zorvik" ] || die "$build_dir/zorvik is not built"
    "$source_dir/tests/sandbox/box-sandbox.sh" --bind "$build_dir" -- "$here/$(basename "$0")" "$build_dir" "$keys"
}

main "$@"
