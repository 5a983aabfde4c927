#pragma once

#include "devices/FamilyBaseDevice.h"
#include "model/XHalvoranDeviceDefinition.h"
#include "model/XModuleConnectivityComponent.h"

#include <functional>


/**
    The compact device on the module-connectivity chain, the base of the
    console device: its IO points come from its compact device definition
    and its NUM_IN and NUM_OUT, as a schematic module's do, and it answers
    the definition-driven questions of the device interface from that
    definition itself (no processor definition).

    Otherwise it does for its class what the rack device base does
    (FamilyBaseDevice: the mapping attributes after the module attributes,
    mapping on every load whose key is above 0, the maker rows, the
    bill-of-material line without card description, the Dante output label
    rule and mutes), draws the device, and pushes the Dante channels whether
    or not the push is told to skip Dante. It opens the editors of the
    documents it holds.

    Owned by its project; owns its documents and points. Message thread
    only, except the deletion notice of XBaseDevice. Failures are logged and
    answered with false or null.
*/
class XHalvoranBaseDevice : public FamilyBaseDevice<XModuleConnectivityComponent, XHalvoranDeviceDefinition>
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
    /** The named box, without the points, then the device picture inside it. */
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    //==============================================================================
    /** The first child decides: a schematic or a mini panel opens one
        editor; PC, touch or rack control panels open one editor for each
        such child in display order 0, 1, 2 ... up to the first gap. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;
    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                              XBaseObject* child) override;

    bool XhasConfigMap() const override;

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

    /** The Dante channel push of the rack device base, skip flag or not; true. */
    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

    //==============================================================================
    /** As the rack device base's, for a compact-family device with a proxy
        only (a Dante device answers 0). */
    int XgetFirmwareSupportState() const;
    bool XhasDevicePassword() const;
    bool XisDeviceLoggedIn() const;

private:
    /** The attached device when it is of the compact or rack family with a proxy. */
    DiscoveredDevice* getCompactDeviceWithProxy() const;

    void addEditorsInDisplayOrder (juce::Component* parentComponent, int editorTypeID,
                                   const std::function<bool (XBaseObject&)>& isEditedKind,
                                   juce::OwnedArray<XBaseObject>& editors);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranBaseDevice)
};
