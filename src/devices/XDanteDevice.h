#pragma once

#include "devices/XDravikBaseDevice.h"

#include <juce_events/juce_events.h>

/**
    A device of the Dante audio network on the system view: the rack device
    base with its own element ("DANTE_DEVICE") and a 250 x 120 box, whose
    network-audio points follow the Dante channel counts its mapped device
    reports. It may carry rack control panels read from the panel document
    its definition names, and be controlled over IP through the generic
    protocol its definition names: the protocol's device parameters are its
    generic-protocol object, saved with the device.

    Made by the factory (700057 to 700059, 701002 and the other makers'
    identifiers from 950000); owned by its project; owns its panels and its
    generic-protocol object. Message thread, except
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

    /** The rack base initialisation; the custom master card's network audio
        counts are offered as properties. */
    void XobjectInitialize() override;

    /** The rack base load, then the generic-protocol object (made from the
        definition when there is none) reads its DEV_ATTR elements; false when
        that read fails. Without DEV_ATTR elements it keeps the protocol's
        defaults. */
    bool XloadXML (const juce::XmlElement& element) override;

    /** "DANTE_DEVICE": the rack base body, then the generic-protocol object's
        DEV_ATTR elements when the device has one. */
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    //==============================================================================
    /** Adds a rack control panel for every "DRAVIK_PANEL" of the panel document
        its definition's CHILD names (the embedded resource of that name, else
        the file in the application data folder's "ThirdPartyControlScreen"
        folder, which must be a general XML file) and answers the last one.
        Null, silently, without CHILD; null and logged without a readable
        document, for a CHILD that is not a plain file name, or when a panel
        fails (those added stay). */
    XBaseObject* XcreateDefaultChild() override;

    /** A control display of each rack control panel, in display order, with
        the panel's name as page name; true. */
    bool XcreateObjectControlPanel (juce::Component* parentComponent, int& panelKind,
                                    juce::OwnedArray<XBaseObject>& panels, juce::StringArray& panelNames) override;

    /** The device's generic-protocol object; made on first demand, filled with
        the device parameters of the protocol CTL_PCOL names. Null without one. */
    XGenericFieldBuffer* XgetGenericProtocol() override;

    /** The protocol description of the generic-protocol definition CTL_PCOL
        names; null without a definition, without CTL_PCOL or without such a
        protocol definition. */
    const XGenericProtocolDescription* XgetControlProtocolDefinition() const override;

    /** The rack base's Dante push (false when it fails); then, for an
        IP-controlled device with a control address and a protocol, the
        protocol's registration with the generic DSP service, whose answer
        (and message) it returns. True otherwise. */
    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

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
