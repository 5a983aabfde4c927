#pragma once

#include "model/XHalvoranPanelImageConfig.h"
#include "model/XHalvoranWebFileListConfig.h"

#include <juce_core/juce_core.h>

/**
    What a site-manager project device asks of the site-manager physical
    device it is mapped to (XHalvoranSMPhysicalDevice): the physical device
    of the proxies library takes this as a further base, found by a dynamic
    cast of the mapped DiscoveredDevice.

    Asked on the message thread. The request queues remote command 20 on
    the device's proxy, which keeps its own references to the lists, and
    marks the device busy (load state 3); false, queuing nothing, without
    such a proxy.
*/
class HalvoranSMUnit
{
public:
    virtual ~HalvoranSMUnit() = default;

    virtual bool XloadWebFiles (XHalvoranWebFileListConfig::Ptr webFiles, XHalvoranPanelImageConfig::Ptr panelImages,
                                const juce::String& deviceName) = 0;
};
