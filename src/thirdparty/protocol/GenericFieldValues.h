#pragma once

#include <juce_core/juce_core.h>

/**
    How typed value texts become the bytes of message fields.

    Numbers are stored in host byte order (the message that sends them puts
    them into wire order). Stateless; any thread.
*/
namespace GenericFieldValues
{
    /** The bytes of a fixed value text for a field type (FIELD_D_TYPE):
        - 0: one byte per blank-, tab- or line-separated hex token;
        - 10, 14, 33: one byte, 11, 15: two, 16, 35: four, of the decimal integer
          (read as 32 bits, saturating, then cut to the width);
        - 12: four bytes and 13: eight bytes of the unsigned decimal integer,
          saturating at the type's largest value;
        - 17: eight bytes of the signed 64-bit decimal integer, saturating;
        - 18, 34: an 8-byte double; 19: a 4-byte float;
        - 20, 21, 22: four bytes, 1 when the text is exactly "TRUE", "YES" or
          "ON", else 0;
        - 30, 31, 32: the text's UTF-8 bytes;
        - any other type: no bytes. */
    juce::MemoryBlock convertFieldValueText (int fieldType, const juce::String& text);
}
