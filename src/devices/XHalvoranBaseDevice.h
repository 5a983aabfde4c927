#pragma once

#include "containers/XBaseDevice.h"
#include "model/XModuleConnectivityComponent.h"

#include <functional>

class XHalvoranDeviceDefinition;

/**
    The compact device on the module-connectivity chain, the base of the
    console device: its IO points come from its compact device definition
    and its NUM_IN and NUM_OUT, as a schematic module's do, and it answers
    the definition-driven questions of the device interface from that
    definition itself (no processor definition).

    Otherwise it does for its class what the rack device base does: the
    mapping attributes (MAPPED_DEVICE_ID, MAPPED_CONTROL_IP, after the module
    attributes; it maps on every load whose key is above 0), the maker rows,
    the bill-of-material line (no card description), the drawing, the Dante
    output label rule and the Dante channel exchange, which it pushes
    whether or not the push is told to skip Dante. It opens the editors of
    the documents it holds.

    Owned by its project; owns its documents and points. Message thread
    only, except the deletion notice of XBaseDevice. Failures are logged and
    answered with false or null.
*/
class XHalvoranBaseDevice : public XModuleConnectivityComponent,
                            public XBaseDevice
{
public:
    /** Editor types of the documents a compact device holds. */
    static constexpr int schematicEditorTypeID = 220001;
    static constexpr int pcPanelEditorTypeID = 220004;
    static constexpr int miniPanelEditorTypeID = 220005;
    static constexpr int panelEditorTypeID = 220011;
    static constexpr int webPanelEditorTypeID = 220013;

    explicit XHalvoranBaseDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XHalvoranBaseDevice() override;

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXML (const juce::XmlElement& element) override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;
    void XfillBOMList (std::unique_ptr<XBOMItem>& item, bool add, bool& added,
                       juce::OwnedArray<XBOMItem>& list, bool asEquipment,
                       int& equipmentCounter, int& cableCounter) override;
    bool XsetModifiedState (bool flag) override;
    bool XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                const juce::String& label, juce::String& errorText) override;
    bool XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                           const juce::String& label) override;
    bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label) override;
    juce::uint16 XgetDeviceComponentID() override;

    //==============================================================================
    /** The first child decides: a schematic or a mini panel opens one
        editor; PC, touch or rack control panels open one editor for each
        such child in display order 0, 1, 2 ... up to the first gap. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;
    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                              XBaseObject* child) override;

    juce::uint16 XgetComponentID() const override;
    juce::String XgetModelName() const override;
    juce::String XgetPhysicalModel() const override;
    juce::String XgetProcessorName() const override;
    bool XisFixedArchitecture() const override;
    bool XcheckDuplicateMappedIP (const juce::String& ipAddress, juce::String& message) const override;
    int XgetNetworkViewGUIObjectID() const override;
    bool XmapPhysicalDevice (juce::uint64 deviceKey) override;
    bool XunmapPhysicalDevice() override;
    bool XsetMappedIPAddress (const juce::String& ipAddress) override;
    bool XclearMappedIPAddress() override;
    bool XcanExportDesign() const override;
    bool XcanImportDesign() const override;
    bool XhasConfigMap() const override;
    bool XhasControlMap() const override;
    void XupdateDanteIONamesFromPhysicalDevice (int& receiveCount, int& transmitCount) override;
    int XgetDSPType() const override;

    /** System audio (4), network audio (2) and system logic (5) points from the
        definition's counts; anything else from the attached device. */
    int XgetIOCount (int pointType, int direction) const override;

    juce::uint16 XgetMaxAudioIO() const override;
    juce::uint16 XgetMaxNetworkIO() const override;
    juce::uint16 XgetMaxLogicIO() const override;
    juce::uint16 XgetMaxReservedIO() const override;
    juce::uint16 XgetMaxHWChannel() const override;
    juce::uint16 XgetHWModuleID() const override;
    juce::uint16 XgetMaxCPUChannel() const override;
    juce::uint16 XgetCPUModuleID() const override;
    juce::uint16 XgetMaxSystemChannel() const override;
    juce::uint16 XgetSystemModuleID() const override;
    bool XmuteDanteTransmitChannels (int, int) override;

    /** The Dante channel push of the rack device base, skip flag or not; true. */
    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;
    bool XunmuteDanteTransmitChannels (int, int) override;

    //==============================================================================
    /** As the rack device base's, for a compact-family device with a proxy
        only (a Dante device answers 0). */
    int XgetFirmwareSupportState() const;
    bool XhasDevicePassword() const;
    bool XisDeviceLoggedIn() const;

protected:
    const XHalvoranDeviceDefinition* getDeviceDefinition() const;

    /** The size XobjectInitialize gives the device (200 x 300 here). */
    void setInitialSize (int newWidth, int newHeight) noexcept  { initialSize = { newWidth, newHeight }; }

private:
    /** The attached device when it is of the compact or rack family with a proxy. */
    DiscoveredDevice* getCompactDeviceWithProxy() const;

    void addEditorsInDisplayOrder (juce::Component* parentComponent, int editorTypeID,
                                   const std::function<bool (XBaseObject&)>& isEditedKind,
                                   juce::OwnedArray<XBaseObject>& editors);
    void setTransmitMutes (bool mute);

    juce::Point<int> initialSize { 200, 300 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranBaseDevice)
};
