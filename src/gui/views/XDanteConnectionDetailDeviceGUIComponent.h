#pragma once

#include "gui/views/XDanteDeviceGUIComponent.h"

class DiscoveredDevice;

/**
    The Dante device block as the Dante connection view shows it, and the
    base of that view's tiles, headers and matrix blocks: the Dante block,
    never greyed (it counts as not mapped), with its bounds kept by the view
    rather than the model. A change of its model is read, shown and passed to
    the listeners as a repaint request.

    It reads the Dante box its model is mapped to: the name, the channel
    counts and the channel texts (empty, or 0, without a box).

    Made by the Dante views with a Dante connection-detail device as its
    model. Message thread only.
*/
class XDanteConnectionDetailDeviceGUIComponent : public XDanteDeviceGUIComponent
{
public:
    using XDanteDeviceGUIComponent::XDanteDeviceGUIComponent;

    /** The Dante block's initialisation; then no mapping look and bounds of
        its own. */
    void XobjectInitialize() override;

    /** Reads and shows the model, then asks every listener to repaint. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Whether the model is a Dante connection-detail device. */
    bool hasDetailModel() const;

    /** The mapped box: its Dante name (its name when that is empty). */
    juce::String getDanteBoxName() const;

    /** Its receive (DANTE_NUM_IN) and transmit (DANTE_NUM_OUT) channel counts. */
    int getReceiveChannelCount() const;
    int getTransmitChannelCount() const;

    /** Its receive-channel names, transmit-channel names and labels. */
    juce::StringArray getReceiveChannelNames() const;
    juce::StringArray getTransmitChannelNames() const;
    juce::StringArray getTransmitChannelLabels() const;

protected:
    /** The box the detail model is mapped to, or null. */
    DiscoveredDevice* getDanteBox() const;
};
