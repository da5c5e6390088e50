#!/bin/bash
# The remote control through the front panel's serial line, in the sandbox
# with a real MPD: the test writes the panel's lines into the pty that
# stands for the panel and reads what the program sends back.
#
#   mp:      a short play/pause press toggles playing and paused, a hold on
#            the now-playing page changes nothing; holding volume-up on the
#            output "mp" at 100 sends setVol(104), (108), (112), (113) ...
#            and stops at the release; down, down and OK play the queue's
#            second row; pwrDown() runs the shutdown command.
#   spdif:   output(1) switches to S/PDIF as the output selection does and
#            the panel gets setOut(1); then vol(40) sets MPD's volume to 40
#            and out-of-range values change nothing.
#   garbage: random bytes and 10,000-character lines, then a valid key
#            acts; with the panel's end closed the program stays idle.
#   idle:    after a volume change, a minute without panel lines sends the
#            volume line once and writes the changed volume (that unchanged
#            volumes are not written is a test of the main window's own).
#
#   remote.sh BUILD_DIR [CASE...]
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kAlbum="Music/HDD1/Sine Tones 44k"
readonly kLog=/run/standins.log
readonly kIdleSeconds=60
readonly kIdleSlackSeconds=10
readonly kCpuGoalPercent=5
# Goals: a key's effect on MPD, and the last volume line after a hold's
# release.
readonly kKeyGoalMs=1000
readonly kLinesStopGoalMs=400
# No volume line for this long: the hold's lines have stopped.
readonly kQuietMs=1000
# `aplay -l` of a board with the main and the S/PDIF output.
readonly kBoardCards='**** List of PLAYBACK Hardware Devices ****
card 0: mp [mp-codec], device 0: HiFi wm8524-hifi-0 [HiFi wm8524-hifi-0]
  Subdevices: 1/1
card 1: imxspdif [imx-spdif], device 0: S/PDIF PCM snd-soc-dummy-dai-0 []
  Subdevices: 1/1'


# Writes one panel line (a line feed added) to the program.
key() {
    printf '%s\n' "$1" >/tmp/panel
}

# A short press of remote key N.
press() {
    key "ir_down($1)"
    sleep 0.1
    key "ir_up($1)"
}


set_vols() {
    grep -o 'setVol([0-9]*)' "$kPanelOutput" | tr '\n' ' '
}

volume_steps_up() {
    grep -q '^setVol(104) setVol(108) setVol(112) setVol(113)' <<<"$(set_vols)"
}

# The program with the sandbox's album queued (MPD's volume as the
# settings say, so that no volume has changed), on the now-playing page.
start_with_queue() {
    local audio=$1 hwvol=${2:-90}
    printf '%s\n' "$kBoardCards" >/run/standins/aplay.out
    start_on_remote "$(printf 'upnp=false\nlanguage=0\naudio=%s\nhwvol=%s\nsotfvol=50\n' "$audio" "$hwvol")" \
        "$kAlbum" 50
}

end_case() {
    end_on_remote
}

# Playing, then paused; the page's status poll has seen the pause, so the
# play/pause key decides from the state MPD is in.
pause_settled() {
    mpc -q play && mpc -q pause
    check "paused" wait_until "$kEffectSeconds" state_is paused
    sleep 2
}

play_pause_keys() {
    pause_settled
    press 94
    check "a short press plays" wait_goal "$kKeyGoalMs" "played after the press" state_is playing
    # The page decides from the status it last polled: let it see the play.
    sleep 1.5
    press 94
    check "a second press pauses" wait_goal "$kKeyGoalMs" "paused after the press" state_is paused
    sleep 1.5
    key "ir_down(94)"
    sleep 1.5
    key "ir_up(94)"
    sleep 1
    check "a hold on the now-playing page changes nothing" state_is paused
}

# True once no volume line has come for kQuietMs; notes in last_line_at
# when the count of lines last changed.
volume_lines_quiet() {
    local now=${EPOCHREALTIME/[.,]/} count
    count=$(set_vols | wc -w)
    [ "$count" = "$lines_seen" ] || { lines_seen=$count; last_line_at=$now; }
    [ $((now - last_line_at)) -ge $((kQuietMs * 1000)) ]
}

# Waits for the quiet after the release, at most kGoalSlack times the goal
# and the quiet time; prints when after the release the last line came.
lines_stop() {
    local released=${EPOCHREALTIME/[.,]/}
    lines_seen=$(set_vols | wc -w)
    last_line_at=$released
    wait_until_ms $((kLinesStopGoalMs * kGoalSlack + kQuietMs)) volume_lines_quiet || return 1
    if [ "$last_line_at" = "$released" ]; then
        echo "# no volume line after the release (goal: none later than $kLinesStopGoalMs ms)"
    else
        echo "# the last volume line $(((last_line_at - released) / 1000)) ms after the release (goal $kLinesStopGoalMs ms)"
    fi
}

volume_up_held() {
    : >"$kPanelOutput"
    key "ir_down(6)"
    sleep 1.3
    key "ir_up(6)"
    check "the lines stop after the release" lines_stop
    echo "# panel got: $(set_vols)"
    check "volume-up steps 104 108 112 113" volume_steps_up
}

queue_keys() {
    # The first down brings the row highlight back, the second moves it.
    press 12
    press 12
    press 92
    check "down, down and OK play the second row" \
        wait_until "$kEffectSeconds" sh -c "mpc status -f %position% | head -1 | grep -qx 2"
}

case_mp() {
    start_with_queue mp 100
    play_pause_keys
    volume_up_held
    queue_keys
    key "pwrDown()"
    check "pwrDown() runs the shutdown command" wait_until "$kEffectSeconds" grep -q '^shutdown' "$kLog"
    grep '^shutdown' "$kLog"
    end_case
}

case_spdif() {
    start_with_queue mp
    : >"$kPanelOutput"
    key "output(1)"
    check "the panel gets setOut(1)" wait_until 10 grep -q 'setOut(1)' "$kPanelOutput"
    check "MPD runs with the S/PDIF configuration" cmp -s /mpd/mpd_spdif.conf /var/lib/mpd/mpd.conf
    check "the choice is saved" grep -q '^audio=spdif' "$kProgramConfig"
    check "MPD comes back" wait_until "$kMpdStartSeconds" mpd_answers
    mpc -q volume 70
    key "vol(40)"
    check "vol(40) sets MPD's volume to 40" wait_until "$kEffectSeconds" volume_is 40
    key "vol(400)"
    key "vol(-5)"
    sleep 1.5
    check "out-of-range values change nothing" volume_is 40
    end_case
}

cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$zorvik_pid/stat"
}

case_garbage() {
    local before after hz percent
    start_with_queue mp
    pause_settled
    head -c 1000000 /dev/urandom >/tmp/panel
    head -c 10000 /dev/zero | tr '\0' 'x' >/tmp/panel
    printf '\n' >/tmp/panel
    printf 'ir_down(%s\n' "$(head -c 10000 /dev/zero | tr '\0' '9')" >/tmp/panel
    sleep 1
    check "the program runs on" zorvik_running
    press 94
    check "the next valid key acts" wait_until "$kEffectSeconds" state_is playing
    # The panel's end closes: the socat pair goes away.
    pkill -x socat
    sleep 1
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks)
    sleep 5
    after=$(cpu_ticks)
    percent=$(((after - before) * 100 / (5 * hz)))
    echo "# CPU after the panel closed: ${percent}%"
    check "the program stays under ${kCpuGoalPercent}% CPU" test "$percent" -lt "$kCpuGoalPercent"
    end_case
}

case_idle() {
    local last_line
    start_with_queue mp 100
    press 6
    last_line=$(date +%s)
    check "the key changed the volume" wait_until "$kEffectSeconds" grep -q 'setVol(104)' "$kPanelOutput"
    : >"$kPanelOutput"
    check "a quiet minute sends the volume line" \
        wait_until $((kIdleSeconds + kIdleSlackSeconds)) grep -q 'setVol(104)' "$kPanelOutput"
    check "not before the minute is over" test $(($(date +%s) - last_line)) -ge $((kIdleSeconds - 1))
    check "the changed volume is written by the idle save" \
        wait_until "$kIdleSlackSeconds" grep -q '^hwvol=104' "$kProgramConfig"
    check "the volume line went once" test "$(set_vols)" = "setVol(104) "
    end_case
}

if inside_sandbox; then
    "case_$2"
fi

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || cases=(mp spdif garbage idle)
for name in "${cases[@]}"; do
    run_case -- "$name"
done
finish_cases
