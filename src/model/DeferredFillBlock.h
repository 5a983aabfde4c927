#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

/**
    A block of bytes that all hold one fill value until something reads or
    writes them: the memory is taken and filled on the first call of getData,
    not when the block is sized. Ranges cleared before then are cleared as the
    block is filled, so every byte reads as it would had the block been filled
    at once.

    Made for buffers that are sized for every object but used by few (a
    device's netlist image, a megabyte, made for each device found on the
    network). getData may be called from any thread; reset and clear belong
    to the owner's thread, as every write to the bytes does.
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
