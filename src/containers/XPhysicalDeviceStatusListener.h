#pragma once

#include <juce_core/juce_core.h>

class DiscoveredDevice;

/**
    What a discovered device tells about its own state: online flag, load
    state, Dante proxy, status and data words, test state, USB upgrade, its
    design report, and that it is going away. Every operation does nothing
    here, so a listener overrides only what it needs.

    The discovered device keeps the listeners (not owned) and calls them, the
    last registered first, on the thread on which it announces the change:
    the deletion notice comes from its destructor, possibly on a network
    thread, while the device is still whole.
*/
class XPhysicalDeviceStatusListener
{
public:
    virtual ~XPhysicalDeviceStatusListener() = default;

    virtual void XphysicalDeviceOnlineStatusChanged (DiscoveredDevice*, juce::uint8 /*online*/) {}
    virtual void XphysicalDeviceLoadStateChanged (DiscoveredDevice*, int /*loadState*/) {}
    virtual void XphysicalDeviceStatusSlot3 (int, int) {}
    virtual void XphysicalDeviceDanteProxyChanged (DiscoveredDevice*) {}
    virtual void XphysicalDeviceStatusFlagsChanged (DiscoveredDevice*) {}
    virtual void XphysicalDeviceDataStateChanged (DiscoveredDevice*) {}
    virtual void XphysicalDeviceTestStateChanged (DiscoveredDevice*) {}
    virtual void XphysicalDeviceUSBUpgradeStateChanged (DiscoveredDevice*, bool /*completed*/, bool /*failed*/) {}

    /** What the device reported of its design changed: a read of it, a
        load, a watched design lost or regained. */
    virtual void XphysicalDeviceDesignReportChanged (DiscoveredDevice*) {}

    /** The device is being destroyed: drop every pointer to it before returning. */
    virtual void XphysicalDeviceDeleted (DiscoveredDevice*) {}
};
