#pragma once

#include <juce_core/juce_core.h>

/**
    The receive buffer of a rack-device connection, which cuts the byte stream
    into frames from an ESC (0x1B) to the next CR (0x0D), both included.

    The socket reader reads into the free space (getFreeSpace, getNumFree),
    reports the count with addReceived and calls takeFrame, which scans only
    the bytes it has not seen yet. Bytes before an ESC are dropped. A frame in
    progress stays at the front of the buffer, so its end always has room to
    arrive behind it: a full buffer doubles, up to the maximum given. Bytes
    behind a frame are kept for the next take. Once a grown buffer has given
    out ten frames that left nothing behind, it goes back to its default size.

    Ownership: a member of its connection; it knows nothing of the socket.
    Thread: not thread-safe; the connection uses it under its send lock.
    A frame that would need more than the maximum is refused with
    Take::tooLong; a failed allocation throws and leaves the bytes held as
    they were.
*/
class RackFrameBuffer
{
public:
    /** The size of a new buffer, and the size a grown one goes back to. */
    static constexpr int defaultBytes = 1024;

    /** A buffer of defaultBytes that grows up to maximumBytes. */
    explicit RackFrameBuffer (int maximumBytes);

    enum class Take
    {
        frame,      // a frame was copied out
        needMore,   // no complete frame is held; there is free space for more
        tooLong     // the frame held fills the largest buffer allowed
    };

    /** Looks for a complete frame among the bytes held. On Take::frame it is
        copied to the start of destination (grown when smaller), its length
        goes to length and the bytes behind it are kept. On Take::needMore
        everything before the frame's ESC is dropped (all of it, when no ESC is
        held), and a full buffer has grown. On Take::tooLong nothing changes:
        the caller gives up the stream and calls clear. */
    Take takeFrame (juce::MemoryBlock& destination, int& length);

    //==============================================================================
    /** Where the next received bytes go, and how many fit. */
    juce::uint8* getFreeSpace() noexcept;
    int getNumFree() const noexcept;

    /** Counts numBytes written to the free space as held. */
    void addReceived (int numBytes) noexcept;

    /** Drops every byte held. */
    void clear() noexcept;

    /** Grows the buffer to at least numBytes (a caller whose frames need that
        much); it shrinks again after ten frames. */
    void reserve (int numBytes);

    int getNumHeld() const noexcept { return numHeld; }
    int getCapacity() const noexcept { return (int) bytes.getSize(); }

private:
    int find (juce::uint8 wanted, int from) const noexcept;
    void dropFront (int numBytes) noexcept;
    bool grow();
    void noteFrameTaken();

    const int maximumBytes;
    juce::MemoryBlock bytes;
    int numHeld = 0;

    // Whether bytes[0] is the ESC of a frame in progress, and how far its end was looked for.
    bool frameStarted = false;
    int numScanned = 0;

    // Frames left until a grown buffer shrinks; -1 while it is not counting.
    int shrinkCountdown = -1;

    JUCE_DECLARE_NON_COPYABLE (RackFrameBuffer)
};
