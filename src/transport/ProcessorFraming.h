#pragma once

#include <juce_core/juce_core.h>

/**
    Counts the messages handled since a block last grew; ten of them give the
    block back its ordinary size. Used for the receive and the reply block of a
    TCP connection processor. Not thread-safe; it never fails.
*/
class BlockShrinkCountdown
{
public:
    /** Messages after a growth until the block shrinks. */
    static constexpr int messagesUntilShrink = 10;

    /** The block grew or changed size: count afresh. */
    void restart() noexcept            { remaining = messagesUntilShrink; }

    /** Not counting (after the block went back, or never grew). */
    void stop() noexcept               { remaining = -1; }

    /** One handled message; true when the count has just run out. */
    bool countMessage() noexcept
    {
        if (remaining < 0)
            return false;

        if (remaining > 0)
            --remaining;

        return remaining == 0;
    }

private:
    int remaining = -1;
};

//==============================================================================
/**
    The receive block of a TCP server's connection processor, and how it cuts
    the received byte stream into messages by the processor's kind:
      - compact frame: byte 0 must be 0x04, bytes 1-2 hold a big-endian length
        L (0xFFFF: the 32-bit big-endian length at bytes 21-24 instead); the
        frame is L + 2 bytes, its last byte must be 0x05, and the message
        length handed on is L;
      - rack frame: from the first ESC (0x1B) to the next CR (0x0D), both
        included;
      - text line: from the first byte that is not CR to the next CR, included;
      - byte stream (the control-logic input): up to and including the first
        line end (CR or LF; a CR directly followed by LF ends with the LF),
        or, when no line end comes, everything held once the block is full
        or once the processor finds that the peer has paused
        (takeHeldAsMessage). Nothing of a byte stream is ever dropped.
    What cannot belong to a message is dropped: bytes before the ESC, leading
    CRs, everything held when byte 0 is not 0x04 or a frame's last byte is not
    0x05, and everything held when no rack frame or line can start in it.

    The processor reads at most getNumWanted bytes into getFreeSpace, reports
    them with addReceived and calls cut. On Cut::message the message sits at
    offset 0 of getBlock; once it is handled, consumeMessage drops it and
    keeps the bytes behind it for the next cut.

    Peers are outside the system, so a block grows only up to maximumBytes:
    rack frames and lines double it while it is full without a CR, a compact
    frame grows it to the frame's size. A message that would need more gives
    Cut::tooLong, after which the caller gives the connection up. Ten messages
    after its last growth a block larger than 1024 bytes goes back to 1024
    bytes, once it holds no more than that.

    Ownership: a local of the processor's thread body; it knows nothing of the
    socket. Thread: not thread-safe. A failed allocation throws and leaves the
    held bytes as they were.
*/
class ProcessorFraming
{
public:
    enum class Kind
    {
        compactFrame,
        rackFrame,
        textLine,
        byteStream
    };

    enum class Cut
    {
        message,    // a complete message sits at offset 0 of the block
        needMore,   // read more (getNumWanted bytes fit)
        tooLong     // the message held would need more than maximumBytes
    };

    /** The size a grown block goes back to. */
    static constexpr int ordinaryBytes = 1024;

    /** A block of initialBytes that grows up to maximumBytes (never below initialBytes). */
    ProcessorFraming (Kind kind, int initialBytes, int maximumBytes);

    //==============================================================================
    /** Where the next read goes, and how many bytes it may bring: the free
        space, or for a compact frame of known size only up to its end. */
    juce::uint8* getFreeSpace() noexcept;
    int getNumWanted() const noexcept;

    /** Counts numBytes written to the free space as held. */
    void addReceived (int numBytes) noexcept;

    /** Looks for a complete message among the bytes held, dropping what
        cannot belong to one and growing the block as the message needs. */
    Cut cut();

    /** Byte stream: the peer has paused, so the bytes held are one message
        (cut then gives it). False, changing nothing, for the other kinds,
        without bytes held or with a message already cut. */
    bool takeHeldAsMessage() noexcept;

    /** After Cut::message: the length handed to the listeners (a compact
        frame's length field, otherwise the message's size). */
    int getMessageLength() const noexcept       { return messageLength; }

    /** The receive block: the message at offset 0 after Cut::message. */
    const juce::MemoryBlock& getBlock() const noexcept { return bytes; }

    /** Drops the message that cut gave (nothing when there is none), keeps
        the bytes behind it and counts it towards shrinking the block. */
    void consumeMessage();

    /** True while a compact frame of known size is not yet complete. */
    bool isAwaitingFrameEnd() const noexcept;

    /** After Cut::tooLong: at least how many bytes the message would need. */
    juce::int64 getNumNeeded() const noexcept   { return numNeeded; }

    int getNumHeld() const noexcept             { return numHeld; }
    int getCapacity() const noexcept            { return (int) bytes.getSize(); }

private:
    Cut cutCompactFrame();
    Cut cutLine();
    Cut cutByteStream();

    int findStart() const noexcept;
    int find (juce::uint8 wanted, int from) const noexcept;
    void dropFront (int numBytes) noexcept;
    void dropAll() noexcept;
    void growTo (juce::int64 numBytes);
    void returnBlockWhenDue();

    const Kind kind;
    const int maximumBytes;
    juce::MemoryBlock bytes;
    int numHeld = 0;

    // Rack frames and lines: whether byte 0 starts the message in progress.
    bool started = false;

    // Rack frames, lines and byte streams: how far the end of the message in progress was looked for.
    int numScanned = 0;

    // Compact frames: the size and length field of the frame in progress, -1 while unknown.
    juce::int64 frameSize = -1;
    juce::int64 frameLength = -1;

    // The message cut gave: its bytes in the block and the length handed on.
    int messageBytes = 0;
    int messageLength = 0;
    juce::int64 numNeeded = 0;

    BlockShrinkCountdown shrinkCountdown;

    JUCE_DECLARE_NON_COPYABLE (ProcessorFraming)
};
