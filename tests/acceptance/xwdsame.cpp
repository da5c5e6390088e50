// xwd-same A B [WxH+X+Y]: exit 0 when the two X window dumps (xwd -root)
// agree pixel for pixel in the region (the whole picture without one), 1
// when they differ, 2 when a file cannot be read or the two are not dumps
// of the same screen layout.
//
// It compares the raw rows without decoding the pictures: on a 1920x1080
// screen a few milliseconds, where ImageMagick's compare takes a third of
// a second of a core, which a script polling for a change pays each poll.

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int kHeaderFields = 25;
const int kColorEntrySize = 12;

struct Dump
{
    std::vector<char> bytes;
    uint32_t field[kHeaderFields] = {};
    size_t pixels = 0; // offset of the first row
};

bool load(const char* path, Dump& dump)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    dump.bytes.resize(size_t(in.tellg()));
    in.seekg(0);
    if (!in.read(dump.bytes.data(), std::streamsize(dump.bytes.size())))
        return false;
    if (dump.bytes.size() < sizeof dump.field)
        return false;
    std::memcpy(dump.field, dump.bytes.data(), sizeof dump.field);
    for (uint32_t& value : dump.field)
        value = ntohl(value);
    dump.pixels = size_t(dump.field[0]) + size_t(dump.field[19]) * kColorEntrySize;
    const size_t end = dump.pixels + size_t(dump.field[12]) * dump.field[5];
    return end <= dump.bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: xwd-same A B [WxH+X+Y]\n");
        return 2;
    }
    Dump a, b;
    if (!load(argv[1], a) || !load(argv[2], b))
        return 2;
    // Width, height, bits per pixel and bytes per line must agree.
    for (int i : {4, 5, 11, 12})
        if (a.field[i] != b.field[i])
            return 2;
    const uint32_t width = a.field[4], height = a.field[5];
    const uint32_t pixelBytes = a.field[11] / 8, line = a.field[12];
    unsigned w = width, h = height, x = 0, y = 0;
    if (argc == 4 && std::sscanf(argv[3], "%ux%u+%u+%u", &w, &h, &x, &y) != 4)
        return 2;
    if (x >= width || y >= height)
        return 2;
    w = std::min(w, width - x);
    h = std::min(h, height - y);
    for (unsigned row = y; row < y + h; ++row) {
        const size_t start = size_t(row) * line + size_t(x) * pixelBytes;
        if (std::memcmp(a.bytes.data() + a.pixels + start, b.bytes.data() + b.pixels + start,
                        size_t(w) * pixelBytes) != 0)
            return 1;
    }
    return 0;
}
