#pragma once

#include "controllogic/ControlBlockValueKinds.h"
#include "controllogic/XCTLCompilableComponent.h"

#include <deque>
#include <vector>

/**
    The blocks that hold values between passes, each for numbers and for
    byte blocks.

    The queues take every value arriving on any channel input (a new value,
    or the same one written again with its changed flag) into one first-in
    first-out queue and emit one entry per pass on their single output, so
    values arriving together leave one after another, in channel order. A
    queue holds at most TimedControlBlock::maxQueueEntries values; more are
    dropped and logged. The numeric queue keeps its queue across
    re-initialisation; the byte-stream one drops it.

    The holders (sample and hold) pass each channel input to its output only
    while or when their logic enable input (input 0) says so: in "Rising Edge
    Trigger" mode in the passes where enable is written true, in "Level
    Trigger" mode in every pass while it is true. Outputs are never cleared.
    They take parameter 3, the mode ("1": level), from outside.

    Owned by the control schematic; runtime operations on the one driver
    thread, passes and parameter updates under the block lock. Never fails.
*/

//==============================================================================
template <typename Kind>
class ValueQueueBlock : public XCTLCompilableComponent
{
public:
    ~ValueQueueBlock() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    bool XisProcessRequired (const juce::uint8* flags) override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

protected:
    ValueQueueBlock() = default;

private:
    using Value = typename Kind::Value;

    juce::StringArray inputPaths;
    juce::String outputPath;
    std::vector<Value> lastInputs;
    std::deque<Value> queue;

    JUCE_DECLARE_NON_COPYABLE (ValueQueueBlock)
};

/** NQUEUE_C (800314): numeric value queue. */
class XCTLNQUEUE_CComponent final : public ValueQueueBlock<ControlBlockValueKinds::Numeric>
{
public:
    XCTLNQUEUE_CComponent() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNQUEUE_CComponent)
};

/** BQUEUE_C (800409): byte-stream queue; inputs holding no bytes add nothing. */
class XCTLBQUEUE_CComponent final : public ValueQueueBlock<ControlBlockValueKinds::Bytes>
{
public:
    XCTLBQUEUE_CComponent() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBQUEUE_CComponent)
};

//==============================================================================
template <typename Kind>
class ValueHolderBlock : public XCTLCompilableComponent
{
public:
    ~ValueHolderBlock() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Takes the trigger mode (ID 3): level when the text is "1", edge otherwise. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

    bool isLevelTriggered() const noexcept      { return levelMode; }

protected:
    ValueHolderBlock() = default;

private:
    using Value = typename Kind::Value;

    juce::String enablePath;
    juce::StringArray inputPaths, outputPaths;
    bool lastEnable = false;
    std::vector<Value> lastInputs;
    bool levelMode = false;

    JUCE_DECLARE_NON_COPYABLE (ValueHolderBlock)
};

/** NBUFFERC (800311): numeric value holder. */
class XCTLNBUFFERCComponent final : public ValueHolderBlock<ControlBlockValueKinds::Numeric>
{
public:
    XCTLNBUFFERCComponent() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLNBUFFERCComponent)
};

/** BBUFFERC (800405): byte-stream holder; inputs holding no bytes are skipped. */
class XCTLBBUFFERCComponent final : public ValueHolderBlock<ControlBlockValueKinds::Bytes>
{
public:
    XCTLBBUFFERCComponent() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBBUFFERCComponent)
};
