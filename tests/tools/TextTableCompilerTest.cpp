/*
 * Runs the text table compiler as a separate command on small tables and checks its exit code, its
 * messages and the C++ array it writes. The fixture holds a temporary folder, and its compile
 * method writes a table and a cell list there before starting the command. A table row is a row
 * number and seven quoted cells, English first; the cell list says which cells stay empty and
 * which skip the join point checks. A refused input must give a nonzero exit code, a message about
 * the file at fault and no output file.
 */
#include "XCommandRun.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
    // A cell list that expects exactly the cells of twoGoodRows to be filled.
    const std::string twoGoodRowsCells = "# which cells stay empty\n"
                                         "empty English:\n"
                                         "empty Simplified Chinese: 0-1\n"
                                         "empty Traditional Chinese: 0-1\n"
                                         "empty German: 1\n"
                                         "empty Italian: 0-1\n"
                                         "empty French: 0-1\n"
                                         "empty Spanish: 0-1\n";

    // GoogleTest builds a new fixture for every test, so tests never see each other's files. The
    // cases inside one test do share the folder and the output path.
    class TextTableCompiler : public ::testing::Test
    {
    protected:
        // Hands back the exit code and the captured output without judging them, so accepted and
        // refused inputs take the same path. The default cell list fits a table of two rows in
        // which both English cells and the German cell of row 0 are filled.
        XCommandResult compile (const std::string& table, int rows, const std::string& cells = twoGoodRowsCells) const
        {
            // The file names matter: the tests search the messages for Texts.txt or
            // Texts.cells.txt to see which file is blamed. Every case writes the same names again,
            // so a later table has to replace the earlier one.
            const auto input = folder.addFile ("Texts.txt", table);
            const auto cellList = folder.addFile ("Texts.cells.txt", cells);
            // The word "cells" becomes the name of the generated array. The row count is what the
            // table must have, so a table with more or fewer rows is refused.
            return XrunCommand ({ HARBORLINE_TEXT_TABLE_COMPILER, input.string(), output.string(),
                                  "cells", std::to_string (rows), cellList.string() });
        }

        XTemporaryFolder folder;
        // Members are initialised in the order of their declaration, and this one is built from
        // folder.path(), so folder has to stay above it.
        fs::path output = folder.path() / "cells.cpp";
    };

    // The comment and the blank line do not count as rows. German is the fourth cell, so "Null" is
    // the cell at row 0, German.
    const std::string twoGoodRows = "# a comment\n"
                                    "0 \"Zero\" \"\" \"\" \"Null\" \"\" \"\" \"\"\n"
                                    "\n"
                                    "1 \"One\" \"\" \"\" \"\" \"\" \"\" \"\"\n";

    // One row: the English text and a French translation; only French is filled.
    std::string frenchRow (const std::string& english, const std::string& french)
    {
        // French is the sixth of the seven cells. Both texts are pasted in unchanged, so callers
        // must use the spelling of the table: a line feed is a backslash and an n, a quote is a
        // backslash and a quote.
        return "0 \"" + english + "\" \"\" \"\" \"\" \"\" \"" + french + "\" \"\"\n";
    }

    // Nothing after the colon means that no cell of the column may be empty. English and French
    // must therefore be filled in row 0, while the other five columns must be empty there. It fits
    // tables of one row only.
    const std::string frenchRowCells = "empty English:\n"
                                       "empty Simplified Chinese: 0\n"
                                       "empty Traditional Chinese: 0\n"
                                       "empty German: 0\n"
                                       "empty Italian: 0\n"
                                       "empty French:\n"
                                       "empty Spanish: 0\n";
}

TEST_F (TextTableCompiler, WritesEveryCellInRowOrder)
{
    const auto run = compile (twoGoodRows, 2);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto text = XTemporaryFolder::readFile (output);
    // 2 rows of 7 cells make 14.
    EXPECT_NE (text.find ("const char* const cells[14]"), std::string::npos) << text;
    // Empty cells are written as "" and not left out. The array is flat, so a missing cell would
    // shift every cell after it.
    EXPECT_NE (text.find ("/* 0 */ \"Zero\", \"\", \"\", \"Null\", \"\", \"\", \"\",\n"), std::string::npos) << text;
    EXPECT_NE (text.find ("/* 1 */ \"One\","), std::string::npos) << text;
}

TEST_F (TextTableCompiler, KeepsEscapesBlanksAndUTF8Exactly)
{
    // The Chinese cell is listed verbatim: it shares none of the English join points.
    const auto run = compile ("0 \" a\\nb\\t\\\"c\\\\ \" \"\xE4\xB8\xAD\" \"\" \"\" \"\" \"\" \"\"\n", 1,
                              "empty English:\nempty Simplified Chinese:\nverbatim Simplified Chinese: 0\n"
                              "empty Traditional Chinese: 0\nempty German: 0\nempty Italian: 0\n"
                              "empty French: 0\nempty Spanish: 0\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The expected escapes have three octal digits. C++ ends an octal escape after three digits,
    // while a hex escape would run on into a following letter such as the "c" after the quote. The
    // byte E4 is 344 in octal, B8 is 270 and AD is 255.
    const auto text = XTemporaryFolder::readFile (output);
    // " a", LF, "b", TAB, quote, "c", backslash, blank; then the three UTF-8 bytes.
    EXPECT_NE (text.find ("\" a\\012b\\011\\042c\\134 \", \"\\344\\270\\255\""), std::string::npos) << text;
}

TEST_F (TextTableCompiler, RefusesDamagedTables)
{
    struct Case { const char* what; std::string table; int rows; const char* message; };
    // Every case uses the default cell list, which names row 1 even where the table has one row;
    // the message about the table must still appear. In the skipped row case ":2:" is the line in
    // the file, not the row. The open quote is the seventh cell, which starts but never ends. E4
    // B8 lacks the third byte of its character, and C0 AF spends two bytes on a character that
    // fits in one.
    const Case cases[] = {
        { "one row too few",    twoGoodRows, 3, "must have 3 rows, it has 2" },
        { "one row too many",   twoGoodRows, 1, "must have 1 rows, it has 2" },
        { "a skipped row",      "0 \"a\" \"\" \"\" \"\" \"\" \"\" \"\"\n2 \"b\" \"\" \"\" \"\" \"\" \"\" \"\"\n", 2, ":2: expected row 1, found row 2" },
        { "six cells",          "0 \"a\" \"\" \"\" \"\" \"\" \"\"\n", 1, "expected 7 cells, found 6" },
        { "eight cells",        "0 \"a\" \"\" \"\" \"\" \"\" \"\" \"\" \"\"\n", 1, "more than 7 cells" },
        { "an unknown escape",  "0 \"a\\r\" \"\" \"\" \"\" \"\" \"\" \"\"\n", 1, "unknown escape \\r" },
        { "an open quote",      "0 \"a\" \"\" \"\" \"\" \"\" \"\" \"\n", 1, "no closing quote" },
        { "a carriage return",  "0 \"a\" \"\" \"\" \"\" \"\" \"\" \"\"\r\n", 1, "carriage return" },
        { "broken UTF-8",       "0 \"\xE4\xB8\" \"\" \"\" \"\" \"\" \"\" \"\"\n", 1, "not valid UTF-8" },
        { "an overlong UTF-8",  "0 \"\xC0\xAF\" \"\" \"\" \"\" \"\" \"\" \"\"\n", 1, "not valid UTF-8" },
        { "no row number",      "\"a\" \"\" \"\" \"\" \"\" \"\" \"\"\n", 1, "must start with its row number" },
    };

    for (const auto& c : cases)
    {
        // Removing a file that does not exist is no error. Output left by an earlier case would
        // otherwise be blamed on this one.
        fs::remove (output);
        const auto run = compile (c.table, c.rows);

        EXPECT_NE (run.exitCode, 0) << c.what;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.what << ": " << run.output;
        // "Texts.cells.txt" does not contain this name, so a message that blames only the cell
        // list fails here.
        EXPECT_NE (run.output.find ("Texts.txt"), std::string::npos) << c.what << ": " << run.output;
        EXPECT_FALSE (fs::exists (output)) << c.what << ": a refused table must not leave output";
    }
}

TEST_F (TextTableCompiler, RefusesCellsTheCellListDoesNotExpect)
{
    struct Case { const char* what; std::string cells; const char* message; };
    // The table stays twoGoodRows and only the list changes. Both directions are refused: German
    // 0-1 covers the filled "Null" in row 0, and French 0 leaves the empty cell in row 1 unnamed.
    // English follows the same rule as the translations.
    const Case cases[] = {
        { "a filled cell listed as empty",
          "empty English:\nempty Simplified Chinese: 0-1\nempty Traditional Chinese: 0-1\nempty German: 0-1\n"
          "empty Italian: 0-1\nempty French: 0-1\nempty Spanish: 0-1\n",
          "row 0, German: the cell list keeps this cell empty, but it holds \"Null\"" },
        { "an empty cell the list does not name",
          "empty English:\nempty Simplified Chinese: 0-1\nempty Traditional Chinese: 0-1\nempty German: 1\n"
          "empty Italian: 0-1\nempty French: 0\nempty Spanish: 0-1\n",
          "row 1, French: the cell is empty, but the cell list does not name it" },
        { "an English cell filled where the list keeps it empty",
          "empty English: 1\nempty Simplified Chinese: 0-1\nempty Traditional Chinese: 0-1\nempty German: 1\n"
          "empty Italian: 0-1\nempty French: 0-1\nempty Spanish: 0-1\n",
          "row 1, English: the cell list keeps this cell empty, but it holds \"One\"" },
    };

    for (const auto& c : cases)
    {
        fs::remove (output);
        const auto run = compile (twoGoodRows, 2, c.cells);

        EXPECT_NE (run.exitCode, 0) << c.what;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.what << ": " << run.output;
        // The mismatch is reported against the table and its row, although it takes both files to
        // find it.
        EXPECT_NE (run.output.find ("Texts.txt: row"), std::string::npos) << c.what << ": " << run.output;
        EXPECT_FALSE (fs::exists (output)) << c.what << ": a refused table must not leave output";
    }
}

TEST_F (TextTableCompiler, RefusesTranslationsThatMoveTheJoinPoints)
{
    struct Case { const char* what; std::string english, french; const char* message; };
    // Each pair breaks one rule. The blanks, colons, quotes and line feeds at either end must
    // match the English ones: "Count is: " ends with ": " but "Nombre : " ends with " : ". Line
    // feeds, tabs and percent signs must occur equally often, so 2 line feeds against 1 are
    // refused. Names must survive as whole words, which is why "KTX" does not count as "KT".
    const Case cases[] = {
        { "a dropped trailing colon", "Model :", "Mod\xC3\xA8le",
          "it ends with \"\" where the English text ends with \" :\"" },
        { "a French blank before a joining colon", "Count is: ", "Nombre : ",
          "it ends with \" : \" where the English text ends with \": \"" },
        { "a lost closing quote before the name", "\\\" is NOT ONLINE", "n'est pas ONLINE",
          "it starts with \"\" where the English text starts with \"\\\" \"" },
        { "a lost leading line feed", "\\nDo you want to proceed?", "Voulez-vous continuer ?",
          "it starts with \"\" where the English text starts with \"\\n\"" },
        { "a line feed too many", "Line one\\nline two.", "Ligne\\nun\\nligne deux.",
          "it holds 2 line feeds where the English text holds 1" },
        { "a tab dropped inside", "A\\tB", "A B", "it holds 0 tabs where the English text holds 1" },
        { "a dropped percent", "MIPs %", "MIPs pourcent", "it holds 0 \"%\" where the English text holds 1" },
        { "a translated product name", "Dante View", "Vue Dant\xC3\xA9", "it drops the name \"Dante\"" },
        { "a name found only inside another word", "KT Processors", "Processeurs KTX", "it drops the name \"KT\"" },
        { "a changed web address", "Go to www.harborline.example now", "Allez sur harborline.example",
          "it drops the name \"www.harborline.example\"" },
    };

    for (const auto& c : cases)
    {
        fs::remove (output);
        const auto run = compile (frenchRow (c.english, c.french), 1, frenchRowCells);

        EXPECT_NE (run.exitCode, 0) << c.what;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.what << ": " << run.output;
        EXPECT_NE (run.output.find ("Texts.txt: row 0, French: "), std::string::npos) << c.what << ": " << run.output;
        // Both texts are searched for in their escaped spelling, so the message must quote a line
        // feed as a backslash and an n and not as a real line break.
        EXPECT_NE (run.output.find ("English: \"" + c.english + "\""), std::string::npos) << c.what << ": " << run.output;
        EXPECT_NE (run.output.find ("French: \"" + c.french + "\""), std::string::npos) << c.what << ": " << run.output;
        EXPECT_FALSE (fs::exists (output)) << c.what << ": a refused table must not leave output";
    }
}

TEST_F (TextTableCompiler, AcceptsTranslationsThatKeepTheJoinPoints)
{
    struct Case { const char* what; std::string english, french; };
    // These mark the limits of the rules. A name still counts as a whole word when a hyphen or a
    // Chinese character follows it directly; the French column holds Chinese there just to try
    // this. An exclamation mark is not compared, so a blank may be added before it.
    const Case cases[] = {
        { "a kept blank and colon", "Model :", "Mod\xC3\xA8le :" },
        { "a fragment with a blank on each side", " to ", " en " },
        { "a kept closing quote and blank", "\\\" is NOT ONLINE, will skip.", "\\\" n'est PAS ONLINE, ignor\xC3\xA9." },
        { "kept line feeds at both ends", "\\n\\nError:\\n\\n", "\\n\\nErreur:\\n\\n" },
        { "a name joined to a word", "Dante View", "Dante-Ansicht" },
        { "a name beside Chinese", "Dante View", "Dante\xE8\xA7\x86\xE5\x9B\xBE" },
        { "other punctuation at the end", "Device not Online!", "Appareil pas Online !" },
    };

    for (const auto& c : cases)
    {
        // Needed for the check below: a file written by the case before would make it pass even if
        // this run wrote nothing.
        fs::remove (output);
        const auto run = compile (frenchRow (c.english, c.french), 1, frenchRowCells);

        EXPECT_EQ (run.exitCode, 0) << c.what << ": " << run.output;
        EXPECT_TRUE (fs::exists (output)) << c.what;
    }
}

TEST_F (TextTableCompiler, VerbatimCellsAreLeftToTheirWording)
{
    // The English text ends with " :" and the translation with " : ", so the pair breaks the rule
    // for ends.
    const auto row = frenchRow ("Company :", "Firma : ");

    // Shows first that the pair is refused without the verbatim line, so the success below can
    // only come from that line.
    EXPECT_NE (compile (row, 1, frenchRowCells).exitCode, 0);

    fs::remove (output);
    const auto run = compile (row, 1, frenchRowCells + "verbatim French: 0\n");
    EXPECT_EQ (run.exitCode, 0) << run.output;
}

TEST_F (TextTableCompiler, RefusesDamagedCellLists)
{
    struct Case { const char* what; std::string cells; const char* message; };
    const Case cases[] = {
        { "an unknown keyword", twoGoodRowsCells + "blank German: 1\n", "Texts.cells.txt: line 9: expected \"empty\" or \"verbatim\"" },
        { "an unknown language", twoGoodRowsCells + "verbatim Klingon: 1\n", "line 9: unknown language \"Klingon\"" },
        { "no colon", twoGoodRowsCells + "verbatim German 1\n", "line 9: expected a language and a colon" },
        { "a row past the table", twoGoodRowsCells + "verbatim German: 2\n", "line 9: row 2 is outside the table of 2 rows" },
        { "a backward range", twoGoodRowsCells + "verbatim German: 1-0\n", "line 9: the range 1-0 runs backwards" },
        { "a word for a row", twoGoodRowsCells + "verbatim German: one\n", "line 9: \"one\" is not a row or a range of rows" },
        { "a second line for a language", twoGoodRowsCells + "empty German: 0\n", "line 9: a second \"empty\" line for German" },
        { "verbatim English", twoGoodRowsCells + "verbatim English: 0\n", "line 9: the English column is the reference" },
        { "a language without its line", "empty English:\n", "no \"empty\" line for Simplified Chinese" },
        { "a cell both empty and verbatim", twoGoodRowsCells + "verbatim German: 1\n", "row 1 of German is listed both as empty and as verbatim" },
    };

    for (const auto& c : cases)
    {
        fs::remove (output);
        // The table itself is good, so only the list can cause the refusal.
        const auto run = compile (twoGoodRows, 2, c.cells);

        EXPECT_NE (run.exitCode, 0) << c.what;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.what << ": " << run.output;
        EXPECT_NE (run.output.find ("Texts.cells.txt"), std::string::npos) << c.what << ": " << run.output;
        EXPECT_FALSE (fs::exists (output)) << c.what << ": a refused table must not leave output";
    }
}

TEST_F (TextTableCompiler, RefusesAMissingCellList)
{
    // This test starts the command itself, because compile would create the cell list.
    const auto input = folder.addFile ("Texts.txt", twoGoodRows);
    const auto run = XrunCommand ({ HARBORLINE_TEXT_TABLE_COMPILER, input.string(), output.string(), "cells", "2",
                                    (folder.path() / "Missing.cells.txt").string() });

    EXPECT_NE (run.exitCode, 0);
    EXPECT_NE (run.output.find ("Missing.cells.txt: cannot read the file"), std::string::npos) << run.output;
    EXPECT_FALSE (fs::exists (output));
}
