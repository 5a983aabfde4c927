/*
 * Tests both ends of a message's values: loading them from keys, device parameters, proxy values,
 * the value, the port and the sequence number, and reading them back through a PROCESS_PROXY from
 * received bytes. Loading comes before rendering, so many results are checked as built bytes. In
 * the other direction interpret first splits the input into fields; XreadMessageProxyParam then
 * writes key fields into the identifier and hands out the converted value. The Protocol helper
 * ties fixture, message and identifier together.
 */
#include "GenericMessageTestHelpers.h"

using namespace GenericMessageTesting;

namespace
{
    juce::String field (int id, int type, const juce::String& extra = {})
    {
        return "<FIELD ID=\"" + juce::String (id) + "\" FIELD_D_TYPE=\"" + juce::String (type) + "\" " + extra + "/>";
    }

    juce::String parameter (const char* element, int id, int type, const juce::String& defaultText)
    {
        return "<" + juce::String (element) + " ID=\"" + juce::String (id) + "\" PARAM_ID_D_TYPE=\"" + juce::String (type)
               + "\" NAME=\"P" + juce::String (id) + "\" DEFAULT=\"" + defaultText + "\"/>";
    }

    juce::String key (int id, int type, const juce::String& defaultText)
    {
        return parameter ("KEY_PARAM_ID", id, type, defaultText);
    }

    juce::String deviceParameter (int id, int type, const juce::String& defaultText)
    {
        return parameter ("DEVICE_PARAM_ID", id, type, defaultText);
    }

    /** A protocol of one message with its parameter ID filled from the definitions. */
    struct Protocol
    {
        Protocol (const juce::String& fields, const juce::String& otherChildren)
            : fixture (fields, otherChildren), message (fixture.description())
        {
            XinitializeParameterID (*fixture.protocol, parameterID);
        }

        // Declared first because message is constructed from its description, and members are
        // initialised in this order.
        OneMessage fixture;
        XGenericMessage message;
        XDSPGenericParameterID parameterID;
    };

    // Parameter data types of the definitions.
    constexpr int binaryType = 1, uint8Type = 2, uint16Type = 3, uint32Type = 4, int32Type = 8, doubleType = 10,
                  stringType = 12;
}

//==============================================================================
TEST (GenericMessageLoading, GathersEachSourceInFieldOrder)
{
    const juce::String fields = field (0, 10, "IS_KEY=\"TRUE\" PARAM_NUM=\"0\"")
                                + field (1, 11, "IS_KEY=\"TRUE\" PARAM_NUM=\"1\"")
                                + field (2, 10, "IS_DEVICE_KEY=\"TRUE\" PARAM_NUM=\"0\"")
                                + field (3, 11, "IS_VALUE=\"TRUE\"")
                                + field (4, 11, "IS_DYNAMIC_UDP_PORT=\"TRUE\"")
                                + field (5, 10, "IS_PROXY=\"TRUE\"")
                                + field (6, 10, "IS_SEQUENCE_NUMBER=\"TRUE\"")
                                + field (7, 10, "IS_PROXY=\"TRUE\"")
                                + field (8, 10, "IS_SEQUENCE_NUMBER=\"TRUE\"")
                                + field (9, 10, "DEFINED_V=\"99\"");
    Protocol p (fields, key (0, uint8Type, "5") + key (1, uint16Type, "258") + deviceParameter (0, uint8Type, "9"));

    // Taken in turn by the proxy fields: field 5 gets 21 and field 7 gets 22 in hex, although a
    // sequence field stands between them.
    const juce::Array<juce::var> proxyValues { 0x21, 0x22 };
    int sequence = 40;
    ASSERT_TRUE (p.message.XloadMessageParamID (&p.parameterID, &proxyValues, 0x1234, 0x5678, sequence));
    EXPECT_EQ (sequence, 42) << "two sequence fields take 40 and 41";
    // 12 bytes are loaded for a message of 13, since field 9 brings its own value.
    EXPECT_EQ (p.message.getValueLength(), 1 + 2 + 1 + 2 + 2 + 1 + 1 + 1 + 1);
    EXPECT_EQ (valueOf (p.message, 9), Bytes()) << "a defined value needs no loaded one";

    EXPECT_EQ (generate (p.message),
               Bytes ({ 5, 0x01, 0x02, 9, 0x12, 0x34, 0x56, 0x78, 0x21, 40, 0x22, 41, 99 }));
}

TEST (GenericMessageLoading, GivesEachProxyFieldItsOwnEntry)
{
    Protocol p (field (0, 10, "IS_PROXY=\"TRUE\"") + field (1, 10, "IS_PROXY=\"TRUE\"")
                    + field (2, 10, "IS_PROXY=\"TRUE\""),
                {});

    // The void entry still uses up its turn, so 7 goes to the second field and not to the first.
    const juce::Array<juce::var> proxyValues { juce::var(), 7 };
    EXPECT_EQ (build (p.message, p.parameterID, {}, &proxyValues), Bytes ({ 0, 7, 0 }))
        << "a void entry gives its field nothing and the list runs out at the third";
    EXPECT_EQ (build (p.message, p.parameterID), Bytes ({ 0, 0, 0 })) << "without a list";
}

TEST (GenericMessageLoading, CopiesParameterFieldsByTheFieldsSizeClass)
{
    struct Case { const char* name; juce::String fields; juce::String definitions; Bytes expected; };
    // For numbers, the field's type sets how many bytes are copied from the front of the
    // parameter. On a little-endian host 0x00051234 is stored as 34 12 05 00, so a two-byte field
    // reads 34 12, which is 0x1234, and sends 12 34. A one-byte key cannot fill four bytes, so
    // nothing is copied and zeros go out. Device number 4 is sent as 4 - 1 + 32, which is 23 in
    // hex.
    const Case cases[] = {
        { "a wider key gives its first bytes", field (0, 11, "IS_KEY=\"TRUE\" PARAM_NUM=\"0\""),
          key (0, uint32Type, juce::String (0x00051234)), { 0x12, 0x34 } },
        { "a narrower key gives no value", field (0, 12, "IS_KEY=\"TRUE\" PARAM_NUM=\"0\""), key (0, uint8Type, "7"),
          { 0, 0, 0, 0 } },
        { "a missing key gives no value", field (0, 10, "IS_KEY=\"TRUE\" PARAM_NUM=\"3\""), key (0, uint8Type, "7"),
          { 0 } },
        { "binary takes every byte", field (0, 0, "IS_KEY=\"TRUE\" PARAM_NUM=\"0\" WIDTH=\"4\""),
          key (0, binaryType, "0a 0b 0c"), { 0x0a, 0x0b, 0x0c, 0 } },
        { "text takes every byte", field (0, 31, "IS_DEVICE_KEY=\"TRUE\" PARAM_NUM=\"0\""),
          deviceParameter (0, stringType, "dev"), { 0x27, 'd', 'e', 'v', 0x27 } },
        { "a double key", field (0, 18, "IS_KEY=\"TRUE\" PARAM_NUM=\"0\""), key (0, doubleType, "2"),
          { 0x40, 0, 0, 0, 0, 0, 0, 0 } },
        { "a device number", field (0, 42, "IS_DEVICE_KEY=\"TRUE\" PARAM_NUM=\"0\""), deviceParameter (0, int32Type, "4"),
          { 0x23 } },
        { "no parameter number", field (0, 10, "IS_KEY=\"TRUE\""), key (0, uint8Type, "7"), { 0 } },
    };

    for (const auto& c : cases)
    {
        Protocol p (c.fields, c.definitions);
        EXPECT_EQ (build (p.message, p.parameterID), c.expected) << c.name;
    }
}

TEST (GenericMessageLoading, FailsWithoutADescriptionOrIdentifierOrRoom)
{
    XLogCapture log;
    int sequence = 3;

    XGenericMessage none (nullptr);
    XDSPGenericParameterID parameterID;
    EXPECT_FALSE (none.XloadMessageParamID (&parameterID, nullptr, 1, {}, sequence));
    EXPECT_TRUE (hasErrorLine (log, "XGenericMessage::XloadMessageParamID: Null messsage description"));

    // The field would take a sequence number, so the unchanged 3 shows that the load gave up
    // before using one.
    Protocol p (field (0, 10, "IS_SEQUENCE_NUMBER=\"TRUE\""), {});
    EXPECT_FALSE (p.message.XloadMessageParamID (nullptr, nullptr, 1, {}, sequence));
    EXPECT_EQ (sequence, 3);

    Protocol large (field (0, 10, "IS_SEQUENCE_NUMBER=\"TRUE\"") + field (1, 30, "IS_VALUE=\"TRUE\""), {});
    // One byte for the sequence number and 1024 of text make 1025, one too many. The byte for the
    // first field is dropped too, so no half-loaded message remains.
    EXPECT_FALSE (large.message.XloadMessageParamID (&large.parameterID, nullptr, juce::String::repeatedString ("x", 1024),
                                                     {}, sequence));
    EXPECT_EQ (large.message.getValueLength(), 0);
    EXPECT_EQ (valueOf (large.message, 0), Bytes()) << "no value is kept";
    EXPECT_TRUE (hasErrorLine (log, "XGenericMessage::XloadMessageParamID: Values of message 1 do not fit 1024 bytes"));

    // Exactly 1024 fits, and the earlier failure does not keep the same message from being loaded
    // again.
    EXPECT_TRUE (large.message.XloadMessageParamID (&large.parameterID, nullptr, juce::String::repeatedString ("x", 1023),
                                                    {}, sequence));
    EXPECT_EQ (large.message.getValueLength(), 1024);
}

//==============================================================================
TEST (GenericMessageLoading, AProcessProxySetsKeyFieldsFromFieldsAndHardcodedValues)
{
    // The position in KEY_FIELDS is the key number, and the entry there is the message field to
    // copy from. Keys 0, 2 and 3 come from the fields of the same number; -1 leaves key 1 to the
    // hard-coded entry, and 9 is past the last field. The bytes 34 12 are in memory order, which
    // is 0x1234 on a little-endian host.
    const juce::String fields = field (0, 10) + field (1, 11) + field (2, 30, "TERM_BYTE=\"3B\" READ_TERM=\"TRUE\"")
                                + field (3, 42) + "<PROCESS_PROXY KEY_FIELDS=\"0 -1 2 3 9\" VALUE_FIELD=\"1\">"
                                  "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"11\" HARDCODED_VALUE=\"34 12\"/>"
                                  "</PROCESS_PROXY>";
    // The first four defaults differ from the expected results, so a key that was not written
    // shows up; key 4 starts at the 6 it must keep.
    Protocol p (fields, key (0, uint8Type, "0") + key (1, uint16Type, "0") + key (2, stringType, "x")
                            + key (3, int32Type, "0") + key (4, uint8Type, "6"));

    // Field 0 takes 7, field 1 takes 00 2A, which is 42, and field 2 reads ab up to the semicolon.
    // The last byte is a device number: hex 21 less 20, plus 1, is 2.
    ASSERT_TRUE (interpret (p.message, { 7, 0x00, 0x2A, 'a', 'b', ';', 0x21 }));

    juce::var value;
    ASSERT_TRUE (p.message.XreadMessageProxyParam (p.message.getMessageDescription()->getProcessProxies()[0],
                                                   &p.parameterID, value));

    juce::uint8 key0 = 0, key4 = 0;
    juce::uint16 key1 = 0;
    juce::String key2;
    juce::int32 key3 = 0;
    EXPECT_TRUE (p.parameterID.XgetKeyUInt8Field (0, key0));
    EXPECT_TRUE (p.parameterID.XgetKeyUInt16Field (1, key1));
    EXPECT_TRUE (p.parameterID.XgetKeyStringField (2, key2));
    EXPECT_TRUE (p.parameterID.XgetKeyInt32Field (3, key3));
    EXPECT_TRUE (p.parameterID.XgetKeyUInt8Field (4, key4));
    EXPECT_EQ (key0, 7);
    EXPECT_EQ (key1, 0x1234) << "the hard-coded bytes, in host order";
    EXPECT_EQ (key2, "ab");
    EXPECT_EQ (key3, 2) << "device number 1 on the wire is the second device";
    EXPECT_EQ (key4, 6) << "a key field naming no message field keeps its value";
    EXPECT_EQ (value, juce::var (42));
}

TEST (GenericMessageLoading, AProcessProxyConvertsTheValue)
{
    const juce::String table = "<STRING_TO_INT_TABLE TABLE_ID=\"4\"><ENTRY DSP_STR=\"LOW\" DSP_INT=\"1\"/>"
                               "<ENTRY DSP_STR=\"HIGH\" DSP_INT=\"2\"/></STRING_TO_INT_TABLE>";

    // Floating values come from the wire and may be NaN, infinite or past any integer.
    const auto maskedBy = [] (const juce::String& mask, int shift)
    {
        // The mask is applied before the shift: AB & F0 is A0, and four bits down that is 0A.
        return "<PROCESS_PROXY VALUE_FIELD=\"0\" VALUE_BIT_MASK=\"" + mask + "\" VALUE_BIT_SHIFT=\"" + juce::String (shift)
               + "\"/>";
    };

    struct Case { const char* name; juce::String fields; Bytes input; juce::var expected; };
    // 40 65 60 starts the double 171, or AB, which masks like the byte. Values outside the integer
    // range are held at its ends: infinity becomes the largest integer, whose low bits are ones
    // and give 0F, and the huge negative double the smallest, whose low bits are zeros. The float
    // 2.0 with 30 decimals is 2e30, again past the largest. Without a mask, 2.5 with one decimal
    // becomes the double 25.0. A second field after a single byte of input has no value, so the
    // result is left alone.
    const Case cases[] = {
        { "a masked and shifted byte", field (0, 10) + "<PROCESS_PROXY VALUE_FIELD=\"0\" VALUE_BIT_MASK=\"0xF0\" "
                                                     "VALUE_BIT_SHIFT=\"4\"/>", { 0xAB }, 0x0A },
        { "a mask without a shift", field (0, 10) + "<PROCESS_PROXY VALUE_FIELD=\"0\" VALUE_BIT_MASK=\"0x0F\"/>",
          { 0xAB }, 0x0B },
        { "a masked double", field (0, 18) + maskedBy ("0xF0", 4), { 0x40, 0x65, 0x60, 0, 0, 0, 0, 0 }, 0x0A },
        { "a masked NaN is 0", field (0, 18) + maskedBy ("0xFF", 0), { 0x7F, 0xF8, 0, 0, 0, 0, 0, 0 }, 0 },
        { "a masked infinity is the largest integer", field (0, 18) + maskedBy ("0xF0", 4),
          { 0x7F, 0xF0, 0, 0, 0, 0, 0, 0 }, 0x0F },
        { "a masked huge negative double is the smallest integer", field (0, 18) + maskedBy ("0xFF", 0),
          { 0xFE, 0x37, 0xE4, 0x3C, 0x88, 0, 0x75, 0x9C }, 0 },
        { "a masked float past the range", field (0, 19, "VALUE_NUM_DEC=\"30\"") + maskedBy ("0x0F", 0),
          { 0x40, 0, 0, 0 }, 0x0F },
        { "a table text", field (0, 30, "STRING_LOOKUP_TABLE=\"4\"") + "<PROCESS_PROXY VALUE_FIELD=\"0\"/>",
          bytesOf ("HIGH"), 2 },
        { "a text not in the table", field (0, 30, "STRING_LOOKUP_TABLE=\"4\"") + "<PROCESS_PROXY VALUE_FIELD=\"0\"/>",
          bytesOf ("MID"), 0 },
        { "a text without a table", field (0, 30) + "<PROCESS_PROXY VALUE_FIELD=\"0\"/>", bytesOf ("MID"), "MID" },
        { "a double with decimals", field (0, 34, "VALUE_NUM_DEC=\"1\"") + "<PROCESS_PROXY VALUE_FIELD=\"0\"/>",
          bytesOf ("2.5"), 25.0 },
        { "a signed byte", field (0, 14) + "<PROCESS_PROXY VALUE_FIELD=\"0\"/>", { 0xFE }, -2 },
        { "an unsigned word", field (0, 11) + "<PROCESS_PROXY VALUE_FIELD=\"0\"/>", { 0xFF, 0xFE }, 0xFFFE },
        { "a 64-bit number", field (0, 17) + "<PROCESS_PROXY VALUE_FIELD=\"0\"/>", { 0, 0, 0, 1, 0, 0, 0, 0 },
          juce::var ((juce::int64) 1 << 32) },
        { "a device number", field (0, 42) + "<PROCESS_PROXY VALUE_FIELD=\"0\"/>", { 0x20 }, 1 },
        { "a boolean", field (0, 21) + "<PROCESS_PROXY VALUE_FIELD=\"0\"/>", bytesOf ("YES"), 1 },
        { "a value field without a value", field (0, 10) + field (1, 10) + "<PROCESS_PROXY VALUE_FIELD=\"1\"/>",
          { 5 }, "unchanged" },
        { "a value field beyond the fields", field (0, 10) + "<PROCESS_PROXY VALUE_FIELD=\"4\"/>", { 5 }, "unchanged" },
    };

    for (const auto& c : cases)
    {
        Protocol p (c.fields, table);
        ASSERT_TRUE (interpret (p.message, c.input)) << c.name;

        // A text that no converted value gives, so an untouched result can be told from 0 or void.
        juce::var value ("unchanged");
        // True even when the value field is missing or empty, so a caller cannot take it as proof
        // that a value was set.
        EXPECT_TRUE (p.message.XreadMessageProxyParam (p.message.getMessageDescription()->getProcessProxies()[0],
                                                       &p.parameterID, value)) << c.name;
        // Plain comparison of juce::var converts between types, so 25 and 25.0 would pass for each
        // other; here the type must match as well.
        EXPECT_TRUE (value.equalsWithSameType (c.expected)) << c.name << ": " << value.toString() << " is "
                                                             << c.expected.toString();
    }
}

TEST (GenericMessageLoading, ReadingAProcessProxyNeedsAllItsParts)
{
    Protocol p (field (0, 10) + "<PROCESS_PROXY VALUE_FIELD=\"0\"/>", {});
    // With input in place, each failure below can only come from the part left out.
    ASSERT_TRUE (interpret (p.message, { 5 }));
    const auto* processProxy = p.message.getMessageDescription()->getProcessProxies()[0];

    // Started after interpret, so the three messages counted below belong to the three refused
    // calls.
    XLogCapture log;
    juce::var value;
    EXPECT_FALSE (p.message.XreadMessageProxyParam (nullptr, &p.parameterID, value));
    EXPECT_FALSE (p.message.XreadMessageProxyParam (processProxy, nullptr, value));
    EXPECT_FALSE (XGenericMessage (nullptr).XreadMessageProxyParam (processProxy, &p.parameterID, value));
    EXPECT_TRUE (value.isVoid());
    EXPECT_EQ (log.getMessages().size(), 3);
    EXPECT_TRUE (hasErrorLine (log, "XGenericMessage::XreadMessageProxyParam: Null messsage description"));
}
