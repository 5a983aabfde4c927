#pragma once

#include "devices/XHalvoranDevice.h"

/**
    The compact-family project device of a small hardware control panel (a
    few keys and knobs): one mini panel ("MINI_PANEL") made from the embedded
    layout its definition's CHILD names.

    Its compile, when the device is mapped to a mini-panel unit, builds the
    mini-panel image (15360 bytes of 0xFF into which each mini control writes
    its 64-byte records) and a panel schematic holder. Its push writes the
    device file ("PLEXPAD_MINI_DEVICE" under header type 6) into the panel
    schematic with its MD5 hash, and hands image and schematic to the unit;
    then the rack base's common push runs. A push needs a compile of the
    same device before it. Only the compile re-addresses the controls.

    Made by the factory (700110 to 700114, 700173 to 700177, 700210, 700362
    to 700366, 700408, 700480, 700640, 700641) with an optional discovered
    device; owned by its project; owns its panel, and image and schematic
    between compile and push. Message thread only. Failures are false answers
    with a line in the caller's message text or the log.
*/
class XHalvoranMiniDevice : public XHalvoranDevice
{
public:
    static constexpr int panelTypeID = 130008;
    static constexpr int panelEditorTypeID = 220005;

    explicit XHalvoranMiniDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XHalvoranMiniDevice() override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    //==============================================================================
    /** The mini panel editor (220005) of the first child; editor kind 0. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    /** The mini panel, loaded from the layout resource the definition names. */
    XBaseObject* XcreateDefaultChild() override;

    bool XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                         juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode) override;

    /** Severity 0, true. */
    bool XvalidateDevice (int& severity, juce::String& message) override;

    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

    //==============================================================================
    /** Writes the device file; clears the modified state on success. */
    bool XsaveMiniPanelDeviceXML (const juce::String& targetPath);

    /** Compiles the mini panels among the panels into the image (in list
        order; false at the first that fails). */
    static bool xcompileMiniPanels (const DeviceRemapTables& tables, const XBaseContainer& panels,
                                    const juce::String& deviceName, DiscoveredDevice* physicalDevice,
                                    XHalvoranMiniPanelConfig* image, int& errorCode, juce::String& message);

    /** Hands image and schematic to a mini-panel unit, after adding the unit
        to the pushed devices and hashing the image. */
    static bool xloadMiniPanelToDevice (const juce::String& deviceName, DiscoveredDevice* physicalDevice,
                                        XHalvoranMiniPanelConfig* image, XDSPTavrinSchematic* panelSchematic,
                                        juce::Array<DiscoveredDevice*>& pushedDevices, juce::String& message);

    /** The compiled image and schematic, or null. */
    XHalvoranMiniPanelConfig* getMiniPanelImage() const noexcept   { return miniImage.get(); }
    XDSPTavrinSchematic* getPanelSchematic() const noexcept         { return panelSchematic.get(); }

private:
    void dropCompiledData();

    XHalvoranMiniPanelConfig::Ptr miniImage;
    XDSPTavrinSchematic::Ptr panelSchematic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranMiniDevice)
};
