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
#   hang:   the saved share (Private) is served through a FUSE folder
#           (tests/fixtures/hangfs.py) that answers MPD's scan and then
#           stops answering every process but MPD's, as a share whose
#           server went away (MPD, another program, goes on reading, so
#           that its own stall does not stand for the program's). With its
#           songs queued and playing, on the now-playing page, the song
#           changed, in the browser opened by the remote at the share's
#           button and walked into the album, and a song of it played by
#           OK: each time the screen follows and play/pause acts within its
#           1 s goal; then eth0's cable pulled shows at the panel within
#           its 2.1 s goal, and the program runs on.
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
readonly kStandins=/run/standins.log
readonly kScreenSeconds=20
readonly kSearchSeconds=30
readonly kMountSeconds=20
readonly kAlbum="Music/HDD1/Sine Tones 44k"
readonly kRefreshStart=0.5
# The share page's first rows, where a search's result shows.
readonly kShareRowsRegion=800x80+80+230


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

# start_on_panel [FOLDER]: the program with a queue of FOLDER's songs,
# on the now-playing page.
start_on_panel() {
    mkdir -p "$build_dir/screenshots"
    start_on_remote $'upnp=false\nlanguage=0\naudio=mp\nhwvol=90\nsotfvol=50' "${1:-$kAlbum}"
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
    wait_until "$kMpdStartSeconds" panel_refresh_over "$kPanelOutput" && wait_screen_settled "$kScreenSeconds"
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
    check "MPD has stopped" wait_until "$kMpdStartSeconds" sh -c '! mpc -q status'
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
    end_on_remote
}

# ---- a share that stops answering, by the remote ---------------------------------

readonly kHangFile=/run/hangfs.hang
readonly kHangSource=/run/hang-source
readonly kPrivateFolder=/srv/zorvik-smb/Private
readonly kHungAlbum="smb/ZORVIKNAS/Private/Hang Album"
readonly kKeyGoalMs=1000
readonly kCableGoalMs=2100
# The now-playing page's title line.
readonly kTitleRegion=600x40+140+840
# The browser's list, where a folder's entries show.
readonly kGridRegion=1600x860+160+40

hangfs_pid=

# The share's folder served through hangfs, which answers until the hang
# file exists: smbd serves it and the mount binds it, so that the program
# reaches it through the share's mount point as through a CIFS mount.
serve_through_hangfs() {
    cp -a "/opt/media/Music/HDD1/Sine Tones 44k" "$kPrivateFolder/Hang Album" &&
        sox -n --comment "ALBUM=Sine Tones 44k" --add-comment "TITLE=A 880" --add-comment "TRACKNUMBER=3" \
            -r 44100 -b 16 -c 2 "$kPrivateFolder/Hang Album/03 - A 880.flac" synth 20 sine 880 vol 0.2 &&
        mkdir -p "$kHangSource" && mount --bind "$kPrivateFolder" "$kHangSource" || return 1
    /usr/bin/python3 "$source_dir/tests/fixtures/hangfs.py" --source "$kHangSource" \
        --hang-file "$kHangFile" --spare mpd "$kPrivateFolder" >/tmp/hangfs.log 2>&1 &
    hangfs_pid=$!
    release_on_stop=release_hangfs
    wait_until 10 mountpoint -q "$kPrivateFolder"
}

# Killed (a FUSE process with requests under way ends on SIGKILL alone):
# every call still waiting on the folder fails then.
release_hangfs() {
    [ -n "$hangfs_pid" ] || return 0
    kill -KILL "$hangfs_pid" 2>/dev/null
    umount -l "$kMountPoint" 2>/dev/null
    umount -l "$kPrivateFolder" 2>/dev/null
    hangfs_pid=
}

# The folder answers no request of a process other than MPD's: a listing
# by another process runs out.
share_hangs() {
    ! timeout -s KILL 2 ls "$kMountPoint/Hang Album" >/dev/null 2>&1
}

current_file() {
    mpc current -f %file%
}

current_is() {
    [ "$(current_file)" = "$1" ]
}

current_is_not() {
    ! current_is "$1"
}

plays_from_share() {
    [[ $(current_file) == "$kHungAlbum/"* ]] && state_is playing
}

# play_pause_acts WHERE: two presses of play/pause pause and play MPD,
# each within the key's goal.
play_pause_acts() {
    press "$kPlayPause"
    check "$1: play/pause pauses" wait_goal "$kKeyGoalMs" "$1: paused after the press" state_is paused
    press "$kPlayPause"
    check "$1: play/pause plays" wait_goal "$kKeyGoalMs" "$1: played after the press" state_is playing
}

# grid_press KEY WHAT: a key that changes the browser's list; the walk
# after it stands on it.
grid_press() {
    local before
    before=$(shoot)
    press "$1"
    require "$2" wait_screen_differs "$kScreenSeconds" "$before" "$kGridRegion"
    drop_shot "$before"
}

first_entry() {
    press "$kLeft"
    wait_screen_settled "$kScreenSeconds" || true
}

# folder_press KEY FOLDER WHAT: a key that makes the browser list FOLDER.
folder_press() {
    press "$1"
    require "$3" wait_until "$kScreenSeconds" folder_listed "$2"
    wait_screen_settled "$kScreenSeconds" || true
}

case_hang() {
    local before song
    rm -f "$kHangFile"
    require "the share's folder is served through hangfs" serve_through_hangfs
    write_mount_list
    start_on_panel "$kHungAlbum"
    require "the saved share is mounted at start" mounted
    press "$kPlayPause"
    require "play/pause plays the share's album" wait_until "$kMpdStartSeconds" plays_from_share
    # The watchdog's probe is told to answer for now: at the box's probe
    # the share's button would go, with the share's link, before the
    # browser reaches it.
    echo 0 >"$kProbeAnswer"
    touch "$kHangFile"
    require "the share stops answering" share_hangs

    play_pause_acts "now-playing page"
    song=$(current_file)
    before=$(shoot)
    mpc -q next
    check "the next song of the share plays" wait_until "$kMpdStartSeconds" current_is_not "$song"
    check "the now-playing page shows its title" wait_screen_differs "$kScreenSeconds" "$before" "$kTitleRegion"
    drop_shot "$before"
    play_pause_acts "the next song"
    save_screen "$build_dir/screenshots/shares-hang-now-playing.png"

    press "$kMenu"
    require "OK on the song-list button opens the browser" page_press "$kOk" CCategoryView
    check "the menu key gives the focus to the menu bar" settled_press "$kMenu"
    press "$kRight"
    folder_press "$kOk" smb "OK on the share button lists the share servers"
    # Up leaves the menu bar for the grid. Left focuses the first entry
    # where none is focused and stays on it otherwise: what OK opens
    # after it shows in the listed folder.
    press "$kUp"
    first_entry
    folder_press "$kOk" smb/ZORVIKNAS "OK opens the server: its share"
    first_entry
    folder_press "$kOk" smb/ZORVIKNAS/Private "OK opens the share: its albums"
    first_entry
    grid_press "$kRight" "right goes on to the hanging album"
    folder_press "$kOk" "$kHungAlbum" "OK opens the album: its songs"
    save_screen "$build_dir/screenshots/shares-hang-browser.png"
    play_pause_acts "the share's album in the browser"
    first_entry
    grid_press "$kRight" "right goes on to the second song"
    grid_press "$kRight" "right goes on to the third song"
    press "$kOk"
    check "OK on the third song plays it" \
        wait_until "$kMpdStartSeconds" current_is "$kHungAlbum/03 - A 880.flac"
    check "the now-playing page comes back" wait_until "$kScreenSeconds" shows_page CPlayUI
    play_pause_acts "the song played from the browser"

    # Now the probe hangs as well (killed at its bound) while the cable
    # is pulled.
    echo hang >"$kProbeAnswer"
    before=$(stat -c %s "$kPanelOutput")
    ip -n peer link set eth0p down
    check "the cable pulled shows at the panel" \
        wait_goal "$kCableGoalMs" "the link down at the panel" panel_null_after "$((before + 1))"
    check "the share still hangs" share_hangs
    check "the program runs on" zorvik_running
    end_on_remote
}

if inside_sandbox; then
    "case_$2"
fi

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || cases=(remount names hang)
for name in "${cases[@]}"; do
    case $name in
    remount) run_case --no-panel --smbd -- remount ;;
    *) run_case --xvfb --smbd -- "$name" ;;
    esac
done
finish_cases
