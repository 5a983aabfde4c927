#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    Check values and identifiers made from byte blocks.

    - A table-driven CRC-32 whose register is returned without the final
      inversion: callers that store or compare a CRC invert it (~) and so get
      the standard CRC-32, as firmware and recovery images carry it.
    - The MD5 digest as 32 lower-case hexadecimal characters (the "digest
      text" that netlists, presets and configuration files carry).
    - 64- and 32-bit numbers folded from that digest text, used as compact keys.

    All of these are stateless and safe to call from any thread.
*/
namespace XUtility
{
    /** The CRC-32 table (reflected polynomial 0xEDB88320). It is complete from
        program start, so code that runs its own CRC loop may read it directly. */
    const std::array<juce::uint32, 256>& XgetCRC32Table() noexcept;

    /** The CRC-32 register over the bytes, started at 0xFFFFFFFF and not
        inverted at the end. A length of 0 or less gives 0xFFFFFFFF. */
    juce::uint32 XgetCRC32 (const juce::uint8* data, int length) noexcept;

    /** The MD5 digest of the bytes as 32 lower-case hexadecimal characters. */
    juce::String XgetMD5HexString (const void* data, size_t length);

    /** The digest text of the bytes folded as value = value * 101 + character,
        modulo 2^64, read as signed. */
    juce::int64 XgetMD5Value64 (const void* data, size_t length);
    juce::int64 XgetMD5Value64FromBlock (const juce::MemoryBlock& block);

    /** The digest text of the bytes folded as value = value * 31 + character,
        modulo 2^32, read as signed. */
    int XgetMD5Value32 (const void* data, size_t length);
    int XgetMD5Value32FromBlock (const juce::MemoryBlock& block);
}
