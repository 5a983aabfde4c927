#pragma once

#include <cstddef>
#include <cstdint>

namespace dante_api
{
    /** Stores a 16-bit value big-endian at the pointer. */
    inline void writeBigEndian16 (uint8_t* at, uint16_t value) noexcept
    {
        at[0] = (uint8_t) (value >> 8);
        at[1] = (uint8_t) value;
    }

    /** Stores a 32-bit value big-endian at the pointer. */
    inline void writeBigEndian32 (uint8_t* at, uint32_t value) noexcept
    {
        at[0] = (uint8_t) (value >> 24);
        at[1] = (uint8_t) (value >> 16);
        at[2] = (uint8_t) (value >> 8);
        at[3] = (uint8_t) value;
    }

    inline uint16_t readBigEndian16 (const uint8_t* at) noexcept
    {
        return (uint16_t) ((at[0] << 8) | at[1]);
    }

    inline uint32_t readBigEndian32 (const uint8_t* at) noexcept
    {
        return ((uint32_t) at[0] << 24) | ((uint32_t) at[1] << 16) | ((uint32_t) at[2] << 8) | (uint32_t) at[3];
    }

    /**
        A received ConMon body and the number of bytes that arrived. Every read
        is checked against that length: a field that does not lie wholly
        inside the body reads as 0 (or null), whatever offsets or counts the
        body claims. A null body has length 0.

        A view over the caller's bytes; it owns nothing. Any thread.
    */
    class BodyView
    {
    public:
        BodyView (const uint8_t* bytes, size_t numBytes) noexcept
            : data (bytes), length (bytes != nullptr ? numBytes : 0) {}

        /** True when size bytes from offset lie inside the body. */
        bool holds (size_t offset, size_t size) const noexcept
        {
            return offset <= length && size <= length - offset;
        }

        /** The bytes at offset when size of them lie inside the body, else null. */
        const uint8_t* at (size_t offset, size_t size) const noexcept
        {
            return holds (offset, size) ? data + offset : nullptr;
        }

        uint8_t u8 (size_t offset) const noexcept
        {
            return holds (offset, 1) ? data[offset] : 0;
        }

        uint16_t be16 (size_t offset) const noexcept
        {
            return holds (offset, 2) ? readBigEndian16 (data + offset) : 0;
        }

        uint32_t be32 (size_t offset) const noexcept
        {
            return holds (offset, 4) ? readBigEndian32 (data + offset) : 0;
        }

        /** The body version: the 16-bit value that opens every body. */
        uint16_t version() const noexcept { return be16 (0); }

        /** Copies the text at offset into the buffer, ending at its terminator,
            at the body's end or at size-1 bytes, and terminates it. Returns
            the buffer, or null when the text is empty, lies outside the body,
            or there is no buffer to take it. */
        const char* copyText (size_t offset, char* buffer, size_t size) const noexcept
        {
            if (buffer == nullptr || size == 0 || u8 (offset) == 0)
                return nullptr;

            size_t n = 0;

            while (n + 1 < size && offset + n < length && data[offset + n] != 0)
            {
                buffer[n] = (char) data[offset + n];
                ++n;
            }

            buffer[n] = 0;
            return buffer;
        }

    private:
        const uint8_t* data;
        size_t length;
    };
}
