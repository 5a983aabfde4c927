#pragma once

#include "containers/XBaseDevice.h"
#include "model/XCardConnectivityComponent.h"

class XDravikDeviceDefinition;

/**
    The common base of the rack family and of most other device classes: the
    card-connectivity device box (IO points from its cards) joined with the
    device interface, answering the definition-driven questions from its
    rack device definition (and that definition's processor), with the
    answers of XBaseDevice where there is no definition.

    It also owns what those devices share: saving and loading the mapping
    (MAPPED_DEVICE_ID as a signed decimal when not 0, MAPPED_CONTROL_IP when
    not empty, both after the card attributes), mapping again on load when
    its auto-map flag is set, the bill-of-material line with the cards as
    its description, the manufacturer and model property rows (20, 42), the
    device picture in the drawing, the label rules of Dante outputs, the
    generic compile of devices without a schematic, and the exchange of
    Dante channel names, labels, subscriptions and mutes with an attached
    Dante-capable device.

    Made by the factory (with an optional discovered device to map to) and
    owned by its project; owns its documents, cards and points. Message
    thread only, except the deletion notice of XBaseDevice. Failures are
    logged and answered with false; missing definitions give the defaults.
*/
class XDravikBaseDevice : public XCardConnectivityComponent,
                          public XBaseDevice
{
public:
    explicit XDravikBaseDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XDravikBaseDevice() override;

    //==============================================================================
    /** Sets the auto-map flag; the card reset; component flag bit 0; the
        device point element names; the device's size. */
    void XobjectInitialize() override;

    /** The card copy; a target of another class is logged. A copy starts unmapped. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The card load; then, with the auto-map flag and a saved key above 0
        (as a signed number), maps to it (the result does not matter). */
    bool XloadXML (const juce::XmlElement& element) override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The card rows, then manufacturer (20) and model (42): the user's texts,
        editable, for a maker of "Unknown" or without a definition; the
        definition's texts, read-only, otherwise. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The named box in black, then the device picture inside it. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** Manufacturer and model (the user's texts first), the connectivity
        entry, and as description the fitted cards counted by name
        ("2 x (A), 1 x (B)") followed by the Dante card. */
    void XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                       juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                       int& equipmentCounter, int& cableCounter) override;

    /** The component's state and every document's; true. */
    bool XsetModifiedState (bool flag) override;

    /** Dante outputs need a label of their own (message rows 224, 225). */
    bool XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                const juce::String& label, juce::String& errorText) override;
    bool XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                           const juce::String& label) override;
    bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label) override;
    juce::uint16 XgetDeviceComponentID() override;

    //==============================================================================
    juce::uint16 XgetComponentID() const override;
    juce::String XgetModelName() const override;
    juce::String XgetPhysicalModel() const override;
    juce::String XgetProcessorName() const override;
    bool XisFixedArchitecture() const override;
    bool XhasFixedModules() const override;
    bool XcheckDuplicateMappedIP (const juce::String& ipAddress, juce::String& message) const override;
    int XgetNetworkViewGUIObjectID() const override;

    /** The XBaseDevice operations, then the component marked modified when they succeed. */
    bool XmapPhysicalDevice (juce::uint64 deviceKey) override;
    bool XunmapPhysicalDevice() override;
    bool XsetMappedIPAddress (const juce::String& ipAddress) override;
    bool XclearMappedIPAddress() override;

    bool XcanExportDesign() const override;
    bool XcanImportDesign() const override;
    bool XhasConfigMap() const override;
    bool XhasControlMap() const override;
    void XupdateDanteIONamesFromPhysicalDevice (int& receiveCount, int& transmitCount) override;
    juce::String XgetDeviceImageName() const override;
    int XgetDSPType() const override;
    int XgetIOCount (int pointType, int direction) const override;
    juce::uint16 XgetMaxAudioIO() const override;
    juce::uint16 XgetMaxNetworkIO() const override;
    juce::uint16 XgetMaxLogicIO() const override;
    juce::uint16 XgetMaxControlPoints() const override;
    juce::uint16 XgetMaxTriggerIO() const override;
    juce::uint16 XgetMaxReservedIO() const override;
    juce::uint16 XgetMaxHWChannel() const override;
    juce::uint16 XgetHWModuleID() const override;
    juce::uint16 XgetMaxCPUChannel() const override;
    juce::uint16 XgetCPUModuleID() const override;
    juce::uint16 XgetMaxSystemChannel() const override;
    juce::uint16 XgetSystemModuleID() const override;

    /** The compile of devices without a schematic: refuses (error code 1,
        still true) an unattached device that needs a mapping and an
        IP-controlled one without address; reports the attached device's
        name and online state, or the control IP. */
    bool XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                         juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode) override;

    bool XmuteDanteTransmitChannels (int, int) override;

    /** Pushes the Dante channel labels, names and subscriptions to an
        attached Dante-capable device unless skipDante is set; always true. */
    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

    bool XunmuteDanteTransmitChannels (int, int) override;

    //==============================================================================
    /** 0 firmware not supported, 1 or 2 supported (from the identity's proxy
        state word); 2 for a Dante device, 0 for any other or without proxy. */
    int XgetFirmwareSupportState() const;

    /** Whether the attached device's identity carries a device password. */
    bool XhasDevicePassword() const;

    /** Whether that password is empty or the one the user logged in with;
        false when not attached. */
    bool XisDeviceLoggedIn() const;

    /** CTL_PCOL of the definition; 9999999 without. */
    int XgetControlProtocolID() const;

    /** The model names of the device's series (SERIES_MODEL of its rack
        device definition); empty without one. */
    juce::StringArray XgetSeriesModel() const;

    bool isAutoMapped() const noexcept                          { return autoMap; }

    //==============================================================================
    /** Dante configuration requests of the set-up pages and the connection
        view (XDravikBaseDeviceDante.cpp), handed to the mapped device when it
        is Dante-capable and dropped otherwise. Whether the Dante device took
        one shows in its proxy's notifications. Message thread. */
    void XconfigSetDeviceName (const juce::String& newName);
    void XconfigSetDeviceTransmitChannelMute (int channel, bool muted);
    void XconfigSetDeviceTransmitChannelLabel (int channel, const juce::String& label);
    void XconfigSetDeviceReceiveChannelName (int channel, const juce::String& channelName);
    void XconfigClearDeviceReceiveChannel (int channel);
    void XconfigConnectDeviceReceiveChannel (int channel, const juce::String& transmitChannelName,
                                             const juce::String& transmitDeviceName);
    void XconfigDeviceUnicastPerformance (juce::int64 latencyMicroseconds, juce::int64 framesPerPacket);
    void XconfigDeviceEncodingFormat (juce::int64 encoding);
    void XconfigDeviceSamplingRate (juce::int64 samplingRate);
    void XconfigDeviceClockingPerferredMaster (bool preferredMaster);
    void XsendDeviceIdentify();
    void XsendDeviceSoftReset();

protected:
    /** The component's definition as a rack device definition, or null. */
    const XDravikDeviceDefinition* getDeviceDefinition() const;

    /** The size XobjectInitialize gives the device (200 x 300 here). */
    void setInitialSize (int newWidth, int newHeight) noexcept  { initialSize = { newWidth, newHeight }; }

private:
    void setTransmitMutes (bool mute);

    bool autoMap = false;
    juce::Point<int> initialSize { 200, 300 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikBaseDevice)
};
