#pragma once

#include <juce_core/juce_core.h>

/** What the network view asks of the application: a project built from devices. */
class XNetworkViewPanelListener
{
public:
    virtual ~XNetworkViewPanelListener() = default;

    /** The keys of the selected devices, in the order they were selected; never empty. */
    virtual void XnewProjectFromDevicesRequest (const juce::Array<juce::uint64>& deviceKeys) = 0;
};
