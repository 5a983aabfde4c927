#pragma once

#include "schematic/XDSPModuleComponent.h"

#include <array>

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

    /** A fixed module's input channels (NUM_IN) as its device's definition
        gives them; the points are rebuilt, those that still fit keeping their
        links. The module is not marked modified. */
    void setDeviceInputChannels (int count);

    /** A hardware module's mic-pre and hardware logic-output channel counts,
        set by the device and not saved: its MIC_PRE_PARAM and
        HW_LOGIC_OUT_PARAM parameters exist only on the channels below them. */
    void setHardwareChannelLimits (juce::uint16 micPre, juce::uint16 logicOut) noexcept
    {
        micPreChannelLimit = micPre;
        logicOutChannelLimit = logicOut;
    }

    juce::uint16 getMicPreChannelLimit() const noexcept     { return micPreChannelLimit; }
    juce::uint16 getLogicOutChannelLimit() const noexcept   { return logicOutChannelLimit; }

    std::array<juce::uint16, 2>& getCompilePair() noexcept                { return compilePair; }
    std::array<int, numCompileValues>& getCompileValues() noexcept        { return compileValues; }

private:
    XDSPModuleDefinition* cachedDefinition = nullptr;
    std::array<juce::uint16, 2> compilePair {};
    int core = 0;
    std::array<int, numCompileValues> compileValues {};
    double mips = 0.0;
    std::array<double, numMemoryKinds> memory {};
    juce::uint16 micPreChannelLimit = 0;
    juce::uint16 logicOutChannelLimit = 0;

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
