#pragma once

#include "devices/XHalvoranDevice.h"

/**
    The plain rack device: a rack unit without a DSP schematic, on the compact
    device chain with the rack device base's attributes and load (including
    the auto-map). It is the base of the rack DSP device, which wraps the
    body written here in its own element.

    Owned by its project; message thread only. Fails as the rack device base does.
*/
class XDravikDevice : public XHalvoranDevice
{
public:
    explicit XDravikDevice (DiscoveredDevice* physicalDevice = nullptr);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikDevice)
};
