/*
 * Moves channel values through the queue and holder blocks. Initialisation builds the parameter
 * paths used in the reports and, for numbers, seeds the last-seen inputs from the stored runtime
 * values. Each pass compares the buffered inputs with those, reports what is new, writes the
 * outputs and then hands the same buffers to the base class. The passes loop over lastInputs,
 * which gets its size at initialisation, so a released block takes no values in.
 */
#include "controllogic/XCTLQueueComponents.h"

#include "controllogic/TimedControlBlock.h"

#include <type_traits>

using namespace ControlBlockRuntime;

namespace
{
    using Paths = juce::Array<const juce::String*>;

    constexpr juce::uint8 queueInputID = 0;
    constexpr juce::uint8 queueOutputID = 1;
    constexpr juce::uint8 enableID = 0;
    constexpr juce::uint8 holderInputID = 1;
    constexpr juce::uint8 holderOutputID = 2;
    constexpr juce::uint8 triggerModeID = 3;

    template <typename Kind>
    constexpr bool isNumeric = std::is_same_v<typename Kind::Value, double>;
}

//==============================================================================
template <typename Kind>
ValueQueueBlock<Kind>::~ValueQueueBlock()
{
    ValueQueueBlock::XreleaseProcessControl();
    queue.clear();
}

template <typename Kind>
void ValueQueueBlock<Kind>::XinitializeProcessControl()
{
    // Without this a second initialisation would append its paths behind the old ones, and index k
    // would still find the old path.
    XreleaseProcessControl();
    const int numChannels = getNumBufferedInputs();
    lastInputs.resize ((size_t) numChannels);
    juce::var holder;

    for (int k = 0; k < numChannels; ++k)
    {
        inputPaths.add (makePath (*this, (juce::uint8) k, queueInputID));

        // Seeding from the stored value keeps an unflagged input that still equals it out of the
        // queue on the first pass.
        if constexpr (isNumeric<Kind>)
            lastInputs[(size_t) k] = (double) readValue (*this, holder, runtimeType, (juce::uint8) k, queueInputID);
    }

    outputPath = makePath (*this, moduleChannel, queueOutputID);
    XCTLCompilableComponent::XinitializeProcessControl();
}

template <typename Kind>
void ValueQueueBlock<Kind>::XreleaseProcessControl()
{
    inputPaths.clear();
    outputPath.clear();
    lastInputs.clear();

    // Numbers still queued survive a re-initialisation and leave after it.
    if constexpr (! isNumeric<Kind>)
        queue.clear();
}

template <typename Kind>
bool ValueQueueBlock<Kind>::XisProcessRequired (const juce::uint8* flags)
{
    {
        const juce::ScopedLock lock (getBlockLock());

        // Entries left behind need further passes even when no input changes: three values
        // arriving together at an empty queue need two more after their own.
        if (! queue.empty())
            return true;
    }

    return XCTLCompilableComponent::XisProcessRequired (flags);
}

template <typename Kind>
void ValueQueueBlock<Kind>::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    for (int k = 0; k < (int) lastInputs.size(); ++k)
    {
        const int buffer = getInputBuffer (k);
        Value input {};

        if (valid[buffer] == 0 || ! Kind::read (*values[buffer], input))
            continue;

        auto& last = lastInputs[(size_t) k];

        // With 5 as the last value, an unflagged 5 is skipped, a flagged 5 is queued again and a 6
        // is queued either way.
        if (Kind::same (input, last) && changed[buffer] == 0)
            continue;

        // Recorded and reported before the move below takes the contents of input. This happens
        // for a full queue too, so a dropped value is not tried again until it changes or is
        // flagged.
        Kind::assign (last, input);
        report (paths, texts, inputPaths.getReference (k), Kind::text (input));

        if (TimedControlBlock::canQueue (*this, queue.size()))
            queue.push_back (std::move (input));
    }

    // Taking the front after the inputs are in lets a value that meets an empty queue leave in the
    // same pass: 3 and 7 on channels 0 and 1 send 3 now and 7 in the next pass.
    if (! queue.empty())
    {
        const auto value = std::move (queue.front());
        queue.pop_front();

        if (getNumBufferedOutputs() > 0)
            writeOutput (values, valid, changed, getOutputBuffer (0), Kind::toVar (value));

        report (paths, texts, outputPath, Kind::text (value));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

// The template bodies live in this source file, so a further kind links only if it is instantiated
// here too.
template class ValueQueueBlock<ControlBlockValueKinds::Numeric>;
template class ValueQueueBlock<ControlBlockValueKinds::Bytes>;

//==============================================================================
template <typename Kind>
ValueHolderBlock<Kind>::~ValueHolderBlock()
{
    ValueHolderBlock::XreleaseProcessControl();
}

template <typename Kind>
void ValueHolderBlock<Kind>::XinitializeProcessControl()
{
    XreleaseProcessControl();
    // Input 0 is the enable. With no inputs the clamp gives 0, where -1 cast to size_t would ask
    // for a huge array.
    const int numChannels = juce::jmax (0, getNumBufferedInputs() - 1);
    lastInputs.resize ((size_t) numChannels);
    enablePath = makePath (*this, moduleChannel, enableID);
    juce::var holder;

    // Numbers take any non-zero value as enabled, bytes only 1: a stored 2 gives true here and
    // false below.
    if constexpr (isNumeric<Kind>)
        lastEnable = (bool) readValue (*this, holder, runtimeType, moduleChannel, enableID);
    else
        lastEnable = (int) readValue (*this, holder, runtimeType, moduleChannel, enableID) == 1;

    for (int k = 0; k < numChannels; ++k)
    {
        inputPaths.add (makePath (*this, (juce::uint8) k, holderInputID));
        outputPaths.add (makePath (*this, (juce::uint8) k, holderOutputID));

        if constexpr (isNumeric<Kind>)
            lastInputs[(size_t) k] = (double) readValue (*this, holder, runtimeType, (juce::uint8) k, holderInputID);
    }

    levelMode = (int) readValue (*this, holder, configurationType, moduleChannel, triggerModeID) == 1;
    XCTLCompilableComponent::XinitializeProcessControl();
}

template <typename Kind>
void ValueHolderBlock<Kind>::XreleaseProcessControl()
{
    enablePath.clear();
    inputPaths.clear();
    outputPaths.clear();
    lastInputs.clear();

    if constexpr (isNumeric<Kind>)
        lastEnable = false;
}

template <typename Kind>
void ValueHolderBlock<Kind>::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                    juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    const int enableBuffer = getInputBuffer (0);
    // A missing or invalid enable counts as false, and its value is then not read.
    const bool enablePresent = getNumBufferedInputs() > 0 && valid[enableBuffer] != 0;
    const bool enabled = enablePresent && (bool) *values[enableBuffer];

    if (enabled != lastEnable)
    {
        lastEnable = enabled;
        report (paths, texts, enablePath, stateText (enabled));
    }

    // Edge mode goes by the changed flag, not by lastEnable, so writing true over true passes the
    // inputs once more.
    const bool passes = enabled && (changed[enableBuffer] != 0 || levelMode);

    // Value inputs start at 1, the arrays and outputs at 0: input 2 uses lastInputs[1] and output
    // 1.
    for (int k = 1; k <= (int) lastInputs.size(); ++k)
    {
        const int buffer = getInputBuffer (k);
        Value input {};

        if (valid[buffer] == 0 || ! Kind::read (*values[buffer], input))
            continue;

        auto& last = lastInputs[(size_t) (k - 1)];

        // Tracked while disabled too. The changed flag does not count here, so a repeated value is
        // not reported as input.
        if (! Kind::same (input, last))
        {
            Kind::assign (last, input);
            report (paths, texts, inputPaths.getReference (k - 1), Kind::text (input));
        }

        // There is no comparison with the last value, so level mode writes and reports even an
        // unchanged input.
        if (passes)
        {
            report (paths, texts, outputPaths.getReference (k - 1), Kind::text (input));

            if (k - 1 < getNumBufferedOutputs())
                writeOutput (values, valid, changed, getOutputBuffer (k - 1), Kind::toVar (input));
        }
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

template <typename Kind>
void ValueHolderBlock<Kind>::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                      const juce::String& value)
{
    // The module channel and the channels below the input count all set the one shared mode; other
    // updates do not reach the base class.
    if ((channel != moduleChannel && channel >= getNumBufferedInputs()) || parameterId != triggerModeID)
        return;

    const juce::ScopedLock lock (getBlockLock());
    levelMode = value == "1";
    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

template class ValueHolderBlock<ControlBlockValueKinds::Numeric>;
template class ValueHolderBlock<ControlBlockValueKinds::Bytes>;
