#pragma once

#include "devices/XDravikBaseDevice.h"

/**
    A device of another maker in a project: the rack device base with its own
    element ("THIRD_PARTY_DEVICE") and a 250 x 120 box. Mapping by control IP
    (CTL_MAP), the generic compile and the bill of material are the base's.

    Made by the factory (701005); owned by its project. Message thread only.
*/
class X3rdPartyDevice final : public XDravikBaseDevice
{
public:
    explicit X3rdPartyDevice (DiscoveredDevice* physicalDevice = nullptr);

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (X3rdPartyDevice)
};
