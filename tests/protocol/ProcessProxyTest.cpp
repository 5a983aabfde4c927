/*
 * Checks the records that carry key values for proxies: process proxies, field proxies and the
 * hardcoded values both can hold. The tests build XML, load it, and compare the parsed bytes or
 * the exact text written back. A hardcoded value is text for some field types and hex for others,
 * and its width follows from the parsed bytes rather than from the attribute. Values without a
 * usable key number or without bytes are dropped during loading, and the load still succeeds.
 */
#include "ProtocolTestHelpers.h"

#include "protocol/XGenericFieldProxy.h"
#include "protocol/XGenericProcessProxy.h"

namespace
{
    // Expects the load to succeed, so tests that drop bad children also prove that those do not
    // fail the whole proxy. If the text does not parse, the caller gets a proxy in its constructed
    // state.
    std::unique_ptr<XGenericProcessProxy> loadProxy (const juce::String& xml)
    {
        auto proxy = std::make_unique<XGenericProcessProxy>();

        if (auto element = parseFixture (xml))
        {
            EXPECT_TRUE (proxy->XloadXML (*element));
        }

        return proxy;
    }

    // Goes through XmlElement so that values such as a<b are escaped. The single line without an
    // XML header can be placed inside a parent element.
    juce::String hardcodedElement (int keyNumber, int fieldType, const juce::String& value, int width)
    {
        juce::XmlElement element ("HARDCODE_PARAM_ID");
        element.setAttribute ("PARAM_KEY_NUM", keyNumber);
        element.setAttribute ("FIELD_D_TYPE", fieldType);
        element.setAttribute ("HARDCODED_VALUE", value);
        element.setAttribute ("VALUE_WIDTH", width);
        return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
}

//==============================================================================
TEST (GenericProcessProxy, ReadsAbsentAttributesWithTheirDefaults)
{
    auto proxy = loadProxy ("<PROCESS_PROXY/>");

    // The id is 255 when a proxy is loaded on its own; loaded as part of a message it takes its
    // position among the children.
    EXPECT_EQ (proxy->getId(), 255);
    EXPECT_TRUE (proxy->getKeyFields().isEmpty());
    EXPECT_EQ (proxy->getValueField(), -1);
    EXPECT_FALSE (proxy->createsProxyIfNeeded());
    EXPECT_EQ (proxy->getValueBitMask(), 0);
    EXPECT_EQ (proxy->getValueBitShift(), 0);

    // A zero mask, a zero shift and a false create flag are left out, while an empty key list and
    // the value field -1 are written.
    EXPECT_EQ (writeRecord (*proxy).text,
               "\n<PROCESS_PROXY ID=\"255\" KEY_FIELDS=\"\" VALUE_FIELD=\"-1\"></PROCESS_PROXY>");
}

TEST (GenericProcessProxy, KeepsKeyFieldsMaskShiftAndTheCreateFlag)
{
    // Blank, tab and line break all separate key fields, and the carriage return with its line
    // feed adds no extra entry. The mask is read as hex: 0x0F gives 15 and is written back in
    // lower case.
    auto proxy = loadProxy ("<PROCESS_PROXY ID=\"3\" KEY_FIELDS=\"0 -1\t3\r\n4\" VALUE_FIELD=\"2\""
                            " VALUE_BIT_MASK=\"0x0F\" VALUE_BIT_SHIFT=\"4\" CREATE_PROXY_IF_NEEDED=\"TRUE\"/>");

    EXPECT_EQ (proxy->getKeyFields(), juce::Array<int> ({ 0, -1, 3, 4 }));
    EXPECT_EQ (proxy->getValueBitMask(), 15);
    EXPECT_EQ (proxy->getValueBitShift(), 4);
    EXPECT_TRUE (proxy->createsProxyIfNeeded());

    const auto written = writeRecord (*proxy);
    ASSERT_TRUE (written.ok);
    EXPECT_EQ (written.text, "\n<PROCESS_PROXY ID=\"3\" KEY_FIELDS=\"0 -1 3 4\" VALUE_FIELD=\"2\" VALUE_BIT_MASK=\"0x0f\""
                             " VALUE_BIT_SHIFT=\"4\" CREATE_PROXY_IF_NEEDED=\"TRUE\"></PROCESS_PROXY>");

    auto reread = loadProxy (written.text);
    EXPECT_EQ (reread->getValueBitMask(), 15);
    EXPECT_TRUE (reread->createsProxyIfNeeded());
}

TEST (GenericProcessProxy, ReadsHardcodedValuesByTheirFieldType)
{
    struct Case { const char* name; int keyNumber; int fieldType; juce::String value; int width; std::vector<int> bytes; };
    // Types 30 and 31 take the characters as they are, the other types here read hex. In "1 2 zz"
    // the last token has no hex digit but still yields a byte, 00. The last case claims a width of
    // 9 and gets 2, the number of parsed bytes.
    const Case cases[] = {
        { "ASCII text", 0, 30, "preset", 6, { 'p', 'r', 'e', 's', 'e', 't' } },
        { "quoted ASCII keeps blanks", 0, 31, "a b", 3, { 'a', ' ', 'b' } },
        { "uint8 as hex", 1, 10, "1f", 1, { 0x1f } },
        { "binary skips non-hex characters", 2, 0, "1 2 zz", 3, { 0x01, 0x02, 0x00 } },
        { "width is the byte count, not VALUE_WIDTH", 0, 0, "01 02", 9, { 0x01, 0x02 } },
    };

    for (const auto& c : cases)
    {
        auto proxy = loadProxy ("<PROCESS_PROXY>" + hardcodedElement (c.keyNumber, c.fieldType, c.value, c.width)
                                + "</PROCESS_PROXY>");
        const auto& entries = proxy->getHardcodedKeys().getEntries();

        ASSERT_EQ (entries.size(), 1u) << c.name;
        EXPECT_EQ (entries[0].keyNumber, c.keyNumber) << c.name;
        EXPECT_EQ (entries[0].fieldType, c.fieldType) << c.name;
        EXPECT_EQ (bytesOf (entries[0].value), c.bytes) << c.name;
        EXPECT_EQ (entries[0].getWidth(), (int) c.bytes.size()) << c.name;
    }
}

TEST (GenericProcessProxy, DropsHardcodedValuesWithoutKeyOrBytes)
{
    struct Case { const char* name; juce::String element; };
    // An absent key number is treated like a negative one. Blank hex text holds no token and so
    // gives no byte, unlike "zz" above.
    const Case cases[] = {
        { "negative key number", hardcodedElement (-1, 0, "01", 1) },
        { "no key number", "<HARDCODE_PARAM_ID FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"/>" },
        { "empty hex value", hardcodedElement (0, 0, "", 1) },
        { "blank hex value", hardcodedElement (0, 10, "  ", 1) },
        { "empty ASCII value", hardcodedElement (0, 30, "", 0) },
    };

    // The capture has to exist before the first load, or lines written by that load would be
    // missed.
    XLogCapture log;

    for (const auto& c : cases)
    {
        EXPECT_TRUE (loadProxy ("<PROCESS_PROXY>" + c.element + "</PROCESS_PROXY>")->getHardcodedKeys().isEmpty())
            << c.name;
    }

    EXPECT_TRUE (log.getMessages().isEmpty()) << "dropped silently";
}

TEST (GenericProcessProxy, WritesHardcodedValuesAsTextOrHex)
{
    // The first value claims a width of 1 but is written with 3, the length of a<b. The hex value
    // "1 ff" comes back as two digits per byte, "01 ff".
    auto proxy = loadProxy ("<PROCESS_PROXY KEY_FIELDS=\"-1 -1\" VALUE_FIELD=\"0\">"
                            + hardcodedElement (0, 30, "a<b", 1)
                            + hardcodedElement (1, 11, "1 ff", 2) + "</PROCESS_PROXY>");

    EXPECT_EQ (writeRecord (*proxy).text,
               "\n<PROCESS_PROXY ID=\"255\" KEY_FIELDS=\"-1 -1\" VALUE_FIELD=\"0\">"
               "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"a&lt;b\" VALUE_WIDTH=\"3\"></HARDCODE_PARAM_ID>"
               "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"11\" HARDCODED_VALUE=\"01 ff\" VALUE_WIDTH=\"2\"></HARDCODE_PARAM_ID>"
               "\n</PROCESS_PROXY>");
}

TEST (GenericProcessProxy, CopiesDeeply)
{
    auto source = loadProxy ("<PROCESS_PROXY ID=\"2\" KEY_FIELDS=\"1 -1\" VALUE_FIELD=\"3\" VALUE_BIT_MASK=\"f0\""
                             " VALUE_BIT_SHIFT=\"4\" CREATE_PROXY_IF_NEEDED=\"TRUE\">"
                             + hardcodedElement (1, 0, "0a 0b", 2) + "</PROCESS_PROXY>");
    const auto expected = writeRecord (*source).text;

    // The target already holds a value for key 5, which must be gone after the copy and not be
    // merged with the source's value for key 1.
    auto target = loadProxy ("<PROCESS_PROXY>" + hardcodedElement (5, 0, "01", 1) + "</PROCESS_PROXY>");
    source->XcopyTo (target.get());
    // The source is destroyed before the comparison, so key bytes shared with it would no longer
    // be valid.
    source.reset();

    EXPECT_EQ (writeRecord (*target).text, expected);
    target->XcopyTo (nullptr);
}

//==============================================================================
TEST (GenericFieldProxy, ReadsWritesCopiesAndClearsItsValues)
{
    // The second value has key number -3 and is dropped, which leaves one entry.
    auto element = parseFixture ("<FIELD_PROXY>" + hardcodedElement (0, 30, "on", 2)
                                 + hardcodedElement (-3, 0, "01", 1) + "</FIELD_PROXY>");

    auto source = std::make_unique<XGenericFieldProxy>();
    EXPECT_TRUE (source->XloadXML (*element));
    ASSERT_EQ (source->getHardcodedKeys().getEntries().size(), 1u);

    const juce::String expected = "\n<FIELD_PROXY>"
        "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"on\" VALUE_WIDTH=\"2\"></HARDCODE_PARAM_ID>"
        "\n</FIELD_PROXY>";
    EXPECT_EQ (writeRecord (*source).text, expected);

    XGenericFieldProxy copy;
    source->XcopyTo (&copy);
    // Clearing the source after the copy shows that the two do not share their values: the source
    // writes an empty element while the copy still writes the full text.
    source->XclearValues();
    EXPECT_TRUE (source->getHardcodedKeys().isEmpty());
    EXPECT_EQ (writeRecord (*source).text, "\n<FIELD_PROXY></FIELD_PROXY>");

    source.reset();
    EXPECT_EQ (writeRecord (copy).text, expected);
    copy.XcopyTo (nullptr);
}
