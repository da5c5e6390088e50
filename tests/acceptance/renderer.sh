#!/bin/bash
# The renderer on an open LAN, from outside, in the sandbox with a real MPD:
# a URI with line feeds and MPD commands after them is refused (402) and the
# stored playlist and the queue stay; only the program holds the SSDP port
# and the UPnP HTTP port, and MPD holds no socket of the program; every
# listed action answers (none 501); with the network brought up 90 s after
# the start the renderer is found.
#
#   renderer.sh BUILD_DIR [CASE...]   (renderer, late_network)
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kConfig=/opt/zorvik/config.ini
readonly kMpdSeconds=30
readonly kControlPoint=$source_dir/tests/upnp/upnp_cp.py
readonly kTrack="Sine Tones 44k/01 - A 440.flac"
# The network comes up this long after the program started: longer than the
# page ever retried before (60 tries a second apart).
readonly kLateNetworkSeconds=90
# The renderer is found within the longest retry interval (10 s), the
# interface's address settling and discovery.
readonly kFoundAfterNetworkSeconds=30
readonly kSsdpPort=1900
readonly kFirstDynamicPort=49152

start_with_mpd() {
    printf '[General]\nupnp=true\nlanguage=0\n' >"$kConfig"
    chmod 600 "$kConfig"
    start_zorvik
    check "MPD answers" wait_until "$kMpdSeconds" mpd_answers
    mpc -q update --wait
}

# The listening TCP and bound UDP sockets on the SSDP port and on dynamic
# ports, with their holders.
upnp_sockets() {
    { ss -tlnpH; ss -ulnpH; } | awk -v ssdp="$kSsdpPort" -v dyn="$kFirstDynamicPort" \
        '{ n = split($4, a, ":"); p = a[n] + 0; if (p == ssdp || p >= dyn) print }'
}

only_program_holds_upnp_ports() {
    local sockets
    sockets=$(upnp_sockets)
    echo "$sockets"
    grep -q ":$kSsdpPort " <<<"$sockets" || return 1
    grep -q "pid=$zorvik_pid," <<<"$sockets" || return 1
    ! grep -vqx "pid=$zorvik_pid" <<<"$(grep -o 'pid=[0-9]*' <<<"$sockets")"
}

socket_inodes() {
    find "/proc/$1/fd" -mindepth 1 -maxdepth 1 -printf '%l\n' 2>/dev/null | grep '^socket:' | sort -u
}

# MPD (started by the program's supervisor) holds none of the program's
# sockets.
mpd_holds_no_program_socket() {
    local mpd_pid shared
    mpd_pid=$(pgrep -x mpd | head -n 1)
    [ -n "$mpd_pid" ] || return 1
    shared=$(comm -12 <(socket_inodes "$zorvik_pid") <(socket_inodes "$mpd_pid"))
    [ -z "$shared" ] || { echo "shared: $shared"; return 1; }
}

case_renderer() {
    start_with_mpd
    check "the renderer is announced" python3 "$kControlPoint" announced "$(scaled 20)"
    check "a URI with line feeds and MPD commands: 402, playlist and queue kept" \
        python3 "$kControlPoint" inject "$kTrack"
    check "only the program holds ports $kSsdpPort and $kFirstDynamicPort+" only_program_holds_upnp_ports
    check "MPD holds no socket of the program" mpd_holds_no_program_socket
    check "every listed action answers, none 501" python3 "$kControlPoint" actions "$kTrack"
    check "the program runs on" zorvik_running
}

seconds_since_start() {
    echo $(($(date +%s) - started))
}

# The cable comes late: the peer's end of the link is down (the program
# brings the box's own interface up itself when it applies its settings).
case_late_network() {
    ip -n peer link set eth0p down
    started=$(date +%s)
    start_with_mpd
    check "no renderer while the network is down" sh -c "! python3 '$kControlPoint' announced 3 2>/dev/null"
    check "the program runs until the network comes up" \
        wait_until $((kLateNetworkSeconds + 5)) sh -c "[ \$((\$(date +%s) - $started)) -ge $kLateNetworkSeconds ]"
    check "the program still runs" zorvik_running
    ip -n peer link set eth0p up
    ip link set eth0 up
    ip route add default via 192.168.77.1 dev eth0 2>/dev/null
    ip route add 224.0.0.0/4 dev eth0 2>/dev/null
    echo "# network up after $(seconds_since_start) s"
    check "the renderer is found once the network is up" \
        python3 "$kControlPoint" announced "$(scaled "$kFoundAfterNetworkSeconds")"
}

if inside_sandbox; then
    "case_$2"
    stop_zorvik
    finish_case
fi

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || cases=(renderer late_network)
for name in "${cases[@]}"; do
    run_case --no-panel -- "$name"
done
finish_cases
