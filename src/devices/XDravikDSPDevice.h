#pragma once

#include "devices/DSPDeviceServices.h"
#include "containers/DravikDSPUnit.h"
#include "devices/XDravikDevice.h"

#include <memory>

class XDravikControlDevice;
class XIOBoardDefinition;
class XSchematicContainer;

/**
    The project object of a rack DSP processor. It owns the processor's DSP
    schematic (its one child, element "SCHEMATIC"), optionally a built-in
    control device (a rack control device saved inside its element) and a
    CAN controller container (when its definition has CAN), and carries the
    three site options of a rack processor: web server, scheduler and project
    controller (WEB_OPTION, SCHEDULE_OPTION, CONTROLLER_OPTION, written as
    "TRUE" when set). It refers to the rack control devices it serves by
    their component identifiers (LUMORA_ID); 0xFFFF stands for the built-in
    one and is never saved, but returns in front on load when a built-in
    control device was saved. The DSP services walk its schematic.

    Saved as "\n<DRAVIK_DSP_DEVICE", the rack device's attributes and the
    options, ">", the schematic, the points, the built-in control device's
    element, the CAN controller's element, "\n</DRAVIK_DSP_DEVICE>".

    Made by the factory (with an optional discovered device to map to) and
    owned by its project; owns its schematic, built-in control device and CAN
    controller. Message thread only. Failures are logged at XlogError and
    answered with false; a failed load keeps what was read so far.
*/
class XDravikDSPDevice : public XDravikDevice,
                         public DSPDeviceServices
{
public:
    /** The object type of the CAN controller container and of the schematic. */
    static constexpr int canControllerTypeID = 130025;

    explicit XDravikDSPDevice (DiscoveredDevice* physicalDevice = nullptr);
    ~XDravikDSPDevice() override;

    //==============================================================================
    /** Options off, the new-device flag set, control-device lists emptied,
        built-in control device and CAN controller deleted; the rack device's
        initialisation; then a CAN controller when the definition has CAN. */
    void XobjectInitialize() override;

    /** The card component's copy into another rack DSP device, with the
        options; the target's built-in control device and CAN controller are
        replaced by copies of this device's (the copy's panel parameters
        owned by the target). */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The children, then the built-in control device's children into the target's. */
    bool XcloneChildren (XBaseContainer* target) override;

    bool XloadXML (const juce::XmlElement& element) override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** After the rack device's rows: scheduler (165) and project controller
        (166) when the definition offers them, showing "Enable as Master"
        (GUI row 721) when on, else "Disable" (269). */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** Rows of the card component first. Rows 165 and 166 switch the role
        (on for GUI row 721's text): in a project, turning the scheduler on
        is refused with the warning of message row 286 when a site manager
        runs the schedule; another rack DSP device holding the role is asked
        about (rows 282, 283) and Cancel refuses. The role then moves to this
        device alone. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** As the rack device base, and also on the built-in control device. */
    bool XsetModifiedState (bool flag) override;

    /** A label the schematic reports for a kind, direction and ordinal lands
        on the matching device point, and the device's change message is sent. */
    bool XsetIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, int reserved,
                           const juce::String& label) override;

    /** A device point's new label is mirrored into the schematic's physical IO card module,
        addressed by the point's kind, direction and ordinal. */
    bool XsyncIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint, const juce::String& label) override;

    //==============================================================================
    bool XisDSPDevice() const override                          { return true; }

    /** The module preset requests of the schematic's modules, passed to the
        parent with this device's component identifier in place of theirs. */
    bool XisModulePresetNameAvailable (juce::uint16 deviceComponentID, const juce::String& entryName) override;
    int XgetModulePresetCount (juce::uint16 deviceComponentID) override;
    bool XaddModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                           const juce::String& entryName) override;
    bool XremoveModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID) override;

    /** The schematic editor (type 220001) of the first child; false (logged)
        when the first child is no schematic. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    /** A schematic editor for a schematic child; null (logged) otherwise. */
    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    /** The schematic made from the definition's CHILD resource, added and
        given the definition values; null (logged) when it cannot be made. */
    XBaseObject* XcreateDefaultChild() override;

    //==============================================================================
    // Card hooks: the schematic follows the device's cards.

    /** The schematic's sampling-rate code; 0 without a schematic. */
    int XgetSampleRateClass() const override;

    void XcardSlotChanged (int slotNumber, int cardModuleID, int numPoints) override;
    void XdanteOptionChanged (int cardModuleID, int points) override;
    void XnetworkLogicOptionChanged (int cardModuleID, int points) override;
    void XnetworkControlOptionChanged (int cardModuleID, int points) override;

    /** The card's points; the definition values are then due to be applied
        to the schematics again, once the whole rebuild is done. */
    bool XgenerateCardIOPoints (const XDeviceIOCard& card, int limit, int slotNumber, int kindIndex,
                                int kindCode, int direction, CardPointRebuild& rebuild) override;

    /** Rebuilds the points from the cards, then applies the definition values
        to the schematics once when any card's points were generated: once per
        load and per card edit, not once per card, kind and direction. */
    bool XreConstructIOPointsFromDefinition() override;

    //==============================================================================
    // Compile and push (XDravikDSPDeviceCompile.cpp).

    /** Compiles the schematic for the mapped rack DSP unit into the four
        compiled objects the device then holds until its push, and compares
        them with what an online unit holds (sync 1 same, 2 differs, 4 other
        sampling rate). Another or no unit: mapped false, error code 1, true.
        No project or preset container: error code 2, false. Any failure
        releases the compiled objects. */
    bool XcompileDevice (const DeviceRemapTables& tables, bool& mapped, juce::String& mappedName,
                         juce::uint8& onlineState, int& syncState, juce::String& message, int& errorCode) override;

    /** Every schematic's resource pre-compile with fresh IO buffer
        allocators of its family; false at the first that fails, with the
        pre-compile's severity and message. */
    bool XvalidateDevice (int& severity, juce::String& message) override;

    /** Fills the network tables, hands the compiled objects to the unit (load
        command 14 with fullLoad, else 13) and releases them; after a
        successful load the Dante configuration follows. */
    bool XpushProjectToPhysicalDevice (juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad,
                                       bool skipDante, juce::String& message) override;

    /** An online unit's values become the schematic's current values. */
    bool XupdateFromPhysicalDevice (int, int) override;

    bool XisSchedulerOutOfDate (const juce::String& scheduleHash) const override;
    bool XisControllerOutOfDate (const juce::String& controlSchematicHash) const override;

    /** Whether the mapped unit still reports what the last compile, not yet
        pushed, found it holding. */
    bool stillHoldsCompiledDesign() override;

    /** Whether compiled objects are held (between a compile and its push). */
    bool hasCompiledData() const noexcept;

    //==============================================================================
    DeviceKind getDeviceKind() const override                   { return DeviceKind::rackDSP; }
    bool offersProjectRole (ProjectRole role) const override;
    bool hasProjectRole (ProjectRole role) const override;
    void setProjectRole (ProjectRole role, bool shouldHaveRole) override;
    bool isNewDevice() const override                           { return newDevice; }

    //==============================================================================
    // Attached rack control devices (XDravikDSPDeviceControlDevices.cpp). A
    // change posts the change message and marks the device modified; a
    // refusal changes nothing. Message thread.

    bool XhasControlDevice (XBaseDevice* device) const;

    /** False for no rack control device, or one whose pointer or component
        identifier is attached already. */
    bool XaddControlDevice (XBaseDevice* device);

    /** False for no rack control device, one not attached, or one whose
        identifier alone was removed from the identifier list. */
    bool XremoveControlDevice (XBaseDevice* controlDevice) override;

    juce::Array<juce::uint16> XgetControlDeviceIDs() const   { return attachedControlDeviceIDs; }
    juce::Array<XBaseDevice*> XgetControlDevices() const     { return attachedControlDevices; }

    /** True when both attached lists hold entries. */
    bool XhasControlDevices() const;
    void resolveDeviceReferences (const XBaseContainer& container) override;

    //==============================================================================
    // A new project's device and the system view's questions
    // (XDravikDSPDeviceNewDesign.cpp). Message thread.

    /** The first schematic among the children takes the rate as its
        SAMPLING_RATE; nothing is recalculated or posted. Nothing without one. */
    void XsetSamplingRate (int samplingRate);

    /** The CAN flag of the rack device definition; false without one. */
    bool XhasCAN() const;

    //==============================================================================
    bool XexportSchematic (const juce::File& targetFile) override;
    bool XimportSchematic (const juce::File& sourceFile, juce::String& message) override;

    //==============================================================================
    bool isWebOptionOn() const noexcept                         { return webOption; }
    void setWebOption (bool shouldBeOn) noexcept                { webOption = shouldBeOn; }

    const juce::Array<juce::uint16>& getAttachedControlDeviceIDs() const noexcept   { return attachedControlDeviceIDs; }
    void setAttachedControlDeviceIDs (const juce::Array<juce::uint16>& ids);
    const juce::Array<XBaseDevice*>& getAttachedControlDevices() const noexcept     { return attachedControlDevices; }

    XDravikControlDevice* getBuiltInControlDevice() const noexcept  { return builtInControlDevice.get(); }
    XBaseObject* getCANController() const noexcept                   { return canController.get(); }

    /** Puts 0xFFFF in front when a built-in control device exists and the
        list lacks it; removes the first 0xFFFF when none exists. */
    void normaliseAttachedControlDeviceIDs();

    /** The attached control devices looked up again from the identifiers,
        among the devices of the container holding this one; nothing outside one. */
    void rebuildAttachedControlDevices();

    /** The definition values applied to a schematic: hardware panel name,
        fixed module channel counts, DSP type and core count, DSP resources and
        allowed sampling rates. */
    void applyDefinitionValues (XSchematicContainer& schematic);

private:
    bool hasDefinitionFlag (int flag) const;
    void replaceNetworkCardModule (int cardModuleID, int slot, int points);
    const XIOBoardDefinition* findDefaultDanteBoard (int samplingRate) const;
    void placeDefaultCardModules (XSchematicContainer& schematic);
    void placeImportedCardModules (XSchematicContainer& schematic, int notedSamplingRate);
    void placeNetworkGPIOAndTriggerModules (XSchematicContainer& schematic);
    void adoptSamplingRate (XSchematicContainer& schematic, int samplingRate);

    DravikDSPUnit* getMappedUnit() const;
    void releaseCompiledData();
    bool compileForUnit (DiscoveredDevice& physicalDevice, const juce::String& deviceName,
                         juce::String& controlDeviceHash, int& errorCode, juce::String& message);
    bool writeControlDeviceFile (const juce::File& file, juce::String& hash) const;
    void writeCardList();
    void fillNetworkTables();

    /** With the controller role, the generic protocols the control schematic
        uses are written to the file and carried by the netlist; false when
        they cannot be written. */
    bool attachControllerProtocols (const juce::File& protocolFile);
    bool loadCompiledData (DravikDSPUnit& unit, DiscoveredDevice& physicalDevice, const juce::String& deviceName,
                           juce::Array<DiscoveredDevice*>& pushedDevices, bool fullLoad, juce::String& message);
    int compareWithUnit (const DravikDSPUnit& unit, const juce::String& controlDeviceHash);

    XDSPDravikNetlist::Ptr compiledNetlist;
    XDSPDravikPreset::Ptr compiledPresets;
    XDSPTavrinSchematic::Ptr compiledDesign;
    XDSPTavrin3rdPartyControlConfig::Ptr compiledThirdPartyData;
    juce::String compiledControlDeviceHash;
    bool loadBuiltInControlDevice (const juce::XmlElement& element);
    bool loadCANControllers (const juce::XmlElement& element);

    bool webOption = false, schedulerOption = false, controllerOption = false;
    bool definitionValuesDue = false;
    bool newDevice = false;

    juce::Array<juce::uint16> attachedControlDeviceIDs;
    juce::Array<XBaseDevice*> attachedControlDevices;

    std::unique_ptr<XDravikControlDevice> builtInControlDevice;
    std::unique_ptr<XBaseObject> canController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikDSPDevice)
};
