#!/bin/bash
# Recording pass-through for a real program that a test wants to see called
# (smbclient, ...): installed under the program's name in a folder that
# comes first on PATH, it appends its call to /run/standins.log as
# standin.sh does, then runs the real program from /usr/bin with the same
# arguments, input and environment.
readonly kLog=/run/standins.log
readonly kRealFolder=/usr/bin

name=$(basename "$0")
line=$name
for arg in "$@"; do
    quoted=${arg//\'/\'\\\'\'}
    quoted=${quoted//$'\n'/\'\$\'\\n\'\'}
    line+=" '$quoted'"
done
printf '%s\n' "$line" >>"$kLog"
exec "$kRealFolder/$name" "$@"
