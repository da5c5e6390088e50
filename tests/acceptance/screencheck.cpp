// screen-check: the acceptance scripts' screen comparisons. A region is
// WxH+X+Y; without one, the whole picture counts.
//
//   screen-check same A B [REGION...]      the X window dumps A and B
//                                           (xwd -root) agree pixel for
//                                           pixel in every region
//   screen-check now A [REGION...]         the screen as it is now agrees
//                                           with dump A in every region
//   screen-check wait matches MS A [REGION...]
//   screen-check wait differs MS A [REGION...]
//                                           the screen comes to agree with
//                                           (to differ from) dump A within
//                                           MS milliseconds
//   screen-check wait settled MS [REGION...]
//                                           the screen stays unchanged in
//                                           the regions for 300 ms, within
//                                           MS milliseconds
//
// Exit status 0 when the pictures agree (or the wait ends as asked), 1
// when they differ (or the time is up), 2 when a dump cannot be read, the
// display cannot be opened or the layouts differ.
//
// Scripts wait for the screen many times a second. Writing a dump with xwd
// and comparing it costs about a third of a second of a core each time,
// most of it in faulting in 8 MB of fresh memory on both sides; a wait
// here takes the screen through one shared-memory picture (MIT-SHM; a
// plain GetImage where the server has none) again and again and compares
// it in place, a few milliseconds a poll.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

enum Outcome
{
    kSame = 0,
    kDiffer = 1,
    kCannot = 2
};

using Clock = std::chrono::steady_clock;
const auto kPollStep = std::chrono::milliseconds(50);
// A screen unchanged this long has settled: painting and scrolling are over.
const auto kSettledAfter = std::chrono::milliseconds(300);

const int kHeaderFields = 25;
const int kColorEntrySize = 12;
// Fields of an xwd dump's header (XWDFileHeader), in order.
const int kHeaderSize = 0, kDepth = 3, kWidth = 4, kHeight = 5, kBitsPerPixel = 11, kBytesPerLine = 12,
          kColorCount = 19;

// Pixel rows of one picture of the screen.
struct Picture
{
    const char* data = nullptr;
    unsigned width = 0, height = 0, depth = 0, bitsPerPixel = 0, bytesPerLine = 0;

    size_t size() const { return size_t(bytesPerLine) * height; }
};

struct Region
{
    unsigned x = 0, y = 0, w = ~0u, h = ~0u;
};

// A dump file mapped in (the page cache's own pages: no copy).
class Dump
{
public:
    Dump() = default;
    Dump(const Dump&) = delete;
    Dump& operator=(const Dump&) = delete;
    ~Dump()
    {
        if (m_map != MAP_FAILED)
            munmap(m_map, m_size);
    }

    bool load(const char* path)
    {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info = {};
        if (fstat(fd, &info) == 0 && size_t(info.st_size) >= kHeaderFields * sizeof(uint32_t)) {
            m_size = size_t(info.st_size);
            m_map = mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        }
        close(fd);
        return m_map != MAP_FAILED && readHeader();
    }

    const Picture& picture() const { return m_picture; }

private:
    bool readHeader()
    {
        const char* bytes = static_cast<const char*>(m_map);
        uint32_t field[kHeaderFields] = {};
        std::memcpy(field, bytes, sizeof field);
        for (uint32_t& value : field)
            value = ntohl(value);
        const size_t pixels = size_t(field[kHeaderSize]) + size_t(field[kColorCount]) * kColorEntrySize;
        m_picture = {bytes + pixels, field[kWidth],        field[kHeight],
                     field[kDepth],  field[kBitsPerPixel], field[kBytesPerLine]};
        return pixels + m_picture.size() <= m_size;
    }

    void* m_map = MAP_FAILED;
    size_t m_size = 0;
    Picture m_picture;
};

// The root window's pixels, through shared memory where the server has it;
// each take() fills the same picture again.
class Screen
{
public:
    Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    ~Screen()
    {
        if (m_shared) {
            XShmDetach(m_display, &m_segment);
            shmdt(m_segment.shmaddr);
        }
        if (m_image)
            XDestroyImage(m_image);
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool open()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        const int screen = DefaultScreen(m_display);
        m_width = unsigned(DisplayWidth(m_display, screen));
        m_height = unsigned(DisplayHeight(m_display, screen));
        if (XShmQueryExtension(m_display))
            m_shared = attach(screen);
        return true;
    }

    bool take(Picture& picture)
    {
        const Window root = DefaultRootWindow(m_display);
        if (m_shared) {
            if (!XShmGetImage(m_display, root, m_image, 0, 0, AllPlanes))
                return false;
        } else {
            if (m_image)
                XDestroyImage(m_image);
            m_image = XGetImage(m_display, root, 0, 0, m_width, m_height, AllPlanes, ZPixmap);
            if (!m_image)
                return false;
        }
        picture = {m_image->data,
                   unsigned(m_image->width),
                   unsigned(m_image->height),
                   unsigned(m_image->depth),
                   unsigned(m_image->bits_per_pixel),
                   unsigned(m_image->bytes_per_line)};
        return true;
    }

private:
    bool attach(int screen)
    {
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen),
                                  unsigned(DefaultDepth(m_display, screen)), ZPixmap, nullptr, &m_segment,
                                  m_width, m_height);
        if (!m_image)
            return false;
        m_segment.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * m_height, IPC_CREAT | 0600);
        if (m_segment.shmid < 0)
            return dropImage();
        m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
        // Removed at once: the segment goes when both sides have let go.
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        if (m_segment.shmaddr == reinterpret_cast<char*>(-1))
            return dropImage();
        m_segment.readOnly = False;
        if (!XShmAttach(m_display, &m_segment)) {
            shmdt(m_segment.shmaddr);
            return dropImage();
        }
        XSync(m_display, False);
        return true;
    }

    bool dropImage()
    {
        m_image->data = nullptr;
        XDestroyImage(m_image);
        m_image = nullptr;
        return false;
    }

    Display* m_display = nullptr;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_segment = {};
    bool m_shared = false;
    unsigned m_width = 0, m_height = 0;
};

bool parseRegion(const char* text, Region& region)
{
    return std::sscanf(text, "%ux%u+%u+%u", &region.w, &region.h, &region.x, &region.y) == 4;
}

// The regions from the arguments from index first on; the whole picture
// when there are none.
bool parseRegions(int argc, char** argv, int first, std::vector<Region>& regions)
{
    regions.assign(first < argc ? size_t(argc - first) : 1, Region());
    for (int i = first; i < argc; ++i)
        if (!parseRegion(argv[i], regions[size_t(i - first)]))
            return false;
    return true;
}

// The pixels' bits that hold colour: a depth-24 screen keeps its pixels in
// 32 bits, whose top byte is not part of the picture.
uint32_t colourMask(const Picture& picture)
{
    return picture.depth >= 32 ? 0xffffffffu : (1u << picture.depth) - 1;
}

bool sameRow(const char* a, const char* b, unsigned pixels, const Picture& layout)
{
    if (std::memcmp(a, b, size_t(pixels) * (layout.bitsPerPixel / 8)) == 0)
        return true;
    if (layout.bitsPerPixel != 32)
        return false;
    const uint32_t mask = colourMask(layout);
    for (unsigned i = 0; i < pixels; ++i) {
        uint32_t pa, pb;
        std::memcpy(&pa, a + 4 * size_t(i), 4);
        std::memcpy(&pb, b + 4 * size_t(i), 4);
        if ((pa & mask) != (pb & mask))
            return false;
    }
    return true;
}

Outcome compareRegion(const Picture& a, const Picture& b, Region region)
{
    if (region.x >= a.width || region.y >= a.height)
        return kCannot;
    region.w = std::min(region.w, a.width - region.x);
    region.h = std::min(region.h, a.height - region.y);
    const size_t offset = size_t(region.x) * (a.bitsPerPixel / 8);
    for (unsigned row = region.y; row < region.y + region.h; ++row) {
        if (!sameRow(a.data + size_t(row) * a.bytesPerLine + offset,
                     b.data + size_t(row) * b.bytesPerLine + offset, region.w, a))
            return kDiffer;
    }
    return kSame;
}

Outcome compare(const Picture& a, const Picture& b, const std::vector<Region>& regions)
{
    if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel ||
        a.depth != b.depth || a.bitsPerPixel % 8 != 0)
        return kCannot;
    for (const Region& region : regions) {
        const Outcome outcome = compareRegion(a, b, region);
        if (outcome != kSame)
            return outcome;
    }
    return kSame;
}

// Polls the screen until it agrees with (wanted kSame) or differs from
// (kDiffer) the dump, for at most limitMs; it is looked at at least once.
int waitFor(Outcome wanted, int limitMs, const Dump& dump, const std::vector<Region>& regions)
{
    Screen screen;
    if (!screen.open())
        return kCannot;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        Picture now;
        if (!screen.take(now))
            return kCannot;
        const Outcome outcome = compare(dump.picture(), now, regions);
        if (outcome == kCannot || outcome == wanted)
            return outcome == kCannot ? kCannot : kSame;
        if (Clock::now() >= deadline)
            return kDiffer;
        std::this_thread::sleep_for(kPollStep);
    }
}

// Polls the screen until the regions have not changed for kSettledAfter,
// for at most limitMs.
int waitForSettled(int limitMs, const std::vector<Region>& regions)
{
    Screen screen;
    Picture now;
    if (!screen.open() || !screen.take(now))
        return kCannot;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    // The shared picture is taken again in place: the last one is kept apart.
    std::vector<char> last(now.data, now.data + now.size());
    auto changed = Clock::now();
    for (;;) {
        std::this_thread::sleep_for(kPollStep);
        if (!screen.take(now))
            return kCannot;
        Picture before = now;
        before.data = last.data();
        const Outcome outcome = compare(before, now, regions);
        if (outcome == kCannot)
            return kCannot;
        const auto at = Clock::now();
        if (outcome == kDiffer) {
            std::memcpy(last.data(), now.data, now.size());
            changed = at;
        } else if (at - changed >= kSettledAfter) {
            return kSame;
        }
        if (at >= deadline)
            return kDiffer;
    }
}

int usage()
{
    std::fprintf(stderr, "usage: screen-check same A B [REGION...]\n"
                         "       screen-check now A [REGION...]\n"
                         "       screen-check wait matches|differs MS A [REGION...]\n"
                         "       screen-check wait settled MS [REGION...]\n");
    return kCannot;
}

int sameDumps(int argc, char** argv)
{
    std::vector<Region> regions;
    Dump a, b;
    if (!parseRegions(argc, argv, 4, regions) || !a.load(argv[2]) || !b.load(argv[3]))
        return kCannot;
    return compare(a.picture(), b.picture(), regions);
}

int screenNow(int argc, char** argv)
{
    std::vector<Region> regions;
    Dump a;
    if (!parseRegions(argc, argv, 3, regions) || !a.load(argv[2]))
        return kCannot;
    return waitFor(kSame, 0, a, regions);
}

// wait KIND MS ...
int wait(int argc, char** argv)
{
    const std::string kind = argv[2];
    char* end = nullptr;
    const long limitMs = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || limitMs < 0 || limitMs > 3600 * 1000)
        return usage();
    std::vector<Region> regions;
    if (kind == "settled")
        return parseRegions(argc, argv, 4, regions) ? waitForSettled(int(limitMs), regions) : usage();
    if ((kind != "matches" && kind != "differs") || argc < 5)
        return usage();
    Dump dump;
    if (!parseRegions(argc, argv, 5, regions) || !dump.load(argv[4]))
        return kCannot;
    return waitFor(kind == "matches" ? kSame : kDiffer, int(limitMs), dump, regions);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "same" && argc >= 4)
        return sameDumps(argc, argv);
    if (mode == "now" && argc >= 3)
        return screenNow(argc, argv);
    if (mode == "wait" && argc >= 4)
        return wait(argc, argv);
    return usage();
}
