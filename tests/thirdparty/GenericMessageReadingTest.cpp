/*
 * Checks how a message turns received bytes into stored field values and a yes or no match. A test
 * writes its fields as XML and constructs a Reading, which parses the XML and interprets the bytes
 * at once; the test then looks at the match result, the values and the byte counts. The checksum
 * and round-trip tests first let a sender message build the bytes, then give them to another
 * message of the same description. Numbers are compared as the raw memory of a C++ type, so a
 * wrong stored size fails as well as a wrong value.
 */
#include "GenericMessageTestHelpers.h"

using namespace GenericMessageTesting;

namespace
{
    // Pastes extra into the element as it stands, so it has to be complete NAME="value" pairs. A
    // field starts out with no width, terminator or validation unless extra names them.
    juce::String field (int id, int type, const juce::String& extra = {})
    {
        return "<FIELD ID=\"" + juce::String (id) + "\" FIELD_D_TYPE=\"" + juce::String (type) + "\" " + extra + "/>";
    }

    // Puts DEFINED_V in front of extra and leaves the rest to field(). The value goes into the XML
    // unescaped, so it can't hold a double quote, an ampersand or a less-than sign.
    juce::String definedField (int id, int type, const juce::String& definedValue, const juce::String& extra = {})
    {
        return field (id, type, "DEFINED_V=\"" + definedValue + "\" " + extra);
    }

    /** A message of the fields that has just read the bytes. */
    struct Reading
    {
        // The whole reading happens in construction, so a test that watches the log must start its
        // capture first.
        Reading (const juce::String& fields, const Bytes& bytes, const juce::String& otherChildren = {})
            : fixture (fields, otherChildren), message (fixture.description())
        {
            matched = interpret (message, bytes);
        }

        // Must stay declared above message: members are initialised in this order and destroyed in
        // reverse, and message refers to the description that this fixture owns.
        OneMessage fixture;
        XGenericMessage message;
        bool matched = false;
    };
}

//==============================================================================
TEST (GenericMessageReading, ReadsNumbersInEitherByteOrderIntoHostOrder)
{
    const juce::String le = "BYTE_ORDER_LE=\"TRUE\"";

    // The temporary Reading lives until the end of the full expression, and numberOf copies the
    // bytes out before that, so no pointer into a dead message is left.
    EXPECT_EQ (numberOf<juce::uint16> (Reading (field (0, 11), { 0x12, 0x34 }).message, 0), 0x1234);
    EXPECT_EQ (numberOf<juce::uint16> (Reading (field (0, 11, le), { 0x34, 0x12 }).message, 0), 0x1234);
    // Big-endian 0xFFFE is -2 in two's complement, so this also shows that the sign survives.
    EXPECT_EQ (numberOf<juce::int16> (Reading (field (0, 15), { 0xFF, 0xFE }).message, 0), -2);
    EXPECT_EQ (numberOf<juce::uint32> (Reading (field (0, 12, le), { 4, 3, 2, 1 }).message, 0), 0x01020304u);
    // Parentheses make eight bytes of 0xFF; braces would make a list of the two numbers 8 and
    // 0xFF.
    EXPECT_EQ (numberOf<juce::int64> (Reading (field (0, 17), Bytes (8, 0xFF)).message, 0), -1);
    EXPECT_EQ (numberOf<double> (Reading (field (0, 18), { 0x40, 0, 0, 0, 0, 0, 0, 0 }).message, 0), 2.0);
    // The reversed bytes are 0x40200000: exponent 128 gives a factor of 2 and the fraction gives
    // 1.25, so 2.5.
    EXPECT_EQ (numberOf<float> (Reading (field (0, 19, le), { 0, 0, 0x20, 0x40 }).message, 0), 2.5f);
    EXPECT_EQ (numberOf<juce::uint8> (Reading (field (0, 10), { 0xAB }).message, 0), 0xAB);
}

TEST (GenericMessageReading, ReadsWhatItBuilds)
{
    // One value goes out in five forms, so each field must consume exactly its own bytes or the
    // fields after it read wrong. Field 1 has no width and ends at a comma (2C), which READ_TERM
    // makes it consume; otherwise the comma would be the first byte of field 2.
    const juce::String fields = field (0, 11, "IS_VALUE=\"TRUE\" BYTE_ORDER_LE=\"TRUE\"")
                                + field (1, 30, "IS_VALUE=\"TRUE\" WRITE_TERM=\"TRUE\" READ_TERM=\"TRUE\" TERM_BYTE=\"2C\"")
                                + field (2, 40, "IS_VALUE=\"TRUE\"") + field (3, 35, "IS_VALUE=\"TRUE\" WIDTH=\"4\"")
                                + field (4, 33, "IS_VALUE=\"TRUE\" WIDTH=\"2\"");
    OneMessage fixture (fields);
    XGenericMessage sender (fixture.description());
    XDSPGenericParameterID parameterID;
    const auto bytes = build (sender, parameterID, 1000);

    // A second message does the reading, so the values can't be left over from building.
    XGenericMessage receiver (fixture.description());
    ASSERT_TRUE (interpret (receiver, bytes));

    EXPECT_EQ (numberOf<juce::uint16> (receiver, 0), 1000);
    EXPECT_EQ (valueOf (receiver, 1), bytesOf ("1000"));
    EXPECT_EQ (numberOf<juce::int32> (receiver, 2), 1000);
    EXPECT_EQ (numberOf<juce::int32> (receiver, 3), 1000);
    // 1000 is 0x3E8 and two hex digits hold only its low byte, so 0xE8 comes back rather than the
    // whole value.
    EXPECT_EQ (numberOf<juce::uint8> (receiver, 4), 0xe8);

    // The byte count is the space taken in the message, not the size of the value: field 1 holds
    // four characters but takes five bytes with its comma.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (receiver.getFieldByteCount (i), sender.getFieldByteCount (i)) << "field " << i;
}

TEST (GenericMessageReading, ReadsTextUpToItsTerminatorOrTheEndOfTheInput)
{
    const juce::String term = "TERM_BYTE=\"0D\"";
    // A one-byte field placed behind the text shows exactly where reading the text stopped.
    const auto next = field (1, 10);

    {
        Reading r (field (0, 30, term + " READ_TERM=\"TRUE\"") + next, { 0x41, 0x42, 0x0D, 0x43 });
        EXPECT_TRUE (r.matched);
        EXPECT_EQ (valueOf (r.message, 0), bytesOf ("AB"));
        // Two bytes of value plus the consumed terminator.
        EXPECT_EQ (r.message.getFieldByteCount (0), 3);
        EXPECT_EQ (valueOf (r.message, 1), Bytes ({ 0x43 })) << "the next field starts after the terminator";
    }
    {
        Reading r (field (0, 30, term) + next, { 0x41, 0x42, 0x0D, 0x43 });
        EXPECT_EQ (valueOf (r.message, 0), bytesOf ("AB"));
        // Without READ_TERM the terminator still ends the text but isn't consumed, so the count
        // equals the length of the value.
        EXPECT_EQ (r.message.getFieldByteCount (0), 2);
        EXPECT_EQ (valueOf (r.message, 1), Bytes ({ 0x0D })) << "the terminator stays for the next field";
    }
    {
        Reading r (field (0, 30, term + " READ_TERM=\"TRUE\"") + next, { 0x41, 0x42, 0x43 });
        EXPECT_TRUE (r.matched);
        EXPECT_EQ (valueOf (r.message, 0), bytesOf ("ABC")) << "no terminator: the rest of the input";
        // The text took everything, so the next field stays empty and the message still matches.
        EXPECT_EQ (valueOf (r.message, 1), Bytes());
    }
    {
        Reading r (field (0, 31, term) + next, { 0x27, 0x61, 0x27, 0x0D });
        EXPECT_EQ (valueOf (r.message, 0), Bytes ({ 0x27, 0x61, 0x27 })) << "quotes are kept";
    }
    {
        // With a width set, the 0x0D in second place is plain data and the trailing zeros stay
        // part of the value.
        Reading r (field (0, 30, "WIDTH=\"4\" " + term) + next, { 0x61, 0x0D, 0, 0, 9 });
        EXPECT_EQ (valueOf (r.message, 0), Bytes ({ 0x61, 0x0D, 0, 0 })) << "a fixed width reads its width";
        EXPECT_EQ (valueOf (r.message, 1), Bytes ({ 9 }));
    }
}

TEST (GenericMessageReading, ReadsBooleanAndNumberTexts)
{
    struct Case { const char* name; juce::String fields; Bytes input; juce::int32 expected; };
    // Boolean words must match whole and in upper case; other text reads as 0 and isn't an error.
    // A zero byte or the terminator ends the word first, so "TRUE" in a width of 5 and "ON;" both
    // count, while "ONE" doesn't pass for "ON".
    const Case cases[] = {
        { "YES", field (0, 21), bytesOf ("YES"), 1 },
        { "yes is not YES", field (0, 21), bytesOf ("yes"), 0 },
        { "NO", field (0, 21), bytesOf ("NO"), 0 },
        { "TRUE in a fixed width", field (0, 20, "WIDTH=\"5\""), { 'T', 'R', 'U', 'E', 0 }, 1 },
        { "ON before a terminator", field (0, 22, "TERM_BYTE=\"3B\""), bytesOf ("ON;"), 1 },
        { "ONE is not ON", field (0, 22), bytesOf ("ONE"), 0 },
        { "int32 text", field (0, 35), bytesOf ("-42"), -42 },
        { "int32 text up to its digits", field (0, 35, "WIDTH=\"4\""), bytesOf ("12ab"), 12 },
    };

    for (const auto& c : cases)
    {
        Reading r (c.fields, c.input);
        EXPECT_TRUE (r.matched) << c.name;
        // Booleans are stored as a 32-bit 1 or 0, like the number texts, so one type serves the
        // whole table.
        EXPECT_EQ (numberOf<juce::int32> (r.message, 0), c.expected) << c.name;
    }

    EXPECT_EQ (numberOf<juce::uint8> (Reading (field (0, 33), bytesOf ("0a")).message, 0), 0x0a);
    // The dash between the hex digits is skipped, so "f-f" gives 0xFF.
    EXPECT_EQ (numberOf<juce::uint8> (Reading (field (0, 33, "WIDTH=\"3\""), bytesOf ("f-f")).message, 0), 0xff);
    // Parsing stops at the first character that can't belong to the number, so the V is ignored.
    EXPECT_EQ (numberOf<double> (Reading (field (0, 34), bytesOf ("2.5V")).message, 0), 2.5);
}

TEST (GenericMessageReading, ReadsTheSpecialHandlingNumbers)
{
    // numberOf also checks the stored size: four bytes for type 40, one byte each for types 41 and
    // 42.
    EXPECT_EQ (numberOf<juce::int32> (Reading (field (0, 40), { 0x12, 0x20, 0x2A, 0x48 }).message, 0), 1000);
    EXPECT_EQ (numberOf<juce::uint8> (Reading (field (0, 41), { 0x25 }).message, 0), 5);
    EXPECT_EQ (numberOf<juce::uint8> (Reading (field (0, 42), { 0x20 }).message, 0), 0);
}

TEST (GenericMessageReading, AValidatedFieldThatDiffersStopsTheMatch)
{
    // DEFINED_V of a binary field is a list of hex bytes, here 0x01 0x57. The extra field behind
    // it shows whether reading went on after the comparison.
    const auto fields = definedField (0, 0, "01 57", "WIDTH=\"2\" VALIDATE=\"TRUE\"") + field (1, 10);

    Reading matching (fields, { 0x01, 0x57, 0x09 });
    EXPECT_TRUE (matching.matched);
    EXPECT_EQ (valueOf (matching.message, 1), Bytes ({ 9 }));

    Reading differing (fields, { 0x01, 0x52, 0x09 });
    EXPECT_FALSE (differing.matched);
    EXPECT_EQ (valueOf (differing.message, 1), Bytes()) << "no later field is read";
    EXPECT_EQ (differing.message.getFieldByteCount (1), 0);
}

TEST (GenericMessageReading, ComparesDefinedValuesInTheFormTheyAreSent)
{
    struct Case { const char* name; juce::String fields; Bytes input; bool matches; };
    const juce::String validated = "VALIDATE=\"TRUE\"";
    // The defined value is put into its sent form before comparing, with zero padding up to the
    // width and quotes around quoted text. In a width of 5, "ab" becomes quote, a, b, zero, quote.
    // Numbers compare by value: 4660 is 0x1234, so the bytes 12 34 match, and "007" matches 7.
    // Without VALIDATE the input may differ and still match.
    const Case cases[] = {
        { "shorter binary against its zero padding", definedField (0, 0, "01 02", "WIDTH=\"4\" " + validated),
          { 1, 2, 0, 0 }, true },
        { "shorter binary against other bytes", definedField (0, 0, "01 02", "WIDTH=\"4\" " + validated),
          { 1, 2, 3, 4 }, false },
        { "text against a longer text", definedField (0, 30, "ab", validated), bytesOf ("abc"), false },
        { "text against the same text", definedField (0, 30, "ab", validated), bytesOf ("ab"), true },
        { "fixed text against its padding", definedField (0, 30, "ab", "WIDTH=\"4\" " + validated),
          { 'a', 'b', 0, 0 }, true },
        { "quoted text with its quotes", definedField (0, 31, "ab", validated), bytesOf ("'ab'"), true },
        { "fixed quoted text", definedField (0, 32, "ab", "WIDTH=\"5\" " + validated), { 0x22, 'a', 'b', 0, 0x22 },
          true },
        { "number", definedField (0, 11, "4660", validated), { 0x12, 0x34 }, true },
        { "other number", definedField (0, 11, "4660", validated), { 0x12, 0x35 }, false },
        { "boolean", definedField (0, 21, "YES", validated), bytesOf ("YES"), true },
        { "other boolean", definedField (0, 21, "YES", validated), bytesOf ("NO"), false },
        { "number text", definedField (0, 35, "7", validated), bytesOf ("007"), true },
        { "unvalidated defined value", definedField (0, 0, "01 57", "WIDTH=\"2\""), { 1, 0x52 }, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Reading (c.fields, c.input).matched, c.matches) << c.name;

    // A defined value is what the field holds, whatever came.
    EXPECT_EQ (valueOf (Reading (definedField (0, 0, "01 57", "WIDTH=\"2\""), { 1, 0x52 }).message, 0),
               Bytes ({ 1, 0x57 }));
}

TEST (GenericMessageReading, ChecksMatchesOfEveryChecksumKind)
{
    // Every byte is summed, so any changed byte must break the match.
    const auto summed = [] (int kind, int width, const juce::String& extra = {})
    {
        // CS_REQ marks a field as summed and CS_TYPE picks the kind of checksum. The checksum
        // field below gets CS_TYPE without CS_REQ, so it stays outside its own sum.
        const juce::String kindText = "CS_REQ=\"TRUE\" CS_TYPE=\"" + juce::String (kind) + "\"";
        return definedField (0, 0, "01 02 03", "WIDTH=\"3\" " + kindText)
               + field (1, 10, "IS_VALUE=\"TRUE\" " + kindText)
               + field (2, 100, "WIDTH=\"" + juce::String (width) + "\" CS_TYPE=\"" + juce::String (kind) + "\" " + extra);
    };

    struct Case { const char* name; juce::String fields; Bytes sent; };
    // With the value 9 the byte sum is 1 + 2 + 3 + 9 = 15, or 0x0F, sent as 00 0F in two bytes.
    // The XOR is 1 ^ 2 ^ 3 = 0, then 0 ^ 9 = 9. An empty list means that only the round trip is
    // checked.
    const Case cases[] = {
        { "byte sum", summed (0, 1), { 1, 2, 3, 9, 0x0F } },
        { "byte sum in two bytes", summed (0, 2), { 1, 2, 3, 9, 0x00, 0x0F } },
        { "printable sum", summed (1, 1), { 1, 2, 3, 9, 0x2F } },
        { "CRC-16", summed (2, 2), {} },
        { "CRC-16 little-endian", summed (2, 2, "BYTE_ORDER_LE=\"TRUE\""), {} },
        { "XOR", summed (3, 1), { 1, 2, 3, 9, 0x09 } },
    };

    for (const auto& c : cases)
    {
        OneMessage fixture (c.fields);
        XGenericMessage sender (fixture.description());
        XDSPGenericParameterID parameterID;
        const auto input = build (sender, parameterID, 9);

        if (! c.sent.empty())
        {
            EXPECT_EQ (input, c.sent) << c.name;
        }

        EXPECT_TRUE (Reading (c.fields, input).matched) << c.name;

        // Field 0 has a defined value but no VALIDATE, so a change in its bytes can fail only
        // through the checksum. That needs the sum to run over the bytes that arrived, not over
        // the defined value the field keeps.
        for (size_t i = 0; i < input.size(); ++i)
        {
            auto changed = input;
            // Flipping the lowest bit of a single byte moves a sum by one and changes one bit of
            // an XOR, so nothing cancels the change out.
            changed[i] ^= 0x01;
            EXPECT_FALSE (Reading (c.fields, changed).matched) << c.name << ", byte " << i << " changed";
        }
    }
}

TEST (GenericMessageReading, ReadsAChecksumWhoseRangeCoversItsOwnField)
{
    // The checksum field is summed too: while the sum is taken it holds what building reserved (zeros), not
    // the checksum that arrived in it.
    const auto covering = [] (int kind, int width)
    {
        const juce::String kindText = "CS_REQ=\"TRUE\" CS_TYPE=\"" + juce::String (kind) + "\"";
        // The checksum sits between summed fields and carries CS_REQ itself. The value field comes
        // last, so the last byte of the message is a summed one, which the change at the end of
        // the loop relies on.
        return definedField (0, 0, "01 02 03", "WIDTH=\"3\" " + kindText)
               + field (1, 100, "WIDTH=\"" + juce::String (width) + "\" " + kindText)
               + field (2, 10, "IS_VALUE=\"TRUE\" " + kindText);
    };

    struct Case { const char* name; int kind; int width; Bytes sent; };
    // For the byte sum the checksum field adds 0: 1 + 2 + 3 + 0 + 9 = 0x0F. Adding the received
    // 0x0F too would give 0x1E and reject a correct message.
    const Case cases[] = {
        { "byte sum", 0, 1, { 1, 2, 3, 0x0F, 9 } },
        { "printable sum", 1, 1, { 1, 2, 3, 0x2F, 9 } },
        { "CRC-16", 2, 2, {} },
        { "XOR", 3, 1, { 1, 2, 3, 0x09, 9 } },
    };

    for (const auto& c : cases)
    {
        const auto fields = covering (c.kind, c.width);
        OneMessage fixture (fields);
        XGenericMessage sender (fixture.description());
        XDSPGenericParameterID parameterID;
        const auto built = build (sender, parameterID, 9);

        if (! c.sent.empty())
        {
            EXPECT_EQ (built, c.sent) << c.name;
        }

        EXPECT_TRUE (Reading (fields, built).matched) << c.name << ": the engine's own output";

        auto changed = built;
        // The 9 becomes 8, so the byte sum is 0x0E while the message still carries 0x0F.
        changed.back() ^= 0x01;
        EXPECT_FALSE (Reading (fields, changed).matched) << c.name << ": a changed summed byte";
    }
}

TEST (GenericMessageReading, ChecksTheCrcOfTheDigitsInEitherOrder)
{
    const auto digits = field (0, 30, "CS_REQ=\"TRUE\" CS_TYPE=\"2\" WIDTH=\"9\"");
    // Left without its closing so that each check can append a byte order; that is why field()
    // isn't used here.
    const juce::String crc = "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"2\" CS_TYPE=\"2\"";
    // The digits 1 to 9 are the customary check text for CRCs. Comparing with the fixed result
    // 0xBB3D catches an error that building and reading share, which a round trip would pass.
    auto input = bytesOf ("123456789");
    input.push_back (0xBB);
    input.push_back (0x3D);

    EXPECT_TRUE (Reading (digits + crc + "/>", input).matched);
    // The same two bytes read little-endian are 0x3DBB, which isn't the CRC of the digits.
    EXPECT_FALSE (Reading (digits + crc + " BYTE_ORDER_LE=\"TRUE\"/>", input).matched);

    std::swap (input[9], input[10]);
    EXPECT_TRUE (Reading (digits + crc + " BYTE_ORDER_LE=\"TRUE\"/>", input).matched);
}

TEST (GenericMessageReading, AChecksumFieldFirstCoversTheFieldsAfterIt)
{
    // The checksum arrives before the bytes it covers, so it can be judged only once the later
    // fields are read. Fields 1 and 3 are summed, 1 + 2 + 3 = 0x06, and field 2 has no CS_REQ.
    const juce::String fields = field (0, 100, "WIDTH=\"1\"") + field (1, 0, "WIDTH=\"2\" CS_REQ=\"TRUE\"")
                                + field (2, 10) + field (3, 10, "CS_REQ=\"TRUE\"");

    EXPECT_TRUE (Reading (fields, { 0x06, 1, 2, 0x40, 3 }).matched);
    EXPECT_TRUE (Reading (fields, { 0x06, 1, 2, 0x41, 3 }).matched) << "an unsummed byte is not covered";
    // The last summed byte is now 4, so the sum is 7 against the 6 received.
    EXPECT_FALSE (Reading (fields, { 0x06, 1, 2, 0x40, 4 }).matched);
}

TEST (GenericMessageReading, ShortInputMatchesUnlessItMissesTheChecksum)
{
    // The fields take one, four and one bytes.
    const juce::String numbers = field (0, 10) + field (1, 12) + field (2, 10);

    {
        // After the 7 only two bytes remain for a four-byte field. Field 2 would fit in them but
        // stays empty too, because reading ends at the first field that is cut.
        Reading r (numbers, { 7, 0, 0 });
        EXPECT_TRUE (r.matched) << "a field cut by the end of the input is missing";
        EXPECT_EQ (valueOf (r.message, 0), Bytes ({ 7 }));
        EXPECT_EQ (valueOf (r.message, 1), Bytes());
        EXPECT_EQ (r.message.getFieldByteCount (1), 0);
        EXPECT_EQ (valueOf (r.message, 2), Bytes());
    }

    // An empty list is passed on as a null pointer with length 0, and it still matches because
    // nothing in this message has to be verified.
    EXPECT_TRUE (Reading (numbers, {}).matched);

    // 1 + 2 = 3, sent in two bytes as 00 03.
    const juce::String checked = field (0, 10, "CS_REQ=\"TRUE\"") + field (1, 10, "CS_REQ=\"TRUE\"")
                                 + field (2, 100, "WIDTH=\"2\"");
    EXPECT_TRUE (Reading (checked, { 1, 2, 0, 3 }).matched);
    EXPECT_FALSE (Reading (checked, { 1, 2 }).matched) << "the checksum is never reached";
    EXPECT_FALSE (Reading (checked, { 1, 2, 0 }).matched) << "the checksum is cut short";
    EXPECT_FALSE (Reading (checked, { 1 }).matched);
}

TEST (GenericMessageReading, RefusesFieldsItCannotReadAndValuesPastItsBuffer)
{
    // The line is the logged text without the function name in front, which the check below adds.
    struct Refusal { const char* name; juce::String fields; Bytes input; juce::String line; };
    // Two cases cross the 1024-byte limit on values in different ways: one text of 1025 bytes, and
    // two fields that fit alone but need 1000 + 30 = 1030 together. The second is reported for
    // field 1, where the limit is crossed.
    const Refusal refusals[] = {
        { "binary without a width", field (0, 10) + field (1, 0), { 1, 2 }, "Message 1, field 1: binary field without a width" },
        { "quoted field narrower than its quotes", field (0, 32, "WIDTH=\"1\""), { 0x22 },
          "Message 1, field 0: quoted field narrower than its quotes" },
        { "checksum without a width", field (0, 100, "WIDTH=\"-1\""), { 1 }, "Message 1, field 0: checksum field without a width" },
        { "a text past the value buffer", field (0, 30), Bytes (1025, 'a'), "Message 1, field 0: values longer than 1024 bytes" },
        { "values past the value buffer", field (0, 0, "WIDTH=\"1000\"") + field (1, 0, "WIDTH=\"30\""), Bytes (1030, 1),
          "Message 1, field 1: values longer than 1024 bytes" },
    };

    for (const auto& r : refusals)
    {
        // Has to exist before the Reading, whose constructor does the interpreting that logs the
        // line.
        XLogCapture log;
        Reading reading (r.fields, r.input);
        EXPECT_FALSE (reading.matched) << r.name;
        // A refusal leaves no values at all, even where an earlier field was readable, so a caller
        // can't pick up half a message.
        EXPECT_EQ (reading.message.getValueLength(), 0) << r.name;
        EXPECT_TRUE (hasErrorLine (log, "XGenericMessage::XinterpretMessageBuffer: " + r.line)) << r.name;
    }

    // Input longer than the buffer is fine while its values fit.
    Reading longInput (field (0, 0, "WIDTH=\"4\""), Bytes (4000, 7));
    // The 3996 bytes behind the last field are ignored and don't prevent a match.
    EXPECT_TRUE (longInput.matched);
    EXPECT_EQ (valueOf (longInput.message, 0), Bytes (4, 7));

    XLogCapture log;
    XGenericMessage none (nullptr);
    EXPECT_FALSE (interpret (none, { 1 }));
    // hasErrorLine compares the end of the line character for character, so this text has to keep
    // the spelling of the logged one.
    EXPECT_TRUE (hasErrorLine (log, "XGenericMessage::XinterpretMessageBuffer: Null messsage description"));
}
