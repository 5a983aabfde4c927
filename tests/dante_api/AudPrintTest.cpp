/*
 * Checks the API's own printf family against exact texts and counts. It follows the C rules for
 * widths, precisions and common conversions, adds Windows-style length parts and UTF-16 texts, and
 * differs in how it treats faulty formats. An incomplete or unknown specification loses its
 * percent sign and is printed as text, whereas an overlong one fails the whole call with -1. The
 * helpers turn variable arguments into the va_list that the functions under test take.
 */
#include "dante_api/AudPrint.h"
#include "dante_api/AudStrings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace
{
    /** The whole output of a format; fails the test when the count differs from what was written. */
    std::string print (const char* format, ...)
    {
        // Has to hold the longest output printed through this helper, 5002 characters. A cut
        // output would fail the count below, since the count covers the uncut length.
        char buffer[8192];
        va_list args;
        va_start (args, format);
        const int length = aud_vsnprintf (buffer, sizeof (buffer), format, args);
        va_end (args);

        EXPECT_EQ (length, (int) std::string (buffer).size()) << format;
        return buffer;
    }

    // Passes out on as it is, null included, so that the tests can see how aud_vasprintf treats
    // it.
    int vasprintfOf (char** out, const char* format, ...)
    {
        va_list args;
        va_start (args, format);
        const int length = aud_vasprintf (out, format, args);
        va_end (args);
        return length;
    }
}

TEST (AudPrint, FormatsIntegersOfEveryLength)
{
    EXPECT_EQ (print ("%d|%5d|%-5d|%+d|%05d", 42, 42, 42, 42, -42), "42|   42|42   |+42|-0042");
    EXPECT_EQ (print ("%i %u %x %X %o %#x", -7, 4000000000u, 255u, 255u, 8u, 255u), "-7 4000000000 ff FF 10 0xff");
    // Short lengths keep the low bits: 70000 - 65536 = 4464 for h, and 300 - 256 = 44 for hh.
    EXPECT_EQ (print ("%hd %hu %hhd %hhu", 70000, 70000u, 300, 300u), "4464 4464 44 44");
    EXPECT_EQ (print ("%ld %lu", LONG_MIN, ULONG_MAX), std::to_string (LONG_MIN) + " " + std::to_string (ULONG_MAX));
    EXPECT_EQ (print ("%lld %llx", LLONG_MIN, 0x123456789abcdefULL), "-9223372036854775808 123456789abcdef");
    EXPECT_EQ (print ("%I64d %I64u", INT64_MIN, UINT64_MAX), "-9223372036854775808 18446744073709551615");
    EXPECT_EQ (print ("%I32d %I32u", INT32_MIN, UINT32_MAX), "-2147483648 4294967295");
    EXPECT_EQ (print ("%Id %Iu", (ptrdiff_t) -5, SIZE_MAX), "-5 " + std::to_string (SIZE_MAX));
    // The precision gives the least number of digits: 10 is "a", becomes "00a" and is then padded
    // with blanks to a width of 8.
    EXPECT_EQ (print ("%.3d|%8.3x", 7, 10u), "007|     00a");
}

TEST (AudPrint, FormatsFloatingPointWithStarWidthAndPrecision)
{
    EXPECT_EQ (print ("%*.*f", 8, 3, 3.14159), "   3.142");
    EXPECT_EQ (print ("%f %.2f %lf", 1.5, 2.345, 0.25), "1.500000 2.35 0.250000");
    EXPECT_EQ (print ("%e %E %g %G %F", 1234.5, 1234.5, 0.0001, 1e20, 2.5), "1.234500e+03 1.234500E+03 0.0001 1E+20 2.500000");
    // A negative star width means left alignment in its absolute width, and a negative star
    // precision counts as none given.
    EXPECT_EQ (print ("%*d|", -4, 7), "7   |");
    EXPECT_EQ (print ("%.*d|", -1, 7), "7|");
}

TEST (AudPrint, FormatsCharactersTextsAndPointers)
{
    EXPECT_EQ (print ("%c%c%3c", 'a', 'b', 'c'), "ab  c");
    EXPECT_EQ (print ("[%s] [%.3s] [%6s] [%-6s]", "text", "abcdef", "ab", "ab"), "[text] [abc] [    ab] [ab    ]");
    EXPECT_EQ (print ("%s", (const char*) nullptr), "(null)");
    EXPECT_EQ (print ("%hs %hS", "narrow", "also"), "narrow also");

    // The second character is a surrogate pair in UTF-16 and has to come out as one four-byte
    // UTF-8 sequence.
    const char16_t* wide = u"Caf\u00e9 \U0001F600";
    EXPECT_EQ (print ("%S|%ls|%ws", wide, wide, u"x"), "Caf\xc3\xa9 \xf0\x9f\x98\x80|Caf\xc3\xa9 \xf0\x9f\x98\x80|x");
    // Half a surrogate pair has no UTF-8 form and is replaced by U+FFFD, the bytes ef bf bd.
    EXPECT_EQ (print ("%S", u"a\xd800z"), "a\xef\xbf\xbdz");
    // The expected literal is split because "A" would otherwise be read as a further digit of the
    // hex escape.
    EXPECT_EQ (print ("%lc%wc", (int) u'\u00e9', (int) u'A'), "\xc3\xa9" "A");

    int target = 0;
    // How %p looks depends on the C library, so the expected text comes from it.
    char expected[64];
    std::snprintf (expected, sizeof (expected), "%p", (void*) &target);
    EXPECT_EQ (print ("%p", (void*) &target), expected);
}

TEST (AudPrint, PercentPairsPrintOnePercent)
{
    EXPECT_EQ (print ("100%% of %d%%", 5), "100% of 5%");
}

TEST (AudPrint, DropsAPercentThatStartsNoCompleteSpecification)
{
    struct Case
    {
        const char* name;
        const char* format;
        const char* expected;
    };

    const Case cases[] =
    {
        { "unknown conversion",          "a%yb",    "ayb" },
        { "unknown after a width",       "a%5yb",   "a5yb" },
        { "percent at the end",          "100%",    "100" },
        { "length without conversion",   "%lq",     "lq" },
        { "length that suits nothing",   "%l6d",    "l6d" },
        { "wide length on a number",     "%wd",     "wd" },
        { "length on a pointer",         "%lp",     "lp" },
        { "backslashes are plain text",  "a\\n\\%b", "a\\n\\b" }
    };

    // No arguments are passed, so a case that took its text for a real conversion would read one
    // that does not exist.
    for (const auto& c : cases)
        EXPECT_EQ (print (c.format), c.expected) << c.name;

    // The second percent ends the first specification without completing it. The first is dropped,
    // "-" stays as text, and the second starts a proper %d.
    EXPECT_EQ (print ("%-%d", 5), "-5");
}

TEST (AudPrint, NeverWritesThroughAnArgument)
{
    int target = -1;
    // In standard printf %n would store 2 in target. Here it is an unknown conversion, so the "n"
    // is printed and target keeps its -1.
    EXPECT_EQ (print ("ab%ncd", &target), "abncd");
    EXPECT_EQ (target, -1);

    EXPECT_EQ (print ("x%5ny", &target), "x5ny");
    EXPECT_EQ (target, -1);
}

TEST (AudPrint, RefusesOverlongLengthPartsAndSpecifications)
{
    char buffer[32] = "untouched";
    // I64 has three characters and is accepted as a length part, while I64l, llll and hhhh have
    // four and fail the call. The buffer ends up empty, without the "a" that precedes the
    // specification.
    EXPECT_EQ (aud_snprintf (buffer, sizeof (buffer), "a%I64ldb", 1LL), -1);
    EXPECT_STREQ (buffer, "");

    EXPECT_EQ (aud_snprintf (nullptr, 0, "%llll", 1LL), -1);
    EXPECT_EQ (aud_snprintf (nullptr, 0, "%hhhh", 1), -1);

    // A specification may be 31 characters long, "%" and conversion included.
    EXPECT_EQ (aud_snprintf (nullptr, 0, "%00000000000000000000000000005d", 7), 5);
    // One zero more makes 32 characters, which is refused.
    EXPECT_EQ (aud_snprintf (nullptr, 0, "%000000000000000000000000000005d", 7), -1);

    EXPECT_EQ (aud_snprintf (buffer, sizeof (buffer), nullptr), -1);
}

TEST (AudPrint, CutsTheOutputToTheBufferButCountsAllOfIt)
{
    char buffer[5] = "xxxx";
    // The full output "abcdef-12" counts 9, of which four characters and the terminator fit.
    EXPECT_EQ (aud_snprintf (buffer, sizeof (buffer), "%s-%d", "abcdef", 12), 9);
    EXPECT_STREQ (buffer, "abcd");

    char one[1] = { 'x' };
    EXPECT_EQ (aud_snprintf (one, sizeof (one), "abc"), 3);
    EXPECT_EQ (one[0], 0);

    char untouched[4] = "abc";
    // With a size of 0 not even a terminator is written, but the length is still worked out.
    EXPECT_EQ (aud_snprintf (untouched, 0, "%d", 12345), 5);
    EXPECT_STREQ (untouched, "abc");

    EXPECT_EQ (aud_snprintf (nullptr, 100, "%d", 12345), 5);
}

TEST (AudPrint, NeverCutsTextsButCutsNumbersToTheScratchArea)
{
    const std::string longText (5000, 'x');
    EXPECT_EQ (print ("<%s>", longText.c_str()), "<" + longText + ">");

    // A number goes through a scratch area that ends its output at 2051 characters, whereas a text
    // of the same width is padded to the full 3000.
    EXPECT_EQ (aud_snprintf (nullptr, 0, "%3000d", 1), 2051);
    EXPECT_EQ (aud_snprintf (nullptr, 0, "%3000s", "1"), 3000);
}

TEST (AudPrint, AllocatesTheWholeOutput)
{
    char* text = nullptr;
    EXPECT_EQ (vasprintfOf (&text, "%s=%d", "answer", 42), 9);
    ASSERT_NE (text, nullptr);
    EXPECT_STREQ (text, "answer=42");
    aud_free (text);

    // A pointer that is not null, and is not dereferenced here, shows that a failed call resets
    // it.
    text = reinterpret_cast<char*> (1);
    EXPECT_EQ (vasprintfOf (&text, "%llll", 1LL), -1);
    EXPECT_EQ (text, nullptr);

    EXPECT_EQ (vasprintfOf (nullptr, "abc"), -1);
}
