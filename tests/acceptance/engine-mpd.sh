#!/bin/bash
# MPD under the program's supervisor: no MPD while only one start-up gate is
# open; both open (the boot USB pass 5 s after start, the share remount 1 s
# after start), MPD answers; after MPD's protocol "kill" or a kill -9 a new
# MPD answers (goal: within 2.5 s), and the program keeps running through
# repeated kills with its status records resuming.
#
#   engine-mpd.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kGateSeconds=4     # only the share gate is open before this
readonly kStartSeconds=10   # both gates open after 5 s; MPD up 2 s later
readonly kRestartGoalMs=2500
readonly kKillRounds=5

mpd_pid() {
    pgrep -x mpd
}

# Sends MPD's protocol command "kill" on a connection of its own, after
# MPD's greeting, and keeps the connection until MPD has read it.
mpd_protocol_kill() {
    exec 3<>/dev/tcp/127.0.0.1/6600 || return 1
    head -n 1 <&3 >/dev/null
    printf 'kill\n' >&3
    sleep 0.2
    exec 3>&-
}

# restarted OLD_PID: a different MPD answers.
restarted() {
    local pid
    pid=$(mpd_pid) || return 1
    [ "$pid" != "$1" ] && mpd_answers
}

# Waits for a new MPD and prints how long it took.
restarted_in_time() {
    wait_goal "$kRestartGoalMs" "a new MPD answers" restarted "$1"
}

case_supervisor() {
    start_zorvik
    sleep 2
    check "no MPD while only one gate is open" test -z "$(mpd_pid)"
    sleep $((kGateSeconds - 2))
    check "still no MPD before the boot USB pass" test -z "$(mpd_pid)"
    check "MPD answers once both gates are open" wait_until "$kStartSeconds" mpd_answers
    check "/run/mpd.log is written" test -e /run/mpd.log

    local old
    old=$(mpd_pid)
    mpd_protocol_kill
    check "a new MPD after the protocol kill" restarted_in_time "$old"

    local round
    for round in $(seq "$kKillRounds"); do
        old=$(mpd_pid)
        sleep "0.$((RANDOM % 9 + 1))"
        kill -9 "$old"
        check "a new MPD after kill -9 (round $round)" restarted_in_time "$old"
    done
    wait_startup_decision
    mpc -q update --wait && mpc -q add / && mpc -q play
    check "MPD plays after the kills" wait_until 5 sh -c 'mpc status | grep -q "^\[playing\]"'
    check "the program runs on" zorvik_running
    stop_zorvik
    finish_case
}

if inside_sandbox; then
    "case_$2"
else
    run_case --no-panel -- supervisor
    finish_cases
fi
