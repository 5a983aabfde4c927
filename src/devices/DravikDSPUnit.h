#pragma once

#include <juce_core/juce_core.h>

/**
    What a rack DSP project device asks of the rack DSP physical device it is
    mapped to (XDravikDSPPhysicalDevice), beyond the discovered-device role:
    the physical device of the proxies library takes this as a further base,
    and the project device finds it by a dynamic cast of its mapped
    DiscoveredDevice. A mapped device that does not take it is no rack DSP
    unit, and the rack-only requests pass it by.

    Asked on the message thread. Each request queues a remote command on the
    device's rack DSP proxy and keeps its own references to what it sends; it
    answers false, queuing nothing, when the device has no such proxy.
*/
class DravikDSPUnit
{
public:
    virtual ~DravikDSPUnit() = default;

    /** Queues remote command 21 with the preset number. */
    virtual bool XrecallDravikPreset (int presetNumber) = 0;
};
