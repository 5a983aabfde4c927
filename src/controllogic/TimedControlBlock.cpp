/*
 * Supplies the time of a pass, from a clock handed in or a steady default, and the length check
 * for block queues.
 */
#include "controllogic/TimedControlBlock.h"

#include "foundation/XLog.h"

#include <chrono>

TimedControlBlock::~TimedControlBlock() = default;

void TimedControlBlock::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

juce::int64 TimedControlBlock::getCurrentTime() const
{
    // An empty std::function compares equal to nullptr; calling it would throw.
    return clock != nullptr ? clock() : monotonicEpochMilliseconds();
}

juce::int64 TimedControlBlock::monotonicEpochMilliseconds()
{
    using namespace std::chrono;

    const auto steadyNow = [] { return (juce::int64) duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count(); };
    // Set once, by the first call: wall time 1,000,000 and steady time 400 give 999,600, so steady
    // time 450 later yields 1,000,050 whatever the wall clock then shows.
    static const juce::int64 offset = juce::Time::currentTimeMillis() - steadyNow();
    return offset + steadyNow();
}

bool TimedControlBlock::canQueue (const XCTLCompilableComponent& block, size_t size)
{
    // 4095 entries admit one more, 4096 do not.
    if (size < maxQueueEntries)
        return true;

    XUtility::XlogMessageString (XUtility::XlogWarning, block.XgetModuleDefinitionName() + "/"
                                 + juce::String (block.XgetComponentID()) + ": queue holds "
                                 + juce::String ((int) maxQueueEntries) + " entries; a new one is dropped");
    return false;
}
