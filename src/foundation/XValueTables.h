#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    The fixed vocabularies of the system: interface languages, regions, sample
    rates, preferred fonts, named colours, time zones, the character sets of the
    input checks and a handful of short shared texts.

    Row order is meaning: language, region, sample-rate, colour and time-zone
    indexes are stored in settings, schematics and choice boxes, so a row must
    never move. Each table is built on first use (thread-safe) and then stays
    unchanged until process exit; every getter hands out a reference to it and
    may be called from any thread, even during static initialisation of other
    files. Nothing here can fail.

    The texts are shared by every thread, so they are read only through calls
    that leave them as they are: the framework's conversions to UTF-16, UTF-32
    and wide characters (toUTF16, toUTF32, toWideCharPointer, and Time::formatted,
    which uses one on its format) write into the converted text's own buffer.
    Convert a copy instead.
*/
namespace XUtility
{
    //==============================================================================
    /** Interface languages; the index is the LANGUAGE setting and the column of
        the text tables. */
    constexpr int XnumLanguages = 7;

    /** Regions; the index is the REGION setting, 0 standing for all regions. */
    constexpr int XnumRegions = 8;

    /** DSP sample rates; the index is a schematic's sample-rate code. */
    constexpr int XnumSampleRates = 3;

    /** Candidate typefaces tried per language, in order. */
    constexpr int XnumPreferredFonts = 3;

    /** Named colours, in the order of the colour choice box. */
    constexpr int XnumNamedColours = 140;

    /** Time-zone rows; row 0 is the custom zone with an empty zone text. */
    constexpr int XnumTimeZones = 100;

    const std::array<juce::String, XnumLanguages>& XgetLanguageNames();
    const std::array<juce::String, XnumRegions>& XgetRegionNames();
    const std::array<juce::String, XnumSampleRates>& XgetSampleRateNames();

    //==============================================================================
    /** One candidate typeface for a language and the look-and-feel font-size
        choice (0-5) that goes with it. */
    struct XPreferredFont
    {
        juce::String typefaceName;
        int fontSizeChoice;
    };

    using XPreferredFontList = std::array<XPreferredFont, XnumPreferredFonts>;

    /** The three candidates of every language, indexed by language. */
    const std::array<XPreferredFontList, XnumLanguages>& XgetPreferredFonts();

    //==============================================================================
    /** A colour name and its 32-bit ARGB value. */
    struct XNamedColour
    {
        juce::String name;
        juce::uint32 argb;
    };

    /** The 140 named colours. Rows 0 and 1 ("DEFAULT", "TransparentBlack") name no
        colour of their own and carry opaque white, like an unknown name. */
    const std::array<XNamedColour, XnumNamedColours>& XgetNamedColours();

    //==============================================================================
    /** One row of the time-zone table. The zone text is a POSIX TZ string as the
        devices take it; the daylight flag is "true", "none" or "custom". */
    struct XTimeZoneRow
    {
        juce::String displayName;
        juce::String daylightFlag;
        juce::String timeZoneText;
    };

    /** The time-zone rows. Several rows share one zone text; their order decides
        which of them a reverse lookup finds. */
    const std::array<XTimeZoneRow, XnumTimeZones>& XgetTimeZones();

    //==============================================================================
    /** Sets of characters accepted or refused by the input checks. The order of
        the characters inside a set carries no meaning. */
    struct XCharacterSets
    {
        juce::String decimalDigits;       // four-digit checks
        juce::String integerCharacters;   // integer texts, IPv4 parsing, protocol value fields
        juce::String numberCharacters;    // number texts
        juce::String numberInputCharacters; // what a number input box accepts
        juce::String hexDigits;           // MAC parsing and hexadecimal checks
        juce::String hexDigitsAndBlank;   // hexadecimal texts with blanks between bytes
        juce::String macSeparators;       // between the bytes of a MAC address
        juce::String nameCharacters;      // letters, digits and '-' of device names
        juce::String forbiddenCharacters; // refused in free texts written into attributes
        juce::String versionSeparators;   // between the numbers of a version text
    };

    const XCharacterSets& XgetCharacterSets();

    //==============================================================================
    /** Short texts shared across the system, one process-wide constant each. */
    struct XSharedTexts
    {
        juce::String empty;
        juce::String zero;                // "0", false
        juce::String one;                 // "1", true
        juce::String upperCaseTrue;       // "TRUE" in generic-protocol files

        // Markup pieces of the hand-written XML of the definition libraries.
        juce::String blank;
        juce::String equalsSign;
        juce::String doubleQuote;
        juce::String lineFeed;
        juce::String lessThan;
        juce::String greaterThan;
        juce::String endTagStart;         // "</"

        // The characters and entities of the attribute-value encoding.
        juce::String ampersand;
        juce::String apostrophe;
        juce::String ampersandEntity;
        juce::String doubleQuoteEntity;
        juce::String apostropheEntity;
        juce::String lessThanEntity;
        juce::String greaterThanEntity;

        // A carriage return and its two-character escape in stored texts.
        juce::String carriageReturn;
        juce::String carriageReturnEscape;

        // Segment targets whose values end with a NUL in rack-device messages.
        juce::String segmentTargetDB;     // "/D_B"
        juce::String segmentTargetCTL;    // "/CTL"

        // The self-digest attribute of a schematic and its placeholder value.
        juce::String fileHashAttribute;   // "FILE_HASH"
        juce::String fileHashPlaceholder; // 32 blanks, as wide as an MD5 text

        juce::String minusSign;
        juce::String decimalPoint;

        // Colour names that stand for "no colour of its own".
        juce::String defaultColourName;   // "DEFAULT"
        juce::String transparentBlackColourName; // "TransparentBlack"

        /** Addresses left out of the list of the computer's own addresses. */
        juce::StringArray excludedLocalAddresses;

        /** Returned by list getters for objects that have no list of their own. */
        juce::StringArray emptyList;
    };

    const XSharedTexts& XgetSharedTexts();

    //==============================================================================
    /** Background colours of the base widgets, enabled and disabled. */
    constexpr juce::uint32 XwidgetEnabledBackgroundColour  = 0xFFEDEDED;
    constexpr juce::uint32 XwidgetDisabledBackgroundColour = 0xFF9A9A9A;
}
