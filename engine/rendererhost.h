#pragma once

#include "engine/upnp/npt_reference.h"
#include "engine/upnp/plt_devicehost.h"
#include "engine/upnp/plt_upnp.h"

#include <QObject>

class QTimer;
class UpnpBridge;
class UpnpRenderer;

// The box's UPnP renderer on the network: it starts the UPnP engine,
// retries while the network is not up yet, and starts it again on the new
// address when the one it serves goes away. Lives in the GUI thread.
class RendererHost : public QObject
{
    Q_OBJECT
public:
    RendererHost(const char* friendlyName, unsigned int ssdpPort, QObject* parent = nullptr);
    // Withdraws the renderer from the network first.
    ~RendererHost() override;

    UpnpRenderer* renderer() const { return m_renderer; }
    UpnpBridge* bridge() const;
    // Switched on (start() called, stop() not since).
    bool isOn() const { return m_on; }
    bool isRunning() { return m_upnp.IsRunning(); }

public slots:
    void start();
    void stop();
    // The box's addresses changed: looked at once they settle.
    void noteAddressChange();

private:
    void startEngine();
    void retryStart();
    void followServedAddress();

    PLT_UPnP m_upnp;
    UpnpRenderer* m_renderer = nullptr;
    NPT_Reference<PLT_DeviceHost> m_rendererRef;
    // Retries the start while the network is not ready yet.
    QTimer* m_startTimer = nullptr;
    QTimer* m_addressSettleTimer = nullptr;
    bool m_on = true;
};
