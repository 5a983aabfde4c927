/*
 * Tests the Dante device record: its fields, its XML form, comparison and copying. Many tests load
 * one fully filled element, change a detail and look at the getters or the written attributes. The
 * interface count runs through all of it: interfaces at or above it are neither written, read,
 * compared nor copied, though the record still holds their data. The manufacturer and model
 * identifiers are saved but left out of comparison and copying, while the two lists are saved and
 * copied but not compared. For this reason equality alone does not prove that two records match,
 * and the tests check those fields one by one.
 */
#include "identity/XDanteDeviceID.h"
#include "identity/XDravikDeviceID.h"

#include "XDeviceIDTestSupport.h"
#include "XLogCapture.h"

#include "foundation/XLog.h"

#include <gtest/gtest.h>

#include <functional>

using namespace XDeviceIDTestSupport;

namespace
{
    using Values = juce::Array<juce::uint64>;

    // The attributes stand in the order the writer uses, so the same text is expected back.
    // Several values sit at an edge: 18446744073709551615 is the largest 64-bit number,
    // 9223372036854775808 is one past the signed range, 4294967295 fills the 32-bit mask and one
    // count is negative. Three names need XML escapes. The interfaces differ in every address and
    // in DHCP, so a mix-up between them shows.
    const char* const filledElement =
        R"(<DEVICE_DANTE ID="1118481" NAME="Stage box" MODEL_NAME="SB-16" VERSION="4.1" MAC="00-1D-C1-44-44-44")"
        R"( IP="169.254.10.4" GATEWAY="0.0.0.0" SUBNET_MASK="255.255.0.0" DHCP="1")"
        R"( DANTE_MANUFACTURER_ID="18446744073709551615" DANTE_MODEL_ID="9223372036854775808")"
        R"( DANTE_VENDOR_NAME="Tavrin &amp; Co" DANTE_PRODUCT_TYPE="Dravik Module" DANTE_PRODUCT_VERSION="1.2")"
        R"( DANTE_MODEL_NAME="&lt;SB&gt;" DANTE_SW_VERSION="4.2.1" DANTE_FW_VERSION="&quot;3&quot;")"
        R"( DANTE_SRATE="48000" DANTE_ENC="24" DANTE_CAP_MASK="4294967295")"
        R"( DANTE_CLOCK_PREFERRED_MASTER="TRUE" DANTE_CLOCK_SLAVE_ONLY="TRUE")"
        R"( DANTE_NUM_IN="16" DANTE_NUM_OUT="-1" DANTE_NUM_INTERFACE="2")"
        R"( DANTE_MAC_ADDRESS_0="00-1D-C1-00-00-10" DANTE_IP_ADDRESS_0="169.254.10.5" DANTE_SUBNET_0="255.255.0.0")"
        R"( DANTE_GATEWAY_0="169.254.0.1" DANTE_DNS_0="169.254.0.2" DANTE_DHCP_0="TRUE")"
        R"( DANTE_MAC_ADDRESS_1="00-1D-C1-00-00-11" DANTE_IP_ADDRESS_1="172.31.10.5" DANTE_SUBNET_1="255.255.255.0")"
        R"( DANTE_GATEWAY_1="172.31.10.1" DANTE_DNS_1="172.31.10.2" DANTE_DHCP_1="FALSE")"
        R"( DANTE_AVAIL_SRATE="44100 48000 96000" DANTE_AVAIL_ENC="16 24 32"/>)";

    // Fills through the XML reader and not the setters, so the tests that use it depend on loading
    // as well.
    void fill (XDanteDeviceID& record)
    {
        load (record, filledElement);
    }

    // Every field of two Dante records, those that do not take part in the
    // comparison included.
    void expectSameFields (const XDanteDeviceID& a, const XDanteDeviceID& b, const juce::String& context)
    {
        // Equality skips the identifiers, the lists and the interfaces out of use, so the lines
        // below compare every getter on its own.
        EXPECT_TRUE (a.XisEqual (b)) << context;
        EXPECT_EQ (a.XgetDanteManufacturerID(), b.XgetDanteManufacturerID()) << context;
        EXPECT_EQ (a.XgetDanteModelID(), b.XgetDanteModelID()) << context;
        EXPECT_EQ (a.XgetDanteVendorName(), b.XgetDanteVendorName()) << context;
        EXPECT_EQ (a.XgetDanteProductType(), b.XgetDanteProductType()) << context;
        EXPECT_EQ (a.XgetDanteProductVersion(), b.XgetDanteProductVersion()) << context;
        EXPECT_EQ (a.XgetDanteModelName(), b.XgetDanteModelName()) << context;
        EXPECT_EQ (a.XgetDanteSoftwareVersion(), b.XgetDanteSoftwareVersion()) << context;
        EXPECT_EQ (a.XgetDanteFirmwareVersion(), b.XgetDanteFirmwareVersion()) << context;
        EXPECT_EQ (a.XgetDanteSampleRate(), b.XgetDanteSampleRate()) << context;
        EXPECT_EQ (a.XgetDanteAvailableSampleRates(), b.XgetDanteAvailableSampleRates()) << context;
        EXPECT_EQ (a.XgetDanteEncoding(), b.XgetDanteEncoding()) << context;
        EXPECT_EQ (a.XgetDanteAvailableEncodings(), b.XgetDanteAvailableEncodings()) << context;
        EXPECT_EQ (a.XgetDanteCapabilityMask(), b.XgetDanteCapabilityMask()) << context;
        EXPECT_EQ (a.XisDanteClockPreferredMaster(), b.XisDanteClockPreferredMaster()) << context;
        EXPECT_EQ (a.XisDanteClockSlaveOnly(), b.XisDanteClockSlaveOnly()) << context;
        EXPECT_EQ (a.XgetDanteNumIn(), b.XgetDanteNumIn()) << context;
        EXPECT_EQ (a.XgetDanteNumOut(), b.XgetDanteNumOut()) << context;
        EXPECT_EQ (a.XgetDanteNumInterface(), b.XgetDanteNumInterface()) << context;

        // Walks all interfaces held, whatever the count says, so data left in an unused one is
        // compared too.
        for (int i = 0; i < XDanteDeviceID::XnumDanteInterfaces; ++i)
        {
            // The address getters return pointers. Wrapping them in byte values compares the
            // contents, where comparing the pointers would compare the two records' storage.
            EXPECT_EQ (bytes6 (a.XgetDanteDeviceMac (i)), bytes6 (b.XgetDanteDeviceMac (i))) << context << ", interface " << i;
            EXPECT_EQ (bytes4 (a.XgetDanteDeviceIP (i)), bytes4 (b.XgetDanteDeviceIP (i))) << context << ", interface " << i;
            EXPECT_EQ (bytes4 (a.XgetDanteDeviceSubnetMask (i)), bytes4 (b.XgetDanteDeviceSubnetMask (i))) << context << ", interface " << i;
            EXPECT_EQ (bytes4 (a.XgetDanteDeviceGateway (i)), bytes4 (b.XgetDanteDeviceGateway (i))) << context << ", interface " << i;
            EXPECT_EQ (bytes4 (a.XgetDanteDeviceDNS (i)), bytes4 (b.XgetDanteDeviceDNS (i))) << context << ", interface " << i;
            EXPECT_EQ (a.XgetDanteDeviceDHCP (i), b.XgetDanteDeviceDHCP (i)) << context << ", interface " << i;
        }
    }

    const juce::uint8 someMac[6] = { 0x00, 0x1D, 0xC1, 0xAB, 0xCD, 0xEF };
    const juce::uint8 someAddress[4] = { 10, 20, 30, 40 };
}

//==============================================================================
TEST (DanteDeviceID, FreshRecordIsEmptyWithBothInterfacesStatic)
{
    // The base record's DHCP flag and the flag of each interface are separate: the first starts
    // on, the others off.
    XDanteDeviceID record;

    EXPECT_EQ (record.XgetDanteManufacturerID(), 0u);
    EXPECT_EQ (record.XgetDanteModelID(), 0u);
    EXPECT_TRUE (record.XgetDanteVendorName().isEmpty());
    EXPECT_TRUE (record.XgetDanteAvailableSampleRates().isEmpty());
    EXPECT_TRUE (record.XgetDanteAvailableEncodings().isEmpty());
    EXPECT_FALSE (record.XisDanteClockPreferredMaster());
    EXPECT_FALSE (record.XisDanteClockSlaveOnly());
    EXPECT_EQ (record.XgetDanteNumInterface(), 0);
    EXPECT_TRUE (record.XisDHCP()) << "the base record's default";

    for (int i = 0; i < XDanteDeviceID::XnumDanteInterfaces; ++i)
    {
        // An unset address is all zero bytes behind a valid pointer; a null pointer is kept for
        // interface numbers that are refused.
        EXPECT_EQ (bytes6 (record.XgetDanteDeviceMac (i)), Bytes6 {}) << "interface " << i;
        EXPECT_EQ (bytes4 (record.XgetDanteDeviceDNS (i)), Bytes4 {}) << "interface " << i;
        EXPECT_FALSE (record.XgetDanteDeviceDHCP (i)) << "interface " << i;
    }
}

TEST (DanteDeviceID, FreshRecordWritesTheAlwaysWrittenAttributesAfterTheBaseOnes)
{
    XDanteDeviceID record;

    // Zero numbers and empty lists are written, while unset identifiers, empty Dante names, clock
    // flags that are off and unused interfaces leave no attribute. The whole text is compared, so
    // one attribute too many fails here.
    EXPECT_EQ (elementText (record),
               juce::String ("\n<DEVICE_DANTE") + freshBaseAttributes
               + " DANTE_SRATE=\"0\" DANTE_ENC=\"0\" DANTE_CAP_MASK=\"0\" DANTE_NUM_IN=\"0\" DANTE_NUM_OUT=\"0\""
                 " DANTE_NUM_INTERFACE=\"0\" DANTE_AVAIL_SRATE=\"\" DANTE_AVAIL_ENC=\"\">\n</DEVICE_DANTE>");
}

TEST (DanteDeviceID, WritesEveryFieldInOrderWithTheInterfacesBeforeTheLists)
{
    XDanteDeviceID record;
    fill (record);

    // The comparison covers the order as well as the values. The names were decoded on loading and
    // must be encoded again: the vendor is held as Tavrin & Co and goes out with &amp;.
    EXPECT_EQ (attributesText (record),
               " ID=\"1118481\" NAME=\"Stage box\" MODEL_NAME=\"SB-16\" VERSION=\"4.1\" MAC=\"00-1D-C1-44-44-44\""
               " IP=\"169.254.10.4\" GATEWAY=\"0.0.0.0\" SUBNET_MASK=\"255.255.0.0\" DHCP=\"1\""
               " DANTE_MANUFACTURER_ID=\"18446744073709551615\" DANTE_MODEL_ID=\"9223372036854775808\""
               " DANTE_VENDOR_NAME=\"Tavrin &amp; Co\" DANTE_PRODUCT_TYPE=\"Dravik Module\" DANTE_PRODUCT_VERSION=\"1.2\""
               " DANTE_MODEL_NAME=\"&lt;SB&gt;\" DANTE_SW_VERSION=\"4.2.1\" DANTE_FW_VERSION=\"&quot;3&quot;\""
               " DANTE_SRATE=\"48000\" DANTE_ENC=\"24\" DANTE_CAP_MASK=\"4294967295\""
               " DANTE_CLOCK_PREFERRED_MASTER=\"TRUE\" DANTE_CLOCK_SLAVE_ONLY=\"TRUE\""
               " DANTE_NUM_IN=\"16\" DANTE_NUM_OUT=\"-1\" DANTE_NUM_INTERFACE=\"2\""
               " DANTE_MAC_ADDRESS_0=\"00-1D-C1-00-00-10\" DANTE_IP_ADDRESS_0=\"169.254.10.5\" DANTE_SUBNET_0=\"255.255.0.0\""
               " DANTE_GATEWAY_0=\"169.254.0.1\" DANTE_DNS_0=\"169.254.0.2\" DANTE_DHCP_0=\"TRUE\""
               " DANTE_MAC_ADDRESS_1=\"00-1D-C1-00-00-11\" DANTE_IP_ADDRESS_1=\"172.31.10.5\" DANTE_SUBNET_1=\"255.255.255.0\""
               " DANTE_GATEWAY_1=\"172.31.10.1\" DANTE_DNS_1=\"172.31.10.2\" DANTE_DHCP_1=\"FALSE\""
               " DANTE_AVAIL_SRATE=\"44100 48000 96000\" DANTE_AVAIL_ENC=\"16 24 32\"");
}

TEST (DanteDeviceID, WritesOnlyTheInterfacesBelowTheCount)
{
    XDanteDeviceID record;
    fill (record);
    // Lowering the count does not erase interface 1; its data stays in the record and is merely
    // not written.
    record.XsetDanteNumInterface (1);

    const auto text = attributesText (record);
    EXPECT_TRUE (text.contains (" DANTE_NUM_INTERFACE=\"1\" DANTE_MAC_ADDRESS_0=\"00-1D-C1-00-00-10\"")) << text;
    EXPECT_TRUE (text.contains (" DANTE_DHCP_0=\"TRUE\" DANTE_AVAIL_SRATE=")) << text;
    // The ending _1= is shared by all attributes of the second interface, so one search covers the
    // six of them.
    EXPECT_FALSE (text.contains ("_1=")) << text;
}

TEST (DanteDeviceID, SaveThenLoadGivesTheSameRecord)
{
    // Each case prepares a record, which is then saved, loaded into another and compared field by
    // field.
    struct Case { const char* name; std::function<void (XDanteDeviceID&)> prepare; };
    const Case cases[] = {
        { "fresh record", [] (XDanteDeviceID&) {} },
        { "every field set", [] (XDanteDeviceID& r) { fill (r); } },
        { "set through the setters", [] (XDanteDeviceID& r)
          {
              // Only the top bit is set, a value that a signed 64-bit reader could not return.
              r.XsetDanteManufacturerID (0x8000000000000000ull);
              r.XsetDanteModelID (1);
              r.XsetDanteSampleRate (0xFFFFFFFFFFFFFFFFull);
              r.XsetDanteEncoding (0x8000000000000001ull);
              // Holds a zero, the largest value and the top bit alone, so that no entry is dropped
              // or cut on its way through the text.
              r.XsetDanteAvailableSampleRates (Values { 0, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000000ull });
              r.XsetDanteAvailableEncodings (Values { 0 });
              r.XsetDanteCapabilityMask (0x80000000u);
              r.XsetDanteClockSlaveOnly (true);
              // The smallest int is written as a difference because 2147483648 does not fit an int
              // before the minus sign is applied.
              r.XsetDanteNumIn (-2147483647 - 1);
              r.XsetDanteNumOut (2147483647);
              r.XsetDanteVendorName ("\"'<>&");
              // A count of 2 is needed for the settings of interface 1 below to be saved at all.
              r.XsetDanteNumInterface (2);
              r.XsetDanteDeviceMac (1, someMac);
              r.XsetDanteDeviceDNS (1, someAddress);
              r.XsetDanteDeviceDHCP (0, true);
          } },
    };

    for (const auto& c : cases)
    {
        XDanteDeviceID record;
        c.prepare (record);
        // Every case loads back whole because no prepared record holds data in an interface at or
        // above its count; such data would not survive the trip.
        expectSameFields (*saveAndLoad (record), record, c.name);
    }
}

//==============================================================================
TEST (DanteDeviceID, ListsAreCutAtEveryBlankTabAndLineEnd)
{
    // Each separator ends a token, so neighbouring separators enclose an empty one that reads as
    // 0: two blanks between 48000 and 96000 give 48000, 0, 96000, and a single blank gives two
    // zeros. Only empty text gives an empty list. A token is read as far as its digits go, so 48k
    // is 48 and x is 0; -1 wraps to the largest 64-bit value, and a number too long for 64 bits
    // stops at that same value.
    struct Case { const char* name; const char* text; Values expected; };
    const Case cases[] = {
        { "three rates", "44100 48000 96000", { 44100, 48000, 96000 } },
        { "two blanks in a row", "48000  96000", { 48000, 0, 96000 } },
        { "empty text", "", {} },
        { "one value", "48000", { 48000 } },
        { "a blank at either end", " 48000 ", { 0, 48000, 0 } },
        { "a single blank", " ", { 0, 0 } },
        { "tab, line feed and carriage return", "1&#9;2&#10;3&#13;4", { 1, 2, 3, 4 } },
        { "tokens read as leading digits", "48k x -1", { 48, 0, 0xFFFFFFFFFFFFFFFFull } },
        { "beyond 64 bits", "99999999999999999999", { 0xFFFFFFFFFFFFFFFFull } },
    };

    for (const auto& c : cases)
    {
        XDanteDeviceID record;
        // Starts with an entry so that the empty text has to clear the list and not just leave it
        // alone.
        record.XsetDanteAvailableEncodings (Values { 7 });
        load (record, juce::String ("<DEVICE_DANTE DANTE_AVAIL_SRATE=\"") + c.text + "\" DANTE_AVAIL_ENC=\"" + c.text + "\"/>");

        EXPECT_EQ (record.XgetDanteAvailableSampleRates(), c.expected) << c.name;
        EXPECT_EQ (record.XgetDanteAvailableEncodings(), c.expected) << c.name;
    }

    // A missing attribute clears an earlier list just as empty text does.
    XDanteDeviceID absent;
    absent.XsetDanteAvailableSampleRates (Values { 48000 });
    load (absent, "<DEVICE_DANTE/>");
    EXPECT_TRUE (absent.XgetDanteAvailableSampleRates().isEmpty());
}

TEST (DanteDeviceID, ListsAreWrittenJoinedBySingleBlanks)
{
    XDanteDeviceID record;
    record.XsetDanteAvailableSampleRates (Values { 44100, 48000, 96000 });
    record.XsetDanteAvailableEncodings (Values { 24 });

    // The lists are the last attributes, so checking the end of the text also checks their place.
    EXPECT_TRUE (attributesText (record).endsWith (" DANTE_AVAIL_SRATE=\"44100 48000 96000\" DANTE_AVAIL_ENC=\"24\""));

    XDanteDeviceID loaded;
    load (loaded, elementText (record));
    EXPECT_EQ (loaded.XgetDanteAvailableSampleRates(), (Values { 44100, 48000, 96000 }));
}

TEST (DanteDeviceID, AListSetterCopiesAndTakesItsOwnListUnchanged)
{
    XDanteDeviceID record;
    Values rates { 44100, 48000 };
    record.XsetDanteAvailableSampleRates (rates);
    // Changes the caller's array after the call; the record must still hold two rates.
    rates.add (96000);

    EXPECT_EQ (record.XgetDanteAvailableSampleRates(), (Values { 44100, 48000 }));

    // Hands the record's own list back to its setter. If the getter returns a reference, a setter
    // that emptied its list before copying would lose the values.
    record.XsetDanteAvailableSampleRates (record.XgetDanteAvailableSampleRates());
    record.XsetDanteAvailableEncodings (Values { 1 });
    record.XsetDanteAvailableEncodings (record.XgetDanteAvailableEncodings());

    EXPECT_EQ (record.XgetDanteAvailableSampleRates(), (Values { 44100, 48000 }));
    EXPECT_EQ (record.XgetDanteAvailableEncodings(), (Values { 1 }));
}

TEST (DanteDeviceID, FlagsReadTrueOnlyForUpperCaseTRUE)
{
    struct Case { const char* name; const char* attribute; bool expected; };
    const Case cases[] = {
        { "TRUE", " DANTE_CLOCK_PREFERRED_MASTER=\"TRUE\" DANTE_CLOCK_SLAVE_ONLY=\"TRUE\" DANTE_DHCP_0=\"TRUE\"", true },
        { "true", " DANTE_CLOCK_PREFERRED_MASTER=\"true\" DANTE_CLOCK_SLAVE_ONLY=\"true\" DANTE_DHCP_0=\"true\"", false },
        { "FALSE", " DANTE_CLOCK_PREFERRED_MASTER=\"FALSE\" DANTE_CLOCK_SLAVE_ONLY=\"FALSE\" DANTE_DHCP_0=\"FALSE\"", false },
        { "false", " DANTE_CLOCK_PREFERRED_MASTER=\"false\" DANTE_CLOCK_SLAVE_ONLY=\"false\" DANTE_DHCP_0=\"false\"", false },
        { "1", " DANTE_CLOCK_PREFERRED_MASTER=\"1\" DANTE_CLOCK_SLAVE_ONLY=\"1\" DANTE_DHCP_0=\"1\"", false },
        { "absent", "", false },
    };

    for (const auto& c : cases)
    {
        XDanteDeviceID record;
        // Each flag starts as the opposite of what is expected, so a load that left it untouched
        // would fail. This matters most for the absent case, where a flag that was on must go off.
        record.XsetDanteClockPreferredMaster (! c.expected);
        record.XsetDanteClockSlaveOnly (! c.expected);
        record.XsetDanteDeviceDHCP (0, ! c.expected);

        // The count of 1 is given because DHCP of interface 0 is read only when that interface is
        // in use.
        load (record, juce::String ("<DEVICE_DANTE DANTE_NUM_INTERFACE=\"1\"") + c.attribute + "/>");

        EXPECT_EQ (record.XisDanteClockPreferredMaster(), c.expected) << c.name;
        EXPECT_EQ (record.XisDanteClockSlaveOnly(), c.expected) << c.name;
        EXPECT_EQ (record.XgetDanteDeviceDHCP (0), c.expected) << c.name;
    }
}

TEST (DanteDeviceID, ClockFlagsAreWrittenOnlyWhenSet)
{
    XDanteDeviceID record;
    record.XsetDanteClockSlaveOnly (true);

    const auto text = attributesText (record);
    // The neighbours in the searched text show that nothing stands between the mask and the input
    // count except the flag that is on. A flag that is off can be left out, since a missing one
    // loads as false.
    EXPECT_TRUE (text.contains (" DANTE_CAP_MASK=\"0\" DANTE_CLOCK_SLAVE_ONLY=\"TRUE\" DANTE_NUM_IN=\"0\"")) << text;
    EXPECT_FALSE (text.contains ("DANTE_CLOCK_PREFERRED_MASTER")) << text;
}

TEST (DanteDeviceID, OnlyTheInterfacesBelowTheLoadedCountAreRead)
{
    // Only the count changes; the attributes of interface 1 are still in the text and must be
    // passed over.
    auto element = juce::String (filledElement).replace ("DANTE_NUM_INTERFACE=\"2\"", "DANTE_NUM_INTERFACE=\"1\"");

    XDanteDeviceID record;
    load (record, element);

    EXPECT_EQ (record.XgetDanteNumInterface(), 1);
    EXPECT_EQ (bytes6 (record.XgetDanteDeviceMac (0)), (Bytes6 { 0x00, 0x1D, 0xC1, 0x00, 0x00, 0x10 }));
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceIP (0)), (Bytes4 { 169, 254, 10, 5 }));
    EXPECT_TRUE (record.XgetDanteDeviceDHCP (0));
    // This record was fresh before the load, so the skipped interface still shows its initial
    // zeros.
    EXPECT_EQ (bytes6 (record.XgetDanteDeviceMac (1)), Bytes6 {});
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceIP (1)), Bytes4 {});
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceGateway (1)), Bytes4 {});

    // An interface beyond the count keeps what it held before the load.
    XDanteDeviceID earlier;
    earlier.XsetDanteDeviceIP (1, someAddress);
    load (earlier, element);
    EXPECT_EQ (bytes4 (earlier.XgetDanteDeviceIP (1)), (Bytes4 { 10, 20, 30, 40 }));
}

TEST (DanteDeviceID, AnInterfaceBelowTheCountWithoutAttributesLoadsAsZeroBytes)
{
    XDanteDeviceID record;
    record.XsetDanteDeviceMac (0, someMac);
    record.XsetDanteDeviceDNS (0, someAddress);
    record.XsetDanteDeviceDHCP (0, true);

    load (record, R"(<DEVICE_DANTE DANTE_NUM_INTERFACE="1" DANTE_IP_ADDRESS_0="10.0.0.300"/>)");

    EXPECT_EQ (bytes6 (record.XgetDanteDeviceMac (0)), Bytes6 {});
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceIP (0)), Bytes4 {});
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceDNS (0)), Bytes4 {});
    EXPECT_FALSE (record.XgetDanteDeviceDHCP (0));
}

TEST (DanteDeviceID, TheInterfaceCountIsKeptToTheTwoInterfacesHeld)
{
    // The count is limited to the range 0 to 2, and a null text means that the attribute is
    // removed from the element.
    struct Case { const char* name; const char* text; int expected; };
    const Case cases[] = {
        { "three", "3", 2 }, { "huge", "99999999999", 2 }, { "negative", "-1", 0 },
        { "most negative", "-2147483648", 0 }, { "two", "2", 2 }, { "absent", nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        XDanteDeviceID record;
        const auto element = juce::String (filledElement).replace ("DANTE_NUM_INTERFACE=\"2\"",
                                                                   c.text != nullptr ? juce::String ("DANTE_NUM_INTERFACE=\"") + c.text + "\""
                                                                                     : juce::String());
        // The element describes two interfaces whatever count is put in, so the count alone
        // decides how many are used.
        load (record, element);
        EXPECT_EQ (record.XgetDanteNumInterface(), c.expected) << c.name;

        // The limited value is what gets written: a loaded 3 goes out as 2, with attributes for
        // interfaces 0 and 1 and none for a third.
        const auto text = attributesText (record);
        EXPECT_TRUE (text.contains (" DANTE_NUM_INTERFACE=\"" + juce::String (c.expected) + "\"")) << c.name;
        EXPECT_FALSE (text.contains ("_2=")) << c.name;
        EXPECT_EQ (text.contains ("DANTE_MAC_ADDRESS_1="), c.expected == 2) << c.name;
    }

    XDanteDeviceID set;
    // The setter applies the same limits as the reader: 5 becomes 2 and -3 becomes 0. The loops
    // over the interfaces can therefore rely on the count.
    set.XsetDanteNumInterface (5);
    EXPECT_EQ (set.XgetDanteNumInterface(), 2);
    set.XsetDanteNumInterface (-3);
    EXPECT_EQ (set.XgetDanteNumInterface(), 0);
    set.XsetDanteNumInterface (1);
    EXPECT_EQ (set.XgetDanteNumInterface(), 1);
}

TEST (DanteDeviceID, ValuesWrittenUnsignedReadBackUnchanged)
{
    XDanteDeviceID record;
    // All these texts have the top bit of their field set, except the last rate, which is the
    // largest signed value and marks the other side of the edge.
    load (record, R"(<DEVICE_DANTE DANTE_MANUFACTURER_ID="9223372036854775808" DANTE_MODEL_ID="18446744073709551615")"
                  R"( DANTE_SRATE="9223372036854775809" DANTE_ENC="-1" DANTE_CAP_MASK="2147483648")"
                  R"( DANTE_AVAIL_SRATE="18446744073709551615 9223372036854775807"/>)");

    EXPECT_EQ (record.XgetDanteManufacturerID(), 0x8000000000000000ull);
    EXPECT_EQ (record.XgetDanteModelID(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ (record.XgetDanteSampleRate(), 0x8000000000000001ull);
    EXPECT_EQ (record.XgetDanteEncoding(), 0xFFFFFFFFFFFFFFFFull) << "a negative text keeps its bits";
    EXPECT_EQ (record.XgetDanteCapabilityMask(), 0x80000000u);
    EXPECT_EQ (record.XgetDanteAvailableSampleRates(), (Values { 0xFFFFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull }));

    // The encoding came in as -1 and goes out in its unsigned form, so the number survives
    // although the text differs.
    EXPECT_TRUE (attributesText (record).contains (" DANTE_ENC=\"18446744073709551615\" DANTE_CAP_MASK=\"2147483648\""));
}

TEST (DanteDeviceID, CountsKeepTheLowBitsThatFitTheirField)
{
    XDanteDeviceID record;
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1, both for the signed input count and the
    // unsigned mask. Reading -16x stops at the letter and gives -16. These fields are cut to their
    // width, unlike the interface count, which is limited to its range.
    load (record, R"(<DEVICE_DANTE DANTE_NUM_IN="4294967297" DANTE_NUM_OUT="-16x" DANTE_CAP_MASK="4294967297"/>)");

    EXPECT_EQ (record.XgetDanteNumIn(), 1);
    EXPECT_EQ (record.XgetDanteNumOut(), -16);
    EXPECT_EQ (record.XgetDanteCapabilityMask(), 1u);
}

//==============================================================================
TEST (DanteDeviceID, InterfaceAccessorsRefuseOtherNumbersWithALogLine)
{
    XDanteDeviceID record;
    // With both interfaces in use, the saved text covers all their fields, so a refused setter
    // that still wrote into one of them would change it.
    record.XsetDanteNumInterface (2);
    const auto before = elementText (record);

    // Each case pairs one accessor with the full line it must log. The numbers lie on both sides
    // of the valid 0 and 1, down to the smallest int. The calls share the record by reference, and
    // the getters also check what they return: null for an address, false for DHCP.
    struct Case { const char* line; std::function<void()> call; };
    const Case cases[] = {
        { "XDanteDeviceID->XsetDanteDeviceIP: Invalid interface Number 2", [&] { record.XsetDanteDeviceIP (2, someAddress); } },
        { "XDanteDeviceID->XsetDanteDeviceMac: Invalid interface Number -1", [&] { record.XsetDanteDeviceMac (-1, someMac); } },
        { "XDanteDeviceID->XsetDanteDeviceSubnetMask: Invalid interface Number 3", [&] { record.XsetDanteDeviceSubnetMask (3, someAddress); } },
        { "XDanteDeviceID->XsetDanteDeviceGateway: Invalid interface Number 2", [&] { record.XsetDanteDeviceGateway (2, someAddress); } },
        { "XDanteDeviceID->XsetDanteDeviceDNS: Invalid interface Number 2", [&] { record.XsetDanteDeviceDNS (2, someAddress); } },
        { "XDanteDeviceID->XsetDanteDeviceDHCP: Invalid interface Number 2", [&] { record.XsetDanteDeviceDHCP (2, true); } },
        { "XDanteDeviceID->XgetDanteDeviceMac: Invalid interface Number 5", [&] { EXPECT_EQ (record.XgetDanteDeviceMac (5), nullptr); } },
        { "XDanteDeviceID->XgetDanteDeviceIP: Invalid interface Number 2", [&] { EXPECT_EQ (record.XgetDanteDeviceIP (2), nullptr); } },
        { "XDanteDeviceID->XgetDanteDeviceSubnetMask: Invalid interface Number -2147483648",
          [&] { EXPECT_EQ (record.XgetDanteDeviceSubnetMask (-2147483647 - 1), nullptr); } },
        { "XDanteDeviceID->XgetDanteDeviceGateway: Invalid interface Number 2", [&] { EXPECT_EQ (record.XgetDanteDeviceGateway (2), nullptr); } },
        { "XDanteDeviceID->XgetDanteDeviceDNS: Invalid interface Number 2", [&] { EXPECT_EQ (record.XgetDanteDeviceDNS (2), nullptr); } },
        { "XDanteDeviceID->XgetDanteDeviceDHCP: Invalid interface Number 2", [&] { EXPECT_FALSE (record.XgetDanteDeviceDHCP (2)); } },
    };

    for (const auto& c : cases)
    {
        // Captured at the error level: a line of any lower level would not show.
        XLogCapture log (XUtility::XlogError);
        c.call();

        // The whole list of messages is compared, so a second line or a missing one fails too.
        EXPECT_EQ (log.getMessages(), juce::StringArray (c.line)) << c.line;
    }

    EXPECT_EQ (elementText (record), before) << "a refused setter changed the record";
}

TEST (DanteDeviceID, InterfaceAccessorsKeepEachInterfaceApart)
{
    // The count is left at 0 here on purpose for these checks: the accessors reach both interfaces
    // whatever the count is, which governs writing, reading, comparing and copying.
    XDanteDeviceID record;
    const juce::uint8 second[4] = { 172, 16, 0, 9 };

    // Each field is set on one interface only, in turn 1 and 0, so a setter or getter that ignores
    // its number or uses the wrong one shows up.
    record.XsetDanteDeviceMac (1, someMac);
    record.XsetDanteDeviceIP (0, someAddress);
    record.XsetDanteDeviceSubnetMask (1, second);
    record.XsetDanteDeviceGateway (0, second);
    record.XsetDanteDeviceDNS (1, someAddress);
    record.XsetDanteDeviceDHCP (1, true);

    EXPECT_EQ (bytes6 (record.XgetDanteDeviceMac (0)), Bytes6 {});
    EXPECT_EQ (bytes6 (record.XgetDanteDeviceMac (1)), (Bytes6 { 0x00, 0x1D, 0xC1, 0xAB, 0xCD, 0xEF }));
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceIP (0)), (Bytes4 { 10, 20, 30, 40 }));
    // The other interface must still hold zeros, which shows that the write went to one place
    // only.
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceIP (1)), Bytes4 {});
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceSubnetMask (1)), (Bytes4 { 172, 16, 0, 9 }));
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceGateway (0)), (Bytes4 { 172, 16, 0, 9 }));
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceDNS (1)), (Bytes4 { 10, 20, 30, 40 }));
    EXPECT_EQ (bytes4 (record.XgetDanteDeviceDNS (0)), Bytes4 {});
    EXPECT_FALSE (record.XgetDanteDeviceDHCP (0));
    EXPECT_TRUE (record.XgetDanteDeviceDHCP (1));
}

//==============================================================================
TEST (DanteDeviceID, EqualityLeavesOutTheIdentifiersListsAndUnusedInterfaces)
{
    // Each entry names a field, changes it in a filled record and tells whether the two records
    // still count as equal. Every new value differs from the filled one, or the case would prove
    // nothing. The vendor name differs only in the case of its first letter, so names are compared
    // exactly. Fields of interface 1 take part because the filled count is 2. A field added to the
    // record needs an entry here.
    const std::vector<EqualityCase<XDanteDeviceID>> cases = {
        { "DANTE_MANUFACTURER_ID", [] (XDanteDeviceID& r) { r.XsetDanteManufacturerID (1); }, true },
        { "DANTE_MODEL_ID", [] (XDanteDeviceID& r) { r.XsetDanteModelID (2); }, true },
        { "DANTE_AVAIL_SRATE", [] (XDanteDeviceID& r) { r.XsetDanteAvailableSampleRates (Values { 48000 }); }, true },
        { "DANTE_AVAIL_ENC", [] (XDanteDeviceID& r) { r.XsetDanteAvailableEncodings ({}); }, true },
        { "DANTE_NUM_IN", [] (XDanteDeviceID& r) { r.XsetDanteNumIn (8); }, false },
        { "DANTE_NUM_OUT", [] (XDanteDeviceID& r) { r.XsetDanteNumOut (8); }, false },
        { "DANTE_NUM_INTERFACE", [] (XDanteDeviceID& r) { r.XsetDanteNumInterface (1); }, false },
        { "DANTE_VENDOR_NAME", [] (XDanteDeviceID& r) { r.XsetDanteVendorName ("tavrin & Co"); }, false },
        { "DANTE_PRODUCT_TYPE", [] (XDanteDeviceID& r) { r.XsetDanteProductType ("Other"); }, false },
        { "DANTE_PRODUCT_VERSION", [] (XDanteDeviceID& r) { r.XsetDanteProductVersion ("1.3"); }, false },
        { "DANTE_MODEL_NAME", [] (XDanteDeviceID& r) { r.XsetDanteModelName ("SB"); }, false },
        { "DANTE_SW_VERSION", [] (XDanteDeviceID& r) { r.XsetDanteSoftwareVersion ("4.2.2"); }, false },
        { "DANTE_FW_VERSION", [] (XDanteDeviceID& r) { r.XsetDanteFirmwareVersion ("3"); }, false },
        { "DANTE_SRATE", [] (XDanteDeviceID& r) { r.XsetDanteSampleRate (96000); }, false },
        { "DANTE_ENC", [] (XDanteDeviceID& r) { r.XsetDanteEncoding (32); }, false },
        { "DANTE_CAP_MASK", [] (XDanteDeviceID& r) { r.XsetDanteCapabilityMask (1); }, false },
        { "DANTE_CLOCK_PREFERRED_MASTER", [] (XDanteDeviceID& r) { r.XsetDanteClockPreferredMaster (false); }, false },
        { "DANTE_CLOCK_SLAVE_ONLY", [] (XDanteDeviceID& r) { r.XsetDanteClockSlaveOnly (false); }, false },
        { "DANTE_MAC_ADDRESS_1", [] (XDanteDeviceID& r) { r.XsetDanteDeviceMac (1, someMac); }, false },
        { "DANTE_IP_ADDRESS_0", [] (XDanteDeviceID& r) { r.XsetDanteDeviceIP (0, someAddress); }, false },
        { "DANTE_SUBNET_1", [] (XDanteDeviceID& r) { r.XsetDanteDeviceSubnetMask (1, someAddress); }, false },
        { "DANTE_GATEWAY_0", [] (XDanteDeviceID& r) { r.XsetDanteDeviceGateway (0, someAddress); }, false },
        { "DANTE_DNS_1", [] (XDanteDeviceID& r) { r.XsetDanteDeviceDNS (1, someAddress); }, false },
        { "DANTE_DHCP_1", [] (XDanteDeviceID& r) { r.XsetDanteDeviceDHCP (1, true); }, false },
        { "base field MAC", [] (XDanteDeviceID& r) { r.XsetMACAddress (someMac); }, false },
    };

    expectEqualityAfterChanges<XDanteDeviceID> (cases, fill);
}

TEST (DanteDeviceID, InterfacesAtOrAboveACommonCountDoNotTakePart)
{
    XDanteDeviceID a, b;
    fill (a);
    fill (b);
    // Both counts drop to 1 after filling, so the changes to interface 1 that follow lie outside
    // the comparison. The counts must agree, because a differing count alone makes records
    // unequal.
    a.XsetDanteNumInterface (1);
    b.XsetDanteNumInterface (1);
    b.XsetDanteDeviceIP (1, someAddress);
    b.XsetDanteDeviceMac (1, someMac);
    b.XsetDanteDeviceDHCP (1, true);

    EXPECT_TRUE (a.XisEqual (b));
    // Asked from both sides, since each record runs the comparison with its own count and data.
    EXPECT_TRUE (b.XisEqual (a));

    // With no interface in use, even a changed address in interface 0 is left out.
    a.XsetDanteNumInterface (0);
    b.XsetDanteNumInterface (0);
    b.XsetDanteDeviceIP (0, someAddress);
    EXPECT_TRUE (a.XisEqual (b)) << "no interface in use";
}

TEST (DanteDeviceID, IsNeverEqualToARecordOfAnotherClass)
{
    XDanteDeviceID dante;
    XDeviceID base;
    XDravikDeviceID rack;

    // The answer depends on which record is asked: a base record compares the base fields and
    // accepts a Dante one. This check comes first so that the refusal in the other direction can
    // only be due to the class, and not to some differing base field.
    ASSERT_TRUE (base.XisEqual (dante)) << "the base fields agree";
    EXPECT_FALSE (dante.XisEqual (base));
    EXPECT_FALSE (dante.XisEqual (rack));
    EXPECT_FALSE (rack.XisEqual (dante));
}

//==============================================================================
TEST (DanteDeviceID, CopyKeepsTheTargetsIdentifiers)
{
    // Run with both values of the copy's second argument, which must make no difference to any
    // Dante field.
    XDanteDeviceID source;
    fill (source);

    for (const bool keep : { false, true })
    {
        const auto context = keep ? "keeping preset hashes" : "copying preset hashes";

        XDanteDeviceID target;
        // The source holds other identifiers, so 5 and 6 surviving the copy shows that they were
        // not taken over.
        target.XsetDanteManufacturerID (5);
        target.XsetDanteModelID (6);
        target.XcopyFrom (source, keep);

        EXPECT_TRUE (target.XisEqual (source)) << context;
        EXPECT_EQ (target.XgetDanteManufacturerID(), 5u) << context;
        EXPECT_EQ (target.XgetDanteModelID(), 6u) << context;
        // The lists need their own check, because the equality above would hold without them.
        EXPECT_EQ (target.XgetDanteAvailableSampleRates(), (Values { 44100, 48000, 96000 })) << context;
        EXPECT_EQ (target.XgetDanteAvailableEncodings(), (Values { 16, 24, 32 })) << context;
        EXPECT_EQ (bytes6 (target.XgetDanteDeviceMac (1)), (Bytes6 { 0x00, 0x1D, 0xC1, 0x00, 0x00, 0x11 })) << context;
    }
}

TEST (DanteDeviceID, CopyLeavesTheInterfacesBeyondTheCopiedCount)
{
    XDanteDeviceID source;
    fill (source);
    source.XsetDanteNumInterface (1);

    XDanteDeviceID target;
    target.XsetDanteDeviceIP (1, someAddress);
    target.XsetDanteDeviceDHCP (1, true);
    target.XcopyFrom (source, false);

    // The target takes the smaller count but keeps its own interface 1, which is now out of use
    // and comes back into play if the count is raised again.
    EXPECT_EQ (target.XgetDanteNumInterface(), 1);
    EXPECT_EQ (bytes4 (target.XgetDanteDeviceIP (0)), (Bytes4 { 169, 254, 10, 5 }));
    EXPECT_EQ (bytes4 (target.XgetDanteDeviceIP (1)), (Bytes4 { 10, 20, 30, 40 }));
    EXPECT_TRUE (target.XgetDanteDeviceDHCP (1));
}

TEST (DanteDeviceID, CopyFromAnotherClassChangesOnlyTheBaseFields)
{
    XDravikDeviceID rack;
    rack.XsetName ("Rack");
    rack.XsetID (77);

    XDanteDeviceID target;
    fill (target);
    // The base attributes end with DHCP, so the text after it is the Dante part alone. The second
    // cut below needs DHCP to be on in the rack record as well: without that match the result
    // would be empty and differ from this one.
    const auto before = attributesText (target).fromFirstOccurrenceOf (" DHCP=\"1\"", false, false);

    target.XcopyFrom (rack, false);

    // The name and ID show that the copy took place for the base fields and was not refused as a
    // whole.
    EXPECT_EQ (target.XgetName(), "Rack");
    EXPECT_EQ (target.XgetID(), 77u);
    EXPECT_EQ (attributesText (target).fromFirstOccurrenceOf (" DHCP=\"1\"", false, false), before);
}

TEST (DanteDeviceID, CopyOntoItselfLosesNothing)
{
    XDanteDeviceID record;
    fill (record);
    const auto before = elementText (record);

    // Source and target share the same lists here, so a copy that emptied the target first would
    // have nothing left to copy.
    record.XcopyFrom (record, false);

    EXPECT_EQ (elementText (record), before);
    // The rates are checked by value too, so the result does not hang on the written text alone.
    EXPECT_EQ (record.XgetDanteAvailableSampleRates(), (Values { 44100, 48000, 96000 }));
}

TEST (DanteDeviceID, WritersStopAtTheFirstRefusedWrite)
{
    XDanteDeviceID record;
    // A filled record makes the writers put out every kind of attribute, including the optional
    // ones and both interfaces, so there are many places at which a write can be refused.
    fill (record);
    expectWritersStopAtTheFirstRefusedWrite (record);
}

TEST (DanteDeviceID, ANameWithLineBreaksAndControlCharactersStaysInsideItsAttribute)
{
    // Names come from adverts and from devices: one made to break the known-device list.
    const auto hostile = juce::String ("Amp\n\" ID=\"1\"/><DEVICE_DANTE NAME=\"forged\tx\r") + juce::String::charToString (0x1B)
                         + "[31m" + juce::String::charToString (1);
    XDanteDeviceID record;
    record.XsetName (hostile);
    // The same text goes into a base field and a Dante field, since both have to encode it.
    record.XsetDanteVendorName (hostile);

    const auto text = elementText (record);

    // The start tag, all attributes: markup characters inside them are encoded, so its first '>' ends it.
    for (auto c : text.fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (">", false, false))
        EXPECT_TRUE (c >= 0x20) << "control character " << (int) c << " written as it is";

    // Line feed, tab and carriage return must go out as character references. An XML reader turns
    // such characters into plain blanks when they stand unencoded in an attribute.
    EXPECT_TRUE (text.contains ("&#10;")) << text;
    EXPECT_TRUE (text.contains ("&#9;")) << text;
    EXPECT_TRUE (text.contains ("&#13;")) << text;

    // One element comes back, with the line breaks and the tab as they were
    // and the characters XML cannot hold replaced.
    const auto expected = hostile.replaceCharacter ((juce::juce_wchar) 0x1B, (juce::juce_wchar) 0xFFFD)
                                 .replaceCharacter ((juce::juce_wchar) 1, (juce::juce_wchar) 0xFFFD);
    // The wrapper element gives the parser a single root, and the count of its children then shows
    // whether the name stayed inside its attribute: had the quote and bracket in it been written
    // as they are, a second device element would follow the first.
    auto element = juce::parseXML ("<DEVICES>" + text + "</DEVICES>");
    ASSERT_NE (element, nullptr) << text;
    ASSERT_EQ (1, element->getNumChildElements());

    // The comparison uses the adjusted text: characters 0x1B and 1 each come back as U+FFFD, while
    // the quotes, brackets and line breaks around them return unchanged.
    XDanteDeviceID loaded;
    ASSERT_TRUE (loaded.XloadXML (*element->getChildElement (0)));
    EXPECT_EQ (loaded.XgetName(), expected);
    EXPECT_EQ (loaded.XgetDanteVendorName(), expected);
}
