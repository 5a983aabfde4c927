/*
 * Checks the defaults, XML form, equality and copying of the bridge record, which is reference
 * counted and adds serial and target settings to the base fields. Two of its texts are not saved
 * as such: the version text is made when the version number is set, and the target text comes with
 * the address. Loading brings back the number but leaves the version text as it was, so a record
 * can hold a text that does not match its number. Several tests depend on that difference, and it
 * is why the fill helper sets the number again after loading.
 */
#include "identity/XIP232DeviceID.h"

#include "XDeviceIDTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace XDeviceIDTestSupport;

namespace
{
    // Kept apart from fill because one equality case loads it again over a record that already has
    // a different version text.
    const char* const filledElement =
        R"(<DEVICE_IP232 ID="1118481" NAME="Bridge &amp; Co" MODEL_NAME="IP232" MAC="00-1D-C1-33-33-33")"
        R"( IP="192.168.1.60" GATEWAY="192.168.1.1" SUBNET_MASK="255.255.255.0" DHCP="1" IP232_VER="26")"
        R"( TARGET_IP="192.168.1.70" TARGET_PORT="4001" DEVICE_PORT="50000" IP232_MODE="1")"
        R"( BAUDRATE="9600" IP232_PARAM="7" IP232_ID="65535" IP232_IDTYPE="4"/>)";

    void fill (XIP232DeviceID& record)
    {
        load (record, filledElement);
        // Loading has already stored 26, but not the text. This call makes it: 26 is 0x1A, with
        // halves 1 and 10, hence the 1.10 that the copy tests expect.
        record.XsetVersionNumber (26);
    }
}

//==============================================================================
TEST (IP232DeviceID, FreshRecordHasTheBridgeDefaultsAndAStaticAddress)
{
    XIP232DeviceID record;

    EXPECT_EQ (record.XgetBaudRate(), 115200u);
    EXPECT_EQ (record.XgetIP232Mode(), 2);
    EXPECT_EQ (record.XgetIP232Param(), 3);
    EXPECT_EQ (record.XgetVersionNumber(), 0);
    // The text is empty and not 0.0, because no version number has been set yet. The target text
    // below is likewise empty until an address is set or loaded.
    EXPECT_TRUE (record.XgetVersion().isEmpty());
    EXPECT_FALSE (record.XisDHCP());
    EXPECT_EQ (record.XgetTargetPort(), 0);
    EXPECT_EQ (record.XgetDevicePort(), 0);
    EXPECT_EQ (record.XgetIP232ID(), 0);
    EXPECT_EQ (record.XgetIP232IDType(), 0);
    EXPECT_EQ (bytes4 (record.XgetTargetIP()), (Bytes4 {}));
    EXPECT_TRUE (record.XgetTargetIPText().isEmpty());
    EXPECT_EQ (record.XgetName(), XIP232DeviceID::bridgeModelName);
    EXPECT_EQ (record.XgetModelName(), XIP232DeviceID::bridgeModelName);
}

TEST (IP232DeviceID, IsReferenceCountedFromZero)
{
    auto* record = new XIP232DeviceID();
    // A new record is owned by nobody. The first Ptr takes it over and raises the count to 1, the
    // second to 2, and the record is deleted when the last one lets go.
    EXPECT_EQ (record->getReferenceCount(), 0);

    XIP232DeviceID::Ptr first (record);
    XIP232DeviceID::Ptr second (first);
    EXPECT_EQ (record->getReferenceCount(), 2);

    second = nullptr;
    EXPECT_EQ (first->getReferenceCount(), 1);

    // Copying between counted records leaves both counts alone.
    XIP232DeviceID::Ptr other (new XIP232DeviceID());
    other->XcopyFrom (*first, false);
    EXPECT_EQ (first->getReferenceCount(), 1);
    EXPECT_EQ (other->getReferenceCount(), 1);
}

TEST (IP232DeviceID, FreshRecordWritesItsAttributesAfterTheBaseOnes)
{
    XIP232DeviceID record;
    // Setting 0 gives the record the version text 0.0, yet the expected output has no VERSION
    // attribute, just the number in IP232_VER.
    record.XsetVersionNumber (0);

    EXPECT_EQ (elementText (record),
               "\n<DEVICE_IP232 ID=\"0\" NAME=\"IP232\" MODEL_NAME=\"IP232\" MAC=\"00-00-00-00-00-00\" IP=\"0.0.0.0\""
               " GATEWAY=\"0.0.0.0\" SUBNET_MASK=\"0.0.0.0\" DHCP=\"0\""
               " IP232_VER=\"0\" TARGET_IP=\"0.0.0.0\" TARGET_PORT=\"0\" DEVICE_PORT=\"0\" IP232_MODE=\"2\""
               " BAUDRATE=\"115200\" IP232_PARAM=\"3\" IP232_ID=\"0\" IP232_IDTYPE=\"0\">\n</DEVICE_IP232>");
}

TEST (IP232DeviceID, WritesEveryFieldInOrderButNeitherText)
{
    XIP232DeviceID record;
    fill (record);

    // The version text 1.10 does not appear here. The target address does, as TARGET_IP in dotted
    // form.
    EXPECT_EQ (attributesText (record),
               " ID=\"1118481\" NAME=\"Bridge &amp; Co\" MODEL_NAME=\"IP232\" MAC=\"00-1D-C1-33-33-33\""
               " IP=\"192.168.1.60\" GATEWAY=\"192.168.1.1\" SUBNET_MASK=\"255.255.255.0\" DHCP=\"1\""
               " IP232_VER=\"26\" TARGET_IP=\"192.168.1.70\" TARGET_PORT=\"4001\" DEVICE_PORT=\"50000\""
               " IP232_MODE=\"1\" BAUDRATE=\"9600\" IP232_PARAM=\"7\" IP232_ID=\"65535\" IP232_IDTYPE=\"4\"");
}

TEST (IP232DeviceID, SaveThenLoadGivesTheSameRecord)
{
    struct Case { const char* name; std::function<void (XIP232DeviceID&)> prepare; const char* targetText; };
    // The expected target text is given with each case because it cannot be taken from the source
    // record: a fresh one has an empty text, while its loaded copy has 0.0.0.0. The last case sets
    // the numeric fields to the largest values they hold.
    const Case cases[] = {
        { "fresh record", [] (XIP232DeviceID&) {}, "0.0.0.0" },
        { "every field set", [] (XIP232DeviceID& r) { fill (r); }, "192.168.1.70" },
        { "largest values", [] (XIP232DeviceID& r)
          {
              const juce::uint8 target[4] = { 255, 255, 255, 254 };
              r.XsetTargetIP (target);
              r.XsetTargetPort (65535);
              r.XsetDevicePort (65535);
              r.XsetIP232Mode (255);
              r.XsetBaudRate (0xFFFFFFFF);
              r.XsetIP232Param (255);
              r.XsetIP232ID (65535);
              r.XsetIP232IDType (255);
              r.XsetVersionNumber (255);
          }, "255.255.255.254" },
    };

    for (const auto& c : cases)
    {
        XIP232DeviceID record;
        c.prepare (record);

        XIP232DeviceID loaded;
        load (loaded, elementText (record));

        // Equality covers the numbers, and the checks below name the field that went wrong. The
        // version text is not compared, since loading does not produce it.
        EXPECT_TRUE (loaded.XisEqual (record)) << c.name;
        EXPECT_EQ (loaded.XgetVersionNumber(), record.XgetVersionNumber()) << c.name;
        EXPECT_EQ (bytes4 (loaded.XgetTargetIP()), bytes4 (record.XgetTargetIP())) << c.name;
        EXPECT_EQ (loaded.XgetTargetIPText(), c.targetText) << c.name;
        EXPECT_EQ (loaded.XgetTargetPort(), record.XgetTargetPort()) << c.name;
        EXPECT_EQ (loaded.XgetDevicePort(), record.XgetDevicePort()) << c.name;
        EXPECT_EQ (loaded.XgetIP232Mode(), record.XgetIP232Mode()) << c.name;
        EXPECT_EQ (loaded.XgetBaudRate(), record.XgetBaudRate()) << c.name;
        EXPECT_EQ (loaded.XgetIP232Param(), record.XgetIP232Param()) << c.name;
        EXPECT_EQ (loaded.XgetIP232ID(), record.XgetIP232ID()) << c.name;
        EXPECT_EQ (loaded.XgetIP232IDType(), record.XgetIP232IDType()) << c.name;
        EXPECT_EQ (loaded.XisDHCP(), record.XisDHCP()) << c.name;
    }
}

//==============================================================================
TEST (IP232DeviceID, NumbersKeepTheLowBitsThatFitTheirField)
{
    XIP232DeviceID record;
    // Values wrap to the width of their field. For the 16-bit ones, -15536 + 65536 = 50000, 65537
    // gives 1 and 70000 gives 4464; in the 8-bit mode, 258 - 256 = 2. Text that does not start
    // with a number, such as x3, reads as 0, while spaces around the 9 do no harm.
    load (record, R"(<DEVICE_IP232 DEVICE_PORT="-15536" TARGET_PORT="65537" IP232_MODE="258" BAUDRATE="-1")"
                  R"( IP232_PARAM="x3" IP232_ID="70000" IP232_IDTYPE=" 9 "/>)");

    EXPECT_EQ (record.XgetDevicePort(), 50000);
    EXPECT_EQ (record.XgetTargetPort(), 1);
    EXPECT_EQ (record.XgetIP232Mode(), 2);
    EXPECT_EQ (record.XgetBaudRate(), 0xFFFFFFFFu);
    EXPECT_EQ (record.XgetIP232Param(), 0);
    EXPECT_EQ (record.XgetIP232ID(), 4464);
    EXPECT_EQ (record.XgetIP232IDType(), 9);
}

TEST (IP232DeviceID, AbsentAttributesLoadAsZeroAndTheTargetAsZeroBytes)
{
    XIP232DeviceID record;
    fill (record);

    // 300 does not fit a byte, and the whole address then reads as zeros, not just its last part.
    // The other attributes are absent and must replace the filled values with 0, not with the
    // defaults of a fresh record: mode is 0 and not 2, the baud rate 0 and not 115200.
    load (record, R"(<DEVICE_IP232 TARGET_IP="192.168.1.300"/>)");

    EXPECT_EQ (bytes4 (record.XgetTargetIP()), Bytes4 {});
    EXPECT_EQ (record.XgetTargetIPText(), "0.0.0.0");
    EXPECT_EQ (record.XgetBaudRate(), 0u) << "a stored record without a baud rate has none";
    EXPECT_EQ (record.XgetIP232Mode(), 0);
    EXPECT_EQ (record.XgetIP232Param(), 0);
    EXPECT_EQ (record.XgetVersionNumber(), 0);
    EXPECT_EQ (record.XgetDevicePort(), 0);
    EXPECT_FALSE (record.XisDHCP());
}

TEST (IP232DeviceID, LoadingSetsTheVersionNumberButNotItsText)
{
    XIP232DeviceID fresh;
    load (fresh, R"(<DEVICE_IP232 IP232_VER="18"/>)");
    EXPECT_EQ (fresh.XgetVersionNumber(), 18);
    EXPECT_TRUE (fresh.XgetVersion().isEmpty());

    XIP232DeviceID reported;
    // 0x1A gives the text 1.10. Loading 18 then changes the number and leaves that text standing,
    // until the setter is called with 18, which is 0x12, and makes it 1.2.
    reported.XsetVersionNumber (0x1A);
    load (reported, R"(<DEVICE_IP232 IP232_VER="18"/>)");
    EXPECT_EQ (reported.XgetVersionNumber(), 18);
    EXPECT_EQ (reported.XgetVersion(), "1.10");

    reported.XsetVersionNumber (18);
    EXPECT_EQ (reported.XgetVersion(), "1.2");
}

TEST (IP232DeviceID, TheVersionTextIsTheTwoHalvesOfTheNumberInDecimal)
{
    struct Case { juce::uint8 number; const char* text; };
    // The high four bits go before the dot and the low four after it, each as a decimal from 0 to
    // 15. So 0x1A reads 1.10, which is a later version than 0x12 with 1.2, and 0xFF reads 15.15.
    const Case cases[] = { { 0x12, "1.2" }, { 0x21, "2.1" }, { 0x1A, "1.10" }, { 0x00, "0.0" }, { 0xFF, "15.15" } };

    for (const auto& c : cases)
    {
        XIP232DeviceID record;
        record.XsetVersion ("9.9.9");   // VERSION of the base record is not what the bridge shows
        record.XsetVersionNumber (c.number);

        EXPECT_EQ (record.XgetVersionNumber(), c.number) << c.text;
        EXPECT_EQ (record.XgetVersion(), c.text);
        // Code that holds the record as a base reference must get the bridge's text too, not the
        // 9.9.9 stored above.
        EXPECT_EQ (static_cast<const XDeviceID&> (record).XgetVersion(), c.text) << "not reached through the base";
    }
}

TEST (IP232DeviceID, TheTargetAddressKeepsItsDottedOrderAndText)
{
    XIP232DeviceID record;
    const juce::uint8 target[4] = { 192, 168, 1, 50 };
    record.XsetTargetIP (target);

    EXPECT_EQ (bytes4 (record.XgetTargetIP()), (Bytes4 { 192, 168, 1, 50 }));
    EXPECT_EQ (record.XgetTargetIPText(), "192.168.1.50");
    EXPECT_TRUE (attributesText (record).contains (" TARGET_IP=\"192.168.1.50\""));
}

//==============================================================================
TEST (IP232DeviceID, EqualityComparesTheNumbersButNotTheTexts)
{
    const juce::uint8 otherTarget[4] = { 192, 168, 1, 71 };
    // In the first case 0x1B makes the text 1.11, and loading the element again puts the number
    // back to 26. The two records then differ in that text alone and must still be equal. The
    // other cases move one field off its filled value, for example the version number from 26 to
    // 27, and must break equality.
    const std::vector<EqualityCase<XIP232DeviceID>> cases = {
        { "version text only", [] (XIP232DeviceID& r) { r.XsetVersionNumber (0x1B); load (r, filledElement); }, true },
        { "IP232_VER", [] (XIP232DeviceID& r) { r.XsetVersionNumber (27); }, false },
        { "TARGET_IP", [&] (XIP232DeviceID& r) { r.XsetTargetIP (otherTarget); }, false },
        { "TARGET_PORT", [] (XIP232DeviceID& r) { r.XsetTargetPort (4002); }, false },
        { "DEVICE_PORT", [] (XIP232DeviceID& r) { r.XsetDevicePort (50001); }, false },
        { "IP232_MODE", [] (XIP232DeviceID& r) { r.XsetIP232Mode (2); }, false },
        { "BAUDRATE", [] (XIP232DeviceID& r) { r.XsetBaudRate (19200); }, false },
        { "IP232_PARAM", [] (XIP232DeviceID& r) { r.XsetIP232Param (3); }, false },
        { "IP232_ID", [] (XIP232DeviceID& r) { r.XsetIP232ID (1); }, false },
        { "IP232_IDTYPE", [] (XIP232DeviceID& r) { r.XsetIP232IDType (5); }, false },
        { "base field NAME", [] (XIP232DeviceID& r) { r.XsetName ("Bridge"); }, false },
    };

    expectEqualityAfterChanges<XIP232DeviceID> (cases, fill);
}

TEST (IP232DeviceID, IsNeverEqualToARecordOfAnotherFamily)
{
    XIP232DeviceID bridge;
    XDeviceID base;
    base.XsetName (XIP232DeviceID::bridgeModelName);
    base.XsetModelName (XIP232DeviceID::bridgeModelName);
    // A fresh bridge has a static address, so DHCP has to be switched off here for the base fields
    // to agree.
    base.XsetDHCP (false);

    // Seen from the base side the two are equal, since just the base fields are compared; seen
    // from the bridge side they are not. If this first check failed, the second could pass merely
    // because a base field differs, so the test stops here.
    ASSERT_TRUE (base.XisEqual (bridge)) << "the base fields agree";
    EXPECT_FALSE (bridge.XisEqual (base));
}

TEST (IP232DeviceID, CopyTakesEveryAddedFieldWithBothTexts)
{
    XIP232DeviceID source;
    fill (source);
    const juce::uint8 target[4] = { 10, 1, 2, 3 };
    source.XsetTargetIP (target);

    for (const bool keep : { false, true })
    {
        XIP232DeviceID copy;
        copy.XcopyFrom (source, keep);

        const auto context = keep ? "keeping preset hashes" : "copying preset hashes";
        // Equality does not look at the texts, so both are checked separately below. The flag
        // concerns preset hashes, and the bridge's own fields must be copied with either value.
        EXPECT_TRUE (copy.XisEqual (source)) << context;
        EXPECT_EQ (copy.XgetVersion(), "1.10") << context;
        EXPECT_EQ (copy.XgetTargetIPText(), "10.1.2.3") << context;
        EXPECT_EQ (copy.XgetBaudRate(), 9600u) << context;
        EXPECT_EQ (copy.XgetIP232ID(), 65535) << context;
    }
}

TEST (IP232DeviceID, CopyFromAnotherFamilyTakesOnlyTheBaseFields)
{
    XDeviceID base;
    base.XsetName ("Other");
    base.XsetID (77);

    XIP232DeviceID record;
    fill (record);
    // The base record has nothing to offer for the bridge fields, so these keep what fill gave
    // them, including the version text 1.10.
    record.XcopyFrom (base, false);

    EXPECT_EQ (record.XgetName(), "Other");
    EXPECT_EQ (record.XgetID(), 77u);
    EXPECT_TRUE (record.XisDHCP());
    EXPECT_EQ (record.XgetBaudRate(), 9600u);
    EXPECT_EQ (record.XgetVersion(), "1.10");
    EXPECT_EQ (record.XgetDevicePort(), 50000);
}

TEST (IP232DeviceID, WritersStopAtTheFirstRefusedWrite)
{
    XIP232DeviceID record;
    // The filled record gives the writers text that needs escaping, in the name, as well as
    // numbers.
    fill (record);
    expectWritersStopAtTheFirstRefusedWrite (record);
}
