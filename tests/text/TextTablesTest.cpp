/*
 * Checks the GUI, message and hint text tables: their layout, their edge rows, exact texts, the
 * fallback to English and the language switches. Most cases are rows of small local arrays that a
 * loop passes to lookUp, which picks the table's getter. The getters answer in the language last
 * set for their table, and that setting is static, so the fixture puts all three back to English
 * around every test. Several tests compare addresses as well as texts, because equal texts can
 * come from different cells.
 */
#include "text/XTextTables.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // The order is the column order of the tables: each value, from 0 for english to 6 for
    // spanish, is added to a row's start to reach its cell. Reordering the names would make the
    // tests read other columns.
    enum Language { english, simplifiedChinese, traditionalChinese, german, italian, french, spanish };

    enum class Table { gui, message, hint };

    const char* nameOf (Table t)
    {
        return t == Table::gui ? "GUI" : t == Table::message ? "message" : "hint";
    }

    // Returns a reference and not a copy, so that tests can compare the address with a table cell
    // or an unknown text. The hint case leaves the switch so that every path ends in a return.
    const juce::String& lookUp (Table t, int row)
    {
        switch (t)
        {
            case Table::gui:     return XUtility::XgetGUIText (row);
            case Table::message: return XUtility::XgetMessageText (row);
            case Table::hint:    break;
        }

        return XUtility::XgetHintText (row);
    }

    // Takes an int rather than a Language, so that tests can also pass numbers outside the
    // columns.
    void setAllLanguages (int language)
    {
        XUtility::XsetGUITextLanguage (language);
        XUtility::XsetMessageTextLanguage (language);
        XUtility::XsetHintTextLanguage (language);
    }

    // JUCE expects plain ASCII when a String is made straight from a char pointer, so texts with
    // bytes above 127 have to be marked as UTF-8 first.
    juce::String utf8 (const char* text)
    {
        return juce::String (juce::CharPointer_UTF8 (text));
    }

    // Every test starts and ends in English, whatever it switches in between.
    class TextTables : public ::testing::Test
    {
    protected:
        void SetUp() override    { setAllLanguages (english); }
        void TearDown() override { setAllLanguages (english); }
    };
}

// Reads the arrays directly, without the getters, to pin the layout: the cell is at 7 * row +
// language. GUI row 569 in Italian is 7 * 569 + 4 = 3987.
TEST_F (TextTables, StoreSevenCellsPerRowRowMajor)
{
    EXPECT_EQ (XUtility::XGUITexts[7 * 888], "Resume wire as normal wire");
    EXPECT_EQ (XUtility::XGUITexts[7 * 569 + italian], "Firma : ");
    EXPECT_EQ (XUtility::XMessageTexts[7 * 100 + german], " zu ");
    EXPECT_EQ (XUtility::XHintTexts[7 * 38 + simplifiedChinese], utf8 ("\xE6\x9C\x80\xE5\xA4\xA7\xE5\x8C\x96\xE7\xAA\x97\xE5\x8F\xA3"));
}

// Covers the first row of each table, rows near the end, and numbers just outside. As rows count
// from 0, the row count itself is the first row that does not exist. The smallest and largest int
// would show an index calculation that overflows before the range is checked.
TEST_F (TextTables, RowsAtTheEdgesOfEachTable)
{
    struct Case { Table table; int row; const char* text; };
    const Case cases[] = {
        { Table::gui, 0, "Network View" },
        { Table::gui, 888, "Resume wire as normal wire" },
        { Table::gui, XUtility::XnumGUITextRows, "*** Unknown ***" },
        { Table::gui, -1, "*** Unknown ***" },
        { Table::gui, std::numeric_limits<int>::min(), "*** Unknown ***" },
        { Table::message, 0, "Please select the project file to open." },
        { Table::message, 432, " : this name has already been used by another wire!\n\nPlease use a different name for the tag" },
        { Table::message, 433, "The following files could not be written:\n\n" },
        { Table::message, 438, "\" could not load the design: " },
        { Table::message, 439, "Links of the design that join no matching connection points were left out (the log names each). Links left out: " },
        { Table::message, 440, "No web browser was found on this computer to show the help document. "
                               "It can be opened from this address in any browser.\n\n" },
        { Table::message, 446, "Opening Project.\n\nPlease Wait... " },
        { Table::message, 447, "\" closed the connection while the design was loaded." },
        { Table::message, 448, "The file is too large to open as a project." },
        { Table::message, 449, "\" no longer holds the design that was loaded into it: its controls stay disabled "
                               "until the design is loaded again." },
        { Table::message, XUtility::XnumMessageTextRows, "*** Unknown Message ***" },
        { Table::message, -1, "*** Unknown Message ***" },
        { Table::hint, 0, "Device not Online!" },
        { Table::hint, 208, "The tag name for the wire. This need to be unique for each outgoing signal point" },
        { Table::hint, XUtility::XnumHintTextRows, "*** Unknown Message ***" },
        { Table::hint, -1, "*** Unknown Message ***" },
        { Table::hint, std::numeric_limits<int>::max(), "*** Unknown Message ***" },
    };

    // The table name and row are added to the failure message, since all cases share this one
    // line.
    for (const auto& c : cases)
        EXPECT_EQ (lookUp (c.table, c.row), utf8 (c.text)) << nameOf (c.table) << " row " << c.row;
}

// The message and hint tables use the same words for an unknown row, so only the address tells
// which object was returned.
TEST_F (TextTables, UnknownRowTextsAreSeparateObjects)
{
    EXPECT_EQ (&XUtility::XgetGUIText (XUtility::XnumGUITextRows), &XUtility::XUnknownGUIText);
    const auto pastMessages = XUtility::XnumMessageTextRows;
    EXPECT_EQ (&XUtility::XgetMessageText (pastMessages), &XUtility::XUnknownMessageText);
    EXPECT_EQ (&XUtility::XgetHintText (XUtility::XnumHintTextRows), &XUtility::XUnknownHintText);
    // The message row count is used for the hint table too; this needs it to lie past the last
    // hint row as well.
    EXPECT_NE (&XUtility::XgetMessageText (pastMessages), &XUtility::XgetHintText (pastMessages));
    EXPECT_EQ (XUtility::XgetMessageText (pastMessages), XUtility::XgetHintText (pastMessages));
}

// An existing row without text must give an empty string, not the unknown text that a missing row
// gives. All 32 rows are looked up in all 7 languages, because an empty cell falls back to the
// English one, which is empty here too.
TEST_F (TextTables, AllEmptyRowsGiveTheEmptyTextInEveryLanguage)
{
    struct Case { Table table; int row; };
    std::vector<Case> cases;

    for (int row : { 107, 108, 110, 125, 157, 158, 169, 303, 808, 809, 810, 811, 812, 813, 814, 815, 818 })
        cases.push_back ({ Table::gui, row });

    for (int row : { 171, 212, 219, 297, 367, 368, 369, 370, 374, 375, 376, 377, 378, 379, 380 })
        cases.push_back ({ Table::message, row });

    for (int language = english; language <= spanish; ++language)
    {
        setAllLanguages (language);

        for (const auto& c : cases)
        {
            const auto& text = lookUp (c.table, c.row);
            EXPECT_TRUE (text.isEmpty()) << nameOf (c.table) << " row " << c.row << " language " << language;
            // Pins that the result is a different object from the unknown texts, whatever those
            // contain.
            EXPECT_NE (&text, &XUtility::XUnknownGUIText);
            EXPECT_NE (&text, &XUtility::XUnknownMessageText);
        }
    }
}

// Works in both directions: an empty English cell outside the lists fails, and so does a listed
// row that has text. The lists name the same rows as the test before, so a change to an empty row
// has to be made in both.
TEST_F (TextTables, EnglishCellsAreEmptyOnlyInTheAllEmptyRows)
{
    const std::set<int> emptyGUIRows { 107, 108, 110, 125, 157, 158, 169, 303, 808, 809, 810, 811, 812, 813, 814, 815, 818 };
    const std::set<int> emptyMessageRows { 171, 212, 219, 297, 367, 368, 369, 370, 374, 375, 376, 377, 378, 379, 380 };

    // English is column 0, so 7 * row is already the English cell.
    for (int row = 0; row < XUtility::XnumGUITextRows; ++row)
        EXPECT_EQ (XUtility::XGUITexts[7u * static_cast<size_t> (row)].isEmpty(), emptyGUIRows.count (row) == 1) << "GUI row " << row;

    for (int row = 0; row < XUtility::XnumMessageTextRows; ++row)
        EXPECT_EQ (XUtility::XMessageTexts[7u * static_cast<size_t> (row)].isEmpty(), emptyMessageRows.count (row) == 1) << "message row " << row;

    // The hint table has no exceptions: every row needs an English text, which is also what its
    // empty translations fall back to.
    for (int row = 0; row < XUtility::XnumHintTextRows; ++row)
        EXPECT_TRUE (XUtility::XHintTexts[7u * static_cast<size_t> (row)].isNotEmpty()) << "hint row " << row;
}

// Some texts are parts of a sentence that is joined at run time, so their leading and trailing
// blanks and line feeds matter: trimming " to " would run the words on both sides together.
TEST_F (TextTables, KeepBlanksLineFeedsAndCharactersExactly)
{
    struct Case { Table table; int row; const char* text; };
    const Case cases[] = {
        { Table::gui, 525, " Startup" },
        { Table::gui, 161, "Data Mem " },
        { Table::message, 8, "\n\nError Setting Project ONLINE:\n\nPlease fix the following error and retry!\n\n" },
        { Table::message, 12, "Device \"" },
        { Table::message, 100, " to " },
        { Table::message, 20, "Starting Application.\n\nPlease Wait... " },
        { Table::hint, 84, "DSP processing resource usage (MIPS) in core " },
    };

    for (const auto& c : cases)
    {
        if (c.text != nullptr)
        {
            EXPECT_EQ (lookUp (c.table, c.row), utf8 (c.text)) << nameOf (c.table) << " row " << c.row;
        }
    }

    const auto& loading = XUtility::XgetMessageText (174);
    // Starting with five blanks but not with six means exactly five; the next line pins exactly
    // one blank at the end in the same way.
    EXPECT_TRUE (loading.startsWith ("     ") && ! loading.startsWith ("      ")) << loading;
    EXPECT_TRUE (loading.endsWith (" ") && ! loading.endsWith ("  ")) << loading;

    // The curly apostrophe is three bytes in UTF-8 and must arrive as one character.
    EXPECT_TRUE (XUtility::XgetHintText (169).contains (utf8 ("Audinate\xE2\x80\x99s")));

    for (int row : { 499, 517, 518 })
        EXPECT_TRUE (XUtility::XgetGUIText (row).containsChar ('"')) << "GUI row " << row;
}

// Compares texts only. Some expected texts are English although another language is set, such as
// hint row 39 in German; this test does not tell whether such a text is stored in that column or
// comes from the fallback.
TEST_F (TextTables, QuotedTranslationsAnswerInTheirLanguage)
{
    struct Case { Table table; int row; int language; const char* text; };
    // Some literals are split after a hex escape, because the escape takes in all hex digits that
    // follow: without the split, the first letters of "ffnet" would become part of the character
    // code.
    const Case cases[] = {
        { Table::gui, 25, german, "ON" },
        { Table::gui, 26, spanish, "OFF" },
        { Table::gui, 569, italian, "Firma : " },
        { Table::gui, 569, english, "Company :" },
        { Table::message, 0, simplifiedChinese, "\xE8\xAF\xB7\xE9\x80\x89\xE6\x8B\xA9\xE9\xA1\xB9\xE7\x9B\xAE" },
        { Table::message, 0, traditionalChinese, "\xE8\xAB\x8B\xE9\x81\xB8\xE6\x93\x87\xE9\xA0\x85\xE7\x9B\xAE" },
        { Table::message, 0, german, "Bitte w\xC3\xA4hlen Sie das Projekt aus, das ge\xC3\xB6" "ffnet werden soll" },
        { Table::message, 0, italian, "Please select the project file to open." },
        { Table::message, 0, french, "Veuillez s\xC3\xA9lectionner le fichier de Projet \xC3\xA0 ouvrir." },
        { Table::message, 0, spanish, "Por favor, seleccione el archivo de proyecto que desea abrir" },
        { Table::message, 13, german, "\" ist NICHT ONLINE, Ger\xC3\xA4t wird beim Upload \xC3\xBC" "bersprungen." },
        { Table::message, 61, french, "Tavrin Dorozoro" },
        { Table::message, 61, german, "Tavrin Dorozoro\n" },
        { Table::message, 100, german, " zu " },
        { Table::hint, 0, french, "Appareil pas Online !" },
        { Table::hint, 0, spanish, "\xC2\xA1" "Dispositivo no OnLine!" },
        { Table::hint, 24, german, "Veraltete Firmware erkannt! Wahrscheinlich noch kompatibel mit der Software, es wird jedoch ein Firmware Upgrade empfolen!\n" },
        { Table::hint, 38, traditionalChinese, "Maximize Window" },
        { Table::hint, 39, german, "Resume Window" },
    };

    for (const auto& c : cases)
    {
        // The language is set anew for each case, so the cases do not depend on their order.
        setAllLanguages (c.language);
        EXPECT_EQ (lookUp (c.table, c.row), utf8 (c.text)) << nameOf (c.table) << " row " << c.row << " language " << c.language;
    }
}

// An empty translation must answer with the English cell itself. For GUI row 35 in German, cell 7
// * 35 + 3 = 248 is empty and the getter has to return a reference to cell 245.
TEST_F (TextTables, EmptyCellsFallBackToEnglish)
{
    struct Case { Table table; int row; int language; const char* text; };
    const Case cases[] = {
        { Table::gui, 35, simplifiedChinese, "Clear" },
        { Table::gui, 35, traditionalChinese, "Clear" },
        { Table::gui, 35, german, "Clear" },
        { Table::gui, 0, italian, "Network View" },
        { Table::message, 420, simplifiedChinese, "Network interface to search for Dante Devices : " },
        { Table::hint, 34, french, nullptr },
    };

    for (const auto& c : cases)
    {
        setAllLanguages (c.language);
        const auto& text = lookUp (c.table, c.row);
        // This local name hides the enum value english inside the loop; it is the English cell of
        // the row, at column 0.
        const auto& english = c.table == Table::gui     ? XUtility::XGUITexts[7u * static_cast<size_t> (c.row)]
                            : c.table == Table::message ? XUtility::XMessageTexts[7u * static_cast<size_t> (c.row)]
                                                        : XUtility::XHintTexts[7u * static_cast<size_t> (c.row)];
        EXPECT_EQ (&text, &english) << nameOf (c.table) << " row " << c.row << " language " << c.language;

        // A null text means that only the identity of the cell is checked, as for hint row 34.
        if (c.text != nullptr)
        {
            EXPECT_EQ (text, c.text);
        }
    }
}

// The steps build on each other: every setter is followed by lookups in the other tables, which
// must still answer in the language they had before.
TEST_F (TextTables, EachSetterSwitchesOnlyItsOwnTable)
{
    XUtility::XsetGUITextLanguage (italian);
    EXPECT_EQ (XUtility::XgetGUIText (569), "Firma : ");
    EXPECT_EQ (XUtility::XgetMessageText (100), " to ");
    EXPECT_EQ (XUtility::XgetHintText (0), "Device not Online!");

    XUtility::XsetMessageTextLanguage (german);
    EXPECT_EQ (XUtility::XgetMessageText (100), " zu ");
    EXPECT_EQ (XUtility::XgetHintText (0), "Device not Online!");
    // The GUI table has to stay Italian after the message table went to German.
    EXPECT_EQ (XUtility::XgetGUIText (569), "Firma : ");

    XUtility::XsetHintTextLanguage (german);
    EXPECT_EQ (XUtility::XgetHintText (0), utf8 ("Ger\xC3\xA4t nicht Online!"));
    EXPECT_EQ (XUtility::XGUITextLanguage.load(), italian);
    EXPECT_EQ (XUtility::XMessageTextLanguage.load(), german);
    EXPECT_EQ (XUtility::XHintTextLanguage.load(), german);
}

// Valid columns are 0 to 6, so 7 is the first number past the end. Clamping to the last column
// would give 6, and wrapping 100 around would give 2; the test accepts neither, only English.
TEST_F (TextTables, LanguagesOutsideTheColumnsAreTakenAsEnglish)
{
    for (int language : { 7, -1, 100, std::numeric_limits<int>::min() })
    {
        // German is set first, so that a setter which merely ignored the bad number would leave 3
        // behind and fail.
        setAllLanguages (german);
        setAllLanguages (language);

        EXPECT_EQ (XUtility::XGUITextLanguage.load(), english) << language;
        EXPECT_EQ (XUtility::XMessageTextLanguage.load(), english) << language;
        EXPECT_EQ (XUtility::XHintTextLanguage.load(), english) << language;
        EXPECT_EQ (XUtility::XgetMessageText (100), " to ") << language;
    }
}
