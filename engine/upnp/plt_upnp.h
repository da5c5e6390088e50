#pragma once

#include "engine/upnp/npt_reference.h"
#include "engine/upnp/npt_results.h"
#include "engine/upnp/plt_devicehost.h"

#include <mutex>
#include <vector>

// The UPnP engine: runs the UPnP library (SSDP on port 1900 with multicast,
// the HTTP server for descriptions, control and eventing) and publishes the
// devices added to it. The library allows one running engine per process.
class PLT_UPnP
{
public:
    explicit PLT_UPnP(unsigned int port = 1900, bool multicast = true);
    ~PLT_UPnP();
    PLT_UPnP(const PLT_UPnP&) = delete;
    PLT_UPnP& operator=(const PLT_UPnP&) = delete;

    // Keeps a reference to the device; a running engine announces it at once.
    NPT_Result AddDevice(NPT_Reference<PLT_DeviceHost>& device);
    // Starts the library and announces the devices; does nothing when
    // already started. Fails, leaving the library stopped, when the library
    // does not start or a device cannot be registered or advertised.
    NPT_Result Start();
    // Withdraws the devices and stops the library; does nothing when not
    // started.
    NPT_Result Stop();
    bool IsRunning() const;
    // False while the engine runs on an address that is gone, or no longer
    // on the interface the library would take now (a new DHCP lease, wired
    // to wireless, the access point on): it is then to be stopped and
    // started again, which announces the devices at the new address.
    bool ServesCurrentAddress() const;

    // The document at a URL path of the library's HTTP server.
    bool GetDocument(const std::string& path, std::string& content) const;

private:
    NPT_Result startLibrary();
    NPT_Result announce(PLT_DeviceHost& device);
    // Withdraws the devices and shuts the library down.
    void stopLibrary();
    std::vector<NPT_Reference<PLT_DeviceHost>> devicesCopy() const;

    mutable std::mutex m_stateMutex;
    mutable std::mutex m_devicesMutex;
    std::vector<NPT_Reference<PLT_DeviceHost>> m_devices;
    bool m_started = false;
};
