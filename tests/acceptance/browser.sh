#!/bin/bash
# The library browser in the whole program, in the sandbox with a real MPD,
# under Xvfb, driven by touches (xdotool): Music/HDD1 shows twelve entries on
# its first page and a drag pages on; a tap on a folder makes the queue that
# folder's songs and the now-playing page comes back about 5 s later; a 0.5 s
# hold opens a folder and leaves the queue alone; a longer hold does nothing;
# the up-folder button walks back to Music/HDD1 and then Music, and stops
# there. Screenshots in build/screenshots/browser-*.png.
#
#   browser.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kConfig=/opt/zorvik/config.ini
readonly kMpdSeconds=30
readonly kShotDir=screenshots
readonly kScreenTimeout=8
# How long a folder tap waits before the now-playing page comes back (the
# goal, 5 s; the check waits kGoalSlack times as long, since on 2 cores a
# screenshot of the returned page can take over 2 s to come), and how soon
# it may come at the earliest.
readonly kReturnGoalMs=5000
readonly kReturnMinSeconds=4
# After the holds: long enough for a return that should not come.
readonly kReturnMaxSeconds=8
readonly kShortHold=0.5
readonly kLongHold=1.5
readonly kTap=0.1

# Places on the 1920 x 1080 screen.
readonly kSongListButton='1767 133' # now-playing page, top right
readonly kDiskButton='1050 979'     # player bar in the browser, at Music
readonly kUpButton='669 979'        # player bar in the browser
readonly kCell1='320 191'           # grid: first row, first column
readonly kCell2='696 191'           # first row, second column
readonly kCell12='1447 771'         # third row, fourth column
readonly kCell13AtEnd='320 409'     # the 13th entry once scrolled to the end
readonly kEmptyTop='1700 200'       # grid area right of the fourth column
readonly kEmptyBottom='1700 900'
# Screen regions compared between screenshots.
readonly kRewindRegion=170x90+150+620   # now-playing rewind/forward buttons
readonly kGridRegion=1300x860+500+40    # the grid but its first cell
readonly kRow1Region=1040x250+560+80    # first grid row, columns 2 to 4
readonly kRow2Region=1300x230+200+390   # second grid row
readonly kChineseAlbum=Music/HDD1/中文专辑


queue() {
    mpc playlist -f %file%
}

# drag X1 Y1 X2 Y2: a slow drag in steps, released after a rest.
drag() {
    local step
    xdotool mousemove "$1" "$2" mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10 11 12; do
        sleep 0.05
        xdotool mousemove $(($1 + ($3 - $1) * step / 12)) $(($2 + ($4 - $2) * step / 12))
    done
    sleep 0.3
    xdotool mouseup 1
}

# Drags the grid back to its top and compares the second row with Music/HDD1's
# first page; a listing that arrives late may scroll the grid once more. A
# slow drag moves the grid as far as the finger, 700 px, and the second page
# of Music/HDD1 lies further down than that (the browser reopened at the
# playing folder shows it at the end of the grid): two drags reach the top
# from anywhere on the two pages, the second one running into the top edge.
back_on_hdd1_first_page() {
    drag $kEmptyTop $kEmptyBottom
    drag $kEmptyTop $kEmptyBottom
    wait_screen_settled "$kScreenTimeout"
    screen_matches "$hdd1" "$kRow2Region"
}

keep_shot() {
    save_screen "$build_dir/$kShotDir/$1"
    check "screenshot $1" test -s "$build_dir/$kShotDir/$1"
}

# The program returns to the now-playing page after a minute without a line
# from the front panel; this walk takes longer, so a panel line that means
# nothing keeps it awake.
keep_panel_awake() {
    while sleep 20; do
        printf 'keepalive\n' >/tmp/panel
    done
}

start_browsing() {
    keep_panel_awake &
    printf '[General]\nupnp=false\nlanguage=0\n' >"$kConfig"
    chmod 600 "$kConfig"
    mkdir -p "$shots" "$build_dir/$kShotDir"
    start_zorvik
    check "MPD answers" wait_until "$kMpdSeconds" mpd_answers
    mpc -q update --wait
    check "the main window is shown" wait_until 10 main_window_shown
    back_to_now_playing
    check "the now-playing page settles" wait_screen_settled "$kScreenTimeout"
    now_playing=$(shoot)
    # The player bar with the disk button travels with the browser: the
    # song-list button opens the browser first, at Music.
    touch_at $kSongListButton $kTap
    check "the browser opens" wait_screen_differs "$kScreenTimeout" "$now_playing" "$kRewindRegion"
    wait_screen_settled "$kScreenTimeout"
    touch_at $kDiskButton $kTap
    wait_screen_settled "$kScreenTimeout"
    music=$(shoot)
}

hold_opens_hdd1() {
    touch_at $kCell1 $kShortHold
    check "a 0.5 s hold on HDD1 opens it" wait_screen_differs "$kScreenTimeout" "$music" "$kGridRegion"
    wait_screen_settled "$kScreenTimeout"
    hdd1=$(shoot)
    keep_shot browser-hdd1.png
    check "the grid at Music/HDD1 is not empty" sh -c "! compare -metric AE -extract $kGridRegion '$music' '$hdd1' null: 2>/dev/null"
    check "the queue stays empty" test -z "$(queue)"
}

drag_pages_on() {
    drag $kEmptyBottom $kEmptyTop
    check "a drag pages on" wait_screen_differs "$kScreenTimeout" "$hdd1" "$kRow1Region"
    wait_screen_settled "$kScreenTimeout"
    keep_shot browser-page2.png
}

tap_plays_folder() {
    local expected tapped returned
    expected=$(printf '%s\n' "$kChineseAlbum/01 - 高山流水.flac" "$kChineseAlbum/02 - 春江花月夜.flac")
    touch_at $kCell13AtEnd $kTap
    tapped=$(date +%s%N)
    check "a tap makes the queue that folder's songs" \
        wait_until 5 sh -c "[ \"\$(mpc playlist -f %file%)\" = '$expected' ]"
    check "the now-playing page comes back" \
        wait_screen_matches $((kReturnGoalMs * kGoalSlack / 1000)) "$now_playing" "$kRewindRegion"
    returned=$((($(date +%s%N) - tapped) / 1000000))
    echo "# the now-playing page came back ${returned} ms after the tap (goal $kReturnGoalMs ms)"
    check "it comes back no sooner than ${kReturnMinSeconds} s after the tap" \
        test "$returned" -ge $((kReturnMinSeconds * 1000))
    keep_shot browser-tap-nowplaying.png
    queue_after_tap=$(queue)
}

long_hold_does_nothing() {
    touch_at $kSongListButton $kTap
    check "the browser opens at the playing folder" \
        wait_screen_differs "$kScreenTimeout" "$now_playing" "$kRewindRegion"
    wait_screen_settled "$kScreenTimeout"
    check "a drag back shows Music/HDD1's first page" \
        wait_until "$kScreenTimeout" back_on_hdd1_first_page
    touch_at $kCell2 $kLongHold
    long_hold=$(date +%s)
    sleep 0.5
    check "a 1.5 s hold does not open the folder" screen_matches "$hdd1" "$kRow2Region"
    check "a 1.5 s hold leaves the queue" test "$(queue)" = "$queue_after_tap"
}

short_hold_opens() {
    touch_at $kCell12 $kShortHold
    check "a 0.5 s hold opens the folder" wait_screen_differs "$kScreenTimeout" "$hdd1" "$kRow2Region"
    wait_screen_settled "$kScreenTimeout"
    keep_shot browser-folder.png
    check "a 0.5 s hold leaves the queue" test "$(queue)" = "$queue_after_tap"
}

up_walks_back() {
    local folder
    folder=$(shoot)
    touch_at $kUpButton $kTap
    wait_screen_differs "$kScreenTimeout" "$folder" "$kGridRegion"
    wait_screen_settled "$kScreenTimeout"
    check "up goes back to Music/HDD1" wait_until "$kScreenTimeout" back_on_hdd1_first_page
    touch_at $kUpButton $kTap
    check "up goes back to Music" wait_screen_matches "$kScreenTimeout" "$music" "$kGridRegion"
    touch_at $kUpButton $kTap
    sleep 1
    check "up stops at Music" screen_matches "$music" "$kGridRegion"
    # Long enough after the long hold for a return to the now-playing page.
    sleep $((long_hold + kReturnMaxSeconds - $(date +%s) > 0 ? long_hold + kReturnMaxSeconds - $(date +%s) : 0))
    check "the browser stays after the holds" screen_matches "$music" "$kGridRegion"
    check "the queue is still the tapped folder's" test "$(queue)" = "$queue_after_tap"
}

case_browse() {
    start_browsing
    hold_opens_hdd1
    drag_pages_on
    tap_plays_folder
    long_hold_does_nothing
    short_hold_opens
    up_walks_back
    check "the program runs on" zorvik_running
}

if inside_sandbox; then
    "case_$2"
    stop_zorvik
    finish_case
fi

run_case --xvfb -- browse
finish_cases
