#!/bin/bash
# Lays out, inside the box sandbox, what the board provides: the settings and
# media folders, the MPD start script and configurations, the recording
# stand-ins, the font alias, the front-panel pty pair and, on request, an X
# server. box-sandbox.sh runs it before the command; a test may run it again.
# It refuses to run outside the sandbox: it writes /opt, /etc and /mpd.
#
#   box-layout.sh [--music DIR | --music-mounted] [--no-panel] [--xvfb]
#
#   --music DIR      copy the music library DIR into /opt/media/Music/HDD1
#                    when that folder is empty
#   --music-mounted  the library is already in place (box-sandbox.sh)
#   --no-panel       no pty pair: /dev/ttymxc1 stays absent
#   --xvfb           start Xvfb on :99, 1920x1080x24, and wait for it
#
# Stand-ins append one line per call to /run/standins.log: their name, then
# each argument as a single-quoted shell word ('\'' for a quote, '$'\n'' for
# a line feed). A file /run/standins/NAME.out is printed as the stand-in's
# output, /run/standins/NAME.rc gives its exit status (default 0).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
readonly kWaitSteps=100
readonly kWaitStep=0.05
readonly kDisplay=:99
readonly kScreen=1920x1080x24
readonly kPathStandins=(aplay iwpriv iwconfig shutdown)
readonly kBoxStandins=(/etc/init.d/samba /etc/init.d/hostapd /mpd/setasound.sh)
readonly kOutputs=(mp spdif hdmi usbxxx)

die() {
    echo "box-layout.sh: $*" >&2
    exit 1
}

# wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds.
wait_for() {
    local what=$1 i
    shift
    for ((i = 0; i < kWaitSteps * 2; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep "$kWaitStep"
    done
    die "$what did not come up"
}

lay_out_folders() {
    # shellcheck disable=SC2114 # inside the sandbox only (checked in main)
    rm -rf /opt/zorvik /opt/media/usb /media
    mkdir -p /opt/zorvik /opt/media/Music/HDD1 /opt/media/usb /media
}

copy_music() {
    local music=$1
    [ -z "$(ls -A /opt/media/Music/HDD1)" ] || return 0
    cp -a "$music/." /opt/media/Music/HDD1/
}

mpd_config() {
    local output=$1
    cat <<EOF
# MPD of the box, output "$output" (null audio output in the sandbox).
music_directory    "/opt/media"
playlist_directory "/var/lib/mpd/playlists"
db_file            "/var/lib/mpd/tag_cache"
state_file         "/var/lib/mpd/state"
sticker_file       "/var/lib/mpd/sticker.sql"
bind_to_address    "127.0.0.1"
port               "6600"
filesystem_charset "UTF-8"
follow_outside_symlinks "yes"
follow_inside_symlinks  "yes"
zeroconf_enabled   "no"
audio_output {
    type        "null"
    name        "$output"
    mixer_type  "software"
}
EOF
}

lay_out_mpd() {
    mkdir -p /mpd
    cat >/mpd/start_mpd.sh <<'EOF'
#!/bin/sh
# Starts MPD in the foreground; returns when MPD ends.
exec mpd --no-daemon /var/lib/mpd/mpd.conf
EOF
    chmod 755 /mpd/start_mpd.sh
    local output
    for output in "${kOutputs[@]}"; do
        mpd_config "$output" >"/mpd/mpd_$output.conf"
    done
    rm -rf /var/lib/mpd
    mkdir -p /var/lib/mpd/playlists
    cp /mpd/mpd_mp.conf /var/lib/mpd/mpd.conf
}

lay_out_standins() {
    local target name
    for target in "${kBoxStandins[@]}"; do
        mkdir -p "$(dirname "$target")"
        rm -f "$target"
        install -m 755 "$source_dir/tests/standins/standin.sh" "$target"
    done
    for name in "${kPathStandins[@]}"; do
        rm -f "/usr/local/sbin/$name"
        install -m 755 "$source_dir/tests/standins/standin.sh" "/usr/local/sbin/$name"
    done
    install -m 755 "$source_dir/tests/standins/mpd-ls.sh" /mpd/ls
    # Not in Debian: the project's own findsmb.
    install -m 755 "$source_dir/scripts/findsmb" /usr/local/sbin/findsmb
    mkdir -p /run/standins /run/standins/ls.d
    : >/run/standins.log
}

lay_out_fonts() {
    local alias=$source_dir/resources/fonts/90-pingfang-sc.conf
    mkdir -p /etc/fonts/conf.d
    if [ -f "$alias" ]; then
        cp "$alias" /etc/fonts/conf.d/90-pingfang-sc.conf
        return
    fi
    cat >/etc/fonts/conf.d/90-pingfang-sc.conf <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same">
    <family>PingFang SC</family>
    <prefer><family>Noto Sans CJK SC</family></prefer>
  </alias>
</fontconfig>
EOF
}

start_panel() {
    rm -f /dev/ttymxc1 /tmp/panel
    socat pty,raw,echo=0,link=/dev/ttymxc1 pty,raw,echo=0,link=/tmp/panel >/run/panel-socat.log 2>&1 &
    wait_for "the front-panel pty pair" test -e /dev/ttymxc1 -a -e /tmp/panel
}

start_xvfb() {
    Xvfb "$kDisplay" -screen 0 "$kScreen" -nolisten tcp -noreset >/run/xvfb.log 2>&1 &
    wait_for "Xvfb on $kDisplay" xdpyinfo -display "$kDisplay"
}

main() {
    local music="" panel=1 xvfb=0
    while [ $# -gt 0 ]; do
        case $1 in
        --music) music=${2:?}; shift ;;
        --music-mounted) ;;
        --no-panel) panel=0 ;;
        --xvfb) xvfb=1 ;;
        *) die "unknown option $1" ;;
        esac
        shift
    done
    [ -e /run/box-sandbox ] || die "not inside the box sandbox (tests/sandbox/box-sandbox.sh)"

    lay_out_folders
    [ -z "$music" ] || copy_music "$music"
    lay_out_mpd
    lay_out_standins
    lay_out_fonts
    [ "$panel" = 0 ] || start_panel
    [ "$xvfb" = 0 ] || start_xvfb
}

main "$@"
