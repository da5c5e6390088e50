#!/bin/sh
# Runs the library-browser benchmark inside the box sandbox, from the build
# folder (pictures and style sheets beside the program), with an empty
# library that the benchmark fills.
#
#   bench/browser-bench.sh BUILD_DIR [--albums N]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR [--albums N]}" && pwd)
shift
exec "$here/../tests/sandbox/box-sandbox.sh" --no-panel --no-music -- \
    /bin/sh -c 'cd "$1" && shift && QT_QPA_PLATFORM=offscreen exec "$@"' sh \
    "$build" "$build/bench/browser-bench" "$@"
