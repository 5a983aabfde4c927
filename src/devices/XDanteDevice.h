#pragma once

#include "devices/XDravikBaseDevice.h"

#include <juce_events/juce_events.h>

/**
    A device of the Dante audio network on the system view: the rack device
    base with its own element ("DANTE_DEVICE") and a 250 x 120 box, whose
    network-audio points follow the Dante channel counts its mapped device
    reports.

    Made by the factory (700057 to 700059, 701002 and the other makers'
    identifiers from 950000); owned by its project. Message thread, except
    the Dante notifications, which arrive on the announcing device's thread
    and are handed on to the message thread with their values copied; one
    for a device that is gone by then is dropped. Master-card failures are
    logged (XlogError) and answered with false.
*/
class XDanteDevice : public XDravikBaseDevice
{
public:
    /** The custom master card's count entries the Dante devices fill. */
    static constexpr int danteChannelEntry = 1;
    static constexpr int danteInterfaceEntry = 6;
    static constexpr int detailChannelEntry = 10;

    explicit XDanteDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XDanteDevice() override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    int XgetNetworkViewGUIObjectID() const override;

    /** 1 when the device needs no mapping; else 0 when unmapped, or the
        mapped device's proxy online state. */
    juce::uint8 XgetMappedDeviceStatus() const override;

    /** Rebuilds the points from a custom master card: receive count inputs
        and transmit count outputs of the Dante kind, and extraCount inputs of
        the interface kind (a negative one: the mapped device's number of Dante
        interfaces, 0 unmapped). False, logged, when the card cannot be made;
        without the card definition the points stay. Message thread. */
    virtual bool XsetCustomMasterCardConfig (int extraCount, int receiveCount, int transmitCount);

    /** New-project labels: input point i takes receive channel name i (empty
        when it is blank), output point i transmit label i or, when that is
        empty, transmit name i; for i below the point count, 128 and the list
        sizes. Posts nothing and leaves the modified state. */
    void XsetInputPointLabels (const juce::StringArray& receiveNames);
    void XsetOutputPointLabels (const juce::StringArray& transmitNames, const juce::StringArray& transmitLabels);

    /** The Dante channel counts changed: rebuilds the points and posts the
        change message, on the message thread. */
    void XdanteDeviceIOCountChanged (int numInputs, int numOutputs) override;

    void XdanteDeviceIdentityChanged (const juce::String&, const juce::String&, const juce::String&) override {}
    void XdanteDeviceInterfaceChanged (int, int, const juce::uint8*, const juce::uint8*) override {}
    void XdanteDeviceInterfaceStatusChanged (int, int, juce::int64) override {}

protected:
    /** Runs the call on the message thread while the device still exists. */
    void callOnMessageThread (std::function<void (XDanteDevice&)> call);

    /** Rebuilds from the three count tables (XCardConnectivityComponent). */
    bool applyMasterCardCounts (const std::array<int, XDeviceIOCard::numCardKinds>& inputs,
                                const std::array<int, XDeviceIOCard::numCardKinds>& outputs);

private:
    // Made on the message thread so that copies can be taken on any thread.
    juce::WeakReference<XDanteDevice> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (XDanteDevice)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDevice)
};
