#include "network/netinterface.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One route line is rendered into, and fields are taken from, a buffer of
// this size.
constexpr std::size_t kLineBufferSize = 512;
// Columns of the kernel's route listing (after the heading line).
constexpr int kRouteColumnDestination = 1;
constexpr int kRouteColumnGateway = 2;
constexpr int kRouteColumnFlags = 3;
constexpr int kRouteColumnMask = 7;
constexpr int kRouteColumnsUsed = 8;
constexpr const char kNameserverKeyword[] = "nameserver";

// Closes a descriptor or a stream when it goes out of scope.
class FdCloser
{
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
};

class LineReader
{
public:
    explicit LineReader(const char* path) : m_file(std::fopen(path, "re")) {}
    ~LineReader()
    {
        std::free(m_line);
        if (m_file)
            std::fclose(m_file);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // The next whole line without its line feed, however long; null at the
    // end of the file.
    char* next()
    {
        const ssize_t length = getline(&m_line, &m_capacity, m_file);
        if (length < 0)
            return nullptr;
        if (length > 0 && m_line[length - 1] == '\n')
            m_line[length - 1] = '\0';
        return m_line;
    }

private:
    std::FILE* m_file;
    char* m_line = nullptr;
    std::size_t m_capacity = 0;
};

// Copies text (of length length) into out of outSize bytes; false, leaving
// out untouched, when it does not fit.
bool copyBounded(char* out, std::size_t outSize, const char* text, std::size_t length)
{
    if (length >= outSize)
        return false;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

bool interfaceAddress(int sock, const char* ifname, unsigned long request, char* out)
{
    ifreq ifr = {};
    std::memcpy(ifr.ifr_name, ifname, std::strlen(ifname) + 1);
    if (ioctl(sock, request, &ifr) < 0)
        return false;
    const auto* address = reinterpret_cast<const sockaddr_in*>(&ifr.ifr_addr);
    return inet_ntop(AF_INET, &address->sin_addr, out, kAddressTextSize) != nullptr;
}

bool parseHexWord(const char* text, unsigned long* value)
{
    char* end = nullptr;
    errno = 0;
    *value = std::strtoul(text, &end, 16);
    return errno == 0 && end != text && *end == '\0' && *value <= 0xFFFFFFFFUL;
}

bool dottedFromHex(const char* text, char* out, std::size_t outSize)
{
    unsigned long value = 0;
    if (!parseHexWord(text, &value))
        return false;
    in_addr address = {};
    address.s_addr = static_cast<in_addr_t>(value); // listed as stored, in network order
    return inet_ntop(AF_INET, &address, out, outSize) != nullptr;
}

// Renders one line of the kernel's route listing as the route tool prints
// it: destination, gateway, netmask and interface, blank-separated, with a
// line feed. False for a malformed line or a route that is not up.
bool renderRouteLine(char* procLine, char* out, std::size_t outSize)
{
    const char* columns[kRouteColumnsUsed] = {};
    char* save = nullptr;
    int count = 0;
    for (char* field = strtok_r(procLine, " \t", &save); field && count < kRouteColumnsUsed;
         field = strtok_r(nullptr, " \t", &save))
        columns[count++] = field;
    if (count < kRouteColumnsUsed)
        return false;
    unsigned long flags = 0;
    if (!parseHexWord(columns[kRouteColumnFlags], &flags) || !(flags & RTF_UP))
        return false;
    char destination[kAddressTextSize];
    char gateway[kAddressTextSize];
    char netmask[kAddressTextSize];
    if (!dottedFromHex(columns[kRouteColumnDestination], destination, sizeof destination) ||
        !dottedFromHex(columns[kRouteColumnGateway], gateway, sizeof gateway) ||
        !dottedFromHex(columns[kRouteColumnMask], netmask, sizeof netmask))
        return false;
    const int written =
        std::snprintf(out, outSize, "%s %s %s %s\n", destination, gateway, netmask, columns[0]);
    return written > 0;
}

// The first route of the listing, rendered by renderRouteLine.
bool firstRouteLine(const char* table, char* out, std::size_t outSize)
{
    LineReader reader(table);
    if (!reader.isOpen() || !reader.next()) // the heading line
        return false;
    while (char* line = reader.next()) {
        if (renderRouteLine(line, out, outSize))
            return true;
    }
    return false;
}

// The server named by a resolver-file line that starts with the nameserver
// keyword and a blank, or null.
const char* nameserverOf(const char* line)
{
    const std::size_t keywordLength = sizeof kNameserverKeyword - 1;
    if (std::strncmp(line, kNameserverKeyword, keywordLength) != 0)
        return nullptr;
    const char* rest = line + keywordLength;
    if (*rest != ' ' && *rest != '\t')
        return nullptr;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    return rest;
}

} // namespace

int read_interface(char const* ifname, char* ip, char* netmask, char* gateway)
{
    std::printf("interface is %s\n", ifname);
    if (strnlen(ifname, IFNAMSIZ) >= IFNAMSIZ) {
        std::puts("device name error.");
        return -1;
    }
    const int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        std::perror("socket");
        return -1;
    }
    FdCloser closer(sock);
    if (!interfaceAddress(sock, ifname, SIOCGIFADDR, ip)) {
        std::puts("ioctl error.");
        return -1;
    }
    std::printf("current inet addr2: %s\n", ip);
    if (!interfaceAddress(sock, ifname, SIOCGIFNETMASK, netmask)) {
        std::puts("ioctl error.");
        return -1;
    }
    std::printf("Mask2: %s\n", netmask);

    char routeDestination[kAddressTextSize];
    char routeGateway[kAddressTextSize];
    char routeNetmask[kAddressTextSize];
    if (get_route(routeDestination, routeGateway, routeNetmask) != 0) {
        std::perror("get route and gate way failed!\n");
        return -1;
    }
    copyBounded(gateway, kAddressTextSize, routeGateway, strnlen(routeGateway, kAddressTextSize - 1));
    std::printf("gw2:%s\n", gateway);
    return 0;
}

int get_route(char* destination, char* gateway, char* netmask, const char* table)
{
    char line[kLineBufferSize];
    if (!firstRouteLine(table, line, sizeof line))
        return -1;
    int start = 0;
    int end = 0;
    if (get_str_case(line, destination, &end) != 0) {
        std::perror("get route addr failed!");
        return -1;
    }
    start = end;
    if (get_str_case(line + start, gateway, &end) != 0) {
        std::perror("get gateway addr failed!");
        return -1;
    }
    start += end;
    if (get_str_case(line + start, netmask, &end) != 0) {
        std::perror("get net mask failed!");
        return -1;
    }
    return 0;
}

int get_str_case(char const* line, char* out, int* end, std::size_t outSize)
{
    std::puts(">>000");
    const char* field = line;
    while (*field == ' ')
        ++field;
    const char* blank = std::strchr(field, ' ');
    if (!blank)
        return -1;
    if (!copyBounded(out, outSize, field, static_cast<std::size_t>(blank - field)))
        return -1;
    *end = static_cast<int>(blank - line);
    return 0;
}

int get_dns(char* out, const char* resolver)
{
    LineReader reader(resolver);
    if (!reader.isOpen())
        return -1;
    while (const char* line = reader.next()) {
        const char* server = nameserverOf(line);
        if (server && copyBounded(out, kDnsTextSize, server, std::strlen(server)))
            return 0;
    }
    return -1;
}
