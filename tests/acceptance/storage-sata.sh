#!/bin/bash
# The internal disk in the whole program, in the sandbox: a loop device with
# two partitions stands for the SATA disk, under the box's names /dev/sdy1
# (ext4) and /dev/sdx1 (no file system), listed in /tmp/ata.fmt as the board
# lists them at boot. The program is started twice:
#
#   first start: sdy1 is mounted at /opt/media/Music/HDD1, HDD2 stays absent,
#                /etc/fstab is the board's template plus exactly one line
#                "UUID=<sdy1's UUID> /opt/media/Music/HDD1 auto defaults 0 0",
#                atadisk=true, and Samba is started once
#   next start:  nothing is mounted again, /etc/fstab is unchanged,
#                atadisk=true, and Samba is started once more
#
#   storage-sata.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kDiskImage=/tmp/sata-disk.img
readonly kDiskMb=48
readonly kMusic=/opt/media/Music
readonly kTemplate=$'# the board\'s file-system table\nproc /proc proc defaults 0 0\n'
readonly kOldFstab=$'# left by an earlier system\n'

loop=""

lay_out_disk() {
    local loopdisk=$source_dir/tests/fixtures/loopdisk.sh
    loop=$("$loopdisk" create "$kDiskImage" "$kDiskMb" 2) || return 1
    "$loopdisk" mkfs "$loop" 1 INTERNAL >/dev/null &&
        "$loopdisk" node "$loop" 1 sdy1 &&
        "$loopdisk" node "$loop" 2 sdx1
}

remove_disk() {
    awk -v m="$kMusic/" 'index($2, m) == 1 { print $2 }' /proc/mounts | while IFS= read -r target; do
        umount "$target" 2>/dev/null || true
    done
    [ -z "$loop" ] || "$source_dir/tests/fixtures/loopdisk.sh" remove "$loop"
    loop=""
}

lay_out_box() {
    rm -rf "${kMusic:?}"/*
    mkdir -p /home/root
    printf '%s' "$kTemplate" >/home/root/fstab
    printf '%s' "$kOldFstab" >/etc/fstab
    printf 'sdy1\nsdx1\n' >/tmp/ata.fmt
    rm -f /run/sata_config.ini
    printf '[General]\nupnp=false\nlanguage=0\n' >/opt/zorvik/config.ini
    chmod 600 /opt/zorvik/config.ini
}

# "HDD1=/dev/sdy1" for each mount below the music folder.
music_mounts() {
    awk -v m="$kMusic/" 'index($2, m) == 1 { sub(".*/", "", $2); print $2 "=" $1 }' /proc/mounts | sort
}

expected_fstab() {
    printf '%sUUID=%s /opt/media/Music/HDD1 auto defaults 0 0\n' "$kTemplate" \
        "$(blkid -s UUID -o value /dev/sdy1)"
}

fstab_as_expected() {
    [ "$(cat /etc/fstab)" = "$(expected_fstab)" ] && [ "$(tail -c 1 /etc/fstab | od -An -c | tr -d ' ')" = '\n' ]
}

atadisk_value() {
    sed -n 's/^atadisk=//p' /run/sata_config.ini
}

samba_start_calls() {
    grep -cxF "samba 'start'" /run/standins.log
}

# One start of the program: the checks that hold after either start.
check_start() {
    local which=$1
    : >/run/standins.log
    start_zorvik
    check "$which: the main window opens the front-panel line" wait_until "$kStartTimeout" holds_panel
    check "$which: sdy1 is mounted at HDD1, once, and nothing else" test "$(music_mounts)" = "HDD1=/dev/sdy1"
    check "$which: HDD2 is absent" test ! -e "$kMusic/HDD2"
    check "$which: /etc/fstab is the template plus sdy1's line" fstab_as_expected
    check "$which: atadisk=true" test "$(atadisk_value)" = true
    check "$which: Samba is started once" test "$(samba_start_calls)" -eq 1
    check "$which: the program runs on" zorvik_running
    stop_zorvik
}

case_twice() {
    lay_out_disk || { check "a loop disk" false; finish_case; }
    lay_out_box
    check "the music folder starts empty" test -z "$(ls -A "$kMusic")"
    check_start "first start"
    check "the disk holds its file system's own files" test -d "$kMusic/HDD1/lost+found"
    check_start "next start"
    cat /etc/fstab
    remove_disk
    finish_case
}

if inside_sandbox; then
    trap remove_disk EXIT
    "case_$2"
fi

run_case --no-music --dev 'loop*' -- twice
finish_cases
