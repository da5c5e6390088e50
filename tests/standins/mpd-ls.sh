#!/bin/bash
# Stand-in for the board's share probe /mpd/ls MOUNTPOINT: exits 0 when the
# mount point answers. Each call appends "ls 'MOUNTPOINT'" to
# /run/standins.log. A test sets the answer per mount point in
# /run/standins/ls.d/NAME.rc (NAME: the mount point with every "/" as "_"):
# the exit status, or "hang" to never answer. Without such a file the folder
# is really listed, so a share that stops answering hangs the probe.
readonly kLog=/run/standins.log
readonly kAnswers=/run/standins/ls.d

quoted=${1//\'/\'\\\'\'}
printf "ls '%s'\n" "$quoted" >>"$kLog"
answer=$kAnswers/${1//\//_}.rc
if [ -f "$answer" ]; then
    rc=$(cat "$answer")
    if [ "$rc" = hang ]; then
        exec sleep infinity
    fi
    exit "$rc"
fi
exec ls -- "$1" >/dev/null 2>&1
