#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

/**
    A block of bytes that all hold one fill value when it is sized, whose
    memory is taken and filled only when getData is first called. Ranges
    cleared before then are cleared as it is filled, so every byte reads as
    it would had the block been filled at once.

    Made for buffers that every object of a kind has and few use: a device
    proxy's netlist image is over a megabyte, and the proxy of every device
    found on the network has one. getData may be called from any thread;
    reset, clear and every write to the bytes belong to the owner's thread.
    A failed allocation answers null, as a block without a size does.
*/
class DeferredFillBlock
{
public:
    DeferredFillBlock() = default;
    ~DeferredFillBlock();

    /** Drops the bytes; a block of the new size (0: none) holding the fill
        value takes their place. */
    void reset (size_t newSize, juce::uint8 newFill);

    /** Whether the block has a size: getData then answers bytes. */
    bool hasBytes() const noexcept              { return size > 0; }
    size_t getSize() const noexcept             { return size; }

    /** The bytes, taken and filled at the first call; null without a size. */
    juce::uint8* getData() const;

    /** Sets the bytes of the range (within the size) to 0, at once once
        the bytes exist, else as they are filled. */
    void clear (size_t offset, size_t length);

private:
    void release() noexcept;

    size_t size = 0;
    juce::uint8 fill = 0;
    std::vector<std::pair<size_t, size_t>> clearedBeforeFill;

    mutable std::mutex fillLock;
    mutable std::atomic<juce::uint8*> bytes { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeferredFillBlock)
};
