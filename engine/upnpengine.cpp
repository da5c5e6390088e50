#include "engine/upnpengine.h"

#include <QLoggingCategory>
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
    const bool wasRunning = m_upnp.IsRunning();
    const bool running = !NPT_FAILED(m_upnp.Start());
    if (running && !wasRunning)
        qCInfo(lcRenderer, "on the network at %s", UpnpGetServerIpAddress());
    else if (!running)
        qCDebug(lcRenderer, "the UPnP library did not start");
    emit answered(running);
}

void UpnpEngine::stop()
{
    if (m_upnp.IsRunning()) {
        qCDebug(lcRenderer, "withdrawing");
        m_upnp.Stop();
        qCInfo(lcRenderer, "withdrawn");
    }
    emit answered(false);
}

void UpnpEngine::follow()
{
    if (m_upnp.IsRunning() && m_upnp.ServesCurrentAddress()) {
        emit answered(true);
        return;
    }
    stop();
    start();
}
