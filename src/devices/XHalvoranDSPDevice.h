#pragma once

#include "devices/DSPDeviceServices.h"
#include "containers/HalvoranDSPUnit.h"
#include "devices/HalvoranCompiledData.h"
#include "devices/XHalvoranDevice.h"

class XSchematicContainer;

/**
    The project object of a compact DSP processor. It owns the processor's
    DSP schematic (its child, element "SCHEMATIC"); the DSP services walk it.
    A compile turns the first schematic into netlist, presets 0 to 69,
    schematic file image and third-party configuration for the mapped compact
    DSP unit and compares them with what an online unit holds; the device
    keeps them until its next push, which hands them to the unit.

    Saved as "\n<HALVORAN_DEVICE", the compact device's body, "\n</HALVORAN_DEVICE>".

    Made by the factory (with an optional discovered device to map to) and
    owned by its project; owns its schematics. Message thread only. Failures
    are logged at XlogError or given in the message text, and answered with
    false.
*/
class XHalvoranDSPDevice : public XHalvoranDevice,
                           public DSPDeviceServices
{
public:
    /** The highest preset number plus one that a compact processor stores. */
    static constexpr int numPresets = HalvoranCompiledData::numPresets;

    explicit XHalvoranDSPDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XHalvoranDSPDevice() override;

    bool XloadXML (const juce::XmlElement& element) override;
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    bool XisDSPDevice() const override                          { return true; }

    /** A label the schematic reports for a kind, direction and ordinal lands
        on the matching device point, and the device's change message is sent. */
    bool XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                           const juce::String& label) override;

    /** A device point's new label is mirrored into the schematic's IO module,
        addressed by the point's kind, direction and ordinal. */
    bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label) override;

    /** The module preset requests of the schematic's modules, passed to the
        parent with this device's component identifier in place of theirs. */
    bool XisModulePresetNameAvailable (juce::uint16 deviceComponentID, const juce::String& entryName) override;
    int XgetModulePresetCount (juce::uint16 deviceComponentID) override;
    bool XaddModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                           const juce::String& entryName) override;
    bool XremoveModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID) override;

    /** The schematic editor (type 220001) of the first schematic; false (logged) without one. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;
    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    /** The schematic made from the definition's CHILD resource, added and
        given the definition values; null (logged) when it cannot be made. */
    XBaseObject* XcreateDefaultChild() override;

    /** Every schematic's resource pre-compile with allocators of its DSP
        family; a schematic of another family is refused with severity 2. */
    bool XvalidateDevice (int& severity, juce::String& message) override;

    /** Compiles the first schematic for the mapped compact DSP unit (presets
        0 to 69) and compares with an online unit (sync 1 same, 2 differs).
        Another or no unit: mapped false, error code 1, true. No project or
        preset container: error code 2, false. Failures release the data. */
    bool XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                         juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode) override;

    /** Whether the mapped unit still reports what the last compile, not yet
        pushed, found it holding. */
    bool stillHoldsCompiledDesign() override;

    /** Hands the compiled data to the unit (command 14 with fullLoad, else
        13) and releases it; after a successful load the Dante configuration
        follows. */
    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

    /** An online unit's values become the schematics' current values. */
    bool XupdateFromPhysicalDevice (int, int) override;

    bool XexportSchematic (const juce::File& targetFile) override;

    /** Replaces the children by the design of the file when its DSP_TYPE is
        the definition's; the message is replaced on refusal. */
    bool XimportSchematic (const juce::File& sourceFile, juce::String& message) override;

    /** Whether compiled objects are held (between a compile and its push). */
    bool hasCompiledData() const noexcept;

    /** The definition values given to every schematic. */
    void applyDefinitionToSchematics();

    //==============================================================================
    // The compile and load steps this device shares with the console device,
    // which runs them on its own schematics and data.

    /** Every schematic's resource pre-compile with allocators of its DSP
        family; false at the first that fails. */
    static bool xpreCompileSchematics (XBaseDevice& device, const juce::Array<XSchematicContainer*>& schematics,
                                       int& severity, juce::String& message);

    /** Validates and compiles the first schematic into the four pieces and
        takes its file image with its hash into the design. A unit that is no
        compact DSP unit gets the not-mapped message (error code untouched);
        no schematic row 69, and a schematic that cannot be written or read
        back rows 70 or 68, with error code 2; unsupported modules are listed
        between rows 125 and 126 (error code untouched). */
    static bool XgenericCompileDSPDevice (XBaseDevice& device, const juce::Array<XSchematicContainer*>& schematics,
                                          const juce::String& deviceName, DiscoveredDevice* physicalDevice,
                                          XDSPHalvoranNetlist* netlist, XDSPHalvoranPreset* presets,
                                          XDSPTavrinSchematic* design, XDSPHalvoran3rdPartyControlConfig* thirdPartyData,
                                          int& errorCode, juce::String& message);

    /** Hands the four pieces to a compact DSP unit (command 14 with fullLoad,
        else 13), after adding it to the pushed devices. Another unit: the
        not-mapped message; a missing piece (no compile): row 68; no
        schematic: row 69; a refused load: row 67. */
    static bool xloadDSPDataToDevice (const juce::String& deviceName, const juce::Array<XSchematicContainer*>& schematics,
                                      DiscoveredDevice* physicalDevice, XDSPHalvoranNetlist* netlist,
                                      XDSPHalvoranPreset* presets, XDSPTavrinSchematic* design,
                                      XDSPHalvoran3rdPartyControlConfig* thirdPartyData,
                                      juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad, juce::String& message);

    /** XgenericCompileDSPDevice into the data's pieces, which a failure
        releases; an online unit is then compared with compareWithUnit and
        the online state set to 1. */
    static bool compileForUnit (XBaseDevice& device, const juce::Array<XSchematicContainer*>& schematics,
                                const juce::String& deviceName, DiscoveredDevice& physicalDevice,
                                HalvoranCompiledData& data, bool withPresets, juce::uint8& onlineState, int& syncState,
                                int& errorCode, juce::String& message);

    /** 1 when the unit reports the netlist and schematic hashes of the data
        (and, when asked, the hashes of all 70 presets), else 2. */
    static int compareWithUnit (const HalvoranCompiledData& data, const HalvoranDSPUnit& unit, bool withPresets);

    /** Whether the data is complete and compareWithUnit finds the unit holding it. */
    static bool unitHolds (const HalvoranCompiledData& data, const DiscoveredDevice* physicalDevice, bool withPresets);

protected:
    bool recallPresetOnDevice (int presetNumber, PresetRecall::Answer::Ptr answer) override;

private:
    HalvoranDSPUnit* getMappedUnit() const;

    HalvoranCompiledData compiled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranDSPDevice)
};
