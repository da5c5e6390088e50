#!/bin/bash
# Starts a real Samba server on the box's LAN, inside the box sandbox: smbd
# and nmbd in the network namespace "peer" on eth0p (192.168.77.1), NetBIOS
# name ZORVIKNAS, workgroup WORKGROUP, serving folders under /srv/zorvik-smb:
#
#   Music    guest access, two albums of the sandbox's music
#   Private  user zuser only (password: kSmbPassword below)
#   Hidden$  a hidden share (left out of the share table)
#
# With --names (run again inside a sandbox that has the server) it restarts
# the server with names that a reader of the listing's text gets wrong: the
# server string "DiskStation" and the guest shares "USBDisk", "Disk1",
# "My Music" and "My<U+00A0>Music" besides the three above; --plain restarts
# it with the three alone.
#
# and installs the CIFS mount helper stand-in (tests/standins/mount.cifs.sh)
# as /usr/sbin/mount.cifs. box-sandbox.sh --smbd
# runs it; a test may run it again after stopping the server
# (box-smbd.sh --stop). Refuses to run outside the sandbox.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
readonly kState=/run/zorvik-smb
readonly kConf=$kState/smb.conf
readonly kShares=/srv/zorvik-smb
readonly kSmbUser=zuser
# Holds a quote, blanks (one at each end), ";", "," and "=".
readonly kSmbPassword=" it's a;b,c=d "
# Share names that hold "Disk", blanks and a non-ASCII blank (U+00A0).
readonly kNamedShares=("USBDisk" "Disk1" "My Music" $'My\xc2\xa0Music')
readonly kNamedServerString=DiskStation
readonly kSteps=200
readonly kStep=0.05

die() {
    echo "box-smbd.sh: $*" >&2
    exit 1
}

# write_conf [--names]
write_conf() {
    local server_string="Zorvik test server"
    [ "${1:-}" = --names ] && server_string=$kNamedServerString
    mkdir -p "$kState"/{private,lock,state,cache,pid,ncalrpc} /run/samba
    cat >"$kConf" <<EOC
[global]
  workgroup = WORKGROUP
  netbios name = ZORVIKNAS
  server string = $server_string
  interfaces = eth0p
  bind interfaces only = yes
  server role = standalone server
  map to guest = Bad User
  security = user
  passdb backend = tdbsam:$kState/private/passdb.tdb
  private dir = $kState/private
  lock directory = $kState/lock
  state directory = $kState/state
  cache directory = $kState/cache
  pid directory = $kState/pid
  ncalrpc dir = $kState/ncalrpc
  log file = $kState/log.%m
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  disable netbios = no
  local master = yes
  preferred master = yes

[Music]
  path = $kShares/Music
  guest ok = yes
  read only = yes

[Private]
  path = $kShares/Private
  valid users = $kSmbUser
  read only = yes

[Hidden\$]
  path = $kShares/Hidden
  guest ok = yes
  read only = yes
EOC
    [ "${1:-}" = --names ] || return 0
    local share
    for share in "${kNamedShares[@]}"; do
        printf '\n[%s]\n  path = %s\n  guest ok = yes\n  read only = yes\n' \
            "$share" "$kShares/$share" >>"$kConf"
    done
}

# Each named share holds one album of the sandbox's music.
lay_out_named_shares() {
    local music=/opt/media/Music/HDD1 share
    for share in "${kNamedShares[@]}"; do
        mkdir -p "$kShares/$share"
        [ -d "$music/Album 07" ] && cp -a "$music/Album 07" "$kShares/$share/"
    done
    chmod -R a+rX "$kShares"
}

lay_out_shares() {
    rm -rf "$kShares"
    mkdir -p "$kShares/Music" "$kShares/Private" "$kShares/Hidden"
    local music=/opt/media/Music/HDD1
    [ -d "$music/Album 07" ] && cp -a "$music/Album 07" "$kShares/Music/"
    [ -d "$music/Album 08" ] && cp -a "$music/Album 08" "$kShares/Music/"
    [ -d "$music/Album 09" ] && cp -a "$music/Album 09" "$kShares/Private/"
    chmod -R a+rX "$kShares"
}

add_user() {
    id "$kSmbUser" >/dev/null 2>&1 || useradd -M -s /usr/sbin/nologin "$kSmbUser"
    printf '%s\n%s\n' "$kSmbPassword" "$kSmbPassword" |
        smbpasswd -c "$kConf" -s -a "$kSmbUser" >/dev/null
}

install_tools() {
    install -m 755 "$source_dir/tests/standins/mount.cifs.sh" /usr/sbin/mount.cifs
}

start() {
    ip netns exec peer smbd -D -s "$kConf"
    ip netns exec peer nmbd -D -s "$kConf"
    local i
    for ((i = 0; i < kSteps; i++)); do
        smbclient -L 192.168.77.1 -N >/dev/null 2>&1 &&
            grep -q '<00>' <<<"$(nmblookup -A 192.168.77.1 2>/dev/null)" && return 0
        sleep "$kStep"
    done
    die "smbd or nmbd did not come up"
}

stop() {
    local pid
    for pid in $(cat "$kState"/pid/*.pid 2>/dev/null); do
        kill "$pid" 2>/dev/null || true
    done
    for ((i = 0; i < kSteps; i++)); do
        pgrep -x smbd >/dev/null || pgrep -x nmbd >/dev/null || return 0
        sleep "$kStep"
    done
    pkill -KILL -x smbd || true
    pkill -KILL -x nmbd || true
}

[ -e /run/box-sandbox ] || die "not inside the box sandbox (tests/sandbox/box-sandbox.sh)"
case ${1:-} in
--stop) stop ;;
--restart) start ;;
--names)
    stop
    write_conf --names
    lay_out_named_shares
    start
    ;;
--plain)
    stop
    write_conf
    start
    ;;
"")
    write_conf
    lay_out_shares
    add_user
    install_tools
    start
    ;;
*) die "unknown option $1" ;;
esac
