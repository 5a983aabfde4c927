/*
 * Packs messages into frames and cuts an arriving byte stream back into them. append collects the
 * bytes in one buffer, and next checks the header at the read position, copies out the payload and
 * moves that position past the frame. A refusal is kept and returned by later calls.
 */
#include "dante_api/TlsFrame.h"

#include "dante_api/ConmonBodyView.h"

#include <algorithm>

namespace dante_api
{
    std::vector<uint8_t> makeTlsFrame (uint32_t type, const uint8_t* payload, size_t length)
    {
        std::vector<uint8_t> frame (tlsFrameHeaderSize + length);
        writeBigEndian32 (frame.data(), tlsFrameMagic);
        writeBigEndian32 (frame.data() + 4, type);
        writeBigEndian32 (frame.data() + 8, (uint32_t) length);

        if (length > 0)
            std::copy (payload, payload + length, frame.begin() + tlsFrameHeaderSize);

        return frame;
    }

    //==============================================================================
    TlsFrameReader::TlsFrameReader (size_t payloadLimit) : limit (payloadLimit) {}

    void TlsFrameReader::append (const uint8_t* data, size_t size)
    {
        if (refusal != Result::needMore || data == nullptr || size == 0)
            return;

        // Taken bytes are erased here and not in next, so draining several frames from one chunk
        // shifts the buffer just once.
        dropTakenBytes();
        pending.insert (pending.end(), data, data + size);
    }

    TlsFrameReader::Result TlsFrameReader::next (uint32_t& type, std::vector<uint8_t>& payload)
    {
        if (refusal != Result::needMore)
            return refusal;

        if (getNumPendingBytes() < tlsFrameHeaderSize)
            return Result::needMore;

        const auto* header = pending.data() + readAt;

        if (readBigEndian32 (header) != tlsFrameMagic)
            return refusal = Result::badMagic;

        const size_t length = readBigEndian32 (header + 8);

        if (length > limit)
            return refusal = Result::tooLong;

        // The 12 header bytes are known to be pending, so the subtraction cannot wrap: a payload
        // of 5 needs 17 pending bytes. Until then the outputs stay untouched.
        if (getNumPendingBytes() - tlsFrameHeaderSize < length)
            return Result::needMore;

        type = readBigEndian32 (header + 4);
        const auto first = pending.begin() + (std::ptrdiff_t) (readAt + tlsFrameHeaderSize);
        payload.assign (first, first + (std::ptrdiff_t) length);
        readAt += tlsFrameHeaderSize + length;
        return Result::frame;
    }

    void TlsFrameReader::dropTakenBytes()
    {
        if (readAt == 0)
            return;

        pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) readAt);
        readAt = 0;
    }
}
