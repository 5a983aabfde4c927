/*
 * Implements the channel logic of the feedback and store blocks once for logic, numeric and byte
 * values, with small overloads choosing the conversion for each value type. Initialisation builds
 * one record per buffered input, and processing, capture and parameter updates work on those
 * records until release clears them. In a feedback block, capture leaves a value in the record and
 * raises isCaptured, and the next processing emits it. In a store block, one processing call
 * compares the input with the record, updates it and emits.
 */
#include "controllogic/XCTLFeedbackStoreComponents.h"

#include "controllogic/ControlBlockRuntime.h"
#include "controllogic/ControlChannelValues.h"
#include "model/XDSPTargetPath.h"

using namespace ControlBlockRuntime;
using namespace ControlChannelValues;

namespace
{
    using Paths = juce::Array<const juce::String*>;

    constexpr juce::uint8 inputID = 0;
    constexpr juce::uint8 settingID = 2;

    /** The module type of values the device keeps across restarts. */
    constexpr juce::uint8 persistentType = 5;

    /** A current value of the block, or void when it holds none. */
    juce::var storedValue (const XCompilableComponent& block, juce::uint8 moduleType, int channel, juce::uint8 parameter)
    {
        // The result is returned by value, so it does not depend on the lifetime of this local
        // holder.
        juce::var holder;
        return readValue (block, holder, moduleType, (juce::uint8) channel, parameter);
    }

    /** A stored input or captured value, by the variant's conversion (no bytes: empty). */
    void readStored (const juce::var& value, bool& target)              { target = (bool) value; }
    void readStored (const juce::var& value, double& target)            { target = (double) value; }
    void readStored (const juce::var& value, juce::MemoryBlock& target) { target = bytesOf (value); }

    /** A stored initial or kept value: a logic state is set exactly when it reads as 1. */
    void readSetting (const juce::var& value, bool& target)             { target = (int) value == 1; }
    void readSetting (const juce::var& value, double& target)           { target = (double) value; }
    void readSetting (const juce::var& value, juce::MemoryBlock& target) { target = bytesOf (value); }

    /** Parameter 2 given as text. */
    void parseSetting (const juce::String& text, bool& target)          { target = leadingInteger (text) == 1; }
    void parseSetting (const juce::String& text, double& target)        { target = leadingDouble (text); }
    void parseSetting (const juce::String& text, juce::MemoryBlock& target) { target = bytesFromHexText (text); }

    /** Only parameter 2 of an existing channel is taken: 255 names no channel. */
    bool isSettingOf (juce::uint8 channel, juce::uint8 parameterId, int numChannels) noexcept
    {
        // Callers index channels directly after this test, so the bound has to be checked here.
        // Before initialisation the count is 0 and an update is refused.
        return parameterId == settingID && channel != moduleChannel && (int) channel < numChannels;
    }
}

//==============================================================================
template <typename Value>
FeedbackBlock<Value>::~FeedbackBlock()
{
    // The qualified name binds the call to this class, since parts of a derived block are already
    // destroyed at this point.
    FeedbackBlock::XreleaseProcessControl();
}

template <typename Value>
void FeedbackBlock<Value>::XinitializeProcessControl()
{
    // Clearing first keeps a repeated initialisation from appending a second set of records.
    XreleaseProcessControl();

    for (int i = 0; i < getNumBufferedInputs(); ++i)
    {
        Channel channel;
        channel.inputPath = makePath (*this, (juce::uint8) i, inputID);
        // The loaded value serves as the baseline for reporting. The isCaptured flag stays false,
        // so it is not emitted in the first round.
        readStored (storedValue (*this, runtimeType, i, inputID), channel.captured);
        // A logic setting has to read as 1: a kept 2 gives false here, while 2 as an input value
        // reads as true.
        readSetting (storedValue (*this, configurationType, i, settingID), channel.initial);
        channels.add (std::move (channel));
    }

    XCTLFeedbackModuleComponent::XinitializeProcessControl();
}

template <typename Value>
void FeedbackBlock<Value>::XreleaseProcessControl()
{
    channels.clear();
}

// A captured value takes precedence over the initial one. With initial 3 and an output not yet
// valid, the first round emits 3; if 7 is captured after it, the next round emits 7. A later round
// with no new capture leaves the valid output alone.
template <typename Value>
void FeedbackBlock<Value>::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                  juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    for (int i = 0; i < channels.size(); ++i)
    {
        auto& channel = channels.getReference (i);
        const int buffer = getOutputBuffer (i);

        if (channel.isCaptured)
        {
            writeOutput (values, valid, changed, buffer, juce::var (channel.captured));
            // Lowering the flag makes each capture count for one round, until
            // XcaptureFeedbackInput raises it again.
            channel.isCaptured = false;
        }
        else if (valid[buffer] == 0)
        {
            writeOutput (values, valid, changed, buffer, juce::var (channel.initial));
        }
    }

    XCTLFeedbackModuleComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

// Runs after the blocks have processed, so the valid and changed flags describe the finished
// round. The outputs are not touched here; the values wait in the channel records.
template <typename Value>
void FeedbackBlock<Value>::XcaptureFeedbackInput (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                  juce::int32, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    for (int i = 0; i < channels.size(); ++i)
    {
        const int buffer = getInputBuffer (i);

        if (valid[buffer] == 0 || changed[buffer] == 0)
            continue;

        Value input {};

        // An unreadable input leaves the last captured value and any pending capture as they were.
        if (! readInput (*values[buffer], input))
            continue;

        auto& channel = channels.getReference (i);

        // The comparison limits reports to new values. The reported path is held in the channel
        // record because paths collects string pointers, not copies.
        if (differs (input, channel.captured))
        {
            keep (channel.captured, input);
            report (paths, texts, channel.inputPath, textOf (channel.captured));
        }

        // Raised even when the value equals the last captured one, so a changed input is emitted
        // again next round without a second report.
        channel.isCaptured = true;
    }
}

template <typename Value>
void FeedbackBlock<Value>::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                    const juce::String& value)
{
    const juce::ScopedLock lock (getBlockLock());

    if (! isSettingOf (channel, parameterId, channels.size()))
        return;

    // Replaces the fallback only: a captured value still goes out first, and an output that is
    // already valid keeps its value. For a logic block the text "1" gives true and "2" gives
    // false.
    parseSetting (value, channels.getReference (channel).initial);
    XCTLFeedbackModuleComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

// The member definitions live in this source file, so each value type used by a concrete block
// needs an explicit instantiation here to link.
template class FeedbackBlock<bool>;
template class FeedbackBlock<double>;
template class FeedbackBlock<juce::MemoryBlock>;

//==============================================================================
template <typename Value>
StoreBlock<Value>::~StoreBlock()
{
    StoreBlock::XreleaseProcessControl();
}

template <typename Value>
void StoreBlock<Value>::XinitializeProcessControl()
{
    XreleaseProcessControl();

    for (int i = 0; i < getNumBufferedInputs(); ++i)
    {
        Channel channel;
        channel.inputPath = makePath (*this, (juce::uint8) i, inputID);
        // The stored value is reported under a path of its own, with the persistent module type
        // and parameter 2, apart from the input's path.
        channel.storedPath = XUtility::XgenerateDSPTargetPath (XUtility::processingControlLogic,
                                                               XgetModuleDefinitionName(), XgetComponentID(),
                                                               persistentType, (juce::uint8) i, 0, settingID);
        // The last input and the stored value are loaded separately because a parameter update can
        // make them differ.
        readStored (storedValue (*this, runtimeType, i, inputID), channel.lastInput);
        readSetting (storedValue (*this, persistentType, i, settingID), channel.stored);
        channels.add (std::move (channel));
    }

    XCTLCompilableComponent::XinitializeProcessControl();
}

template <typename Value>
void StoreBlock<Value>::XreleaseProcessControl()
{
    channels.clear();
}

template <typename Value>
void StoreBlock<Value>::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                               juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    for (int i = 0; i < channels.size(); ++i)
    {
        const int buffer = getInputBuffer (i);

        // Only a changed input counts: a store never re-emits on its own.
        if (valid[buffer] == 0 || changed[buffer] == 0)
            continue;

        Value input {};

        if (! readInput (*values[buffer], input))
            continue;

        auto& channel = channels.getReference (i);

        // The test is against the last input, not the stored value. With last input 5 and the
        // stored value updated to 9, another 5 is ignored and 9 stays; a 6 then replaces both.
        if (! differs (input, channel.lastInput))
            continue;

        keep (channel.lastInput, input);
        keep (channel.stored, input);
        // One text serves both reports, since the input and the stored value are equal at this
        // point.
        const auto text = textOf (input);
        report (paths, texts, channel.inputPath, text);
        report (paths, texts, channel.storedPath, text);
        writeOutput (values, valid, changed, getOutputBuffer (i), juce::var (channel.stored));
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

template <typename Value>
void StoreBlock<Value>::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                 const juce::String& value)
{
    const juce::ScopedLock lock (getBlockLock());

    if (! isSettingOf (channel, parameterId, channels.size()))
        return;

    // Changes the stored value without emitting it and leaves lastInput alone, so the next
    // differing input still overwrites it.
    parseSetting (value, channels.getReference (channel).stored);
    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

// As for the feedback blocks, a further value type needs its own instantiation here.
template class StoreBlock<bool>;
template class StoreBlock<double>;
template class StoreBlock<juce::MemoryBlock>;
