#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    struct PackerRun
    {
        int exitCode = -1;
        std::string output;
    };

    class ResourcePacker : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::random_device seed;
            folder = fs::temp_directory_path() / ("resource_packer_test_" + std::to_string (seed()));
            fs::create_directories (folder);
        }

        void TearDown() override
        {
            std::error_code ignored;
            fs::remove_all (folder, ignored);
        }

        fs::path addFile (const std::string& relativePath, const std::string& content)
        {
            const auto path = folder / relativePath;
            fs::create_directories (path.parent_path());
            std::ofstream (path, std::ios::binary) << content;
            return path;
        }

        PackerRun pack (const std::vector<fs::path>& files)
        {
            std::string command = "'" HARBORLINE_RESOURCE_PACKER "' '" + generated().string() + "'";

            for (const auto& f : files)
                command += " '" + f.string() + "'";

            command += " 2>&1";

            PackerRun run;
            auto* pipe = popen (command.c_str(), "r");

            if (pipe == nullptr)
                return run;

            char buffer[512];

            while (auto n = fread (buffer, 1, sizeof (buffer), pipe))
                run.output.append (buffer, n);

            const auto status = pclose (pipe);
            run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            return run;
        }

        fs::path generated() const { return folder / "out" / "Table.cpp"; }

        std::string generatedText() const
        {
            std::ifstream in (generated());
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        fs::path folder;
    };
}

TEST_F (ResourcePacker, FailsNamingBothFilesWhenTwoFilesGiveOneName)
{
    fs::create_directories (generated().parent_path());

    struct Case { const char* first; const char* second; const char* name; };
    const Case cases[] = {
        { "a/Logo.png", "b/Logo.png", "Logo_png" },      // the same file name in two folders
        { "Panel.xml",  "Panel-xml",  "Panel_xml" },     // '.' and '-' both become '_'
        { "Panel_xml",  "Panel.xml",  "Panel_xml" },
    };

    for (const auto& c : cases)
    {
        const auto first = addFile (c.first, "one");
        const auto second = addFile (c.second, "two");

        const auto run = pack ({ first, second });

        EXPECT_NE (run.exitCode, 0) << c.first << " / " << c.second;
        EXPECT_NE (run.output.find (first.string()), std::string::npos) << run.output;
        EXPECT_NE (run.output.find (second.string()), std::string::npos) << run.output;
        EXPECT_NE (run.output.find (c.name), std::string::npos) << run.output;
        EXPECT_FALSE (fs::exists (generated())) << "a failed run must not leave a table";

        fs::remove (first);
        fs::remove (second);
    }
}

TEST_F (ResourcePacker, FailsNamingBothFilesWhenTwoNamesShareAHash)
{
    fs::create_directories (generated().parent_path());

    // 'A' * 31 + 'a' == 'B' * 31 + 'B'
    const auto first = addFile ("Aa", "one");
    const auto second = addFile ("BB", "two");

    const auto run = pack ({ first, second });

    EXPECT_NE (run.exitCode, 0);
    EXPECT_NE (run.output.find ("hash"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find (first.string()), std::string::npos) << run.output;
    EXPECT_NE (run.output.find (second.string()), std::string::npos) << run.output;
    EXPECT_FALSE (fs::exists (generated()));
}

TEST_F (ResourcePacker, FailsOnAnUnreadableFile)
{
    fs::create_directories (generated().parent_path());

    const auto run = pack ({ folder / "missing.png" });

    EXPECT_NE (run.exitCode, 0);
    EXPECT_NE (run.output.find ("missing.png"), std::string::npos) << run.output;
    EXPECT_FALSE (fs::exists (generated()));
}

TEST_F (ResourcePacker, WritesEntriesSortedByUnsignedHash)
{
    fs::create_directories (generated().parent_path());

    // Hashes: "b" 0x62, "a" 0x61, "\xE9" 0xFFFFFFE9 (largest when unsigned).
    const auto high = addFile ("\xE9", "high");
    const auto b = addFile ("b", "bee");
    const auto a = addFile ("a", "a\"?\\\n\x01" "7");

    const auto run = pack ({ high, b, a });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto text = generatedText();
    const auto posA = text.find ("{ 97u, \"a\"");
    const auto posB = text.find ("{ 98u, \"b\"");
    const auto posHigh = text.find ("{ 4294967273u,");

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
