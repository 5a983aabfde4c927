// Devices.xml as a damaged disk or another machine may leave it: read at start-up.

#include "support/FuzzSupport.h"

#include "foundation/XSystemSettings.h"
#include "proxies/ProxyRetirement.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "proxies/XIP232DeviceProxyManager.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"

#include <juce_events/juce_events.h>

namespace juce
{
    // The framework's own step of its dispatch loop (its Linux messaging code).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    juce::MessageManager::getInstance();
    XregisterProxyClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    XSystemSettings::XgetSystemSettings().applicationDataFolder = FuzzSupport::getScratchFolder().getFullPathName();
    FuzzSupport::writeScratchFile ("Devices.xml", data, size);

    {
        XPhysicalDeviceManager registry;
        registry.XregisterProxyListeners();

        // The list is read on a thread of its own and its devices come back in message-thread slices.
        while (registry.isReadingDeviceList())
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::yield();

        registry.XunregisterProxyListeners();
    }

    // The registry posts its list writes; deliver what is left so that runs do not pile messages up.
    while (juce::dispatchNextMessageOnSystemQueue (true))
        ;

    // A refused list is kept aside under a name of its own each time.
    for (const auto& aside : FuzzSupport::getScratchFolder().findChildFiles (juce::File::findFiles, false, "Devices.xml*.damaged"))
        aside.deleteFile();

    XIP232DeviceProxyManager::XdeleteInstance();
    XHalvoranDeviceProxyManager::XdeleteInstance();
    XDravikDeviceProxyManager::XdeleteInstance();
    XProxyProcessorPool::XdeleteInstance();
    ProxyRetirement::waitUntilAllDeleted();

    // A proxy retired on the retirement thread posts its deletion: delivered here, the hand-over's
    // watch of the message loop is then let go, as the framework's shut-down would.
    while (juce::dispatchNextMessageOnSystemQueue (true))
        ;

    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
