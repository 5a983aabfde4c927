/*
 * Checks how a panel configuration and its schematic are loaded, read back, cached and compared,
 * using a link that records each request as text instead of reaching a device. The helpers build
 * both objects with matching hashes under one device ID, which the proxies' identities carry too.
 * Tests set what the link reports, call the proxy and compare the recorded requests, whose order
 * matters. The link outlives a single proxy, so a test can replace the proxy and keep the same
 * link.
 */
#include "proxies/XHalvoranMiniDeviceProxy.h"

#include "foundation/XLog.h"
#include "proxies/XProxyClasses.h"
#include "identity/XHalvoranDeviceID.h"

#include "XLogCapture.h"
#include "XProxyTestSupport.h"
#include "XRecordingCompactDeviceLink.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using Requests = std::vector<juce::String>;

    // Configurations, schematics and identities here share this ID, so that they belong to the
    // same device.
    constexpr juce::uint64 key = 0x0000c1c2c3d4e5f6ULL;

    // Fills the first usedSize bytes of the image in place, so usedSize must not exceed the image
    // size. Two fill values give two configurations with different hashes.
    XHalvoranMiniPanelConfig::Ptr configOf (int usedSize, juce::uint8 fill = 0x21)
    {
        XHalvoranMiniPanelConfig::Ptr config (new XHalvoranMiniPanelConfig());
        config->XsetDeviceID (key);
        int length = 0;
        std::memset (config->XgetImageBuffer (length), fill, (size_t) usedSize);
        config->XsetDataSize (usedSize);
        // Comes last because the hash has to match the bytes and the size set above.
        config->XgenerateHash();
        return config;
    }

    // The buffer is sized by characters but filled with UTF-8 bytes, so the text must be plain
    // ASCII for the two to agree.
    XDSPTavrinSchematic::Ptr schematicOf (const juce::String& text)
    {
        XDSPTavrinSchematic::Ptr schematic (new XDSPTavrinSchematic());
        schematic->XsetHeader (key, {}, 1000);
        std::memcpy (schematic->XallocateDataBuffer ((size_t) text.length()), text.toRawUTF8(), (size_t) text.length());
        schematic->XgenerateHash();
        return schematic;
    }

    class HalvoranMiniDeviceProxy : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            XregisterProxyClasses();
            link = std::make_shared<XRecordingCompactDeviceLink>();
            proxy = makeProxy ({});
        }

        // Commands still running use the proxy, so they get time to finish before it is destroyed.
        void TearDown() override
        {
            if (proxy != nullptr)
                proxy->waitForRunningCommands (10000);

            proxy.reset();
        }

        // The hash goes into the identity before the proxy takes ownership of it. Changes after
        // that have to go through identity().
        std::unique_ptr<XHalvoranMiniDeviceProxy> makeProxy (const juce::String& netlistHash) const
        {
            auto identity = std::make_unique<XHalvoranDeviceID>();
            identity->XsetID (key);
            identity->XsetNetlistHash (netlistHash);
            auto made = std::make_unique<XHalvoranMiniDeviceProxy> (std::move (identity));
            made->setLink (link);
            return made;
        }

        // Refers to the current proxy's record, so the reference must not be kept once a test
        // replaces the proxy.
        XHalvoranDeviceID& identity() const     { return *proxy->getCompactIdentity(); }

        XSettingsSandbox sandbox;
        std::shared_ptr<XRecordingCompactDeviceLink> link;
        std::unique_ptr<XHalvoranMiniDeviceProxy> proxy;
    };
}

//==============================================================================
TEST_F (HalvoranMiniDeviceProxy, SendsTheUsedSizeRoundedUpToWholeKilobytesAndVerifiesTheReadBack)
{
    // 1500 bytes need two kilobytes and go out as 2048, while 2048 is already whole and gets no
    // third one.
    struct Case { int used; int sent; };

    for (const auto c : { Case { 1500, 2048 }, Case { 2048, 2048 } })
    {
        // The link keeps its list of requests between rounds, and without this the second
        // comparison would include the first.
        link->clearRequests();
        auto config = configOf (c.used);
        auto schematic = schematicOf ("<PANEL/>");

        EXPECT_TRUE (proxy->xloadDeviceMiniPanelConfig (config.get(), schematic.get(), "Lobby", true)) << c.used;

        const auto size = juce::String (c.sent);
        const auto schematicSize = juce::String ((int) schematic->getData().getSize());
        // Both sizes are set to 0 before the data goes out and to their real values only after it,
        // so the panel holds no valid size during the transfer. Then everything is read back, and
        // the name and the reset follow last.
        EXPECT_EQ (link->getRequests(),
                   (Requests { "loadNetlistInfo 0", "loadSchematicInfo 0", "loadMiniPanelConfig " + size, "loadSchematic",
                               "loadNetlistInfo " + size, "loadSchematicInfo " + schematicSize, "netlistInfo",
                               "schematicInfo", "readMiniPanelConfig " + size, "readSchematic", "name", "remoteReset" }))
            << c.used;
        // The identity takes over the size that was sent, so 2048 and not the 1500 in use.
        EXPECT_EQ (identity().XgetNetlistSize(), (juce::uint32) c.sent) << c.used;
        EXPECT_EQ (identity().XgetNetlistHash(), config->XgetHash()) << c.used;
        EXPECT_EQ (proxy->getDeviceConfig().XgetHash(), config->XgetHash()) << c.used;
        EXPECT_FALSE (proxy->isLoading()) << c.used;
        EXPECT_EQ (link->lastName, "Lobby");
    }
}

TEST_F (HalvoranMiniDeviceProxy, WithoutForceAPanelInStepOnlyAnswersTheTwoInfoRequests)
{
    auto config = configOf (1500);
    auto schematic = schematicOf ("<PANEL/>");
    // The panel reports whole kilobytes, so the 1500 bytes in use have to appear as 2048 to count
    // as in step.
    link->netlistSize = 2048;
    link->netlistHash = config->XgetHash();
    link->schematicSize = (juce::uint32) schematic->getData().getSize();
    link->schematicHash = schematic->XgetHash();

    EXPECT_TRUE (proxy->xloadDeviceMiniPanelConfig (config.get(), schematic.get(), "Lobby", false));
    EXPECT_EQ (link->getRequests(), (Requests { "netlistInfo", "schematicInfo" }));
    // No steps were planned, so the load ended before any transfer began.
    EXPECT_EQ (proxy->getStepTotal(), 0);
}

TEST_F (HalvoranMiniDeviceProxy, APanelWithoutSchematicFailsTheReadBackWithLoadStateThree)
{
    // Sending works as usual with this setting; the load fails only when the proxy reads back what
    // it sent.
    link->reportsEmptySchematic = true;
    auto config = configOf (1024);
    auto schematic = schematicOf ("<PANEL/>");

    XLogCapture log (XUtility::XlogInfo);
    EXPECT_FALSE (proxy->xloadDeviceMiniPanelConfig (config.get(), schematic.get(), "Lobby", true));

    EXPECT_TRUE (log.hasMessage ("XHalvoranMiniDeviceProxy::xcheckMiniDeviceOnlineAction: Empty Config and Schematic"));
    EXPECT_TRUE (log.hasMessage ("XHalvoranMiniDeviceProxy::xloadDeviceMiniPanelConfig: error reading device Panel Config!"));
    EXPECT_EQ (proxy->getLoadState(), 3);
    EXPECT_FALSE (proxy->isLoading());
    // The name follows a successful read-back, so its absence shows that the load stopped there.
    EXPECT_EQ (link->count ("name"), 0);
}

TEST_F (HalvoranMiniDeviceProxy, AReadLargerThanTheImageIsARefusedReadError)
{
    // One kilobyte more than the image buffer can take.
    link->netlistSize = XHalvoranMiniPanelConfig::imageSize + 1024;
    link->schematicSize = 4;

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (proxy->xcheckMiniDeviceOnlineAction());
    EXPECT_TRUE (log.hasMessage ("XHalvoranMiniDeviceProxy::xcheckMiniDeviceOnlineAction: error reading Config Data from Device!"));
    // No read request follows the two infos: the size is refused before any data is fetched into
    // the buffer.
    EXPECT_EQ (link->getRequests(), (Requests { "netlistInfo", "schematicInfo" }));
    EXPECT_FALSE (proxy->isOnlineCheckInProgress());
}

TEST_F (HalvoranMiniDeviceProxy, ACacheOfAnotherHashGivesTheMismatchLinesAndIsStillUsed)
{
    // Another fill value and size than elsewhere, so the hash is this test's own. 3000 bytes round
    // up to 3 * 1024 = 3072 in the cache.
    auto cached = configOf (3000, 0x42);
    ASSERT_TRUE (cached->XwriteToCacheFile());

    XLogCapture log (XUtility::XlogError);
    proxy = makeProxy ("0123456789abcdef0123456789abcdef");
    // Making the proxy does not read the cache yet, although the log line names the constructor.
    EXPECT_EQ (proxy->getDeviceConfig().getUsedSize(), 0) << "read where the proxy was made";
    // This call triggers the reading of the cache, and a null definition is enough for it.
    proxy->XsetDeviceDefinitionCache (nullptr);

    EXPECT_TRUE (log.hasMessage ("XHalvoranMiniDeviceProxy::XHalvoranMiniDeviceProxy: panel mini local cache and hash mismatch"));
    EXPECT_TRUE (log.hasMessage ("Cache File Hash:" + cached->XgetHash()));
    EXPECT_TRUE (log.hasMessage ("DeviceID Hash:0123456789abcdef0123456789abcdef"));
    EXPECT_EQ (proxy->getDeviceConfig().XgetHash(), cached->XgetHash());
    EXPECT_EQ (proxy->getDeviceConfig().getUsedSize(), 3072) << "the cache holds whole kilobytes";

    // A matching hash logs nothing.
    XLogCapture quiet (XUtility::XlogError);
    proxy = makeProxy (cached->XgetHash());
    proxy->XsetDeviceDefinitionCache (nullptr);
    EXPECT_TRUE (quiet.getMessages().isEmpty());
}

TEST_F (HalvoranMiniDeviceProxy, CommandsOnlineOfflineAndWrongObjects)
{
    XProxyTestSupport::ActionRecorder actions (*proxy);
    // Moves the state away from 0 so that a wrong change by the commands below would show. It also
    // accounts for the first "b" in the final list.
    proxy->XsetDeviceLoadState (2);
    actions.deliveredMessages();
    auto schematic = schematicOf ("<PANEL/>");

    // The first object should be a configuration, and with a schematic in its place the command
    // fails before any request goes out.
    EXPECT_FALSE (proxy->XperformRemoteCommand (18, juce::var (schematic.get()), juce::var (schematic.get()), "x", true));
    EXPECT_EQ (proxy->getLoadState(), 2);
    EXPECT_TRUE (link->getRequests().empty());

    // Unlike the proxy in the other tests, this one knows 7 and 6 without arguments. 7 succeeds
    // but leaves the load state alone, and 6 sets it to 1.
    EXPECT_TRUE (proxy->XperformRemoteCommand (7));
    EXPECT_EQ (proxy->getLoadState(), 2);
    EXPECT_TRUE (proxy->XperformRemoteCommand (6));
    EXPECT_EQ (proxy->getLoadState(), 1);
    // One "b" for the change from 0 to 2 and one for 2 to 1.
    EXPECT_EQ (actions.deliveredMessages(), juce::StringArray ({ "b", "b" }));
}
