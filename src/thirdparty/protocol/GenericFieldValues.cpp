/*
 * Turns the text of a fixed value into a field's raw bytes, with the field type choosing both the
 * parser and the width. The parsed number is cast to the field's width and its memory is copied as
 * it lies, which is why the result is in host byte order.
 */
#include "thirdparty/protocol/GenericFieldValues.h"

#include "foundation/XLeadingInteger.h"
#include "thirdparty/protocol/GenericProtocolText.h"
#include "thirdparty/protocol/XGenericFieldTypes.h"

#include <limits>

namespace GenericFieldValues
{
namespace
{
    // The block is as long as the argument's type, so the casts at the calls decide the field's
    // size.
    template <typename Number>
    juce::MemoryBlock bytesOf (Number value)
    {
        return juce::MemoryBlock (&value, sizeof (value));
    }

    // Case counts, and the three bool types share the words: "ON" is also true for a yes/no field,
    // "on" is not.
    bool isTrueWord (const juce::String& text)
    {
        return text == "TRUE" || text == "YES" || text == "ON";
    }
}

juce::MemoryBlock convertFieldValueText (int fieldType, const juce::String& text)
{
    using namespace GenericProtocolText;

    switch (fieldType)
    {
        case X_FIELD_BINARY:
            return readHexBytes (text);

        case X_FIELD_UINT8:
        case X_FIELD_INT8:
        case X_FIELD_ASCII_HEX_BYTE:
            // The cast keeps the low byte: "300" gives 44 and "-1" gives 255, so signed and
            // unsigned types can share this case.
            return bytesOf ((juce::uint8) XUtility::XreadLeadingInteger (text));

        case X_FIELD_UINT16:
        case X_FIELD_INT16:
            return bytesOf ((juce::uint16) XUtility::XreadLeadingInteger (text));

        case X_FIELD_UINT32:
            // Needs the unsigned reader, since the 32-bit signed one would stop at 2147483647 for
            // a text such as "3000000000".
            return bytesOf ((juce::uint32) readUnsigned (text, std::numeric_limits<juce::uint32>::max()));

        case X_FIELD_INT32:
        case X_FIELD_ASCII_INT32:
            return bytesOf ((juce::int32) XUtility::XreadLeadingInteger (text));

        case X_FIELD_UINT64:
            return bytesOf ((juce::uint64) readUnsigned (text, std::numeric_limits<juce::uint64>::max()));

        case X_FIELD_INT64:
            return bytesOf ((juce::int64) readSigned64 (text));

        case X_FIELD_DOUBLE:
        case X_FIELD_ASCII_DOUBLE:
            return bytesOf (text.getDoubleValue());

        case X_FIELD_FLOAT:
            return bytesOf ((float) text.getDoubleValue());

        case X_FIELD_BOOL_TRUE_FALSE:
        case X_FIELD_BOOL_YES_NO:
        case X_FIELD_BOOL_ON_OFF:
            return bytesOf ((juce::int32) (isTrueWord (text) ? 1 : 0));

        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII:
            // The count leaves out the terminating null, so an empty text gives an empty block.
            return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());

        default:
            return {};
    }
}
}
