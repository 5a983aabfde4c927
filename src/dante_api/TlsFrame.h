#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dante_api
{
    /**
        The framing of the messages exchanged with a Dante domain manager over
        TLS: a 12-byte header (magic 0xB91A3726, message type, payload
        length; all 32-bit big-endian), then the payload.

        makeTlsFrame builds one frame. TlsFrameReader takes the bytes of the
        stream in whatever pieces they arrive and hands out whole frames; it
        refuses a header without the magic or announcing a payload above its
        limit, and stays refused, since the stream can no longer be trusted
        to be in step.

        A reader belongs to one connection and one thread at a time. Nothing
        throws but allocation.
    */
    constexpr uint32_t tlsFrameMagic = 0xB91A3726;
    constexpr size_t tlsFrameHeaderSize = 12;
    constexpr size_t tlsFramePayloadLimit = 64 * 1024;

    /** The frame of a message: its header, then a copy of the payload. */
    std::vector<uint8_t> makeTlsFrame (uint32_t type, const uint8_t* payload, size_t length);

    class TlsFrameReader
    {
    public:
        enum class Result
        {
            needMore,
            frame,
            badMagic,
            tooLong
        };

        explicit TlsFrameReader (size_t payloadLimit = tlsFramePayloadLimit);

        /** Adds bytes that arrived; ignored once the stream was refused. */
        void append (const uint8_t* data, size_t size);

        /** The next whole frame's type and payload (frame), needMore until one
            is complete, or why the stream was refused. */
        Result next (uint32_t& type, std::vector<uint8_t>& payload);

        /** Bytes held that no frame has taken yet. */
        size_t getNumPendingBytes() const noexcept { return pending.size() - readAt; }

    private:
        std::vector<uint8_t> pending;
        size_t readAt = 0;
        size_t limit;
        Result refusal = Result::needMore;

        void dropTakenBytes();
    };
}
