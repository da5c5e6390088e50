#pragma once

#include "engine/upnp/npt_reference.h"
#include "engine/upnp/plt_devicehost.h"

#include <QObject>

class QThread;
class QTimer;
class UpnpBridge;
class UpnpEngine;
class UpnpRenderer;

// The box's UPnP renderer on the network: it starts the UPnP engine,
// retries while the network is not up yet, and starts it again on the new
// address when the one it serves goes away. Lives in the GUI thread; the
// engine's starts and stops run in a thread of their own, so that the
// screen never waits for them.
class RendererHost : public QObject
{
    Q_OBJECT
    friend class TestCPlayUI;

public:
    RendererHost(const char* friendlyName, unsigned int ssdpPort, QObject* parent = nullptr);
    // Withdraws the renderer from the network first, waiting for it within
    // a bound.
    ~RendererHost() override;

    UpnpRenderer* renderer() const { return m_renderer; }
    UpnpBridge* bridge() const;
    // Switched on (start() called, stop() not since).
    bool isOn() const { return m_on; }
    // As the engine last answered.
    bool isRunning() const { return m_running; }

public slots:
    void start();
    void stop();
    // The box's addresses changed: looked at once they settle.
    void noteAddressChange();

private:
    // Runs `request` (a slot of the engine) in the engine's thread.
    void ask(void (UpnpEngine::*request)());
    // The same, with the start's retries from their first interval.
    void askAfresh(void (UpnpEngine::*request)());
    void retryStart();
    void followServedAddress();
    void engineAnswered(bool running);

    UpnpRenderer* m_renderer = nullptr;
    NPT_Reference<PLT_DeviceHost> m_rendererRef;
    QThread* m_engineThread = nullptr;
    UpnpEngine* m_engine = nullptr;
    // Retries the start while the network is not ready yet.
    QTimer* m_startTimer = nullptr;
    QTimer* m_addressSettleTimer = nullptr;
    int m_nextRetryMs = 0;
    bool m_on = true;
    bool m_running = false;
};
