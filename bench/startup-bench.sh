#!/bin/bash
# Start-up benchmark (not a test): in the box sandbox under Xvfb, starts the
# program RUNS times from its build folder and prints, for each start, the
# time from the process start to its main window being mapped, then the
# minimum and the median. The program has no deliberate wait of its own
# before the main window; the figure is its own start-up work. Each run
# starts with an empty /opt/zorvik. Root only.
#
#   bench/startup-bench.sh BUILD_DIR [RUNS]
set -euo pipefail

readonly kDefaultRuns=5
readonly kPollStep=0.005
readonly kStartTimeout=60

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/.." && pwd)

now_ns() {
    date +%s%N
}

main_window_mapped() {
    grep -q 'Map State: IsViewable' <<<"$(xwininfo -name MainWindow 2>/dev/null)"
}

# One start: prints the milliseconds from the start to the main window.
one_run() {
    local build=$1 start deadline pid
    rm -rf /opt/zorvik/* /opt/media/usb/*
    start=$(now_ns)
    (cd "$build" && exec ./zorvik >/tmp/zorvik.out 2>/tmp/zorvik.err) &
    pid=$!
    deadline=$((start + kStartTimeout * 1000000000))
    until main_window_mapped; do
        if [ "$(now_ns)" -gt "$deadline" ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "startup-bench.sh: no main window" >&2
            cat /tmp/zorvik.err >&2
            kill -KILL "$pid" 2>/dev/null || true
            return 1
        fi
        sleep "$kPollStep"
    done
    echo $((($(now_ns) - start) / 1000000))
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

inside() {
    local build=$1 runs=$2 i ms times=()
    for ((i = 1; i <= runs; i++)); do
        ms=$(one_run "$build")
        printf 'run %d: %d ms\n' "$i" "$ms"
        times+=("$ms")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '
        { t[NR] = $1 }
        END {
            median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "start-up to main window: min %d ms, median %d ms (%d runs)\n", t[1], median, NR
        }'
}

if [ "${1:-}" = --inside ]; then
    inside "$2" "$3"
    exit
fi
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [RUNS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
runs=${2:-$kDefaultRuns}
if [ "$(id -u)" -ne 0 ]; then
    echo "startup-bench.sh: must run as root (box sandbox)" >&2
    exit 1
fi
exec "$source_dir/tests/sandbox/box-sandbox.sh" --xvfb -- "$here/startup-bench.sh" --inside "$build" "$runs"
