#!/bin/bash
# The network configuration from outside, in the sandbox with the DHCP peer
# (busybox udhcpd in the namespace "peer") and a real MPD. Two program runs:
#
# dhcp:   the saved settings ask for DHCP on eth0: the peer's lease is on
#         eth0, the panel gets its ip(...) line, the renderer is found at it;
#         the peer then hands out another address (a NAK at renewal): within
#         10 s a fresh control point finds the renderer there and nothing
#         names the old address; the peer's link down and up changes the
#         panel's address line within one poll round.
# manual: the saved settings hold a manual wired address typed with leading
#         zeros, a router and a DNS server: ip addr and ip route show them
#         (the default route through the typed router), the resolver file is
#         one line, the renderer is found there; an access-point name with a
#         command in it reaches the driver as one word and runs nothing.
# wifi:   with the Wi-Fi veth as well (--wifi): the renderer is found on
#         eth0; then eth0's cable is pulled (its peer's link down: eth0
#         keeps its address, its link stops) while wlan0 holds its lease: a
#         control point on wlan0's far side (in the peer's namespace, on
#         wlan0p) finds the renderer at wlan0's address, and nothing it hears
#         names eth0's.
#
#   network.sh BUILD_DIR [CASE...]   (dhcp, manual, wifi)
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kConfig=/opt/zorvik/config.ini
readonly kControlPoint=$source_dir/tests/upnp/upnp_cp.py
readonly kMpdSeconds=30
readonly kLeaseSeconds=30
readonly kFoundSeconds=20
# Goal: the renderer is at the new address within this after the address
# changed (the check waits kGoalSlack times as long).
readonly kMovedSeconds=10
# A fresh control point's look for the old address, once the renderer moved.
readonly kStaleCheckSeconds=3
# Goal: one poll round of the link poller (2 s) and the line's way to the
# panel.
readonly kPollRoundMs=3000
readonly kPeerConf=/run/peer/udhcpd.eth0p.conf
readonly kPeerPid=/run/peer/udhcpd.eth0p.pid

eth0_address() {
    ip -4 -o addr show dev eth0 | awk '{ split($4, a, "/"); print a[1] }'
}

leased() {
    case $(eth0_address) in 192.168.77.1[0-5][0-9]) return 0 ;; esac
    return 1
}

panel_line_for() {
    grep -aqF "ip(${1//./,})" "$kPanelOutput"
}

panel_line_after() {
    grep -aqF "ip(${1//./,})" <<<"$(tail -c +"$2" "$kPanelOutput")"
}

start_with_panel() {
    chmod 600 "$kConfig"
    cat /tmp/panel >>"$kPanelOutput" 2>/dev/null &
    start_zorvik
    check "MPD answers" wait_until "$kMpdSeconds" mpd_answers
}

# The peer's server hands out `address` to the box from now on; the box's
# client renews at once and is refused its old address.
peer_moves_box_to() {
    local address=$1 mac server
    mac=$(cat /sys/class/net/eth0/address)
    server=$(cat "$kPeerPid")
    kill "$server"
    wait_until 5 sh -c "! kill -0 $server 2>/dev/null"
    echo "static_lease $mac $address" >>"$kPeerConf"
    : >/run/peer/udhcpd.eth0p.leases
    ip netns exec peer busybox udhcpd "$kPeerConf"
    kill -USR1 "$(cat /var/run/udhcpc.eth0.pid)"
}

case_dhcp() {
    printf '[General]\nupnp=true\nlanguage=0\n' >"$kConfig"
    start_with_panel
    check "eth0 has a lease from the peer" wait_until "$kLeaseSeconds" leased
    local old new
    old=$(eth0_address)
    echo "# leased $old"
    check "the panel gets the leased address" wait_until "$kLeaseSeconds" panel_line_for "$old"
    check "the renderer is found at the leased address" python3 "$kControlPoint" moved "$old" "$(scaled "$kFoundSeconds")"

    new=192.168.77.149
    [ "$old" != "$new" ] || new=192.168.77.148
    peer_moves_box_to "$new"
    check "the box takes the new lease" wait_until "$kLeaseSeconds" sh -c "ip -4 -o addr show dev eth0 | grep -q ' $new/'"
    check "the renderer is at $new" \
        python3 "$kControlPoint" moved "$new" "$(scaled $((kMovedSeconds * kGoalSlack)))"
    # A control point that starts before the program has taken the change in
    # may still hear the old announcement; one started now must not.
    check "then nothing names $old any more" \
        python3 "$kControlPoint" moved "$new,$old" "$(scaled "$kStaleCheckSeconds")"

    local before
    before=$(($(stat -c %s "$kPanelOutput") + 1))
    ip -n peer link set eth0p down
    check "the link down reaches the panel" \
        wait_goal "$kPollRoundMs" "the link down at the panel" panel_null_after "$before"
    before=$(($(stat -c %s "$kPanelOutput") + 1))
    ip -n peer link set eth0p up
    check "the link up brings the address back" \
        wait_goal "$kPollRoundMs" "the address back at the panel" panel_line_after "$new" "$before"
    check "the program runs on" zorvik_running
}

case_manual() {
    cat >"$kConfig" <<'CONF'
[General]
upnp=true
language=0
wireline_auto=false
wireline_manual=true
wireline_ipaddr=192.168.077.050
wireline_netmask=255.255.255.000
wireline_router=192.168.77.254
wireline_dns=192.168.77.53
wireless_enable=false
wireless_ssid="Bob's net; touch /tmp/PWNED"
CONF
    start_with_panel
    check "ip addr shows the typed address" \
        wait_until "$kLeaseSeconds" sh -c "ip -4 -o addr show dev eth0 | grep -q ' 192.168.77.50/24'"
    check "the default route goes through the typed router" \
        wait_until "$kLeaseSeconds" sh -c "ip route show default | grep -qx 'default via 192.168.77.254 dev eth0 *'"
    check "the resolver file is one line" \
        sh -c "[ \"\$(cat /etc/resolv.conf)\" = 'nameserver 192.168.77.53' ]"
    check "the renderer is found at the typed address" \
        python3 "$kControlPoint" moved 192.168.77.50,192.168.77.2 "$(scaled "$kFoundSeconds")"
    check "the access point's name reaches the driver as one word" \
        grep -qxF "iwpriv 'uap0' 'apcfg' 'ASCII_CMD=AP_CFG,SSID=Bob'\\''s net; touch /tmp/PWNED,SEC=WPA2-PSK,KEY=5917350826'" \
        /run/standins.log
    check "nothing ran from a value" sh -c "[ ! -e /tmp/PWNED ]"
    check "the key is never printed" sh -c "! grep -q 5917350826 /tmp/zorvik.out /tmp/zorvik.err"
    check "the program runs on" zorvik_running
}

# Goal: the renderer serves the running link within this after the cable
# is pulled (the check waits kGoalSlack times as long).
readonly kFollowSeconds=10

interface_address() {
    ip -4 -o addr show dev "$1" | awk 'NR == 1 { split($4, a, "/"); print a[1] }'
}

wifi_leased() {
    case $(interface_address wlan0) in 192.168.78.1[0-5][0-9]) return 0 ;; esac
    return 1
}

case_wifi() {
    printf '[General]\nupnp=true\nlanguage=0\nwireless_enable=true\n' >"$kConfig"
    start_with_panel
    check "eth0 has a lease from the peer" wait_until "$kLeaseSeconds" leased
    check "wlan0 has a lease from the peer" wait_until "$kLeaseSeconds" wifi_leased
    local wired wireless
    wired=$(eth0_address)
    check "the renderer is found at eth0's address" \
        python3 "$kControlPoint" moved "$wired" "$(scaled "$kFoundSeconds")"
    ip -n peer link set eth0p down
    wireless=$(interface_address wlan0)
    echo "# cable pulled; eth0 holds $(interface_address eth0), wlan0 $wireless"
    check "eth0 keeps its address" test "$(eth0_address)" = "$wired"
    check "a control point on wlan0's side finds the renderer at $wireless" \
        ip netns exec peer env ZORVIK_CP_INTERFACE=wlan0p \
        python3 "$kControlPoint" moved "$wireless,$wired" "$(scaled $((kFollowSeconds * kGoalSlack)))"
    check "the program runs on" zorvik_running
}

if inside_sandbox; then
    "case_$2"
    stop_zorvik
    finish_case
fi

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || cases=(dhcp manual wifi)
for name in "${cases[@]}"; do
    options=(--dhcp)
    [ "$name" != wifi ] || options+=(--wifi)
    run_case "${options[@]}" -- "$name"
done
finish_cases
