#pragma once

#include "model/DeviceDefinitionFields.h"
#include "model/XObjectDefinition.h"

#include <array>

class XDefinitionLibraryManager;
class XDeviceModelDefinition;
class XDeviceProcessorDefinition;
class XIOBoardDefinition;

/**
    The definition of a device model of the rack family, and of every other
    device a new project can list (compact processors, panels, Dante
    interfaces, 3rd party devices): its processor, its option-card slots and
    the cards each slot offers at each sample-rate class, its Dante and network
    logic cards, channel counts, panel names, capability flags, firmware type,
    control protocol, and links to its processor and device-model definitions.

    A sample-rate class is 0, 1 or 2 (48, 96, 192 kHz). An IO board offers
    itself at the class its SUPPORT_RATE names, or at every class with 4.
    Choice lists of a slot start with the empty choice (code 1, "None"); a
    card from the slot types has the code of its token position + 2, so codes
    keep their meaning when a token is skipped.

    Loading looks up IO boards, the processor (by name) and the device model
    (by boot identifier) through a definition library manager, which must
    have loaded those libraries already: the one given at construction, else
    the process's manager. Names that resolve to nothing leave the choice out
    (or a link empty) with level-2 warnings; only a missing ID rejects the
    definition. The links are not owned.

    Same ownership and threading as every definition: filled once on the
    message thread while the libraries load, read-only afterwards.
*/
class XDravikDeviceDefinition final : public XDragableDefinition
{
public:
    static constexpr int XnumCardSlots = 24;
    static constexpr int XnumRateClasses = 3;
    static constexpr int XnumMemoryKinds = 7;

    /** Looks its cross-references up through the process's manager. */
    XDravikDeviceDefinition() = default;

    /** Looks its cross-references up through the given manager, which must
        outlive the load. */
    explicit XDravikDeviceDefinition (const XDefinitionLibraryManager& libraries) noexcept;

    int loadDefinition (const DefinitionElement& element) override;

    //==============================================================================
    const juce::String& XgetProcessorName() const noexcept      { return common.processorName; }
    bool XareCardSlotsConfigurable() const noexcept             { return cardSlotsConfigurable; }
    /** IOCARD_MAX, kept within 0 to XnumCardSlots. */
    int XgetCardSlotCount() const noexcept                      { return cardSlotCount; }
    const juce::String& XgetMasterCard() const noexcept         { return masterCard; }
    const juce::String& XgetCommonSlotTypes() const noexcept    { return commonSlotTypes; }

    /** The card fixed in a slot and the slot's own card types; empty for a
        slot outside 0 to 23. */
    const juce::String& XgetFixedCard (int slot) const noexcept;
    const juce::String& XgetSlotTypes (int slot) const noexcept;

    /** The choices of a slot at a sample-rate class: card NAMEs (the empty
        text for no card), their DESC texts and their codes, in order. Empty
        for a slot outside 0 to 23; a class outside 0 to 2 answers for 0. */
    const juce::StringArray& XgetCardOptionNames (int slot, int rateClass) const noexcept;
    const juce::StringArray& XgetCardOptionDescriptions (int slot, int rateClass) const noexcept;
    const juce::Array<int>& XgetCardOptionCodes (int slot, int rateClass) const noexcept;

    bool XisDanteOptionAvailable() const noexcept               { return danteOptionAvailable; }
    /** The default Dante card of a class; empty when no listed card suits it. */
    const juce::String& XgetDefaultDanteCard (int rateClass) const noexcept;
    /** The Dante card choices of a class, built like the slot choices; empty
        without the Dante option. */
    const juce::StringArray& XgetDanteOptionNames (int rateClass) const noexcept;
    const juce::StringArray& XgetDanteOptionDescriptions (int rateClass) const noexcept;
    const juce::Array<int>& XgetDanteOptionCodes (int rateClass) const noexcept;

    bool XisNetworkGPIOAvailable() const noexcept               { return networkGPIOAvailable; }
    const juce::String& XgetNetworkLogicCard() const noexcept   { return networkLogicCard; }
    const juce::String& XgetNetworkVoltageCard() const noexcept { return networkVoltageCard; }

    bool XhasHardcodedCards() const noexcept                    { return hardcodedCards; }
    /** IO-board definition identifiers in slot order. */
    const juce::Array<int>& XgetHardcodedCardList() const noexcept { return hardcodedCardList; }

    const juce::StringArray& XgetSeriesModels() const noexcept  { return seriesModels; }
    const juce::String& XgetPhysicalModel() const noexcept      { return common.physicalModel; }
    juce::uint16 XgetBootID() const noexcept                    { return common.bootID; }
    const juce::String& XgetChild() const noexcept              { return common.child; }

    juce::uint16 XgetNumInputs() const noexcept                 { return (juce::uint16) common.numInputs; }
    juce::uint16 XgetNumOutputs() const noexcept                { return (juce::uint16) common.numOutputs; }
    juce::uint16 XgetNumNetworkInputs() const noexcept          { return (juce::uint16) common.numNetworkInputs; }
    juce::uint16 XgetNumNetworkOutputs() const noexcept         { return (juce::uint16) common.numNetworkOutputs; }
    juce::uint16 XgetNumLogicInputs() const noexcept            { return (juce::uint16) common.numLogicInputs; }
    juce::uint16 XgetNumLogicOutputs() const noexcept           { return (juce::uint16) common.numLogicOutputs; }
    juce::uint16 XgetMaxHardwareMicPreChannels() const noexcept { return maxHardwareMicPreChannels; }
    juce::uint16 XgetMaxHardwareLogicOutChannels() const noexcept { return maxHardwareLogicOutChannels; }
    juce::uint16 XgetMaxHardwareChannels() const noexcept       { return maxHardwareChannels; }
    const juce::String& XgetHardwarePanelName() const noexcept  { return common.hardwarePanelName; }
    juce::uint16 XgetMaxSystemChannels() const noexcept         { return maxSystemChannels; }
    const juce::String& XgetSystemPanelName() const noexcept    { return common.systemPanelName; }
    juce::uint16 XgetMaxCPUChannels() const noexcept            { return maxCPUChannels; }
    juce::uint16 XgetMaxAnalogInputs() const noexcept           { return maxAnalogInputs; }
    juce::uint16 XgetMaxAnalogOutputs() const noexcept          { return maxAnalogOutputs; }
    const juce::String& XgetCPUPanelName() const noexcept       { return common.cpuPanelName; }

    /** A capability flag (CHECK_SCHEMATIC, FLASH, CAN and the like). */
    bool XhasFlag (DeviceFlag flag) const noexcept              { return common.flags.has (flag); }
    const juce::String& XgetDeviceChildDragType() const noexcept { return common.deviceChildDragType; }
    const juce::String& XgetBaseName() const noexcept           { return common.baseName; }
    /** FWTYPE as its code (DeviceDefinitionFields). */
    int XgetFirmwareType() const noexcept                       { return common.firmwareType; }
    /** The generic-protocol definition identifier; 9999999 for none. */
    int XgetControlProtocol() const noexcept                    { return common.controlProtocol; }
    int XgetDSPDeviceType() const noexcept                      { return common.dspDeviceType; }
    const juce::String& XgetExcludedProjectTypes() const noexcept { return excludedProjectTypes; }

    //==============================================================================
    /** The linked definitions; null when PROCESSOR or BOOT_ID named none. */
    const XDeviceProcessorDefinition* XgetProcessorDefinition() const noexcept { return processorDefinition; }
    const XDeviceModelDefinition* XgetDeviceModelDefinition() const noexcept   { return deviceModelDefinition; }

    /** The linked processor's NUM_OF_DSP_CORE; 1 without a processor. */
    int XgetCoreCount() const noexcept;

    /** Through the device model: IO_BOARD_T_n (9999999 without a model),
        PROXY_ID (0), ANALOG_FW and CPU_FW (empty), NV_GUI (410000). */
    int XgetIOBoardType (int cardType) const noexcept;
    int XgetProxyTypeID() const noexcept;
    juce::String XgetAnalogFirmware() const;
    juce::String XgetCPUFirmware() const;
    int XgetNetworkViewGUIObjectID() const noexcept;

    /** Through the processor; 0, an all-zero record and an empty list without one. */
    juce::uint16 XgetCPUModuleID() const noexcept;
    juce::uint16 XgetSystemModuleID() const noexcept;
    juce::uint16 XgetHardwareModuleID() const noexcept;
    juce::uint16 XgetMaxTriggerIO() const noexcept;
    juce::uint16 XgetMaxControlIO() const noexcept;
    juce::uint16 XgetMaxLogicIO() const noexcept;
    juce::uint16 XgetMaxReservedIO() const noexcept;
    juce::uint16 XgetMaxNetworkIO() const noexcept;
    juce::uint16 XgetMaxAudioIO() const noexcept;
    int XgetMaxMips() const noexcept;
    std::array<int, XnumMemoryKinds> XgetMaxMemory() const noexcept;
    juce::Array<int> XgetSamplingRates() const;

private:
    /** The choices of one slot or of the Dante card at one class. */
    struct Choices
    {
        juce::StringArray names;
        juce::StringArray descriptions;
        juce::Array<int> codes;

        void clear();
        void add (const juce::String& name, const juce::String& description, int code);
    };

    /** A token of a card list and the IO board it names (null for none). */
    struct CardToken
    {
        juce::String name;
        const XIOBoardDefinition* board;
    };

    const XDefinitionLibraryManager& getLibraries() const noexcept;
    juce::Array<CardToken> resolveCards (const juce::String& tokenText) const;
    static void addSuitableCards (Choices& choices, const juce::Array<CardToken>& tokens, int rateClass);
    static int clampRateClass (int rateClass) noexcept;

    void loadCardSlots (const DefinitionElement& element);
    void loadDanteCards (const DefinitionElement& element);
    void loadChannelCounts (const DefinitionElement& element);
    void linkDefinitions();

    const XDefinitionLibraryManager* libraries = nullptr;

    DeviceDefinitionFields::CommonFields common;
    bool cardSlotsConfigurable = false;
    int cardSlotCount = 0;
    juce::String masterCard;
    std::array<juce::String, XnumCardSlots> fixedCards;
    juce::String commonSlotTypes;
    std::array<juce::String, XnumCardSlots> slotTypes;
    bool danteOptionAvailable = false;
    std::array<juce::String, XnumRateClasses> defaultDanteCards;
    bool networkGPIOAvailable = false;
    juce::String networkLogicCard;
    juce::String networkVoltageCard;
    std::array<std::array<Choices, XnumRateClasses>, XnumCardSlots> cardChoices;
    bool hardcodedCards = false;
    juce::Array<int> hardcodedCardList;
    std::array<Choices, XnumRateClasses> danteChoices;
    juce::StringArray seriesModels;
    juce::uint16 maxHardwareMicPreChannels = 0;
    juce::uint16 maxHardwareLogicOutChannels = 0;
    juce::uint16 maxHardwareChannels = 0;
    juce::uint16 maxSystemChannels = 0;
    juce::uint16 maxCPUChannels = 0;
    juce::uint16 maxAnalogInputs = 0;
    juce::uint16 maxAnalogOutputs = 0;
    juce::String excludedProjectTypes;
    const XDeviceProcessorDefinition* processorDefinition = nullptr;
    const XDeviceModelDefinition* deviceModelDefinition = nullptr;
};
