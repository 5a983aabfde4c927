/*
 * Checks how typed text becomes the stored bytes of a field and how those bytes are shown again.
 * Each test builds a two-field buffer, hands a text and a type to storeFieldText for index 1, then
 * reads the raw bytes back. The type is passed apart from the buffer, so a test can also ask for a
 * type the stored field does not have. A refused store has to leave the bytes as they were.
 */
#include "protocol/GenericFieldEntry.h"
#include "protocol/XGenericFieldTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    /** A buffer with a string field first, so the typed field is not at 0,
        and one field of the type under test, valued from a start text. */
    struct TwoFields
    {
        TwoFields (int type, const juce::String& start)
        {
            buffer.XappendStringField ("first");
            buffer.appendFromText (type, start);
        }

        std::vector<juce::uint8> bytes() const
        {
            const juce::uint8* position = nullptr;
            int size = 0;
            // Index 1 is the typed field, as the constructor appends the string first. A null
            // position becomes an empty vector, so a missing field and an empty one compare alike.
            buffer.getFieldBytes (1, position, size);
            return position == nullptr ? std::vector<juce::uint8>() : std::vector<juce::uint8> (position, position + size);
        }

        XGenericFieldBuffer buffer;
    };

    // Copies the value in the byte order of the machine that runs the test, so the expected bytes
    // assume that the buffer stores numbers in that order too.
    template <typename Number>
    std::vector<juce::uint8> bytesOf (Number value)
    {
        std::vector<juce::uint8> bytes (sizeof (value));
        std::memcpy (bytes.data(), &value, sizeof (value));
        return bytes;
    }

    // A braced list cannot be deduced for the template above, so calls such as bytesOf ({ 1, 2 })
    // land here and give one byte per int.
    std::vector<juce::uint8> bytesOf (std::initializer_list<int> values)
    {
        std::vector<juce::uint8> bytes;

        for (auto v : values)
            bytes.push_back ((juce::uint8) v);

        return bytes;
    }
}

TEST (FieldEntry, TypedTextsAreStoredAndShownByTheirType)
{
    struct Case
    {
        int type;
        const char* typed;
        std::vector<juce::uint8> stored;
        const char* shown;
    };

    // Integers narrower than 32 bits wrap: 300 becomes 300 - 256 = 44 and -40000 becomes 65536 -
    // 40000 = 25536. Values beyond 32 or 64 bits stop at the limit instead. In binary text each
    // single separator ends a token and an empty token stores 00, so two blanks, or a carriage
    // return with its line feed, add a zero byte.
    const Case cases[] {
        { X_BINARY, "0a ff 00", bytesOf ({ 0x0a, 0xff, 0x00 }), "0a ff 00" },
        { X_BINARY, "0a  ff", bytesOf ({ 0x0a, 0x00, 0xff }), "0a 00 ff" },
        { X_BINARY, "1ff", bytesOf ({ 0xff }), "ff" },
        { X_BINARY, "0x1F", bytesOf ({ 0x1f }), "1f" },
        { X_BINARY, "0A\tzz\r\n7", bytesOf ({ 0x0a, 0x00, 0x00, 0x07 }), "0a 00 00 07" },
        { X_UINT8, "300", bytesOf ((juce::uint8) 44), "44" },
        { X_UINT8, "12abc", bytesOf ((juce::uint8) 12), "12" },
        { X_UINT16, "-1", bytesOf ((juce::uint16) 0xffff), "65535" },
        { X_UINT32, "4294967295", bytesOf ((juce::uint32) 0xffffffffu), "4294967295" },
        { X_UINT32, "-1", bytesOf ((juce::uint32) 0xffffffffu), "4294967295" },
        { X_UINT32, "99999999999", bytesOf ((juce::uint32) 0xffffffffu), "4294967295" },
        { X_UINT64, "18446744073709551615", bytesOf ((juce::uint64) ~0ull), "18446744073709551615" },
        { X_UINT64, "-1", bytesOf ((juce::uint64) ~0ull), "18446744073709551615" },
        { X_INT8, "200", bytesOf ((juce::int8) -56), "-56" },
        { X_INT16, " -40000", bytesOf ((juce::int16) 25536), "25536" },
        { X_INT32, "99999999999", bytesOf ((juce::int32) 2147483647), "2147483647" },
        { X_INT32, "abc", bytesOf ((juce::int32) 0), "0" },
        { X_INT64, "-9223372036854775809", bytesOf (std::numeric_limits<juce::int64>::min()), "-9223372036854775808" },
        { X_DOUBLE, "3.14159265", bytesOf (3.14159265), "3.14159" },
        { X_DOUBLE, "abc", bytesOf (0.0), "0" },
        { X_DOUBLE, "1.5x", bytesOf (1.5), "1.5" },
        { X_FLOAT, "0.1", bytesOf (0.1f), "0.1" },
        { X_BOOL, "2", bytesOf ((juce::uint8) 1), "1" },
        { X_BOOL, "yes", bytesOf ((juce::uint8) 0), "0" },
        { X_STRING, "a b ", bytesOf ({ 'a', ' ', 'b', ' ' }), "a b " },
        { X_STRING, "", {}, "" },
    };

    for (const auto& c : cases)
    {
        // The field starts with the text "1", so several cases change its size, such as one byte
        // growing to the four of "a b ".
        TwoFields fields (c.type, "1");
        const auto trace = juce::String (c.type) + " \"" + c.typed + "\"";

        EXPECT_TRUE (GenericFieldEntry::storeFieldText (fields.buffer, 1, c.type, c.typed)) << trace;
        EXPECT_EQ (fields.bytes(), c.stored) << trace;
        EXPECT_EQ (GenericFieldEntry::fieldText (fields.buffer, 1, c.type), juce::String (c.shown)) << trace;

        juce::String first;
        // The neighbour is read again because a store that resizes field 1 must not shift or
        // overwrite field 0.
        EXPECT_TRUE (fields.buffer.XgetStringField (0, first));
        EXPECT_EQ (first, "first") << trace;
    }
}

TEST (FieldEntry, AnEmptyBinaryTextLeavesTheField)
{
    TwoFields fields (X_BINARY, "01 02");
    // Empty text is refused for binary but accepted for a string, where it stores a field without
    // bytes.
    EXPECT_FALSE (GenericFieldEntry::storeFieldText (fields.buffer, 1, X_BINARY, ""));
    EXPECT_EQ (fields.bytes(), bytesOf ({ 1, 2 }));
}

TEST (FieldEntry, UnknownTypesShowUnknownAndAreNeverWritten)
{
    for (int type : { 0, 14, 99, -3 })
    {
        // The stored field is a valid uint8, so the refusal can come only from the type that is
        // passed in.
        TwoFields fields (X_UINT8, "7");
        EXPECT_EQ (GenericFieldEntry::typeName (type), "Unknown") << type;
        EXPECT_EQ (GenericFieldEntry::fieldText (fields.buffer, 1, type), "") << type;
        EXPECT_FALSE (GenericFieldEntry::storeFieldText (fields.buffer, 1, type, "9")) << type;
        EXPECT_EQ (fields.bytes(), bytesOf ((juce::uint8) 7)) << type;
    }

    EXPECT_EQ (GenericFieldEntry::typeName (X_UINT16), "Unsigend 16 bit Integer");
    EXPECT_EQ (GenericFieldEntry::typeName (X_FLOAT), "Float 32 bit");
}

TEST (FieldEntry, AFieldMissingOrOfAnotherTypeShowsNothingAndKeepsItsValue)
{
    TwoFields fields (X_UINT8, "7");

    // The protocol says int16 where the stored field is uint8 (another protocol version).
    EXPECT_EQ (GenericFieldEntry::fieldText (fields.buffer, 1, X_INT16), "");
    EXPECT_FALSE (GenericFieldEntry::storeFieldText (fields.buffer, 1, X_INT16, "5"));
    // The buffer holds indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ (GenericFieldEntry::fieldText (fields.buffer, 2, X_UINT8), "");
    EXPECT_FALSE (GenericFieldEntry::storeFieldText (fields.buffer, 2, X_UINT8, "5"));
    EXPECT_EQ (fields.bytes(), bytesOf ((juce::uint8) 7));
    // A refused store must not append the missing field either.
    EXPECT_EQ (fields.buffer.getNumFields(), 2);
}
