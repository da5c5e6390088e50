/*
 * Publishes a device through libupnp and answers the library's callbacks for it. Announce builds
 * the services and documents, registers the device, starts the moderator and advertises; Withdraw
 * undoes this. Action requests arrive on library threads and go through InvokeAction, while state
 * changes and new subscriptions pass through the moderator's thread to sendEvent and
 * acceptSubscription. These paths share the atomic m_handle, where -1 means not announced, and the
 * document map, which has its own mutex.
 */
#include "engine/upnp/plt_devicehost.h"

#include "engine/upnp/plt_xml.h"

#include <chrono>
#include <cstring>
#include <upnp.h>
#include <upnptools.h>

namespace {
// A little over 0.2 s, so that even with network jitter no second sees
// more than five events of a service.
const std::chrono::milliseconds kModerationInterval(210);
// The library sends a subscription's first event right after its reply;
// a control point that has not read the reply yet refuses the event.
const std::chrono::milliseconds kSubscriptionAcceptDelay(250);
// Both lifetimes are in seconds: 1800 is 30 minutes.
const int kAdvertisementSeconds = 1800;
const int kMaxSubscriptions = 32;
const int kMaxSubscriptionSeconds = 1800;
const char kUnknownAction[] = "Invalid Action";
const char kActionFailed[] = "Action Failed";

// The cookie is the host that Announce gave to the library, so the host must stay alive until
// Withdraw has unregistered it.
int libraryCallback(Upnp_EventType type, const void* event, void* cookie)
{
    return static_cast<PLT_DeviceHost*>(cookie)->HandleLibraryEvent(type, event);
}

// The concatenated text below an element.
std::string textOf(IXML_Node* element)
{
    std::string text;
    for (IXML_Node* child = ixmlNode_getFirstChild(element); child; child = ixmlNode_getNextSibling(child)) {
        // A parser may split one value into several text and CDATA nodes, so they are joined. Text
        // inside nested elements is not collected.
        const unsigned short type = ixmlNode_getNodeType(child);
        if ((type == eTEXT_NODE || type == eCDATA_SECTION_NODE) && ixmlNode_getNodeValue(child))
            text += ixmlNode_getNodeValue(child);
    }
    return text;
}

// The argument elements of a request: the children of the action element.
std::vector<PLT_Action::Argument> requestArguments(IXML_Document* request)
{
    std::vector<PLT_Action::Argument> arguments;
    IXML_Node* action = request ? ixmlNode_getFirstChild(reinterpret_cast<IXML_Node*>(request)) : nullptr;
    // Comments or other nodes may precede the action element.
    while (action && ixmlNode_getNodeType(action) != eELEMENT_NODE)
        action = ixmlNode_getNextSibling(action);
    for (IXML_Node* child = action ? ixmlNode_getFirstChild(action) : nullptr; child;
         child = ixmlNode_getNextSibling(child)) {
        if (ixmlNode_getNodeType(child) != eELEMENT_NODE)
            continue;
        // The local name drops a namespace prefix, so "u:Speed" becomes "Speed". Nodes parsed
        // without namespace data have no local name and fall back to the full one.
        const char* local = ixmlNode_getLocalName(child);
        const char* name = local ? local : ixmlNode_getNodeName(child);
        arguments.emplace_back(name ? name : "", PLT_XmlSanitize(textOf(child)));
    }
    return arguments;
}

// Builds the event document, which the caller must free. The library creates it when the first
// property is added, so an empty list gives null.
IXML_Document* propertySet(const std::vector<PLT_Service::Property>& properties)
{
    IXML_Document* set = nullptr;
    for (const PLT_Service::Property& property : properties)
        UpnpAddToPropertySet(&set, property.first.c_str(), property.second.c_str());
    return set;
}
} // namespace

// The moderator's callback captures this, but no thread runs it before Announce calls Start.
PLT_DeviceHost::PLT_DeviceHost(const char* deviceType, const char* friendlyName, const char* uuid,
                               unsigned int port, bool showIp)
    : PLT_DeviceData(deviceType, friendlyName, uuid), m_port(port), m_showIp(showIp),
      m_baseName(GetFriendlyName()),
      m_moderator([this](PLT_Service* service) { sendEvent(service); }, kModerationInterval)
{
}

// Joins the moderator's thread while the services and the handle that its callbacks use still
// exist.
PLT_DeviceHost::~PLT_DeviceHost()
{
    m_moderator.Stop();
}

NPT_Result PLT_DeviceHost::SetupServices(PLT_DeviceData&)
{
    return NPT_SUCCESS;
}

NPT_Result PLT_DeviceHost::OnAction(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

// Sets the services up once. A failed setup leaves the flag clear, so the next Announce tries
// again.
bool PLT_DeviceHost::ensureServices()
{
    if (m_servicesReady)
        return true;
    if (NPT_FAILED(SetupServices(*this)))
        return false;
    // Listeners are attached after setup, so values set while building the services do not reach
    // the moderator.
    for (const auto& service : GetServices())
        service->SetChangeListener([this](PLT_Service* changed) { m_moderator.Notify(changed); });
    m_servicesReady = true;
    return true;
}

PLT_ActionReference PLT_DeviceHost::InvokeAction(PLT_Service* service, const char* actionName,
                                                 const std::vector<PLT_Action::Argument>& arguments)
{
    // An unknown action still needs a description to carry its error back; this one is static, so
    // it outlives the returned action.
    static const PLT_ActionDesc kUnknown{"", {}};
    // A null service or name ends up here as an unknown action, so callers need not check for
    // either first.
    const PLT_ActionDesc* desc = service && actionName ? service->FindActionDesc(actionName) : nullptr;
    PLT_ActionReference action(new PLT_Action(desc ? *desc : kUnknown, service));
    if (!desc) {
        action->SetError(UPNP_ERROR_INVALID_ACTION, kUnknownAction);
        return action;
    }
    for (const PLT_Action::Argument& argument : arguments)
        action->AddInputArgument(argument.first, argument.second);
    if (!action->VerifyArguments())
        return action;
    const NPT_Result result = OnAction(action);
    // A code set by the handler wins over its result: a play mode refused with 712 and NPT_FAILURE
    // is answered with 712, not 501.
    if (action->GetErrorCode() != 0)
        return action;
    if (NPT_FAILED(result)) {
        action->SetError(UPNP_ERROR_ACTION_FAILED, kActionFailed);
        return action;
    }
    // Fills the reply from the service's state variables, which is why a handler for a plain query
    // can just return success.
    action->SetArgumentsOutFromStateVariables();
    return action;
}

// The new map is built without the lock and swapped in, so GetDocument sees either the old set or
// the new one. The old map is destroyed after the lock is released.
void PLT_DeviceHost::buildDocuments()
{
    std::map<std::string, std::string> documents;
    documents[GetDescriptionPath()] = GetDescription();
    for (const auto& service : GetServices())
        documents[GetServicePath(*service, "scpd.xml")] = PLT_BuildScpd(service->GetDesc());
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    m_documents.swap(documents);
}

// Copies the text under the lock, because a later Announce may replace the map. On a miss, content
// is left untouched.
bool PLT_DeviceHost::GetDocument(const std::string& path, std::string& content) const
{
    std::lock_guard<std::mutex> lock(m_documentsMutex);
    const auto found = m_documents.find(path);
    if (found == m_documents.end())
        return false;
    content = found->second;
    return true;
}

NPT_Result PLT_DeviceHost::Announce(const std::string& host, unsigned short port)
{
    if (IsAnnounced())
        return NPT_SUCCESS;
    if (!ensureServices())
        return NPT_FAILURE;
    // Starts from the base name again, so announcing on another host replaces the suffix instead
    // of adding a second one.
    SetFriendlyName(m_showIp ? m_baseName + " (" + host + ")" : m_baseName);
    // The documents must be in place before registration, because the library fetches the
    // description from the URL while registering.
    buildDocuments();
    const std::string url = "http://" + host + ":" + std::to_string(port) + GetDescriptionPath();
    UpnpDevice_Handle handle = -1;
    if (UpnpRegisterRootDevice(url.c_str(), libraryCallback, this, &handle) != UPNP_E_SUCCESS)
        return NPT_FAILURE;
    UpnpSetMaxSubscriptions(handle, kMaxSubscriptions);
    UpnpSetMaxSubscriptionTimeOut(handle, kMaxSubscriptionSeconds);
    m_handle = handle;
    // Started before advertising: a control point may subscribe at once, and Defer drops tasks
    // while the moderator is stopped.
    m_moderator.Start();
    if (UpnpSendAdvertisement(handle, kAdvertisementSeconds) != UPNP_E_SUCCESS) {
        // Unregisters the device and stops the moderator again, so a later Announce starts afresh.
        Withdraw();
        return NPT_FAILURE;
    }
    return NPT_SUCCESS;
}

NPT_Result PLT_DeviceHost::Withdraw()
{
    // The exchange lets one caller do the work if several come at once, and makes callbacks that
    // start from now on see no handle.
    const int handle = m_handle.exchange(-1);
    if (handle < 0)
        return NPT_SUCCESS;
    // Joins the thread before unregistering, so no event is still being sent with the old handle.
    // Withdraw therefore must not be called from a moderator callback.
    m_moderator.Stop();
    return UpnpUnRegisterRootDevice(handle) == UPNP_E_SUCCESS ? NPT_SUCCESS : NPT_FAILURE;
}

int PLT_DeviceHost::HandleLibraryEvent(int type, const void* event)
{
    switch (type) {
    case UPNP_CONTROL_ACTION_REQUEST:
        // The reply is written into the event itself, hence the cast; the return value carries no
        // outcome.
        handleActionRequest(const_cast<void*>(event));
        break;
    case UPNP_EVENT_SUBSCRIPTION_REQUEST:
        handleSubscription(event);
        break;
    case UPNP_CONTROL_GET_VAR_REQUEST:
        handleStateVariableRequest(const_cast<void*>(event));
        break;
    default:
        break;
    }
    return 0;
}

void PLT_DeviceHost::handleActionRequest(void* event)
{
    auto* request = static_cast<UpnpActionRequest*>(event);
    PLT_Service* service = FindServiceById(UpnpActionRequest_get_ServiceID_cstr(request));
    const char* name = UpnpActionRequest_get_ActionName_cstr(request);
    const PLT_ActionReference action =
        InvokeAction(service, name, requestArguments(UpnpActionRequest_get_ActionRequest(request)));
    if (action->GetErrorCode() != 0) {
        UpnpActionRequest_set_ErrCode(request, int(action->GetErrorCode()));
        UpnpActionRequest_strcpy_ErrStr(request, action->GetErrorDescription().c_str());
        UpnpActionRequest_set_ActionResult(request, nullptr);
        return;
    }
    // From here the service is not null: a missing one was already answered as an invalid action.
    IXML_Document* response = UpnpMakeActionResponse(name, service->GetServiceType(), 0, nullptr);
    for (const PLT_Action::Argument& argument : action->GetOutputArguments())
        UpnpAddToActionResponse(&response, name, service->GetServiceType(), argument.first.c_str(),
                                argument.second.c_str());
    UpnpActionRequest_set_ErrCode(request, UPNP_E_SUCCESS);
    // The library takes over the response document and frees it after sending, unlike the event
    // documents below.
    UpnpActionRequest_set_ActionResult(request, response);
}

void PLT_DeviceHost::handleSubscription(const void* event)
{
    const auto* request = static_cast<const UpnpSubscriptionRequest*>(event);
    PLT_Service* service = FindServiceById(UpnpSubscriptionRequest_get_ServiceId_cstr(request));
    if (!service)
        return;
    // The ID is copied because the request belongs to the library and is gone once this callback
    // returns.
    const std::string sid = UpnpSubscriptionRequest_get_SID_cstr(request);
    m_moderator.Defer([this, service, sid] { acceptSubscription(service, sid); }, kSubscriptionAcceptDelay);
}

void PLT_DeviceHost::acceptSubscription(PLT_Service* service, const std::string& sid)
{
    // Withdraw may have cleared the handle while the task was waiting.
    const int handle = m_handle;
    if (handle < 0)
        return;
    // The first event holds the state as it is now; changes made before
    // reach the subscriber through it, later ones as events.
    IXML_Document* set = propertySet(service->GetInitialEvent());
    UpnpAcceptSubscriptionExt(handle, ("uuid:" + GetUUID()).c_str(), service->GetServiceID(), set,
                              sid.c_str());
    // The library does not take over the property set.
    ixmlDocument_free(set);
}

// QueryStateVariable is deprecated and not offered: the Get actions report
// the state.
void PLT_DeviceHost::handleStateVariableRequest(void* event)
{
    auto* request = static_cast<UpnpStateVarRequest*>(event);
    UpnpStateVarRequest_set_ErrCode(request, int(UPNP_ERROR_INVALID_ACTION));
    UpnpStateVarRequest_strcpy_ErrStr(request, kUnknownAction);
}

void PLT_DeviceHost::sendEvent(PLT_Service* service)
{
    const int handle = m_handle;
    // Taken before the handle is checked, so changes pending at withdrawal are discarded rather
    // than sent later.
    const std::vector<PLT_Service::Property> properties = service->TakePendingEvent();
    if (handle < 0 || properties.empty())
        return;
    IXML_Document* set = propertySet(properties);
    UpnpNotifyExt(handle, ("uuid:" + GetUUID()).c_str(), service->GetServiceID(), set);
    ixmlDocument_free(set);
}
