#pragma once

#include "containers/XDanteConnectionListener.h"
#include "devices/XDanteDevice.h"

#include <vector>

/** Told that the Dante details of a connection detail device changed. */
class XDanteDetailListener
{
public:
    virtual ~XDanteDetailListener() = default;
    virtual void XdanteDetailsChanged() = 0;
};

/**
    A Dante device as the Dante connection view shows it: it keeps a label
    and two listener lists (not owned, each listener once) and turns the
    Dante notifications of its mapped device into connection events (codes
    0 to 6 for receive channels, 7 to 15 for transmit channels) and detail
    changes, on the message thread, the last added listener first. Its points
    come from master-card entry 10 of the Dante channel counts.

    Made by the factory (702000); owned by the connection view's container.
    Message thread, except the notifications (see XDanteDevice). A listener
    removes itself before it goes.
*/
class XDanteConnectionDetailDevice final : public XDanteDevice,
                                           public DanteConnectionDetailDevice
{
public:
    explicit XDanteConnectionDetailDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XDanteConnectionDetailDevice() override;

    void XobjectInitialize() override;

    /** The rack base copy; into another detail device also the label. Another
        target logs "XDanteConnectionDetailDevice::XobjectClone: Invalid object type!". */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    void XsetDetailLabel (const juce::String& newLabel)        { label = newLabel; }
    const juce::String& getDetailLabel() const noexcept        { return label; }

    void addConnectionListener (XDanteConnectionListener* listener) override;
    void removeConnectionListener (XDanteConnectionListener* listener) override;
    void addDetailListener (XDanteDetailListener* listener);
    void removeDetailListener (XDanteDetailListener* listener);

    /** Receive count at input entry 10, transmit count at output entry 10;
        the extra count is not used. */
    bool XsetCustomMasterCardConfig (int extraCount, int receiveCount, int transmitCount) override;

    //==============================================================================
    void XdanteDeviceIdentityChanged (const juce::String& deviceName, const juce::String&, const juce::String&) override;
    void XdanteDeviceDetailsChanged() override;
    void XdanteTransmitChannelNameChanged (bool flag, int channel, const juce::String&) override;
    void XdanteTransmitChannelLabelChanged (bool flag, int channel, const juce::String&) override;
    void XdanteTransmitChannelEnableChanged (bool flag, int channel, bool) override;
    void XdanteTransmitChannelMuteChanged (bool flag, int channel, bool) override;
    void XdanteTransmitChannelSamplingRateChanged (int channel, juce::int64) override;
    void XdanteReceiveChannelChanged (bool flag, int channel, const juce::String&) override;
    void XdanteReceiveChannelMuteChanged (bool flag, int channel, bool) override;
    void XdanteReceiveChannelConnectionChanged (bool flag, int channel, const juce::String&) override;
    void XdanteReceiveChannelSamplingRateChanged (int channel, juce::int64) override;

private:
    enum class Side { input, output };

    /** Hands the event to the message thread: each connection listener, the
        last added first, then the change message when asked. */
    void postConnectionEvent (Side side, int eventCode, int channel, bool sendChange);

    void tellConnectionListeners (Side side, int eventCode, int channel);

    juce::String label;
    std::vector<XDanteConnectionListener*> connectionListeners;
    std::vector<XDanteDetailListener*> detailListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteConnectionDetailDevice)
};
