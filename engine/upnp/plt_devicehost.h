#pragma once

#include "engine/upnp/npt_reference.h"
#include "engine/upnp/plt_action.h"
#include "engine/upnp/plt_devicedata.h"
#include "engine/upnp/plt_lastchangemoderator.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A device this program publishes through the UPnP library: it serves the
// device's documents, checks every incoming action against the service
// description before its handler runs, answers it, and sends the services'
// changes to subscribers, at most once per moderation interval.
class PLT_DeviceHost : public PLT_DeviceData
{
public:
    PLT_DeviceHost(const char* deviceType, const char* friendlyName, const char* uuid, unsigned int port,
                   bool showIp);
    ~PLT_DeviceHost() override;

    unsigned int GetPort() const { return m_port; }

    // Builds the services; run once, before the device is first announced.
    virtual NPT_Result SetupServices(PLT_DeviceData& data);
    // Runs the handler of a checked action. NPT_ERROR_NOT_IMPLEMENTED by
    // default.
    virtual NPT_Result OnAction(PLT_ActionReference& action);

    // Checks, runs and completes one action as a control point sent it:
    // the error code is set (401 unknown action, 402 bad arguments, the
    // service's invalid-instance code, 501 when the handler failed without
    // one), or the reply's values are. Any thread.
    PLT_ActionReference InvokeAction(PLT_Service* service, const char* actionName,
                                     const std::vector<PLT_Action::Argument>& arguments);

    // With the library running: registers and advertises the device, or
    // withdraws it. Called by the engine.
    NPT_Result Announce(const std::string& host, unsigned short port);
    NPT_Result Withdraw();
    bool IsAnnounced() const { return m_handle >= 0; }

    // The document served at a URL path; false when there is none.
    bool GetDocument(const std::string& path, std::string& content) const;

    // Called by the library's threads with its events for this device.
    int HandleLibraryEvent(int type, const void* event);

private:
    void buildDocuments();
    void handleActionRequest(void* request);
    void handleSubscription(const void* request);
    void acceptSubscription(PLT_Service* service, const std::string& sid);
    void handleStateVariableRequest(void* request);
    void sendEvent(PLT_Service* service);
    bool ensureServices();

    const unsigned int m_port;
    const bool m_showIp;
    std::string m_baseName;
    bool m_servicesReady = false;
    mutable std::mutex m_documentsMutex;
    std::map<std::string, std::string> m_documents;
    std::atomic<int> m_handle{-1};
    PLT_LastChangeModerator m_moderator;
};
