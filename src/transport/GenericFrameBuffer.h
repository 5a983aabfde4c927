#pragma once

#include <juce_core/juce_core.h>

/**
    The bytes a generic-protocol reader holds between reads (capacity bytes):
    the generic UDP server's and each generic or controller TCP client
    connection's. It cuts them into messages by a user-described protocol's
    framing: everything held, everything up to a stop sequence, or the bytes
    from a start sequence to a stop sequence.

    The reader reads into the free space (getFreeSpace, getNumFree; a datagram
    larger than that is cut short by the read) and reports the count with
    addReceived. A take copies one message to a
    destination of at least capacity bytes and keeps the bytes behind it for
    the next take; a message always ends with the first byte of its stop
    sequence, the sequence's other bytes begin the next message. A take that
    finds no message changes nothing, so that the caller decides whether the
    bytes are kept or dropped (clear).

    Ownership: a member of its reader; it knows nothing of the socket.
    Thread: not thread-safe; the reader guards it. It never fails: an empty
    sequence simply never matches.
*/
class GenericFrameBuffer
{
public:
    /** How many bytes are held at most. */
    static constexpr int capacity = 1024;

    GenericFrameBuffer();

    /** Takes everything held as one message; -1 when nothing is held. */
    int takeAll (juce::uint8* destination);

    /** Takes the bytes from the first held up to and including the first byte
        of the first stop sequence; -1 when no stop sequence is held. */
    int takeThroughStop (juce::uint8* destination, const juce::MemoryBlock& stopBytes);

    enum class Between
    {
        message,            // a message was copied out; bytes before its start are dropped
        noStart,            // no start sequence is held
        noStop,             // a start sequence but no stop sequence is held
        stopBeforeStart     // the first stop sequence comes before the start: the bytes through its first byte are dropped
    };

    /** Where the stop sequence is looked for. */
    enum class StopSearch
    {
        nextAfterEqualStart,    // from the first held byte; when both sequences are equal, the next one after the start (UDP)
        fromFirstHeldByte       // always from the first held byte: equal sequences stop at the start itself (TCP)
    };

    /** Takes the bytes from the first start sequence up to and including the
        first byte of the first stop sequence. On Between::message the length
        goes to length; on Between::stopBeforeStart nothing is copied, however
        far before the start the stop lies. */
    Between takeBetween (juce::uint8* destination, int& length, const juce::MemoryBlock& startBytes,
                         const juce::MemoryBlock& stopBytes,
                         StopSearch search = StopSearch::nextAfterEqualStart);

    //==============================================================================
    /** Where the next received bytes go, and how many fit. */
    juce::uint8* getFreeSpace() noexcept;
    int getNumFree() const noexcept;

    /** Counts numBytes written to the free space as held. */
    void addReceived (int numBytes) noexcept;

    /** Drops every byte held. */
    void clear() noexcept;

    int getNumHeld() const noexcept { return numHeld; }

private:
    int find (const juce::MemoryBlock& sequence, int from) const noexcept;
    int take (juce::uint8* destination, int start, int length, int consumed);

    juce::HeapBlock<juce::uint8> bytes;
    int numHeld = 0;

    JUCE_DECLARE_NON_COPYABLE (GenericFrameBuffer)
};
