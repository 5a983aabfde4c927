#pragma once

#include <juce_core/juce_core.h>

/**
    How typed value texts become the bytes of message fields.

    Numbers are stored in host byte order (the message that sends them puts
    them into wire order). Stateless; any thread.
*/
namespace GenericFieldValues
{
    /** The bytes of a fixed value text for a field type (FIELD_D_TYPE); an
        empty text gives none:
        - 0: one byte per blank-, tab- or line-separated hex token;
        - 10, 14, 33: one byte, 11, 15: two, 16, 35: four, of the decimal integer
          (read as 32 bits, saturating, then cut to the width);
        - 12: four bytes and 13: eight bytes of the unsigned decimal integer,
          saturating at the type's largest value;
        - 17: eight bytes of the signed 64-bit decimal integer, saturating;
        - 18, 34: an 8-byte double; 19: a 4-byte float;
        - 20, 21, 22: four bytes, 1 when the text is "TRUE", "YES" or "ON" in
          any case, else 0;
        - 30, 31, 32: the text's UTF-8 bytes;
        - any other type: no bytes. */
    juce::MemoryBlock convertFieldValueText (int fieldType, const juce::String& text);

    //==============================================================================
    /** Checks of typed texts, as the protocol screens show them: each gives true,
        or false with the message for the user. Integers must be digits with an
        optional leading minus; their range is checked on the value read with
        saturation (32 bits for the 8- and 16-bit types, 64 bits for the 32-bit
        ones), so a long text never wraps into range. */

    /** A list of hex bytes: after every "0x" becomes a blank, not empty and
        only hex digits and blanks. The refusal text differs in one word
        between the start/stop-byte and parameter checks ("shoudl") and the
        field value check ("should"). */
    bool checkHexByteText (const juce::String& text, juce::String& message, bool forFieldValue);

    /** A parameter default against its data type (1-13). */
    bool checkParameterValueText (int parameterType, const juce::String& text, juce::String& message);

    /** A field's fixed value or a hard-coded value against its field type. */
    bool checkFieldValueText (int fieldType, const juce::String& text, juce::String& message);
}
