#pragma once

#include "controllogic/XCTLCompilableComponent.h"

#include <functional>

/**
    The base of the blocks whose outputs depend on time: they read the time of
    a pass from a milliseconds clock that whoever runs them hands over, so
    that every delay of one schematic follows one clock and tests can set it.

    Without a clock a block reads monotonicEpochMilliseconds: a steady source
    offset to the epoch once, so a step of the wall clock neither freezes nor
    fires its deadlines. A time of 0 is kept as "no deadline" by the blocks.

    Also holds the length limit of the blocks' queues, which can be fed from
    network blocks: canQueue refuses an entry past the limit with an
    XlogWarning line naming the block.

    Owned by the control schematic; setClock before the runtime's
    initialisation, getCurrentTime on the driver thread. Never fails.
*/
class TimedControlBlock : public XCTLCompilableComponent
{
public:
    /** Milliseconds since 1970-01-01 00:00 UTC. */
    using Clock = std::function<juce::int64()>;

    /** The most entries one queue of a block holds. */
    static constexpr size_t maxQueueEntries = 4096;

    ~TimedControlBlock() override;

    /** The clock of the passes; none for the default source. */
    void setClock (Clock newClock);

    /** The time of a pass, from the clock. */
    juce::int64 getCurrentTime() const;

    /** The epoch time at the first call plus the steady time passed since. Any thread. */
    static juce::int64 monotonicEpochMilliseconds();

    /** Whether a queue of that size may take one more entry; logs the drop when not. */
    static bool canQueue (const XCTLCompilableComponent& block, size_t size);

protected:
    TimedControlBlock() = default;

private:
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE (TimedControlBlock)
};
