/*
 * Tests four holders of panel data: the panel configuration with its protocol file, the fixed-size
 * mini panel image, the list of panel images and the lists of web files. The first two are filled
 * through buffers they own, then hashed and written to a cache file whose name depends on the
 * device ID, so the ID must be set before any cache access. The other two only collect entries
 * until they are cleared. Cache tests run in a settings sandbox, and failures are checked by
 * return value and log line.
 */
#include "model/XHalvoranMiniPanelConfig.h"
#include "model/XHalvoranPanelConfig.h"
#include "model/XHalvoranPanelImageConfig.h"
#include "model/XHalvoranWebFileListConfig.h"

#include "foundation/XChecksums.h"
#include "foundation/XLog.h"
#include "XDataHolderTestHelpers.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace DataHolderTest;

namespace
{
    constexpr juce::uint64 deviceID = 4242;

    // Copies the part of the image that the holder reports as in use. XgetImageBuffer sets the
    // length, which is the used size rounded up, and a length of 0 gives an empty block.
    juce::MemoryBlock imageBytes (XHalvoranMiniPanelConfig& config)
    {
        int length = 0;
        const auto* image = config.XgetImageBuffer (length);
        return juce::MemoryBlock (image, (size_t) length);
    }

    // Distinct bytes over the whole image, so a hash or a file shows how much of it was used.
    void fillPattern (XHalvoranMiniPanelConfig& config)
    {
        // The reported length is ignored on purpose: the pointer covers the whole image even when
        // the used size is 0.
        int length = 0;
        auto* image = config.XgetImageBuffer (length);

        // The cast keeps the low byte, so the values run 1, 8, 15 up to 253 at index 36 and then
        // wrap to 4. Since 7 and 256 share no factor, the pattern repeats only after 256 bytes.
        for (int i = 0; i < XHalvoranMiniPanelConfig::imageSize; ++i)
            image[i] = (juce::uint8) (i * 7 + 1);
    }
}

TEST (PanelConfig, HashesAndCachesTheConfigurationFileOnly)
{
    XSettingsSandbox sandbox;
    XHalvoranPanelConfig::Ptr config (new XHalvoranPanelConfig());

    // The holder allocates and keeps the buffer; the caller fills it. The sizes leave out the
    // terminating zero, so exactly three and four bytes are stored.
    std::memcpy (config->XallocateDeviceFileBuffer (3), "abc", 3);
    std::memcpy (config->XallocateProtocolFileBuffer (4), "prot", 4);
    // This is the MD5 of "abc" alone, so the protocol bytes do not enter the hash.
    EXPECT_EQ (config->XgenerateHash(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ (config->XgetHash(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ (config->getProtocolFile(), bytesOf ("prot"));

    {
        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (config->XwriteToCacheFile());
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XHalvoranPanelConfig->XwriteToCacheFile: Cannot read, device ID 0"));
    }

    config->XsetDeviceID (deviceID);
    const auto file = cacheFile (sandbox, deviceID, "_Panel.xml");
    ASSERT_TRUE (config->XwriteToCacheFile());
    EXPECT_EQ (readFile (file), bytesOf ("abc"));

    // A new allocation replaces the block whole.
    auto* replaced = config->XallocateDeviceFileBuffer (2);
    // The new block starts as two zero bytes, with nothing carried over from "abc".
    EXPECT_EQ (config->getDeviceFile(), bytesOf (std::string (2, '\0')));
    std::memcpy (replaced, "xy", 2);
    ASSERT_TRUE (config->XwriteToCacheFile());
    // The shorter content replaces the file completely; a write over the old bytes would have left
    // "xyc".
    EXPECT_EQ (readFile (file), bytesOf ("xy"));

    config->XfreeProtocolFileBuffer();
    EXPECT_EQ (config->getProtocolFile().getSize(), 0u);

    // A directory at the path of the cache file makes the removal of the old file fail, which must
    // stop the write. The file has to be deleted first, because a directory cannot be created over
    // it.
    ASSERT_TRUE (file.deleteFile() && file.createDirectory());
    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (config->XwriteToCacheFile());
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XHalvoranPanelConfig->XwriteToCacheFile: error removing old panel File:" + file.getFullPathName()));
}

//==============================================================================
TEST (MiniPanelConfig, UsedSizeIsHashedAndWrittenRoundedUpToWholeKilobytes)
{
    XSettingsSandbox sandbox;
    XHalvoranMiniPanelConfig::Ptr config (new XHalvoranMiniPanelConfig());
    config->XsetDeviceID (deviceID);
    fillPattern (*config);
    const auto file = cacheFile (sandbox, deviceID, "_MiniPanel.dat");

    struct Case { int usedSize; int length; };
    // Used sizes round up to the next multiple of 1024: 1 becomes 1024, 1025 becomes 2048, and 0
    // stays 0. The full image is 15 times 1024 bytes, so rounding cannot reach past its end.
    const Case cases[] = { { 1, 1024 }, { 1024, 1024 }, { 1025, 2048 }, { 2048, 2048 }, { 0, 0 }, { 15360, 15360 } };

    for (const auto& c : cases)
    {
        config->XsetDataSize (c.usedSize);
        const auto image = imageBytes (*config);
        EXPECT_EQ ((int) image.getSize(), c.length) << c.usedSize;
        // XgenerateHash runs before XgetHash for every size, so both are compared for the current
        // length.
        EXPECT_EQ (config->XgenerateHash(), XUtility::XgetMD5HexString (image.getData(), image.getSize())) << c.usedSize;
        EXPECT_EQ (config->XgetHash(), XUtility::XgetMD5HexString (image.getData(), image.getSize())) << c.usedSize;

        ASSERT_TRUE (config->XwriteToCacheFile()) << c.usedSize;
        EXPECT_EQ (asString (readFile (file)), asString (image)) << c.usedSize;
    }

    config->XsetDataSize (0);
    // A used size of 0 hashes no bytes at all, which gives the MD5 of empty input.
    EXPECT_EQ (config->XgenerateHash(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST (MiniPanelConfig, DataSizeMovesBothCountsAndMarksTheImageFull)
{
    XHalvoranMiniPanelConfig::Ptr config (new XHalvoranMiniPanelConfig());
    EXPECT_TRUE (imageBytes (*config).isEmpty());

    // One byte below the capacity of 15360, so the image is not yet full.
    config->XsetDataSize (15359);
    EXPECT_EQ (config->getWritePosition(), 15359);
    EXPECT_EQ (config->getUsedSize(), 15359);
    EXPECT_FALSE (config->XisFull());

    config->XsetDataSize (15360);
    EXPECT_TRUE (config->XisFull());

    {
        XLogCapture log (XUtility::XlogError);
        // One byte too many and a negative size are both refused with a log line, and the earlier
        // 15360 stays in force.
        config->XsetDataSize (15361);
        config->XsetDataSize (-1);
        EXPECT_EQ (config->getUsedSize(), 15360) << "a size the image cannot hold is refused";
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XHalvoranMiniPanelConfig->XsetDataSize: Invalid data size:15361",
                                                         "XHalvoranMiniPanelConfig->XsetDataSize: Invalid data size:-1"));
    }

    fillPattern (*config);
    config->XclearImage();
    EXPECT_EQ (config->getWritePosition(), 0);
    EXPECT_EQ (config->getUsedSize(), 0);
    // Clearing sets the used size to 0, which would make imageBytes return nothing. Raising it
    // again exposes the whole image and shows that clearing filled it with 0xFF.
    config->XsetDataSize (15360);
    EXPECT_EQ (imageBytes (*config), bytesOf (std::string (15360, '\xFF')));
}

TEST (MiniPanelConfig, LoadingReplacesTheStartOfTheImageAndSetsTheUsedSize)
{
    XSettingsSandbox sandbox;
    XHalvoranMiniPanelConfig::Ptr config (new XHalvoranMiniPanelConfig());
    config->XsetDeviceID (deviceID);
    const auto file = cacheFile (sandbox, deviceID, "_MiniPanel.dat");

    {
        XLogCapture log (XUtility::XlogError);
        EXPECT_FALSE (config->XloadFromCacheFile());
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XHalvoranMiniPanelConfig->XloadFromCacheFile: File Not Found" + file.getFullPathName()));
    }

    // Sets the write position to 64, different from the 700 bytes loaded next, so the checks can
    // tell that loading changes the used size only.
    config->XsetDataSize (64);
    writeFile (file, bytesOf (std::string (700, 'a')));
    ASSERT_TRUE (config->XloadFromCacheFile());
    EXPECT_EQ (config->getUsedSize(), 700);
    EXPECT_EQ (config->getWritePosition(), 64) << "the write position stays";

    const auto image = imageBytes (*config);
    // 700 used bytes are reported as 1024. Indices 0 to 699 come from the file, and the rest keeps
    // the 0xFF the image had before loading.
    ASSERT_EQ (image.getSize(), 1024u);
    EXPECT_EQ (byteAt (image, 699), 'a');
    EXPECT_EQ (byteAt (image, 700), 0xFF);

    // One byte more than the image holds. The load fails and sets the used size to 0, but the
    // earlier bytes remain in the buffer.
    writeFile (file, bytesOf (std::string (15361, 'b')));
    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (config->XloadFromCacheFile());
    EXPECT_EQ (config->getUsedSize(), 0);
    int length = 0;
    EXPECT_EQ (config->XgetImageBuffer (length)[0], 'a') << "nothing of the long file is taken";
    EXPECT_EQ (length, 0);

    // A new holder has device ID 0 until one is set, so both loading and writing are refused.
    XHalvoranMiniPanelConfig::Ptr unassigned (new XHalvoranMiniPanelConfig());
    EXPECT_FALSE (unassigned->XloadFromCacheFile());
    EXPECT_FALSE (unassigned->XwriteToCacheFile());
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XHalvoranMiniPanelConfig->XloadFromCacheFile: cache file size too large: "
                                                         + file.getFullPathName(),
                                                     "XHalvoranMiniPanelConfig->XloadFromCacheFile: Cannot load, device ID 0",
                                                     "XHalvoranMiniPanelConfig->XwriteToCacheFile: Cannot read, device ID 0"));
}

//==============================================================================
TEST (PanelImageConfig, ImagesAreNamedByTheirPositionInTheList)
{
    XHalvoranPanelImageConfig::Ptr images (new XHalvoranPanelImageConfig());
    // Names count from 1 while getImage counts from 0, so PanelImage_2 is found at index 1. An
    // index past the end gives null, and clearing starts the names again at PanelImage_1.
    EXPECT_EQ (images->XaddImage (bytesOf ("first")), "PanelImage_1");
    EXPECT_EQ (images->XaddImage (bytesOf ("second")), "PanelImage_2");
    ASSERT_EQ (images->getNumImages(), 2);
    EXPECT_EQ (*images->getImage (1), bytesOf ("second"));
    EXPECT_EQ (images->getImage (2), nullptr);

    images->XclearImages();
    EXPECT_EQ (images->getNumImages(), 0);
    EXPECT_EQ (images->XaddImage (bytesOf ("again")), "PanelImage_1");
}

TEST (WebFileListConfig, KeepsBothListsInOrderUntilCleared)
{
    XHalvoranWebFileListConfig::Ptr files (new XHalvoranWebFileListConfig());
    files->XaddConfigFile ("/tmp/a/webserver.conf", "/conf/webserver.conf");
    files->XaddConfigFile ("/tmp/a/project.conf", "/conf/project.conf");
    files->XaddWebFile ("XLed.css", "/web/XLed.css");

    // Configuration files and web resources are kept in separate lists, each in the order of
    // adding, so index 1 is the second configuration file. One XclearBuffers call empties both.
    ASSERT_EQ (files->getLocalFiles().size(), 2);
    EXPECT_EQ (files->getLocalFiles()[1].source, "/tmp/a/project.conf");
    EXPECT_EQ (files->getLocalFiles()[1].devicePath, "/conf/project.conf");
    ASSERT_EQ (files->getWebResources().size(), 1);
    EXPECT_EQ (files->getWebResources()[0].source, "XLed.css");

    files->XclearBuffers();
    EXPECT_TRUE (files->getLocalFiles().isEmpty());
    EXPECT_TRUE (files->getWebResources().isEmpty());
}
