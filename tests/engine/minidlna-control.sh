#!/bin/sh
# Stand-in for the box's media-server control script /opt/minidlna/minidlna:
# records each call in /run/standins.log as the recording stand-ins do, then
# starts, stops or restarts Debian's minidlnad on the box's media. Calls run
# one after another.
readonly kLog=/run/standins.log
readonly kDir=/run/minidlna
readonly kConf=$kDir/minidlna.conf
readonly kPidFile=$kDir/minidlna.pid

printf "minidlna '%s'\n" "$1" >>"$kLog"
mkdir -p "$kDir/db"
exec 9>"$kDir/lock"
flock 9

write_conf() {
    cat >"$kConf" <<CONF
media_dir=A,/opt/media
db_dir=$kDir/db
log_dir=$kDir
network_interface=eth0
port=8200
friendly_name=Lurano by JKV QEL
inotify=no
CONF
}

# True while process $1 runs (a zombie that nobody reaped yet counts as ended).
alive() {
    [ -r "/proc/$1/stat" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat"
}

server_pid() {
    [ -f "$kPidFile" ] || return 1
    pid=$(cat "$kPidFile")
    [ -n "$pid" ] && alive "$pid" && echo "$pid"
}

start() {
    server_pid >/dev/null && return 0
    write_conf
    minidlnad -f "$kConf" -P "$kPidFile" -r 9>&-
    for _ in $(seq 100); do
        server_pid >/dev/null && return 0
        sleep 0.05
    done
    return 1
}

stop() {
    pid=$(server_pid) || { rm -f "$kPidFile"; return 0; }
    # minidlnad may linger after TERM while its scanner ends: KILL after 2 s.
    kill "$pid"
    for _ in $(seq 40); do
        alive "$pid" || break
        sleep 0.05
    done
    if alive "$pid"; then
        kill -KILL "$pid"
    fi
    while alive "$pid"; do
        sleep 0.05
    done
    rm -f "$kPidFile"
}

case $1 in
start) start ;;
stop) stop ;;
restart) stop; start ;;
*) exit 1 ;;
esac
