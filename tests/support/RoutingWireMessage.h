#pragma once

#include "dante_api/AudBytes.h"
#include "dante_api/DgcpCodec.h"

#include <string>
#include <vector>

/**
    A routing control message written field by field, for tests that feed
    received messages to the routing readers: a header (version, opcode) and
    the fields the test places, big-endian, at the offsets it names. The
    header's length follows the bytes unless the test fixes it.

    Header-only: tests that use it link harborline_dante_api. One thread.
*/
class RoutingWireMessage
{
public:
    explicit RoutingWireMessage (uint16_t version = 0x2729, uint16_t opcode = 0, size_t size = DGCP_LIST_HEADER_SIZE)
        : bytes (size < DGCP_HEADER_SIZE ? DGCP_HEADER_SIZE : size)
    {
        aud_write_be16 (bytes.data(), version);
        aud_write_be16 (bytes.data() + 6, opcode);
    }

    RoutingWireMessage& u8 (size_t at, uint8_t value)
    {
        grow (at + 1);
        bytes[at] = value;
        return *this;
    }

    RoutingWireMessage& u16 (size_t at, uint16_t value)
    {
        grow (at + 2);
        aud_write_be16 (bytes.data() + at, value);
        return *this;
    }

    RoutingWireMessage& u32 (size_t at, uint32_t value)
    {
        grow (at + 4);
        aud_write_be32 (bytes.data() + at, value);
        return *this;
    }

    /** The text and its terminator at an offset. */
    RoutingWireMessage& text (size_t at, const std::string& value)
    {
        grow (at + value.size() + 1);
        std::copy (value.begin(), value.end(), bytes.begin() + (long) at);
        bytes[at + value.size()] = 0;
        return *this;
    }

    /** Appends size zero bytes at the next multiple of 2^alignment and returns their offset. */
    uint16_t append (size_t size, unsigned int alignment = 1)
    {
        const size_t mask = ((size_t) 1 << alignment) - 1;
        const size_t at = (bytes.size() + mask) & ~mask;
        grow (at + size);
        return (uint16_t) at;
    }

    /** Appends a terminated text and returns its offset. */
    uint16_t appendText (const std::string& value)
    {
        const auto at = append (value.size() + 1, 0);
        text (at, value);
        return at;
    }

    /** A list header with count entries of entrySize (zeroed unless already written). */
    RoutingWireMessage& list (uint8_t count, size_t entrySize)
    {
        u8 (10, count);
        u8 (11, count);
        grow (DGCP_LIST_HEADER_SIZE + count * entrySize);
        return *this;
    }

    /** The header length that the message claims; by default its size. */
    RoutingWireMessage& claimLength (uint16_t length)
    {
        claimedLength = length;
        return *this;
    }

    /** The message as the readers take it, its header length written. */
    dgcp_msg_t message()
    {
        aud_write_be16 (bytes.data() + 2, claimedLength != 0 ? claimedLength : (uint16_t) bytes.size());
        return { bytes.data(), bytes.size() };
    }

    const uint8_t* at (size_t offset) const { return bytes.data() + offset; }

    std::vector<uint8_t> bytes;

private:
    uint16_t claimedLength = 0;

    void grow (size_t size)
    {
        if (bytes.size() < size)
            bytes.resize (size);
    }
};
