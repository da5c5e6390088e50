#!/bin/sh
# Refreshes the translation sources translations/zh.ts (Simplified Chinese)
# and translations/zh_hg.ts (Traditional Chinese) from the program's code and
# forms with lupdate. New texts come in unfinished; texts no longer found are
# kept, marked vanished, so that their translations come back with them.
#
#   translations/update-ts.sh                 refresh both files
#   translations/update-ts.sh --drop-obsolete drop the vanished texts too
#   translations/update-ts.sh --fresh FILE    write lupdate's view of the code,
#                                             untranslated, to FILE only
#
# The build compiles the .ts files into build/translate/*.qm with lrelease.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
cd "$root"

extra=
targets="translations/zh.ts translations/zh_hg.ts"
case "${1:-}" in
    "") ;;
    --drop-obsolete) extra=-no-obsolete ;;
    --fresh) [ -n "${2:-}" ] || { echo "usage: $0 --fresh FILE" >&2; exit 2; }
             targets=$2; rm -f "$targets" ;;
    *) echo "usage: $0 [--drop-obsolete | --fresh FILE]" >&2; exit 2 ;;
esac

lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt5/bin/lupdate
[ -x "$lupdate" ] || { echo "lupdate not found: install qttools5-dev-tools" >&2; exit 1; }

# Every top-level source folder; not the build folders, the tests, the
# benchmarks, nor the folders of pictures and translations.
set --
for dir in */; do
    dir=${dir%/}
    case "$dir" in
        build* | tests | bench | resources | translations) continue ;;
    esac
    set -- "$@" "$dir"
done

# shellcheck disable=SC2086 # $extra is one option or nothing, $targets
# names without blanks
"$lupdate" -silent -locations none -extensions cpp,h,ui $extra \
    -source-language en "$@" \
    -ts $targets
