/*
 * Runs a rack's DSP proxy against a simulated device and checks what it sends, what it stores and
 * which load state it ends in. The device answers from a standing reply per command word, from a
 * queue of replies, or from a store that keeps what is uploaded. Commands go by number through
 * XperformRemoteCommand on the calling thread or XprocessRemoteCommand on a worker: 6 is the
 * online read, 13 and 14 push a design. A push sends the design, reads it back for comparison and
 * starts it only after that. Queued replies are used up in order, so those tests depend on the
 * order of requests.
 */
#include "XDravikProxyTestSupport.h"

#include "containers/PresetRecall.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XZipHelpers.h"
#include "proxies/XDSPProxyManager.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"

#include "XDSPProxyTestSupport.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XFakeRackStore.h"
#include "XRecordingDSPServices.h"
#include "XSettingsSandbox.h"

#include <atomic>
#include <optional>
#include <thread>

using namespace XDravikProxyTest;

namespace
{
    // Fronts of the log lines looked for below. They differ in '::' and '->' as the proxy's own
    // lines do, and each test appends the text that follows.
    constexpr const char* cacheLine = "XDravikDSPDeviceProxy::XsetDeviceDefinitionCache: ";
    constexpr const char* checkLine = "XDravikDSPDeviceProxy->xcheckDSPDeviceOnlineAction: ";
    constexpr const char* pushLine = "XDravikDSPDeviceProxy->xloadDeviceNetlistPresetSchematic: ";

    /** A value block as the device sends it: target ':' value, a zero byte, joined by ';'. */
    Bytes valueBlock (const std::vector<std::pair<juce::String, juce::String>>& segments)
    {
        Bytes block;

        for (size_t i = 0; i < segments.size(); ++i)
        {
            // The ';' stands between segments and not after the last. The segments /A with 7 and
            // /B with 1 give '/A:7', a zero byte, ';', '/B:1' and a zero byte, eleven bytes in
            // all.
            if (i > 0)
                block.push_back (';');

            const auto text = segments[i].first + ":" + segments[i].second;
            block.insert (block.end(), text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
            block.push_back (0);
        }

        return block;
    }

    // Replaces the proxy of the base fixture with one of the DSP class and records what it does:
    // its messages in actions and its pauses in sleeps. Tests reach the proxy through dsp() and
    // its record of the device through identity().
    class DravikDSPProxy : public RackProxyFixture
    {
    protected:
        void SetUp() override
        {
            XregisterProxyClasses();
            RackProxyFixture::SetUp();

            auto rack = std::make_unique<XDravikDeviceID>();
            // The identity goes with the proxy that holds it, so it is copied before the
            // assignment below deletes the old proxy.
            rack->XcopyFrom (identity(), false);
            // The recorder was made for the old proxy, so it goes before that proxy does; a new
            // one follows once the new proxy stands.
            actions.reset();
            proxy = std::make_unique<XDravikDSPDeviceProxy> (std::move (rack));
            proxy->XobjectInitialize();
            actions = std::make_unique<XProxyTestSupport::ActionRecorder> (*proxy);
            // Pauses are written down instead of waited out. This keeps the tests fast and lets
            // them ask whether the proxy wanted to pause at all.
            dsp().setSleepFunction ([this] (int ms) { sleeps.add (ms); });
            previousPeriod = XSystemSettings::XgetSystemSettings().dspPeriodicRead;
        }

        void TearDown() override
        {
            // The settings outlast the test, and two tests below change the period, so the value
            // found in SetUp is put back.
            XSystemSettings::XgetSystemSettings().dspPeriodicRead = previousPeriod;
            RackProxyFixture::TearDown();
            // The worker pool goes before the manager of the parameter proxies, since commands on
            // its workers may use those. Messages still queued are delivered last, so that they do
            // not reach the next test.
            XProxyProcessorPool::XdeleteInstance();
            XDSPProxyManager::XdeleteInstance();
            dispatchPendingMessages();
        }

        // An unchecked cast, valid because SetUp puts an XDravikDSPDeviceProxy into the base
        // fixture's pointer. It must not be called once a test has reset that pointer.
        XDravikDSPDeviceProxy& dsp() const     { return *static_cast<XDravikDSPDeviceProxy*> (proxy.get()); }

        /** Every text read answered from one table: the clock, the file information and the configuration. */
        void answerReads (juce::int64 netlistSize, const juce::String& netlistHash, juce::int64 schematicSize,
                          const juce::String& schematicHash)
        {
            device.setStandingReply ("GetStr", XFakeRackDevice::textFrame ("Ok", {
                { "/Sys/Clock", "2020-01-01 00:00:00" },
                { "/Dev/ProjectID", "Project" },
                { "/Dev/Netlist/Hash", netlistHash },
                { "/Dev/Netlist/Size", juce::String (netlistSize) },
                { "/Dev/Schematic/Hash", schematicHash },
                { "/Dev/Schematic/Size", juce::String (schematicSize) } }));
            device.setStandingReply ("GetFileInfo", XFakeRackDevice::textFrame ("Ok", {
                { "/CPU/File/Info/size", "0" }, { "/CPU/File/Info/hash", "" } }));
            device.setStandingReply ("Get", XFakeRackDevice::frame ("Error"));     // scheduler and controller off
        }

        /** The device takes every write of a push and, read back, answers the
            netlist and schematic given (a 4-byte "<S/>") as loaded. */
        void acceptWritesAndReadBack (const XDSPDravikNetlist& netlist, const XDSPTavrinSchematic& schematic)
        {
            // A word with a standing reply does not use up the queue. Download gets none here, so
            // the requests of the read-back take the replies queued below one after another.
            for (auto word : { "Run", "SetStr", "Upload", "Set", "UploadFile", "ProjectGroup", "DeleteFile" })
                device.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

            const auto netlistSize = (int) netlist.getNetlistSize();
            answerReads (netlistSize, netlist.XgetHash(), 4, schematic.XgetHash());

            // The read-back, in the order the check asks.
            const auto* image = netlist.getBufferData();
            // The bytes sent back are the design's own, so a hash made over them agrees with the
            // one reported above. A reply goes to the next request whatever that asks for, so
            // swapping two of these lines would hand a block to the wrong reader.
            device.queueReply (binaryOk ("/Dev/Netlist", Bytes (image, image + netlistSize)));
            device.queueReply (binaryOk ("/Dev/Schematic", Bytes { '<', 'S', '/', '>' }));
            // Eighty zero bytes are one preset record of size 0 without a hash, so the device is
            // seen to hold no preset, which fits a design that has none.
            device.queueReply (binaryOk ("/Dev/PresetInfo", Bytes (80, 0)));
            device.queueReply (binaryOk ("/Dev/3rdPartyConfig", Bytes { 0, 0 }));
        }

        void failEveryRead()
        {
            for (auto word : { "GetStr", "GetFileInfo", "Download", "DownloadFile" })
                device.setStandingReply (word, XFakeRackDevice::frame ("Error"));
        }

        XSettingsSandbox sandbox;
        XRecordingDSPServices services;
        juce::Array<int> sleeps;
        int previousPeriod = 0;
    };
}

//==============================================================================
TEST_F (DravikDSPProxy, ADeviceNameInTheCacheMismatchLinesCannotBreakTheLogLine)
{
    // A line break in the name would let the rest of it look like a log line of its own. The
    // escape character behind it begins a terminal sequence.
    identity().XsetName (juce::String ("amp\r\n2024-01-01 00:00:00.000 *ERROR  * forged") + juce::String::charToString (0x1B) + "[2J");
    // The test writes no cache file, so neither hash can match what is held locally, and both of
    // the lines that contain the name are written.
    identity().XsetNetlistHash ("0123456789abcdef0123456789abcdef");
    identity().XsetSchematicHash ("0123456789abcdef0123456789abcdef");
    XLogCapture log (1);

    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));

    // The name itself holds no escape: it is kept as the device list stores it.
    const auto escaped = juce::String ("amp\\r\\n2024-01-01 00:00:00.000 *ERROR  * forged")
                       + juce::String::charToString ((juce::juce_wchar) 0xFFFD) + "[2J";
    EXPECT_TRUE (log.hasMessage (juce::String (cacheLine) + "netlist local cache and hash mismatch. Device : " + escaped));
    EXPECT_TRUE (log.hasMessage (juce::String (cacheLine) + "schematic local cache and hash mismatch. Device : " + escaped));

    for (const auto& message : log.getMessages())
        EXPECT_FALSE (message.containsAnyOf ("\r\n\x1b")) << message;
}

TEST_F (DravikDSPProxy, ClearsTheNetlistHashWhenTheCachedNetlistDoesNotMatchIt)
{
    // Nothing in the cache has this hash. It has to leave the identity, or the next online check
    // would find it equal to the device's hash and skip reading a netlist that is not held here.
    identity().XsetNetlistHash ("0123456789abcdef0123456789abcdef");
    XLogCapture log (1);

    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));

    EXPECT_TRUE (identity().XgetNetlistHash().isEmpty());
    EXPECT_TRUE (log.hasMessage (juce::String (cacheLine) + "netlist local cache and hash mismatch. Device : Stage Rack"));
    EXPECT_TRUE (log.hasMessage (juce::String (cacheLine) + "clearing device ID netlist hash value"));
}

TEST_F (DravikDSPProxy, KeepsACachedNetlistWhoseHashMatches)
{
    XDSPDravikNetlist cached;
    // A netlist made of just its header area. Size and hash are set before the file is written,
    // and the file is written before the proxy looks into the cache, so that it finds a complete
    // entry.
    cached.XinitializeNetlistHeader (deviceKey, 1);
    cached.XsetNetlistSize (cached.getHeaderAreaSize());
    cached.XgenerateHash();
    ASSERT_TRUE (cached.XwriteToCacheFile());
    identity().XsetNetlistHash (cached.XgetHash());

    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));

    EXPECT_EQ (identity().XgetNetlistHash(), cached.XgetHash());
    EXPECT_EQ (dsp().getNetlist().XgetHash(), cached.XgetHash());
}

TEST_F (DravikDSPProxy, TheThirdPartyBlockMadeAtItsFirstUseBelongsToTheDeviceAndIsEmpty)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));

    auto& block = dsp().getThirdPartyConfig();

    EXPECT_EQ (block.getDeviceID(), deviceKey) << "its cache file would name no device";
    EXPECT_EQ (block.XgetConfigCount(), 0);
    EXPECT_EQ (block.getBufferSize(), XDSPDravik3rdPartyControlConfig::blockSize);
    EXPECT_EQ (block.getBuffer()[XDSPDravik3rdPartyControlConfig::blockSize - 1], 0xFF) << "bytes never written read 0xFF";
    EXPECT_TRUE (block.XwriteToCacheFile());
}

TEST_F (DravikDSPProxy, ClearsTheSchematicHashWhenTheCachedSchematicHasAnotherSize)
{
    // The hash fits the cached text in both cases, so the size alone decides: the text has 12
    // bytes, and an identity that says 13 loses its hash.
    struct Case { const char* name; int sizeOffset; bool kept; };

    for (const auto& c : { Case { "same size", 0, true }, Case { "other size", 1, false } })
    {
        XDSPTavrinSchematic cached;
        cached.XsetHeader (deviceKey, {}, 1000);
        const juce::String text ("<SCHEMATIC/>");
        // The buffer is allocated at its final size and filled before the hash is made, since the
        // hash has to cover this content.
        std::memcpy (cached.XallocateDataBuffer ((size_t) text.length()), text.toRawUTF8(), (size_t) text.length());
        const auto hash = cached.XgenerateHash();
        ASSERT_TRUE (cached.XwriteToCacheFile());

        identity().XsetSchematicHash (hash);
        identity().XsetSchematicSize ((juce::uint32) (text.length() + c.sizeOffset));
        dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));

        EXPECT_EQ (identity().XgetSchematicHash().isNotEmpty(), c.kept) << c.name;
    }
}

//==============================================================================
TEST_F (DravikDSPProxy, AnUnreadableConfigurationSetsLoadStateTwo)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    answerReads (-1, "abc", 10, "def");     // 0xFFFFFFFF
    XLogCapture log (1);

    EXPECT_FALSE (dsp().xcheckDSPDeviceOnlineAction (false, true, true));
    EXPECT_EQ (dsp().getLoadState(), 2);
    EXPECT_TRUE (log.hasMessage (juce::String (checkLine) + "error reading device config!"));
    // The check has to release its own mark on this early way out as well, or the next check would
    // be refused as already in progress.
    EXPECT_FALSE (dsp().isOnlineCheckInProgress());
}

TEST_F (DravikDSPProxy, AnEmptyDeviceClearsTheLocalPresets)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    int capacity = 0;
    // Gives the local store a preset 4 of 8 bytes, which the empty device does not have.
    ASSERT_NE (dsp().getPresets().XgetEntirePresetBuffer (4, capacity), nullptr);
    dsp().getPresets().XupdatePresetDataSize (4, 8);
    ASSERT_TRUE (dsp().getPresets().XhasPreset (4));
    answerReads (0, "", 0, "");
    XLogCapture log (4);

    // An empty device is an answer and not a read error. The call returns false in both cases, but
    // the load state tells them apart: 3 here, 2 after an unreadable configuration.
    EXPECT_FALSE (dsp().xcheckDSPDeviceOnlineAction (false, true, true));
    EXPECT_EQ (dsp().getLoadState(), 3);
    EXPECT_FALSE (dsp().getPresets().XhasPreset (4));
    EXPECT_TRUE (log.hasMessage (juce::String (checkLine) + "detected empty device!"));
}

namespace
{
    /** The online reads a device was asked for: each attempt reads the clock first. */
    int clockReads (const XFakeRackDevice& device)
    {
        int count = 0;

        // Searches the frames as text. An attempt is counted by its clock request because that
        // goes out even when the replies are all errors.
        for (const auto& frame : device.getFrames())
            count += juce::String::fromUTF8 (reinterpret_cast<const char*> (frame.data()), (int) frame.size())
                         .contains ("/Sys/Clock") ? 1 : 0;

        return count;
    }
}

TEST_F (DravikDSPProxy, TheOnlineReadTriesThreeTimesFiveTicksApartWithoutAWorkerWaiting)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    failEveryRead();
    XLogCapture log (1);
    auto* pool = XProxyProcessorPool::XgetInstance();
    // Two conditions, because a request is visible before the command that made it has ended.
    // Waiting for both lets the next tick meet an idle pool.
    const auto settled = [&] (int reads)
    {
        return XProxyTestSupport::waitUntil ([&] { return clockReads (device) == reads && pool->getNumRunningCommands() == 0; });
    };

    // Coming online queues the read; its first attempt fails at once.
    dsp().XsetDeviceOnlineStatus (true);
    ASSERT_TRUE (settled (1));

    for (int attempt = 2; attempt <= 3; ++attempt)
    {
        // The checks stand before the tick, so at tick 5 there are still attempt - 1 reads. The
        // fifth tick queues the next attempt, and the wait behind the loop sees it done.
        for (int tick = 1; tick <= 5; ++tick)
        {
            EXPECT_EQ (clockReads (device), attempt - 1) << "attempt " << attempt << ", tick " << tick;
            EXPECT_EQ (pool->getNumRunningCommands(), 0) << "a worker waits out the pause";
            // A beat before each tick keeps the device online; if it went offline during the
            // pause, its retries would end.
            dsp().XsetDeviceOnlineStatus (true);
            dsp().XnetworkTimerCallback();
        }

        ASSERT_TRUE (settled (attempt)) << "attempt " << attempt;
        // The line belongs to the third failure. Comparing with attempt == 3 also catches one that
        // is written after the second.
        EXPECT_EQ (log.hasMessage ("XDravikDSPDeviceProxy->XperformRemoteCommand: Online Full Read action failed after all retry."),
                   attempt == 3) << "attempt " << attempt;
    }

    // Ten more ticks are two pauses of five, enough for further attempts to show up if any were
    // left.
    for (int tick = 0; tick < 10; ++tick)
    {
        dsp().XsetDeviceOnlineStatus (true);
        dsp().XnetworkTimerCallback();
    }

    EXPECT_TRUE (settled (3)) << "three attempts in all";
    EXPECT_NE (dsp().getLoadState(), 1);
    // No pause went through the sleep function: the waiting is done by counting ticks.
    EXPECT_TRUE (sleeps.isEmpty());
}

TEST_F (DravikDSPProxy, AReadThatFailedEveryAttemptBeginsAgainWhileTheDeviceBeatsOnlyForADeviceAProjectMaps)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    failEveryRead();
    auto* pool = XProxyProcessorPool::XgetInstance();
    // Beats, ticks and then waits for an idle pool, so a read queued by one tick is over before
    // the next tick. With 0 ticks it only waits for what is already queued. The number of reads
    // must be met exactly, so one too many fails as well as one too few.
    const auto tickUntilReads = [&] (int reads, int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick)
        {
            dsp().XsetDeviceOnlineStatus (true);
            dsp().XnetworkTimerCallback();
            XProxyTestSupport::waitUntil ([&] { return pool->getNumRunningCommands() == 0; });
        }

        return XProxyTestSupport::waitUntil ([&] { return clockReads (device) == reads && pool->getNumRunningCommands() == 0; });
    };

    // The mapped case comes last: its reads go on.
    struct Case { const char* name; bool mapped; int readsAfterAPause; };
    const Case cases[] = {
        { "mapped by no project",  false, 3 },
        { "mapped by a project",   true,  4 },
    };

    // Online, beating: the read its coming online queued runs out first, so that each case begins its own.
    dsp().XsetDeviceOnlineStatus (true);
    ASSERT_TRUE (tickUntilReads (1, 0));
    // Two pauses bring the second and the third attempt, which use up the round begun by coming
    // online.
    ASSERT_TRUE (tickUntilReads (3, 2 * OnlineReadRetries::defaultPauseTicks));

    for (const auto& c : cases)
    {
        dsp().followDesign (c.mapped);
        const auto before = clockReads (device);

        // Makes the first attempt of a new round at once, on this thread. Two pauses later there
        // are before + 3 reads in both cases.
        EXPECT_FALSE (dsp().XperformRemoteCommand (6)) << c.name;
        ASSERT_TRUE (tickUntilReads (before + 3, 2 * OnlineReadRetries::defaultPauseTicks)) << c.name << ": three attempts";

        // A device that restarted may have been refused its connection for as long as the pause.
        EXPECT_TRUE (tickUntilReads (before + c.readsAfterAPause, OnlineReadRetries::readAgainPauseTicks)) << c.name;
        // The longer pause gave the mapped device one read more, before + 4, and the other none.
        // One further tick must change neither number: the new read is followed by a pause of its
        // own and not directly by the next attempt.
        EXPECT_TRUE (tickUntilReads (before + c.readsAfterAPause, 1)) << c.name;

        dsp().followDesign (false);
    }
}

TEST_F (DravikDSPProxy, GoingOfflineEndsTheOnlineReadsRetries)
{
    failEveryRead();
    auto* pool = XProxyProcessorPool::XgetInstance();

    // The direct call fails and leaves a retry waiting for its ticks. Command 7 has to drop that
    // retry itself; it is not enough that an offline proxy no longer hears the timer, as the test
    // ticks it by hand.
    EXPECT_FALSE (dsp().XperformRemoteCommand (6));
    EXPECT_EQ (clockReads (device), 1);
    dsp().XperformRemoteCommand (7);

    // Ticks as if it still listened to the timer: the retry would be due by now,
    // and a tick queues it before it returns.
    for (int tick = 0; tick < 10; ++tick)
        dsp().XnetworkTimerCallback();

    EXPECT_TRUE (dsp().waitForRunningCommands (10000));
    EXPECT_EQ (pool->getNumRunningCommands(), 0);
    EXPECT_EQ (clockReads (device), 1);
}

//==============================================================================
TEST_F (DravikDSPProxy, AValueBlockCreatesAMissingParameterProxyOnceWithOneUser)
{
    auto& netlist = dsp().getNetlist();
    // With no parameters in the netlist the proxy refuses the whole block, as a later test shows,
    // so the netlist gets its header and an identifier before the block is applied.
    netlist.XinitializeNetlistHeader (deviceKey, 1);
    ASSERT_TRUE (netlist.XaddPermID (1));

    auto parameter = XDSPProxyTest::deviceParameter (deviceKey, 1, XDSPProxyTest::dspKind, 3, 5);
    const auto target = parameter->getTargetPath();
    ASSERT_TRUE (target.startsWith ("/DSP/"));

    // The second segment names no parameter. It is passed over without failing the block and
    // without a proxy being made for it, so the count of proxies stays at 1.
    const auto block = valueBlock ({ { target, "7" }, { "/Sys/NotAParameter", "1" } });
    auto* manager = XDSPProxyManager::XgetInstance();
    ASSERT_FALSE (manager->XhasDSPProxy (deviceKey, parameter.get()));

    ASSERT_TRUE (dsp().xapplyDeviceCurrentValueToDSPProxy (block.data(), (int) block.size()));
    auto* created = manager->XfindDSPProxy (deviceKey, parameter.get());
    ASSERT_NE (created, nullptr);
    EXPECT_EQ (created->getUsers(), 1);
    EXPECT_EQ (dsp().getNumOwnDSPProxies(), 1);

    // The same block again has to find the proxy it made. A second user would not be given back at
    // the end, and the count could not return to 0.
    ASSERT_TRUE (dsp().xapplyDeviceCurrentValueToDSPProxy (block.data(), (int) block.size()));
    EXPECT_EQ (created->getUsers(), 1) << "a second block adds no user";
    EXPECT_EQ (dsp().getNumOwnDSPProxies(), 1);

    // Commands on the workers may still use the rack proxy, and the recorder was made for it, so
    // the first are waited for and the second is removed before the deletion.
    proxy->waitForRunningCommands (10000);
    actions.reset();
    proxy.reset();
    // The pointer is still valid here: the manager keeps the parameter proxy, and the rack proxy
    // has only given back its use of it.
    EXPECT_EQ (created->getUsers(), 0) << "the rack proxy lets its parameter proxies go";
}

TEST_F (DravikDSPProxy, ARackProxyThatOutlivesTheParameterProxiesTouchesNoneOfThem)
{
    auto& netlist = dsp().getNetlist();
    netlist.XinitializeNetlistHeader (deviceKey, 1);
    ASSERT_TRUE (netlist.XaddPermID (1));
    auto parameter = XDSPProxyTest::deviceParameter (deviceKey, 1, XDSPProxyTest::dspKind, 3, 5);
    const auto block = valueBlock ({ { parameter->getTargetPath(), "7" }, { "/Sys/NotAParameter", "1" } });
    auto* first = XDSPProxyManager::XgetInstance();
    ASSERT_TRUE (dsp().xapplyDeviceCurrentValueToDSPProxy (block.data(), (int) block.size()));
    ASSERT_NE (first->XfindDSPProxy (deviceKey, parameter.get()), nullptr);
    ASSERT_EQ (dsp().getNumOwnDSPProxies(), 1);

    // At shut-down the parameter proxies may go first, and a new manager take their place in tests.
    XDSPProxyManager::XdeleteInstance();
    // The old manager took its parameter proxies with it, while the rack proxy still counts one of
    // them as its own. From here on that entry must not be followed, because what it pointed to is
    // gone.
    auto* next = XDSPProxyManager::XgetInstance();
    // Applying the block again makes the parameter's proxy in the new manager. An entry left from
    // the old manager must not pass for it, or there would be nothing to find here.
    ASSERT_TRUE (dsp().xapplyDeviceCurrentValueToDSPProxy (block.data(), (int) block.size()));
    auto* madeAgain = next->XfindDSPProxy (deviceKey, parameter.get());
    ASSERT_NE (madeAgain, nullptr);

    proxy->waitForRunningCommands (10000);
    actions.reset();
    proxy.reset();
    EXPECT_EQ (madeAgain->getUsers(), 0) << "the live manager's proxy is let go";
}

TEST_F (DravikDSPProxy, AValueBlockWithoutNetlistParametersIsRefused)
{
    // Nothing has filled the proxy's netlist in this test, so there is no parameter to hold the
    // path against. The block is refused as a whole, and the log names the reason.
    const auto block = valueBlock ({ { "/DSP/Gain/7/3/1/0/5", "7" } });
    XLogCapture log (1);

    EXPECT_FALSE (dsp().xapplyDeviceCurrentValueToDSPProxy (block.data(), (int) block.size()));
    EXPECT_TRUE (log.hasMessage ("XDravikDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Invalid Netlist Data"));
}

TEST_F (DravikDSPProxy, AValueBlockAppliesToANetlistReadBackFromTheDevice)
{
    // The design as the compile wrote it: one module in the core header, its identifiers and a parameter.
    XDSPDravikNetlist compiled;
    compiled.XinitializeNetlistHeader (deviceKey, 1);
    compiled.XsetHeaderNumOfModule (0, 1);
    ASSERT_TRUE (compiled.XaddPermID (1));
    ASSERT_TRUE (compiled.XaddDynamicID (0));
    auto parameter = XDSPProxyTest::deviceParameter (deviceKey, 1, XDSPProxyTest::dspKind, 3, 5);
    ASSERT_TRUE (compiled.XwriteParamValue (parameter->getTargetPath(), 7));

    // The proxy's copy as a read-back fills it: the device's bytes, then their size.
    auto& netlist = dsp().getNetlist();
    netlist.XinitializeNetlistHeader (deviceKey, 1);
    // Copies the raw bytes only; whatever the compiled netlist keeps outside its buffer is not
    // carried over. The proxy has to find the module and its parameter from these bytes and their
    // size.
    std::memcpy (netlist.getBufferData(), compiled.getBufferData(), compiled.getNetlistSize());
    netlist.XsetNetlistSize (compiled.getNetlistSize());

    const auto block = valueBlock ({ { parameter->getTargetPath(), "9" }, { "/Sys/NotAParameter", "1" } });
    XLogCapture log (1);
    EXPECT_TRUE (dsp().xapplyDeviceCurrentValueToDSPProxy (block.data(), (int) block.size()))
        << log.getMessages().joinIntoString ("\n");
    EXPECT_NE (XDSPProxyManager::XgetInstance()->XfindDSPProxy (deviceKey, parameter.get()), nullptr);
}

TEST_F (DravikDSPProxy, ReadsNothingWhileTheServiceIsStoppedAndNoParameterIsUsed)
{
    // Both conditions of the test's name matter: the service thread is checked here, and a new
    // proxy has no parameter in use. The read then succeeds without a request, and it must not
    // leave a loading mark or a step total behind.
    ASSERT_FALSE (XDravikService::getInstance().isThreadRunning());
    const auto before = framesWithWord ("Download").size();

    EXPECT_TRUE (dsp().xreadDeviceCurrentValues());
    EXPECT_EQ (framesWithWord ("Download").size(), before);
    EXPECT_FALSE (dsp().isLoading());
    EXPECT_EQ (dsp().getStepTotal(), 0);
}

TEST_F (DravikDSPProxy, TheManagerListsRackDSPProxiesOnly)
{
    // One proxy of each class is added to the same manager, so the list shows that it picks them
    // by class and not by what was added first.
    auto* manager = XDravikDeviceProxyManager::XgetInstance();
    auto rack = std::make_unique<XDravikDeviceID>();
    rack->XsetID (0x1234);
    auto dspProxy = std::make_shared<XDravikDSPDeviceProxy> (std::move (rack));
    auto other = std::make_unique<XDravikDeviceID>();
    other->XsetID (0x5678);
    auto plainProxy = std::make_shared<XDravikDeviceProxy> (std::move (other));

    bool added = false;
    manager->xaddDeviceProxy (0x1234, "DSP", dspProxy, added);
    manager->xaddDeviceProxy (0x5678, "Plain", plainProxy, added);

    juce::Array<XDravikDSPDeviceProxy*> listed;
    EXPECT_TRUE (manager->XgetDSPDeviceProxyList (listed));
    EXPECT_EQ (listed, juce::Array<XDravikDSPDeviceProxy*> ({ dspProxy.get() }));

    // Waits for a running read, then returns.
    manager->XDeviceUpdateReceived (0x1234);
    manager->XDeviceUpdateReceived (0x5678);

    dspProxy.reset();
    plainProxy.reset();
    XDravikDeviceProxyManager::XdeleteInstance();
}

//==============================================================================
TEST_F (DravikDSPProxy, ThePeriodicRefreshComesEveryPeriodPlusTwoSecondsWhileOnline)
{
    // Whatever the refresh asks is answered with an error, since only its timing matters here.
    failEveryRead();
    XSystemSettings::XgetSystemSettings().dspPeriodicRead = 10;
    dsp().XsetDeviceOnlineStatus (true);
    dsp().setSyncCounter (0);

    for (int second = 1; second <= 24; ++second)
    {
        dsp().XsetDeviceOnlineStatus (true);
        dsp().XnetworkTimerCallback();
        // With a period of 10 the cycle has 10 + 2 = 12 ticks: the counter runs from 1 to 11, is 0
        // at the twelfth tick, and does the same once more up to tick 24.
        EXPECT_EQ (dsp().getSyncCounter(), second % 12) << second;
    }
}

TEST_F (DravikDSPProxy, WithoutAPeriodACountedUpRefreshRestartsFromANegativeDelay)
{
    XSystemSettings::XgetSystemSettings().dspPeriodicRead = 0;
    // The count of 5 stands for a refresh that was under way when the period was switched off. The
    // next tick drops it, and the counter restarts somewhere between -59 and 0, so the test checks
    // a range and not a value.
    dsp().setSyncCounter (5);
    dsp().XnetworkTimerCallback();

    EXPECT_LE (dsp().getSyncCounter(), 0);
    EXPECT_GT (dsp().getSyncCounter(), -60);
}

//==============================================================================
TEST_F (DravikDSPProxy, AMainBoardFirmwareOlderThanTheModelsAnalogFirmwareSetsLocalFlag20)
{
    // Emptied before the next line builds the replacement. Assigning alone would make the new
    // libraries while the old ones still live, and the clean-up of the old ones would run after
    // the new set-up.
    libraries.reset();
    libraries = std::make_unique<XScopedDefinitionLibraries> (std::map<juce::String, juce::String> {
        { "TavrinDeviceModelComponentConf_xml",
          "<DEFINITION ID=\"240201\" NAME=\"Rack Model\" BOOT_ID=\"0x6001\" PROXY_ID=\"300007\" ANALOG_FW=\"2.1.0\"/>" },
        { "TavrinDravikDeviceComponentConf_xml",
          "<DEFINITION ID=\"700700\" NAME=\"Rack One\" DESC=\"Rack One\" BOOT_ID=\"0x6001\"/>" } });

    struct Case { const char* name; const char* mainVersion; bool flagged; };

    // The cases share one identity, and the first one sets the flag: 2.0.9 is below 2.1.0. The
    // other two therefore also show that the flag is taken back once the version is high enough.
    for (const auto& c : { Case { "older", "2.0.9", true }, Case { "same", "2.1.0", false }, Case { "newer", "3.0.0", false } })
    {
        identity().XsetMainVersion (c.mainVersion);
        dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
        EXPECT_EQ ((identity().XgetLocalFlags() & 0x20u) != 0, c.flagged) << c.name;
    }
}

//==============================================================================
TEST_F (DravikDSPProxy, CopiesTheBackupFileUnzippingAnArchiveAndRefusesAFolder)
{
    juce::MemoryOutputStream zipped;
    {
        juce::ZipFile::Builder builder;
        // The builder takes over the stream, and the stream copies its ten bytes (last argument),
        // as the string they come from is a temporary. The content is later expected at the path
        // given to the command, not under the name of the entry.
        builder.addEntry (new juce::MemoryInputStream (juce::String ("<PROJECT/>").toUTF8(), 10, true), 9,
                          "zipFile.zip", juce::Time::getCurrentTime());
        ASSERT_TRUE (builder.writeToStream (zipped, nullptr));
    }

    struct Case { const char* name; juce::MemoryBlock onDevice; juce::String expected; };
    const Case cases[] = {
        { "zip archive", zipped.getMemoryBlock(), "<PROJECT/>" },
        { "plain data", juce::MemoryBlock ("plain backup", 12), "plain backup" } };

    const auto local = sandbox.getHome().getChildFile ("copies/backup.xml");

    for (const auto& c : cases)
    {
        // The same size goes into the file information and into the range named by the reply, as
        // the proxy asks for the range from 0 up to the size it was told.
        const auto size = (juce::int64) c.onDevice.getSize();
        device.setStandingReply ("GetFileInfo", XFakeRackDevice::textFrame ("Ok", {
            { "/CPU/File/Info/size", juce::String (size) }, { "/CPU/File/Info/hash", "abc" } }));
        const auto* bytes = static_cast<const juce::uint8*> (c.onDevice.getData());
        device.setStandingReply ("DownloadFile",
                                 binaryOk (XDravikService::fileRangeTarget ("/root/data/ProjectFileBackup.xml", 0, size, size),
                                           Bytes (bytes, bytes + size)));

        // Both cases write to the same path, so the second one also shows that a file already
        // there is replaced.
        EXPECT_TRUE (dsp().XperformRemoteCommand (37, local.getFullPathName())) << c.name;
        EXPECT_EQ (local.loadFileAsString(), c.expected) << c.name;
    }

    // The folder has a file in it, so a proxy that cleared the target path before writing would be
    // noticed.
    const auto folder = sandbox.getHome().getChildFile ("aFolder");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("keep.txt").replaceWithText ("mine"));
    EXPECT_FALSE (dsp().XperformRemoteCommand (37, folder.getFullPathName()));
    EXPECT_TRUE (folder.getChildFile ("keep.txt").existsAsFile()) << "a folder at the path is left alone";
}

TEST_F (DravikDSPProxy, ABackupArchiveThatWouldUnpackBeyondTheBoundIsRefusedWithALine)
{
    // 300 kB that the archive says unpack to 300 MB: within what deflate can give, so
    // only the bound refuses it, and before anything is inflated.
    juce::MemoryOutputStream zipped;
    {
        // Random bytes hardly shrink, so the archive stays near 300 kB. The fixed seed gives the
        // same bytes on each run.
        juce::MemoryBlock noise (300000);
        juce::Random random (42);

        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) random.nextInt (256);

        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (noise, true), 9, "zipFile.zip", juce::Time::getCurrentTime());
        ASSERT_TRUE (builder.writeToStream (zipped, nullptr));
    }

    auto archive = zipped.getMemoryBlock();
    auto* bytes = static_cast<juce::uint8*> (archive.getData());
    // Against some 300000 packed bytes this is a ratio of about 1000 to 1, just inside the 1032 to
    // 1 that deflate can reach, so the ratio alone does not show the number to be wrong.
    constexpr juce::uint32 declared = 300000000;

    // Looks at each offset for the two ZIP headers that state the unpacked size: the local file
    // header has it 22 bytes in, the central directory entry 24 bytes in. Both are changed, so
    // that they agree with each other.
    for (size_t at = 0; at + 4 <= archive.getSize(); ++at)
    {
        const auto signature = juce::ByteOrder::littleEndianInt (bytes + at);
        const size_t sizeField = signature == 0x04034b50 ? 22 : signature == 0x02014b50 ? 24 : 0;

        // ZIP numbers are stored low byte first: 300000000 is 0x11E1A300 and goes in as 00 A3 E1
        // 11.
        for (size_t i = 0; sizeField != 0 && i < 4; ++i)
            bytes[at + sizeField + i] = (juce::uint8) (declared >> (8 * i));
    }

    // The changed archive still has to pass as ZIP data. Otherwise the proxy could treat it as a
    // plain file, and the refusal would not come from the bound.
    ASSERT_TRUE (XUtility::XisValidZipData (archive.getData(), archive.getSize()));

    const auto size = (juce::int64) archive.getSize();
    device.setStandingReply ("GetFileInfo", XFakeRackDevice::textFrame ("Ok", {
        { "/CPU/File/Info/size", juce::String (size) }, { "/CPU/File/Info/hash", "abc" } }));
    device.setStandingReply ("DownloadFile",
                             binaryOk (XDravikService::fileRangeTarget ("/root/data/ProjectFileBackup.xml", 0, size, size),
                                       Bytes (bytes, bytes + size)));

    const auto local = sandbox.getHome().getChildFile ("copies/backup.xml");
    XLogCapture log (1);
    const auto started = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (dsp().XperformRemoteCommand (37, local.getFullPathName()));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 20000.0);
    // The refusal comes before a local file is made, so not even a partial one is left. The bound,
    // 268435456, is 256 MiB and lies below the 300000000 declared.
    EXPECT_FALSE (local.exists());
    EXPECT_TRUE (log.hasMessage ("XDravikDSPDeviceProxy->xreadDeviceFileToLocalFile: refused /root/data/ProjectFileBackup.xml: "
                                 "it unpacks to more than 268435456 bytes"));
}

TEST_F (DravikDSPProxy, ASamplingRateIsNotSentWhenClearingTheDataFails)
{
    // The data is cleared by a Run command. With that refused, the command ends before it pauses
    // and before it sends the rate.
    device.setStandingReply ("Run", XFakeRackDevice::frame ("Error"));

    EXPECT_FALSE (dsp().XperformRemoteCommand (36, 48000));
    EXPECT_TRUE (sleeps.isEmpty());
    EXPECT_EQ (dsp().getLoadState(), 3);

    for (const auto& frame : device.getFrames())
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) frame.data(), (int) frame.size()).indexOf ("/Dev/SamplingRate"), -1);
}

//==============================================================================
TEST_F (DravikDSPProxy, AForcedPushSendsInStepOrderAndFailsWithoutGroupIdentifiers)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    for (auto word : { "Run", "SetStr", "Upload", "Set", "UploadFile" })
        device.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

    // The device held preset 9, which the design no longer has.
    const auto fill = [] (XDSPTavrinPreset& store, juce::uint16 index, juce::uint8 value)
    {
        int capacity = 0;
        auto* buffer = store.XgetEntirePresetBuffer (index, capacity);
        ASSERT_NE (buffer, nullptr);
        std::memset (buffer, value, 16);
        store.XupdatePresetDataSize (index, 16);
        store.XgenerateHash (index);
    };

    // Goes into the proxy's own store, which stands for what the device holds. The design below
    // has only 0, 1 and 2, so the push has to delete this one.
    fill (dsp().getPresets(), 9, 0x11);

    XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
    netlist->XinitializeNetlistHeader (deviceKey, 1);
    netlist->XsetNetlistSize (netlist->getHeaderAreaSize());
    netlist->XgenerateHash();
    XDSPTavrinSchematic::Ptr schematic (new XDSPTavrinSchematic());
    schematic->XsetHeader (deviceKey, "Project", 0);
    std::memcpy (schematic->XallocateDataBuffer (4), "<S/>", 4);
    schematic->XgenerateHash();
    XDSPDravikPreset::Ptr presets (new XDSPDravikPreset());
    presets->XinitializePresets (deviceKey);

    // Indexes count from 0 while the device's paths count from 1: these three go to /Dev/Preset/1
    // to /Dev/Preset/3, and index 9 would go to /Dev/Preset/10.
    for (juce::uint16 index : { 0, 1, 2 })
        fill (*presets, index, (juce::uint8) (0x20 + index));

    XDSPDravik3rdPartyControlConfig::Ptr config (new XDSPDravik3rdPartyControlConfig());

    XLogCapture log (1);
    // The schematic was given no device list, so the group step finds no identifiers and the push
    // fails there. That step comes after the uploads, which is why their order can still be
    // checked below.
    EXPECT_FALSE (dsp().XperformRemoteCommand (14, juce::var (netlist.get()), juce::var (schematic.get()),
                                               juce::var (presets.get()), juce::var (config.get()), false, "Name", ""));
    EXPECT_TRUE (log.hasMessage (juce::String (pushLine) + "error updating empty device group ID!"));
    EXPECT_FALSE (dsp().isLoading());
    // 3 + 4 + 2 * 3 = 13. Deleting preset 9 adds no step.
    EXPECT_EQ (dsp().getStepTotal(), 13) << "3, 4 for the netlist, 2 per uploaded preset";

    const auto received = device.getReceivedBytes();
    const std::string sent (received.begin(), received.end());
    // Each search begins one byte behind the last match, so /Dev/ProjectID, which is listed twice,
    // has to occur twice. Other frames in between do not matter.
    size_t position = 0;

    for (const char* path : { "/Dev/NetlistInit", "/Dev/ProjectID", "/Dev/Schematic/Size", "/Dev/Netlist",
                              "/Dev/Schematic", "/Dev/ProjectID", "/Dev/Preset/1", "/Dev/Preset/2", "/Dev/Preset/3",
                              "/Dev/PresetDelete", "/Dev/3rdPartyConfig" })
    {
        const auto found = sent.find (path, position);
        ASSERT_NE (found, std::string::npos) << path << " after byte " << position;
        position = found + 1;
    }

    EXPECT_EQ (sent.find ("/Dev/GroupID"), std::string::npos);
    EXPECT_EQ (sent.find ("/Dev/Preset/10"), std::string::npos) << "the deleted preset is not uploaded";

    // The configuration without records went as two zero bytes.
    const std::string target ("/Dev/3rdPartyConfig");
    const auto at = sent.find (target);
    ASSERT_NE (at, std::string::npos);
    const auto tail = sent.substr (at + target.size());
    // The byte 0x0D ends the frame. Behind the target come ':' and two data bytes, each taking one
    // or two bytes as sent, so the end lies 1 + 2 = 3 to 1 + 4 = 5 bytes on.
    const auto frameEnd = tail.find ('\x0D');
    ASSERT_NE (frameEnd, std::string::npos);
    EXPECT_EQ (tail[0], ':');
    EXPECT_GE (frameEnd, 3u);
    EXPECT_LE (frameEnd, 5u) << "two bytes, each sent as at most two, not the configuration buffer";
}

//==============================================================================
TEST_F (DravikDSPProxy, ABackupGoneFromTheDeviceEmptiesItsHashAndAnnouncesTheChange)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    // Both hashes are left from an earlier read. When the device no longer gives information on
    // the files, they must go, or the proxy would still claim to have a project backup.
    identity().XsetProjectHash ("0123");
    identity().XsetLumoraConfigHash ("4567");
    failEveryRead();
    // Takes the messages of the set-up steps first, so that the one looked for at the end comes
    // from the check.
    actions->deliveredMessages();

    EXPECT_FALSE (dsp().xcheckDSPDeviceOnlineAction (false, true, true));
    EXPECT_TRUE (identity().XgetProjectHash().isEmpty());
    EXPECT_TRUE (identity().XgetLumoraConfigHash().isEmpty());
    EXPECT_FALSE (dsp().XhasProjectBackup());
    EXPECT_TRUE (actions->deliveredMessages().contains ("i"));
}

TEST_F (DravikDSPProxy, ASchematicOfAnotherSizeIsReadAloneAndOnlyOnce)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    identity().XsetNetlistHash ("abc");
    const juce::String text ("<SCHEMATIC/>");
    XDSPTavrinSchematic reference;
    std::memcpy (reference.XallocateDataBuffer (12), text.toRawUTF8(), 12);
    const auto hash = reference.XgenerateHash();     // a device reports the MD5 of what it holds

    identity().XsetSchematicHash (hash);
    // The hash is right and the size is wrong: 5 here against the 12 the device reports. The size
    // alone makes the schematic due for reading, while the netlist hash agrees with the device's.
    identity().XsetSchematicSize (5);
    answerReads (100, "abc", 12, hash);

    // Replies in the order of the expected downloads: the schematic, then the preset information.
    // A needless request for the netlist would take the schematic's reply.
    device.queueReply (binaryOk ("/Dev/Schematic", Bytes (text.toRawUTF8(), text.toRawUTF8() + 12)));
    device.queueReply (XFakeRackDevice::frame ("Error"));      // preset information

    const auto downloadsOf = [this] (const std::string& target)
    {
        size_t count = 0;

        for (const auto& frame : framesWithWord ("Download"))
        {
            const std::string body (frame.begin(), frame.end());
            const auto at = body.find (target);
            // A frame counts only if the target is not followed by '/', so a request for a longer
            // path that begins with the target is left out.
            count += at != std::string::npos && body.compare (at, target.size() + 1, target + "/") != 0 ? 1 : 0;
        }

        return count;
    };

    dsp().xcheckDSPDeviceOnlineAction (false, false, true);
    EXPECT_EQ (identity().XgetSchematicSize(), 12u);
    EXPECT_EQ (downloadsOf ("/Dev/Schematic"), 1u);
    EXPECT_EQ (downloadsOf ("/Dev/Netlist"), 0u) << "the netlist hash matched";

    // The second check asks for the preset information again and needs a reply for it. The
    // schematic is skipped, as the identity now says 12 like the device.
    device.queueReply (XFakeRackDevice::frame ("Error"));
    dsp().xcheckDSPDeviceOnlineAction (false, false, true);
    EXPECT_EQ (downloadsOf ("/Dev/Schematic"), 1u) << "the next check reads nothing";
}

//==============================================================================
namespace
{
    // A small design for the push tests: a netlist of its header area only, a schematic of 4
    // bytes, no presets and an untouched third-party configuration. The schematic names no device
    // group, so a test that wants the push to get past the group step calls XsetDeviceList first.
    struct Design
    {
        Design()
        {
            // The members declared below are made by their initialisers before this body runs.
            // Netlist and schematic get their hashes last, after the content these cover.
            netlist->XinitializeNetlistHeader (deviceKey, 1);
            netlist->XsetNetlistSize (netlist->getHeaderAreaSize());
            netlist->XgenerateHash();
            schematic->XsetHeader (deviceKey, "Project", 0);
            std::memcpy (schematic->XallocateDataBuffer (4), "<S/>", 4);
            schematic->XgenerateHash();
            presets->XinitializePresets (deviceKey);
        }

        // Runs the push on the calling thread and returns its result. Command 14 forces it; 13
        // lets the proxy leave out a netlist that the device already runs. Each var holds a
        // counted reference to its object, which keeps that object alive while the command uses
        // it.
        bool push (XDravikDSPDeviceProxy& target, int command, bool loadLumoraConfig,
                   const juce::String& projectBackupFile = {}) const
        {
            return target.XperformRemoteCommand (command, juce::var (netlist.get()), juce::var (schematic.get()),
                                                 juce::var (presets.get()), juce::var (config.get()), loadLumoraConfig,
                                                 "Name", projectBackupFile);
        }

        XDSPDravikNetlist::Ptr netlist { new XDSPDravikNetlist() };
        XDSPTavrinSchematic::Ptr schematic { new XDSPTavrinSchematic() };
        XDSPDravikPreset::Ptr presets { new XDSPDravikPreset() };
        XDSPDravik3rdPartyControlConfig::Ptr config { new XDSPDravik3rdPartyControlConfig() };
    };

    // All received bytes as one text, so that the order of two paths can be compared by position
    // across frames.
    std::string receivedText (const XFakeRackDevice& device)
    {
        const auto received = device.getReceivedBytes();
        return { received.begin(), received.end() };
    }
}

TEST_F (DravikDSPProxy, APushWithoutForceSkipsTheNetlistTheDeviceAlreadyRuns)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    for (auto word : { "Run", "SetStr", "Upload", "Set", "UploadFile" })
        device.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

    Design design;
    // The device reports the hashes of this very design, which is what makes sending the netlist
    // unnecessary.
    answerReads (design.netlist->getNetlistSize(), design.netlist->XgetHash(), 4, design.schematic->XgetHash());
    XLogCapture log (3);

    EXPECT_FALSE (design.push (dsp(), 13, false));
    EXPECT_TRUE (log.hasMessage (juce::String (pushLine) + "No need to load same netlist to device. Return."));
    EXPECT_TRUE (log.hasMessage (juce::String (pushLine) + "error updating empty device group ID!"));
    // Only the basic 3 steps: no 4 for the netlist, and the design has no presets to add 2 each.
    EXPECT_EQ (dsp().getStepTotal(), 3);

    const auto sent = receivedText (device);
    EXPECT_EQ (sent.find ("/Dev/NetlistInit"), std::string::npos);
    EXPECT_NE (sent.find ("/Dev/3rdPartyConfig"), std::string::npos) << "the configuration goes on every push";
}

TEST_F (DravikDSPProxy, APushSkipsAMissingSchedulerFileButEnablesTheSchedulerAndSendsTheTouchPanelFileOfTheKey)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    // Writes succeed here while the words listed next, the reads, fail. The push therefore sends
    // its files and stops at the read-back, late enough to see what went out and what did not.
    for (auto word : { "Run", "SetStr", "Upload", "Set", "UploadFile", "ProjectGroup", "DeleteFile" })
        device.setStandingReply (word, XFakeRackDevice::frame ("Ok"));
    for (auto word : { "GetStr", "GetFileInfo", "Get", "Download" })
        device.setStandingReply (word, XFakeRackDevice::frame ("Error"));

    // The push finds this file by its name, which begins with the device key in decimal.
    const auto panelFile = sandbox.getApplicationFolder().getChildFile (juce::String (deviceKey) + "temp_LumoraConfig.xml");
    ASSERT_TRUE (panelFile.replaceWithText ("<LUMORA/>"));
    ASSERT_FALSE (sandbox.getApplicationFolder().getChildFile ("systemScheduler.conf").exists());

    Design design;
    // The netlist wants the scheduler, but the scheduler's file does not exist. The upload is left
    // out, and the switch still goes out as 1.
    design.netlist->setSchedulerFlag (true);
    design.schematic->XsetDeviceList ({ 0x0102030405060708ull });
    XLogCapture log (1);

    EXPECT_FALSE (design.push (dsp(), 14, true));
    EXPECT_TRUE (log.hasMessage (juce::String (pushLine) + "Netlist verification error")) << "the read-back fails here";
    EXPECT_FALSE (dsp().isLoading());

    const auto sent = receivedText (device);
    EXPECT_EQ (sent.find ("/root/data/scheduler.conf"), std::string::npos);
    const auto enable = sent.find ("/Dev/Scheduler/Enable");
    ASSERT_NE (enable, std::string::npos);
    // 23 characters: 21 for the path and 2 for ':1', so the value is compared together with the
    // path.
    EXPECT_EQ (sent.compare (enable, 23, "/Dev/Scheduler/Enable:1"), 0);
    EXPECT_NE (sent.find ("/root/data/LumoraConfig.xml"), std::string::npos);
    EXPECT_NE (sent.find ("/Dev/GroupID"), std::string::npos);

    for (const auto& line : log.getMessages())
        EXPECT_EQ (line.indexOf ("<LUMORA/>"), -1) << "the touch-panel file is never logged";
}

TEST_F (DravikDSPProxy, APresetGoneFromTheDeviceIsClearedLocallyAndGetsNoHash)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    identity().XsetNetlistHash ("abc");
    identity().XsetSchematicHash ("def");
    identity().XsetSchematicSize (12);
    answerReads (100, "abc", 12, "def");

    // Preset 2 on the device matches the local one; preset 4 is held locally only.
    auto& local = dsp().getPresets();

    // Each preset is filled with its own index as the byte value, so that the two differ.
    for (juce::uint16 index : { 2, 4 })
    {
        int capacity = 0;
        std::memset (local.XgetEntirePresetBuffer (index, capacity), (int) index, 16);
        local.XupdatePresetDataSize (index, 16);
        local.XgenerateHash (index);
    }

    const auto hashOfTwo = local.XgetHash (2);
    ASSERT_EQ (hashOfTwo.length(), 32);

    // One record of the device's preset list, 80 bytes long. The low byte of the index lies at 1
    // and that of the size at 5, behind zero bytes; the 32 characters of the hash take the places
    // 39 to 70.
    Bytes record (80, 0);
    record[1] = 2;          // index
    record[5] = 16;         // size
    std::memcpy (record.data() + 39, hashOfTwo.toRawUTF8(), 32);
    device.setStandingReply ("Download", binaryOk ("/Dev/PresetInfo", record));
    // A hash remembered for a preset the device no longer lists. It has to go together with the
    // local preset, or the identity would name one that neither side holds.
    identity().XsetPresetHash (4, "stale");

    // Netlist, schematic and preset 2 all agree with the device, so the check succeeds after
    // reading nothing but the list.
    EXPECT_TRUE (dsp().xcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_FALSE (local.XhasPreset (4));
    EXPECT_TRUE (identity().XgetPresetHash (4).isEmpty());
    EXPECT_TRUE (local.XhasPreset (2));
    EXPECT_EQ (identity().XgetPresetHash (2), hashOfTwo);
    EXPECT_EQ (framesWithWord ("Download").size(), 1u) << "only the preset information was read";
}

TEST_F (DravikDSPProxy, ClearingStatusBit20ChecksTheDeviceFiles)
{
    answerReads (100, "abc", 12, "def");
    // 0xA0 sets the bits 0x80 and 0x20 at once. The files are checked when the bits are cleared
    // again, so this call must not ask for any.
    ASSERT_TRUE (dsp().XsetDeviceStatusFlags (0xA0));
    const auto before = framesWithWord ("GetFileInfo").size();
    EXPECT_EQ (before, 0u) << "setting the bits does nothing";

    ASSERT_TRUE (dsp().XsetDeviceStatusFlags (0x00));
    EXPECT_EQ (framesWithWord ("GetFileInfo").size(), 3u) << "report, backup and touch-panel file";
}

//==============================================================================
TEST_F (DravikDSPProxy, SizesBeyondTheLocalBuffersAreReadErrorsWithoutARequest)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    // Asked of the proxy itself, so the case stays exactly one byte too large if the size of the
    // buffer changes.
    const auto netlistCapacity = (juce::int64) dsp().getNetlist().getBufferSize();

    struct Case { const char* name; juce::int64 netlistSize; juce::int64 schematicSize; const char* line; };
    const Case cases[] = {
        { "netlist beyond its buffer", netlistCapacity + 1, 12, "error reading Netlist Data from Device!" },
        { "schematic above 64 MiB", 100, 64 * 1024 * 1024 + 1, "error reading Schematic Data from Device!" } };

    for (const auto& c : cases)
    {
        // Makes only the block under test due for reading. In the first case 'old' differs from
        // the reported 'abc', so the netlist is wanted; in the second the netlist agrees and the
        // check goes on to the schematic.
        identity().XsetNetlistHash (c.schematicSize == 12 ? "old" : "abc");
        identity().XsetSchematicHash ("old");
        answerReads (c.netlistSize, "abc", c.schematicSize, "def");
        XLogCapture log (1);

        EXPECT_FALSE (dsp().xcheckDSPDeviceOnlineAction (false, false, true)) << c.name;
        EXPECT_TRUE (log.hasMessage (juce::String (checkLine) + c.line)) << c.name;
        EXPECT_TRUE (framesWithWord ("Download").empty()) << c.name;
    }
}

TEST_F (DravikDSPProxy, APushRefusesMoreThan256GroupIdentifiers)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    for (auto word : { "Run", "SetStr", "Upload", "Set", "UploadFile", "ProjectGroup" })
        device.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

    Design design;
    juce::Array<juce::uint64> groups;

    // Numbers 1 to 257, one more than a push takes. The list is refused as a whole: no
    // ProjectGroup frame goes out, not even for the first 256.
    for (juce::uint64 group = 1; group <= 257; ++group)
        groups.add (group);

    design.schematic->XsetDeviceList (groups);
    XLogCapture log (1);

    EXPECT_FALSE (design.push (dsp(), 14, false));
    EXPECT_TRUE (log.hasMessage (juce::String (pushLine) + "error updating device group ID!"));
    EXPECT_TRUE (framesWithWord ("ProjectGroup").empty());
    EXPECT_FALSE (dsp().isLoading());
}

TEST_F (DravikDSPProxy, ASuccessfulForcedPushVerifiesUpdatesTheIdentityAndStartsTheNetlist)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    Design design;
    // One group identifier is enough; without any, the push would end at the group step.
    design.schematic->XsetDeviceList ({ 7 });
    acceptWritesAndReadBack (*design.netlist, *design.schematic);

    XLogCapture log (1);
    EXPECT_TRUE (design.push (dsp(), 14, false)) << log.getMessages().joinIntoString ("\n");
    EXPECT_EQ (dsp().getLoadState(), 1);
    EXPECT_FALSE (dsp().isLoading());
    EXPECT_EQ (identity().XgetNetlistHash(), design.netlist->XgetHash());
    EXPECT_EQ (identity().XgetSchematicHash(), design.schematic->XgetHash());
    EXPECT_EQ (identity().XgetSchematicSize(), 4u);
    EXPECT_TRUE (dsp().hasReportedDesign()) << "the device reported what it verified";
    EXPECT_TRUE (dsp().getNetlist().getCacheFile().existsAsFile());

    const auto sent = receivedText (device);
    const auto run = sent.find ("/Dev/NetlistRun");
    ASSERT_NE (run, std::string::npos);
    // The netlist is started only after the power-on preset and the name were sent. A path that is
    // missing gives npos, the largest value there is, so these comparisons fail for it too.
    EXPECT_GT (run, sent.find ("/Dev/PowerOnPreset"));
    EXPECT_GT (run, sent.find ("/Dev/Name"));
}

TEST_F (DravikDSPProxy, OnlyWhatTheDeviceReportedSinceItCameOnlineCountsAsItsDesign)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    Design design;

    // The hashes the device list remembered from an earlier session.
    identity().XsetNetlistHash (design.netlist->XgetHash());
    identity().XsetSchematicHash (design.schematic->XgetHash());
    EXPECT_FALSE (dsp().hasReportedDesign()) << "only remembered";

    // Reset since: the device answers that it holds nothing.
    answerReads (0, "", 0, "");
    EXPECT_FALSE (dsp().xcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_FALSE (dsp().hasReportedDesign());
    EXPECT_TRUE (identity().XgetNetlistHash().isEmpty()) << "an emptied device keeps no remembered design";
    EXPECT_TRUE (identity().XgetSchematicHash().isEmpty());

    // Loaded again, it reports the design, which its copies then hold.
    acceptWritesAndReadBack (*design.netlist, *design.schematic);
    EXPECT_TRUE (dsp().xcheckDSPDeviceOnlineAction (false, false, true));
    EXPECT_TRUE (dsp().hasReportedDesign());
    EXPECT_EQ (identity().XgetNetlistHash(), design.netlist->XgetHash());

    // Offline, it may come back as another device under the same MAC.
    dsp().XsetOnlineFlag (true);
    // Cleared after being set just before, so that this is a real change from online to offline,
    // which is what withdraws the report.
    dsp().XsetOnlineFlag (false);
    EXPECT_FALSE (dsp().hasReportedDesign());
}

TEST_F (DravikDSPProxy, AFailureAfterTheVerificationStillClearsTheLoadingFlag)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    // Set is not among these words, so the Set frames take their replies from the queue below, as
    // the Download frames do. That lets the first two options succeed and the power-on preset
    // fail.
    for (auto word : { "Run", "SetStr", "Upload", "UploadFile", "ProjectGroup", "DeleteFile" })
        device.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

    Design design;
    design.schematic->XsetDeviceList ({ 7 });
    const auto netlistSize = (int) design.netlist->getNetlistSize();
    answerReads (netlistSize, design.netlist->XgetHash(), 4, design.schematic->XgetHash());

    const auto* image = design.netlist->getBufferData();
    device.queueReply (XFakeRackDevice::frame ("Ok"));        // scheduler option
    device.queueReply (XFakeRackDevice::frame ("Ok"));        // controller option
    device.queueReply (binaryOk ("/Dev/Netlist", Bytes (image, image + netlistSize)));
    device.queueReply (binaryOk ("/Dev/Schematic", Bytes { '<', 'S', '/', '>' }));
    device.queueReply (binaryOk ("/Dev/PresetInfo", Bytes (80, 0)));
    device.queueReply (binaryOk ("/Dev/3rdPartyConfig", Bytes { 0, 0 }));
    // By now the read-back has agreed, and the failure hits a step behind it. The loading mark has
    // to be cleared on this way out too, and the load state must not become 1.
    device.queueReply (XFakeRackDevice::frame ("Error"));     // power-on preset

    XLogCapture log (1);
    EXPECT_FALSE (design.push (dsp(), 14, false));
    EXPECT_TRUE (log.hasMessage (juce::String (pushLine) + "error setting device power on preset!"));
    EXPECT_FALSE (dsp().isLoading());
    EXPECT_NE (dsp().getLoadState(), 1);
}

//==============================================================================
namespace
{
    /** Queues the design's forced push on a worker, as the physical device
        does, and waits for the load to end; the outcome then. */
    DesignLoadOutcome pushOnWorker (XDravikDSPDeviceProxy& target, const Design& design)
    {
        constexpr int forcedPush = 14;
        // The load is opened before it is queued, since the worker may finish the command before
        // XprocessRemoteCommand returns.
        target.beginDesignLoad (forcedPush);
        EXPECT_TRUE (target.XprocessRemoteCommand (XBaseProxy::asynchronousMode, forcedPush, juce::var (design.netlist.get()),
                                                   juce::var (design.schematic.get()), juce::var (design.presets.get()),
                                                   juce::var (design.config.get()), false, "Name", ""));
        // The result of the wait is not looked at: if the time runs out, the outcome returned is
        // still pending and the caller's comparison fails.
        XProxyTestSupport::waitUntil ([&] { return target.getDesignLoadOutcome().state != DesignLoadOutcome::State::pending; },
                                      20000);
        return target.getDesignLoadOutcome();
    }

    bool hasFrameStarting (const XFakeRackDevice& device, const std::string& start)
    {
        // The text of a frame begins behind its first byte, hence the offset of 1. The strict
        // comparison of the sizes allows for that byte and keeps std::equal inside the frame.
        for (const auto& frame : device.getFrames())
            if (frame.size() > start.size() && std::equal (start.begin(), start.end(), frame.begin() + 1))
                return true;

        return false;
    }
}

TEST_F (DravikDSPProxy, APushTheDeviceRefusesOrDropsEndsFailedSayingWhyAndLeavesTheDeviceOutOfStep)
{
    struct Case
    {
        const char* name;
        Bytes uploadAnswer;         // empty: the device hangs up on the netlist instead
        DesignLoadFailure::Kind kind;
        juce::String reason;
    };

    // The message of the failed step serves as the reason when the device gives none, be it for a
    // bare error or for a lost connection.
    const juce::String step ("error updating device Netlist/Schematic!");
    const Case cases[] = {
        { "refused with a reason", XFakeRackDevice::textFrame ("Error", { { "/Int/Error", "7" } }),
          DesignLoadFailure::Kind::refused, "/Int/Error:7" },
        { "refused without one", XFakeRackDevice::frame ("Error"), DesignLoadFailure::Kind::refused, step },
        { "connection dropped", {}, DesignLoadFailure::Kind::closed, step },
    };

    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    Design design;
    design.schematic->XsetDeviceList ({ 7 });

    for (const auto& c : cases)
    {
        for (auto word : { "Run", "SetStr" })
            device.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

        // In the drop case uploads are accepted in general, and the device hangs up on the one
        // frame that carries the netlist. The other cases pass an empty start, with which it keeps
        // the connection.
        device.setStandingReply ("Upload", c.uploadAnswer.empty() ? XFakeRackDevice::frame ("Ok") : c.uploadAnswer);
        device.hangUpOnFramesStarting (c.uploadAnswer.empty() ? "Upload /Dev/Netlist:" : "");
        // Set anew for each case: load state 3 here and a half-finished step on the next line, so
        // the 2 and the emptied progress checked below come from this push and not from the one
        // before.
        dsp().XsetDeviceLoadState (3);
        dsp().XupdateLocalProgress (false, "Loading Netlist", 0.5);
        XLogCapture log (1);

        const auto outcome = pushOnWorker (dsp(), design);
        EXPECT_EQ (outcome.state, DesignLoadOutcome::State::failed) << c.name;
        EXPECT_EQ (outcome.failure.kind, c.kind) << c.name;
        EXPECT_EQ (outcome.failure.reason, c.reason) << c.name;
        EXPECT_EQ (dsp().getLoadState(), 2) << c.name;
        EXPECT_FALSE (dsp().isLoading()) << c.name;
        EXPECT_TRUE (identity().XgetProgressText().isEmpty()) << c.name << ": the device still shows a step under way";
        EXPECT_EQ (identity().XgetProgress(), 0.0) << c.name;
        EXPECT_TRUE (log.hasMessage (juce::String (pushLine) + step)) << c.name;
    }
}

TEST_F (DravikDSPProxy, APushRightAfterTheDeviceAppearedWaitsForItsOnlineCheckBeforeItSendsAnythingAndVerifiesWhatItLoaded)
{
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    Design design;
    design.schematic->XsetDeviceList ({ 7 });
    acceptWritesAndReadBack (*design.netlist, *design.schematic);

    // The device's own online check (it has just appeared) runs when the push is queued, and ends once
    // the push waits for it (or has sent something without waiting).
    ASSERT_TRUE (dsp().xstartOnlineCheckProcess());
    std::atomic<bool> sentBeforeTheEnd { false };
    std::thread release ([this, &sentBeforeTheEnd]
    {
        const auto hasSent = [this] { return hasFrameStarting (device, "GetStr ") || hasFrameStarting (device, "Set "); };
        // Ends when the push is seen waiting or when it has sent something. The second is the
        // failure looked for, and without it the thread would wait the full 10 s.
        XProxyTestSupport::waitUntil ([&] { return dsp().isOnlineCheckAwaited() || hasSent(); }, 10000);
        // Read before the check is stopped, because the push may begin to send as soon as it is.
        sentBeforeTheEnd = hasSent();
        dsp().xstopOnlineCheckProcess();
    });

    XLogCapture log (1);
    const auto outcome = pushOnWorker (dsp(), design);
    release.join();

    EXPECT_FALSE (sentBeforeTheEnd) << "the push sent requests beside the running check";
    EXPECT_EQ (outcome.state, DesignLoadOutcome::State::loaded) << log.getMessages().joinIntoString ("\n");
    EXPECT_EQ (dsp().getLoadState(), 1);
    EXPECT_EQ (identity().XgetNetlistHash(), design.netlist->XgetHash());
    EXPECT_TRUE (hasFrameStarting (device, "Run /Dev/NetlistRun"));
}

TEST_F (DravikDSPProxy, APushGivesUpBeforeSendingAnythingOnAnOnlineCheckThatDoesNotEndWithinTheStepTimeOut)
{
    // One second keeps the test short. The setting for a load step also limits how long a push
    // waits for a running online check.
    XSystemSettings::XgetSystemSettings().loadStepTimeoutSeconds = 1;
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    for (auto word : { "Run", "SetStr", "Upload", "Set", "UploadFile", "ProjectGroup", "DeleteFile" })
        device.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

    Design design;
    design.schematic->XsetDeviceList ({ 7 });
    ASSERT_TRUE (dsp().xstartOnlineCheckProcess());
    XLogCapture log (1);

    const auto started = juce::Time::getMillisecondCounter();
    const auto outcome = pushOnWorker (dsp(), design);
    dsp().xstopOnlineCheckProcess();

    // Leaves 100 ms of play below the limit of one second.
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 900u);
    EXPECT_EQ (outcome.state, DesignLoadOutcome::State::failed);
    EXPECT_EQ (outcome.failure.reason, XDeviceProxy::onlineCheckStillRunning);
    EXPECT_TRUE (log.hasMessage (juce::String (pushLine) + XDeviceProxy::onlineCheckStillRunning));
    EXPECT_FALSE (hasFrameStarting (device, "GetStr ") || hasFrameStarting (device, "Set ")
                  || hasFrameStarting (device, "Upload"))
        << "the device was sent part of a design";
    // Nothing was sent, and yet the load counts as failed, so the device is marked with 2 as after
    // the other failed loads.
    EXPECT_EQ (dsp().getLoadState(), 2);
}

//==============================================================================
namespace
{
    /** The frames the device received from the index on that start so. */
    size_t framesStartingFrom (const XFakeRackDevice& device, size_t first, const std::string& start)
    {
        // Taken once, so frames that arrive during the loop do not move its end.
        const auto frames = device.getFrames();
        size_t count = 0;

        for (auto i = first; i < frames.size(); ++i)
            if (frames[i].size() > start.size() && std::equal (start.begin(), start.end(), frames[i].begin() + 1))
                ++count;

        return count;
    }

    /** A device that keeps what a push loads into it, with the design loaded and
        watched: as a project online holds it. */
    class WatchedRack : public DravikDSPProxy
    {
    protected:
        void SetUp() override
        {
            DravikDSPProxy::SetUp();
            // The store has to be in place before the push below, as the push reads back what it
            // wrote and needs a device that remembers it.
            answering = device.answerWith ([this] (const Bytes& frame) { return store.answer (frame); });
            dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
            design.schematic->XsetDeviceList ({ 7 });
            // Watched before the design is pushed, so that the connection on which the push
            // verifies the design can count as the confirmed one.
            dsp().watchDesign (true);
            ASSERT_TRUE (dsp().isDesignWatched());
            ASSERT_TRUE (design.push (dsp(), 14, false));
            // Keeps the number of the connection the design was confirmed on. It must not be 0,
            // which stands for no particular connection, and one test compares the number given
            // after a restart with it.
            ASSERT_TRUE (dsp().admitParameterWrite (connection));
            ASSERT_NE (connection, 0u);
        }

        /** The device is switched off and on again, empty or with what it held: the
            connection the design was confirmed on is dead, as a write on it finds. */
        void restartDevice (bool keepingDesign)
        {
            device.closeConnections (false);

            if (! keepingDesign)
                store.clear();

            auto& service = XDravikService::getInstance();
            // A write that names the old connection has to fail and not go out on a new one,
            // because nobody has yet looked at what the device holds now.
            EXPECT_FALSE (service.XsendDSPWrite (&identity(), gainTarget, -3, connection));

            // The network timer's next tick retires the dead connection.
            const auto port = (int) identity().XgetControlPort();
            // Ticks by hand until the client has dropped the connection, so that the next request
            // of the test opens a new one.
            EXPECT_TRUE (XProxyTestSupport::waitUntil ([&]
            {
                service.getControlClient()->XnetworkTimerCallback();
                return ! service.getControlClient()->XhasConnection (deviceKey, "127.0.0.1", port);
            }));

            // Frames before this index come from before the restart; the tests count what was sent
            // from here on.
            restartedAt = device.getFrames().size();
        }

        static constexpr const char* gainTarget = "/DSP/Gain/3/1/0/0/2";

        XFakeRackStore store { XDSPDravikNetlist::coreAreaBytes + XDSPDravikNetlist::paramSectionOffset };
        Design design;
        juce::uint64 connection = 0;
        size_t restartedAt = 0;

        // The device answers from the store while this lives, and it goes first.
        XFakeRackDevice::Answering answering;
    };
}

TEST_F (WatchedRack, AWriteToADeviceRestartedEmptyIsRefusedOnceItsDesignIsReadAgain)
{
    restartDevice (false);
    XLogCapture log (1);

    juce::uint64 admitted = 0;
    // The confirmed connection is gone, so the proxy reads the design before it lets a write
    // through. The store is empty, the design counts as lost, and the write is refused.
    EXPECT_FALSE (dsp().admitParameterWrite (admitted)) << "the emptied device takes no write";
    EXPECT_EQ (framesStartingFrom (device, restartedAt, "GetStr /Dev/ProjectID"), 1u) << "its design was read again";
    EXPECT_TRUE (dsp().hasLostDesign());
    EXPECT_FALSE (dsp().hasReportedDesign()) << "no design to offer to keep";
    EXPECT_EQ (dsp().getLoadState(), 3);
    EXPECT_TRUE (actions->deliveredMessages().contains ("i")) << "the views hear of the lost design";

    // Lost stays lost, without reading the device again for every write.
    EXPECT_FALSE (dsp().admitParameterWrite (admitted));
    EXPECT_EQ (framesStartingFrom (device, restartedAt, "GetStr /Dev/ProjectID"), 1u);
    EXPECT_EQ (framesStartingFrom (device, restartedAt, "Set "), 0u);

    // Unwatched (the project left online mode), it takes writes as any device does.
    dsp().watchDesign (false);
    EXPECT_FALSE (dsp().isDesignWatched());
    EXPECT_FALSE (dsp().hasLostDesign());
    EXPECT_TRUE (dsp().admitParameterWrite (admitted));
    EXPECT_EQ (admitted, 0u) << "on the connection as it stands";
}

TEST_F (WatchedRack, AWriteToADeviceBackWithItsDesignGoesOnTheNewConnectionOnceTheDesignIsConfirmed)
{
    restartDevice (true);

    juce::uint64 admitted = 0;
    ASSERT_TRUE (dsp().admitParameterWrite (admitted));
    EXPECT_EQ (framesStartingFrom (device, restartedAt, "GetStr /Dev/ProjectID"), 1u) << "its design was read again";
    EXPECT_NE (admitted, connection);
    // The number handed out belongs to the connection on which the design has just been confirmed.
    // If the device drops that one too, a write that names it fails instead of reaching a device
    // whose design was not looked at again.
    EXPECT_EQ (admitted, XDravikService::getInstance().getControlConnectionSerial (&identity()));
    EXPECT_FALSE (dsp().hasLostDesign());
    EXPECT_TRUE (dsp().hasReportedDesign());

    EXPECT_TRUE (dsp().admitParameterWrite (admitted));
    EXPECT_EQ (framesStartingFrom (device, restartedAt, "GetStr /Dev/ProjectID"), 1u) << "confirmed once is enough";
}

TEST_F (WatchedRack, ARecallIsAnsweredWithWhatTheDeviceMadeOfIt)
{
    // Either answers recalls with an error or lets the store answer them like other frames. The
    // new handle takes the place of the one held in answering, so each case starts with its own
    // behaviour.
    const auto refuseRecalls = [this] (bool refuse)
    {
        answering = device.answerWith ([this, refuse] (const Bytes& frame)
        {
            const std::string recall ("Set /Dev/CurrentPreset:");
            const bool isRecall = frame.size() > recall.size() && std::equal (recall.begin(), recall.end(), frame.begin() + 1);
            return refuse && isRecall ? XFakeRackDevice::frame ("Error") : store.answer (frame);
        });
    };

    struct Case { const char* name; std::function<void()> arrange; bool taken; size_t recallsSent; };
    const Case cases[] = {
        { "the device confirms it",  [&] { refuseRecalls (false); },                          true,  1 },
        { "the device refuses it",   [&] { refuseRecalls (true); },                           false, 1 },
        { "it lost the design",      [&] { refuseRecalls (false); restartDevice (false); },   false, 0 },
    };

    for (const auto& c : cases)
    {
        c.arrange();
        // Taken after the arranging, since a restart brings frames of its own.
        const auto before = device.getFrames().size();
        // Stays without a value until the callback runs, which tells a recall that got no answer
        // from one answered with an empty list of names.
        std::optional<juce::StringArray> notTaken;
        PresetRecall::Ptr recall = new PresetRecall ([&] (const juce::StringArray& names, int) { notTaken = names; });
        auto answer = recall->ask ("Rack");
        recall->allAsked();

        EXPECT_EQ (dsp().XperformRemoteCommand (21, 3, juce::var (answer.get())), c.taken) << c.name;
        // The test gives up its own hold on the answer before it lets the queued messages run, and
        // expects the callback to have come by then.
        answer = nullptr;
        dispatchPendingMessages();

        ASSERT_TRUE (notTaken.has_value()) << c.name << ": the recall was not answered";
        EXPECT_EQ (notTaken->isEmpty(), c.taken) << c.name;
        // A lost design stops the recall before it is sent, hence 0 frames in the last case. A
        // refusal by the device still shows the one frame it refused.
        EXPECT_EQ (framesStartingFrom (device, before, "Set /Dev/CurrentPreset:3"), c.recallsSent) << c.name;
    }
}

TEST_F (WatchedRack, ANewConnectionToAWatchedDeviceWithdrawsItsReportAndReadsItsDesignAgain)
{
    dsp().XsetOnlineFlag (true);
    restartDevice (false);

    // The report is withdrawn inside this call, while the design is read again on a worker. So the
    // first is checked at once and the second is waited for.
    dsp().connectionFormed();
    EXPECT_FALSE (dsp().hasReportedDesign()) << "what it reported before no longer holds";
    EXPECT_TRUE (XProxyTestSupport::waitUntil ([this] { return dsp().hasLostDesign(); }, 10000))
        << "the read of its design did not find it lost";
    EXPECT_TRUE (dsp().waitForRunningCommands (10000));
    EXPECT_EQ (framesStartingFrom (device, restartedAt, "Set "), 0u);

    // A device no project watches reads nothing more for a new connection (a read would be queued
    // before connectionFormed returns).
    dsp().watchDesign (false);
    const auto before = device.getFrames().size();
    dsp().connectionFormed();
    EXPECT_TRUE (dsp().waitForRunningCommands (10000));
    EXPECT_EQ (framesStartingFrom (device, before, "GetStr "), 0u);
}

TEST_F (DravikDSPProxy, APushLoadsEveryPresetOfTheDesignWhateverTheCompileHashed)
{
    XFakeRackStore store (XDSPDravikNetlist::coreAreaBytes + XDSPDravikNetlist::paramSectionOffset);
    const auto answering = device.answerWith ([&store] (const Bytes& frame) { return store.answer (frame); });
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    Design design;
    design.schematic->XsetDeviceList ({ 7 });

    // Two presets with values, as the compile fills them; their hashes were never generated.
    for (juce::uint16 preset : { 0, 5 })
    {
        ASSERT_TRUE (design.presets->XenablePreset (preset, "Preset " + juce::String (preset + 1), false));
        // Preset 0 gets the value -3 and preset 5 the value -8, so the two blocks differ.
        ASSERT_TRUE (design.presets->XwriteNextPresetValue (preset, "/DSP/Gain/3/1/0/0/2", -3 - preset));
        // The premise of the test: there is no hash yet, so a push that picked its presets by
        // their hashes would leave these two out.
        ASSERT_TRUE (design.presets->XgetHash (preset).isEmpty());
    }

    XLogCapture log (1);
    ASSERT_TRUE (design.push (dsp(), 14, false)) << log.getMessages().joinIntoString ("\n");

    for (juce::uint16 preset : { 0, 5 })
    {
        int size = 0;
        const auto* record = design.presets->XgetFilledPresetBuffer (preset, size);
        // Index 5 is kept under /Dev/Preset/6. Comparing byte for byte shows that each path got
        // its own preset.
        const auto block = store.getBlock ("/Dev/Preset/" + juce::String (preset + 1));
        EXPECT_EQ (block, Bytes (record, record + size)) << "preset " << preset;
        EXPECT_EQ (dsp().getPresets().XgetHash (preset), design.presets->XgetHash (preset)) << "verified " << preset;
    }
}

TEST_F (DravikDSPProxy, APushSendsTheProjectBackupZippedWithoutAFileTheLoadsOfOtherDevicesShare)
{
    // The loads of several racks run side by side: a work file of the data
    // folder that each one wrote, sent and deleted was sent cut or missing.
    XFakeRackStore store (XDSPDravikNetlist::coreAreaBytes + XDSPDravikNetlist::paramSectionOffset);
    const auto answering = device.answerWith ([&store] (const Bytes& frame) { return store.answer (frame); });
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    Design design;
    design.schematic->XsetDeviceList ({ 7 });

    // Lies in the home folder and is written before the listing is taken, so it cannot show up as
    // a change in the data folder.
    const auto project = sandbox.getHome().getChildFile ("Project.pjxml");
    ASSERT_TRUE (project.replaceWithText ("<TAVRIN>a project</TAVRIN>"));
    const auto dataFiles = [this] { return sandbox.getApplicationFolder().findChildFiles (juce::File::findFilesAndDirectories, true); };
    const auto before = dataFiles();

    XLogCapture log (1);
    ASSERT_TRUE (design.push (dsp(), 14, false, project.getFullPathName())) << log.getMessages().joinIntoString ("\n");

    const auto sent = store.getFile (XDravikDSPDeviceProxy::projectBackupPath);
    juce::MemoryBlock entry;
    // Unpacked into memory, so the check itself adds no file to the folder that is compared below.
    ASSERT_TRUE (XUtility::XunzipFirstEntryToMemory (sent.data(), sent.size(), entry)) << "no archive sent";
    EXPECT_EQ (entry.toString(), "<TAVRIN>a project</TAVRIN>");
    EXPECT_EQ (dataFiles(), before) << "the push wrote into the data folder";
}

TEST_F (DravikDSPProxy, ASuccessfulLoadEndsTheRetriesOfAnOnlineReadThatFailedBeforeIt)
{
    // An empty device: its online read fails, and its next attempt waits for the ticks.
    XFakeRackStore store (XDSPDravikNetlist::coreAreaBytes + XDSPDravikNetlist::paramSectionOffset);
    const auto answering = device.answerWith ([&store] (const Bytes& frame) { return store.answer (frame); });
    dsp().XsetDeviceDefinitionCache (definitionNamed ("Rack One"));
    // The store holds nothing, so the read fails and leaves a retry waiting for its five ticks.
    EXPECT_FALSE (dsp().XperformRemoteCommand (6));

    Design design;
    design.schematic->XsetDeviceList ({ 7 });
    XLogCapture log (1);
    ASSERT_TRUE (design.push (dsp(), 14, false)) << log.getMessages().joinIntoString ("\n");
    ASSERT_EQ (dsp().getLoadState(), 1);

    // Out of reach for a while after the load: no attempt is left to find it so.
    failEveryRead();
    // Taken after the load, because a push checks the device itself and reads the clock in doing
    // so.
    const auto readsAfterTheLoad = clockReads (device);

    // Twelve ticks are more than two pauses of five, so a retry left over from before the load
    // would have been queued by now.
    for (int tick = 0; tick < 12; ++tick)
        dsp().XnetworkTimerCallback();

    EXPECT_TRUE (dsp().waitForRunningCommands (10000));
    EXPECT_EQ (clockReads (device), readsAfterTheLoad) << "the device was read again after the load";
    EXPECT_EQ (dsp().getLoadState(), 1) << "the loaded device is shown out of step";
}

TEST_F (WatchedRack, AnOnlineReadAttemptThatMeetsALoadLeavesTheDeviceToItAndTheLoadEndsInStep)
{
    // Found empty after a restart: its online read fails, and its attempts go on while it beats.
    restartDevice (false);
    juce::uint64 admitted = 0;
    ASSERT_FALSE (dsp().admitParameterWrite (admitted));
    ASSERT_TRUE (dsp().hasLostDesign());

    // Back to design mode and loaded again, as the Load does.
    dsp().watchDesign (false);
    dsp().watchDesign (true);

    // The device answers slowly enough for an attempt made while the load writes to meet it.
    answering = device.answerWith ([this] (const Bytes& frame)
    {
        juce::Thread::sleep (5);
        return store.answer (frame);
    });

    const auto loadStart = device.getFrames().size();
    DesignLoadOutcome outcome;
    // pushOnWorker waits for the end of the load, so it gets a thread of its own while this one
    // makes the competing attempt. The outcome may be read only after the join.
    std::thread load ([this, &outcome] { outcome = pushOnWorker (dsp(), design); });
    EXPECT_TRUE (XProxyTestSupport::waitUntil ([&] { return framesStartingFrom (device, loadStart, "Upload") > 0; }))
        << "the load did not begin writing";
    // An attempt made while the load writes. It returns true without having read the device, since
    // the load checks the device itself at its end.
    EXPECT_TRUE (dsp().XperformRemoteCommand (6, juce::var (1)));
    load.join();

    EXPECT_EQ (outcome.state, DesignLoadOutcome::State::loaded);
    EXPECT_EQ (framesStartingFrom (device, loadStart, "GetStr /Sys/Clock"), 1u) << "a read ran beside the load's own";
    EXPECT_FALSE (dsp().hasLostDesign());
    EXPECT_EQ (dsp().getLoadState(), 1);
    EXPECT_EQ (identity().XgetNetlistHash(), design.netlist->XgetHash());
    EXPECT_TRUE (dsp().admitParameterWrite (admitted));
}

TEST_F (WatchedRack, ALoadRightAfterGoingBackToDesignModeWaitsForTheDeactivatedConnectionToBeRetired)
{
    // Going back to design mode leaves the rack's connection inactive until the network timer's next tick.
    auto& client = *XDravikService::getInstance().getControlClient();
    dsp().watchDesign (false);
    client.XdeactivateAllConnections();
    const auto before = device.getFrames().size();

    // The timer ticks once the load waits for the connection to be retired (or has ended without waiting).
    std::atomic<bool> ticking { true };
    std::thread timer ([&]
    {
        XProxyTestSupport::waitUntil ([&] { return XDravikService::getInstance().getNumAwaitingRetiredConnections() > 0
                                                   || ! ticking; }, 10000);

        // The main thread clears ticking once the load has ended. That ends this loop, or the wait
        // above if the load never waited, so the join behind it returns.
        while (ticking)
        {
            client.XnetworkTimerCallback();
            juce::Thread::sleep (100);
        }
    });

    dsp().watchDesign (true);
    XLogCapture log (1);
    const auto outcome = pushOnWorker (dsp(), design);
    ticking = false;
    timer.join();

    EXPECT_EQ (outcome.state, DesignLoadOutcome::State::loaded) << log.getMessages().joinIntoString ("\n");
    EXPECT_EQ (framesStartingFrom (device, before, "Run /Dev/NetlistRun"), 1u) << "the load did not reach the rack";
    // The first connection was accepted for the push in SetUp, so a second one shows that the load
    // did not go out on the one left inactive.
    EXPECT_TRUE (device.waitForAccepted (2)) << "the load went on a connection of its own";
}

TEST_F (WatchedRack, ALoadWaitingForAnInactiveConnectionEndsWithTheApplicationWithoutATickToRetireIt)
{
    // At the application's end the clients leave the connection inactive and no tick retires it: what
    // ends the wait is the worker pool asking the load's thread to exit, or the proxy's retirement
    // (last, as a retired proxy waits for nothing).
    struct Case { const char* name; std::function<void (juce::Thread&)> endApplication; };
    const Case cases[] = {
        { "the worker is asked to exit", [] (juce::Thread& worker) { worker.signalThreadShouldExit(); } },
        { "the proxy retires",           [this] (juce::Thread&) { dsp().retire(); } },
    };

    // A juce thread, because the first case ends the wait through signalThreadShouldExit, which
    // the load can only notice on a thread that knows this signal.
    struct Load final : juce::Thread
    {
        explicit Load (std::function<void()> loadToRun) : juce::Thread ("load"), work (std::move (loadToRun)) {}
        // The flag is set once the work has returned, so the test can tell a finished load from a
        // waiting one without joining the thread.
        void run() override                 { work(); ended = true; }

        std::function<void()> work;
        std::atomic<bool> ended { false };
    };

    for (const auto& c : cases)
    {
        // Done for each case, so that each load meets an inactive connection. No thread ticks the
        // timer here, which leaves the load waiting until the case ends it.
        XDravikService::getInstance().getControlClient()->XdeactivateAllConnections();
        Load load ([this] { design.push (dsp(), 14, false); });
        ASSERT_TRUE (load.startThread());
        ASSERT_TRUE (XProxyTestSupport::waitUntil ([&] { return XDravikService::getInstance().getNumAwaitingRetiredConnections() > 0
                                                                || load.ended; }, 10000));
        ASSERT_FALSE (load.ended) << c.name << ": the load did not wait for the inactive connection";

        const auto endedAt = juce::Time::getMillisecondCounterHiRes();
        c.endApplication (load);
        EXPECT_TRUE (XProxyTestSupport::waitUntil ([&] { return load.ended.load(); }, 5000))
            << c.name << ": the load still waits for a tick that will not come";
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - endedAt, 5000.0) << c.name;
        // stopThread ends a thread by force when the time given runs out, so it gets longer than
        // the load's own step time-out.
        load.stopThread (XSystemSettings::XgetSystemSettings().loadStepTimeoutMilliseconds() + 5000);
    }
}
