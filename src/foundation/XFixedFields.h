#pragma once

#include <juce_core/juce_core.h>

/**
    Fields of binary records: fixed-width text fields, packed numbers and the
    dotted text of an IPv4 address value.

    A fixed-width text field of N bytes holds a UTF-8 text that ends at the
    first zero or 0xFF byte, or fills all N bytes; it is written padded with
    zero bytes. Compact-device payloads, preset names and preset headers use it.
    A text is never cut inside a character; one that must not be cut at all
    is refused whole.

    The caller owns every field; nothing here allocates a buffer. A null field
    or a width of 0 or less does nothing and reads as empty. Stateless; any
    thread.
*/
namespace XUtility
{
    //==============================================================================
    /** The text of a field of the given width: the bytes before the first zero
        or 0xFF byte, or all of them, decoded as UTF-8. A character cut by the
        end of the field is not read beyond it; ill-formed bytes, such a cut
        character included, read as U+FFFD (see textFromUtf8Bytes). */
    juce::String XgetStringFromFixedBuffer (const juce::uint8* field, int width);

    /** Stores the text's UTF-8 bytes in the field and fills the rest with zero
        bytes; a full field keeps no terminator. A text longer than the field
        is cut after its last whole character that fits, never inside one.
        For texts that are only shown (preset and device names): shortened,
        they still name what they named. */
    void XcopyStringToFixedBuffer (juce::uint8* field, int width, const juce::String& text);

    /** True when the text's UTF-8 form fits a field of the given width whole. */
    bool XfitsFixedBuffer (const juce::String& text, int width);

    /** Stores a text that fits whole as XcopyStringToFixedBuffer does and
        answers true. A text that does not fit is not cut: the field is filled
        with zero bytes and the answer is false. For texts whose cut would name
        something else: file names, paths, identifiers, hashes and secrets. A
        null field or a width of 0 or less takes nothing and answers false. */
    bool XcopyWholeStringToFixedBuffer (juce::uint8* field, int width, const juce::String& text);

    /** Copies up to 8 bytes of the source into an 8-byte field and fills the
        rest with zero bytes. Does nothing for a null pointer or a negative
        length. */
    void XcopyToEightByteField (juce::uint8* field, const void* source, int length);

    /** The number of bytes before the first zero or 0xFF byte, at most width. */
    int XgetFixedBufferTextLength (const juce::uint8* field, int width);

    //==============================================================================
    /** Reverses the order of four bytes in place. */
    void XreverseFourBytes (juce::uint8* bytes);

    /** Writes the value into 4 bytes, lowest byte first. */
    void XwriteUInt32LittleEndian (juce::uint32 value, juce::uint8* output);

    /** Writes the value into 4 bytes, highest byte first. */
    void XwriteUInt32BigEndian (juce::uint32 value, juce::uint8* output);

    /** Writes the low 48 bits of the value into 6 bytes, highest byte first. */
    void XwriteUInt48BigEndian (juce::uint8* output, juce::uint64 value);

    /** The dotted text of an address value, bits 31-24 first (0xC0A80001 gives
        "192.168.0.1"). */
    juce::String XgetIPAddressStringFromValue (juce::uint32 value);
}
