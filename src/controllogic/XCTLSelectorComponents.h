#pragma once

#include "controllogic/ControlBlockValueKinds.h"
#include "controllogic/XCTLCompilableComponent.h"

#include <vector>

/**
    The selectors, which route values by a numeric selection given on their
    first input: an input selector passes one chosen channel input to its
    single output, an output selector its single input to one chosen
    channel output. Each comes for numbers and for byte blocks.

    The selection is the number last taken from the select input; its index
    is that number truncated towards zero, and index k (1 to the channel
    count) selects channel k. A number below 1, not a number or beyond the
    32-bit range has index 0 and selects nothing. A new index is reported as
    unsigned decimal text and is enough to route at once. A pass with no
    channel selected (or, for an input selector, a selected input without a
    value) routes nothing and leaves the pending flag set, so the block is
    processed again until it can route. Unselected outputs keep their values.

    The numeric selectors read their selection and last values from the
    current values at initialisation; the byte-stream ones start with empty
    bytes and keep their selection (0 after construction) across
    re-initialisation.

    Owned by the control schematic; runtime operations on the one driver
    thread, passes under the block lock. Never fails.
*/
namespace SelectorBlocks
{
    /** The channel index of a selection; 0 for none. */
    juce::uint32 selectionIndex (double selection) noexcept;
}

//==============================================================================
template <typename Kind>
class InputSelectorBlock : public XCTLCompilableComponent
{
public:
    ~InputSelectorBlock() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

protected:
    InputSelectorBlock() = default;

private:
    using Value = typename Kind::Value;

    juce::String selectPath, outputPath;
    juce::StringArray inputPaths;
    double selection = 0.0;
    std::vector<Value> lastInputs;
    Value outputValue {};

    JUCE_DECLARE_NON_COPYABLE (InputSelectorBlock)
};

/** NINSEL_C (800312): numeric input selector. */
class XCTLNINSEL_CComponent final : public InputSelectorBlock<ControlBlockValueKinds::Numeric>
{
public:
    XCTLNINSEL_CComponent() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNINSEL_CComponent)
};

/** BINSEL_C (800406): byte-stream input selector; routes the selected channel's last bytes. */
class XCTLBINSEL_CComponent final : public InputSelectorBlock<ControlBlockValueKinds::Bytes>
{
public:
    XCTLBINSEL_CComponent() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBINSEL_CComponent)
};

//==============================================================================
template <typename Kind>
class OutputSelectorBlock : public XCTLCompilableComponent
{
public:
    ~OutputSelectorBlock() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

protected:
    OutputSelectorBlock() = default;

private:
    using Value = typename Kind::Value;

    juce::String selectPath, inputPath;
    juce::StringArray outputPaths;
    double selection = 0.0;
    Value lastInput {};

    JUCE_DECLARE_NON_COPYABLE (OutputSelectorBlock)
};

/** NOUTSELC (800313): numeric output selector. */
class XCTLNOUTSELCComponent final : public OutputSelectorBlock<ControlBlockValueKinds::Numeric>
{
public:
    XCTLNOUTSELCComponent() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNOUTSELCComponent)
};

/** BOUTSELC (800407): byte-stream output selector; an input holding no bytes is no value. */
class XCTLBOUTSELCComponent final : public OutputSelectorBlock<ControlBlockValueKinds::Bytes>
{
public:
    XCTLBOUTSELCComponent() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBOUTSELCComponent)
};
