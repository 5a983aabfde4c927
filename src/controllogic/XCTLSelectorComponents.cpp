/*
 * Routes numbers or byte blocks between the channels of a control block, by an index taken from
 * buffered input 0. Both templates go through readSelection, which turns that input into a channel
 * number or 0. Initialisation builds the report paths and the per-channel state whose sizes serve
 * as the channel count in a pass. A pass records and reports new inputs, writes the chosen output
 * and calls the base pass last; with no channel selected it returns before that call.
 */
#include "controllogic/XCTLSelectorComponents.h"

#include <type_traits>

using namespace ControlBlockRuntime;

namespace
{
    using Paths = juce::Array<const juce::String*>;

    constexpr juce::uint8 selectID = 0;
    constexpr juce::uint8 inputID = 1;
    constexpr juce::uint8 outputID = 2;

    template <typename Kind>
    constexpr bool isNumeric = std::is_same_v<typename Kind::Value, double>;

    /** Takes a new selection from the select input (input 0); the selected
        channel (1 to numChannels) or 0. */
    int readSelection (const XCTLCompilableComponent& block, int numChannels, double& selection,
                       const juce::String& selectPath, juce::var* const* values, const juce::uint8* valid,
                       bool& selectionChanged, Paths& paths, juce::StringArray& texts)
    {
        // Cleared first, so the early return below also reports no change.
        selectionChanged = false;
        const int buffer = block.getInputBuffer (0);

        // Without a valid select input the stored selection stays, so the same index coming back
        // later is not reported as new.
        if (valid[buffer] == 0)
            return 0;

        const double x = (double) *values[buffer];
        const auto index = SelectorBlocks::selectionIndex (x);

        // Indices are compared, not the raw numbers: a move from 2.1 to 2.9 is no change, and 2.1
        // stays stored.
        if (index != SelectorBlocks::selectionIndex (selection))
        {
            selection = x;
            report (paths, texts, selectPath, juce::String (index));
            selectionChanged = true;
        }

        // An index above the channel count has been reported by now but selects nothing. The
        // comparison is unsigned because an index such as 4294967295 would turn negative as an int
        // and pass the test.
        return index <= (juce::uint32) numChannels ? (int) index : 0;
    }
}

// 2.9 gives 2 and 0.99 gives 0. The condition is written as a negated range because each
// comparison with NaN is false, so NaN also ends in the 0 branch.
juce::uint32 SelectorBlocks::selectionIndex (double selection) noexcept
{
    // Truncating a value outside the 32-bit range is undefined: such a value selects nothing.
    if (! (selection >= 1.0 && selection < 4294967296.0))
        return 0;

    return (juce::uint32) selection;
}

//==============================================================================
template <typename Kind>
InputSelectorBlock<Kind>::~InputSelectorBlock()
{
    InputSelectorBlock::XreleaseProcessControl();
}

template <typename Kind>
void InputSelectorBlock<Kind>::XinitializeProcessControl()
{
    // Empties the path list first; a repeated initialisation would otherwise append a second set.
    XreleaseProcessControl();
    // Input 0 carries the selection, so the channels are one fewer than the inputs. The floor of 0
    // keeps a block without inputs from passing a negative size to resize.
    const int numChannels = juce::jmax (0, getNumBufferedInputs() - 1);
    lastInputs.resize ((size_t) numChannels);
    selectPath = makePath (*this, moduleChannel, selectID);
    outputPath = makePath (*this, moduleChannel, outputID);

    // Channel paths count from 0 while the matching buffers count from 1: path k belongs to
    // buffered input k + 1.
    for (int k = 0; k < numChannels; ++k)
        inputPaths.add (makePath (*this, (juce::uint8) k, inputID));

    if constexpr (isNumeric<Kind>)
    {
        juce::var holder;
        // Starting from the current values keeps the first pass from reporting a selection or
        // input that has not moved.
        selection = (double) readValue (*this, holder, runtimeType, moduleChannel, selectID);

        for (int k = 0; k < numChannels; ++k)
            lastInputs[(size_t) k] = (double) readValue (*this, holder, runtimeType, (juce::uint8) k, inputID);
    }

    XCTLCompilableComponent::XinitializeProcessControl();
}

template <typename Kind>
void InputSelectorBlock<Kind>::XreleaseProcessControl()
{
    inputPaths.clear();
    lastInputs.clear();

    // The numeric kind needs no clearing of its paths and selection, as initialisation overwrites
    // them.
    if constexpr (! isNumeric<Kind>)
    {
        selectPath.clear();
        outputPath.clear();
        outputValue = {};
    }
}

template <typename Kind>
void InputSelectorBlock<Kind>::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                      juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    const int numChannels = (int) lastInputs.size();
    bool selectionChanged = false;
    const int selected = readSelection (*this, numChannels, selection, selectPath, values, valid, selectionChanged,
                                        paths, texts);

    // Every channel is recorded, not just the selected one, so a later switch finds that channel's
    // value already in lastInputs.
    for (int k = 1; k <= numChannels; ++k)
    {
        const int buffer = getInputBuffer (k);
        Value input {};

        // An invalid or unreadable input leaves the channel's last value as it was.
        if (valid[buffer] == 0 || ! Kind::read (*values[buffer], input))
            continue;

        auto& last = lastInputs[(size_t) (k - 1)];

        if (! Kind::same (input, last))
        {
            Kind::assign (last, input);
            report (paths, texts, inputPaths.getReference (k - 1), Kind::text (input));
        }
    }

    if (selected == 0 || valid[getInputBuffer (selected)] == 0)
        return;

    if (selectionChanged || changed[getInputBuffer (selected)] != 0)
    {
        // Taken from lastInputs rather than from the buffer, so a valid input that could not be
        // read still routes the value recorded before. Channel 2 is element 1.
        Kind::assign (outputValue, lastInputs[(size_t) (selected - 1)]);

        if (getNumBufferedOutputs() > 0)
            writeOutput (values, valid, changed, getOutputBuffer (0), Kind::toVar (outputValue));

        report (paths, texts, outputPath, Kind::text (outputValue));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

// The template bodies are in this file, so the two kinds are instantiated here for the classes in
// the header.
template class InputSelectorBlock<ControlBlockValueKinds::Numeric>;
template class InputSelectorBlock<ControlBlockValueKinds::Bytes>;

//==============================================================================
template <typename Kind>
OutputSelectorBlock<Kind>::~OutputSelectorBlock()
{
    OutputSelectorBlock::XreleaseProcessControl();
}

template <typename Kind>
void OutputSelectorBlock<Kind>::XinitializeProcessControl()
{
    XreleaseProcessControl();
    selectPath = makePath (*this, moduleChannel, selectID);
    inputPath = makePath (*this, moduleChannel, inputID);

    for (int k = 0; k < getNumBufferedOutputs(); ++k)
        outputPaths.add (makePath (*this, (juce::uint8) k, outputID));

    if constexpr (isNumeric<Kind>)
    {
        juce::var holder;
        selection = (double) readValue (*this, holder, runtimeType, moduleChannel, selectID);
        lastInput = (double) readValue (*this, holder, runtimeType, moduleChannel, inputID);
    }

    XCTLCompilableComponent::XinitializeProcessControl();
}

template <typename Kind>
void OutputSelectorBlock<Kind>::XreleaseProcessControl()
{
    outputPaths.clear();
    selectPath.clear();
    inputPath.clear();
    lastInput = {};

    if constexpr (isNumeric<Kind>)
        selection = 0.0;
}

template <typename Kind>
void OutputSelectorBlock<Kind>::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                       juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    bool selectionChanged = false;
    // The number of output paths is the channel count; it is 0 after a release, and then nothing
    // can be selected.
    const int selected = readSelection (*this, outputPaths.size(), selection, selectPath, values, valid,
                                        selectionChanged, paths, texts);

    const int buffer = getInputBuffer (1);
    Value input {};
    // The input count is tested first, so a block with only the select input never looks at the
    // value buffer.
    const bool hasInput = getNumBufferedInputs() > 1 && valid[buffer] != 0 && Kind::read (*values[buffer], input);

    // Recorded and reported even when no channel is selected.
    if (hasInput && ! Kind::same (input, lastInput))
    {
        Kind::assign (lastInput, input);
        report (paths, texts, inputPath, Kind::text (input));
    }

    if (selected == 0)
        return;

    // Routing needs an input readable in this pass; lastInput serves only to detect changes and is
    // not sent in its place.
    if (hasInput && (selectionChanged || changed[buffer] != 0))
    {
        writeOutput (values, valid, changed, getOutputBuffer (selected - 1), Kind::toVar (input));
        report (paths, texts, outputPaths.getReference (selected - 1), Kind::text (input));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

template class OutputSelectorBlock<ControlBlockValueKinds::Numeric>;
template class OutputSelectorBlock<ControlBlockValueKinds::Bytes>;
