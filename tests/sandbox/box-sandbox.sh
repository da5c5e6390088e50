#!/bin/bash
# Runs a command inside a sandbox that stands for the player box.
#
#   box-sandbox.sh [OPTIONS] -- COMMAND [ARGS...]
#
# The sandbox has private mount, network, PID, IPC and UTS namespaces. The
# whole file system is an overlay (lower: /, upper and work folders in the
# scratch folder), with fresh proc and sysfs, a tmpfs /dev holding only null,
# zero, urandom, fuse, a private devpts and ptmx, and tmpfs on /tmp and /run.
# The network has lo, and a veth pair: eth0 (192.168.77.2/24) here, its peer
# eth0p (192.168.77.1/24) in the network namespace "peer" (ip netns exec
# peer ...), a default route and a route for 224.0.0.0/4 over eth0. Nothing
# leaves the namespaces; every write lands in the scratch folder. Then
# box-layout.sh lays out what the board provides and COMMAND runs, chrooted
# into the overlay, as root, with / as its working directory. The exit status
# is COMMAND's. Root only: exits with 77 (skipped) otherwise.
#
# Options:
#   --scratch DIR  keep upper/work folders in DIR (default: a new folder
#                  under /tmp, removed at the end unless --keep)
#   --keep         keep the scratch folder and print its path
#   --bind DIR     bind DIR (read-write) at the same path inside; writes
#                  there reach the real folder (repeatable)
#   --dev NAME     copy the device node(s) /dev/NAME into the sandbox's /dev;
#                  NAME may be a pattern, e.g. --dev 'loop*' for
#                  loop-control and the loop devices (repeatable)
#   --music DIR    the generated music library (default:
#                  $ZORVIK_MUSIC_DIR or ~/.cache/zorvik/music, made by
#                  tests/fixtures/make-music.sh when missing)
#   --no-music     leave /opt/media/Music/HDD1 empty
#   --no-panel     no front-panel pty pair (/dev/ttymxc1 absent)
#   --xvfb         start Xvfb on :99 (1920x1080x24) and set DISPLAY
#   --host-x11     show on the host's $DISPLAY (its socket bound in)
#   --wifi         a veth pair wlan0 (here) / wlan0p (in "peer", up), and a
#                  real wpa_supplicant on wlan0 (wired driver: a real control
#                  interface under /var/run/wpa_supplicant, no scans) with the
#                  box's /opt/zorvik/wps.conf, its header written when empty
#   --smbd         start a real Samba server in "peer" (box-smbd.sh): shares
#                  Music, Private (user and password) and Hidden$, the CIFS
#                  mount helper stand-in
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
readonly kBoxAddress=192.168.77.2/24
readonly kPeerAddress=192.168.77.1/24
readonly kGateway=192.168.77.1
readonly kHostName=zorvik-box
readonly kSafePath=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

die() {
    echo "box-sandbox.sh: $*" >&2
    exit 1
}

usage() {
    sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed -e '$d' -e 's/^# \{0,1\}//' >&2
    exit 2
}

# ---- stage 3: inside the chroot -------------------------------------------
chrooted() {
    export PATH=$kSafePath
    cd /
    hostname "$kHostName"
    grep -qw "$kHostName" /etc/hosts || echo "127.0.1.1 $kHostName" >>/etc/hosts
    setup_network
    local layout=(--music-mounted)
    [ "$BOX_PANEL" = 1 ] || layout+=(--no-panel)
    [ "$BOX_XVFB" = 1 ] && layout+=(--xvfb)
    "$here/box-layout.sh" "${layout[@]}"
    if [ "$BOX_WIFI" = 1 ]; then setup_wifi; fi
    if [ "$BOX_SMBD" = 1 ]; then "$here/box-smbd.sh"; fi
    if [ "$BOX_XVFB" = 1 ]; then
        export DISPLAY=:99
    elif [ "$BOX_HOST_X11" != 1 ]; then
        unset DISPLAY XAUTHORITY
    fi
    # Run the command as a child: this shell is PID 1 of the sandbox, and
    # when it ends every process left in the sandbox ends with it.
    local rc=0
    "$@" || rc=$?
    exit "$rc"
}

setup_network() {
    ip link set lo up
    ip link add eth0 type veth peer name eth0p
    ip netns add peer
    ip link set eth0p netns peer
    ip -n peer link set lo up
    ip -n peer addr add "$kPeerAddress" dev eth0p
    ip -n peer link set eth0p up
    ip addr add "$kBoxAddress" dev eth0
    ip link set eth0 up
    ip route add default via "$kGateway" dev eth0
    ip route add 224.0.0.0/4 dev eth0
}

# The box's Wi-Fi interface without a radio: a veth whose far end sits in the
# peer namespace, and wpa_supplicant with its wired driver on it.
setup_wifi() {
    local conf=/opt/zorvik/wps.conf
    ip link add wlan0 type veth peer name wlan0p
    ip link set wlan0p netns peer
    ip -n peer link set wlan0p up
    ip link set wlan0 up
    if [ ! -s "$conf" ]; then
        (umask 077 && printf 'ctrl_interface=/var/run/wpa_supplicant\nctrl_interface_group=0\nupdate_config=1\nap_scan=1\n\n' >"$conf")
    fi
    wpa_supplicant -B -Dwired -iwlan0 -c"$conf" -P/run/wpa_supplicant.pid >/dev/null
}

# ---- stage 2: new namespaces, host's root still visible -------------------
inner() {
    local root=$BOX_SCRATCH/root
    mount --make-rprivate /
    mount -t overlay box -o "lowerdir=/,upperdir=$BOX_SCRATCH/upper,workdir=$BOX_SCRATCH/work" "$root"
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount -t tmpfs -o mode=1777 tmp "$root/tmp"
    mount -t tmpfs -o mode=0755 run "$root/run"
    make_dev "$root/dev"
    touch "$root/run/box-sandbox"
    keep_reachable "$root"
    mount_music "$root"
    host_x11 "$root"
    exec chroot "$root" "$here/box-sandbox.sh" --chrooted "$@"
}

make_dev() {
    local dev=$1
    mount -t tmpfs -o mode=0755,size=1m dev "$dev"
    mknod -m 666 "$dev/null" c 1 3
    mknod -m 666 "$dev/zero" c 1 5
    mknod -m 666 "$dev/urandom" c 1 9
    [ -c /dev/fuse ] && mknod -m 666 "$dev/fuse" c 10 229
    mkdir "$dev/pts" "$dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$dev/pts"
    ln -s pts/ptmx "$dev/ptmx"
    mount -t tmpfs -o mode=1777 shm "$dev/shm"
    ln -s /proc/self/fd "$dev/fd"
    ln -s /proc/self/fd/0 "$dev/stdin"
    ln -s /proc/self/fd/1 "$dev/stdout"
    ln -s /proc/self/fd/2 "$dev/stderr"
    local pattern node
    for pattern in $BOX_DEVS; do
        for node in /dev/$pattern; do
            [ -e "$node" ] || die "no device $node"
            cp -a "$node" "$dev/"
        done
    done
}

# The overlay shows only the root file system, and the sandbox's own tmpfs
# mounts hide what the host has there: bind what must stay reachable.
keep_reachable() {
    local root=$1 dir
    if hidden_in_box "$source_dir"; then
        mkdir -p "$root$source_dir"
        mount --bind "$source_dir" "$root$source_dir"
    fi
    while IFS= read -r dir; do
        [ -n "$dir" ] || continue
        mkdir -p "$root$dir"
        mount --bind "$dir" "$root$dir"
    done <<<"$BOX_BINDS"
}

# True when the overlay does not show DIR as it is: DIR lies on another file
# system than /, or under one of the sandbox's own mounts.
hidden_in_box() {
    case $1/ in
    /tmp/* | /run/* | /dev/* | /proc/* | /sys/*) return 0 ;;
    esac
    [ "$(stat -c %d /)" != "$(stat -c %d "$1")" ]
}

# The music library is the lower layer of its own overlay, so that the
# program can change it without touching the cached copy.
mount_music() {
    local root=$1 hdd=$1/opt/media/Music/HDD1
    rm -rf "$hdd"
    mkdir -p "$hdd"
    [ -n "$BOX_MUSIC" ] || return 0
    mkdir -p "$BOX_SCRATCH/music-upper" "$BOX_SCRATCH/music-work"
    mount -t overlay music \
        -o "lowerdir=$BOX_MUSIC,upperdir=$BOX_SCRATCH/music-upper,workdir=$BOX_SCRATCH/music-work" "$hdd"
}

host_x11() {
    local root=$1
    [ "$BOX_HOST_X11" = 1 ] || return 0
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    local auth=${XAUTHORITY:-$HOME/.Xauthority}
    if [ -r "$auth" ]; then
        cp "$auth" "$root/run/box.Xauthority"
        export XAUTHORITY=/run/box.Xauthority
    fi
}

# ---- stage 1: on the host ---------------------------------------------------
outer() {
    local scratch="" keep=0 music=${ZORVIK_MUSIC_DIR:-${HOME:-/root}/.cache/zorvik/music}
    BOX_PANEL=1 BOX_XVFB=0 BOX_HOST_X11=0 BOX_WIFI=0 BOX_DEVS="" BOX_BINDS="" BOX_SMBD=0
    while [ $# -gt 0 ]; do
        case $1 in
        --scratch) scratch=${2:?}; shift ;;
        --keep) keep=1 ;;
        --bind) BOX_BINDS+=$(cd "${2:?}" && pwd)$'\n'; shift ;;
        --dev) BOX_DEVS+=" ${2:?}"; shift ;;
        --music) music=${2:?}; shift ;;
        --no-music) music="" ;;
        --no-panel) BOX_PANEL=0 ;;
        --xvfb) BOX_XVFB=1 ;;
        --host-x11) BOX_HOST_X11=1 ;;
        --wifi) BOX_WIFI=1 ;;
        --smbd) BOX_SMBD=1 ;;
        --) shift; break ;;
        -h | --help) usage ;;
        *) usage ;;
        esac
        shift
    done
    [ $# -gt 0 ] || usage
    # CI may start us without a standard input.
    { : <&0; } 2>/dev/null || exec </dev/null
    if [ "$(id -u)" -ne 0 ]; then
        echo "box-sandbox.sh: needs root; skipped" >&2
        exit 77
    fi
    if [ "$BOX_HOST_X11" = 1 ]; then
        [ -n "${DISPLAY:-}" ] && [ -d /tmp/.X11-unix ] || die "--host-x11 needs a local \$DISPLAY"
    fi
    if [ -n "$music" ]; then
        "$source_dir/tests/fixtures/make-music.sh" "$music"
        music=$(cd "$music" && pwd)
    fi

    local made_scratch=0
    if [ -z "$scratch" ]; then
        scratch=$(mktemp -d /tmp/box-sandbox.XXXXXX)
        made_scratch=1
    fi
    mkdir -p "$scratch"
    scratch=$(cd "$scratch" && pwd)
    rm -rf "$scratch/upper" "$scratch/work" "$scratch/music-upper" "$scratch/music-work"
    mkdir -p "$scratch/upper" "$scratch/work" "$scratch/root"

    export BOX_SCRATCH=$scratch BOX_MUSIC=$music BOX_PANEL BOX_XVFB BOX_HOST_X11 BOX_WIFI BOX_DEVS BOX_BINDS BOX_SMBD
    # In the background with the terminal's input, so that a TERM or INT to
    # this script ends the sandbox (unshare kills its child when it dies).
    local rc=0 pid
    unshare --mount --net --pid --ipc --uts --kill-child=SIGKILL --propagation private \
        "$here/box-sandbox.sh" --inner "$@" 0<&0 &
    pid=$!
    trap 'kill -KILL "$pid" 2>/dev/null || true' TERM INT HUP
    wait "$pid" || rc=$?
    while kill -0 "$pid" 2>/dev/null; do
        wait "$pid" || rc=$?
    done
    trap - TERM INT HUP

    if [ "$keep" = 1 ]; then
        echo "box-sandbox.sh: scratch kept in $scratch" >&2
    elif [ "$made_scratch" = 1 ]; then
        rm -rf "$scratch"
    else
        rm -rf "$scratch/upper" "$scratch/work" "$scratch/music-upper" "$scratch/music-work" "$scratch/root"
    fi
    exit "$rc"
}

case ${1:-} in
--inner) shift; inner "$@" ;;
--chrooted) shift; chrooted "$@" ;;
*) outer "$@" ;;
esac
