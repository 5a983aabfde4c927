#pragma once

#include "devices/FamilyBaseDevice.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XDravikDeviceDefinition.h"


/**
    The common base of the rack family and of most other device classes: the
    card-connectivity device box (IO points from its cards) joined with the
    device interface, answering the definition-driven questions from its
    rack device definition (and that definition's processor), with the
    answers of XBaseDevice where there is no definition.

    Besides what it shares with the compact device base (FamilyBaseDevice:
    the mapping attributes after the card attributes, mapping again on load
    once initialised, the maker rows, the Dante label rule and mutes), it
    owns the bill-of-material description of its cards, the device picture
    in the drawing, the generic compile of devices without a schematic, and
    the push of Dante channel names, labels and subscriptions to an
    attached Dante-capable device.

    Made by the factory (with an optional discovered device to map to) and
    owned by its project; owns its documents, cards and points. Message
    thread only, except the deletion notice of XBaseDevice. Failures are
    logged and answered with false; missing definitions give the defaults.
*/
class XDravikBaseDevice : public FamilyBaseDevice<XCardConnectivityComponent, XDravikDeviceDefinition>
{
public:
    explicit XDravikBaseDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XDravikBaseDevice() override;

    //==============================================================================
    /** The named box in black, then the device picture inside it. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    //==============================================================================
    bool XhasFixedModules() const override;
    bool XhasConfigMap() const override;
    juce::String XgetDeviceImageName() const override;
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

    /** Pushes the Dante channel labels, names and subscriptions to an
        attached Dante-capable device unless skipDante is set; always true. */
    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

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
    /** As description, the fitted cards counted by name ("2 x (A), 1 x (B)")
        followed by the Dante card. */
    void addDeviceOptions (XBOMItem& item, const XDravikDeviceDefinition& rackDefinition) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikBaseDevice)
};
