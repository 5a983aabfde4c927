#pragma once

#include "model/XConnectivityObjectDefinition.h"
#include "model/XParameterDefinition.h"

#include <array>
#include <memory>
#include <unordered_map>

/**
    The definition of one kind of schematic module: a DSP processing block, a
    physical or network IO module, or a control-logic block (the DSP and the
    control-logic libraries both create this class).

    It adds to the connection layout: the processors and sampling rates the
    module may run on, behaviour flags for the schematic compiler, the DSP cost
    data per device family (index 0 the compact family, from DSP_HALVORAN_MIPS;
    index 1 the rack family, from DSP_DRAVIK_MIPS), the band and delay counts a
    user may choose (DSP_FREQUENCY, DSP_DELAY), and the module's parameter
    definitions (DSP_PARAMETER, CTL_PARAMETER), keyed by the low 8 bits of their
    identifier taken as a signed byte. A parameter whose key is negative or
    already taken logs "XDSPModuleDefinition->XloadXML: Duplicate parameter
    ID :" with the key at level 1 and is dropped; the module loads on.

    Memory amounts are in 32-bit words, seven kinds in this order: Data Mem A,
    Data Mem B, Program Mem A, Program Mem B, Instruction Mem A, Instruction
    Mem B, External Mem. Sampling-rate indices: 0 48 kHz, 1 96 kHz, 2 192 kHz.

    Owns its parameter definitions. Same ownership and threading as every
    definition; read-only after loading.
*/
class XDSPModuleDefinition final : public XConnectivityObjectDefinition
{
public:
    static constexpr int XnumDeviceFamilies = 2;
    static constexpr int XnumMemoryKinds = 7;

    /** The cost data of one device family. Each field is 0 (false) unless the
        family's cost element gives it. */
    struct XModuleCost
    {
        int perCoreLimit = 0;                   ///< PER_CORE_LIMIT: placements per core when limited
        bool channelOnly = false;               ///< CH_ONLY: only input channels multiply the cost
        bool mipsHardCoded = false;             ///< MIPS_HARDCODE: MIPS come from fixed tables
        int mipsBase = 0;                       ///< MIPS_BASE
        int mipsFirstChannel = 0;               ///< MIPS_1_CH
        int mipsAdditionalChannel = 0;          ///< MIPS_ADD_CH
        bool dataMemoryHardCoded = false;       ///< DM_HARDCODE: some memory from fixed tables
        bool singleMips = false;                ///< SINGLE_MIPS: one charge per group and core
        int singleMipsGroup = 0;                ///< SINGLE_MIPS_GROUP
        int singleDataMemoryGroup = 0;          ///< SINGLE_DM_GROUP
        std::array<int, XnumMemoryKinds> singleDataMemoryBase {};    ///< SINGLE_DM_BASE
        std::array<int, XnumMemoryKinds> memoryBase {};              ///< MEM_BASE
        std::array<int, XnumMemoryKinds> memoryFirstChannel {};      ///< MEM_1_CH
        std::array<int, XnumMemoryKinds> memoryAdditionalChannel {}; ///< MEM_ADD_CH
    };

    XDSPModuleDefinition();
    ~XDSPModuleDefinition() override;

    int loadDefinition (const DefinitionElement& element) override;

    //==============================================================================
    /** Processor names, each in parentheses, one after the other. */
    const juce::String& XgetSupportedProcessors() const noexcept     { return supportedProcessors; }
    const juce::String& XgetExcludedProcessors() const noexcept      { return excludedProcessors; }
    /** Sampling-rate indices separated by blanks. */
    const juce::String& XgetExcludedSamplingRates() const noexcept   { return excludedSamplingRates; }
    /** Module definitions this one may not be combined with. */
    const juce::Array<int>& XgetExclusiveModuleIDs() const noexcept  { return exclusiveModuleIDs; }

    bool XisObsolete() const noexcept                   { return obsolete; }
    bool XisSignalSource() const noexcept               { return signalSource; }
    bool XisSignalOutput() const noexcept               { return signalOutput; }
    bool XusesAuxiliaryIndex() const noexcept           { return usesAuxiliary; }
    bool XisMultiFrequency() const noexcept             { return multiFrequency; }
    bool XisPhysicalIO() const noexcept                 { return physicalIO; }
    bool XisNetworkIO() const noexcept                  { return networkIO; }
    bool XisExpanderNetworkIO() const noexcept          { return expanderNetworkIO; }
    bool XisPresettable() const noexcept                { return ! noPreset; }
    bool XsupportsConfigurationExport() const noexcept  { return supportsConfigExport; }

    /** The cost data of a device family (0 compact, 1 rack); all zero for
        another index. */
    const XModuleCost& XgetCost (int family) const noexcept;

    const juce::Array<int>& XgetBandCounts() const noexcept          { return bandCounts; }
    const juce::StringArray& XgetBandCountTexts() const noexcept     { return bandCountTexts; }
    const juce::Array<int>& XgetDelayCounts() const noexcept         { return delayCounts; }
    const juce::StringArray& XgetDelayCountTexts() const noexcept    { return delayCountTexts; }

    /** The parameter keys (0 to 127) in load order. */
    const juce::Array<int>& XgetParameterIDs() const noexcept        { return parameterIDs; }

    /** The parameter whose identifier has these low 8 bits, or null. */
    XParameterDefinition* xfindParameterDefinitionByIndex (int parameterID) const;

    /** True unless the rate's decimal text occurs in the excluded sampling rates. */
    bool xisSamplingRateAllowed (int samplingRate) const;

    /** False for an empty name; else, with supported processors given, whether
        they contain "(name)"; else, with excluded processors given, whether
        they do not; else true. */
    bool xisProcessorAllowed (const juce::String& processorName) const;

    /** The key of a parameter identifier: its low 8 bits as a signed byte. */
    static int XgetParameterKey (int parameterID) noexcept;

private:
    void xloadCost (const DefinitionElement& element, XModuleCost& cost);
    void xloadParameter (const DefinitionElement& element, std::unique_ptr<XParameterDefinition> parameter);

    juce::String supportedProcessors;
    juce::String excludedProcessors;
    juce::String excludedSamplingRates;
    juce::Array<int> exclusiveModuleIDs;
    bool obsolete = false;
    bool signalSource = false;
    bool signalOutput = false;
    bool usesAuxiliary = false;
    bool multiFrequency = false;
    bool physicalIO = false;
    bool networkIO = false;
    bool expanderNetworkIO = false;
    bool noPreset = false;
    bool supportsConfigExport = false;
    std::array<XModuleCost, XnumDeviceFamilies> costs {};
    juce::Array<int> bandCounts;
    juce::Array<int> delayCounts;
    juce::StringArray bandCountTexts;
    juce::StringArray delayCountTexts;
    juce::Array<int> parameterIDs;
    std::unordered_map<int, std::unique_ptr<XParameterDefinition>> parameters;
};
