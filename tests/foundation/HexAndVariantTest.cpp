/*
 * Checks the conversions between raw bytes, juce::var values and text: hex views, type codes,
 * reading and writing a value by its code, comparing values, and the short form of a double. The
 * type code ties the variant functions together, since it selects the conversion in both
 * directions. The hex dump tests also watch the log through XLogCapture, to tell the function that
 * writes a line from the one that does not.
 */
#include "foundation/XGeneralNumberText.h"
#include "foundation/XHexAndVariant.h"
#include "foundation/XLog.h"
#include "XLogCapture.h"
#include "XTestBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (HexView, WritesLowerCasePairsSeparatedByBlanks)
{
    const juce::uint8 bytes[] = { 1, 171, 255 };
    EXPECT_EQ (XUtility::XbytesToHexString (bytes, 3), "01 ab ff");
    EXPECT_EQ (XUtility::XbytesToHexString (bytes, 1), "01");
    // A null pointer, a zero count and a negative count all give empty text.
    EXPECT_EQ (XUtility::XbytesToHexString (nullptr, 3), "");
    EXPECT_EQ (XUtility::XbytesToHexString (bytes, 0), "");
    EXPECT_EQ (XUtility::XbytesToHexString (bytes, -1), "");

    EXPECT_EQ (XUtility::XmemoryBlockToHexString (XblockOf ({ 0x00, 0x7F, 0x80, 0xFF })), "00 7f 80 ff");
    EXPECT_EQ (XUtility::XmemoryBlockToHexString ({}), "");

    // The text is shown by its UTF-8 bytes, not by its code point, which would be e9.
    EXPECT_EQ (XUtility::XstringToHexString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"))), "c3 a9");
    EXPECT_EQ (XUtility::XstringToHexString ({}), "");
}

TEST (HexView, LogHexDumpWritesOneErrorLineWithATrailingBlank)
{
    XLogCapture capture (XUtility::XlogError);

    const juce::uint8 bytes[] = { 1, 2 };
    // The dump puts a blank after each byte, unlike XbytesToHexString, which puts blanks between
    // them. With no bytes the prefix stands alone. The third call leaves no message, so two are
    // expected from three calls.
    XUtility::XlogHexDump ("Sending TCP message : ", bytes, 2);
    XUtility::XlogHexDump ("Empty : ", bytes, 0);
    XUtility::XgetHexDumpString ("Sending UDP message : ", bytes, 2);

    EXPECT_EQ (capture.getMessages(), juce::StringArray ("Sending TCP message : 01 02 ", "Empty : "));
}

TEST (HexView, MessageTracesNeverReachTheLog)
{
    // Captured at debug level rather than error level, so that a trace written as a debug message
    // would show up too.
    XLogCapture capture (XUtility::XlogDebug);

    const juce::uint8 bytes[] = { 0xde, 0xad };
    XUtility::XgetHexDumpString ("Read back : ", bytes, 2);

    EXPECT_TRUE (capture.getLines().isEmpty());
}

TEST (VariantTypeCode, ClassifiesEveryKindOfValue)
{
    struct Case { const char* name; juce::var value; int code; };
    // Both integer widths share code 0; shifting by 40 makes a number that needs more than 32
    // bits. Code 4 takes whatever is no number, bool or text, so void and arrays get it as well as
    // binary data.
    const Case cases[] = {
        { "int",          juce::var (5),                               0 },
        { "int64",        juce::var (juce::int64 (1) << 40),           0 },
        { "bool",         juce::var (true),                            1 },
        { "double",       juce::var (0.5),                             2 },
        { "text",         juce::var ("x"),                             3 },
        { "void",         juce::var(),                                 4 },
        { "undefined",    juce::var::undefined(),                      4 },
        { "binary",       juce::var (XblockOf ({ 1 })),                 4 },
        { "array",        juce::var (juce::Array<juce::var> { 1 }),    4 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XgetVariantTypeCode (c.value), c.code) << c.name;
}

TEST (VariantText, ConvertsByTypeCode)
{
    struct Case { const char* name; juce::var value; int code; juce::String text; };
    // The code decides the conversion, not the type the value holds: the integer 3 read with code
    // 4 has no binary data and gives empty text. For code 0 the low 32 bits count, so 2^32 + 5
    // becomes "5". Doubles keep six significant digits, so 1234567 becomes 1.23457e+06. Codes
    // outside 0 to 4 give empty text.
    const Case cases[] = {
        { "negative int",          juce::var (-12),                          0, "-12" },
        { "int64 by its low bits", juce::var ((juce::int64 (1) << 32) + 5),  0, "5" },
        { "true",                  juce::var (true),                         1, "1" },
        { "false",                 juce::var (false),                        1, "0" },
        { "double 0.1",            juce::var (0.1),                          2, "0.1" },
        { "double 100",            juce::var (100.0),                        2, "100" },
        { "double 1234567",        juce::var (1234567.0),                    2, "1.23457e+06" },
        { "text",                  juce::var ("abc"),                        3, "abc" },
        { "binary",                juce::var (XblockOf ({ 0x0A, 0xFF })),     4, "0aff" },
        { "no binary data",        juce::var (3),                            4, "" },
        { "unknown code",          juce::var (3),                            7, "" },
        { "negative code",         juce::var (3),                            -1, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XvariantToString (c.value, c.code), c.text) << c.name;
}

TEST (VariantText, ReadsTextsBackByTypeCode)
{
    // One value is reused through the whole test, and the last step depends on what the step
    // before it left there.
    juce::var value;

    // Blanks in front are skipped and reading stops at the first character that is no digit.
    XUtility::XstringToVariant (value, 0, "  -12abc");
    EXPECT_TRUE (value.isInt());
    EXPECT_EQ (int (value), -12);

    XUtility::XstringToVariant (value, 0, "99999999999");
    EXPECT_EQ (int (value), std::numeric_limits<int>::max()) << "saturates instead of wrapping";

    XUtility::XstringToVariant (value, 1, "true");
    EXPECT_TRUE (value.isBool());
    EXPECT_FALSE (bool (value)) << "only \"1\" is true";

    XUtility::XstringToVariant (value, 1, "1");
    EXPECT_TRUE (bool (value));

    XUtility::XstringToVariant (value, 2, "2.5");
    EXPECT_TRUE (value.isDouble());
    EXPECT_DOUBLE_EQ (double (value), 2.5);

    XUtility::XstringToVariant (value, 3, "text");
    EXPECT_EQ (value.toString(), "text");

    XUtility::XstringToVariant (value, 4, "0aff");
    ASSERT_NE (value.getBinaryData(), nullptr);
    EXPECT_EQ (*value.getBinaryData(), XblockOf ({ 0x0A, 0xFF }));

    // The value must still hold the block read with code 4; had it been cleared or set to 123,
    // there would be no binary data.
    XUtility::XstringToVariant (value, 7, "123");
    ASSERT_NE (value.getBinaryData(), nullptr) << "an unknown code leaves the value alone";
}

TEST (VariantText, ReadsDoublesAsFarAsTheyAreDecimalNumbers)
{
    const auto infinity = std::numeric_limits<double>::infinity();

    struct Case { const char* text; double expected; };
    // Range is judged on the finished number, not on the exponent: 0.0001e312 is 1e308 and fits,
    // although 1e312 would not. An exponent without digits is dropped, so "5e-" is 5. In "0x10"
    // reading ends at the x, which leaves 0.
    const Case cases[] = {
        { "1e9999999999",       infinity },     // once an overflow inside the framework's number parser
        { "-1e9999999999",      -infinity },
        { "1e-9999999999",      0.0 },
        { "-1e-400",            -0.0 },
        { "0.0001e312",         1e308 },
        { "1000e-311",          1e-308 },
        { "  +1.5e2xyz",        150.0 },
        { "-.5",                -0.5 },
        { "7.",                 7.0 },
        { "1,5",                1.0 },          // no locale's decimal comma
        { "0x10",               0.0 },          // no hexadecimal
        { "5e",                 5.0 },
        { "5e-",                5.0 },
        { ".",                  0.0 },
        { "-",                  0.0 },
        { "abc",                0.0 },
        { "",                   0.0 },
        { "INF",                infinity },
        { "-inf",               -infinity },
    };

    for (const auto& c : cases)
    {
        juce::var value;
        XUtility::XstringToVariant (value, 2, c.text);
        ASSERT_TRUE (value.isDouble()) << c.text;
        EXPECT_EQ (double (value), c.expected) << c.text;
        // Minus zero compares equal to zero, so the sign needs a check of its own; "-1e-400" must
        // keep its minus and a lone "-" must not.
        EXPECT_EQ (std::signbit (double (value)), std::signbit (c.expected)) << c.text;
    }

    juce::var value;
    // NaN is unequal even to itself, so it cannot be a row of the table above.
    XUtility::XstringToVariant (value, 2, "nan");
    EXPECT_TRUE (std::isnan (double (value)));
}

TEST (VariantEquality, ComparesBinaryValuesByTheirBytesEvenWhenEmpty)
{
    const juce::MemoryBlock empty, ab ("ab", 2), ac ("ac", 2), abc ("abc", 3);

    struct Case { const char* name; juce::var first, second; bool equal; };
    const Case cases[] = {
        { "two empty blocks", empty, empty, true },
        { "empty and filled", empty, ab, false },
        { "filled and empty", ab, empty, false },
        { "same bytes", ab, juce::MemoryBlock ("ab", 2), true },
        { "same size, other bytes", ab, ac, false },
        { "a longer block", ab, abc, false },
        { "integers", 3, 3, true },
        { "texts", "x", "y", false },
    };

    for (const auto& c : cases)
    {
        // Asked in both orders, because "ab" against "abc" would look equal to a comparison that
        // goes by the size of the first block alone.
        EXPECT_EQ (XUtility::XvariantsEqual (c.first, c.second), c.equal) << c.name;
        EXPECT_EQ (XUtility::XvariantsEqual (c.second, c.first), c.equal) << c.name << ", swapped";
    }
}

TEST (GeneralNumberText, UsesAtMostSixSignificantDigits)
{
    struct Case { double value; const char* text; };
    // The limits are those of printf's %g: 999999 has six digits and stays plain while 1000000
    // takes an exponent, and 0.0001 stays plain while 0.00001 does not.
    const Case cases[] = {
        { 100.0, "100" }, { 1.0 / 3.0, "0.333333" }, { 12.5, "12.5" }, { -0.5, "-0.5" }, { 0.0, "0" },
        { 999999.0, "999999" }, { 1000000.0, "1e+06" }, { 0.0001, "0.0001" }, { 0.00001, "1e-05" },
        { 2.0 * 3.14159265358979, "6.28319" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XformatGeneralNumber (c.value), c.text) << c.text;
}
