#!/bin/bash
# Network benchmark (not a test): runs bench/network-bench in the box
# sandbox with the DHCP peer and prints its figures. Root only.
#
#   bench/network-bench.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:?usage: network-bench.sh BUILD_DIR}" && pwd)
exec "$here/../tests/sandbox/box-sandbox.sh" --no-panel --no-music --dhcp --bind "$build" -- \
    /bin/sh -c "cd '$build' && QT_QPA_PLATFORM=offscreen exec ./bench/network-bench 2>/dev/null | grep -a 'ms'"
