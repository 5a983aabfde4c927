#pragma once

#include "controllogic/ControlBlockValueKinds.h"
#include "controllogic/TimedControlBlock.h"

#include <deque>
#include <optional>
#include <vector>

/**
    The blocks whose outputs depend on time or on remembered state: value
    delays, a logic delay, a free-running timer, a flicker filter, a trigger
    queue that spaces rising edges into pulses, and a set/reset flip-flop.

    Time is the clock of TimedControlBlock, read once at the start of every
    pass; a deadline of 0 is none. Expiries are seen at the first pass at or
    after them (the timer: strictly after), so the interval between passes is
    the resolution of every delay; XisProcessRequired stays true while time
    driven work is outstanding. Time parameters are milliseconds, read as the
    leading decimal integer of the text and used unclamped. Every queue holds
    at most TimedControlBlock::maxQueueEntries entries; more are dropped and
    logged.

    Each keeps, between XinitializeProcessControl and XreleaseProcessControl,
    the target paths of its reported parameters and its per-channel state,
    read at initialisation from the current values through one holder.
    Parameter updates of a channel that is neither 255 nor below the input
    count, or of an ID the block does not take, are ignored.

    Owned by the control schematic; runtime operations on the one driver
    thread, passes and parameter updates under the block lock (an update may
    come from another thread). Never fails.
*/

//==============================================================================
/**
    The value delays: every value an input takes (or holds when the block is
    pending) is released on the channel's output the delay later; at most one
    value per channel leaves in a pass, oldest due first. A changed delay
    applies to values queued after it. Kind gives the values: numbers (last
    input 0.0 at the start) or byte blocks (inputs holding none are skipped).
*/
template <typename Kind>
class ValueDelayBlock : public TimedControlBlock
{
public:
    ~ValueDelayBlock() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    bool XisProcessRequired (const juce::uint8* flags) override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Takes the delay (ID 2). */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

protected:
    ValueDelayBlock() = default;

private:
    using Value = typename Kind::Value;

    struct Channel
    {
        Value last {};
        std::deque<juce::int64> deadlines;
        std::deque<Value> queued;
    };

    void queueInput (int k, juce::int64 now, juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                     juce::Array<const juce::String*>& paths, juce::StringArray& texts);
    void releaseDue (int k, juce::int64 now, juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                     juce::Array<const juce::String*>& paths, juce::StringArray& texts);

    juce::StringArray inputPaths, outputPaths;
    std::vector<Channel> channels;
    juce::int32 delay = 0;

    JUCE_DECLARE_NON_COPYABLE (ValueDelayBlock)
};

/** NDELAY_C (800303): numeric value delay. */
class XCTLNDELAY_CComponent final : public ValueDelayBlock<ControlBlockValueKinds::Numeric>
{
public:
    XCTLNDELAY_CComponent() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNDELAY_CComponent)
};

/** BDELAY_C (800404): byte-stream delay. */
class XCTLBDELAY_CComponent final : public ValueDelayBlock<ControlBlockValueKinds::Bytes>
{
public:
    XCTLBDELAY_CComponent() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBDELAY_CComponent)
};

//==============================================================================
/**
    The logic blocks whose output n follows input n in time (the logic delay
    and the flicker filter): each channel's last input and output, read from
    the current values at initialisation, their reported paths, the reading
    of a valid input (reported when it changed) and the emission of an
    output. Channel carries lastInput and output besides the block's own
    per-channel state.
*/
template <typename Channel>
class LogicChannelBlock : public TimedControlBlock
{
protected:
    LogicChannelBlock() = default;

    /** Sizes the channels to the inputs and reads their last input and output. */
    void initializeChannels (juce::var& holder);
    void releaseChannels();

    /** Input k when valid, after recording and reporting it when it differs from the last one. */
    std::optional<bool> takeInput (int k, juce::var* const* values, const juce::uint8* valid,
                                   juce::Array<const juce::String*>& paths, juce::StringArray& texts);

    /** Emits and reports output k. */
    void emitOutput (int k, juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                     juce::Array<const juce::String*>& paths, juce::StringArray& texts);

    std::vector<Channel> channels;

private:
    juce::StringArray inputPaths, outputPaths;

    JUCE_DECLARE_NON_COPYABLE (LogicChannelBlock)
};

struct LogicDelayChannel
{
    bool lastInput = false, output = false;
    std::deque<juce::int64> onQueue, offQueue;
};

struct FlickerFilterChannel
{
    bool lastInput = false, output = false, candidate = false;
    juce::int64 deadline = 0;
};

//==============================================================================
/**
    LDELAY_C (800104): a logic delay with separate switch-on and switch-off
    times. Every true input (changed, or held while pending) schedules an on
    event the on time later, every false one an off event the off time later;
    events are never cancelled. Of the events due in a pass the latest sets
    the output, an on event winning a tie; the output is emitted and reported
    once when any event fell due, whatever it was before.
*/
class XCTLLDELAY_CComponent final : public LogicChannelBlock<LogicDelayChannel>
{
public:
    XCTLLDELAY_CComponent() = default;
    ~XCTLLDELAY_CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    bool XisProcessRequired (const juce::uint8* flags) override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Takes the last input (ID 0) and output (ID 1) of a channel, which
        channel 255 names none of, and the on (2) and off (3) times. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    juce::int32 onTime = 0, offTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLLDELAY_CComponent)
};

//==============================================================================
/**
    LTIMER_C (800105): while running, raises its output for one pass each
    time its period has passed strictly, and re-arms in the pass that lowers
    it; a period of 0 or less never arms. Stopping clears the deadline; a
    raised output still falls in the next pass.
*/
class XCTLLTIMER_CComponent final : public TimedControlBlock
{
public:
    XCTLLTIMER_CComponent() = default;
    ~XCTLLTIMER_CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    bool XisProcessRequired (const juce::uint8* flags) override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Takes the output state (ID 0), running (1) and the period (2). */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    juce::String outputPath;
    bool output = false, running = false;
    juce::int32 period = 0;
    juce::int64 deadline = 0;
    bool pulseActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLLTIMER_CComponent)
};

//==============================================================================
/**
    LFLICK_C (800107): a debounce. An input state reaches the output only
    after standing for the filter delay without a further change; every
    change restarts the wait. A wait ending on the present output emits it
    again.
*/
class XCTLLFLICK_CComponent final : public LogicChannelBlock<FlickerFilterChannel>
{
public:
    XCTLLFLICK_CComponent() = default;
    ~XCTLLFLICK_CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    bool XisProcessRequired (const juce::uint8* flags) override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Takes the filter delay (ID 2). */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    juce::int32 filterDelay = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLLFLICK_CComponent)
};

//==============================================================================
/**
    LTRIG__C (800106): every rising edge on any channel yields one output
    pulse of the pulse width, consecutive pulses at least a width of low
    output apart. A pulse whose rise and fall both fell due between two
    passes never shows; a width of 0 or less gives no pulse. Emits only
    when its output changes.
*/
class XCTLLTRIG__CComponent final : public TimedControlBlock
{
public:
    static constexpr juce::int32 initialPulseWidth = 200;

    XCTLLTRIG__CComponent() = default;
    ~XCTLLTRIG__CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    bool XisProcessRequired (const juce::uint8* flags) override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Takes the pulse width (ID 2). */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    void queuePulse (juce::int64 now);

    juce::StringArray inputPaths;
    juce::String outputPath;
    std::vector<juce::uint8> lastInputs;
    bool output = false;
    juce::int32 pulseWidth = initialPulseWidth;
    std::deque<juce::int64> riseQueue, fallQueue;
    juce::int64 lastFall = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLLTRIG__CComponent)
};

//==============================================================================
/**
    LFLIPF_C (800108): a flip-flop whose inputs Set, Reset and Trigger act on
    their rising edges, in that order within a pass (Reset wins over Set);
    each action reports and emits the state, even when unchanged. The state
    is kept by the device across restarts (module type 5); one given through
    XupdateControlParameter (ID 4) is stored without being emitted.
*/
class XCTLLFLIPF_CComponent final : public XCTLCompilableComponent
{
public:
    XCTLLFLIPF_CComponent() = default;
    ~XCTLLFLIPF_CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Takes the state (ID 4): true when the text reads as the integer 1. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

private:
    static constexpr int numInputs = 3;

    juce::StringArray inputPaths;   // Set, Reset, Trigger
    juce::String statePath;
    bool lastInputs[numInputs] {};
    bool state = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLLFLIPF_CComponent)
};
