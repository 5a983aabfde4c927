/*
 * Checks the loading, checking and rebuilding of firmware images in three formats, and the reading
 * of a boot ID from a file. Tavrin images carry a text tag at their end, Dravik images are zip
 * archives around a frame with CRC and length, and recovery files are split into parts from which
 * a new Dravik archive can be built. The tests assemble their input byte by byte with the helpers
 * below, spoil one property at a time, and check the result, the error text, the log and that a
 * failed load leaves the object as it was.
 */
#include "model/XDravikFirmware.h"
#include "model/XDravikRecoveryFirmware.h"
#include "model/XTavrinFirmware.h"

#include "foundation/XLog.h"
#include "XDataHolderTestHelpers.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace DataHolderTest;

namespace
{
    // Preset into error strings, so that a call which never writes its message can be told from
    // one that writes an empty message.
    const juce::String untouched = "untouched";

    juce::File writeTestFile (const XTemporaryFolder& folder, const juce::String& name, const std::string& bytes)
    {
        return juce::File (folder.addFile (name.toStdString(), bytes).string());
    }

    /** A framed rack image: CRC, L, then the payload; the deltas spoil one field on purpose. */
    std::string rackImage (const std::string& payload, juce::int64 lengthDelta = 0, juce::uint32 crcDelta = 0)
    {
        // The CRC covers the length field and the payload, so these are put together first. A
        // lengthDelta therefore goes in under a matching CRC: 19 payload bytes with -1 give L = 18
        // and a valid checksum. The crcDelta is applied last and spoils the checksum alone.
        std::string rest;
        appendUInt32BigEndian (rest, (juce::uint32) ((juce::int64) payload.size() + lengthDelta));
        rest += payload;

        std::string image;
        appendUInt32BigEndian (image, bitwiseCRC32 (rest.data(), rest.size()) ^ crcDelta);
        return image + rest;
    }

    /** A zip archive with one entry holding the bytes. */
    std::string zipOf (const std::string& entryName, const std::string& entry)
    {
        juce::MemoryOutputStream out;
        juce::ZipFile::Builder builder;
        // The builder takes ownership of the stream, and the stream keeps its own copy of the
        // bytes (true). The 9 is the strongest compression level.
        builder.addEntry (new juce::MemoryInputStream (entry.data(), entry.size(), true), 9, entryName,
                          juce::Time::getCurrentTime());
        EXPECT_TRUE (builder.writeToStream (out, nullptr));
        return asString (out.getMemoryBlock());
    }

    // Six bytes in all: four fixed ones, then the high and the low byte of the type code.
    std::string recoveryPrefix (juce::uint8 high, juce::uint8 low)
    {
        return std::string ("\x01\x02\x03\x04") + (char) high + (char) low;
    }
}

//==============================================================================
TEST (TavrinFirmware, TheTagReadsHexDigitsOnlyAndMismatchesNameBothSides)
{
    XFakeTextLookup texts;
    XTemporaryFolder folder;
    XTavrinFirmware::Ptr firmware (new XTavrinFirmware());
    juce::String loadError;
    // The tag is the last six characters: four for the type code, here "  1a", and two for the sub
    // code, here "00".
    ASSERT_TRUE (firmware->XloadFirmwareFile (1, writeTestFile (folder, "a.img", "IMAGEDATA  1a00").getFullPathName(), loadError));

    struct Case { const char* name; juce::uint16 type; juce::uint8 sub; bool valid; const char* error; };
    // The message quotes the tag as it stands in the file, blanks included, and then the wanted
    // value as hex without padding, hence "00->1". In the last case both codes differ but only the
    // sub code is reported, because it is compared first.
    const Case cases[] = {
        { "matching",            0x1a, 0, true,  "" },
        { "other type code",     0x1b, 0, false, "message row 2130x  1a->1b" },
        { "other sub code",      0x1a, 1, false, "message row 2130x00->1" },
        { "sub code first",      0x1b, 0x10, false, "message row 2130x00->10" },
    };

    for (const auto& c : cases)
    {
        juce::String error = untouched;
        EXPECT_EQ (firmware->XverifyFirmwareType (c.type, c.sub, error), c.valid) << c.name;
        // A match must leave the error string alone, so it still holds the preset text.
        EXPECT_EQ (error, c.valid ? untouched : juce::String (c.error)) << c.name;
    }

    juce::String error;
    // Only the last six characters count. The hex digits in front of "404000" must not be drawn
    // into the type code.
    ASSERT_TRUE (firmware->XloadFirmwareFile (1, writeTestFile (folder, "b.img", "0BC80200404000").getFullPathName(), error));
    EXPECT_TRUE (firmware->XverifyFirmwareType (0x4040, 0, error));
    EXPECT_FALSE (firmware->XverifyFirmwareType (0x2021, 0, error));
    EXPECT_EQ (error, "message row 2130x4040->2021");

    // The dots take the place of the blanks and are skipped as non-hex characters, so "..1A" reads
    // as 0x1a.
    ASSERT_TRUE (firmware->XloadFirmwareFile (1, writeTestFile (folder, "c.img", "..1A0F").getFullPathName(), error));
    EXPECT_TRUE (firmware->XverifyFirmwareType (0x1a, 0x0f, error)) << "upper-case digits";
}

TEST (TavrinFirmware, RetaggingWritesTheTypeCodePaddedWithBlanks)
{
    XTemporaryFolder folder;
    XTavrinFirmware::Ptr firmware (new XTavrinFirmware());
    juce::String error;
    ASSERT_TRUE (firmware->XloadFirmwareFile (1, writeTestFile (folder, "a.img", "IMAGEDATA  1a00").getFullPathName(), error));

    // The code is aligned to the right in its four characters, so 0x2f becomes "  2f" while 0x4040
    // fills the field. The sub code and the total length stay as they were.
    firmware->XreplaceFirmwareTypeCode (0x2f);
    EXPECT_EQ (asString (firmware->getData()), "IMAGEDATA  2f00");
    firmware->XreplaceFirmwareTypeCode (0x4040);
    EXPECT_EQ (asString (firmware->getData()), "IMAGEDATA404000");
    EXPECT_TRUE (firmware->XverifyFirmwareType (0x4040, 0, error));
}

TEST (TavrinFirmware, AnImageShorterThanItsTagIsNeitherVerifiedNorRetagged)
{
    XFakeTextLookup texts;
    XTemporaryFolder folder;
    XTavrinFirmware::Ptr firmware (new XTavrinFirmware());
    juce::String error;
    // Four bytes are enough to load, but not for the six characters of the tag. Retagging then
    // does nothing, and verifying fails with its own message instead of comparing codes.
    ASSERT_TRUE (firmware->XloadFirmwareFile (1, writeTestFile (folder, "a.img", "1a00").getFullPathName(), error));

    firmware->XreplaceFirmwareTypeCode (0x2f);
    EXPECT_EQ (asString (firmware->getData()), "1a00");
    EXPECT_FALSE (firmware->XverifyFirmwareType (0x1a, 0, error));
    EXPECT_EQ (error, "message row 211");
}

TEST (TavrinFirmware, LoadingRefusesUnusablePathsAndEmptyFiles)
{
    XFakeTextLookup texts;
    XTemporaryFolder folder;
    const auto empty = writeTestFile (folder, "empty.img", "");

    XTavrinFirmware::Ptr firmware (new XTavrinFirmware());
    juce::String error = untouched;
    // A good image of kind 2 is loaded first. The failing loads below pass kind 3, so a change
    // made before the refusal would show up at the end of the test.
    ASSERT_TRUE (firmware->XloadFirmwareFile (2, writeTestFile (folder, "good.img", "GOOD  1a00").getFullPathName(), error));
    EXPECT_EQ (firmware->getKind(), 2);
    EXPECT_EQ (firmware->getSize(), 10u);

    // A FIFO would hold the opening until a writer came; a device is no image.
    const auto fifo = folder.getFolder().getChildFile ("fifo.img");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zeros = folder.getFolder().getChildFile ("zeros.img");
    // The link has an ordinary file name, but reading its target would never end, so the loader
    // has to judge what the link leads to.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zeros, true));

    struct Case { const char* name; juce::String path; };
    const Case cases[] = {
        { "empty path",   {} },
        { "folder",       folder.getFolder().getFullPathName() },
        { "missing file", folder.getFolder().getChildFile ("none.img").getFullPathName() },
        { "FIFO",         fifo.getFullPathName() },
        { "link to a device", zeros.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        // These paths are refused silently, with neither an error text nor a log entry. The empty
        // file further down produces both.
        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (firmware->XloadFirmwareFile (3, c.path, error)) << c.name;
        EXPECT_EQ (error, untouched) << c.name;
        EXPECT_TRUE (log.getMessages().isEmpty()) << c.name;
    }

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (firmware->XloadFirmwareFile (3, empty.getFullPathName(), error));
    EXPECT_EQ (error, "message row 211");
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XTavrinFirmware::XloadFirmwareFile: invalid firmware size for file:" + empty.getFullPathName()));

    EXPECT_EQ (asString (firmware->getData()), "GOOD  1a00") << "failed loads keep the last image";
    EXPECT_EQ (firmware->getKind(), 2);

    firmware->XsetDescription ("USB Serial (ttyUSB0)");
    EXPECT_EQ (firmware->getDescription(), "USB Serial (ttyUSB0)");
}

//==============================================================================
TEST (RackImageFrame, UsesTheStandardCRC32)
{
    // The nine digits are the customary check input for CRC-32, and a wrong polynomial or bit
    // order would change the result. The frames in these tests get their checksums from
    // bitwiseCRC32, so computeCRC is pinned here to a known value of its own.
    const std::string check = "123456789";
    EXPECT_EQ (RackImageFrame::computeCRC (reinterpret_cast<const juce::uint8*> (check.data()), check.size()), 0xCBF43926u);
}

TEST (DravikFirmware, ChecksTheFrameOfTheFirstEntry)
{
    XTemporaryFolder folder;
    // The first two payload bytes are the ones read back below as version bytes 1 and 2.
    const std::string payload = std::string ("\x05\x07", 2) + "rest of the image";

    struct Case { const char* name; std::string file; bool loads; const char* error; };
    // Only the checksum failure sets an error text. The two length cases carry a matching CRC, so
    // only the length comparison can turn them down. An empty payload gives 4 + 4 = 8 bytes, a
    // frame without content, and a single payload byte leaves nothing for the second version byte.
    const Case cases[] = {
        { "framed image",                zipOf ("fw.bin", rackImage (payload)),            true,  nullptr },
        { "entry of exactly 8 bytes",    zipOf ("fw.bin", rackImage ("")),                 false, nullptr },
        { "wrong CRC",                   zipOf ("fw.bin", rackImage (payload, 0, 1)),      false, "Invalid CRC32 checksum" },
        { "length field one short",      zipOf ("fw.bin", rackImage (payload, -1)),        false, nullptr },
        { "length field one long",       zipOf ("fw.bin", rackImage (payload, 1)),         false, nullptr },
        { "no room for version byte 2",  zipOf ("fw.bin", rackImage ("\x05")),             false, nullptr },
        { "not an archive",              rackImage (payload),                              false, nullptr },
        { "empty file",                  "",                                               false, nullptr },
    };

    for (const auto& c : cases)
    {
        XDravikFirmware::Ptr firmware (new XDravikFirmware());
        // The kind is 4 from construction and takes the passed 9 only when the load succeeds.
        EXPECT_EQ (firmware->getKind(), 4) << c.name;
        juce::String error = untouched;
        const auto file = writeTestFile (folder, "fw.zip", c.file);

        EXPECT_EQ (firmware->XloadFirmwareFile (9, file.getFullPathName(), error), c.loads) << c.name;
        EXPECT_EQ (error, c.error != nullptr ? juce::String (c.error) : untouched) << c.name;
        EXPECT_TRUE (firmware->XverifyFirmwareType (0x1234, 5, error)) << c.name << ": any file passes the type check";

        if (c.loads)
        {
            EXPECT_EQ (firmware->getKind(), 9) << c.name;
            EXPECT_EQ (firmware->getVersionByte1(), 5) << c.name;
            EXPECT_EQ (firmware->getVersionByte2(), 7) << c.name;
            EXPECT_EQ (asString (firmware->getData()), c.file) << c.name << ": the archive itself is what gets sent";
            EXPECT_EQ (asString (firmware->getExtractedEntry()), rackImage (payload)) << c.name;
        }
        else
        {
            EXPECT_EQ (firmware->getKind(), 4) << c.name;
            EXPECT_EQ (firmware->getSize(), 0u) << c.name;
        }
    }

    XDravikFirmware::Ptr firmware (new XDravikFirmware());
    juce::String error = untouched;
    EXPECT_FALSE (firmware->XloadFirmwareFile (4, {}, error));
    EXPECT_FALSE (firmware->XloadFirmwareFile (4, folder.getFolder().getFullPathName(), error));
    EXPECT_EQ (error, untouched);
}

TEST (DravikFirmware, AnArchiveDeclaringAHugeFirstEntryIsRefused)
{
    auto archive = zipOf ("fw.bin", rackImage ("\x01\x02payload"));

    // Declare 512 MiB in the central directory's uncompressed-size field.
    const auto directory = archive.find ("PK\x01\x02");
    ASSERT_NE (directory, std::string::npos);
    // The size field starts 24 bytes into the directory header and is stored low byte first, so 00
    // 00 00 20 reads as 0x20000000. The explicit length of 4 is needed because the literal starts
    // with a zero byte and would otherwise end there.
    archive.replace (directory + 24, 4, std::string ("\x00\x00\x00\x20", 4));

    XDravikFirmware::Ptr firmware (new XDravikFirmware());
    juce::String error = untouched;
    // The packed data is still the small valid frame, so the refusal has to come from the declared
    // size.
    EXPECT_FALSE (firmware->loadFromFileBytes (4, bytesOf (archive), error));
    EXPECT_EQ (error, untouched);
}

//==============================================================================
namespace
{
    // The large second part is allocated once for the whole suite and shared, while the sandbox
    // and the folder are created anew for each test, so work files of one test do not reach the
    // next.
    struct DravikRecoveryFirmware : public ::testing::Test
    {
        static void SetUpTestSuite()        { secondPart = new std::string (XDravikRecoveryFirmware::secondPartSize, '\x5A'); }
        static void TearDownTestSuite()     { delete secondPart; secondPart = nullptr; }

        /** A four-part file with type code 0x21 0x07. */
        static std::string fourPartFile (const std::string& first, const std::string& third, const std::string& fourth)
        {
            std::string file = recoveryPrefix (0x21, 0x07);
            appendUInt32BigEndian (file, (juce::uint32) first.size());
            // No length precedes the second part. Its size is fixed by secondPartSize, and a
            // reader finds the next length field only by skipping that many bytes.
            file += first + *secondPart;
            appendUInt32BigEndian (file, (juce::uint32) third.size());
            file += third;
            appendUInt32BigEndian (file, (juce::uint32) fourth.size());
            return file + fourth;
        }

        // The 10 stands for the six-byte prefix and the four-byte length of the first part.
        static size_t endOfSecondPart (const std::string& first) { return 10 + first.size() + XDravikRecoveryFirmware::secondPartSize; }

        bool load (XDravikRecoveryFirmware& firmware, const std::string& bytes)
        {
            return firmware.XloadRecoveryFirmwareFile (writeTestFile (folder, "recovery.bin", bytes).getFullPathName());
        }

        // Valid only between SetUpTestSuite and TearDownTestSuite, so fourPartFile must not be
        // called outside the tests of this fixture.
        static std::string* secondPart;
        XSettingsSandbox sandbox;
        XTemporaryFolder folder;
    };

    std::string* DravikRecoveryFirmware::secondPart = nullptr;
}

TEST_F (DravikRecoveryFirmware, OtherKindsHoldTheRestOfTheFileAsOnePart)
{
    // The constructor argument decides how a file is split: with 3 it is read as four parts, with
    // 2 as a single one. It does not become the kind, which is 4 here.
    XDravikRecoveryFirmware::Ptr firmware (new XDravikRecoveryFirmware (2));
    EXPECT_EQ (firmware->getKind(), 4);

    ASSERT_TRUE (load (*firmware, recoveryPrefix (0x12, 0x34) + "payload"));
    EXPECT_EQ (firmware->XgetTypeCodeHigh(), 0x12);
    EXPECT_EQ (firmware->XgetTypeCodeLow(), 0x34);
    EXPECT_EQ (asString (firmware->getPart (1)), "payload");
    EXPECT_TRUE (firmware->getPart (2).isEmpty());

    // Six bytes are the shortest file accepted in this layout. The load also replaces the earlier
    // content, so "payload" is gone afterwards.
    EXPECT_TRUE (load (*firmware, recoveryPrefix (0x56, 0x78))) << "an empty part is still the rest of the file";
    EXPECT_TRUE (firmware->getPart (1).isEmpty());
    EXPECT_EQ (firmware->XgetTypeCodeHigh(), 0x56);

    // Five bytes are one short of the prefix.
    EXPECT_FALSE (load (*firmware, "\x01\x02\x03\x04\x05"));
    EXPECT_FALSE (firmware->XloadRecoveryFirmwareFile ({}));
    EXPECT_FALSE (firmware->XloadRecoveryFirmwareFile (folder.getFolder().getFullPathName()));
    EXPECT_EQ (firmware->XgetTypeCodeHigh(), 0x56) << "a refused file changes nothing";
}

TEST_F (DravikRecoveryFirmware, AFourPartFileBuildsTheNetworkRecoveryArchive)
{
    XDravikRecoveryFirmware::Ptr firmware (new XDravikRecoveryFirmware (3));
    ASSERT_TRUE (load (*firmware, fourPartFile ("abc", "x", "y")));
    EXPECT_EQ (firmware->XgetTypeCodeHigh(), 0x21);
    EXPECT_EQ (firmware->XgetTypeCodeLow(), 0x07);
    EXPECT_EQ (asString (firmware->getPart (1)), "abc");
    EXPECT_EQ (firmware->getPart (2).getSize(), (size_t) XDravikRecoveryFirmware::secondPartSize);
    EXPECT_EQ (asString (firmware->getPart (3)), "x");
    EXPECT_EQ (asString (firmware->getPart (4)), "y");

    // Stale work files from an earlier run are replaced.
    const auto image = sandbox.getApplicationFolder().getChildFile ("recovery.xfw");
    const auto archive = sandbox.getApplicationFolder().getChildFile ("recovery.zip");
    ASSERT_TRUE (archive.replaceWithText ("stale"));

    ASSERT_TRUE (firmware->XprepareNetworkRecoveryBuffer());
    const auto buffer = readFile (image);
    // The buffer holds the CRC, L, the length of part 3, "x", the length of part 4 and "y": 4 + 4
    // + 4 + 1 + 4 + 1 = 18 bytes. L counts what follows it, 4 + 1 + 4 + 1 = 10. Parts 1 and 2 do
    // not go in.
    ASSERT_EQ (buffer.getSize(), 18u);
    EXPECT_EQ (getUInt32BigEndian (buffer, 4), 10u);
    EXPECT_EQ (getUInt32BigEndian (buffer, 8), 1u);
    EXPECT_EQ (byteAt (buffer, 12), 'x');
    EXPECT_EQ (getUInt32BigEndian (buffer, 13), 1u);
    EXPECT_EQ (byteAt (buffer, 17), 'y');
    // The checksum leaves out its own four bytes and covers the other 14, the length field
    // included.
    EXPECT_EQ (getUInt32BigEndian (buffer, 0), bitwiseCRC32 (static_cast<const char*> (buffer.getData()) + 4, 14));

    // The archive is kept in memory as well as on disk, and both copies have to be the same.
    EXPECT_EQ (asString (firmware->getData()), asString (readFile (archive)));
    {
        juce::MemoryInputStream in (firmware->getData(), false);
        juce::ZipFile zip (in);
        ASSERT_EQ (zip.getNumEntries(), 1);
        EXPECT_EQ (zip.getEntry (0)->filename, "recovery.xfw");
    }

    EXPECT_EQ (firmware->getSize(), (juce::uint32) archive.getSize());

    // Loading the result with the ordinary Dravik class shows that the builder and the frame check
    // agree on the byte layout.
    XDravikFirmware::Ptr check (new XDravikFirmware());
    juce::String error = untouched;
    EXPECT_TRUE (check->XloadFirmwareFile (4, archive.getFullPathName(), error)) << "the archive passes the rack firmware check";
    EXPECT_EQ (asString (check->getExtractedEntry()), asString (buffer));
}

TEST_F (DravikRecoveryFirmware, FourPartFilesAreReadAsFarAsTheyHoldWholeParts)
{
    const std::string first = "first";
    const auto whole = fourPartFile (first, "third", "fourth");
    // The offset just behind the length field of the third part, the shortest file here that still
    // loads.
    const auto afterSecondLength = endOfSecondPart (first) + 4;

    struct Case { const char* name; size_t length; bool loads; const char* third; const char* fourth; };
    // "third" has 5 bytes and the next length field 4, so + 9 ends exactly before the fourth part.
    // At + 7 the third part is complete, but the length after it is not, and then both parts are
    // left empty: the third is kept only together with a whole length field behind it.
    const Case cases[] = {
        { "whole file",                   whole.size(),           true,  "third", "fourth" },
        { "fourth part cut short",        whole.size() - 1,       true,  "third", "" },
        { "ends after the fourth length", afterSecondLength + 9,  true,  "third", "" },
        { "fourth length cut short",      afterSecondLength + 7,  true,  "",      "" },
        { "third part cut short",         afterSecondLength + 4,  true,  "",      "" },
        { "ends right after N2",          afterSecondLength,      true,  "",      "" },
        { "ends after part 2",            endOfSecondPart (first), false, "",     "" },
        { "part 2 cut short",             endOfSecondPart (first) - 1, false, "", "" },
        { "shorter than 10 bytes",        9,                      false, "",      "" },
    };

    // Part 2 alone is 32 MiB: one file is written and cut shorter case by
    // case, the cases going from the longest to the shortest.
    const auto file = writeTestFile (folder, "recovery.bin", whole);

    for (const auto& c : cases)
    {
        // resize_file would also lengthen a file and fill it with zeros. This guard stops the test
        // if the cases are ever put out of order.
        ASSERT_LE (c.length, (size_t) file.getSize()) << c.name;
        std::filesystem::resize_file (file.getFullPathName().toStdString(), c.length);

        XDravikRecoveryFirmware::Ptr firmware (new XDravikRecoveryFirmware (3));
        EXPECT_EQ (firmware->XloadRecoveryFirmwareFile (file.getFullPathName()), c.loads) << c.name;

        if (c.loads)
        {
            EXPECT_EQ (firmware->XgetTypeCodeHigh(), 0x21) << c.name;
            EXPECT_EQ (asString (firmware->getPart (1)), first) << c.name;
            EXPECT_EQ (firmware->getPart (2).getSize(), (size_t) XDravikRecoveryFirmware::secondPartSize) << c.name;
            EXPECT_EQ (asString (firmware->getPart (3)), c.third) << c.name;
            EXPECT_EQ (asString (firmware->getPart (4)), c.fourth) << c.name;
        }
    }

    XDravikRecoveryFirmware::Ptr firmware (new XDravikRecoveryFirmware (3));
    ASSERT_TRUE (load (*firmware, whole));
    std::string huge = recoveryPrefix (1, 1);
    // Taken as a signed 32-bit number this length is -16, and with the size of part 2 added it no
    // longer fits into 32 bits. A bounds check done in that width could let it pass.
    appendUInt32BigEndian (huge, 0xFFFFFFF0u);
    EXPECT_FALSE (load (*firmware, huge + "short")) << "N1 beyond the file";
    EXPECT_FALSE (load (*firmware, whole.substr (0, endOfSecondPart (first))));
    EXPECT_EQ (firmware->XgetTypeCodeHigh(), 0x21) << "a refused file changes nothing";
    EXPECT_EQ (asString (firmware->getPart (4)), "fourth");
}

TEST_F (DravikRecoveryFirmware, WithoutBothNetworkPartsNoBufferIsBuilt)
{
    XDravikRecoveryFirmware::Ptr firmware (new XDravikRecoveryFirmware (3));
    const auto whole = fourPartFile ("1", "ab", "");
    // The file is cut right behind the length of the third part, so it loads with parts 3 and 4
    // empty.
    ASSERT_TRUE (load (*firmware, whole.substr (0, endOfSecondPart ("1") + 4)));

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (firmware->XprepareNetworkRecoveryBuffer());
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDravikRecoveryFirmware::XprepareNetworkRecoveryBuffer: Invalid data buffer"));

    ASSERT_TRUE (load (*firmware, whole)) << "part 4 present but empty";
    // A fourth part of length zero counts as missing even though the third one is there. No
    // archive is written, and the size stays 0 because it is that of the built archive and not of
    // the recovery file.
    EXPECT_FALSE (firmware->XprepareNetworkRecoveryBuffer());
    EXPECT_FALSE (sandbox.getApplicationFolder().getChildFile ("recovery.zip").exists());
    EXPECT_EQ (firmware->getSize(), 0u);
}

//==============================================================================
TEST (FirmwareFileBootID, IsReadOnlyFromAFileWhoseCRCMatches)
{
    XTemporaryFolder folder;

    std::string file;
    // The file starts with a CRC over everything behind it, and the two bytes that follow are the
    // ID, high byte first: 21 07 gives 0x2107.
    std::string rest = std::string ("\x21\x07", 2) + "recovery data";
    appendUInt32BigEndian (file, bitwiseCRC32 (rest.data(), rest.size()));
    file += rest;

    struct Case { const char* name; juce::String path; juce::uint16 bootID; };
    // Each failure is reported as 0 without telling them apart. Five bytes hold the CRC but only
    // half of the ID.
    const Case cases[] = {
        { "matching CRC",     writeTestFile (folder, "good.bin", file).getFullPathName(),                                  0x2107 },
        { "wrong CRC",        writeTestFile (folder, "bad.bin", std::string ("\0\0\0\0", 4) + rest).getFullPathName(),    0 },
        { "five bytes",       writeTestFile (folder, "short.bin", file.substr (0, 5)).getFullPathName(),                   0 },
        { "empty path",       {},                                                                                          0 },
        { "folder",           folder.getFolder().getFullPathName(),                                                         0 },
        { "missing",          folder.getFolder().getChildFile ("none.bin").getFullPathName(),                              0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XgetFirmwareFileBootID (c.path), c.bootID) << c.name;
}

//==============================================================================
namespace
{
    /** A stream that promises more bytes than it delivers, as a file that shrinks while it is read does. */
    class ShrinkingStream final : public juce::MemoryInputStream
    {
    public:
        ShrinkingStream (const std::string& bytes, juce::int64 promised)
            : juce::MemoryInputStream (bytes.data(), bytes.size(), true), promisedLength (promised) {}

        // Only the reported length is changed. Reads still stop at the real end of the data, so a
        // reader that relies on the length alone comes up short.
        juce::int64 getTotalLength() override { return promisedLength; }

    private:
        juce::int64 promisedLength;
    };
}

TEST (FirmwareFiles, FilesOf4GiBOrMoreAreRefusedBeforeAnythingIsRead)
{
    XFakeTextLookup texts;
    XTemporaryFolder folder;
    const auto file = folder.getFolder().getChildFile ("huge.bin");
    ASSERT_TRUE (file.create().wasOk());

    {
        // Sparse: takes no disk space, but reading it whole would take 4 GiB of memory.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // One byte written at offset 2^32 - 1 makes the file exactly 2^32 bytes long. Cut down to
        // 32 bits that length is 0, so the limit has to be checked on the 64-bit value.
        ASSERT_TRUE (out.setPosition (0x100000000ll - 1));
        ASSERT_TRUE (out.writeByte (0));
    }

    ASSERT_EQ (file.getSize(), 0x100000000ll);

    XTavrinFirmware::Ptr image (new XTavrinFirmware());
    juce::String error = untouched;
    XLogCapture log (XUtility::XlogError);
    // The Tavrin loader treats a file that is too large like an empty one, with the same message
    // and log entry. The Dravik loader below refuses it without a text.
    EXPECT_FALSE (image->XloadFirmwareFile (1, file.getFullPathName(), error));
    EXPECT_EQ (error, "message row 211");
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XTavrinFirmware::XloadFirmwareFile: invalid firmware size for file:" + file.getFullPathName()));

    XDravikFirmware::Ptr rack (new XDravikFirmware());
    error = untouched;
    EXPECT_FALSE (rack->XloadFirmwareFile (4, file.getFullPathName(), error));
    EXPECT_EQ (error, untouched);

    XDravikRecoveryFirmware::Ptr recovery (new XDravikRecoveryFirmware (2));
    EXPECT_FALSE (recovery->XloadRecoveryFirmwareFile (file.getFullPathName()));
    // The boot ID reader has no error channel, so its refusal shows as 0.
    EXPECT_EQ (XgetFirmwareFileBootID (file.getFullPathName()), 0);
}

TEST (FirmwareFiles, ARecoveryFileThatDeliversLessThanItsLengthIsRefused)
{
    const auto bytes = recoveryPrefix (0x12, 0x34) + "payload";

    struct Case { const char* name; int recoveryKind; std::string bytes; juce::int64 promised; };
    // Each promised length is large enough to pass a check of the length alone: 14 for 13 real
    // bytes, 6 for 4, and 48 MiB, which leaves room for the 32 MiB second part. The shortfall can
    // be noticed only when a read returns too little.
    const Case cases[] = {
        { "one part, short by one",   2, bytes, (juce::int64) bytes.size() + 1 },
        { "prefix short",             2, bytes.substr (0, 4), 6 },
        { "four parts, N1 missing",   3, recoveryPrefix (1, 2), 0x3000000 },
    };

    for (const auto& c : cases)
    {
        XDravikRecoveryFirmware::Ptr recovery (new XDravikRecoveryFirmware (c.recoveryKind));
        ShrinkingStream in (c.bytes, c.promised);
        EXPECT_FALSE (recovery->readRecoveryFile (in)) << c.name;
        // In the first and last case the prefix could be read in full, yet the type code stays at
        // 0. Nothing is taken over until the whole file has been read.
        EXPECT_EQ (recovery->XgetTypeCodeHigh(), 0) << c.name;
    }

    // The same bytes with an honest length do load, which ties the refusals above to the missing
    // bytes and not to the content.
    XDravikRecoveryFirmware::Ptr recovery (new XDravikRecoveryFirmware (2));
    ShrinkingStream whole (bytes, (juce::int64) bytes.size());
    EXPECT_TRUE (recovery->readRecoveryFile (whole));
    EXPECT_EQ (asString (recovery->getPart (1)), "payload");
}
