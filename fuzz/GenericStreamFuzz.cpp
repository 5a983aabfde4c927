// The byte stream of a generic or controller TCP client connection, cut into
// messages the way its readers do. The first bytes give the framing: a kind
// byte (start and stop sequences, stop sequence only, one read per message),
// the start and the stop sequence, each a length byte (0 to 4) and its bytes,
// and how many silent read passes end a reader call (1 to 4). The rest is a row
// of read passes, each a size byte (0: nothing arrived) and the bytes of that
// read. Every cut is checked against a plain search of the same held bytes.

#include "support/FuzzSupport.h"

#include "transport/GenericStreamCutter.h"
#include "transport/XGenericProtocolFraming.h"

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
    using Bytes = std::vector<uint8_t>;

    constexpr uint8_t untouched = 0xA5;

    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }

    Bytes takeSequence (FuzzSupport::InputReader& input)
    {
        size_t length = 0;
        const auto* bytes = input.take (input.takeByte() % 5, length);
        return { bytes, bytes + length };
    }

    juce::MemoryBlock toBlock (const Bytes& bytes)
    {
        return { bytes.data(), bytes.size() };
    }

    /** Where sequence first occurs in held, or -1; an empty sequence never does. */
    long find (const Bytes& held, const Bytes& sequence)
    {
        if (sequence.empty())
            return -1;

        const auto found = std::search (held.begin(), held.end(), sequence.begin(), sequence.end());
        return found == held.end() ? -1 : (long) (found - held.begin());
    }

    /** A connection's reader calls, with the input's reads in place of the socket. */
    class Reader
    {
    public:
        Reader (FuzzSupport::InputReader& reads, int type, Bytes startSequence, Bytes stopSequence, int silentPasses)
            : input (reads), frameType (type), start (std::move (startSequence)), stop (std::move (stopSequence)),
              silenceLimit (silentPasses), cutter (type, toBlock (start), toBlock (stop)),
              destination ((size_t) GenericFrameBuffer::capacity)
        {
        }

        bool canFrame() const { return cutter.canFrame(); }
        bool isAtEnd() const { return input.isEmpty(); }
        bool holdsBytes() const { return ! shadow.empty(); }

        /** One reader call: a message's length, 0 for a dropped stop, or -1. */
        int readNext()
        {
            if (cutter.takesWholeReads())
                drop();

            int silent = 0;
            bool stopPhase = false;

            while (silent < silenceLimit)
            {
                silent = pass() ? 0 : silent + 1;

                std::fill (destination.begin(), destination.end(), untouched);
                int length = -1;
                const auto cut = cutter.cut (held, destination.data(), length);
                const auto expected = expectedCut (length);
                check (cut == expected);
                check ((size_t) held.getNumHeld() == shadow.size());
                check (std::equal (shadow.begin(), shadow.end(), held.getFreeSpace() - held.getNumHeld()));

                if (cut == GenericStreamCutter::Cut::message)
                    return length;

                check (std::all_of (destination.begin(), destination.end(), [] (uint8_t b) { return b == untouched; }));

                if (cut == GenericStreamCutter::Cut::dropped)
                    return 0;

                if (cut == GenericStreamCutter::Cut::full)
                    break;

                if (cut == GenericStreamCutter::Cut::needStop && ! stopPhase)
                {
                    stopPhase = true;
                    silent = 0;
                }
            }

            drop();
            return -1;
        }

    private:
        /** One read pass: true when bytes arrived. */
        bool pass()
        {
            if (input.isEmpty())
                return false;

            const auto size = input.takeSize (16);

            // A full buffer reads nothing: the bytes wait in the socket.
            if (size == 0 || held.getNumFree() == 0)
                return false;

            size_t numRead = 0;
            const auto* bytes = input.take (std::min (size, (size_t) held.getNumFree()), numRead);

            if (numRead == 0)
                return false;

            std::memcpy (held.getFreeSpace(), bytes, numRead);
            held.addReceived ((int) numRead);
            shadow.insert (shadow.end(), bytes, bytes + numRead);
            return true;
        }

        /** The cut the held bytes call for, checking a message against them and consuming it from the shadow. */
        GenericStreamCutter::Cut expectedCut (int length)
        {
            using Cut = GenericStreamCutter::Cut;
            const auto nothing = shadow.size() == (size_t) GenericFrameBuffer::capacity ? Cut::full : Cut::needMore;

            switch (frameType)
            {
                case XGenericProtocolFraming::XframeByDatagram:
                    if (shadow.empty())
                        return nothing;

                    return takeMessage (0, (long) shadow.size() - 1, length);

                case XGenericProtocolFraming::XframeByStopBytes:
                {
                    const auto e = find (shadow, stop);
                    return e < 0 ? nothing : takeMessage (0, e, length);
                }

                case XGenericProtocolFraming::XframeByStartAndStopBytes:
                {
                    const auto s = find (shadow, start);

                    if (s < 0)
                        return nothing;

                    const auto e = find (shadow, stop);

                    if (e < 0)
                        return nothing == Cut::full ? Cut::full : Cut::needStop;

                    if (e < s)
                    {
                        shadow.erase (shadow.begin(), shadow.begin() + e + 1);
                        return Cut::dropped;
                    }

                    return takeMessage (s, e, length);
                }

                default:
                    return nothing;
            }
        }

        GenericStreamCutter::Cut takeMessage (long first, long last, int length)
        {
            const auto expectedLength = last - first + 1;
            check (length == expectedLength);
            check (length >= 1 && length <= GenericFrameBuffer::capacity);
            check (std::equal (shadow.begin() + first, shadow.begin() + last + 1, destination.begin()));
            check (std::all_of (destination.begin() + length, destination.end(), [] (uint8_t b) { return b == untouched; }));
            shadow.erase (shadow.begin(), shadow.begin() + last + 1);
            return GenericStreamCutter::Cut::message;
        }

        void drop()
        {
            held.clear();
            shadow.clear();
        }

        FuzzSupport::InputReader& input;
        const int frameType;
        const Bytes start, stop;
        const int silenceLimit;
        const GenericStreamCutter cutter;
        GenericFrameBuffer held;
        Bytes shadow;
        std::vector<uint8_t> destination;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::InputReader input (data, size);

    static constexpr int kinds[] = { XGenericProtocolFraming::XframeByStartAndStopBytes,
                                     XGenericProtocolFraming::XframeByStopBytes,
                                     XGenericProtocolFraming::XframeByDatagram,
                                     3 };
    const int frameType = kinds[input.takeByte() % 4];
    auto start = takeSequence (input);
    auto stop = takeSequence (input);
    const int silentPasses = 1 + input.takeByte() % 4;

    Reader reader (input, frameType, std::move (start), std::move (stop), silentPasses);

    // A framing that cuts nothing never reads.
    if (! reader.canFrame())
        return 0;

    while (! reader.isAtEnd())
        reader.readNext();

    // What is still held comes out on calls that read nothing; each takes or drops bytes.
    while (reader.holdsBytes())
        reader.readNext();

    return 0;
}
