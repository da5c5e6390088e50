#pragma once

#include "engine/upnp/plt_devicehost.h"
#include "engine/upnp/plt_mediarendererinterface.h"

#include <map>
#include <string>

// An AV media renderer (MediaRenderer:1 with AVTransport:1,
// ConnectionManager:1 and RenderingControl:1). Incoming actions go through
// a name-to-handler table; the transport handlers fail as not implemented
// until a subclass handles them, and every query without a handler is
// answered from the state variables.
class PLT_MediaRenderer : public PLT_DeviceHost, public PLT_MediaRendererInterface
{
public:
    PLT_MediaRenderer(const char* friendlyName, bool showIp = false, const char* uuid = nullptr,
                      unsigned int port = 0, bool portRebind = false);
    ~PLT_MediaRenderer() override;

    // Adds the three services with the state of a fresh renderer.
    NPT_Result SetupServices(PLT_DeviceData& data) override;
    NPT_Result OnAction(PLT_ActionReference& action) override;

    NPT_Result OnGetCurrentConnectionInfo(PLT_ActionReference& action) override;
    NPT_Result OnNext(PLT_ActionReference& action) override;
    NPT_Result OnPause(PLT_ActionReference& action) override;
    NPT_Result OnPlay(PLT_ActionReference& action) override;
    NPT_Result OnPrevious(PLT_ActionReference& action) override;
    NPT_Result OnSeek(PLT_ActionReference& action) override;
    NPT_Result OnStop(PLT_ActionReference& action) override;
    NPT_Result OnSetAVTransportURI(PLT_ActionReference& action) override;
    NPT_Result OnSetPlayMode(PLT_ActionReference& action) override;
    NPT_Result OnSetVolume(PLT_ActionReference& action) override;
    NPT_Result OnSetVolumeDB(PLT_ActionReference& action) override;
    NPT_Result OnGetVolumeDBRange(PLT_ActionReference& action) override;
    NPT_Result OnSetMute(PLT_ActionReference& action) override;

    // The protocols the renderer takes (ConnectionManager SinkProtocolInfo).
    static const char* SinkProtocolInfo();

private:
    using Handler = NPT_Result (PLT_MediaRenderer::*)(PLT_ActionReference&);

    NPT_Result onSelectPreset(PLT_ActionReference& action);
    static bool isQuery(const PLT_ActionDesc& desc);

    std::map<std::string, Handler> m_handlers;
};
