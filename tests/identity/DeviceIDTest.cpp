/*
 * Exercises a device record through its setters, its loader and its writer, and checks what the
 * getters then report. A typical case fills a record from a small DEVICE element or by setters,
 * performs one operation, and compares the texts, address bytes and written attributes with
 * literal values. Two kinds of state are kept apart throughout: saved fields go through the XML
 * and mostly decide equality, while status word, local flags and progress stay local to one
 * object. The IP text and broadcast address are derived, so the cases check them after loading,
 * after setting and after copying. The closing cases cover an output stream that refuses writes
 * and a record read while another thread copies into it.
 */
#include "identity/XDeviceID.h"

#include "XDeviceIDTestSupport.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

using namespace XDeviceIDTestSupport;

namespace
{
    // A record with every saved field away from its initial value.
    void fill (XDeviceID& record, const juce::String& gateway = "192.168.1.1",
               const juce::String& mask = "255.255.255.0")
    {
        // The gateway and mask are pasted into the element text as they are, so a caller must pass
        // values without quotes or markup. The ID needs 57 bits and is odd, so a reader that went
        // through a double would round it and fail the exact comparisons. The entities in NAME are
        // decoded on loading: the record holds "Stage & <Left>".
        load (record, R"(<DEVICE ID="81985529216486895" NAME="Stage &amp; &lt;Left&gt;" MODEL_NAME="HX-800")"
                      R"( VERSION="2.1.7" MAC="00-1D-C1-0A-FF-3B" IP="192.168.1.20" GATEWAY=")" + gateway
                    + R"(" SUBNET_MASK=")" + mask + R"(" DHCP="0" PRESET_HASH_3="abc" PRESET_HASH_199="zz"/>)");
    }
}

//==============================================================================
TEST (DeviceID, FreshRecordHoldsItsInitialValues)
{
    XDeviceID record;

    EXPECT_EQ (record.XgetID(), 0u);
    EXPECT_TRUE (record.XgetName().isEmpty());
    EXPECT_TRUE (record.XgetIPAddressText().isEmpty()) << "a fresh IP text is empty, not 0.0.0.0";
    // The broadcast address is the IP with the host bits set, in each byte ip | ~mask. With both
    // at zero that gives 0 | 255 = 255 four times, so even an unconfigured record has a full
    // broadcast address while its IP text is still empty.
    EXPECT_EQ (record.XgetBroadcastAddressText(), "255.255.255.255");
    EXPECT_EQ (bytes4 (record.XgetBroadcastAddress()), (Bytes4 { 255, 255, 255, 255 }));
    EXPECT_EQ (bytes4 (record.XgetIPAddress()), (Bytes4 { 0, 0, 0, 0 }));
    EXPECT_EQ (bytes6 (record.XgetMACAddress()), (Bytes6 {}));
    // DHCP starts on here, yet a loaded element without the attribute turns it off. The two
    // defaults differ on purpose of the checks below, so changing one must not change the other.
    EXPECT_TRUE (record.XisDHCP());
    EXPECT_EQ (record.XgetStatusWord(), 0u);
    EXPECT_EQ (record.XgetLocalFlags(), 0u);
    EXPECT_EQ (record.XgetProgress(), 0.0);
}

// The bound counts UTF-8 bytes, not characters, and applies both to the setter and to loading.
TEST (DeviceID, ANameIsHeldToItsBoundWithoutCuttingACharacter)
{
    const auto euro = juce::String::charToString ((juce::juce_wchar) 0x20AC);     // three bytes
    const auto bound = (int) XDeviceID::maxNameBytes;

    struct Case { const char* name; juce::String given, kept; };
    // The case across the bound has bound - 1 single bytes and then a three-byte character, bound
    // + 2 bytes in all. Cutting at the bound would leave one stray byte of that character, so the
    // whole character goes and bound - 1 bytes remain. The last case repeats the three-byte
    // character as often as it fits, and nothing may be lost.
    const Case cases[] = {
        { "short", "Stage Rack", "Stage Rack" },
        { "exactly the bound", juce::String::repeatedString ("a", bound), juce::String::repeatedString ("a", bound) },
        { "one byte above", juce::String::repeatedString ("a", bound + 1), juce::String::repeatedString ("a", bound) },
        { "megabytes", juce::String::repeatedString ("N", 4 << 20), juce::String::repeatedString ("N", bound) },
        { "a character across the bound", juce::String::repeatedString ("a", bound - 1) + euro,
          juce::String::repeatedString ("a", bound - 1) },
        { "characters up to the bound", juce::String::repeatedString (euro, bound / 3), juce::String::repeatedString (euro, bound / 3) },
    };

    for (const auto& c : cases)
    {
        XDeviceID record;
        record.XsetName (c.given);
        EXPECT_EQ (record.XgetName(), c.kept) << c.name;

        // The same from a stored list.
        juce::XmlElement element ("DEVICE");
        // The attribute is set on the element object, so the overlong name reaches the loader
        // without being parsed from text first.
        element.setAttribute ("NAME", c.given);
        XDeviceID loaded;
        loaded.XloadXMLElement (element);
        EXPECT_EQ (loaded.XgetName(), c.kept) << c.name << ", loaded";
    }
}

// Control characters are replaced when the name is set, not when it is written. Otherwise the name
// in memory would differ from the one read back, and a record would no longer equal its own saved
// copy.
TEST (DeviceID, ANameIsKeptAsTheListStoresItAndReadsBackUnchanged)
{
    const auto character = [] (int c) { return juce::String::charToString ((juce::juce_wchar) c); };
    const auto bound = (int) XDeviceID::maxNameBytes;
    const auto escape = juce::String::charToString ((juce::juce_wchar) 0x1B);
    const auto replacement = juce::String::charToString ((juce::juce_wchar) 0xFFFD);     // three bytes

    struct Case { const char* name; juce::String given, kept; };
    // The bound applies to the name after replacement, which turns a one-byte control character
    // into three bytes. With bound - 3 letters and three escapes the input fits exactly, but only
    // one replacement fits behind the letters. With bound - 2 letters and one escape the input is
    // one byte under the bound, the replaced form one byte over it, so the replacement is dropped
    // whole. U+0080 to U+009F count as controls, while U+00A0 is kept.
    const Case cases[] = {
        { "control characters within the bound", "Rack" + escape + "[2J" + juce::String::charToString (1),
          "Rack" + replacement + "[2J" + replacement },
        { "control characters at the bound", juce::String::repeatedString ("a", bound - 3) + escape + escape + escape,
          juce::String::repeatedString ("a", bound - 3) + replacement },
        { "a replacement across the bound", juce::String::repeatedString ("a", bound - 2) + escape,
          juce::String::repeatedString ("a", bound - 2) },
        { "line breaks and tabs stay", "Stage\tLeft\r\nRack", "Stage\tLeft\r\nRack" },
        { "DEL and the C1 controls", "Rack" + character (0x7F) + "x" + character (0x80) + character (0x85) + character (0x9B) + "[2J"
                                     + character (0x9F) + character (0xA0),
          "Rack" + replacement + "x" + replacement + replacement + replacement + "[2J" + replacement + character (0xA0) },
    };

    for (const auto& c : cases)
    {
        XDeviceID record;
        record.XsetName (c.given);
        EXPECT_EQ (record.XgetName(), c.kept) << c.name;
        EXPECT_LE (record.XgetName().getNumBytesAsUTF8(), XDeviceID::maxNameBytes) << c.name;

        // Stored, read back and stored again: the same name and the same text each time.
        const auto loaded = saveAndLoad (record);
        // Replacement and cutting must have no further effect on a name that has been through them
        // once. If a second pass still changed it, the name would drift with each save and load.
        EXPECT_EQ (loaded->XgetName(), record.XgetName()) << c.name;
        EXPECT_EQ (elementText (*loaded), elementText (record)) << c.name;
        EXPECT_EQ (saveAndLoad (*loaded)->XgetName(), record.XgetName()) << c.name << ", second start";
    }
}

TEST (DeviceID, FreshRecordWritesOnlyTheAlwaysWrittenAttributes)
{
    XDeviceID record;

    EXPECT_EQ (elementText (record),
               "\n<DEVICE ID=\"0\" MAC=\"00-00-00-00-00-00\" IP=\"0.0.0.0\" GATEWAY=\"0.0.0.0\""
               " SUBNET_MASK=\"0.0.0.0\" DHCP=\"1\">\n</DEVICE>");
}

TEST (DeviceID, WritesEveryFieldInOrderWithFreeTextsEncoded)
{
    XDeviceID record;
    fill (record);
    // Hash 10 is added after 3 and 199 were loaded, yet it has to come out between them: the order
    // is by number, neither by insertion nor by text, which would put 10 and 199 before 3.
    record.XsetPresetHash (10, "h\"10");

    EXPECT_EQ (attributesText (record),
               " ID=\"81985529216486895\" NAME=\"Stage &amp; &lt;Left&gt;\" MODEL_NAME=\"HX-800\" VERSION=\"2.1.7\""
               " MAC=\"00-1D-C1-0A-FF-3B\" IP=\"192.168.1.20\" GATEWAY=\"192.168.1.1\" SUBNET_MASK=\"255.255.255.0\""
               " DHCP=\"0\" PRESET_HASH_3=\"abc\" PRESET_HASH_10=\"h&quot;10\" PRESET_HASH_199=\"zz\"");
}

TEST (DeviceID, NeverWritesTheTransientState)
{
    XDeviceID record;
    // 0x805 is 2053 in decimal, and the search below looks for both spellings.
    record.XsetStatusWord (0x805);
    record.XsetLocalFlags (0x30);
    record.XsetProgress (0.5, "Loading");

    const auto text = elementText (record);

    for (auto* word : { "0x805", "2053", "Loading", "0.5", "255.255.255.255", "BROADCAST" })
        EXPECT_FALSE (text.contains (word)) << "written: " << word;
}

//==============================================================================
TEST (DeviceID, SaveThenLoadGivesAnEqualRecord)
{
    struct Case { const char* name; std::function<void (XDeviceID&)> prepare; };
    // The version "&amp;" is meant literally: its ampersand has to be encoded again, or it would
    // come back as a single "&". In the non-ASCII name the literal is split before the "d",
    // because a hex escape takes in all hex digits that follow and would swallow it. The two large
    // keys do not fit a signed 64-bit integer, so they fail if the key is written or read as
    // signed.
    const Case cases[] = {
        { "fresh record", [] (XDeviceID&) {} },
        { "every field set", [] (XDeviceID& r) { fill (r); } },
        { "texts with all five special characters",
          [] (XDeviceID& r) { r.XsetName ("a&b\"c'd<e>f"); r.XsetModelName ("<<>>"); r.XsetVersion ("&amp;"); } },
        { "non-ASCII name",
          [] (XDeviceID& r) { r.XsetName (juce::String (juce::CharPointer_UTF8 ("B\xc3\xbchne S\xc3\xbc" "d"))); } },
        { "key above the signed 64-bit range",
          [] (XDeviceID& r) { r.XsetID (std::numeric_limits<juce::uint64>::max() - 1); } },
        { "largest key", [] (XDeviceID& r) { r.XsetID (std::numeric_limits<juce::uint64>::max()); } },
        { "DHCP off", [] (XDeviceID& r) { r.XsetDHCP (false); } },
    };

    for (const auto& c : cases)
    {
        XDeviceID record;
        c.prepare (record);
        const auto loaded = saveAndLoad (record);

        EXPECT_TRUE (loaded->XisEqual (record)) << c.name << "\n" << elementText (record);
        EXPECT_EQ (loaded->XgetID(), record.XgetID()) << c.name;
        EXPECT_EQ (loaded->XgetName(), record.XgetName()) << c.name;

        // XisEqual ignores the preset hashes, so a hash lost on the way would go unnoticed without
        // this loop over all slots.
        for (int n = 0; n < XDeviceID::XnumPresetHashes; ++n)
            EXPECT_EQ (loaded->XgetPresetHash (n), record.XgetPresetHash (n)) << c.name << ", preset " << n;
    }
}

TEST (DeviceID, PresetHashWithMarkupCharactersSurvivesSaveAndLoad)
{
    XDeviceID record;
    // Written without encoding, this value would end its own attribute and the DEVICE element and
    // begin a second element. Quote, angle brackets and ampersand all have to come back as plain
    // characters of the hash.
    record.XsetPresetHash (4, "x\"/><EVIL a=\"&");

    const auto loaded = saveAndLoad (record);

    EXPECT_EQ (loaded->XgetPresetHash (4), "x\"/><EVIL a=\"&");
}

//==============================================================================
TEST (DeviceID, LoadsTheKeyAsADecimalNumber)
{
    struct Case { const char* text; juce::uint64 expected; };
    // The results are those of strtoull in base 10. Leading blanks and a plus sign are passed
    // over, reading stops at the first character that is no digit, and text without digits gives
    // 0. A minus sign wraps, so "-1" becomes 2^64 - 1, and a number too large for 64 bits is held
    // at that same maximum.
    const Case cases[] = {
        { "123", 123 },
        { "  42", 42 },
        { "+7", 7 },
        { "12abc", 12 },
        { "abc", 0 },
        { "", 0 },
        { "-1", std::numeric_limits<juce::uint64>::max() },
        { "9223372036854775808", 9223372036854775808ull },
        { "18446744073709551615", std::numeric_limits<juce::uint64>::max() },
        { "99999999999999999999999", std::numeric_limits<juce::uint64>::max() },
    };

    for (const auto& c : cases)
    {
        XDeviceID record;
        // The earlier key makes it visible that loading replaces it: an unreadable ID must give 0
        // and not leave 555 behind.
        record.XsetID (555);
        juce::XmlElement element ("DEVICE");
        element.setAttribute ("ID", c.text);

        record.XloadXML (element);
        EXPECT_EQ (record.XgetID(), c.expected) << "ID=\"" << c.text << "\"";
    }

    XDeviceID record;
    record.XsetID (555);
    load (record, "<DEVICE/>");
    EXPECT_EQ (record.XgetID(), 0u) << "absent ID";
}

TEST (DeviceID, ALoadedRecordWithoutDHCPHasAStaticAddress)
{
    struct Case { const char* element; bool dhcp; };
    // A fresh record has DHCP on, so the element without the attribute passes only if loading
    // actively switches it off. "FALSE" holds no digits and reads as 0.
    const Case cases[] = {
        { "<DEVICE/>", false },
        { "<DEVICE DHCP=\"1\"/>", true },
        { "<DEVICE DHCP=\"0\"/>", false },
        { "<DEVICE DHCP=\"FALSE\"/>", false },
        { "<DEVICE DHCP=\"257\"/>", true },    // kept to 8 bits: 1
        { "<DEVICE DHCP=\"256\"/>", false },   // kept to 8 bits: 0
    };

    for (const auto& c : cases)
    {
        XDeviceID record;
        load (record, c.element);
        EXPECT_EQ (record.XisDHCP(), c.dhcp) << c.element;
    }
}

TEST (DeviceID, LoadingDerivesTheIPTextAndTheBroadcastAddress)
{
    struct Case { const char* ip; const char* mask; const char* ipText; Bytes4 broadcast; const char* broadcastText; };
    const Case cases[] = {
        { "192.168.1.20", "255.255.255.0", "192.168.1.20", { 192, 168, 1, 255 }, "192.168.1.255" },
        { "192.168.1.20", "0.0.0.0", "192.168.1.20", { 255, 255, 255, 255 }, "255.255.255.255" },
        { "172.16.5.4", "255.240.0.0", "172.16.5.4", { 172, 31, 255, 255 }, "172.31.255.255" },
        { "10.1.2.3", "255.255.255.255", "10.1.2.3", { 10, 1, 2, 3 }, "10.1.2.3" },
        { "256.1.1.1", "255.255.255.0", "0.0.0.0", { 0, 0, 0, 255 }, "0.0.0.255" },
        { "1.2.3", "255.0.0.0", "0.0.0.0", { 0, 255, 255, 255 }, "0.255.255.255" },
    };

    for (const auto& c : cases)
    {
        XDeviceID record;
        juce::XmlElement element ("DEVICE");
        element.setAttribute ("IP", c.ip);
        element.setAttribute ("SUBNET_MASK", c.mask);
        record.XloadXML (element);

        const auto context = juce::String (c.ip) + " / " + c.mask;
        EXPECT_EQ (record.XgetIPAddressText(), c.ipText) << context;
        EXPECT_EQ (bytes4 (record.XgetBroadcastAddress()), c.broadcast) << context;
        EXPECT_EQ (record.XgetBroadcastAddressText(), c.broadcastText) << context;
    }
}

TEST (DeviceID, SettingTheIPAddressKeepsTheNumbersInTheOrderTyped)
{
    XDeviceID record;
    load (record, R"(<DEVICE SUBNET_MASK="255.255.0.0"/>)");

    const juce::uint8 address[4] = { 192, 168, 1, 10 };
    record.XsetIPAddress (address);

    EXPECT_EQ (bytes4 (record.XgetIPAddress()), (Bytes4 { 192, 168, 1, 10 }));
    EXPECT_EQ (record.XgetIPAddressText(), "192.168.1.10");
    EXPECT_EQ (bytes4 (record.XgetBroadcastAddress()), (Bytes4 { 192, 168, 255, 255 }));
    EXPECT_EQ (record.XgetBroadcastAddressText(), "192.168.255.255");
    EXPECT_TRUE (attributesText (record).contains (" IP=\"192.168.1.10\""));
}

TEST (DeviceID, SettingTheMaskRecomputesTheBroadcastAddressWhileTheGatewayChangesNothingElse)
{
    XDeviceID record;
    load (record, R"(<DEVICE IP="10.1.2.3" SUBNET_MASK="255.255.255.0"/>)");

    const juce::uint8 gateway[4] = { 10, 1, 2, 254 };
    record.XsetGateway (gateway);

    EXPECT_EQ (bytes4 (record.XgetGateway()), (Bytes4 { 10, 1, 2, 254 }));
    EXPECT_EQ (bytes4 (record.XgetBroadcastAddress()), (Bytes4 { 10, 1, 2, 255 }));

    const juce::uint8 mask[4] = { 255, 255, 0, 0 };
    // The new mask is combined with the IP already stored: 2 | 255 and 3 | 255 give 10.1.255.255.
    record.XsetSubnetMask (mask);

    EXPECT_EQ (bytes4 (record.XgetSubnetMask()), (Bytes4 { 255, 255, 0, 0 }));
    EXPECT_EQ (bytes4 (record.XgetBroadcastAddress()), (Bytes4 { 10, 1, 255, 255 }));
    EXPECT_EQ (record.XgetBroadcastAddressText(), "10.1.255.255");
    EXPECT_EQ (bytes4 (record.XgetGateway()), (Bytes4 { 10, 1, 2, 254 }));
}

TEST (DeviceID, TheSettersGiveTheBroadcastAddressWhicheverOfIPAndMaskComesFirst)
{
    struct Case { const char* name; Bytes4 ip; Bytes4 mask; Bytes4 broadcast; const char* broadcastText; };
    const Case cases[] = {
        { "class C", { 192, 168, 1, 20 }, { 255, 255, 255, 0 }, { 192, 168, 1, 255 }, "192.168.1.255" },
        { "class A", { 10, 1, 2, 3 }, { 255, 0, 0, 0 }, { 10, 255, 255, 255 }, "10.255.255.255" },
        { "host mask", { 10, 1, 2, 3 }, { 255, 255, 255, 255 }, { 10, 1, 2, 3 }, "10.1.2.3" },
        { "empty mask", { 192, 168, 1, 20 }, { 0, 0, 0, 0 }, { 255, 255, 255, 255 }, "255.255.255.255" },
    };

    for (const auto& c : cases)
    {
        for (const bool maskFirst : { false, true })
        {
            XDeviceID record;

            if (maskFirst)
                record.XsetSubnetMask (c.mask.data());

            record.XsetIPAddress (c.ip.data());

            if (! maskFirst)
                record.XsetSubnetMask (c.mask.data());

            const auto context = juce::String (c.name) + (maskFirst ? ", mask first" : ", IP first");
            EXPECT_EQ (bytes4 (record.XgetBroadcastAddress()), c.broadcast) << context;
            EXPECT_EQ (record.XgetBroadcastAddressText(), c.broadcastText) << context;
        }
    }
}

TEST (DeviceID, LoadsMACTextsWithEitherSeparatorAndCase)
{
    struct Case { const char* text; Bytes6 expected; };
    // Separators may be mixed within one text, and a group may have a single digit, so a final "3"
    // reads as 0x03. Text without separators or with only five groups gives six zero bytes, not a
    // partly filled address.
    const Case cases[] = {
        { "00:1d:C1:0a:FF:3b", { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x3B } },
        { "00-1D-C1:0A-FF:3B", { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x3B } },
        { "00:1D:C1:0A:FF:3", { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x03 } },
        { "001DC10AFF3B", {} },
        { "00:1D:C1:0A:FF", {} },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        XDeviceID record;
        // A nonzero address beforehand shows that unreadable text clears the old one instead of
        // leaving it in place.
        const juce::uint8 previous[6] = { 1, 2, 3, 4, 5, 6 };
        record.XsetMACAddress (previous);

        juce::XmlElement element ("DEVICE");
        element.setAttribute ("MAC", c.text);
        record.XloadXML (element);

        EXPECT_EQ (bytes6 (record.XgetMACAddress()), c.expected) << "MAC=\"" << c.text << "\"";
    }
}

TEST (DeviceID, LoadingReplacesThePresetHashesWithThoseOfTheElement)
{
    XDeviceID record;
    record.XsetPresetHash (7, "old seven");
    record.XsetPresetHash (3, "old three");

    // Hash 7 is absent from the element and must vanish, so loading empties the table before it
    // takes the new values. An empty attribute such as number 5 ends up the same as an absent one,
    // and number 200 lies past the last slot, 199.
    load (record, R"(<DEVICE PRESET_HASH_3="new three" PRESET_HASH_5="" PRESET_HASH_200="never"/>)");

    for (int n = 0; n < XDeviceID::XnumPresetHashes; ++n)
        EXPECT_EQ (record.XgetPresetHash (n), n == 3 ? "new three" : "") << "preset " << n;

    EXPECT_TRUE (record.XgetPresetHash (200).isEmpty());
}

TEST (DeviceID, StoresPresetHashesOnlyForNumbers0To199)
{
    XDeviceID record;

    // Numbers outside the range are ignored without an error. Cut to 16 bits, 65536 + 3 would
    // become 3 and overwrite a valid slot, so the range has to be checked on the full int.
    for (int n : { -1, 200, 65536, 65536 + 3 })
        record.XsetPresetHash (n, "ignored");

    record.XsetPresetHash (0, "first");
    record.XsetPresetHash (199, "last");

    for (int n = 0; n < XDeviceID::XnumPresetHashes; ++n)
        EXPECT_EQ (record.XgetPresetHash (n), n == 0 ? "first" : n == 199 ? "last" : "") << "preset " << n;

    // Reading outside the range gives an empty text, the same answer as for an unused slot.
    EXPECT_TRUE (record.XgetPresetHash (200).isEmpty());
    EXPECT_TRUE (record.XgetPresetHash (-1).isEmpty());

    record.XclearPresetHashes();
    EXPECT_TRUE (record.XgetPresetHash (0).isEmpty());
    EXPECT_TRUE (record.XgetPresetHash (199).isEmpty());
}

//==============================================================================
TEST (DeviceID, EqualityComparesTheIdentityFieldsOnly)
{
    const juce::uint8 otherBytes[6] = { 9, 9, 9, 9, 9, 9 };
    // The last member of a case says whether the record should still be equal after the change.
    // "hx-800" differs from the loaded model only in case, so texts are compared case-sensitively.
    // Gateway and mask are varied by filling the record again with one value replaced, which
    // leaves the other saved fields as they were.
    const std::vector<EqualityCase<XDeviceID>> cases = {
        { "ID", [] (XDeviceID& r) { r.XsetID (2); }, false },
        { "NAME", [] (XDeviceID& r) { r.XsetName ("stage left"); }, false },
        { "MODEL_NAME", [] (XDeviceID& r) { r.XsetModelName ("hx-800"); }, false },
        { "VERSION", [] (XDeviceID& r) { r.XsetVersion ("2.1.8"); }, false },
        { "MAC", [&] (XDeviceID& r) { r.XsetMACAddress (otherBytes); }, false },
        { "IP", [&] (XDeviceID& r) { r.XsetIPAddress (otherBytes); }, false },
        { "GATEWAY", [] (XDeviceID& r) { fill (r, "192.168.1.2"); }, false },
        { "SUBNET_MASK", [] (XDeviceID& r) { fill (r, "192.168.1.1", "255.255.0.0"); }, false },
        { "DHCP", [] (XDeviceID& r) { r.XsetDHCP (true); }, false },
        { "preset hashes", [] (XDeviceID& r) { r.XsetPresetHash (3, "other"); r.XsetPresetHash (8, "new"); }, true },
        { "status word", [] (XDeviceID& r) { r.XsetStatusWord (0xFFFF); }, true },
        { "local flags", [] (XDeviceID& r) { r.XsetLocalFlags (0x3C); }, true },
        { "progress", [] (XDeviceID& r) { r.XsetProgress (0.75, "Busy"); }, true },
    };

    expectEqualityAfterChanges<XDeviceID> (cases, [] (XDeviceID& r) { fill (r); });
}

TEST (DeviceID, CopyTakesTheFieldsAndOptionallyThePresetHashes)
{
    XDeviceID source;
    fill (source);
    source.XsetStatusWord (0x40);
    source.XsetProgress (0.5, "Loading");

    for (const bool keep : { false, true })
    {
        XDeviceID target;
        // The source has no hash 7, so this slot tells the two modes apart: it survives when
        // hashes are kept and is emptied when they are copied. The copy therefore replaces the
        // whole table and does not merge into it.
        target.XsetPresetHash (7, "target's own");
        target.XsetStatusWord (0x2);
        target.XsetLocalFlags (0x20);

        target.XcopyFrom (source, keep);

        const auto context = keep ? "keeping preset hashes" : "copying preset hashes";
        EXPECT_TRUE (target.XisEqual (source)) << context;
        EXPECT_EQ (target.XgetIPAddressText(), "192.168.1.20") << context;
        EXPECT_EQ (target.XgetBroadcastAddressText(), "192.168.1.255") << context;
        EXPECT_EQ (bytes4 (target.XgetBroadcastAddress()), (Bytes4 { 192, 168, 1, 255 })) << context;
        EXPECT_EQ (target.XgetPresetHash (7), keep ? "target's own" : "") << context;
        EXPECT_EQ (target.XgetPresetHash (3), keep ? "" : "abc") << context;
        EXPECT_EQ (target.XgetPresetHash (199), keep ? "" : "zz") << context;
        // The source has status word 0x40 and a running progress, but the target keeps its own 0x2
        // and 0x20. Copying the flags would also bring over the source's operation flag without an
        // operation in the target.
        EXPECT_EQ (target.XgetStatusWord(), 0x2u) << context;
        EXPECT_EQ (target.XgetLocalFlags(), 0x20u) << context;
        EXPECT_TRUE (target.XgetProgressText().isEmpty()) << context;
    }
}

TEST (DeviceID, CopyOntoItselfLosesNothing)
{
    XDeviceID record;
    fill (record);

    // Source and target are the same object here. A copy that emptied the hash table before
    // reading the source would lose both hashes.
    record.XcopyFrom (record, false);

    EXPECT_EQ (record.XgetPresetHash (3), "abc");
    EXPECT_EQ (record.XgetPresetHash (199), "zz");
    EXPECT_EQ (record.XgetName(), "Stage & <Left>");
}

//==============================================================================
TEST (DeviceID, ProgressSetsAndClearsOnlyTheLocalOperationFlag)
{
    XDeviceID record;
    record.XsetLocalFlags (0x30);

    record.XsetProgress (0.25, "Sending presets");
    // The operation flag is bit 0, so 0x30 becomes 0x31 and goes back to 0x30 on clearing. The
    // other flags belong to other callers of XsetLocalFlags and must pass through both calls
    // unchanged.
    EXPECT_EQ (record.XgetLocalFlags(), 0x31u);
    EXPECT_EQ (record.XgetProgress(), 0.25);
    EXPECT_EQ (record.XgetProgressText(), "Sending presets");

    record.XclearProgress();
    EXPECT_EQ (record.XgetLocalFlags(), 0x30u);
    EXPECT_EQ (record.XgetProgress(), 0.0);
    EXPECT_TRUE (record.XgetProgressText().isEmpty());
}

TEST (DeviceID, TestsSingleStatusBits)
{
    XDeviceID record;
    record.XsetStatusWord ((1u << 11) | (1u << 1));

    EXPECT_TRUE (record.XisStatusBitSet (11));
    EXPECT_TRUE (record.XisStatusBitSet (1));
    EXPECT_FALSE (record.XisStatusBitSet (2));
    // Shifting a 32-bit value by 32 or by a negative count is undefined in C++, so such bit
    // numbers have to be answered with false before any shift.
    EXPECT_FALSE (record.XisStatusBitSet (32));
    EXPECT_FALSE (record.XisStatusBitSet (-1));
}

TEST (DeviceID, ComparesTheNetworkConfigurationAsTexts)
{
    XDeviceID record;
    fill (record);   // 192.168.1.20, gateway 192.168.1.1, mask 255.255.255.0, static

    struct Case { const char* ip; const char* gateway; const char* mask; bool dhcp; bool expected; };
    const Case cases[] = {
        { "192.168.1.20", "192.168.1.1", "255.255.255.0", false, true },
        { "192.168.1.20", "192.168.1.1", "255.255.255.0", true, false },
        { "192.168.1.21", "192.168.1.1", "255.255.255.0", false, false },
        { "192.168.001.20", "192.168.1.1", "255.255.255.0", false, false },
        { "192.168.1.20", "1.1.168.192", "255.255.255.0", false, false },
        { "192.168.1.20", "192.168.1.1", "0.255.255.255", false, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (record.XisNetworkConfigEqual (c.ip, c.gateway, c.mask, c.dhcp), c.expected)
            << c.ip << " " << c.gateway << " " << c.mask << " dhcp " << c.dhcp;
}

//==============================================================================
TEST (DeviceID, WritersStopAtTheFirstRefusedWrite)
{
    XDeviceID record;
    fill (record);

    // With -1 the stream refuses nothing, so this run counts the writes of a complete element. The
    // loop below depends on that count, hence the assertions that end the test if it is unusable.
    XRefusingOutputStream all (-1);
    ASSERT_TRUE (record.XwriteXMLElement (all));
    const int writes = all.getAttempts();
    ASSERT_GT (writes, 3);

    for (int accepted = 0; accepted < writes; ++accepted)
    {
        XRefusingOutputStream element (accepted);
        EXPECT_FALSE (record.XwriteXMLElement (element)) << "element, " << accepted << " writes accepted";
        // When the first k writes are accepted, write k + 1 is refused and must be the last one
        // attempted. A higher count would mean that the writer went on after a failure and left a
        // gap in the output.
        EXPECT_EQ (element.getAttempts(), accepted + 1) << "element, " << accepted << " writes accepted";

        XRefusingOutputStream attributes (accepted);
        const bool written = record.XwriteXMLAttributes (attributes);
        // The element makes two writes more than its attributes alone. If it took 10, the
        // attributes would take 8: with 7 accepted they fail at the eighth attempt, with 8 or 9
        // accepted they succeed after 8 attempts.
        EXPECT_EQ (written, accepted >= writes - 2) << "attributes, " << accepted << " writes accepted";
        EXPECT_EQ (attributes.getAttempts(), std::min (accepted + 1, writes - 2)) << "attributes, " << accepted;
    }
}


//==============================================================================
// A proxy's worker reads its record while a discovery report merges into it.
TEST (DeviceID, TextsReadWhileAnotherThreadCopiesIntoTheRecordStayWhole)
{
    XDeviceID first, second, shared;
    const juce::uint8 firstIP[] = { 10, 0, 0, 1 };
    const juce::uint8 secondIP[] = { 192, 168, 100, 200 };
    first.XsetName ("Rack in the first room, left");
    first.XsetIPAddress (firstIP);
    // Only the first record has this hash, so each copy from the second one empties the slot. A
    // reader may therefore see the full text or nothing, but no part of it.
    first.XsetPresetHash (3, "0123456789abcdef0123456789abcdef");
    second.XsetName ("Rack in the second room, right");
    second.XsetIPAddress (secondIP);
    // The shared record is filled before the thread starts. Otherwise an early read could find the
    // empty IP text of a fresh record and be counted as mixed.
    shared.XcopyFrom (first, false);

    std::atomic<bool> stop { false };
    std::thread writer ([&]
    {
        // Source records are only read once the thread runs, so the shared record is the only one
        // that changes.
        for (int i = 0; ! stop.load(); ++i)
            shared.XcopyFrom ((i & 1) != 0 ? first : second, false);
    });

    int mixed = 0;
    const auto until = juce::Time::getMillisecondCounter() + 200;

    while (juce::Time::getMillisecondCounter() < until)
    {
        // The three reads are separate calls, and a copy may fall between them. The name may thus
        // come from one source and the IP from the other, so each text is checked on its own and
        // not against the others.
        const auto ip = shared.XgetIPAddressText();
        const auto name = shared.XgetName();
        const auto hash = shared.XgetPresetHash (3);

        if ((ip != "10.0.0.1" && ip != "192.168.100.200")
            || (name != first.XgetName() && name != second.XgetName())
            || (hash.isNotEmpty() && hash != first.XgetPresetHash (3)))
            ++mixed;
    }

    // The flag has to be set before the join, or the writer would never leave its loop. The join
    // has to come before the end of the test, because the thread uses the local records by
    // reference and destroying a joinable std::thread ends the program.
    stop = true;
    writer.join();
    EXPECT_EQ (mixed, 0);
}
