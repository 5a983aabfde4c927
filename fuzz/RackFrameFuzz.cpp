// The byte stream of a rack-device connection, cut into frames by its receive
// buffer. The input is a row of reads: a size byte (0: the reader gives up
// after silence and drops what is held; 1: the caller's frame block goes back
// to its default size; larger: a read of that many bytes, or fewer when the
// buffer has less room), then the bytes of that read. After every read all
// complete frames are taken, and each is checked against a plain byte-by-byte
// framing of the same stream.

#include "support/FuzzSupport.h"

#include "transport/RackFrameBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    // Small, so that short inputs reach the limit: the buffer doubles three times.
    constexpr int maximumFrameBytes = 8 * 1024;

    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }

    /** The frames of the stream as they should come out: ESC to CR, nothing else. */
    class ExpectedFrames
    {
    public:
        void add (const uint8_t* bytes, size_t numBytes)
        {
            for (size_t i = 0; i < numBytes; ++i)
            {
                if (! inFrame)
                {
                    if (bytes[i] == 0x1B)
                    {
                        inFrame = true;
                        current.assign (1, (char) bytes[i]);
                    }

                    continue;
                }

                current += (char) bytes[i];

                if (bytes[i] == 0x0D)
                {
                    frames.push_back (std::move (current));
                    current.clear();
                    inFrame = false;
                }
            }
        }

        /** The connection drops everything held. */
        void drop()
        {
            inFrame = false;
            current.clear();
        }

        std::deque<std::string> frames;

    private:
        bool inFrame = false;
        std::string current;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::InputReader input (data, size);
    RackFrameBuffer buffer (maximumFrameBytes);
    ExpectedFrames expected;
    juce::MemoryBlock destination ((size_t) RackFrameBuffer::defaultBytes);

    while (! input.isEmpty())
    {
        const auto readSize = input.takeSize (512);

        if (readSize == 0)
        {
            buffer.clear();
            expected.drop();
            continue;
        }

        if (readSize == 1)
        {
            destination.setSize ((size_t) RackFrameBuffer::defaultBytes);
            continue;
        }

        // Each read call starts by making room for the caller's block, as the connection does.
        buffer.reserve ((int) destination.getSize());

        size_t numRead = 0;
        const auto* bytes = input.take (std::min (readSize, (size_t) buffer.getNumFree()), numRead);
        std::memcpy (buffer.getFreeSpace(), bytes, numRead);
        buffer.addReceived ((int) numRead);
        expected.add (bytes, numRead);

        for (;;)
        {
            int length = 0;
            const auto taken = buffer.takeFrame (destination, length);

            check (buffer.getNumHeld() <= buffer.getCapacity());

            if (taken == RackFrameBuffer::Take::needMore)
            {
                check (buffer.getNumFree() > 0);
                break;
            }

            if (taken == RackFrameBuffer::Take::tooLong)
            {
                check (buffer.getNumHeld() == buffer.getCapacity());
                buffer.clear();
                expected.drop();
                break;
            }

            check (length > 0 && (size_t) length <= destination.getSize());
            check (! expected.frames.empty());
            check (expected.frames.front() == std::string (static_cast<const char*> (destination.getData()), (size_t) length));
            expected.frames.pop_front();
        }

        // Every complete frame has been taken.
        check (expected.frames.empty());
    }

    return 0;
}
