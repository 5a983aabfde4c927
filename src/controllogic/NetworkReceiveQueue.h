#pragma once

#include <juce_core/juce_core.h>

#include <deque>

/**
    The receive queue of a control-logic network block: byte blocks that
    arrived on a transport thread, oldest first, until the block's next
    processing step takes them one at a time.

    Any peer that reaches the block's port can fill it, so it is bounded: at
    most maximumBlocks blocks and maximumBytes bytes. A block that does not
    fit is dropped (the newest) with an XlogWarning line naming the owner.

    Owned by its block. Every function takes the queue's own lock and calls
    nothing outside the queue while holding it; any thread.
*/
class NetworkReceiveQueue
{
public:
    static constexpr int maximumBlocks = 256;
    static constexpr size_t maximumBytes = 8u << 20;

    /** origin names the owner in the drop line ("XCTLBUDPIN_CComponent::XudpMessageHandler"). */
    explicit NetworkReceiveQueue (const char* origin);

    /** Appends a copy of the bytes; false, logged, when the queue is full. */
    bool push (const void* data, size_t size);

    /** Takes out the oldest block; false when there is none. moreWaiting
        tells whether blocks remain after it. */
    bool pop (juce::MemoryBlock& oldest, bool& moreWaiting);

    bool isEmpty() const;
    int size() const;

    /** Deletes every block. */
    void clear();

private:
    const char* origin;
    mutable juce::CriticalSection lock;
    std::deque<juce::MemoryBlock> blocks;
    size_t bytes = 0;

    JUCE_DECLARE_NON_COPYABLE (NetworkReceiveQueue)
};
