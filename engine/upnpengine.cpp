#include "engine/upnpengine.h"

#include <upnp.h>

// The renderer's way on and off the network: where it is announced and when
// it is withdrawn (info), and every start that found no usable network
// (debug, off unless the logging rules turn it on, e.g.
// QT_LOGGING_RULES=zorvik.renderer.debug=true).
Q_LOGGING_CATEGORY(lcRenderer, "zorvik.renderer", QtInfoMsg)

UpnpEngine::UpnpEngine(unsigned int ssdpPort, QObject* parent) : QObject(parent), m_upnp(ssdpPort, true) {}

void UpnpEngine::addDevice(NPT_Reference<PLT_DeviceHost>& device)
{
    m_upnp.AddDevice(device);
}

void UpnpEngine::start()
{
    emit answered(announce());
}

void UpnpEngine::stop()
{
    withdraw();
    emit answered(false);
}

void UpnpEngine::follow()
{
    if (m_upnp.IsRunning() && !m_upnp.ServesCurrentAddress())
        withdraw();
    emit answered(announce());
}

bool UpnpEngine::announce()
{
    if (m_upnp.IsRunning())
        return true;
    const bool running = !NPT_FAILED(m_upnp.Start());
    if (running)
        qCInfo(lcRenderer, "on the network at %s", UpnpGetServerIpAddress());
    else
        qCDebug(lcRenderer, "the UPnP library did not start");
    return running;
}

void UpnpEngine::withdraw()
{
    if (!m_upnp.IsRunning())
        return;
    qCDebug(lcRenderer, "withdrawing");
    m_upnp.Stop();
    qCInfo(lcRenderer, "withdrawn");
}
