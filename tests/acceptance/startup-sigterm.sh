#!/bin/bash
# SIGTERM save: the program prints "----num=15", writes audio, hwvol and
# sotfvol to /opt/zorvik/config.ini (mode 600) and keeps running, at every
# SIGTERM. Cases: saved values come back unchanged, other keys stay; a
# missing file is created 600 with the defaults and no empty audio value; a
# world-readable file is narrowed to 600.
#
#   startup-sigterm.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kConfig=/opt/zorvik/config.ini

saved_lines() {
    grep -cx -- '----num=15' /tmp/zorvik.out
}

has_lines() {
    [ "$(saved_lines)" -ge "$1" ]
}

# key_is KEY VALUE: the settings file holds KEY=VALUE in [General].
key_is() {
    [ "$(sed -n '/^\[General\]/,/^\[/p' "$kConfig" | grep -c -x -- "$1=$2")" -eq 1 ]
}

mode_is_600() {
    [ "$(stat -c %a "$kConfig")" = 600 ]
}

# Sends SIGTERM twice, each after the previous line came out: once the
# second line is out, the first save has been written.
terminate_twice() {
    local i
    for i in 1 2; do
        kill -TERM "$zorvik_pid"
        check "SIGTERM $i prints ----num=15" wait_until "$kLineTimeout" has_lines "$i"
    done
    check "one line per signal" test "$(saved_lines)" -eq 2
    check "the program runs on" zorvik_running
}

start_and_wait() {
    start_zorvik
    check "the main window opens the front-panel line" wait_until "$kStartTimeout" holds_panel
}

case_kept() {
    printf '[General]\naudio=spdif\nhwvol=100\nsotfvol=40\nlanguage=2\nextra=keep me\n' >"$kConfig"
    chmod 600 "$kConfig"
    start_and_wait
    terminate_twice
    check "audio comes back as spdif" key_is audio spdif
    check "hwvol comes back as 100" key_is hwvol 100
    check "sotfvol comes back as 40" key_is sotfvol 40
    check "language stays" key_is language 2
    check "another key stays" key_is extra "keep me"
    check "config.ini is mode 600" mode_is_600
}

case_fresh() {
    rm -f "$kConfig"
    start_and_wait
    terminate_twice
    check "hwvol is the default 90" key_is hwvol 90
    check "sotfvol is the default 50" key_is sotfvol 50
    check "no empty audio value" bash -c "! grep -qx 'audio=' $kConfig"
    check "config.ini is created mode 600" mode_is_600
}

case_narrowed() {
    printf '[General]\naudio=hdmi\nhwvol=12\nsotfvol=34\n' >"$kConfig"
    chmod 644 "$kConfig"
    start_and_wait
    terminate_twice
    check "audio comes back as hdmi" key_is audio hdmi
    check "hwvol comes back as 12" key_is hwvol 12
    check "a world-readable config.ini becomes mode 600" mode_is_600
}

if inside_sandbox; then
    "case_$2"
    stop_zorvik
    finish_case
fi

for name in kept fresh narrowed; do
    run_case -- "$name"
done
finish_cases
