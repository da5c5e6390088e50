#!/bin/bash
# Front-panel line: after start-up /dev/ttymxc1 is at 115200 baud, 8N1, no
# input parity check, non-canonical, no echo, no signal characters, with
# the other settings left as they were. Without the device the program
# prints "open_port: Unable to open /dev/ttymxc1 - " and the error on
# standard error, and its main window still comes up.
#
#   startup-serial.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kMessage="open_port: Unable to open /dev/ttymxc1 - "

line_settings() {
    stty -F /dev/ttymxc1 -a
}

# setting_is WORD: stty -a shows WORD as a whole word.
setting_is() {
    grep -qx -- "$1" <<<"$(line_settings | tr ';\n' '  ' | tr -s ' ' '\n')"
}

speed_is_115200() {
    grep -q "speed 115200 baud" <<<"$(line_settings)"
}

case_panel() {
    # A line in the opposite state, so that every change shows. (A pty
    # always keeps cs8 and -parenb: those two show nothing here.)
    stty -F /dev/ttymxc1 9600 cstopb inpck icanon echo echoe isig \
        icrnl opost onlcr clocal min 5 time 3
    start_zorvik
    check "the program opens the front-panel line" wait_until "$kStartTimeout" holds_panel
    check "115200 baud" wait_until "$kLineTimeout" speed_is_115200
    local word
    for word in cs8 -cstopb -parenb -inpck -icanon -echo -echoe -isig; do
        check "$word" setting_is "$word"
    done
    for word in icrnl opost onlcr clocal; do
        check "$word is left as it was" setting_is "$word"
    done
    check "min and time are left as they were" bash -c "stty -F /dev/ttymxc1 -a | grep -q 'min = 5; time = 3;'"
    check "no error about the port" bash -c "! grep -q open_port /tmp/zorvik.err"
    check "the program runs on" zorvik_running
}

case_no_panel() {
    start_zorvik
    check "the main window comes up without the device" wait_until "$kStartTimeout" main_window_shown
    check "the error goes to standard error" output_has err "$kMessage: No such file or directory"
    check "not to standard output" bash -c "! grep -q open_port /tmp/zorvik.out"
    check "the program runs on" zorvik_running
}

if inside_sandbox; then
    "case_$2"
    stop_zorvik
    finish_case
fi

run_case -- panel
run_case --no-panel --xvfb -- no_panel
finish_cases
