/*
 * Re-emits each request as the matching Qt signal with its value unchanged, so the caller does not
 * wait for queued receivers.
 */
#include "engine/upnpbridge.h"

UpnpBridge::UpnpBridge() : QObject(nullptr) {}

void UpnpBridge::OnPlay()
{
    emit upnpPlay();
}

void UpnpBridge::OnPause()
{
    emit upnpPause();
}

void UpnpBridge::OnStop()
{
    emit upnpStop();
}

void UpnpBridge::OnSetAVTransportURI(QString uri)
{
    emit upnpSetUri(uri);
}

void UpnpBridge::OnSeek(long position)
{
    emit upnpSeek(position);
}

void UpnpBridge::OnSetVolume(int value)
{
    emit upnpSetVolume(value);
}
