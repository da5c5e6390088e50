#include "engine/rendererhost.h"

#include "engine/upnprenderer.h"

#include <QTimer>

namespace {
// The UPnP library cannot start while the network is not up (no interface,
// or its address still tentative): retry while the renderer is switched on,
// first after a second, then each time twice as late, at most every 10 s.
const int kUpnpStartFirstRetryMs = 1000;
const int kUpnpStartLongestRetryMs = 10000;
// Address changes come in bursts (a DHCP client removes the old address,
// then sets the new one and its routes): the renderer looks once they settle.
const int kAddressSettleMs = 300;
} // namespace

// The renderer is on the network from here on.
RendererHost::RendererHost(const char* friendlyName, unsigned int ssdpPort, QObject* parent)
    : QObject(parent), m_upnp(ssdpPort, true), m_startTimer(new QTimer(this)),
      m_addressSettleTimer(new QTimer(this))
{
    m_renderer = new UpnpRenderer(friendlyName, false, nullptr, 0);
    m_rendererRef = NPT_Reference<PLT_DeviceHost>(m_renderer);
    m_upnp.AddDevice(m_rendererRef);
    m_startTimer->setSingleShot(true);
    connect(m_startTimer, &QTimer::timeout, this, &RendererHost::retryStart);
    m_addressSettleTimer->setSingleShot(true);
    m_addressSettleTimer->setInterval(kAddressSettleMs);
    connect(m_addressSettleTimer, &QTimer::timeout, this, &RendererHost::followServedAddress);
    startEngine();
}

RendererHost::~RendererHost()
{
    m_upnp.Stop();
    m_rendererRef.Reset();
}

UpnpBridge* RendererHost::bridge() const
{
    return m_renderer->m_bridge;
}

void RendererHost::start()
{
    m_on = true;
    startEngine();
}

void RendererHost::stop()
{
    m_on = false;
    m_startTimer->stop();
    m_upnp.Stop();
}

void RendererHost::noteAddressChange()
{
    m_addressSettleTimer->start();
}

void RendererHost::startEngine()
{
    m_startTimer->stop();
    if (NPT_FAILED(m_upnp.Start()))
        m_startTimer->start(kUpnpStartFirstRetryMs);
}

void RendererHost::retryStart()
{
    if (!m_on || !NPT_FAILED(m_upnp.Start()))
        return;
    m_startTimer->start(qMin(2 * m_startTimer->interval(), kUpnpStartLongestRetryMs));
}

// When the address the renderer serves goes away or another interface takes
// over, the renderer is started again on the new address and announced
// there; with no address at all the start retries until one comes.
void RendererHost::followServedAddress()
{
    if (!m_on)
        return;
    if (m_upnp.IsRunning() && m_upnp.ServesCurrentAddress())
        return;
    m_upnp.Stop();
    startEngine();
}
