/*
 * Checks the calls that edit protocol descriptions in place: changing a field's type or source,
 * fitting a process proxy to a new set of keys or fields, and maintaining a table of integers and
 * texts. Starting states are mostly written as XML, which loadField and proxyWithKeys turn into
 * objects; a test then applies setters and compares what the getters report. Much of what is
 * tested is side effects, since choosing one type or source also has to clear or convert settings
 * left by an earlier one. Each test builds its own objects, so none depends on another having run.
 */
#include "ProtocolTestHelpers.h"

#include "protocol/XGenericFieldDescription.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericParameterKeyDefinition.h"
#include "protocol/XGenericProcessProxy.h"
#include "protocol/XGenericStringToValueTable.h"

#include <functional>

namespace
{
    // The result is never null: if the text does not parse, the caller gets a default field and
    // its expectations decide the outcome.
    std::unique_ptr<XGenericFieldDescription> loadField (const juce::String& xml)
    {
        auto field = std::make_unique<XGenericFieldDescription>();

        if (auto element = parseFixture (xml))
            field->XloadXML (*element);

        return field;
    }

    // Key fields are passed as a space-separated list, one field id per key position, with -1 for
    // a key that no field supplies. VALUE_FIELD is fixed at 2, and the fitting and remapping tests
    // below rely on that number.
    std::unique_ptr<XGenericProcessProxy> proxyWithKeys (const juce::String& keyFields, const juce::String& children = {})
    {
        auto proxy = std::make_unique<XGenericProcessProxy>();

        if (auto element = parseFixture ("<PROCESS_PROXY KEY_FIELDS=\"" + keyFields + "\" VALUE_FIELD=\"2\">"
                                         + children + "</PROCESS_PROXY>"))
            proxy->XloadXML (*element);

        return proxy;
    }

    // The source flags, in the order key, device key, value, defined value, proxy, UDP port, sequence number.
    std::vector<bool> sources (const XGenericFieldDescription& field)
    {
        // Case::source and the seven-element vectors in the tests address these flags by position,
        // so a change of order or length here has to be repeated there.
        return { field.isKey(), field.isDeviceKey(), field.isValue(), field.hasDefinedValue(),
                 field.isProxy(), field.isDynamicUdpPort(), field.isSequenceNumber() };
    }
}

//==============================================================================
TEST (GenericFieldEditing, TakesTheWidthTheFieldTypeImplies)
{
    // A width of -1 stands for a type without a fixed width; 3 marks the types that leave the
    // earlier width alone.
    struct Case { int type; int width; };
    const Case cases[] = {
        { X_FIELD_BINARY, 1 }, { X_FIELD_UINT8, 1 }, { X_FIELD_INT8, 1 }, { X_FIELD_ASCII, 1 },
        { X_FIELD_ASCII_INT32, 1 }, { X_FIELD_KORVEL_BYTE, 1 }, { X_FIELD_KORVEL_DEVICE_ID, 1 },
        { X_FIELD_UINT16, 2 }, { X_FIELD_INT16, 2 },
        { X_FIELD_UINT32, 4 }, { X_FIELD_INT32, 4 }, { X_FIELD_FLOAT, 4 }, { X_FIELD_KORVEL_INT, 4 },
        { X_FIELD_UINT64, 8 }, { X_FIELD_INT64, 8 }, { X_FIELD_DOUBLE, 8 },
        { X_FIELD_BOOL_TRUE_FALSE, -1 }, { X_FIELD_BOOL_YES_NO, -1 }, { X_FIELD_BOOL_ON_OFF, -1 },
        { X_FIELD_UNKNOW_TYPE, 3 }, { 25, 3 },
    };

    for (const auto& c : cases)
    {
        XGenericFieldDescription field;
        // No type in the table implies a width of 3, so a 3 read back later can only be this one,
        // left untouched.
        field.setWidth (3);
        field.XsetFieldType (c.type);

        EXPECT_EQ (field.getFieldType(), c.type) << c.type;
        EXPECT_EQ (field.getWidth(), c.width) << c.type;
        EXPECT_EQ (field.isFixedWidth(), c.width > 0) << c.type;
    }
}

TEST (GenericFieldEditing, MakesAChecksumFieldWhoseWidthFollowsItsChecksumType)
{
    // The field starts as a validated value so that the switch has something to clear. CS_TYPE 2
    // is already loaded, and the type change alone must turn it into a width of 2.
    auto field = loadField ("<FIELD IS_VALUE=\"TRUE\" VALIDATE=\"TRUE\" CS_TYPE=\"2\" FIELD_D_TYPE=\"10\"/>");
    field->XsetFieldType (X_FIELD_CHECKSUM);

    EXPECT_EQ (sources (*field), std::vector<bool> (7, false));
    EXPECT_FALSE (field->validates());
    EXPECT_EQ (field->getWidth(), 2) << "CRC-16";

    // From now on the width tracks the checksum type without another XsetFieldType call: 2 bytes
    // become 1.
    field->setChecksumType (3);
    EXPECT_EQ (field->getWidth(), 1);

    XGenericFieldDescription other;
    other.XsetFieldType (X_FIELD_UINT32);
    other.setChecksumType (2);
    EXPECT_EQ (other.getWidth(), 4) << "only a checksum field follows the checksum type";
}

TEST (GenericFieldEditing, ConvertsOrReplacesTheFixedValueForANewType)
{
    struct Case { const char* name; const char* xml; int newType; const char* text; std::vector<int> bytes; };
    // Bytes are listed lowest first, so 12 as a 16-bit number is { 12, 0 }. Boolean types store
    // four bytes, which is why true is { 1, 0, 0, 0 }. Text that the new type cannot represent is
    // replaced by "0" instead of being dropped.
    const Case cases[] = {
        { "fitting text converted again", "<FIELD FIELD_D_TYPE=\"30\" DEFINED_V=\"12\"/>", X_FIELD_UINT16, "12", { 12, 0 } },
        { "unfitting text becomes 0", "<FIELD FIELD_D_TYPE=\"30\" DEFINED_V=\"abc\"/>", X_FIELD_UINT8, "0", { 0 } },
        { "words of any case store true", "<FIELD FIELD_D_TYPE=\"30\" DEFINED_V=\"true\"/>", X_FIELD_BOOL_TRUE_FALSE,
          "true", { 1, 0, 0, 0 } },
        { "unfitting word becomes 0", "<FIELD FIELD_D_TYPE=\"30\" DEFINED_V=\"maybe\"/>", X_FIELD_BOOL_YES_NO,
          "0", { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        auto field = loadField (c.xml);
        // Only a field that already holds a fixed value has anything to convert, so the case stops
        // here if the fixture did not provide one.
        ASSERT_TRUE (field->hasDefinedValue()) << c.name;

        field->XsetFieldType (c.newType);
        EXPECT_EQ (field->getDefinedValueText(), c.text) << c.name;
        EXPECT_EQ (bytesOf (field->getDefinedValue()), c.bytes) << c.name;
        // Even after a failed conversion the field still counts as having a defined value, now 0.
        EXPECT_TRUE (field->hasDefinedValue()) << c.name;
    }
}

TEST (GenericFieldEditing, StoresTrueForBooleanWordsInAnyCase)
{
    // Spelling out the first pair fixes the element type for the bare braces after it. Here the
    // type is set before the word, the reverse of the test above, where the value was loaded
    // first.
    for (auto [type, word] : { std::pair<int, const char*> { X_FIELD_BOOL_TRUE_FALSE, "True" },
                               { X_FIELD_BOOL_YES_NO, "yes" }, { X_FIELD_BOOL_ON_OFF, "On" } })
    {
        XGenericFieldDescription field;
        field.XsetFieldType (type);
        field.XsetDefinedValue (word);
        EXPECT_EQ (bytesOf (field.getDefinedValue()), std::vector<int> ({ 1, 0, 0, 0 })) << word;
    }
}

TEST (GenericFieldEditing, EachSourceSetterLeavesOnlyItsOwnSource)
{
    // Every source flag is on at once, together with validation, a checksum type and a fixed
    // value, so a setter that forgets to clear one of them fails the comparison.
    const char* const everything = "<FIELD IS_KEY=\"TRUE\" IS_DEVICE_KEY=\"TRUE\" IS_VALUE=\"TRUE\" IS_PROXY=\"TRUE\""
                                   " IS_DYNAMIC_UDP_PORT=\"TRUE\" IS_SEQUENCE_NUMBER=\"TRUE\" VALIDATE=\"TRUE\""
                                   " WIDTH=\"2\" FIELD_D_TYPE=\"100\" DEFINED_V=\"5\"/>";

    // The source member is an index into the result of sources(). Index 3, the defined value, does
    // not occur here because the hardcoded source follows different rules and has its own test.
    struct Case { const char* name; std::function<void (XGenericFieldDescription&)> choose; int source; };
    const Case cases[] = {
        { "key", [] (auto& f) { f.XsetSourceKey(); }, 0 },
        { "device key", [] (auto& f) { f.XsetSourceDeviceKey(); }, 1 },
        { "value", [] (auto& f) { f.XsetSourceValue(); }, 2 },
        { "proxy", [] (auto& f) { f.XsetSourceProxy(); }, 4 },
        { "UDP port", [] (auto& f) { f.XsetSourceDynamicUDPPort(); }, 5 },
        { "sequence number", [] (auto& f) { f.XsetSourceSequenceNumber(); }, 6 },
    };

    for (const auto& c : cases)
    {
        auto field = loadField (everything);
        c.choose (*field);

        std::vector<bool> expected (7, false);
        expected[(size_t) c.source] = true;

        EXPECT_EQ (sources (*field), expected) << c.name;
        EXPECT_FALSE (field->validates()) << c.name;
        EXPECT_EQ (field->getFieldType(), X_FIELD_UNKNOW_TYPE) << c.name << ": a checksum field's type goes";
        // The unknown type implies no width, so the 2 from the fixture survives the loss of the
        // checksum type.
        EXPECT_EQ (field->getWidth(), 2) << c.name;
        EXPECT_TRUE (field->getDefinedValueText().isEmpty()) << c.name;
    }

    auto typed = loadField ("<FIELD FIELD_D_TYPE=\"11\" DEFINED_V=\"7\"/>");
    typed->XsetSourceKey();
    EXPECT_EQ (typed->getFieldType(), X_FIELD_UINT16) << "other types stay";
}

TEST (GenericFieldEditing, HardcodedGeneralDataAndChecksumSources)
{
    // The fixture has no DEFINED_V, yet the field must report a defined value afterwards. The
    // checksum type cannot stay, and binary takes its place.
    auto hardcoded = loadField ("<FIELD IS_KEY=\"TRUE\" VALIDATE=\"TRUE\" FIELD_D_TYPE=\"100\"/>");
    hardcoded->XsetSourceHardcoded();
    EXPECT_EQ (sources (*hardcoded), std::vector<bool> ({ false, false, false, true, false, false, false }));
    EXPECT_EQ (hardcoded->getFieldType(), X_FIELD_BINARY);
    EXPECT_FALSE (hardcoded->validates());

    // A field that already has a fixed value keeps its text; only the competing value flag is
    // cleared.
    auto kept = loadField ("<FIELD IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"30\" DEFINED_V=\"abc\"/>");
    kept->XsetSourceHardcoded();
    EXPECT_EQ (kept->getDefinedValueText(), "abc");
    EXPECT_FALSE (kept->isValue());

    // General data ends with the sequence number flag as its one source, so sources() alone cannot
    // tell it from XsetSourceSequenceNumber. The fixed value goes, but type 10 is not a checksum
    // and stays.
    auto general = loadField ("<FIELD IS_KEY=\"TRUE\" VALIDATE=\"TRUE\" FIELD_D_TYPE=\"10\" DEFINED_V=\"4\"/>");
    general->XsetSourceGeneralData();
    EXPECT_EQ (sources (*general), std::vector<bool> ({ false, false, false, false, false, false, true }));
    EXPECT_FALSE (general->validates());
    EXPECT_TRUE (general->getDefinedValueText().isEmpty());
    EXPECT_EQ (general->getFieldType(), X_FIELD_UINT8);

    // A checksum field has no source flag at all and is recognised by its type. Without a CS_TYPE
    // in the fixture its width comes out as 1.
    auto checksum = loadField ("<FIELD IS_PROXY=\"TRUE\" VALIDATE=\"TRUE\" FIELD_D_TYPE=\"0\" DEFINED_V=\"01\"/>");
    checksum->XsetSourceChecksum();
    EXPECT_EQ (sources (*checksum), std::vector<bool> (7, false));
    EXPECT_EQ (checksum->getFieldType(), X_FIELD_CHECKSUM);
    EXPECT_EQ (checksum->getWidth(), 1);
    EXPECT_TRUE (checksum->getDefinedValueText().isEmpty());
}

//==============================================================================
TEST (GenericProcessProxyEditing, FitsItsKeysToTheKeyDefinitions)
{
    // The three definitions are blank and identical, so only their number can influence the
    // result. The array owns them and deletes them at the end of the test.
    juce::OwnedArray<XGenericParameterKeyDefinition> definitions;

    for (int i = 0; i < 3; ++i)
        definitions.add (new XGenericParameterKeyDefinition());

    // Three definitions allow key numbers 0 to 2, so the entry for key 1 must survive and the one
    // for key 3 must go.
    const juce::String hardcoded = "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"/>"
                                   "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"03\"/>";

    // One key field is too few for three definitions: the 4 stays in place and the two missing
    // positions are filled with -1.
    auto fewer = proxyWithKeys ("4", hardcoded);
    fewer->XfitToKeyDefinitions (definitions);
    EXPECT_EQ (fewer->getKeyFields(), juce::Array<int> ({ 4, -1, -1 }));
    ASSERT_EQ (fewer->getHardcodedKeys().getEntries().size(), 1u) << "the value of key 3 goes";
    EXPECT_EQ (fewer->getHardcodedKeys().getEntries()[0].keyNumber, 1);

    // Surplus key fields are cut from the end, so five become the first three.
    auto more = proxyWithKeys ("1 2 3 4 5", hardcoded);
    more->XfitToKeyDefinitions (definitions);
    EXPECT_EQ (more->getKeyFields(), juce::Array<int> ({ 1, 2, 3 }));

    // With no definitions left, both the field references and the hardcoded values must disappear.
    more->XfitToKeyDefinitions (juce::OwnedArray<XGenericParameterKeyDefinition>());
    EXPECT_TRUE (more->getKeyFields().isEmpty());
    EXPECT_TRUE (more->getHardcodedKeys().isEmpty());
}

TEST (GenericProcessProxyEditing, HardcodesReadsAndClearsKeys)
{
    auto proxy = proxyWithKeys ("0 1");

    // A key comes from a field or from a hardcoded value, not both, so setting the value for key 1
    // replaces its field reference with -1 while key 0 keeps field 0.
    EXPECT_TRUE (proxy->XsetHardcodedKey (1, "300", X_FIELD_UINT16));
    EXPECT_EQ (proxy->getKeyFields(), juce::Array<int> ({ 0, -1 }));

    juce::String text;
    int type = 0, width = 0;
    ASSERT_TRUE (proxy->XgetHardcodedKey (1, text, type, width));
    // 300 is 0x012c, stored low byte first as 2c 01. The original decimal text does not come back
    // for a numeric type.
    EXPECT_EQ (text, "2c 01") << "read back as hex bytes";
    EXPECT_EQ (type, X_FIELD_UINT16);
    EXPECT_EQ (width, 2);

    // An ASCII value is read back as text, and its width is the number of characters, 4 for GAIN.
    EXPECT_TRUE (proxy->XsetHardcodedKey (1, "GAIN", X_FIELD_ASCII));
    ASSERT_TRUE (proxy->XgetHardcodedKey (1, text, type, width));
    EXPECT_EQ (text, "GAIN");
    EXPECT_EQ (width, 4);
    EXPECT_EQ (proxy->getHardcodedKeys().getEntries().size(), 1u) << "replaced, not added";

    EXPECT_FALSE (proxy->XgetHardcodedKey (0, text, type, width)) << "key 0 comes from a field";
    // The proxy has two keys, so 2 is one past the end and -1 lies before the start; both are
    // refused.
    EXPECT_FALSE (proxy->XsetHardcodedKey (2, "1", X_FIELD_UINT8));
    EXPECT_FALSE (proxy->XsetHardcodedKey (-1, "1", X_FIELD_UINT8));

    // The reverse direction: giving key 1 a field again must also remove its hardcoded value.
    ASSERT_TRUE (proxy->XsetKeyField (1, 3));
    EXPECT_EQ (proxy->getKeyFields(), juce::Array<int> ({ 0, 3 }));
    EXPECT_TRUE (proxy->getHardcodedKeys().isEmpty());
    EXPECT_FALSE (proxy->XsetKeyField (2, 3));

    // XclearKey leaves the key with neither source: its reference is -1 and its hardcoded entry is
    // gone.
    proxy->XsetHardcodedKey (0, "01 02", X_FIELD_BINARY);
    proxy->XclearKey (0);
    EXPECT_EQ (proxy->getKeyFields(), juce::Array<int> ({ -1, 3 }));
    EXPECT_TRUE (proxy->getHardcodedKeys().isEmpty());
    EXPECT_FALSE (proxy->XgetHardcodedKey (0, text, type, width));
}

TEST (GenericProcessProxyEditing, FitsItsFieldReferencesToTheMessage)
{
    // The argument lists the field ids that still exist. Key reference 5 is not among them and
    // becomes -1, an existing -1 is kept, and value field 2 is still valid.
    auto proxy = proxyWithKeys ("0 5 -1 2");
    proxy->XfitToFields ({ 0, 1, 2 });
    EXPECT_EQ (proxy->getKeyFields(), juce::Array<int> ({ 0, -1, -1, 2 }));
    EXPECT_EQ (proxy->getValueField(), 2);

    proxy->XfitToFields ({ 0 });
    EXPECT_EQ (proxy->getKeyFields(), juce::Array<int> ({ 0, -1, -1, -1 }));
    // A value field that has vanished becomes 0, whereas a vanished key field becomes -1.
    EXPECT_EQ (proxy->getValueField(), 0);
}

TEST (GenericProcessProxyEditing, RemapsFieldIdsAndHardcodedKeyNumbersInOnePass)
{
    const juce::String hardcoded = "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"/>"
                                   "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"2\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"02\"/>";
    // Keys 1 and 2 are hardcoded, so their references are -1 and must stay so through the
    // remapping.
    auto proxy = proxyWithKeys ("3 -1 -1 5", hardcoded);

    // A chain (5 to 3, 3 to 0) must not move an entry twice.
    proxy->remapFieldIds ({ { 2, 1 }, { 3, 0 }, { 5, 3 } });
    // Applying 5 to 3 and then 3 to 0 would leave the last key at 0 instead of 3. The value field
    // follows the same map, from 2 to 1.
    EXPECT_EQ (proxy->getKeyFields(), juce::Array<int> ({ 0, -1, -1, 3 }));
    EXPECT_EQ (proxy->getValueField(), 1);

    // Key numbers form a chain as well: 2 becomes 1 and must not continue to 0. The final check
    // shows that the bytes travel with their entry.
    proxy->remapHardcodedKeyNumbers ({ { 1, 0 }, { 2, 1 } });
    const auto& entries = proxy->getHardcodedKeys().getEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].keyNumber, 0);
    EXPECT_EQ (entries[1].keyNumber, 1);
    EXPECT_EQ (entries[1].value, juce::MemoryBlock ("\x02", 1));
}

//==============================================================================
TEST (GenericStringTableEditing, AddsChangesAndRemovesIntegers)
{
    XGenericStringToValueTable table;

    // A new entry takes its own number as text until XsetText replaces it.
    ASSERT_TRUE (table.XaddEntry (5));
    EXPECT_EQ (table.XgetText (5), "5");
    EXPECT_FALSE (table.XaddEntry (5)) << "a used integer is refused";

    ASSERT_TRUE (table.XsetText (5, "LOUD"));
    EXPECT_EQ (table.XlookupValueByText ("LOUD"), 5);
    // Renaming also retires the old text. A failed lookup returns 0, so the result alone does not
    // tell an unknown text from an entry whose integer is 0.
    EXPECT_EQ (table.XlookupValueByText ("5"), 0);
    // XsetText changes existing entries only; it does not create one for 6.
    EXPECT_FALSE (table.XsetText (6, "x"));

    ASSERT_TRUE (table.XaddEntry (1));
    EXPECT_FALSE (table.XchangeInteger (5, 1)) << "the new integer is used";
    EXPECT_FALSE (table.XchangeInteger (9, 2)) << "the old integer is absent";
    // The text moves with the integer, and lookups in both directions have to follow.
    ASSERT_TRUE (table.XchangeInteger (5, 7));
    EXPECT_FALSE (table.XisIntegerUsed (5));
    EXPECT_EQ (table.XgetText (7), "LOUD");
    EXPECT_EQ (table.XlookupValueByText ("LOUD"), 7);

    ASSERT_TRUE (table.XremoveEntry (7));
    EXPECT_FALSE (table.XremoveEntry (7));
    EXPECT_EQ (table.XlookupValueByText ("LOUD"), 0);
    EXPECT_EQ (table.XgetText (7), "");

    // The entry for 1 is still present here, so clearing has something to remove; otherwise the
    // lookup of "1" would give 1.
    table.XclearContents();
    EXPECT_TRUE (table.getEntries().empty());
    EXPECT_EQ (table.XlookupValueByText ("1"), 0);
}

TEST (GenericStringTableEditing, GivesARepeatedTextToItsLowestIntegerAsAReloadWould)
{
    XGenericStringToValueTable table;
    // 9 is added and named before 3, so a table that favoured the first entry would answer 9.
    table.XaddEntry (9);
    table.XaddEntry (3);
    table.XsetText (9, "ON");
    table.XsetText (3, "ON");
    EXPECT_EQ (table.XlookupValueByText ("ON"), 3);

    juce::MemoryOutputStream stream;
    ASSERT_TRUE (table.XwriteXML (stream));

    // If the written text did not parse, this table would stay empty and the lookup would give 0,
    // failing the test.
    XGenericStringToValueTable reread;
    if (auto element = parseFixture (stream.toString()))
        reread.XloadXML (*element);

    EXPECT_EQ (reread.XlookupValueByText ("ON"), 3);
}
