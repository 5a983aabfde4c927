/*
 * Tests that the physical device units pass preset recalls, design loads and web file loads on to
 * the proxy they were built with, as command numbers with arguments in a fixed order. Recording
 * proxies override the remote command call that a worker thread makes, so a test calls the unit,
 * waits for the log to fill and compares what arrived. Other tests read identity values back
 * through a unit, follow the outcome of a queued load, and check the refusals of units built on no
 * proxy or on one of another family. Workers use the proxy after the unit's call has returned, so
 * the recording tests wait for its running commands to reach zero before it goes out of scope.
 */
#include "containers/DravikDSPUnit.h"
#include "containers/HalvoranDSPUnit.h"
#include "containers/HalvoranSMUnit.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XProxyProcessorPool.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/XHalvoranService.h"

#include "XProxyTestSupport.h"
#include "XQueueRecordingProxy.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
    /** Records the commands the workers run on a proxy instead of talking to a device. */
    class CommandLog
    {
    public:
        // One command as it reached the proxy, with its arguments in the order of the call, so
        // that a test can check positions as well as values.
        struct Call
        {
            int command = 0;
            juce::Array<juce::var> arguments;
        };

        // Called on a worker's thread while the test may be reading the log, hence the lock. The
        // answer is true whatever the command, so the worker sees it as carried out.
        bool record (int command, juce::Array<juce::var> arguments)
        {
            const std::lock_guard<std::mutex> guard (lock);
            calls.push_back ({ command, std::move (arguments) });
            return true;
        }

        /** Waits for the queued command, then answers the calls so far. */
        std::vector<Call> waitForCalls (size_t count)
        {
            // If the wait runs out, the shorter list is answered without a failure, so the caller
            // has to check what it got.
            XProxyTestSupport::waitUntil ([&] { return getCalls().size() >= count; });
            return getCalls();
        }

        // Answers a copy made under the lock, so the caller can index it while workers go on
        // recording.
        std::vector<Call> getCalls() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return calls;
        }

    private:
        mutable std::mutex lock;
        std::vector<Call> calls;
    };

    // Catches the one-argument form that a preset recall arrives through and the seven-argument
    // form of a design load. The using declaration keeps the base's other overloads visible, which
    // the overrides would otherwise hide.
    struct RecordingRackDSPProxy : public XDravikDSPDeviceProxy
    {
        RecordingRackDSPProxy() : XDravikDSPDeviceProxy (std::make_unique<XDravikDeviceID>()) {}

        using XDravikDSPDeviceProxy::XperformRemoteCommand;

        bool XperformRemoteCommand (int c, juce::var a1) override  { return log.record (c, { a1 }); }

        bool XperformRemoteCommand (int c, juce::var a1, juce::var a2, juce::var a3, juce::var a4, juce::var a5,
                                    juce::var a6, juce::var a7) override
        {
            return log.record (c, { a1, a2, a3, a4, a5, a6, a7 });
        }

        // Destroyed before the base class part of the proxy, so no command may still be running
        // when the proxy goes.
        CommandLog log;
    };

    // Like the rack proxy, but a design load arrives here with five arguments instead of seven.
    struct RecordingCompactDSPProxy : public XHalvoranDSPDeviceProxy
    {
        RecordingCompactDSPProxy() : XHalvoranDSPDeviceProxy (std::make_unique<XHalvoranDeviceID>()) {}

        using XHalvoranDSPDeviceProxy::XperformRemoteCommand;

        bool XperformRemoteCommand (int c, juce::var a1) override  { return log.record (c, { a1 }); }

        bool XperformRemoteCommand (int c, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                    juce::var a5) override
        {
            return log.record (c, { a1, a2, a3, a4, a5 });
        }

        CommandLog log;
    };

    struct RecordingSiteManagerProxy : public XHalvoranSMDeviceProxy
    {
        RecordingSiteManagerProxy() : XHalvoranSMDeviceProxy (std::make_unique<XHalvoranDeviceID>()) {}

        using XHalvoranSMDeviceProxy::XperformRemoteCommand;

        bool XperformRemoteCommand (int c, juce::var a1, juce::var a2, juce::var a3) override
        {
            return log.record (c, { a1, a2, a3 });
        }

        CommandLog log;
    };

    // Gives each test its own settings sandbox, and removes the shared pool and service afterwards
    // so that neither passes into the next test.
    class PhysicalDeviceUnits : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            sandbox = std::make_unique<XSettingsSandbox>();
        }

        void TearDown() override
        {
            // The pool goes first, since its deletion waits for running commands. The sandbox goes
            // last, so that it is still in place while the two singletons are deleted.
            XProxyProcessorPool::XdeleteInstance();
            XHalvoranService::deleteInstance();
            sandbox.reset();
        }

        std::unique_ptr<XSettingsSandbox> sandbox;
    };
}

TEST_F (PhysicalDeviceUnits, ARackDSPDeviceRecallsPresetsAndLoadsDesignsThroughItsProxy)
{
    // Declared outside the inner block, so that the device goes first and the proxy stays for the
    // wait at the end.
    RecordingRackDSPProxy proxy;
    {
        XDravikDSPPhysicalDevice device (&proxy);
        DravikDSPUnit& unit = device;

        // The call answers once the command is queued; a worker runs it later, so the log is read
        // after a wait. Preset 7 becomes command 21 with 7 as its argument.
        ASSERT_TRUE (unit.XrecallDravikPreset (7, nullptr));
        auto calls = proxy.log.waitForCalls (1);
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].command, 21);
        EXPECT_EQ ((int) calls[0].arguments[0], 7);

        XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
        XDSPDravikPreset::Ptr presets (new XDSPDravikPreset());
        XDSPTavrinSchematic::Ptr design (new XDSPTavrinSchematic());
        XDSPTavrin3rdPartyControlConfig::Ptr config (new XDSPDravik3rdPartyControlConfig());

        // A full load is command 14, the other kind 13. The log keeps growing: the recall is its
        // first entry, the full load the second and the other load the third, so each pass waits
        // for its own count and looks at the last entry.
        for (bool fullLoad : { true, false })
        {
            ASSERT_TRUE (unit.XloadCompiledDSPData (fullLoad, netlist, presets, design, config, true, "Main Rack", "/p/show.xml"));
            calls = proxy.log.waitForCalls (fullLoad ? 2u : 3u);
            const auto& load = calls.back();
            EXPECT_EQ (load.command, fullLoad ? 14 : 13);
            ASSERT_EQ (load.arguments.size(), 7);
            // Compared by address, so the same objects must arrive. The order changes on the way:
            // the unit takes the presets before the design, while the command carries the design
            // second and the presets third.
            EXPECT_EQ (load.arguments[0].getObject(), netlist.get());
            EXPECT_EQ (load.arguments[1].getObject(), design.get());
            EXPECT_EQ (load.arguments[2].getObject(), presets.get());
            EXPECT_EQ (load.arguments[3].getObject(), config.get());
            EXPECT_TRUE ((bool) load.arguments[4]);
            EXPECT_EQ (load.arguments[5].toString(), "Main Rack");
            EXPECT_EQ (load.arguments[6].toString(), "/p/show.xml");
        }
    }
    // A call is in the log before its worker has let go of the proxy, so a filled log is not
    // enough to let the proxy be destroyed.
    EXPECT_TRUE (XProxyTestSupport::waitUntil ([&] { return proxy.getNumRunningCommands() == 0; }));
}

TEST_F (PhysicalDeviceUnits, ADesignLoadQueuedThroughTheDeviceIsFollowedAndOneThatCannotBeQueuedEndsAtOnce)
{
    // The test reports the command's end itself further down, so it can look at the pending state
    // in between.
    XQueueRecordingProxy<XDravikDSPDeviceProxy> proxy (std::make_unique<XDravikDeviceID>());
    XDravikDSPPhysicalDevice device (&proxy);
    DravikDSPUnit& unit = device;
    XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
    XDSPDravikPreset::Ptr presets (new XDSPDravikPreset());
    XDSPTavrinSchematic::Ptr design (new XDSPTavrinSchematic());
    XDSPTavrin3rdPartyControlConfig::Ptr config (new XDSPDravik3rdPartyControlConfig());
    // The known starting point: the queued load raises it from 1 to 3.
    proxy.XsetDeviceLoadState (1);

    ASSERT_TRUE (unit.XloadCompiledDSPData (true, netlist, presets, design, config, false, "Main", ""));
    EXPECT_EQ (device.getDesignLoadOutcome().state, DesignLoadOutcome::State::pending);
    EXPECT_EQ (proxy.getLoadState(), 3) << "busy while the load waits";

    // The worker reports the queued command's end.
    proxy.commandPerformed (proxy.onlyCommand().command, true);
    EXPECT_EQ (device.getDesignLoadOutcome().state, DesignLoadOutcome::State::loaded);

    // Back to 1, so that a busy 3 left behind by the refused load would show.
    proxy.XsetDeviceLoadState (1);
    proxy.refusing = true;
    EXPECT_FALSE (unit.XloadCompiledDSPData (false, netlist, presets, design, config, false, "Main", ""));
    EXPECT_EQ (device.getDesignLoadOutcome().state, DesignLoadOutcome::State::failed);
    EXPECT_EQ (proxy.getLoadState(), 1) << "the state it had before";
    EXPECT_EQ (device.getProxyLoadState(), std::optional<int> (1));
}

TEST_F (PhysicalDeviceUnits, ARackDSPDeviceAnswersWhatItsProxyReported)
{
    // The values are set before the identity moves into the proxy and are then read through the
    // device. The hashes all differ, so a getter that answered the wrong one would be noticed.
    auto identity = std::make_unique<XDravikDeviceID>();
    identity->XsetSamplingRate (2);
    identity->XsetNetlistHash ("n");
    identity->XsetSchematicHash ("s");
    identity->XsetLumoraConfigHash ("l");
    identity->XsetScheduler (true);
    identity->XsetSchedulerHash ("sch");
    identity->XsetControllerHash ("ctl");
    XDravikDSPDeviceProxy proxy (std::move (identity));
    XDravikDSPPhysicalDevice device (&proxy);

    EXPECT_EQ (device.XgetDravikSamplingRate(), 2);
    EXPECT_EQ (device.XgetDravikNetlistHash(), "n");
    EXPECT_EQ (device.XgetDravikSchematicHash(), "s");
    // The names differ between the layers: the device's control device hash is what the identity
    // was given through XsetLumoraConfigHash.
    EXPECT_EQ (device.XgetDravikControlDeviceHash(), "l");
    EXPECT_TRUE (device.XisDravikSchedulerOn());
    // Never switched on above, although a controller hash was set: the hash alone does not make
    // the answer true.
    EXPECT_FALSE (device.XisDravikControllerOn());
    EXPECT_EQ (device.XgetDravikSchedulerHash(), "sch");
    EXPECT_EQ (device.XgetDravikControllerHash(), "ctl");
}

TEST_F (PhysicalDeviceUnits, ACompactDSPDeviceRecallsPresetsAndLoadsDesignsThroughItsProxy)
{
    RecordingCompactDSPProxy proxy;
    {
        XHalvoranDSPPhysicalDevice device (&proxy);
        HalvoranDSPUnit& unit = device;

        ASSERT_TRUE (unit.XrecallHalvoranPreset (3, nullptr));
        auto calls = proxy.log.waitForCalls (1);
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].command, 21);
        EXPECT_EQ ((int) calls[0].arguments[0], 3);

        XDSPHalvoranNetlist::Ptr netlist (new XDSPHalvoranNetlist());
        XDSPHalvoranPreset::Ptr presets (new XDSPHalvoranPreset());
        XDSPTavrinSchematic::Ptr design (new XDSPTavrinSchematic());
        XDSPTavrin3rdPartyControlConfig::Ptr config (new XDSPHalvoran3rdPartyControlConfig());

        // The command numbers are those of the rack device, 14 and 13, but here the flag comes
        // last in the call and is not among the five arguments. It shows in the command number
        // alone.
        for (bool fullLoad : { true, false })
        {
            ASSERT_TRUE (unit.XloadNetlistPresetSchematic (netlist, presets, design, config, "Lobby", fullLoad));
            calls = proxy.log.waitForCalls (fullLoad ? 2u : 3u);
            const auto& load = calls.back();
            EXPECT_EQ (load.command, fullLoad ? 14 : 13);
            ASSERT_EQ (load.arguments.size(), 5);
            EXPECT_EQ (load.arguments[0].getObject(), netlist.get());
            // Design and presets change places here too, compared with the unit's call.
            EXPECT_EQ (load.arguments[1].getObject(), design.get());
            EXPECT_EQ (load.arguments[2].getObject(), presets.get());
            EXPECT_EQ (load.arguments[3].getObject(), config.get());
            EXPECT_EQ (load.arguments[4].toString(), "Lobby");
        }
    }
    EXPECT_TRUE (XProxyTestSupport::waitUntil ([&] { return proxy.getNumRunningCommands() == 0; }));
}

TEST_F (PhysicalDeviceUnits, ASiteManagerSendsItsWebFilesThroughItsProxy)
{
    RecordingSiteManagerProxy proxy;
    {
        XHalvoranSMPhysicalDevice device (&proxy);
        XHalvoranWebFileListConfig::Ptr files (new XHalvoranWebFileListConfig());
        XHalvoranPanelImageConfig::Ptr images (new XHalvoranPanelImageConfig());

        // Command 20 keeps the order of the call: files, images, name.
        ASSERT_TRUE (static_cast<HalvoranSMUnit&> (device).XloadWebFiles (files, images, "Site"));
        const auto calls = proxy.log.waitForCalls (1);
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].command, 20);
        EXPECT_EQ (calls[0].arguments[0].getObject(), files.get());
        EXPECT_EQ (calls[0].arguments[1].getObject(), images.get());
        EXPECT_EQ (calls[0].arguments[2].toString(), "Site");
    }
    EXPECT_TRUE (XProxyTestSupport::waitUntil ([&] { return proxy.getNumRunningCommands() == 0; }));
}

TEST_F (PhysicalDeviceUnits, UnitsWithoutTheirFamilyProxyRefuseAndAnswerDefaults)
{
    // A unit can be built on a proxy of another family or on none, and its calls are then refused.
    // This one is the wrong kind for both the rack device and the site manager.
    XHalvoranDSPDeviceProxy compact (std::make_unique<XHalvoranDeviceID>());
    XDravikDSPPhysicalDevice rack (&compact);
    XDravikDSPPhysicalDevice noProxy (nullptr);
    XHalvoranDSPPhysicalDevice compactWithoutProxy (nullptr);
    XHalvoranSMPhysicalDevice siteManager (&compact);

    EXPECT_FALSE (rack.XrecallDravikPreset (1, nullptr));
    EXPECT_FALSE (noProxy.XrecallDravikPreset (1, nullptr));
    // These getters cannot refuse, so without a proxy they answer 0 or an empty string.
    EXPECT_EQ (noProxy.XgetDravikSamplingRate(), 0);
    EXPECT_TRUE (noProxy.XgetDravikPresetHash (0).isEmpty());
    EXPECT_FALSE (compactWithoutProxy.XrecallHalvoranPreset (1, nullptr));
    EXPECT_TRUE (compactWithoutProxy.XgetHalvoranNetlistHash().isEmpty());
    EXPECT_FALSE (siteManager.XloadWebFiles (new XHalvoranWebFileListConfig(), new XHalvoranPanelImageConfig(), "x"));
}
