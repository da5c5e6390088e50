#!/bin/bash
# Start-up clean-up and Samba start:
# leftovers of an interrupted settings write ("config.ini.*") and the USB
# links of the last run are gone, config.ini itself stays; the Samba init
# script is called once with "start" exactly when the internal-disk probe has
# written atadisk=true to /run/sata_config.ini at this start. Cases:
#   listed:  /tmp/ata.fmt lists a partition whose folder HDD1 is in use (the
#            music), as after a boot that mounted it: atadisk=true, one start
#   stale:   no /tmp/ata.fmt, but the file still says atadisk=true from an
#            earlier run: the probe writes false, no start
#   missing: neither file: the probe writes false, no start
#
#   startup-cleanup.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kConfig=/opt/zorvik/config.ini
readonly kSettings=$'[General]\nlanguage=0\nhwvol=77\nsotfvol=33\n'

# Every line written before the start is still in config.ini (the program
# may add keys of its own, such as the DLNA switches).
settings_kept() {
    local line
    while IFS= read -r line; do
        grep -qxF -- "$line" "$kConfig" || return 1
    done <<<"${kSettings%$'\n'}"
}

readonly kLeftoverMark="left over from the last run"

leftover_gone() {
    ! grep -qsF "$kLeftoverMark" "$1"
}

lay_out_leftovers() {
    printf '%s' "$kSettings" >"$kConfig"
    chmod 600 "$kConfig"
    # The program's own settings writes make a config.ini.lock for a moment:
    # the leftovers carry a mark, and it is the marked files that must go.
    local leftover
    for leftover in /opt/zorvik/config.ini.lock /opt/zorvik/config.ini.tmp "/opt/zorvik/config.ini.a copy"; do
        echo "$kLeftoverMark" >"$leftover"
    done
    touch /opt/zorvik/mount.ini
    touch "/opt/media/usb/left over"
    mkdir -p /media/sda1
    echo keep >/media/sda1/keep.txt
    ln -s /media/sda1 /opt/media/usb/sda1
}

samba_calls() {
    grep -c "^samba " /run/standins.log
}

samba_start_calls() {
    grep -cxF "samba 'start'" /run/standins.log
}

atadisk_value() {
    sed -n 's/^atadisk=//p' /run/sata_config.ini
}

run_atadisk_case() {
    local kind=$1 expected=0 atadisk=false
    case $kind in
    listed)
        expected=1 atadisk=true
        printf 'sdc1\n' >/tmp/ata.fmt
        ;;
    stale) printf '[General]\natadisk=true\n' >/run/sata_config.ini ;;
    esac
    lay_out_leftovers
    start_zorvik
    check "the main window opens the front-panel line" wait_until "$kStartTimeout" holds_panel
    check "config.ini.lock is gone" leftover_gone /opt/zorvik/config.ini.lock
    check "config.ini.tmp is gone" leftover_gone /opt/zorvik/config.ini.tmp
    check "a leftover with a blank is gone" leftover_gone "/opt/zorvik/config.ini.a copy"
    check "config.ini stays" settings_kept
    check "other settings files stay" test -e /opt/zorvik/mount.ini
    check "/opt/media/usb is emptied" test -z "$(ls -A /opt/media/usb)"
    check "the USB disk behind a link is untouched" test -e /media/sda1/keep.txt
    check "the probe wrote atadisk=$atadisk" test "$(atadisk_value)" = "$atadisk"
    check "samba start called $expected time(s) ($kind)" test "$(samba_start_calls)" -eq "$expected"
    check "no other samba call" test "$(samba_calls)" -eq "$expected"
    check "the program runs on" zorvik_running
    stop_zorvik
}

if inside_sandbox; then
    run_atadisk_case "$2"
    finish_case
fi

for kind in listed stale missing; do
    run_case -- "$kind"
done
finish_cases
