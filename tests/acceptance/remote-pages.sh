#!/bin/bash
# The settings pages, the share page, the Wi-Fi chooser and the on-screen
# keyboards worked with the remote alone: key lines written to the front
# panel's pty, in the sandbox under Xvfb with a real MPD, a real Samba
# server (--smbd) and wlan0 (--wifi, scan rows from the stand-in socket).
#
#   pages:  one program run. From the now-playing page the keys reach the
#           settings menu; the language page stores Simplified Chinese and
#           English again; on the share page the server's address is typed
#           digit by digit into the IP edit and searched (smbclient asks the
#           server), the user name and the password (a quote, blanks, ";",
#           "," and "=") are typed on the on-screen keyboard and the share
#           is mounted (mount.cifs stand-in, which checks them against
#           smbd), the password in no log; play/pause toggles MPD while the
#           keyboard is open; an update archive on a USB stick (a file
#           system of its own), in a folder named d'$(touch /tmp/PWNED)', runs its update
#           script and the shutdown after success, and /tmp/PWNED never
#           appears; the shutdown page shuts down (stand-in); on the network
#           page a manual wired address typed digit by digit and applied
#           reaches eth0, then the chooser's network is chosen and its pass
#           phrase typed on the dialog's own keyboard reaches wpa_supplicant;
#           the Exit entry brings the now-playing page back.
#   random: random key lines for a minute over every page: the program runs
#           on and reads the panel, then play/pause still toggles MPD.
#
# The reader decodes a key by the page that has the remote focus when the
# line comes; where a key opens or closes a page or a dialog, the script
# waits until the screen shows it before it writes the next line.
#
#   remote-pages.sh BUILD_DIR [CASE...]
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kConfig=/opt/zorvik/config.ini
readonly kStandins=/run/standins.log
readonly kPanelOut=/tmp/panel.out
readonly kShotDir=screenshots
readonly kAlbum="Music/HDD1/Sine Tones 44k"
readonly kMpdSeconds=30
readonly kReadySeconds=40
readonly kScreenSeconds=20
# The share page's first rows, where a search's result shows.
readonly kShareRowsRegion=800x80+80+230
readonly kSearchSeconds=30
readonly kUpdateSeconds=60
readonly kMountSeconds=20
# The now-playing page decides play or pause from the status it polled
# last (every 0.5 s); nothing outside shows that poll.
readonly kStatusPollSeconds=1.5
readonly kRandomSeconds=60
readonly kRandomLinePause=0.02
readonly kServer=192.168.077.001
readonly kWifiName=ZorvikNet
readonly kWifiPhrase="kv's net;8,=x"
readonly kWpaBehaviour=/run/wpa-peer.json
readonly kWpaLog=/run/wpa-peer.log
readonly kWpaSocket=/var/run/wpa_supplicant/wlan0
readonly kLinkSeconds=40
readonly kWiredAddress=192.168.077.050
readonly kWiredApplied=192.168.77.50/24
readonly kUser=zuser
readonly kPassword=" it's a;b,c=d "
readonly kScreenMiddleX=960 kScreenMiddleY=540
readonly kStick=/media/sdz1
readonly kFolder="$kStick/d'\$(touch /tmp/PWNED)'"

# Remote key numbers.
readonly kUp=10 kDown=12 kLeft=9 kRight=6 kOk=92 kMenu=77 kPlayPause=94
# The settings list's entries, and the page each shows (the page log's names).
readonly kEntryNetwork=0 kEntryShare=1 kEntryLanguage=2 kEntryUpdate=3 kEntryShutdown=5 kEntryExit=6
readonly kListEntries=7
readonly kEntryPages=(NetWork CSmbCliManager CLanguage CUpdate CAbout CShutdown)

panel_reader=

# ---- keys ----------------------------------------------------------------------

key() {
    printf '%s\n' "$1" >/tmp/panel
}

# press KEY [COUNT]: COUNT short presses of remote key KEY.
press() {
    local i
    for ((i = 0; i < ${2:-1}; i++)); do
        key "ir_down($1)"
        key "ir_up($1)"
    done
}

# The titles of the program's windows on the screen; a box without a title
# of its own shows the program's name.
window_titles() {
    local window
    for window in $(xdotool search --onlyvisible --classname . 2>/dev/null); do
        xdotool getwindowname "$window" 2>/dev/null
    done
}

# The titles are read whole before they are searched: a search that stops
# at the first match under pipefail would fail the pipeline (its writer
# killed by SIGPIPE) exactly when the window is there.
window_shown() {
    grep -qxF -- "$1" <<<"$(window_titles)"
}

window_count() {
    grep -cxF -- "$1" <<<"$(window_titles)"
}

window_count_is() {
    [ "$(window_count "$1")" -eq "$2" ]
}

window_gone() {
    ! window_shown "$1"
}

# settled_press KEY: a key that changes what the main window shows; returns
# once the screen has changed and settled.
settled_press() {
    local before
    before=$(shoot)
    press "$1"
    screen_changes "$before" "$kScreenSeconds"
    local status=$?
    drop_shot "$before"
    return $status
}

# page_press KEY PAGE: a key that shows PAGE (the page log's name) as the
# main window's one page; returns once it is shown and painted.
page_press() {
    press "$1"
    wait_until "$kScreenSeconds" shows_page "$2" || return 1
    wait_screen_settled "$kScreenSeconds" || true
}

# settings_page_is PAGE: the settings menu shows PAGE and none of its other
# pages.
settings_page_is() {
    local page
    shows_page CMenu && page_shown "$1" || return 1
    for page in "${kEntryPages[@]}"; do
        [ "$page" = "$1" ] || page_hidden "$page" || return 1
    done
}

# window_press KEY NAME: a key that opens the top-level window NAME.
window_press() {
    press "$1"
    wait_until "$kScreenSeconds" window_shown "$2"
}

# closing_press KEY NAME: a key that closes the top-level window NAME; the
# dialog's modal run ends with its window.
closing_press() {
    press "$1"
    wait_until "$kScreenSeconds" window_gone "$2" || return 1
    # Painting after it is waited for, not checked: while MPD plays the
    # player bar's title may scroll and the screen never stands still.
    wait_screen_settled "$kScreenSeconds" || true
}

# Without a window manager the X input focus stays where the last closed
# pop-up left it; the main window gets it back, as a window manager would
# give it, so that an edit the remote enters shows its selected place.
focus_main_window() {
    xdotool search --onlyvisible --name '^MainWindow$' windowfocus --sync
}

# open_entry N: on the settings list, the list's entry N and its page.
open_entry() {
    local page=${kEntryPages[$1]}
    press "$kUp" "$kListEntries"
    press "$kDown" "$1"
    press "$kOk"
    check "OK on entry $1 shows $page" wait_until "$kScreenSeconds" settings_page_is "$page"
}

keep_shot() {
    wait_screen_settled "$kScreenSeconds"
    save_screen "$build_dir/$kShotDir/remote-pages-$1.png"
}

# ---- the on-screen keyboard's key grid -------------------------------------------

# The shared keyboard keeps its remote focus from one opening to the next.
grid_row=0
grid_column=0
readonly kGridRowKeys=(13 14 14 12 12 7)
# The characters of rows 1 to 4 from column 1 on (column 0 types none).
readonly kGridRows=('' '1234567890-=' "qwertyuiop[]\\" "asdfghjkl;'" 'zxcvbnm,./' '')
readonly kSpaceRow=5 kSpaceColumn=2

# Prints the row and column of character $1.
grid_place() {
    local row i
    if [ "$1" = ' ' ]; then
        echo "$kSpaceRow $kSpaceColumn"
        return 0
    fi
    for row in 1 2 3 4; do
        for ((i = 0; i < ${#kGridRows[row]}; i++)); do
            if [ "${kGridRows[row]:i:1}" = "$1" ]; then
                echo "$row $((i + 1))"
                return 0
            fi
        done
    done
    return 1
}

# Types TEXT on the open keyboard: down the rows (the column comes left on
# a shorter row, as the grid does), along the row, OK.
type_on_keyboard() {
    local text=$1 k row column
    for ((k = 0; k < ${#text}; k++)); do
        read -r row column <<<"$(grid_place "${text:k:1}")"
        while [ "$grid_row" -ne "$row" ]; do
            press "$kDown"
            grid_row=$(((grid_row + 1) % ${#kGridRowKeys[@]}))
            while [ "$grid_column" -ge "${kGridRowKeys[grid_row]}" ]; do
                grid_column=$((grid_column - 1))
            done
        done
        while [ "$grid_column" -lt "$column" ]; do
            press "$kRight"
            grid_column=$((grid_column + 1))
        done
        while [ "$grid_column" -gt "$column" ]; do
            press "$kLeft"
            grid_column=$((grid_column - 1))
        done
        press "$kOk"
    done
}

# The places of a dotted address as an address edit shows it: each group
# left-aligned in its three places, blanks after ("77" is "77 ").
address_places() {
    local group places=
    local IFS=.
    for group in $1; do
        places+=$(printf '%-3s' "$group")
    done
    echo "$places"
}

# Types the dotted address TO (three digits a group) into an address edit
# in its digit mode that shows FROM (default: empty): left to the first
# place, then each place stepped up to its digit (up goes blank, 0, 1 ...
# 9, blank), right to the next place, over the dots.
type_address() {
    local to=${1//./} from k now want
    from=$(address_places "${2:-...}")
    press "$kLeft" $((${#to} + 3))
    for ((k = 0; k < ${#to}; k++)); do
        now=${from:k:1}
        want=${to:k:1}
        [ "$now" != ' ' ] && [ -n "$now" ] || now=-1
        press "$kUp" $(((want - now + 11) % 11))
        [ "$k" -eq $((${#to} - 1)) ] || press "$kRight"
    done
}

# ---- set-up ------------------------------------------------------------------------

# MPD of its own plays the album and is stopped with SIGTERM, so that its
# state file says play and the program's MPD plays at its first status.
leave_mpd_playing() {
    local mpd
    /mpd/start_mpd.sh >/dev/null 2>&1 &
    mpd=$!
    wait_until "$kMpdSeconds" mpd_answers && mpc -q update --wait && mpc -q clear &&
        mpc -q add "$kAlbum" && mpc -q play && wait_until "$kEffectSeconds" state_is playing
    kill -TERM "$mpd"
    wait "$mpd"
}

start_with_queue() {
    printf '[General]\nupnp=false\nlanguage=0\naudio=mp\nhwvol=90\nsotfvol=50\nwireless_enable=true\n' >"$kConfig"
    chmod 600 "$kConfig"
    mkdir -p "$shots" "$build_dir/$kShotDir"
    # ZORVIK_FORCE_STARTUP_RACE=1 plays through the program's first status,
    # as a case that changed MPD's state too early would: the start-up
    # question comes and the case ends at once, naming it.
    [ "${ZORVIK_FORCE_STARTUP_RACE:-0}" != 1 ] || leave_mpd_playing
    : >"$kPanelOut"
    cat /tmp/panel >>"$kPanelOut" 2>/dev/null &
    panel_reader=$!
    start_zorvik
    check "MPD answers" wait_until "$kMpdSeconds" mpd_answers
    # The queue: MPD stopped, so that the program's first status opens the
    # browser (the forced race's MPD plays it already).
    if [ "${ZORVIK_FORCE_STARTUP_RACE:-0}" != 1 ]; then
        mpc -q update --wait
        mpc -q clear
        mpc -q add "$kAlbum"
    fi
    check "the program reads the panel" wait_until "$kReadySeconds" holds_panel
    check "the first library refresh ends" wait_until "$kReadySeconds" panel_refresh_over "$kPanelOut"
    check "the main window is shown" wait_until "$kReadySeconds" main_window_shown
    back_to_now_playing
    # A song of the queue shown, paused: only after the start-up decision.
    mpc -q play && mpc -q pause
    check "MPD is paused" wait_until "$kEffectSeconds" state_is paused
    check "the now-playing page settles" wait_screen_settled "$kScreenSeconds"
}

end_case() {
    stop_sampler
    stop_zorvik
    [ -z "$panel_reader" ] || kill "$panel_reader" 2>/dev/null
    remove_update_stick "$kStick"
    finish_case
}

# smbclient records its calls and runs.
record_smbclient() {
    install -m 755 "$source_dir/tests/standins/passthrough.sh" /usr/local/bin/smbclient
}

# ---- the pages case ------------------------------------------------------------------

# From the now-playing page: the song-list button opens the browser at the
# song's folder, the menu key puts the focus on the menu bar's disk button,
# right goes on to the settings button (no share or USB disk is linked yet).
now_playing_to_settings() {
    press "$kMenu"
    check "OK on the song-list button opens the browser" page_press "$kOk" CCategoryView
    check "the menu key gives the focus to the menu bar" settled_press "$kMenu"
    check "the browser stays" shows_page CCategoryView
    press "$kRight"
    check "OK on the settings button opens the settings menu" page_press "$kOk" CMenu
    keep_shot settings
}

# The notice of a shutdown stays half a minute; the box would be off by
# then. Escape over it closes it, so that the keys go on.
close_notice() {
    wait_until "$kScreenSeconds" window_shown zorvik || return 1
    keep_shot "$1"
    xdotool mousemove "$kScreenMiddleX" "$kScreenMiddleY" key Escape
    wait_until "$kScreenSeconds" window_gone zorvik
}

shutdown_by_keys() {
    : >"$kStandins"
    open_entry "$kEntryShutdown"
    # The focus starts on Cancal; left goes round to Shutdown.
    press "$kLeft"
    press "$kOk"
    check "the shutdown page shuts down" wait_until "$kScreenSeconds" grep -q "^shutdown '-h' 'now'" "$kStandins"
    check "the notice shows" close_notice shutdown-notice
    press "$kMenu"
}

stored_language() {
    grep -q "^language=$1\$" "$kConfig" && [ "$(stat -c %a "$kConfig")" = 600 ]
}

language_by_keys() {
    open_entry "$kEntryLanguage"
    # OK opens the languages' list, down moves to the next one, OK takes it.
    press "$kOk"
    press "$kDown"
    press "$kOk"
    check "Simplified Chinese is stored, 600" wait_until "$kScreenSeconds" stored_language 1
    keep_shot language-zh
    press "$kOk"
    press "$kUp"
    press "$kOk"
    check "English is stored again" wait_until "$kScreenSeconds" stored_language 0
    press "$kMenu"
}

update_by_keys() {
    ln -sfn "$kStick" /opt/media/usb/sdz1
    : >"$kStandins"
    open_entry "$kEntryUpdate"
    # The question's first button is Ok.
    check "OK on the update button asks" window_press "$kOk" zorvik
    press "$kOk"
    check "the update script ran in its folder" \
        wait_until "$kUpdateSeconds" grep -qx /tmp/Lurano_by_JKV_QEL/Lurano_by_JKV /tmp/update-ran
    check "the success box shows" wait_until "$kScreenSeconds" window_shown zorvik
    check "no shutdown before the box is answered" sh -c "! grep -q '^shutdown' $kStandins"
    press "$kOk"
    check "the shutdown after success" wait_until "$kScreenSeconds" grep -q "^shutdown '-h' 'now'" "$kStandins"
    check "the notice shows" close_notice update-notice
    check "the menu key closes the update dialog" closing_press "$kMenu" Dialog
    press "$kMenu"
    check "the archive's folder name ran nothing" test ! -e /tmp/PWNED
}

# The table's rows are drawn at the top of the share page.

share_search_by_keys() {
    local before
    : >"$kStandins"
    open_entry "$kEntryShare"
    # Left goes round from Serach to the IP edit; OK starts its digit mode,
    # which shows the edit's first place selected.
    press "$kLeft"
    check "the main window has the input focus" focus_main_window
    check "OK on the IP edit selects its first place" settled_press "$kOk"
    type_address "$kServer"
    # OK ends the digit mode; right goes round to Serach.
    press "$kOk"
    press "$kRight"
    before=$(shoot)
    press "$kOk"
    check "the typed address is searched with smbclient" \
        wait_until "$kSearchSeconds" grep -q "^smbclient '-g' '-L' '192.168.77.1'" "$kStandins"
    check "the server's shares are listed" wait_screen_differs "$kSearchSeconds" "$before" "$kShareRowsRegion"
    check "the search is over" wait_screen_settled "$kScreenSeconds"
    keep_shot share-found
}

private_mounted() {
    grep -q " /mpd/smb/192.168.77.1/Private " /proc/self/mountinfo
}

# The sampler stops first: it would see this check's own grep.
secret_nowhere() {
    stop_sampler
    ! grep -qF "a;b,c=d" /tmp/zorvik.out /tmp/zorvik.err "$kStandins" /run/cmdlines
}

share_mount_by_keys() {
    : >"$kStandins"
    # From before the password is typed until the check: no command line of
    # the mount may hold it (the program knows no password before).
    sample_command_lines
    # The second row is Private; OK on its check box asks for credentials.
    press "$kDown" 2
    check "OK on the share asks for credentials" window_press "$kOk" Dialog
    check "OK on the user name opens the keyboard" window_press "$kOk" "Virtual Keyboard"
    type_on_keyboard "$kUser"
    press "$kPlayPause"
    check "play/pause plays while the keyboard is open" wait_until "$kEffectSeconds" state_is playing
    check "the menu key closes the keyboard" closing_press "$kMenu" "Virtual Keyboard"
    press "$kDown"
    check "OK on the password opens the keyboard" window_press "$kOk" "Virtual Keyboard"
    type_on_keyboard "$kPassword"
    keep_shot password-typed
    press "$kPlayPause"
    check "play/pause pauses while the keyboard is open" wait_until "$kEffectSeconds" state_is paused
    check "the menu key closes the keyboard again" closing_press "$kMenu" "Virtual Keyboard"
    press "$kDown"
    check "OK on the dialog's OK closes it" closing_press "$kOk" Dialog
    check "the share is mounted" wait_until "$kMountSeconds" private_mounted
    check "with the typed credentials" grep -q "^mount.cifs '//192.168.77.1/Private' " "$kStandins"
    check "the password is in no command line and no log" secret_nowhere
    keep_shot share-mounted
    press "$kMenu"
}

case_pages() {
    # The disk's uevents come before the program starts.
    check "a USB disk with an update archive" make_update_stick "$kStick" "$kFolder"
    check "a Wi-Fi network in the scan" start_wpa_peer
    record_smbclient
    start_with_queue
    now_playing_to_settings
    language_by_keys
    share_search_by_keys
    share_mount_by_keys
    update_by_keys
    shutdown_by_keys
    wired_by_keys
    wifi_by_keys
    press "$kUp" "$kListEntries"
    press "$kDown" "$kEntryExit"
    check "Exit brings the now-playing page back" page_press "$kOk" CPlayUI
    keep_shot back
    check "the program runs on" zorvik_running
    end_case
}

# ---- the network page ------------------------------------------------------------

# The wpa_supplicant control socket answered by the stand-in: one WPA2
# network in the scan; the link comes up when the test says so.
start_wpa_peer() {
    mkdir -p "$(dirname "$kWpaSocket")"
    wpa_behaviour DISCONNECTED
    python3 "$source_dir/tests/standins/wpa-peer.py" "$kWpaSocket" "$kWpaBehaviour" "$kWpaLog" &
    wait_until "$kScreenSeconds" test -S "$kWpaSocket"
}

wpa_behaviour() {
    printf '{"networks": [{"ssid": "%s", "bssid": "02:00:00:00:01:01", "freq": 2412, "level": -40,
  "flags": "[WPA2-PSK-CCMP][ESS]"}], "status": "wpa_state=%s\\nssid=%s\\nbssid=02:00:00:00:01:01\\n"}\n' \
        "$kWifiName" "$1" "$kWifiName" >"$kWpaBehaviour"
}

# boxes_over N: N boxes without a title of their own have shown (each a
# window of its own) and none shows now.
boxes_seen=
boxes_over() {
    local window
    for window in $(xdotool search --onlyvisible --classname . 2>/dev/null); do
        [ "$(xdotool getwindowname "$window" 2>/dev/null)" = zorvik ] || continue
        case " $boxes_seen " in *" $window "*) ;; *) boxes_seen+=" $window" ;; esac
    done
    # shellcheck disable=SC2086 # the ids, one word each
    set -- $boxes_seen "$1"
    [ $# -gt "${!#}" ] && window_gone zorvik
}

# The wired address the page shows: the one the start-up read from eth0.
wired_address_stored() {
    sed -n 's/^wireline_ipaddr=//p' "$kConfig"
}

wired_address_on_eth0() {
    grep -qF "inet $kWiredApplied " <<<"$(ip -4 addr show dev eth0)"
}

# In the settings menu one walk goes over the ten wireless entries, then
# the eight wired ones: down twelve times from the first reaches the wired
# Manual, the next the address, four more Apply.
wired_by_keys() {
    local from
    from=$(wired_address_stored)
    check "the page shows eth0's address" test -n "$from"
    open_entry "$kEntryNetwork"
    press "$kDown" 12
    check "OK on Manual checks it" settled_press "$kOk"
    press "$kDown"
    check "the main window has the input focus" focus_main_window
    check "OK on the wired address selects its first place" settled_press "$kOk"
    type_address "$kWiredAddress" "$from"
    # The reader decodes the next line by the focus OK gives back.
    check "OK ends the digits" settled_press "$kOk"
    press "$kDown" 4
    keep_shot wired-manual
    boxes_seen=
    press "$kOk"
    check "the typed address reaches eth0" wait_until "$kScreenSeconds" wired_address_on_eth0
    check "the result box closes itself" wait_until "$kLinkSeconds" boxes_over 1
    check "Manual is stored" grep -q '^wireline_manual=true$' "$kConfig"
    # Down from Apply goes round to the first wireless entry.
    press "$kDown"
    press "$kMenu"
}

phrase_sent() {
    grep -qF "psk \"$kWifiPhrase\"" "$kWpaLog"
}


wifi_by_keys() {
    boxes_seen=
    open_entry "$kEntryNetwork"
    # From the first wireless entry, down twice reaches the network button.
    press "$kDown" 2
    check "OK on the network button opens the chooser" window_press "$kOk" Dialog
    check "the chooser lists the network" wait_until "$kScreenSeconds" grep -q '^BSS 0' "$kWpaLog"
    check "the list settles" wait_screen_settled "$kScreenSeconds"
    # Down takes the first row; OK presses Connect.
    press "$kDown"
    press "$kOk"
    check "the pass-phrase dialog opens" wait_until "$kScreenSeconds" window_count_is Dialog 2
    check "OK on its edit opens its keyboard" window_press "$kOk" "Virtual Keyboard"
    local shared_row=$grid_row shared_column=$grid_column
    grid_row=0 grid_column=0
    type_on_keyboard "$kWifiPhrase"
    grid_row=$shared_row grid_column=$shared_column
    keep_shot wifi-phrase
    check "the menu key closes its keyboard" closing_press "$kMenu" "Virtual Keyboard"
    # Down twice: the "show" box, then Okey.
    press "$kDown" 2
    press "$kOk"
    check "the pass phrase goes to wpa_supplicant" wait_until "$kScreenSeconds" phrase_sent
    wpa_behaviour COMPLETED
    check "the chooser closes" wait_until "$kScreenSeconds" window_count_is Dialog 0
    # Two boxes close themselves: the link is up, then the result of the
    # wireless address set-up (no DHCP server for it here).
    check "the link and the address set-up are reported" wait_until "$kLinkSeconds" boxes_over 2
    check "the pass phrase is in no log" \
        sh -c "! grep -qF \"$kWifiPhrase\" /tmp/zorvik.out /tmp/zorvik.err $kStandins"
    press "$kMenu"
}

# ---- the random case -------------------------------------------------------------------

readonly kRandomKeys=("$kUp" "$kDown" "$kLeft" "$kRight" "$kOk" "$kMenu" "$kPlayPause")

# Random key lines for SECONDS: mostly whole presses, some lone downs and ups.
random_keys() {
    local deadline=$(($(date +%s) + $1)) code
    while [ "$(date +%s)" -lt "$deadline" ]; do
        code=${kRandomKeys[RANDOM % ${#kRandomKeys[@]}]}
        case $((RANDOM % 8)) in
        0) key "ir_down($code)" ;;
        1) key "ir_up($code)" ;;
        *) press "$code" ;;
        esac
        sleep "$kRandomLinePause"
    done
}

play_pause_toggles() {
    local from=$1 to=$2
    mpc -q "$from"
    sleep "$kStatusPollSeconds"
    press "$kPlayPause"
    wait_until "$kEffectSeconds" state_is "$to"
}

case_random() {
    local seed=${ZORVIK_RANDOM_SEED:-$$}
    echo "# random keys, seed $seed"
    RANDOM=$seed
    start_with_queue
    random_keys "$kRandomSeconds"
    check "the program runs on" zorvik_running
    check "it still reads the panel" holds_panel
    check "then play/pause plays" play_pause_toggles pause playing
    check "and pauses" play_pause_toggles play paused
    keep_shot random-end
    end_case
}

if inside_sandbox; then
    "case_$2"
fi

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || cases=(pages random)
for name in "${cases[@]}"; do
    run_case --xvfb --smbd --wifi -- "$name"
done
finish_cases
