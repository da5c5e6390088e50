#!/bin/sh
# Runs the MPD worker benchmark inside the box sandbox.
#
#   bench/mpd-worker-bench.sh BUILD_DIR [--idle-seconds N] [--polls N] [--listings N]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR [options]}" && pwd)
shift
exec "$here/../tests/sandbox/box-sandbox.sh" --no-panel -- \
    env QT_QPA_PLATFORM=offscreen "$build/bench/mpd-worker-bench" "$@"
