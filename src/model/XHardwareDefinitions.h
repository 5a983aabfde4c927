#pragma once

#include "model/XConnectivityObjectDefinition.h"
#include "model/XTypeIdentifiers.h"

#include <array>

/**
    One hardware model as a discovered device reports it, keyed by its 16-bit
    boot identifier: the proxy class and network-view class to create for it,
    the model names that share the boot identifier, the firmware versions of
    CPU, analog board and panel, and the IO board each card type number stands
    for.

    Read from the element: CPU_FW, ANALOG_FW, PANEL_FW, BOOT_ID (hexadecimal),
    PROXY_ID, NV_GUI, T_1 to T_16 (non-empty ones, in order) and IO_BOARD_T_0
    to IO_BOARD_T_22. Same ownership and threading as every definition.
*/
class XDeviceModelDefinition final : public XManufacturerDefinition
{
public:
    static constexpr int XnumIOBoardTypes = 23;

    XDeviceModelDefinition() = default;

    int loadDefinition (const DefinitionElement& element) override;

    const juce::StringArray& XgetModelNames() const noexcept    { return modelNames; }
    /** A copy of the model names, for the firmware recovery's selection. */
    juce::StringArray XgetModelNameList() const                 { return modelNames; }
    const juce::String& XgetCPUFirmware() const noexcept        { return cpuFirmware; }
    const juce::String& XgetAnalogFirmware() const noexcept     { return analogFirmware; }
    const juce::String& XgetPanelFirmware() const noexcept      { return panelFirmware; }
    juce::uint16 XgetBootID() const noexcept                    { return bootID; }
    /** Type identifier of the device proxy class to create. */
    int XgetProxyTypeID() const noexcept                        { return proxyTypeID; }
    /** Type identifier of the network-view class to create. */
    int XgetNetworkViewTypeID() const noexcept                  { return networkViewTypeID; }
    /** The IO board definition of card type number n (0 to 22); 0 for none or
        another number. */
    int XgetIOBoardType (int cardType) const noexcept;

private:
    juce::StringArray modelNames;
    juce::String cpuFirmware;
    juce::String analogFirmware;
    juce::String panelFirmware;
    juce::uint16 bootID = 0;
    int proxyTypeID = 0;
    int networkViewTypeID = 0;
    std::array<int, XnumIOBoardTypes> ioBoardTypes {};
};

//==============================================================================
/**
    One DSP processor configuration: core count (NUM_OF_DSP_CORE, default 1),
    the MIPS and memory budgets per core (MAX_MIPS; MAX_MEM, seven memory kinds
    in 32-bit words), IO limits, the component and definition identifiers of
    the fixed hardware, system and CPU modules of a device schematic, and the
    sampling-rate indices it runs at (SAMPLE_RATES). Its name is what device
    and module definitions refer to; "NO_PROCESSOR" stands for a device
    without DSP. Same ownership and threading as every definition.
*/
class XDeviceProcessorDefinition final : public XObjectDefinition
{
public:
    static constexpr int XnumMemoryKinds = 7;

    XDeviceProcessorDefinition() = default;

    int loadDefinition (const DefinitionElement& element) override;

    int XgetNumDSPCores() const noexcept                        { return numDSPCores; }
    int XgetMaxMips() const noexcept                            { return maxMips; }
    /** The budget of a memory kind 0 to 6; 0 for another kind. */
    int XgetMaxMemory (int memoryKind) const noexcept;
    juce::uint16 XgetMaxAudioIO() const noexcept                { return maxAudioIO; }
    juce::uint16 XgetMaxNetworkIO() const noexcept              { return maxNetworkIO; }
    juce::uint16 XgetMaxReservedIO() const noexcept             { return maxReservedIO; }
    juce::uint16 XgetMaxLogicIO() const noexcept                { return maxLogicIO; }
    juce::uint16 XgetMaxControlIO() const noexcept              { return maxControlIO; }
    juce::uint16 XgetMaxTriggerIO() const noexcept              { return maxTriggerIO; }
    juce::uint16 XgetHardwareModuleID() const noexcept          { return hardwareModuleID; }
    juce::uint16 XgetHardwareModuleDefinition() const noexcept  { return hardwareModuleDefinition; }
    juce::uint16 XgetSystemModuleID() const noexcept            { return systemModuleID; }
    juce::uint16 XgetSystemModuleDefinition() const noexcept    { return systemModuleDefinition; }
    juce::uint16 XgetCPUModuleID() const noexcept               { return cpuModuleID; }
    juce::uint16 XgetCPUModuleDefinition() const noexcept       { return cpuModuleDefinition; }
    const juce::Array<int>& XgetSamplingRates() const noexcept  { return samplingRates; }

private:
    int numDSPCores = 1;
    int maxMips = 0;
    std::array<int, XnumMemoryKinds> maxMemory {};
    juce::uint16 maxAudioIO = 0;
    juce::uint16 maxNetworkIO = 0;
    juce::uint16 maxReservedIO = 0;
    juce::uint16 maxLogicIO = 0;
    juce::uint16 maxControlIO = 0;
    juce::uint16 maxTriggerIO = 0;
    juce::uint16 hardwareModuleID = 0;
    juce::uint16 hardwareModuleDefinition = 0;
    juce::uint16 systemModuleID = 0;
    juce::uint16 systemModuleDefinition = 0;
    juce::uint16 cpuModuleID = 0;
    juce::uint16 cpuModuleDefinition = 0;
    juce::Array<int> samplingRates;
};

//==============================================================================
/**
    One IO card of the rack family (master board or option card): its IO
    layout (the connectivity data, card points in group 3), whether its IO is
    fixed (IOFIX), whether it is a master board (MASTER), the module that stands
    for it in the schematic (CARD_MODULE_ID, 9999999 for none), its selectable
    channel counts (MIN_NUM_OF_POINTS to NUM_OF_POINTS; none when the minimum is
    0 or not below the number; a count outside 0 to
    XDefinitionAttributes::maxPointCount logs "XIOBoardDefinition->XloadXML:
    Point count out of range for :" with the attribute name and ". Skipping!"
    at level 1 and reads as absent), the cards it belongs with (AFFELIATES), the
    sampling-rate index it works at (SUPPORT_RATE; 4, the default, for every
    rate) and its order code (SKU). Same ownership and threading as every
    definition.
*/
class XIOBoardDefinition final : public XConnectivityObjectDefinition
{
public:
    /** The supported rate that stands for every sampling rate. */
    static constexpr int XeveryRate = 4;

    XIOBoardDefinition() = default;

    int loadDefinition (const DefinitionElement& element) override;

    bool XisIOFixed() const noexcept                            { return ioFixed; }
    bool XisMaster() const noexcept                             { return master; }
    int XgetCardModuleID() const noexcept                       { return cardModuleID; }
    int XgetMinimumPoints() const noexcept                      { return minimumPoints; }
    int XgetNumPoints() const noexcept                          { return numPoints; }
    const juce::Array<int>& XgetPointCountChoices() const noexcept  { return pointCountChoices; }
    const juce::StringArray& XgetPointCountTexts() const noexcept   { return pointCountTexts; }
    const juce::Array<int>& XgetAffiliatedCards() const noexcept    { return affiliatedCards; }
    int XgetSupportedRate() const noexcept                      { return supportedRate; }
    const juce::String& XgetOrderCode() const noexcept          { return orderCode; }

    /** The order code, or the description when the order code is empty. */
    const juce::String& XgetOrderCodeText() const noexcept;

    /** Whether the IO board definition belongs to the same physical card. */
    bool XisAffiliatedWith (int ioBoardID) const                { return affiliatedCards.contains (ioBoardID); }

private:
    bool ioFixed = false;
    bool master = false;
    int cardModuleID = XTypeIdentifiers::XnoTypeID;
    int minimumPoints = 0;
    int numPoints = 0;
    juce::Array<int> pointCountChoices;
    juce::StringArray pointCountTexts;
    juce::Array<int> affiliatedCards;
    int supportedRate = XeveryRate;
    juce::String orderCode;
};
