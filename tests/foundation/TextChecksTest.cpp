/*
 * Holds small XUtility helpers for text, colours, resources and subnets to exact results, mostly
 * through tables of inputs and expected answers. Yes-or-no checks go through expectChecks as a
 * function pointer, while helpers that return or fill in values have a Case table and a loop of
 * their own. The EXPECT macros do not stop a test, so a failing row still lets the later ones run,
 * and the streamed text tells which row it was.
 */
#include "XTestBytes.h"
#include "foundation/XTextChecks.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    struct CheckCase
    {
        juce::String text;
        bool passes;
    };

    void expectChecks (bool (*check) (const juce::String&), std::initializer_list<CheckCase> cases, const char* name)
    {
        for (const auto& c : cases)
            EXPECT_EQ (check (c.text), c.passes) << name << " of \"" << c.text << "\"";
    }

}

TEST (TextChecks, IntegerHexAndFourDigitTexts)
{
    // A minus sign counts only in first place but needs no digits after it, so a text that passes
    // may still hold no number.
    expectChecks (XUtility::XisIntegerText, {
        { "-12", true }, { "-", true }, { "007", true },
        { "1-2", false }, { "--1", false }, { "+1", false }, { "", false }, { " 1", false }, { "1.5", false },
    }, "XisIntegerText");

    expectChecks (XUtility::XisHexText, {
        { "FF 0a", true }, { "   ", true }, { "abcdefABCDEF0123456789", true },
        { "0x1F", false }, { "", false }, { "G1", false },
    }, "XisHexText");

    expectChecks (XUtility::XisEmptyOrFourDigitText, {
        { "", true }, { "0000", true }, { "1234", true },
        { "123", false }, { "12345", false }, { "12a4", false }, { "-123", false },
    }, "XisEmptyOrFourDigitText");
}

TEST (TextChecks, DashedMACTextLooksOnlyAtLengthAndDashes)
{
    // A passing text has 17 characters with dashes at 2, 5, 8, 11 and 14. The accented row has its
    // first four dashes in place but ends after 13 characters, so a length taken in bytes would be
    // wrong for it.
    expectChecks (XUtility::XisDashedMACText, {
        { "00-1A-2B-3C-4D-5E", true },
        { "ZZ-ZZ-ZZ-ZZ-ZZ-ZZ", true },   // the pairs are not examined
        { "00:1A:2B:3C:4D:5E", false },
        { "00-1A-2B-3C-4D-5", false },
        { "00-1A-2B-3C-4D-5E0", false },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xc3\xa9-\xc3\xa9\xc3\xa9-1A-2B-3")), false }, // 17 bytes, 13 characters
        { "", false },
    }, "XisDashedMACText");
}

TEST (TextChecks, PlainSingleLineTextAndItsHexadecimalForm)
{
    EXPECT_TRUE (XUtility::XisPlainSingleLineText ({}));
    EXPECT_TRUE (XUtility::XisPlainSingleLineText (XblockOf ({ 'a', '\t', 0x00, 0x7F })));
    EXPECT_FALSE (XUtility::XisPlainSingleLineText (XblockOf ({ 'a', '\r' })));
    EXPECT_FALSE (XUtility::XisPlainSingleLineText (XblockOf ({ '\n' })));
    EXPECT_FALSE (XUtility::XisPlainSingleLineText (XblockOf ({ 0x80 })));

    // The bytes that the digits spell are judged: 0d0a is a line break and ff lies above 0x7F, so
    // both fail. An odd count of digits passes, but a blank does not, unlike in XisHexText.
    expectChecks (XUtility::XisHexOfPlainText, {
        { "48656c6c6f", true }, { "", true }, { "414", true }, { "4A4b", true },
        { "0d0a", false }, { "ff", false }, { "41 42", false }, { "4g", false },
    }, "XisHexOfPlainText");
}

TEST (TextSplitting, SplitsAtTheFirstAtSign)
{
    struct Case { juce::String text; juce::String before; juce::String after; };
    const Case cases[] = {
        { "Ch1@Stagebox", "Ch1", "Stagebox" },
        { "Stagebox",     "",    "Stagebox" },
        { "@Stagebox",    "",    "" },
        { "a@b@c",        "a",   "b@c" },
    };

    for (const auto& c : cases)
    {
        juce::String after ("old"), before ("old");
        // The argument after comes ahead of before. Both start as "old", so an output left
        // untouched fails, as in @Stagebox where both must become empty.
        XUtility::XsplitAtSign (c.text, after, before);
        EXPECT_EQ (before, c.before) << c.text;
        EXPECT_EQ (after, c.after) << c.text;
    }
}

TEST (TextSplitting, SplitsNameAndNumberAndFormatsThemBack)
{
    struct Case { juce::String text; juce::String name; int number; };
    // A sign in first place does not split, so @12 is kept whole as the name with number 0, while
    // a bare 12 is the number. Number text is read leniently: " 5x" gives 5 and no digits give 0.
    const Case cases[] = {
        { "Mute@12",  "Mute", 12 },
        { "12",       "",     12 },
        { "@12",      "@12",  0 },
        { "g@-7",     "g",    -7 },
        { "g@ 5x",    "g",    5 },
        { "g@",       "g",    0 },
    };

    for (const auto& c : cases)
    {
        juce::String name ("old");
        int number = 99;
        XUtility::XsplitNameAndNumberAtSign (c.text, name, number);
        EXPECT_EQ (name, c.name) << c.text;
        EXPECT_EQ (number, c.number) << c.text;
    }

    EXPECT_EQ (XUtility::XformatActionMessage ("a", -5), "a@-5");
    EXPECT_EQ (XUtility::XformatActionMessage ("Z", 0), "Z@0");

    juce::String name;
    int number = 0;
    XUtility::XsplitNameAndNumberAtSign (XUtility::XformatActionMessage ("b", 42), name, number);
    EXPECT_EQ (name, "b");
    EXPECT_EQ (number, 42);
}

TEST (TextNames, ReplacementsAndFileNameWithoutExtension)
{
    EXPECT_EQ (XUtility::XreplaceSpacesWithUnderscores ("Main page 2"), "Main_page_2");
    EXPECT_EQ (XUtility::XreplaceDashesAndDotsWithUnderscores ("DSP-408.xml"), "DSP_408_xml");
    EXPECT_EQ (XUtility::XreplaceNewlinesWithSpaces ("a\n\nb\r\nc"), "a  b\r c");

    struct Case { juce::String path; juce::String name; };
    // Only the backslash separates directories, so a path with forward slashes stays in the name.
    // The last dot after the last backslash starts the extension: plan.tar.gz gives plan.tar, and
    // the dot in my.dir is left alone.
    const Case cases[] = {
        { "C:\\Data\\plan.dxf",    "plan" },
        { "C:\\Data\\plan.tar.gz", "plan.tar" },
        { "C:\\my.dir\\plan",      "plan" },
        { "plan",                  "plan" },
        { "C:\\Data\\",            "" },
        { "C:/Data/plan.dxf",      "C:/Data/plan" },
        { "/home/ann/plan.dxf",    "/home/ann/plan" },
        { ".hidden",               "" },
        { "",                      "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XgetFileNameWithoutExtension (c.path), c.name) << c.path;
}

TEST (ColourByName, IgnoresCaseAndGivesMinusOneForUnknownNames)
{
    for (auto name : { "AliceBlue", "aliceblue", "ALICEBLUE", "aLiCeBlUe" })
        EXPECT_EQ (XUtility::XgetColourFromName (name), int (0xFFF0F8FF)) << name;

    EXPECT_EQ (XUtility::XgetColourFromName ("Black"), int (0xFF000000));
    EXPECT_EQ (XUtility::XgetColourFromName ("NoSuchColour"), -1);
    EXPECT_EQ (XUtility::XgetColourFromName (""), -1);
    // DEFAULT is in the colour table with 0xFFFFFFFF, which is also -1 as a 32-bit int, so -1
    // alone does not prove that a name is unknown.
    EXPECT_EQ (XUtility::XgetColourFromName ("DEFAULT"), -1);
}

TEST (NamedResource, TellsWhetherAResourceExists)
{
    EXPECT_TRUE (XUtility::XhasNamedResource ("BlankImage_png"));
    EXPECT_FALSE (XUtility::XhasNamedResource ("BlankImage.png"));
    EXPECT_FALSE (XUtility::XhasNamedResource (""));
}

TEST (SubnetList, MatchesTheAddressUnderTheMaskAgainstEachEntry)
{
    using Bytes4 = std::array<juce::uint8, 4>;
    const Bytes4 address { 192, 168, 1, 20 };
    const Bytes4 mask24 { 255, 255, 255, 0 };
    const Bytes4 noMask { 0, 0, 0, 0 };

    struct Case { const char* name; Bytes4 mask; juce::StringArray list; bool inList; };
    const Case cases[] = {
        { "second entry matches",        mask24, { "10.0.0.1", "192.168.1.1" }, true },
        { "no entry matches",            mask24, { "10.0.0.1", "192.168.2.1" }, false },
        { "empty list",                  mask24, {},                              false },
        { "no mask matches anything",    noMask, { "10.0.0.1" },                  true },
        { "invalid entry is 0.0.0.0",    mask24, { "not an address" },            false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XisAddressInSubnetList (address.data(), c.list, c.mask.data()), c.inList) << c.name;

    const Bytes4 zeroNetwork { 0, 0, 0, 7 };
    EXPECT_TRUE (XUtility::XisAddressInSubnetList (zeroNetwork.data(), { "bad" }, mask24.data()))
        << "an invalid entry counts as 0.0.0.0";
}
