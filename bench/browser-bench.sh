#!/bin/sh
# Runs the library-browser benchmark inside the box sandbox, from the build
# folder (pictures and style sheets beside the program), with an empty
# library that the benchmark fills. Without options it runs twice, each in
# a fresh sandbox: 2,000 albums with 500x500 covers, then 200 albums with
# 3000x3000 covers; with options, once with them.
#
#   bench/browser-bench.sh BUILD_DIR [--albums N] [--cover-side S]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR [--albums N] [--cover-side S]}" && pwd)
shift

run() {
    "$here/../tests/sandbox/box-sandbox.sh" --no-panel --no-music -- \
        /bin/sh -c 'cd "$1" && shift && QT_QPA_PLATFORM=offscreen exec "$@"' sh \
        "$build" "$build/bench/browser-bench" "$@"
}

if [ $# -gt 0 ]; then
    run "$@"
    exit
fi
run --albums 2000 --cover-side 500
echo
run --albums 200 --cover-side 3000
