/*
 * Checks how printf-style formats are vetted and how numbers are written into a buffer of limited
 * size. One test runs a table of formats through the vetting, separately for doubles and integers;
 * the other formats numbers and reads a negative length as a refusal. An unusable format is no
 * refusal: the number is then written in a default form, and only a lack of room gives -1.
 */
#include "thirdparty/GenericNumberFormat.h"

#include <gtest/gtest.h>

namespace
{
    // The room must not exceed the 64 bytes of the local buffer. The returned length bounds the
    // string, so no terminating zero is needed.
    juce::String formattedDouble (const juce::String& format, double value, int room = 64)
    {
        juce::uint8 text[64] {};
        const int length = GenericNumberFormat::formatDouble (format, value, text, room);
        return length < 0 ? juce::String ("<refused>") : juce::String::fromUTF8 (reinterpret_cast<const char*> (text), length);
    }
}

TEST (GenericNumberFormat, AcceptsOneConversionOfTheFieldsClassAndNothingElse)
{
    struct Case { const char* name; const char* format; bool forDouble; bool usable; };
    // An escaped %% isn't a conversion, so "%e%%%%" still has just one. A star would consume an
    // argument that isn't passed, and a length modifier would expect one of another type. Width
    // and precision may each go up to 1024.
    const Case cases[] = {
        { "plain f", "%f", true, true },
        { "every floating conversion", "%e%%%%", true, true },
        { "flags width precision", "[%-+ 010.3G]", true, true },
        { "alternate form of a double", "%#g", true, true },
        { "integer d", "%d", false, true },
        { "integer i with flags", "%+05i", false, true },
        { "no conversion", "value", true, false },
        { "empty", "", false, false },
        { "text", "%s", true, false },
        { "count", "%n", false, false },
        { "pointer", "%p", true, false },
        { "character", "%c", false, false },
        { "two conversions", "%d %d", false, false },
        { "a double conversion for an integer", "%f", false, false },
        { "an integer conversion for a double", "%i", true, false },
        { "star width", "%*d", false, false },
        { "star precision", "%.*f", true, false },
        { "length modifier", "%ld", false, false },
        { "long double", "%Lf", true, false },
        { "positional argument", "%1$d", false, false },
        { "alternate form of an integer", "%#d", false, false },
        { "width too wide", "%1025d", false, false },
        { "precision too long", "%.99999999999999999999f", true, false },
        { "widest allowed", "%1024.1024f", true, true },
        { "dangling percent", "%f%", true, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GenericNumberFormat::isUsable (c.format, c.forDouble), c.usable) << c.name;
}

TEST (GenericNumberFormat, FormatsIntoTheRoomItIsGiven)
{
    EXPECT_EQ (formattedDouble ("%.2f", 2.5), "2.50");
    // Four characters fit a room of four, so no byte is set aside for a terminator.
    EXPECT_EQ (formattedDouble ("%.2f", 2.5, 4), "2.50") << "exactly the room";
    EXPECT_EQ (formattedDouble ("%.2f", 2.5, 3), "<refused>");
    EXPECT_EQ (formattedDouble ("%s", 2.5, 3), "2.5") << "the default form";
    // Text that doesn't fit is refused as a whole, never cut short, since a shortened number would
    // be a different number.
    EXPECT_EQ (formattedDouble ("%s", 1234567.0, 5), "<refused>");
    EXPECT_EQ (formattedDouble ("%s", 1234567.0), "1.23457e+06");

    juce::uint8 text[8] {};
    EXPECT_EQ (GenericNumberFormat::formatInteger ("#%03d", 7, text, 8), 4);
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (text), 4), "#007");
    // Written as a subtraction because 2147483648 doesn't fit an int. The empty format gives the
    // default form, whose 11 characters exceed the room of 8.
    EXPECT_EQ (GenericNumberFormat::formatInteger ({}, -2147483647 - 1, text, 8), -1);
    EXPECT_EQ (GenericNumberFormat::formatInteger ("%1000d", 1, text, 8), -1) << "wide, but refused for the room";
}
