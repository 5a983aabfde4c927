/*
 * Checks how the compact device record is written to XML, read back, compared and copied. Most
 * tests start from a record filled by loading one fixed element, then change a field, save it or
 * copy it, and look at the getters or at the exact text written. Equality leaves out several saved
 * fields, so a round trip is judged by a helper that compares those fields one by one as well. The
 * expected texts fix both the order of the attributes and which of them a fresh record omits.
 */
#include "identity/XHalvoranDeviceID.h"

#include "XDeviceIDTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace XDeviceIDTestSupport;

namespace
{
    // A compact record with every saved field away from its initial value.
    void fill (XHalvoranDeviceID& record)
    {
        // Later tests repeat these values as literals, for example boot ID 8225, schematic size
        // 1024 and password PW<0>, so a change here has to be carried over to them. The entities
        // are decoded on load: L&amp;1 becomes L&1 and n&quot;h becomes n"h. NETLIST_SIZE is the
        // largest unsigned 32-bit number and CONSOLE_APP is negative, so a field that is too
        // narrow or has the wrong sign shows up.
        load (record, R"(<DEVICE_HALVORAN ID="1118481" NAME="Lobby" MODEL_NAME="PX-4" VERSION="1.4.2")"
                      R"( MAC="00-1D-C1-11-11-11" IP="10.0.0.7" GATEWAY="10.0.0.1" SUBNET_MASK="255.255.255.0")"
                      R"( DHCP="0" PRESET_HASH_0="p0" LOCAL_PASS="L&amp;1" PASSWORD0="PW&lt;0&gt;")"
                      R"( BOOT_ID="8225" ANALOG_ID="3" ANALOG_VERSION="4" PANEL_ID="5" PANEL_VERSION="6")"
                      R"( LAST_RECALLED_PRESET="12" UNINIT="1")"
                      R"( DANTE_IP_1="10.0.1.7" DANTE_GATEWAY_1="10.0.1.1" DANTE_SUBNET_1="255.255.0.0" DANTE_DHCP_1="0")"
                      R"( DANTE_IP_2="10.0.2.7" DANTE_GATEWAY_2="10.0.2.1" DANTE_SUBNET_2="255.0.0.0" DANTE_DHCP_2="1")"
                      R"( DNS_IP="8.8.4.4" NTP="TRUE" TIMEZONE="CET-1CEST,M3.5.0,M10.5.0/3" CONSOLE_APP="-3")"
                      R"( NETLIST_SIZE="4294967295" NETLIST_HASH="n&quot;h" SCHEMATIC_SIZE="1024")"
                      R"( SCHEMATIC_HASH="sh" FW_UPGRADE="TRUE" UPGRADING="TRUE"/>)");
    }

    // Every field of two compact records, saved or not, compared one by one.
    void expectSameFields (const XHalvoranDeviceID& a, const XHalvoranDeviceID& b, const juce::String& context)
    {
        // XisEqual ignores the local password, the last recalled preset, UNINIT and the netlist
        // and schematic sizes and hashes. Without the separate checks below, losing one of those
        // in a round trip would go unnoticed. For the fields that it does compare, they show which
        // one differs.
        EXPECT_TRUE (a.XisEqual (b)) << context;
        EXPECT_EQ (a.XgetLocalPassword(), b.XgetLocalPassword()) << context;
        EXPECT_EQ (a.XgetPassword(), b.XgetPassword()) << context;
        EXPECT_EQ (a.XgetBootID(), b.XgetBootID()) << context;
        EXPECT_EQ (a.XgetAnalogID(), b.XgetAnalogID()) << context;
        EXPECT_EQ (a.XgetAnalogVersion(), b.XgetAnalogVersion()) << context;
        EXPECT_EQ (a.XgetPanelID(), b.XgetPanelID()) << context;
        EXPECT_EQ (a.XgetPanelVersion(), b.XgetPanelVersion()) << context;
        EXPECT_EQ (a.XgetLastRecalledPreset(), b.XgetLastRecalledPreset()) << context;
        EXPECT_EQ (a.XgetUninit(), b.XgetUninit()) << context;

        for (int i = 0; i < XHalvoranDeviceID::XnumDanteInterfaces; ++i)
            EXPECT_TRUE (a.XgetDanteInterface (i) == b.XgetDanteInterface (i)) << context << ", Dante interface " << i;

        // The address is compared by the values of its four bytes.
        EXPECT_EQ (bytes4 (a.XgetDNSServerIP()), bytes4 (b.XgetDNSServerIP())) << context;
        EXPECT_EQ (a.XisNTP(), b.XisNTP()) << context;
        EXPECT_EQ (a.XgetTimeZone(), b.XgetTimeZone()) << context;
        EXPECT_EQ (a.XgetConsoleApp(), b.XgetConsoleApp()) << context;
        EXPECT_EQ (a.XgetNetlistSize(), b.XgetNetlistSize()) << context;
        EXPECT_EQ (a.XgetNetlistHash(), b.XgetNetlistHash()) << context;
        EXPECT_EQ (a.XgetSchematicSize(), b.XgetSchematicSize()) << context;
        EXPECT_EQ (a.XgetSchematicHash(), b.XgetSchematicHash()) << context;
        EXPECT_EQ (a.XisFirmwareUpgrade(), b.XisFirmwareUpgrade()) << context;
        EXPECT_EQ (a.XisUpgrading(), b.XisUpgrading()) << context;
        // Preset hashes do not count in XisEqual either, so slot 0, the one that fill sets, is
        // checked here.
        EXPECT_EQ (a.XgetPresetHash (0), b.XgetPresetHash (0)) << context;
    }
}

//==============================================================================
TEST (HalvoranDeviceID, FreshRecordWritesItsAlwaysWrittenAttributesAfterTheBaseOnes)
{
    XHalvoranDeviceID record;

    // TIMEZONE, FW_UPGRADE and UPGRADING are missing from this text because a fresh record does
    // not write them, whereas the two empty hashes are written as empty attributes. Both Dante
    // interfaces start with DHCP at 1.
    EXPECT_EQ (elementText (record),
               juce::String ("\n<DEVICE_HALVORAN") + freshBaseAttributes
               + " BOOT_ID=\"0\" ANALOG_ID=\"0\" ANALOG_VERSION=\"0\" PANEL_ID=\"0\" PANEL_VERSION=\"0\""
                 " LAST_RECALLED_PRESET=\"0\" UNINIT=\"0\""
                 " DANTE_IP_1=\"0.0.0.0\" DANTE_GATEWAY_1=\"0.0.0.0\" DANTE_SUBNET_1=\"0.0.0.0\" DANTE_DHCP_1=\"1\""
                 " DANTE_IP_2=\"0.0.0.0\" DANTE_GATEWAY_2=\"0.0.0.0\" DANTE_SUBNET_2=\"0.0.0.0\" DANTE_DHCP_2=\"1\""
                 " DNS_IP=\"0.0.0.0\" NTP=\"FALSE\" CONSOLE_APP=\"0\" NETLIST_SIZE=\"0\" NETLIST_HASH=\"\""
                 " SCHEMATIC_SIZE=\"0\" SCHEMATIC_HASH=\"\">\n</DEVICE_HALVORAN>");
}

TEST (HalvoranDeviceID, WritesEveryFieldInOrder)
{
    XHalvoranDeviceID record;
    fill (record);

    // This is the same attribute list, in the same order, that fill loads. Special characters must
    // be escaped again on the way out: the password is held as PW<0> and written as PW&lt;0&gt;.
    EXPECT_EQ (attributesText (record),
               " ID=\"1118481\" NAME=\"Lobby\" MODEL_NAME=\"PX-4\" VERSION=\"1.4.2\" MAC=\"00-1D-C1-11-11-11\""
               " IP=\"10.0.0.7\" GATEWAY=\"10.0.0.1\" SUBNET_MASK=\"255.255.255.0\" DHCP=\"0\" PRESET_HASH_0=\"p0\""
               " LOCAL_PASS=\"L&amp;1\" PASSWORD0=\"PW&lt;0&gt;\" BOOT_ID=\"8225\" ANALOG_ID=\"3\" ANALOG_VERSION=\"4\""
               " PANEL_ID=\"5\" PANEL_VERSION=\"6\" LAST_RECALLED_PRESET=\"12\" UNINIT=\"1\""
               " DANTE_IP_1=\"10.0.1.7\" DANTE_GATEWAY_1=\"10.0.1.1\" DANTE_SUBNET_1=\"255.255.0.0\" DANTE_DHCP_1=\"0\""
               " DANTE_IP_2=\"10.0.2.7\" DANTE_GATEWAY_2=\"10.0.2.1\" DANTE_SUBNET_2=\"255.0.0.0\" DANTE_DHCP_2=\"1\""
               " DNS_IP=\"8.8.4.4\" NTP=\"TRUE\" TIMEZONE=\"CET-1CEST,M3.5.0,M10.5.0/3\" CONSOLE_APP=\"-3\""
               " NETLIST_SIZE=\"4294967295\" NETLIST_HASH=\"n&quot;h\" SCHEMATIC_SIZE=\"1024\" SCHEMATIC_HASH=\"sh\""
               " FW_UPGRADE=\"TRUE\" UPGRADING=\"TRUE\"");
}

TEST (HalvoranDeviceID, SaveThenLoadGivesTheSameRecord)
{
    struct Case { const char* name; std::function<void (XHalvoranDeviceID&)> prepare; };
    const Case cases[] = {
        { "fresh record", [] (XHalvoranDeviceID&) {} },
        { "every field set", [] (XHalvoranDeviceID& r) { fill (r); } },
        { "set through the setters", [] (XHalvoranDeviceID& r)
          {
              const juce::uint8 dns[4] = { 1, 0, 0, 1 };
              XHalvoranDeviceID::XDanteInterfaceSettings second;
              second.ip[0] = 169; second.ip[1] = 254; second.ip[3] = 9;
              second.dhcp = 0;
              r.XsetDanteInterface (1, second);
              r.XsetDNSServerIP (dns);
              r.XsetBootID (0xFFFF);
              r.XsetConsoleApp (-2147483647 - 1);
              r.XsetSchematicSize (0xFFFFFFFF);
              r.XsetPassword ("\"'<>&");
              r.XsetUpgrading (true);
          } },
    };

    for (const auto& c : cases)
    {
        XHalvoranDeviceID record;
        c.prepare (record);
        // The untouched original is the expected side, so a field that is dropped, cut short or
        // badly escaped while saving or loading makes the two differ.
        expectSameFields (*saveAndLoad (record), record, c.name);
    }
}

//==============================================================================
TEST (HalvoranDeviceID, NumbersKeepTheLowBitsThatFitTheirField)
{
    XHalvoranDeviceID record;
    // Out-of-range numbers are neither rejected nor clamped; each field keeps the low bits it has
    // room for. BOOT_ID has 16 bits: 70000 - 65536 = 4464. ANALOG_ID has 8: 300 - 256 = 44.
    // CONSOLE_APP has 32: 4294967297 is 2^32 + 1, which leaves 1. A -1 turns into all ones, giving
    // 255 or 0xFFFFFFFF. Reading stops at the first character that is not a digit, so 12kB gives
    // 12.
    load (record, R"(<DEVICE_HALVORAN BOOT_ID="70000" ANALOG_ID="300" PANEL_VERSION="-1" CONSOLE_APP="4294967297")"
                  R"( NETLIST_SIZE="-1" SCHEMATIC_SIZE="12kB" DANTE_DHCP_2="2"/>)");

    EXPECT_EQ (record.XgetBootID(), 4464);
    EXPECT_EQ (record.XgetAnalogID(), 44);
    EXPECT_EQ (record.XgetPanelVersion(), 255);
    EXPECT_EQ (record.XgetConsoleApp(), 1);
    EXPECT_EQ (record.XgetNetlistSize(), 0xFFFFFFFFu);
    EXPECT_EQ (record.XgetSchematicSize(), 12u);
    // The Dante DHCP setting is held as a number and not reduced to 0 or 1, so a 2 comes back as
    // 2.
    EXPECT_EQ (record.XgetDanteInterface (1).dhcp, 2);
}

TEST (HalvoranDeviceID, AbsentAttributesLoadAsZeroFalseOrEmpty)
{
    XHalvoranDeviceID record;
    // The record is filled first so that any field the loader skips when its attribute is absent
    // would still hold its old value and fail the comparison.
    fill (record);

    load (record, "<DEVICE_HALVORAN/>");

    XHalvoranDeviceID expected;   // a fresh record, but Dante DHCP and base DHCP read as 0 when absent
    XHalvoranDeviceID::XDanteInterfaceSettings staticInterface;
    // Fresh settings have DHCP at 1, but an absent attribute reads as 0, so a record loaded from
    // an empty element differs from a fresh one here.
    staticInterface.dhcp = 0;
    expected.XsetDanteInterface (0, staticInterface);
    expected.XsetDanteInterface (1, staticInterface);
    expected.XsetDHCP (false);

    expectSameFields (record, expected, "empty element");
    EXPECT_EQ (record.XgetIPAddressText(), "0.0.0.0");
}

TEST (HalvoranDeviceID, FlagsReadTrueOnlyForUpperCaseTRUE)
{
    struct Case { const char* element; bool expected; };
    // The match is exact: lower case, mixed case and 1 all read as false. The first element is
    // named D and its flags still load, so this path does not depend on the element name.
    const Case cases[] = {
        { "<D FW_UPGRADE=\"TRUE\" NTP=\"TRUE\" UPGRADING=\"TRUE\"/>", true },
        { "<D FW_UPGRADE=\"FALSE\" NTP=\"FALSE\" UPGRADING=\"FALSE\"/>", false },
        { "<D FW_UPGRADE=\"true\" NTP=\"true\" UPGRADING=\"True\"/>", false },
        { "<D FW_UPGRADE=\"1\" NTP=\"1\" UPGRADING=\"1\"/>", false },
        { "<D/>", false },
    };

    for (const auto& c : cases)
    {
        XHalvoranDeviceID record;
        // Each flag starts as the opposite of what is expected, so the check passes only if
        // loading really assigns it, also when the attribute is absent.
        record.XsetFirmwareUpgrade (! c.expected);
        record.XsetNTP (! c.expected);
        record.XsetUpgrading (! c.expected);

        load (record, c.element);
        EXPECT_EQ (record.XisFirmwareUpgrade(), c.expected) << c.element;
        EXPECT_EQ (record.XisNTP(), c.expected) << c.element;
        EXPECT_EQ (record.XisUpgrading(), c.expected) << c.element;
    }
}

TEST (HalvoranDeviceID, UpgradeFlagsAreWrittenOnlyWhenSet)
{
    XHalvoranDeviceID record;
    fill (record);
    record.XsetFirmwareUpgrade (false);
    record.XsetUpgrading (false);

    const auto text = attributesText (record);
    // Unlike NTP, which is written as FALSE when it is off, these two attributes disappear
    // altogether. The text then ends at SCHEMATIC_HASH, the attribute written just before them.
    EXPECT_FALSE (text.contains ("FW_UPGRADE"));
    EXPECT_FALSE (text.contains ("UPGRADING"));
    EXPECT_TRUE (text.endsWith (" SCHEMATIC_HASH=\"sh\""));
}

TEST (HalvoranDeviceID, TheSystemDeviceElementLoadsWithTheCompactRules)
{
    // The system-device file names its element DEVICE; it is loaded through the
    // base record's interface into a compact record.
    auto record = std::make_unique<XHalvoranDeviceID>();
    // Loading through a base reference shows that the call reaches the compact record's own
    // loader: BOOT_ID, DNS_IP and NTP below are fields that this class adds.
    XDeviceID& identity = *record;

    auto element = juce::parseXML (R"(<DEVICE ID="102" NAME="Harborline Dorozoro" MODEL_NAME="Harborline")"
                                   R"( VIRTUAL="FALSE" IP="192.168.0.21" MAC="00:00:00:00:00:66" GATEWAY="0.0.0.0")"
                                   R"( SUBNET_MASK="0.0.0.0" DHCP="FALSE" ACTIVE_PRESET="0" BOOT_ID="8225")"
                                   R"( DNS_IP="192.168.0.1" NTP="TRUE"/>)");
    // A null element must end the test here, because it is dereferenced next.
    ASSERT_NE (element, nullptr);

    EXPECT_TRUE (identity.XloadXMLElement (*element));

    EXPECT_EQ (record->XgetID(), 102u);
    EXPECT_EQ (record->XgetName(), "Harborline Dorozoro");
    EXPECT_EQ (record->XgetModelName(), "Harborline");
    EXPECT_EQ (record->XgetIPAddressText(), "192.168.0.21");
    // The address is given with colons here, while fill uses the dashes that the record writes;
    // both forms are read.
    EXPECT_EQ (record->XgetMACAddress()[5], 0x66);
    // DHCP arrives as the word FALSE instead of the 0 that the record itself writes, and it still
    // reads as off.
    EXPECT_FALSE (record->XisDHCP());
    EXPECT_EQ (record->XgetBootID(), 8225);
    EXPECT_EQ (bytes4 (record->XgetDNSServerIP()), (Bytes4 { 192, 168, 0, 1 }));
    EXPECT_TRUE (record->XisNTP());
}

//==============================================================================
TEST (HalvoranDeviceID, EqualityLeavesOutPasswordsTypedLocallyCountersAndHashes)
{
    const juce::uint8 otherAddress[4] = { 1, 2, 3, 4 };
    // Each case changes one field of a filled record, and its last member says whether the record
    // must still equal an unchanged one. A new value has to differ from the one fill loads, or a
    // false case could not hold. The password and time zone cases differ from it in letter case
    // alone, so those comparisons must be case-sensitive. The Dante cases read the settings, alter
    // one member and store them back, leaving the rest as loaded.
    const std::vector<EqualityCase<XHalvoranDeviceID>> cases = {
        { "LOCAL_PASS", [] (XHalvoranDeviceID& r) { r.XsetLocalPassword ("other"); }, true },
        { "LAST_RECALLED_PRESET", [] (XHalvoranDeviceID& r) { r.XsetLastRecalledPreset (3); }, true },
        { "UNINIT", [] (XHalvoranDeviceID& r) { r.XsetUninit (0); }, true },
        { "NETLIST_SIZE", [] (XHalvoranDeviceID& r) { r.XsetNetlistSize (7); }, true },
        { "NETLIST_HASH", [] (XHalvoranDeviceID& r) { r.XsetNetlistHash ("other"); }, true },
        { "SCHEMATIC_SIZE", [] (XHalvoranDeviceID& r) { r.XsetSchematicSize (7); }, true },
        { "SCHEMATIC_HASH", [] (XHalvoranDeviceID& r) { r.XsetSchematicHash ("other"); }, true },
        { "PASSWORD0", [] (XHalvoranDeviceID& r) { r.XsetPassword ("pw<0>"); }, false },
        { "BOOT_ID", [] (XHalvoranDeviceID& r) { r.XsetBootID (8226); }, false },
        { "ANALOG_ID", [] (XHalvoranDeviceID& r) { r.XsetAnalogID (9); }, false },
        { "ANALOG_VERSION", [] (XHalvoranDeviceID& r) { r.XsetAnalogVersion (9); }, false },
        { "PANEL_ID", [] (XHalvoranDeviceID& r) { r.XsetPanelID (9); }, false },
        { "PANEL_VERSION", [] (XHalvoranDeviceID& r) { r.XsetPanelVersion (9); }, false },
        { "DANTE_GATEWAY_1", [] (XHalvoranDeviceID& r)
          { auto s = r.XgetDanteInterface (0); s.gateway[3] = 2; r.XsetDanteInterface (0, s); }, false },
        { "DANTE_SUBNET_2", [] (XHalvoranDeviceID& r)
          { auto s = r.XgetDanteInterface (1); s.subnetMask[1] = 255; r.XsetDanteInterface (1, s); }, false },
        { "DANTE_DHCP_2", [] (XHalvoranDeviceID& r)
          { auto s = r.XgetDanteInterface (1); s.dhcp = 0; r.XsetDanteInterface (1, s); }, false },
        { "DNS_IP", [&] (XHalvoranDeviceID& r) { r.XsetDNSServerIP (otherAddress); }, false },
        { "NTP", [] (XHalvoranDeviceID& r) { r.XsetNTP (false); }, false },
        { "TIMEZONE", [] (XHalvoranDeviceID& r) { r.XsetTimeZone ("cet-1cest,M3.5.0,M10.5.0/3"); }, false },
        { "CONSOLE_APP", [] (XHalvoranDeviceID& r) { r.XsetConsoleApp (3); }, false },
        { "FW_UPGRADE", [] (XHalvoranDeviceID& r) { r.XsetFirmwareUpgrade (false); }, false },
        { "UPGRADING", [] (XHalvoranDeviceID& r) { r.XsetUpgrading (false); }, false },
        { "base field NAME", [] (XHalvoranDeviceID& r) { r.XsetName ("Foyer"); }, false },
    };

    expectEqualityAfterChanges<XHalvoranDeviceID> (cases, fill);
}

TEST (HalvoranDeviceID, IsNeverEqualToARecordOfAnotherFamily)
{
    // Both records are fresh. The comparison is made from the compact side, which must turn down a
    // plain base record.
    XHalvoranDeviceID compact;
    XDeviceID base;

    EXPECT_FALSE (compact.XisEqual (base));
}

TEST (HalvoranDeviceID, CopyTakesSizesAndHashesWhateverTheFlagSays)
{
    XHalvoranDeviceID source;
    fill (source);

    for (const bool keep : { false, true })
    {
        XHalvoranDeviceID target;
        // Slot 9 is set in the target and not in the source, while slot 0 is the reverse. With the
        // flag on, the target keeps "own" in slot 9 and slot 0 stays empty; with it off, slot 9 is
        // cleared and slot 0 becomes p0.
        target.XsetPresetHash (9, "own");

        target.XcopyFrom (source, keep);

        const auto context = keep ? "keeping preset hashes" : "copying preset hashes";
        // This holds for both values of the flag although the preset hashes differ when they are
        // kept, which shows that equality does not look at them. The fields that equality leaves
        // out are therefore checked one by one below.
        EXPECT_TRUE (target.XisEqual (source)) << context;
        EXPECT_EQ (target.XgetLocalPassword(), "L&1") << context;
        EXPECT_EQ (target.XgetLastRecalledPreset(), 12) << context;
        EXPECT_EQ (target.XgetUninit(), 1) << context;
        EXPECT_EQ (target.XgetNetlistSize(), 0xFFFFFFFFu) << context;
        EXPECT_EQ (target.XgetNetlistHash(), "n\"h") << context;
        EXPECT_EQ (target.XgetSchematicSize(), 1024u) << context;
        EXPECT_EQ (target.XgetSchematicHash(), "sh") << context;
        EXPECT_EQ (target.XgetPresetHash (9), keep ? "own" : "") << context;
        EXPECT_EQ (target.XgetPresetHash (0), keep ? "" : "p0") << context;
    }
}

TEST (HalvoranDeviceID, CopyFromAnotherFamilyTakesOnlyTheBaseFields)
{
    XDeviceID base;
    base.XsetName ("Dante box");
    base.XsetID (77);

    XHalvoranDeviceID target;
    fill (target);
    // A base record has no values for the added fields, so the target must keep those from fill,
    // such as boot ID 8225, instead of resetting them.
    target.XcopyFrom (base, false);

    EXPECT_EQ (target.XgetName(), "Dante box");
    EXPECT_EQ (target.XgetID(), 77u);
    EXPECT_EQ (target.XgetBootID(), 8225);
    EXPECT_EQ (target.XgetPassword(), "PW<0>");
    EXPECT_EQ (target.XgetNetlistHash(), "n\"h");
}

TEST (HalvoranDeviceID, IgnoresDanteInterfaceIndexesOtherThan0And1)
{
    XHalvoranDeviceID record;
    XHalvoranDeviceID::XDanteInterfaceSettings settings;
    settings.ip[0] = 10;
    settings.dhcp = 0;

    // Both writes must be dropped without touching a neighbouring interface. Reading with a bad
    // index is allowed too and gives the initial settings, which is why the loop expects address
    // byte 0 and DHCP 1 for all four indexes.
    record.XsetDanteInterface (2, settings);
    record.XsetDanteInterface (-1, settings);

    for (int i : { -1, 0, 1, 2 })
    {
        EXPECT_EQ (record.XgetDanteInterface (i).ip[0], 0) << "interface " << i;
        EXPECT_EQ (record.XgetDanteInterface (i).dhcp, 1) << "interface " << i;
    }
}

TEST (HalvoranDeviceID, PanelTrailingBytesStartAt255And1AndAreNeitherSavedNorCompared)
{
    XHalvoranDeviceID record, other;
    EXPECT_EQ (record.getPanelTrailingByte (0), 255);
    EXPECT_EQ (record.getPanelTrailingByte (1), 1);

    const auto before = elementText (record);
    record.setPanelTrailingByte (0, 7);
    record.setPanelTrailingByte (1, 8);
    // There are two trailing bytes, so the write to index 2 is ignored and reading that index
    // gives 0.
    record.setPanelTrailingByte (2, 9);

    EXPECT_EQ (record.getPanelTrailingByte (0), 7);
    EXPECT_EQ (record.getPanelTrailingByte (1), 8);
    EXPECT_EQ (record.getPanelTrailingByte (2), 0);
    EXPECT_EQ (elementText (record), before);
    // The other record still holds 255 and 1 against 7 and 8 here, so equality can hold only if
    // these bytes are left out.
    EXPECT_TRUE (record.XisEqual (other));
}

//==============================================================================
TEST (HalvoranDeviceID, WritersStopAtTheFirstRefusedWrite)
{
    XHalvoranDeviceID record;
    // A filled record also writes TIMEZONE and both upgrade flags, which a fresh one omits, so
    // those writes are part of the check.
    fill (record);
    expectWritersStopAtTheFirstRefusedWrite (record);
}
