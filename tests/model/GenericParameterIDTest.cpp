/*
 * Exercises the generic parameter identifier: the keys computed from its IP and key fields, its
 * XML text, comparison and copying, the range checks in its setters, and the filling of its fields
 * from a protocol definition or from message bytes. An identifier carries two field buffers, key
 * fields and device parameter fields, and several tests fill both to show where they are treated
 * differently. The XML tests pass through the text helpers below, usually starting from one fully
 * configured identifier. Computed keys are remembered by the identifier, so after a change of IP
 * or key fields a computing getter has to run before the new values can be seen.
 */
#include "model/XDSPGenericParameterID.h"

#include "foundation/XChecksums.h"
#include "model/XDSPTavrinParameterID.h"
#include "protocol/XGenericProtocolDescription.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    // Takes the base type, so an identifier of another kind could be written too. A failed write
    // is reported by EXPECT and the text written so far is still returned.
    juce::String saveToText (const XDSPParameterID& id)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (id.XsaveXML (stream));
        return stream.toUTF8();
    }

    // Text that does not parse fails the test but still yields a default identifier, so callers
    // can dereference the result without a null check.
    std::unique_ptr<XDSPGenericParameterID> loadFromText (const juce::String& text)
    {
        auto id = std::make_unique<XDSPGenericParameterID>();
        const auto element = juce::parseXML (text);
        EXPECT_NE (element, nullptr) << text;

        if (element != nullptr)
        {
            EXPECT_TRUE (id->XloadXML (*element));
        }

        return id;
    }

    std::unique_ptr<XDSPGenericParameterID> reload (const XDSPGenericParameterID& id)
    {
        return loadFromText (saveToText (id));
    }

    // Flattens the buffer to the raw bytes of all its fields in order, with nothing between them,
    // as ints so that a failed comparison prints numbers.
    std::vector<int> bytesOf (const XGenericFieldBuffer& fields)
    {
        return std::vector<int> (fields.getData(), fields.getData() + fields.getUsedBytes());
    }

    // A parameter with every attribute away from its default.
    std::unique_ptr<XDSPGenericParameterID> makeConfigured()
    {
        auto id = std::make_unique<XDSPGenericParameterID>();
        bool changed = false;
        id->setIP ("10.0.0.7");
        id->setUnit ("dB");
        id->setPeriodicRead (false);
        id->XsetDevicePermID (9);
        id->XsetProtocolID (3, changed);
        id->XsetWriteMsgID (11, changed);
        id->XsetWriteReplyID (12, changed);
        id->XsetReadMsgID (13, changed);
        id->XsetReadReplyID (14, changed);
        // The limits must stay ordered after each step: 1000 is not below the default minimum 0,
        // then -1000 is not above 1000.
        id->XsetMaxValue (1000, changed);
        id->XsetMinValue (-1000, changed);
        id->XsetDecimals (2, changed);
        id->setDescriptionName ("Zone 1 gain");
        // Later tests address these key fields by position: index 0 is the 16-bit number and index
        // 1 the text.
        id->XappendKeyUInt16Field (80);
        id->XappendKeyStringField ("VOL");
        id->getDeviceParameterFields().XappendUInt8Field (4);
        return id;
    }
}

//==============================================================================
TEST (GenericParameterID, DeviceKeyMarksTheIPv4Value)
{
    struct Case { const char* name; const char* ip; juce::uint64 key; };
    const Case cases[] = {
        { "address",     "10.0.0.7",     0x0F0000000A000007ull },
        { "high bytes",  "192.168.1.20", 0x0F000000C0A80114ull },
        { "no address",  "x",            0x0F00000000000000ull },
        { "empty",       "",             0x0F00000000000000ull },
    };

    for (const auto& c : cases)
    {
        XDSPGenericParameterID id;
        id.setIP (c.ip);
        EXPECT_EQ (id.XgetDeviceID(), 0u) << c.name << ": no key before one is computed";

        // Called for its side effect: computing the unique key also computes the device key from
        // the current IP, which is what the next line reads.
        id.XgetUniqueKey();
        EXPECT_EQ (id.XgetDeviceID(), c.key) << c.name;
    }
}

TEST (GenericParameterID, SettingTheDeviceIDSetsTheIPText)
{
    XDSPGenericParameterID id;
    // The reverse direction: the low word C0A80114 is split into four bytes and written as dotted
    // text.
    id.XsetDeviceID (0x0F000000C0A80114ull);

    EXPECT_EQ (id.getIP(), "192.168.1.20");
    EXPECT_EQ (id.XgetDeviceID(), 0x0F000000C0A80114ull);

    // The marker replaces whatever the high word held.
    id.XsetDeviceID (0x12345678C0A80101ull);
    EXPECT_EQ (id.getIP(), "192.168.1.1");
    EXPECT_EQ (id.XgetDeviceID(), 0x0F000000C0A80101ull);
}

TEST (GenericParameterID, UniqueKeyAndKeyHashFoldTheDigestOfTheKeyBytes)
{
    XDSPGenericParameterID id;
    id.XappendKeyUInt16Field (80);
    id.XappendKeyUInt8Field (7);
    id.getDeviceParameterFields().XappendUInt8Field (99);

    // The 16-bit value 80 is stored low byte first, as 80, 0, and the 8-bit value 7 follows
    // without padding. The 99 from the device fields must not appear here.
    const juce::uint8 keyBytes[] = { 80, 0, 7 };
    // The 64-bit key and the 32-bit hash are each derived from the same three bytes, so a change
    // in how fields are stored would change both.
    EXPECT_EQ (id.XgetUniqueKey(), XUtility::XgetMD5Value64 (keyBytes, sizeof (keyBytes)));
    EXPECT_EQ (id.XgetPackedAddress(), XUtility::XgetMD5Value32 (keyBytes, sizeof (keyBytes)));

    XDSPGenericParameterID other;
    other.XappendKeyUInt16Field (80);
    other.XappendKeyUInt8Field (7);
    EXPECT_EQ (other.XgetUniqueKey(), id.XgetUniqueKey()) << "device-parameter fields are not part of the key";
}

TEST (GenericParameterID, CachedKeysStayUntilTheyAreComputedAnew)
{
    XDSPGenericParameterID id;
    id.setIP ("10.0.0.7");
    id.XappendKeyUInt8Field (1);

    // Nothing has been computed yet, so the first cached read has to do the computing itself.
    const auto firstKey = id.XgetCachedUniqueKey();
    const auto firstHash = id.XgetCachedPackedAddress();
    EXPECT_EQ (id.XgetDeviceID(), 0x0F0000000A000007ull) << "the cached getter computes the device key too";

    // Both inputs change here, the key field from 1 to 2 and the IP from .7 to .8, yet neither
    // setter discards the remembered keys.
    id.XsetKeyUInt8Field (0, 2);
    id.setIP ("10.0.0.8");
    EXPECT_EQ (id.XgetCachedUniqueKey(), firstKey);
    EXPECT_EQ (id.XgetCachedPackedAddress(), firstHash);
    EXPECT_EQ (id.XgetDeviceID(), 0x0F0000000A000007ull);

    // The plain getter computes afresh and stores the result, which brings the device key and the
    // later cached read up to date as well.
    EXPECT_NE (id.XgetUniqueKey(), firstKey);
    EXPECT_NE (id.XgetPackedAddress(), firstHash);
    EXPECT_EQ (id.XgetDeviceID(), 0x0F0000000A000008ull);
    EXPECT_EQ (id.XgetCachedUniqueKey(), id.XgetUniqueKey());
}

//==============================================================================
TEST (GenericParameterID, DefaultIsWrittenWithOnlyItsIP)
{
    XDSPGenericParameterID id;
    // The IP attribute is written even when empty, while every other attribute is left out as long
    // as it holds its default.
    EXPECT_EQ (saveToText (id), "\n<GENERIC_CONTROL IP=\"\">\n</GENERIC_CONTROL>");
}

TEST (GenericParameterID, KeyFieldsAreWrittenBeforeTheDeviceFields)
{
    XDSPGenericParameterID id;
    id.XappendKeyUInt16Field (80);
    id.getDeviceParameterFields().XappendUInt8Field (4);

    // The T attribute is the field's type number, here 3 for the 16-bit and 2 for the 8-bit
    // unsigned field. The texts are compared exactly, so the differing blanks in the two tags
    // count too.
    EXPECT_EQ (saveToText (id), "\n<GENERIC_CONTROL IP=\"\">"
                                "\n<KEY_ATTR T=\"3\" V=\"80\" > </KEY_ATTR>"
                                "\n<DEV_ATTR  T=\"2\" V=\"4\"> </DEV_ATTR>"
                                "\n</GENERIC_CONTROL>");
}

TEST (GenericParameterID, EveryAttributeOffItsDefaultIsWrittenAndReadBack)
{
    const auto id = makeConfigured();
    const auto text = saveToText (*id);

    // The attributes come in a fixed order that does not follow the setter calls: the minimum,
    // then the decimals, then the maximum.
    EXPECT_EQ (text, "\n<GENERIC_CONTROL IP=\"10.0.0.7\" PERIODIC_READ=\"FALSE\" DEVICE_PERM_ID=\"9\" PROTOCOL=\"3\""
                     " WRITE_MSG_ID=\"11\" WRITE_REPLY_ID=\"12\" READ_MSG_ID=\"13\" READ_REPLY_ID=\"14\""
                     " DSP_MIN=\"-1000\" DSP_DECIMAL=\"2\" DSP_MAX=\"1000\" DSP_UNIT=\"dB\" DESC_NAME=\"Zone 1 gain\">"
                     "\n<KEY_ATTR T=\"3\" V=\"80\" > </KEY_ATTR>"
                     "\n<KEY_ATTR T=\"12\" V=\"VOL\" > </KEY_ATTR>"
                     "\n<DEV_ATTR  T=\"2\" V=\"4\"> </DEV_ATTR>"
                     "\n</GENERIC_CONTROL>");

    const auto copy = loadFromText (text);
    // Saving the loaded copy must give the identical text, which shows that nothing is lost or
    // altered by reading. Equality is then asked from both sides, since each object runs its own
    // comparison.
    EXPECT_EQ (saveToText (*copy), text);
    EXPECT_TRUE (copy->XisEqual (*id));
    EXPECT_TRUE (id->XisEqual (*copy));
    EXPECT_TRUE (copy->XisSameParameter (*id));
    EXPECT_TRUE (copy->XisSameDevice (*id));
    EXPECT_EQ (copy->XgetUniqueKey(), id->XgetUniqueKey());
    EXPECT_EQ (copy->XgetDevicePermID(), 9);
    EXPECT_FALSE (copy->isPeriodicRead());
}

TEST (GenericParameterID, ReadsAbsentAttributesAsTheirDefaults)
{
    // The lower-case false and the 4x are deliberately malformed values, and all other attributes
    // are absent, so the checks below see the defaults.
    const auto id = loadFromText ("<GENERIC_CONTROL PERIODIC_READ=\"false\" PROTOCOL=\"4x\"/>");

    EXPECT_TRUE (id->isPeriodicRead()) << "only the exact FALSE turns periodic reading off";
    EXPECT_EQ (id->getProtocolID(), 4) << "numbers read as far as their digits go";
    EXPECT_EQ (id->getMaxValue(), 1);
    EXPECT_EQ (id->getMinValue(), 0);
    EXPECT_EQ (id->getDecimals(), 0);
    EXPECT_EQ (id->getIP(), "");
    EXPECT_EQ (id->getKeyFields().getNumFields(), 0);
}

TEST (GenericParameterID, KeyFieldsLoadLikeDeviceAttributes)
{
    // Each child covers one reading rule: a lower-case tag, a flag in the wrong case, the largest
    // 32-bit number, an unknown type 20, a foreign tag and a device field. Four of the six are key
    // fields, since OTHER is skipped and DEV_ATTR goes to the other buffer.
    const auto id = loadFromText ("<GENERIC_CONTROL IP=\"1.2.3.4\">"
                                  "<key_attr T=\"1\" V=\"01 2 zz\"/>"
                                  "<KEY_ATTR T=\"11\" V=\"true\"/>"
                                  "<KEY_ATTR T=\"4\" V=\"4294967295\"/>"
                                  "<KEY_ATTR T=\"20\" V=\"anything\"/>"
                                  "<OTHER T=\"2\" V=\"5\"/>"
                                  "<DEV_ATTR T=\"12\" V=\"dev\"/>"
                                  "</GENERIC_CONTROL>");

    const auto& keys = id->getKeyFields();
    ASSERT_EQ (keys.getNumFields(), 4) << "tags compare without case; other children are skipped";

    const juce::uint8* bytes = nullptr;
    int size = 0;
    ASSERT_TRUE (id->XgetKeyBinaryField (0, bytes, size));
    // Binary text is read as blank-separated hex bytes: 01 gives 1, the single digit 2 gives 2,
    // and zz, which has no hex digits, still takes up a byte of 0.
    EXPECT_EQ (std::vector<int> (bytes, bytes + size), (std::vector<int> { 0x01, 0x02, 0x00 }));

    // Starts as true so that the false checked below can only have come from the getter.
    bool flag = true;
    ASSERT_TRUE (id->XgetKeyBooleanField (1, flag));
    EXPECT_FALSE (flag) << "only the exact TRUE is true";

    juce::uint32 number = 0;
    ASSERT_TRUE (id->XgetKeyUInt32Field (2, number));
    EXPECT_EQ (number, 4294967295u);

    // A field of unknown type keeps its place and type number but holds no bytes, so the indices
    // of its neighbours do not shift.
    EXPECT_EQ (keys.getFieldType (3), 20);
    EXPECT_EQ (keys.getFieldSize (3), 0);

    juce::String text;
    ASSERT_TRUE (id->getDeviceParameterFields().XgetStringField (0, text));
    EXPECT_EQ (text, "dev");
}

TEST (GenericParameterID, FreeTextsAreEncodedSoTheyCannotBreakTheProject)
{
    XDSPGenericParameterID id;
    // Written raw, the quote would close the IP attribute and the rest would be read as a PROTOCOL
    // attribute of 9. The protocol 0 checked after loading shows that it remained part of the IP
    // text.
    id.setIP ("10.0.0.1\" PROTOCOL=\"9");
    id.setUnit ("<dB>&\"");

    const auto text = saveToText (id);
    EXPECT_EQ (text, "\n<GENERIC_CONTROL IP=\"10.0.0.1&quot; PROTOCOL=&quot;9\" DSP_UNIT=\"&lt;dB&gt;&amp;&quot;\">"
                     "\n</GENERIC_CONTROL>");

    const auto copy = loadFromText (text);
    EXPECT_EQ (copy->getIP(), id.getIP());
    EXPECT_EQ (copy->getUnit(), id.getUnit());
    EXPECT_EQ (copy->getProtocolID(), 0);
}

TEST (GenericParameterID, WritingStopsAtTheFirstRefusedWrite)
{
    const auto id = makeConfigured();

    // The configured identifier needs more than seven writes, so every round meets a refusal.
    // Attempts of exactly accepted + 1 mean that the refused write was the last one tried, with no
    // further output after it.
    for (int accepted = 0; accepted < 8; ++accepted)
    {
        XRefusingOutputStream stream (accepted);
        EXPECT_FALSE (id->XsaveXML (stream)) << accepted << " writes accepted";
        EXPECT_EQ (stream.getAttempts(), accepted + 1) << accepted << " writes accepted";
    }
}

//==============================================================================
TEST (GenericParameterID, ComparisonsNeedAnotherGenericIdentifier)
{
    const auto id = makeConfigured();
    const auto copy = reload (*id);
    // An identifier of another class behind the same base interface, which all three comparisons
    // must answer with false.
    XDSPTavrinParameterID device;

    EXPECT_FALSE (id->XisEqual (device));
    EXPECT_FALSE (id->XisSameDevice (device));
    EXPECT_FALSE (id->XisSameParameter (device));

    // One trailing blank is enough to make it another device, so the IP is not trimmed before
    // comparing.
    copy->setIP ("10.0.0.7 ");
    EXPECT_FALSE (copy->XisSameDevice (*id));

    // Same parameter: protocol, messages and range, whatever the keys.
    bool changed = false;
    copy->XsetKeyUInt16Field (0, 81);
    EXPECT_TRUE (copy->XisSameParameter (*id));
    EXPECT_FALSE (copy->XisEqual (*id)) << "equality follows the key fields";

    // Moves the read reply ID from 14 to 15, and one differing message ID already makes it another
    // parameter.
    copy->XsetReadReplyID (15, changed);
    EXPECT_FALSE (copy->XisSameParameter (*id));
}

TEST (GenericParameterID, CopyIsDeepAndTakesEveryField)
{
    const auto source = makeConfigured();
    // Gives the source a computed device ID. Without this call both IDs would be 0 and the
    // comparison below could not show that the value is copied.
    source->XgetUniqueKey();

    XDSPGenericParameterID copy;
    copy.XcopyFrom (*source);
    EXPECT_EQ (saveToText (copy), saveToText (*source));
    EXPECT_EQ (copy.XgetDeviceID(), source->XgetDeviceID());

    // Changing the source afterwards leaves the copy's buffers alone.
    source->XsetKeyStringField (1, "A much longer key text");
    source->getDeviceParameterFields().XsetUInt8Field (0, 5);

    juce::String key;
    ASSERT_TRUE (copy.XgetKeyStringField (1, key));
    EXPECT_EQ (key, "VOL");
    juce::uint8 device = 0;
    ASSERT_TRUE (copy.getDeviceParameterFields().XgetUInt8Field (0, device));
    EXPECT_EQ (device, 4);

    // From another kind only the description comes.
    XDSPTavrinParameterID other;
    other.setDescriptionName ("other");
    copy.XcopyFrom (other);
    EXPECT_EQ (copy.getDescriptionName(), "other");
    // The protocol 3 is still the one taken from the first source, so copying from another kind
    // does not reset the remaining attributes.
    EXPECT_EQ (copy.getProtocolID(), 3);
}

TEST (GenericParameterID, SettersReportChangesAndRefuseBadRanges)
{
    XDSPGenericParameterID id;
    bool changed = false;

    // The return value says whether the value was accepted, and the flag says whether it differed.
    // Setting the default 0 again is therefore accepted without a change.
    EXPECT_TRUE (id.XsetProtocolID (0, changed));
    EXPECT_FALSE (changed) << "an equal value is no change";
    EXPECT_TRUE (id.XsetProtocolID (2, changed));
    EXPECT_TRUE (changed);

    // Cleared by hand because the flag is still true from the accepted protocol change above.
    changed = false;
    // The highest number of decimals is 4, so 5 is refused and 4 is still accepted.
    EXPECT_FALSE (id.XsetDecimals (5, changed));
    EXPECT_TRUE (id.XsetDecimals (4, changed));
    EXPECT_EQ (id.getDecimals(), 4);

    changed = false;
    EXPECT_FALSE (id.XsetMinValue (2, changed)) << "above the maximum 1";
    EXPECT_FALSE (changed);
    EXPECT_EQ (id.getMinValue(), 0);
    EXPECT_FALSE (id.XsetMaxValue (-1, changed)) << "below the minimum 0";
    EXPECT_EQ (id.getMaxValue(), 1);
    // The minimum may equal the maximum: with the range at 0 to 1, a minimum of 1 is accepted
    // where 2 was not.
    EXPECT_TRUE (id.XsetMinValue (1, changed));
    EXPECT_TRUE (changed);
}

TEST (GenericParameterID, KeyFieldOperationsCheckIndexAndType)
{
    XDSPGenericParameterID id;
    // Appending returns the index of the new field, counted from 0.
    EXPECT_EQ (id.XappendKeyInt8Field (-3), 0);
    EXPECT_EQ (id.XappendKeyDoubleField (0.5), 1);

    juce::uint8 wrongType = 0;
    // Types must match exactly, not just in size: a signed 8-bit field cannot be read as an
    // unsigned one, nor a double field set as a float.
    EXPECT_FALSE (id.XgetKeyUInt8Field (0, wrongType));
    EXPECT_FALSE (id.XsetKeyFloatField (1, 1.0f));
    // Only indices 0 and 1 exist, so setting index 2 is refused and does not add a field.
    EXPECT_FALSE (id.XsetKeyInt8Field (2, 1));

    juce::int8 value = 0;
    EXPECT_TRUE (id.XsetKeyInt8Field (0, 5));
    ASSERT_TRUE (id.XgetKeyInt8Field (0, value));
    EXPECT_EQ (value, 5);

    id.getDeviceParameterFields().XappendUInt8Field (1);
    id.XclearAllFields();
    EXPECT_EQ (id.getKeyFields().getNumFields(), 0);
    EXPECT_EQ (id.getDeviceParameterFields().getNumFields(), 0);
}

TEST (GenericParameterID, DebugTextListsTheDeviceParameterBytes)
{
    XDSPGenericParameterID id;
    EXPECT_EQ (id.XgetDebugText(), "Parameter Other Value:");

    id.getDeviceParameterFields().XappendUInt16Field (0x1a0b);
    id.getDeviceParameterFields().XappendUInt8Field (0xff);
    // The bytes appear as stored, two hex digits and a blank each: 0x1a0b gives 0b 1a because its
    // low byte comes first, then ff follows.
    EXPECT_EQ (id.XgetDebugText(), "Parameter Other Value:0b 1a ff ");
}

//==============================================================================
TEST (GenericParameterID, InitialisedFromTheProtocolsParameterDefinitions)
{
    // The type number of each definition picks the field to add, and its default text is read by
    // that type: 20 20 20 20 as four hex bytes, but 513 as a decimal number.
    const auto definition = juce::parseXML ("<DEFINITION>"
                                            "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"1\" NAME=\"empty\" DEFAULT=\"\"/>"
                                            "<KEY_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"1\" NAME=\"blanks\" DEFAULT=\"20 20 20 20\"/>"
                                            "<KEY_PARAM_ID ID=\"3\" PARAM_ID_D_TYPE=\"3\" NAME=\"channel\" DEFAULT=\"513\"/>"
                                            "<KEY_PARAM_ID ID=\"4\" PARAM_ID_D_TYPE=\"0\" NAME=\"invalid\" DEFAULT=\"1\"/>"
                                            "<DEVICE_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" NAME=\"device\" DEFAULT=\"7\"/>"
                                            "</DEFINITION>");
    ASSERT_NE (definition, nullptr);

    XGenericProtocolDescription description;
    ASSERT_TRUE (description.XloadXML (*definition));

    XDSPGenericParameterID id;
    // Old contents in both buffers, so that the counts checked below also prove that initialising
    // replaces fields instead of adding to them.
    id.XappendKeyUInt8Field (99);
    id.getDeviceParameterFields().XappendStringField ("old");
    XinitializeParameterID (description, id);

    const auto& keys = id.getKeyFields();
    ASSERT_EQ (keys.getNumFields(), 3) << "the old fields go; a definition of no type adds none";
    EXPECT_EQ (keys.getFieldType (0), 1);
    EXPECT_EQ (keys.getFieldSize (0), 1) << "an empty binary default is one byte 00";
    EXPECT_EQ (keys.getFieldSize (1), 4);
    // One byte 00 for the empty default, four bytes 20 for the blanks, then 513, which is 0x0201,
    // low byte first as 01 02.
    EXPECT_EQ (bytesOf (keys), (std::vector<int> { 0x00, 0x20, 0x20, 0x20, 0x20, 0x01, 0x02 }));

    const auto& device = id.getDeviceParameterFields();
    ASSERT_EQ (device.getNumFields(), 1);
    juce::uint8 number = 0;
    ASSERT_TRUE (device.XgetUInt8Field (0, number));
    EXPECT_EQ (number, 7);
}

//==============================================================================
TEST (GenericParameterID, KeyFieldsTakeMessageFieldBytesByTheFieldType)
{
    // The order of appending fixes which index has which type: 0 to 6 are 8-bit, 16-bit, 32-bit,
    // text, binary, double and 64-bit. The calls below choose their target by this index.
    XDSPGenericParameterID id;
    id.XappendKeyUInt8Field (0);
    id.XappendKeyUInt16Field (0);
    id.XappendKeyInt32Field (0);
    id.XappendKeyStringField ({});
    id.XappendKeyBinaryField (nullptr, 0);
    id.XappendKeyDoubleField (0);
    id.XappendKeyInt64Field (0);

    // Low byte first, so the 16-bit field reads these as 0x1234, while the 8-bit field takes only
    // the first byte, 0x34.
    const juce::uint8 word[] = { 0x34, 0x12 };
    // The byte 0xC0 never occurs in well-formed UTF-8, so it must come back as the replacement
    // character, with the letters around it kept.
    const juce::uint8 text[] = { 'a', 0xC0, 'b' };
    const double two = 2.0;
    const juce::uint8 three[] = { 3 };

    // The second argument is the message field's type, which has to fit the type of the key field
    // at the index given third. The pointer and byte count follow.
    EXPECT_TRUE (xsetKeyFieldFromBytes (id, 11, 1, word, 2));
    EXPECT_TRUE (xsetKeyFieldFromBytes (id, 10, 0, word, 2)) << "extra bytes are ignored";
    EXPECT_TRUE (xsetKeyFieldFromBytes (id, 30, 3, text, 3));
    EXPECT_TRUE (xsetKeyFieldFromBytes (id, 0, 4, word, 2));
    EXPECT_TRUE (xsetKeyFieldFromBytes (id, 34, 5, reinterpret_cast<const juce::uint8*> (&two), 8));
    EXPECT_TRUE (xsetKeyFieldFromBytes (id, 17, 6, three, 1)) << "missing high bytes are zero";

    juce::uint8 u8 = 0;
    juce::uint16 u16 = 0;
    juce::String s;
    const juce::uint8* bytes = nullptr;
    int size = 0;
    double d = 0;
    juce::int64 i64 = 0;
    EXPECT_TRUE (id.XgetKeyUInt8Field (0, u8));
    EXPECT_EQ (u8, 0x34);
    EXPECT_TRUE (id.XgetKeyUInt16Field (1, u16));
    EXPECT_EQ (u16, 0x1234);
    EXPECT_TRUE (id.XgetKeyStringField (3, s));
    // The literal is split before the b because b is a hex digit and would otherwise be read as
    // part of the escape sequence.
    EXPECT_EQ (s, juce::String (juce::CharPointer_UTF8 ("a\xef\xbf\xbd" "b"))) << "an ill-formed byte is replaced";
    EXPECT_TRUE (id.XgetKeyBinaryField (4, bytes, size));
    EXPECT_EQ (std::vector<int> (bytes, bytes + size), std::vector<int> ({ 0x34, 0x12 }));
    EXPECT_TRUE (id.XgetKeyDoubleField (5, d));
    EXPECT_EQ (d, 2.0);
    EXPECT_TRUE (id.XgetKeyInt64Field (6, i64));
    EXPECT_EQ (i64, 3);

    // The wire's 0-based device number becomes the 1-based one of the device parameters.
    const juce::uint8 deviceNumber[] = { 0 };
    juce::int32 i32 = 0;
    // For this field type the value is raised by one on its way into the key, so the byte 0 is
    // stored as 1.
    EXPECT_TRUE (xsetKeyFieldFromBytes (id, 42, 2, deviceNumber, 1));
    EXPECT_TRUE (id.XgetKeyInt32Field (2, i32));
    EXPECT_EQ (i32, 1);

    // Refused, changing nothing: another data type, a missing field, no bytes, a type without a key.
    EXPECT_FALSE (xsetKeyFieldFromBytes (id, 12, 1, word, 2));
    // There are seven key fields, so index 9 lies past the last one.
    EXPECT_FALSE (xsetKeyFieldFromBytes (id, 10, 9, word, 2));
    EXPECT_FALSE (xsetKeyFieldFromBytes (id, 10, 0, word, 0));
    EXPECT_FALSE (xsetKeyFieldFromBytes (id, 10, 0, nullptr, 2));
    EXPECT_FALSE (xsetKeyFieldFromBytes (id, 100, 0, word, 2));
    // Fields 0 and 1 were targets of refused calls, so they are read again to show that their
    // earlier values still stand.
    EXPECT_TRUE (id.XgetKeyUInt8Field (0, u8));
    EXPECT_EQ (u8, 0x34);
    EXPECT_TRUE (id.XgetKeyUInt16Field (1, u16));
    EXPECT_EQ (u16, 0x1234);
}
