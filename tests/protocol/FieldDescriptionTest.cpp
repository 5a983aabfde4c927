/*
 * Checks how a FIELD element is read into XGenericFieldDescription, written back, and how its
 * defined value text becomes bytes. Typically loadField turns fixture XML into an object whose
 * getters are compared, and writeRecord gives the text that is compared or loaded once more.
 * Reading and writing are not mirror images: terminator settings, checksum type and parameter
 * number are read for any field but written only for certain kinds. The later tests deal with
 * ownership, where a copy gets its own field proxy but must be linked to its string table again
 * through XresolveStringTable.
 */
#include "ProtocolTestHelpers.h"
#include "XRefusingOutputStream.h"

#include "protocol/XGenericFieldDescription.h"
#include "protocol/XGenericFieldTypes.h"

#include <cstring>

namespace
{
    // An object is returned even if the fixture gives no element. It then holds the constructor's
    // state and not the file defaults, for example a width of 1 instead of -1.
    std::unique_ptr<XGenericFieldDescription> loadField (const juce::String& xml)
    {
        auto field = std::make_unique<XGenericFieldDescription>();

        if (auto element = parseFixture (xml))
        {
            EXPECT_TRUE (field->XloadXML (*element));
        }

        return field;
    }

    // Gives the bytes as they lie in memory, so expectations follow the machine: 0x1234 as uint16
    // is 34 12 on a little-endian host. Name the type where the literal has another one; without
    // it 0x1234 would be an int and give four bytes.
    template <typename Number>
    std::vector<int> hostBytes (Number value)
    {
        juce::uint8 raw[sizeof (Number)];
        std::memcpy (raw, &value, sizeof (Number));
        // Two pointers in braces select the range constructor of the vector, which widens each
        // byte to int.
        return { raw, raw + sizeof (Number) };
    }
}

//==============================================================================
TEST (GenericFieldDescription, StartsEmptyWithAFixedWidthOfOne)
{
    // This is the state before any XML is read. It differs from an empty element, which sets the
    // width to -1 and so makes the field variable.
    XGenericFieldDescription field;

    EXPECT_EQ (field.getId(), 0);
    EXPECT_EQ (field.getParameterNumber(), -1);
    EXPECT_TRUE (field.isFixedWidth());
    EXPECT_EQ (field.getWidth(), 1);
    EXPECT_EQ (field.getFieldType(), X_FIELD_UNKNOW_TYPE);
    EXPECT_EQ (field.getStringLookupTable(), -1);
    EXPECT_FALSE (field.hasDefinedValue());
    EXPECT_EQ (field.getFieldProxy(), nullptr);
}

TEST (GenericFieldDescription, ReadsAnEmptyElementWithTheFileDefaults)
{
    auto field = loadField ("<FIELD/>");

    EXPECT_EQ (field->getId(), 0);
    EXPECT_FALSE (field->isKey() || field->isDeviceKey() || field->isValue() || field->isProxy()
                  || field->isDynamicUdpPort() || field->isSequenceNumber() || field->hasDefinedValue());
    EXPECT_EQ (field->getParameterNumber(), -1);
    EXPECT_EQ (field->getWidth(), -1);
    EXPECT_FALSE (field->isFixedWidth());
    EXPECT_FALSE (field->isLittleEndian());
    EXPECT_EQ (field->getTerminatorByte(), 0);
    EXPECT_EQ (field->getFieldType(), X_FIELD_UNKNOW_TYPE);
    EXPECT_EQ (field->getChecksumType(), 0);
    EXPECT_EQ (field->getStringLookupTable(), -1);

    // Of all the defaults only the ID and the type are written. The unknown type appears as 1000,
    // and a width of -1 leaves no WIDTH attribute.
    EXPECT_EQ (writeRecord (*field).text, "\n<FIELD ID=\"0\" FIELD_D_TYPE=\"1000\"></FIELD>");
}

TEST (GenericFieldDescription, WritesEveryAttributeInItsOrderAndReadsItBack)
{
    // One text serves as input and as expected output, so attribute order and the leading line
    // break count. The conditional attributes survive because the field qualifies for them: IS_KEY
    // keeps PARAM_NUM, CS_REQ keeps CS_TYPE, and a text type without WIDTH keeps the terminator
    // settings.
    const juce::String written =
        "\n<FIELD ID=\"7\" IS_KEY=\"TRUE\" PARAM_NUM=\"2\" BYTE_ORDER_LE=\"TRUE\""
        " WRITE_TERM=\"TRUE\" READ_TERM=\"TRUE\" TERM_BYTE=\"0d\" STR_FORMAT=\"%d\" FIELD_D_TYPE=\"35\""
        " CS_REQ=\"TRUE\" CS_TYPE=\"3\" VALUE_NUM_DEC=\"2\" VALIDATE=\"TRUE\" STRING_LOOKUP_TABLE=\"4\""
        " DEFINED_V=\"12\"></FIELD>";

    auto field = loadField (written);

    EXPECT_EQ (field->getId(), 7);
    EXPECT_TRUE (field->isKey());
    EXPECT_EQ (field->getParameterNumber(), 2);
    EXPECT_TRUE (field->writesTerminator());
    EXPECT_TRUE (field->readsTerminator());
    EXPECT_EQ (field->getTerminatorByte(), 0x0d);
    EXPECT_EQ (field->getStringFormat(), "%d");
    EXPECT_EQ (field->getValueDecimals(), 2);
    EXPECT_TRUE (field->validates());
    EXPECT_TRUE (field->hasDefinedValue());
    // The type decides the stored form: "12" becomes a four byte integer, not two characters.
    EXPECT_EQ (bytesOf (field->getDefinedValue()), hostBytes<juce::int32> (12));

    const auto again = writeRecord (*field);
    EXPECT_TRUE (again.ok);
    EXPECT_EQ (again.text, written);
}

TEST (GenericFieldDescription, ReadsAFlagOnlyFromTheExactUpperCaseText)
{
    struct Case { const char* text; bool expected; };
    // There is no trimming and no case folding, so one blank on either side already makes the flag
    // false.
    const Case cases[] = { { "TRUE", true }, { "true", false }, { "True", false }, { "1", false },
                           { " TRUE", false }, { "TRUE ", false }, { "", false } };

    for (const auto& c : cases)
    {
        // Two unrelated flags take the same text, showing that the rule is not special to one
        // attribute.
        auto field = loadField ("<FIELD IS_VALUE=\"" + juce::String (c.text) + "\" CS_REQ=\""
                                + juce::String (c.text) + "\"/>");
        EXPECT_EQ (field->isValue(), c.expected) << c.text;
        EXPECT_EQ (field->isInChecksum(), c.expected) << c.text;
    }
}

TEST (GenericFieldDescription, WritesTerminationOnlyForVariableWidthTextKinds)
{
    struct Case { const char* name; int type; int width; bool writesTermination; };
    // Both conditions must hold: a text kind that qualifies, and a width that is not fixed. ASCII
    // with width 4 fails the second, and variable binary and boolean words fail the first.
    const Case cases[] = {
        { "variable ASCII", X_FIELD_ASCII, -1, true },
        { "variable ASCII int32", X_FIELD_ASCII_INT32, -1, true },
        { "width 0 counts as variable", X_FIELD_QUOTED_ASCII, 0, true },
        { "fixed-width ASCII", X_FIELD_ASCII, 4, false },
        { "variable binary", X_FIELD_BINARY, -1, false },
        { "variable boolean text", X_FIELD_BOOL_ON_OFF, -1, false },
    };

    for (const auto& c : cases)
    {
        // The input carries all three terminator attributes in every case, so one missing from the
        // output was left out by the writer.
        auto field = loadField ("<FIELD WRITE_TERM=\"TRUE\" READ_TERM=\"TRUE\" TERM_BYTE=\"0a\" WIDTH=\""
                                + juce::String (c.width) + "\" FIELD_D_TYPE=\"" + juce::String (c.type) + "\"/>");
        const auto text = writeRecord (*field).text;

        EXPECT_EQ (text.contains ("WRITE_TERM=\"TRUE\""), c.writesTermination) << c.name;
        EXPECT_EQ (text.contains ("READ_TERM=\"TRUE\""), c.writesTermination) << c.name;
        EXPECT_EQ (text.contains ("TERM_BYTE=\"0a\""), c.writesTermination) << c.name;
    }

    // A variable text field writes TERM_BYTE even when it is 0 and neither flag is set.
    auto plain = loadField ("<FIELD FIELD_D_TYPE=\"30\"/>");
    EXPECT_EQ (writeRecord (*plain).text, "\n<FIELD ID=\"0\" TERM_BYTE=\"00\" FIELD_D_TYPE=\"30\"></FIELD>");
}

TEST (GenericFieldDescription, ReadsTheTerminatorByteAsHexSkippingOtherCharacters)
{
    struct Case { const char* text; int expected; };
    // Characters that are not hex digits are skipped and the lowest byte is kept. In "0x0d" the x
    // drops out and 00d gives 13; "1ff" is 0x1ff, cut to 0xff; "zz" has no digits and gives 0.
    const Case cases[] = { { "0x0d", 13 }, { "0D", 13 }, { "0d", 13 }, { "1ff", 0xff }, { "zz", 0 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (loadField ("<FIELD TERM_BYTE=\"" + juce::String (c.text) + "\"/>")->getTerminatorByte(), c.expected)
            << c.text;
    }

    EXPECT_EQ (loadField ("<FIELD FIELD_D_TYPE=\"30\"/>")->getTerminatorByte(), 0);
}

TEST (GenericFieldDescription, KeepsTheChecksumTypeWhereItIsWritten)
{
    struct Case { const char* name; const char* xml; int typeAfterRoundTrip; };
    // CS_TYPE is written for a field inside the checksum and for the checksum field itself, type
    // 100. The third case is neither, so its 2 is not written and reads back as the default 0.
    const Case cases[] = {
        { "CRC-16 of a field in the checksum", "<FIELD FIELD_D_TYPE=\"11\" CS_REQ=\"TRUE\" CS_TYPE=\"2\"/>", 2 },
        { "checksum field itself", "<FIELD FIELD_D_TYPE=\"100\" CS_TYPE=\"3\"/>", 3 },
        { "field outside the checksum", "<FIELD FIELD_D_TYPE=\"11\" CS_TYPE=\"2\"/>", 0 },
    };

    for (const auto& c : cases)
    {
        auto field = loadField (c.xml);
        // The second load shows what the writer put out, since the getter of the first object
        // would still return the type it had read.
        auto reread = loadField (writeRecord (*field).text);
        EXPECT_EQ (reread->getChecksumType(), c.typeAfterRoundTrip) << c.name;
    }
}

TEST (GenericFieldDescription, WritesTheParameterNumberOnlyForKeySources)
{
    struct Case { const char* name; const char* xml; bool written; };
    // The number is written only for a key or device key, and only if it is not negative. 200 does
    // not fit a signed 8 bit value and reads as 200 - 256 = -56, so it is dropped just like the
    // default -1.
    const Case cases[] = {
        { "key", "<FIELD IS_KEY=\"TRUE\" PARAM_NUM=\"3\"/>", true },
        { "device key", "<FIELD IS_DEVICE_KEY=\"TRUE\" PARAM_NUM=\"3\"/>", true },
        { "value", "<FIELD IS_VALUE=\"TRUE\" PARAM_NUM=\"3\"/>", false },
        { "key without an index", "<FIELD IS_KEY=\"TRUE\"/>", false },
        { "index beyond 8 bits reads negative", "<FIELD IS_KEY=\"TRUE\" PARAM_NUM=\"200\"/>", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (writeRecord (*loadField (c.xml)).text.contains ("PARAM_NUM="), c.written) << c.name;
    }
}

TEST (GenericFieldDescription, ConvertsTheDefinedValueByTheFieldType)
{
    // Two characters but three bytes in UTF-8, because the accented letter takes 0xc3 0xa9. The
    // byte count of a text value can thus exceed its length.
    const auto utf8 = juce::String (juce::CharPointer_UTF8 ("h\xc3\xa9"));

    struct Case { const char* name; int type; juce::String text; std::vector<int> bytes; };
    // Binary text is split at blanks, tabs and line breaks, and each token gives one byte: 7
    // becomes 0x07, "zz" becomes 0 and "1ff" keeps 0xff. Numbers take the width of their type in
    // host order, including the ASCII number kinds. The boolean words end up as a four byte 1 or
    // 0, whichever pair of words the type uses.
    const Case cases[] = {
        { "binary tokens at any white space", X_FIELD_BINARY, "01 ff\t7\n10\r2", { 0x01, 0xff, 0x07, 0x10, 0x02 } },
        { "binary tokens keep their lowest byte", X_FIELD_BINARY, "1 2 zz 1ff", { 0x01, 0x02, 0x00, 0xff } },
        { "uint8", X_FIELD_UINT8, "200", { 200 } },
        { "int8", X_FIELD_INT8, "-1", { 0xff } },
        { "ASCII hex byte as one byte", X_FIELD_ASCII_HEX_BYTE, "65", { 65 } },
        { "uint16 in host order", X_FIELD_UINT16, "4660", hostBytes<juce::uint16> (0x1234) },
        { "int16", X_FIELD_INT16, "-2", hostBytes<juce::int16> (-2) },
        { "int32", X_FIELD_INT32, "-70000", hostBytes<juce::int32> (-70000) },
        { "ASCII int32", X_FIELD_ASCII_INT32, "70000", hostBytes<juce::int32> (70000) },
        { "uint64", X_FIELD_UINT64, "18446744073709551615", hostBytes<juce::uint64> (~juce::uint64 (0)) },
        { "int64", X_FIELD_INT64, "-9000000000", hostBytes<juce::int64> (-9000000000LL) },
        { "double", X_FIELD_DOUBLE, "0.5", hostBytes (0.5) },
        { "ASCII double", X_FIELD_ASCII_DOUBLE, "-2.25", hostBytes (-2.25) },
        { "float", X_FIELD_FLOAT, "0.5", hostBytes (0.5f) },
        { "true word", X_FIELD_BOOL_TRUE_FALSE, "TRUE", hostBytes<juce::int32> (1) },
        { "yes word", X_FIELD_BOOL_YES_NO, "YES", hostBytes<juce::int32> (1) },
        { "off word", X_FIELD_BOOL_ON_OFF, "OFF", hostBytes<juce::int32> (0) },
        { "ASCII as UTF-8", X_FIELD_ASCII, utf8, { 'h', 0xc3, 0xa9 } },
        { "double quoted ASCII", X_FIELD_DOUBLE_QUOTED_ASCII, "ab", { 'a', 'b' } },
    };

    for (const auto& c : cases)
    {
        auto element = parseFixture ("<FIELD/>");
        // Setting the attributes on the parsed element hands tabs and line breaks to the loader as
        // they are, without sending them through the XML parser.
        element->setAttribute ("FIELD_D_TYPE", c.type);
        element->setAttribute ("DEFINED_V", c.text);

        XGenericFieldDescription field;
        field.XloadXML (*element);

        EXPECT_TRUE (field.hasDefinedValue()) << c.name;
        EXPECT_EQ (bytesOf (field.getDefinedValue()), c.bytes) << c.name;
        // The original text is kept beside the bytes, so "1 2 zz 1ff" is still available although
        // its bytes are 01 02 00 ff.
        EXPECT_EQ (field.getDefinedValueText(), c.text) << c.name;
    }
}

// When the conversion yields no bytes, the text is cleared along with them. The two must agree,
// because otherwise a rewrite would still carry DEFINED_V for a field that reports no defined
// value.
TEST (GenericFieldDescription, EmptiesADefinedValueThatGivesNoBytes)
{
    struct Case { const char* name; int type; const char* text; };
    // Even a valid number such as "5" counts as no value if the type has no conversion for it, as
    // with the checksum field.
    const Case cases[] = {
        { "checksum field", X_FIELD_CHECKSUM, "5" },
        { "unknown type", X_FIELD_UNKNOW_TYPE, "abc" },
        { "special-handling integer", X_FIELD_KORVEL_INT, "5" },
        { "binary without tokens", X_FIELD_BINARY, " \t " },
        { "empty ASCII", X_FIELD_ASCII, "" },
    };

    for (const auto& c : cases)
    {
        auto element = parseFixture ("<FIELD/>");
        element->setAttribute ("FIELD_D_TYPE", c.type);
        element->setAttribute ("DEFINED_V", c.text);

        XGenericFieldDescription field;
        field.XloadXML (*element);

        EXPECT_FALSE (field.hasDefinedValue()) << c.name;
        EXPECT_TRUE (field.getDefinedValue().isEmpty()) << c.name;
        EXPECT_TRUE (field.getDefinedValueText().isEmpty()) << c.name;
        EXPECT_FALSE (writeRecord (field).text.contains ("DEFINED_V")) << c.name;
    }
}

TEST (GenericFieldDescription, HasNoFixedValueWithoutADefinedValueText)
{
    // A missing DEFINED_V must not be converted like a number. For an int32 that would yield four
    // zero bytes, and the field would count as having a defined value.
    for (int type : { X_FIELD_UINT8, X_FIELD_INT32, X_FIELD_DOUBLE, X_FIELD_BOOL_TRUE_FALSE, X_FIELD_BINARY })
    {
        auto field = loadField ("<FIELD IS_KEY=\"TRUE\" PARAM_NUM=\"0\" FIELD_D_TYPE=\"" + juce::String (type) + "\"/>");
        EXPECT_TRUE (field->isKey()) << type;
        EXPECT_FALSE (field->hasDefinedValue()) << type << ": the key field would be sent as a fixed 0";
        EXPECT_TRUE (field->getDefinedValue().isEmpty()) << type;
    }
}

TEST (GenericFieldDescription, WritesTextsWithEntitiesAndControlCharactersAsReferences)
{
    auto element = parseFixture ("<FIELD FIELD_D_TYPE=\"30\" WIDTH=\"4\"/>");
    // The text is longer than the width of 4 and still comes back whole below, so the width does
    // not cut the stored text.
    const juce::String tricky ("<a & \"b\" 'c'>\tx\r\ny");
    element->setAttribute ("DEFINED_V", tricky);
    element->setAttribute ("STR_FORMAT", tricky);

    XGenericFieldDescription field;
    field.XloadXML (*element);

    const auto written = writeRecord (field);
    ASSERT_TRUE (written.ok);

    // Tab, carriage return and line feed need numeric references because XML readers turn the raw
    // characters into blanks within an attribute. Written raw, they would not survive the reload.
    const juce::String encoded ("&lt;a &amp; &quot;b&quot; &apos;c&apos;&gt;&#9;x&#13;&#10;y");
    EXPECT_TRUE (written.text.contains ("DEFINED_V=\"" + encoded + "\"")) << written.text;
    EXPECT_TRUE (written.text.contains ("STR_FORMAT=\"" + encoded + "\"")) << written.text;

    auto reread = loadField (written.text);
    EXPECT_EQ (reread->getDefinedValueText(), tricky);
    EXPECT_EQ (reread->getStringFormat(), tricky);
}

TEST (GenericFieldDescription, RefusesToWriteATextXmlCannotCarry)
{
    auto field = loadField ("<FIELD FIELD_D_TYPE=\"30\" DEFINED_V=\"a&#1;b\"/>");
    // The loader accepts the reference to character 1 and stores it. Reading is therefore more
    // lenient than writing, and a field that loaded well can still fail to be written.
    ASSERT_EQ (field->getDefinedValueText(), juce::String ("a") + juce::String::charToString (1) + "b");

    const auto written = writeRecord (*field);
    EXPECT_FALSE (written.ok);
    // No partial element may appear in the record, so a caller is not left with half a FIELD.
    EXPECT_TRUE (written.text.isEmpty());
}

TEST (GenericFieldDescription, ReadsAndWritesTheFieldProxyOnlyForProxyFields)
{
    const juce::String proxyChild = "<FIELD_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"10\""
                                    " HARDCODED_VALUE=\"1f\" VALUE_WIDTH=\"1\"/></FIELD_PROXY>"
                                    "<FIELD_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"2\" FIELD_D_TYPE=\"10\""
                                    " HARDCODED_VALUE=\"20\" VALUE_WIDTH=\"1\"/></FIELD_PROXY>";

    auto proxyField = loadField ("<FIELD IS_PROXY=\"TRUE\" FIELD_D_TYPE=\"10\">" + proxyChild + "</FIELD>");
    // The assertion ends the test before the next line would follow a null pointer.
    ASSERT_NE (proxyField->getFieldProxy(), nullptr);

    const auto& entries = proxyField->getFieldProxy()->getHardcodedKeys().getEntries();
    ASSERT_EQ (entries.size(), 1u) << "only the first FIELD_PROXY is read";
    EXPECT_EQ (entries[0].keyNumber, 1);

    // The second proxy of the input was not kept, so it is absent here. The nested records each
    // start on a new line, and so does the closing tag once the field has a child.
    EXPECT_EQ (writeRecord (*proxyField).text,
               "\n<FIELD ID=\"0\" IS_PROXY=\"TRUE\" FIELD_D_TYPE=\"10\">"
               "\n<FIELD_PROXY>"
               "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"10\" HARDCODED_VALUE=\"1f\" VALUE_WIDTH=\"1\"></HARDCODE_PARAM_ID>"
               "\n</FIELD_PROXY>"
               "\n</FIELD>");

    // The same children under a field without IS_PROXY are ignored, so the flag decides and not
    // the presence of the element.
    auto plainField = loadField ("<FIELD FIELD_D_TYPE=\"10\">" + proxyChild + "</FIELD>");
    EXPECT_EQ (plainField->getFieldProxy(), nullptr);
}

TEST (GenericFieldDescription, CopiesEverySettingAndItsOwnProxy)
{
    GenericStringTables tables;
    // An empty table is enough, since only the pointer to it is compared.
    tables[4] = std::make_unique<XGenericStringToValueTable>();

    auto source = std::make_unique<XGenericFieldDescription>();
    auto element = parseFixture ("<FIELD ID=\"3\" IS_PROXY=\"TRUE\" WIDTH=\"2\" BYTE_ORDER_LE=\"TRUE\" FIELD_D_TYPE=\"11\""
                                 " STRING_LOOKUP_TABLE=\"4\" DEFINED_V=\"513\"><FIELD_PROXY><HARDCODE_PARAM_ID"
                                 " PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01 02\"/></FIELD_PROXY></FIELD>");
    source->XloadXML (*element);
    source->XresolveStringTable (tables);
    // The text is taken while the source still exists, for the comparison after it is destroyed.
    const auto expected = writeRecord (*source).text;

    XGenericFieldDescription target;
    // The target is linked to a table beforehand, so the null pointer after the copy shows that an
    // old link is cleared and not merely left unset. Whoever copies a description has to call
    // XresolveStringTable on the copy before using its table.
    target.setStringLookupTable (4);
    target.XresolveStringTable (tables);
    ASSERT_NE (target.getStringTable(), nullptr);
    source->XcopyTo (&target);

    EXPECT_EQ (target.getStringTable(), nullptr) << "the copy is linked by its owner";
    EXPECT_EQ (bytesOf (target.getDefinedValue()), bytesOf (source->getDefinedValue()));
    ASSERT_NE (target.getFieldProxy(), nullptr);
    // Two different proxy objects mean that each description can be destroyed on its own.
    EXPECT_NE (target.getFieldProxy(), source->getFieldProxy());

    source.reset();
    // Writing the copy walks through its proxy as well, after the source and its proxy are gone.
    EXPECT_EQ (writeRecord (target).text, expected);

    target.XcopyTo (nullptr);
}

TEST (GenericFieldDescription, LinksOnlyAKnownStringTable)
{
    GenericStringTables tables;
    tables[2] = std::make_unique<XGenericStringToValueTable>();

    struct Case { int tableId; bool linked; };
    for (const auto& c : { Case { 2, true }, Case { 3, false }, Case { -1, false } })
    {
        XGenericFieldDescription field;
        field.setStringLookupTable (c.tableId);
        field.XresolveStringTable (tables);
        // The link points to the table the map still owns, so the map has to outlive any use of
        // it. An id that is not in the map, and -1 for no table, both leave the field without this
        // link.
        EXPECT_EQ (field.getStringTable() == tables[2].get(), c.linked) << c.tableId;
    }
}

TEST (GenericFieldDescription, StopsWritingAtTheFirstRefusedWrite)
{
    // The nested proxy gives the writer further parts to put out, so going on after the refusal
    // would raise the count above 2. The failure also has to reach the caller as false.
    auto field = loadField ("<FIELD IS_PROXY=\"TRUE\"><FIELD_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\""
                            " FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"/></FIELD_PROXY></FIELD>");

    XRefusingOutputStream stream (1);
    EXPECT_FALSE (field->XwriteXML (stream));
    EXPECT_EQ (stream.getAttempts(), 2);
}
