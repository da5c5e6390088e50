#pragma once

#include "engine/upnp/npt_results.h"
#include "engine/upnp/npt_string.h"
#include "engine/upnp/plt_service.h"

#include <memory>
#include <string>
#include <vector>

// A device as the network sees it: type, friendly name, UUID and its
// services, and its description document.
class PLT_DeviceData
{
public:
    // A null or empty uuid gives the device a new random one.
    PLT_DeviceData(const char* deviceType, const char* friendlyName, const char* uuid);
    virtual ~PLT_DeviceData();
    PLT_DeviceData(const PLT_DeviceData&) = delete;
    PLT_DeviceData& operator=(const PLT_DeviceData&) = delete;

    const std::string& GetUUID() const { return m_uuid; }
    const std::string& GetFriendlyName() const { return m_friendlyName; }
    const std::string& GetType() const { return m_deviceType; }
    void SetFriendlyName(const std::string& name) { m_friendlyName = name; }

    // Takes ownership of the service.
    NPT_Result AddService(PLT_Service* service);
    NPT_Result FindServiceByType(const char* type, PLT_Service*& service) const;
    PLT_Service* FindServiceById(const char* serviceId) const;
    const std::vector<std::unique_ptr<PLT_Service>>& GetServices() const { return m_services; }

    // URL paths of the device's documents and of a service's endpoints.
    std::string GetDescriptionPath() const;
    std::string GetServicePath(const PLT_Service& service, const char* leaf) const;
    // The device description document.
    std::string GetDescription() const;

    // A new random (version 4) UUID text.
    static std::string MakeUUID();

private:
    const std::string m_deviceType;
    std::string m_friendlyName;
    const std::string m_uuid;
    std::vector<std::unique_ptr<PLT_Service>> m_services;
};
