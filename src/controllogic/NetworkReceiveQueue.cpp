/*
 * Passes copies of byte blocks from the threads that call push to the one that calls pop, in
 * arrival order. A running byte count goes up in push, down in pop and to zero in clear. Each
 * change is made under the same lock as the deque's, so the count equals the sum of the held
 * sizes.
 */
#include "controllogic/NetworkReceiveQueue.h"

#include "foundation/XLog.h"

NetworkReceiveQueue::NetworkReceiveQueue (const char* originToUse)
    : origin (originToUse)
{
}

bool NetworkReceiveQueue::push (const void* data, size_t size)
{
    bool fits = false;

    {
        const juce::ScopedLock sl (lock);
        // The count never exceeds maximumBytes, so this subtraction cannot wrap, whereas bytes +
        // size could for a huge size.
        fits = blocks.size() < (size_t) maximumBlocks && size <= maximumBytes - bytes;

        if (fits)
        {
            // An empty block is kept as one: the framework's copy would hand memcpy a null source.
            blocks.emplace_back();

            if (size > 0)
                blocks.back().append (data, size);

            bytes += size;
        }
    }

    // Logged after the lock is released, so a slow log does not hold up pop.
    if (! fits)
        XUtility::XlogMessageString (XUtility::XlogWarning,
                                     juce::String (origin) + ": Receive queue full, dropped " + juce::String ((juce::uint64) size)
                                         + " bytes");

    return fits;
}

bool NetworkReceiveQueue::pop (juce::MemoryBlock& oldest, bool& moreWaiting)
{
    const juce::ScopedLock sl (lock);
    moreWaiting = false;

    if (blocks.empty())
        return false;

    oldest.reset();
    // Hands over the storage without copying it; this must come before pop_front destroys the
    // element.
    oldest.swapWith (blocks.front());
    blocks.pop_front();
    bytes -= oldest.getSize();
    moreWaiting = ! blocks.empty();
    return true;
}

bool NetworkReceiveQueue::isEmpty() const
{
    const juce::ScopedLock sl (lock);
    return blocks.empty();
}

int NetworkReceiveQueue::size() const
{
    const juce::ScopedLock sl (lock);
    return (int) blocks.size();
}

void NetworkReceiveQueue::clear()
{
    const juce::ScopedLock sl (lock);
    blocks.clear();
    bytes = 0;
}
