#!/bin/bash
# Now-playing benchmark (not a test): in the box sandbox under Xvfb, with the
# whole program and its real MPD, prints
#  1. the program's CPU (utime+stime of all its threads, from /proc) over
#     CPU_SECONDS while a queue plays with repeat on: once with titles that
#     fit their row and once with titles long enough that the queue ticker
#     scrolls; MPD's and Xvfb's CPU beside it for context;
#  2. the time from an outside `mpc next` to the new title painted on the
#     screen, over RUNS runs (median, max). The title line of the page is
#     grabbed from the X server in a tight loop (XGetImage through ctypes)
#     until it changes; the grabber's own period is printed as the
#     resolution of that figure.
# The screen after the runs is kept in BUILD_DIR/screenshots/. Root only.
# With the word "covers" after CPU_SECONDS it prints instead the program's
# CPU while a song plays whose folder has a 3000x3000 Folder.jpg, and while
# one plays whose folder has no picture, each also with a song change every
# five seconds.
#
#   bench/nowplaying-bench.sh BUILD_DIR [RUNS] [CPU_SECONDS] [covers]
set -euo pipefail

readonly kDefaultRuns=10
readonly kDefaultCpuSeconds=60
readonly kConfig=/opt/zorvik/config.ini
readonly kMpdTimeout=30
readonly kWindowTimeout=20
readonly kSettleSeconds=5 # status polls and the cover search after a play
readonly kCpuGoal=5       # % of one core
readonly kPollMs=500
readonly kPaintSlackMs=50
readonly kLongFolder="Bench Long Titles"
readonly kLongTracks=4
readonly kTrackSeconds=25
readonly kShortAlbums=("Album 07" "Album 08" "Album 09" "Album 10")
readonly kBigCoverFolder="Bench Big Cover"
readonly kNoCoverFolder="Bench No Cover"
readonly kBigCoverSide=3000
readonly kCoverChangeSeconds=5
# The "title:" line of the now-playing page (left pane, under the album line)
# and the queue table, in screen pixels: x y width height.
readonly kTitleRegion="150 842 550 36"
readonly kQueueRegion="760 85 950 915"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/.." && pwd)

die() {
    echo "nowplaying-bench.sh: $*" >&2
    exit 1
}

now_ns() {
    date +%s%N
}

# wait_until SECONDS COMMAND...
wait_until() {
    local deadline=$(($(now_ns) + $1 * 1000000000))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$(now_ns)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

mpd_answers() {
    mpc -q status
}

main_window_shown() {
    xdotool search --onlyvisible --name '^MainWindow$'
}

# cpu_ticks PID: utime+stime of the process, in clock ticks.
cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# Long titles so that the queue's current-row ticker has to scroll.
make_long_tracks() {
    local dir="/opt/media/Music/HDD1/$kLongFolder" i
    mkdir -p "$dir"
    for ((i = 1; i <= kLongTracks; i++)); do
        sox -n --comment "ARTIST=Bench Artist $i" --add-comment "ALBUM=$kLongFolder" \
            --add-comment "TITLE=Bench $i - a long title that runs past the right edge of its queue row" \
            --add-comment "TRACKNUMBER=$i" -r 44100 -b 16 -c 2 \
            "$dir/0$i - Long.flac" synth "$kTrackSeconds" sine $((300 + 100 * i)) vol 0.2
    done
}

start_program() {
    local build=$1
    printf '[General]\nupnp=false\nlanguage=0\n' >"$kConfig"
    chmod 600 "$kConfig"
    (cd "$build" && QT_QPA_PLATFORM=xcb exec ./zorvik >/tmp/zorvik.out 2>/tmp/zorvik.err) &
    zorvik_pid=$!
    wait_until "$kMpdTimeout" mpd_answers || die "MPD did not come up"
    wait_until "$kWindowTimeout" main_window_shown || die "no main window"
    mpc -q update --wait
}

# play_queue FOLDER...: the folders' tracks as the queue, repeat on, playing.
play_queue() {
    local folder args=()
    for folder in "$@"; do
        args+=("Music/HDD1/$folder")
    done
    mpc -q clear
    mpc -q add "${args[@]}"
    mpc -q repeat on
    mpc -q random off
    mpc -q single off
    mpc -q consume off
    mpc -q play 1
    sleep "$kSettleSeconds"
    grep -q '^\[playing\]' <<<"$(mpc status)" || die "MPD does not play"
}

# cpu_phase LABEL SECONDS [CHANGE_SECONDS]: prints the CPU of the program,
# MPD and Xvfb over SECONDS as % of one core; with CHANGE_SECONDS, MPD goes
# to the next song that often meanwhile.
cpu_phase() {
    local label=$1 seconds=$2 change=${3:-} hz mpd_pid xvfb_pid z0 m0 x0 t0 z1 m1 x1 t1 end
    hz=$(getconf CLK_TCK)
    mpd_pid=$(pidof -s mpd) || die "no MPD process"
    xvfb_pid=$(pidof -s Xvfb) || die "no Xvfb process"
    t0=$(now_ns)
    z0=$(cpu_ticks "$zorvik_pid") m0=$(cpu_ticks "$mpd_pid") x0=$(cpu_ticks "$xvfb_pid")
    if [ -n "$change" ]; then
        end=$(($(now_ns) + seconds * 1000000000))
        while [ "$(now_ns)" -lt "$end" ]; do
            sleep "$change"
            mpc -q next
        done
    else
        sleep "$seconds"
    fi
    z1=$(cpu_ticks "$zorvik_pid") m1=$(cpu_ticks "$mpd_pid") x1=$(cpu_ticks "$xvfb_pid")
    t1=$(now_ns)
    kill -0 "$zorvik_pid" 2>/dev/null || die "the program ended during the run"
    awk -v l="$label" -v hz="$hz" -v ns=$((t1 - t0)) -v goal="$kCpuGoal" \
        -v z=$((z1 - z0)) -v m=$((m1 - m0)) -v x=$((x1 - x0)) 'BEGIN {
        s = ns / 1e9
        printf "CPU %s over %.1f s: program %.2f%% of one core (goal < %d%%); context: MPD %.2f%%, Xvfb %.2f%%\n",
            l, s, 100 * z / hz / s, goal, 100 * m / hz / s, 100 * x / hz / s
    }'
}

# The grabber: XGetImage of a screen region through ctypes, no Python X
# library needed.
grabber_py() {
    cat <<'EOF'
import ctypes, random, statistics, subprocess, sys, time

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("grabber: cannot open the display")
root = x11.XDefaultRootWindow(display)

def grab(region):
    x, y, w, h = region
    image = x11.XGetImage(display, root, x, y, w, h, ALL_PLANES, ZPIXMAP)
    if not image:
        sys.exit("grabber: XGetImage failed")
    data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
    x11.XDestroyImage(image)
    return data

def ms(seconds):
    return seconds * 1000.0

def grab_cost(region, count=300):
    periods = []
    for _ in range(count):
        t = time.perf_counter()
        grab(region)
        periods.append(time.perf_counter() - t)
    return statistics.median(periods), max(periods)

# One run: time from starting `mpc next` to the first grab that shows a
# changed title line, and to the last change within the watch window.
def one_run(region, timeout, watch):
    before = grab(region)
    t0 = time.perf_counter()
    mpc = subprocess.Popen(["mpc", "-q", "next"])
    first = last = None
    current = before
    while True:
        image = grab(region)
        t = time.perf_counter() - t0
        if image != current:
            current = image
            last = t
            if first is None:
                first = t
        if first is None and t > timeout:
            break
        if first is not None and t > first + watch:
            break
    mpc.wait()
    if mpc.returncode != 0:
        sys.exit("grabber: mpc next failed")
    if first is None:
        return None, None
    return ms(first), ms(last)

def latency(region, runs, goal):
    median_cost, max_cost = grab_cost(region)
    print("grabber: one grab of the %dx%d title region takes %.2f ms (median), %.2f ms (max): "
          "the resolution of the figures below" % (region[2], region[3], ms(median_cost), ms(max_cost)))
    firsts, lasts, missed = [], [], 0
    for i in range(runs):
        # A random phase against the program's status poll.
        time.sleep(1.0 + random.random())
        first, last = one_run(region, timeout=3.0, watch=1.0)
        if first is None:
            missed += 1
            print("run %d: no change of the title line within 3 s" % (i + 1))
            continue
        firsts.append(first)
        lasts.append(last)
        extra = "" if last - first < 1 else " (last change at %.0f ms)" % last
        print("run %d: new title painted after %.0f ms%s" % (i + 1, first, extra))
    if firsts:
        print("mpc next -> new title painted: median %.0f ms, max %.0f ms over %d runs "
              "(goal <= %d ms: one poll plus paint); resolution %.1f ms"
              % (statistics.median(firsts), max(firsts), len(firsts), goal, ms(median_cost)))
    if missed:
        print("mpc next -> new title painted: %d of %d runs showed no change" % (missed, runs))

def changed(region, seconds):
    before = grab(region)
    time.sleep(seconds)
    return grab(region) != before

mode = sys.argv[1]
if mode == "latency":
    region = tuple(int(v) for v in sys.argv[2].split())
    latency(region, int(sys.argv[3]), int(sys.argv[4]))
elif mode == "changes":
    region = tuple(int(v) for v in sys.argv[2].split())
    sys.exit(0 if changed(region, float(sys.argv[3])) else 1)
EOF
}

# Two folders of two short-titled tracks: one with a large Folder.jpg, one
# with no picture at all.
make_cover_folders() {
    local folder i
    for folder in "$kBigCoverFolder" "$kNoCoverFolder"; do
        mkdir -p "/opt/media/Music/HDD1/$folder"
        for ((i = 1; i <= 2; i++)); do
            sox -n --comment "ARTIST=Bench" --add-comment "ALBUM=$folder" --add-comment "TITLE=Track $i" \
                --add-comment "TRACKNUMBER=$i" -r 44100 -b 16 -c 2 \
                "/opt/media/Music/HDD1/$folder/0$i.flac" synth "$kTrackSeconds" sine $((300 + 100 * i)) vol 0.2
        done
    done
    convert -size "${kBigCoverSide}x${kBigCoverSide}" plasma: -quality 90 \
        "/opt/media/Music/HDD1/$kBigCoverFolder/Folder.jpg"
}

inside_covers() {
    local build=$1 seconds=$2 shots=$1/screenshots
    make_cover_folders
    start_program "$build"
    echo "# program pid $zorvik_pid, MPD pid $(pidof -s mpd), $(nproc) cores"
    play_queue "$kNoCoverFolder"
    cpu_phase "with no cover picture" "$seconds"
    cpu_phase "with no cover picture, next song every ${kCoverChangeSeconds} s" "$seconds" \
        "$kCoverChangeSeconds"
    play_queue "$kBigCoverFolder"
    cpu_phase "with a ${kBigCoverSide}x${kBigCoverSide} cover picture" "$seconds"
    cpu_phase "with a ${kBigCoverSide}x${kBigCoverSide} cover picture, next song every ${kCoverChangeSeconds} s" \
        "$seconds" "$kCoverChangeSeconds"
    mkdir -p "$shots"
    import -window root "$shots/nowplaying-cover-bench.png"
    echo "# screen after the runs: $shots/nowplaying-cover-bench.png"
    kill -KILL "$zorvik_pid" 2>/dev/null || true
    wait "$zorvik_pid" 2>/dev/null || true
}

ticker_scrolls() {
    python3 -c "$(grabber_py)" changes "$kQueueRegion" 1
}

inside() {
    local build=$1 runs=$2 seconds=$3 shots=$1/screenshots
    make_long_tracks
    start_program "$build"
    echo "# program pid $zorvik_pid, MPD pid $(pidof -s mpd), $(nproc) cores"

    play_queue "${kShortAlbums[@]}"
    cpu_phase "with short titles (the ticker stands still)" "$seconds"

    play_queue "$kLongFolder"
    if ticker_scrolls; then
        echo "# the queue ticker scrolls"
    else
        echo "# warning: the queue ticker does not scroll"
    fi
    cpu_phase "with long titles (the ticker scrolls)" "$seconds"

    python3 -c "$(grabber_py)" latency "$kTitleRegion" "$runs" $((kPollMs + kPaintSlackMs))
    mkdir -p "$shots"
    import -window root "$shots/nowplaying-bench.png"
    echo "# screen after the runs: $shots/nowplaying-bench.png"
    kill -KILL "$zorvik_pid" 2>/dev/null || true
    wait "$zorvik_pid" 2>/dev/null || true
}

if [ "${1:-}" = --inside ]; then
    if [ "${5:-}" = covers ]; then
        inside_covers "$2" "$4"
    else
        inside "$2" "$3" "$4"
    fi
    exit
fi
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [RUNS] [CPU_SECONDS] [covers]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
[ -x "$build/zorvik" ] || die "$build/zorvik is not built"
[ "$(id -u)" -eq 0 ] || die "must run as root (box sandbox)"
exec "$source_dir/tests/sandbox/box-sandbox.sh" --xvfb --no-panel --bind "$build" -- \
    "$here/nowplaying-bench.sh" --inside "$build" "${2:-$kDefaultRuns}" "${3:-$kDefaultCpuSeconds}" "${4:-}"
