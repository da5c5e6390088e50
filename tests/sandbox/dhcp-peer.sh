#!/bin/bash
# Lays out the box's DHCP side inside the box sandbox (box-sandbox.sh
# --dhcp runs it after the network is set up):
# - busybox udhcpd in the peer namespace "peer", serving eth0p and, when the
#   Wi-Fi veth exists (--wifi), wlan0p (given 192.168.78.1/24 when it has no
#   address): the range .100 to .150 of the peer's /24, the peer as router
#   and DNS server, one-hour leases; its files under /run/peer/;
# - udhcpc and udhcpd on PATH as busybox links (so that their processes are
#   named after them, as on the box), with udhcpc's default script writing
#   the sandbox's interface, routes and /etc/resolv.conf;
# - a recording stand-in for the board's /mpd/setDhcp.sh.
# Refuses to run outside the sandbox.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
readonly kPeerRun=/run/peer
readonly kRangeFirst=100
readonly kRangeLast=150
readonly kLeaseSeconds=3600
readonly kWifiPeerAddress=192.168.78.1/24
readonly kClientScript=/etc/udhcpc/default.script

[ -e /run/box-sandbox ] || { echo "dhcp-peer.sh: only inside the box sandbox" >&2; exit 1; }

# serve IFACE: udhcpd in the peer namespace on IFACE, from its own address.
serve() {
    local iface=$1 address prefix
    address=$(ip -n peer -4 -o addr show dev "$iface" 2>/dev/null | awk 'NR == 1 { print $4 }' || true)
    [ -n "$address" ] || return 0
    address=${address%/*}
    prefix=${address%.*}
    local conf=$kPeerRun/udhcpd.$iface.conf
    cat >"$conf" <<CONF
start $prefix.$kRangeFirst
end $prefix.$kRangeLast
interface $iface
pidfile $kPeerRun/udhcpd.$iface.pid
lease_file $kPeerRun/udhcpd.$iface.leases
option subnet 255.255.255.0
option router $address
option dns $address
option lease $kLeaseSeconds
CONF
    : >"$kPeerRun/udhcpd.$iface.leases"
    ip netns exec peer busybox udhcpd "$conf" </dev/null >/dev/null 2>&1
}

mkdir -p "$kPeerRun" /usr/local/sbin "$(dirname "$kClientScript")" /mpd
ln -sf "$(command -v busybox)" /usr/local/sbin/udhcpc
ln -sf "$(command -v busybox)" /usr/local/sbin/udhcpd
install -m 755 "$here/udhcpc-script.sh" "$kClientScript"
install -m 755 "$source_dir/tests/standins/standin.sh" /mpd/setDhcp.sh
serve eth0p
if ip -n peer link show wlan0p >/dev/null 2>&1; then
    if [ -z "$(ip -n peer -4 -o addr show dev wlan0p)" ]; then
        ip -n peer addr add "$kWifiPeerAddress" dev wlan0p
    fi
    serve wlan0p
fi
