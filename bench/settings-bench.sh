#!/bin/sh
# Runs the settings benchmark inside the box sandbox, from the build folder:
# the language switch to every page repainted, and the software update of a
# 50 MB archive against bare tar with the program's CPU during it.
#
#   bench/settings-bench.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
"$here/../tests/sandbox/box-sandbox.sh" --no-panel -- \
    /bin/sh -c 'cd "$1" && QT_QPA_PLATFORM=offscreen exec "$1/bench/settings-bench"' sh "$build"
