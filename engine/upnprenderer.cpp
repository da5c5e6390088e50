#include "engine/upnprenderer.h"

#include "engine/upnp/plt_didl.h"

#include <QThread>

namespace {
const char kAVTransport[] = "urn:schemas-upnp-org:service:AVTransport:1";
const char kRenderingControl[] = "urn:schemas-upnp-org:service:RenderingControl:1";
const char kRelTime[] = "REL_TIME";
const char kOne[] = "1";
const char kZeroTime[] = "00:00:00";
const char kStatusOk[] = "OK";
const char kNetworkMedium[] = "NETWORK";
// UPnP AV errors of AVTransport.
const unsigned int kIllegalSeekTarget = 711;
const unsigned int kPlaySpeedNotSupported = 717;

// Seconds as a time stamp; a negative count is taken as 0.
NPT_String timeStamp(int seconds)
{
    NPT_String text;
    // The sign is checked before the cast; otherwise -1 would wrap to a huge unsigned number.
    PLT_Didl::FormatTimeStamp(text, seconds < 0 ? 0u : static_cast<unsigned int>(seconds));
    return text;
}

// The decimal integer of the text, 0 when it is not one.
int decimalOrZero(const NPT_String& text)
{
    // toInt clears ok for text such as "3.5" or a number too large for int, so both give 0, while
    // " 35 " gives 35.
    bool ok = false;
    const int value = QString::fromUtf8(text.GetChars()).trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}
} // namespace

UpnpRenderer::UpnpRenderer(const char* friendlyName, bool showIp, const char* uuid, unsigned int port)
    : PLT_MediaRenderer(friendlyName, showIp, uuid, port, false), m_bridge(new UpnpBridge)
{
}

UpnpRenderer::~UpnpRenderer()
{
    // A QObject may be deleted directly only in the thread it lives in; from any other thread the
    // deletion is posted to the event loop of the bridge's own thread.
    if (m_bridge->thread() == QThread::currentThread())
        delete m_bridge;
    else
        m_bridge->deleteLater();
}

NPT_Result UpnpRenderer::SetupServices(PLT_DeviceData& data)
{
    return PLT_MediaRenderer::SetupServices(data);
}

// Reports success without calling the bridge, so playback goes on unchanged; OnPrevious and
// OnSetMute do the same.
NPT_Result UpnpRenderer::OnNext(PLT_ActionReference&)
{
    return NPT_SUCCESS;
}

NPT_Result UpnpRenderer::OnPause(PLT_ActionReference&)
{
    m_bridge->OnPause();
    return NPT_SUCCESS;
}

// Hands the request over without changing TransportState, which becomes PLAYING when playPlaying
// is called. A missing or unsupported speed ends the action before the bridge hears of it.
NPT_Result UpnpRenderer::OnPlay(PLT_ActionReference& action)
{
    NPT_String speed;
    const NPT_Result result = action->GetArgumentValue("Speed", speed);
    if (NPT_FAILED(result))
        return result;
    // MPD plays at normal speed only.
    if (speed.Compare(kOne, false) != 0) {
        action->SetError(kPlaySpeedNotSupported, "Play speed not supported");
        return NPT_FAILURE;
    }
    m_bridge->OnPlay();
    return NPT_SUCCESS;
}

NPT_Result UpnpRenderer::OnPrevious(PLT_ActionReference&)
{
    return NPT_SUCCESS;
}

NPT_Result UpnpRenderer::OnSeek(PLT_ActionReference& action)
{
    NPT_String unit;
    NPT_String target;
    NPT_Result result = action->GetArgumentValue("Unit", unit);
    if (NPT_FAILED(result))
        return result;
    result = action->GetArgumentValue("Target", target);
    if (NPT_FAILED(result))
        return result;
    // Seeks in other units are answered with success but do not reach the bridge.
    if (unit.Compare(kRelTime, false) != 0)
        return NPT_SUCCESS;
    unsigned int seconds = 0;
    // The target is parsed before the bridge is called, so a malformed time gives error 711 and
    // requests no seek.
    if (NPT_FAILED(PLT_Didl::ParseTimeStamp(target, seconds))) {
        action->SetError(kIllegalSeekTarget, "Illegal seek target");
        return NPT_FAILURE;
    }
    m_bridge->OnSeek(long(seconds));
    return NPT_SUCCESS;
}

NPT_Result UpnpRenderer::OnStop(PLT_ActionReference&)
{
    m_bridge->OnStop();
    return NPT_SUCCESS;
}

NPT_Result UpnpRenderer::OnSetAVTransportURI(PLT_ActionReference& action)
{
    NPT_String uri;
    NPT_String metaData;
    NPT_Result result = action->GetArgumentValue("CurrentURI", uri);
    if (NPT_FAILED(result))
        return result;
    result = action->GetArgumentValue("CurrentURIMetaData", metaData);
    if (NPT_FAILED(result))
        return result;
    // Looked up before anything is written: when the service is missing, neither the variables nor
    // the bridge are touched.
    PLT_Service* transport = nullptr;
    result = FindServiceByType(kAVTransport, transport);
    if (NPT_FAILED(result))
        return result;
    transport->SetStateVariable("AVTransportURI", uri);
    transport->SetStateVariable("CurrentTrackURI", uri);
    transport->SetStateVariable("CurrentTrackMetadata", metaData);
    transport->SetStateVariable("AVTransportURIMetaData", metaData);
    transport->SetStateVariable("PlaybackStorageMedium", kNetworkMedium);
    transport->SetStateVariable("TransportState", "TRANSITIONING");
    transport->SetStateVariable("TransportStatus", kStatusOk);
    // Handed over last: the GUI may react at once with its own state, which a TRANSITIONING
    // written afterwards would overwrite.
    m_bridge->OnSetAVTransportURI(QString::fromUtf8(uri.GetChars()));
    return NPT_SUCCESS;
}

NPT_Result UpnpRenderer::OnSetVolume(PLT_ActionReference& action)
{
    NPT_String volume;
    const NPT_Result result = action->GetArgumentValue("DesiredVolume", volume);
    if (NPT_FAILED(result))
        return result;
    m_bridge->OnSetVolume(decimalOrZero(volume));
    return NPT_SUCCESS;
}

NPT_Result UpnpRenderer::OnSetMute(PLT_ActionReference&)
{
    return NPT_SUCCESS;
}

int UpnpRenderer::updateState(int position, int duration, int volume)
{
    PLT_Service* transport = nullptr;
    PLT_Service* rendering = nullptr;
    if (NPT_FAILED(FindServiceByType(kAVTransport, transport)) ||
        NPT_FAILED(FindServiceByType(kRenderingControl, rendering)))
        return -1;
    const NPT_String positionText = timeStamp(position);
    const NPT_String durationText = timeStamp(duration);
    transport->SetStateVariable("TransportPlaySpeed", kOne);
    transport->SetStateVariable("NumberOfTracks", kOne);
    transport->SetStateVariable("CurrentTrack", kOne);
    transport->SetStateVariable("RelativeTimePosition", positionText);
    transport->SetStateVariable("AbsoluteTimePosition", positionText);
    transport->SetStateVariable("CurrentTrackDuration", durationText);
    transport->SetStateVariable("CurrentMediaDuration", durationText);
    rendering->SetStateVariable("Volume", std::to_string(volume).c_str());
    return 0;
}

// Shared by the three play state writers. A failed lookup returns its non-zero NPT_Result as the
// int and changes no variable.
int UpnpRenderer::setTransportState(const char* state)
{
    PLT_Service* transport = nullptr;
    const NPT_Result result = FindServiceByType(kAVTransport, transport);
    if (NPT_FAILED(result))
        return result;
    transport->SetStateVariable("TransportState", state);
    transport->SetStateVariable("TransportStatus", kStatusOk);
    return 0;
}

int UpnpRenderer::playPlaying()
{
    return setTransportState("PLAYING");
}

int UpnpRenderer::playPaused()
{
    return setTransportState("PAUSED_PLAYBACK");
}

int UpnpRenderer::playFinished()
{
    const int result = setTransportState("STOPPED");
    // A result of 0 shows that AVTransport was found, which the unchecked lookup below relies on.
    if (result != 0)
        return result;
    PLT_Service* transport = nullptr;
    FindServiceByType(kAVTransport, transport);
    transport->SetStateVariable("RelativeTimePosition", kZeroTime);
    transport->SetStateVariable("AbsoluteTimePosition", kZeroTime);
    transport->SetStateVariable("CurrentTrackDuration", kZeroTime);
    transport->SetStateVariable("CurrentMediaDuration", kZeroTime);
    return 0;
}
