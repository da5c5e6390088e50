# shellcheck shell=bash
# Helpers shared by the start-up acceptance scripts; sourced, not run.
#
# A script calls `acceptance_init "$@"` first: outside the sandbox it checks
# for root (77 = skipped otherwise) and for the program; each case then runs
# in a sandbox of its own through `run_case OPTIONS -- CASE`, which runs the
# script again inside with the case's name.

readonly kPollStep=0.05
readonly kStartTimeout=30
readonly kLineTimeout=10
# The effect of a key or a command (MPD plays, the volume changes): a bound
# against a hang only.
readonly kEffectSeconds=10
# The sanitizer build runs several times slower, most of all on a small
# machine: its pass sets ZORVIK_TIME_SCALE (a whole number) and every bound
# of these scripts is stretched by it.
readonly kTimeScale=${ZORVIK_TIME_SCALE:-1}

# Polls are many and each process started costs (on a virtual machine
# most of all): the waits below pause and ask MPD without one. A pause is
# a read with a time limit from a pipe that never gets a line.
pause_pipe=/tmp/.pause.$$.$RANDOM
mkfifo -m 600 "$pause_pipe" && exec {pause_fd}<>"$pause_pipe"
rm -f "$pause_pipe"

# pause SECONDS: sleeps without a process.
pause() {
    read -r -t "$1" -u "$pause_fd" _ || true
}

acceptance_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$acceptance_dir/../.." && pwd)
sandbox=$source_dir/tests/sandbox/box-sandbox.sh
failures=0
passes=0

# acceptance_init BUILD_DIR [CASE]
acceptance_init() {
    if [ $# -lt 1 ]; then
        echo "usage: $0 BUILD_DIR" >&2
        exit 2
    fi
    build_dir=$(cd "$1" && pwd)
    case_name=${2:-}
    script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
    if [ "$(id -u)" -ne 0 ]; then
        echo "$(basename "$0"): needs root; skipped"
        exit 77
    fi
    if [ ! -x "$build_dir/zorvik" ]; then
        echo "$(basename "$0"): $build_dir/zorvik is not built" >&2
        exit 1
    fi
}

inside_sandbox() {
    [ -e /run/box-sandbox ]
}

# run_case [SANDBOX OPTIONS] -- CASE [ARGS]: runs this script's CASE in a new
# sandbox with the build folder bound in; counts its result.
run_case() {
    local options=()
    while [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift
    echo "# case: $*"
    if "$sandbox" --bind "$build_dir" "${options[@]}" -- "$script" "$build_dir" "$@"; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
    fi
}

# Closing line of a script run outside the sandbox; exit status 1 on failure.
finish_cases() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}

# ---- inside the sandbox ------------------------------------------------------

case_failures=0
failed_checks=()

# Each check's line ends with the seconds since the case began.
case_began=${EPOCHREALTIME/[.,]/}

case_seconds() {
    local tenths=$(((${EPOCHREALTIME/[.,]/} - case_began) / 100000))
    echo "$((tenths / 10)).$((tenths % 10)) s"
}

check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok - $what [$(case_seconds)]"
    else
        echo "not ok - $what [$(case_seconds)]"
        case_failures=$((case_failures + 1))
        failed_checks+=("$what")
        # The screen at the first failure, straight into the case's folder
        # of the build (a case that ctest stops at its time limit keeps it).
        if [ "$case_failures" -eq 1 ]; then
            start_failed_case_folder
            [ -z "${DISPLAY:-}" ] || save_screen "$(failed_case_folder)/screenshots/at-failure.png" 2>/dev/null || true
        fi
        return 1
    fi
}

readonly kSanitizerReport='ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:'

# Where a failed case leaves the program's output, the MPD log, the
# stand-ins' log, its screenshots and the screen at the first failed check
# (at-failure.png): BUILD_DIR/test-logs/SCRIPT-CASE/.
failed_case_folder() {
    echo "$build_dir/test-logs/$(basename "$script" .sh)-$case_name"
}

start_failed_case_folder() {
    rm -rf "$(failed_case_folder)"
    mkdir -p "$(failed_case_folder)/screenshots"
}

keep_failed_case() {
    local folder
    folder=$(failed_case_folder)
    [ -d "$folder/screenshots" ] || start_failed_case_folder
    cp /tmp/zorvik.out /tmp/zorvik.err /tmp/panel.out /run/mpd.log /run/standins.log "$folder/" 2>/dev/null || true
    [ ! -d "$shots" ] || find "$shots" -maxdepth 1 -name '*.png' -exec cp -t "$folder/screenshots" {} +
    echo "--- kept in $folder"
}

# Ends a case run inside the sandbox. A sanitizer report from the program
# fails the case, whatever the checks said.
finish_case() {
    if grep -qE "$kSanitizerReport" /tmp/zorvik.err 2>/dev/null; then
        check "the program's sanitizer report is empty" false
    fi
    if [ "$case_failures" -ne 0 ]; then
        echo "--- program stdout:"
        cat /tmp/zorvik.out 2>/dev/null || true
        echo "--- program stderr:"
        cat /tmp/zorvik.err 2>/dev/null || true
        keep_failed_case
        # Again below the program's output, where a shortened log still shows it.
        printf 'not ok - %s\n' "${failed_checks[@]}"
        exit 1
    fi
    exit 0
}

# scaled N: the bound N (whole seconds or milliseconds) stretched by the
# time scale.
scaled() {
    echo $(($1 * kTimeScale))
}

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds, for at most
# SECONDS stretched by the time scale. The clock is bash's own
# (microseconds), so that a poll starts no process but the command and the
# pause.
wait_until() {
    local seconds=$1
    shift
    wait_until_ms $((seconds * 1000)) "$@"
}

# wait_until_ms MILLISECONDS COMMAND...: wait_until with a bound in
# milliseconds.
wait_until_ms() {
    local deadline
    deadline=$((${EPOCHREALTIME/[.,]/} + $1 * kTimeScale * 1000))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "${EPOCHREALTIME/[.,]/}" -lt "$deadline" ] || return 1
        pause "$kPollStep"
    done
}

# Goals in time (the boot pass links a disk within 7 s, a new MPD answers
# within 2.5 s, a key plays within 1 s) are figures, not pass marks: each
# check below prints how long the behaviour took against its goal, and
# waits kGoalSlack times the goal, so that a busy CI machine (two cores,
# seven tests side by side) does not fail it, while a behaviour that never
# comes, or comes a timer's length late, does.
readonly kGoalSlack=4

# wait_goal GOAL_MS WHAT COMMAND...: waits for COMMAND at most kGoalSlack
# times GOAL_MS (stretched by the time scale) and prints "# WHAT: N ms
# (goal GOAL_MS ms)"; fails when COMMAND never succeeded.
wait_goal() {
    local goal_ms=$1 what=$2 began=${EPOCHREALTIME/[.,]/} rc=0
    shift 2
    wait_until_ms $((goal_ms * kGoalSlack)) "$@" || rc=$?
    echo "# $what: $(((${EPOCHREALTIME/[.,]/} - began) / 1000)) ms (goal $goal_ms ms)"
    return "$rc"
}

readonly kLongPressSeconds=1.5

# Starts the program as the box does: from the build folder, output in
# /tmp/zorvik.out and /tmp/zorvik.err; on the X display when the sandbox
# has one, else offscreen. Sets zorvik_pid.
start_zorvik() {
    local platform=offscreen
    [ -z "${DISPLAY:-}" ] || platform=xcb
    # The page log (zorvik.pages) tells which page a key reached; the
    # renderer's log (zorvik.renderer) when it went on and off the network.
    (cd "$build_dir" && QT_QPA_PLATFORM=$platform \
        QT_LOGGING_RULES='zorvik.pages.debug=true;zorvik.renderer.debug=true' \
        exec ./zorvik >/tmp/zorvik.out 2>/tmp/zorvik.err {pause_fd}>&-) &
    zorvik_pid=$!
}

# A case whose program has calls waiting on a folder that never answers
# names the folder's release here: a killed program ends only once those
# calls fail.
release_on_stop=

stop_zorvik() {
    [ -z "$release_on_stop" ] || $release_on_stop
    [ -n "${zorvik_pid:-}" ] || return 0
    kill -KILL "$zorvik_pid" 2>/dev/null || true
    wait "$zorvik_pid" 2>/dev/null || true
}

zorvik_running() {
    kill -0 "$zorvik_pid" 2>/dev/null && [ "$(ps -o stat= -p "$zorvik_pid")" != Z ]
}

# True once the program holds the front-panel line open: its main window
# constructor has run that far.
holds_panel() {
    local fd
    for fd in /proc/"$zorvik_pid"/fd/*; do
        [ "$fd" -ef /dev/ttymxc1 ] && return 0
    done
    return 1
}

# The main window is mapped on the X display.
main_window_shown() {
    xdotool search --onlyvisible --name '^MainWindow$' >/dev/null 2>&1
}

# panel_refresh_over FILE: FILE holds what the program sent to the front
# panel; true once the busy dots ("Wait...") that it shows from the start
# have stopped: the first library refresh is over, its overlay gone, and
# the panel shows the address line again.
panel_refresh_over() {
    grep -aq 'Wait\.' "$1" &&
        [ "$(grep -ao 'Wait\.\|ip(\|ip_null(' "$1" | tail -n 1)" != Wait. ]
}

output_has() {
    grep -qF -- "$2" "/tmp/zorvik.$1"
}

# mpd_command COMMAND: sends COMMAND to the sandbox's MPD on a connection
# of its own (bash's /dev/tcp: no process) and sets mpd_reply to the
# reply's lines; false when MPD does not answer or refuses.
mpd_reply=
mpd_command() {
    local fd line status=1
    mpd_reply=
    exec {fd}<>/dev/tcp/127.0.0.1/6600 || return 1
    if read -r -t 2 -u "$fd" line && [[ $line == "OK MPD "* ]]; then
        printf '%s\nclose\n' "$1" >&"$fd"
        while read -r -t 2 -u "$fd" line; do
            [[ $line == OK ]] && { status=0; break; }
            [[ $line == ACK* ]] && break
            mpd_reply+=$line$'\n'
        done
    fi
    exec {fd}>&-
    return $status
}

mpd_answers() {
    mpd_command ping 2>/dev/null
}

# state_is STATE: MPD's state is STATE, in mpc's words (playing, paused,
# stopped).
state_is() {
    local state
    case $1 in
    playing) state=play ;;
    paused) state=pause ;;
    stopped) state=stop ;;
    *) return 2 ;;
    esac
    mpd_command status 2>/dev/null && [[ $'\n'$mpd_reply == *$'\nstate: '"$state"$'\n'* ]]
}

# volume_is N: MPD's volume is N.
volume_is() {
    mpd_command status 2>/dev/null && [[ $'\n'$mpd_reply == *$'\nvolume: '"$1"$'\n'* ]]
}

# ---- pages: the program's page log ---------------------------------------------

# The program notes its start-up decision on MPD's first status ("browse":
# MPD was not playing, the browser opens at the disks; "ask": MPD played,
# the start-up question is up) and, with zorvik.pages.debug on, every page
# shown or hidden, by its class name (CPlayUI, CCategoryView, CPlaylist,
# CMenu, NetWork, CSmbCliManager, CLanguage, CUpdate, CAbout, CShutdown)
# and the question as StartQuestion, and every folder the browser lists.
readonly kPageLog=/tmp/zorvik.err

# startup_decision: prints the decision; false while none is made.
startup_decision() {
    local log
    log=$(grep -ao 'start-up decision: [a-z]*' "$kPageLog" 2>/dev/null)
    [ -n "$log" ] && echo "${log##* }"
}

startup_decided() {
    startup_decision >/dev/null
}

# page_shown NAME: the last note about page NAME says it is shown.
page_shown() {
    local last
    last=$(grep -a "^zorvik.pages: page [a-z]*: $1\$" "$kPageLog" 2>/dev/null | tail -n 1)
    [ "$last" = "zorvik.pages: page shown: $1" ]
}

# folder_listed FOLDER: the browser's last listing is FOLDER (MPD's path).
folder_listed() {
    local last
    last=$(grep -a "^zorvik.pages: folder listed: " "$kPageLog" 2>/dev/null | tail -n 1)
    [ "$last" = "zorvik.pages: folder listed: $1" ]
}

page_hidden() {
    ! page_shown "$1"
}

# shows_page NAME: NAME is the one page of the main window shown, and no
# start-up question is up.
readonly kMainPages=(CPlayUI CCategoryView CPlaylist CMenu)
shows_page() {
    local page
    page_shown "$1" && page_hidden StartQuestion || return 1
    for page in "${kMainPages[@]}"; do
        [ "$page" = "$1" ] || page_hidden "$page" || return 1
    done
}

# require WHAT COMMAND...: a check that the rest of the case stands on; when
# it fails, the case ends there (the sandbox's end stops what runs in it).
require() {
    check "$@" && return 0
    stop_zorvik
    finish_case
}

# The start-up decision is made once MPD's first status has come: a case
# waits for it before it changes MPD's state, since MPD playing at that
# status brings up the start-up question. The browser opens half a second
# after a "browse" decision.
wait_startup_decision() {
    require "the start-up decision is made" wait_until "$kStartTimeout" startup_decided
}

wait_startup_browser() {
    wait_startup_decision
    # The question, where it came, is kept for the eye: screenshots/startup-question.png.
    if [ "$(startup_decision)" != browse ] && [ -n "${DISPLAY:-}" ]; then
        sleep 1
        save_screen "$build_dir/screenshots/startup-question.png" 2>/dev/null
    fi
    require "no start-up question: MPD did not play before the decision ($(startup_decision))" \
        test "$(startup_decision)" = browse
    require "the start-up decision opens the browser" wait_until "$kStartTimeout" shows_page CCategoryView
}

# After the start-up decision has opened the browser, holds the remote's
# play/pause key on the panel (/tmp/panel), which brings the now-playing
# page back from it.
back_to_now_playing() {
    wait_startup_browser
    printf 'ir_down(94)\n' >/tmp/panel
    sleep "$kLongPressSeconds"
    printf 'ir_up(94)\n' >/tmp/panel
    require "the play/pause hold shows the now-playing page" wait_until "$kLineTimeout" shows_page CPlayUI
}

# ---- a program run worked by the remote -------------------------------------

readonly kProgramConfig=/opt/zorvik/config.ini
# What the program sends the front panel, read from the panel's pty.
readonly kPanelOutput=/tmp/panel.out
readonly kMpdStartSeconds=30
readonly kProgramReadySeconds=40
panel_reader=

# start_on_remote SETTINGS [FOLDER [VOLUME]]: the program started with the
# [General] lines SETTINGS in its configuration (private), what it sends
# the panel read into kPanelOutput; once MPD answers, a queue of FOLDER's
# songs (MPD stopped, so that the start-up decision opens the browser) and
# MPD's own volume VOLUME; once the program reads the panel and its first
# library refresh is over (its busy overlay takes the keys), the
# now-playing page brought back.
start_on_remote() {
    printf '[General]\n%s\n' "$1" >"$kProgramConfig"
    chmod 600 "$kProgramConfig"
    mkdir -p "$shots"
    [ -z "$panel_reader" ] || kill "$panel_reader" 2>/dev/null
    : >"$kPanelOutput"
    cat /tmp/panel >>"$kPanelOutput" 2>/dev/null &
    panel_reader=$!
    start_zorvik
    check "MPD answers" wait_until "$kMpdStartSeconds" mpd_answers
    if [ -n "${2:-}" ]; then
        mpc -q update --wait
        mpc -q clear
        mpc -q add "$2"
    fi
    [ -z "${3:-}" ] || mpc -q volume "$3"
    check "the program reads the panel" wait_until "$kProgramReadySeconds" holds_panel
    check "the first library refresh ends" \
        wait_until "$kProgramReadySeconds" panel_refresh_over "$kPanelOutput"
    if [ -n "${DISPLAY:-}" ]; then
        check "the main window is shown" wait_until "$kProgramReadySeconds" main_window_shown
    fi
    back_to_now_playing
}

# panel_null_after OFFSET: the panel got ip_null() (no link) at or after
# byte OFFSET (1 the first) of kPanelOutput.
panel_null_after() {
    grep -aqF "ip_null()" <<<"$(tail -c +"$1" "$kPanelOutput")"
}

# Ends a case started by start_on_remote.
end_on_remote() {
    stop_zorvik
    [ -z "$panel_reader" ] || kill "$panel_reader" 2>/dev/null
    finish_case
}

# ---- the screen under Xvfb ---------------------------------------------------

shots=/tmp/shots

# The whole screen, as the comparisons name it.
readonly kWholeScreen=1920x1080+0+0

# shoot: a new screenshot, a raw X window dump (xwd: a fifth of the time of
# a PNG, and two dumps of the same screen are the same bytes); prints its
# path. Runs in command substitutions, so the file name cannot come from a
# counter.
shoot() {
    local file
    file=$(mktemp "$shots/XXXXXX.xwd")
    xwd -root -silent >"$file"
    echo "$file"
}

# save_screen FILE.png: the screen as it is now, as a PNG.
save_screen() {
    local now status
    now=$(shoot)
    convert "xwd:$now" "$1"
    status=$?
    drop_shot "$now"
    return $status
}

# The screen comparisons of tests/acceptance/screencheck.cpp: 0 same,
# 1 different, 2 cannot compare.
screen_check() {
    "$build_dir/tests/screen-check" "$@"
}

# same_region A B GEOMETRY: the two pictures agree there pixel for pixel.
# Two dumps are compared row by row (a few milliseconds), other pictures
# with ImageMagick.
same_region() {
    if [ "${1##*.}" = xwd ] && [ "${2##*.}" = xwd ]; then
        screen_check same "$1" "$2" "$3"
        return
    fi
    [ "$(compare -metric AE -extract "$3" "$1" "$2" null: 2>&1)" = 0 ]
}

# Each dump is 8 MB in the sandbox's memory (/tmp is a tmpfs): a caller
# removes a shot it no longer wants.
drop_shot() {
    rm -f "$@"
}

# screen_matches A [REGION...]: the screen now agrees with dump A there
# (the whole screen without a region); screen_differs: it does not.
screen_matches() {
    screen_check now "$@"
}

screen_differs() {
    screen_check now "$@"
    [ $? -eq 1 ]
}

# The screen has not changed for 0.3 s: painting and scrolling are over.
screen_settled() {
    screen_check wait settled 300
}

# wait_screen_matches SECONDS A [REGION...], wait_screen_differs SECONDS A
# [REGION...], wait_screen_settled SECONDS [REGION...]: wait, for at most
# SECONDS stretched by the time scale, until the screen agrees with dump A,
# differs from it, or has not changed for 0.3 s. The waits poll in one
# process (screen-check), a few milliseconds of a core a poll.
wait_screen_matches() {
    screen_check wait matches "$(($1 * kTimeScale * 1000))" "${@:2}"
}

wait_screen_differs() {
    screen_check wait differs "$(($1 * kTimeScale * 1000))" "${@:2}"
}

wait_screen_settled() {
    screen_check wait settled "$(($1 * kTimeScale * 1000))" "${@:2}"
}

# screen_changes BEFORE SECONDS: once the screen differs from BEFORE (a
# screenshot taken before the action), waits for it to settle; each for
# at most SECONDS. A settled screen alone may still be the one before.
screen_changes() {
    wait_screen_differs "$2" "$1" && wait_screen_settled "$2"
}

# touch X Y SECONDS: presses at X Y for SECONDS. The program's idle minute
# counts from the last front-panel line, not from touches: a minute after
# it, the now-playing page comes back over the browser or the settings list.
# So each touch first sends the panel (/tmp/panel) an empty line, which only
# restarts that minute, and a case that touches its way through pages for
# longer than a minute (on a slow run) stays where it went.
touch_at() {
    if [ -e /tmp/panel ]; then printf '\n' >/tmp/panel; fi
    xdotool mousemove "$1" "$2" mousedown 1
    sleep "$3"
    xdotool mouseup 1
}

# ---- the remote, key lines on the front panel's pty (/tmp/panel) ------------

# The bound for a key's effect on the screen (a page or a window shown).
readonly kRemoteScreenSeconds=20
# Remote key numbers.
readonly kUp=10 kDown=12 kLeft=9 kRight=6 kOk=92 kMenu=77 kPlayPause=94
# The settings list's entries, and the page each shows (the page log's names).
readonly kEntryNetwork=0 kEntryShare=1 kEntryLanguage=2 kEntryUpdate=3 kEntryShutdown=5 kEntryExit=6
readonly kListEntries=7
readonly kEntryPages=(NetWork CSmbCliManager CLanguage CUpdate CAbout CShutdown)

key() {
    printf '%s\n' "$1" >/tmp/panel
}

# press KEY [COUNT]: COUNT short presses of remote key KEY.
press() {
    local i
    for ((i = 0; i < ${2:-1}; i++)); do
        key "ir_down($1)"
        key "ir_up($1)"
    done
}

# The titles of the program's windows on the screen; a box without a title
# of its own shows the program's name.
window_titles() {
    local window
    for window in $(xdotool search --onlyvisible --classname . 2>/dev/null); do
        xdotool getwindowname "$window" 2>/dev/null
    done
}

# The titles are read whole before they are searched: a search that stops
# at the first match under pipefail would fail the pipeline (its writer
# killed by SIGPIPE) exactly when the window is there.
window_shown() {
    grep -qxF -- "$1" <<<"$(window_titles)"
}

window_count() {
    grep -cxF -- "$1" <<<"$(window_titles)"
}

window_count_is() {
    [ "$(window_count "$1")" -eq "$2" ]
}

window_gone() {
    ! window_shown "$1"
}

# settled_press KEY: a key that changes what the main window shows; returns
# once the screen has changed and settled.
settled_press() {
    local before
    before=$(shoot)
    press "$1"
    screen_changes "$before" "$kRemoteScreenSeconds"
    local status=$?
    drop_shot "$before"
    return $status
}

# page_press KEY PAGE: a key that shows PAGE (the page log's name) as the
# main window's one page; returns once it is shown and painted.
page_press() {
    press "$1"
    wait_until "$kRemoteScreenSeconds" shows_page "$2" || return 1
    wait_screen_settled "$kRemoteScreenSeconds" || true
}

# settings_page_is PAGE: the settings menu shows PAGE and none of its other
# pages.
settings_page_is() {
    local page
    shows_page CMenu && page_shown "$1" || return 1
    for page in "${kEntryPages[@]}"; do
        [ "$page" = "$1" ] || page_hidden "$page" || return 1
    done
}

# window_press KEY NAME: a key that opens the top-level window NAME.
window_press() {
    press "$1"
    wait_until "$kRemoteScreenSeconds" window_shown "$2"
}

# closing_press KEY NAME: a key that closes the top-level window NAME; the
# dialog's modal run ends with its window.
closing_press() {
    press "$1"
    wait_until "$kRemoteScreenSeconds" window_gone "$2" || return 1
    # Painting after it is waited for, not checked: while MPD plays the
    # player bar's title may scroll and the screen never stands still.
    wait_screen_settled "$kRemoteScreenSeconds" || true
}

# Without a window manager the X input focus stays where the last closed
# pop-up left it; the main window gets it back, as a window manager would
# give it, so that an edit the remote enters shows its selected place.
focus_main_window() {
    xdotool search --onlyvisible --name '^MainWindow$' windowfocus --sync
}

# open_entry N: on the settings list, the list's entry N and its page.
open_entry() {
    local page=${kEntryPages[$1]}
    press "$kUp" "$kListEntries"
    press "$kDown" "$1"
    press "$kOk"
    check "OK on entry $1 shows $page" wait_until "$kRemoteScreenSeconds" settings_page_is "$page"
}

# ---- the on-screen keyboard's key grid -------------------------------------------

# The shared keyboard keeps its remote focus from one opening to the next.
grid_row=0
grid_column=0
readonly kGridRowKeys=(13 14 14 12 12 7)
# The characters of rows 1 to 4 from column 1 on (column 0 types none).
readonly kGridRows=('' '1234567890-=' "qwertyuiop[]\\" "asdfghjkl;'" 'zxcvbnm,./' '')
readonly kSpaceRow=5 kSpaceColumn=2

# Prints the row and column of character $1.
grid_place() {
    local row i
    if [ "$1" = ' ' ]; then
        echo "$kSpaceRow $kSpaceColumn"
        return 0
    fi
    for row in 1 2 3 4; do
        for ((i = 0; i < ${#kGridRows[row]}; i++)); do
            if [ "${kGridRows[row]:i:1}" = "$1" ]; then
                echo "$row $((i + 1))"
                return 0
            fi
        done
    done
    return 1
}

# Types TEXT on the open keyboard: down the rows (the column comes left on
# a shorter row, as the grid does), along the row, OK.
type_on_keyboard() {
    local text=$1 k row column
    for ((k = 0; k < ${#text}; k++)); do
        read -r row column <<<"$(grid_place "${text:k:1}")"
        while [ "$grid_row" -ne "$row" ]; do
            press "$kDown"
            grid_row=$(((grid_row + 1) % ${#kGridRowKeys[@]}))
            while [ "$grid_column" -ge "${kGridRowKeys[grid_row]}" ]; do
                grid_column=$((grid_column - 1))
            done
        done
        while [ "$grid_column" -lt "$column" ]; do
            press "$kRight"
            grid_column=$((grid_column + 1))
        done
        while [ "$grid_column" -gt "$column" ]; do
            press "$kLeft"
            grid_column=$((grid_column - 1))
        done
        press "$kOk"
    done
}

# The places of a dotted address as an address edit shows it: each group
# left-aligned in its three places, blanks after ("77" is "77 ").
address_places() {
    local group places=
    local IFS=.
    for group in $1; do
        places+=$(printf '%-3s' "$group")
    done
    echo "$places"
}

# Types the dotted address TO (three digits a group) into an address edit
# in its digit mode that shows FROM (default: empty): left to the first
# place, then each place stepped up to its digit (up goes blank, 0, 1 ...
# 9, blank), right to the next place, over the dots.
type_address() {
    local to=${1//./} from k now want
    from=$(address_places "${2:-...}")
    press "$kLeft" $((${#to} + 3))
    for ((k = 0; k < ${#to}; k++)); do
        now=${from:k:1}
        want=${to:k:1}
        [ "$now" != ' ' ] && [ -n "$now" ] || now=-1
        press "$kUp" $(((want - now + 11) % 11))
        [ "$k" -eq $((${#to} - 1)) ] || press "$kRight"
    done
}

# ---- shared fixtures ---------------------------------------------------------

# Every command line in the sandbox, sampled into /run/cmdlines until
# stop_sampler; a check for a secret stops it first, so that the sampler
# does not see the check's own grep.
sampler=
sample_command_lines() {
    while :; do
        cat /proc/[0-9]*/cmdline 2>/dev/null | tr '\0' ' '
        echo
        sleep 0.02
    done >/run/cmdlines &
    sampler=$!
}

stop_sampler() {
    [ -z "$sampler" ] || { kill "$sampler" 2>/dev/null; wait "$sampler" 2>/dev/null; }
    sampler=
}

# make_update_stick STICK FOLDER: a USB stick's file system of its own (a
# tmpfs in the sandbox's mount namespace; the update from a real disk on a
# loop device is tst_updatedialog's) mounted at STICK, with the update
# archive in FOLDER: an inner archive whose update.sh prints two lines and
# notes its folder in /tmp/update-ran, and the progress marker 4.line. No
# loop device, so the whole-program runs that use it share nothing with
# the disk tests.
make_update_stick() {
    local stick=$1 folder=$2 src
    mkdir -p "$stick" && mount -t tmpfs -o size=64m stick "$stick" || return 1
    src=$(mktemp -d /tmp/src.XXXXXX)
    mkdir -p "$src/Lurano_by_JKV" "$src/Lurano_by_JKV_QEL"
    printf '#!/bin/sh\necho update-line-1\necho update-line-2\npwd > /tmp/update-ran\n' >"$src/Lurano_by_JKV/update.sh"
    chmod 755 "$src/Lurano_by_JKV/update.sh"
    tar -czf "$src/Lurano_by_JKV_QEL/Lurano_by_JKV.tar.gz" -C "$src" Lurano_by_JKV
    touch "$src/Lurano_by_JKV_QEL/4.line"
    mkdir -p "$folder"
    tar -czf "$folder/Lurano_by_JKV_QEL.tar.gz" -C "$src" Lurano_by_JKV_QEL
}

# remove_update_stick STICK: unmounts it.
remove_update_stick() {
    umount "$1" 2>/dev/null
}
