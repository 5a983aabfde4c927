/*
 * Checks the exact bytes that message descriptions, written here as XML fields, are rendered to.
 * Most tests pass a table of markup, value and expected bytes to expectBuilds, which runs each row
 * through buildFields. Tests that need an identifier, a string table or the message's state
 * afterwards set up a OneMessage fixture and an XGenericMessage on its description. Values are
 * loaded before XgenerateMessageBuffer renders them; a failed rendering must give a null buffer,
 * length 0 and an error line.
 */
#include "GenericMessageTestHelpers.h"

using namespace GenericMessageTesting;

namespace
{
    // A value of {} stays void. The expected bytes are the whole message, so padding, quotes,
    // terminators and checksums count too.
    struct Case
    {
        const char* name;
        juce::String fields;
        juce::var value;
        Bytes expected;
    };

    void expectBuilds (const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ (buildFields (c.fields, c.value), c.expected) << c.name;
    }

    // The extra text goes in unchanged as further attributes, so it has to bring its own names and
    // quotes.
    juce::String valueField (int type, const juce::String& extra = {})
    {
        return "<FIELD ID=\"0\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"" + juce::String (type) + "\" " + extra + "/>";
    }

    // The type decides how the defined text is read: "01 02" in a type 0 field is two hex bytes,
    // "ab" in type 30 is two characters and "1.5" in type 18 is a double.
    juce::String definedField (int id, int type, const juce::String& definedValue, const juce::String& extra = {})
    {
        return "<FIELD ID=\"" + juce::String (id) + "\" FIELD_D_TYPE=\"" + juce::String (type) + "\" DEFINED_V=\""
               + definedValue + "\" " + extra + "/>";
    }
}

//==============================================================================
TEST (GenericMessageBuilding, WritesNumbersInTheFieldsByteOrder)
{
    // Multi-byte numbers go out high byte first unless BYTE_ORDER_LE is set. Negative values are
    // two's complement in the field's own size: -2 is FE in one byte and FF FE in two. The double
    // 2.0 is 40 and seven zero bytes, so the position of the 40 shows the order.
    expectBuilds ({
        { "uint16 big-endian", valueField (11, "WIDTH=\"2\""), 0x1234, { 0x12, 0x34 } },
        { "uint16 little-endian", valueField (11, "WIDTH=\"2\" BYTE_ORDER_LE=\"TRUE\""), 0x1234, { 0x34, 0x12 } },
        { "uint8", valueField (10), 0xAB, { 0xAB } },
        { "int8 negative", valueField (14), -2, { 0xFE } },
        { "int16 negative", valueField (15), -2, { 0xFF, 0xFE } },
        { "uint32", valueField (12), 0x01020304, { 0x01, 0x02, 0x03, 0x04 } },
        { "int32 little-endian", valueField (16, "BYTE_ORDER_LE=\"TRUE\""), 0x01020304, { 0x04, 0x03, 0x02, 0x01 } },
        { "int64 sign-extended", valueField (17), -1, Bytes (8, 0xFF) },
        { "uint64 little-endian", valueField (13, "BYTE_ORDER_LE=\"TRUE\""), 5, { 5, 0, 0, 0, 0, 0, 0, 0 } },
        { "double", valueField (18), 2, { 0x40, 0, 0, 0, 0, 0, 0, 0 } },
        { "double little-endian", valueField (18, "BYTE_ORDER_LE=\"TRUE\""), 2, { 0, 0, 0, 0, 0, 0, 0, 0x40 } },
        { "float", valueField (19), 2, { 0x40, 0, 0, 0 } },
        { "defined double", definedField (0, 18, "1.5"), {}, { 0x3F, 0xF8, 0, 0, 0, 0, 0, 0 } },
        { "number without a value", valueField (12), {}, { 0, 0, 0, 0 } },
    });
}

TEST (GenericMessageBuilding, ScalesFloatingValuesByTheParameterDecimals)
{
    // Both fields take the same value, one as a binary float and one as text, so the scaling shows
    // in both forms.
    OneMessage fixture (valueField (19) + "<FIELD ID=\"1\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"30\"/>");
    XGenericMessage message (fixture.description());
    XDSPGenericParameterID parameterID;
    bool changed = false;
    ASSERT_TRUE (parameterID.XsetDecimals (1, changed));

    // 25 with one decimal is 2.5: float 40 20 00 00, then the text in the general form.
    EXPECT_EQ (build (message, parameterID, 25), Bytes ({ 0x40, 0x20, 0, 0, '2', '.', '5' }));
}

TEST (GenericMessageBuilding, WritesTextFieldsInTheirWidthsQuotesAndTerminations)
{
    // In a fixed width the text is cut or zero-padded, and quotes count towards the width: abcdef
    // in a double-quoted width of 4 leaves room for ab. Without a width the text goes out whole,
    // and the terminator follows the closing quote only if WRITE_TERM is set. A value field given
    // a void value prints the digit 0, while a field with no source is empty between its quotes.
    // General text keeps six significant digits.
    expectBuilds ({
        { "fixed ASCII padded", definedField (0, 30, "ab", "WIDTH=\"6\""), {}, { 0x61, 0x62, 0, 0, 0, 0 } },
        { "fixed ASCII cut", definedField (0, 30, "abc", "WIDTH=\"2\""), {}, { 0x61, 0x62 } },
        { "fixed quoted", definedField (0, 31, "ab", "WIDTH=\"6\""), {}, { 0x27, 0x61, 0x62, 0, 0, 0x27 } },
        { "fixed quoted cut", definedField (0, 32, "abcdef", "WIDTH=\"4\""), {}, { 0x22, 0x61, 0x62, 0x22 } },
        { "fixed quoted without a value", "<FIELD ID=\"0\" FIELD_D_TYPE=\"31\" WIDTH=\"3\"/>", {}, { 0x27, 0, 0x27 } },
        { "a void value is the number 0", valueField (31, "WIDTH=\"3\""), {}, { 0x27, '0', 0x27 } },
        { "variable with its terminator", definedField (0, 30, "ab", "WRITE_TERM=\"TRUE\" TERM_BYTE=\"0D\""), {},
          { 0x61, 0x62, 0x0D } },
        { "variable without writing it", definedField (0, 30, "ab", "TERM_BYTE=\"0D\""), {}, { 0x61, 0x62 } },
        { "variable double quoted", definedField (0, 32, "ab", "WRITE_TERM=\"TRUE\" TERM_BYTE=\"0a\""), {},
          { 0x22, 0x61, 0x62, 0x22, 0x0A } },
        { "the value's own text", valueField (30), "hi", { 'h', 'i' } },
        { "a number as general text", valueField (30), 1234567, bytesOf ("1.23457e+06") },
        { "binary padded", definedField (0, 0, "01 02", "WIDTH=\"4\""), {}, { 1, 2, 0, 0 } },
        { "binary cut", definedField (0, 0, "01 02 03", "WIDTH=\"2\""), {}, { 1, 2 } },
        { "binary without a value", valueField (0, "WIDTH=\"3\""), {}, { 0, 0, 0 } },
    });
}

TEST (GenericMessageBuilding, TakesTheTextOfAStringTable)
{
    const juce::String table = "<STRING_TO_INT_TABLE TABLE_ID=\"3\"><ENTRY DSP_STR=\"LOW\" DSP_INT=\"1\"/>"
                               "<ENTRY DSP_STR=\"HIGH\" DSP_INT=\"2\"/></STRING_TO_INT_TABLE>";
    OneMessage fixture (valueField (30, "STRING_LOOKUP_TABLE=\"3\" WRITE_TERM=\"TRUE\" TERM_BYTE=\"3B\""), table);

    // The number is looked up among the DSP_INT entries: 2 finds HIGH, and 9 finds nothing, so the
    // terminator 3B, a semicolon, goes out alone.
    for (const auto& [value, expected] : std::vector<std::pair<int, Bytes>> { { 2, { 'H', 'I', 'G', 'H', ';' } },
                                                                               { 9, { ';' } } })
    {
        XGenericMessage message (fixture.description());
        XDSPGenericParameterID parameterID;
        EXPECT_EQ (build (message, parameterID, value), expected) << value;
    }
}

TEST (GenericMessageBuilding, WritesBooleanAndAsciiNumberTextsWithoutWidthOrTerminator)
{
    // Any non-zero value counts as true, so 7 gives TRUE. The text alone sets the length in these
    // types: the terminator asked for after TRUE is not written, and a WIDTH of 1 does not shorten
    // 0a or -42.
    expectBuilds ({
        { "yes/no false", valueField (21), 0, bytesOf ("NO") },
        { "yes/no true", valueField (21), 1, bytesOf ("YES") },
        { "true/false non-zero", valueField (20, "WRITE_TERM=\"TRUE\" TERM_BYTE=\"0D\""), 7, bytesOf ("TRUE") },
        { "on/off without a value", valueField (22), {}, bytesOf ("OFF") },
        { "hex byte", valueField (33, "WIDTH=\"1\""), 10, bytesOf ("0a") },
        { "hex byte high", valueField (33), 255, bytesOf ("ff") },
        { "int32 text", valueField (35, "WIDTH=\"1\""), -42, bytesOf ("-42") },
        { "double text", valueField (34), 3, bytesOf ("3") },
    });
}

TEST (GenericMessageBuilding, WritesTheSpecialHandlingNumbers)
{
    // The base-96 form is the byte 12 and then three digits, high digit first, each with 32 added.
    // 1000 is 0 * 9216 + 10 * 96 + 40, so the digits become 20, 2A and 48 in hex. A printable byte
    // is the value plus 32. A device number is first lowered by one: 3 gives 2 + 32, which is 22
    // in hex.
    expectBuilds ({
        { "base-96 integer", valueField (40), 1000, { 0x12, 0x20, 0x2A, 0x48 } },
        { "base-96 integer of three digits", valueField (40), 96 * 96 + 96 + 1, { 0x12, 0x21, 0x21, 0x21 } },
        { "printable byte", valueField (41), 5, { 0x25 } },
        { "printable byte without a value", valueField (41), {}, { 0x20 } },
        { "device number from the value", valueField (42), 3, { 0x22 } },
    });
}

TEST (GenericMessageBuilding, SendsADeviceNumberZeroBased)
{
    OneMessage fixture ("<FIELD ID=\"0\" IS_DEVICE_KEY=\"TRUE\" PARAM_NUM=\"0\" FIELD_D_TYPE=\"42\"/>",
                        "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"Device\" DEFAULT=\"1\"/>");
    XGenericMessage message (fixture.description());
    XDSPGenericParameterID parameterID;
    // Gives the identifier the definition's default of 1, the number the device key field sends.
    // It goes out as 0 + 32, hex 20.
    XinitializeParameterID (*fixture.protocol, parameterID);

    EXPECT_EQ (build (message, parameterID), Bytes ({ 0x20 }));
}

TEST (GenericMessageBuilding, UsesAUsableStringFormatOnlyForFixedWidthFields)
{
    const auto doubleField = [] (const juce::String& format, const juce::String& width = "WIDTH=\"8\"")
    {
        return "<FIELD ID=\"0\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"34\" " + width + " STR_FORMAT=\"" + format + "\"/>";
    };
    const auto integerField = [] (const juce::String& format)
    {
        return "<FIELD ID=\"0\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"35\" WIDTH=\"4\" STR_FORMAT=\"" + format + "\"/>";
    };

    // A format is used only if it has exactly one conversion, of the field's own kind and needing
    // no second argument; otherwise the number goes out as general text. For V=%06.1f%% and 3, the
    // conversion zero-pads 3.0 to six characters and %% becomes one percent sign, giving
    // V=0003.0%. The formatted text keeps its own length, so %.3f fills five bytes despite a WIDTH
    // of 2.
    expectBuilds ({
        { "precision", doubleField ("%.2f"), 3, bytesOf ("3.00") },
        { "text and percent signs around", doubleField ("V=%06.1f%%"), 3, bytesOf ("V=0003.0%") },
        { "exponent", doubleField ("%.1E"), 3, bytesOf ("3.0E+00") },
        { "width does not cut the text", doubleField ("%.3f", "WIDTH=\"2\""), 3, bytesOf ("3.000") },
        { "variable width ignores the format", doubleField ("%.2f", {}), 3, bytesOf ("3") },
        { "a text conversion is not used", doubleField ("%s"), 3, bytesOf ("3") },
        { "a count conversion is not used", doubleField ("%n"), 3, bytesOf ("3") },
        { "an integer conversion for a double", doubleField ("%d"), 3, bytesOf ("3") },
        { "two conversions", doubleField ("%f %f"), 3, bytesOf ("3") },
        { "a star width", doubleField ("%*f"), 3, bytesOf ("3") },
        { "a length modifier", doubleField ("%Lf"), 3, bytesOf ("3") },
        { "a width beyond any message", doubleField ("%2000f"), 3, bytesOf ("3") },
        { "only percent signs", doubleField ("%%"), 3, bytesOf ("3") },
        { "a dangling percent sign", doubleField ("%.2f%"), 3, bytesOf ("3") },
        { "zero-padded integer", integerField ("%04d"), 42, bytesOf ("0042") },
        { "signed integer", integerField ("%+i"), 42, bytesOf ("+42") },
        { "hex is not an integer conversion here", integerField ("%x"), 42, bytesOf ("42") },
        { "alternate form of an integer", integerField ("%#d"), 42, bytesOf ("42") },
        { "a floating conversion for an integer", integerField ("%f"), 42, bytesOf ("42") },
    });
}

TEST (GenericMessageBuilding, WritesEachChecksumKindAfterTheLastField)
{
    const auto summed = [] (const juce::String& bytes, int kind, int width, const juce::String& extra = {})
    {
        // One token is one byte, so "01 02 03" gives a WIDTH of 3. A binary field without a width
        // is refused.
        const int byteCount = juce::StringArray::fromTokens (bytes, " ", {}).size();
        return definedField (0, 0, bytes, "WIDTH=\"" + juce::String (byteCount) + "\" CS_REQ=\"TRUE\" CS_TYPE=\""
                                              + juce::String (kind) + "\"")
               + "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"" + juce::String (width) + "\" CS_TYPE=\""
               + juce::String (kind) + "\" " + extra + "/>";
    };
    // The digits 1 to 9 are the customary check input for a CRC, and BB3D is the known CRC-16
    // result for the reflected polynomial 8005 started at 0.
    const juce::String crcOfDigits = "<FIELD ID=\"0\" FIELD_D_TYPE=\"30\" DEFINED_V=\"123456789\" CS_REQ=\"TRUE\" "
                                     "CS_TYPE=\"2\"/>";

    // FF + FF + 03 is 201 in hex: two bytes hold 02 01, one byte keeps the low 01. The printable
    // sum takes the low byte modulo 96 and adds 32, so 6 becomes 26 in hex. Placement in a wider
    // field differs by kind: the XOR byte comes first with a zero after it, 07 00, while the CRC
    // stands at the end, 00 BB 3D.
    expectBuilds ({
        { "byte sum", summed ("01 02 03", 0, 1), {}, { 1, 2, 3, 0x06 } },
        { "byte sum big-endian in its width", summed ("FF FF 03", 0, 2), {}, { 0xFF, 0xFF, 3, 0x02, 0x01 } },
        { "byte sum keeps its low bytes", summed ("FF FF 03", 0, 1), {}, { 0xFF, 0xFF, 3, 0x01 } },
        { "printable sum", summed ("01 02 03", 1, 1), {}, { 1, 2, 3, 0x26 } },
        { "printable sum of a large sum", summed ("FF FF 03", 1, 1), {}, { 0xFF, 0xFF, 3, (0x201 % 256) % 96 + 32 } },
        { "XOR", summed ("01 02 03", 3, 1), {}, { 1, 2, 3, 0x00 } },
        { "XOR of other bytes", summed ("01 02 04", 3, 2), {}, { 1, 2, 4, 0x07, 0 } },
        { "CRC-16", crcOfDigits + "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"2\" CS_TYPE=\"2\"/>", {},
          { '1', '2', '3', '4', '5', '6', '7', '8', '9', 0xBB, 0x3D } },
        { "CRC-16 little-endian",
          crcOfDigits + "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"2\" CS_TYPE=\"2\" BYTE_ORDER_LE=\"TRUE\"/>", {},
          { '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x3D, 0xBB } },
        { "CRC-16 in a wider field", crcOfDigits + "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"3\" CS_TYPE=\"2\"/>",
          {}, { '1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0xBB, 0x3D } },
        { "an unknown kind leaves zeros", summed ("01 02 03", 7, 2), {}, { 1, 2, 3, 0, 0 } },
    });
}

TEST (GenericMessageBuilding, AChecksumFieldBeforeItsBytesStillCoversThem)
{
    // The checksum is first on the wire but depends on fields rendered after it. No CS_TYPE is
    // given, and the expected 06 is the byte sum; an XOR of 1, 2 and 3 would be 0.
    const juce::String fields = "<FIELD ID=\"0\" FIELD_D_TYPE=\"100\" WIDTH=\"1\"/>"
                                + definedField (1, 0, "01 02", "WIDTH=\"2\" CS_REQ=\"TRUE\"")
                                + definedField (2, 0, "40", "WIDTH=\"1\"")
                                + definedField (3, 10, "3", "CS_REQ=\"TRUE\"");

    // The unsummed 40 is left out: 1 + 2 + 3.
    EXPECT_EQ (buildFields (fields), Bytes ({ 0x06, 1, 2, 0x40, 3 }));
}

TEST (GenericMessageBuilding, RecordsTheBytesOfEachField)
{
    // Counts are looked up by position: the second field also has ID 0 and is still found at index
    // 1.
    OneMessage fixture (definedField (0, 30, "abc", "WRITE_TERM=\"TRUE\" TERM_BYTE=\"0D\"") + valueField (11)
                        + "<FIELD ID=\"2\" FIELD_D_TYPE=\"100\" WIDTH=\"1\"/>");
    XGenericMessage message (fixture.description());
    XDSPGenericParameterID parameterID;

    int length = -1;
    EXPECT_EQ (message.XgetMessageBuffer (length), nullptr);
    EXPECT_EQ (length, 0);

    const auto bytes = build (message, parameterID, 1);
    EXPECT_EQ (bytes.size(), 7u);
    EXPECT_EQ (message.getFieldByteCount (0), 4);
    EXPECT_EQ (message.getFieldByteCount (1), 2);
    EXPECT_EQ (message.getFieldByteCount (2), 1);

    const auto* kept = message.XgetMessageBuffer (length);
    EXPECT_EQ (bytesOf (kept, length), bytes);
}

TEST (GenericMessageBuilding, RefusesFieldsItCannotRenderAndMessagesPastItsBuffer)
{
    struct Refusal
    {
        const char* name;
        juce::String fields;
        juce::String line;
    };

    // The limit rows end just past the buffer: 1020 bytes plus 3.000 make 1025, and 1023 plus YES
    // make 1026. Two quotes cannot fit a width of 1.
    const Refusal refusals[] = {
        { "binary without a width", valueField (0), "Message 1, field 0: binary field without a width" },
        { "binary with a width of 0", valueField (0, "WIDTH=\"0\""), "Message 1, field 0: binary field without a width" },
        { "quoted field narrower than its quotes", definedField (0, 31, "a", "WIDTH=\"1\""),
          "Message 1, field 0: quoted field narrower than its quotes" },
        { "checksum without a width", valueField (10) + "<FIELD ID=\"1\" FIELD_D_TYPE=\"100\" WIDTH=\"0\"/>",
          "Message 1, field 1: checksum field without a width" },
        { "binary past the buffer", valueField (0, "WIDTH=\"1025\""), "Message 1, field 0: longer than 1024 bytes" },
        { "a formatted number past the room left",
          valueField (0, "WIDTH=\"1020\"")
              + "<FIELD ID=\"1\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"34\" WIDTH=\"8\" STR_FORMAT=\"%.3f\"/>",
          "Message 1, field 1: longer than 1024 bytes" },
        { "a text past the room left", valueField (0, "WIDTH=\"1023\"") + definedField (1, 21, "1"),
          "Message 1, field 1: longer than 1024 bytes" },
    };

    for (const auto& r : refusals)
    {
        // A new log for each row, so that a line from an earlier row cannot satisfy this one.
        XLogCapture log;
        OneMessage fixture (r.fields);
        XGenericMessage message (fixture.description());
        XDSPGenericParameterID parameterID;
        int sequence = 0;
        // Loading succeeds in each row, so the failure below belongs to the rendering. The 3
        // becomes 3.000 in the formatted row.
        ASSERT_TRUE (message.XloadMessageParamID (&parameterID, nullptr, 3, {}, sequence)) << r.name;

        int length = -1;
        EXPECT_EQ (message.XgenerateMessageBuffer (length), nullptr) << r.name;
        EXPECT_EQ (length, 0) << r.name;
        EXPECT_EQ (message.XgetMessageBuffer (length), nullptr) << r.name;
        EXPECT_TRUE (hasErrorLine (log, "XGenericMessage::XgenerateMessageBuffer: " + r.line)) << r.name;
    }

    // What just fits is built.
    EXPECT_EQ (buildFields (valueField (0, "WIDTH=\"1024\"")).size(), 1024u);
    // One decimal fewer than the refused row: 1020 bytes plus 3.00 is exactly 1024.
    EXPECT_EQ (buildFields (valueField (0, "WIDTH=\"1020\"")
                            + "<FIELD ID=\"1\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"34\" WIDTH=\"8\" STR_FORMAT=\"%.2f\"/>",
                            3).size(),
               1024u);
}

TEST (GenericMessageBuilding, WithoutADescriptionBuildsNothing)
{
    XLogCapture log;
    XGenericMessage message (nullptr);

    int length = -1;
    EXPECT_EQ (message.XgenerateMessageBuffer (length), nullptr);
    EXPECT_EQ (length, 0);
    EXPECT_TRUE (hasErrorLine (log, "XGenericMessage::XgenerateMessageBuffer: Null messsage description"));
}
