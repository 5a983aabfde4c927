#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    Messages cut from what one read of a UDP socket brought, kept together so
    that they go to a processor in one hand-over and are delivered in order.

    The bytes of all messages share one block that is reused: once it has
    grown to a busy moment's size, adding and clearing allocate nothing.

    Ownership: a value; the server fills one and swaps it into a processor.
    Thread: not thread-safe; each owner guards its own.
*/
class UDPMessageBatch
{
public:
    /** Appends a copy of the message (a null or negative one as empty) and
        the address it came from (null: unknown). */
    void add (const void* bytes, int length, const juce::IPAddress& source);

    /** Exchanges the contents (and the room) of two batches. */
    void swapWith (UDPMessageBatch& other) noexcept;

    /** Forgets the messages; the room stays. */
    void clear() noexcept;

    /** Moves the messages from index first on to the end of destination. */
    void moveTailTo (int first, UDPMessageBatch& destination);

    int size() const noexcept                { return (int) lengths.size(); }
    bool isEmpty() const noexcept            { return lengths.empty(); }
    int getLength (int index) const noexcept { return lengths[(size_t) index]; }
    const juce::IPAddress& getSource (int index) const noexcept { return sources[(size_t) index]; }

    /** The bytes of message index; valid until the batch changes. */
    const juce::uint8* getData (int index) const noexcept
    {
        return static_cast<const juce::uint8*> (bytes.getData()) + offsets[(size_t) index];
    }

    /** Copies message index to the start of destination (grown when smaller). */
    void copyMessage (int index, juce::MemoryBlock& destination) const;

private:
    juce::MemoryBlock bytes;
    size_t used = 0;
    std::vector<size_t> offsets;
    std::vector<int> lengths;
    std::vector<juce::IPAddress> sources;
};
