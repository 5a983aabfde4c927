/*
 * Checks the whole protocol description: loading a DEFINITION element, linking its records by id,
 * saving, copying, editing and filling the device parameter buffer. Loading reads the children
 * first and connects them afterwards, so fields reach string tables and out messages reach
 * messages whatever their order in the file. The description owns the records, and the links
 * between them are plain pointers that each copy, removal or change of id has to renew. Saving
 * starts inside the opening tag and stops before the closing one, so the caller writes the element
 * around it. Many tests compare the saved text byte for byte.
 */
#include "ProtocolTestHelpers.h"
#include "XRefusingOutputStream.h"
#include "XTemporaryFolder.h"

#include "foundation/XFileSaving.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "protocol/XGenericFieldBuffer.h"
#include "protocol/XGenericProtocolDescription.h"

#include <functional>
#include <limits>

namespace
{
    // The result stays false both when the text does not parse and when the description refuses
    // it. The description exists in either case, so callers can read it without a null check.
    struct Loaded
    {
        std::unique_ptr<XGenericProtocolDescription> description = std::make_unique<XGenericProtocolDescription>();
        bool ok = false;
    };

    // The argument has to contain the ">" that ends the opening tag, which is why an empty
    // definition is written as ">". The text made by XsaveXML has the same shape and can be passed
    // straight back in.
    Loaded loadDefinition (const juce::String& attributesAndChildren)
    {
        Loaded loaded;

        if (auto element = parseFixture ("<DEFINITION " + attributesAndChildren + "</DEFINITION>"))
            loaded.ok = loaded.description->XloadXML (*element);

        return loaded;
    }

    // Collects everything in memory and fails the calling test if a write is refused, yet still
    // returns the text written so far.
    juce::String savedText (const XGenericProtocolDescription& description)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (description.XsaveXML (stream));
        return stream.toString();
    }

    std::vector<int> messageIds (const juce::Array<XGenericMessageDescription*>& messages)
    {
        std::vector<int> ids;

        for (auto* message : messages)
            ids.push_back (message->getId());

        return ids;
    }

    // A description that holds one of every element, every cross reference used.
    const char* const everyElement =
        " REMOTE_PORT=\"4001\" TRANSPORT=\"1\" LOCAL_UDP_PORT=\"4002\" UDP_SERVER_PORT=\"4003\" NEED_UDP_SERVER=\"TRUE\""
        " FRAME_TYPE=\"1\" START_BYTES=\"02\" STOP_BYTES=\"0d 0a\" PROCESS_MESSAGE_ID_LIST=\"2\" QW_SPECIAL_HANDLE=\"TRUE\">"
        "\n<TCP_START_MESSAGE>"
        "\n<OUT_MESSAGE MESSAGE_ID=\"1\" MSG_SEND_GAP=\"50\"></OUT_MESSAGE>"
        "\n</TCP_START_MESSAGE>"
        "\n<TCP_PERIODIC_MESSAGE>"
        "\n<OUT_MESSAGE MESSAGE_ID=\"1\" PERIODIC_TIME=\"1000\" MSG_START_OFFSET=\"10\"></OUT_MESSAGE>"
        "\n</TCP_PERIODIC_MESSAGE>"
        "\n<UDP_PERIODIC_MESSAGE>"
        "\n<OUT_MESSAGE MESSAGE_ID=\"7\" PERIODIC_TIME=\"500\"></OUT_MESSAGE>"
        "\n</UDP_PERIODIC_MESSAGE>"
        "\n<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Command\" DEFAULT=\"GAIN\"></KEY_PARAM_ID>"
        "\n<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" NAME=\"Channel\" DEFAULT=\"1\"></KEY_PARAM_ID>"
        "\n<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" NAME=\"Unit &amp; zone\" DEFAULT=\"01\"></DEVICE_PARAM_ID>"
        "\n<VALUE_TABLE TABLE_ID=\"0\" NUM_DECIMAL=\"1\">"
        "\n<ENTRY DSP=\"0\" UI=\"0\" DS=\"-10.5\"></ENTRY>"
        "\n</VALUE_TABLE>"
        "\n<STRING_TO_INT_TABLE TABLE_ID=\"3\">"
        "\n<ENTRY DSP_STR=\"OFF\" DSP_INT=\"0\"></ENTRY>"
        "\n<ENTRY DSP_STR=\"ON\" DSP_INT=\"1\"></ENTRY>"
        "\n</STRING_TO_INT_TABLE>"
        "\n<MSG ID=\"1\" NAME=\"Set\" DESC=\"Set a value\" LOOKUP_TABLE=\"0\" IN_OUT=\"0\">"
        "\n<FIELD ID=\"0\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\" WRITE_TERM=\"TRUE\" TERM_BYTE=\"20\" FIELD_D_TYPE=\"30\"></FIELD>"
        "\n<FIELD ID=\"1\" IS_VALUE=\"TRUE\" TERM_BYTE=\"00\" FIELD_D_TYPE=\"30\" STRING_LOOKUP_TABLE=\"3\"></FIELD>"
        "\n<FIELD ID=\"2\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\">"
        "\n<FIELD_PROXY>"
        "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"10\" HARDCODED_VALUE=\"02\" VALUE_WIDTH=\"1\"></HARDCODE_PARAM_ID>"
        "\n</FIELD_PROXY>"
        "\n</FIELD>"
        "\n<FIELD ID=\"3\" WIDTH=\"1\" FIELD_D_TYPE=\"100\" CS_TYPE=\"3\"></FIELD>"
        "\n</MSG>"
        "\n<MSG ID=\"2\" NAME=\"Status\" DESC=\"Status &lt;reply&gt;\" IN_OUT=\"1\">"
        "\n<FIELD ID=\"0\" WIDTH=\"2\" FIELD_D_TYPE=\"0\" VALIDATE=\"TRUE\" DEFINED_V=\"aa 55\"></FIELD>"
        "\n<FIELD ID=\"1\" TERM_BYTE=\"0d\" FIELD_D_TYPE=\"30\" STRING_LOOKUP_TABLE=\"3\"></FIELD>"
        "\n<PROCESS_PROXY ID=\"2\" KEY_FIELDS=\"-1 1\" VALUE_FIELD=\"1\" CREATE_PROXY_IF_NEEDED=\"TRUE\">"
        "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"GAIN\" VALUE_WIDTH=\"4\"></HARDCODE_PARAM_ID>"
        "\n</PROCESS_PROXY>"
        "\n</MSG>";
}

//==============================================================================
TEST (GenericProtocolDescription, StartsAsANewTcpProtocolFramedByDatagrams)
{
    XGenericProtocolDescription description;

    EXPECT_EQ (description.getTransport(), X_TRANSPORT_TCP);
    EXPECT_TRUE (description.keepsTcpConnection());
    EXPECT_EQ (description.getFrameType(), X_USE_IP_FRAME);
    EXPECT_EQ (description.getLengthStart(), -1);
    EXPECT_TRUE (description.getStartBytes().isEmpty());
    // With the IP frame type no start, stop or length attribute is written, so the length start of
    // -1 does not appear in the text.
    EXPECT_EQ (savedText (description), " REMOTE_PORT=\"0\" TRANSPORT=\"0\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"4\">");
}

TEST (GenericProtocolDescription, ReadsAbsentAttributesAsZeroAndFalse)
{
    // Loading replaces the constructor's values even where an attribute is absent: the frame type
    // goes from 4 to 0, the length start from -1 to 0, and keeping the connection from true to
    // false.
    auto loaded = loadDefinition (">");
    ASSERT_TRUE (loaded.ok);

    const auto& d = *loaded.description;
    EXPECT_EQ (d.getFrameType(), 0);
    EXPECT_EQ (d.getLengthStart(), 0);
    EXPECT_FALSE (d.keepsTcpConnection());
    EXPECT_FALSE (d.needsUdpServer());
    EXPECT_FALSE (d.hasSpecialHandling());
}

TEST (GenericProtocolDescription, ReadsStartAndStopBytesOfAShortText)
{
    struct Case { const char* name; juce::String attributes; bool ok; std::vector<int> start; std::vector<int> stop; };
    // The limit counts characters, not bytes. Ten tokens of two digits and a blank make 30 and are
    // read; one more digit makes 31, and the attribute is skipped while the load still succeeds. A
    // token above ff fails the load. The last token is 2 to the power of 32, which must be refused
    // too and not wrap round to 0.
    const Case cases[] = {
        { "two bytes", "START_BYTES=\"0d 0a\" STOP_BYTES=\"0x03\"", true, { 0x0d, 0x0a }, { 0x03 } },
        { "30 characters", "START_BYTES=\"01 02 03 04 05 06 07 08 09 0a \"", true,
          { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, {} },
        { "31 characters are not read", "START_BYTES=\"01 02 03 04 05 06 07 08 09 0a 1\"", true, {}, {} },
        { "token above a byte", "START_BYTES=\"1ff\"", false, {}, {} },
        { "token beyond 32 bits", "STOP_BYTES=\"01 100000000\"", false, {}, {} },
    };

    for (const auto& c : cases)
    {
        auto loaded = loadDefinition ("FRAME_TYPE=\"1\" " + c.attributes + ">");
        EXPECT_EQ (loaded.ok, c.ok) << c.name;

        // The bytes are compared only after a successful load, as the test makes no promise about
        // them after a refused one.
        if (c.ok)
        {
            EXPECT_EQ (bytesOf (loaded.description->getStartBytes()), c.start) << c.name;
            EXPECT_EQ (bytesOf (loaded.description->getStopBytes()), c.stop) << c.name;
        }
    }

    auto loaded = loadDefinition ("FRAME_TYPE=\"1\" START_BYTES=\"0d 0a\" STOP_BYTES=\"03\">");
    EXPECT_TRUE (savedText (*loaded.description).contains (" FRAME_TYPE=\"1\" START_BYTES=\"0d 0a\" STOP_BYTES=\"03\">"));
}

TEST (GenericProtocolDescription, DropsRepeatedAndInvalidIdsWithALogLine)
{
    // The capture is created before the load and set to error lines, so the count at the end
    // covers what this load reports.
    XLogCapture log (XUtility::XlogError);
    auto loaded = loadDefinition (">"
        "<MSG ID=\"3\" NAME=\"first\"/><MSG ID=\"3\" NAME=\"second\"/><MSG ID=\"0\"/><MSG ID=\"-2\"/><MSG/>"
        "<VALUE_TABLE TABLE_ID=\"1\"/><VALUE_TABLE TABLE_ID=\"1\"/><VALUE_TABLE/>"
        "<STRING_TO_INT_TABLE TABLE_ID=\"4\"/><STRING_TO_INT_TABLE TABLE_ID=\"4\"/>"
        "<KEY_PARAM_ID ID=\"-1\"/><KEY_PARAM_ID/><KEY_PARAM_ID ID=\"0\"/><DEVICE_PARAM_ID/>");
    ASSERT_TRUE (loaded.ok);

    const auto& d = *loaded.description;
    // Ids 0 and -2 are not allowed for a message, and a missing ID reads as 0, so only the first
    // message with id 3 remains.
    ASSERT_EQ (d.getMessages().size(), 1u);
    EXPECT_EQ (d.XfindMessage (3)->getName(), "first");
    EXPECT_EQ (d.getValueTables().size(), 1u);
    EXPECT_EQ (d.getStringTables().size(), 1u);
    EXPECT_EQ (d.getKeyParameters().size(), 1) << "parameters without an ID are dropped silently";
    EXPECT_EQ (d.getDeviceParameters().size(), 0);

    // The refused ids are reported with the same wording as repeated ones, which is why 0, -2 and
    // -1 appear here as duplicates.
    for (const char* line : { "XGenericProtocolDescription->XloadXML: Duplicate message ID :3",
                              "XGenericProtocolDescription->XloadXML: Duplicate message ID :0",
                              "XGenericProtocolDescription->XloadXML: Duplicate message ID :-2",
                              "XGenericProtocolDescription->XloadXML: Duplicate value lookup table ID :1",
                              "XGenericProtocolDescription->XloadXML: Duplicate value lookup table ID :-1",
                              "XGenericProtocolDescription->XloadXML: Duplicate string lookup table ID :4" })
    {
        EXPECT_TRUE (hasErrorLine (log, line)) << line;
    }

    // The six lines above give seven messages because the one for id 0 is logged twice: once for
    // ID 0 and once for the element without an ID.
    EXPECT_EQ (log.getMessages().size(), 7) << log.getMessages().joinIntoString ("\n");
}

TEST (GenericProtocolDescription, ProcessesOnlyListedMessagesThatExist)
{
    // The list is split at blanks and tabs. Id 99 has no message and is left out, and message 14
    // exists but is not listed.
    auto loaded = loadDefinition ("PROCESS_MESSAGE_ID_LIST=\"12 13\t99\">"
                                  "<MSG ID=\"12\" IN_OUT=\"1\"/><MSG ID=\"13\" IN_OUT=\"1\"/><MSG ID=\"14\" IN_OUT=\"1\"/>");

    EXPECT_EQ (messageIds (loaded.description->getProcessList()), std::vector<int> ({ 12, 13 }));
    // The saved list is built from the direction of the messages and not from the loaded list, so
    // a load followed by a save adds 14.
    EXPECT_TRUE (savedText (*loaded.description).contains (" PROCESS_MESSAGE_ID_LIST=\"12 13 14\""))
        << "every incoming message is written as processed";
}

TEST (GenericProtocolDescription, LinksFieldsToStringTablesWhateverTheirOrder)
{
    // The message stands before the table it names, so a link made while the message is being read
    // would find nothing. Table 6 does not exist, and its field stays unlinked.
    auto loaded = loadDefinition (">"
        "<MSG ID=\"1\"><FIELD STRING_LOOKUP_TABLE=\"5\"/><FIELD STRING_LOOKUP_TABLE=\"6\"/></MSG>"
        "<STRING_TO_INT_TABLE TABLE_ID=\"5\"><ENTRY DSP_STR=\"ON\" DSP_INT=\"1\"/></STRING_TO_INT_TABLE>");

    const auto& fields = loaded.description->XfindMessage (1)->getFields();
    EXPECT_EQ (fields[0]->getStringTable(), loaded.description->getStringTables().at (5).get());
    EXPECT_EQ (fields[1]->getStringTable(), nullptr);
}

TEST (GenericProtocolDescription, LinksOutMessagesThatNameALoadedMessage)
{
    // The second group has a lower-case tag and is still read. Its entry joins the same list,
    // behind the two of the first group.
    auto loaded = loadDefinition (">"
        "<TCP_START_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"1\"/><OUT_MESSAGE MESSAGE_ID=\"9\"/></TCP_START_MESSAGE>"
        "<tcp_start_message><OUT_MESSAGE MESSAGE_ID=\"1\" MSG_SEND_GAP=\"5\"/></tcp_start_message>"
        "<MSG ID=\"1\"/>");

    const auto& entries = loaded.description->getTcpStartMessages();
    ASSERT_EQ (entries.size(), 3);
    EXPECT_EQ (entries[0]->getMessage(), loaded.description->XfindMessage (1));
    EXPECT_EQ (entries[1]->getMessage(), nullptr) << "kept without a message";
    EXPECT_EQ (entries[2]->getSendGap(), 5);
}

TEST (GenericProtocolDescription, WritesTheSystemExampleByteForByte)
{
    // The out messages name ids 5 and 6, but no MSG is present. They must be written all the same,
    // from the id they keep and not from a linked message.
    const juce::String example =
        " REMOTE_PORT=\"10001\" TRANSPORT=\"0\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"1\" START_BYTES=\"01\" STOP_BYTES=\"02\">"
        "\n<TCP_START_MESSAGE>"
        "\n<OUT_MESSAGE MESSAGE_ID=\"5\" MSG_SEND_GAP=\"50\"></OUT_MESSAGE>"
        "\n</TCP_START_MESSAGE>"
        "\n<TCP_PERIODIC_MESSAGE>"
        "\n<OUT_MESSAGE MESSAGE_ID=\"6\" PERIODIC_TIME=\"1000\"></OUT_MESSAGE>"
        "\n</TCP_PERIODIC_MESSAGE>";

    auto loaded = loadDefinition (example);
    ASSERT_TRUE (loaded.ok);
    EXPECT_EQ (savedText (*loaded.description), example);
}

TEST (GenericProtocolDescription, WritesTheAttributesOfItsTransportAndFrameType)
{
    struct Case { const char* name; juce::String attributes; juce::String written; };
    // Most inputs carry attributes that do not belong to their transport or frame type, and these
    // must vanish on saving. UDP drops TCP_KEEP, TCP drops the UDP ports, stop-only framing drops
    // the start bytes, and type 5 drops the fixed length. REMOTE_PORT is written even when it is
    // absent from the input.
    const Case cases[] = {
        { "UDP", "REMOTE_PORT=\"1\" TRANSPORT=\"1\" LOCAL_UDP_PORT=\"2\" UDP_SERVER_PORT=\"3\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"4\"",
          " REMOTE_PORT=\"1\" TRANSPORT=\"1\" LOCAL_UDP_PORT=\"2\" UDP_SERVER_PORT=\"3\" FRAME_TYPE=\"4\">" },
        { "UDP with a server", "TRANSPORT=\"1\" NEED_UDP_SERVER=\"TRUE\" FRAME_TYPE=\"0\"",
          " REMOTE_PORT=\"0\" TRANSPORT=\"1\" LOCAL_UDP_PORT=\"0\" UDP_SERVER_PORT=\"0\" NEED_UDP_SERVER=\"TRUE\" FRAME_TYPE=\"0\">" },
        { "TCP without keeping", "TRANSPORT=\"0\" LOCAL_UDP_PORT=\"2\" FRAME_TYPE=\"4\"",
          " REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"4\">" },
        { "stop bytes only", "FRAME_TYPE=\"2\" START_BYTES=\"01\" STOP_BYTES=\"0a\"",
          " REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"0a\">" },
        { "fixed length", "FRAME_TYPE=\"3\" FIXED_LENGTH=\"12\" LENGTH_SIZE=\"2\"",
          " REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"3\" FIXED_LENGTH=\"12\">" },
        { "length in message", "FRAME_TYPE=\"5\" FIXED_LENGTH=\"12\" LENGTH_SIZE=\"2\" LENGTH_START=\"3\"",
          " REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"5\" LENGTH_SIZE=\"2\" LENGTH_START=\"3\">" },
        { "length with start and stop", "FRAME_TYPE=\"6\" LENGTH_SIZE=\"1\" LENGTH_START=\"0\"",
          " REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"6\" LENGTH_SIZE=\"1\" LENGTH_START=\"0\">" },
        { "special handling", "FRAME_TYPE=\"4\" QW_SPECIAL_HANDLE=\"TRUE\"",
          " REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"4\" QW_SPECIAL_HANDLE=\"TRUE\">" },
    };

    for (const auto& c : cases)
    {
        auto loaded = loadDefinition (c.attributes + ">");
        const auto written = savedText (*loaded.description);
        EXPECT_EQ (written, c.written) << c.name;

        auto reread = loadDefinition (written);
        // A dropped attribute reads back as 0. Only the fixed length case still writes 12; the
        // type 5 case also loads 12 but does not save it.
        EXPECT_EQ (reread.description->getFixedLength(), c.written.contains ("FIXED_LENGTH") ? 12 : 0) << c.name;
        // A second round must change nothing, so the saved form is stable after the first save.
        EXPECT_EQ (savedText (*reread.description), c.written) << c.name;
    }
}

TEST (GenericProtocolDescription, SavesALibraryFileThatReadsBackToTheSameText)
{
    auto loaded = loadDefinition (everyElement);
    ASSERT_TRUE (loaded.ok);
    const auto written = savedText (*loaded.description);
    // The constant is already laid out as the writer does it, with the same attribute order and
    // line breaks. A change to the written format therefore has to be made in both places.
    EXPECT_EQ (written, everyElement);

    // The folder object is declared before the file is used and stays alive to the end of the
    // test, so the file is still there when it is read back.
    XTemporaryFolder folder;
    const auto file = folder.getFolder().getChildFile ("CustomGenericProtocolConf.xml");

    const bool saved = XUtility::XsaveFileAtomically (file, [&] (juce::OutputStream& stream)
    {
        // The chain stops at the first write that fails and hands that failure to
        // XsaveFileAtomically as the result. The opening DEFINITION tag is left without its ">",
        // because XsaveXML goes on with more attributes and closes the tag itself.
        return XUtility::XwriteXMLFileHeader (stream, XUtility::XXmlType::general)
            && XUtility::XwriteStringToStream ("\n<LIBRARY>\n<DEFINITION ID=\"1001\" NAME=\"Amp\" DESC=\"Amp\" CUSTOM=\"TRUE\"", stream)
            && loaded.description->XsaveXML (stream)
            && XUtility::XwriteStringToStream ("\n</DEFINITION>\n</LIBRARY>\n", stream)
            && XUtility::XwriteXMLFileFooter (stream);
    });
    ASSERT_TRUE (saved);

    juce::String error;
    const auto root = XUtility::XparseXMLFile (file, &error);
    ASSERT_NE (root, nullptr) << error;

    // LIBRARY is looked up as a child of the root, since the file header opens an element around
    // it and the footer closes that element.
    const auto* library = root->getChildByName ("LIBRARY");
    ASSERT_NE (library, nullptr);
    const auto* definition = library->getChildByName ("DEFINITION");
    ASSERT_NE (definition, nullptr);
    EXPECT_EQ (definition->getStringAttribute ("CUSTOM"), "TRUE");

    XGenericProtocolDescription reread;
    // The element now also carries ID, NAME, DESC and CUSTOM from the lambda. The description
    // neither fails on them nor writes them back.
    ASSERT_TRUE (reread.XloadXML (*definition));
    EXPECT_EQ (savedText (reread), written);
}

TEST (GenericProtocolDescription, CopiesReachOnlyTheirOwnRecords)
{
    auto loaded = loadDefinition (everyElement);
    // Takes the description out of the Loaded struct so that the test can destroy it before the
    // copy is used.
    auto source = std::move (loaded.description);
    const auto written = savedText (*source);

    XGenericProtocolDescription copy;
    auto stale = loadDefinition (">"
        "<MSG ID=\"40\"/><KEY_PARAM_ID ID=\"0\"/><UDP_PERIODIC_MESSAGE><OUT_MESSAGE/></UDP_PERIODIC_MESSAGE>");
    // The first copy fills the target with other records, so the second one has to replace them.
    // Message 40 or the second UDP entry would otherwise appear in the saved text.
    stale.description->XcopyTo (copy);
    source->XcopyTo (copy);

    // Every reference of the copy leads into the copy.
    auto* copiedStatus = copy.XfindMessage (2);
    ASSERT_NE (copiedStatus, nullptr);
    // The pointers are compared while the source still exists; after the reset a pointer into it
    // could not be checked this way.
    EXPECT_NE (copiedStatus, source->XfindMessage (2));
    EXPECT_EQ (messageIds (copy.getProcessList()), std::vector<int> ({ 2 }));
    EXPECT_EQ (copy.getProcessList()[0], copiedStatus);
    EXPECT_EQ (copiedStatus->getFields()[1]->getStringTable(), copy.getStringTables().at (3).get());
    EXPECT_EQ (copy.getTcpStartMessages()[0]->getMessage(), copy.XfindMessage (1));
    // This entry names message 7, which the definition does not contain, so the link is null in
    // the copy as well.
    EXPECT_EQ (copy.getUdpPeriodicMessages()[0]->getMessage(), nullptr);

    // With both sources gone, a link that still led into one of them would be read after its
    // deletion while the copy is saved.
    source.reset();
    stale.description.reset();
    EXPECT_EQ (savedText (copy), written);

    // A copy onto itself must keep its records; clearing the target first would lose them, as the
    // source is the same object.
    copy.XcopyTo (copy);
    EXPECT_EQ (savedText (copy), written);
}

TEST (GenericProtocolDescription, ListsAndFindsMessagesById)
{
    // The messages are given in the order 20, 3, so the sorted result cannot come from the order
    // in the file.
    auto loaded = loadDefinition (">"
        "<MSG ID=\"20\" NAME=\"n20\" DESC=\"twenty\"/><MSG ID=\"3\" NAME=\"n3\" DESC=\"three\"/>");

    // Both arrays start with an entry that must be gone afterwards. They are filled side by side,
    // so the description of ids[i] is descriptions[i].
    juce::Array<int> ids { 99 };
    juce::StringArray descriptions { "stale" };
    loaded.description->XgetMessageList (ids, descriptions);

    EXPECT_EQ (ids, juce::Array<int> ({ 3, 20 }));
    EXPECT_EQ (descriptions, juce::StringArray ({ "three", "twenty" }));
    EXPECT_EQ (loaded.description->XfindMessage (20)->getName(), "n20");
    EXPECT_EQ (loaded.description->XfindMessage (4), nullptr);
}

TEST (GenericProtocolDescription, InitialisesDeviceParametersFromTheirDefaults)
{
    // There are 13 parameters, and ids 4 and 11 have types that add no field, which leaves 11.
    // From there on the field index falls behind the id: id 5 is at index 4, and id 12 is at index
    // 10.
    auto loaded = loadDefinition (">"
        "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" DEFAULT=\"\"/>"
        "<DEVICE_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"1\" DEFAULT=\"20 20 20 20\"/>"
        "<DEVICE_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"1\" DEFAULT=\"  \"/>"
        "<DEVICE_PARAM_ID ID=\"3\" PARAM_ID_D_TYPE=\"4\" DEFAULT=\"4294967295\"/>"
        "<DEVICE_PARAM_ID ID=\"4\" PARAM_ID_D_TYPE=\"0\" DEFAULT=\"5\"/>"
        "<DEVICE_PARAM_ID ID=\"5\" PARAM_ID_D_TYPE=\"8\" DEFAULT=\"-3000000000\"/>"
        "<DEVICE_PARAM_ID ID=\"6\" PARAM_ID_D_TYPE=\"11\" DEFAULT=\"1\"/>"
        "<DEVICE_PARAM_ID ID=\"7\" PARAM_ID_D_TYPE=\"11\" DEFAULT=\"true\"/>"
        "<DEVICE_PARAM_ID ID=\"8\" PARAM_ID_D_TYPE=\"12\" DEFAULT=\"dev\"/>"
        "<DEVICE_PARAM_ID ID=\"9\" PARAM_ID_D_TYPE=\"13\" DEFAULT=\"0.25\"/>"
        "<DEVICE_PARAM_ID ID=\"10\" PARAM_ID_D_TYPE=\"5\" DEFAULT=\"18446744073709551615\"/>"
        "<DEVICE_PARAM_ID ID=\"11\" PARAM_ID_D_TYPE=\"14\" DEFAULT=\"5\"/>"
        "<DEVICE_PARAM_ID ID=\"12\" PARAM_ID_D_TYPE=\"3\" DEFAULT=\"80\"/>");

    XGenericFieldBuffer buffer;
    // The buffer must be emptied first, or this string would take index 0 and shift each parameter
    // by one.
    buffer.XappendStringField ("left over");
    loaded.description->XinitializeDeviceParamBuffer (buffer);

    ASSERT_EQ (buffer.getNumFields(), 11) << "types 0 and 14 add nothing";

    // Uses EXPECT rather than ASSERT because a fatal assertion returns without a value, which a
    // lambda with a result cannot do. On failure it gives an empty vector, and the comparison then
    // fails as well.
    const auto binary = [&buffer] (int index)
    {
        const juce::uint8* position = nullptr;
        int size = 0;
        EXPECT_TRUE (buffer.XgetBinaryField (index, position, size)) << index;
        return position != nullptr ? std::vector<int> (position, position + size) : std::vector<int>();
    };

    // An empty binary default still stores one zero byte. Skipping the field would move the
    // parameters after it to wrong indexes.
    EXPECT_EQ (binary (0), std::vector<int> ({ 0x00 }));
    EXPECT_EQ (binary (1), std::vector<int> ({ 0x20, 0x20, 0x20, 0x20 }));
    EXPECT_EQ (binary (2), std::vector<int> ({ 0x00 })) << "blanks still take the field's place";

    juce::uint32 u32 = 0;
    juce::int32 i32 = 0;
    juce::uint64 u64 = 0;
    juce::uint16 u16 = 0;
    bool flag = false;
    juce::String text;
    float number = 0;

    ASSERT_TRUE (buffer.XgetUInt32Field (3, u32));
    EXPECT_EQ (u32, 4294967295u);
    ASSERT_TRUE (buffer.XgetInt32Field (4, i32));
    // The default -3000000000 lies below the range of 32 bits, so the result stops at the lowest
    // value and does not wrap.
    EXPECT_EQ (i32, std::numeric_limits<juce::int32>::min());
    ASSERT_TRUE (buffer.XgetBooleanField (5, flag));
    EXPECT_TRUE (flag);
    ASSERT_TRUE (buffer.XgetBooleanField (6, flag));
    EXPECT_FALSE (flag) << "true only when the text reads as 1";
    ASSERT_TRUE (buffer.XgetStringField (7, text));
    EXPECT_EQ (text, "dev");
    ASSERT_TRUE (buffer.XgetFloatField (8, number));
    // An exact comparison works because 0.25 has an exact binary form; a default such as 0.1 would
    // depend on how it is rounded.
    EXPECT_EQ (number, 0.25f);
    ASSERT_TRUE (buffer.XgetUInt64Field (9, u64));
    EXPECT_EQ (u64, std::numeric_limits<juce::uint64>::max());
    ASSERT_TRUE (buffer.XgetUInt16Field (10, u16));
    EXPECT_EQ (u16, 80);
}

TEST (GenericProtocolDescription, ChecksHexByteTexts)
{
    // Compared letter for letter, so this text must change together with the one in
    // XcheckHexByteText.
    const juce::String refusal ("Value contains non hex data. Proper format shoudl be space separated Hex value \"FF FF FF\"");

    struct Case { const char* text; bool ok; };
    // The prefix is accepted as 0x but not as 0X, while hex digits may have either case. Empty
    // text and commas are refused, as blanks are expected between the bytes.
    for (const auto& c : { Case { "0x01 0x02", true }, Case { "ff 0A", true }, Case { "GG", false },
                           Case { "", false }, Case { "01,02", false }, Case { "0X01", false } })
    {
        // A fresh string in each round keeps the refusal of one case from passing as the result of
        // the next.
        juce::String message;
        EXPECT_EQ (XGenericProtocolDescription::XcheckHexByteText (c.text, message), c.ok) << c.text;
        EXPECT_EQ (message, c.ok ? juce::String() : refusal) << c.text;
    }
}

TEST (GenericProtocolDescription, SetsStartAndStopBytesOfAtMostTenBytes)
{
    XGenericProtocolDescription description;
    juce::String message;

    ASSERT_TRUE (description.XsetStartBytes ("0x01 0x02", message));
    EXPECT_EQ (bytesOf (description.getStartBytes()), std::vector<int> ({ 0x01, 0x02 }));

    // A prefix without digits counts as a token with the value 0 and gives one byte.
    ASSERT_TRUE (description.XsetStopBytes ("0x", message));
    EXPECT_EQ (bytesOf (description.getStopBytes()), std::vector<int> ({ 0x00 })) << "taken as typed";

    // The setter keeps the low byte of 1ff, whereas loading the same token from XML fails. The
    // line break gives no extra zero byte here, unlike in GenericFieldEntry.
    ASSERT_TRUE (description.XsetStopBytes ("1ff\r\n0a", message));
    EXPECT_EQ (bytesOf (description.getStopBytes()), std::vector<int> ({ 0xff, 0x0a })) << "lowest byte kept";

    // Eleven tokens are one too many. The refusal must come before anything is stored, so the two
    // bytes set earlier are still there.
    EXPECT_FALSE (description.XsetStartBytes ("1 2 3 4 5 6 7 8 9 a b", message));
    EXPECT_EQ (message, "Value cannot hold more than 10 bytes.");
    EXPECT_EQ (bytesOf (description.getStartBytes()), std::vector<int> ({ 0x01, 0x02 }));

    ASSERT_TRUE (description.XsetStartBytes ("1 2 3 4 5 6 7 8 9 a", message));
    // A new description uses the IP frame type, which writes no start bytes. Without this call the
    // saved text would not contain the ten bytes that are read back below.
    description.XsetFrameTypeStartStop();

    auto reread = loadDefinition (savedText (description));
    ASSERT_TRUE (reread.ok);
    // Ten bytes are written as 20 digits and 9 blanks. These 29 characters fit within the 30 that
    // loading accepts.
    EXPECT_EQ (reread.description->getStartBytes().getSize(), 10u) << "ten bytes are read back";

    // Empty text is a valid way to clear the bytes, although XcheckHexByteText refuses it.
    ASSERT_TRUE (description.XsetStartBytes ("", message));
    EXPECT_TRUE (description.getStartBytes().isEmpty());
}

TEST (GenericProtocolDescription, FrameTypeChoicesKeepOnlyWhatTheyUse)
{
    XGenericProtocolDescription description;
    juce::String message;

    // Runs before each choice because a choice clears the values it does not use; without a
    // refill, later cases would find nothing left to keep.
    const auto fill = [&]
    {
        description.XsetStartBytes ("01", message);
        description.XsetStopBytes ("02", message);
        description.setFixedLength (9);
    };

    struct Case
    {
        const char* name;
        // The lambdas hold a reference to the one description declared above, so the cases share
        // it and must not outlive it.
        std::function<void()> choose;
        int frameType;
        bool keepsStart, keepsStop;
        int fixedLength;
    };

    // Each row names what survives the choice. The fixed length of 9 remains for type 3 alone, and
    // the others reset it to 0.
    const Case cases[] = {
        { "none", [&] { description.XsetFrameTypeNone(); }, 0, false, false, 0 },
        { "start and stop", [&] { description.XsetFrameTypeStartStop(); }, 1, true, true, 0 },
        { "stop only", [&] { description.XsetFrameTypeStopOnly(); }, 2, false, true, 0 },
        { "fixed length", [&] { description.XsetFrameTypeFixedLength(); }, 3, false, false, 9 },
        { "IP frame", [&] { description.XsetFrameTypeIPFrame(); }, 4, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        fill();
        c.choose();

        EXPECT_EQ (description.getFrameType(), c.frameType) << c.name;
        EXPECT_EQ (! description.getStartBytes().isEmpty(), c.keepsStart) << c.name;
        EXPECT_EQ (! description.getStopBytes().isEmpty(), c.keepsStop) << c.name;
        EXPECT_EQ (description.getFixedLength(), c.fixedLength) << c.name;
        // The length settings return to size 0 and start -1 for each choice listed, the same start
        // value a new description has.
        EXPECT_EQ (description.getLengthSize(), 0) << c.name;
        EXPECT_EQ (description.getLengthStart(), -1) << c.name;
    }
}

TEST (GenericProtocolDescription, StopsSavingAtTheFirstRefusedWrite)
{
    auto loaded = loadDefinition (everyElement);

    // The stream takes this many writes and then refuses. The limits hit the very first write, the
    // second one and a later one.
    for (int accepted : { 0, 1, 5 })
    {
        XRefusingOutputStream stream (accepted);
        EXPECT_FALSE (loaded.description->XsaveXML (stream)) << accepted;
        // One attempt beyond the accepted ones means that the refused write was the last. Code
        // that ignored the failure and went on would raise the count.
        EXPECT_EQ (stream.getAttempts(), accepted + 1) << accepted;
    }
}

//==============================================================================
TEST (GenericProtocolDescriptionEditing, RemovingAMessageLeavesNoLinkToIt)
{
    auto loaded = loadDefinition (everyElement);
    ASSERT_TRUE (loaded.ok);
    auto& d = *loaded.description;
    ASSERT_EQ (d.getProcessList().size(), 1);

    // Message 2 is the one entry of the process list, so the list must be empty once the message
    // is deleted.
    d.removeMessage (2);
    EXPECT_TRUE (d.getProcessList().isEmpty());

    // Removal clears the pointer but keeps the id, so that the entry can still be shown, saved or
    // linked again.
    d.removeMessage (1);
    EXPECT_EQ (d.getTcpStartMessages()[0]->getMessage(), nullptr);
    EXPECT_EQ (d.getTcpStartMessages()[0]->getMessageId(), 1) << "the entry still names it";

    // Clears entries by their missing link, whatever the cause: both TCP entries lost message 1
    // just now, while the UDP entry names message 7, which was not there from the start.
    d.removeOutMessagesWithoutMessage();
    EXPECT_TRUE (d.getTcpStartMessages().isEmpty());
    EXPECT_TRUE (d.getTcpPeriodicMessages().isEmpty());
    EXPECT_TRUE (d.getUdpPeriodicMessages().isEmpty());
}

TEST (GenericProtocolDescriptionEditing, RemovingAStringTableUnlinksItsFields)
{
    auto loaded = loadDefinition (everyElement);
    ASSERT_TRUE (loaded.ok);
    auto& d = *loaded.description;
    // The field belongs to message 1, so this pointer stays valid while tables are removed and
    // added.
    const auto* field = d.XfindMessage (1)->getFields()[1];
    ASSERT_NE (field->getStringTable(), nullptr);

    EXPECT_EQ (d.addStringTable (3), nullptr) << "id taken";
    EXPECT_EQ (d.addStringTable (-1), nullptr);

    // The table is deleted, so fields that pointed at it must be unlinked. They keep the id 3 and
    // thus still say which table they want.
    d.removeStringTable (3);
    EXPECT_EQ (field->getStringTable(), nullptr);
    EXPECT_EQ (field->getStringLookupTable(), 3);

    // The id is free again after the removal, and the new table carries it at once.
    auto* table = d.addStringTable (3);
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->getTableId(), 3);
}

TEST (GenericProtocolDescriptionEditing, RelinksByTheIdsRecordsTookSinceTheyWereAdded)
{
    auto loaded = loadDefinition (everyElement);
    ASSERT_TRUE (loaded.ok);
    auto& d = *loaded.description;

    auto added = std::make_unique<XGenericMessageDescription>();
    // The id is set before the message is handed over, since addMessage checks it against the ids
    // already in use.
    added->setId (9);
    auto* message = d.addMessage (std::move (added));
    ASSERT_NE (message, nullptr);

    auto clash = std::make_unique<XGenericMessageDescription>();
    clash->setId (9);
    // A repeated id returns null, and ownership was moved into the call, so the refused message
    // cannot be used afterwards.
    EXPECT_EQ (d.addMessage (std::move (clash)), nullptr);

    auto* entry = d.addOutMessage (XGenericProtocolDescription::OutList::udpPeriodic);
    // The entry names id 3 before any message has it; the link appears only with the relink below.
    entry->setMessageId (3);
    message->setId (3);
    // The table is still found under its old key here, because changing the id of a record does
    // not move it in the map.
    d.getStringTables().at (3)->setTableId (5);
    // Only this field follows the table to id 5. The field of message 2 goes on naming 3 and must
    // lose its link.
    d.XfindMessage (1)->getFields()[1]->setStringLookupTable (5);

    // Sorts the records under the ids they have now and then links them anew. Until this call,
    // lookups by the new ids 3 and 5 cannot be relied on.
    d.relinkByCurrentIds();
    EXPECT_EQ (d.XfindMessage (3), message);
    // The old key must be gone, or the same message would be found under two ids.
    EXPECT_EQ (d.XfindMessage (9), nullptr);
    EXPECT_EQ (entry->getMessage(), message);
    EXPECT_EQ (d.XfindMessage (1)->getFields()[1]->getStringTable(), d.getStringTables().at (5).get());
    EXPECT_EQ (d.XfindMessage (2)->getFields()[1]->getStringTable(), nullptr) << "it still names table 3";

    // The list held the loaded entry for message 7 and the added one, so one is left.
    d.removeOutMessage (XGenericProtocolDescription::OutList::udpPeriodic, entry);
    EXPECT_EQ (d.getUdpPeriodicMessages().size(), 1);

    auto* key = d.addKeyParameter();
    // The definition brings two key parameters, and the added one makes three. Removing it by its
    // pointer restores two, and removing the single device parameter empties that list.
    EXPECT_EQ (d.getKeyParameters().size(), 3);
    d.removeKeyParameter (key);
    d.removeDeviceParameter (d.getDeviceParameters()[0]);
    EXPECT_EQ (d.getKeyParameters().size(), 2);
    EXPECT_TRUE (d.getDeviceParameters().isEmpty());
}
