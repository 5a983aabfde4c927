#include "XCommandRun.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
    class TextTableCompiler : public ::testing::Test
    {
    protected:
        XCommandResult compile (const std::string& table, int rows) const
        {
            const auto input = folder.addFile ("Texts.txt", table);
            return XrunCommand ({ HARBORLINE_TEXT_TABLE_COMPILER, input.string(), output.string(),
                                  "cells", std::to_string (rows) });
        }

        XTemporaryFolder folder;
        fs::path output = folder.path() / "cells.cpp";
    };

    const std::string twoGoodRows = "# a comment\n"
                                    "0 \"Zero\" \"\" \"\" \"Null\" \"\" \"\" \"\"\n"
                                    "\n"
                                    "1 \"One\" \"\" \"\" \"\" \"\" \"\" \"\"\n";
}

TEST_F (TextTableCompiler, WritesEveryCellInRowOrder)
{
    const auto run = compile (twoGoodRows, 2);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto text = XTemporaryFolder::readFile (output);
    EXPECT_NE (text.find ("const char* const cells[14]"), std::string::npos) << text;
    EXPECT_NE (text.find ("/* 0 */ \"Zero\", \"\", \"\", \"Null\", \"\", \"\", \"\",\n"), std::string::npos) << text;
    EXPECT_NE (text.find ("/* 1 */ \"One\","), std::string::npos) << text;
}

TEST_F (TextTableCompiler, KeepsEscapesBlanksAndUTF8Exactly)
{
    const auto run = compile ("0 \" a\\nb\\t\\\"c\\\\ \" \"\xE4\xB8\xAD\" \"\" \"\" \"\" \"\" \"\"\n", 1);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto text = XTemporaryFolder::readFile (output);
    // " a", LF, "b", TAB, quote, "c", backslash, blank; then the three UTF-8 bytes.
    EXPECT_NE (text.find ("\" a\\012b\\011\\042c\\134 \", \"\\344\\270\\255\""), std::string::npos) << text;
}

TEST_F (TextTableCompiler, RefusesDamagedTables)
{
    struct Case { const char* what; std::string table; int rows; const char* message; };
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
        fs::remove (output);
        const auto run = compile (c.table, c.rows);

        EXPECT_NE (run.exitCode, 0) << c.what;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.what << ": " << run.output;
        EXPECT_NE (run.output.find ("Texts.txt"), std::string::npos) << c.what << ": " << run.output;
        EXPECT_FALSE (fs::exists (output)) << c.what << ": a refused table must not leave output";
    }
}
