/*
 * Checks the text scanning helpers for what they return and for how far they read or write when
 * the input is short, malformed or too long. Most tests are tables of named cases run through one
 * loop, with the name printed on failure. The results follow different conventions that callers
 * must keep apart: full lengths, counts of finished bytes, pointers into the text, and null for no
 * match.
 */
#include "dante_api/AudTextScan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Widens the bytes to int so that they compare directly with the expected lists.
    std::vector<int> asInts (const uint8_t* bytes, size_t n)
    {
        return std::vector<int> (bytes, bytes + n);
    }
}

TEST (AudTextScan, JoinAppendsEveryPieceWithinTheBufferAndCountsTheWhole)
{
    char buffer[12] = "ab";
    // The null pointer ends the list of pieces and must not be left out; an empty piece adds
    // nothing and does not end it.
    EXPECT_EQ (aud_strjoin (buffer, sizeof (buffer), "cd", "", "ef", nullptr), 6u);
    EXPECT_STREQ (buffer, "abcdef");

    // "abcdef" and "ghijk" make 11 characters, which with the terminator fill the 12 bytes
    // exactly. "lmnop" finds no room but is still counted: 6 + 5 + 5 = 16.
    EXPECT_EQ (aud_strjoin (buffer, sizeof (buffer), "ghijk", "lmnop", nullptr), 16u);
    EXPECT_STREQ (buffer, "abcdefghijk");
}

TEST (AudTextScan, JoinLeavesABufferWithoutTerminatorAlone)
{
    char buffer[4];
    std::memset (buffer, 'x', sizeof (buffer));

    // The result here is 0, unlike aud_strlcat, which returns the buffer size for the same
    // condition.
    EXPECT_EQ (aud_strjoin (buffer, sizeof (buffer), "a", nullptr), 0u);
    EXPECT_EQ (std::string (buffer, sizeof (buffer)), "xxxx");
}

TEST (AudTextScan, NextWordWalksTheWordsAndTerminatesEachInPlace)
{
    // Has to be a writable array, because each word is ended by a terminator written into the text
    // itself.
    char text[] = " \tone  two\nthree";
    char* next = nullptr;

    EXPECT_STREQ (aud_next_word (text, &next), "one");
    // The same variable serves as start and as output, so a loop needs just one pointer.
    EXPECT_STREQ (aud_next_word (next, &next), "two");
    EXPECT_STREQ (aud_next_word (next, &next), "three");
    // After the last word the pointer rests on the text's own terminator, so one more call is
    // valid and returns null.
    EXPECT_EQ (*next, 0);
    EXPECT_EQ (aud_next_word (next, &next), nullptr);

    char blank[] = "   ";
    EXPECT_EQ (aud_next_word (blank, &next), nullptr);
}

TEST (AudTextScan, HexToBytesReadsPairsAndFillsAfterTheEnd)
{
    struct Case
    {
        const char* name;
        const char* text;
        size_t n;
        size_t expectedCount;
        std::vector<int> expectedBytes;
    };

    // The end of the text and a bad digit are treated differently. When the text ends, the
    // remaining bytes become 0 and the count is the full n; a lone last digit such as the "1" of
    // "0A1" gives 0x10. A bad digit stops the work: the count covers finished bytes and the later
    // ones are left as they were.
    const Case cases[] = {
        { "either case", "0A0b", 2, 2, { 0x0A, 0x0B } },
        { "early end fills zeros", "0A", 4, 4, { 0x0A, 0, 0, 0 } },
        { "lone digit is a high half", "0A1", 3, 3, { 0x0A, 0x10, 0 } },
        { "empty text is complete", "", 2, 2, { 0, 0 } },
        { "invalid first digit", "0AG1", 2, 1, { 0x0A, 0xEE } },
        { "invalid second digit", "1g", 1, 0, { 0xEE } },
        { "reads no further than n", "0102FF", 2, 2, { 1, 2 } },
    };

    for (const auto& c : cases)
    {
        // The 0xEE filling tells bytes the function never touched from bytes it set to 0.
        std::vector<uint8_t> bytes (c.n, 0xEE);
        EXPECT_EQ (aud_hex_to_bytes (c.text, bytes.data(), c.n), c.expectedCount) << c.name;
        EXPECT_EQ (asInts (bytes.data(), c.n), c.expectedBytes) << c.name;
    }
}

TEST (AudTextScan, HexWithSeparatorsNeedsTheSeparatorAfterEachGroup)
{
    struct Case
    {
        const char* name;
        const char* text;
        char separator;
        size_t pairsPerGroup;
        size_t expected;
    };

    // The count is of bytes, not groups, and the early end of the text is not filled up here:
    // three pairs give 3, where aud_hex_to_bytes would report the full size. "00:11" and "0011"
    // both give 1, because the first pair is complete before the separator is checked.
    const Case cases[] = {
        { "clock identity", "00-11-22-FF-FE-33-44-55", '-', 1, 8 },
        { "three pairs only", "00-11-22", '-', 1, 3 },
        { "pairs of pairs", "0011-2233-4455-6677", '-', 2, 8 },
        { "wrong separator", "00:11", '-', 1, 1 },
        { "missing separator", "0011", '-', 1, 1 },
        { "bad digit", "00-1x", '-', 1, 1 },
        { "trailing text ignored", "00-11-22-33-44-55-66-77-88", '-', 1, 8 },
    };

    for (const auto& c : cases)
    {
        uint8_t bytes[8] = {};
        EXPECT_EQ (aud_hex_sep_to_bytes (c.text, bytes, 8, c.separator, c.pairsPerGroup), c.expected) << c.name;
    }

    uint8_t bytes[8] = {};
    aud_hex_sep_to_bytes ("0a-Bc", bytes, 2, '-', 1);
    EXPECT_EQ (asInts (bytes, 2), (std::vector<int> { 0x0A, 0xBC }));
}

TEST (AudTextScan, PrefixesWordsAndSpaces)
{
    const char* text = "ts-refclk:ptp=x";
    EXPECT_STREQ (aud_skip_prefix (text, "ts-refclk:"), "ptp=x");
    // The prefix must stand at the very start; "ptp" occurs later in the text and does not count.
    EXPECT_EQ (aud_skip_prefix (text, "ptp"), nullptr);
    EXPECT_EQ (aud_skip_prefix ("ab", "abc"), nullptr);

    EXPECT_STREQ (aud_skip_word ("word \t rest"), " \t rest");
    EXPECT_STREQ (aud_skip_space (" \t\r\n\v\frest"), "rest");
    EXPECT_EQ (aud_first_nonspace ("  x"), 'x');
    // Blank text and a null pointer both give 0, so the caller cannot tell them apart.
    EXPECT_EQ (aud_first_nonspace ("   "), 0);
    EXPECT_EQ (aud_first_nonspace (nullptr), 0);
}

TEST (AudTextScan, StrtoullDetectsTheBaseAndReportsOverflow)
{
    struct Case
    {
        const char* name;
        const char* text;
        int base;
        unsigned long long expected;
        size_t consumed;
        int expectedErrno;
    };

    // "0xg" consumes just the "0", since the x belongs to a prefix only when a hex digit follows.
    // "-1" wraps round to ULLONG_MAX without an error, the same value that overflow returns, so
    // errno alone separates the two. When no number is found, a lone sign included, nothing is
    // consumed.
    const Case cases[] = {
        { "decimal after blanks", "  42x", 10, 42, 4, 0 },
        { "hexadecimal prefix", "0x1F", 0, 31, 4, 0 },
        { "octal prefix", "017", 0, 15, 3, 0 },
        { "prefix in base 16", "0x10", 16, 16, 4, 0 },
        { "no digits after 0x", "0xg", 16, 0, 1, 0 },
        { "base 36", "zZ", 36, 35 * 36 + 35, 2, 0 },
        { "minus negates", "-1", 10, ULLONG_MAX, 2, 0 },
        { "plus sign", "+7", 10, 7, 2, 0 },
        { "overflow", "18446744073709551616", 10, ULLONG_MAX, 20, ERANGE },
        { "largest value", "18446744073709551615", 10, ULLONG_MAX, 20, 0 },
        { "no digits", "abc", 10, 0, 0, 0 },
        { "sign alone", "-", 10, 0, 0, 0 },
        { "bad base", "12", 37, 0, 0, EINVAL },
    };

    for (const auto& c : cases)
    {
        char* end = nullptr;
        // Cleared for each case, because a successful conversion is expected to leave errno alone
        // and an ERANGE from an earlier row would remain.
        errno = 0;
        EXPECT_EQ (aud_strtoull (c.text, &end, c.base), c.expected) << c.name;
        EXPECT_EQ ((size_t) (end - c.text), c.consumed) << c.name;
        EXPECT_EQ (errno, c.expectedErrno) << c.name;
    }
}
