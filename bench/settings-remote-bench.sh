#!/bin/bash
# Key line to focus moved on the settings list, the network page and the
# on-screen keyboard (not a test): in the box sandbox, on the offscreen
# platform, KEYS key lines per place through a pty pair and the real
# front-panel reader. Prints the median and the 95th percentile; goal:
# median under 20 ms. Root only.
#
#   bench/settings-remote-bench.sh BUILD_DIR [KEYS]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:?usage: settings-remote-bench.sh BUILD_DIR [KEYS]}" && pwd)
keys=${2:-200}
[ -x "$build/bench/settings-remote-bench" ] || {
    echo "settings-remote-bench.sh: build the target settings-remote-bench first" >&2
    exit 1
}
exec "$here/../tests/sandbox/box-sandbox.sh" --no-panel --no-music -- /bin/sh -c \
    "cd '$build' && QT_QPA_PLATFORM=offscreen exec '$build/bench/settings-remote-bench' '$keys'"
