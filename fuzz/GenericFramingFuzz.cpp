// The held bytes of the generic UDP server, cut into messages by a protocol's
// framing. The first bytes give the framing: a kind byte (start and stop
// sequences, stop sequence only, or one datagram per message), then the start
// and the stop sequence, each a length byte (0 to 4) and its bytes. The rest
// is a row of datagrams, each a size byte (0: nothing arrived) and its bytes.
// Each datagram goes through the server's read rules, and at the end the
// messages still held are read out.

#include "support/FuzzSupport.h"

#include "transport/GenericFrameBuffer.h"
#include "transport/XGenericProtocolFraming.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }

    class FuzzedFraming final : public XGenericProtocolFraming
    {
    public:
        explicit FuzzedFraming (FuzzSupport::InputReader& input)
        {
            static constexpr int kinds[] = { XframeByStartAndStopBytes, XframeByStopBytes, XframeByDatagram };
            frameType = kinds[input.takeByte() % 3];
            startBytes = takeSequence (input);
            stopBytes = takeSequence (input);
        }

        int XgetFrameType() const override { return frameType; }
        juce::MemoryBlock XgetStartBytes() const override { return startBytes; }
        juce::MemoryBlock XgetStopBytes() const override { return stopBytes; }

    private:
        static juce::MemoryBlock takeSequence (FuzzSupport::InputReader& input)
        {
            size_t length = 0;
            const auto* bytes = input.take (input.takeByte() % 5, length);
            return { bytes, length };
        }

        int frameType = 0;
        juce::MemoryBlock startBytes, stopBytes;
    };

    /** The server's reads, with datagrams from the input in place of the socket. */
    class Reader
    {
    public:
        Reader (FuzzSupport::InputReader& datagrams, const XGenericProtocolFraming& protocol)
            : input (datagrams), framing (protocol), message ((size_t) GenericFrameBuffer::capacity) {}

        /** One read call of the server: a message's length, or -1. */
        int readNext()
        {
            switch (framing.XgetFrameType())
            {
                case XGenericProtocolFraming::XframeByStartAndStopBytes:  return readBetween();
                case XGenericProtocolFraming::XframeByStopBytes:          return readThroughStop();
                case XGenericProtocolFraming::XframeByDatagram:           return readDatagram();
                default:                                                  return -1;
            }
        }

        bool isAtEnd() const { return input.isEmpty(); }
        bool holdsBytes() const { return held.getNumHeld() > 0; }

    private:
        int readDatagram()
        {
            held.clear();

            if (receive() <= 0)
                return -1;

            const int length = held.takeAll (message);
            check (length == (int) lastDatagram.getSize());
            check (std::memcmp (message, lastDatagram.getData(), (size_t) length) == 0);
            return length;
        }

        int readThroughStop()
        {
            receive();
            const auto stop = framing.XgetStopBytes();
            const int length = held.takeThroughStop (message, stop);

            if (length < 0)
            {
                held.clear();
                return -1;
            }

            checkLength (length);
            check (message[length - 1] == static_cast<const juce::uint8*> (stop.getData())[0]);

            // The first stop sequence ends the message.
            for (int i = 0; i + (int) stop.getSize() <= length - 1; ++i)
                check (std::memcmp (message + i, stop.getData(), stop.getSize()) != 0);

            return length;
        }

        int readBetween()
        {
            receive();
            const auto start = framing.XgetStartBytes();
            const auto stop = framing.XgetStopBytes();
            int length = -1;

            switch (held.takeBetween (message, length, start, stop))
            {
                case GenericFrameBuffer::Between::message:
                    checkLength (length);
                    check (std::memcmp (message, start.getData(), std::min ((size_t) length, start.getSize())) == 0);
                    check (message[length - 1] == static_cast<const juce::uint8*> (stop.getData())[0]);
                    return length;

                case GenericFrameBuffer::Between::stopBeforeStart:
                    return -1;

                case GenericFrameBuffer::Between::noStop:
                    receive();
                    break;

                case GenericFrameBuffer::Between::noStart:
                    break;
            }

            held.clear();
            return -1;
        }

        /** The next datagram into the free space: its size, or 0 when none arrived or it did not fit. */
        int receive()
        {
            lastDatagram.reset();

            // A full buffer reads nothing: the datagram waits in the socket.
            if (held.getNumFree() <= 0 || input.isEmpty())
                return 0;

            size_t size = 0;
            const auto* bytes = input.take (input.takeSize (16), size);

            if (size == 0 || size > (size_t) held.getNumFree())
                return 0;

            std::memcpy (held.getFreeSpace(), bytes, size);
            held.addReceived ((int) size);
            lastDatagram.replaceAll (bytes, size);
            return (int) size;
        }

        void checkLength (int length) const
        {
            check (length >= 1 && length <= GenericFrameBuffer::capacity);
            check (held.getNumHeld() >= 0 && held.getNumHeld() + held.getNumFree() == GenericFrameBuffer::capacity);
        }

        FuzzSupport::InputReader& input;
        const XGenericProtocolFraming& framing;
        GenericFrameBuffer held;
        juce::HeapBlock<juce::uint8> message;
        juce::MemoryBlock lastDatagram;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::InputReader input (data, size);
    const FuzzedFraming framing (input);
    Reader reader (input, framing);

    while (! reader.isAtEnd())
        reader.readNext();

    // What is still held comes out on reads that receive nothing; each takes or drops bytes.
    while (reader.holdsBytes())
        reader.readNext();

    return 0;
}
