/*
 * Checks how the string helpers behave when the text, the buffer and the locale do not fit each
 * other. The common rule is that the output is cut to the buffer and terminated, while the copy
 * and conversion functions return the full length, so a result not below the size means the text
 * was cut. The two locale conversions depend on the process-wide LC_CTYPE setting, which
 * ScopedCharacterLocale changes and restores around a test.
 */
#include "dante_api/AudStrings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace
{
    /** Switches the character locale for one test and puts the previous one back. */
    class ScopedCharacterLocale
    {
    public:
        explicit ScopedCharacterLocale (const char* name)
            : previous (std::setlocale (LC_CTYPE, nullptr))
        {
            // setlocale returns null for an unknown name and leaves the locale as it was. A test
            // must assert this flag before it relies on the locale.
            available = std::setlocale (LC_CTYPE, name) != nullptr;
        }

        ~ScopedCharacterLocale()
        {
            std::setlocale (LC_CTYPE, previous.c_str());
        }

        bool available = false;

    private:
        std::string previous;
    };
}

TEST (AudStrings, CopyStoresWhatFitsAndReturnsTheSourceLength)
{
    const std::string source (40, 'a');
    char destination[32];
    std::memset (destination, 'x', sizeof (destination));

    // The 32-byte buffer takes 31 characters and the terminator, yet 40 is returned.
    EXPECT_EQ (aud_strlcpy (destination, source.c_str(), sizeof (destination)), 40u);
    EXPECT_EQ (std::strlen (destination), 31u);

    char exact[4];
    EXPECT_EQ (aud_strlcpy (exact, "abc", sizeof (exact)), 3u);
    EXPECT_STREQ (exact, "abc");

    // With a size of 0 not even a terminator is written; the call only measures the source.
    char untouched[4] = "xyz";
    EXPECT_EQ (aud_strlcpy (untouched, "abcdef", 0), 6u);
    EXPECT_STREQ (untouched, "xyz");

    EXPECT_EQ (aud_strlcpy (exact, nullptr, sizeof (exact)), 0u);
    EXPECT_STREQ (exact, "");
}

TEST (AudStrings, ConcatenationCountsTheExistingTextAndLeavesAnUnterminatedOneAlone)
{
    char destination[10] = "abc";
    EXPECT_EQ (aud_strlcat (destination, "def", sizeof (destination)), 6u);
    EXPECT_STREQ (destination, "abcdef");

    char small[5] = "abc";
    // Two free places take one character and the terminator, but the result is the length that was
    // wanted, 3 + 3 = 6.
    EXPECT_EQ (aud_strlcat (small, "def", sizeof (small)), 6u);
    EXPECT_STREQ (small, "abcd");

    char unterminated[8];
    std::memset (unterminated, 'x', sizeof (unterminated));
    // No terminator lies within the 8 bytes, so there is no end to append to. The size alone comes
    // back, without the source's 3.
    EXPECT_EQ (aud_strlcat (unterminated, "def", sizeof (unterminated)), 8u);
    EXPECT_EQ (std::string (unterminated, sizeof (unterminated)), std::string (8, 'x'));
}

TEST (AudStrings, WideCopyWorksInCodeUnits)
{
    aud_utf16_t destination[4];
    // The size counts UTF-16 units, not bytes: 4 units hold three characters and the terminator.
    EXPECT_EQ (aud_wstrlcpy (destination, u"Dante", 4), 5u);
    EXPECT_EQ (std::u16string (destination), u"Dan");
}

TEST (AudStrings, LocaleConversionsStopAtTheFirstInexpressibleCharacter)
{
    ScopedCharacterLocale locale ("C");
    ASSERT_TRUE (locale.available);

    char bytes[16];
    EXPECT_EQ (aud_wcs_to_mbs (bytes, u"abc", sizeof (bytes)), 3u);
    EXPECT_STREQ (bytes, "abc");
    // The "C" locale has no form for the accented letter, so the count is 2, not the source's
    // length, and the 'c' behind it is lost.
    EXPECT_EQ (aud_wcs_to_mbs (bytes, u"ab\u00e9c", sizeof (bytes)), 2u);
    EXPECT_STREQ (bytes, "ab");

    aud_utf16_t units[16];
    EXPECT_EQ (aud_mbs_to_wcs (units, "abc", 16), 3u);
    EXPECT_EQ (std::u16string (units), u"abc");
}

TEST (AudStrings, LocaleConversionsFollowAUtf8Locale)
{
    ScopedCharacterLocale locale ("C.UTF-8");
    ASSERT_TRUE (locale.available);

    char bytes[16];
    // The first character takes two bytes in UTF-8 and the second, a surrogate pair in the source,
    // takes four.
    EXPECT_EQ (aud_wcs_to_mbs (bytes, u"\u00e9\U0001F600", sizeof (bytes)), 6u);
    EXPECT_STREQ (bytes, "\xc3\xa9\xf0\x9f\x98\x80");

    // Whole characters only: the four-byte one does not fit after the first.
    EXPECT_EQ (aud_wcs_to_mbs (bytes, u"\u00e9\U0001F600", 4), 6u);
    EXPECT_STREQ (bytes, "\xc3\xa9");

    // A null buffer with size 0 asks for the needed length alone.
    EXPECT_EQ (aud_wcs_to_mbs (nullptr, u"\u00e9", 0), 2u);

    aud_utf16_t units[16];
    EXPECT_EQ (aud_mbs_to_wcs (units, "\xc3\xa9\xf0\x9f\x98\x80", 16), 3u);
    EXPECT_EQ (std::u16string (units), u"\u00e9\U0001F600");

    // The literal is split because 'b' is a hex digit and would otherwise join the \xff escape.
    EXPECT_EQ (aud_mbs_to_wcs (units, "a\xff" "b", 16), 1u);
    EXPECT_EQ (std::u16string (units), u"a");
}

TEST (AudStrings, Utf16ToAsciiCopiesAsciiAndPrintsOtherTextsAsCodeUnits)
{
    char text[32];
    EXPECT_STREQ (aud_utf16_to_ascii (u"Dante", text, sizeof (text)), "Dante");
    EXPECT_STREQ (aud_utf16_to_ascii (u"Dante", text, 3), "Da");
    // One character outside ASCII turns the whole text into four-digit units, the plain 'A'
    // included.
    EXPECT_STREQ (aud_utf16_to_ascii (u"A\u00e9\u4e2d", text, sizeof (text)), "0041 00e9 4e2d");
    // The cut may fall inside a unit: seven bytes hold six characters.
    EXPECT_STREQ (aud_utf16_to_ascii (u"A\u00e9", text, 7), "0041 0");
    EXPECT_STREQ (aud_utf16_to_ascii (nullptr, text, sizeof (text)), "");
}
