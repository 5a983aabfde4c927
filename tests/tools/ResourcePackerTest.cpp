/*
 * Runs the resource packer as a separate process and checks either the table it writes or the way
 * it refuses its input. The fixture gives a test its own temporary folder and an output path
 * inside it, so a table found there came from that test's run. Refused runs must exit with a
 * non-zero code, name the files at fault and leave no table. The successful run has its table read
 * back as text to check order and escaping.
 */
#include "XCommandRun.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
    class ResourcePacker : public ::testing::Test
    {
    protected:
        // The output path goes first and the inputs follow in the order given, so a test can pass
        // them unsorted.
        XCommandResult pack (const std::vector<fs::path>& files) const
        {
            std::vector<std::string> arguments { HARBORLINE_RESOURCE_PACKER, output.string() };

            for (const auto& f : files)
                arguments.push_back (f.string());

            return XrunCommand (arguments);
        }

        XTemporaryFolder folder;
        // Must stay below folder: members are initialised in the order they are declared, and this
        // path is built from folder.path().
        fs::path output = folder.path() / "Table.cpp";
    };
}

TEST_F (ResourcePacker, FailsNamingBothFilesWhenTwoFilesGiveOneName)
{
    struct Case { const char* first; const char* second; const char* name; };
    const Case cases[] = {
        { "a/Logo.png", "b/Logo.png", "Logo_png" },      // the same file name in two folders
        { "Panel.xml",  "Panel-xml",  "Panel_xml" },     // '.' and '-' both become '_'
        { "Panel_xml",  "Panel.xml",  "Panel_xml" },
    };

    for (const auto& c : cases)
    {
        const auto first = folder.addFile (c.first, "one");
        const auto second = folder.addFile (c.second, "two");

        const auto run = pack ({ first, second });

        EXPECT_NE (run.exitCode, 0) << c.first << " / " << c.second;
        EXPECT_NE (run.output.find (first.string()), std::string::npos) << run.output;
        EXPECT_NE (run.output.find (second.string()), std::string::npos) << run.output;
        EXPECT_NE (run.output.find (c.name), std::string::npos) << run.output;
        EXPECT_FALSE (fs::exists (output)) << "a failed run must not leave a table";

        // The folder outlives the loop, and Panel.xml is used by two cases, so a case clears its
        // files before the next begins.
        fs::remove (first);
        fs::remove (second);
    }
}

TEST_F (ResourcePacker, FailsNamingBothFilesWhenTwoNamesShareAHash)
{
    // 'A' * 31 + 'a' == 'B' * 31 + 'B'
    const auto first = folder.addFile ("Aa", "one");
    // 65 * 31 + 97 and 66 * 31 + 66 both give 2112, so the names differ and only the hashes clash.
    const auto second = folder.addFile ("BB", "two");

    const auto run = pack ({ first, second });

    EXPECT_NE (run.exitCode, 0);
    EXPECT_NE (run.output.find ("hash"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find (first.string()), std::string::npos) << run.output;
    EXPECT_NE (run.output.find (second.string()), std::string::npos) << run.output;
    EXPECT_FALSE (fs::exists (output));
}

TEST_F (ResourcePacker, FailsOnAnUnreadableFile)
{
    const auto run = pack ({ folder.path() / "missing.png" });

    EXPECT_NE (run.exitCode, 0);
    EXPECT_NE (run.output.find ("missing.png"), std::string::npos) << run.output;
    EXPECT_FALSE (fs::exists (output));
}

TEST_F (ResourcePacker, WritesEntriesSortedByUnsignedHash)
{
    // Hashes: "b" 0x62, "a" 0x61, "\xE9" 0xFFFFFFE9 (largest when unsigned).
    const auto high = folder.addFile ("\xE9", "high");
    const auto b = folder.addFile ("b", "bee");
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // so an unsplit 7 would become part of the escape.
    const auto a = folder.addFile ("a", "a\"?\\\n\x01" "7");

    // The files are passed in the reverse of the expected order, so a table left in input order
    // fails the comparisons below.
    const auto run = pack ({ high, b, a });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto text = XTemporaryFolder::readFile (output);
    const auto posA = text.find ("{ 97u, \"a\"");
    const auto posB = text.find ("{ 98u, \"b\"");
    // As a signed byte 0xE9 is -23, and 2^32 - 23 is 4294967273. A signed comparison would put
    // this entry first instead of last.
    const auto posHigh = text.find ("{ 4294967273u, \"\\351\"");

    // npos is the largest value of its type, so without these asserts a missing last entry would
    // still pass the less-than checks.
    ASSERT_NE (posA, std::string::npos) << text;
    ASSERT_NE (posB, std::string::npos) << text;
    ASSERT_NE (posHigh, std::string::npos) << text;
    EXPECT_LT (posA, posB);
    EXPECT_LT (posB, posHigh);

    // Quotes, backslashes, question marks and control bytes are escaped as three
    // octal digits, so the digit that follows stays a plain character.
    EXPECT_NE (text.find ("\"a\\042\\077\\134\\012\\0017\""), std::string::npos) << text;
    EXPECT_NE (text.find ("XresourceCount = 3;"), std::string::npos) << text;
}
