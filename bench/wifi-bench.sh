#!/bin/sh
# Runs the Wi-Fi benchmark inside the box sandbox with the real
# wpa_supplicant on wlan0.
#
#   bench/wifi-bench.sh BUILD_DIR [--requests N] [--refreshes M]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR [options]}" && pwd)
shift
exec "$here/../tests/sandbox/box-sandbox.sh" --no-panel --no-music --wifi -- \
    sh -c 'cd "$0" && QT_QPA_PLATFORM=offscreen exec "$0/bench/wifi-bench" "$@"' "$build" "$@"
