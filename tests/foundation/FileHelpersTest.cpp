/*
 * Tests the file helpers: the MD5 digest of a file, the check of a document that carries its own
 * digest, rotating and versioned backups, and the loader for FIR coefficients. The tests work on
 * real files in temporary folders of their own. A document is signed by hashing it with a blank
 * value of 32 spaces and then putting the digest in that place, which withValue and digestOf do
 * together. Loader tests pass in a block with known bytes, so a refused file can be seen to leave
 * the caller's data alone.
 */
#include "foundation/XFileHelpers.h"
#include "XFakeTextLookup.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <juce_cryptography/juce_cryptography.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // Answers every message row with a text naming the row, so a test sees which rows were used.
    juce::String readText (const juce::File& file)
    {
        return file.loadFileAsString();
    }

    // Turns a block into a vector, so that a failed comparison prints the bytes.
    std::vector<juce::uint8> bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return { data, data + block.getSize() };
    }

    // Gives a fresh block for each attempt; its four bytes must still be there after a load that
    // fails.
    juce::MemoryBlock sentinelBlock()
    {
        const char bytes[] = { 'k', 'e', 'e', 'p' };
        return juce::MemoryBlock (bytes, sizeof (bytes));
    }

    const std::vector<juce::uint8> sentinelBytes { 'k', 'e', 'e', 'p' };

    // A document in the form the schematic writer produces, its value blank.
    // Non-ASCII text before the value, so characters and bytes count differently.
    const juce::String blankDocument = juce::String::fromUTF8 (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SCHEMATIC NAME=\"Gr\xc3\xb6\xc3\x9f" "e Halle\" FILE_HASH=\"                                \" RATE=\"1\">\n"
        "  <MODULE FILE_HASH=\"not the first one\"/>\n"
        "</SCHEMATIC>\n");

    juce::String withValue (const juce::String& document, const juce::String& value)
    {
        // 11 is the length of FILE_HASH=" with its opening quote. The search stops at the first
        // match, so the attribute on the MODULE line is left alone. The position counts
        // characters, which matters because the name before it holds two letters of two bytes
        // each.
        const auto quote = document.indexOf ("FILE_HASH=\"") + 11;
        return document.replaceSection (quote, 32, value);
    }

    juce::String digestOf (const juce::String& text)
    {
        // Hashes the UTF-8 bytes without a terminating zero, so the result matches the digest of a
        // file holding just this text.
        return juce::MD5 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString();
    }
}

//==============================================================================
TEST (FileDigest, IsTheLowerCaseMD5OfTheFileBytes)
{
    XTemporaryFolder folder;
    // The length is given because the text holds a zero byte, at which a plain C string would end
    // after "abc".
    const std::string bytes ("abc\0\xff\r\n", 7);
    const juce::File file (folder.addFile ("data.bin", bytes).string());

    EXPECT_EQ (XUtility::XgetFileMD5HexString (file), juce::MD5 (bytes.data(), bytes.size()).toHexString());

    const juce::File abc (folder.addFile ("abc.txt", "abc").string());
    // A fixed, well-known digest, so this check does not lean on the same MD5 class the one above
    // uses for its expected value.
    EXPECT_EQ (XUtility::XgetFileMD5HexString (abc), "900150983cd24fb0d6963f7d28e17f72");
}

TEST (FileDigest, EmptyMissingOrFolderGiveTheEmptyText)
{
    XTemporaryFolder folder;
    const juce::File empty (folder.addFile ("empty.xml", "").string());
    const auto subFolder = folder.getFolder().getChildFile ("sub");
    subFolder.createDirectory();

    // An empty file gives the empty text too, not the MD5 of zero bytes, so a caller cannot tell
    // it from a missing file by the result.
    const std::pair<const char*, juce::File> cases[] = {
        { "empty file", empty },
        { "missing file", folder.getFolder().getChildFile ("missing.xml") },
        { "folder", subFolder },
        { "no path", juce::File() },
    };

    for (const auto& [name, file] : cases)
        EXPECT_EQ (XUtility::XgetFileMD5HexString (file), "") << name;
}

//==============================================================================
TEST (FileHashCheck, AcceptsOnlyTheLowerCaseDigestOfTheBlankedDocument)
{
    XTemporaryFolder folder;
    const auto digest = digestOf (blankDocument);
    ASSERT_EQ (digest.length(), 32);

    // The first case is signed properly and the others each spoil one thing. Changing RATE after
    // signing leaves the digest in place but alters the text it was made from. The value that runs
    // past the end has 31 characters, one short of a digest.
    const std::pair<const char*, juce::String> cases[] = {
        { "correct digest", withValue (blankDocument, digest) },
        { "still blank", blankDocument },
        { "upper-case digest", withValue (blankDocument, digest.toUpperCase()) },
        { "digest of other text", withValue (blankDocument, digestOf (blankDocument + " ")) },
        { "document changed after the digest", withValue (blankDocument, digest).replace ("RATE=\"1\"", "RATE=\"2\"") },
        { "no FILE_HASH", withValue (blankDocument, digest).replace ("FILE_HASH", "FILE_HASX") },
        { "lower-case attribute name", withValue (blankDocument, digest).replace ("FILE_HASH", "file_hash") },
        { "value runs past the end", "<SCHEMATIC FILE_HASH=\"" + digest.substring (0, 31) },
        { "name at the very end", "<SCHEMATIC FILE_HASH" },
    };

    // Matched to the cases by index, so a new case needs its entry at the same place here.
    const bool expected[] = { true, false, false, false, false, false, false, false, false };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto file = folder.writeFile ("case" + juce::String ((int) i) + ".xml", cases[i].second);
        EXPECT_EQ (XUtility::XverifyFileHash (file), expected[i]) << cases[i].first;
    }
}

TEST (FileHashCheck, ADigestFillingTheTextToItsLastCharacterIsAccepted)
{
    XTemporaryFolder folder;
    // There is no closing quote, so the value's 32 characters end exactly where the text does. A
    // bounds check must allow the end of the value to equal the length of the text, and refuse
    // only what goes beyond it.
    const juce::String blank = "<S FILE_HASH=\"                                ";
    const auto file = folder.writeFile ("tight.xml", withValue (blank, digestOf (blank)));

    EXPECT_TRUE (XUtility::XverifyFileHash (file));
}

TEST (FileHashCheck, HonoursAByteOrderMarkAndNeverTrustsIllFormedBytes)
{
    XTemporaryFolder folder;
    // Signed from the text without any mark, so the marked files pass only if the mark is left out
    // of the hash and UTF-16 is hashed as its UTF-8 form.
    const auto signedDocument = withValue (blankDocument, digestOf (blankDocument));
    const std::string utf8 (signedDocument.toRawUTF8(), signedDocument.getNumBytesAsUTF8());

    std::string utf16 ("\xFF\xFE", 2);

    // The mark FF FE announces little-endian order, so the low byte goes first. The characters of
    // this document fit in 16 bits, so no surrogate pairs are needed.
    for (auto c : signedDocument)
    {
        utf16 += static_cast<char> (c & 0xFF);
        utf16 += static_cast<char> ((c >> 8) & 0xFF);
    }

    // JUCE's own text loading keeps an overlong zero, and the text then ends
    // there for the digest: whatever follows it could be changed unseen.
    const std::string signedPart = "<S FILE_HASH=\"" + std::string (32, ' ') + "\" NAME=\"";
    // Hashes only the part before the overlong zero, with the value still blank. A check that
    // stopped reading at that zero would find this digest correct.
    const auto partDigest = juce::MD5 (signedPart.data(), signedPart.size()).toHexString().toStdString();
    auto tampered = signedPart + "\xC0\x80\" CHANGED=\"unseen\"/>";
    // The position found in signedPart holds for the longer text too, because that text begins
    // with signedPart.
    tampered.replace (signedPart.find ("FILE_HASH=\"") + 11, 32, partDigest);

    struct Case { const char* name; std::string bytes; bool verified; };
    const Case cases[] = {
        { "UTF-8 mark",                 "\xEF\xBB\xBF" + utf8, true },
        { "UTF-16 mark",                utf16,                 true },
        { "text after an overlong zero", tampered,             false },
    };

    for (const auto& c : cases)
    {
        const juce::File file (folder.addFile (std::string (c.name) + ".xml", c.bytes).string());
        EXPECT_EQ (XUtility::XverifyFileHash (file), c.verified) << c.name;
    }
}

TEST (FileHashCheck, MissingFileOrFolderFails)
{
    XTemporaryFolder folder;

    EXPECT_FALSE (XUtility::XverifyFileHash (folder.getFolder().getChildFile ("missing.xml")));
    // A folder exists but has no text to read, so testing for existence alone would not be enough.
    EXPECT_FALSE (XUtility::XverifyFileHash (folder.getFolder()));
    EXPECT_FALSE (XUtility::XverifyFileHash (juce::File()));
}

//==============================================================================
namespace
{
    juce::File backupOf (const juce::File& file, int n)
    {
        // The suffix follows the whole name, extension included: "Project.xml" gives
        // "Project.xml_Backup_1".
        return juce::File (file.getFullPathName() + "_Backup_" + juce::String (n));
    }
}

TEST (RotatingBackups, ShiftOlderCopiesAndCopyTheFileToTheNewest)
{
    struct Case
    {
        const char* name;
        bool present[3];       // backups 1-3 before the rotation
        const char* after[3];  // their contents afterwards, null for absent
    };

    // Backup 2 goes to 3, 1 goes to 2 and the file itself to 1; an old third copy is lost. This
    // comes out right only if 2 moves before 1 does, otherwise "one" would end up in 3. A gap
    // moves along as well: with only 2 present, 2 is empty afterwards.
    const Case cases[] = {
        { "1 and 2 present",  { true, true, false },   { "current", "one", "two" } },
        { "all three present", { true, true, true },   { "current", "one", "two" } },
        { "none present",      { false, false, false }, { "current", nullptr, nullptr } },
        { "only 2 present",    { false, true, false },  { "current", nullptr, "two" } },
    };

    for (const auto& c : cases)
    {
        XTemporaryFolder folder;
        const auto project = folder.writeFile ("Project.xml", "current");
        const char* contents[] = { "one", "two", "three" };

        for (int n = 1; n <= 3; ++n)
            if (c.present[n - 1])
                folder.writeFile ("Project.xml_Backup_" + juce::String (n), contents[n - 1]);

        XUtility::XrotateBackupFiles (project);

        for (int n = 1; n <= 3; ++n)
        {
            const auto backup = backupOf (project, n);

            if (c.after[n - 1] == nullptr)
            {
                EXPECT_FALSE (backup.exists()) << c.name << ", backup " << n;
            }
            else
            {
                EXPECT_EQ (readText (backup), c.after[n - 1]) << c.name << ", backup " << n;
            }
        }

        // The project is copied, not moved, so it must still be there with its text unchanged.
        EXPECT_EQ (readText (project), "current") << c.name;
        // Three copies are the limit: the one pushed out of place 3 does not go on to a fourth.
        EXPECT_FALSE (backupOf (project, 4).exists()) << c.name;
    }
}

TEST (RotatingBackups, AMissingFileMakesNoNewNewestBackup)
{
    XTemporaryFolder folder;
    const auto project = folder.getFolder().getChildFile ("Project.xml");
    folder.writeFile ("Project.xml_Backup_1", "one");
    folder.writeFile ("Project.xml_Backup_2", "two");

    XUtility::XrotateBackupFiles (project);

    // The older copies still shift when the project is missing. Nothing takes the freed first
    // place, which shows that backup 1 was moved and not just copied.
    EXPECT_FALSE (backupOf (project, 1).exists());
    EXPECT_EQ (readText (backupOf (project, 2)), "one");
    EXPECT_EQ (readText (backupOf (project, 3)), "two");
    EXPECT_FALSE (project.exists());
}

TEST (VersionedBackup, CopiesBesideTheFileReplacingAnOldCopy)
{
    XTemporaryFolder folder;
    const auto project = folder.writeFile ("Project.xml", "opened");
    // A copy for the same version exists already; it is to be overwritten, without a second one
    // under another name.
    folder.writeFile ("Project.xml_4_0_0", "older copy");

    XUtility::XbackupFileWithVersion (project, "4_0_0");

    EXPECT_EQ (readText (folder.getFolder().getChildFile ("Project.xml_4_0_0")), "opened");
    EXPECT_EQ (readText (project), "opened");
}

TEST (VersionedBackup, VersionTextCannotLeadTheCopyOutOfTheFolder)
{
    // Slashes, backslashes and control characters each become one underscore, while dots and
    // blanks stay. So "../../escaped" turns into ".._.._escaped", which is a plain file name and
    // no longer a path.
    const std::pair<juce::String, juce::String> cases[] = {
        { "../../escaped",        "Project.xml_.._.._escaped" },
        { "x/../../escaped",      "Project.xml_x_.._.._escaped" },
        { "..\\..\\escaped",      "Project.xml_.._.._escaped" },
        { "/tmp/escaped",         "Project.xml__tmp_escaped" },
        { "4.0\n1\t2\x7f",        "Project.xml_4.0_1_2_" },
        { "4.2.1 beta",           "Project.xml_4.2.1 beta" },
    };

    for (const auto& [version, expectedName] : cases)
    {
        XTemporaryFolder folder;
        // The project lies two folders down, so a copy that climbed out of its folder would land
        // where the search at the end still finds it.
        const auto projectFolder = folder.getFolder().getChildFile ("a/b");
        projectFolder.createDirectory();
        const auto project = projectFolder.getChildFile ("Project.xml");
        project.replaceWithText ("opened");
        // Lets an unsanitised "x/../.." resolve, so a fault would show as an escaped file.
        projectFolder.getChildFile ("Project.xml_x").createDirectory();

        XUtility::XbackupFileWithVersion (project, version);

        EXPECT_EQ (readText (projectFolder.getChildFile (expectedName)), "opened") << version;

        // Searches all levels but counts files only, so the folder made above does not add to the
        // two.
        const auto everything = folder.getFolder().findChildFiles (juce::File::findFiles, true);
        EXPECT_EQ (everything.size(), 2) << version; // the project and its copy, nothing elsewhere
    }
}

TEST (BackupFiles, AFileWithoutPathTouchesNothingInTheWorkingFolder)
{
    XTemporaryFolder folder;
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // With an empty path a backup's name would be just its suffix, which resolves against the
    // working directory. The test therefore moves that directory to a folder holding files with
    // exactly those names and checks that they are left alone.
    ASSERT_TRUE (folder.getFolder().setAsCurrentWorkingDirectory());

    folder.writeFile ("_Backup_1", "someone else's");
    folder.writeFile ("_4_0_0", "someone else's");

    XUtility::XrotateBackupFiles (juce::File());
    XUtility::XbackupFileWithVersion (juce::File(), "4_0_0");

    EXPECT_EQ (readText (folder.getFolder().getChildFile ("_Backup_1")), "someone else's");
    EXPECT_EQ (readText (folder.getFolder().getChildFile ("_4_0_0")), "someone else's");
    EXPECT_FALSE (folder.getFolder().getChildFile ("_Backup_2").exists());

    // The working directory belongs to the whole process, so later tests need the old one back.
    previous.setAsCurrentWorkingDirectory();
}

//==============================================================================
class FIRCoefficientFile : public ::testing::Test
{
protected:
    juce::File write (const std::string& bytes)
    {
        // The running number gives every call its own file, so one test can hold several at once
        // without overwriting them.
        return juce::File (folder.addFile ("coefficients" + std::to_string (++fileCount) + ".txt", bytes).string());
    }

    // The tests do not pass this to the loader, yet the expected errors such as "message row 402"
    // rest on its answers.
    XFakeTextLookup lookup;
    XTemporaryFolder folder;
    int fileCount = 0;
};

TEST_F (FIRCoefficientFile, StoresEachNumberAsABigEndianFloat)
{
    auto block = sentinelBlock();
    juce::String error = "untouched";

    // The limit of 3 equals the amount of numbers in the file, so reaching it exactly is allowed.
    // Both a comma and a line break end a number here.
    ASSERT_TRUE (XUtility::XloadFIRCoefficientsFile (write ("0.5, -0.25\n1e-3\n"), block, 3, error));

    // 0.5 has the exponent field 126, which shifted into place gives 3F 00 00 00. For -0.25 the
    // field is 125 and the sign bit is set, giving BE 80 00 00. The highest byte is stored first.
    const std::vector<juce::uint8> expected { 0x3F, 0x00, 0x00, 0x00,
                                              0xBE, 0x80, 0x00, 0x00,
                                              0x3A, 0x83, 0x12, 0x6F };
    EXPECT_EQ (bytesOf (block), expected);
    // Success leaves the error text alone, so a caller reusing a variable has to clear it first.
    EXPECT_EQ (error, "untouched");
}

TEST_F (FIRCoefficientFile, SplitsNumbersAsTheFileFormatDefines)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<float> values;
    };

    // Once a number has been read, the rest up to the separator is skipped: "8;9 end" gives 8 and
    // "1", tab, "2" gives 1. A byte above 127 instead discards the number being read, and a new
    // one may start after it, so 12, such bytes, then 34 give 34. An unfinished exponent is
    // ignored, so "5e" is 5, and values too small for a float become zero with their sign kept.
    const std::vector<Case> cases = {
        { "no final separator",          "1,22",                    { 1.0f, 22.0f } },
        { "single digit last",           "1,2",                     { 1.0f, 2.0f } },
        { "carriage returns and blanks", "\r\n 0.5\r\n-2 ,+3",      { 0.5f, -2.0f, 3.0f } },
        { "lone decimal point",          "1, . ,2",                 { 1.0f, 0.0f, 2.0f } },
        { "text around numbers",         "taps: 7x,8;9 end",        { 7.0f, 8.0f } },
        { "tab is not a separator",      "1\t2,3",                  { 1.0f, 3.0f } },
        { "high byte drops the number",  "12\xc3\xa9" "34,5",       { 34.0f, 5.0f } },
        { "high byte in the second",     "1,2\x80" "9",             { 1.0f, 9.0f } },
        { "rounds to nearest float",     "0.1",                     { 0.1f } },
        { "just inside float range",     "3.4028234e38",            { std::numeric_limits<float>::max() } },
        { "exponent far below range",    "1e-9999999999,-1e-400",   { 0.0f, -0.0f } },
        { "zero with a huge exponent",   "0e9999999999",            { 0.0f } },
        { "a decimal point, not a comma, whatever the locale", "2.5", { 2.5f } },
        { "read as far as it is a number", "5e,7e+,0x10,1.5.5",     { 5.0f, 7.0f, 0.0f, 1.5f } },
        { "digits beyond double precision", "0.10000000000000000000000001", { 0.1f } },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock block;
        juce::String error;

        ASSERT_TRUE (XUtility::XloadFIRCoefficientsFile (write (c.text), block, 16, error)) << c.name;

        // Comparing bytes and not floats keeps 0.0 and -0.0 apart, as they differ in the sign bit.
        std::vector<juce::uint8> expected;

        for (auto value : c.values)
        {
            juce::uint32 bits;
            // Copies the bits without converting the value. Shifting by 24, 16, 8 and 0 then gives
            // the highest byte first on any machine: 1.0 is 0x3F800000 and becomes 3F 80 00 00.
            std::memcpy (&bits, &value, 4);

            for (int shift = 24; shift >= 0; shift -= 8)
                expected.push_back (static_cast<juce::uint8> (bits >> shift));
        }

        EXPECT_EQ (bytesOf (block), expected) << c.name;
    }
}

TEST_F (FIRCoefficientFile, ANumberThatIsNoFiniteFloatRefusesTheFile)
{
    // The largest float is about 3.4e38, so 1e39 is refused although a double can hold it. The
    // last text shows that one such number refuses the whole file, even between two good ones.
    const char* texts[] = {
        "1e9999999999",     // once an overflow inside the framework's number parser
        "-1e9999999999",
        "1e400",
        "1e39",             // a finite double, but no float
        "-1e39",
        "+inf",
        "-Infinity",
        "-nan",
        "0.5,1e39,0.25",
    };

    for (const auto* text : texts)
    {
        auto block = sentinelBlock();
        juce::String error;

        EXPECT_FALSE (XUtility::XloadFIRCoefficientsFile (write (text), block, 16, error)) << text;
        // The same message row is used for a file without any numbers, so the text does not tell
        // the two cases apart.
        EXPECT_EQ (error, "message row 402") << text;
        EXPECT_EQ (bytesOf (block), sentinelBytes) << text;
    }
}

TEST_F (FIRCoefficientFile, TooManyNumbersFailWithTheCountAndKeepTheBlock)
{
    const auto file = write ("1,2,3\n");
    auto block = sentinelBlock();
    juce::String error;

    EXPECT_FALSE (XUtility::XloadFIRCoefficientsFile (file, block, 2, error));
    // Reads as row 403, the count 3, then row 404: the amount found in the file is placed between
    // two message parts.
    EXPECT_EQ (error, "message row 4033message row 404");
    EXPECT_EQ (bytesOf (block), sentinelBytes);

    // Cleared by hand because a successful load does not touch the text.
    error = {};
    EXPECT_TRUE (XUtility::XloadFIRCoefficientsFile (file, block, 3, error));
    // Three numbers of four bytes each; the four old bytes are replaced, not added to.
    EXPECT_EQ (block.getSize(), 12u);
    EXPECT_EQ (error, "");
}

TEST_F (FIRCoefficientFile, UnreadableOrEmptyFilesFailWithTheirMessage)
{
    const auto missing = folder.getFolder().getChildFile ("missing.txt");
    const auto subFolder = folder.getFolder().getChildFile ("sub");
    subFolder.createDirectory();

    // What cannot be read, a folder included, gives row 401 followed by the full path. A file that
    // can be read but yields no number gives row 402 alone.
    const std::pair<juce::File, juce::String> cases[] = {
        { missing,               "message row 401" + missing.getFullPathName() },
        { subFolder,             "message row 401" + subFolder.getFullPathName() },
        { write (""),            "message row 402" },
        { write ("no numbers\n"), "message row 402" },
        { write ("-\xc2\xa0"),    "message row 402" }, // a number running into a non-ASCII byte is dropped
    };

    for (const auto& [file, message] : cases)
    {
        auto block = sentinelBlock();
        juce::String error;

        EXPECT_FALSE (XUtility::XloadFIRCoefficientsFile (file, block, 16, error)) << file.getFileName();
        EXPECT_EQ (error, message) << file.getFileName();
        EXPECT_EQ (bytesOf (block), sentinelBytes) << file.getFileName();
    }
}
