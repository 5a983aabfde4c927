/*
 * Drives the compact device's proxy through its online check, design load, preset recall and
 * periodic reads over a recording link, which plays the device and logs requests by name so that
 * whole sequences can be compared. The first fixture supplies the proxy, the link and a settings
 * sandbox; a second one adds a loaded, watched design with a bound parameter, and two
 * parameterised ones put that through silences and restarts. A watched design is confirmed per
 * connection: after the link's connection number changes, the netlist and schematic hashes are
 * asked for before a write or recall goes out. Many commands run on workers started by heartbeats
 * or timer ticks, so tests wait for the running commands before they look at results.
 */
#include "proxies/XHalvoranDSPDeviceProxy.h"

#include "proxies/XHalvoranDeviceProxyManager.h"

#include "containers/PresetRecall.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "identity/XHalvoranDeviceID.h"

#include "XDSPProxyTestSupport.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XRecordingCompactDeviceLink.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace
{
    using Bytes = XRecordingCompactDeviceLink::Bytes;
    using Requests = std::vector<juce::String>;

    // The key of the device under test. One test uses key + 1 as a device that was never
    // registered.
    constexpr juce::uint64 key = 0x0000b1b2c3d4e5f6ULL;

    // A compact netlist of the device with parameters 0 .. count - 1 of module 7 + i.
    XDSPHalvoranNetlist::Ptr netlistWith (int count)
    {
        XDSPHalvoranNetlist::Ptr netlist (new XDSPHalvoranNetlist());
        netlist->XinitializeNetlistHeader (key, 1);
        // Has to agree with the number of rows the loop adds.
        netlist->XsetHeaderNumOfModule (0, (juce::uint16) count);

        for (int i = 0; i < count; ++i)
        {
            // Each pass calls every adder once, so the columns stay equally long and pass i
            // describes netlist index i. For i = 2 the row is module 9, channel 1, parameter
            // number 2.
            netlist->XaddParamModuleNumber ((juce::uint16) (7 + i));
            netlist->XaddParamChannel (1);
            netlist->XaddParamAux (0);
            netlist->XaddParamNumber ((juce::uint16) i);
            netlist->XaddParamModType (2);
            netlist->XaddParamDefaultValue (0);
        }

        // Comes after the rows so that the hash covers them. The tests compare this hash with the
        // one the device reports and the one the identity keeps.
        netlist->XgenerateHash();
        return netlist;
    }

    XDSPTavrinSchematic::Ptr schematicOf (const juce::String& text)
    {
        XDSPTavrinSchematic::Ptr schematic (new XDSPTavrinSchematic());
        schematic->XsetHeader (key, {}, 1000);
        // length() counts characters while the copy counts bytes, so the text has to be plain
        // ASCII for the two to agree. The hash is made after the copy, when the buffer holds its
        // content.
        std::memcpy (schematic->XallocateDataBuffer ((size_t) text.length()), text.toRawUTF8(), (size_t) text.length());
        schematic->XgenerateHash();
        return schematic;
    }

    // Presets of the indices, each with one value.
    XDSPHalvoranPreset::Ptr presetsOf (std::initializer_list<int> indices, int value = 5)
    {
        XDSPHalvoranPreset::Ptr presets (new XDSPHalvoranPreset());
        presets->XinitializePresets (key);

        for (auto index : indices)
        {
            presets->XenablePreset ((juce::uint16) index, "Preset " + juce::String (index), false);
            // The value depends on the index: with the default of 5, preset 0 holds 5 and preset 3
            // holds 8. Presets are thus told apart by their content, and a test can rebuild an
            // equal one by hand.
            presets->XwriteNextPresetValue ((juce::uint16) index, value + index);
        }

        presets->XgenerateAllHashes();
        return presets;
    }

    Bytes recordOf (XDSPTavrinPreset& presets, int index)
    {
        // Receives the number of bytes in use. Just that part is copied, and the copy no longer
        // depends on the presets object.
        int filled = 0;
        const auto* data = presets.XgetFilledPresetBuffer ((juce::uint16) index, filled);
        return Bytes (data, data + filled);
    }

    // A current-value block with the enable byte and the values from byte 4608.
    Bytes valueBlock (juce::uint8 enable, std::initializer_list<juce::uint32> values)
    {
        // Values that are not given stay 0. An enable byte of 0 makes the block acceptable, and a
        // block with 1 there is refused.
        Bytes block (XHalvoranService::currentValueBytes, 0);
        block[0] = enable;
        int i = 0;

        for (auto value : values)
        {
            // Each value takes four bytes with the highest first: 0x01020304 becomes 1, 2, 3, 4 at
            // bytes 4608 to 4611, and the next value begins at 4612.
            auto* at = block.data() + 4608 + 4 * i++;
            at[0] = (juce::uint8) (value >> 24);
            at[1] = (juce::uint8) (value >> 16);
            at[2] = (juce::uint8) (value >> 8);
            at[3] = (juce::uint8) value;
        }

        return block;
    }

    // Holds one proxy on one recording link. The sandbox is made before the base fixture is set up
    // and goes after it is torn down, so settings touched in between stay inside it. A test may
    // replace the proxy or reset it early, which is why the tear-down checks it for null.
    class HalvoranDSPDeviceProxy : public XDSPProxyTest::Fixture
    {
    protected:
        void SetUp() override
        {
            sandbox = std::make_unique<XSettingsSandbox>();
            Fixture::SetUp();

            link = std::make_shared<XRecordingCompactDeviceLink>();
            proxy = makeProxy();
        }

        std::shared_ptr<XHalvoranDSPDeviceProxy> makeProxy() const
        {
            auto identity = std::make_unique<XHalvoranDeviceID>();
            identity->XsetID (key);
            auto made = std::make_shared<XHalvoranDSPDeviceProxy> (std::move (identity));
            // One tick between tries makes a retry due at the next timer callback, so tests can
            // step through retries tick by tick.
            made->setOnlineRetryTicks (1);
            made->setLink (link);
            made->XsetDeviceDefinitionCache (nullptr);
            return made;
        }

        void TearDown() override
        {
            // Commands on workers still use the proxy and the link, so they have to end before the
            // proxy is let go.
            if (proxy != nullptr)
                proxy->waitForRunningCommands (10000);

            proxy.reset();
            Fixture::TearDown();
            sandbox.reset();
        }

        // The identity belongs to the proxy, so the reference must not be kept beyond the proxy's
        // reset.
        XHalvoranDeviceID& identity() const     { return *proxy->getCompactIdentity(); }

        // The device runs the netlist and schematic, and the identity knows their hashes.
        void deviceRuns (XDSPHalvoranNetlist& netlist, XDSPTavrinSchematic& schematic)
        {
            link->netlist.assign (netlist.getBufferData(), netlist.getBufferData() + netlist.getNetlistSize());
            // The size the device reports is a figure of its own, not the number of bytes copied
            // above. Tests expect this 4096 in the identity after a read.
            link->netlistSize = 4096;
            link->netlistHash = netlist.XgetHash();
            link->schematic.assign ((const juce::uint8*) schematic.getData().getData(),
                                    (const juce::uint8*) schematic.getData().getData() + schematic.getData().getSize());
            link->schematicSize = (juce::uint32) schematic.getData().getSize();
            link->schematicHash = schematic.XgetHash();
        }

        std::unique_ptr<XSettingsSandbox> sandbox;
        std::shared_ptr<XHalvoranDSPDeviceProxy> proxy;
        std::shared_ptr<XRecordingCompactDeviceLink> link;
    };
}

//==============================================================================
TEST_F (HalvoranDSPDeviceProxy, AnEmptyDeviceGetsLoadStateThreeAndNothingIsRead)
{
    // A size of all ones is the device's answer for holding nothing. The check then stops after
    // the two info requests and sets load state 3, apart from state 2 for a read that failed.
    link->netlistSize = 0xFFFFFFFF;

    const juce::String line ("XHalvoranDSPDeviceProxy->xcheckDSPDeviceOnlineAction: Empty Netlist and Schematic");

    {
        // The check runs twice, once under a capture of warnings and once under one of information
        // messages. The first capture ends with its block, so the two do not overlap.
        XLogCapture warnings (XUtility::XlogWarning);
        EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, true, true));
        EXPECT_FALSE (warnings.hasMessage (line)) << "logged at the information level";
    }

    link->clearRequests();
    XLogCapture info (XUtility::XlogInfo);
    EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, true, true));
    EXPECT_TRUE (info.hasMessage (line));
    EXPECT_EQ (proxy->getLoadState(), 3);
    EXPECT_EQ (link->getRequests(), (Requests { "netlistInfo", "schematicInfo" }));
    EXPECT_FALSE (proxy->isOnlineCheckInProgress());
}

// Follows the design through its stages: remembered hashes do not count as reported, an answer of
// "empty" wipes them, a successful check makes the design count, and going offline takes that away
// again.
TEST_F (HalvoranDSPDeviceProxy, OnlyWhatTheDeviceReportedSinceItCameOnlineCountsAsItsDesign)
{
    auto netlist = netlistWith (2);
    auto schematic = schematicOf ("<SCHEMATIC/>");

    // The hashes the device list remembered from an earlier session.
    identity().XsetNetlistHash (netlist->XgetHash());
    identity().XsetSchematicHash (schematic->XgetHash());
    EXPECT_FALSE (proxy->hasReportedDesign()) << "only remembered";

    // Reset since: the device answers that it holds nothing.
    link->netlistSize = 0xFFFFFFFF;
    EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_FALSE (proxy->hasReportedDesign());
    EXPECT_TRUE (identity().XgetNetlistHash().isEmpty()) << "an emptied device keeps no remembered design";

    deviceRuns (*netlist, *schematic);
    EXPECT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_TRUE (proxy->hasReportedDesign());

    // The flag is raised first so that lowering it is a real change from online to offline.
    proxy->XsetOnlineFlag (true);
    proxy->XsetOnlineFlag (false);
    EXPECT_FALSE (proxy->hasReportedDesign()) << "offline, it may come back as another device";
}

TEST_F (HalvoranDSPDeviceProxy, AFailedInfoRequestGivesLoadStateTwo)
{
    for (const char* failing : { "netlistInfo", "schematicInfo" })
    {
        link->failing = { failing };
        XLogCapture log (XUtility::XlogError);
        // Clears the state 2 left by the previous pass; otherwise the second pass would succeed
        // without the check having set anything.
        proxy->XsetDeviceLoadState (0);

        EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, true, true)) << failing;
        EXPECT_EQ (proxy->getLoadState(), 2) << failing;
        EXPECT_TRUE (log.hasMessage ("XHalvoranDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error reading Netlist or Schematic info!"))
            << failing;
    }
}

TEST_F (HalvoranDSPDeviceProxy, AnEqualNetlistHashWithAnotherSchematicSizeReadsOnlyTheSchematic)
{
    auto netlist = netlistWith (2);
    auto schematic = schematicOf ("<SCHEMATIC NAME=\"two\"/>");
    deviceRuns (*netlist, *schematic);
    identity().XsetNetlistHash (netlist->XgetHash());
    identity().XsetSchematicHash (schematic->XgetHash());
    // Both hashes already match and the size alone differs: 5 is remembered, while the text has 23
    // bytes. That must be enough to read the schematic again, and the netlist must not be read
    // with it.
    identity().XsetSchematicSize (5);

    EXPECT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));

    EXPECT_EQ (link->getRequests(), (Requests { "netlistInfo", "schematicInfo", "readSchematic", "presetInfo" }));
    EXPECT_EQ (identity().XgetSchematicSize(), (juce::uint32) schematic->getData().getSize());
    EXPECT_EQ (proxy->getSchematic().XgetHash(), schematic->XgetHash());
    EXPECT_TRUE (proxy->getSchematic().getData() == schematic->getData());
}

TEST_F (HalvoranDSPDeviceProxy, AFullReadTakesTheNetlistAndUpdatesTheIdentity)
{
    auto netlist = netlistWith (3);
    auto schematic = schematicOf ("<SCHEMATIC/>");
    deviceRuns (*netlist, *schematic);
    link->currentValues = valueBlock (0, { 11, 12, 13 });

    // With true as the second argument the check also reads the current values. Applying the three
    // of them makes three parameter proxies, one for each netlist index; the checks that pass
    // false end at presetInfo.
    EXPECT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, true, true));

    EXPECT_EQ (link->count ("readNetlist"), 1);
    EXPECT_EQ (identity().XgetNetlistHash(), netlist->XgetHash());
    EXPECT_EQ (identity().XgetNetlistSize(), 4096u);
    EXPECT_EQ (proxy->getNumOwnDSPProxies(), 3);
    // The netlist that was read is also kept as a file, under a path the netlist object itself
    // works out.
    EXPECT_TRUE (netlist->getCacheFile().existsAsFile());

    // In step now: a second check reads nothing but the infos and the values.
    link->clearRequests();
    EXPECT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, true, true));
    EXPECT_EQ (link->getRequests(), (Requests { "netlistInfo", "schematicInfo", "presetInfo", "readCurrentValues" }));
}

TEST_F (HalvoranDSPDeviceProxy, APresetTheDeviceLacksIsClearedAndGetsNoHash)
{
    auto netlist = netlistWith (1);
    auto schematic = schematicOf ("<SCHEMATIC/>");
    deviceRuns (*netlist, *schematic);

    proxy->getPresets().XenablePreset (2, "Preset 2", false);
    proxy->getPresets().XgenerateAllHashes();

    auto onDevice = presetsOf ({ 5 });
    // The proxy knows preset 2 and the device holds preset 5. The check has to bring the proxy
    // round to the device's side: 2 is dropped without being asked for, and 5 is read once.
    link->presets[5] = { recordOf (*onDevice, 5), onDevice->XgetHash (5) };

    EXPECT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));

    EXPECT_FALSE (proxy->getPresets().XhasPreset (2));
    EXPECT_TRUE (proxy->getPresets().XhasPreset (5));
    EXPECT_EQ (proxy->getPresets().XgetHash (5), onDevice->XgetHash (5));
    EXPECT_EQ (link->count ("readPreset 5"), 1);
    EXPECT_EQ (link->count ("readPreset 2"), 0);
    EXPECT_EQ (proxy->XgetPresetHash (2), juce::String());
    EXPECT_EQ (proxy->XgetPresetHash (5), onDevice->XgetHash (5));
}

TEST_F (HalvoranDSPDeviceProxy, APushOfNetlistConfigurationAndThreePresetsTakesThirteenStepsAndVerifies)
{
    auto netlist = netlistWith (3);
    auto schematic = schematicOf ("<SCHEMATIC NAME=\"push\"/>");
    auto presets = presetsOf ({ 0, 1, 4 });
    XDSPHalvoran3rdPartyControlConfig::Ptr config (new XDSPHalvoran3rdPartyControlConfig());
    config->XsetDeviceID (key);
    ASSERT_TRUE (config->XwriteHalvoranNextConfigValue ("Level", 1, 2, 3, 4, 5, 6, 7, 1, 0, 2));
    link->currentValues = valueBlock (0, { 0x01020304, 2, 3 });

    // Stays -1 if the netlist is never loaded. The step total and the loading flag are wanted as
    // they stand during the push, so the hook below notes them when the loadNetlist request
    // passes.
    int stepsAtFirstLoad = -1;
    bool loadingAtFirstLoad = false;
    link->onRequest = [&] (const juce::String& name)
    {
        if (name == "loadNetlist")
        {
            stepsAtFirstLoad = proxy->getStepTotal();
            loadingAtFirstLoad = proxy->isLoading();
        }
    };

    EXPECT_TRUE (proxy->xloadDeviceNetlistPresetSchematic (netlist.get(), presets.get(), schematic.get(), config.get(),
                                                           "Hall", false));

    EXPECT_EQ (stepsAtFirstLoad, 13);
    EXPECT_TRUE (loadingAtFirstLoad);
    EXPECT_FALSE (proxy->isLoading());
    EXPECT_EQ (identity().XgetNetlistSize(), 4096u);
    EXPECT_EQ (identity().XgetNetlistHash(), netlist->XgetHash());
    EXPECT_EQ (identity().XgetSchematicHash(), schematic->XgetHash());
    EXPECT_EQ (proxy->getLoadState(), 1);

    const auto requests = link->getRequests();
    // Skips the two info requests that a push without the full-load flag begins with, and takes
    // the nine after them. Both sizes are set to 0 before the data goes out, and the real sizes
    // follow only after both bodies; so the device announces no design while one is being written.
    // The presets come after that, in rising order.
    const Requests loads (requests.begin() + 2, requests.begin() + 11);
    EXPECT_EQ (loads, (Requests { "loadNetlistInfo 0", "loadSchematicInfo 0", "loadNetlist", "loadSchematic",
                                  "loadNetlistInfo 4096",
                                  "loadSchematicInfo " + juce::String ((int) schematic->getData().getSize()),
                                  "loadPreset 0", "loadPreset 1", "loadPreset 4" }));
    // The closing steps: mask and name go out before the processor action and the netlist run, and
    // the values are read last, when the new design is running.
    EXPECT_EQ (Requests (requests.end() - 5, requests.end()),
               (Requests { "presetMask", "name", "cpuAction 80 1", "netlistRun", "readCurrentValues" }));
    EXPECT_EQ (link->count ("load3rdPartyConfig"), 1);
    EXPECT_EQ (link->count ("read3rdPartyConfig"), 1);
    EXPECT_EQ (link->lastName, "Hall");

    // One byte for each of 70 presets, 0 where the design has the preset and 0xFF where it does
    // not. Presets 0, 1 and 4 were pushed, so those three bytes are cleared.
    std::vector<juce::uint8> mask (70, 0xFF);
    mask[0] = mask[1] = mask[4] = 0;
    EXPECT_EQ (link->lastMask, mask);

    // The values reached the parameter proxies by netlist index.
    XDSPTavrinParameterID first;
    ASSERT_TRUE (proxy->getNetlist().XobtainParamIDFromIndex (0, first));
    auto* firstProxy = manager->XfindDSPProxy (key, &first);
    ASSERT_NE (firstProxy, nullptr);
    EXPECT_EQ ((int) firstProxy->XgetValue(), 0x01020304);
}

TEST_F (HalvoranDSPDeviceProxy, APushWaitsForTheDevicesOwnOnlineCheckBeforeItSendsAnything)
{
    auto netlist = netlistWith (3);
    auto schematic = schematicOf ("<SCHEMATIC NAME=\"push\"/>");
    auto presets = presetsOf ({ 0 });
    XDSPHalvoran3rdPartyControlConfig::Ptr config (new XDSPHalvoran3rdPartyControlConfig());
    link->currentValues = valueBlock (0, { 1, 2, 3 });

    // The device's own check runs when the push begins, and ends once the push waits for it
    // (or has sent something without waiting).
    ASSERT_TRUE (proxy->xstartOnlineCheckProcess());
    std::atomic<bool> sentBeforeTheEnd { false };
    // The push blocks this thread while the check is marked as running, so another thread has to
    // end the check. It looks at the request log before it does so; looking afterwards would also
    // catch requests the push was right to send.
    std::thread ending ([&]
    {
        XProxyTestSupport::waitUntil ([&] { return proxy->isOnlineCheckAwaited() || ! link->getRequests().empty(); }, 10000);
        sentBeforeTheEnd = ! link->getRequests().empty();
        proxy->xstopOnlineCheckProcess();
    });

    // Shared by both pushes below: its messages explain a failure of the first and are searched
    // for the time-out reason of the second.
    XLogCapture log (1);
    EXPECT_TRUE (proxy->xloadDeviceNetlistPresetSchematic (netlist.get(), presets.get(), schematic.get(), config.get(),
                                                           "Hall", true))
        << log.getMessages().joinIntoString ("\n");
    // The thread holds references to locals of this test and sets the flag checked next, so it has
    // to be finished first.
    ending.join();

    EXPECT_FALSE (sentBeforeTheEnd.load()) << "the push sent requests beside the running check";
    EXPECT_EQ (link->count ("readNetlist"), 1) << "the push read back what it loaded";
    EXPECT_EQ (proxy->getLoadState(), 1);

    // A check that outlasts the step time-out fails the push before anything is sent.
    XSystemSettings::XgetSystemSettings().loadStepTimeoutSeconds = 1;
    link->clearRequests();
    ASSERT_TRUE (proxy->xstartOnlineCheckProcess());
    // The outcome is kept for a design load that was announced. The load is opened with command 14
    // and closed with the same number once the push has returned; the failure reason is read from
    // that outcome below.
    proxy->beginDesignLoad (14);
    EXPECT_FALSE (proxy->xloadDeviceNetlistPresetSchematic (netlist.get(), presets.get(), schematic.get(), config.get(),
                                                            "Hall", true));
    proxy->commandPerformed (14, false);
    proxy->xstopOnlineCheckProcess();
    EXPECT_TRUE (log.hasMessage (juce::String ("XHalvoranDSPDeviceProxy->xloadDeviceNetlistPresetSchematic: ")
                                 + XDeviceProxy::onlineCheckStillRunning));
    EXPECT_EQ (proxy->getDesignLoadOutcome().failure.reason, XDeviceProxy::onlineCheckStillRunning);
    EXPECT_TRUE (link->getRequests().empty()) << "the device was sent part of a design";
    // The refused push still marks the device as out of step, although nothing was sent to it and
    // its first load had ended with state 1.
    EXPECT_EQ (proxy->getLoadState(), 2);
}

TEST_F (HalvoranDSPDeviceProxy, APushWithNothingChangedGoesStraightToTheFinalSteps)
{
    auto netlist = netlistWith (1);
    auto schematic = schematicOf ("<SCHEMATIC/>");
    deviceRuns (*netlist, *schematic);
    link->currentValues = valueBlock (0, { 1 });
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));

    auto presets = presetsOf ({ 3 });
    proxy->getPresets().XenablePreset (3, "Preset 3", false);
    // Matches what presetsOf makes for index 3: 5 + 3 = 8 under the same name. The proxy's preset
    // and the pushed one are therefore equal, and no preset has to be loaded.
    proxy->getPresets().XwriteNextPresetValue (3, 8);
    proxy->getPresets().XgenerateAllHashes();
    XDSPHalvoran3rdPartyControlConfig::Ptr noConfig (new XDSPHalvoran3rdPartyControlConfig());
    link->clearRequests();

    XLogCapture log (XUtility::XlogInfo);
    EXPECT_TRUE (proxy->xloadDeviceNetlistPresetSchematic (netlist.get(), presets.get(), schematic.get(), noConfig.get(),
                                                           "Hall", false));

    EXPECT_TRUE (log.hasMessage ("XHalvoranDSPDeviceProxy->xloadDeviceNetlistPresetSchematic: No need to load same netlist to device. Return."));
    // With nothing to load there is no loadNetlist and no netlistRun either. The mask, the name,
    // the processor action and the read of the values are still carried out.
    EXPECT_EQ (link->getRequests(), (Requests { "netlistInfo", "schematicInfo", "presetMask", "name", "cpuAction 80 1",
                                                "readCurrentValues" }));
    std::vector<juce::uint8> mask (70, 0xFF);
    mask[3] = 0;
    EXPECT_EQ (link->lastMask, mask);
}

TEST_F (HalvoranDSPDeviceProxy, AFailedFinalStepClearsTheLoadingFlag)
{
    auto netlist = netlistWith (1);
    auto schematic = schematicOf ("<SCHEMATIC/>");
    auto presets = presetsOf ({ 0 });
    XDSPHalvoran3rdPartyControlConfig::Ptr noConfig (new XDSPHalvoran3rdPartyControlConfig());

    for (const char* failing : { "name", "cpuAction 80 1", "netlistRun" })
    {
        link->failing = { failing };
        // The full load is asked for in each pass. Without it, a pass that found the design
        // unchanged would leave out netlistRun, and the failure set up for that step would never
        // be met.
        EXPECT_FALSE (proxy->xloadDeviceNetlistPresetSchematic (netlist.get(), presets.get(), schematic.get(), noConfig.get(),
                                                                "Hall", true)) << failing;
        EXPECT_FALSE (proxy->isLoading()) << failing;
    }
}

TEST_F (HalvoranDSPDeviceProxy, RefusesNullObjectsAndObjectsOfTheWrongClass)
{
    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (proxy->xloadDeviceNetlistPresetSchematic (nullptr, nullptr, nullptr, nullptr, {}, false));
    EXPECT_TRUE (log.hasMessage ("XHalvoranDSPDeviceProxy->xloadDeviceNetlistPresetSchematic: Null netlist, preset, schematic or config passed in!"));

    auto schematic = schematicOf ("<SCHEMATIC/>");
    // The same schematic fills all four places, so the places for a netlist, for presets and for a
    // configuration get an object of another class. The command has to turn that down before it
    // sends a request.
    EXPECT_FALSE (proxy->XperformRemoteCommand (13, juce::var (schematic.get()), juce::var (schematic.get()),
                                                juce::var (schematic.get()), juce::var (schematic.get()), "Hall"));
    EXPECT_TRUE (link->getRequests().empty());
}

TEST_F (HalvoranDSPDeviceProxy, CurrentValuesAreRefusedUnlessEnabledAndTheProxyDropsItsUsersWhenItGoes)
{
    auto netlist = netlistWith (2);
    auto schematic = schematicOf ("<SCHEMATIC/>");
    deviceRuns (*netlist, *schematic);
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));

    {
        XLogCapture log (XUtility::XlogError);
        // An enable byte of 1 means the values are not to be used. The refusal comes before
        // parameter proxies are made, hence the count of 0.
        const auto disabled = valueBlock (1, { 4, 5 });
        EXPECT_FALSE (proxy->xapplyDeviceCurrentValueToDSPProxy (disabled.data()));
        EXPECT_TRUE (log.hasMessage ("XHalvoranDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Current Preset Value not enabled"));
        EXPECT_EQ (proxy->getNumOwnDSPProxies(), 0);
    }

    const auto enabled = valueBlock (0, { 0xFFFFFFFE, 0x00010000 });
    ASSERT_TRUE (proxy->xapplyDeviceCurrentValueToDSPProxy (enabled.data()));
    // Applied a second time on purpose: the device proxy must not register itself as a user again,
    // or the count would be 2 and would not come down to 0 when it goes.
    ASSERT_TRUE (proxy->xapplyDeviceCurrentValueToDSPProxy (enabled.data()));
    EXPECT_EQ (proxy->getNumOwnDSPProxies(), 2) << "each proxy is held once";

    XDSPTavrinParameterID first, second;
    ASSERT_TRUE (proxy->getNetlist().XobtainParamIDFromIndex (0, first));
    ASSERT_TRUE (proxy->getNetlist().XobtainParamIDFromIndex (1, second));
    auto* firstProxy = manager->XfindDSPProxy (key, &first);
    auto* secondProxy = manager->XfindDSPProxy (key, &second);
    ASSERT_NE (firstProxy, nullptr);
    ASSERT_NE (secondProxy, nullptr);
    // 0xFFFFFFFE is read as a signed 32-bit number, which gives -2.
    EXPECT_EQ ((int) firstProxy->XgetValue(), -2) << "big-endian words from byte 4608";
    EXPECT_EQ ((int) secondProxy->XgetValue(), 0x00010000);
    EXPECT_EQ (firstProxy->getUsers(), 1);

    // The parameter proxies were found through the manager and live on after the device proxy. It
    // only gives up its use of them, so the two pointers can still be read.
    proxy.reset();
    EXPECT_EQ (firstProxy->getUsers(), 0);
    EXPECT_EQ (secondProxy->getUsers(), 0);
}

TEST_F (HalvoranDSPDeviceProxy, ASuccessfulLoadEndsTheRetriesOfAnOnlineReadThatFailedBeforeIt)
{
    // An empty device: its online read fails, and its next attempt waits for the ticks.
    link->netlistSize = 0xFFFFFFFF;
    EXPECT_FALSE (proxy->XperformRemoteCommand (6));

    auto netlist = netlistWith (1);
    auto schematic = schematicOf ("<SCHEMATIC/>");
    auto presets = presetsOf ({ 0 });
    XDSPHalvoran3rdPartyControlConfig::Ptr noConfig (new XDSPHalvoran3rdPartyControlConfig());
    link->currentValues = valueBlock (0, { 1 });
    ASSERT_TRUE (proxy->xloadDeviceNetlistPresetSchematic (netlist.get(), presets.get(), schematic.get(), noConfig.get(),
                                                           "Hall", true));
    ASSERT_EQ (proxy->getLoadState(), 1);

    // Out of reach for a while after the load: no attempt is left to find it so.
    link->failing = { "netlistInfo" };
    link->clearRequests();

    // The fixture's retries are one tick apart, so a retry left over from the failed read would
    // show at the first of these twelve ticks.
    for (int tick = 0; tick < 12; ++tick)
        proxy->XnetworkTimerCallback();

    EXPECT_TRUE (proxy->waitForRunningCommands (10000));
    EXPECT_EQ (link->count ("netlistInfo"), 0) << "the device was read again after the load";
    EXPECT_EQ (proxy->getLoadState(), 1) << "the loaded device is shown out of step";
}

TEST_F (HalvoranDSPDeviceProxy, ARefusedOversizedSchematicIsAReadError)
{
    link->netlistSize = 4096;
    // One byte above the limit. The size from the info answer is enough to refuse it, so the data
    // itself is never requested, and the result is load state 2 as for a failed read.
    link->schematicSize = XHalvoranDSPDeviceProxy::maximumSchematicSize + 1;
    link->schematicHash = "abc";

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_TRUE (log.hasMessage ("XHalvoranDSPDeviceProxy->xcheckDSPDeviceOnlineAction: error reading Schematic Data from Device!"));
    EXPECT_EQ (link->count ("readSchematic"), 0);
    EXPECT_EQ (proxy->getLoadState(), 2);
}

TEST_F (HalvoranDSPDeviceProxy, RemoteCommandsRecallPresetsAndReadValues)
{
    EXPECT_TRUE (proxy->XperformRemoteCommand (21, juce::var (7)));
    EXPECT_EQ (link->count ("presetRecall 7"), 1);

    link->failing = { "readCurrentValues" };
    EXPECT_FALSE (proxy->XperformRemoteCommand (15));
    EXPECT_EQ (link->count ("readCurrentValues"), 1);
    // A command that fails must not leave a step total behind, as it would look like work still
    // going on.
    EXPECT_EQ (proxy->getStepTotal(), 0);
}

TEST_F (HalvoranDSPDeviceProxy, TheCompactManagerReadsValuesOnTheServiceThreadAndQueuesTheCheckOnARefresh)
{
    auto& compact = *XHalvoranDeviceProxyManager::XgetInstance();
    bool added = false;
    compact.xaddDeviceProxy (key, {}, proxy, added);
    ASSERT_TRUE (added);

    // Plays the service's thread. The log is checked straight after the join, without waiting, so
    // the read must have been made inside the call and not handed to a worker.
    std::thread serviceThread ([&] { compact.XDeviceValuesChanged (key); });
    serviceThread.join();
    EXPECT_EQ (link->getRequests(), (Requests { "readCurrentValues" })) << "read at once, on the reporting thread";

    link->clearRequests();
    compact.XDeviceReadRequestReceived (key);
    EXPECT_TRUE (XProxyTestSupport::waitUntil ([&] { return link->count ("presetInfo") == 1; }))
        << "command 8 ran on a worker";
    EXPECT_TRUE (proxy->waitForRunningCommands (5000));
    EXPECT_EQ (link->getRequests().front(), "netlistInfo");

    // Another key has no DSP proxy: nothing happens.
    link->clearRequests();
    compact.XDeviceValuesChanged (key + 1);
    EXPECT_TRUE (link->getRequests().empty());

    // The manager was given the shared proxy, so it is deleted before the fixture tears the proxy
    // down.
    XHalvoranDeviceProxyManager::XdeleteInstance();
}

TEST_F (HalvoranDSPDeviceProxy, WithAPeriodOfTenTheValuesAreReadEveryTwelveSecondsWhileOnline)
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    // Set before the proxy is made again, because the new proxy's counter is started from the
    // period. The one from the set-up was made earlier, under the previous setting.
    settings.dspPeriodicRead = 10;
    proxy = makeProxy();

    // The device holds no design, so its online read fails: its retries stay out of the count.
    proxy->setOnlineRetryTicks (1000);
    // The counter starts somewhere from -9 to 0, so that the first read is put off by less than
    // one period.
    EXPECT_LE (proxy->getSyncCounter(), 0);
    EXPECT_GT (proxy->getSyncCounter(), -10);

    proxy->XsetDeviceOnlineStatus (true);
    ASSERT_TRUE (proxy->waitForRunningCommands (10000));

    // Each second a heartbeat arrives, then the timer ticks.
    auto second = [&]
    {
        proxy->XsetDeviceOnlineStatus (true);
        proxy->XnetworkTimerCallback();
        return proxy->waitForRunningCommands (5000);
    };

    // Counts from here, so that a read made while coming online does not end the loop below.
    const auto before = link->count ("readCurrentValues");
    int seconds = 0;

    while (link->count ("readCurrentValues") == before && seconds < 30)
    {
        ASSERT_TRUE (second());
        ++seconds;
    }

    // The longest case: a counter at -9 needs 9 seconds to reach 0, and the usual 12 seconds
    // follow, which makes 21.
    EXPECT_LE (seconds, 21) << "a start delay below one period, then one period and two seconds";

    // The loop above stopped just after a read, so the next one is due in the twelfth second from
    // here and in none of the eleven before it.
    for (int s = 1; s <= 12; ++s)
    {
        link->clearRequests();
        ASSERT_TRUE (second());
        EXPECT_EQ (link->count ("readCurrentValues"), s == 12 ? 1 : 0) << "second " << s;
    }

    proxy->XsetDeviceOnlineStatus (false);
    ASSERT_TRUE (proxy->waitForRunningCommands (10000));
}

TEST_F (HalvoranDSPDeviceProxy, AFullReadThatFailedEveryTryBeginsAgainOnlyForADeviceAProjectMaps)
{
    link->failing = { "netlistInfo" };
    // Waits after each tick, so that a try started on a worker has ended before the next tick is
    // counted. Ticks sent in a burst could pass while a try was still running.
    const auto tick = [this] (int ticks)
    {
        for (int t = 0; t < ticks; ++t)
        {
            proxy->XnetworkTimerCallback();
            EXPECT_TRUE (proxy->waitForRunningCommands (5000));
        }
    };

    // The last member is the total number of tries since the command, counted after the pause: the
    // three that both cases make, plus one more if the device is mapped.
    struct Case { const char* name; bool mapped; int readsAfterAPause; };
    const Case cases[] = {
        { "mapped by no project",  false, 3 },
        { "mapped by a project",   true,  4 },
    };

    for (const auto& c : cases)
    {
        proxy->followDesign (c.mapped);
        link->clearRequests();
        // This is the first of the three tries. The two ticks that follow bring the second and the
        // third.
        EXPECT_FALSE (proxy->XperformRemoteCommand (6)) << c.name;
        tick (2);   // the fixture's retries come a tick apart
        ASSERT_EQ (link->count ("netlistInfo"), 3) << c.name << ": three tries";

        // A device that restarted may have been refused its connection for as long as the pause.
        tick (OnlineReadRetries::readAgainPauseTicks);
        EXPECT_EQ (link->count ("netlistInfo"), c.readsAfterAPause) << c.name;

        // Takes the device offline and ends the mapping, so that the next case starts without
        // retries or a pause left from this one.
        proxy->XperformRemoteCommand (7);
        proxy->followDesign (false);
    }
}

TEST_F (HalvoranDSPDeviceProxy, GoingOnlineTriesTheFullReadThreeTimes)
{
    link->failing = { "netlistInfo" };

    XLogCapture log (XUtility::XlogError);
    const juce::String givenUp ("XHalvoranDSPDeviceProxy->XperformRemoteCommand: Online Full Read action failed after all retry.");
    EXPECT_FALSE (proxy->XperformRemoteCommand (6));
    EXPECT_EQ (link->count ("netlistInfo"), 1);

    // The next tries come from the timer's ticks, each on a worker of its own.
    for (int attempt = 2; attempt <= 4; ++attempt)
    {
        // Checked before the tick of this pass. Passes 2 and 3 bring the second and third tries;
        // the message that the read was given up is there when pass 4 begins, and the tick of pass
        // 4 adds no request, so the count stays at 3.
        EXPECT_EQ (log.hasMessage (givenUp), attempt == 4) << "attempt " << attempt;
        proxy->XnetworkTimerCallback();
        ASSERT_TRUE (proxy->waitForRunningCommands (5000));
        EXPECT_EQ (link->count ("netlistInfo"), juce::jmin (attempt, 3)) << "attempt " << attempt;
    }

    EXPECT_TRUE (log.hasMessage (givenUp));
    EXPECT_EQ (proxy->getLoadState(), 2);

    // A device in step: one try, then load state 1.
    auto netlist = netlistWith (1);
    auto schematic = schematicOf ("<SCHEMATIC/>");
    deviceRuns (*netlist, *schematic);
    link->currentValues = valueBlock (0, { 1 });
    link->failing.clear();
    link->clearRequests();
    // Command 6 succeeds at once here, so its return value already tells the result and no tick is
    // needed.
    EXPECT_TRUE (proxy->XperformRemoteCommand (6));
    EXPECT_EQ (link->count ("netlistInfo"), 1);
    EXPECT_EQ (proxy->getLoadState(), 1);
}

//==============================================================================
namespace
{
    /** A compact device whose design a project online loaded and watches, with a
        parameter of it bound as a control holds it. */
    class WatchedCompact : public HalvoranDSPDeviceProxy
    {
    protected:
        void SetUp() override
        {
            HalvoranDSPDeviceProxy::SetUp();
            link->currentValues = valueBlock (0, { 1, 2 });
            // Watched before the load, so that the design this load puts on the device is the one
            // later checks are measured against.
            proxy->watchDesign (true);
            ASSERT_TRUE (proxy->xloadDeviceNetlistPresetSchematic (netlist.get(), presets.get(), schematic.get(),
                                                                   config.get(), "Hall", true));
            // A write right after the load is admitted on connection 1, the one the load went
            // over. Tests tell a restart by the number moving on from there.
            ASSERT_TRUE (proxy->admitParameterWrite (connection));
            ASSERT_EQ (connection, 1u);

            parameter = XDSPProxyTest::deviceParameter (key, 0, XDSPProxyTest::dspKind, 2, 0);
            bound = bind (key, *parameter);
            ASSERT_NE (bound, nullptr);
            // The bound parameter starts online, so a test that finds it offline knows that the
            // proxy disabled it.
            manager->XsetDeviceDSPProxiesOnline (key, true);
            // The requests of the load are dropped, so the tests can compare the log as a whole
            // with what they cause themselves.
            link->clearRequests();
            actions = std::make_unique<XProxyTestSupport::ActionRecorder> (*proxy);
        }

        void TearDown() override
        {
            // The recorder was set on the proxy, so it has to go before the proxy does.
            actions.reset();
            HalvoranDSPDeviceProxy::TearDown();
        }

        /** The device is switched off and on again, empty or with what it held: the
            requests go on another connection. */
        void restartDevice (bool keepingDesign)
        {
            // The new number is what gives the restart away. A heartbeat alone says nothing about
            // the device having been switched off in between.
            link->connection = 2;

            if (! keepingDesign)
            {
                // Sizes of all ones with empty hashes are the answer of a device without a design.
                // The presets go too, so a later test can see which ones were loaded again.
                link->netlistSize = link->schematicSize = 0xFFFFFFFF;
                link->netlistHash = link->schematicHash = {};
                link->presets.clear();
            }
        }

        /** The device beats once a tick of the network timer, as it does. */
        void beatFor (int ticks)
        {
            for (int t = 0; t < ticks; ++t)
            {
                // The tick comes before the beat, so no more than one tick lies between two beats,
                // and the proxy never takes that for a silence.
                proxy->XnetworkTimerCallback();
                proxy->XsetDeviceOnlineStatus (true);
            }
        }

        /** The device beats no more for some ticks, then beats again. */
        void beatAfterSilence (int silentTicks)
        {
            for (int t = 0; t < silentTicks; ++t)
                proxy->XnetworkTimerCallback();

            proxy->XsetDeviceOnlineStatus (true);
        }

        /** Online, its read done, and beating; with a tolerance that keeps it online
            through a restart's silence, as the roads' does. */
        void goOnline()
        {
            // Set before the proxy goes online. The silences in these tests last four ticks at
            // most, far below 60, so the device stays online throughout and a restart cannot be
            // noticed by it going offline.
            XSystemSettings::XgetSystemSettings().offlineTolerance = 60;
            proxy->XsetDeviceOnlineStatus (true);
            ASSERT_TRUE (proxy->waitForRunningCommands (10000));
            beatFor (5);
        }

        XDSPHalvoranNetlist::Ptr netlist = netlistWith (2);
        XDSPTavrinSchematic::Ptr schematic = schematicOf ("<SCHEMATIC NAME=\"watched\"/>");
        XDSPHalvoranPreset::Ptr presets = presetsOf ({ 0, 3 });
        XDSPHalvoran3rdPartyControlConfig::Ptr config { new XDSPHalvoran3rdPartyControlConfig() };
        std::unique_ptr<XDSPTavrinParameterID> parameter;
        // A plain pointer to the proxy that bind returned; this fixture does not delete it.
        XDSPProxy* bound = nullptr;
        juce::uint64 connection = 0;
        std::unique_ptr<XProxyTestSupport::ActionRecorder> actions;
    };
}

TEST_F (WatchedCompact, AWriteToADeviceConnectedToAnewAfterARestartEmptyIsRefusedOnceItsDesignIsAskedFor)
{
    restartDevice (false);

    juce::uint64 admitted = 0;
    // The link now answers on connection 2, while the design was confirmed on 1, so the proxy asks
    // for both infos first. Their answer is "empty", which marks the design as lost and refuses
    // the write.
    EXPECT_FALSE (proxy->admitParameterWrite (admitted)) << "the emptied device takes no write";
    EXPECT_EQ (link->getRequests(), (Requests { "netlistInfo", "schematicInfo" })) << "its design was asked for";
    EXPECT_TRUE (proxy->hasLostDesign());
    EXPECT_FALSE (proxy->hasReportedDesign()) << "no design to offer to keep";
    EXPECT_FALSE (bound->XgetOnlineFlag()) << "its controls are disabled";
    EXPECT_TRUE (actions->deliveredMessages().contains ("i")) << "the views hear of the lost design";

    // Lost stays lost, without asking the device again for every write; a recall sends nothing.
    EXPECT_FALSE (proxy->admitParameterWrite (admitted));
    EXPECT_FALSE (proxy->XperformRemoteCommand (21, juce::var (0)));
    EXPECT_EQ (link->getRequests(), (Requests { "netlistInfo", "schematicInfo" }));

    // Coming online again, its values are not read and its controls stay disabled.
    proxy->XperformRemoteCommand (7);
    proxy->XperformRemoteCommand (6);
    // Values from an emptied device would belong to no parameter of the project's design, so the
    // read on coming online must stop short of them.
    EXPECT_EQ (link->count ("readCurrentValues"), 0);
    EXPECT_FALSE (bound->XgetOnlineFlag());

    // Unwatched (the project left online mode), it takes writes as any device does.
    proxy->watchDesign (false);
    EXPECT_FALSE (proxy->hasLostDesign());
    EXPECT_TRUE (proxy->admitParameterWrite (admitted));
    EXPECT_EQ (admitted, 0u) << "on the connection as it stands";
}

TEST_F (WatchedCompact, AWriteToADeviceBackWithItsDesignGoesOnTheNewConnectionOnceTheDesignIsConfirmed)
{
    restartDevice (true);

    juce::uint64 admitted = 0;
    // The same two infos are asked for as with an emptied device, but the hashes agree with the
    // loaded design. The design is then confirmed for connection 2, and that number is handed out
    // for the write to go on.
    ASSERT_TRUE (proxy->admitParameterWrite (admitted));
    EXPECT_EQ (admitted, 2u);
    EXPECT_EQ (link->getRequests(), (Requests { "netlistInfo", "schematicInfo" })) << "only its design's hashes were asked for";
    EXPECT_FALSE (proxy->hasLostDesign());
    EXPECT_TRUE (proxy->hasReportedDesign());
    EXPECT_TRUE (bound->XgetOnlineFlag());

    EXPECT_TRUE (proxy->admitParameterWrite (admitted));
    EXPECT_EQ (link->count ("netlistInfo"), 1) << "confirmed once for the connection";

    // A recall goes on the connection the design was confirmed on.
    EXPECT_TRUE (proxy->XperformRemoteCommand (21, juce::var (0)));
    EXPECT_EQ (link->count ("presetRecall 0"), 1);
    EXPECT_EQ (link->lastRecallConnection, 2u);
}

TEST_F (WatchedCompact, ARecallIsAnsweredWithWhatTheDeviceMadeOfIt)
{
    struct Case { const char* name; std::function<void()> arrange; bool taken; int recallsSent; };
    // The order matters: the last case empties the device and loses the design, and nothing here
    // brings it back, so a case after it could not be confirmed. The second case leaves a failure
    // set, which the third one clears.
    const Case cases[] = {
        { "the device confirms it",  [&] { link->failing.clear(); },                              true,  1 },
        { "the device refuses it",   [&] { link->failing = { "presetRecall 3" }; },               false, 1 },
        { "it lost the design",      [&] { link->failing.clear(); restartDevice (false); },       false, 0 },
    };

    for (const auto& c : cases)
    {
        c.arrange();
        link->clearRequests();
        // Empty until the callback has run. That keeps a recall which was never answered apart
        // from one answered with an empty list, which means that the device took it.
        std::optional<juce::StringArray> notTaken;
        PresetRecall::Ptr recall = new PresetRecall ([&] (const juce::StringArray& names, int) { notTaken = names; });
        auto answer = recall->ask ("Hall");
        // Tells the recall that no further device will be asked, so it can finish once the answers
        // it gave out have come back.
        recall->allAsked();

        EXPECT_EQ (proxy->XperformRemoteCommand (21, 3, juce::var (answer.get())), c.taken) << c.name;
        // The test lets go of its own hold on the answer and then runs the queued messages; by
        // then the callback must have been called.
        answer = nullptr;
        dispatchPendingMessages();

        ASSERT_TRUE (notTaken.has_value()) << c.name << ": the recall was not answered";
        EXPECT_EQ (notTaken->isEmpty(), c.taken) << c.name;
        EXPECT_EQ (link->count ("presetRecall 3"), c.recallsSent) << c.name;
    }
}

TEST_F (WatchedCompact, ADeviceComingBackOnlineWithItsDesignHasItsControlsOnlyOnceTheDesignIsFound)
{
    // Command 7 takes the device offline, and command 6 brings it online with its full read. The
    // pair begins a new online period without a new connection number, so what decides here is the
    // design that the read finds.
    proxy->XperformRemoteCommand (7);
    ASSERT_FALSE (bound->XgetOnlineFlag());

    // The device reports another design now: found so, its controls stay disabled.
    link->schematicHash = "another";
    proxy->XperformRemoteCommand (6);
    EXPECT_TRUE (proxy->hasLostDesign());
    EXPECT_FALSE (bound->XgetOnlineFlag());

    link->schematicHash = schematic->XgetHash();
    proxy->XperformRemoteCommand (7);
    EXPECT_TRUE (proxy->XperformRemoteCommand (6));
    EXPECT_FALSE (proxy->hasLostDesign());
    EXPECT_TRUE (bound->XgetOnlineFlag()) << "its design found, its controls are back";
}

TEST_F (HalvoranDSPDeviceProxy, ANewConnectionMakesTheDeviceAProjectMapsReadItsDesignAgainInDesignMode)
{
    auto netlist = netlistWith (1);
    auto schematic = schematicOf ("<SCHEMATIC/>");
    deviceRuns (*netlist, *schematic);
    link->currentValues = valueBlock (0, { 1 });
    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
    ASSERT_TRUE (proxy->hasReportedDesign());
    // The device has to be online for the rest of this test, since a report of a new connection is
    // about a device that stays reachable.
    proxy->XsetOnlineFlag (true);

    // Nobody maps it: a new connection changes nothing.
    link->clearRequests();
    proxy->connectionFormed();
    EXPECT_TRUE (proxy->waitForRunningCommands (5000));
    EXPECT_TRUE (link->getRequests().empty());

    // Mapped, and emptied meanwhile: what it reported lapses, and the read finds it empty.
    proxy->followDesign (true);
    link->connection = 2;
    link->netlistSize = 0xFFFFFFFF;
    proxy->connectionFormed();
    // Looked at straight after the call, before waiting for a request: what was reported lapses at
    // once, and the read that finds the device empty follows on a worker.
    EXPECT_FALSE (proxy->hasReportedDesign());
    EXPECT_TRUE (XProxyTestSupport::waitUntil ([&] { return link->count ("netlistInfo") == 1; }));
    EXPECT_TRUE (proxy->waitForRunningCommands (5000));
    EXPECT_FALSE (proxy->hasReportedDesign());
    EXPECT_EQ (proxy->getLoadState(), 3);

    // Watched by a project online, a new connection reads the design again too.
    proxy->watchDesign (true);
    link->clearRequests();
    // A number not used before, because the design was already looked for on connection 2.
    link->connection = 3;
    proxy->connectionFormed();
    EXPECT_TRUE (XProxyTestSupport::waitUntil ([&] { return link->count ("netlistInfo") == 1; }));
    EXPECT_TRUE (proxy->waitForRunningCommands (5000));
    proxy->watchDesign (false);
    proxy->followDesign (false);
}

TEST_F (WatchedCompact, ADeviceConnectedToAnewIsReadAgainAndFoundEmptiedWithoutABeatGap)
{
    goOnline();
    ASSERT_FALSE (proxy->hasLostDesign());
    ASSERT_TRUE (bound->XgetOnlineFlag());

    // Back with its design on a new connection: found so once, its controls never going offline.
    restartDevice (true);
    link->clearRequests();
    proxy->connectionFormed();
    ASSERT_TRUE (XProxyTestSupport::waitUntil ([&] { return link->count ("netlistInfo") == 1; }));
    ASSERT_TRUE (proxy->waitForRunningCommands (5000));
    EXPECT_FALSE (proxy->hasLostDesign());
    EXPECT_TRUE (bound->XgetOnlineFlag());

    // A write confirmed the design on the connection it formed: told of that connection afterwards, nothing is read.
    link->connection = 3;
    juce::uint64 admitted = 0;
    ASSERT_TRUE (proxy->admitParameterWrite (admitted));
    proxy->connectionFormed();
    ASSERT_TRUE (proxy->waitForRunningCommands (5000));
    // The count is 2 in all: one read from the first connectionFormed and one from the write on
    // connection 3. The report of connection 3 that came afterwards adds none, because the write
    // had already confirmed the design there.
    EXPECT_EQ (link->count ("netlistInfo"), 2) << "the design was read again on a connection it was confirmed on";

    // It dropped the connection and came back at once, emptied, beating all along: found so, and the loss told.
    beatFor (2);
    restartDevice (false);
    // restartDevice sets the connection to 2, which this test has already used, so a new number
    // has to replace it before the connection is reported.
    link->connection = 4;
    proxy->connectionFormed();
    ASSERT_TRUE (XProxyTestSupport::waitUntil ([&] { return proxy->hasLostDesign(); }))
        << "the emptied device was not noticed";
    ASSERT_TRUE (proxy->waitForRunningCommands (5000));
    EXPECT_FALSE (proxy->hasReportedDesign()) << "a load would keep the design it no longer holds";
    EXPECT_FALSE (bound->XgetOnlineFlag());
    EXPECT_TRUE (actions->deliveredMessages().contains ("i")) << "the views hear of the lost design";
}

TEST_F (WatchedCompact, AControlsWriteGoesOnlyOnAConnectionTheDesignWasConfirmedOn)
{
    // Lets the parameter's write find this device proxy by its key. Without it the write would not
    // be put to admitParameterWrite here.
    services.addDeviceProxy (key, proxy);
    bound->XupdateValueFromNetwork (3);

    ASSERT_TRUE (bound->writeValue (4, false));
    ASSERT_TRUE (XProxyTestSupport::waitUntil ([&] { return services.requests ("compactWrite").size() == 1; }));
    ASSERT_TRUE (settled (*bound));
    EXPECT_EQ (services.requests ("compactWrite").back().connection, 1u);

    // Emptied and connected to anew: nothing is written, and the control shows the device's value again.
    restartDevice (false);
    ASSERT_TRUE (bound->writeValue (5, false));
    ASSERT_TRUE (settled (*bound));
    EXPECT_EQ (services.requests ("compactWrite").size(), 1u);
    // The 4 was taken on connection 1. The 5 was accepted by the control but never sent, so the
    // control goes back to 4 and the count of writes stays at 1.
    EXPECT_EQ ((int) bound->XgetValue(), 4);
    EXPECT_TRUE (proxy->hasLostDesign());
    // The services were given the shared proxy, so they drop it before the fixture resets its own.
    services.forgetDevice (key);
}

//==============================================================================
namespace
{
    /** A table case's name, as the test's name ends. */
    template <typename Case>
    std::string caseName (const ::testing::TestParamInfo<Case>& tested)
    {
        // GoogleTest accepts letters, digits and underscores here and needs the names of a table
        // to be unique, so a case is named in one word.
        return tested.param.name;
    }

    /** A compact device a project maps falls silent for some ticks of the network
        timer, restarted with its design or without it, and beats again. */
    struct HeardAgain
    {
        const char* name;
        int silentTicks;
        // The arrangement: whether the device still has its design after the restart, whether a
        // project watches it online, and whether a project maps it.
        bool keepsDesign, watched, followed;
        // The expected outcome: whether the infos are asked for after the silence, and whether the
        // design then counts as lost.
        bool read, lost;
    };

    class CompactHeardAgain : public WatchedCompact,
                              public ::testing::WithParamInterface<HeardAgain>
    {
    };

    // The limit lies between 3 and 4 silent ticks. With 3 the device is emptied as well, yet
    // nothing is read and so nothing is noticed. With 4 it is read if a project watches or maps
    // it. An empty device counts as a lost design only while it is watched; in design mode it is
    // just found empty.
    const HeardAgain heardAgainCases[] = {
        { "aFewHeartbeatsLost",          3, false, true,  true,  false, false },
        { "backWithItsDesign",           4, true,  true,  true,  true,  false },
        { "backEmptyOnline",             4, false, true,  true,  true,  true },
        { "backEmptyInDesignMode",       4, false, false, true,  true,  false },
        { "backEmptyMappedByNoProject",  4, false, false, false, false, false },
    };
}

TEST_P (CompactHeardAgain, HasItsDesignReadOnlyAfterASilenceAsLongAsARestartWhileAProjectCountsOnIt)
{
    const auto& c = GetParam();
    // An ASSERT inside goOnline leaves just that function. The wrapper passes the failure on, so
    // the test does not go on with a device that never came online.
    ASSERT_NO_FATAL_FAILURE (goOnline());

    if (! c.watched)
        proxy->watchDesign (false);

    if (c.followed)
        proxy->followDesign (true);

    restartDevice (c.keepsDesign);
    link->clearRequests();
    beatAfterSilence (c.silentTicks);
    // Ends at once for the cases that expect no read. For those, the five further beats below give
    // a read that should not happen the time to show itself.
    ASSERT_TRUE (XProxyTestSupport::waitUntil ([&] { return ! c.read || link->count ("netlistInfo") > 0; }));
    ASSERT_TRUE (proxy->waitForRunningCommands (10000));
    beatFor (5);
    ASSERT_TRUE (proxy->waitForRunningCommands (10000));

    EXPECT_EQ (link->count ("netlistInfo") > 0, c.read) << "its design is read once it is back, and only then";
    EXPECT_EQ (proxy->hasLostDesign(), c.lost);
    EXPECT_EQ (actions->deliveredMessages().contains ("i"), c.read && ! c.keepsDesign) << "the views hear of the lost design";

    // In a watched case the control must agree with the design. The other branch is reached by the
    // mapped, unwatched case, where the emptied device shows load state 3.
    if (c.watched)
        EXPECT_EQ (bound->XgetOnlineFlag(), ! c.lost) << "its controls follow the design found on it";
    else if (c.read)
        EXPECT_EQ (proxy->getLoadState(), 3) << "emptied, the next load offers the whole design";

    proxy->followDesign (false);
}

INSTANTIATE_TEST_SUITE_P (Silences, CompactHeardAgain, ::testing::ValuesIn (heardAgainCases), caseName<HeardAgain>);

//==============================================================================
namespace
{
    /** How a project learns that its compact device restarted empty. */
    enum class Finding { onItsReturn, byAWrite, onComingOnlineAgain, byTheLoadItself, afterClearingItsUserData };

    // One way of finding out for each run. The name ends the test's name, and the finding picks
    // the branch in restartEmptyAndFind.
    struct FoundEmpty
    {
        const char* name;
        Finding finding;
    };

    const FoundEmpty foundEmptyCases[] = {
        { "onItsReturn",              Finding::onItsReturn },
        { "byAWrite",                 Finding::byAWrite },
        { "onComingOnlineAgain",      Finding::onComingOnlineAgain },
        { "byTheLoadItself",          Finding::byTheLoadItself },
        { "afterClearingItsUserData", Finding::afterClearingItsUserData },
    };

    class CompactFoundEmpty : public WatchedCompact,
                              public ::testing::WithParamInterface<FoundEmpty>
    {
    protected:
        /** The device restarts empty, and the project finds it so as the case has it. */
        void restartEmptyAndFind (Finding finding)
        {
            ASSERT_NO_FATAL_FAILURE (goOnline());
            restartDevice (false);
            juce::uint64 admitted = 0;

            // The first three ways leave the switch and wait until the loss is noticed. The last
            // two return early, because nothing in them marks the design as lost before the load
            // and the wait would only time out.
            switch (finding)
            {
                case Finding::onItsReturn:
                    // Four ticks are the shortest silence that the table of silences above expects
                    // a read after.
                    beatAfterSilence (4);
                    break;

                case Finding::byAWrite:
                    EXPECT_FALSE (proxy->admitParameterWrite (admitted));
                    break;

                case Finding::onComingOnlineAgain:
                    // Offline and online again: the full read of coming online finds the device
                    // empty, with no silence and no write involved.
                    proxy->XsetDeviceOnlineStatus (false);
                    proxy->XsetDeviceOnlineStatus (true);
                    break;

                case Finding::byTheLoadItself:
                    return;

                // The user cleared it; the clear goes through the compact service, which this
                // test does not run: the link's device is the one emptied.
                case Finding::afterClearingItsUserData:
                    proxy->XclearDeviceUserData();
                    return;
            }

            ASSERT_TRUE (XProxyTestSupport::waitUntil ([&] { return proxy->hasLostDesign(); }));
            ASSERT_TRUE (proxy->waitForRunningCommands (10000));
        }
    };
}

TEST_P (CompactFoundEmpty, TakesEveryPresetAgainAtTheNextLoad)
{
    const auto finding = GetParam().finding;
    // Passes on a failed ASSERT from the helper, so that the load below is not judged on a device
    // that was never found empty.
    ASSERT_NO_FATAL_FAILURE (restartEmptyAndFind (finding));

    // The project loads again: the full load a project online gives, or, where only the load
    // finds the device empty, the load that asks the device what it holds first.
    link->clearRequests();
    XLogCapture log (XUtility::XlogError);
    EXPECT_TRUE (proxy->xloadDeviceNetlistPresetSchematic (netlist.get(), presets.get(), schematic.get(), config.get(),
                                                           "Hall", finding != Finding::byTheLoadItself))
        << log.getMessages().joinIntoString ("\n");

    for (int preset : { 0, 3 })
    {
        // These presets were loaded once in the set-up, so the proxy may still remember them as
        // present. A load that trusted that memory would skip them and leave the device without
        // presets; exactly one load of each is expected, whichever way the loss was found.
        EXPECT_EQ (link->count ("loadPreset " + juce::String (preset)), 1) << "preset " << preset;
        EXPECT_EQ (link->presets[preset].record, recordOf (*presets, preset)) << "preset " << preset;
    }

    // The link takes over what is loaded onto it. Its hash was emptied by the restart, so an equal
    // one now shows that the netlist really went out again.
    EXPECT_EQ (link->netlistHash, netlist->XgetHash());
    EXPECT_EQ (proxy->getLoadState(), 1);
    EXPECT_FALSE (proxy->hasLostDesign());
}

INSTANTIATE_TEST_SUITE_P (Findings, CompactFoundEmpty, ::testing::ValuesIn (foundEmptyCases), caseName<FoundEmpty>);

TEST_F (WatchedCompact, AnOnlineReadAttemptThatMeetsALoadLeavesTheDeviceToItAndTheLoadEndsInStep)
{
    // Found empty after a restart: its online read fails, and its attempts go on while it beats.
    restartDevice (false);
    juce::uint64 admitted = 0;
    ASSERT_FALSE (proxy->admitParameterWrite (admitted));
    ASSERT_TRUE (proxy->hasLostDesign());

    // Back to design mode and loaded again, as the Load does.
    proxy->watchDesign (false);
    // Ending the watch drops the finding that the design was lost, and starting it again lets the
    // coming load set what is watched.
    proxy->watchDesign (true);

    // The load has written the netlist and waits on its first preset when the attempt comes.
    std::atomic<bool> held { false }, released { false };
    link->onRequest = [&] (const juce::String& name)
    {
        // The exchange lets just the first loadPreset 0 wait here, on the loading thread and in
        // the middle of the load. It stays parked until released is set.
        if (name == "loadPreset 0" && ! held.exchange (true))
            while (! released)
                juce::Thread::sleep (5);
    };

    std::atomic<bool> loaded { false };
    std::thread load ([&]
    {
        loaded = proxy->xloadDeviceNetlistPresetSchematic (netlist.get(), presets.get(), schematic.get(), config.get(),
                                                           "Hall", true);
    });
    // Not an ASSERT: leaving the test here would destroy a thread that is still joinable, which
    // ends the whole program. The release and the join below have to be reached either way.
    EXPECT_TRUE (XProxyTestSupport::waitUntil ([&] { return held.load(); })) << "the load did not reach its first preset";

    // The load is parked while the two counts are taken, so a request that appears between them
    // can only come from the attempt.
    const auto before = link->getRequests().size();
    // The attempt returns true without having read anything. Reporting a failure would start
    // further tries and could mark the device as out of step while the load is putting it right.
    EXPECT_TRUE (proxy->XperformRemoteCommand (6, juce::var (1)));
    const auto sentByTheAttempt = link->getRequests().size() - before;
    // Has to come before the join, as the loading thread sleeps in the hook until it sees this
    // flag.
    released = true;
    load.join();
    // The hook refers to locals of this test. It is taken off once the thread has ended, so
    // nothing is calling it at that moment.
    link->onRequest = nullptr;

    EXPECT_EQ (sentByTheAttempt, 0u) << "a read ran beside the load";
    EXPECT_TRUE (loaded.load());
    EXPECT_FALSE (proxy->hasLostDesign());
    EXPECT_EQ (proxy->getLoadState(), 1);
    EXPECT_EQ (identity().XgetNetlistHash(), netlist->XgetHash());
    EXPECT_TRUE (proxy->admitParameterWrite (admitted));
}
