#pragma once

#include "engine/upnp/plt_mediarenderer.h"
#include "engine/upnpbridge.h"


// The box's UPnP media renderer. Its action handlers (run on the UPnP
// library's threads) set the AVTransport variables the action itself
// changes and hand the requests to the bridge; the now-playing page writes
// MPD's playback state into the variables with the state writers (GUI
// thread).
class UpnpRenderer : public PLT_MediaRenderer
{
public:
    UpnpRenderer(const char* friendlyName, bool showIp = false, const char* uuid = nullptr,
                 unsigned int port = 0);
    virtual ~UpnpRenderer();

    NPT_Result SetupServices(PLT_DeviceData& data) override;

    // GetCurrentConnectionInfo, SetPlayMode, SetVolumeDB and
    // GetVolumeDBRange stay with the base renderer.

    NPT_Result OnNext(PLT_ActionReference& action) override;
    NPT_Result OnPause(PLT_ActionReference& action) override;
    NPT_Result OnPlay(PLT_ActionReference& action) override;
    NPT_Result OnPrevious(PLT_ActionReference& action) override;
    NPT_Result OnSeek(PLT_ActionReference& action) override;
    NPT_Result OnStop(PLT_ActionReference& action) override;
    NPT_Result OnSetAVTransportURI(PLT_ActionReference& action) override;
    NPT_Result OnSetVolume(PLT_ActionReference& action) override;
    NPT_Result OnSetMute(PLT_ActionReference& action) override;

    // State writers. updateState returns -1 and sets nothing when the
    // AVTransport or RenderingControl service is missing; the others return
    // the result of finding AVTransport (0 when found).
    int updateState(int position, int duration, int volume);
    int playPlaying();
    int playPaused();
    int playFinished();

    UpnpBridge* m_bridge;

private:
    int setTransportState(const char* state);
};
