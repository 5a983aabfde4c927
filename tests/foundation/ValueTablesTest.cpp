/*
 * Pins the fixed tables of XUtility: languages, regions, sample rates, fonts, colours, time zones,
 * character sets and shared texts. Short tables are compared whole. For the two long ones, colours
 * and time zones, selected rows are compared by index, and a second test then walks the table for
 * rules that hold across rows, such as order, unique names and the shape of the columns. Since
 * rows are addressed by position, inserting, removing or moving one upsets the expectations for
 * the rows after it.
 */
#include "foundation/XValueTables.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // Copies a table of texts into a StringArray, whose == compares count, order and case in one
    // step, so no separate size check is needed.
    template <typename Table>
    juce::StringArray toStringArray (const Table& table)
    {
        juce::StringArray result;

        for (const auto& text : table)
            result.add (text);

        return result;
    }
}

TEST (ValueTables, LanguagesRegionsAndSampleRatesInStoredOrder)
{
    EXPECT_EQ (toStringArray (XUtility::XgetLanguageNames()),
               juce::StringArray ({ "English", "Simplify Chinese", "Traditional Chinese", "German",
                                    "Italian", "French", "Spanish" }));

    EXPECT_EQ (toStringArray (XUtility::XgetRegionNames()),
               juce::StringArray ({ "All", "Europe", "North_America", "South_America", "Africa",
                                    "Asia_Pacific", "China", "Others" }));

    EXPECT_EQ (toStringArray (XUtility::XgetSampleRateNames()), juce::StringArray ({ "48KHz", "96KHz", "192KHz" }));
}

TEST (ValueTables, PreferredFontsPerLanguage)
{
    // Giving this array the sizes of the real table makes surplus rows or candidates fail to
    // compile. Missing ones would be null pointers, so a new language needs a row here as well.
    const char* const expected[XUtility::XnumLanguages][XUtility::XnumPreferredFonts] = {
        { "Arial Unicode MS", "Arial", "Times New Roman" },
        { "Arial Unicode MS", "Microsoft YaHei", "KaiTi" },
        { "Arial Unicode MS", "Microsoft YaHei", "KaiTi" },
        { "Arial", "Courier New", "Times New Roman" },
        { "Arial", "Times New Roman", "Courier" },
        { "Arial", "Times New Roman", "Courier" },
        { "Arial", "Times New Roman", "Courier" }
    };

    const auto& fonts = XUtility::XgetPreferredFonts();

    for (size_t language = 0; language < fonts.size(); ++language)
    {
        for (size_t candidate = 0; candidate < fonts[language].size(); ++candidate)
        {
            EXPECT_EQ (fonts[language][candidate].typefaceName, expected[language][candidate])
                << "language " << language << ", candidate " << candidate;
            EXPECT_EQ (fonts[language][candidate].fontSizeChoice, 2)
                << "language " << language << ", candidate " << candidate;
        }
    }
}

//==============================================================================
TEST (ValueTables, ColourRowsWhereSlipsAreLikeliest)
{
    struct Row { int index; const char* name; juce::uint32 argb; };
    // Aqua and Cyan share one value, as do Fuchsia and Magenta, and DEFAULT, TransparentBlack and
    // White, so a value does not lead back to one name.
    const Row rows[] = {
        { 0, "DEFAULT", 0xFFFFFFFF },          { 1, "TransparentBlack", 0xFFFFFFFF },
        { 2, "AliceBlue", 0xFFF0F8FF },        { 4, "Aqua", 0xFF00FFFF },
        { 9, "Black", 0xFF000000 },            { 22, "Cyan", 0xFF00FFFF },
        { 25, "DarkGoldenRod", 0xFFB8860B },   { 26, "DarkGrey", 0xFFA9A9A9 },
        { 27, "DarkGreen", 0xFF006400 },       { 37, "DarkSlateGrey", 0xFF2F4F4F },
        { 42, "DimGrey", 0xFF696969 },         { 47, "Fuchsia", 0xFFFF00FF },
        { 50, "GoldenRod", 0xFFDAA520 },       { 51, "Grey", 0xFF808080 },
        { 52, "Green", 0xFF008000 },           { 53, "GreenYellow", 0xFFADFF2F },
        { 54, "HoneyDew", 0xFFF0FFF0 },        { 67, "LightGoldenRodYellow", 0xFFFAFAD2 },
        { 68, "LightGrey", 0xFFD3D3D3 },       { 69, "LightGreen", 0xFF90EE90 },
        { 74, "LightSlateGrey", 0xFF778899 },  { 77, "Lime", 0xFF00FF00 },
        { 80, "Magenta", 0xFFFF00FF },         { 82, "MediumAquaMarine", 0xFF66CDAA },
        { 93, "MistyRose", 0xFFFFE4E1 },       { 94, "NavajoWhite", 0xFFFFDEAD },
        { 95, "Navy", 0xFF000080 },            { 96, "OldLace", 0xFFFDF5E6 },
        { 102, "PaleGoldenRod", 0xFFEEE8AA },  { 122, "Silver", 0xFFC0C0C0 },
        { 125, "SlateGrey", 0xFF708090 },      { 136, "White", 0xFFFFFFFF },
        { 137, "WhiteSmoke", 0xFFF5F5F5 },     { 138, "Yellow", 0xFFFFFF00 },
        { 139, "YellowGreen", 0xFF9ACD32 }
    };

    const auto& colours = XUtility::XgetNamedColours();

    for (const auto& row : rows)
    {
        // The highest index listed is 139, so the table must have at least 140 rows for this
        // access.
        EXPECT_EQ (colours[(size_t) row.index].name, row.name) << "row " << row.index;
        EXPECT_EQ (colours[(size_t) row.index].argb, row.argb) << "row " << row.index << " " << row.name;
    }
}

TEST (ValueTables, ColourNamesAreAlphabeticalWithGreyWhereGraySorts)
{
    const auto& colours = XUtility::XgetNamedColours();
    std::set<juce::String> seen;

    // Rows 0 and 1, DEFAULT and TransparentBlack, stand outside the alphabet, so the walk starts
    // at AliceBlue in row 2.
    for (size_t i = 2; i < colours.size(); ++i)
    {
        EXPECT_EQ (colours[i].argb >> 24, 0xFFu) << colours[i].name;
        // insert gives false in second when the name is already there. Lower case is used because
        // colour lookup ignores case, so names that differ only in case would clash.
        EXPECT_TRUE (seen.insert (colours[i].name.toLowerCase()).second) << "duplicate " << colours[i].name;

        if (i > 2)
        {
            // With Grey read as Gray, darkgray sorts before darkgreen because a comes before e.
            // Spelt as stored, darkgrey would sort after it, and rows 26 and 27 would fail.
            const auto previous = colours[i - 1].name.replace ("Grey", "Gray").toLowerCase();
            const auto current = colours[i].name.replace ("Grey", "Gray").toLowerCase();
            EXPECT_LT (previous, current) << "rows " << i - 1 << " and " << i;
        }
    }

    for (const char* absent : { "GhostWhite", "Moccasin", "Gray", "DarkGray", "LightGray" })
        EXPECT_EQ (seen.count (juce::String (absent).toLowerCase()), 0u) << absent;

    // As in CSS: DarkGrey is lighter than Grey, and Green is not Lime.
    EXPECT_GT (colours[26].argb & 0xFF, colours[51].argb & 0xFF);
    EXPECT_NE (colours[52].argb, colours[77].argb);
}

//==============================================================================
TEST (ValueTables, TimeZoneRowsWhereSlipsAreLikeliest)
{
    struct Row { int index; const char* name; const char* flag; const char* zone; };
    // Zone texts carry the sign opposite to the display name: UTC-08:00 is PST+08:00:00, since the
    // offset is what must be added to local time to reach UTC. In row 15, M3.2.0 and M11.1.0 mean
    // the second Sunday of March and the first Sunday of November. The flag does not follow from
    // the text: row 33 names a second zone with "none", and row 29 names one zone with "true".
    const Row rows[] = {
        { 0, "Custom TimeZone", "none", "" },
        { 1, "(UTC-12:00) International Date Line West", "none", "IDWL+12:00:00" },
        { 5, "(UTC-08:00) Baja California", "true", "PST+08:00:00PDT+07:00:00" },
        { 6, "(UTC-08:00) Pacific Time (US,Canada)", "true", "PST+08:00:00PDT+07:00:00" },
        { 9, "(UTC-07:00) Mountain Time (US, Canada)", "true", "MST+07:00:00MDT+06:00:00" },
        { 10, "(UTC-06:00) Central America", "none", "CST+06:00:00" },
        { 13, "(UTC-06:00) Saskatchewan", "none", ">CST+06:00:00" },
        { 15, "(UTC-05:00) Eastern Time (US, Canada)", "true", "EST+05:00:00EDT+04:00:00,M3.2.0,M11.1.0" },
        { 17, "(UTC-04:30) Caracas", "none", "VET+04:30:00" },
        { 29, "(UTC-03:00) Salvador", "true", "BRT+03:00:00" },
        { 33, "(UTC) Casablanca", "none", "WET+00:00:00WEST-01:00:00" },
        { 36, "(UTC+01:00) Amsterdam, Berlin, Bern, Rme, Stockholm, Vienna", "true", "CET-01:00:00CEST-02:00:00" },
        { 39, "(UTC+01:00) Sarajevo, Skopje, Warsaw, Zagreb", "true", "CET-01:00:00CEST-02:00:00" },
        { 47, "(UTC+02:00) Harare, Pretoria", "none", "SAST-02:00:00" },
        { 50, "(UTC+02:00) Jerusalem", "true", "IST-02:00:00IDT-03:00:00" },
        { 52, "(UTC+03:00) Baghdad", "none", "AST-03:00:00" },
        { 66, "(UTC+05:30) Chennai, Kolkata, Mumbai, New Delhi", "none", "IST-05:30:00" },
        { 68, "(UTC+05:45) Kathmandu", "none", "NPT-05:45:00" },
        { 75, "(UTC+08:00) Beijing, Chongqing, Urumqi", "none", "CST-08:00:00" },
        { 80, "(UTC+08:00) Taipei", "none", "CST-08:00:00" },
        { 89, "(UTC+10:00) Guam, Port Moresby", "none", "ChST-10:00:00" },
        { 94, "(UTC+12:00) Auckland, Wellington", "true", "NZST-12:00NZDT-13:00:00" },
        { 95, "(UTC+12:00) Fiji", "custom", "FJT-12:00:00FJST-13:00:00" },
        { 97, "(UTC+13:00) Nuku'alofa", "none", "TOT-13:00:00" },
        { 98, "(UTC+13:00) Samoa", "true", "WST-13:00:00WST-14:00:00" },
        { 99, "(UTC+14:00) Kiritimati", "none", "LINT-14:00:00" }
    };

    const auto& zones = XUtility::XgetTimeZones();

    for (const auto& row : rows)
    {
        const auto& zone = zones[(size_t) row.index];
        EXPECT_EQ (zone.displayName, row.name) << "row " << row.index;
        EXPECT_EQ (zone.daylightFlag, row.flag) << "row " << row.index;
        EXPECT_EQ (zone.timeZoneText, row.zone) << "row " << row.index;
    }
}

TEST (ValueTables, TimeZoneColumnsHaveTheirShape)
{
    const auto& zones = XUtility::XgetTimeZones();
    std::set<juce::String> names;
    int daylightRows = 0, customRows = 0;

    for (size_t i = 0; i < zones.size(); ++i)
    {
        const auto& zone = zones[i];
        EXPECT_TRUE (names.insert (zone.displayName).second) << "duplicate name in row " << i;
        EXPECT_TRUE (zone.daylightFlag == "true" || zone.daylightFlag == "none" || zone.daylightFlag == "custom")
            << "row " << i;
        // Commas set off the dates of the change to and from daylight time, which row 15 alone
        // carries.
        EXPECT_EQ (zone.timeZoneText.containsChar (','), i == 15) << "row " << i;

        // Row 0, Custom TimeZone, has neither a UTC prefix nor a zone text.
        if (i > 0)
        {
            EXPECT_TRUE (zone.displayName.startsWith ("(UTC")) << "row " << i;
            EXPECT_TRUE (zone.timeZoneText.isNotEmpty()) << "row " << i;
        }

        daylightRows += zone.daylightFlag == "true" ? 1 : 0;
        customRows += zone.daylightFlag == "custom" ? 1 : 0;
    }

    // The totals catch a changed flag in rows that are not listed one by one above; the one custom
    // row is Fiji at 95.
    EXPECT_EQ (daylightRows, 41);
    EXPECT_EQ (customRows, 1);

    // Rows that share one zone text.
    const std::initializer_list<int> groups[] = {
        { 5, 6 }, { 8, 9 }, { 11, 12 }, { 36, 37, 38, 39 }, { 42, 43, 44, 46, 48, 49, 51 },
        { 52, 54 }, { 66, 67 }, { 75, 80 }, { 88, 90 }
    };

    // Each row is compared with the first of its group, so equal texts are proved without spelling
    // them out; rows 5 and 6, for example, both hold PST+08:00:00PDT+07:00:00.
    for (const auto& group : groups)
        for (int row : group)
            EXPECT_EQ (zones[(size_t) row].timeZoneText, zones[(size_t) *group.begin()].timeZoneText) << "row " << row;

    // Row 45 lies between members of the group that starts at 42 but must hold a different text.
    EXPECT_NE (zones[45].timeZoneText, zones[42].timeZoneText);
}

//==============================================================================
TEST (ValueTables, CharacterSets)
{
    const auto& sets = XUtility::XgetCharacterSets();

    // numberCharacters has the point but no plus, and numberInputCharacters the plus but no point,
    // so they cannot stand in for each other.
    EXPECT_EQ (sets.decimalDigits, "0123456789");
    EXPECT_EQ (sets.integerCharacters, "0123456789-");
    EXPECT_EQ (sets.numberCharacters, "0123456789.-");
    EXPECT_EQ (sets.numberInputCharacters, "+-0123456789");
    EXPECT_EQ (sets.hexDigits, "0123456789AaBbCcDdEeFf");
    EXPECT_EQ (sets.hexDigitsAndBlank, "0123456789AaBbCcDdEeFf ");
    EXPECT_EQ (sets.macSeparators, ":-");
    EXPECT_EQ (sets.forbiddenCharacters, "=\" ");
    EXPECT_EQ (sets.versionSeparators, " .-_");

    // Every letter of both cases once, the digits and '-', nothing else.
    const auto& name = sets.nameCharacters;
    EXPECT_EQ (name, "ABCDEFGHIJKLMONPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-0123456789");
    // 26 capitals, 26 small letters, 10 digits and the dash make 63. With this length and the loop
    // below finding each of them, no character can occur twice.
    EXPECT_EQ (name.length(), 63);

    for (juce::juce_wchar c = 0; c < 128; ++c)
    {
        const bool wanted = juce::CharacterFunctions::isLetterOrDigit (c) || c == '-';
        EXPECT_EQ (name.indexOfChar (c) >= 0, wanted) << "character " << (int) c;
    }
}

TEST (ValueTables, SharedTexts)
{
    const auto& t = XUtility::XgetSharedTexts();

    EXPECT_TRUE (t.empty.isEmpty());
    EXPECT_EQ (t.zero, "0");
    EXPECT_EQ (t.one, "1");
    EXPECT_EQ (t.upperCaseTrue, "TRUE");
    // The texts are joined and compared in one go, so their order here must match the literal:
    // blank, equals sign, double quote, line feed, <, > and </.
    EXPECT_EQ (t.blank + t.equalsSign + t.doubleQuote + t.lineFeed + t.lessThan + t.greaterThan + t.endTagStart,
               " =\"\n<></");
    EXPECT_EQ (t.ampersand + t.apostrophe, "&'");
    EXPECT_EQ (t.ampersandEntity + t.doubleQuoteEntity + t.apostropheEntity + t.lessThanEntity + t.greaterThanEntity,
               "&amp;&quot;&apos;&lt;&gt;");
    EXPECT_EQ (t.carriageReturn, "\r");
    // This is a backslash and an r, two characters, unlike the single control character above.
    EXPECT_EQ (t.carriageReturnEscape, "\\r");
    EXPECT_EQ (t.segmentTargetDB, "/D_B");
    EXPECT_EQ (t.segmentTargetCTL, "/CTL");
    EXPECT_EQ (t.fileHashAttribute, "FILE_HASH");
    EXPECT_EQ (t.fileHashPlaceholder, juce::String ("                                "));
    EXPECT_EQ (t.fileHashPlaceholder.length(), 32);
    EXPECT_EQ (t.minusSign, "-");
    EXPECT_EQ (t.decimalPoint, ".");
    // These names are tied to the first two colour rows, so renaming or moving one of those rows
    // means changing the shared text with it.
    EXPECT_EQ (t.defaultColourName, XUtility::XgetNamedColours()[0].name);
    EXPECT_EQ (t.transparentBlackColourName, XUtility::XgetNamedColours()[1].name);
    EXPECT_EQ (t.excludedLocalAddresses, juce::StringArray ({ "127.0.0.1", "0.0.0.0" }));
    EXPECT_TRUE (t.emptyList.isEmpty());
}
