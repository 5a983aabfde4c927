#pragma once

#include "services/ServiceLifecycle.h"

class XDanteSystemErrorListener;

/**
    The main window's part in the device services' start and stop: the proxy
    managers and the physical-device registry join the services
    (ProxyManagerRegistration), and the window's error listener joins Dante
    control's system-error listeners; at the stop both leave again.
    The listener is not owned and must outlive this. Message thread only.
*/
class ConsoleServiceShell final : public ServiceLifecycle::Shell
{
public:
    explicit ConsoleServiceShell (XDanteSystemErrorListener& errorListener) noexcept  : listener (errorListener) {}

    void registerServiceListeners() override;
    void unregisterServiceListeners() override;
    void danteProcessingStopped() override;

private:
    XDanteSystemErrorListener& listener;
};
