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
#   update_refusals: with /tmp made small, update archives on the stick
#           with a member under an owner name holding blanks and a slash, a
#           link and a file through it, a "../" member and 300 MB of zeros
#           are each refused (the failure box, closed by OK), write nothing
#           in /tmp or through the link and leave /tmp's free space as it
#           was; then a good archive updates and shuts down.
#   shutdown_failure: the shutdown command fails; OK, then the menu key,
#           each close the failure box (one box, none stacked), the
#           shutdown page stays, and one shutdown was tried per press.
#   ap_chinese: the access-point dialog in English, Simplified and
#           Traditional Chinese: in Chinese its title is the catalogue's,
#           and its labels' column and buttons' row differ from the
#           English ones (screenshots remote-pages-ap-*.png).
#   wifi_bars: the stand-in adds the scan rows "Cafe|Bar" and "Tail|" (WPA2)
#           and passes every other command to the real wpa_supplicant;
#           "Cafe|Bar" is chosen and its pass phrase typed: the real daemon
#           holds that one network, WPA-PSK, its saved configuration that
#           name with that pass phrase and no open network.
#   wired_bad_router: a manual wired address with a router outside its
#           subnet, typed and applied: the failure box shows, `ip route`
#           shows the default route of before, eth0 its address of before,
#           and nothing is saved.
#   wpa_stopped: the real wpa_supplicant stopped (SIGSTOP) for
#           ZORVIK_WPA_STOP_SECONDS (default 60; the box's trial is ten
#           minutes, 600), while rounds of the network page and its chooser
#           are worked: each round the chooser opens and closes and
#           play/pause plays and pauses MPD (the time printed against its
#           1 s goal). The stopped daemon's request queue is filled from
#           the start (as the program's probes fill it after some minutes)
#           and is still full at the end: every request of the rounds met
#           a full queue.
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

readonly kStandins=/run/standins.log
readonly kShotDir=screenshots
readonly kAlbum="Music/HDD1/Sine Tones 44k"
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


keep_shot() {
    wait_screen_settled "$kScreenSeconds"
    save_screen "$build_dir/$kShotDir/remote-pages-$1.png"
}

# ---- set-up ------------------------------------------------------------------------

# MPD of its own plays the album and is stopped with SIGTERM, so that its
# state file says play and the program's MPD plays at its first status.
leave_mpd_playing() {
    local mpd
    /mpd/start_mpd.sh >/dev/null 2>&1 &
    mpd=$!
    wait_until "$kMpdStartSeconds" mpd_answers && mpc -q update --wait && mpc -q clear &&
        mpc -q add "$kAlbum" && mpc -q play && wait_until "$kEffectSeconds" state_is playing
    kill -TERM "$mpd"
    wait "$mpd"
}

start_with_queue() {
    local folder=$kAlbum
    mkdir -p "$build_dir/$kShotDir"
    # ZORVIK_FORCE_STARTUP_RACE=1 plays through the program's first status,
    # as a case that changed MPD's state too early would: the start-up
    # question comes and the case ends at once, naming it. Its MPD plays
    # the queue already.
    if [ "${ZORVIK_FORCE_STARTUP_RACE:-0}" = 1 ]; then
        leave_mpd_playing
        folder=
    fi
    start_on_remote $'upnp=false\nlanguage=0\naudio=mp\nhwvol=90\nsotfvol=50\nwireless_enable=true' \
        "$folder"
    # A song of the queue shown, paused: only after the start-up decision.
    mpc -q play && mpc -q pause
    check "MPD is paused" wait_until "$kEffectSeconds" state_is paused
    check "the now-playing page settles" wait_screen_settled "$kScreenSeconds"
}

end_case() {
    stop_sampler
    remove_update_stick "$kStick"
    end_on_remote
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
    grep -q "^language=$1\$" "$kProgramConfig" && [ "$(stat -c %a "$kProgramConfig")" = 600 ]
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
    sed -n 's/^wireline_ipaddr=//p' "$kProgramConfig"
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
    check "Manual is stored" grep -q '^wireline_manual=true$' "$kProgramConfig"
    # Down from Apply goes round to the first wireless entry.
    press "$kDown"
    press "$kMenu"
}

phrase_sent() {
    grep -qF "psk \"$kWifiPhrase\"" "$kWpaLog"
}


# join_by_keys PHRASE SHOT: on the network page the chooser's first row is
# taken and PHRASE typed on the pass-phrase dialog's own keyboard (its
# screenshot remote-pages-SHOT.png), then Okey.
join_by_keys() {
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
    type_on_keyboard "$1"
    grid_row=$shared_row grid_column=$shared_column
    keep_shot "$2"
    check "the menu key closes its keyboard" closing_press "$kMenu" "Virtual Keyboard"
    # Down twice: the "show" box, then Okey.
    press "$kDown" 2
    press "$kOk"
}

wifi_by_keys() {
    boxes_seen=
    join_by_keys "$kWifiPhrase" wifi-phrase
    check "the pass phrase goes to wpa_supplicant" wait_until "$kScreenSeconds" phrase_sent
    wpa_behaviour COMPLETED
    check "the chooser closes" wait_until "$kScreenSeconds" window_count_is Dialog 0
    # The link's box closes itself; the wireless address set-up that the
    # page starts by itself on the new link answers without a box.
    check "the link is reported" wait_until "$kLinkSeconds" boxes_over 1
    check "the pass phrase is in no log" \
        sh -c "! grep -qF \"$kWifiPhrase\" /tmp/zorvik.out /tmp/zorvik.err $kStandins"
    press "$kMenu"
}

# ---- a network name with "|", joined through the real daemon ------------------

readonly kBarName='Cafe|Bar'
readonly kBarPhrase="cafe bar;9,=z"
readonly kRealWpaDir=/run/wpa-real
readonly kWpaConf=/opt/zorvik/wps.conf

# The sandbox's real wpa_supplicant answers at kRealWpaDir; the stand-in
# takes its place in the folder the program reads, adds the scan rows
# ("Cafe|Bar" first, then "Tail|", both WPA2: the wired driver scans
# nothing) and passes every other command on to the real daemon.
start_forwarding_peer() {
    mkdir -p "$kRealWpaDir"
    mv "$kWpaSocket" "$kRealWpaDir/wlan0" || return 1
    python3 - "$kBarName" "$kRealWpaDir/wlan0" >"$kWpaBehaviour" <<'PYEOF'
import json, sys
row = lambda ssid, n, level: {"ssid": ssid, "bssid": "02:00:00:00:02:0%d" % n, "freq": 2412,
                              "level": level, "flags": "[WPA2-PSK-CCMP][ESS]"}
print(json.dumps({"networks": [row(sys.argv[1], 1, -40), row("Tail|", 2, -60)], "forward": sys.argv[2]}))
PYEOF
    python3 "$source_dir/tests/standins/wpa-peer.py" "$kWpaSocket" "$kWpaBehaviour" "$kWpaLog" &
    wait_until "$kScreenSeconds" test -S "$kWpaSocket"
}

real_wpa() {
    wpa_cli -p "$kRealWpaDir" -iwlan0 "$@"
}

# The real daemon's one network: its name, its key management.
real_network_is() {
    local listed
    listed=$(real_wpa list_networks) || return 1
    [ "$(wc -l <<<"$listed")" -eq 2 ] &&
        [ "$(real_wpa get_network 0 ssid)" = "\"$1\"" ] &&
        [ "$(real_wpa get_network 0 key_mgmt)" = WPA-PSK ]
}

# The saved configuration holds one network: NAME with its PHRASE, and no
# open one.
saved_network_is() {
    local conf
    conf=$(cat "$kWpaConf") || return 1
    [ "$(grep -c '^network=' <<<"$conf")" -eq 1 ] &&
        [[ $conf == *$'\n\tssid="'"$1"$'"\n\tpsk="'"$2"'"'* ]] &&
        ! grep -q 'key_mgmt=NONE' <<<"$conf"
}

case_wifi_bars() {
    check "the real wpa_supplicant behind the stand-in" start_forwarding_peer
    start_with_queue
    now_playing_to_settings
    join_by_keys "$kBarPhrase" wifi-bars-phrase
    check "the join is saved" wait_until "$kScreenSeconds" grep -qx SAVE_CONFIG "$kWpaLog"
    echo "# the real daemon: $(real_wpa list_networks | tr '\n\t' '| ')"
    check "the real wpa_supplicant holds '$kBarName' alone, WPA-PSK" real_network_is "$kBarName"
    check "its saved configuration holds it with the typed pass phrase, no open network" \
        saved_network_is "$kBarName" "$kBarPhrase"
    check "the pass phrase is in no log" \
        sh -c "! grep -qF \"$kBarPhrase\" /tmp/zorvik.out /tmp/zorvik.err $kStandins"
    check "the program runs on" zorvik_running
    end_case
}

# ---- a wired router outside the subnet ----------------------------------------------

readonly kOffSubnetAddress=192.168.077.060
readonly kOffSubnetRouter=010.009.009.009
readonly kDefaultRouter=192.168.1.1

eth0_addresses() {
    ip -4 -o addr show dev eth0 | awk '{ print $4 }'
}

stored_router() {
    local router
    router=$(sed -n 's/^wireline_router=//p' "$kProgramConfig")
    echo "${router:-$kDefaultRouter}"
}

# From the network page's first entry: Manual, the address typed, the
# router (two entries below the address) typed, Apply.
wired_manual_by_keys() {
    local address=$1 router=$2 from router_from
    from=$(wired_address_stored)
    router_from=$(stored_router)
    check "the page shows eth0's address" test -n "$from"
    press "$kDown" 12
    check "OK on Manual checks it" settled_press "$kOk"
    press "$kDown"
    check "the main window has the input focus" focus_main_window
    check "OK on the wired address selects its first place" settled_press "$kOk"
    type_address "$address" "$from"
    check "OK ends the address's digits" settled_press "$kOk"
    press "$kDown" 2
    check "OK on the router selects its first place" settled_press "$kOk"
    type_address "$router" "$router_from"
    check "OK ends the router's digits" settled_press "$kOk"
    press "$kDown" 2
    keep_shot wired-off-subnet
    press "$kOk"
}

case_wired_bad_router() {
    start_with_queue
    now_playing_to_settings
    local route_before addresses_before config_before
    route_before=$(ip route show default)
    addresses_before=$(eth0_addresses)
    config_before=$(grep '^wireline' "$kProgramConfig")
    echo "# before: $route_before; eth0 $addresses_before"
    check "a default route before" test -n "$route_before"
    open_entry "$kEntryNetwork"
    wired_manual_by_keys "$kOffSubnetAddress" "$kOffSubnetRouter"
    check "the failure box shows" wait_until "$kScreenSeconds" window_shown zorvik
    keep_shot wired-off-subnet-box
    check "the program names the failure" \
        wait_until "$kScreenSeconds" grep -qF 'eth0: the manual values were not taken' /tmp/zorvik.out
    echo "# after: $(ip route show default); eth0 $(eth0_addresses)"
    check "ip route still shows the previous default route" test "$(ip route show default)" = "$route_before"
    check "eth0 holds its previous address alone" test "$(eth0_addresses)" = "$addresses_before"
    check "nothing is saved" test "$(grep '^wireline' "$kProgramConfig")" = "$config_before"
    check "the box closes" wait_until "$kLinkSeconds" window_gone zorvik
    check "the network page stays" settings_page_is NetWork
    check "the program runs on" zorvik_running
    end_case
}

# ---- a stopped wpa_supplicant --------------------------------------------------------

# How long the real daemon stays stopped while the pages are used (the
# box's own trial: ten minutes, ZORVIK_WPA_STOP_SECONDS=600).
readonly kWpaStopSeconds=${ZORVIK_WPA_STOP_SECONDS:-60}
# Goal: a play/pause key acts on MPD within this.
readonly kPlayPauseGoalMs=1000

# play_pause_to STATE WHAT: the key, then MPD's state follows; the time
# printed against the goal. The key decides by the status polled last.
play_pause_to() {
    sleep "$kStatusPollSeconds"
    press "$kPlayPause"
    check "$2: play/pause makes MPD $1" wait_goal "$kPlayPauseGoalMs" "$2: play/pause to $1" state_is "$1"
}

# One round: the network page, its chooser opened, play/pause both ways
# with the chooser up, the chooser closed, back to the settings list.
stopped_round() {
    local round=$1
    open_entry "$kEntryNetwork" || return 1
    press "$kDown" 2
    check "round $round: OK on the network button opens the chooser" window_press "$kOk" Dialog || return 1
    play_pause_to playing "round $round"
    play_pause_to paused "round $round"
    check "round $round: the menu key closes the chooser" closing_press "$kMenu" Dialog || return 1
    check "round $round: the network page is shown" settings_page_is NetWork
    press "$kUp" 2
    press "$kMenu"
}

# wpa_queue fill|full SOCKET: requests sent to the datagram socket without
# waiting. "fill" sends PINGs until its queue refuses one (EAGAIN) and
# prints how many it took; "full" is true when the queue refuses one now.
wpa_queue() {
    python3 - "$@" <<'PYEOF'
import os, socket, sys
mode, path = sys.argv[1:3]
client = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
client.bind("/tmp/queue-%s-%d" % (mode, os.getpid()))
client.connect(path)
client.setblocking(False)
sent = 0
try:
    while True:
        client.send(b"PING")
        sent += 1
        if mode == "full":
            sys.exit(1)
except BlockingIOError:
    if mode == "fill":
        print(sent)
    sys.exit(0)
PYEOF
}

case_wpa_stopped() {
    local daemon rounds=0 deadline
    daemon=$(cat /run/wpa_supplicant.pid)
    start_with_queue
    now_playing_to_settings
    kill -STOP "$daemon"
    # What the program's probes would leave after some minutes: the
    # daemon's queue full from the start, so that each request meets it.
    echo "# wpa_supplicant ($daemon) stopped for $kWpaStopSeconds s, its queue filled by $(wpa_queue fill "$kWpaSocket") requests"
    deadline=$((SECONDS + kWpaStopSeconds))
    while [ "$SECONDS" -lt "$deadline" ]; do
        rounds=$((rounds + 1))
        stopped_round "$rounds" || break
    done
    check "the daemon was stopped all along" test "$(ps -o stat= -p "$daemon" | cut -c1)" = T
    echo "# $rounds rounds"
    check "the stopped daemon's queue is full: one request more would have waited" wpa_queue full "$kWpaSocket"
    kill -CONT "$daemon"
    check "the program runs on" zorvik_running
    end_case
}

# ---- refused update archives -----------------------------------------------------

readonly kGoodArchive=/run/good-update.tar.gz
readonly kLinkTarget=/tmp/link-target
# /tmp is made this small for the update cases, so that a bomb is cheap to
# make and would fill it.
readonly kSmallTmp=256m
readonly kBombBytes=$((300 * 1024 * 1024))
# What may change in /tmp while an update runs: the screenshots, the
# program's output.
readonly kTmpKept='^/tmp/(shots|zorvik\.(out|err))'

# hostile_archive KIND FILE: the good archive's members (a refused archive
# that went on would run the update script, which notes /tmp/update-ran)
# with one member more: "owner" other_dir/SMUGGLED_REL whose owner name
# holds blanks and a slash, "link" a link to /tmp/link-target and a file
# through it, "dotdot" Lurano_by_JKV_QEL/../DOTDOT_REL, "bomb" 300 MB of
# zeros.
hostile_archive() {
    python3 - "$1" "$kGoodArchive" "$2" "$kLinkTarget" "$kBombBytes" <<'PYEOF'
import io, sys, tarfile
kind, good, out, target, bomb = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])

class Zeros(io.RawIOBase):
    def __init__(self, n): self.left = n
    def readable(self): return True
    def readinto(self, b):
        n = min(len(b), self.left)
        b[:n] = bytes(n)
        self.left -= n
        return n

def member(name, data=b"", **fields):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    info.mode = 0o644
    for key, value in fields.items():
        setattr(info, key, value)
    return info, io.BytesIO(data)

with tarfile.open(good) as source, tarfile.open(out, "w:gz", compresslevel=1,
                                                format=tarfile.GNU_FORMAT) as sink:
    for info in source.getmembers():
        sink.addfile(info, source.extractfile(info) if info.isfile() else None)
    if kind == "owner":
        sink.addfile(*member("other_dir/SMUGGLED_REL", b"smuggled\n",
                             uname="u1 u2 u3 u4 Lurano_by_JKV_QEL/x"))
    elif kind == "link":
        sink.addfile(member("Lurano_by_JKV_QEL/out", type=tarfile.SYMTYPE, linkname=target)[0])
        sink.addfile(*member("Lurano_by_JKV_QEL/out/LINKED", b"linked\n"))
    elif kind == "dotdot":
        sink.addfile(*member("Lurano_by_JKV_QEL/../DOTDOT_REL", b"dotdot\n"))
    elif kind == "bomb":
        info = tarfile.TarInfo("Lurano_by_JKV_QEL/zeros")
        info.size = bomb
        sink.addfile(info, Zeros(bomb))
PYEOF
}

# Every name under /tmp but what may change.
tmp_names() {
    find /tmp -xdev | grep -Ev "$kTmpKept" | sort
}

tmp_free() {
    df --output=avail -B1 /tmp | tail -n 1
}

# zorvik_boxes: the ids of the boxes without a title of their own.
zorvik_boxes() {
    local window
    for window in $(xdotool search --onlyvisible --classname . 2>/dev/null); do
        [ "$(xdotool getwindowname "$window" 2>/dev/null)" != zorvik ] || echo "$window"
    done
}

# other_box_shown ID: a box shows that is not ID.
other_box_shown() {
    local boxes
    boxes=$(zorvik_boxes)
    [ -n "$boxes" ] && ! grep -qx -- "$1" <<<"$boxes"
}

# update_by_remote NAME: from the settings list, the update page's button,
# OK on the question; true once the result box (a box other than the
# question) shows. Its screenshot is remote-pages-update-NAME.png.
update_by_remote() {
    local question
    open_entry "$kEntryUpdate"
    check "$1: OK on the update button asks" window_press "$kOk" zorvik || return 1
    question=$(zorvik_boxes)
    press "$kOk"
    check "$1: the result box shows" wait_until "$kUpdateSeconds" other_box_shown "$question" || return 1
    keep_shot "update-$1"
}

# refused_by_remote KIND: the archive KIND on the stick is refused by the
# remote's keys and leaves /tmp as it was.
refused_by_remote() {
    local names_before free_before
    hostile_archive "$1" "$kFolder/Lurano_by_JKV_QEL.tar.gz" || return 1
    rm -rf /tmp/update-ran "$kLinkTarget" && mkdir "$kLinkTarget"
    names_before=$(tmp_names)
    free_before=$(tmp_free)
    update_by_remote "$1" || return 1
    check "$1: the update script did not run" test ! -e /tmp/update-ran
    check "$1: OK closes the failure box" closing_press "$kOk" zorvik
    check "$1: no shutdown" sh -c "! grep -q '^shutdown' $kStandins"
    check "$1: nothing written through the link" test -z "$(ls -A "$kLinkTarget")"
    check "$1: nothing new or gone in /tmp" test "$(tmp_names)" = "$names_before"
    check "$1: /tmp's free space as before ($free_before bytes)" test "$(tmp_free)" = "$free_before"
    check "$1: the menu key closes the update dialog" closing_press "$kMenu" Dialog
    press "$kMenu"
}

case_update_refusals() {
    mount -o remount,size="$kSmallTmp" /tmp
    check "a USB disk with an update archive" make_update_stick "$kStick" "$kFolder"
    cp "$kFolder/Lurano_by_JKV_QEL.tar.gz" "$kGoodArchive"
    start_with_queue
    # The start-up clears the disks' links; the stick's comes after it.
    ln -sfn "$kStick" /opt/media/usb/sdz1
    now_playing_to_settings
    : >"$kStandins"
    local kind
    for kind in owner link dotdot bomb; do
        refused_by_remote "$kind"
    done
    check "other_dir/SMUGGLED_REL written nowhere" \
        sh -c '! find / -xdev -path /proc -prune -o -name SMUGGLED_REL -print | grep -q .'
    cp "$kGoodArchive" "$kFolder/Lurano_by_JKV_QEL.tar.gz"
    update_by_remote good
    check "good: the update script ran in its folder" \
        grep -qx /tmp/Lurano_by_JKV_QEL/Lurano_by_JKV /tmp/update-ran
    press "$kOk"
    check "good: the shutdown after success" wait_until "$kScreenSeconds" grep -q "^shutdown '-h' 'now'" "$kStandins"
    check "good: the notice shows" close_notice update-good-notice
    end_case
}

# ---- a shutdown that fails ------------------------------------------------------

shutdowns_tried() {
    grep -c '^shutdown ' "$kStandins"
}

# shutdown_fails_by KEY N: Shutdown pressed, the failure box shows alone,
# KEY closes it; N shutdowns tried in all.
shutdown_fails_by() {
    local name=$1 close=$2 tried=$3
    press "$kOk"
    check "$name: the failure box shows" wait_until "$kScreenSeconds" window_shown zorvik
    keep_shot "shutdown-failed-$name"
    check "$name: one box" window_count_is zorvik 1
    check "$name: closes the box" closing_press "$close" zorvik
    sleep 1
    check "$name: no box comes back" window_gone zorvik
    check "$name: $tried shutdowns tried in all" test "$(shutdowns_tried)" = "$tried"
    check "$name: the shutdown page stays" settings_page_is CShutdown
}

case_shutdown_failure() {
    mkdir -p /run/standins
    echo 1 >/run/standins/shutdown.rc
    start_with_queue
    now_playing_to_settings
    : >"$kStandins"
    open_entry "$kEntryShutdown"
    # The focus starts on Cancal; left goes round to Shutdown.
    press "$kLeft"
    shutdown_fails_by OK "$kOk" 1
    shutdown_fails_by menu "$kMenu" 2
    press "$kMenu"
    check "the menu key then leaves the page" wait_until "$kScreenSeconds" settings_page_is CMenu
    end_case
}

# ---- the access-point dialog in each language -------------------------------------

# The access-point dialog's window.
ap_dialog() {
    local window
    for window in $(xdotool search --onlyvisible --classname . 2>/dev/null); do
        [ "$(xdotool getwindowname "$window" 2>/dev/null)" != "$1" ] || { echo "$window"; return 0; }
    done
    return 1
}

# ap_dialog_by_keys LANG TITLE: on the network page the access-point button
# (the second wireless entry) opens the dialog titled TITLE; its picture is
# kept in /tmp/ap-LANG.png and remote-pages-ap-LANG.png, its place in
# ap_geometry; the menu key closes it.
ap_geometry=
ap_dialog_by_keys() {
    local lang=$1 title=$2 window
    open_entry "$kEntryNetwork"
    press "$kDown"
    check "$lang: OK on the access-point button opens the dialog titled '$title'" window_press "$kOk" "$title" ||
        return 1
    window=$(ap_dialog "$title")
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ap_geometry=${WIDTH}x$HEIGHT+$X+$Y
    keep_shot "ap-$lang"
    cp "$build_dir/$kShotDir/remote-pages-ap-$lang.png" "/tmp/ap-$lang.png"
    check "$lang: the menu key closes the dialog" closing_press "$kMenu" "$title"
    # Up: the page's focus back on its first entry.
    press "$kUp"
    press "$kMenu"
}

# language_to N: the language page's list, down once, stored N.
language_to() {
    open_entry "$kEntryLanguage"
    press "$kOk"
    press "$kDown"
    press "$kOk"
    check "language $1 is stored" wait_until "$kScreenSeconds" stored_language "$1"
    press "$kMenu"
}

# The dialog's title in a catalogue: the translation of LuranoAp's "Form".
ap_title_in() {
    python3 - "$source_dir/translations/$1.ts" <<'PYEOF'
import sys, xml.etree.ElementTree as ET
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    if context.findtext("name") == "LuranoAp":
        for message in context.iter("message"):
            if message.findtext("source") == "Form":
                print(message.findtext("translation"))
PYEOF
}

# The parts of the English dialog that hold its texts: the labels' column
# (its left two fifths) and the buttons' row (its bottom quarter).
ap_text_regions() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$ap_english_geometry"
    echo "$((w * 2 / 5))x$h+$x+$y ${w}x$((h / 4))+$x+$((y + h - h / 4))"
}

# other_region A B GEOMETRY: the two pictures differ there.
other_region() {
    ! same_region "$@"
}

# chinese_ap LANG: the dialog in LANG shows its title from LANG's catalogue
# and differs from the English one in its every row: the labels' column,
# the buttons' row.
chinese_ap() {
    local lang=$1 title
    title=$(ap_title_in "$lang")
    check "$lang: the catalogue names the dialog" test -n "$title" -a "$title" != Form
    ap_dialog_by_keys "$lang" "$title" || return 1
    check "$lang: the dialog stands where the English one stood" test "$ap_geometry" = "$ap_english_geometry"
    check "$lang: its picture differs from the English one" other_region /tmp/ap-en.png "/tmp/ap-$lang.png" "$ap_geometry"
    local part
    for part in $ap_text_parts; do
        check "$lang: its text $part differs from the English one" other_region /tmp/ap-en.png "/tmp/ap-$lang.png" "$part"
    done
}

case_ap_chinese() {
    start_with_queue
    now_playing_to_settings
    ap_dialog_by_keys en Form
    ap_english_geometry=$ap_geometry
    ap_text_parts=$(ap_text_regions)
    language_to 1
    chinese_ap zh
    language_to 2
    chinese_ap zh_hg
    end_case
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
[ ${#cases[@]} -gt 0 ] || cases=(pages update_refusals shutdown_failure ap_chinese wifi_bars wired_bad_router wpa_stopped random)
for name in "${cases[@]}"; do
    run_case --xvfb --smbd --wifi -- "$name"
done
finish_cases
