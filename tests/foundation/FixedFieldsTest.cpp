/*
 * Pins down how text and numbers go into and come out of fixed-width byte fields: where reading
 * stops, how a text too long for its field is cut or refused, what gets padded, and in which order
 * the bytes of a number lie. The larger tests run a table of cases and print the case's name on
 * failure. Most writing checks start from a buffer filled with 0xAA, so a byte that still holds
 * 0xAA was not touched, and the bytes behind the width show whether a writer ran past its field.
 */
#include "foundation/XFixedFields.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // The field is allocated at exactly its width, so any read past it is
    // caught by the address sanitizer.
    juce::String readField (const Bytes& content)
    {
        // A vector may own capacity beyond its size, where an overrun could go unnoticed; this
        // array ends with the last content byte.
        auto field = std::make_unique<juce::uint8[]> (content.size());
        std::copy (content.begin(), content.end(), field.get());
        return XUtility::XgetStringFromFixedBuffer (field.get(), int (content.size()));
    }

    // Returns the field together with two guard bytes behind it. For width 4 the result has six
    // bytes, and the last two must still be 0xAA.
    Bytes writeField (int width, const juce::String& text)
    {
        // Parentheses choose the constructor that takes a count and a value; braces would be taken
        // as a list of elements.
        Bytes field (size_t (width) + 2, 0xAA);
        XUtility::XcopyStringToFixedBuffer (field.data(), width, text);
        return field;
    }
}

TEST (FixedFields, ReadingStopsAtTheFirstZeroOrFFByteOrAtTheWidth)
{
    struct Case { const char* name; Bytes content; juce::String text; };
    // One bad sequence can give one or several replacement characters (EF BF BD). E2 82 is a
    // correct beginning of a three-byte character, so the cut pair becomes one. C0 can never begin
    // a character, so in C0 80 both bytes are replaced separately. The literals are split before
    // "B" because B is a hex digit and would otherwise be taken into the escape.
    const Case cases[] = {
        { "0xFF ends the text",      { 'W', 'X', 0xFF, 'Y' },   "WX" },
        { "zero ends the text",      { 'W', 0x00, 'X', 'Y' },   "W" },
        { "no terminator",           { 'W', 'X', 'Y', 'Z' },    "WXYZ" },
        { "starts with zero",        { 0x00, 'X', 'Y', 'Z' },   "" },
        { "UTF-8 decoded",           { 0xC3, 0xA9, 0x00, 0x00 }, juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) },
        // Device bytes that are not UTF-8 once made JUCE write past the text it sized.
        { "stray continuation byte", { 'A', 0x80, 'B' },        juce::String (juce::CharPointer_UTF8 ("A\xef\xbf\xbd" "B")) },
        { "overlong zero",           { 'A', 0xC0, 0x80, 'B' },  juce::String (juce::CharPointer_UTF8 ("A\xef\xbf\xbd\xef\xbf\xbd" "B")) },
        // A character cut by the end of the field is not completed from beyond it.
        { "lead cut by the width",   { 'A', 0xE2, 0x82 },       juce::String (juce::CharPointer_UTF8 ("A\xef\xbf\xbd")) },
        { "lead cut by a zero",      { 'A', 0xE2, 0x00, 0x82 }, juce::String (juce::CharPointer_UTF8 ("A\xef\xbf\xbd")) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readField (c.content), c.text) << c.name;

    // A null buffer and a zero width both read as empty text. The second buffer does hold a
    // letter, so the empty result there can come from the width alone.
    EXPECT_EQ (XUtility::XgetStringFromFixedBuffer (nullptr, 4), "");
    const juce::uint8 something[] = { 'A' };
    EXPECT_EQ (XUtility::XgetStringFromFixedBuffer (something, 0), "");
}

TEST (FixedFields, TextLengthIsBoundedByTheWidth)
{
    // With width 3 the count ends before the zero at index 5 is reached, so the answer is 3. A
    // negative width counts as an empty field.
    const juce::uint8 field[] = { 'A', 'B', 'C', 'D', 'E', 0x00 };

    EXPECT_EQ (XUtility::XgetFixedBufferTextLength (field, 6), 5);
    EXPECT_EQ (XUtility::XgetFixedBufferTextLength (field, 3), 3);
    EXPECT_EQ (XUtility::XgetFixedBufferTextLength (field, 0), 0);
    EXPECT_EQ (XUtility::XgetFixedBufferTextLength (field, -1), 0);
    EXPECT_EQ (XUtility::XgetFixedBufferTextLength (nullptr, 6), 0);

    // 0xFF ends the text as zero does: it stands at index 1, so the length is 1 although B still
    // lies within the width.
    const juce::uint8 withFF[] = { 'A', 0xFF, 'B' };
    EXPECT_EQ (XUtility::XgetFixedBufferTextLength (withFF, 3), 1);
}

TEST (FixedFields, WritingCutsAfterTheLastWholeCharacterOrRefusesTheWholeText)
{
    // These characters take two, three and four bytes in UTF-8, which lets the cases cut at
    // different places inside a character.
    const juce::String eAcute (juce::CharPointer_UTF8 ("\xc3\xa9"));
    const juce::String euro (juce::CharPointer_UTF8 ("\xe2\x82\xac"));
    const juce::String clef (juce::CharPointer_UTF8 ("\xf0\x9d\x84\x9e"));   // four bytes

    // What a shown text keeps, and whether a text that must not be cut is taken.
    struct Case { const char* name; int width; juce::String text; Bytes shortened; bool whole; };
    // "AB" plus the euro sign is five bytes. Width 4 leaves room for two of the sign's three
    // bytes, so none of them is written and both places become zero: A, B, 0, 0, then the guards.
    // The last column is true when the complete text fits, and an exact fit counts although no
    // terminator follows.
    const Case cases[] = {
        { "longer text is cut, no terminator", 4, "UVWXYZ", { 'U', 'V', 'W', 'X', 0xAA, 0xAA }, false },
        { "shorter text is zero padded",       4, "WX",     { 'W', 'X', 0, 0, 0xAA, 0xAA }, true },
        { "exact fit keeps no terminator",     2, "WX",     { 'W', 'X', 0xAA, 0xAA }, true },
        { "empty text clears the field",       3, "",       { 0, 0, 0, 0xAA, 0xAA }, true },
        { "width 0 writes nothing",            0, "WX",     { 0xAA, 0xAA }, false },
        { "a two-byte character does not fit one byte", 1, eAcute, { 0, 0xAA, 0xAA }, false },
        { "a character that fits stays whole", 3, "A" + eAcute + "B", { 'A', 0xC3, 0xA9, 0xAA, 0xAA }, false },
        { "a cut before a two-byte character", 2, "A" + eAcute, { 'A', 0, 0xAA, 0xAA }, false },
        { "a cut inside a three-byte character", 5, "AB" + euro + "C", { 'A', 'B', 0xE2, 0x82, 0xAC, 0xAA, 0xAA }, false },
        { "a cut after one byte of three",     3, "AB" + euro, { 'A', 'B', 0, 0xAA, 0xAA }, false },
        { "a cut after two bytes of three",    4, "AB" + euro, { 'A', 'B', 0, 0, 0xAA, 0xAA }, false },
        { "a cut after three bytes of four",   4, "A" + clef, { 'A', 0, 0, 0, 0xAA, 0xAA }, false },
        { "a four-byte character that fits",   5, "A" + clef, { 'A', 0xF0, 0x9D, 0x84, 0x9E, 0xAA, 0xAA }, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (writeField (c.width, c.text), c.shortened) << c.name;
        // The prediction and the result of the whole copy are held to the same flag, so the two
        // functions have to agree on every case.
        EXPECT_EQ (XUtility::XfitsFixedBuffer (c.text, c.width), c.whole) << c.name;

        Bytes field (size_t (c.width) + 2, 0xAA);
        EXPECT_EQ (XUtility::XcopyWholeStringToFixedBuffer (field.data(), c.width, c.text), c.whole) << c.name;

        // Whole or nothing: a refused text leaves no part of itself behind.
        auto expected = c.whole ? c.shortened : Bytes (size_t (c.width), 0);

        // The shortened bytes from the table already end with the guards, while the zeros made for
        // a refused text do not. Refusing "UVWXYZ" at width 4 must give four zeros and then two
        // 0xAA.
        if (! c.whole)
            expected.insert (expected.end(), { 0xAA, 0xAA });

        EXPECT_EQ (field, expected) << c.name;
    }

    XUtility::XcopyStringToFixedBuffer (nullptr, 4, "WX"); // must not crash
    // "WX" would fit into four bytes, so false here reports the missing destination.
    EXPECT_FALSE (XUtility::XcopyWholeStringToFixedBuffer (nullptr, 4, "WX"));
}

TEST (FixedFields, AShortenedTextReadsBackAsWholeCharacters)
{
    // A shown name cut for a device's field comes back without a broken character.
    const juce::String name (juce::CharPointer_UTF8 ("Salle \xc3\xa0 manger \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"));

    // Runs from one byte up to the size of the whole name, so cuts fall at every offset inside its
    // two-byte and three-byte characters.
    for (int width = 1; width <= (int) name.getNumBytesAsUTF8(); ++width)
    {
        // No guard bytes here: readField takes the vector's size as the field width, so extra
        // bytes would be read as text.
        Bytes field (size_t (width), 0);
        XUtility::XcopyStringToFixedBuffer (field.data(), width, name);
        const auto read = readField (field);
        EXPECT_TRUE (name.startsWith (read)) << width << ": " << read;
        // The reader puts U+FFFD where it cannot decode bytes, so finding none shows that the cut
        // fell between characters.
        EXPECT_FALSE (read.containsChar (0xFFFD)) << width;
    }
}

TEST (FixedFields, EightByteFieldCopiesAtMostEightAndPads)
{
    // Eight bytes of field and two guards behind them.
    std::array<juce::uint8, 10> field;
    const juce::uint8 source[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

    field.fill (0xAA);
    // Three bytes are copied and the other five are cleared, so nothing of the earlier content
    // stays in the field.
    XUtility::XcopyToEightByteField (field.data(), source, 3);
    EXPECT_EQ (field, (std::array<juce::uint8, 10> { 1, 2, 3, 0, 0, 0, 0, 0, 0xAA, 0xAA }));

    field.fill (0xAA);
    // A count of 10 is limited to 8: the source's 9 and 10 must not reach the guards.
    XUtility::XcopyToEightByteField (field.data(), source, 10);
    EXPECT_EQ (field, (std::array<juce::uint8, 10> { 1, 2, 3, 4, 5, 6, 7, 8, 0xAA, 0xAA }));

    field.fill (0xAA);
    // A negative count and a null source are refused before the padding step, so the field is not
    // even cleared.
    XUtility::XcopyToEightByteField (field.data(), source, -1);
    XUtility::XcopyToEightByteField (field.data(), nullptr, 3);
    EXPECT_EQ (field[0], 0xAA) << "refused copies leave the field alone";
}

TEST (FixedFields, PackedNumbersAndAddressText)
{
    std::array<juce::uint8, 4> four {};
    XUtility::XwriteUInt32LittleEndian (0x11223344, four.data());
    EXPECT_EQ (four, (std::array<juce::uint8, 4> { 0x44, 0x33, 0x22, 0x11 }));

    XUtility::XwriteUInt32BigEndian (0x11223344, four.data());
    EXPECT_EQ (four, (std::array<juce::uint8, 4> { 0x11, 0x22, 0x33, 0x44 }));

    // Works in place on the big-endian bytes left by the call before, so the expected result is
    // the little-endian order again.
    XUtility::XreverseFourBytes (four.data());
    EXPECT_EQ (four, (std::array<juce::uint8, 4> { 0x44, 0x33, 0x22, 0x11 }));

    std::array<juce::uint8, 6> six {};
    // The destination comes first here but second in the 32-bit writers. Of the eight bytes in the
    // number, the lower six are stored.
    XUtility::XwriteUInt48BigEndian (six.data(), 0xFFFF0A0B0C0D0E0FULL);
    EXPECT_EQ (six, (std::array<juce::uint8, 6> { 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F })) << "top 16 bits dropped";

    // Nothing is asserted for these null destinations; the calls pass by returning.
    XUtility::XwriteUInt32BigEndian (1, nullptr);
    XUtility::XwriteUInt32LittleEndian (1, nullptr);
    XUtility::XwriteUInt48BigEndian (nullptr, 1);
    XUtility::XreverseFourBytes (nullptr);

    // The highest byte is the first number of the address: C0 is 192, A8 is 168, then 0 and 1.
    EXPECT_EQ (XUtility::XgetIPAddressStringFromValue (0xC0A80001), "192.168.0.1");
    EXPECT_EQ (XUtility::XgetIPAddressStringFromValue (0), "0.0.0.0");
    EXPECT_EQ (XUtility::XgetIPAddressStringFromValue (0xFFFFFFFF), "255.255.255.255");
}
