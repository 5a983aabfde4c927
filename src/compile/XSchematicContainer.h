#pragma once

#include "containers/XDocumentContainer.h"
#include "schematic/XDSPCompilableComponent.h"
#include "schematic/XModuleComponentListener.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

class DiscoveredDevice;
class XBaseDevice;
class XCardConnectivityComponent;
class XCompilableComponent;
class XDSPCompilableComponent;
class XDSPIOModuleComponent;
class XDSPModuleComponent;
class XDSPPhysicalIOCardComponent;
class XUniqueName;
struct XDSP3rdPartyControlEntry;
class XDSPTavrin3rdPartyControlConfig;
class XDSPTavrinNetlist;
class XDSPTavrinPreset;
class XModulePresetValue;

/**
    The DSP schematic of one DSP device (object type 130005): the document
    whose children are the device's DSP modules, DSP IO modules and card
    modules with their links, plus four system modules that stand for the
    device's own processing blocks and are not children: CPU_COMP (component
    identifier 1), HW_COMP (2), SYS_COMP (3) and SYS_COMP_CORE2 (4). Each
    system module is built from the DEF_ID of its saved element and must be a
    processing module (XDSPCompilableComponent).

    It also keeps the compile settings and resource figures of the device:
    the processor family (DSP_TYPE, 0 compact, 1 rack), the core count, the
    sampling-rate code (0 "48KHz", 1 "96KHz", 2 "192KHz") with the codes the
    device allows, and the MIPS and memory use per core and the buffer
    figures that the pre-compile fills in.

    Besides the document itself it carries the module services the DSP devices
    offer over all modules (presets, current values and third-party controls:
    XSchematicModuleServices.cpp) and the card modules that a rack device's
    option cards and network blocks stand for (XSchematicCardModules.cpp).
    Services walk HW_COMP, SYS_COMP, SYS_COMP_CORE2, CPU_COMP, then the DSP
    module children in child order.

    Saved as "\n<SCHEMATIC", the document attributes, DSP_TYPE, NUM_DSP_CORE,
    SAMPLING_RATE, MIPS and Memory1 to Memory7 (one value per core), the two
    buffer figures, MODEL="Generic" and FILE_HASH of 32 blanks, ">", the
    children and editing attributes, each present system module wrapped in an
    element of its name (CPU_COMP, HW_COMP, SYS_COMP, SYS_COMP_CORE2), and
    "\n</SCHEMATIC>". A schematic file is that element inside the XML file
    header of type 1.

    Owned by its DSP device; owns its children and its system modules.
    Message thread only. Failures are logged at XlogError and answered with
    false (or nothing); a failed load leaves what was read so far.
*/
class XSchematicContainer : public XDocumentContainer,
                            public XModuleComponentListener
{
public:
    static constexpr int typeID = 130005;

    /** The component identifiers of the system modules. */
    static constexpr juce::uint16 cpuComponentID = 1;
    static constexpr juce::uint16 hardwareComponentID = 2;
    static constexpr juce::uint16 systemComponentID = 3;
    static constexpr juce::uint16 systemCore2ComponentID = 4;

    static constexpr int maxCores = 2;
    static constexpr int numMemoryKinds = 7;

    /** Property rows. */
    static constexpr int samplingRateRow = 43;
    static constexpr int firstUseRow = 44;

    /** The container kind bit of a DSP schematic. */
    static constexpr int kindBit = 1 << 1;

    /** Preset slots of a module: 0 to numPresets - 1. */
    static constexpr int numPresets = 200;

    XSchematicContainer();
    ~XSchematicContainer() override;

    //==============================================================================
    // Files and buffers.

    /** Loads the first SCHEMATIC element under the root of a schematic file. */
    bool XloadSchematicXML (const juce::String& filePath);

    /** Writes the schematic file: the work file in the application data folder
        ("temp_Schematic.xml"), then the target replaced atomically with the
        same content; success clears the modified state (system modules
        included). The with-values flag goes to every module's XsaveXML. A
        target in the data folder (a compile's or an import's work file) is
        the application's own and written through no link; one elsewhere is
        the user's (DataHolderFiles::saveFileAt). */
    bool XsaveSchematicXML (const juce::String& filePath, bool withValues);

    bool XloadContainerXMLFromResource (const juce::String& resourceName) override;
    bool XloadContainerXMLFromDataBuffer (const void* data, size_t size) override;

    //==============================================================================
    // Object slots.

    /** The base load (attributes, COMPONENT children), then the system
        modules from their elements, then the card modules' associated modules. */
    bool XloadXML (const juce::XmlElement& element) override;
    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The document rows; the use rows 44 to 59 per core; row 43 with the
        allowed sampling rates; on a rack schematic inside a card device, that
        device's card rows. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The document rows first; row 43 sets the sampling rate (false when it
        is the current one); on a rack schematic inside a card device, the
        device's card rows. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

    /** The container's state, then the same for the system modules. */
    bool XsetModifiedState (bool flag) override;

    //==============================================================================
    // Container slots.

    /** The base clone; into another schematic also DSP_TYPE, copies of the
        system modules and the card modules' associated modules. */
    bool XcloneChildren (XBaseContainer* target) override;

    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;
    std::unique_ptr<XBaseObject> XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                               XBaseObject* child) override;

    bool XisContainerKindInMask (int kindMask) const override;

    /** A child first; then the system module of identifiers 1 to 4. */
    XBaseObject* XgetChildByComponentID (juce::uint16 identifier) const override;
    juce::String XgetChildName (juce::uint16 identifier) const override;

    /** A DSP module takes the schematic's family; the document's add and
        canvas fit; a DSP module gets the schematic as module listener and a
        processing module its cost. A module that brings third-party control
        entries outside a load (a paste, an undo) has its device settle the
        names (XDSPBaseDevice::settleThirdPartyControlNames): entries of the
        new module that another entry's name holds get free names. */
    void XaddChild (std::unique_ptr<XBaseObject> child) override;

    /** A DSP module first loses its presets (preset -1: the device forgets
        its third-party control names, while the module keeps its entries for
        an undo that brings it back) and the schematic as listener; then the
        document's remove and canvas fit. */
    void XremoveChild (XBaseObject* child) override;

    //==============================================================================
    // Module listener: a rebuilt module has its cost recomputed and marks the
    // resources for recalculation.
    void moduleRebuilt (XCompilableComponent* module) override;

    //==============================================================================
    // Module services (walk order: HW_COMP, SYS_COMP, SYS_COMP_CORE2, CPU_COMP,
    // then the DSP module children).

    bool XapplyPreset (int presetNumber);
    bool XremoveModulePresets (int presetNumber);
    bool XcopyPreset (int sourceNumber, int targetNumber);
    bool XsetCurrentValueToPreset (int presetNumber);
    bool XhasModulePreset (int presetNumber) const;
    void XcollectPresetParameterList (juce::Array<XModulePresetValue*>& list, int presetNumber,
                                      const juce::String& deviceName);
    bool XhasModule3rdPartyControls() const;
    void XcountModule3rdPartyControls (int& count) const;
    void XcollectModule3rdPartyControlNames (XUniqueName& registry) const;

    /** Every module of the walk registers and counts its entries, an entry
        whose name the registry already holds renamed first
        (XDSPModuleComponent::settleModule3rdPartyControlNames). */
    void settleModule3rdPartyControlNames (XUniqueName& registry, int& entryCount);

    void XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>& list, int& runningCounter,
                                            juce::uint16 deviceComponentID, const juce::String& deviceName);
    bool XaddModule3rdPartyControl (int key, juce::uint16 moduleComponentID, const juce::String& entryName,
                                    XUniqueName& registry, int& entryCount);
    bool XremoveModule3rdPartyControl (int key, juce::uint16 moduleComponentID, XUniqueName& registry,
                                       int& entryCount);

    /** Sets one value of a module's preset, creating the preset when its slot
        is empty; false for an unknown module or a preset number of 200 or more. */
    bool XsetModulePresetValue (int presetNumber, juce::uint16 moduleComponentID, juce::uint8 mt, juce::uint8 c,
                                juce::uint8 a, juce::uint8 p, const juce::var& value);
    bool XregenerateCurrentValueLists (juce::uint64 deviceID);

    //==============================================================================
    // Card modules (rack family only, except XsetIOModulePointLabel).

    /** Slots of the network blocks and the trigger-action card. */
    static constexpr int danteSlot = 31;
    static constexpr int triggerActionSlot = 32;
    static constexpr int networkLogicSlot = 33;
    static constexpr int networkControlSlot = 34;

    /** The object type that stands for an empty slot. */
    static constexpr int emptySlotType = 9999999;

    bool XreplaceCardModuleToSchematic (int objectType, int slot, int pointsPerCard);
    bool XreplaceNetworkCardModuleToSchematic (int objectType, int slot, int pointCount);
    bool xclearCardModuleFromSchematic (int slot);
    bool xclearCardModuleFromSchematic();
    void xreOrderCardModulesInSchematic();
    void XsetPhysicalIOCardModulePointLabel (int pointType, int direction, int number, const juce::String& label);
    void XsetIOModulePointLabel (int pointType, int direction, int number, const juce::String& label);

    //==============================================================================
    // DSP resources and the pre-compile (XSchematicPreCompile.cpp).

    /** The base reserve factors of the compact and rack families (single precision). */
    static constexpr float compactReserveFactor = 0.13f;
    static constexpr float rackReserveFactor = 0.15f;

    /** Cycles each inter-core audio buffer costs on every core. */
    static constexpr juce::uint32 interCoreBufferCycles = 300;

    /** The first half of a compile: resets and counts the DSP modules, orders
        them into orderedModules and gives their points buffers, computes the
        modules' costs, spreads them over the cores and numbers them, and on
        two-core devices renumbers the buffers (inter-core ones first) into
        the remaps. With interactive set, MIPS or memory above the limits asks
        the user or refuses. False with the result code 2 and the reason in
        errorText (codes appended, resource refusals replacing it). */
    bool xpreCompileSchematic (XBaseDevice* device, juce::Array<XDSPCompilableComponent*>& orderedModules,
                               juce::uint16& moduleCount, juce::uint16& ioPointCount, juce::uint16& nextAudioBuffer,
                               juce::uint16& nextLogicBuffer, juce::uint16& lastInterCoreAudioBuffer,
                               juce::uint16& lastInterCoreLogicBuffer, bool& multiCore, XIOBufferRemap& audioRemap,
                               XIOBufferRemap& logicRemap, bool interactive, int& resultCode, juce::String& errorText);

    /** Gives every physical IO card module the IO base number of its kind. */
    void xresetPhysicalIOCardOffsets();

    /** Stores the device's resources, keeps the sampling rate inside the
        allowed codes and recomputes the average use (when due). */
    void XsetDSPResourceLimits (juce::uint32 newMipsPerCore, const std::array<juce::uint32, numMemoryKinds>& newMemorySizes,
                                int fallbackBufferCount1, int fallbackBufferCount2, const juce::Array<int>& allowedCodes);

    /** The average use of the cores (only while the resources are dirty):
        every module's cost (recomputed when asked) added up and spread
        evenly; gives back the totals. */
    void xcalculateSchematicResource (bool recompute, int audioBufferFigure, int logicBufferFigure,
                                      juce::uint64& totalMips, std::array<juce::uint64, numMemoryKinds>& totalMemory);

    /** Places the ordered modules on the cores (only while the resources are
        dirty), numbers them and stores the use per core; failed is set when a
        limited module type overflows the last core. */
    void xassignModulesToCores (int audioBufferFigure, int logicBufferFigure,
                                const juce::Array<XDSPCompilableComponent*>& orderedModules, bool& failed,
                                juce::String& errorText);

    juce::uint32 getMipsPerCore() const noexcept                            { return mipsPerCore; }
    const std::array<juce::uint32, numMemoryKinds>& getMemorySizes() const noexcept  { return memorySizes; }

    /** The base reserve in cycles of one core of the schematic's family. */
    juce::uint32 getBaseReserve() const noexcept;

    /** The Data Mem A words kept for IO buffers. */
    juce::int64 getIOBufferReserve (int audioBufferFigure, int logicBufferFigure) const noexcept;

    /** Whether the last core assignment found a core whose MIPS (index 0) or
        memory kind (1 to 7) had no capacity at all (no MIPS per core, or a
        buffer reserve that leaves nothing of Data Mem A): such a figure counts
        as over every limit. */
    bool hasCapacityShortage (int index) const noexcept;

    //==============================================================================
    // The compile (XSchematicCompile.cpp) and the check before it
    // (XSchematicModuleValidation.cpp).

    /** Turns the schematic into the device's netlist, preset data and
        third-party configuration data: installs the family's IO-buffer
        allocators as the current pair, runs the pre-compile, writes the
        netlist, presets and third-party entries, then closes and hashes the
        netlist (and writes the debug files when LOG_DSP_DEBUG is on). The
        data objects belong to the caller, already initialised for the device.
        False, with the result code 2 and the reason appended to errorText,
        when there is no netlist, the family is neither compact nor rack, or a
        step refuses; the data are then incomplete. The current allocator pair
        is empty again on every way out. Message thread only. */
    bool XcompileSchematic (XBaseDevice* device, XDSPTavrinNetlist* netlist, XDSPTavrinPreset* presetData,
                            XDSPTavrin3rdPartyControlConfig* configData, int& resultCode, juce::String& errorText);

    /** Writes the module records in execution order, the parameters of the
        system modules and then of the modules in component-identifier order
        (and the action-trigger channels of a rack CPU module between them),
        then each core's header record. Enforces the family's record, parameter,
        meter and per-core IO-pin limits; a refusal sets the result code 2,
        appends the reason and stops, leaving what was written. */
    bool xgenerateSchematicNetlist (const juce::Array<XDSPCompilableComponent*>& orderedModules,
                                    const juce::Array<XDSPCompilableComponent*>& sortedModules,
                                    XDSPTavrinNetlist* netlist, int numCores, juce::uint16 nextAudioBuffer,
                                    juce::uint16 nextLogicBuffer, juce::uint16 lastInterCoreAudioBuffer,
                                    bool multiCore, const XIOBufferRemap& audioRemap, const XIOBufferRemap& logicRemap,
                                    int& resultCode, juce::String& errorText);

    /** For every preset slot the project names (0-69 compact, 0-199
        otherwise), the values of the system modules, then of the sorted
        modules. Outside a project nothing is written and the step succeeds. */
    bool xgeneratePresetData (const juce::Array<XDSPCompilableComponent*>& sortedModules, XDSPTavrinPreset* presetData,
                              int& resultCode, juce::String& errorText);

    /** The third-party control entries of the system modules, then of the sorted modules. */
    bool xgenerate3rdPartyConfigData (const juce::Array<XDSPCompilableComponent*>& sortedModules,
                                      XDSPTavrin3rdPartyControlConfig* configData, int& resultCode,
                                      juce::String& errorText);

    /** Marks every DSP module child valid, then refuses (valid flag cleared,
        one line appended) each whose definition does not run on the device's
        processor or, on a rack schematic, at the schematic's sampling rate.
        The physical device is not read. False when a module was refused, or
        without a device (SCH0007 appended, no flag touched). */
    bool XvalidateDSPModules (XBaseDevice* device, DiscoveredDevice* physicalDevice, juce::String& messageText);

    //==============================================================================
    // Checks around editing (XSchematicDeviceSettings.cpp). None adds or removes a child.

    /** True when at least `limit` DSP modules of exactly this type are
        children; a limit of 0 is always reached. */
    bool XisModuleLimitReached (int moduleTypeID, juce::uint32 limit) const;

    /** False, with that definition's name in `name`, at the first DSP module
        whose definition identifier is in the list; true otherwise. */
    bool XfindConflictingModule (const juce::Array<int>& definitionIDs, juce::String& conflictingName) const;

    /** Marks each DSP module supported or not by the processor and by the
        schematic's sampling rate, appending one line per refused module to
        the caller's text. True when all are supported. */
    bool XvalidateModuleDefinitions (const juce::String& processorName, juce::String& messageText);

    /** Passes a new sampling-rate class to the device's cards: only on a
        rack schematic (DSP type 1) inside a card device. */
    void XupdateDeviceCardSlots (int samplingRateClass);

    /** What the mic/line pre screen works on: the hardware panel name, the
        audio input module (type 3; null when absent) and the fixed modules
        (null where absent). */
    void XgetMicPreInfo (juce::String& panelName, XDSPIOModuleComponent*& inputModule,
                         XDSPCompilableComponent*& hardware, XDSPCompilableComponent*& system,
                         XDSPCompilableComponent*& cpu) const;

    //==============================================================================
    // Device settings: a DSP device copies its definition's figures in after it
    // has built, loaded or replaced the schematic. Not saved unless noted; no
    // modified flag is set.

    /** The definition's HW_PANEL_NAME. */
    void XsetHardwarePanelName (const juce::String& panelName);

    /** Input channels of the hardware, system (both cores) and CPU modules,
        each rebuilt; the hardware module also takes its mic-pre and logic
        output limits. Absent modules are skipped. */
    void XsetFixedModuleChannelCounts (juce::uint16 hardwareChannels, juce::uint16 systemChannels,
                                       juce::uint16 cpuChannels, juce::uint16 micPreChannels,
                                       juce::uint16 logicOutChannels);

    /** The schematic's DSP type and core count (saved), and the DSP type of
        every fixed module and DSP module child. */
    void XsetDSPTypeAndCoreCount (int newDSPType, int newCoreCount);

    /** Active physical IO of every IO module child of the IO kind code: a
        source module takes the input count, any other the output count. */
    void XsetActivePhysicalIOCounts (int ioKind, int inputCount, int outputCount);

    //==============================================================================
    // Settings and figures (the device and the pre-compile set them).

    int getDSPType() const noexcept                         { return dspType; }
    void setDSPType (int newType) noexcept                  { dspType = newType; }
    int getCoreCount() const noexcept                       { return coreCount; }
    void setCoreCount (int newCount) noexcept               { coreCount = newCount; }
    int getSamplingRate() const noexcept                    { return samplingRate; }
    void setSamplingRate (int newCode) noexcept             { samplingRate = newCode; }
    const juce::Array<int>& getAllowedSamplingRates() const noexcept   { return allowedSamplingRates; }
    void setAllowedSamplingRates (const juce::Array<int>& codes)       { allowedSamplingRates = codes; }

    /** Use in percent of core 0 or 1. */
    double getMipsUse (int core) const noexcept;
    void setMipsUse (int core, double percent) noexcept;
    double getMemoryUse (int core, int kind) const noexcept;
    void setMemoryUse (int core, int kind, double percent) noexcept;

    int getAudioIOBuffer() const noexcept                   { return audioIOBuffer; }
    int getLogicIOBuffer() const noexcept                   { return logicIOBuffer; }
    void setIOBufferFigures (int audio, int logic) noexcept { audioIOBuffer = audio; logicIOBuffer = logic; }

    bool isResourceDirty() const noexcept                   { return resourceDirty; }
    void setResourceDirty (bool isDirty) noexcept           { resourceDirty = isDirty; }

    const juce::String& getHardwarePanelName() const noexcept          { return hardwarePanelName; }

    /** The system modules; null when absent. */
    XDSPCompilableComponent* getCPUModule() const noexcept              { return cpuModule.get(); }
    XDSPCompilableComponent* getHardwareModule() const noexcept         { return hardwareModule.get(); }
    XDSPCompilableComponent* getSystemModule() const noexcept           { return systemModule.get(); }
    XDSPCompilableComponent* getSystemCore2Module() const noexcept      { return systemCore2Module.get(); }

private:
    /** The element names and identifiers of the system modules. */
    struct SystemSlot
    {
        const char* elementName;
        juce::uint16 componentID;
        const char* loadFailure;
        std::unique_ptr<XDSPCompilableComponent> XSchematicContainer::* module;
    };

    static const std::array<SystemSlot, 4>& getSystemSlotsInSaveOrder();

    // Loading and saving.
    bool loadSystemModules (const juce::XmlElement& element);
    bool loadSchematicText (const juce::String& text, const juce::String& parseFailure,
                            const juce::String& nodeMissing);
    bool writeSchematicFile (juce::OutputStream& stream, bool withValues) const;
    void setCardAssociates();
    void setCardAssociates (XDSPPhysicalIOCardComponent& card) const;

    // Walks.
    juce::Array<XDSPModuleComponent*> getModulesInWalkOrder() const;
    juce::Array<XBaseObject*> getChildrenInOrder() const;
    XDSPModuleComponent* findModule (juce::uint16 moduleComponentID) const;

    // Cards.
    juce::Array<XDSPPhysicalIOCardComponent*> getCardModules() const;
    struct Placement;
    juce::Point<int> placeCard (const Placement& placement, bool inputCard) const;
    XDSPPhysicalIOCardComponent* installCardModule (std::unique_ptr<XDSPPhysicalIOCardComponent> card, int slot,
                                                    int points, juce::Point<int> position);
    bool isRackFamily() const noexcept                      { return dspType == 1; }

    // Resource bookkeeping of the core being filled.
    struct CoreBooking;
    void xgetModuleResourceCost (XDSPCompilableComponent& module, bool recompute, const CoreBooking& booking,
                                 juce::uint32& mipsCost, std::array<juce::uint32, numMemoryKinds>& memoryCost);
    void xassignObjectPerCoreLimit (XDSPCompilableComponent& module, CoreBooking& booking) const;
    bool xisPerCoreLimitReached (XDSPCompilableComponent& module, const CoreBooking& booking) const;
    void finishCore (int core, juce::int64 usedCycles, const std::array<juce::int64, numMemoryKinds>& usedMemory,
                     juce::int64 bufferReserve);
    // The compile's walks: the system modules in compile order.
    juce::Array<XDSPCompilableComponent*> getSystemModulesInCompileOrder() const;
    bool writeActionTriggerChannels (XDSPTavrinNetlist& netlist) const;

    static bool hasUnallocatedBuffer (const juce::Array<XDSPCompilableComponent*>& orderedModules);
    bool refuseForResources (bool interactive, int& resultCode, juce::String& errorText) const;

    XCardConnectivityComponent* getCardDevice() const;

    std::unique_ptr<XDSPCompilableComponent> hardwareModule;
    std::unique_ptr<XDSPCompilableComponent> cpuModule;
    std::unique_ptr<XDSPCompilableComponent> systemModule;
    std::unique_ptr<XDSPCompilableComponent> systemCore2Module;
    juce::String hardwarePanelName;
    int dspType = 0;
    int coreCount = 1;
    int samplingRate = 0;
    juce::Array<int> allowedSamplingRates;
    std::array<double, maxCores> mipsUse {};
    std::array<std::array<double, numMemoryKinds>, maxCores> memoryUse {};
    int audioIOBuffer = 0;
    int logicIOBuffer = 0;
    bool resourceDirty = true;
    juce::uint32 mipsPerCore = 0;
    std::array<juce::uint32, numMemoryKinds> memorySizes {};
    std::array<int, 2> fallbackBufferCounts {};
    std::array<bool, 1 + numMemoryKinds> capacityShortage {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSchematicContainer)
};
