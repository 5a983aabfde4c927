/*
 * Turns one field of a generic buffer into editable text and back, choosing the conversion by the
 * caller's type code. Reading asks the buffer for the field as exactly that type and gives an
 * empty text when the getter refuses. Writing parses the text first and hands the result to the
 * matching setter, whose answer is returned. Both switches must cover the same codes, or a value
 * could be shown but not stored. Nothing is kept between calls.
 */
#include "protocol/GenericFieldEntry.h"

#include "foundation/XGeneralNumberText.h"
#include "foundation/XLeadingInteger.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericFieldTypes.h"

#include <limits>

namespace GenericFieldEntry
{
namespace
{
    // The field's number read as its type, or nothing when the field is not one.
    template <typename Number, typename Getter>
    juce::String numberText (Getter&& get, Number value)
    {
        // The getter fills the parameter through a reference, and the condition is finished before
        // a branch is chosen, so the number converted is the one just read.
        return get (value) ? juce::String (value) : juce::String();
    }

    juce::String generalText (bool read, double value)
    {
        return read ? XUtility::XformatGeneralNumber (value) : juce::String();
    }

    // A negative text keeps the bits of its 32-bit value, so "-1" is all ones.
    juce::uint32 readUInt32 (const juce::String& text)
    {
        // Leading blanks are skipped before the sign is looked for, so " -1" also takes the signed
        // path and becomes 4294967295.
        if (text.trimStart().startsWithChar ('-'))
            return (juce::uint32) XUtility::XreadLeadingInteger (text);

        return (juce::uint32) GenericProtocolText::readUnsigned (text, std::numeric_limits<juce::uint32>::max());
    }

    bool isSeparator (juce::juce_wchar c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }
}

juce::String typeName (int typeCode)
{
    // Indexed directly by type code, so the order must follow the codes, with the unknown name in
    // the first slot.
    static const char* const names[] = {
        "Unknown", "Binary Data (Hex)", "Unsigned 8 bit Integer", "Unsigend 16 bit Integer",
        "Unsigned 32 bit Integer", "Unsigned 64 bit Integer", "Signed 8 bit Integer",
        "Signed 16 bit Integer", "Signed 32 bit Integer", "Signed 64 bit Integer",
        "Double 64 bit", "Boolean 8 bit", "String", "Float 32 bit"
    };

    // The range test has to come before the indexing: a code of 14 would otherwise read past the
    // table.
    return names[typeCode >= X_BINARY && typeCode <= X_FLOAT ? typeCode : X_INVALID];
}

juce::String fieldText (const XGenericFieldBuffer& fields, int index, int typeCode)
{
    switch (typeCode)
    {
        case X_BINARY:
        {
            const juce::uint8* bytes = nullptr;
            int size = 0;

            if (! fields.XgetBinaryField (index, bytes, size))
                return {};

            return GenericProtocolText::formatHexBytes (juce::MemoryBlock (bytes, (size_t) size));
        }

        case X_UINT8:
        {
            juce::uint8 value = 0;
            return fields.XgetUInt8Field (index, value) ? juce::String ((int) value) : juce::String();
        }

        case X_UINT16:
        {
            juce::uint16 value = 0;
            return fields.XgetUInt16Field (index, value) ? juce::String ((int) value) : juce::String();
        }

        case X_UINT32:
            return numberText ([&] (juce::uint32& v) { return fields.XgetUInt32Field (index, v); }, juce::uint32 {});

        case X_UINT64:
            return numberText ([&] (juce::uint64& v) { return fields.XgetUInt64Field (index, v); }, juce::uint64 {});

        case X_INT8:
        {
            juce::int8 value = 0;
            return fields.XgetInt8Field (index, value) ? juce::String ((int) value) : juce::String();
        }

        case X_INT16:
        {
            juce::int16 value = 0;
            return fields.XgetInt16Field (index, value) ? juce::String ((int) value) : juce::String();
        }

        case X_INT32:
            return numberText ([&] (juce::int32& v) { return fields.XgetInt32Field (index, v); }, juce::int32 {});

        case X_INT64:
            return numberText ([&] (juce::int64& v) { return fields.XgetInt64Field (index, v); }, juce::int64 {});

        case X_DOUBLE:
        {
            double value = 0;
            // Read in a statement of its own: inside the call, the order of evaluating arguments
            // is unspecified, and the value could be copied before the getter had filled it.
            const bool read = fields.XgetDoubleField (index, value);
            return generalText (read, value);
        }

        case X_FLOAT:
        {
            float value = 0;
            const bool read = fields.XgetFloatField (index, value);
            return generalText (read, (double) value);
        }

        case X_BOOL:
        {
            bool value = false;

            if (! fields.XgetBooleanField (index, value))
                return {};

            return value ? "1" : "0";
        }

        case X_STRING:
        {
            juce::String text;
            // The result is not looked at: a stored empty string and a missing field both show as
            // an empty text.
            fields.XgetStringField (index, text);
            return text;
        }

        default:
            return {};
    }
}

bool storeFieldText (XGenericFieldBuffer& fields, int index, int typeCode, const juce::String& text)
{
    using namespace GenericProtocolText;

    // Gives a saturated 32-bit number; the narrower cases cut it afterwards, so "200" stored as a
    // signed 8-bit field becomes -56.
    const auto integer = [&text] { return XUtility::XreadLeadingInteger (text); };

    switch (typeCode)
    {
        case X_BINARY:
        {
            // An emptied editor is no new value: the field keeps its bytes.
            if (text.isEmpty())
                return false;

            const auto bytes = readBinaryText (text);
            return fields.XsetBinaryField (index, bytes.getData(), (int) bytes.getSize());
        }

        case X_UINT8:   return fields.XsetUInt8Field (index, (juce::uint8) integer());
        case X_UINT16:  return fields.XsetUInt16Field (index, (juce::uint16) integer());
        case X_UINT32:  return fields.XsetUInt32Field (index, readUInt32 (text));
        case X_UINT64:  return fields.XsetUInt64Field (index, XUtility::readLeadingUnsigned64 (text));
        case X_INT8:    return fields.XsetInt8Field (index, (juce::int8) integer());
        case X_INT16:   return fields.XsetInt16Field (index, (juce::int16) integer());
        case X_INT32:   return fields.XsetInt32Field (index, integer());
        case X_INT64:   return fields.XsetInt64Field (index, readSigned64 (text));
        case X_DOUBLE:  return fields.XsetDoubleField (index, XUtility::readLeadingDouble (text));
        case X_FLOAT:   return fields.XsetFloatField (index, narrowToFloat (XUtility::readLeadingDouble (text)));
        // Any number but 0 is true, so "2" stores true, while the word "true" has no digits, reads
        // as 0 and stores false.
        case X_BOOL:    return fields.XsetBooleanField (index, integer() != 0);
        case X_STRING:  return fields.XsetStringField (index, text);
        default:        return false;
    }
}

// Walks the text once and emits a byte at each separator and at the terminator, so the result has
// one byte more than the text has separators. "0a  ff" gives 0a 00 ff, and a trailing blank, as in
// "1 ", adds a final 0 byte.
juce::MemoryBlock readBinaryText (const juce::String& text)
{
    juce::MemoryBlock bytes;

    if (text.isEmpty())
        return bytes;

    auto tokenStart = text.getCharPointer();

    // Every separator ends a token, so two in a row give an empty token: byte 0.
    for (auto p = text.getCharPointer();; ++p)
    {
        const auto c = *p;

        // The terminator counts as the end of a token too; the loop may leave only after the last
        // byte has been appended.
        if (c == 0 || isSeparator (c))
        {
            const auto byte = GenericProtocolText::readHexToken (juce::String (tokenStart, p)).lowestByte;
            bytes.append (&byte, 1);

            if (c == 0)
                break;

            tokenStart = p + 1;
        }
    }

    return bytes;
}
}
