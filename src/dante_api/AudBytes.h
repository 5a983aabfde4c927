#pragma once

#include <cstdint>

/**
    Big-endian field readers and writers of the Dante API's wire messages.

    None checks its buffer: the caller guarantees that the bytes exist (the
    routing codec's readers check message bounds before they use these).
    Stateless; any thread.
*/

inline uint16_t aud_read_be16 (const void* buffer)
{
    const auto* bytes = static_cast<const uint8_t*> (buffer);
    return (uint16_t) ((bytes[0] << 8) | bytes[1]);
}

inline uint32_t aud_read_be32 (const void* buffer)
{
    const auto* bytes = static_cast<const uint8_t*> (buffer);
    return ((uint32_t) bytes[0] << 24) | ((uint32_t) bytes[1] << 16) | ((uint32_t) bytes[2] << 8) | bytes[3];
}

inline void aud_write_be16 (void* buffer, uint16_t value)
{
    auto* bytes = static_cast<uint8_t*> (buffer);
    bytes[0] = (uint8_t) (value >> 8);
    bytes[1] = (uint8_t) value;
}

inline void aud_write_be32 (void* buffer, uint32_t value)
{
    auto* bytes = static_cast<uint8_t*> (buffer);
    bytes[0] = (uint8_t) (value >> 24);
    bytes[1] = (uint8_t) (value >> 16);
    bytes[2] = (uint8_t) (value >> 8);
    bytes[3] = (uint8_t) value;
}

//==============================================================================
// The header words of a routing or control message; a null message reads 0.

/** The message length (byte 2). */
inline uint16_t aud_read_be16_at_2 (const void* message) { return message != nullptr ? aud_read_be16 (static_cast<const uint8_t*> (message) + 2) : 0; }

/** The sequence number (byte 4). */
inline uint16_t aud_read_be16_at_4 (const void* message) { return message != nullptr ? aud_read_be16 (static_cast<const uint8_t*> (message) + 4) : 0; }

/** The opcode (byte 6). */
inline uint16_t aud_read_be16_at_6 (const void* message) { return message != nullptr ? aud_read_be16 (static_cast<const uint8_t*> (message) + 6) : 0; }

/** The status (byte 8). */
inline uint16_t aud_read_be16_at_8 (const void* message) { return message != nullptr ? aud_read_be16 (static_cast<const uint8_t*> (message) + 8) : 0; }

/** Stores the sequence number (byte 4). */
inline void aud_write_be16_at_4 (void* message, uint16_t value) { aud_write_be16 (static_cast<uint8_t*> (message) + 4, value); }
