#include "engine/rendererhost.h"

#include "common/threadending.h"
#include "engine/upnpengine.h"
#include "engine/upnprenderer.h"

#include <QThread>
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
// How long the end waits for the engine to withdraw the renderer (a stop
// takes about a second on a loaded machine).
const int kEngineStopBoundMs = 10000;
} // namespace

// The renderer is on the network from here on.
RendererHost::RendererHost(const char* friendlyName, unsigned int ssdpPort, QObject* parent)
    : QObject(parent), m_engineThread(new QThread), m_engine(new UpnpEngine(ssdpPort)),
      m_startTimer(new QTimer(this)), m_addressSettleTimer(new QTimer(this))
{
    m_renderer = new UpnpRenderer(friendlyName, false, nullptr, 0);
    m_rendererRef = NPT_Reference<PLT_DeviceHost>(m_renderer);
    m_engine->addDevice(m_rendererRef);
    m_engineThread->setObjectName(QStringLiteral("UpnpEngine"));
    m_engine->moveToThread(m_engineThread);
    connect(m_engine, &UpnpEngine::answered, this, &RendererHost::engineAnswered);
    m_engineThread->start();
    m_startTimer->setSingleShot(true);
    connect(m_startTimer, &QTimer::timeout, this, &RendererHost::retryStart);
    m_addressSettleTimer->setSingleShot(true);
    m_addressSettleTimer->setInterval(kAddressSettleMs);
    connect(m_addressSettleTimer, &QTimer::timeout, this, &RendererHost::followServedAddress);
    askAfresh(&UpnpEngine::start);
}

// The engine's thread quits once the withdrawal has run (queued behind it)
// and deletes the engine on its way out; one that does not stop within the
// bound is left to end in its own time.
RendererHost::~RendererHost()
{
    disconnect(m_engine, nullptr, this, nullptr);
    connect(m_engineThread, &QThread::finished, m_engine, &QObject::deleteLater);
    ask(&UpnpEngine::stop);
    QMetaObject::invokeMethod(
        m_engine, [thread = m_engineThread] { thread->quit(); }, Qt::QueuedConnection);
    if (!m_engineThread->wait(kEngineStopBoundMs))
        qCWarning(lcRenderer, "the UPnP engine did not stop within %d ms", kEngineStopBoundMs);
    ThreadEnding::deleteOnceEnded(m_engineThread);
    m_rendererRef.Reset();
}

UpnpBridge* RendererHost::bridge() const
{
    return m_renderer->m_bridge;
}

void RendererHost::start()
{
    m_on = true;
    askAfresh(&UpnpEngine::start);
}

void RendererHost::stop()
{
    m_on = false;
    m_startTimer->stop();
    ask(&UpnpEngine::stop);
}

void RendererHost::noteAddressChange()
{
    m_addressSettleTimer->start();
}

void RendererHost::ask(void (UpnpEngine::*request)())
{
    QMetaObject::invokeMethod(m_engine, request, Qt::QueuedConnection);
}

void RendererHost::askAfresh(void (UpnpEngine::*request)())
{
    m_startTimer->stop();
    m_nextRetryMs = kUpnpStartFirstRetryMs;
    ask(request);
}

void RendererHost::retryStart()
{
    if (m_on)
        ask(&UpnpEngine::start);
}

// When the address the renderer serves goes away or another interface takes
// over, the renderer is started again on the new address and announced
// there; with no address at all the start retries until one comes.
void RendererHost::followServedAddress()
{
    if (m_on)
        askAfresh(&UpnpEngine::follow);
}

void RendererHost::engineAnswered(bool running)
{
    m_running = running;
    if (running || !m_on || m_startTimer->isActive())
        return;
    m_startTimer->start(m_nextRetryMs);
    m_nextRetryMs = qMin(2 * m_nextRetryMs, kUpnpStartLongestRetryMs);
}
