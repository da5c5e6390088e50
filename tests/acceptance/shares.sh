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
#   names:  by the remote on the share page, against a server whose share
#           names and server string mislead a reader of the listing's text
#           (box-smbd.sh --names): the address searched, each listed disk
#           share, pressed row by row, mounts /mpd/smb/SERVER/NAME under its
#           exact name and unmounts, and no row follows the last; the mount
#           list is then empty; all mounted again and the program and MPD
#           started again (the mounts gone, as after a power cut), each is
#           mounted again and the mount list holds those and nothing else.
#
#   shares.sh BUILD_DIR [CASE...]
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

# ---- the share names, by the remote --------------------------------------------

readonly kServerAddress=192.168.77.1
readonly kTypedServer=192.168.077.001
readonly kNamedRoot=/mpd/smb/$kServerAddress
# The disk shares of box-smbd.sh --names, a hidden one left out.
readonly kNamedShares=(Music Private USBDisk Disk1 "My Music" $'My\xc2\xa0Music')
readonly kUser=zuser
readonly kMountList=/opt/zorvik/mount.ini
readonly kConfig=/opt/zorvik/config.ini
readonly kStandins=/run/standins.log
readonly kPanelOut=/tmp/panel.out
readonly kScreenSeconds=20
readonly kSearchSeconds=30
readonly kMountSeconds=20
readonly kMpdSeconds=30
readonly kAlbum="Music/HDD1/Sine Tones 44k"
readonly kRefreshStart=0.5
# The share page's first rows, where a search's result shows.
readonly kShareRowsRegion=800x80+80+230

panel_reader=

# The server's disk shares in its own listing's order (smbclient's machine
# form, type|name|comment), hidden ones left out.
listed_shares() {
    local type name rest
    while IFS='|' read -r type name rest; do
        [ "$type" = Disk ] && [[ $name != *'$' ]] && printf '%s\n' "$name"
    done <<<"$(smbclient -g -L "$kServerAddress" -N 2>/dev/null)"
}

same_names() {
    [ "$(printf '%s\n' "$@" | sort)" = "$(printf '%s\n' "${kNamedShares[@]}" | sort)" ]
}

share_mounted() {
    mountpoint -q "$kNamedRoot/$1"
}

share_unmounted() {
    ! share_mounted "$1"
}

# The stand-in mount.cifs was called for share NAME at its own folder.
mount_called() {
    grep -qF -- "mount.cifs '//$kServerAddress/$1' '$kNamedRoot/$1' " "$kStandins"
}

saved_entries() {
    grep -c '^mount_cmd[0-9]*=' "$kMountList" 2>/dev/null || true
}

saved_count_is() {
    [ "$(saved_entries)" -eq "$1" ]
}

# The program started with a queue (MPD stopped: the start-up decision
# opens the browser), then the now-playing page brought back.
start_on_panel() {
    printf '[General]\nupnp=false\nlanguage=0\naudio=mp\nhwvol=90\nsotfvol=50\n' >"$kConfig"
    chmod 600 "$kConfig"
    mkdir -p "$shots"
    [ -z "$panel_reader" ] || kill "$panel_reader" 2>/dev/null
    cat /tmp/panel >>"$kPanelOut" 2>/dev/null &
    panel_reader=$!
    start_zorvik
    check "MPD answers" wait_until "$kMpdSeconds" mpd_answers
    mpc -q update --wait
    mpc -q clear
    mpc -q add "$kAlbum"
    back_to_now_playing
}

# From the now-playing page: the song-list button opens the browser, the
# menu key puts the focus on the menu bar's disk button, right goes on to
# the settings button (no share linked yet).
now_playing_to_settings() {
    press "$kMenu"
    require "OK on the song-list button opens the browser" page_press "$kOk" CCategoryView
    check "the menu key gives the focus to the menu bar" settled_press "$kMenu"
    press "$kRight"
    require "OK on the settings button opens the settings menu" page_press "$kOk" CMenu
}

# On the share page: the address typed digit by digit and searched.
search_server() {
    local before
    open_entry "$kEntryShare"
    press "$kLeft"
    check "the main window has the input focus" focus_main_window
    check "OK on the IP edit selects its first place" settled_press "$kOk"
    type_address "$kTypedServer"
    press "$kOk"
    press "$kRight"
    before=$(shoot)
    press "$kOk"
    require "the server's shares are listed" wait_screen_differs "$kSearchSeconds" "$before" "$kShareRowsRegion"
    check "the search is over" wait_screen_settled "$kScreenSeconds"
    drop_shot "$before"
}

# Each change of the table's rows (a mount, an unmount) leaves it without
# a current row: the first down reaches row 0, each further one the next.
to_row() {
    press "$kDown" $(($1 + 1))
}

# The credentials dialog: zuser and its password for Private, typed on the
# keyboard; empty (a guest) for the others; then its OK.
answer_credentials() {
    if [ "$1" = Private ]; then
        check "OK on the user name opens the keyboard" window_press "$kOk" "Virtual Keyboard"
        type_on_keyboard "$kUser"
        check "the menu key closes the keyboard" closing_press "$kMenu" "Virtual Keyboard"
        press "$kDown"
        check "OK on the password opens the keyboard" window_press "$kOk" "Virtual Keyboard"
        type_on_keyboard "$kPassword"
        check "the menu key closes the keyboard again" closing_press "$kMenu" "Virtual Keyboard"
        press "$kDown"
    else
        press "$kDown" 2
    fi
    check "OK on the dialog's OK closes it" closing_press "$kOk" Dialog
}

# The program notes a finished mount or unmount in the mount list in the
# same step that redraws the table, which leaves it without a current row:
# each of these waits for the list's count before the next key.

# mount_row ROW NAME COUNT [ask]: OK on row ROW mounts share NAME at its
# exact name, and the mount list holds COUNT entries then; with "ask" the
# credentials dialog comes first (a row not mounted before).
mount_row() {
    local row=$1 name=$2
    : >"$kStandins"
    to_row "$row"
    if [ "${4:-}" = ask ]; then
        check "OK on row $row asks for credentials" window_press "$kOk" Dialog && answer_credentials "$name"
    else
        press "$kOk"
    fi
    check "row $row mounts //$kServerAddress/$name at $kNamedRoot/$name" \
        wait_until "$kMountSeconds" mount_called "$name"
    check "'$name' is mounted" wait_until "$kMountSeconds" share_mounted "$name"
    check "the mount list holds $3" wait_until "$kMountSeconds" saved_count_is "$3"
    check "no credentials dialog is left" window_gone Dialog
    check "the library refresh after the mount ends" refresh_over
}

# A new mount refreshes the browser's library, its busy overlay up (the
# panel's "Wait..." lines) and keys refused meanwhile; its start is queued
# after the mount's step.
refresh_over() {
    pause "$kRefreshStart"
    wait_until "$kMpdSeconds" panel_refresh_over "$kPanelOut" && wait_screen_settled "$kScreenSeconds"
}

# unmount_row ROW NAME COUNT
unmount_row() {
    to_row "$1"
    press "$kOk"
    check "OK on row $1 unmounts '$2'" wait_until "$kMountSeconds" share_unmounted "$2"
    check "the mount list holds $3" wait_until "$kMountSeconds" saved_count_is "$3"
}

# The mounts end with the program's run as with a power cut; MPD stops too.
power_cut() {
    local name
    stop_zorvik
    mpd_command kill
    check "MPD has stopped" wait_until "$kMpdSeconds" sh -c '! mpc -q status'
    for name in "${kNamedShares[@]}"; do
        umount "$kNamedRoot/$name"
    done
}

case_names() {
    local shares=() row name last
    require "the server has the share names" "$source_dir/tests/sandbox/box-smbd.sh" --names
    mapfile -t shares <<<"$(listed_shares)"
    require "it lists the disk shares ${kNamedShares[*]}" same_names "${shares[@]}"
    start_on_panel
    now_playing_to_settings
    search_server
    save_screen "$shots/names-found.png"
    for row in "${!shares[@]}"; do
        mount_row "$row" "${shares[row]}" 1 ask
        unmount_row "$row" "${shares[row]}" 0
    done
    # A row after the last would be pressed here, not mounted before: it
    # would ask for credentials. The last row mounts again without asking.
    last=$((${#shares[@]} - 1))
    mount_row "$((last + 1))" "${shares[last]}" 1
    unmount_row "$last" "${shares[last]}" 0
    for row in "${!shares[@]}"; do
        mount_row "$row" "${shares[row]}" $((row + 1))
    done
    check "the mount list holds each share" saved_count_is "${#shares[@]}"
    power_cut
    start_on_panel
    for name in "${shares[@]}"; do
        check "'$name' is mounted again at start" wait_until "$kMountSeconds" share_mounted "$name"
    done
    check "the mount list holds those and nothing else" saved_count_is "${#shares[@]}"
    check "mount_count says so" grep -qx "mount_count=${#shares[@]}" "$kMountList"
    check "the program runs on" zorvik_running
    stop_zorvik
    kill "$panel_reader" 2>/dev/null
    finish_case
}

if inside_sandbox; then
    "case_$2"
fi

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || cases=(remount names)
for name in "${cases[@]}"; do
    case $name in
    remount) run_case --no-panel --smbd -- remount ;;
    *) run_case --xvfb --smbd -- "$name" ;;
    esac
done
finish_cases
