/*
 * Exercises two preset stores: one whose records grow and hold target paths with values as text,
 * and one whose records have a fixed size and hold plain numbers. Examples enable a preset, append
 * values, compute the hash and compare raw record bytes, so header offsets and byte order are
 * pinned along with the answers. Cache files live in a settings sandbox and are read back through
 * a second store or built by hand, including cut-short and oversized ones. A preset has to be
 * enabled before values are appended, and hashed before its record is copied if the copy should
 * hold the hash. Many refusals are checked by the exact error line as well.
 */
#include "model/XDSPDravikPreset.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrinParameterID.h"

#include "foundation/XChecksums.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "XDataHolderTestHelpers.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace DataHolderTest;

namespace
{
    // The top bit is set, so a signed conversion would put a minus sign into the cache file name.
    constexpr juce::uint64 deviceID = 0xFEDCBA9876543210ull;   // written in unsigned decimal

    // Three segments of 25 bytes each: 22-character paths and one-digit values.
    const char* const scenePaths[] = { "/DSP/GAIN_1/12/3/0/0/5", "/DSP/GAIN_1/12/3/0/0/6", "/DSP/GAIN_1/12/3/0/0/7" };
    const juce::int32 sceneValues[] = { 7, 8, 9 };

    // Returns a copy, so later appends, hashing or growth in the store do not alter what a test
    // holds. A refused request gives an empty block, which then fails the size and content checks.
    juce::MemoryBlock filledRecord (XDSPTavrinPreset& presets, juce::uint16 index)
    {
        int size = 0;
        const auto* record = presets.XgetFilledPresetBuffer (index, size);
        return record != nullptr ? juce::MemoryBlock (record, (size_t) size) : juce::MemoryBlock();
    }

    // An ASSERT leaves only this function, so after a failure in here the calling test goes on
    // with a preset that may be incomplete.
    void enableScene (XDSPDravikPreset& presets, juce::uint16 index)
    {
        ASSERT_TRUE (presets.XenablePreset (index, "Scene", true));

        for (size_t i = 0; i < 3; ++i)
            ASSERT_TRUE (presets.XwriteNextPresetValue (index, scenePaths[i], sceneValues[i]));
    }

    // The record comes in by value, so only the copy is blanked. The store has to hash the same
    // way, with 0xFF in the 32 hash bytes; otherwise the stored hash would be part of its own
    // input. The field starts at 39 in one kind of record and at 33 in the other.
    juce::String md5WithHashFieldBlank (juce::MemoryBlock record, size_t hashOffset)
    {
        std::memset (static_cast<char*> (record.getData()) + hashOffset, 0xFF, 32);
        return XUtility::XgetMD5HexString (record.getData(), record.getSize());
    }

    juce::String textAt (const juce::MemoryBlock& block, size_t offset, size_t length)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + offset, (int) length);
    }

    // Builds an 80-byte header with only the ID and the data size filled in, both big-endian;
    // flag, name, hash and reserved bytes stay 0xFF. ID 250 becomes 00 FA, and size 75 becomes 00
    // 00 00 4B. The string is made with an explicit length, so zero bytes inside it are kept.
    std::string rackHeader (juce::uint16 id, juce::uint32 size)
    {
        std::string header (80, '\xFF');
        header[0] = (char) (id >> 8);
        header[1] = (char) id;
        header[2] = (char) (size >> 24);
        header[3] = (char) (size >> 16);
        header[4] = (char) (size >> 8);
        header[5] = (char) size;
        return header;
    }

    // Has to match byte for byte what enableScene appends: a colon between path and value, a
    // semicolon between segments and a single carriage return after the last. The closing
    // character counts as data, which makes 75 bytes and not 74.
    std::string sceneData()
    {
        return "/DSP/GAIN_1/12/3/0/0/5:7;/DSP/GAIN_1/12/3/0/0/6:8;/DSP/GAIN_1/12/3/0/0/7:9\r";
    }

    // Members are set up in declaration order before the constructor body runs, so the sandbox is
    // in place before the store exists, and presets already points to a store when it is
    // initialized. On the way out the store goes first.
    struct DravikPreset : public ::testing::Test
    {
        DravikPreset()               { presets->XinitializePresets (deviceID); }
        juce::File cache() const            { return cacheFile (sandbox, deviceID, "_Preset.dat"); }

        XSettingsSandbox sandbox;
        XDSPDravikPreset::Ptr presets { new XDSPDravikPreset() };
    };

    struct HalvoranPreset : public ::testing::Test
    {
        HalvoranPreset()             { presets->XinitializePresets (deviceID); }
        juce::File cache() const            { return cacheFile (sandbox, deviceID, "_Preset.dat"); }

        XSettingsSandbox sandbox;
        XDSPHalvoranPreset::Ptr presets { new XDSPHalvoranPreset() };
    };
}

//==============================================================================
TEST_F (DravikPreset, EnablingWritesTheHeaderAndKeepsTheHashFieldAndReservedBytes)
{
    // The checks that follow spell out the header: ID in bytes 0 and 1, data size in 2 to 5, flag
    // in 6, name in 7 to 38, hash in 39 to 70 and reserved bytes from 71 to 79.
    ASSERT_TRUE (presets->XenablePreset (3, "Scene", true));
    auto record = filledRecord (*presets, 3);
    ASSERT_EQ (record.getSize(), 80u);

    EXPECT_EQ (byteAt (record, 0), 0x00);
    EXPECT_EQ (byteAt (record, 1), 0x03);
    EXPECT_EQ (getUInt32BigEndian (record, 2), 0u);
    EXPECT_EQ (byteAt (record, 6), 0xFF);
    EXPECT_EQ (textAt (record, 7, 5), "Scene");

    for (size_t i = 12; i < 39; ++i)
        EXPECT_EQ (byteAt (record, i), 0) << "name padding at " << i;

    for (size_t i = 39; i < 80; ++i)
        EXPECT_EQ (byteAt (record, i), 0xFF) << "hash and reserved at " << i;

    EXPECT_FALSE (presets->XhasPreset (3)) << "enabled without values";
    EXPECT_EQ (presets->XgetPresetName (3), "Scene");

    // Enabling again with another name and no flag rewrites the header only.
    ASSERT_TRUE (presets->XenablePreset (3, juce::String::repeatedString ("N", 40), false));
    record = filledRecord (*presets, 3);
    EXPECT_EQ (byteAt (record, 6), 0);
    // Forty letters are cut to 32, which fills the name field up to byte 38 with no closing zero.
    // Reading the name therefore has to stop by length, and byte 39 still being 0xFF shows that
    // writing it stopped before the hash field.
    EXPECT_EQ (presets->XgetPresetName (3), juce::String::repeatedString ("N", 32));
    EXPECT_EQ (byteAt (record, 39), 0xFF);
}

TEST_F (DravikPreset, ThreeSegmentsOf75BytesMakeA155ByteRecordHashedWithItsHashFieldBlank)
{
    enableScene (*presets, 3);
    EXPECT_TRUE (presets->XhasPreset (3));
    EXPECT_EQ (presets->XgetFilledSize (3), 155);

    // The hash is generated before the record is copied, because the call also writes its text
    // into bytes 39 to 70. A copy taken earlier would still have 0xFF there.
    const auto hash = presets->XgenerateHash (3);
    const auto record = filledRecord (*presets, 3);
    ASSERT_EQ (record.getSize(), 155u);
    EXPECT_EQ (getUInt32BigEndian (record, 2), 75u);
    EXPECT_EQ (textAt (record, 80, 75), juce::String (sceneData()));
    EXPECT_EQ (hash, md5WithHashFieldBlank (record, 39));
    EXPECT_EQ (textAt (record, 39, 32), hash);
    EXPECT_EQ (presets->XgetHash (3), hash);
    EXPECT_EQ (presets->XgenerateHash (3), hash) << "the written hash does not feed the next one";

    ASSERT_TRUE (presets->XwriteToCacheFile());
    EXPECT_EQ (readFile (cache()), record);

    // Any header byte outside the hash field changes the hash.
    struct Case { const char* name; int offset; };
    const Case cases[] = { { "flag", 6 }, { "name", 20 }, { "reserved", 75 } };

    for (const auto& c : cases)
    {
        int size = 0;
        // The pointer leads into the store's own record, so a byte changed here is hashed by the
        // next call.
        auto* buffer = presets->XgetEntirePresetBuffer (3, size);
        const auto saved = buffer[c.offset];
        // XOR with a non-zero value changes the byte whatever it held. Offset 20 lies in the zero
        // padding behind "Scene" and offset 75 in the reserved bytes, so parts that carry no text
        // count as well. Putting the saved byte back keeps each round to one change.
        buffer[c.offset] ^= 0x5A;
        EXPECT_NE (presets->XgenerateHash (3), hash) << c.name;
        buffer[c.offset] = saved;
    }

    // During the loop the hash field held the hashes of changed records. Getting the first result
    // again shows that neither those nor the changed bytes left anything behind.
    EXPECT_EQ (presets->XgenerateHash (3), hash);
}

TEST_F (DravikPreset, AppendsOnlyWhatFitsAndRefusesWithoutBuffer)
{
    // Appending does not create a record. The preset has to be enabled first, and a refused append
    // leaves it non-existent.
    EXPECT_FALSE (presets->XwriteNextPresetValue (1, "/DSP/GAIN_1/12/3/0/0/5", 1)) << "not enabled";
    EXPECT_FALSE (presets->XhasPreset (1));

    ASSERT_TRUE (presets->XenablePreset (1, "Long", false));
    const auto longPath = "/DSP/" + juce::String::repeatedString ("A", 995);   // 1000-byte target

    // Each segment takes 1000 + 1 + 6 + 1 = 1008 bytes. 1040 of them make 1048320, which leaves
    // 256 of the 1048576 data bytes, so the next append is refused and the loop ends.
    while (presets->XwriteNextPresetValue (1, longPath, 123456))
    {
    }

    const auto count = presets->getDataCount (1);
    EXPECT_LE (count, XDSPDravikPreset::maxDataSize);
    EXPECT_GT (count + 1009, XDSPDravikPreset::maxDataSize) << "stopped only when the next segment did not fit";
    // The data size in the header has to follow the count after each append, since cache files are
    // read back by that field.
    EXPECT_EQ (getUInt32BigEndian (filledRecord (*presets, 1), 2), (juce::uint32) count);

    // This segment needs 19 bytes and 256 are left, so one refusal does not close the preset for
    // shorter values.
    EXPECT_TRUE (presets->XwriteNextPresetValue (1, "/DSP/G/1/0/0/0/1", 1)) << "a shorter segment still fits";
}

TEST_F (DravikPreset, ARecordHoldsWhatItsValuesNeedAndGrowsWithThem)
{
    // Two hundred presets of two values each once took 200 MiB.
    for (juce::uint16 index = 0; index < XDSPTavrinPreset::maxPresetCount; ++index)
    {
        ASSERT_TRUE (presets->XenablePreset (index, "Small", false));
        ASSERT_TRUE (presets->XwriteNextPresetValue (index, "/DSP/GAIN_1/12/3/0/0/5", 1));
        ASSERT_TRUE (presets->XwriteNextPresetValue (index, "/DSP/GAIN_1/12/3/0/0/6", 2));
        // Two segments need 80 + 50 = 130 bytes, so the first allocation has to be enough for
        // them.
        EXPECT_LE (presets->getAllocatedSize (index), XDSPDravikPreset::firstRecordBytes) << index;
    }

    // A preset of many values grows, and its record is what one written in a whole buffer was.
    ASSERT_TRUE (presets->XenablePreset (7, "Large", true));
    // Enabling preset 7 again starts its data from nothing: the expected bytes begin with the
    // first large segment, not with the two small values written before.
    juce::MemoryOutputStream expectedData;

    for (int i = 0; i < 3000; ++i)
    {
        const auto path = "/DSP/MODULE_" + juce::String (i) + "/" + juce::String (i) + "/3/0/0/5";
        ASSERT_TRUE (presets->XwriteNextPresetValue (7, path, i)) << i;
        // The separator goes in front of each segment but the first, and one carriage return ends
        // the whole. An append therefore has to replace the previous closing character with a
        // semicolon.
        expectedData << (i > 0 ? ";" : "") << path << ":" << juce::String (i);
    }

    expectedData << "\r";
    EXPECT_GT (presets->getAllocatedSize (7), XDSPDravikPreset::firstRecordBytes);
    // The bound lets the capacity double as the record grows, plus one first allocation. The data
    // comes to 101670 bytes here, so that space stays in proportion to what is stored.
    EXPECT_LT (presets->getAllocatedSize (7), 2 * (presets->getDataCount (7) + 80) + XDSPDravikPreset::firstRecordBytes);

    const auto record = filledRecord (*presets, 7);
    ASSERT_EQ (record.getSize(), expectedData.getDataSize() + 80);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (record.getData()) + 80, expectedData.getData(), expectedData.getDataSize()), 0);
    EXPECT_EQ (presets->XgenerateHash (7).length(), 32);

    // The whole record is there for a device's copy to be read into.
    int size = 0;
    // Asking for the entire buffer makes the record grow to its full size, 80 + 1048576 = 1048656
    // bytes, because the caller may write anywhere in it. The pointer from a smaller record could
    // not promise that.
    ASSERT_NE (presets->XgetEntirePresetBuffer (3, size), nullptr);
    EXPECT_EQ (size, XDSPDravikPreset::recordBufferSize);
    EXPECT_EQ (presets->getAllocatedSize (3), XDSPDravikPreset::recordBufferSize);
    EXPECT_EQ (presets->XgetPresetName (3), "Small") << "growing keeps what the record held";
}

TEST_F (DravikPreset, TheCompactWritersAreProgramErrors)
{
    ASSERT_TRUE (presets->XenablePreset (0, "P", false));
    XLogCapture log (XUtility::XlogError);

    // Preset 0 is enabled, so the refusal is not due to a missing record: this store needs a
    // target path for each value, and the calls without one only log and answer false.
    EXPECT_FALSE (presets->XwriteNextPresetValue (0, 5));
    EXPECT_FALSE (presets->XwriteNextDisabledPresetValue (0));
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinPreset::XwriteNextPresetValue: Program error, should not be called",
                                                     "XDSPTavrinPreset::XwriteNextDisabledPresetValue: Program error, should not be called"));
}

TEST_F (DravikPreset, EveryOperationRefusesAPresetIDBeyondTheCount)
{
    XDSPTavrinParameterID id;
    int position = 0, value = 0, size = 0;

    // IDs run from 0 to 199, so 200 is the first one out of range, and -1 turns into 65535 in 16
    // bits. The class name in the expected line tells where the check sits: calls shared by both
    // stores report under the base, the others under the concrete class.
    struct Case { const char* line; std::function<void()> call; };
    const Case cases[] = {
        { "XDSPTavrinPreset->XhasPreset: Invalid preset ID:200",              [&] { EXPECT_FALSE (presets->XhasPreset (200)); } },
        { "XDSPTavrinPreset->XenablePreset: Invalid preset ID:200",           [&] { EXPECT_FALSE (presets->XenablePreset (200, "x", true)); } },
        { "XDSPTavrinPreset->XgetEntirePresetBuffer: Invalid preset ID:200",  [&] { EXPECT_EQ (presets->XgetEntirePresetBuffer (200, size), nullptr); } },
        { "XDSPTavrinPreset->XgetFilledPresetBuffer: Invalid preset ID:200",  [&] { EXPECT_EQ (presets->XgetFilledPresetBuffer (200, size), nullptr); } },
        { "XDSPTavrinPreset->XupdatePresetDataSize: Invalid preset ID:200",   [&] { presets->XupdatePresetDataSize (200, 1); } },
        { "XDSPTavrinPreset->XgetHash: Invalid preset ID:200",                [&] { EXPECT_EQ (presets->XgetHash (200), ""); } },
        { "XDSPTavrinPreset->XclearPreset: Invalid preset ID:200",            [&] { presets->XclearPreset (200); } },
        { "XDSPDravikPreset->XwriteNextPresetValue: Invalid preset ID:200",   [&] { EXPECT_FALSE (presets->XwriteNextPresetValue (200, "/DSP/G/1/0/0/0/1", 1)); } },
        { "XDSPDravikPreset->XgetPresetName: Invalid preset ID:200",          [&] { EXPECT_EQ (presets->XgetPresetName (200), ""); } },
        { "XDSPDravikPreset->XgenerateHash: Invalid preset ID:200",           [&] { EXPECT_EQ (presets->XgenerateHash (200), ""); } },
        { "XDSPDravikPreset->XobtainParamIDAndDateFromBuffer: Invalid preset ID:200",
                                                                              [&] { EXPECT_FALSE (presets->XobtainParamIDAndDateFromBuffer (200, position, id, value)); } },
        { "XDSPTavrinPreset->XenablePreset: Invalid preset ID:65535",         [&] { EXPECT_FALSE (presets->XenablePreset ((juce::uint16) -1, "x", true)); } },
    };

    for (const auto& c : cases)
    {
        // A new capture for each round keeps the lines apart, and comparing the whole array asks
        // for exactly one line per refused call.
        XLogCapture log (XUtility::XlogError);
        c.call();
        EXPECT_EQ (log.getMessages(), juce::StringArray (c.line)) << c.line;
    }
}

TEST_F (DravikPreset, CacheFileHoldsEachPresetWithItsOwnIDAndDataAndLoadsBack)
{
    enableScene (*presets, 0);
    enableScene (*presets, 5);
    ASSERT_TRUE (presets->XenablePreset (7, "Empty", false));
    // Hashing has to come before the copies and before writing, so that both the copies and the
    // file carry the hash text in the header.
    presets->XgenerateAllHashes();
    const auto first = filledRecord (*presets, 0);
    const auto second = filledRecord (*presets, 5);

    ASSERT_TRUE (presets->XwriteToCacheFile());
    // Records follow each other without gaps, 155 bytes each, and the second one belongs to preset
    // 5 although it stands second in the file. Loading finds the slot through the ID in the
    // header, not through the position.
    juce::MemoryBlock expected (first);
    expected.append (second.getData(), second.getSize());
    EXPECT_EQ (readFile (cache()), expected) << "preset 7 has no data";

    // A second store is used so that what it answers can only come from the file.
    XDSPDravikPreset::Ptr loaded (new XDSPDravikPreset());
    loaded->XinitializePresets (deviceID);
    ASSERT_TRUE (loaded->XloadFromCacheFile());

    for (juce::uint16 index : { 0, 5 })
    {
        EXPECT_TRUE (loaded->XhasPreset (index)) << index;
        EXPECT_EQ (filledRecord (*loaded, index), filledRecord (*presets, index)) << index;
        // The hash is available right after loading, without generating it again.
        EXPECT_EQ (loaded->XgetHash (index), presets->XgetHash (index)) << index;
        EXPECT_EQ (loaded->XgetPresetName (index), "Scene") << index;
    }

    EXPECT_FALSE (loaded->XhasPreset (7));
    EXPECT_EQ (loaded->XgetPresetName (7), "");
}

TEST_F (DravikPreset, LoadSkipsWholeRecordsOfUnknownIDsAndStopsAtImplausibleSizes)
{
    const auto data = sceneData();

    struct Case { const char* name; std::string file; bool presetTwoLoaded; };
    // An ID of 200 or more is passed over together with its data; if only the header were skipped,
    // the 75 data bytes would be taken for the next header. A size of 0x100001, one above the
    // limit, ends the loading, so the sound record behind it is not reached. The 79 bytes in the
    // last row are one short of a header and are left alone.
    const Case cases[] = {
        { "ID 250 skipped whole",  rackHeader (250, 75) + data + rackHeader (2, 75) + data, true },
        { "ID 250 without data",   rackHeader (250, 0) + rackHeader (2, 75) + data,         true },
        { "size above 1048576",    rackHeader (1, 0x100001) + rackHeader (2, 75) + data,    false },
        { "trailing partial header", rackHeader (2, 75) + data + std::string (79, '\0'),    true },
    };

    for (const auto& c : cases)
    {
        writeFile (cache(), bytesOf (c.file));
        XDSPDravikPreset::Ptr loaded (new XDSPDravikPreset());
        loaded->XinitializePresets (deviceID);

        // Loading answers true even where it stops early, so the caller has to ask XhasPreset to
        // learn what arrived.
        EXPECT_TRUE (loaded->XloadFromCacheFile()) << c.name;
        EXPECT_EQ (loaded->XhasPreset (2), c.presetTwoLoaded) << c.name;
        EXPECT_FALSE (loaded->XhasPreset (1)) << c.name;

        if (c.presetTwoLoaded)
        {
            EXPECT_EQ (textAt (filledRecord (*loaded, 2), 80, 75), juce::String (data)) << c.name;
        }
    }
}

TEST_F (DravikPreset, LoadStopsAtARecordWhoseDataIsCutShort)
{
    const auto data = sceneData();
    // The second header promises 75 bytes and the file ends after 40. Records read before that
    // point stay loaded, and the incomplete one must not count as a preset.
    writeFile (cache(), bytesOf (rackHeader (1, 75) + data + rackHeader (2, 75) + data.substr (0, 40)));

    XLogCapture log (XUtility::XlogError);
    EXPECT_TRUE (presets->XloadFromCacheFile());
    EXPECT_TRUE (presets->XhasPreset (1));
    EXPECT_FALSE (presets->XhasPreset (2));
    EXPECT_EQ (log.getMessages(), juce::StringArray ("Cannot read in full data segment of size :75 in " + cache().getFullPathName()));
}

TEST_F (DravikPreset, LoadStopsAtARecordOfASizeNoRecordCanHaveAndNamesTheFile)
{
    const auto data = sceneData();
    // This is 1048577, the smallest size that no record can have. The sound record in front of it
    // is kept.
    const auto impossible = (juce::uint32) XDSPDravikPreset::maxDataSize + 1;
    writeFile (cache(), bytesOf (rackHeader (1, 75) + data + rackHeader (2, impossible) + data));

    XLogCapture log (XUtility::XlogError);
    EXPECT_TRUE (presets->XloadFromCacheFile());
    EXPECT_TRUE (presets->XhasPreset (1));
    EXPECT_FALSE (presets->XhasPreset (2));
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPDravikPreset->XloadFromCacheFile: Invalid data segment size :"
                                                     + juce::String (impossible) + " in " + cache().getFullPathName()));
}

TEST_F (DravikPreset, ALoadedRecordHasTheFullBufferEvenWhenItsDataIsShort)
{
    writeFile (cache(), bytesOf (rackHeader (4, 25) + "/DSP/GAIN_1/12/3/0/0/5:7\r"));
    ASSERT_TRUE (presets->XloadFromCacheFile());

    int size = 0;
    auto* buffer = presets->XgetEntirePresetBuffer (4, size);
    ASSERT_NE (buffer, nullptr);
    EXPECT_EQ (size, XDSPDravikPreset::recordBufferSize);
    // Fills from offset 105, behind the header and the 25 data bytes, to the last byte of the full
    // buffer. A block sized by the record in the file could not take this.
    std::memset (buffer + 80 + 25, 0xFF, (size_t) size - 105);   // would overrun a size + 1048576 block

    const auto longPath = "/DSP/" + juce::String::repeatedString ("A", 995);

    // Each segment adds 1003 bytes to the 25 that were loaded. Passing one million shows that
    // appending is limited by the full buffer, not by the size found in the file.
    while (presets->XwriteNextPresetValue (4, longPath, 1))
    {
    }

    EXPECT_GT (presets->getDataCount (4), 1000000);
}

TEST_F (DravikPreset, DeviceIDZeroMissingFilesAndBlockedWritesAreRefused)
{
    // This store was never initialized, so its device ID is 0. The cache file is named after the
    // device ID, and both directions refuse before they touch a file.
    XDSPDravikPreset::Ptr unassigned (new XDSPDravikPreset());
    {
        // Each block has its own scope, so a capture ends before the next one starts and the
        // expected lines do not mix.
        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (unassigned->XwriteToCacheFile());
        EXPECT_FALSE (unassigned->XloadFromCacheFile());
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPDravikPreset->XwriteToCacheFile: Cannot read, device ID 0",
                                                         "XDSPDravikPreset->XloadFromCacheFile: Cannot load, device ID 0"));
    }
    {
        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (presets->XloadFromCacheFile());
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPDravikPreset->XloadFromCacheFile: File Not Found" + cache().getFullPathName()));
    }
    {
        // A directory takes the place of the cache file. The old file has to be removed before a
        // new one is written, and this refusal is reported at that step.
        ASSERT_TRUE (cache().createDirectory());
        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (presets->XwriteToCacheFile());
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPDravikPreset->XwriteToCacheFile: error removing old preset File:" + cache().getFullPathName()));
        // Frees the path again, so the last block fails for its own reason and not because of the
        // directory.
        ASSERT_TRUE (cache().deleteRecursively());
    }
    {
        // The application folder sits below a plain file: nothing can be created there.
        auto& settings = XSystemSettings::XgetSystemSettings();
        const auto blocker = sandbox.getApplicationFolder().getChildFile ("blocker");
        ASSERT_TRUE (blocker.replaceWithText ("x"));
        // From here on the store builds its file name from a folder that cannot exist. There is no
        // old file to remove, so the failure shows up at the writing step, under another message.
        settings.applicationDataFolder = blocker.getChildFile ("data").getFullPathName();

        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (presets->XwriteToCacheFile());
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPDravikPreset->XwriteToCacheFile: error writing preset File:"
                                                         + blocker.getFullPathName() + "/data/" + juce::String (deviceID) + "_Preset.dat"));
    }
}

TEST_F (DravikPreset, ARecordReadBackFromADeviceHashesLikeTheOriginal)
{
    enableScene (*presets, 9);
    const auto hash = presets->XgenerateHash (9);
    const auto original = filledRecord (*presets, 9);

    XDSPDravikPreset::Ptr proxyCopy (new XDSPDravikPreset());
    proxyCopy->XinitializePresets (deviceID);
    int size = 0;
    // Asking for the entire buffer creates the record without enabling the preset. Its count is
    // still 0, because the store does not see what is copied in through the pointer.
    auto* buffer = proxyCopy->XgetEntirePresetBuffer (9, size);
    ASSERT_EQ (size, XDSPDravikPreset::recordBufferSize);
    EXPECT_EQ (proxyCopy->getDataCount (9), 0);
    std::memcpy (buffer, original.getData(), original.getSize());
    // The count has to be set by hand after the copy: 155 bytes less the 80 of the header. Left at
    // 0, the hash would not cover the values and could not match the original.
    proxyCopy->XupdatePresetDataSize (9, 75);

    EXPECT_EQ (proxyCopy->XgenerateHash (9), hash);
    EXPECT_EQ (proxyCopy->XgetFilledSize (9), 155);
}

TEST_F (DravikPreset, SizesBeyondTheRecordNeverLeadToReadsPastTheBuffer)
{
    enableScene (*presets, 4);

    {
        XLogCapture log (XUtility::XlogError);
        // One above the limit and a negative size are both refused, and the count stays at the 75
        // bytes from before. A count taken over unchecked would decide how far hashing reads.
        presets->XupdatePresetDataSize (4, XDSPDravikPreset::maxDataSize + 1);
        presets->XupdatePresetDataSize (4, -1);
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinPreset->XupdatePresetDataSize: Invalid data size:1048577",
                                                         "XDSPTavrinPreset->XupdatePresetDataSize: Invalid data size:-1"));
        EXPECT_EQ (presets->getDataCount (4), 75);
    }

    // The largest allowed count makes the filled size equal to the whole buffer, so hashing reads
    // up to its last byte and no further.
    presets->XupdatePresetDataSize (4, XDSPDravikPreset::maxDataSize);
    EXPECT_EQ (presets->XgetFilledSize (4), XDSPDravikPreset::recordBufferSize);
    EXPECT_EQ (presets->XgenerateHash (4).length(), 32);

    // A header read from a device may claim more data than a record holds.
    int size = 0;
    auto* buffer = presets->XgetEntirePresetBuffer (4, size);
    // Bytes 2 to 5 now read 0x00200000, which is 2097152 and twice what a record can hold. The
    // count kept in memory is still valid, so leaving the record out shows that the writer also
    // checks the size in the header.
    buffer[2] = 0x00; buffer[3] = 0x20; buffer[4] = 0x00; buffer[5] = 0x00;
    enableScene (*presets, 6);
    ASSERT_TRUE (presets->XwriteToCacheFile());
    EXPECT_EQ (readFile (cache()), filledRecord (*presets, 6)) << "the record claiming 2 MiB is left out";
}

TEST_F (DravikPreset, ReadsTheSegmentsBackIntoIdentifiersAndValues)
{
    enableScene (*presets, 2);
    // The writer does not check whether a path can be decoded. This one is stored as given, and
    // its unknown prefix is noticed only when it is read back.
    ASSERT_TRUE (presets->XwriteNextPresetValue (2, "/XYZ/A/1/2/3/4/5", -42));

    XDSPTavrinParameterID id;
    // Segments are decoded through the target path, which a compact identifier would refuse.
    id.XsetDSPType (1);
    int position = 0, value = 0;

    for (size_t i = 0; i < 3; ++i)
    {
        // The position is both input and output: it starts at 0, and each call moves it behind the
        // segment it has read, so the same variable has to be handed on from call to call.
        ASSERT_TRUE (presets->XobtainParamIDAndDateFromBuffer (2, position, id, value)) << i;
        EXPECT_EQ (value, sceneValues[i]) << i;
        EXPECT_EQ (id.getTargetPath(), scenePaths[i]) << i;
        EXPECT_EQ (id.XgetDeviceID(), deviceID) << i;
        EXPECT_EQ (id.XgetModuleName(), "GAIN_1") << i;
        EXPECT_EQ (id.XgetComponentID(), 12) << i;
        EXPECT_EQ ((size_t) id.XgetParamID(), 5 + i) << i;

        // The expected identifier gets no device ID, yet its key equals the one filled from the
        // buffer, which carries the ID of the store. The device is therefore not part of the key.
        XDSPTavrinParameterID expected;
        expected.XsetDSPType (1);
        ASSERT_TRUE (expected.XsetFromTargetPath (scenePaths[i]));
        EXPECT_EQ (id.XgetCachedUniqueKey(), expected.XgetUniqueKey()) << i << ": the key is recomputed";
    }

    {
        XLogCapture log (XUtility::XlogError);
        // Besides answering true, the call moves the position past the bad segment, since the next
        // one finds the data used up. A reader can go on after such a target instead of meeting it
        // again.
        EXPECT_TRUE (presets->XobtainParamIDAndDateFromBuffer (2, position, id, value)) << "an undecodable target still answers true";
        EXPECT_EQ (value, -42);
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPDravikPreset->XobtainParamIDAndDateFromBuffer: Cannot decode target : /XYZ/A/1/2/3/4/5"));
    }

    EXPECT_FALSE (presets->XobtainParamIDAndDateFromBuffer (2, position, id, value)) << "data used up";

    {
        XLogCapture log (XUtility::XlogError);
        // The first position behind the data area is logged as an error, while reaching the end of
        // the stored data just answers false.
        position = 1048576;
        EXPECT_FALSE (presets->XobtainParamIDAndDateFromBuffer (2, position, id, value));
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPDravikPreset->XobtainParamIDAndDateFromBuffer: BufferIndex out of range. Max size of buffer:1048576 pointer:1048576"));
    }

    // The position goes back to 0 so that the next two refusals come from the missing data and the
    // missing record, not from the range check.
    position = 0;
    ASSERT_TRUE (presets->XenablePreset (3, "Empty", false));
    EXPECT_FALSE (presets->XobtainParamIDAndDateFromBuffer (3, position, id, value)) << "no data";
    EXPECT_FALSE (presets->XobtainParamIDAndDateFromBuffer (4, position, id, value)) << "no buffer";
}

TEST_F (DravikPreset, SegmentBytesThatAreNotUTF8AreReadWithoutStrayingPastThem)
{
    int size = 0;
    auto* buffer = presets->XgetEntirePresetBuffer (8, size);
    // 0xC3 announces a two-byte character and 0xE2 a three-byte one, but neither is followed by
    // the bytes it needs. A decoder that trusted them would swallow the slash behind the name, or
    // read past the end of the data behind the value.
    const char data[] = "/DSP/G\xC3/1/0/0/0/1:1\xE2\r";
    std::memcpy (buffer + 80, data, sizeof (data) - 1);
    // sizeof counts the closing zero of the literal, which is not part of the segment, so one is
    // taken off both here and in the copy.
    presets->XupdatePresetDataSize (8, (int) sizeof (data) - 1);

    XDSPTavrinParameterID id;
    id.XsetDSPType (1);
    int position = 0, value = 0;
    EXPECT_TRUE (presets->XobtainParamIDAndDateFromBuffer (8, position, id, value));
    EXPECT_EQ (value, 1);
    // The lone byte turns into a question mark, and the slash behind it still ends the name.
    EXPECT_EQ (id.XgetModuleName(), "G?");
}

TEST_F (DravikPreset, InitializingAndClearingEmptyThePresets)
{
    enableScene (*presets, 0);
    enableScene (*presets, 1);
    presets->XgenerateAllHashes();

    presets->XinitializePresets (deviceID + 1);
    EXPECT_EQ (presets->getDeviceID(), deviceID + 1);
    EXPECT_FALSE (presets->XhasPreset (0));
    EXPECT_EQ (presets->XgetHash (0), "");

    int size = 0;
    const auto* buffer = presets->XgetEntirePresetBuffer (0, size);
    // Byte 0 belonged to the ID and byte 100 lay within the first segment, so header and data are
    // both back at 0xFF, not just marked as unused.
    EXPECT_EQ (buffer[0], 0xFF) << "an existing buffer is refilled";
    EXPECT_EQ (buffer[100], 0xFF);

    enableScene (*presets, 1);
    presets->XclearPreset (1);
    {
        XLogCapture log (XUtility::XlogError);
        EXPECT_EQ (presets->XgetFilledPresetBuffer (1, size), nullptr);
        // size still held the full buffer size from the call above, so 0 here shows that a refused
        // request resets it. Clearing gives up the record itself, whereas initializing refilled
        // it.
        EXPECT_EQ (size, 0);
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinPreset->XgetFilledPresetBuffer: Null buffer detected"));
    }

    presets->XclearAllPresets();
    EXPECT_EQ (presets->getDataCount (0), 0);
    EXPECT_EQ (presets->XgetPresetName (0), "");
}

//==============================================================================
TEST_F (HalvoranPreset, EnabledPresetExistsWithoutValues)
{
    EXPECT_EQ (presets->getPresetCount(), 70);
    ASSERT_TRUE (presets->XenablePreset (69, "Compact", true));
    EXPECT_TRUE (presets->XhasPreset (69));
    EXPECT_EQ (presets->XgetPresetName (69), "Compact");
    // Records of this store have one size, whatever they hold. An enabled preset therefore exists
    // and can be written out before any value is added, unlike in the growing store.
    EXPECT_EQ (presets->XgetFilledSize (69), 20992);

    const auto record = filledRecord (*presets, 69);
    ASSERT_EQ (record.getSize(), 20992u);
    EXPECT_EQ (byteAt (record, 0), 0);
    // A set flag is stored as 0xFF, the same as an untouched byte. Only the second preset, enabled
    // with false, shows that the flag is really written at offset 65.
    EXPECT_EQ (byteAt (record, 65), 0xFF);
    EXPECT_EQ (byteAt (record, 66), 0xFF);
    EXPECT_EQ (byteAt (record, 512), 0xFF);

    ASSERT_TRUE (presets->XenablePreset (0, "Quiet", false));
    EXPECT_EQ (byteAt (filledRecord (*presets, 0), 65), 0);

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (presets->XhasPreset (70));
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinPreset->XhasPreset: Invalid preset ID:70"));
}

TEST_F (HalvoranPreset, HoldsAtMost4094EntriesAndAnswersOnlyWrittenOnes)
{
    ASSERT_TRUE (presets->XenablePreset (5, "Full", false));
    EXPECT_FALSE (presets->XwriteNextPresetValue (6, 1)) << "not enabled";

    for (int entry = 0; entry < 4094; ++entry)
    {
        // Entries 1, 4, 7 and so on are disabled, the others hold their negated number. A disabled
        // entry takes up a place like any value, which is why the limit is reached after 4094
        // calls of both sorts together.
        const bool written = entry % 3 == 1 ? presets->XwriteNextDisabledPresetValue (5)
                                            : presets->XwriteNextPresetValue (5, -entry);
        ASSERT_TRUE (written) << entry;
    }

    EXPECT_FALSE (presets->XwriteNextPresetValue (5, 1)) << "the 4095th value";
    EXPECT_FALSE (presets->XwriteNextDisabledPresetValue (5));
    EXPECT_EQ (presets->getDataCount (5), 4094);

    const auto record = filledRecord (*presets, 5);
    // Values are four bytes each from offset 4608, big-endian, so entry 3 sits at 4620 and -3
    // reads as 0xFFFFFFFD. The last of the 4094 places ends at 20984, within the 20992 bytes of
    // the record.
    EXPECT_EQ (getUInt32BigEndian (record, 4608 + 4 * 3), (juce::uint32) -3);
    EXPECT_EQ (getUInt32BigEndian (record, 4608 + 4 * 4), 0xFFFFFFFFu) << "a disabled entry keeps 0xFF";

    int value = 0;
    EXPECT_TRUE (presets->XgetPresetDataValue (5, 3, value));
    EXPECT_EQ (value, -3);
    // 4092 is a multiple of 3 and so the last entry with a value; 4093 is a disabled one.
    EXPECT_TRUE (presets->XgetPresetDataValue (5, 4092, value));
    EXPECT_EQ (value, -4092);
    EXPECT_FALSE (presets->XgetPresetDataValue (5, 4, value)) << "disabled entry";
    EXPECT_FALSE (presets->XgetPresetDataValue (6, 3, value)) << "no preset";

    ASSERT_TRUE (presets->XenablePreset (7, "Short", false));
    ASSERT_TRUE (presets->XwriteNextPresetValue (7, 1));
    EXPECT_FALSE (presets->XgetPresetDataValue (7, 1, value)) << "never written";

    XLogCapture log (XUtility::XlogError);
    // An index of 4094 or a preset ID of 70 is a caller's mistake and is logged. Disabled and
    // unwritten entries above also answer false, so the return value alone does not tell these
    // cases apart.
    EXPECT_FALSE (presets->XgetPresetDataValue (5, 4094, value));
    EXPECT_FALSE (presets->XgetPresetDataValue (70, 0, value));
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPHalvoranPreset->XgetPresetDataValue: Invalid data index:4094",
                                                     "XDSPHalvoranPreset->XgetPresetDataValue: Invalid preset ID:70"));
}

TEST_F (HalvoranPreset, HashCoversTheWholeRecordWithItsHashFieldBlank)
{
    ASSERT_TRUE (presets->XenablePreset (1, "Hash", false));
    ASSERT_TRUE (presets->XwriteNextPresetValue (1, 99));

    const auto hash = presets->XgenerateHash (1);
    const auto record = filledRecord (*presets, 1);
    // The hash text fills bytes 33 to 64 here, right in front of the flag. All 20992 bytes are
    // hashed, including places that hold no value.
    EXPECT_EQ (hash, md5WithHashFieldBlank (record, 33));
    EXPECT_EQ (textAt (record, 33, 32), hash);
    EXPECT_EQ (presets->XgenerateHash (1), hash);
    EXPECT_EQ (presets->XgenerateHash (2), "") << "no buffer";

    // The capture starts after preset 2 was asked, so the two lines below belong to ID 70 alone.
    XLogCapture log (XUtility::XlogError);
    EXPECT_EQ (presets->XgenerateHash (70), "");
    EXPECT_EQ (presets->XgetPresetName (70), "");
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPHalvoranPreset->XgenerateHash: Invalid preset ID:70",
                                                     "XDSPHalvoranPreset->XgetPresetName: Invalid preset ID:70"));
}

TEST_F (HalvoranPreset, CacheFileHasARecordForEveryPresetEvenWhenNoneExists)
{
    ASSERT_TRUE (presets->XwriteToCacheFile());
    const auto empty = readFile (cache());
    // Record n starts at n * 20992, so preset 69 begins at 1448448. Presets that do not exist are
    // written as 0xFF throughout, because leaving them out would shift the ones behind them.
    ASSERT_EQ (empty.getSize(), 70u * 20992u);
    EXPECT_EQ (empty, juce::MemoryBlock (std::string (70 * 20992, '\xFF').data(), 70 * 20992));

    ASSERT_TRUE (presets->XenablePreset (1, "One", false));
    ASSERT_TRUE (presets->XwriteNextPresetValue (1, 11));
    ASSERT_TRUE (presets->XenablePreset (69, "Last", true));
    presets->XgenerateAllHashes();
    ASSERT_TRUE (presets->XwriteToCacheFile());
    EXPECT_EQ (readFile (cache()).getSize(), 70u * 20992u);

    XDSPHalvoranPreset::Ptr loaded (new XDSPHalvoranPreset());
    loaded->XinitializePresets (deviceID);
    // This preset exists only in memory. Loading has to remove it, since its place in the file is
    // blank.
    ASSERT_TRUE (loaded->XenablePreset (3, "Stale", false));
    ASSERT_TRUE (loaded->XloadFromCacheFile());

    EXPECT_TRUE (loaded->XhasPreset (1));
    EXPECT_TRUE (loaded->XhasPreset (69));
    EXPECT_FALSE (loaded->XhasPreset (3)) << "the file says preset 3 does not exist";
    EXPECT_EQ (filledRecord (*loaded, 1), filledRecord (*presets, 1));
    EXPECT_EQ (loaded->XgetPresetName (69), "Last");
    // The record bytes match, hash text included, but XgetHash answers from a value of its own
    // that stays empty until the hashes are generated again.
    EXPECT_EQ (loaded->XgetHash (1), "") << "hashes are not restored";
    EXPECT_EQ (loaded->getDataCount (1), 0) << "data counts are not restored";

    loaded->XgenerateAllHashes();
    EXPECT_EQ (loaded->XgetHash (1), presets->XgetHash (1));
    int value = 0;
    // The count after loading is 0 and the value can still be read, so reading goes by the bytes
    // in the record and not by the number of appended values.
    EXPECT_TRUE (loaded->XgetPresetDataValue (1, 0, value));
    EXPECT_EQ (value, 11);
}

TEST_F (HalvoranPreset, AFileCutShortLoadsOnlyTheRecordsItHoldsInFull)
{
    for (juce::uint16 index : { 0, 1, 2 })
        ASSERT_TRUE (presets->XenablePreset (index, "P" + juce::String (index), false));

    ASSERT_TRUE (presets->XwriteToCacheFile());
    auto content = readFile (cache());
    // Keeps two whole records and the first 500 bytes of the third, 42484 bytes in all.
    content.setSize (2 * 20992 + 500);
    writeFile (cache(), content);

    XDSPHalvoranPreset::Ptr loaded (new XDSPHalvoranPreset());
    loaded->XinitializePresets (deviceID);
    // Preset 2 is filled beforehand, so the check below can tell a cleared slot from one that
    // merely kept its old content when reading failed.
    ASSERT_TRUE (loaded->XenablePreset (2, "Old", false));

    XLogCapture log (XUtility::XlogError);
    EXPECT_TRUE (loaded->XloadFromCacheFile());
    EXPECT_TRUE (loaded->XhasPreset (0));
    EXPECT_TRUE (loaded->XhasPreset (1));
    EXPECT_FALSE (loaded->XhasPreset (2)) << "half a record is no preset";
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPHalvoranPreset->XloadFromCacheFile: Cannot read in full preset of size :20992 in "
                                                     + cache().getFullPathName()));
}

TEST_F (HalvoranPreset, DeviceIDZeroAndMissingFilesAreRefused)
{
    XDSPHalvoranPreset::Ptr unassigned (new XDSPHalvoranPreset());
    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (unassigned->XwriteToCacheFile());
    EXPECT_FALSE (unassigned->XloadFromCacheFile());
    // The missing file has to be asked for before the directory is made, because the directory
    // then takes that very path. One capture collects all four refusals, so the expected lines
    // also fix their order.
    EXPECT_FALSE (presets->XloadFromCacheFile());
    ASSERT_TRUE (cache().createDirectory());
    EXPECT_FALSE (presets->XwriteToCacheFile());

    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPHalvoranPreset->XwriteToCacheFile: Cannot read, device ID 0",
                                                     "XDSPHalvoranPreset->XloadFromCacheFile: Cannot load, device ID 0",
                                                     "XDSPHalvoranPreset->XloadFromCacheFile: File Not Found" + cache().getFullPathName(),
                                                     "XDSPHalvoranPreset->XwriteToCacheFile: error removing old preset File:" + cache().getFullPathName()));
}
