#pragma once

#include "devices/XDravikBaseDevice.h"

/**
    The compact device on the card-connectivity chain: the rack device base
    with the compact box size (250 x 120) and the compact maker's name. It is
    the base of the compact DSP, panel and site-manager devices and of the
    plain rack device, each of which wraps the body written here (attributes,
    documents, points, a configurable master card) in its own element; it is
    never made as itself.

    Owned by its project; message thread only. Fails as the rack device base does.
*/
class XHalvoranDevice : public XDravikBaseDevice
{
public:
    explicit XHalvoranDevice (DiscoveredDevice* physicalDevice = nullptr);

    /** The definition's MANUFACTURER; "Tavrin" without a rack device definition. */
    juce::String XgetManufacturerName() const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranDevice)
};
