/*
 * Tests writing, checking and unpacking zip archives through the XUtility functions. Written
 * archives are judged by the system's unzip and by juce::ZipFile, and the reading tests feed the
 * functions archives built in memory. For damaged input, a good archive is built first, then its
 * bytes are patched or cut, and readWithEveryReader collects what three readers answer and leave
 * behind. Refusals are checked for side effects as well as for the return value: a block prefilled
 * with a marker must keep its bytes, and a target folder must not appear. Those checks mean
 * something only if the marker is set and the target is absent before the call.
 */
#include "foundation/XZipHelpers.h"
#include "XCommandRun.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
    const char* const unzipProgram = "/usr/bin/unzip";

    // The system's own reader, so archives are checked by code that is not ours.
    XCommandResult testWithUnzip (const juce::File& archive)
    {
        // The -t option makes unzip read every entry and compare checksums without writing files,
        // so an exit code of 0 means the whole archive could be read.
        return XrunCommand ({ unzipProgram, "-t", archive.getFullPathName().toStdString() });
    }

    juce::MemoryBlock readAll (const juce::File& file)
    {
        // The result of the load is ignored, so a file that is missing comes back as an empty
        // block and shows up as a failed comparison in the caller.
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    std::string asString (const juce::MemoryBlock& block)
    {
        return { static_cast<const char*> (block.getData()), block.getSize() };
    }

    // Builds an archive in memory from (name, content) entries, names stored as given.
    juce::MemoryBlock buildArchive (const std::vector<std::pair<juce::String, std::string>>& entries,
                                    int compressionLevel = 9)
    {
        juce::ZipFile::Builder builder;

        // The builder takes ownership of the streams and reads them only in writeToStream. The
        // last argument of the stream makes it keep its own copy of the content.
        for (const auto& [name, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (content.data(), content.size(), true),
                              compressionLevel, name, juce::Time::getCurrentTime());

        juce::MemoryBlock data;
        juce::MemoryOutputStream out (data, false);
        builder.writeToStream (out, nullptr);
        // The stream lets the block grow in larger steps than it needs. Flushing trims it to the
        // bytes written, and this has to happen before the return, while the stream is still
        // alive; otherwise slack could follow the end record.
        out.flush();
        return data;
    }

    std::string bytesOf (const juce::MemoryBlock& block)
    {
        return { static_cast<const char*> (block.getData()), block.getSize() };
    }

    juce::MemoryBlock blockOf (const std::string& bytes)
    {
        return { bytes.data(), bytes.size() };
    }

    // Every occurrence of the text (entry names stand in the local header and
    // in the directory) becomes the bytes of the same length.
    std::string withBytesFor (std::string archive, const std::string& text, const std::string& bytes)
    {
        // The search resumes behind the inserted bytes, so a replacement that contains the text
        // cannot loop. Equal lengths keep the stored name lengths and all offsets in the archive
        // true.
        for (auto at = archive.find (text); at != std::string::npos; at = archive.find (text, at + bytes.size()))
            archive.replace (at, text.size(), bytes);

        return archive;
    }

    // Overwrites bytes in the zip format's little-endian order, lowest byte first: the value 12
    // over two bytes becomes 0C 00. The range must already lie within the string, which is never
    // grown.
    void putUInt (std::string& archive, size_t at, juce::uint32 value, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i)
            archive[at + (size_t) i] = static_cast<char> (value >> (8 * i));
    }

    // The counterpart of putUInt. It starts at the highest byte and shifts, so the bytes 34 12
    // give 0x1234. Without the cast to uint8, a byte of 0x80 or above could be sign-extended and
    // overwrite the upper bits.
    juce::uint32 getUInt (const std::string& archive, size_t at, int numBytes)
    {
        juce::uint32 value = 0;

        for (int i = numBytes; --i >= 0;)
            value = (value << 8) | static_cast<juce::uint8> (archive[at + (size_t) i]);

        return value;
    }

    const std::string directoryEntrySignature = "PK\x01\x02";
    const std::string endRecordSignature = "PK\x05\x06";

    // An archive whose first directory entry (or end record) gets a field of its own.
    std::string withDirectoryField (const std::string& archive, size_t field, juce::uint32 value, int numBytes = 4)
    {
        auto changed = archive;
        // Takes the first match, so the entry data in front of the directory must not contain
        // these four bytes. The signature has to be present: npos plus the field would wrap round
        // to a small offset and patch unrelated bytes.
        putUInt (changed, archive.find (directoryEntrySignature) + field, value, numBytes);
        return changed;
    }

    std::string withEndRecordField (const std::string& archive, size_t field, juce::uint32 value, int numBytes)
    {
        auto changed = archive;
        // Searches from the back because the end record closes the archive, so equal bytes earlier
        // in the data are not taken for it.
        putUInt (changed, archive.rfind (endRecordSignature) + field, value, numBytes);
        return changed;
    }

    // What one pass of the readers answered, together with the traces it left: the marker block's
    // content after the memory reader, and whether the target folder exists after the extraction.
    struct ReaderResults
    {
        bool valid, firstEntryRead, extracted;
        std::string blockAfter;
        bool folderWritten;
    };

    // Runs all three readers over the bytes, each from a heap block of exactly
    // their size, and tells what each answered and left behind.
    ReaderResults readWithEveryReader (const std::string& bytes, const juce::File& target)
    {
        const auto data = blockOf (bytes);
        // Empty input is passed as a null pointer with size 0, so the readers have to cope with
        // that pair too.
        const void* start = bytes.empty() ? nullptr : data.getData();

        ReaderResults results {};
        results.valid = XUtility::XisValidZipData (start, bytes.size());

        // The marker shows whether a failing reader touched the caller's block; a refused archive
        // must leave exactly these four bytes.
        juce::MemoryBlock block ("keep", 4);
        results.firstEntryRead = XUtility::XunzipFirstEntryToMemory (start, bytes.size(), block);
        results.blockAfter = bytesOf (block);

        results.extracted = XUtility::XunzipDataToFolder (start, bytes.size(), target);
        // Says something about the extraction only if the target did not exist before, which is
        // why callers pass a fresh name.
        results.folderWritten = target.exists();
        return results;
    }

    // Repeatable pseudo-random bytes that deflate can hardly shrink; the same seed gives the same
    // content on every run.
    std::string someBytes (size_t size, unsigned seed)
    {
        std::string bytes (size, '\0');

        for (auto& b : bytes)
        {
            // Unsigned overflow wraps by definition and is part of the generator. With 32 bits,
            // seed 7 becomes 3429651764, and shifting that right by 16 gives 0xCC6C, so the first
            // byte is 0x6C. The lowest bits are skipped because they repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            b = static_cast<char> (seed >> 16);
        }

        return bytes;
    }
}

//==============================================================================
TEST (ZipWriting, OneDeflatedEntryUnderTheFileNameWithItsTime)
{
    ASSERT_TRUE (juce::File (unzipProgram).existsAsFile()) << "the tests need the system's unzip";

    XTemporaryFolder folder;
    const auto content = "<PROJECT>" + someBytes (5000, 7) + "</PROJECT>";
    const juce::File source (folder.addFile ("Project.xml", content).string());
    // Local time, on an even second as the format keeps it; past 31 seconds, where
    // storing whole seconds in the two-second field would spill into the minutes.
    const juce::Time stamp (2021, 2, 4, 5, 6, 46);
    // The format keeps 46 seconds as 23 in a five-bit field. Stored unhalved, 46 is 101110 in
    // binary, six bits, and the top one would land in the minutes.
    ASSERT_TRUE (source.setLastModificationTime (stamp));

    const auto archive = folder.getFolder().getChildFile ("backup.zip");
    ASSERT_TRUE (XUtility::XzipFile (archive.getFullPathName(), source));

    const auto result = testWithUnzip (archive);
    EXPECT_EQ (result.exitCode, 0) << result.output;

    // The -Z and -T options list the entries with times as sortable digits. Months count from 0 in
    // juce::Time, so the month 2 of the stamp appears as 03 here.
    const auto listing = XrunCommand ({ unzipProgram, "-Z", "-T", archive.getFullPathName().toStdString() });
    EXPECT_NE (listing.output.find ("20210304.050646 Project.xml"), std::string::npos) << listing.output;

    const auto data = readAll (archive);
    EXPECT_TRUE (XUtility::XisValidZipData (data.getData(), data.getSize()));

    // Compression method in the local header: 8 (deflate).
    ASSERT_GT (data.getSize(), 10u);
    EXPECT_EQ (static_cast<const juce::uint8*> (data.getData())[8], 8);

    // The stream refers to the block without copying it, and the zip reader refers to the stream,
    // so both have to outlive the reader.
    juce::MemoryInputStream in (data, false);
    juce::ZipFile zip (in);
    ASSERT_EQ (zip.getNumEntries(), 1);
    EXPECT_EQ (zip.getEntry (0)->filename, "Project.xml");
    EXPECT_EQ (zip.getEntry (0)->fileTime, stamp);

    juce::MemoryBlock extracted;
    ASSERT_TRUE (XUtility::XunzipFirstEntryToMemory (data.getData(), data.getSize(), extracted));
    EXPECT_EQ (asString (extracted), content);
}

TEST (ZipWriting, TimesTheFormatCannotHoldAreClamped)
{
    XTemporaryFolder folder;
    const juce::File source (folder.addFile ("Project.xml", "<PROJECT/>").string());
    const auto archive = folder.getFolder().getChildFile ("backup.zip");

    struct Case { const char* name; juce::Time fileTime; juce::Time entryTime; };
    // The year has seven bits counted from 1980, so the last one is 1980 + 127 = 2107, and the
    // last even second is 58. The third case lies two seconds above the lower limit and must pass
    // unchanged, which shows that clamping does not reach into the valid range.
    const Case cases[] = {
        { "before 1980", juce::Time (1970, 5, 1, 12, 0, 0),  juce::Time (1980, 0, 1, 0, 0, 0) },
        { "after 2107",  juce::Time (2200, 5, 1, 12, 0, 0),  juce::Time (2107, 11, 31, 23, 59, 58) },
        { "in range",    juce::Time (1980, 0, 1, 0, 0, 2),   juce::Time (1980, 0, 1, 0, 0, 2) },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (source.setLastModificationTime (c.fileTime)) << c.name;
        // Every round starts without an archive, so the entry read below was written in this
        // round.
        archive.deleteFile();
        ASSERT_TRUE (XUtility::XzipFile (archive.getFullPathName(), source)) << c.name;

        juce::ZipFile zip (archive);
        // Ends the test on a wrong count, because getEntry returns null for an index that does not
        // exist and the next line dereferences it.
        ASSERT_EQ (zip.getNumEntries(), 1) << c.name;
        EXPECT_EQ (zip.getEntry (0)->fileTime, c.entryTime) << c.name << ": " << zip.getEntry (0)->fileTime.toString (true, true);
    }
}

TEST (ZipWriting, InMemoryWithAFixedEntryNameWhateverTheFileIsCalled)
{
    XTemporaryFolder folder;
    const juce::File source (folder.addFile ("Project.xml", "<PROJECT/>").string());
    const auto archive = folder.getFolder().getChildFile ("upload.zip");
    const auto reference = folder.getFolder().getChildFile ("reference.zip");

    juce::MemoryBlock block;
    ASSERT_TRUE (XUtility::XzipFileAsZipFileEntry (source, block));
    // Has to come before the block is saved: at this point the source is the one file in the
    // folder, since the two archive paths are just names so far.
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "a file was written";
    ASSERT_TRUE (archive.replaceWithData (block.getData(), block.getSize()));

    const auto result = testWithUnzip (archive);
    EXPECT_EQ (result.exitCode, 0) << result.output;

    juce::ZipFile zip (archive);
    ASSERT_EQ (zip.getNumEntries(), 1);
    EXPECT_EQ (zip.getEntry (0)->filename, "zipFile.zip");

    // The file form's bytes but for the entry's name (of the same length here).
    ASSERT_TRUE (XUtility::XzipFile (reference.getFullPathName(), source));
    const auto referenceBytes = readAll (reference);
    std::string expected (static_cast<const char*> (referenceBytes.getData()), referenceBytes.getSize());

    // Both names have 11 characters, so the length fields and offsets of the reference stay right
    // after the swap. Searching again from the same place is fine, as the new name does not
    // contain the old one.
    for (auto at = expected.find ("Project.xml"); at != std::string::npos; at = expected.find ("Project.xml", at))
        expected.replace (at, 11, "zipFile.zip");

    EXPECT_EQ (std::string (static_cast<const char*> (block.getData()), block.getSize()), expected);
}

// Writes a large archive first, from 40000 bytes that hardly compress, then a tiny one to the same
// path. Leftover bytes or a leftover entry would make the result differ from a reference written
// to a new path.
TEST (ZipWriting, ReplacesAnExistingArchiveInsteadOfAppending)
{
    XTemporaryFolder folder;
    const juce::File big (folder.addFile ("big.bin", someBytes (40000, 3)).string());
    const juce::File small (folder.addFile ("small.xml", "<SMALL/>").string());
    const auto archive = folder.getFolder().getChildFile ("out.zip");
    const auto reference = folder.getFolder().getChildFile ("reference.zip");

    ASSERT_TRUE (XUtility::XzipFile (archive.getFullPathName(), big));
    ASSERT_TRUE (XUtility::XzipFile (archive.getFullPathName(), small));
    ASSERT_TRUE (XUtility::XzipFile (reference.getFullPathName(), small));

    EXPECT_EQ (readAll (archive), readAll (reference));

    const auto result = testWithUnzip (archive);
    EXPECT_EQ (result.exitCode, 0) << result.output;

    // Only the archive and the two sources are left: no temporary files.
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles), 4);
}

TEST (ZipWriting, FailsWithoutSourceOrWritableArchive)
{
    XTemporaryFolder folder;
    const juce::File source (folder.addFile ("Project.xml", "<PROJECT/>").string());
    const auto existing = folder.writeFile ("existing.zip", "old archive");
    const auto missing = folder.getFolder().getChildFile ("missing.xml");

    // sourceFails marks cases where the source itself is unusable, so the in-memory form has to
    // fail as well. In the others just the archive path is bad, and the in-memory form takes no
    // such path.
    struct Case { const char* name; juce::String archivePath; juce::File source; bool sourceFails; };
    const Case cases[] = {
        { "missing source",       existing.getFullPathName(), missing,            true },
        { "source without path",  existing.getFullPathName(), juce::File(),       true },
        { "source is a folder",   existing.getFullPathName(), folder.getFolder(), true },
        { "empty archive path",   "", source,                                     false },
        { "folder not there",     folder.getFolder().getChildFile ("no/such/out.zip").getFullPathName(), source, false },
        { "archive is a folder",  folder.getFolder().getFullPathName(), source,   false },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (XUtility::XzipFile (c.archivePath, c.source)) << c.name;

        if (c.sourceFails)
        {
            juce::MemoryBlock block ("kept", 4);
            EXPECT_FALSE (XUtility::XzipFileAsZipFileEntry (c.source, block)) << c.name;
            EXPECT_EQ (block, juce::MemoryBlock ("kept", 4)) << c.name;
        }
    }

    // The first three cases aimed at this file, so a failing source must be noticed before the old
    // archive is replaced or removed.
    EXPECT_EQ (existing.loadFileAsString(), "old archive");
    // A missing parent folder is a failure; it is not created on the way.
    EXPECT_FALSE (folder.getFolder().getChildFile ("no").exists());
    // Project.xml and existing.zip. A temporary file left behind by a failed attempt would raise
    // the count.
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

//==============================================================================
TEST (ZipReading, ValidOnlyWithAtLeastOneEntry)
{
    // Contains the signature of a local header in mid-text, so finding that signature somewhere is
    // not enough to count as an archive.
    const std::string text = "Just a text file, PK\x03\x04 and all.\n";
    // Consists of an end record without any entries: well formed as a zip, yet expected to be
    // invalid here.
    const auto noEntries = buildArchive ({});
    const auto oneEntry = buildArchive ({ { "a.txt", "a" } });
    // Gives the empty case a pointer that is not null, separate from the null case.
    const char byte = 0;

    struct Case { const char* name; const void* data; size_t size; bool valid; };
    // Half of the one-entry archive loses the directory's end and the end record, which stand
    // last.
    const Case cases[] = {
        { "null",            nullptr,              0,                    false },
        { "empty block",     &byte,                0,                    false },
        { "text",            text.data(),          text.size(),          false },
        { "no entries",      noEntries.getData(),  noEntries.getSize(),  false },
        { "one entry",       oneEntry.getData(),   oneEntry.getSize(),   true },
        { "cut short",       oneEntry.getData(),   oneEntry.getSize() / 2, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XisValidZipData (c.data, c.size), c.valid) << c.name;
}

TEST (ZipReading, FirstEntryOnlyIntoTheStartOfTheBlock)
{
    // Level 9 gives deflated entries and level 0 stored ones, so both ways of reading an entry are
    // covered.
    for (int level : { 9, 0 })
    {
        const auto data = buildArchive ({ { "first.txt", "one" }, { "second.txt", "two-two" } }, level);

        juce::MemoryBlock grown;
        ASSERT_TRUE (XUtility::XunzipFirstEntryToMemory (data.getData(), data.getSize(), grown)) << level;
        EXPECT_EQ (asString (grown), "one") << level;

        // A larger block keeps its size and its bytes after the entry.
        juce::MemoryBlock larger ("xxxxxxxx", 8);
        ASSERT_TRUE (XUtility::XunzipFirstEntryToMemory (data.getData(), data.getSize(), larger)) << level;
        // The three bytes of the entry overwrite the start, and the five remaining x stay. A
        // caller reusing a larger block therefore cannot take its size for the size of the entry.
        EXPECT_EQ (asString (larger), "onexxxxx") << level;
    }
}

// An empty first entry counts as a failure even though the second one has content: the reader does
// not move on to it.
TEST (ZipReading, EmptyFirstEntryOrNoArchiveFailAndKeepTheBlock)
{
    const auto emptyFirst = buildArchive ({ { "empty.txt", "" }, { "second.txt", "two" } });
    const std::string text = "not an archive";

    struct Case { const char* name; const void* data; size_t size; };
    const Case cases[] = {
        { "empty first entry", emptyFirst.getData(), emptyFirst.getSize() },
        { "text",              text.data(),          text.size() },
        { "null",              nullptr,              0 },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock block ("keep", 4);
        EXPECT_FALSE (XUtility::XunzipFirstEntryToMemory (c.data, c.size, block)) << c.name;
        EXPECT_EQ (asString (block), "keep") << c.name;
    }
}

//==============================================================================
TEST (ZipReading, AnEntryAboveTheCallersBoundIsRefusedBeforeItIsInflated)
{
    // A small bomb: two megabytes of zeros in a couple of kilobytes.
    const auto bomb = buildArchive ({ { "zipFile.zip", std::string (2 << 20, '\0') } });
    // Makes sure the fixture is a real bomb: 2097152 bytes of content have to fit in less than
    // 16384 bytes of archive.
    ASSERT_LT (bomb.getSize(), (size_t) 16384);

    struct Case { const char* name; juce::int64 bound; XUtility::EntryRead expected; std::string blockAfter; };
    // The bound is inclusive. With an entry of 2097152 bytes, a bound of 2097151 gives tooLarge
    // and 2097152 gives read. A refusal leaves the marker alone, while a successful read grows the
    // block to the full entry.
    const Case cases[] = {
        { "above the bound", 1 << 20, XUtility::EntryRead::tooLarge, "keep" },
        { "one byte above", (2 << 20) - 1, XUtility::EntryRead::tooLarge, "keep" },
        { "exactly the bound", 2 << 20, XUtility::EntryRead::read, std::string (2 << 20, '\0') },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock block ("keep", 4);
        EXPECT_EQ (XUtility::unzipFirstEntryWithin (bomb.getData(), bomb.getSize(), c.bound, block), c.expected) << c.name;
        EXPECT_EQ (asString (block), c.blockAfter) << c.name;
    }

    juce::MemoryBlock block;
    // Input that is no archive reports failed and not tooLarge, so callers can tell the two apart.
    EXPECT_EQ (XUtility::unzipFirstEntryWithin ("not a zip", 9, 1 << 20, block), XUtility::EntryRead::failed);
}

TEST (ZipExtraction, ExtractsEveryEntryIntoSubFoldersReplacingFiles)
{
    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("templates");
    // Longer than the new content, so overwriting in place without truncating would leave a
    // visible tail behind "alpha".
    folder.writeFile ("templates/a.txt", "old content that is longer");

    // The second entry needs two levels of folders that do not exist yet. The trailing slash of
    // the third marks a folder, which must be created although it holds no file.
    const auto data = buildArchive ({ { "a.txt", "alpha" }, { "sub/deeper/b.txt", "beta" }, { "empty/", "" } });
    ASSERT_TRUE (XUtility::XunzipDataToFolder (data.getData(), data.getSize(), target));

    EXPECT_EQ (target.getChildFile ("a.txt").loadFileAsString(), "alpha");
    EXPECT_EQ (target.getChildFile ("sub/deeper/b.txt").loadFileAsString(), "beta");
    EXPECT_TRUE (target.getChildFile ("empty").isDirectory());
}

TEST (ZipExtraction, RefusesEntriesThatLeaveTheFolderAndExtractsNothing)
{
    XTemporaryFolder folder;
    const auto outside = folder.getFolder().getChildFile ("evil");
    // A random name keeps the test from meeting, and then deleting, a real file in the user's home
    // folder.
    const auto homeName = "harborline_zip_escape_" + juce::Uuid().toString();
    const auto home = juce::File ("~").getChildFile (homeName);

    // Relative names that climb out with either kind of slash, an absolute path and a home path.
    // For example, a/b/../../../evil goes down two levels and up three, ending one level above the
    // target, exactly where the outside file would appear.
    const juce::String names[] = {
        "../evil",
        "a/../../evil",
        "a/b/../../../evil",
        "..\\evil",
        "a\\..\\..\\evil",
        "./../evil",
        outside.getFullPathName(),
        "~/" + homeName,
    };

    for (const auto& name : names)
    {
        // Yields a path that does not exist yet, next to where the escaping names point.
        const auto target = folder.getFolder().getChildFile ("inside").getNonexistentSibling();
        // The harmless entry comes first, so an extractor that checks names while writing would
        // leave good.txt behind. All names must be checked before anything is written.
        const auto data = buildArchive ({ { "good.txt", "fine" }, { name, "pwned" } });

        EXPECT_FALSE (XUtility::XunzipDataToFolder (data.getData(), data.getSize(), target)) << name;
        EXPECT_FALSE (outside.exists()) << name;
        EXPECT_FALSE (target.getChildFile ("good.txt").exists()) << name;

        // The home folder is not covered by the temporary folder's cleanup, so an escaped file is
        // removed here before the failure is recorded.
        if (home.exists())
        {
            home.deleteFile();
            ADD_FAILURE() << name << " wrote into the home folder";
        }
    }
}

TEST (ZipExtraction, CreatesNoSymbolicLinks)
{
    XTemporaryFolder folder;
    const auto secret = folder.writeFile ("secret.txt", "secret");
    const auto link = folder.getFolder().getChildFile ("link");
    ASSERT_TRUE (secret.createSymbolicLink (link, true));

    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream ("fine", 4, true), 9, "good.txt", juce::Time::getCurrentTime());
    builder.addFile (link, 9, "link");
    juce::MemoryBlock data;
    {
        // The stream's destructor trims the block to the bytes written, so the block must not be
        // read before this scope ends.
        juce::MemoryOutputStream out (data, false);
        builder.writeToStream (out, nullptr);
    }

    {
        // The fixture really carries a link entry.
        juce::MemoryInputStream in (data, false);
        juce::ZipFile zip (in);
        ASSERT_EQ (zip.getNumEntries(), 2);
        ASSERT_TRUE (zip.getEntry (1)->isSymbolicLink);
    }

    const auto target = folder.getFolder().getChildFile ("inside");
    EXPECT_FALSE (XUtility::XunzipDataToFolder (data.getData(), data.getSize(), target));
    EXPECT_FALSE (target.getChildFile ("link").existsAsFile());
    // existsAsFile follows links, so a link whose destination is missing would show up only in
    // this check.
    EXPECT_FALSE (target.getChildFile ("link").isSymbolicLink());
    EXPECT_FALSE (target.getChildFile ("good.txt").exists());
}

// Covers two different outcomes: a link standing where a file belongs is replaced by a real file
// and the extraction succeeds, while a link standing in for a sub-folder makes the extraction
// fail.
TEST (ZipExtraction, NeverWritesThroughALinkAlreadyInTheFolder)
{
    XTemporaryFolder folder;
    const auto target = folder.getFolder().getChildFile ("inside");
    ASSERT_TRUE (target.createDirectory());
    const auto outsideFile = folder.getFolder().getChildFile ("outside.txt");
    const auto outsideFolder = folder.getFolder().getChildFile ("elsewhere");
    ASSERT_TRUE (outsideFolder.createDirectory());

    // A dangling link where a file goes, and a link to a folder where a sub-folder goes.
    ASSERT_TRUE (outsideFile.createSymbolicLink (target.getChildFile ("payload.txt"), true));
    ASSERT_TRUE (outsideFolder.createSymbolicLink (target.getChildFile ("sub"), true));

    const auto first = buildArchive ({ { "payload.txt", "data" } });
    EXPECT_TRUE (XUtility::XunzipDataToFolder (first.getData(), first.getSize(), target));
    EXPECT_FALSE (outsideFile.exists());
    EXPECT_FALSE (target.getChildFile ("payload.txt").isSymbolicLink());
    EXPECT_EQ (target.getChildFile ("payload.txt").loadFileAsString(), "data");

    const auto second = buildArchive ({ { "sub/x.txt", "data" } });
    EXPECT_FALSE (XUtility::XunzipDataToFolder (second.getData(), second.getSize(), target));
    EXPECT_FALSE (outsideFolder.getChildFile ("x.txt").exists());
}

//==============================================================================
TEST (ZipChecking, RefusesEntryNamesThatAreNotUtf8AndWritesNothing)
{
    XTemporaryFolder folder;
    // The second entry's name is patched; the first entry alone would be fine.
    const auto archive = bytesOf (buildArchive ({ { "good.txt", "fine" }, { "src.tXt", "text" } }));

    struct Case { const char* name; std::string bytes; };
    // Each replacement has the seven bytes of src.tXt. In the fourth, E2 calls for two
    // continuation bytes but the name ends after one. The last gives its length explicitly, as the
    // string would otherwise stop at the zero byte.
    const Case cases[] = {
        { "stray byte",                 "src.t\xAFt" },
        { "overlong zero",              "src\xC0\x80xt" },
        { "surrogate",                  "sr\xED\xA0\x80xt" },
        { "lead cut by the name's end", "src.t\xE2\x82" },
        { "zero byte",                  std::string ("src\0.xt", 7) },
    };

    for (const auto& c : cases)
    {
        const auto target = folder.getFolder().getChildFile ("inside").getNonexistentSibling();
        const auto results = readWithEveryReader (withBytesFor (archive, "src.tXt", c.bytes), target);

        EXPECT_FALSE (results.valid) << c.name;
        EXPECT_FALSE (results.firstEntryRead) << c.name;
        EXPECT_EQ (results.blockAfter, "keep") << c.name;
        EXPECT_FALSE (results.extracted) << c.name;
        EXPECT_FALSE (results.folderWritten) << c.name;
    }

    // Well-formed names of any script pass.
    const auto target = folder.getFolder().getChildFile ("names");
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, so the e would become part of the \x9F escape.
    const auto named = bytesOf (buildArchive ({ { juce::String (juce::CharPointer_UTF8 ("Gr\xC3\xB6\xC3\x9F" "e.txt")), "x" } }));
    EXPECT_TRUE (XUtility::XunzipDataToFolder (named.data(), named.size(), target));
    EXPECT_TRUE (target.getChildFile (juce::CharPointer_UTF8 ("Gr\xC3\xB6\xC3\x9F" "e.txt")).existsAsFile());
}

TEST (ZipChecking, EveryTruncationOfAnArchiveIsRefused)
{
    XTemporaryFolder folder;
    const auto archive = bytesOf (buildArchive ({ { "src.txt", "Some text to keep: " + someBytes (64, 5) } }));

    // Without this baseline, the loop below could pass merely because the readers refuse the
    // archive for some other reason.
    const auto whole = readWithEveryReader (archive, folder.getFolder().getChildFile ("whole"));
    ASSERT_TRUE (whole.valid && whole.firstEntryRead && whole.extracted) << "the archive itself must be good";

    // Runs from 0 bytes, where the readers get a null pointer, to one byte less than the whole.
    // Every cut damages the end record, since that stands last.
    for (size_t size = 0; size < archive.size(); ++size)
    {
        // The size in the name gives every cut its own target, so a folder written by one round
        // cannot affect the next.
        const auto target = folder.getFolder().getChildFile ("cut" + juce::String ((int) size));
        const auto results = readWithEveryReader (archive.substr (0, size), target);

        EXPECT_FALSE (results.valid) << "cut to " << size << " of " << archive.size();
        EXPECT_FALSE (results.firstEntryRead) << "cut to " << size;
        EXPECT_EQ (results.blockAfter, "keep") << "cut to " << size;
        EXPECT_FALSE (results.extracted) << "cut to " << size;
        EXPECT_FALSE (results.folderWritten) << "cut to " << size;
    }
}

TEST (ZipChecking, DeclaredSizesAndOffsetsMustFitTheBytesPresent)
{
    XTemporaryFolder folder;
    const auto deflated = bytesOf (buildArchive ({ { "src.txt", someBytes (2000, 11) } }));
    const auto stored = bytesOf (buildArchive ({ { "src.txt", "stored text" } }, 0));
    const auto compressedSize = getUInt (deflated, deflated.find (directoryEntrySignature) + 20, 4);

    // Directory entry: sizes at 20 and 24, local header offset at 42.
    // End record: entry count at 10, directory offset at 16, comment length at 20.
    struct Case { const char* name; std::string bytes; };
    // Each case changes one declaration and leaves the data alone, apart from the empty archive.
    // Offset 1 lies inside the real local header, so no signature starts there. The stored entry
    // claims 12 bytes where its text has 11. The end record claims two entries over a directory of
    // one, or a comment of 40 bytes that the archive does not hold.
    const Case cases[] = {
        { "2 GiB declared",                   withDirectoryField (deflated, 24, 0x7FFFFFFF) },
        { "compressed size past the end",     withDirectoryField (deflated, 20, 0x10000000) },
        { "local header past the end",        withDirectoryField (deflated, 42, 0xFFFFFF00) },
        { "local header not there",           withDirectoryField (deflated, 42, 1) },
        { "unknown compression method",       withDirectoryField (deflated, 10, 12, 2) },
        { "stored entry declaring more",      withDirectoryField (stored, 24, 12) },
        { "more entries than the directory",  withEndRecordField (deflated, 10, 2, 2) },
        { "directory offset past the end",    withEndRecordField (deflated, 16, 0x00FFFFFF, 4) },
        { "comment cut short",                withEndRecordField (deflated, 20, 40, 2) },
        { "empty archive",                    bytesOf (buildArchive ({})) },
    };

    for (const auto& c : cases)
    {
        const auto target = folder.getFolder().getChildFile ("inside").getNonexistentSibling();
        const auto results = readWithEveryReader (c.bytes, target);

        EXPECT_FALSE (results.valid) << c.name;
        EXPECT_FALSE (results.firstEntryRead) << c.name;
        EXPECT_EQ (results.blockAfter, "keep") << c.name;
        EXPECT_FALSE (results.extracted) << c.name;
        EXPECT_FALSE (results.folderWritten) << c.name;
    }

    // Data that stops short of what the entry declares: the readers fail
    // rather than hand over, or leave as extracted, a part of it.
    const auto shortData = withDirectoryField (deflated, 20, compressedSize / 2);
    const auto overstated = bytesOf (buildArchive ({ { "src.txt", someBytes (200, 13) } }));
    // The entry holds 200 bytes but declares 150000, so inflating runs out of data long before the
    // declared size.
    const auto overstatedBy = withDirectoryField (overstated, 24, 150000);

    for (const auto& [name, bytes] : { std::pair<const char*, std::string> { "compressed data cut", shortData },
                                       std::pair<const char*, std::string> { "size overstated", overstatedBy } })
    {
        const auto target = folder.getFolder().getChildFile ("short").getNonexistentSibling();
        const auto results = readWithEveryReader (bytes, target);

        // Neither the validity check nor the folder's existence is tested here, unlike above:
        // these declarations fit the bytes present, and the shortfall appears only when the entry
        // is unpacked.
        EXPECT_FALSE (results.firstEntryRead) << name;
        EXPECT_EQ (results.blockAfter, "keep") << name << ": the block grows only once the whole entry is read";
        EXPECT_FALSE (results.extracted) << name;
    }
}
