#pragma once

#include <juce_core/juce_core.h>

/**
    A memory stream that accepts a given number of writes and refuses every
    later one, counting each write it is asked for. Lets a test show that a
    writer gives up at the first refused write and tries no further one.
*/
class XRefusingOutputStream : public juce::MemoryOutputStream
{
public:
    /** A negative count accepts every write. */
    explicit XRefusingOutputStream (int writesAccepted) : remaining (writesAccepted) {}

    bool write (const void* data, size_t numBytes) override
    {
        ++attempts;

        if (remaining == 0)
            return false;

        if (remaining > 0)
            --remaining;

        return juce::MemoryOutputStream::write (data, numBytes);
    }

    /** How many writes were asked for, refused ones included. */
    int getAttempts() const noexcept { return attempts; }

private:
    int remaining;
    int attempts = 0;
};
