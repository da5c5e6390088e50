/*
 * Forwards static calls to the one installed window through an atomic pointer. Each call loads the
 * pointer once, so its result tells whether that same load found a window.
 */
#include "common/windowservices.h"

#include <atomic>

namespace {
std::atomic<WindowServices*> installed{nullptr};
} // namespace

WindowServices::~WindowServices()
{
    uninstall(this);
}

void WindowServices::install(WindowServices* services)
{
    installed = services;
}

void WindowServices::uninstall(WindowServices* services)
{
    // The exchange clears the pointer only if it still names this window, so ending an old window
    // leaves a newer one installed. On failure it overwrites its first argument, hence the local
    // copy.
    WindowServices* expected = services;
    installed.compare_exchange_strong(expected, nullptr);
}

bool WindowServices::showBusy()
{
    WindowServices* services = installed;
    if (services)
        services->busyShow();
    return services;
}

bool WindowServices::showBusyCover()
{
    WindowServices* services = installed;
    if (services)
        services->busyCoverShow();
    return services;
}

bool WindowServices::hideBusyCover()
{
    WindowServices* services = installed;
    if (services)
        services->busyCoverHide();
    return services;
}

bool WindowServices::adoptCommand(CallCommand* command, bool onRunEnd)
{
    WindowServices* services = installed;
    if (services)
        services->commandAdopt(command, onRunEnd);
    return services;
}
