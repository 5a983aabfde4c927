#pragma once

#include <juce_core/juce_core.h>

/**
    The byte rules of raw third-party commands: how a command text becomes
    bytes, how checksums are written into requests and checked in replies, and
    how a control value is put into or read out of a value window.

    Positions are 1-based, as the user picks them. Every bound is computed in
    64 bits, so positions and lengths read from a file can never reach outside
    the bytes; a start below 1 or a negative length counts as unset.

    Checksum types: 1 sums every byte before the end bytes, 2 the same without
    the start byte; both are written low byte first as signed bytes and
    checked high byte first as unsigned bytes, as the devices expect. Type 3 is
    one printable character just before the end bytes: the sum of the bytes
    before it (modulo 256 when writing), modulo 96, plus 32. Any other type
    writes and checks nothing.

    Stateless; any thread. Replies come from other makers' devices: every
    function here takes any bytes without reading outside them.
*/
namespace ThirdPartyCommandBytes
{
    /** The framing a command's bytes carry. */
    struct Frame
    {
        int startLength = 0;        ///< 0 or 1 start byte
        int endLength = 0;          ///< 0, 1 or 2 end bytes
        int checksumType = 0;
        int checksumStart = -1;     ///< 1-based
        int checksumLength = -1;
    };

    /** The longest command text, in UTF-8 bytes. */
    inline constexpr int maxCommandTextBytes = 1024;

    /** Converts a command text by its string format: 0 the text's UTF-8 bytes
        (one token per character), 1 and 2 hexadecimal tokens split at blanks
        or commas, 3 and 4 decimal tokens split at blanks or commas. Empty
        tokens are skipped; hex tokens skip characters that are not hex digits.
        Fails for another format or a token outside 0..255 (counted without
        wrapping). With tokens, each token's text is appended to it. */
    bool convertCommandText (const juce::String& text, int stringFormat,
                             juce::MemoryBlock& body, juce::StringArray* tokens);

    /** Writes the checksum into the bytes. False when the checksum field does
        not fit (types 1 and 2: unset, on the start byte, or over the end bytes;
        type 3: fewer than 3 bytes); the bytes are unchanged then. */
    bool applyChecksum (juce::MemoryBlock& bytes, const Frame& frame);

    /** Checks a reply's checksum; an empty reply fails, type 0 passes. */
    bool verifyChecksum (const juce::uint8* bytes, size_t size, const Frame& frame);

    /** True when the 1-based position lies in the checksum field of bytes of
        this size (type 3: the byte just before the end bytes). */
    bool isChecksumPosition (juce::int64 position, size_t size, const Frame& frame);

    /** True when the window [start, start + length - 1] lies within count bytes,
        as the window setters demand. An unset window always fits. */
    bool windowFits (int start, int length, size_t count) noexcept;

    /** True when the window is set and, with the end bytes after it, within
        size bytes. */
    bool windowWithEndFits (int start, int length, int endLength, size_t size) noexcept;

    //==============================================================================
    /** The value as text with the decimals (1..4) after the point, sign first,
        exactly: 1234 with 2 decimals gives "12.34", -5 with 1 "-0.5". */
    juce::String formatScaled (juce::int64 value, int decimals);

    /** Puts a value into a window of length bytes by value format: 1 decimal
        text zero-padded to the length (with 1..4 decimals, the value divided
        by 10^decimals with that many digits after the point); 2 big-endian
        32 bits (length 4); 3 big-endian 16 bits (length 2); 4 the low byte
        (length 1); 5 base-96 digits plus 32, most significant first. Fails for
        another format or length, a decimal text longer than the window, or a
        base-96 value outside 0..96^length - 1. */
    bool encodeValue (int valueFormat, int decimals, juce::uint8* window, int length, int value);

    /** Reads a value from length bytes by value format: 1 decimal text (with
        1..4 decimals scaled by 10^decimals, further digits cut, exactly, no
        rounding through binary fractions), 2 big-endian signed 32 bits, 3
        big-endian unsigned 16 bits, 4 a signed byte, 5 base-96 digits minus
        32. Fails for another format or a wrong length (format 1 and 5: none);
        results beyond the int range saturate. */
    bool decodeValue (int valueFormat, int decimals, const juce::uint8* bytes, int length, int& value);
}
