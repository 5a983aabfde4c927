/*
 * Exercises the rack record `XDravikDeviceID` from its fresh state through loading, writing,
 * comparing and copying, using googletest and the helpers of `XDeviceIDTestSupport`. Most tests
 * start from `fill`, which loads one fully populated XML element and sets the two counters that
 * loading leaves alone, then change a few fields and look at the getters or the written text. The
 * tests share only constant data and build their own records, so they can run in any order.
 * Expected XML is compared as exact text in several places, so a change to an attribute's name,
 * order or encoding shows up here as well as in the round trip.
 */
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"

#include "XDeviceIDTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace XDeviceIDTestSupport;

namespace
{
    // The attributes stand in the order the record writes them, so the expected text of the write
    // test can follow this one. Adjacent raw literals join into a single string, which is why each
    // continuation starts with a space. Entities are decoded on loading: `L&amp;1` becomes `L&1`.
    // The cards sit in the first and last slot, 1 and 24, to cover both ends of the range. Other
    // tests rely on these values, so changing one means checking the equality and copy
    // expectations too.
    const char* const filledElement =
        R"(<DEVICE_DRAVIK ID="1118481" NAME="Rack A" MODEL_NAME="DX-8" VERSION="2.0.1")"
        R"( MAC="00-1D-C1-22-22-22" IP="10.0.0.8" GATEWAY="10.0.0.1" SUBNET_MASK="255.255.255.0")"
        R"( DHCP="0" PRESET_HASH_4="p4" CONTROL_PORT="5000" UPDATE_PORT="5001" LOCAL_PASS="L&amp;1")"
        R"( PASSWORD0="PW&lt;0&gt;" MAIN_VER="3.2&quot;1" LAST_RECALLED_PRESET="12" UNINIT="1")"
        R"( DANTE_MAC_1="00-1D-C1-00-00-01" DANTE_IP_1="10.0.1.8" DANTE_GATEWAY_1="10.0.1.1")"
        R"( DANTE_SUBNET_1="255.255.0.0" DANTE_DHCP_1="0")"
        R"( DANTE_MAC_2="00-1D-C1-00-00-02" DANTE_IP_2="10.0.2.8" DANTE_GATEWAY_2="10.0.2.1")"
        R"( DANTE_SUBNET_2="255.0.0.0" DANTE_DHCP_2="1")"
        R"( DNS_IP="8.8.4.4" NTP="TRUE" TIMEZONE="CET-1CEST,M3.5.0,M10.5.0/3")"
        R"( SCHEDULER="TRUE" SCH_HASH="s&amp;h" CONTROLLER="TRUE" CTL_HASH="ch" PRJ_HASH="ph" LU_HASH="lh")"
        R"( NETLIST_SIZE="4294967295" NETLIST_HASH="nh" SCHEMATIC_SIZE="1024" SCHEMATIC_HASH="sh")"
        R"( SAMPLING_RATE="-48000" UPGRADING="TRUE")"
        R"( CARD_1="11" CARDTYPE_1="21" CARD_VER_1="1.1" CARD_24="-4" CARDTYPE_24="24" CARD_VER_24="v&lt;24&gt;")"
        R"( CARD_DANTE="7" CARD_DANTETYPE="-8"/>)";

    // A rack record with every saved field away from its initial value.
    void fill (XDravikDeviceID& record)
    {
        // Loading comes first and the setters after it, so the counters end at 12 and 1 whatever
        // the record held before.
        load (record, filledElement);

        // Neither is read from the element.
        record.XsetLastRecalledPreset (12);
        record.XsetUninit (1);
    }

    // The eight values are distinct and nonzero, so a value that is dropped or lands at the wrong
    // index differs from what the tests expect.
    const juce::uint32 someResources[XDravikDeviceID::XnumResourceValues] = { 1, 2, 3, 4, 5, 6, 7, 8 };

    // Every saved field of two rack records, compared one by one.
    void expectSameSavedFields (const XDravikDeviceID& a, const XDravikDeviceID& b, const juce::String& context)
    {
        // `XisEqual` alone would not be enough: it ignores the local password, the sizes, the
        // hashes and the scheduler and controller flags. The getters below cover those fields, and
        // they also name the field that differs when a check fails.
        EXPECT_TRUE (a.XisEqual (b)) << context;
        EXPECT_EQ (a.XgetControlPort(), b.XgetControlPort()) << context;
        EXPECT_EQ (a.XgetUpdatePort(), b.XgetUpdatePort()) << context;
        EXPECT_EQ (a.XgetLocalPassword(), b.XgetLocalPassword()) << context;
        EXPECT_EQ (a.XgetPassword(), b.XgetPassword()) << context;
        EXPECT_EQ (a.XgetMainVersion(), b.XgetMainVersion()) << context;
        EXPECT_EQ (a.XgetSamplingRate(), b.XgetSamplingRate()) << context;
        EXPECT_EQ (a.XgetDanteCard(), b.XgetDanteCard()) << context;
        EXPECT_EQ (a.XgetDanteCardType(), b.XgetDanteCardType()) << context;

        // Slots count from 0 in the getters but from 1 in the attribute names, so slot 23 here is
        // `CARD_24` in the element.
        for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
        {
            EXPECT_EQ (a.XgetCardValue (slot), b.XgetCardValue (slot)) << context << ", slot " << slot;
            EXPECT_EQ (a.XgetCardType (slot), b.XgetCardType (slot)) << context << ", slot " << slot;
            EXPECT_EQ (a.XgetCardVersion (slot), b.XgetCardVersion (slot)) << context << ", slot " << slot;
        }

        for (int i = 0; i < XDravikDeviceID::XnumDanteInterfaces; ++i)
            EXPECT_TRUE (a.XgetDanteInterface (i) == b.XgetDanteInterface (i)) << context << ", Dante interface " << i;

        EXPECT_EQ (bytes4 (a.XgetDNSServerIP()), bytes4 (b.XgetDNSServerIP())) << context;
        EXPECT_EQ (a.XisNTP(), b.XisNTP()) << context;
        EXPECT_EQ (a.XgetTimeZone(), b.XgetTimeZone()) << context;
        EXPECT_EQ (a.XgetNetlistSize(), b.XgetNetlistSize()) << context;
        EXPECT_EQ (a.XgetNetlistHash(), b.XgetNetlistHash()) << context;
        EXPECT_EQ (a.XgetSchematicSize(), b.XgetSchematicSize()) << context;
        EXPECT_EQ (a.XgetSchematicHash(), b.XgetSchematicHash()) << context;
        EXPECT_EQ (a.XisScheduler(), b.XisScheduler()) << context;
        EXPECT_EQ (a.XgetSchedulerHash(), b.XgetSchedulerHash()) << context;
        EXPECT_EQ (a.XisController(), b.XisController()) << context;
        EXPECT_EQ (a.XgetControllerHash(), b.XgetControllerHash()) << context;
        EXPECT_EQ (a.XgetProjectHash(), b.XgetProjectHash()) << context;
        EXPECT_EQ (a.XgetLumoraConfigHash(), b.XgetLumoraConfigHash()) << context;
        EXPECT_EQ (a.XisUpgrading(), b.XisUpgrading()) << context;
        // Index 4 is the only preset hash that `fill` sets. Preset hashes keep the same number in
        // code and in the attribute name, unlike card slots. The last recalled preset and the
        // uninit value are not compared here because loading does not take them from the element,
        // so a round trip cannot bring them back.
        EXPECT_EQ (a.XgetPresetHash (4), b.XgetPresetHash (4)) << context;
    }
}

//==============================================================================
TEST (DravikDeviceID, FreshRecordIsEmptyWithDHCPOn)
{
    XDravikDeviceID record;

    EXPECT_EQ (record.XgetControlPort(), 0u);
    EXPECT_EQ (record.XgetUpdatePort(), 0u);
    EXPECT_TRUE (record.XgetPassword().isEmpty());
    EXPECT_TRUE (record.XgetMainVersion().isEmpty());
    EXPECT_TRUE (record.XgetTimeZone().isEmpty());
    EXPECT_FALSE (record.XisNTP());
    EXPECT_EQ (record.XgetSamplingRate(), 0);
    EXPECT_EQ (record.XgetDanteCard(), 0);
    // DHCP starts as on for the record and for both Dante interfaces. That holds only until
    // something is loaded: a Dante DHCP attribute missing from a loaded element gives 0, not this
    // initial 1.
    EXPECT_TRUE (record.XisDHCP());

    for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
    {
        EXPECT_EQ (record.XgetCardValue (slot), 0) << "slot " << slot;
        EXPECT_TRUE (record.XgetCardVersion (slot).isEmpty()) << "slot " << slot;
    }

    for (int i = 0; i < XDravikDeviceID::XnumDanteInterfaces; ++i)
    {
        EXPECT_EQ (bytes6 (record.XgetDanteMAC (i)), Bytes6 {}) << "interface " << i;
        EXPECT_EQ (record.XgetDanteInterface (i).dhcp, 1) << "interface " << i;
    }

    for (int r = 0; r < XDravikDeviceID::XnumResourceValues; ++r)
        EXPECT_EQ (record.XgetResourceValue (r), 0u) << "resource " << r;
}

TEST (DravikDeviceID, FreshRecordWritesItsAlwaysWrittenAttributesAfterTheBaseOnes)
{
    XDravikDeviceID record;

    // Empty hashes, zero sizes and false flags are still written, while `TIMEZONE`, `UPGRADING`
    // and the card attributes are left out as long as they are empty, false or zero. The element
    // text also includes the leading line break and the separate closing tag, which
    // `attributesText` does not show.
    EXPECT_EQ (elementText (record),
               juce::String ("\n<DEVICE_DRAVIK") + freshBaseAttributes
               + " LAST_RECALLED_PRESET=\"0\" UNINIT=\"0\""
                 " DANTE_MAC_1=\"00-00-00-00-00-00\" DANTE_IP_1=\"0.0.0.0\" DANTE_GATEWAY_1=\"0.0.0.0\""
                 " DANTE_SUBNET_1=\"0.0.0.0\" DANTE_DHCP_1=\"1\""
                 " DANTE_MAC_2=\"00-00-00-00-00-00\" DANTE_IP_2=\"0.0.0.0\" DANTE_GATEWAY_2=\"0.0.0.0\""
                 " DANTE_SUBNET_2=\"0.0.0.0\" DANTE_DHCP_2=\"1\""
                 " DNS_IP=\"0.0.0.0\" NTP=\"FALSE\" SCHEDULER=\"FALSE\" SCH_HASH=\"\" CONTROLLER=\"FALSE\""
                 " CTL_HASH=\"\" PRJ_HASH=\"\" LU_HASH=\"\" NETLIST_SIZE=\"0\" NETLIST_HASH=\"\""
                 " SCHEMATIC_SIZE=\"0\" SCHEMATIC_HASH=\"\" SAMPLING_RATE=\"0\">\n</DEVICE_DRAVIK>");
}

TEST (DravikDeviceID, WritesEveryFieldInOrderWithFreeTextsEncoded)
{
    XDravikDeviceID record;
    fill (record);

    // One exact comparison fixes the order, the presence and the encoding together. The texts were
    // decoded on loading, so the entities here come from the writer: `PW<0>` in memory becomes
    // `PW&lt;0&gt;`. Slots 2 to 23 hold no card and leave no trace between `CARD_1` and `CARD_24`.
    EXPECT_EQ (attributesText (record),
               " ID=\"1118481\" NAME=\"Rack A\" MODEL_NAME=\"DX-8\" VERSION=\"2.0.1\" MAC=\"00-1D-C1-22-22-22\""
               " IP=\"10.0.0.8\" GATEWAY=\"10.0.0.1\" SUBNET_MASK=\"255.255.255.0\" DHCP=\"0\" PRESET_HASH_4=\"p4\""
               " CONTROL_PORT=\"5000\" UPDATE_PORT=\"5001\" LOCAL_PASS=\"L&amp;1\" PASSWORD0=\"PW&lt;0&gt;\""
               " MAIN_VER=\"3.2&quot;1\" LAST_RECALLED_PRESET=\"12\" UNINIT=\"1\""
               " DANTE_MAC_1=\"00-1D-C1-00-00-01\" DANTE_IP_1=\"10.0.1.8\" DANTE_GATEWAY_1=\"10.0.1.1\""
               " DANTE_SUBNET_1=\"255.255.0.0\" DANTE_DHCP_1=\"0\""
               " DANTE_MAC_2=\"00-1D-C1-00-00-02\" DANTE_IP_2=\"10.0.2.8\" DANTE_GATEWAY_2=\"10.0.2.1\""
               " DANTE_SUBNET_2=\"255.0.0.0\" DANTE_DHCP_2=\"1\""
               " DNS_IP=\"8.8.4.4\" NTP=\"TRUE\" TIMEZONE=\"CET-1CEST,M3.5.0,M10.5.0/3\""
               " SCHEDULER=\"TRUE\" SCH_HASH=\"s&amp;h\" CONTROLLER=\"TRUE\" CTL_HASH=\"ch\" PRJ_HASH=\"ph\" LU_HASH=\"lh\""
               " NETLIST_SIZE=\"4294967295\" NETLIST_HASH=\"nh\" SCHEMATIC_SIZE=\"1024\" SCHEMATIC_HASH=\"sh\""
               " SAMPLING_RATE=\"-48000\" UPGRADING=\"TRUE\""
               " CARD_1=\"11\" CARDTYPE_1=\"21\" CARD_VER_1=\"1.1\""
               " CARD_24=\"-4\" CARDTYPE_24=\"24\" CARD_VER_24=\"v&lt;24&gt;\""
               " CARD_DANTE=\"7\" CARD_DANTETYPE=\"-8\"");
}

TEST (DravikDeviceID, SaveThenLoadGivesTheSameRecord)
{
    // Each case prepares a record in its own way, and the name labels any failure. The fresh case
    // matters because omitted attributes must load back as the same empty or zero values.
    struct Case { const char* name; std::function<void (XDravikDeviceID&)> prepare; };
    const Case cases[] = {
        { "fresh record", [] (XDravikDeviceID&) {} },
        { "every field set", [] (XDravikDeviceID& r) { fill (r); } },
        { "set through the setters", [] (XDravikDeviceID& r)
          {
              // These values sit at the edges of their types: all bits set for the unsigned
              // fields, the smallest and largest `int` for the signed ones, and texts made of
              // characters that XML must escape.
              const juce::uint8 dns[4] = { 1, 0, 0, 1 };
              const juce::uint8 mac[6] = { 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF };
              XDravikDeviceID::XDanteInterfaceSettings second;
              second.ip[0] = 169; second.ip[1] = 254; second.ip[3] = 9;
              second.subnetMask[0] = 255;
              second.dhcp = 0;
              r.XsetDanteInterface (1, second);
              r.XsetDanteMAC (0, mac);
              r.XsetDNSServerIP (dns);
              r.XsetControlPort (0xFFFFFFFF);
              // The smallest `int` is written as a subtraction because 2147483648 does not fit an
              // `int`, so negating that literal would not be an `int` expression.
              r.XsetSamplingRate (-2147483647 - 1);
              r.XsetSchematicSize (0xFFFFFFFF);
              r.XsetPassword ("\"'<>&");
              // The slot needs a nonzero card value, or its type and version would not be written
              // and the round trip would lose them. The Dante card differs: its type is saved even
              // when the card itself is 0.
              r.XsetCardValue (9, 2147483647);
              r.XsetCardType (9, -1);
              r.XsetCardVersion (9, "a\"b'c<d>e&f");
              r.XsetCardValue (10, 3);   // a card without type or version
              r.XsetDanteCardType (4);   // a type without a Dante card
              r.XsetSchedulerHash ("\"");
              r.XsetLumoraConfigHash ("<LumoraConfig>");
          } },
    };

    for (const auto& c : cases)
    {
        XDravikDeviceID record;
        c.prepare (record);
        expectSameSavedFields (*saveAndLoad (record), record, c.name);
    }
}

TEST (DravikDeviceID, ResourceValuesAreNeitherSavedNorCompared)
{
    XDravikDeviceID record, other;
    // The text is taken before the resource values are set, so finding the same text afterwards
    // shows that they do not reach the element.
    const auto before = elementText (record);

    record.XsetResourceValues (someResources);

    for (int r = 0; r < XDravikDeviceID::XnumResourceValues; ++r)
        EXPECT_EQ (record.XgetResourceValue (r), someResources[r]) << "resource " << r;

    // Indexes 8 and -1 lie just outside the valid range 0 to 7 and must read as 0 instead of
    // touching memory next to the array.
    EXPECT_EQ (record.XgetResourceValue (8), 0u);
    EXPECT_EQ (record.XgetResourceValue (-1), 0u);
    EXPECT_EQ (elementText (record), before);
    EXPECT_TRUE (record.XisEqual (other));
}

//==============================================================================
TEST (DravikDeviceID, CardsOfSlotsTwoAndFiveAreWrittenSlotBySlot)
{
    XDravikDeviceID record;
    // Slot 4 is filled before slot 1 on purpose. Since `CARD_2` must still come before `CARD_5`,
    // the output has to follow the slot number and not the order of the setter calls.
    record.XsetCardValue (4, 55);
    record.XsetCardType (4, 65);
    record.XsetCardVersion (4, "5.5");
    record.XsetCardValue (1, 22);
    record.XsetCardType (1, 32);
    record.XsetCardVersion (1, "2.2");
    record.XsetCardType (7, 9);         // no card in the slot: neither type nor version is written
    record.XsetCardVersion (7, "8.8");

    const auto text = attributesText (record);
    // Keeps only what follows the sampling rate, the last attribute that a record with no cards
    // and no upgrade writes. If that attribute were missing or not 0, JUCE would return an empty
    // string and the comparison would fail.
    const auto cards = text.fromFirstOccurrenceOf (" SAMPLING_RATE=\"0\"", false, false);

    EXPECT_EQ (cards, " CARD_2=\"22\" CARDTYPE_2=\"32\" CARD_VER_2=\"2.2\""
                      " CARD_5=\"55\" CARDTYPE_5=\"65\" CARD_VER_5=\"5.5\"");
}

TEST (DravikDeviceID, LoadingEmptiesTheSlotsTheElementDoesNotNameAndKeepsTheReportedCounters)
{
    XDravikDeviceID record;
    // `fill` leaves cards in slots 0 and 23 and a Dante card. The element loaded below names none
    // of them, so all must be emptied, not merged with the new cards.
    fill (record);
    record.XsetCardValue (0, 99);
    record.XsetCardType (0, 98);
    record.XsetCardVersion (0, "stale");

    load (record, R"(<DEVICE_DRAVIK CARD_2="22" CARDTYPE_2="32" CARD_VER_2="2.2")"
                  R"( CARD_5="55" CARDTYPE_5="65" CARD_VER_5="5.5" LAST_RECALLED_PRESET="3" UNINIT="0"/>)");

    for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
    {
        // `CARD_2` and `CARD_5` are slots 1 and 4. Every other slot must read 0 with an empty
        // version, including slot 0 with its stale 99, 98 and text.
        const bool named = slot == 1 || slot == 4;
        EXPECT_EQ (record.XgetCardValue (slot), slot == 1 ? 22 : slot == 4 ? 55 : 0) << "slot " << slot;
        EXPECT_EQ (record.XgetCardType (slot), slot == 1 ? 32 : slot == 4 ? 65 : 0) << "slot " << slot;
        EXPECT_EQ (record.XgetCardVersion (slot).isNotEmpty(), named) << "slot " << slot;
    }

    EXPECT_EQ (record.XgetDanteCard(), 0);
    EXPECT_EQ (record.XgetDanteCardType(), 0);
    // The element says 3 and 0, yet the values 12 and 1 from `fill` must remain, because loading
    // ignores both attributes even when they are present.
    EXPECT_EQ (record.XgetLastRecalledPreset(), 12) << "the device reports it; the file does not";
    EXPECT_EQ (record.XgetUninit(), 1) << "the device reports it; the file does not";
}

TEST (DravikDeviceID, CardVersionsWithMarkupCharactersSurviveSaveAndLoad)
{
    XDravikDeviceID record;
    record.XsetCardValue (2, 1);
    record.XsetCardVersion (2, "1.0 \"beta\" <rc1> & more");

    // Checking the written text and the loaded value separately catches what a round trip alone
    // could hide: a writer and a reader that both skip the encoding, or a text that is encoded
    // twice and decoded once.
    const auto text = elementText (record);
    EXPECT_TRUE (text.contains (" CARD_VER_3=\"1.0 &quot;beta&quot; &lt;rc1&gt; &amp; more\"")) << text;

    XDravikDeviceID loaded;
    load (loaded, text);
    EXPECT_EQ (loaded.XgetCardVersion (2), "1.0 \"beta\" <rc1> & more");
}

TEST (DravikDeviceID, CardVersionsOfFilesWrittenBeforeEncodingStillLoad)
{
    XDravikDeviceID record;
    // The literal needs the delimiter `x` because the version text contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early. Parentheses are not markup,
    // so the version must load as it stands and be written back unchanged.
    load (record, R"x(<DEVICE_DRAVIK CARD_3="1" CARDTYPE_3="2" CARD_VER_3="V1.0.7 (2019-04-02)"/>)x");

    EXPECT_EQ (record.XgetCardVersion (2), "V1.0.7 (2019-04-02)");
    EXPECT_TRUE (attributesText (record).contains (" CARD_VER_3=\"V1.0.7 (2019-04-02)\""));
}

TEST (DravikDeviceID, CardSettersTakeSlotsZeroToTwentyThreeOnly)
{
    XDravikDeviceID record;

    // Valid writes at both ends, 0 and 23, are followed by writes just outside. A setter that
    // clamped its index would overwrite 11 or 24 with 99, so those two values show that the bad
    // indexes are dropped, not moved to the nearest slot.
    record.XsetCardValue (0, 11);
    record.XsetCardValue (23, 24);
    record.XsetCardValue (24, 99);
    record.XsetCardValue (-1, 99);
    record.XsetCardType (23, 7);
    record.XsetCardType (24, 99);
    record.XsetCardVersion (23, "1.2.3");
    record.XsetCardVersion (24, "9.9.9");

    EXPECT_EQ (record.XgetCardValue (0), 11);
    EXPECT_EQ (record.XgetCardValue (23), 24);
    EXPECT_EQ (record.XgetCardValue (24), 0);
    EXPECT_EQ (record.XgetCardValue (-1), 0);
    EXPECT_EQ (record.XgetCardType (23), 7);
    EXPECT_EQ (record.XgetCardType (24), 0);
    EXPECT_EQ (record.XgetCardVersion (23), "1.2.3");
    EXPECT_TRUE (record.XgetCardVersion (24).isEmpty());

    // The slots in between must stay empty too, which rules out an out-of-range write landing in
    // another slot.
    for (int slot = 1; slot < 23; ++slot)
        EXPECT_EQ (record.XgetCardValue (slot), 0) << "slot " << slot;

    // Slot 24 would appear under the name `CARD_25`, since names count from 1.
    EXPECT_FALSE (attributesText (record).contains ("CARD_25"));
}

//==============================================================================
TEST (DravikDeviceID, FlagsReadTrueOnlyForUpperCaseTRUE)
{
    struct Case { const char* text; bool expected; };
    const Case cases[] = { { "TRUE", true }, { "FALSE", false }, { "true", false }, { "True", false }, { "1", false } };

    for (const auto& c : cases)
    {
        XDravikDeviceID record;
        // Each flag starts as the opposite of the expected result, so a load that skipped an
        // attribute would leave the wrong value and fail.
        record.XsetNTP (! c.expected);
        record.XsetScheduler (! c.expected);
        record.XsetController (! c.expected);
        record.XsetUpgrading (! c.expected);

        // The text has to be a `juce::String` before the concatenation, because two plain C
        // strings cannot be joined with `+`.
        const juce::String value (c.text);
        load (record, "<DEVICE_DRAVIK NTP=\"" + value + "\" SCHEDULER=\"" + value + "\" CONTROLLER=\"" + value
                        + "\" UPGRADING=\"" + value + "\"/>");

        EXPECT_EQ (record.XisNTP(), c.expected) << c.text;
        EXPECT_EQ (record.XisScheduler(), c.expected) << c.text;
        EXPECT_EQ (record.XisController(), c.expected) << c.text;
        EXPECT_EQ (record.XisUpgrading(), c.expected) << c.text;
    }

    // A missing flag must load as false and not keep its earlier value, which is why both flags
    // are set to true first.
    XDravikDeviceID absent;
    absent.XsetNTP (true);
    absent.XsetUpgrading (true);
    load (absent, "<DEVICE_DRAVIK/>");
    EXPECT_FALSE (absent.XisNTP());
    EXPECT_FALSE (absent.XisUpgrading());
}

TEST (DravikDeviceID, UpgradingIsWrittenOnlyWhenSet)
{
    XDravikDeviceID record;
    fill (record);
    // `fill` loads this flag as `TRUE`. Clearing it must remove the attribute altogether, unlike
    // `NTP`, which is written as `FALSE`.
    record.XsetUpgrading (false);

    EXPECT_FALSE (attributesText (record).contains ("UPGRADING"));
}

TEST (DravikDeviceID, NumbersKeepTheLowBitsThatFitTheirField)
{
    XDravikDeviceID record;
    // Numbers are parsed up to the first character that does not belong and then cut to the width
    // of the field. 4294967297 is 2^32 + 1, so 32 bits keep 1; 4294967295 in a signed card value
    // reads as -1; 258 is 256 + 2, so the DHCP byte keeps 2. `96000Hz` stops at the `H`, and the
    // leading space and plus sign in ` +12` are accepted.
    load (record, R"(<DEVICE_DRAVIK CONTROL_PORT="4294967297" UPDATE_PORT="-1" SAMPLING_RATE="96000Hz")"
                  R"( NETLIST_SIZE="-1" SCHEMATIC_SIZE=" +12" CARD_1="4294967295" DANTE_DHCP_1="258"/>)");

    EXPECT_EQ (record.XgetControlPort(), 1u);
    EXPECT_EQ (record.XgetUpdatePort(), 0xFFFFFFFFu);
    EXPECT_EQ (record.XgetSamplingRate(), 96000);
    EXPECT_EQ (record.XgetNetlistSize(), 0xFFFFFFFFu);
    EXPECT_EQ (record.XgetSchematicSize(), 12u);
    EXPECT_EQ (record.XgetCardValue (0), -1);
    EXPECT_EQ (record.XgetDanteInterface (0).dhcp, 2);
    EXPECT_EQ (record.XgetDanteInterface (1).dhcp, 0) << "absent";
}

TEST (DravikDeviceID, MalformedDanteAddressesLoadAsZeroBytes)
{
    XDravikDeviceID record;
    fill (record);

    // Each address is broken differently: a MAC without separators, a part above 255 and an
    // address with three parts. All bytes must become zero, so the valid `10.0.1` in front of 256
    // is not kept. The record is filled first so that zeros can only come from this load, and the
    // absent second MAC is cleared as well.
    load (record, R"(<DEVICE_DRAVIK DANTE_MAC_1="001DC1000001" DANTE_IP_1="10.0.1.256" DNS_IP="8.8.4"/>)");

    EXPECT_EQ (bytes6 (record.XgetDanteMAC (0)), Bytes6 {});
    EXPECT_EQ (bytes4 (record.XgetDanteInterface (0).ip), Bytes4 {});
    EXPECT_EQ (bytes6 (record.XgetDanteMAC (1)), Bytes6 {});
    EXPECT_EQ (bytes4 (record.XgetDNSServerIP()), Bytes4 {});
}

//==============================================================================
TEST (DravikDeviceID, EqualityLeavesOutTheLocalPasswordCountersSizesHashesAndResources)
{
    const juce::uint8 otherAddress[4] = { 1, 2, 3, 4 };
    // Each entry gives a name, a change and whether the record should still equal the unchanged
    // one. The new value must differ from the one in `filledElement`, or an entry expecting
    // equality would prove nothing. Some changes are as small as possible: `pw<0>` differs only in
    // case, and `1.1 ` only by a trailing space. A new field that takes part in `XisEqual` needs
    // an entry expecting false.
    const std::vector<EqualityCase<XDravikDeviceID>> cases = {
        { "LOCAL_PASS", [] (XDravikDeviceID& r) { r.XsetLocalPassword ("other"); }, true },
        { "LAST_RECALLED_PRESET", [] (XDravikDeviceID& r) { r.XsetLastRecalledPreset (3); }, true },
        { "UNINIT", [] (XDravikDeviceID& r) { r.XsetUninit (0); }, true },
        { "NETLIST_SIZE", [] (XDravikDeviceID& r) { r.XsetNetlistSize (7); }, true },
        { "NETLIST_HASH", [] (XDravikDeviceID& r) { r.XsetNetlistHash ("other"); }, true },
        { "SCHEMATIC_SIZE", [] (XDravikDeviceID& r) { r.XsetSchematicSize (7); }, true },
        { "SCHEMATIC_HASH", [] (XDravikDeviceID& r) { r.XsetSchematicHash ("other"); }, true },
        { "SCHEDULER", [] (XDravikDeviceID& r) { r.XsetScheduler (false); }, true },
        { "SCH_HASH", [] (XDravikDeviceID& r) { r.XsetSchedulerHash ("other"); }, true },
        { "CONTROLLER", [] (XDravikDeviceID& r) { r.XsetController (false); }, true },
        { "CTL_HASH", [] (XDravikDeviceID& r) { r.XsetControllerHash ("other"); }, true },
        { "PRJ_HASH", [] (XDravikDeviceID& r) { r.XsetProjectHash ("other"); }, true },
        { "LU_HASH", [] (XDravikDeviceID& r) { r.XsetLumoraConfigHash ("other"); }, true },
        { "resource values", [] (XDravikDeviceID& r) { r.XsetResourceValues (someResources); }, true },
        { "PASSWORD0", [] (XDravikDeviceID& r) { r.XsetPassword ("pw<0>"); }, false },
        { "CONTROL_PORT", [] (XDravikDeviceID& r) { r.XsetControlPort (1); }, false },
        { "UPDATE_PORT", [] (XDravikDeviceID& r) { r.XsetUpdatePort (1); }, false },
        { "MAIN_VER", [] (XDravikDeviceID& r) { r.XsetMainVersion ("3.2\"2"); }, false },
        { "DANTE_MAC_2", [] (XDravikDeviceID& r)
          { auto s = r.XgetDanteInterface (1); s.mac[5] = 9; r.XsetDanteInterface (1, s); }, false },
        { "DANTE_IP_1", [] (XDravikDeviceID& r)
          { auto s = r.XgetDanteInterface (0); s.ip[3] = 9; r.XsetDanteInterface (0, s); }, false },
        { "DANTE_GATEWAY_1", [] (XDravikDeviceID& r)
          { auto s = r.XgetDanteInterface (0); s.gateway[3] = 2; r.XsetDanteInterface (0, s); }, false },
        { "DANTE_SUBNET_2", [] (XDravikDeviceID& r)
          { auto s = r.XgetDanteInterface (1); s.subnetMask[1] = 255; r.XsetDanteInterface (1, s); }, false },
        { "DANTE_DHCP_2", [] (XDravikDeviceID& r)
          { auto s = r.XgetDanteInterface (1); s.dhcp = 0; r.XsetDanteInterface (1, s); }, false },
        { "DNS_IP", [&] (XDravikDeviceID& r) { r.XsetDNSServerIP (otherAddress); }, false },
        { "NTP", [] (XDravikDeviceID& r) { r.XsetNTP (false); }, false },
        { "TIMEZONE", [] (XDravikDeviceID& r) { r.XsetTimeZone ("UTC"); }, false },
        { "UPGRADING", [] (XDravikDeviceID& r) { r.XsetUpgrading (false); }, false },
        { "SAMPLING_RATE", [] (XDravikDeviceID& r) { r.XsetSamplingRate (48000); }, false },
        { "CARD_DANTE", [] (XDravikDeviceID& r) { r.XsetDanteCard (0); }, false },
        { "CARD_DANTETYPE", [] (XDravikDeviceID& r) { r.XsetDanteCardType (0); }, false },
        { "CARD_12", [] (XDravikDeviceID& r) { r.XsetCardValue (11, 5); }, false },
        { "CARDTYPE_24", [] (XDravikDeviceID& r) { r.XsetCardType (23, 25); }, false },
        { "CARD_VER_1", [] (XDravikDeviceID& r) { r.XsetCardVersion (0, "1.1 "); }, false },
        { "base field VERSION", [] (XDravikDeviceID& r) { r.XsetVersion ("2.0.2"); }, false },
    };

    // `fill` is passed along to supply the populated starting point for the changes.
    expectEqualityAfterChanges<XDravikDeviceID> (cases, fill);
}

TEST (DravikDeviceID, IsNeverEqualToARecordOfAnotherFamily)
{
    XDravikDeviceID rack;
    XDeviceID base;
    XHalvoranDeviceID compact;

    // All three records are fresh, so the result comes from the kind of record and not from
    // differing contents. The rack and compact records are compared both ways round, because each
    // call runs the comparison of the object on its left.
    EXPECT_FALSE (rack.XisEqual (base));
    EXPECT_FALSE (rack.XisEqual (compact));
    EXPECT_FALSE (compact.XisEqual (rack));
}

//==============================================================================
TEST (DravikDeviceID, CopyKeepsTheDesignDataWithThePresetHashesWhenAskedTo)
{
    XDravikDeviceID source;
    fill (source);
    // The target's flag stays false because copying skips it, so the source must be false as well
    // or the `XisEqual` check after the copy would fail.
    source.XsetUpgrading (false);   // compared, but never copied

    for (const bool keep : { false, true })
    {
        const auto context = keep ? "keeping preset hashes" : "copying preset hashes";

        XDravikDeviceID target;
        // The target gets design data of its own, different from the source's, so every check
        // below can tell a kept value from a copied one. Its hash is at index 9 while the source's
        // is at index 4, which shows whether the whole set is replaced.
        target.XsetPresetHash (9, "own");
        target.XsetNetlistSize (1);
        target.XsetNetlistHash ("own netlist");
        target.XsetSchematicSize (2);
        target.XsetSchematicHash ("own schematic");
        target.XsetSchedulerHash ("own scheduler");
        target.XsetControllerHash ("own controller");
        target.XsetProjectHash ("own project");
        target.XsetLumoraConfigHash ("own touch panel");

        target.XcopyFrom (source, keep);

        // The identity itself is always copied.
        EXPECT_TRUE (target.XisEqual (source)) << context;
        EXPECT_EQ (target.XgetLocalPassword(), "L&1") << context;

        // Without keeping, the set is replaced as a whole: index 9 becomes empty because the
        // source has nothing there, and index 4 becomes `p4`. With keeping, index 9 stays and
        // index 4 remains empty, so the two sets are never merged.
        EXPECT_EQ (target.XgetPresetHash (9), keep ? "own" : "") << context;
        EXPECT_EQ (target.XgetPresetHash (4), keep ? "" : "p4") << context;
        EXPECT_EQ (target.XgetNetlistSize(), keep ? 1u : 0xFFFFFFFFu) << context;
        EXPECT_EQ (target.XgetNetlistHash(), keep ? "own netlist" : "nh") << context;
        EXPECT_EQ (target.XgetSchematicSize(), keep ? 2u : 1024u) << context;
        EXPECT_EQ (target.XgetSchematicHash(), keep ? "own schematic" : "sh") << context;
        // The target's flag starts false and the source's is true, so it turns true only when the
        // design data is copied. The controller flag below works the same way.
        EXPECT_EQ (target.XisScheduler(), ! keep) << context;
        EXPECT_EQ (target.XgetSchedulerHash(), keep ? "own scheduler" : "s&h") << context;
        EXPECT_EQ (target.XisController(), ! keep) << context;
        EXPECT_EQ (target.XgetControllerHash(), keep ? "own controller" : "ch") << context;
        EXPECT_EQ (target.XgetProjectHash(), keep ? "own project" : "ph") << context;
        EXPECT_EQ (target.XgetLumoraConfigHash(), keep ? "own touch panel" : "lh") << context;
    }
}

TEST (DravikDeviceID, CopyNeverTakesTheReportedCountersUpgradingOrTheLastResourceValue)
{
    XDravikDeviceID source;
    fill (source);
    source.XsetResourceValues (someResources);

    for (const bool keep : { false, true })
    {
        XDravikDeviceID target;
        // The last value, 80, differs from the source's 8, and the first seven start at 0 where
        // the source has 1 to 7. The loop and the check after it can therefore separate copied
        // values from kept ones.
        const juce::uint32 own[XDravikDeviceID::XnumResourceValues] = { 0, 0, 0, 0, 0, 0, 0, 80 };
        target.XsetResourceValues (own);
        target.XsetLastRecalledPreset (40);
        target.XsetUninit (0);

        target.XcopyFrom (source, keep);

        const auto context = keep ? "keeping preset hashes" : "copying preset hashes";
        EXPECT_EQ (target.XgetLastRecalledPreset(), 40) << context;
        EXPECT_EQ (target.XgetUninit(), 0) << context;
        EXPECT_FALSE (target.XisUpgrading()) << context;

        // The first seven resource values are copied whichever way the preset hashes are handled;
        // only index 7 keeps the target's own value.
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ (target.XgetResourceValue (r), someResources[r]) << context << ", resource " << r;

        EXPECT_EQ (target.XgetResourceValue (7), 80u) << context;
    }
}

TEST (DravikDeviceID, CopyFromAnotherFamilyTakesOnlyTheBaseFields)
{
    XHalvoranDeviceID compact;
    compact.XsetName ("Compact");
    compact.XsetID (77);
    compact.XsetPassword ("compact password");
    compact.XsetNetlistHash ("compact netlist");

    XDravikDeviceID target;
    fill (target);
    // Passing false asks for the hashes too, so the rack's netlist hash survives only because the
    // source is of another family. The name and ID come across, while the password and netlist
    // hash stay even though the compact record has fields of the same name.
    target.XcopyFrom (compact, false);

    EXPECT_EQ (target.XgetName(), "Compact");
    EXPECT_EQ (target.XgetID(), 77u);
    EXPECT_EQ (target.XgetPassword(), "PW<0>");
    EXPECT_EQ (target.XgetNetlistHash(), "nh");
    EXPECT_EQ (target.XgetCardValue (0), 11);
}

TEST (DravikDeviceID, CopyOntoItselfLosesNothing)
{
    XDravikDeviceID record;
    fill (record);
    const auto before = elementText (record);

    // Source and target are the same object here, so a copy that cleared its target before reading
    // the source would wipe the record. Comparing the whole text covers all written fields at
    // once.
    record.XcopyFrom (record, false);

    EXPECT_EQ (elementText (record), before);
}

//==============================================================================
TEST (DravikDeviceID, DanteInterfacesAreKeptPerIndexAndOtherIndexesIgnored)
{
    XDravikDeviceID record;
    const juce::uint8 first[6] = { 1, 2, 3, 4, 5, 6 };
    const juce::uint8 second[6] = { 0xA, 0xB, 0xC, 0xD, 0xE, 0xF };
    XDravikDeviceID::XDanteInterfaceSettings settings;
    settings.ip[0] = 10;
    settings.dhcp = 0;

    record.XsetDanteMAC (0, first);
    record.XsetDanteMAC (1, second);
    // This call and the next three must do nothing: the indexes 2 and -1 do not exist, and a null
    // MAC pointer must leave the bytes already stored at index 0.
    record.XsetDanteMAC (2, first);
    record.XsetDanteMAC (0, nullptr);
    record.XsetDanteInterface (2, settings);
    record.XsetDanteInterface (-1, settings);

    // The extra parentheses are needed because the preprocessor splits macro arguments at the
    // commas inside braces. `Bytes6 {}` has no comma and can go without them.
    EXPECT_EQ (bytes6 (record.XgetDanteMAC (0)), (Bytes6 { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (bytes6 (record.XgetDanteMAC (1)), (Bytes6 { 0xA, 0xB, 0xC, 0xD, 0xE, 0xF }));
    EXPECT_EQ (bytes6 (record.XgetDanteMAC (2)), Bytes6 {});
    EXPECT_EQ (bytes6 (record.XgetDanteInterface (1).mac), (Bytes6 { 0xA, 0xB, 0xC, 0xD, 0xE, 0xF }));

    // Neither real interface may have picked up the address 10 or the DHCP value 0 from the
    // refused calls, and setting a MAC must not disturb the other settings. Reading an index that
    // does not exist gives the initial settings, with DHCP at 1.
    for (int i : { -1, 0, 1, 2 })
    {
        EXPECT_EQ (record.XgetDanteInterface (i).ip[0], 0) << "interface " << i;
        EXPECT_EQ (record.XgetDanteInterface (i).dhcp, 1) << "interface " << i;
    }
}

TEST (DravikDeviceID, WritersStopAtTheFirstRefusedWrite)
{
    XDravikDeviceID record;
    // A filled record also writes the attributes a fresh one leaves out, such as the time zone,
    // the upgrading flag and the cards, so those writes are part of the check too.
    fill (record);
    expectWritersStopAtTheFirstRefusedWrite (record);
}
