#include "engine/upnp/plt_upnp.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <ifaddrs.h>
#include <linux/if_addr.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <upnp.h>

namespace {
const char kVirtualDirectory[] = "/upnp";
const char kContentType[] = "text/xml; charset=\"utf-8\"";
// Largest request body the HTTP server takes (control requests carry the
// DIDL-Lite metadata of a track).
const size_t kMaxRequestBytes = 64 * 1024;

// The library is process-wide: only one engine may run it.
std::atomic<PLT_UPnP*> g_runningEngine{nullptr};

// libupnp 1.8 keeps the IPv6 addresses of the interface it ran on last and
// binds them again at the next start even when it is named another
// interface (the bind fails: UPNP_E_SOCKET_BIND). Its buffers, as it hands
// them out while running, are emptied before each start so that it reads
// the named interface's anew.
char* g_libraryIpv6 = nullptr;
char* g_libraryUlaGuaIpv6 = nullptr;

void rememberLibraryAddresses()
{
    g_libraryIpv6 = const_cast<char*>(UpnpGetServerIp6Address());
    g_libraryUlaGuaIpv6 = const_cast<char*>(UpnpGetServerUlaGuaIp6Address());
}

void forgetPreviousInterface()
{
    for (char* address : {g_libraryIpv6, g_libraryUlaGuaIpv6}) {
        if (address)
            address[0] = '\0';
    }
}

struct OpenDocument
{
    std::string content;
    size_t position = 0;
};

const PLT_UPnP* engineOf(const void* cookie)
{
    return static_cast<const PLT_UPnP*>(cookie);
}

int documentInfo(const char* path, UpnpFileInfo* info, const void* cookie)
{
    std::string content;
    if (!path || !engineOf(cookie)->GetDocument(path, content))
        return -1;
    UpnpFileInfo_set_FileLength(info, off_t(content.size()));
    UpnpFileInfo_set_LastModified(info, std::time(nullptr));
    UpnpFileInfo_set_IsDirectory(info, 0);
    UpnpFileInfo_set_IsReadable(info, 1);
    UpnpFileInfo_set_ContentType(info, const_cast<char*>(kContentType));
    return 0;
}

UpnpWebFileHandle documentOpen(const char* path, enum UpnpOpenFileMode mode, const void* cookie)
{
    std::string content;
    if (mode != UPNP_READ || !path || !engineOf(cookie)->GetDocument(path, content))
        return nullptr;
    auto* document = new OpenDocument;
    document->content.swap(content);
    return document;
}

int documentRead(UpnpWebFileHandle handle, char* buffer, size_t length, const void*)
{
    auto* document = static_cast<OpenDocument*>(handle);
    const size_t left = document->content.size() - document->position;
    const size_t count = length < left ? length : left;
    std::memcpy(buffer, document->content.data() + document->position, count);
    document->position += count;
    return int(count);
}

int documentWrite(UpnpWebFileHandle, char*, size_t, const void*)
{
    return -1;
}

int documentSeek(UpnpWebFileHandle handle, off_t offset, int origin, const void*)
{
    auto* document = static_cast<OpenDocument*>(handle);
    const long long size = static_cast<long long>(document->content.size());
    long long base = 0;
    if (origin == SEEK_CUR)
        base = static_cast<long long>(document->position);
    else if (origin == SEEK_END)
        base = size;
    const long long target = base + offset;
    if (target < 0 || target > size)
        return -1;
    document->position = size_t(target);
    return 0;
}

int documentClose(UpnpWebFileHandle handle, const void*)
{
    delete static_cast<OpenDocument*>(handle);
    return 0;
}

// Names of wired interfaces start so; they are taken before the others.
const char kWiredPrefix[] = "eth";

bool isUsable(const ifaddrs* entry)
{
    const unsigned int flags = entry->ifa_flags;
    return entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET && (flags & IFF_UP) &&
           (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
}

// The interface the library is started on: one that is up with its link
// running (a cable in, a Wi-Fi link), not the loopback, with an IPv4
// address; a wired one first. Empty when there is none. The library left
// to itself would take the first interface that is up, even one whose
// cable is pulled.
std::string libraryInterface()
{
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0)
        return std::string();
    std::string name;
    for (const ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
        if (!isUsable(entry))
            continue;
        const bool wired = std::strncmp(entry->ifa_name, kWiredPrefix, sizeof kWiredPrefix - 1) == 0;
        if (name.empty() || wired)
            name = entry->ifa_name;
        if (wired)
            break;
    }
    freeifaddrs(addresses);
    return name;
}

// True when `address` is an IPv4 address of the interface the library
// would take now.
bool onLibraryInterface(const std::string& address)
{
    const std::string name = libraryInterface();
    if (name.empty())
        return false;
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0)
        return true;
    bool found = false;
    for (const ifaddrs* entry = addresses; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || name != entry->ifa_name)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        found = inet_ntop(AF_INET, &inet->sin_addr, text, sizeof text) && address == text;
    }
    freeifaddrs(addresses);
    return found;
}

// True while an IPv6 address of `interfaceName` is still being checked for
// duplicates: the library cannot bind its sockets yet. An address found to be
// a duplicate stays so for good and does not hold the start back.
bool hasTentativeAddress(const std::string& interfaceName)
{
    std::ifstream table("/proc/net/if_inet6");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string address, index, prefix, scope, flags, name;
        fields >> address >> index >> prefix >> scope >> flags >> name;
        const unsigned long state = std::strtoul(flags.c_str(), nullptr, 16);
        if (name == interfaceName && (state & IFA_F_TENTATIVE) && !(state & IFA_F_DADFAILED))
            return true;
    }
    return false;
}

void installDocumentCallbacks()
{
    UpnpVirtualDir_set_GetInfoCallback(documentInfo);
    UpnpVirtualDir_set_OpenCallback(documentOpen);
    UpnpVirtualDir_set_ReadCallback(documentRead);
    UpnpVirtualDir_set_WriteCallback(documentWrite);
    UpnpVirtualDir_set_SeekCallback(documentSeek);
    UpnpVirtualDir_set_CloseCallback(documentClose);
}
} // namespace

// The port and the multicast switch are taken as the SDK takes them; the
// library always uses SSDP port 1900 with multicast.
PLT_UPnP::PLT_UPnP(unsigned int /*port*/, bool /*multicast*/) {}

PLT_UPnP::~PLT_UPnP()
{
    Stop();
}

NPT_Result PLT_UPnP::AddDevice(NPT_Reference<PLT_DeviceHost>& device)
{
    if (device.IsNull())
        return NPT_ERROR_INVALID_PARAMETERS;
    std::lock_guard<std::mutex> state(m_stateMutex);
    {
        std::lock_guard<std::mutex> lock(m_devicesMutex);
        m_devices.push_back(device);
    }
    return m_started ? announce(*device) : NPT_SUCCESS;
}

bool PLT_UPnP::IsRunning() const
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    return m_started;
}

bool PLT_UPnP::ServesCurrentAddress() const
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    if (!m_started)
        return true;
    const char* served = UpnpGetServerIpAddress();
    return served && *served && onLibraryInterface(served);
}

bool PLT_UPnP::GetDocument(const std::string& path, std::string& content) const
{
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    for (const auto& device : m_devices) {
        if (device->GetDocument(path, content))
            return true;
    }
    return false;
}

NPT_Result PLT_UPnP::announce(PLT_DeviceHost& device)
{
    const char* address = UpnpGetServerIpAddress();
    if (!address || !*address)
        return NPT_FAILURE;
    return device.Announce(address, UpnpGetServerPort());
}

// A start of the library that fails half-way cannot be undone (its threads
// stay behind, and the next start initialises the structures they still
// use): the library is only started on an interface it can take, and named
// it.
NPT_Result PLT_UPnP::startLibrary()
{
    const std::string interfaceName = libraryInterface();
    if (interfaceName.empty() || hasTentativeAddress(interfaceName))
        return NPT_FAILURE;
    PLT_UPnP* none = nullptr;
    if (!g_runningEngine.compare_exchange_strong(none, this))
        return NPT_ERROR_INVALID_STATE;
    unsigned int port = 0;
    {
        std::lock_guard<std::mutex> lock(m_devicesMutex);
        if (!m_devices.empty())
            port = m_devices.front()->GetPort();
    }
    forgetPreviousInterface();
    if (UpnpInit2(interfaceName.c_str(), static_cast<unsigned short>(port)) != UPNP_E_SUCCESS) {
        UpnpFinish();
        g_runningEngine = nullptr;
        return NPT_FAILURE;
    }
    rememberLibraryAddresses();
    UpnpSetMaxContentLength(kMaxRequestBytes);
    installDocumentCallbacks();
    UpnpAddVirtualDir(kVirtualDirectory, this, nullptr);
    return NPT_SUCCESS;
}

NPT_Result PLT_UPnP::Start()
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    if (m_started)
        return NPT_SUCCESS;
    const NPT_Result result = startLibrary();
    if (NPT_FAILED(result))
        return result;
    // A device that cannot be registered or advertised (no usable network
    // yet) is not on the network: the start failed, and a later Start tries
    // again from the beginning.
    for (auto& device : devicesCopy()) {
        if (NPT_FAILED(announce(*device))) {
            stopLibrary();
            return NPT_FAILURE;
        }
    }
    m_started = true;
    return NPT_SUCCESS;
}

NPT_Result PLT_UPnP::Stop()
{
    std::lock_guard<std::mutex> state(m_stateMutex);
    if (!m_started)
        return NPT_SUCCESS;
    stopLibrary();
    m_started = false;
    return NPT_SUCCESS;
}

std::vector<NPT_Reference<PLT_DeviceHost>> PLT_UPnP::devicesCopy() const
{
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    return m_devices;
}

void PLT_UPnP::stopLibrary()
{
    for (auto& device : devicesCopy())
        device->Withdraw();
    UpnpRemoveAllVirtualDirs();
    UpnpFinish();
    g_runningEngine = nullptr;
}
