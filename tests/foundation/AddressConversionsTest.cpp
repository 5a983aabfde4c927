/*
 * Pins down how XUtility turns addresses, hex bytes, checked texts and time zone rows into one
 * another, including the odd inputs that it accepts. Most tests run a table of cases and name the
 * failing input. Output buffers and texts start with marker values such as 9 or "untouched", so a
 * test can tell a result that was written from one that was left alone. The byte overloads of the
 * parsers are run against the text overloads on the same input to show that both agree.
 */
#include "foundation/XAddressConversions.h"
#include "foundation/XUtf8Decoding.h"
#include "XFakeTextLookup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
    using Bytes4 = std::array<juce::uint8, 4>;
    using Bytes6 = std::array<juce::uint8, 6>;

    // The buffer starts with nines, so zeros after a failed parse prove that the parser cleared
    // it. The verdict comes back through ok.
    Bytes4 parseIP (const juce::String& text, bool& ok)
    {
        Bytes4 bytes { 9, 9, 9, 9 };
        ok = XUtility::XparseIPAddress (text, bytes.data());
        return bytes;
    }

    Bytes6 parseMAC (const juce::String& text, bool& ok)
    {
        Bytes6 bytes { 9, 9, 9, 9, 9, 9 };
        ok = XUtility::XparseMACAddress (text, bytes.data());
        return bytes;
    }

    class SubnetCheck : public ::testing::Test
    {
    protected:
        // Lives as long as each test of the fixture, whose expected errors have the form "message
        // row 352".
        XFakeTextLookup lookup;
    };

    /** Bytes as they came from the network, whether they parse and to what. */
    template <typename Bytes>
    struct ByteCase
    {
        // A std::string, because cases may hold a zero byte in the middle, which a plain C string
        // would end at.
        std::string bytes;
        bool valid;
        Bytes parsed;
    };

    /** Each case parses from its bytes as expected, and as the text the bytes read as. */
    template <typename Bytes, typename FromBytes, typename FromText>
    void expectBytesReadAsTheirText (const std::vector<ByteCase<Bytes>>& cases, FromBytes fromBytes, FromText fromText)
    {
        for (const auto& c : cases)
        {
            Bytes bytes;
            // The nines must be gone even for an invalid case, whose expected bytes are all zero.
            bytes.fill (9);
            EXPECT_EQ (fromBytes (c.bytes.data(), (int) c.bytes.size(), bytes.data()), c.valid) << c.bytes;
            EXPECT_EQ (bytes, c.parsed) << c.bytes;

            Bytes parsedText {};
            // The same bytes are decoded to a text first; the text parser must then reach the same
            // verdict and the same bytes as the byte parser.
            const auto text = XUtility::textFromUtf8Bytes (c.bytes.data(), c.bytes.size());
            EXPECT_EQ (fromText (text, parsedText.data()), c.valid) << c.bytes;
            EXPECT_EQ (parsedText, bytes) << c.bytes;
        }
    }
}

TEST (IPAddress, ParsesToBytesInTextOrderAndValueWithFirstNumberHighest)
{
    bool ok = false;
    EXPECT_EQ (parseIP ("192.168.1.10", ok), (Bytes4 { 192, 168, 1, 10 }));
    EXPECT_TRUE (ok);
    // 192, 168, 1 and 10 are C0, A8, 01 and 0A in hex, with the first number in the highest byte.
    EXPECT_EQ (XUtility::XgetIPAddressValue ("192.168.1.10"), 0xC0A8010Au);

    // XipToString takes the address of such a value, not bytes in text order; XipBytesToString is
    // the one for those.
    const juce::uint32 value = 0xC0A8010A;
    EXPECT_EQ (XUtility::XipToString (&value), "192.168.1.10");

    // The parser's bytes read through the same function come out reversed.
    const auto bytes = parseIP ("192.168.1.10", ok);
    EXPECT_EQ (XUtility::XipToString (bytes.data()), "10.1.168.192");
    EXPECT_EQ (XUtility::XipToString (nullptr), "");
}

TEST (IPAddress, BytesInTextOrderWriteEachNumberWithoutLeadingZeros)
{
    struct Case { Bytes4 bytes; const char* text; };
    // The numbers sit on both sides of a change in digit count: 9 and 10, 99 and 100, and 109,
    // whose inner zero must stay.
    const Case cases[] = {
        { { 0, 0, 0, 0 }, "0.0.0.0" },
        { { 10, 99, 100, 255 }, "10.99.100.255" },
        { { 9, 10, 109, 200 }, "9.10.109.200" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XipBytesToString (c.bytes.data()), c.text);

    EXPECT_EQ (XUtility::XipBytesToString (nullptr), "");
}

TEST (IPAddress, AcceptsTheOddFormsItReadsAsDecimal)
{
    struct Case { const char* text; Bytes4 bytes; };
    // A leading zero does not mean octal: "010" is ten, not eight. A lone minus sign and "-0" both
    // read as 0.
    const Case cases[] = {
        { "010.001.000.255", { 10, 1, 0, 255 } },
        { "-.0.0.1",         { 0, 0, 0, 1 } },
        { "-0.0.0.1",        { 0, 0, 0, 1 } },
        { "0.0.0.0",         { 0, 0, 0, 0 } },
        { "255.255.255.255", { 255, 255, 255, 255 } },
    };

    for (const auto& c : cases)
    {
        bool ok = false;
        EXPECT_EQ (parseIP (c.text, ok), c.bytes) << c.text;
        EXPECT_TRUE (ok) << c.text;
    }

    EXPECT_EQ (XUtility::XgetIPAddressValue ("0.0.0.0"), 0u);
}

TEST (IPAddress, RejectsMalformedTextsAndZeroesTheBytes)
{
    // 4294967296 is 2 to the power of 32 and would wrap to 0 in 32 bits; the twenty nines exceed
    // 64 bits as well. Blanks and a line break at either end are refused, not trimmed.
    const char* texts[] = { "256.1.1.1", "-1.0.0.0", "1.2.3", "1.2.3.4.5", "1..3.4", " 1.2.3.4", "1.2.3.4 ",
                            "+1.2.3.4", "4294967296.0.0.1", "99999999999999999999.0.0.1", "1.2.3.", ".1.2.3",
                            "1.2.3.4-", "1.-2.3.4", "1.2.3.x", "", "1.2.3.4\n" };

    for (const auto* text : texts)
    {
        // Starts as true, so the false below must come from the parser.
        bool ok = true;
        EXPECT_EQ (parseIP (text, ok), (Bytes4 { 0, 0, 0, 0 })) << "\"" << text << "\"";
        EXPECT_FALSE (ok) << "\"" << text << "\"";
        EXPECT_EQ (XUtility::XgetIPAddressValue (text), 0u) << "\"" << text << "\"";
    }

    EXPECT_FALSE (XUtility::XparseIPAddress ("1.2.3.4", nullptr));
}

TEST (IPAddress, BytesAsTheyCameReadAsTheirText)
{
    expectBytesReadAsTheirText<Bytes4> ({
        { "10.1.0.255", true, { 10, 1, 0, 255 } },
        { std::string ("10.1.0.25\0" "5", 11), true, { 10, 1, 0, 25 } },
        { std::string ("10.1\0.0.255", 11), false, {} },
        { "10.1.0.255\xC3\xA9", false, {} },
        { "10.1.\xC3\xA9.255", false, {} },
        { "10.1.0.\xFF", false, {} },
        { "", false, {} },
    },
    [] (const char* bytes, int length, juce::uint8* out) { return XUtility::XparseIPAddress (bytes, length, out); },
    [] (const juce::String& text, juce::uint8* out) { return XUtility::XparseIPAddress (text, out); });

    EXPECT_FALSE (XUtility::XparseIPAddress (nullptr, 7, Bytes4 {}.data()));
}

TEST_F (SubnetCheck, JudgesSegmentsAndNamesTheMessageRow)
{
    // Address and gateway differ in the third number, so they share a segment under the 16-bit
    // mask but not under the 24-bit one.
    const Bytes4 address { 192, 168, 1, 10 }, gateway { 192, 168, 2, 1 }, zero { 0, 0, 0, 0 };
    const Bytes4 mask24 { 255, 255, 255, 0 }, mask16 { 255, 255, 0, 0 };

    juce::String error = "untouched";
    // With the flag true, three zero addresses pass; the loop below shows that a single zero one
    // fails when it is false. A passing check leaves the error text alone.
    EXPECT_TRUE (XUtility::XisSameSubnet (zero.data(), zero.data(), zero.data(), true, error));
    EXPECT_EQ (error, "untouched");

    EXPECT_TRUE (XUtility::XisSameSubnet (address.data(), gateway.data(), mask16.data(), false, error));
    EXPECT_EQ (error, "untouched");

    EXPECT_FALSE (XUtility::XisSameSubnet (address.data(), gateway.data(), mask24.data(), false, error));
    // Row 352 is the message for different segments, row 351 the one for a zero or null address.
    EXPECT_EQ (error, "message row 352");

    // Each round replaces one of the three with zeros, chosen by comparing pointers, and leaves
    // the other two intact.
    for (const auto* zeroed : { &address, &gateway, &mask24 })
    {
        const auto* a = zeroed == &address ? zero.data() : address.data();
        const auto* g = zeroed == &gateway ? zero.data() : gateway.data();
        const auto* m = zeroed == &mask24 ? zero.data() : mask24.data();
        error = "untouched";
        EXPECT_FALSE (XUtility::XisSameSubnet (a, g, m, false, error));
        EXPECT_EQ (error, "message row 351");
    }

    error = "untouched";
    EXPECT_FALSE (XUtility::XisSameSubnet (nullptr, gateway.data(), mask24.data(), false, error));
    EXPECT_EQ (error, "message row 351");
}

TEST (MACAddress, ParsesEitherSeparatorAndCase)
{
    struct Case { const char* text; Bytes6 bytes; };
    // Separators may be mixed within one text, a seventh group is ignored, and the last group may
    // have a single digit: "3" gives 0x03. Groups are hex, so "65" is 0x65.
    const Case cases[] = {
        { "00:1d:C1:0a:FF:3b",    { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x3B } },
        { "00-1D-C1:0A-FF:3B",    { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x3B } },
        { "00:1D:C1:0A:FF:3B:77", { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x3B } },
        { "00:1D:C1:0A:FF:3",     { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x03 } },
        { "00:00:00:00:00:65",    { 0, 0, 0, 0, 0, 0x65 } },
    };

    for (const auto& c : cases)
    {
        bool ok = false;
        EXPECT_EQ (parseMAC (c.text, ok), c.bytes) << c.text;
        EXPECT_TRUE (ok) << c.text;
    }
}

TEST (MACAddress, RejectsMalformedTextsAndZeroesTheBytes)
{
    // The single digit allowed in the last group is refused in the first, and a missing separator
    // before the last group is refused too.
    const char* texts[] = { "001DC10AFF3B", "00 1D C1 0A FF 3B", "0:1D:C1:0A:FF:3B", "00:1D:C1:0A:FF",
                            "00:1D:C1:0A:FF:", "00:1G:C1:0A:FF:3B", "00.1D.C1.0A.FF.3B", "", "00:1D:C1:0A:FF3B" };

    for (const auto* text : texts)
    {
        bool ok = true;
        EXPECT_EQ (parseMAC (text, ok), (Bytes6 {})) << "\"" << text << "\"";
        EXPECT_FALSE (ok) << "\"" << text << "\"";
    }

    EXPECT_FALSE (XUtility::XparseMACAddress ("00:1D:C1:0A:FF:3B", nullptr));
}

TEST (MACAddress, BytesAsTheyCameReadAsTheirText)
{
    // A zero byte after the last group's first digit leaves "3", hence 0x03. A character after a
    // complete address is ignored here, whereas the IP parser refuses it; inside a group it makes
    // the address invalid.
    expectBytesReadAsTheirText<Bytes6> ({
        { "00:1D:C1:0A:FF:3B", true, { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x3B } },
        { std::string ("00:1D:C1:0A:FF:3\0B", 18), true, { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x03 } },
        { std::string ("00:1D\0:C1:0A:FF:3B", 18), false, {} },
        { "00:1D:C1:0A:FF:3B\xC3\xA9", true, { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x3B } },
        { "00:1D:C1:0A:F\xC3\xA9:3B", false, {} },
        { "00:1D:C1:0A:FF:\xFF", false, {} },
        { "", false, {} },
    },
    [] (const char* bytes, int length, juce::uint8* out) { return XUtility::XparseMACAddress (bytes, length, out); },
    [] (const juce::String& text, juce::uint8* out) { return XUtility::XparseMACAddress (text, out); });

    EXPECT_FALSE (XUtility::XparseMACAddress (nullptr, 17, Bytes6 {}.data()));
}

TEST (MACAddress, FormatsAndFoldsTheBytes)
{
    const Bytes6 mac { 0x00, 0x1D, 0xC1, 0x0A, 0xFF, 0x3B };
    EXPECT_EQ (XUtility::XmacToString (mac.data()), "00-1D-C1-0A-FF-3B");
    // The first byte is the highest of the 48 bits, matching the order in which the text is
    // written.
    EXPECT_EQ (XUtility::XmacBytesToValue (mac.data()), 0x001DC10AFF3Bull);

    const Bytes6 high { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ (XUtility::XmacBytesToValue (high.data()), 0xFFFFFFFFFFFFull);

    EXPECT_EQ (XUtility::XmacToString (nullptr), "");
    EXPECT_EQ (XUtility::XmacBytesToValue (nullptr), 0u);
}

TEST (HexBytes, WritesLowerCasePairsWithSingleBlanks)
{
    const juce::uint8 bytes[] = { 0x0A, 0xFF, 0x10 };
    juce::String output = "old";

    // The text is both returned and stored in output, replacing what was there; a count of 0
    // empties it.
    EXPECT_EQ (XUtility::XformatHexBytes (bytes, 3, output), "0a ff 10");
    EXPECT_EQ (output, "0a ff 10");
    EXPECT_EQ (XUtility::XformatHexBytes (bytes, 1, output), "0a");
    EXPECT_EQ (XUtility::XformatHexBytes (bytes, 0, output), "");
}

TEST (TextChecks, ForbiddenCharactersAreReportedOnceInTheirOwnOrder)
{
    struct Case { const char* text; bool passes; const char* found; };
    // The found characters come in the check's own order, not the text's: "a b=c" has the blank
    // first, yet gives "=" and then the blank. Two blanks are reported once.
    const Case cases[] = {
        { "Name-1", true, "untouched" },
        { "", true, "untouched" },
        { "a b=c", false, "= " },
        { "\"x\" = \"y\"", false, "=\" " },
        { "a  b", false, " " },
    };

    for (const auto& c : cases)
    {
        juce::String found = "untouched";
        EXPECT_EQ (XUtility::XcheckForbiddenCharacters (c.text, found), c.passes) << c.text;
        EXPECT_EQ (found, c.found) << c.text;
    }
}

TEST (TextChecks, NameCharactersRefuseEverythingElseWithRepeats)
{
    struct Case { const char* text; bool passes; const char* refused; };
    // Here the order is the text's and repeats stay: "x.y.z" gives two dots.
    const Case cases[] = {
        { "Amp-01", true, "untouched" },
        { "", true, "untouched" },
        { "a_ b", false, "_ " },
        { "x.y.z", false, ".." },
    };

    for (const auto& c : cases)
    {
        juce::String refused = "untouched";
        EXPECT_EQ (XUtility::XcheckNameCharacters (c.text, refused), c.passes) << c.text;
        EXPECT_EQ (refused, c.refused) << c.text;
    }

    juce::String refused;
    // The two UTF-8 bytes of the umlaut must be reported as one character.
    EXPECT_FALSE (XUtility::XcheckNameCharacters (juce::String (juce::CharPointer_UTF8 ("Ger\xC3\xA4t")), refused));
    EXPECT_EQ (refused, juce::String (juce::CharPointer_UTF8 ("\xC3\xA4")));
}

TEST (TextChecks, NumberTexts)
{
    // The check looks at form alone: at most one point and a minus sign at the front. A digit is
    // not required, so "-" and "." pass, and callers cannot take a pass as proof of a number.
    for (const auto* text : { "12.5", "-3", "-0.25", "-", ".", "-.", "007" })
        EXPECT_TRUE (XUtility::XisNumberText (text)) << text;

    for (const auto* text : { "", "1.2.3", "1-2", "--1", "+1", "1e5", " 1", "1 " })
        EXPECT_FALSE (XUtility::XisNumberText (text)) << "\"" << text << "\"";
}

TEST (TimeZones, RowsOutsideTheTableGiveNothing)
{
    // 100 is the first row past the end, since the rows with texts run from 1 to 99.
    for (int row : { 100, -1, 1000 })
    {
        EXPECT_EQ (XUtility::XgetTimeZoneName (row), "") << row;
        EXPECT_EQ (XUtility::XgetTimeZoneString (row), "") << row;
        EXPECT_FALSE (XUtility::XisTimeZoneDaylightSaving (row)) << row;
    }

    // Index 0 means "not found", and row 0 has an empty text to match.
    EXPECT_EQ (XUtility::XgetTimeZoneIndex (""), 0);
    EXPECT_EQ (XUtility::XgetTimeZoneIndex ("no such zone"), 0);
    EXPECT_EQ (XUtility::XgetTimeZoneString (0), "");
}

TEST (TimeZones, EveryZoneTextLeadsBackToTheFirstRowHoldingIt)
{
    for (int row = 1; row < 100; ++row)
    {
        const auto text = XUtility::XgetTimeZoneString (row);
        // Stops at an empty text, because looking that up gives 0 and the checks below would say
        // nothing about the zone.
        ASSERT_TRUE (text.isNotEmpty()) << row;

        const int found = XUtility::XgetTimeZoneIndex (text);
        // Several rows may hold the same text, so the row found can lie before the one asked
        // about, but not after it.
        EXPECT_LE (found, row) << text;
        EXPECT_GE (found, 1) << text;
        EXPECT_EQ (XUtility::XgetTimeZoneString (found), text) << row;

        // Proves that the row found is the first one: no earlier row may hold the same text.
        for (int earlier = 1; earlier < found; ++earlier)
            EXPECT_NE (XUtility::XgetTimeZoneString (earlier), text) << "row " << earlier << " holds " << text;
    }
}
