/*
 * Checks how a message description is read from XML, linked, copied, edited and written. Most
 * tests load a small MSG element and compare either the getters or the exact written text, which
 * makes attribute order and omitted defaults part of the contract. The message owns its fields and
 * process proxies, while its list of proxy fields holds plain pointers into the field list. That
 * list therefore has to follow each load, copy and removal.
 */
#include "ProtocolTestHelpers.h"

#include "protocol/XGenericMessageDescription.h"

namespace
{
    // Returns a message in its constructed state when the text does not parse. The id that
    // XloadXML returns is dropped here, so the test that needs it calls XloadXML itself.
    std::unique_ptr<XGenericMessageDescription> loadMessage (const juce::String& xml)
    {
        auto message = std::make_unique<XGenericMessageDescription>();

        if (auto element = parseFixture (xml))
            message->XloadXML (*element);

        return message;
    }
}

//==============================================================================
TEST (GenericMessageDescription, ReadsItsAttributesAndReturnsItsId)
{
    auto element = parseFixture ("<MSG ID=\"12\" NAME=\"Gain\" DESC=\"Set gain\" LOOKUP_TABLE=\"3\" IN_OUT=\"1\"/>");

    XGenericMessageDescription message;
    EXPECT_EQ (message.XloadXML (*element), 12);
    EXPECT_EQ (message.getName(), "Gain");
    EXPECT_EQ (message.getDescription(), "Set gain");
    EXPECT_EQ (message.getLookupTable(), 3);
    EXPECT_EQ (message.getDirection(), XGenericMessageDescription::incoming);

    // Without attributes the lookup table is -1, which the writer leaves out, while the empty NAME
    // and DESC are still written.
    auto empty = loadMessage ("<MSG/>");
    EXPECT_EQ (empty->getId(), 0);
    EXPECT_EQ (empty->getLookupTable(), -1);
    EXPECT_EQ (empty->getDirection(), XGenericMessageDescription::outgoing);
    EXPECT_EQ (writeRecord (*empty).text, "\n<MSG ID=\"0\" NAME=\"\" DESC=\"\" IN_OUT=\"0\"></MSG>");
}

TEST (GenericMessageDescription, GivesProcessProxiesTheirPositionAmongAllChildren)
{
    struct Case { const char* name; const char* children; std::vector<int> ids; };
    // The expected ids count every child from 0, whatever its tag, and the ID attribute is
    // ignored: after two fields the proxies get 2 and 3, though the first one says 7.
    const Case cases[] = {
        { "after two fields", "<FIELD/><FIELD/><PROCESS_PROXY ID=\"7\"/><PROCESS_PROXY/>", { 2, 3 } },
        { "other elements count too", "<PROCESS_PROXY ID=\"9\"/><FIELD/><NOTE/><PROCESS_PROXY/>", { 0, 3 } },
    };

    for (const auto& c : cases)
    {
        auto message = loadMessage ("<MSG ID=\"1\">" + juce::String (c.children) + "</MSG>");

        std::vector<int> ids;

        for (auto* proxy : message->getProcessProxies())
            ids.push_back (proxy->getId());

        EXPECT_EQ (ids, c.ids) << c.name;
    }
}

TEST (GenericMessageDescription, ListsItsProxyFieldsInFieldOrder)
{
    // The value is matched by case: field 3 says "true" and stays out of the list.
    auto message = loadMessage ("<MSG ID=\"1\"><FIELD ID=\"0\" IS_PROXY=\"TRUE\"/><FIELD ID=\"1\"/>"
                                "<FIELD ID=\"2\" IS_PROXY=\"TRUE\"/><FIELD ID=\"3\" IS_PROXY=\"true\"/></MSG>");

    const auto& proxyFields = message->getProxyFields();
    ASSERT_EQ (proxyFields.size(), 2);
    // Compares addresses, since the list must point at the message's own fields and not at copies.
    EXPECT_EQ (proxyFields[0], message->getFields()[0]);
    EXPECT_EQ (proxyFields[1], message->getFields()[2]);
}

TEST (GenericMessageDescription, LinksEachFieldToItsStringTable)
{
    // The tables are declared before the message, so they are destroyed after it and the borrowed
    // pointers in its fields do not outlive them.
    GenericStringTables tables;
    tables[1] = std::make_unique<XGenericStringToValueTable>();

    auto message = loadMessage ("<MSG ID=\"1\"><FIELD STRING_LOOKUP_TABLE=\"1\"/><FIELD STRING_LOOKUP_TABLE=\"2\"/>"
                                "<FIELD STRING_LOOKUP_TABLE=\"-5\"/><FIELD/></MSG>");
    message->XresolveStringTables (tables);

    const auto& fields = message->getFields();
    EXPECT_EQ (fields[0]->getStringTable(), tables[1].get());
    EXPECT_EQ (fields[1]->getStringTable(), nullptr) << "unknown id";
    EXPECT_EQ (fields[2]->getStringTable(), nullptr) << "negative id";
    EXPECT_EQ (fields[3]->getStringTable(), nullptr) << "no id";
}

TEST (GenericMessageDescription, WritesFieldsBeforeProcessProxies)
{
    // The proxy comes first in the input, so it takes ID 0 from its position, yet it is written
    // after the field. Reading the output again would number it 1.
    auto message = loadMessage ("<MSG ID=\"4\" NAME=\"a &lt;&amp;&quot; b\" LOOKUP_TABLE=\"0\" IN_OUT=\"1\">"
                                "<PROCESS_PROXY KEY_FIELDS=\"1\" VALUE_FIELD=\"1\"/>"
                                "<FIELD ID=\"1\" FIELD_D_TYPE=\"10\"/></MSG>");

    const auto written = writeRecord (*message);
    ASSERT_TRUE (written.ok);
    EXPECT_EQ (written.text,
               "\n<MSG ID=\"4\" NAME=\"a &lt;&amp;&quot; b\" DESC=\"\" LOOKUP_TABLE=\"0\" IN_OUT=\"1\">"
               "\n<FIELD ID=\"1\" FIELD_D_TYPE=\"10\"></FIELD>"
               "\n<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"1\" VALUE_FIELD=\"1\"></PROCESS_PROXY>"
               "\n</MSG>");

    // Reading the written text again must turn the entities back into the plain characters.
    EXPECT_EQ (loadMessage (written.text)->getName(), "a <&\" b");
}

TEST (GenericMessageDescription, CopiesReplaceTheTargetsFieldsWithItsOwn)
{
    auto source = loadMessage ("<MSG ID=\"5\" NAME=\"n\" DESC=\"d\" LOOKUP_TABLE=\"2\" IN_OUT=\"1\">"
                               "<FIELD ID=\"0\" IS_PROXY=\"TRUE\"/><FIELD ID=\"1\"/>"
                               "<PROCESS_PROXY KEY_FIELDS=\"0 -1\" VALUE_FIELD=\"1\"/></MSG>");
    const auto expected = writeRecord (*source).text;

    // The target starts with more fields and proxies than the source, so a record left over from
    // before would show up in the written text.
    auto target = loadMessage ("<MSG ID=\"9\"><FIELD ID=\"8\"/><FIELD ID=\"9\"/><FIELD ID=\"10\"/>"
                               "<PROCESS_PROXY/><PROCESS_PROXY/></MSG>");
    source->XcopyTo (target.get());

    ASSERT_EQ (target->getProxyFields().size(), 1);
    // The copied proxy list has to be built from the target's new fields; a pointer taken from the
    // source would dangle after the reset below.
    EXPECT_EQ (target->getProxyFields()[0], target->getFields()[0]);

    source.reset();
    EXPECT_EQ (writeRecord (*target).text, expected);

    // A null target must be accepted and do nothing; the test passes if the call returns.
    target->XcopyTo (nullptr);
}

TEST (GenericMessageDescription, AddsEmptyFieldsAndProxies)
{
    XGenericMessageDescription message;

    auto* field = message.XaddField();
    auto* proxy = message.XaddProcessProxy();

    ASSERT_EQ (message.getFields().size(), 1);
    EXPECT_EQ (message.getFields()[0], field);
    EXPECT_EQ (field->getWidth(), 1);
    ASSERT_EQ (message.getProcessProxies().size(), 1);
    // A proxy added by hand starts with value field 0, whereas one loaded without VALUE_FIELD gets
    // -1.
    EXPECT_EQ (proxy->getValueField(), 0);
    EXPECT_TRUE (proxy->getKeyFields().isEmpty());
}

TEST (GenericMessageDescription, RemovesOnlyItsOwnFieldsAndProxies)
{
    XGenericMessageDescription message;
    auto* kept = message.XaddField();
    auto* removed = message.XaddField();
    // Setting the flag and rebuilding puts this field on the proxy list, so that its removal has
    // an entry to clear.
    removed->XsetSourceProxy();
    message.XrebuildProxyFieldList();
    auto* proxy = message.XaddProcessProxy();

    XGenericFieldDescription stranger;
    XGenericProcessProxy strangerProxy;
    // The strangers live on the stack, so a removal that deleted whatever it was given would crash
    // here.
    message.removeField (&stranger);
    message.removeProcessProxy (&strangerProxy);
    EXPECT_EQ (message.getFields().size(), 2);
    EXPECT_EQ (message.getProcessProxies().size(), 1);

    // The message deletes the field, so the pointer must not be used after this call.
    message.removeField (removed);
    ASSERT_EQ (message.getFields().size(), 1);
    EXPECT_EQ (message.getFields()[0], kept);
    EXPECT_TRUE (message.getProxyFields().isEmpty()) << "no pointer to the deleted field is left";

    message.removeProcessProxy (proxy);
    EXPECT_TRUE (message.getProcessProxies().isEmpty());
}
