#pragma once

#include "containers/XBaseDevice.h"

class XBOMItem;

/**
    What the rack device base and the compact device base do alike, on the
    connectivity chain each stands on (Connectivity: card or module) with the
    device definition of its family (Definition): the mapping attributes
    (MAPPED_DEVICE_ID as a signed decimal when not 0, MAPPED_CONTROL_IP when
    not empty, after the chain's attributes), mapping again on load when the
    auto-map flag is set, the maker rows (20, 42) and bill-of-material line,
    the Dante output label rule, the answers the definition gives (name,
    physical model, processor, flags, DSP type, network-view object), the
    modified mark of a mapping change and the Dante channel mutes.

    Log texts carry the class name the device gives. Owned by its project;
    message thread only, except the deletion notice of XBaseDevice. Failures
    are logged and answered with false; missing definitions give the defaults.
*/
template <typename Connectivity, typename Definition>
class FamilyBaseDevice : public Connectivity,
                         public XBaseDevice
{
public:
    ~FamilyBaseDevice() override;

    //==============================================================================
    /** Sets the auto-map flag; the chain's reset; the device point element names; the device's size. */
    void XobjectInitialize() override;

    /** The chain's copy; a target of another class is logged. A copy starts unmapped. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The chain's load; then, with the auto-map flag and a saved key above 0
        (as a signed number), maps to it (the result does not matter). */
    bool XloadXML (const juce::XmlElement& element) override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The chain's rows, then manufacturer (20) and model (42): the user's texts,
        editable, for a maker of "Unknown" or without a definition; the
        definition's texts, read-only, otherwise. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** Manufacturer and model (the user's texts first), the device's options
        (addDeviceOptions), then the connectivity entry. */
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
    bool XcheckDuplicateMappedIP (const juce::String& ipAddress, juce::String& message) const override;
    int XgetNetworkViewGUIObjectID() const override;

    /** The XBaseDevice operations, then the component marked modified when they succeed. */
    bool XmapPhysicalDevice (juce::uint64 deviceKey) override;
    bool XunmapPhysicalDevice() override;
    bool XsetMappedIPAddress (const juce::String& ipAddress) override;
    bool XclearMappedIPAddress() override;

    bool XcanExportDesign() const override;
    bool XcanImportDesign() const override;
    bool XhasControlMap() const override;
    void XupdateDanteIONamesFromPhysicalDevice (int& receiveCount, int& transmitCount) override;
    int XgetDSPType() const override;

    /** Ask the attached Dante-capable device to mute (unmute) every network audio output; true. */
    bool XmuteDanteTransmitChannels (int, int) override;
    bool XunmuteDanteTransmitChannels (int, int) override;

protected:
    /** className names the device in log texts; autoMapFromStart makes
        every load map, not only those after XobjectInitialize. */
    FamilyBaseDevice (const char* className, bool autoMapFromStart, DiscoveredDevice* physicalDevice);

    /** The component's definition as the family's device definition, or null. */
    const Definition* getDeviceDefinition() const;

    /** The device picture inside the drawn box. */
    bool exportDevicePicture (juce::OutputStream& dxf, juce::Point<int> origin, int& handleCounter);

    /** What the bill-of-material line says of the device's options; nothing here. */
    virtual void addDeviceOptions (XBOMItem&, const Definition&) {}

    /** The size XobjectInitialize gives the device (200 x 300 here). */
    void setInitialSize (int newWidth, int newHeight) noexcept  { initialSize = { newWidth, newHeight }; }

    const char* const className;
    bool autoMap;

private:
    void logAs (int level, const char* functionAndText) const;

    juce::Point<int> initialSize { 200, 300 };

    JUCE_DECLARE_NON_COPYABLE (FamilyBaseDevice)
};
