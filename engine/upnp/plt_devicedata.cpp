/*
 * Holds a UPnP device's identity and its services, and writes the XML description that announces
 * them. Services are added first, since the description lists those present when it is built. The
 * device's UUID forms part of each path as well as the UDN, so control points see one identity
 * throughout.
 */
#include "engine/upnp/plt_devicedata.h"

#include "engine/upnp/plt_xml.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace {
const char kPathRoot[] = "/upnp/";
const char kManufacturer[] = "JKV";
const char kModelName[] = "Lurano";
const char kModelDescription[] = "Network music player";
const char kModelNumber[] = "1";
const char kDlnaDoc[] = "DMR-1.50";

// The text is escaped but the name is written as it stands, so the name must already be a valid
// XML name.
std::string element(const char* name, const std::string& text)
{
    return std::string("<") + name + ">" + PLT_XmlEscape(text) + "</" + name + ">";
}
} // namespace

// A null or empty uuid gets a random one, which changes the UDN and all paths with each new
// object; pass a fixed uuid to keep the device's identity.
PLT_DeviceData::PLT_DeviceData(const char* deviceType, const char* friendlyName, const char* uuid)
    : m_deviceType(deviceType), m_friendlyName(friendlyName ? friendlyName : ""),
      m_uuid(uuid && *uuid ? std::string(uuid) : MakeUUID())
{
}

PLT_DeviceData::~PLT_DeviceData() = default;

std::string PLT_DeviceData::MakeUUID()
{
    std::random_device random;
    unsigned char bytes[16];
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(random() & 0xff);
    // The masks keep the random low bits and fix the high ones: 0xab becomes 0x4b here, and 0xff
    // becomes 0xbf in byte 8.
    bytes[6] = (bytes[6] & 0x0f) | 0x40; // version 4
    bytes[8] = (bytes[8] & 0x3f) | 0x80; // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the terminator make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// The list takes the pointer into its own smart pointer, so the caller must not delete the service
// afterwards.
NPT_Result PLT_DeviceData::AddService(PLT_Service* service)
{
    if (!service)
        return NPT_ERROR_INVALID_PARAMETERS;
    m_services.emplace_back(service);
    return NPT_SUCCESS;
}

// The type must match exactly, version suffix included, and the first match wins. Without a match,
// or with a null type, the service argument is left unchanged.
NPT_Result PLT_DeviceData::FindServiceByType(const char* type, PLT_Service*& service) const
{
    for (const auto& candidate : m_services) {
        if (type && std::strcmp(candidate->GetServiceType(), type) == 0) {
            service = candidate.get();
            return NPT_SUCCESS;
        }
    }
    return NPT_ERROR_NO_SUCH_ITEM;
}

// The returned pointer is borrowed: the service still belongs to the device.
PLT_Service* PLT_DeviceData::FindServiceById(const char* serviceId) const
{
    for (const auto& candidate : m_services) {
        if (serviceId && std::strcmp(candidate->GetServiceID(), serviceId) == 0)
            return candidate.get();
    }
    return nullptr;
}

std::string PLT_DeviceData::GetDescriptionPath() const
{
    return kPathRoot + m_uuid + "/description.xml";
}

// For uuid U, short name S and leaf "control" this gives "/upnp/U/S/control". Two services with
// the same short name would share their paths.
std::string PLT_DeviceData::GetServicePath(const PLT_Service& service, const char* leaf) const
{
    return kPathRoot + m_uuid + "/" + service.GetDesc().shortName + "/" + leaf;
}

std::string PLT_DeviceData::GetDescription() const
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<root xmlns=\"urn:schemas-upnp-org:device-1-0\" "
                      "xmlns:dlna=\"urn:schemas-dlna-org:device-1-0\">"
                      "<specVersion><major>1</major><minor>0</minor></specVersion><device>";
    xml += element("deviceType", m_deviceType) + element("friendlyName", m_friendlyName) +
           element("manufacturer", kManufacturer) + element("modelDescription", kModelDescription) +
           element("modelName", kModelName) + element("modelNumber", kModelNumber) +
           element("UDN", "uuid:" + m_uuid) + "<dlna:X_DLNADOC>" + kDlnaDoc +
           "</dlna:X_DLNADOC><serviceList>";
    // The URLs start with "/" and name no host, so a control point resolves them against the
    // address from which it loaded the description.
    for (const auto& service : m_services) {
        xml += "<service>" + element("serviceType", service->GetServiceType()) +
               element("serviceId", service->GetServiceID()) +
               element("SCPDURL", GetServicePath(*service, "scpd.xml")) +
               element("controlURL", GetServicePath(*service, "control")) +
               element("eventSubURL", GetServicePath(*service, "event")) + "</service>";
    }
    xml += "</serviceList></device></root>\n";
    return xml;
}
