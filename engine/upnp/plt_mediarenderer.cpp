/*
 * Defines a UPnP MediaRenderer on top of the device host: its three services, the formats it
 * accepts and the handling of its actions. The host calls SetupServices before the first
 * announcement and OnAction for actions that passed its checks. OnAction looks the name up in a
 * handler table, then lets plain queries succeed so that the host fills their replies from the
 * state variables. The transport and volume handlers here report that they are not implemented,
 * while connection info, play mode and presets are checked against the one value supported.
 */
#include "engine/upnp/plt_mediarenderer.h"

#include <cstring>

namespace {
const char kDeviceType[] = "urn:schemas-upnp-org:device:MediaRenderer:1";
const char kAVTransportType[] = "urn:schemas-upnp-org:service:AVTransport:1";
const char kOnlyConnection[] = "0";
const char kNormalPlayMode[] = "NORMAL";
const char kFactoryPreset[] = "FactoryDefaults";
const unsigned int kPlayModeNotSupported = 712;
const unsigned int kInvalidPresetName = 701;

// What MPD plays: FLAC, WAV, AIFF, MP3, AAC/MP4, Ogg (Vorbis, Opus, FLAC),
// raw L16 PCM and DSD files (DSF, DFF).
const char kSinkProtocolInfo[] =
    "http-get:*:audio/flac:*,http-get:*:audio/x-flac:*,"
    "http-get:*:audio/wav:*,http-get:*:audio/x-wav:*,http-get:*:audio/wave:*,"
    "http-get:*:audio/aiff:*,http-get:*:audio/x-aiff:*,"
    "http-get:*:audio/mpeg:*,http-get:*:audio/mp3:*,http-get:*:audio/x-mpeg:*,"
    "http-get:*:audio/aac:*,http-get:*:audio/x-aac:*,http-get:*:audio/mp4:*,http-get:*:audio/x-m4a:*,"
    "http-get:*:audio/m4a:*,"
    "http-get:*:audio/ogg:*,http-get:*:audio/x-ogg:*,http-get:*:application/ogg:*,http-get:*:audio/vorbis:*,"
    "http-get:*:audio/opus:*,"
    "http-get:*:audio/L16;rate=44100;channels=2:*,http-get:*:audio/L16;rate=48000;channels=2:*,"
    "http-get:*:audio/L16:*,"
    "http-get:*:audio/dsf:*,http-get:*:audio/x-dsf:*,http-get:*:audio/dff:*,http-get:*:audio/x-dff:*,"
    "http-get:*:audio/x-dsd:*";

// True for arguments that do not stand in the way of a plain query: outputs, and inputs that
// merely select the instance or channel.
bool readsOnlyInstanceOrChannel(const PLT_ArgumentDesc& argument)
{
    return argument.out || std::strcmp(argument.relatedStateVariable, "A_ARG_TYPE_InstanceID") == 0 ||
           std::strcmp(argument.relatedStateVariable, "A_ARG_TYPE_Channel") == 0;
}
} // namespace

PLT_MediaRenderer::PLT_MediaRenderer(const char* friendlyName, bool showIp, const char* uuid,
                                     unsigned int port,
                                     bool /*portRebind: the library chooses the port when it is 0*/)
    : PLT_DeviceHost(kDeviceType, friendlyName, uuid, port, showIp)
{
    // Keyed by the action name in the service description. An entry here takes precedence over the
    // query rule in OnAction.
    m_handlers = {
        {"GetCurrentConnectionInfo", &PLT_MediaRenderer::OnGetCurrentConnectionInfo},
        {"Next", &PLT_MediaRenderer::OnNext},
        {"Pause", &PLT_MediaRenderer::OnPause},
        {"Play", &PLT_MediaRenderer::OnPlay},
        {"Previous", &PLT_MediaRenderer::OnPrevious},
        {"Seek", &PLT_MediaRenderer::OnSeek},
        {"Stop", &PLT_MediaRenderer::OnStop},
        {"SetAVTransportURI", &PLT_MediaRenderer::OnSetAVTransportURI},
        {"SetPlayMode", &PLT_MediaRenderer::OnSetPlayMode},
        {"SetVolume", &PLT_MediaRenderer::OnSetVolume},
        {"SetVolumeDB", &PLT_MediaRenderer::OnSetVolumeDB},
        {"GetVolumeDBRange", &PLT_MediaRenderer::OnGetVolumeDBRange},
        {"SetMute", &PLT_MediaRenderer::OnSetMute},
        {"SelectPreset", &PLT_MediaRenderer::onSelectPreset},
    };
}

PLT_MediaRenderer::~PLT_MediaRenderer() = default;

// The text has static storage and must not be freed. Entries are separated by commas, with none
// after the last.
const char* PLT_MediaRenderer::SinkProtocolInfo()
{
    return kSinkProtocolInfo;
}

NPT_Result PLT_MediaRenderer::SetupServices(PLT_DeviceData& data)
{
    // The host passes itself as data. An AVTransport service already present means setup was done,
    // so a second call adds no duplicates.
    PLT_Service* existing = nullptr;
    if (data.FindServiceByType(kAVTransportType, existing) == NPT_SUCCESS)
        return NPT_SUCCESS;
    // AddService takes over the pointers, so nothing is deleted here.
    data.AddService(new PLT_Service(PLT_AVTransportDesc()));
    auto* connectionManager = new PLT_Service(PLT_ConnectionManagerDesc());
    // Set before the host attaches its change listeners, so it causes no event and is simply part
    // of the initial state.
    connectionManager->SetStateVariable("SinkProtocolInfo", kSinkProtocolInfo);
    data.AddService(connectionManager);
    data.AddService(new PLT_Service(PLT_RenderingControlDesc()));
    return NPT_SUCCESS;
}

// An action is a query if it has an output and its inputs, if it has them, just select an instance
// or channel. InstanceID in and a volume out qualifies; InstanceID in and nothing out does not, so
// a command without a handler is not mistaken for a success.
bool PLT_MediaRenderer::isQuery(const PLT_ActionDesc& desc)
{
    bool hasOutput = false;
    for (const PLT_ArgumentDesc& argument : desc.arguments) {
        if (!readsOnlyInstanceOrChannel(argument))
            return false;
        hasOutput = hasOutput || argument.out;
    }
    return hasOutput;
}

NPT_Result PLT_MediaRenderer::OnAction(PLT_ActionReference& action)
{
    // The name is the one in the description that the host matched, not the raw text of the
    // request.
    const auto handler = m_handlers.find(action->GetActionDesc().name);
    if (handler != m_handlers.end())
        return (this->*handler->second)(action);
    // Queries are answered from the state variables by the host.
    return isQuery(action->GetActionDesc()) ? NPT_SUCCESS : NPT_ERROR_NOT_IMPLEMENTED;
}

// Has its own handler because ConnectionID is an input that the query rule does not accept. For
// "0" it returns success and the host fills in the reply.
NPT_Result PLT_MediaRenderer::OnGetCurrentConnectionInfo(PLT_ActionReference& action)
{
    NPT_String connection;
    if (NPT_FAILED(action->GetArgumentValue("ConnectionID", connection)))
        return NPT_ERROR_NO_SUCH_ITEM;
    // Compared as text, so "00" is refused as well.
    if (connection.Compare(kOnlyConnection) != 0) {
        action->SetError(UPNP_ERROR_INVALID_CONNECTION, "Invalid connection reference");
        return NPT_FAILURE;
    }
    return NPT_SUCCESS;
}

// Sets no error code, so the host answers 501, "Action Failed". The other handlers that just
// return NPT_ERROR_NOT_IMPLEMENTED end the same way.
NPT_Result PLT_MediaRenderer::OnNext(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

NPT_Result PLT_MediaRenderer::OnPause(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

NPT_Result PLT_MediaRenderer::OnPlay(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

NPT_Result PLT_MediaRenderer::OnPrevious(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

NPT_Result PLT_MediaRenderer::OnSeek(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

NPT_Result PLT_MediaRenderer::OnStop(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

NPT_Result PLT_MediaRenderer::OnSetAVTransportURI(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

// Accepts "NORMAL" alone. "SHUFFLE" gets 712 and leaves CurrentPlayMode as it was.
NPT_Result PLT_MediaRenderer::OnSetPlayMode(PLT_ActionReference& action)
{
    NPT_String mode;
    if (NPT_FAILED(action->GetArgumentValue("NewPlayMode", mode)))
        return NPT_ERROR_NO_SUCH_ITEM;
    if (mode.Compare(kNormalPlayMode) != 0) {
        action->SetError(kPlayModeNotSupported, "Play mode not supported");
        // The host keeps the code set above; this result just marks the failure.
        return NPT_FAILURE;
    }
    // A failure to store the value becomes the action's result, which the host turns into 501 if
    // no code was set.
    return action->GetService()->SetStateVariable("CurrentPlayMode", kNormalPlayMode);
}

NPT_Result PLT_MediaRenderer::OnSetVolume(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

NPT_Result PLT_MediaRenderer::OnSetVolumeDB(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

// Would pass as a query if it had no table entry; with one, the host answers 501 instead of
// reporting a range from the state variables.
NPT_Result PLT_MediaRenderer::OnGetVolumeDBRange(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

NPT_Result PLT_MediaRenderer::OnSetMute(PLT_ActionReference&)
{
    return NPT_ERROR_NOT_IMPLEMENTED;
}

// Knows one preset, "FactoryDefaults", and sets no state variable for it. Another name gets 701,
// which the host passes on in place of 501.
NPT_Result PLT_MediaRenderer::onSelectPreset(PLT_ActionReference& action)
{
    NPT_String preset;
    if (NPT_FAILED(action->GetArgumentValue("PresetName", preset)))
        return NPT_ERROR_NO_SUCH_ITEM;
    if (preset.Compare(kFactoryPreset) != 0) {
        action->SetError(kInvalidPresetName, "Invalid Name");
        return NPT_FAILURE;
    }
    return NPT_SUCCESS;
}
