#pragma once

#include "engine/upnp/npt_reference.h"
#include "engine/upnp/plt_devicehost.h"
#include "engine/upnp/plt_upnp.h"

#include <QLoggingCategory>
#include <QObject>

Q_DECLARE_LOGGING_CATEGORY(lcRenderer)

// The UPnP engine as a worker: lives in a thread of its own, because the
// library's start and stop wait on the library's own threads (a stop has
// been seen to wait for ever inside the C library's condition variables).
// Answers every request once, with whether it runs now.
class UpnpEngine : public QObject
{
    Q_OBJECT
public:
    explicit UpnpEngine(unsigned int ssdpPort, QObject* parent = nullptr);

    // Before the thread starts only.
    void addDevice(NPT_Reference<PLT_DeviceHost>& device);

public slots:
    void start();
    void stop();
    // Started again when the address it serves is gone or another
    // interface takes over; started when it is not running.
    void follow();

signals:
    void answered(bool running);

private:
    // True when the engine runs afterwards.
    bool announce();
    void withdraw();

    PLT_UPnP m_upnp;
};
