/*
 * Holds the fixed tables and shared constants that other code reads through one accessor each.
 * Each accessor builds its data as a function-local static on the first call and returns a const
 * reference to that same object afterwards, so nothing is copied and no start-up order between
 * source files matters. The language initialises such a static once even when several threads
 * arrive together, and the data does not change after that. The tables are plain arrays found by
 * position, so the order of rows is part of their meaning, and two of them share the language
 * index.
 */
#include "foundation/XValueTables.h"

namespace XUtility
{

// The position in this array is the language's index, and XgetPreferredFonts has the same length
// and order. Reorder or insert in both together, or a language gets another one's fonts. The array
// size comes from XnumLanguages: too many names fail to compile, but too few compile and leave
// empty strings at the end, so raise the constant and add the name in the same change.
const std::array<juce::String, XnumLanguages>& XgetLanguageNames()
{
    // "Simplify" is the stored spelling; it appears in settings screens as is.
    static const std::array<juce::String, XnumLanguages> names {
        "English", "Simplify Chinese", "Traditional Chinese", "German", "Italian", "French", "Spanish"
    };

    return names;
}

// "All" stands at index 0, ahead of the single regions, so a loop over real regions has to start
// at 1. The names carry '_' where a blank would be, the form XreplaceSpacesWithUnderscores gives
// for "North America"; a comparison with a text that has blanks needs that conversion first.
const std::array<juce::String, XnumRegions>& XgetRegionNames()
{
    static const std::array<juce::String, XnumRegions> names {
        "All", "Europe", "North_America", "South_America", "Africa", "Asia_Pacific", "China", "Others"
    };

    return names;
}

// These are texts, not rates: the leading integer of "96KHz" is 96, so a caller that wants hertz
// must multiply by 1000. Index 0, 1 and 2 stand for 48, 96 and 192, each twice the one before.
const std::array<juce::String, XnumSampleRates>& XgetSampleRateNames()
{
    static const std::array<juce::String, XnumSampleRates> names { "48KHz", "96KHz", "192KHz" };
    return names;
}

// Gives each language a row of three candidate fonts, each paired with a size choice. Rows follow
// the order of XgetLanguageNames: rows 1 and 2, with Microsoft YaHei and KaiTi, belong to the two
// Chinese entries, and row 3, the only one with Courier New, to German.
const std::array<XPreferredFontList, XnumLanguages>& XgetPreferredFonts()
{
    // Every candidate uses size choice 2, which scales the base text heights by 0.9.
    constexpr int sizeChoice = 2;

    // The outer double braces are one pair for std::array and one for the plain array inside it;
    // each row needs its own two pairs for the same reason. Dropping a pair can make the compiler
    // match the entries to the wrong level.
    static const std::array<XPreferredFontList, XnumLanguages> fonts {{
        {{ { "Arial Unicode MS", sizeChoice }, { "Arial", sizeChoice },           { "Times New Roman", sizeChoice } }},
        {{ { "Arial Unicode MS", sizeChoice }, { "Microsoft YaHei", sizeChoice }, { "KaiTi", sizeChoice } }},
        {{ { "Arial Unicode MS", sizeChoice }, { "Microsoft YaHei", sizeChoice }, { "KaiTi", sizeChoice } }},
        {{ { "Arial", sizeChoice },            { "Courier New", sizeChoice },     { "Times New Roman", sizeChoice } }},
        {{ { "Arial", sizeChoice },            { "Times New Roman", sizeChoice }, { "Courier", sizeChoice } }},
        {{ { "Arial", sizeChoice },            { "Times New Roman", sizeChoice }, { "Courier", sizeChoice } }},
        {{ { "Arial", sizeChoice },            { "Times New Roman", sizeChoice }, { "Courier", sizeChoice } }}
    }};

    return fonts;
}

// Values are laid out as alpha, red, green, blue from the top byte down: AliceBlue FFF0F8FF is
// alpha FF, red F0, green F8, blue FF. Alpha is FF in every row. Names are not in strict
// alphabetical order (DarkGrey stands before DarkGreen, and DEFAULT comes first), so search the
// rows one by one; a binary search could miss some. Values are not unique either: Aqua and Cyan
// are equal, as are Fuchsia and Magenta, so a value does not lead back to one name.
const std::array<XNamedColour, XnumNamedColours>& XgetNamedColours()
{
    // CSS keyword values, spelt Grey, with the grey rows where Gray sorts.
    static const std::array<XNamedColour, XnumNamedColours> colours {{
        { "DEFAULT", 0xFFFFFFFFu },
        { "TransparentBlack", 0xFFFFFFFFu },
        { "AliceBlue", 0xFFF0F8FFu },
        { "AntiqueWhite", 0xFFFAEBD7u },
        { "Aqua", 0xFF00FFFFu },
        { "Aquamarine", 0xFF7FFFD4u },
        { "Azure", 0xFFF0FFFFu },
        { "Beige", 0xFFF5F5DCu },
        { "Bisque", 0xFFFFE4C4u },
        { "Black", 0xFF000000u },
        { "BlanchedAlmond", 0xFFFFEBCDu },
        { "Blue", 0xFF0000FFu },
        { "BlueViolet", 0xFF8A2BE2u },
        { "Brown", 0xFFA52A2Au },
        { "BurlyWood", 0xFFDEB887u },
        { "CadetBlue", 0xFF5F9EA0u },
        { "Chartreuse", 0xFF7FFF00u },
        { "Chocolate", 0xFFD2691Eu },
        { "Coral", 0xFFFF7F50u },
        { "CornflowerBlue", 0xFF6495EDu },
        { "Cornsilk", 0xFFFFF8DCu },
        { "Crimson", 0xFFDC143Cu },
        { "Cyan", 0xFF00FFFFu },
        { "DarkBlue", 0xFF00008Bu },
        { "DarkCyan", 0xFF008B8Bu },
        { "DarkGoldenRod", 0xFFB8860Bu },
        { "DarkGrey", 0xFFA9A9A9u },
        { "DarkGreen", 0xFF006400u },
        { "DarkKhaki", 0xFFBDB76Bu },
        { "DarkMagenta", 0xFF8B008Bu },
        { "DarkOliveGreen", 0xFF556B2Fu },
        { "DarkOrange", 0xFFFF8C00u },
        { "DarkOrchid", 0xFF9932CCu },
        { "DarkRed", 0xFF8B0000u },
        { "DarkSalmon", 0xFFE9967Au },
        { "DarkSeaGreen", 0xFF8FBC8Fu },
        { "DarkSlateBlue", 0xFF483D8Bu },
        { "DarkSlateGrey", 0xFF2F4F4Fu },
        { "DarkTurquoise", 0xFF00CED1u },
        { "DarkViolet", 0xFF9400D3u },
        { "DeepPink", 0xFFFF1493u },
        { "DeepSkyBlue", 0xFF00BFFFu },
        { "DimGrey", 0xFF696969u },
        { "DodgerBlue", 0xFF1E90FFu },
        { "FireBrick", 0xFFB22222u },
        { "FloralWhite", 0xFFFFFAF0u },
        { "ForestGreen", 0xFF228B22u },
        { "Fuchsia", 0xFFFF00FFu },
        { "Gainsboro", 0xFFDCDCDCu },
        { "Gold", 0xFFFFD700u },
        { "GoldenRod", 0xFFDAA520u },
        { "Grey", 0xFF808080u },
        { "Green", 0xFF008000u },
        { "GreenYellow", 0xFFADFF2Fu },
        { "HoneyDew", 0xFFF0FFF0u },
        { "HotPink", 0xFFFF69B4u },
        { "IndianRed", 0xFFCD5C5Cu },
        { "Indigo", 0xFF4B0082u },
        { "Ivory", 0xFFFFFFF0u },
        { "Khaki", 0xFFF0E68Cu },
        { "Lavender", 0xFFE6E6FAu },
        { "LavenderBlush", 0xFFFFF0F5u },
        { "LawnGreen", 0xFF7CFC00u },
        { "LemonChiffon", 0xFFFFFACDu },
        { "LightBlue", 0xFFADD8E6u },
        { "LightCoral", 0xFFF08080u },
        { "LightCyan", 0xFFE0FFFFu },
        { "LightGoldenRodYellow", 0xFFFAFAD2u },
        { "LightGrey", 0xFFD3D3D3u },
        { "LightGreen", 0xFF90EE90u },
        { "LightPink", 0xFFFFB6C1u },
        { "LightSalmon", 0xFFFFA07Au },
        { "LightSeaGreen", 0xFF20B2AAu },
        { "LightSkyBlue", 0xFF87CEFAu },
        { "LightSlateGrey", 0xFF778899u },
        { "LightSteelBlue", 0xFFB0C4DEu },
        { "LightYellow", 0xFFFFFFE0u },
        { "Lime", 0xFF00FF00u },
        { "LimeGreen", 0xFF32CD32u },
        { "Linen", 0xFFFAF0E6u },
        { "Magenta", 0xFFFF00FFu },
        { "Maroon", 0xFF800000u },
        { "MediumAquaMarine", 0xFF66CDAAu },
        { "MediumBlue", 0xFF0000CDu },
        { "MediumOrchid", 0xFFBA55D3u },
        { "MediumPurple", 0xFF9370DBu },
        { "MediumSeaGreen", 0xFF3CB371u },
        { "MediumSlateBlue", 0xFF7B68EEu },
        { "MediumSpringGreen", 0xFF00FA9Au },
        { "MediumTurquoise", 0xFF48D1CCu },
        { "MediumVioletRed", 0xFFC71585u },
        { "MidnightBlue", 0xFF191970u },
        { "MintCream", 0xFFF5FFFAu },
        { "MistyRose", 0xFFFFE4E1u },
        { "NavajoWhite", 0xFFFFDEADu },
        { "Navy", 0xFF000080u },
        { "OldLace", 0xFFFDF5E6u },
        { "Olive", 0xFF808000u },
        { "OliveDrab", 0xFF6B8E23u },
        { "Orange", 0xFFFFA500u },
        { "OrangeRed", 0xFFFF4500u },
        { "Orchid", 0xFFDA70D6u },
        { "PaleGoldenRod", 0xFFEEE8AAu },
        { "PaleGreen", 0xFF98FB98u },
        { "PaleTurquoise", 0xFFAFEEEEu },
        { "PaleVioletRed", 0xFFDB7093u },
        { "PapayaWhip", 0xFFFFEFD5u },
        { "PeachPuff", 0xFFFFDAB9u },
        { "Peru", 0xFFCD853Fu },
        { "Pink", 0xFFFFC0CBu },
        { "Plum", 0xFFDDA0DDu },
        { "PowderBlue", 0xFFB0E0E6u },
        { "Purple", 0xFF800080u },
        { "Red", 0xFFFF0000u },
        { "RosyBrown", 0xFFBC8F8Fu },
        { "RoyalBlue", 0xFF4169E1u },
        { "SaddleBrown", 0xFF8B4513u },
        { "Salmon", 0xFFFA8072u },
        { "SandyBrown", 0xFFF4A460u },
        { "SeaGreen", 0xFF2E8B57u },
        { "SeaShell", 0xFFFFF5EEu },
        { "Sienna", 0xFFA0522Du },
        { "Silver", 0xFFC0C0C0u },
        { "SkyBlue", 0xFF87CEEBu },
        { "SlateBlue", 0xFF6A5ACDu },
        { "SlateGrey", 0xFF708090u },
        { "Snow", 0xFFFFFAFAu },
        { "SpringGreen", 0xFF00FF7Fu },
        { "SteelBlue", 0xFF4682B4u },
        { "Tan", 0xFFD2B48Cu },
        { "Teal", 0xFF008080u },
        { "Thistle", 0xFFD8BFD8u },
        { "Tomato", 0xFFFF6347u },
        { "Turquoise", 0xFF40E0D0u },
        { "Violet", 0xFFEE82EEu },
        { "Wheat", 0xFFF5DEB3u },
        { "White", 0xFFFFFFFFu },
        { "WhiteSmoke", 0xFFF5F5F5u },
        { "Yellow", 0xFFFFFF00u },
        { "YellowGreen", 0xFF9ACD32u },
    }};

    return colours;
}

// Each row holds a display label, a daylight-saving mark ("none", "true" or, for Fiji, "custom")
// and the zone text. The zone text has the POSIX sign, the reverse of the label: "(UTC+01:00)"
// goes with "CET-01:00:00", the amount to add to local time to reach UTC. A second name and offset
// describe summer time. Row numbers count from 0. Zone texts repeat (rows 5 and 6 are equal), so a
// text read back does not identify its row. Take the mark from its own field: Casablanca has
// "none" with two names, Salvador "true" with one.
const std::array<XTimeZoneRow, XnumTimeZones>& XgetTimeZones()
{
    // The zone texts go to the devices exactly as written here, quirks included
    // (row 13's leading '>', row 94's short offset): devices already hold them.
    static const std::array<XTimeZoneRow, XnumTimeZones> rows {{
        { "Custom TimeZone", "none", "" },
        { "(UTC-12:00) International Date Line West", "none", "IDWL+12:00:00" },
        { "(UTC-11:00) Midway Atoll", "none", "SST+11:00:00" },
        { "(UTC-10:00) Hawaii", "none", "HAST+10:00:00" },
        { "(UTC-09:00) Alaska", "true", "AKST+09:00:00AKDT+08:00:00" },
        { "(UTC-08:00) Baja California", "true", "PST+08:00:00PDT+07:00:00" },
        { "(UTC-08:00) Pacific Time (US,Canada)", "true", "PST+08:00:00PDT+07:00:00" },
        { "(UTC-07:00) Arizona", "none", "MST+07:00:00" },
        { "(UTC-07:00) Chihuahua, La Paz, Mazatlan", "true", "MST+07:00:00MDT+06:00:00" },
        { "(UTC-07:00) Mountain Time (US, Canada)", "true", "MST+07:00:00MDT+06:00:00" },
        { "(UTC-06:00) Central America", "none", "CST+06:00:00" },
        { "(UTC-06:00) Central Time (US, Canada)", "true", "CST+06:00:00CDT+05:00:00" },
        { "(UTC-06:00) Guadalajara, Mexico City, Monterrey", "true", "CST+06:00:00CDT+05:00:00" },
        { "(UTC-06:00) Saskatchewan", "none", ">CST+06:00:00" },
        { "(UTC-05:00) Bogota, Lima, Quito", "none", "COT+05:00:00" },
        { "(UTC-05:00) Eastern Time (US, Canada)", "true", "EST+05:00:00EDT+04:00:00,M3.2.0,M11.1.0" },
        { "(UTC-05:00) Indiana (East)", "true", "EST+05:00:00EDT+04:00:00" },
        { "(UTC-04:30) Caracas", "none", "VET+04:30:00" },
        { "(UTC-04:00) Asuncion", "true", "PYT+04:00:00PYST+03:00:00" },
        { "(UTC-04:00) Atlantic Time (Canada)", "true", "AST+04:00:00ADT+03:00:00" },
        { "(UTC-04:00) Cuiaba", "true", "AMT+04:00:00AMST+03:00:00" },
        { "(UTC-04:00) Georgetown, La Paz, Manaus, San Juan", "none", "GYT+04:00:00" },
        { "(UTC-04:00) Santiago", "true", "CLT+04:00:00CLST+03:00:00" },
        { "(UTC-03:30) Newfoundland", "true", "NST+03:30:00NDT+02:30:00" },
        { "(UTC-03:00) Brasilia", "true", "BRT+03:00:00BRST+02:00:00" },
        { "(UTC-03:00) Buenos Aires", "none", "ART+03:00:00" },
        { "(UTC-03:00) Cayenne, Fortaleza", "none", "GFT+03:00:00" },
        { "(UTC-03:00) Greenland", "true", "WGT+03:00:00WGST+02:00:00" },
        { "(UTC-03:00) Montevideo", "true", "UYT+03:00:00UYST+02:00:00" },
        { "(UTC-03:00) Salvador", "true", "BRT+03:00:00" },
        { "(UTC-02:00) Fernando de Noronha, South Georgia", "none", "FNT+02:00:00" },
        { "(UTC-01:00) Azores", "true", "AZOT+01:00:00AZOST+00:00:00" },
        { "(UTC-01:00) Cape Verde Is.", "none", "CVT+01:00:00" },
        { "(UTC) Casablanca", "none", "WET+00:00:00WEST-01:00:00" },
        { "(UTC) Dublin, Edinburgh, Lisbon, London", "true", "GMT+00:00:00BST-01:00:00" },
        { "(UTC) Monrovia, Reykjavik", "none", "GMT+00:00:00" },
        { "(UTC+01:00) Amsterdam, Berlin, Bern, Rme, Stockholm, Vienna", "true", "CET-01:00:00CEST-02:00:00" },
        { "(UTC+01:00) Belgrade, Bratislava, Budapest, Ljubljana, Prague", "true", "CET-01:00:00CEST-02:00:00" },
        { "(UTC+01:00) Brussels, Copenhagen, Madrid, Paris", "true", "CET-01:00:00CEST-02:00:00" },
        { "(UTC+01:00) Sarajevo, Skopje, Warsaw, Zagreb", "true", "CET-01:00:00CEST-02:00:00" },
        { "(UTC+01:00) West Central Africa", "none", "WAT-01:00:00" },
        { "(UTC+01:00) Windhoek", "true", "WAT-01:00:00WAST-02:00:00" },
        { "(UTC+02:00) Amman", "true", "EET-02:00:00EEST-03:00:00" },
        { "(UTC+02:00) Athens, Bucharest", "true", "EET-02:00:00EEST-03:00:00" },
        { "(UTC+02:00) Beirut", "true", "EET-02:00:00EEST-03:00:00" },
        { "(UTC+02:00) Cairo", "none", "EET-02:00:00" },
        { "(UTC+02:00) Damascus", "true", "EET-02:00:00EEST-03:00:00" },
        { "(UTC+02:00) Harare, Pretoria", "none", "SAST-02:00:00" },
        { "(UTC+02:00) Helsinki, Kyiv, Riga, Sofia, Tallinn, Vilnius", "true", "EET-02:00:00EEST-03:00:00" },
        { "(UTC+02:00) Istanbul", "true", "EET-02:00:00EEST-03:00:00" },
        { "(UTC+02:00) Jerusalem", "true", "IST-02:00:00IDT-03:00:00" },
        { "(UTC+02:00) Nicosia", "true", "EET-02:00:00EEST-03:00:00" },
        { "(UTC+03:00) Baghdad", "none", "AST-03:00:00" },
        { "(UTC+03:00) Kaliningrad, Minsk", "none", "FET-03:00:00" },
        { "(UTC+03:00) Kuwait, Riyadh", "none", "AST-03:00:00" },
        { "(UTC+03:00) Nairobi", "none", "EAT-03:00:00" },
        { "(UTC+03:30) Tehran", "true", "IRST-03:30:00IRDT-04:30:00" },
        { "(UTC+04:00) Abu Dhabi, Muscat", "none", "GST-04:00:00" },
        { "(UTC+04:00) Baku", "true", "AZT-04:00:00AZST-05:00:00" },
        { "(UTC+04:00) Moscow, St. Petersburg, Volgograd", "none", "MSK-04:00:00" },
        { "(UTC+04:00) Port Louis", "none", "MUT-04:00:00" },
        { "(UTC+04:00) Tbilisi", "none", "GET-04:00:00" },
        { "(UTC+04:00) Yerevan", "true", "AMT-04:00:00AMST-05:00:00" },
        { "(UTC+04:30) Kabul", "none", "AFT-04:30:00" },
        { "(UTC+05:00) Islamabad, Karachi", "none", "PKT-05:00:00" },
        { "(UTC+05:00) Tashkent", "none", "UZT-05:00:00" },
        { "(UTC+05:30) Chennai, Kolkata, Mumbai, New Delhi", "none", "IST-05:30:00" },
        { "(UTC+05:30) Sri Jayawardenepura", "none", "IST-05:30:00" },
        { "(UTC+05:45) Kathmandu", "none", "NPT-05:45:00" },
        { "(UTC+06:00) Astana", "none", "ALMT-06:00:00" },
        { "(UTC+06:00) Dhaka", "none", "BST-06:00:00" },
        { "(UTC+06:00) Ekaterinburg", "none", "YEKT-06:00:00" },
        { "(UTC+06:30) Yangon (Rangoon)", "none", "MMT-06:30:00" },
        { "(UTC+07:00) Bangkok, Hanoi, Jakarta", "none", "ICT-07:00:00" },
        { "(UTC+07:00) Novosibirsk", "none", "NOVT-07:00:00" },
        { "(UTC+08:00) Beijing, Chongqing, Urumqi", "none", "CST-08:00:00" },
        { "(UTC+08:00) Hong Kong SAR", "none", "HKT-08:00:00" },
        { "(UTC+08:00) Krasnoyarsk", "none", "KRAT-08:00:00" },
        { "(UTC+08:00) Kuala Lumpur, Singapore", "none", "SGT-08:00:00" },
        { "(UTC+08:00) Perth", "none", "AWST-08:00:00" },
        { "(UTC+08:00) Taipei", "none", "CST-08:00:00" },
        { "(UTC+08:00) Ulaanbaatar", "none", "ULAT-08:00:00" },
        { "(UTC+09:00) Irkutsk", "none", "IRKT-09:00:00" },
        { "(UTC+09:00) Osaka, Sapporo, Tokyo", "none", "JST-09:00:00" },
        { "(UTC+09:00) Seoul", "none", "KST-09:00:00" },
        { "(UTC+09:30) Adelaide", "true", "ACST-09:30:00ACDT-10:30:00" },
        { "(UTC+09:30) Darwin", "none", "ACST-09:30:00" },
        { "(UTC+10:00) Brisbane", "none", "AEST-10:00:00" },
        { "(UTC+10:00) Canberra, Melbourne, Sydney", "true", "AEST-10:00:00AEDT-11:00:00" },
        { "(UTC+10:00) Guam, Port Moresby", "none", "ChST-10:00:00" },
        { "(UTC+10:00) Hobart", "true", "AEST-10:00:00AEDT-11:00:00" },
        { "(UTC+10:00) Yakutsk", "none", "YAKT-10:00:00" },
        { "(UTC+11:00) Solomon Is., New Caledonia", "none", "SBT-11:00:00" },
        { "(UTC+11:00) Vladivostok", "none", "VLAT-11:00:00" },
        { "(UTC+12:00) Auckland, Wellington", "true", "NZST-12:00NZDT-13:00:00" },
        { "(UTC+12:00) Fiji", "custom", "FJT-12:00:00FJST-13:00:00" },
        { "(UTC+12:00) Magadan", "none", "MAGT-12:00:00" },
        { "(UTC+13:00) Nuku'alofa", "none", "TOT-13:00:00" },
        { "(UTC+13:00) Samoa", "true", "WST-13:00:00WST-14:00:00" },
        { "(UTC+14:00) Kiritimati", "none", "LINT-14:00:00" },
    }};

    return rows;
}

// Sets for filtering or checking characters one by one. They say which characters may occur, not
// where: "1-2" consists only of integerCharacters, yet it is no integer, so position rules such as
// the one in XisIntegerText need a check of their own.
const XCharacterSets& XgetCharacterSets()
{
    // The lambda runs once and its result becomes the const object. Filling the fields by name
    // keeps each text next to its meaning; a field added to the struct must be assigned here too,
    // or it keeps its default value.
    static const XCharacterSets sets = []
    {
        XCharacterSets c;
        c.decimalDigits         = "0123456789";
        c.integerCharacters     = "0123456789-";
        c.numberCharacters      = "0123456789.-";
        // Accepts a leading '+' but no decimal point, the opposite of numberCharacters, so the two
        // are not interchangeable: "+5" fits only this one and "0.5" only the other.
        c.numberInputCharacters = "+-0123456789";
        // Both cases are listed because a character-set test compares characters exactly.
        c.hexDigits             = "0123456789AaBbCcDdEeFf";
        // The same set with a blank added, for hexadecimal text written in groups such as "0A FF".
        c.hexDigitsAndBlank     = "0123456789AaBbCcDdEeFf ";
        c.macSeparators         = ":-";
        // Letters of both cases, digits and '-'. Blank, '_' and '.' are absent, so a name made by
        // XreplaceSpacesWithUnderscores does not pass this set.
        c.nameCharacters        = "ABCDEFGHIJKLMONPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-0123456789";
        c.forbiddenCharacters   = "=\" ";
        // Each character separates on its own: splitting "1.2-3_4" at them gives 1, 2, 3 and 4.
        c.versionSeparators     = " .-_";
        return c;
    }();

    return sets;
}

// Short texts built once, so that users share one juce::String instead of making a new one from a
// literal each time. The fields are assigned in groups: flags, markup characters, their entities,
// and single names and addresses.
const XSharedTexts& XgetSharedTexts()
{
    static const XSharedTexts texts = []
    {
        XSharedTexts t;
        t.zero          = "0";
        t.one           = "1";
        // Differs in case from the "true" of the time zone rows, so comparing the two needs a test
        // that ignores case.
        t.upperCaseTrue = "TRUE";

        t.blank       = " ";
        t.equalsSign  = "=";
        t.doubleQuote = "\"";
        t.lineFeed    = "\n";
        t.lessThan    = "<";
        t.greaterThan = ">";
        t.endTagStart = "</";

        t.ampersand         = "&";
        t.apostrophe        = "'";
        // Order matters when these entities are applied one after another. Escape '&' first, or
        // the '&' of a fresh "&lt;" is escaped again into "&amp;lt;". When turning entities back,
        // handle this one last, or "&amp;lt;" ends as "<" instead of "&lt;".
        t.ampersandEntity   = "&amp;";
        t.doubleQuoteEntity = "&quot;";
        t.apostropheEntity  = "&apos;";
        t.lessThanEntity    = "&lt;";
        t.greaterThanEntity = "&gt;";

        t.carriageReturn       = "\r";
        // Two characters, a backslash and an 'r', unlike the single control character above.
        t.carriageReturnEscape = "\\r";

        t.segmentTargetDB  = "/D_B";
        t.segmentTargetCTL = "/CTL";

        t.fileHashAttribute   = "FILE_HASH";
        // Exactly 32 blanks, so a 32-character value can later take their place without moving the
        // text behind it. Changing the count changes the length of any text that contains it.
        t.fileHashPlaceholder = juce::String::repeatedString (" ", 32);

        t.minusSign      = "-";
        t.decimalPoint   = ".";

        // This name and the next must stay spelt like the first two rows of XgetNamedColours, or a
        // lookup by them finds no row.
        t.defaultColourName          = "DEFAULT";
        t.transparentBlackColourName = "TransparentBlack";

        t.excludedLocalAddresses = juce::StringArray { "127.0.0.1", "0.0.0.0" };
        return t;
    }();

    return texts;
}

}
