#!/bin/bash
# Recording stand-in for a program or box script that cannot run here
# (aplay, iwpriv, iwconfig, shutdown, findsmb, /etc/init.d/samba, ...).
# Installed under the name it stands for. Each call appends one line to
# /run/standins.log: the name, then each argument as a single-quoted shell
# word (a quote inside as '\'', a line feed as '$'\n''), so that the line is
# the call as a shell would read it. /run/standins/NAME.out, when present,
# is printed as the output; /run/standins/NAME.rc gives the exit status.
readonly kLog=/run/standins.log
readonly kCanned=/run/standins

name=$(basename "$0")
line=$name
for arg in "$@"; do
    quoted=${arg//\'/\'\\\'\'}
    quoted=${quoted//$'\n'/\'\$\'\\n\'\'}
    line+=" '$quoted'"
done
printf '%s\n' "$line" >>"$kLog"

if [ -f "$kCanned/$name.out" ]; then
    cat "$kCanned/$name.out"
fi
rc=0
if [ -f "$kCanned/$name.rc" ]; then
    rc=$(cat "$kCanned/$name.rc")
fi
exit "$rc"
