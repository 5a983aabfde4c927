#include "app/ConsoleServiceShell.h"

#include "app/ProxyManagerRegistration.h"
#include "dante/XDanteBase.h"

void ConsoleServiceShell::registerServiceListeners()
{
    ProxyManagerRegistration::registerWithServices();
    XDanteBase::XgetInstance()->XaddSystemErrorListener (&listener);
}

void ConsoleServiceShell::unregisterServiceListeners()
{
    ProxyManagerRegistration::unregisterFromServices();
}

void ConsoleServiceShell::danteProcessingStopped()
{
    // Asking for a Dante control object that is gone would make a new one.
    if (auto* dante = XDanteBase::getInstanceIfExists())
        dante->XremoveSystemErrorListener (&listener);
}
