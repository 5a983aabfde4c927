/*
 * Turns input changes into outputs that appear later, as spaced pulses or as remembered state.
 * Initialisation first releases what an earlier one left, then builds the target paths and reads
 * the stored parameters. In the timed blocks a pass takes the block lock, reads the clock once,
 * turns inputs or a running flag into deadlines, emits what is due and hands on to the base class
 * last. XisProcessRequired looks at the same deadlines, so further passes are asked for while one
 * is outstanding. Parameter updates change settings under the same lock, and deadlines already
 * queued keep the times they were given. The flip-flop uses no clock and acts on input edges
 * alone.
 */
#include "controllogic/XCTLDelayTimerComponents.h"

#include "model/XDSPTargetPath.h"

using namespace ControlBlockRuntime;

namespace
{
    using Paths = juce::Array<const juce::String*>;

    // IDs are scoped to a block, so values repeat: 2 is the delay of one block, the on time of
    // another and the period of a third. Within the switch of a single block they must stay
    // distinct.
    constexpr juce::uint8 inputID = 0;
    constexpr juce::uint8 outputID = 1;
    constexpr juce::uint8 delayID = 2;
    constexpr juce::uint8 onTimeID = 2;
    constexpr juce::uint8 offTimeID = 3;
    constexpr juce::uint8 timerOutputID = 0;
    constexpr juce::uint8 runningID = 1;
    constexpr juce::uint8 periodID = 2;
    constexpr juce::uint8 flipFlopStateID = 4;
    constexpr juce::uint8 persistentType = 5;

    /** Whether an update names the module (255) or one of the block's inputs. */
    bool takesChannel (const XCTLCompilableComponent& block, juce::uint8 channel) noexcept
    {
        return channel == moduleChannel || channel < block.getNumBufferedInputs();
    }

    // Uses the bool conversion of juce::var, under which any non-zero number is true. The timer
    // compares with 1 instead: a stored 2 would read as true here but as not running there.
    bool readState (const juce::var& value)
    {
        return (bool) value;
    }

    void emitState (const XCTLCompilableComponent& block, int output, juce::var* const* values, juce::uint8* valid,
                    juce::uint8* changed, bool state)
    {
        // A block may have fewer outputs than inputs; a channel without an output is skipped here,
        // while its caller still reports the state.
        if (output < block.getNumBufferedOutputs())
            writeOutput (values, valid, changed, block.getOutputBuffer (output), state);
    }

    /** Removes the entries at or before now; the latest of them beyond latest moves latest. */
    bool takeDue (std::deque<juce::int64>& queue, juce::int64 now, juce::int64& latest)
    {
        bool moved = false;

        // Scans the whole queue rather than stopping at the first future entry: after a time
        // parameter is shortened, a later entry can be due before an earlier one.
        for (auto i = queue.begin(); i != queue.end();)
        {
            if (*i > now)
            {
                ++i;
                continue;
            }

            // The comparison is strict, so an entry equal to latest is removed without counting as
            // a move. The logic delay relies on this to settle a tie between its two queues.
            if (*i > latest)
            {
                latest = *i;
                moved = true;
            }

            i = queue.erase (i);
        }

        return moved;
    }
}

//==============================================================================
template <typename Kind>
ValueDelayBlock<Kind>::~ValueDelayBlock()
{
    ValueDelayBlock::XreleaseProcessControl();
}

// Channels start empty, with a default last value, since only the delay is read from stored
// values. The release at the top matters because the paths are appended: without it a second
// initialisation would leave twice as many, and old channels would keep their queues through the
// resize.
template <typename Kind>
void ValueDelayBlock<Kind>::XinitializeProcessControl()
{
    XreleaseProcessControl();
    const int numChannels = getNumBufferedInputs();
    channels.resize ((size_t) numChannels);

    for (int k = 0; k < numChannels; ++k)
    {
        inputPaths.add (makePath (*this, (juce::uint8) k, inputID));
        outputPaths.add (makePath (*this, (juce::uint8) k, outputID));
    }

    juce::var holder;
    delay = (int) readValue (*this, holder, configurationType, moduleChannel, delayID);
    TimedControlBlock::XinitializeProcessControl();
}

// The delay itself is left alone; the next initialisation reads it again.
template <typename Kind>
void ValueDelayBlock<Kind>::XreleaseProcessControl()
{
    inputPaths.clear();
    outputPaths.clear();
    channels.clear();
}

// A value waiting in any channel is enough to ask for a pass, even when no input has changed. The
// inner scope gives the lock back before the base class is asked.
template <typename Kind>
bool ValueDelayBlock<Kind>::XisProcessRequired (const juce::uint8* flags)
{
    {
        const juce::ScopedLock lock (getBlockLock());

        for (const auto& channel : channels)
            if (! channel.deadlines.empty())
                return true;
    }

    return TimedControlBlock::XisProcessRequired (flags);
}

template <typename Kind>
void ValueDelayBlock<Kind>::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    const auto now = getCurrentTime();

    for (int k = 0; k < (int) channels.size(); ++k)
    {
        // Queueing comes before releasing, so with a delay of 0 or less a value can leave in the
        // very pass that brought it, provided no earlier entry of the channel is due as well.
        queueInput (k, now, values, valid, changed, paths, texts);
        releaseDue (k, now, values, valid, changed, paths, texts);
    }

    TimedControlBlock::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

// Does two independent things with a readable input: reports it when it differs from the last one,
// and queues it when it is flagged as changed or the block is pending. A value equal to the last
// one is therefore still queued if its changed flag is set.
template <typename Kind>
void ValueDelayBlock<Kind>::queueInput (int k, juce::int64 now, juce::var* const* values, juce::uint8* valid,
                                        juce::uint8* changed, Paths& paths, juce::StringArray& texts)
{
    const int buffer = getInputBuffer (k);
    Value input {};

    if (valid[buffer] == 0 || ! Kind::read (*values[buffer], input))
        return;

    auto& channel = channels[(size_t) k];

    if (! Kind::same (input, channel.last))
    {
        Kind::assign (channel.last, input);
        report (paths, texts, inputPaths.getReference (k), Kind::text (input));
    }

    // canQueue is asked last, so it sees only values that would really be queued.
    if ((changed[buffer] != 0 || isProcessPending()) && canQueue (*this, channel.deadlines.size()))
    {
        // The two queues are parallel: entry i of one belongs to entry i of the other, so both
        // must be pushed and erased together. The input is moved only now because the report above
        // still needed it.
        channel.deadlines.push_back (now + delay);
        channel.queued.push_back (std::move (input));
    }
}

// Releases the first due entry in arrival order and leaves the others for later passes. With a
// delay of 500, a value taken at 1000 is due at 1500; if the delay then drops to 100, one taken at
// 1100 is due at 1200. The pass at 1200 steps over the first and releases the second.
template <typename Kind>
void ValueDelayBlock<Kind>::releaseDue (int k, juce::int64 now, juce::var* const* values, juce::uint8* valid,
                                        juce::uint8* changed, Paths& paths, juce::StringArray& texts)
{
    auto& channel = channels[(size_t) k];

    // The queue is in arrival order, not due order: a shorter delay set later can overtake.
    for (size_t i = 0; i < channel.deadlines.size(); ++i)
    {
        if (channel.deadlines[i] > now)
            continue;

        // Refers into the queue, so writing and reporting must be finished before the entry is
        // erased below.
        const auto& value = channel.queued[i];

        if (k < getNumBufferedOutputs())
            writeOutput (values, valid, changed, getOutputBuffer (k), Kind::toVar (value));

        report (paths, texts, outputPaths.getReference (k), Kind::text (value));
        channel.deadlines.erase (channel.deadlines.begin() + (std::ptrdiff_t) i);
        channel.queued.erase (channel.queued.begin() + (std::ptrdiff_t) i);
        // Leaving here limits the channel to one value a pass, and also ends the loop before it
        // goes on with an index that the erase has shifted.
        return;
    }
}

// Only the setting changes; deadlines already queued were computed with the old delay and stay as
// they are.
template <typename Kind>
void ValueDelayBlock<Kind>::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (! takesChannel (*this, channel) || parameterId != delayID)
        return;

    const juce::ScopedLock lock (getBlockLock());
    delay = leadingInteger (value);
    TimedControlBlock::XupdateControlParameter (channel, aux, parameterId, value);
}

// The member templates are defined in this source file, so other translation units can link only
// against the kinds instantiated here. A further Kind needs its own line.
template class ValueDelayBlock<ControlBlockValueKinds::Numeric>;
template class ValueDelayBlock<ControlBlockValueKinds::Bytes>;

//==============================================================================
template <typename Channel>
void LogicChannelBlock<Channel>::initializeChannels (juce::var& holder)
{
    const int numChannels = getNumBufferedInputs();
    channels.resize ((size_t) numChannels);

    for (int k = 0; k < numChannels; ++k)
    {
        auto& channel = channels[(size_t) k];
        channel.lastInput = readState (readValue (*this, holder, runtimeType, (juce::uint8) k, inputID));
        channel.output = readState (readValue (*this, holder, runtimeType, (juce::uint8) k, outputID));
        inputPaths.add (makePath (*this, (juce::uint8) k, inputID));
        outputPaths.add (makePath (*this, (juce::uint8) k, outputID));
    }
}

template <typename Channel>
void LogicChannelBlock<Channel>::releaseChannels()
{
    inputPaths.clear();
    outputPaths.clear();
    channels.clear();
}

// Returns nothing for an invalid input, which differs from returning false: callers schedule on
// false but leave the channel's inputs alone on nothing. An unchanged valid input is returned too,
// so the caller decides whether it counts as an event.
template <typename Channel>
std::optional<bool> LogicChannelBlock<Channel>::takeInput (int k, juce::var* const* values, const juce::uint8* valid,
                                                           Paths& paths, juce::StringArray& texts)
{
    const int buffer = getInputBuffer (k);

    if (valid[buffer] == 0)
        return std::nullopt;

    auto& channel = channels[(size_t) k];
    const bool input = readState (*values[buffer]);

    if (input != channel.lastInput)
    {
        channel.lastInput = input;
        report (paths, texts, inputPaths.getReference (k), stateText (input));
    }

    return input;
}

// Sends whatever the channel's output holds, changed or not, so the caller must store the new
// state before calling.
template <typename Channel>
void LogicChannelBlock<Channel>::emitOutput (int k, juce::var* const* values, juce::uint8* valid,
                                             juce::uint8* changed, Paths& paths, juce::StringArray& texts)
{
    const bool output = channels[(size_t) k].output;
    emitState (*this, k, values, valid, changed, output);
    report (paths, texts, outputPaths.getReference (k), stateText (output));
}

// Needed for the same reason as the value kinds above: the definitions are visible only in this
// source file.
template class LogicChannelBlock<LogicDelayChannel>;
template class LogicChannelBlock<FlickerFilterChannel>;

//==============================================================================
XCTLLDELAY_CComponent::~XCTLLDELAY_CComponent()
{
    XCTLLDELAY_CComponent::XreleaseProcessControl();
}

void XCTLLDELAY_CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();
    juce::var holder;
    initializeChannels (holder);
    onTime = (int) readValue (*this, holder, configurationType, moduleChannel, onTimeID);
    offTime = (int) readValue (*this, holder, configurationType, moduleChannel, offTimeID);
    TimedControlBlock::XinitializeProcessControl();
}

void XCTLLDELAY_CComponent::XreleaseProcessControl()
{
    releaseChannels();
    onTime = 0;
    offTime = 0;
}

// Both queues count: a pending off event needs a pass just as much as a pending on event, whatever
// the output is at present.
bool XCTLLDELAY_CComponent::XisProcessRequired (const juce::uint8* flags)
{
    {
        const juce::ScopedLock lock (getBlockLock());

        for (const auto& channel : channels)
            if (! channel.onQueue.empty() || ! channel.offQueue.empty())
                return true;
    }

    return TimedControlBlock::XisProcessRequired (flags);
}

void XCTLLDELAY_CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    const auto now = getCurrentTime();

    for (int k = 0; k < (int) channels.size(); ++k)
    {
        auto& channel = channels[(size_t) k];

        if (const auto input = takeInput (k, values, valid, paths, texts))
        {
            // takeInput also returns steady inputs; without this test a held input would add an
            // event in every pass.
            if (changed[getInputBuffer (k)] != 0 || isProcessPending())
            {
                auto& queue = *input ? channel.onQueue : channel.offQueue;

                // The limit applies to each queue separately, so a full on queue does not block
                // off events.
                if (canQueue (*this, queue.size()))
                    queue.push_back (now + (*input ? onTime : offTime));
            }
        }

        // One latest is shared by both calls and starts afresh for each channel. The on queue goes
        // first, so an off event must be strictly later to win. With on events due at 1100 and off
        // events at 1070, a pass at 1200 raises the output, and the off event is removed without
        // effect; had it been due at 1150, the output would end false.
        juce::int64 latest = 0;
        bool emitted = false;

        if (takeDue (channel.onQueue, now, latest))
        {
            channel.output = true;
            emitted = true;
        }

        if (takeDue (channel.offQueue, now, latest))
        {
            channel.output = false;
            emitted = true;
        }

        // Both queues have been settled by now, so an on and an off event due together give one
        // emission with the final state, not two.
        if (emitted)
            emitOutput (k, values, valid, changed, paths, texts);
    }

    TimedControlBlock::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLLDELAY_CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (! takesChannel (*this, channel))
        return;

    const juce::ScopedLock lock (getBlockLock());
    const bool perChannel = parameterId == inputID || parameterId == outputID;

    // The per-channel states name a channel; 255 names none of them.
    if (perChannel && (channel == moduleChannel || channel >= channels.size()))
        return;

    // The two states need the exact text "1", while the times take a leading integer. An unknown
    // ID returns at once and so does not reach the base class.
    switch (parameterId)
    {
        case inputID:   channels[channel].lastInput = value == "1"; break;
        case outputID:  channels[channel].output = value == "1"; break;
        case onTimeID:  onTime = leadingInteger (value); break;
        case offTimeID: offTime = leadingInteger (value); break;
        default:        return;
    }

    TimedControlBlock::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
XCTLLTIMER_CComponent::~XCTLLTIMER_CComponent()
{
    XCTLLTIMER_CComponent::XreleaseProcessControl();
}

// Flags are true only for the integer 1. The deadline stays 0 after the release, so the first pass
// while running arms the timer rather than firing it.
void XCTLLTIMER_CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();
    outputPath = makePath (*this, moduleChannel, timerOutputID);
    juce::var holder;
    output = (int) readValue (*this, holder, runtimeType, moduleChannel, timerOutputID) == 1;
    running = (int) readValue (*this, holder, configurationType, moduleChannel, runningID) == 1;
    period = (int) readValue (*this, holder, configurationType, moduleChannel, periodID);
    TimedControlBlock::XinitializeProcessControl();
}

void XCTLLTIMER_CComponent::XreleaseProcessControl()
{
    outputPath.clear();
    output = false;
    running = false;
    period = 0;
    deadline = 0;
    pulseActive = false;
}

bool XCTLLTIMER_CComponent::XisProcessRequired (const juce::uint8* flags)
{
    {
        const juce::ScopedLock lock (getBlockLock());

        // The running flag alone keeps passes coming, which arming needs. The other two cover a
        // timer that was just stopped: one more pass must lower a raised output or clear an old
        // deadline.
        if (running || pulseActive || deadline != 0)
            return true;
    }

    return TimedControlBlock::XisProcessRequired (flags);
}

// With a period of 100, a pass at 1000 sets the deadline to 1100. A pass at exactly 1100 does
// nothing, one at 1110 raises the output, and one at 1120 lowers it and arms for 1220. The
// distance between pulses is thus the period plus the lateness of the passes.
void XCTLLTIMER_CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    const auto now = getCurrentTime();

    const auto setOutput = [&] (bool state)
    {
        output = state;
        emitState (*this, 0, values, valid, changed, state);
        report (paths, texts, outputPath, stateText (state));
    };

    // Comes before the running test so that a raised output falls even after a stop. Clearing the
    // deadline lets the last branch below re-arm in this same pass.
    if (pulseActive)
    {
        pulseActive = false;
        deadline = 0;
        setOutput (false);
    }

    // The branches exclude each other, so a pass either clears, fires or arms. A deadline still
    // ahead matches none of them and simply waits, even if the period has changed meanwhile.
    if (! running)
    {
        deadline = 0;
    }
    else if (deadline != 0 && deadline < now)
    {
        pulseActive = true;
        deadline = 0;
        setOutput (true);
    }
    else if (deadline == 0 && period > 0)
    {
        deadline = now + period;
    }

    TimedControlBlock::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLLTIMER_CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (! takesChannel (*this, channel))
        return;

    const juce::ScopedLock lock (getBlockLock());

    // Setting the output here changes only the stored state and emits nothing. Starting or
    // stopping takes effect in the next pass, so a stop and restart between two passes keeps the
    // old deadline.
    switch (parameterId)
    {
        case timerOutputID: output = value == "1"; break;
        case runningID:     running = value == "1"; break;
        case periodID:      period = leadingInteger (value); break;
        default:            return;
    }

    TimedControlBlock::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
XCTLLFLICK_CComponent::~XCTLLFLICK_CComponent()
{
    XCTLLFLICK_CComponent::XreleaseProcessControl();
}

void XCTLLFLICK_CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();
    juce::var holder;
    initializeChannels (holder);
    filterDelay = (int) readValue (*this, holder, configurationType, moduleChannel, delayID);
    TimedControlBlock::XinitializeProcessControl();
}

void XCTLLFLICK_CComponent::XreleaseProcessControl()
{
    releaseChannels();
    filterDelay = 0;
}

// A deadline other than 0 marks a wait in progress; a steady input leaves it at 0 and asks for
// nothing.
bool XCTLLFLICK_CComponent::XisProcessRequired (const juce::uint8* flags)
{
    {
        const juce::ScopedLock lock (getBlockLock());

        for (const auto& channel : channels)
            if (channel.deadline != 0)
                return true;
    }

    return TimedControlBlock::XisProcessRequired (flags);
}

// Needs no changed flags, since it compares levels. With a filter delay of 50 and a false output,
// true at 1000 sets the deadline to 1050. If the input returns to false at 1020, the candidate
// becomes false and the deadline 1070, and the pass at 1070 emits false again.
void XCTLLFLICK_CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    const auto now = getCurrentTime();

    for (int k = 0; k < (int) channels.size(); ++k)
    {
        auto& channel = channels[(size_t) k];

        if (const auto input = takeInput (k, values, valid, paths, texts))
        {
            const bool waiting = channel.deadline != 0;

            // During a wait the input is compared with the candidate, otherwise with the output.
            // Comparing with the output throughout would restart the wait in every pass while the
            // new state stands, and it would never end.
            if ((waiting && *input != channel.candidate) || (! waiting && *input != channel.output))
            {
                channel.candidate = *input;
                channel.deadline = now + filterDelay;
            }
        }

        // Outside the input test on purpose: a wait runs out on its candidate even if the input
        // has become invalid. With a delay of 0 the deadline set above is already due, so the
        // state passes straight through.
        if (channel.deadline != 0 && channel.deadline <= now)
        {
            channel.output = channel.candidate;
            channel.deadline = 0;
            emitOutput (k, values, valid, changed, paths, texts);
        }
    }

    TimedControlBlock::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLLFLICK_CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (! takesChannel (*this, channel) || parameterId != delayID)
        return;

    const juce::ScopedLock lock (getBlockLock());
    filterDelay = leadingInteger (value);
    TimedControlBlock::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
XCTLLTRIG__CComponent::~XCTLLTRIG__CComponent()
{
    XCTLLTRIG__CComponent::XreleaseProcessControl();
}

// Edges are judged against the inputs read here, so an input already stored as true starts no
// pulse until it has been false. The inputs are appended, which is why the release must empty them
// first.
void XCTLLTRIG__CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();
    const int numChannels = getNumBufferedInputs();
    juce::var holder;

    for (int k = 0; k < numChannels; ++k)
    {
        lastInputs.push_back (readState (readValue (*this, holder, runtimeType, (juce::uint8) k, inputID)) ? 1 : 0);
        inputPaths.add (makePath (*this, (juce::uint8) k, inputID));
    }

    output = readState (readValue (*this, holder, runtimeType, moduleChannel, outputID));
    outputPath = makePath (*this, moduleChannel, outputID);
    pulseWidth = (int) readValue (*this, holder, configurationType, moduleChannel, delayID);
    TimedControlBlock::XinitializeProcessControl();
}

void XCTLLTRIG__CComponent::XreleaseProcessControl()
{
    inputPaths.clear();
    outputPath.clear();
    lastInputs.clear();
    riseQueue.clear();
    fallQueue.clear();
    lastFall = 0;
}

bool XCTLLTRIG__CComponent::XisProcessRequired (const juce::uint8* flags)
{
    {
        const juce::ScopedLock lock (getBlockLock());

        if (! riseQueue.empty() || ! fallQueue.empty())
            return true;
    }

    return TimedControlBlock::XisProcessRequired (flags);
}

// Appends one rise and its fall together, each pulse starting at least a width after the previous
// fall. With a width of 200 and empty queues, an edge at 1000 gives 1000 to 1200, and one at 1050
// gives 1400 to 1600. If the first pulse has ended and nothing is queued, an edge at 1300 still
// waits until 1400, because lastFall is 1200.
void XCTLLTRIG__CComponent::queuePulse (juce::int64 now)
{
    // A fall at or before its own rise would never take the output down again.
    if (pulseWidth <= 0 || ! canQueue (*this, juce::jmax (riseQueue.size(), fallQueue.size())))
        return;

    // Widened to 64 bits so that the sums below are formed in the clock's type.
    const juce::int64 w = pulseWidth;
    juce::int64 rise = lastFall + w;

    // The last queued fall takes precedence over lastFall, which only knows pulses already
    // finished. As the width is positive, both queues stay in ascending order, and a pass can work
    // from the front alone.
    if (! fallQueue.empty())
        rise = fallQueue.back() + w;
    else if (now >= lastFall + w)
        rise = now;

    riseQueue.push_back (rise);
    fallQueue.push_back (rise + w);
}

void XCTLLTRIG__CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());
    const auto now = getCurrentTime();

    // Edges are found by comparing with the stored level, not through the changed flags. Several
    // channels rising in one pass queue one pulse each, so three edges at 1000 with a width of 200
    // give rises at 1000, 1400 and 1800.
    for (int k = 0; k < (int) lastInputs.size(); ++k)
    {
        const int buffer = getInputBuffer (k);

        if (valid[buffer] == 0)
            continue;

        const bool input = readState (*values[buffer]);

        if (input == (lastInputs[(size_t) k] != 0))
            continue;

        lastInputs[(size_t) k] = input ? 1 : 0;
        report (paths, texts, inputPaths.getReference (k), stateText (input));

        if (input)
            queuePulse (now);
    }

    // The latest due event decides the output. In a pass at 1450 with rises at 1000 and 1400 and a
    // fall at 1200, the fall is older than the last rise and the output is true. In a pass at 1700
    // the fall at 1600 is the latest, and the output is false.
    juce::int64 latest = 0;
    bool newOutput = output;
    bool taken = false;

    while (! riseQueue.empty() && riseQueue.front() <= now)
    {
        latest = riseQueue.front();
        riseQueue.pop_front();
        newOutput = true;
        taken = true;
    }

    while (! fallQueue.empty() && fallQueue.front() <= now)
    {
        if (fallQueue.front() > latest)
        {
            latest = fallQueue.front();
            newOutput = false;
        }

        fallQueue.pop_front();
        taken = true;
    }

    if (taken)
    {
        // Recorded even when the output does not change, so that a pulse missed between two passes
        // still keeps its distance from the next. When the output ends true, the fall of that
        // pulse is still queued and queuePulse uses it instead.
        if (! newOutput)
            lastFall = latest;

        if (newOutput != output)
        {
            output = newOutput;
            emitState (*this, 0, values, valid, changed, output);
            report (paths, texts, outputPath, stateText (output));
        }
    }

    TimedControlBlock::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLLTRIG__CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (! takesChannel (*this, channel) || parameterId != delayID)
        return;

    // Pulses already queued keep their times. After a change from 200 to 50 with the last fall
    // queued at 1200, the next pulse runs from 1250 to 1300.
    const juce::ScopedLock lock (getBlockLock());
    pulseWidth = leadingInteger (value);
    TimedControlBlock::XupdateControlParameter (channel, aux, parameterId, value);
}

//==============================================================================
XCTLLFLIPF_CComponent::~XCTLLFLIPF_CComponent()
{
    XCTLLFLIPF_CComponent::XreleaseProcessControl();
}

void XCTLLFLIPF_CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();
    // The release of this block leaves the paths in place, so they are cleared here before being
    // appended again.
    inputPaths.clear();
    juce::var holder;

    for (int i = 0; i < numInputs; ++i)
    {
        inputPaths.add (makePath (*this, moduleChannel, (juce::uint8) i));
        lastInputs[i] = readState (readValue (*this, holder, runtimeType, moduleChannel, (juce::uint8) i));
    }

    // The state is kept by the device across restarts: its own module type.
    statePath = XUtility::XgenerateDSPTargetPath (XUtility::processingControlLogic, XgetModuleDefinitionName(),
                                                  XgetComponentID(), persistentType, moduleChannel, 0, flipFlopStateID);
    state = readState (readValue (*this, holder, persistentType, moduleChannel, flipFlopStateID));
    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLLFLIPF_CComponent::XreleaseProcessControl()
{
    for (auto& input : lastInputs)
        input = false;

    state = false;
}

// Runs through the inputs in index order and applies each rising edge to the state left by the one
// before. If all three rise in one pass from a false state, it goes true, false, true, with a
// report and an emission for each step.
void XCTLLFLIPF_CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const juce::ScopedLock lock (getBlockLock());

    // The bound on inputPaths keeps a pass before initialisation from doing anything; the bound on
    // the buffers lets a block with fewer inputs work without the missing ones.
    for (int i = 0; i < numInputs && i < getNumBufferedInputs() && i < inputPaths.size(); ++i)
    {
        const int buffer = getInputBuffer (i);

        if (valid[buffer] == 0 || changed[buffer] == 0)
            continue;

        const bool input = readState (*values[buffer]);

        if (input && ! lastInputs[i])
        {
            // Input 0 sets, input 1 resets and input 2 inverts the present state.
            state = i == 0 ? true : (i == 1 ? false : ! state);
            report (paths, texts, statePath, stateText (state));
            emitState (*this, 0, values, valid, changed, state);
            lastInputs[i] = true;
            report (paths, texts, inputPaths.getReference (i), stateText (true));
        }
        else if (! input && lastInputs[i])
        {
            lastInputs[i] = false;
            report (paths, texts, inputPaths.getReference (i), stateText (false));
        }
    }

    XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
}

void XCTLLFLIPF_CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (! takesChannel (*this, channel) || parameterId != flipFlopStateID)
        return;

    const juce::ScopedLock lock (getBlockLock());
    // Reads a leading integer, and any number other than 1 gives false. The stored input levels
    // are untouched, so an input that is held true does not act again.
    state = leadingInteger (value) == 1;
    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}
