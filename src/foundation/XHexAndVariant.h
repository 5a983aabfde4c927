#pragma once

#include <juce_core/juce_core.h>

/**
    Hexadecimal views of bytes for traces and the log, and the value-type codes
    under which links, IO points, components and parameters keep their values.

    Value-type codes: 0 integer (32 or 64 bits), 1 boolean, 2 double, 3 text,
    4 anything else (for conversions: binary data). The hexadecimal view writes
    each byte as two lower-case digits separated by single blanks ("01 ab ff").

    Stateless; any thread. Nothing fails: empty input gives the empty text.
*/
namespace XUtility
{
    //==============================================================================
    /** The value-type code of a variant, 0 to 4. */
    int XgetVariantTypeCode (const juce::var& value);

    /** The text of a variant under a value-type code: decimal for 0 (a 64-bit
        integer through its low 32 bits), "1" or "0" for 1, "%g" form for 2, the
        text for 3, the binary data as hexadecimal pairs without blanks for 4
        (empty without binary data); empty for any other code. */
    juce::String XvariantToString (const juce::var& value, int typeCode);

    /** Replaces the variant with the text read under a value-type code: the
        leading integer for 0, true exactly for "1" for 1, the leading real
        number for 2 (readLeadingDouble: an exponent too large gives an
        infinity, never undefined behaviour), the text for 3, the bytes of its
        hexadecimal pairs for 4. Any other code
        leaves the variant unchanged. */
    void XstringToVariant (juce::var& value, int typeCode, const juce::String& text);

    /** Whether two variants hold the same value, as juce::var's equality says,
        except that two binary values compare by their bytes with no call into
        the framework's comparison, which hands an empty block's null data to
        memcmp (undefined behaviour, fatal under the sanitizers). */
    bool XvariantsEqual (const juce::var& first, const juce::var& second);

    //==============================================================================
    /** The bytes in the hexadecimal view; empty for null or a count of 0 or less. */
    juce::String XbytesToHexString (const void* bytes, int count);

    /** A memory block in the hexadecimal view. */
    juce::String XmemoryBlockToHexString (const juce::MemoryBlock& block);

    /** The UTF-8 bytes of a text in the hexadecimal view. */
    juce::String XstringToHexString (const juce::String& text);

    /** Traces a message buffer. Deliberately has no effect: device traffic is
        never written to the log through this call. */
    void XgetHexDumpString (const juce::String& prefix, const void* bytes, int length) noexcept;

    /** Logs at level 1 the prefix followed by every byte as two lower-case
        digits and a blank ("Sending TCP message : 01 02 "). Null bytes log the
        prefix alone. */
    void XlogHexDump (const juce::String& prefix, const void* bytes, juce::uint32 length);
}
