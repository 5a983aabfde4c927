/*
 * Checks the binary block that holds third-party control records, in a rack form of 131072 bytes
 * and a compact form of 8192 bytes. Records are appended one after another behind a count at the
 * start of the block, and each append raises that count until a fixed maximum. The tests copy the
 * block and compare fields at fixed offsets, so they pin the layout byte by byte. They also cover
 * the cache file, which holds the whole block and needs a device ID, and the return to the blank
 * state through XinitializeConfig.
 */
#include "model/XDSPTavrin3rdPartyControlConfig.h"

#include "foundation/XLog.h"
#include "XDataHolderTestHelpers.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

using namespace DataHolderTest;

namespace
{
    // Takes a copy, so later writes to the config do not change a block already fetched.
    juce::MemoryBlock wholeBlock (const XDSPTavrin3rdPartyControlConfig& config)
    {
        return juce::MemoryBlock (config.getBuffer(), (size_t) config.getBufferSize());
    }

    // There is no bounds check: offset plus length must stay within the block.
    juce::MemoryBlock slice (const juce::MemoryBlock& block, size_t offset, size_t length)
    {
        return juce::MemoryBlock (static_cast<const char*> (block.getData()) + offset, length);
    }

    // Builds the expected content of a fixed-width text field. Longer text is cut to the width and
    // shorter text is followed by zeros; the result is width bytes long either way.
    juce::MemoryBlock zeroPadded (const std::string& text, size_t width)
    {
        std::string field (width, '\0');
        field.replace (0, juce::jmin (text.size(), width), text.substr (0, width));
        return bytesOf (field);
    }
}

TEST (ThirdPartyControlConfig, AFreshBlockCountsNoRecordsAndIsOtherwiseBlank)
{
    XDSPDravik3rdPartyControlConfig::Ptr rack (new XDSPDravik3rdPartyControlConfig());
    EXPECT_EQ (rack->getBufferSize(), 131072);
    EXPECT_EQ (rack->XgetConfigCount(), 0);
    // The hash pins the content of a fresh block, so a different fill would show even with size
    // and count unchanged.
    EXPECT_EQ (rack->XgenerateHash(), "91db2f63a5f5f4072f3df3442b37bc24");

    XDSPHalvoran3rdPartyControlConfig::Ptr compact (new XDSPHalvoran3rdPartyControlConfig());
    EXPECT_EQ (compact->getBufferSize(), 8192);
    EXPECT_EQ (compact->XgetConfigCount(), 0);
    EXPECT_EQ (compact->XgenerateHash(), "1d7390a6cb416e660e951b97adcc4702");
}

TEST (ThirdPartyControlConfig, RackRecordsFollowTheTwoCountBytesAt128ByteSteps)
{
    XDSPDravik3rdPartyControlConfig::Ptr config (new XDSPDravik3rdPartyControlConfig());
    // 33 characters fill the name field exactly, and 32 repeats of a two-character piece fill the
    // 64-byte path field, so neither leaves room for a terminator.
    const std::string fullName (33, 'L');
    const auto fullPath = juce::String::repeatedString ("/P", 32);

    ASSERT_TRUE (config->XwriteDravikNextConfigValue ("First", 1, 2, 3, 0x01020304, 0xA0B0C0D0, 7, "/DSP/GAIN_1/12/3/0/0/5"));
    ASSERT_TRUE (config->XwriteDravikNextConfigValue (fullName.c_str(), 0xFF, 0, 0, 0, 0, 0, fullPath));
    EXPECT_EQ (config->XgetConfigCount(), 2);

    const auto block = wholeBlock (*config);
    // The count takes two bytes, high byte first, so two records read 0 and 2.
    EXPECT_EQ (byteAt (block, 0), 0);
    EXPECT_EQ (byteAt (block, 1), 2);

    // The first record starts right after the two count bytes. Its name takes bytes 0 to 32, three
    // single bytes follow, then three big-endian words at 36, 40 and 44, and the path from 48 to
    // 111.
    const auto first = slice (block, 2, 128);
    EXPECT_EQ (slice (first, 0, 33), zeroPadded ("First", 33));
    EXPECT_EQ (byteAt (first, 33), 1);
    EXPECT_EQ (byteAt (first, 34), 2);
    EXPECT_EQ (byteAt (first, 35), 3);
    EXPECT_EQ (getUInt32BigEndian (first, 36), 0x01020304u);
    EXPECT_EQ (getUInt32BigEndian (first, 40), 0xA0B0C0D0u);
    EXPECT_EQ (getUInt32BigEndian (first, 44), 7u);
    EXPECT_EQ (slice (first, 48, 64), zeroPadded ("/DSP/GAIN_1/12/3/0/0/5", 64));
    // The last 16 bytes of a record are not written and keep the 0xFF fill.
    EXPECT_EQ (slice (first, 112, 16), bytesOf (std::string (16, '\xFF')));

    // 130 is 2 + 128, the start of the second record; the third would start at 2 + 2 * 128 = 258.
    const auto second = slice (block, 130, 128);
    EXPECT_EQ (slice (second, 0, 33), bytesOf (fullName)) << "no terminator when the name fills the field";
    EXPECT_EQ (slice (second, 48, 64), bytesOf (fullPath.toStdString()));
    EXPECT_EQ (slice (block, 258, 128), bytesOf (std::string (128, '\xFF'))) << "after the last record";
}

TEST (ThirdPartyControlConfig, CompactRecordsFollowTheCountByteAt64ByteSteps)
{
    XDSPHalvoran3rdPartyControlConfig::Ptr config (new XDSPHalvoran3rdPartyControlConfig());
    ASSERT_TRUE (config->XwriteHalvoranNextConfigValue ("Zone", 4, 5, 6, 10, 20, 30, 1234, 2, 3, 0x11223344));
    ASSERT_TRUE (config->XwriteHalvoranNextConfigValue ("Next", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ (config->XgetConfigCount(), 2);

    const auto block = wholeBlock (*config);
    EXPECT_EQ (byteAt (block, 0), 2);

    // The compact form has one count byte, so records start at 1, 65 and 129.
    const auto first = slice (block, 1, 64);
    EXPECT_EQ (slice (first, 0, 33), zeroPadded ("Zone", 33));
    EXPECT_EQ (byteAt (first, 33), 4);
    EXPECT_EQ (byteAt (first, 34), 5);
    EXPECT_EQ (byteAt (first, 35), 6);

    // Seven words from byte 36 end at 36 + 7 * 4 = 64, so they fill the record with no spare
    // bytes. Their order is the order of the arguments after the three single bytes.
    const juce::uint32 words[] = { 10, 20, 30, 1234, 2, 3, 0x11223344 };

    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ (getUInt32BigEndian (first, 36 + 4 * i), words[i]) << "word " << i;

    EXPECT_EQ (slice (block, 65, 33), zeroPadded ("Next", 33));
    EXPECT_EQ (byteAt (block, 129), 0xFF);
}

TEST (ThirdPartyControlConfig, RecordsBeyondTheMaximumAreRefusedAndNotCounted)
{
    XDSPDravik3rdPartyControlConfig::Ptr rack (new XDSPDravik3rdPartyControlConfig());

    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (rack->XwriteDravikNextConfigValue ("R" + juce::String (i), 0, 0, 0, 0, 0, 0, "/DSP/G/1/0/0/0/1")) << i;

    XDSPHalvoran3rdPartyControlConfig::Ptr compact (new XDSPHalvoran3rdPartyControlConfig());

    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (compact->XwriteHalvoranNextConfigValue ("C", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)) << i;

    // Opened only after both blocks are full, so the list holds exactly the two refusals, in call
    // order.
    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (rack->XwriteDravikNextConfigValue ("Extra", 0, 0, 0, 0, 0, 0, "/DSP/G/1/0/0/0/1"));
    EXPECT_FALSE (compact->XwriteHalvoranNextConfigValue ("Extra", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ (rack->XgetConfigCount(), 1000);
    EXPECT_EQ (compact->XgetConfigCount(), 100);
    EXPECT_EQ (log.getMessages(), juce::StringArray (
        "XDSPDravik3rdPartyControlConfig->XwriteDravikNextConfigValue: reached max number of 3rd Party control config :1000",
        "XDSPHalvoran3rdPartyControlConfig->XwriteHalvoranNextConfigValue: reached max number of 3rd Party control config :100"));

    const auto block = wholeBlock (*rack);
    EXPECT_EQ (slice (block, 2 + 128 * 999, 4), bytesOf ("R999"));
    // 1000 records end at 2 + 128 * 1000 = 128002. The remaining 3070 bytes would hold more
    // records, so it is the count limit that refuses the extra one, and the untouched fill shows
    // that nothing was written before the refusal.
    EXPECT_EQ (slice (block, 2 + 128 * 1000, 131072 - 128002), bytesOf (std::string (131072 - 128002, '\xFF')));
}

TEST (ThirdPartyControlConfig, CacheFileIsTheWholeBlock)
{
    XSettingsSandbox sandbox;
    XDSPDravik3rdPartyControlConfig::Ptr config (new XDSPDravik3rdPartyControlConfig());
    ASSERT_TRUE (config->XwriteDravikNextConfigValue ("Cached", 1, 1, 1, 1, 1, 1, "/DSP/G/1/0/0/0/1"));

    {
        XLogCapture log (XUtility::XlogError);
        // Without a device ID the write is refused, because the file is named after it. The inner
        // scope ends this capture before a second one is opened below.
        EXPECT_FALSE (config->XwriteToCacheFile());
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrin3rdPartyControlConfig->XwriteToCacheFile: Cannot read, device ID 0"));
    }

    config->XsetDeviceID (77);
    const auto file = cacheFile (sandbox, 77, "_3rdParty.dat");
    ASSERT_TRUE (config->XwriteToCacheFile());
    EXPECT_EQ (readFile (file), wholeBlock (*config));

    ASSERT_TRUE (config->XwriteDravikNextConfigValue ("Again", 2, 2, 2, 2, 2, 2, "/DSP/G/1/0/0/0/2"));
    ASSERT_TRUE (config->XwriteToCacheFile());
    EXPECT_EQ (readFile (file), wholeBlock (*config)) << "the file is replaced";

    XDSPHalvoran3rdPartyControlConfig::Ptr compact (new XDSPHalvoran3rdPartyControlConfig());
    compact->XsetDeviceID (78);
    ASSERT_TRUE (compact->XwriteToCacheFile());
    EXPECT_EQ (readFile (cacheFile (sandbox, 78, "_3rdParty.dat")).getSize(), 8192u);

    // A directory in place of the cache file makes removing the old file fail, which must end the
    // write with an error naming the path.
    ASSERT_TRUE (file.deleteFile() && file.createDirectory());
    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (config->XwriteToCacheFile());
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrin3rdPartyControlConfig->XwriteToCacheFile: error removing old 3rd Party Config File:"
                                                     + file.getFullPathName()));
}

TEST (ThirdPartyControlConfig, InitializingStartsOverWithoutDevice)
{
    XDSPHalvoran3rdPartyControlConfig::Ptr config (new XDSPHalvoran3rdPartyControlConfig());
    // Taken before the device ID and the record are set, to serve as the reference for the blank
    // state.
    const auto fresh = config->XgenerateHash();
    config->XsetDeviceID (5);
    ASSERT_TRUE (config->XwriteHalvoranNextConfigValue ("X", 1, 1, 1, 1, 1, 1, 1, 1, 1, 1));
    EXPECT_NE (config->XgenerateHash(), fresh);

    // Clears the device ID along with the records, so a device ID must be set again before the
    // block can be cached.
    config->XinitializeConfig();
    EXPECT_EQ (config->getDeviceID(), 0u);
    EXPECT_EQ (config->XgetConfigCount(), 0);
    EXPECT_EQ (config->XgenerateHash(), fresh);
}
