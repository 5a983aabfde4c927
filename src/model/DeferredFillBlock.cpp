/*
 * Delays allocating and filling a block until getData first needs it. Until then clear only
 * records ranges, which getData zeroes after the fill. The lock keeps two first calls from both
 * allocating and keeps the range list steady during the fill.
 */
#include "model/DeferredFillBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

DeferredFillBlock::~DeferredFillBlock()
{
    release();
}

void DeferredFillBlock::release() noexcept
{
    std::free (bytes.exchange (nullptr));
}

void DeferredFillBlock::reset (size_t newSize, juce::uint8 newFill)
{
    const std::lock_guard<std::mutex> guard (fillLock);
    release();
    size = newSize;
    fill = newFill;
    clearedBeforeFill.clear();
}

juce::uint8* DeferredFillBlock::getData() const
{
    if (auto* existing = bytes.load (std::memory_order_acquire))
        return existing;

    const std::lock_guard<std::mutex> guard (fillLock);

    // Looks again under the lock, since another thread may have made the block while this one
    // waited.
    if (auto* existing = bytes.load (std::memory_order_relaxed); existing != nullptr || size == 0)
        return existing;

    auto* made = static_cast<juce::uint8*> (std::malloc (size));

    if (made == nullptr)
        return nullptr;

    std::memset (made, fill, size);

    for (const auto& range : clearedBeforeFill)
        std::memset (made + range.first, 0, range.second);

    // Published only once filled and cleared; the release store pairs with the acquire load above,
    // so lock-free readers see finished bytes.
    bytes.store (made, std::memory_order_release);
    return made;
}

void DeferredFillBlock::clear (size_t offset, size_t length)
{
    if (offset >= size || length == 0)
        return;

    // Cuts the range at the block's end: size 10, offset 8 and length 5 leave 2.
    length = juce::jmin (length, size - offset);

    {
        const std::lock_guard<std::mutex> guard (fillLock);

        if (bytes.load (std::memory_order_relaxed) == nullptr)
        {
            const std::pair<size_t, size_t> range (offset, length);

            // An owner that clears the same header again and again keeps one entry for it.
            if (std::find (clearedBeforeFill.begin(), clearedBeforeFill.end(), range) == clearedBeforeFill.end())
                clearedBeforeFill.push_back (range);

            return;
        }
    }

    std::memset (bytes.load (std::memory_order_relaxed) + offset, 0, length);
}
