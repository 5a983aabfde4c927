/*
 * Checks that protocol records survive reading, copying and writing, and that unwritable text is
 * refused. Most round trips go through roundTrip, which loads a record from XML, copies it,
 * destroys the original and writes both, so that the two texts can be compared with the input.
 * Tables of cases hide the record type behind std::function, letting one loop handle several
 * classes. The remaining tests pin down the defaults for absent attributes and what a copied out
 * message leaves behind.
 */
#include "ProtocolTestHelpers.h"

#include "protocol/XGenericMessageDescription.h"
#include "protocol/XGenericOutMessage.h"
#include "protocol/XGenericParameterKeyDefinition.h"
#include "protocol/XGenericStringToValueTable.h"
#include "protocol/XGenericValueTable.h"

#include <functional>

namespace
{
    // Reads the text into a record, writes it back, and writes a copy of it made
    // before the record itself is deleted.
    struct RoundTrip
    {
        // Both members keep their default state when the fixture does not parse.
        WrittenText written;
        WrittenText copied;
    };

    // The write argument is called with a const record and returns a WrittenText, which lets
    // records whose writer needs extra arguments share the same steps.
    template <typename Record, typename Write>
    RoundTrip roundTrip (const juce::String& xml, Write write)
    {
        RoundTrip result;
        auto element = parseFixture (xml);

        if (element == nullptr)
            return result;

        auto record = std::make_unique<Record>();
        record->XloadXML (*element);

        Record copy;
        record->XcopyTo (&copy);
        // A null target must be tolerated. Doing this before the first write also shows that it
        // leaves the record unharmed.
        record->XcopyTo (nullptr);

        result.written = write (*record);
        // With the source gone, the second write can draw only on what the copy holds itself,
        // nested fields and proxies included.
        record.reset();
        result.copied = write (copy);
        return result;
    }

    // Shorthand for the records that writeRecord can handle without an extra element name.
    template <typename Record>
    RoundTrip roundTrip (const juce::String& xml)
    {
        return roundTrip<Record> (xml, [] (const Record& r) { return writeRecord (r); });
    }
}

//==============================================================================
TEST (GenericProtocolRecords, EveryElementComesBackAsItWasWritten)
{
    // The text is also the expected output, so it must match the writer exactly: attribute order,
    // a line break before each start tag and before the end tag of a parent, explicit end tags for
    // empty elements, and escaped characters such as &lt; and &quot;. An attribute that the writer
    // omits, like WIDTH on field 1, must be left out here too.
    const juce::String message =
        "\n<MSG ID=\"21\" NAME=\"Set &lt;level&gt;\" DESC=\"a &amp; b\" LOOKUP_TABLE=\"2\" IN_OUT=\"1\">"
        "\n<FIELD ID=\"0\" WIDTH=\"2\" FIELD_D_TYPE=\"0\" CS_REQ=\"TRUE\" CS_TYPE=\"2\" VALIDATE=\"TRUE\" DEFINED_V=\"aa 55\"></FIELD>"
        "\n<FIELD ID=\"1\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\" WRITE_TERM=\"TRUE\" TERM_BYTE=\"0d\""
        " FIELD_D_TYPE=\"30\" STRING_LOOKUP_TABLE=\"1\"></FIELD>"
        "\n<FIELD ID=\"2\" IS_PROXY=\"TRUE\" WIDTH=\"4\" BYTE_ORDER_LE=\"TRUE\" STR_FORMAT=\"%04d\" FIELD_D_TYPE=\"16\" VALUE_NUM_DEC=\"1\">"
        "\n<FIELD_PROXY>"
        "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"CH&quot;1\" VALUE_WIDTH=\"4\"></HARDCODE_PARAM_ID>"
        "\n</FIELD_PROXY>"
        "\n</FIELD>"
        "\n<FIELD ID=\"3\" IS_DEVICE_KEY=\"TRUE\" IS_VALUE=\"TRUE\" IS_DYNAMIC_UDP_PORT=\"TRUE\" IS_SEQUENCE_NUMBER=\"TRUE\""
        " PARAM_NUM=\"1\" WIDTH=\"1\" FIELD_D_TYPE=\"100\" CS_TYPE=\"1\"></FIELD>"
        "\n<PROCESS_PROXY ID=\"4\" KEY_FIELDS=\"1 -1\" VALUE_FIELD=\"2\" VALUE_BIT_MASK=\"0x0f\" VALUE_BIT_SHIFT=\"2\""
        " CREATE_PROXY_IF_NEEDED=\"TRUE\">"
        "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01 7f\" VALUE_WIDTH=\"2\"></HARDCODE_PARAM_ID>"
        "\n</PROCESS_PROXY>"
        "\n</MSG>";

    // The run member takes plain text and returns a RoundTrip, so the loop below never needs to
    // know the record class.
    struct Case { const char* name; juce::String xml; std::function<RoundTrip (const juce::String&)> run; };
    const Case cases[] = {
        { "message with every kind of field", message, [] (auto& xml) { return roundTrip<XGenericMessageDescription> (xml); } },
        { "out message", "\n<OUT_MESSAGE MESSAGE_ID=\"6\" PERIODIC_TIME=\"1000\" MSG_SEND_GAP=\"50\" MSG_START_OFFSET=\"20\"></OUT_MESSAGE>",
          [] (auto& xml) { return roundTrip<XGenericOutMessage> (xml); } },
        { "key parameter", "\n<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Command\" DEFAULT=\"&lt;GAIN&gt;\"></KEY_PARAM_ID>",
          [] (auto& xml) { return roundTrip<XGenericParameterKeyDefinition> (xml, [] (auto& r) {
              // This class writes itself under a name supplied by the caller, as it serves both
              // KEY_PARAM_ID and DEVICE_PARAM_ID elements; hence a lambda in place of writeRecord.
              juce::MemoryOutputStream stream;
              WrittenText w;
              w.ok = r.XwriteXML (stream, "KEY_PARAM_ID");
              w.text = stream.toString();
              return w; }); } },
        { "value table", "\n<VALUE_TABLE TABLE_ID=\"2\" NUM_DECIMAL=\"1\">"
                         "\n<ENTRY DSP=\"0\" UI=\"0\" DS=\"-10.5\"></ENTRY>"
                         "\n<ENTRY DSP=\"1\" UI=\"1\" DS=\"0.0\"></ENTRY>"
                         "\n</VALUE_TABLE>",
          [] (auto& xml) { return roundTrip<XGenericValueTable> (xml); } },
        { "string table", "\n<STRING_TO_INT_TABLE TABLE_ID=\"1\">"
                          "\n<ENTRY DSP_STR=\"OFF\" DSP_INT=\"0\"></ENTRY>"
                          "\n<ENTRY DSP_STR=\"ON\" DSP_INT=\"1\"></ENTRY>"
                          "\n</STRING_TO_INT_TABLE>",
          [] (auto& xml) { return roundTrip<XGenericStringToValueTable> (xml); } },
    };

    for (const auto& c : cases)
    {
        const auto result = c.run (c.xml);

        EXPECT_TRUE (result.written.ok) << c.name;
        EXPECT_EQ (result.written.text, c.xml) << c.name;
        EXPECT_TRUE (result.copied.ok) << c.name;
        // The copy is compared with the input as well, not just with the first output, so an
        // attribute lost by both would still show.
        EXPECT_EQ (result.copied.text, c.xml) << c.name;
    }
}

TEST (GenericProtocolRecords, RefusesToWriteAnyTextXmlCannotCarry)
{
    // The writes member loads a fresh record and returns the writer's success flag, which has to
    // be false.
    struct Case { const char* name; const char* xml; std::function<bool (const juce::XmlElement&)> writes; };
    const Case cases[] = {
        { "message name", "<MSG ID=\"1\" NAME=\"a&#2;\"/>", [] (auto& e) {
              // XML 1.0 bars control characters below 32 except tab, line feed and carriage
              // return. The fixtures bring them in as numeric references, so the refusal tested is
              // that of the write, not of the load.
              XGenericMessageDescription m; m.XloadXML (e); return writeRecord (m).ok; } },
        { "message description", "<MSG ID=\"1\" DESC=\"&#11;\"/>", [] (auto& e) {
              XGenericMessageDescription m; m.XloadXML (e); return writeRecord (m).ok; } },
        { "field inside a message", "<MSG ID=\"1\"><FIELD FIELD_D_TYPE=\"30\" DEFINED_V=\"&#12;\"/></MSG>", [] (auto& e) {
              // The bad character sits in a child field here, so the message has to pass on the
              // failure of a nested write.
              XGenericMessageDescription m; m.XloadXML (e); return writeRecord (m).ok; } },
        { "hard-coded text", "<PROCESS_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"&#31;\"/></PROCESS_PROXY>",
          [] (auto& e) { XGenericProcessProxy p; p.XloadXML (e); return writeRecord (p).ok; } },
        { "parameter default", "<KEY_PARAM_ID ID=\"1\" DEFAULT=\"&#8;\"/>", [] (auto& e) {
              XGenericParameterKeyDefinition d; d.XloadXML (e);
              juce::MemoryOutputStream stream; return d.XwriteXML (stream, "KEY_PARAM_ID"); } },
        { "parameter name", "<DEVICE_PARAM_ID ID=\"1\" NAME=\"&#127;&#3;\"/>", [] (auto& e) {
              // Character 127 is permitted by XML 1.0, but the 3 after it is not, so this name
              // contains both kinds.
              XGenericParameterKeyDefinition d; d.XloadXML (e);
              juce::MemoryOutputStream stream; return d.XwriteXML (stream, "DEVICE_PARAM_ID"); } },
    };

    for (const auto& c : cases)
        if (auto element = parseFixture (c.xml))
        {
            EXPECT_FALSE (c.writes (*element)) << c.name;
        }
}

//==============================================================================
TEST (GenericOutMessage, ReadsAbsentNumbersAsMinusOneAndWritesOnlyTheOthers)
{
    auto element = parseFixture ("<OUT_MESSAGE MESSAGE_ID=\"5\" MSG_SEND_GAP=\"50\"/>");

    XGenericOutMessage entry;
    EXPECT_TRUE (entry.XloadXML (*element));
    EXPECT_EQ (entry.getMessageId(), 5);
    EXPECT_EQ (entry.getPeriodicTime(), -1);
    EXPECT_EQ (entry.getStartOffset(), -1);
    EXPECT_EQ (entry.getSendGap(), 50);
    // The -1 values stand for absent attributes and are not written back, so loading and saving
    // adds nothing to the element.
    EXPECT_EQ (writeRecord (entry).text, "\n<OUT_MESSAGE MESSAGE_ID=\"5\" MSG_SEND_GAP=\"50\"></OUT_MESSAGE>");

    // A newly constructed entry writes no attributes either, not even a message id.
    EXPECT_EQ (writeRecord (XGenericOutMessage()).text, "\n<OUT_MESSAGE></OUT_MESSAGE>");
}

TEST (GenericOutMessage, CopiesTheNumbersButNotTheMessage)
{
    // The message is a local declared before the entries, so it outlives them, and an entry must
    // only point to it without deleting it.
    XGenericMessageDescription message;
    XGenericOutMessage source, target;
    source.setMessageId (3);
    source.setPeriodicTime (100);
    source.setMessage (&message);

    source.XcopyTo (&target);
    EXPECT_EQ (target.getMessageId(), 3);
    EXPECT_EQ (target.getPeriodicTime(), 100);
    // The copy has the id but no pointer, so it must be given its message separately before
    // getMessage is of use.
    EXPECT_EQ (target.getMessage(), nullptr);
}

//==============================================================================
TEST (GenericParameterKeyDefinition, ReadsItsIdAndDefaults)
{
    XGenericParameterKeyDefinition definition;
    auto element = parseFixture ("<DEVICE_PARAM_ID/>");
    // Loading returns the id itself, not a success flag, and -1 means that the ID attribute is
    // absent.
    EXPECT_EQ (definition.XloadXML (*element), -1);
    EXPECT_EQ (definition.getDataType(), 0);
    EXPECT_TRUE (definition.getName().isEmpty());
    EXPECT_TRUE (definition.getDefault().isEmpty());

    juce::MemoryOutputStream stream;
    EXPECT_TRUE (definition.XwriteXML (stream, "DEVICE_PARAM_ID"));
    // Unlike an out message, a definition writes all four attributes even when they hold defaults,
    // so an absent ID comes back as an explicit -1.
    EXPECT_EQ (stream.toString(), "\n<DEVICE_PARAM_ID ID=\"-1\" PARAM_ID_D_TYPE=\"0\" NAME=\"\" DEFAULT=\"\"></DEVICE_PARAM_ID>");

    auto given = parseFixture ("<KEY_PARAM_ID ID=\"4\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"3\"/>");
    // The same object is loaded a second time, and the new values must replace the defaults left
    // by the first load.
    EXPECT_EQ (definition.XloadXML (*given), 4);
    EXPECT_EQ (definition.getDefault(), "3");
}
