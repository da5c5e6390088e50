#!/bin/bash
# Installs what is needed (Debian 12, as root), builds and runs all tests.
#
#   tests/run-tests.sh [--build DIR] [--skip-label LABEL]... [--build-only | --tests-only]
#                      [-- CMAKE_OPTIONS...]
#
# DIR defaults to build/ in the source tree. Tests that need the box
# sandbox are skipped when not run as root. --skip-label leaves out the
# tests with that ctest label (e.g. slow-timer). --build-only installs,
# configures and builds; --tests-only runs the tests of a folder built so.
# Prints how long the build and the tests took. ZORVIK_JOBS: cores to use
# (default: all); ZORVIK_TEST_SLOTS: ctest's -j (default: eight for two cores).
set -euo pipefail

readonly kTestTimeout=300

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$src/build
cmake_options=()
ctest_options=()
do_build=1
do_tests=1
usage="usage: $0 [--build DIR] [--skip-label LABEL]... [--build-only | --tests-only] [-- CMAKE_OPTIONS...]"
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=${2:?}; shift ;;
    --skip-label) ctest_options+=(--label-exclude "${2:?}"); shift ;;
    --build-only) do_tests=0 ;;
    --tests-only) do_build=0 ;;
    --) shift; cmake_options=("$@"); break ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
    shift
done
if [ "$do_build$do_tests" = 00 ]; then
    echo "$usage" >&2
    exit 2
fi

jobs=${ZORVIK_JOBS:-$(nproc)}
if [ "$do_build" -eq 1 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        "$src/tests/setup/install-deps.sh"
    fi
    started=$SECONDS
    # Ninja schedules the many small test programs better than make; a
    # folder configured before keeps its generator. The tree only runs the
    # tests: no debug information (options given after -- still win).
    generator=()
    if [ ! -e "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S "$src" -B "$build" "${generator[@]}" -DZORVIK_DEBUG_INFO=OFF "${cmake_options[@]}"
    cmake --build "$build" -j"$jobs"
    echo "=== build: $((SECONDS - started)) s"
fi
[ "$do_tests" -eq 1 ] || exit 0
started=$SECONDS
cd "$build"
rc=0
# Four of ctest's slots a core: most tests mostly wait, and a test takes a
# slot for every third of a core it keeps busy (tests/CMakeLists.txt), so
# the tests side by side leave the cores some room for the timed checks (a
# 2-core pass keeps them about 73% busy, in 394 s; with seven slots 60%,
# in 460 s).
# At most ten, whatever the cores: the sandboxes start processes, mounts
# and namespaces, which do not spread over more cores (on an 8-core virtual
# machine, 20 slots took 60% more CPU time for the same tests than 10 and
# the timed checks missed their bounds; 10 slots were as fast).
kMaxSlots=10
slots=$((4 * jobs))
[ "$slots" -le "$kMaxSlots" ] || slots=$kMaxSlots
slots=${ZORVIK_TEST_SLOTS:-$slots}
ctest --output-on-failure --timeout "$kTestTimeout" -j"$slots" "${ctest_options[@]}" || rc=$?
echo "=== tests: $((SECONDS - started)) s"
exit "$rc"
