#!/bin/bash
# Network shares, from outside, in one program run against a real Samba
# server on the box's LAN (sandbox option --smbd): a share saved in the
# mount list (its password holding a quote, blanks, ";", "," and "=") is
# mounted again at start before MPD starts, so MPD's first scan holds its
# music under smb/; its server is linked under /opt/media/smb/; the password
# shows in no process's command line and in no log; a share whose probe
# fails loses its link within the poller's rounds and gets it back when it
# answers again.
#
#   shares.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kPassword=" it's a;b,c=d "
readonly kMountPoint=/mpd/smb/ZORVIKNAS/Private
readonly kProbeAnswer=/run/standins/ls.d/_mpd_smb_ZORVIKNAS_Private.rc
# Bounds for a slow start (a sanitizer build on two loaded cores).
readonly kRemountSeconds=60
readonly kLinkSeconds=20

write_mount_list() {
    local entry="mount -t cifs -o username=zuser,password=$kPassword,nounix,noserverino,iocharset=utf8"
    entry+=" //192.168.77.1/Private $kMountPoint"
    install -m 600 /dev/null /opt/zorvik/mount.ini
    printf '[General]\nmount_count=1\nmount_cmd1="%s"\n' "$entry" >/opt/zorvik/mount.ini
}

mounted() {
    grep -q " $kMountPoint " /proc/self/mountinfo
}

linked() {
    [ -L /opt/media/smb/ZORVIKNAS ]
}

unlinked() {
    ! linked
}

scanned() {
    grep -q "Album 09" <<<"$(mpc -q ls "smb/ZORVIKNAS/Private" 2>/dev/null)"
}

secret_nowhere() {
    stop_sampler
    ! grep -qF "a;b,c=d" /run/cmdlines /tmp/zorvik.out /tmp/zorvik.err /run/standins.log /run/mpd.log
}

case_remount() {
    write_mount_list
    sample_command_lines
    start_zorvik
    check "the saved share is mounted again at start" wait_until "$kRemountSeconds" mounted
    check "MPD was not started before the remount" test -z "$(pgrep -x mpd)"
    check "the server is linked into the media tree" wait_until "$kLinkSeconds" linked
    check "MPD's first scan holds the share's music" wait_until 30 scanned
    check "the password is in no command line and no log" secret_nowhere
    check "the mount list stays private" test "$(stat -c %a /opt/zorvik/mount.ini)" = 600
    echo 1 >"$kProbeAnswer"
    check "a share whose probe fails loses its link" wait_until "$kLinkSeconds" unlinked
    echo 0 >"$kProbeAnswer"
    check "it gets its link back when it answers" wait_until "$kLinkSeconds" linked
    check "the program still runs" zorvik_running
    stop_zorvik
    finish_case
}

if inside_sandbox; then
    "case_$2"
else
    run_case --no-panel --smbd -- remount
    finish_cases
fi
