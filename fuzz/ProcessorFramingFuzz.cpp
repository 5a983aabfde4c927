// The byte streams a TCP server's connection processors cut into messages.
// The input is a kind byte (its value modulo 4: compact frames, rack frames,
// text lines, byte streams), then a row of reads: a size byte (0 to 127 as it
// stands, larger in steps of 512 bytes), then the bytes of that read, of
// which the processor takes no more than the framing wants. After every read
// all complete messages are taken, as the processor does, and each is checked
// against a plain re-cutting of the same bytes held in a vector.

#include "support/FuzzSupport.h"

#include "transport/ProcessorFraming.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    using Kind = ProcessorFraming::Kind;
    using Bytes = std::vector<uint8_t>;

    // Small, so that short inputs reach the limit.
    constexpr int maximumBytes = 8192;

    // A byte stream's block does not grow: a full one is a message of its own.
    constexpr int streamBlockBytes = 1024;

    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }

    /** The same rules on a plain vector: what the framing must give. */
    class PlainCutter
    {
    public:
        explicit PlainCutter (Kind k) : kind (k) {}

        void add (const uint8_t* bytes, size_t numBytes)  { held.insert (held.end(), bytes, bytes + numBytes); }

        enum class Result { message, needMore, tooLong };

        /** On Result::message: the message's bytes and the length handed on. */
        Result cut (Bytes& message, int& length)
        {
            switch (kind)
            {
                case Kind::compactFrame:  return cutCompact (message, length);
                case Kind::rackFrame:     return cutLine (message, length, true);
                case Kind::textLine:      return cutLine (message, length, false);
                case Kind::byteStream:    return cutStream (message, length);
            }

            return Result::needMore;
        }

    private:
        Result cutCompact (Bytes& message, int& length)
        {
            if (held.empty())
                return Result::needMore;

            if (held[0] != 0x04)
            {
                held.clear();
                return Result::needMore;
            }

            if (held.size() < 3)
                return Result::needMore;

            int64_t frameLength = (held[1] << 8) | held[2];

            if (frameLength == 0xFFFF)
            {
                if (held.size() < 25)
                    return Result::needMore;

                frameLength = ((int64_t) held[21] << 24) | (held[22] << 16) | (held[23] << 8) | held[24];
            }

            const auto frameSize = frameLength + 2;

            if (frameSize > maximumBytes)
                return Result::tooLong;

            if ((int64_t) held.size() < frameSize)
                return Result::needMore;

            if (held[(size_t) frameSize - 1] != 0x05)
            {
                held.clear();
                return Result::needMore;
            }

            message.assign (held.begin(), held.begin() + frameSize);
            held.erase (held.begin(), held.begin() + frameSize);
            length = (int) frameLength;
            return Result::message;
        }

        Result cutLine (Bytes& message, int& length, bool startsAtEsc)
        {
            const auto start = std::find_if (held.begin(), held.end(), [startsAtEsc] (uint8_t b)
            {
                return startsAtEsc ? b == 0x1B : b != 0x0D;
            });

            held.erase (held.begin(), start);

            if (held.empty())
                return Result::needMore;

            const auto end = std::find (held.begin() + 1, held.end(), (uint8_t) 0x0D);

            if (end == held.end())
                return held.size() >= (size_t) maximumBytes ? Result::tooLong : Result::needMore;

            message.assign (held.begin(), end + 1);
            held.erase (held.begin(), end + 1);
            length = (int) message.size();
            return Result::message;
        }

        /** Up to and including the first CR or LF (a CR directly followed by LF
            ends with the LF); without one, a full block. */
        Result cutStream (Bytes& message, int& length)
        {
            for (size_t i = 0; i < held.size(); ++i)
            {
                if (held[i] != 0x0D && held[i] != 0x0A)
                    continue;

                const bool crThenLf = held[i] == 0x0D && i + 1 < held.size() && held[i + 1] == 0x0A;
                return take (i + (crThenLf ? 2 : 1), message, length);
            }

            return held.size() >= (size_t) streamBlockBytes ? take (held.size(), message, length) : Result::needMore;
        }

        Result take (size_t numBytes, Bytes& message, int& length)
        {
            message.assign (held.begin(), held.begin() + (std::ptrdiff_t) numBytes);
            held.erase (held.begin(), held.begin() + (std::ptrdiff_t) numBytes);
            length = (int) numBytes;
            return Result::message;
        }

        const Kind kind;
        Bytes held;
    };

    /** Takes every complete message; false once the connection would be given up. */
    bool takeMessages (ProcessorFraming& framing, PlainCutter& plain, Kind kind)
    {
        for (;;)
        {
            const auto cut = framing.cut();

            check (framing.getNumHeld() <= framing.getCapacity());
            check (framing.getCapacity() <= maximumBytes);

            Bytes expected;
            int expectedLength = 0;
            const auto plainCut = plain.cut (expected, expectedLength);

            if (cut == ProcessorFraming::Cut::tooLong)
            {
                check (plainCut == PlainCutter::Result::tooLong);
                check (framing.getNumNeeded() > maximumBytes);
                return false;
            }

            if (cut == ProcessorFraming::Cut::needMore)
            {
                check (plainCut == PlainCutter::Result::needMore);
                check (framing.getNumWanted() > 0);
                return true;
            }

            check (plainCut == PlainCutter::Result::message);
            check (framing.getMessageLength() == expectedLength);

            const auto messageBytes = kind == Kind::compactFrame ? (size_t) expectedLength + 2 : (size_t) expectedLength;
            check (messageBytes == expected.size() && messageBytes <= framing.getBlock().getSize());
            check (std::memcmp (framing.getBlock().getData(), expected.data(), messageBytes) == 0);

            framing.consumeMessage();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::InputReader input (data, size);

    const auto kind = (Kind) (input.takeByte() % 4);
    const int initialBytes = kind == Kind::compactFrame ? 2048 : 1024;
    ProcessorFraming framing (kind, initialBytes, kind == Kind::byteStream ? streamBlockBytes : maximumBytes);
    PlainCutter plain (kind);

    while (! input.isEmpty())
    {
        const auto readSize = input.takeSize (512);

        if (readSize == 0)
            continue;

        size_t numRead = 0;
        const auto* bytes = input.take (std::min (readSize, (size_t) framing.getNumWanted()), numRead);

        if (numRead > 0)
            std::memcpy (framing.getFreeSpace(), bytes, numRead);

        framing.addReceived ((int) numRead);
        plain.add (bytes, numRead);

        if (! takeMessages (framing, plain, kind))
            break;
    }

    return 0;
}
