/*
 * Checks how a schematic's bytes travel through its cache file, and that a network config starts
 * out zeroed. A schematic gets its device ID from XsetHeader and its bytes from setText, is
 * written to the path that cacheFile builds from that ID, and is read back by an object holding
 * the same ID. The header has to be set before either file call, because device ID 0 is refused.
 * Loading brings back the data but no hash, so XgenerateHash has to run again afterwards.
 * XSettingsSandbox must exist before the file calls in the tests that use the disk.
 */
#include "model/XDSPTavrinSchematic.h"
#include "model/XTavrinNetworkConfig.h"

#include "foundation/XLog.h"
#include "XDataHolderTestHelpers.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace DataHolderTest;

namespace
{
    // Allocates even for empty text, so the schematic's data takes exactly the size of the text.
    // The copy is skipped then, because memcpy needs valid pointers even for a length of 0.
    void setText (XDSPTavrinSchematic& schematic, const std::string& text)
    {
        auto* data = schematic.XallocateDataBuffer (text.size());

        if (! text.empty())
            std::memcpy (data, text.data(), text.size());
    }
}

TEST (DSPSchematicCache, StartsWithDefaultHeaderAndTakesTheCompilersValues)
{
    XDSPTavrinSchematic::Ptr schematic (new XDSPTavrinSchematic());
    EXPECT_EQ (schematic->getDeviceID(), 0u);
    EXPECT_EQ (schematic->getName(), "");
    EXPECT_EQ (schematic->getValue(), 1000);
    EXPECT_TRUE (schematic->getDeviceList().isEmpty());
    EXPECT_EQ (schematic->getData().getSize(), 0u);

    schematic->XsetHeader (99, "PRJ-1", 12);
    // The second ID has all 64 bits set, so a narrower or signed step on the way through the list
    // would change it.
    schematic->XsetDeviceList ({ 5, 0xFFFFFFFFFFFFFFFFull });
    EXPECT_EQ (schematic->getDeviceID(), 99u);
    EXPECT_EQ (schematic->getName(), "PRJ-1");
    EXPECT_EQ (schematic->getValue(), 12);
    EXPECT_EQ (schematic->getDeviceList(), juce::Array<juce::uint64> ({ 5, 0xFFFFFFFFFFFFFFFFull }));
}

TEST (DSPSchematicCache, AnEmptySchematicCachesAnEmptyFileAndHashesTheEmptyInput)
{
    XSettingsSandbox sandbox;
    XDSPTavrinSchematic::Ptr schematic (new XDSPTavrinSchematic());
    schematic->XsetHeader (31, {}, 1000);

    // This is the MD5 digest of zero bytes: a schematic without data still gets a hash.
    EXPECT_EQ (schematic->XgenerateHash(), "d41d8cd98f00b204e9800998ecf8427e");
    ASSERT_TRUE (schematic->XwriteToCacheFile());
    const auto file = cacheFile (sandbox, 31, "_Schematic.xml");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
}

TEST (DSPSchematicCache, LoadingReplacesTheDataWholeAndLeavesTheHashToTheCaller)
{
    XSettingsSandbox sandbox;
    XDSPTavrinSchematic::Ptr schematic (new XDSPTavrinSchematic());
    schematic->XsetHeader (32, {}, 1000);
    setText (*schematic, "<SCHEMATIC/>");
    const auto hash = schematic->XgenerateHash();
    ASSERT_TRUE (schematic->XwriteToCacheFile());

    XDSPTavrinSchematic::Ptr loaded (new XDSPTavrinSchematic());
    loaded->XsetHeader (32, {}, 1000);
    // The target starts with 5000 bytes, so the load has to shrink it to the 12 bytes of the file;
    // comparing the whole block would show a leftover tail.
    setText (*loaded, std::string (5000, 'x'));
    ASSERT_TRUE (loaded->XloadFromCacheFile());
    EXPECT_EQ (loaded->getData(), bytesOf ("<SCHEMATIC/>"));
    // A load leaves the hash empty, and it matches the writer's only once XgenerateHash has run
    // over the loaded bytes.
    EXPECT_EQ (loaded->XgetHash(), "");
    EXPECT_EQ (loaded->XgenerateHash(), hash);

    writeFile (cacheFile (sandbox, 32, "_Schematic.xml"), bytesOf ("<A/>"));
    ASSERT_TRUE (loaded->XloadFromCacheFile());
    EXPECT_EQ (loaded->getData(), bytesOf ("<A/>")) << "a shorter file leaves nothing of the longer data";
}

TEST (DSPSchematicCache, DeviceIDZeroMissingFilesAndBlockedWritesAreRefused)
{
    XSettingsSandbox sandbox;
    XDSPTavrinSchematic::Ptr unassigned (new XDSPTavrinSchematic());
    XDSPTavrinSchematic::Ptr schematic (new XDSPTavrinSchematic());
    schematic->XsetHeader (33, {}, 1000);
    setText (*schematic, "kept");
    const auto file = cacheFile (sandbox, 33, "_Schematic.xml");

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (unassigned->XwriteToCacheFile());
    EXPECT_FALSE (unassigned->XloadFromCacheFile());
    EXPECT_FALSE (schematic->XloadFromCacheFile());
    EXPECT_EQ (schematic->getData(), bytesOf ("kept"));
    // A directory at the cache path makes the write fail at the step that removes the old file.
    ASSERT_TRUE (file.createDirectory());
    EXPECT_FALSE (schematic->XwriteToCacheFile());

    // Each of the four refused calls logs one error, and the list is compared in call order, so
    // moving a call above means moving its message here.
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinSchematic->XwriteToCacheFile: Cannot read, device ID 0",
                                                     "XDSPTavrinSchematic->XloadFromCacheFile: Cannot load, device ID 0",
                                                     "XDSPTavrinSchematic->XloadFromCacheFile: File Not Found" + file.getFullPathName(),
                                                     "XDSPTavrinSchematic->XwriteToCacheFile: error removing old schematic File:" + file.getFullPathName()));
}

TEST (NetworkConfig, EveryFieldStartsAtZero)
{
    XTavrinNetworkConfig::Ptr config (new XTavrinNetworkConfig());
    const XTavrinNetworkConfig::Address zero {};

    EXPECT_EQ (config->currentIPAddress, zero);
    EXPECT_EQ (config->currentSubnetMask, zero);
    EXPECT_EQ (config->currentGateway, zero);
    EXPECT_EQ (config->currentDHCP, 0);

    // The requested settings come in two sets, so both indices are checked; the streamed index
    // tells which one failed.
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (config->requestedIPAddress[i], zero) << i;
        EXPECT_EQ (config->requestedSubnetMask[i], zero) << i;
        EXPECT_EQ (config->requestedGateway[i], zero) << i;
        EXPECT_EQ (config->requestedDHCP[i], 0) << i;
    }
}
