#pragma once

#include "schematic/XDSPModuleComponent.h"

#include <array>
#include <unordered_map>
#include <vector>

class XDSPTavrin3rdPartyControlConfig;
class XDSPTavrinNetlist;
class XDSPTavrinPreset;

/** Old to new IO-buffer numbers of a two-core compile, one map per kind. */
using XIOBufferRemap = std::unordered_map<juce::uint16, juce::uint16>;

/**
    A processing module of a DSP schematic, as the compile carries it: the
    DSP core it runs on (CORE), its computed cost in MIPS and in the seven
    memory kinds (MIPS, Memory), and its definition's flags as a source or
    output module. The definition is cached at initialisation (and again at
    each compile start, by the compile).

    The cost values are recomputed by every compile; their saved values are
    for display (read-only property rows 60 to 68). The compile pair and the
    eight compile values are the writers' scratch, never saved.

    Saved (after the DSP module's attributes): CORE in unsigned decimal, MIPS
    and Memory (seven values, each followed by a blank) in the general format
    with six significant digits.

    For a compile it also carries its cost (MIPS cycles and words of the
    seven memory kinds, computed from its definition's cost set of the
    module's family by XcalculateModuleResource) and its module number
    (core x 4096 + position on the core), which the pre-compile gives it. The
    compile steps of the module (reset, inter-core renumbering and the
    netlist, preset and third-party writers) are in XDSPModuleCompile.cpp and
    XDSPModuleWriters.cpp.

    Owned by its schematic; message thread only. Failures are logged at
    XlogError.
*/
class XDSPCompilableComponent : public XDSPModuleComponent
{
public:
    static constexpr int numCompileValues = 8;
    static constexpr int numMemoryKinds = 7;

    /** Read-only property rows: the core (shown from 1), MIPS, memory 1 to 7. */
    static constexpr int coreRow = 60;
    static constexpr int mipsRow = 61;
    static constexpr int firstMemoryRow = 62;

    XDSPCompilableComponent();

    //==============================================================================
    /** Core 0, no cost, compile values 0; the DSP module reset; the definition cached. */
    void XobjectInitialize() override;

    /** The DSP module copy; then, on a processing-module target, core, MIPS
        and the seven memory values. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    /** The DSP module attributes; CORE, MIPS (0 when absent) and Memory (its
        first seven numbers; missing ones 0). */
    bool XloadXMLAttribute (const juce::XmlElement& element) override;

    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;

    /** The DSP module rows, then the read-only rows 60 to 68. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The rebuild and value regeneration, then the module listeners told. */
    bool XreConstructIOPointsFromDefinition() override;

    /** The cached definition's IS_SIGNAL_SOURCE (IS_SIGNAL_OUTPUT); false without one. */
    bool XisSourceModule() override;
    bool XisOutputModule() override;

    int XgetCoreNumber() const override;

    //==============================================================================
    /** Caches the module's DSP module definition again (compile start). */
    void cacheDefinition() noexcept;

    /** Clears MIPS and memory before the resource calculation fills them again. */
    void clearCost() noexcept;

    void setCore (int newCore) noexcept                     { core = newCore; }
    double getMips() const noexcept                         { return mips; }
    void setMips (double newMips) noexcept                  { mips = newMips; }
    const std::array<double, numMemoryKinds>& getMemory() const noexcept  { return memory; }
    void setMemory (int kind, double value) noexcept;

    //==============================================================================
    // Compile steps.

    /** Computes the cost of the module from its definition (family, channel
        counts, band count, sampling-rate code) and its use in percent of one
        core. Without a definition, or where a fixed table has no entry, the
        cost keeps its previous value (logged). */
    void XcalculateModuleResource (juce::uint32 mipsPerCore, const std::array<juce::uint32, numMemoryKinds>& memorySizes,
                                   int samplingRateCode);

    /** The compile reset: counts the module and its points, clears ordering
        flags, cost and use, resets the points. False, logged, without a
        definition (nothing counted) or when a point refuses. */
    bool XcompileInitialization (juce::uint16& moduleCount, juce::uint16& ioPointCount);

    /** Renumbers the buffers of connected outputs: the first pass only those
        read on another core, the second every one not yet renumbered. */
    void XreMapInterCoreIOBuffers (XIOBufferRemap& audioRemap, juce::uint16& audioCounter,
                                   XIOBufferRemap& logicRemap, juce::uint16& logicCounter);
    void XreMapRemainingIOBuffers (XIOBufferRemap& audioRemap, juce::uint16& audioCounter,
                                   XIOBufferRemap& logicRemap, juce::uint16& logicCounter);

    /** Adds 1 to the module count of the module's core and the module's IO
        pins (its input or, without inputs, output point count, plus its
        output or, without outputs, input point count, plus 1) to that core's
        IO-pin count. A core outside the arrays counts nowhere. Always true. */
    bool XaddToCoreCounts (std::array<juce::uint16, 2>& moduleCounts, std::array<juce::uint16, 2>& ioPinCounts) const;

    /** Appends the module's netlist record to its core: type, counts, band
        count, then a word per point (buffer numbers, bit 15 for logic and
        control, renumbered through the remaps on a multi-core compile) with
        the device channel words of physical IO modules, padded to a multiple
        of four words. Answers the core's write position after the record; 0
        without a netlist or definition, or when a buffer or channel number
        was never allocated (logged; the record is then unusable). */
    juce::uint16 XwriteNetlistData (XDSPTavrinNetlist* netlist, bool multiCore, const XIOBufferRemap& audioRemap,
                                    const XIOBufferRemap& logicRemap);

    /** Appends one parameter entry per value the module's parameters have
        (current value, else the default) and the module's identifiers;
        false, logged, past the family's parameter or meter limit or when the
        netlist refuses. */
    bool XwriteNetlistParam (juce::uint32& parameterCounter, juce::uint32& meterCounter, XDSPTavrinNetlist* netlist);

    /** Appends the values of one preset (compact data: one entry or a
        placeholder per parameter; rack data: only the values the preset has). */
    bool XwritePresetData (int presetIndex, XDSPTavrinPreset* presetData);

    /** Appends the module's third-party control entries; true without any. */
    bool Xwrite3rdPartyControlConfigData (XDSPTavrin3rdPartyControlConfig* configData);

    /** The channel limits of microphone-preamp and hardware logic-out
        parameters (the hardware module's); no limit unless set. */
    void setChannelLimits (juce::uint16 first, juce::uint16 second) noexcept   { channelLimits = { first, second }; }
    std::array<juce::uint16, 2> getChannelLimits() const noexcept             { return channelLimits; }

    juce::uint32 getMipsCost() const noexcept                               { return mipsCost; }
    const std::array<juce::uint32, numMemoryKinds>& getMemoryCost() const noexcept  { return memoryCost; }
    juce::uint16 getModuleNumber() const noexcept                           { return moduleNumber; }
    void setModuleNumber (juce::uint16 newNumber) noexcept                  { moduleNumber = newNumber; }

    /** The definition cached at initialisation or compile start, or null. */
    XDSPModuleDefinition* getCachedDefinition() const noexcept              { return cachedDefinition; }

    /** A fixed module's input channels (NUM_IN) as its device's definition
        gives them; the points are rebuilt, those that still fit keeping their
        links. The module is not marked modified. */
    void setDeviceInputChannels (int count);

    std::array<juce::uint16, 2>& getCompilePair() noexcept                { return compilePair; }
    std::array<int, numCompileValues>& getCompileValues() noexcept        { return compileValues; }

private:
    juce::uint16 channelWord (int kind, int repetition, int pointIndex, bool inputSide) const;
    void remapOutputBuffers (bool interCoreOnly, const char* operation, XIOBufferRemap& audioRemap,
                             juce::uint16& audioCounter, XIOBufferRemap& logicRemap, juce::uint16& logicCounter);

    XDSPModuleDefinition* cachedDefinition = nullptr;
    juce::uint32 mipsCost = 0;
    std::array<juce::uint32, numMemoryKinds> memoryCost {};
    juce::uint16 moduleNumber = 0;
    std::array<juce::uint16, 2> channelLimits { 0xFFFF, 0xFFFF };

    struct ParameterEntry;
    template <typename Visitor>
    bool forEachParameterValue (bool forPresets, const char* operation, Visitor&& visit) const;
    int getParameterChannelCount() const;

    /** A value a preset of the module may hold: its key and its rack target path. */
    struct PresetPosition
    {
        juce::uint32 key;
        juce::String targetPath;
    };

    /** The positions in the order presets are written, and what they were
        worked out from: one walk of the parameters per compile serves every
        preset, so a preset costs the values it holds. */
    struct PresetLayout
    {
        const XDSPModuleDefinition* definition = nullptr;
        juce::uint16 moduleID = 0;
        int family = -1, channels = -1, auxes = -1;
        std::vector<PresetPosition> positions;
    };

    /** The layout for the module as it stands, worked out again when it changed. */
    const std::vector<PresetPosition>& getPresetPositions();
    int getAuxCount() const;

    PresetLayout presetLayout;
    std::array<juce::uint16, 2> compilePair {};
    int core = 0;
    std::array<int, numCompileValues> compileValues {};
    double mips = 0.0;
    std::array<double, numMemoryKinds> memory {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPCompilableComponent)
};

//==============================================================================
/** The trigger-action processing module of a schematic (type 65517): a
    processing module with nothing of its own. */
class XDSPActionTriggerCompilableComponent final : public XDSPCompilableComponent
{
public:
    static constexpr int typeID = 65517;
    XDSPActionTriggerCompilableComponent() = default;
};
