#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>

/**
    Keeps the requests of a Dante processor a spacing apart: reserve gives
    the next request its send time, at least the spacing after the one
    reserved before it, and wait blocks until that time. stop ends every
    wait at once, and later ones too, until restart.

    Owned by its processor. reserve runs under the processor's table lock,
    which orders the reservations; wait runs outside it, on the sending
    thread; stop from any thread. The clock is monotonic milliseconds, the
    system's unless a test gives its own (setClock, under the same lock).
*/
class DanteRequestPacer
{
public:
    using Clock = std::function<juce::int64()>;

    explicit DanteRequestPacer (int spacingMilliseconds) noexcept : spacing (spacingMilliseconds) {}

    void setClock (Clock newClock)                  { clock = std::move (newClock); }
    juce::int64 now() const;

    /** The send time of the next request. */
    juce::int64 reserve();

    /** Waits until due, or until stop. */
    void wait (juce::int64 due);

    void stop() noexcept;
    void restart();

private:
    const int spacing;
    Clock clock;
    juce::int64 lastSendTime = 0;
    bool hasSent = false;
    std::atomic<bool> stopping { false };
    juce::WaitableEvent stopEvent { true };

    JUCE_DECLARE_NON_COPYABLE (DanteRequestPacer)
};

/** A slot for a new request in a processor's table (call under its lock):
    the one past the high-water mark, which grows, while there is one; then
    the first slot with neither a request ID nor a kind; -1 when all are taken. */
template <typename Slot, size_t capacity>
int takeFreeRequestSlot (const std::array<Slot, capacity>& slots, int& highWaterMark, juce::int32 freeKind)
{
    if (highWaterMark < (int) capacity)
        return highWaterMark++;

    for (size_t i = 0; i < capacity; ++i)
        if (slots[i].id == nullptr && slots[i].kind == freeKind)
            return (int) i;

    return -1;
}
