#pragma once

#include "protocol/XGenericFieldBuffer.h"

/**
    The typed fields of a generic parameter as the user sees and types them in
    the set-up dialogs: one text per field, read and written by the type code
    the protocol declares for it (the parameter data types 1-13).

    Shown: binary as lower-case hex pairs separated by blanks, integers in
    decimal (unsigned types unsigned), double and float with up to six
    significant digits, boolean "1" or "0", strings as stored.

    Typed texts are read leniently, the way stored values are: numbers as far
    as their digits go, text without a number as 0. Integers up to 32 bits wide
    read as a saturated 32-bit number cut to the field's width (uint8 "300" is
    44); unsigned 32- and 64-bit fields take their whole range, and a negative
    text their two's-complement bits. Binary text gives one byte per token
    between single blanks, tabs or line breaks (two in a row make a 0 byte),
    each the lowest byte of its hex digits, other characters skipped.

    Type codes come from protocol files unchecked: a code outside 1-13 shows
    as "Unknown" with an empty value and is never written. Stateless; any
    thread.
*/
namespace GenericFieldEntry
{
    /** The type's name as the rows show it; "Unknown" outside 1-13. */
    juce::String typeName (int typeCode);

    /** The field's text read as the type; empty when the field is missing, of
        another type, or the type is unknown. */
    juce::String fieldText (const XGenericFieldBuffer& fields, int index, int typeCode);

    /** Writes the typed text into the field as the type. An empty binary text
        and an unknown type write nothing. False when nothing was written (also
        for a field missing or of another type). */
    bool storeFieldText (XGenericFieldBuffer& fields, int index, int typeCode, const juce::String& text);

    /** The bytes of a binary text; none for an empty text. */
    juce::MemoryBlock readBinaryText (const juce::String& text);
}
