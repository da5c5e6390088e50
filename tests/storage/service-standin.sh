#!/bin/sh
# Stand-in for a service script whose daemon may hold a USB disk
# (/etc/init.d/samba, /opt/minidlna/minidlna). Records each call in
# /run/standins.log as the recording stand-ins do, notes in
# /run/service-order.log whether /media/sdz1 was still mounted at the call,
# and on "stop" ends the processes listed in /run/holders/NAME.pids, as the
# real script ends its daemon: at once, or as a daemon that exits in its own
# time, after the seconds in /run/holders/NAME.delay, once the script has
# returned.
readonly kLog=/run/standins.log
readonly kOrderLog=/run/service-order.log
readonly kHolders=/run/holders

name=$(basename "$0")
printf "%s '%s'\n" "$name" "$1" >>"$kLog"
if mountpoint -q /media/sdz1; then
    state=mounted
else
    state=unmounted
fi
printf '%s %s %s\n' "$name" "$1" "$state" >>"$kOrderLog"

if [ "$1" = stop ] && [ -f "$kHolders/$name.pids" ]; then
    pids=$(cat "$kHolders/$name.pids")
    if [ -f "$kHolders/$name.delay" ]; then
        # shellcheck disable=SC2086 # one process id a word
        (sleep "$(cat "$kHolders/$name.delay")"; kill $pids) >/dev/null 2>&1 &
    else
        # shellcheck disable=SC2086
        kill $pids
    fi
fi
exit 0
