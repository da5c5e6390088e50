#!/bin/bash
# USB disks in the whole program, in the sandbox with a real MPD under Xvfb:
# a real ext4 partition on a loop device stands for the disk, under the box's
# name /dev/sdz1, mounted by the test where the board mounts it (/media/sdz1)
# and listed in /tmp/usb.fmt as the board lists the disks present at boot.
#
#   boot:   the disk is linked at /opt/media/usb/sdz1 (goal: within 7 s of the
#           main window's set-up; the boot pass runs 5 s after it), MPD starts
#           only then (the first start-up gate opened by the boot pass), its
#           database holds the disk's songs, the USB button shows; holding
#           the button opens the eject menu, and its entry unmounts and
#           unlinks the disk.
#   forced: MPD plays a song from the disk and two services hold it: the
#           eject asks the forced-eject question, and Yes stops the holders,
#           unmounts, unlinks, and starts Samba and the media server again.
#
# Screenshots in build/screenshots/storage-usb-*.png.
#
#   storage-usb.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/acceptance/lib.sh
. "$(dirname "$0")/lib.sh"
acceptance_init "$@"

readonly kConfig=/opt/zorvik/config.ini
readonly kShotDir=screenshots
readonly kLinkGoalMs=7000
readonly kMpdSeconds=30
readonly kScreenTimeout=8
readonly kEjectSeconds=10
readonly kTap=0.1
readonly kHold=1.4
readonly kDiskImage=/tmp/usb-disk.img
readonly kAlbum="Sine Tones 44k"
readonly kLog=/run/standins.log

# Places on the 1920 x 1080 screen.
readonly kSongListButton='1767 133' # now-playing page, top right
readonly kUsbButton='1129 980'       # player bar in the browser, right of the disk button
readonly kUsbRegion=100x100+1079+930 # the USB button

loop=""

lay_out_disk() {
    loop=$("$source_dir/tests/fixtures/loopdisk.sh" create "$kDiskImage" 64 1) || return 1
    "$source_dir/tests/fixtures/loopdisk.sh" node "$loop" 1 sdz1
    mkfs.ext4 -q -F -L USBDISK /dev/sdz1
    mkdir -p /media/sdz1
    mount /dev/sdz1 /media/sdz1
    cp -a "/opt/media/Music/HDD1/$kAlbum" "/media/sdz1/USB Album"
    echo sdz >/tmp/usb.fmt
}

remove_disk() {
    local i
    # Every holder goes first, MPD among them, or the loop device stays taken.
    [ -z "${zorvik_pid:-}" ] || stop_zorvik
    pkill -KILL -x mpd 2>/dev/null
    pkill -KILL -x smbd 2>/dev/null
    pkill -KILL -x minidlnad 2>/dev/null
    for i in 1 2 3 4 5; do
        mounted || break
        umount /media/sdz1 2>/dev/null || sleep 0.5
    done
    ! mounted || umount -l /media/sdz1
    [ -z "$loop" ] || "$source_dir/tests/fixtures/loopdisk.sh" remove "$loop"
    loop=""
}

keep_shot() {
    save_screen "$build_dir/$kShotDir/$1"
    check "screenshot $1" test -s "$build_dir/$kShotDir/$1"
}

linked() {
    [ "$(readlink /opt/media/usb/sdz1)" = /media/sdz1 ]
}

mounted() {
    grep -q ' /media/sdz1 ' /proc/mounts
}

usb_songs() {
    [ "$(mpc listall usb/sdz1 2>/dev/null | wc -l)" -ge 2 ]
}

start_program() {
    printf '[General]\nupnp=false\nlanguage=0\n' >"$kConfig"
    chmod 600 "$kConfig"
    mkdir -p "$shots" "$build_dir/$kShotDir"
    start_zorvik
    started=$(date +%s%N)
}

# Opens the browser (the player bar with the USB button travels with it).
open_browser() {
    local now_playing
    check "the main window is shown" wait_until 10 main_window_shown
    wait_screen_settled "$kScreenTimeout"
    now_playing=$(shoot)
    touch_at $kSongListButton $kTap
    screen_changes "$now_playing" "$kScreenTimeout"
}

# Holds the USB button and takes the eject menu's first entry; the screen
# before that entry is taken is in menu_shot.
menu_shot=
eject_by_menu() {
    local before
    before=$(shoot)
    touch_at $kUsbButton $kHold
    screen_changes "$before" "$kScreenTimeout"
    keep_shot "storage-usb-$1-menu.png"
    menu_shot=$(shoot)
    xdotool key Return
}

# Notes in /tmp/order when the link and the MPD process first appear.
watch_start_order() {
    local link="" mpd=""
    while [ -z "$link" ] || [ -z "$mpd" ]; do
        [ -n "$link" ] || ! linked || { link=$(date +%s%N); echo "link $link" >>/tmp/order; }
        [ -n "$mpd" ] || ! pgrep -x mpd >/dev/null || { mpd=$(date +%s%N); echo "mpd $mpd" >>/tmp/order; }
        sleep 0.05
    done
}

order_time() {
    sed -n "s/^$1 //p" /tmp/order
}

case_boot() {
    local link_ms with_button
    lay_out_disk || { check "a loop disk" false; finish_case; }
    : >/tmp/order
    start_program
    watch_start_order &
    # The boot passes count from the main window's set-up (it opens the panel
    # line just before), not from the process start, which a busy machine
    # slows.
    check "the main window is set up" wait_until "$kStartTimeout" holds_panel
    check "the disk is linked" wait_goal "$kLinkGoalMs" "linked after the set-up" linked
    check "MPD answers" wait_until "$kMpdSeconds" mpd_answers
    link_ms=$((($(order_time link) - started) / 1000000))
    echo "# linked after ${link_ms} ms, MPD started $((($(order_time mpd) - started) / 1000000)) ms after start"
    check "MPD starts only after the boot pass linked the disk" test "$(order_time mpd)" -ge "$(order_time link)"
    check "MPD's database holds the disk's songs" wait_until "$kMpdSeconds" usb_songs
    open_browser
    keep_shot storage-usb-boot.png
    with_button=$(shoot)
    eject_by_menu boot
    check "the eject unmounts the disk" wait_until "$kEjectSeconds" sh -c '! grep -q " /media/sdz1 " /proc/mounts'
    check "the eject unlinks the disk" wait_until "$kEjectSeconds" test ! -L /opt/media/usb/sdz1
    check "the USB button was shown and goes with the last disk" \
        wait_screen_differs "$kScreenTimeout" "$with_button" "$kUsbRegion"
    keep_shot storage-usb-ejected.png
    stop_zorvik
    remove_disk
    finish_case
}

# A holder named NAME (a copy of sleep) with its working folder on the disk.
start_holder() {
    cp /bin/sleep "/usr/local/sbin/$1"
    (cd /media/sdz1 && exec "/usr/local/sbin/$1" 1000) &
}

# The services' control scripts record their calls and stop the holders.
lay_out_service_scripts() {
    local script
    for script in /etc/init.d/samba /opt/minidlna/minidlna; do
        mkdir -p "$(dirname "$script")"
        cat >"$script" <<SCRIPT
#!/bin/sh
echo "\$0 \$*" >>$kLog
[ "\$1" != stop ] || pkill -x $([ "$script" = /etc/init.d/samba ] && echo smbd || echo minidlnad)
exit 0
SCRIPT
        chmod 755 "$script"
    done
}

case_forced() {
    lay_out_disk || { check "a loop disk" false; finish_case; }
    lay_out_service_scripts
    start_holder smbd
    start_holder minidlnad
    start_program
    open_browser
    check "the disk is linked" wait_goal "$kLinkGoalMs" "linked" linked
    check "MPD answers" wait_until "$kMpdSeconds" mpd_answers
    check "MPD's database holds the disk's songs" wait_until "$kMpdSeconds" usb_songs
    # Playing before the program's start-up decision would bring its
    # start-up question up over the browser.
    wait_startup_browser
    mpc -q clear
    mpc -q add "usb/sdz1/USB Album"
    mpc -q play
    check "MPD holds the disk" wait_until 5 sh -c 'fuser -m /media/sdz1/ 2>/dev/null | grep -q "$(pgrep -x mpd)"'
    : >"$kLog"
    eject_by_menu forced
    check "the forced-eject question comes" screen_changes "$menu_shot" "$kScreenTimeout"
    keep_shot storage-usb-forced-question.png
    check "the disk is still mounted" mounted
    xdotool key Return
    check "the forced eject unmounts the disk" wait_until "$kEjectSeconds" sh -c '! grep -q " /media/sdz1 " /proc/mounts'
    check "the forced eject unlinks the disk" wait_until "$kEjectSeconds" test ! -L /opt/media/usb/sdz1
    check "Samba was stopped and started again" \
        wait_until 5 sh -c "grep -x '/etc/init.d/samba stop' $kLog && grep -x '/etc/init.d/samba start' $kLog"
    check "the media server was stopped and started again" \
        wait_until 5 sh -c "grep -x '/opt/minidlna/minidlna stop' $kLog && grep -x '/opt/minidlna/minidlna start' $kLog"
    check "MPD comes back" wait_until "$kMpdSeconds" mpd_answers
    cat "$kLog"
    stop_zorvik
    remove_disk
    finish_case
}

if inside_sandbox; then
    trap remove_disk EXIT
    "case_$2"
fi

run_case --xvfb --dev 'loop*' -- boot
run_case --xvfb --dev 'loop*' -- forced
finish_cases
