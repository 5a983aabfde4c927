/*
 * Connects the proxy managers to the services and roles that call them, and takes them apart again
 * in two separate steps. The physical-device registry is connected last and disconnected first, so
 * it listens only while the managers are in place. Disconnecting must precede deletion, because
 * the services and roles hold plain pointers to the managers.
 */
#include "app/ProxyManagerRegistration.h"

#include "app/DanteProxyRequests.h"

#include "dante/XDanteBase.h"
#include "dante/XDanteDeviceProxyManager.h"
#include "proxies/XDSPProxyManager.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "proxies/XIP232DeviceProxyManager.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "services/XDravikService.h"
#include "services/XHalvoranService.h"
#include "services/XIP232Service.h"

#include <juce_events/juce_events.h>

namespace ProxyManagerRegistration
{
    namespace
    {
        // Has static storage, so the pointer given to the role stays valid from registration to
        // unregistration, where the same address tells whether the role is still ours.
        DanteProxyRequests danteRequests;
    }

    void registerWithServices()
    {
        JUCE_ASSERT_MESSAGE_THREAD

        XIP232Service::getInstance().XaddListener (XIP232DeviceProxyManager::XgetInstance());
        XHalvoranService::getInstance().XaddDeviceServiceListener (XHalvoranDeviceProxyManager::XgetInstance());
        XDravikService::getInstance().XaddDeviceServiceListener (XDravikDeviceProxyManager::XgetInstance());

        // The DSP proxy manager comes after the device managers it looks devices up in.
        auto* dspManager = XDSPProxyManager::XgetInstance();
        // Registers the manager before publishing it, so whoever reaches it through one of the
        // three roles finds it already registered.
        dspManager->XregisterManager();
        DSPProxyManagerRole::setInstance (dspManager);
        DSPParameterValueSource::setInstance (dspManager);
        DeviceProxyReferenceRole::setInstance (dspManager);

        XDanteBase::XgetInstance()->XaddNetworkListener (XDanteDeviceProxyManager::XgetInstance());

        DanteProxyRequestRole::setInstance (&danteRequests);

        // The physical-device registry follows every proxy manager and brings back the known devices.
        XPhysicalDeviceManager::XgetInstance()->XregisterProxyListeners();
    }

    void unregisterFromServices()
    {
        JUCE_ASSERT_MESSAGE_THREAD

        if (auto* registry = XPhysicalDeviceManager::getInstanceIfExists())
            registry->XunregisterProxyListeners();

        // Clears the role only while it still points here; an object someone else has installed
        // since then stays in place.
        if (DanteProxyRequestRole::getInstance() == &danteRequests)
            DanteProxyRequestRole::setInstance (nullptr);

        // With no DSP manager there is nothing to withdraw, so the roles are left untouched.
        if (auto* dspManager = XDSPProxyManager::findInstance())
        {
            if (DSPProxyManagerRole::getInstance() == dspManager)
                DSPProxyManagerRole::setInstance (nullptr);

            if (DSPParameterValueSource::getInstance() == dspManager)
                DSPParameterValueSource::setInstance (nullptr);

            if (DeviceProxyReferenceRole::getInstance() == dspManager)
                DeviceProxyReferenceRole::setInstance (nullptr);

            // Comes after the roles are cleared, so no role leads to a manager that has already
            // unregistered.
            dspManager->XunregisterManager();
        }

        XIP232Service::getInstance().XremoveListener (XIP232DeviceProxyManager::XgetInstance());
        XHalvoranService::getInstance().XremoveDeviceServiceListener (XHalvoranDeviceProxyManager::XgetInstance());
        XDravikService::getInstance().XremoveDeviceServiceListener (XDravikDeviceProxyManager::XgetInstance());

        // Dante control may be gone already; asking would make it again.
        if (auto* dante = XDanteBase::getInstanceIfExists())
            if (auto* manager = XDanteDeviceProxyManager::getInstanceIfExists())
                dante->XremoveNetworkListener (manager);
    }

    void deleteManagers()
    {
        JUCE_ASSERT_MESSAGE_THREAD

        XDSPProxyManager::XdeleteInstance();
        XIP232DeviceProxyManager::XdeleteInstance();
        XHalvoranDeviceProxyManager::XdeleteInstance();
        XDravikDeviceProxyManager::XdeleteInstance();
        XDanteDeviceProxyManager::XdeleteInstance();
        // Goes after the managers it listened to; unregisterFromServices() has to have taken it
        // out of their lists before any of them is deleted.
        XPhysicalDeviceManager::deleteInstanceLeavingLastWrite();
    }
}
