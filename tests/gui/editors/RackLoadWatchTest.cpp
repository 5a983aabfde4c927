// Going online watches a real rack DSP processor's design load to its end:
// the rack service on loopback, the processor's proxy and physical device,
// and a fake rack that refuses the design, never answers, or hangs up in the
// middle of the transfer.

#include "../widgets/WidgetTestHelpers.h"
#include "XFakeRackDevice.h"
#include "XFreePort.h"
#include "XSettingsSandbox.h"

#include "gui/editors/XDeviceLoadMonitor.h"
#include "identity/XDravikDeviceID.h"
#include "model/XDSPDravikNetlist.h"
#include "model/XDSPDravikPreset.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinSchematic.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XProxyProcessorPool.h"
#include "services/XDravikService.h"

#include <gtest/gtest.h>

namespace
{
    // The identity, the netlist header, the presets and the design header all take this one key,
    // so that every part of the load names the same processor.
    constexpr juce::uint64 rackKey = 0x001DC100002Aull;
    constexpr int stepTimeoutMs = 1000;

    // Loads that end by the device's answer (or its hang-up) are watched with
    // a time-out no loaded machine reaches before that answer.
    constexpr int answerTimeoutMs = 10 * stepTimeoutMs;

    // SetUp builds the chain from the far end: the fake rack listens first, then the service
    // starts towards its ports, then the proxy and the physical device are made. The tests only
    // differ in the replies they give the rack before loadAndWatch.
    class RackLoadWatch : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (rack.isListening());
            // Keep-alives are answered in every test, also in the one whose rack never answers;
            // there it is the load's own requests that get no reply.
            rack.setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));

            ServiceNetworkSettings settings;
            settings.broadcastAddress = "127.0.0.1";
            settings.rackServiceLocalPort = XFreePort::XpickFreeUdpPort();
            settings.rackDevicePort = rack.getUdpPort();

            auto& service = XDravikService::getInstance();
            service.setNetworkSettings (settings);
            service.createClients();
            juce::Array<int> failedPorts;
            ASSERT_TRUE (service.XstartService (&computer, failedPorts));

            auto identity = std::make_unique<XDravikDeviceID>();
            const juce::uint8 loopback[4] = { 127, 0, 0, 1 };
            identity->XsetID (rackKey);
            identity->XsetIPAddress (loopback);
            // Control and update traffic both go to the one port of the fake rack, so that it sees
            // all frames of the load.
            identity->XsetControlPort ((juce::uint32) rack.getPort());
            identity->XsetUpdatePort ((juce::uint32) rack.getPort());
            identity->XsetName ("Stage Rack");
            proxy = std::make_unique<XDravikDSPDeviceProxy> (std::move (identity));
            proxy->XobjectInitialize();
            physical = std::make_unique<XDravikDSPPhysicalDevice> (proxy.get());
            physical->XobjectInitialize();
        }

        void TearDown() override
        {
            // A request still waiting for the silent device ends with the clients.
            auto& service = XDravikService::getInstance();
            service.XstopService();
            service.stopClients();

            // The proxy is null when an assertion in SetUp failed before making it, since TearDown
            // still runs then. Otherwise its commands get up to 10 s to finish, because the proxy
            // is destroyed just below.
            if (proxy != nullptr)
            {
                EXPECT_TRUE (proxy->waitForRunningCommands (10000));
            }

            // The physical device holds a plain pointer to the proxy and so has to go first.
            physical.reset();
            proxy.reset();
            XDravikService::deleteInstance();
            XProxyProcessorPool::XdeleteInstance();
        }

        /** Loads a design into the processor as going online does and watches it,
            with the step time-out given, until the load is over; the result
            then, and how long it took. */
        XDeviceLoadMonitor::DeviceResult loadAndWatch (double& tookMs, int stepTimeout = stepTimeoutMs)
        {
            XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
            netlist->XinitializeNetlistHeader (rackKey, 1);
            // The netlist is sized to its header area alone; the tests need a transfer, not a
            // working design.
            netlist->XsetNetlistSize (netlist->getHeaderAreaSize());
            XDSPDravikPreset::Ptr presets (new XDSPDravikPreset());
            presets->XinitializePresets (rackKey);
            XDSPTavrinSchematic::Ptr design (new XDSPTavrinSchematic());
            design->XsetHeader (rackKey, "Show", 0);
            // Four bytes are asked for and four are copied, so the text's closing zero stays out
            // of the buffer.
            std::memcpy (design->XallocateDataBuffer (4), "<S/>", 4);
            XDSPTavrin3rdPartyControlConfig::Ptr config (new XDSPDravik3rdPartyControlConfig());

            // The clock starts before the load is begun, so the time reported includes starting it
            // as well as watching it.
            const auto started = juce::Time::getMillisecondCounterHiRes();
            DravikDSPUnit& unit = *physical;
            EXPECT_TRUE (unit.XloadCompiledDSPData (true, netlist, presets, design, config, false, "Stage Rack", ""));

            XDeviceLoadMonitor monitor ({});
            monitor.setStepTimeout (stepTimeout);
            monitor.XsetDevices ({ physical.get() });
            monitor.xstartMonitorDevieList();
            // Pumping keeps the message loop running while the load goes on. Its 20000 ms lie
            // above the longer step time-out of 10000 ms, so that a step can run out before the
            // wait does.
            EXPECT_TRUE (pumpUntil ([&] { return monitor.XisLoadOver(); }, 20000));
            tookMs = juce::Time::getMillisecondCounterHiRes() - started;

            const auto results = monitor.XgetResults();
            monitor.xstopMonitorDevieList();
            // One device is watched, so the first result is its own.
            return results.isEmpty() ? XDeviceLoadMonitor::DeviceResult() : results[0];
        }

        juce::ScopedJuceInitialiser_GUI gui;
        XSettingsSandbox sandbox;
        XFakeRackDevice rack;
        XDeviceID computer;
        std::unique_ptr<XDravikDSPDeviceProxy> proxy;
        std::unique_ptr<XDravikDSPPhysicalDevice> physical;
    };
}

TEST_F (RackLoadWatch, ARackThatRefusesTheDesignEndsTheLoadWithItsAnswer)
{
    for (auto word : { "Run", "SetStr" })
        rack.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

    // The steps answered with Ok let the load get as far as an upload, which is then refused. The
    // text of the error frame has to come back unchanged as the reason.
    rack.setStandingReply ("Upload", XFakeRackDevice::frame ("Error", "/Int/Error:7"));
    double took = 0.0;
    const auto result = loadAndWatch (took, answerTimeoutMs);

    EXPECT_EQ (result.kind, XDeviceLoadMonitor::DeviceResult::Kind::refused);
    EXPECT_EQ (result.reason, "/Int/Error:7");
    EXPECT_EQ (proxy->getLoadState(), 2);
}

TEST_F (RackLoadWatch, ARackThatNeverAnswersEndsTheLoadAsSilentAfterTheStepTimeOut)
{
    double took = 0.0;
    // This test takes the short step time-out of 1000 ms, because here the time-out itself is what
    // ends the load.
    const auto result = loadAndWatch (took);

    EXPECT_EQ (result.kind, XDeviceLoadMonitor::DeviceResult::Kind::silent);
    // The 50 ms allow for differences between clocks: a result after 950 ms still counts as having
    // waited for the step.
    EXPECT_GE (took, stepTimeoutMs - 50);
    EXPECT_LT (took, 10.0 * stepTimeoutMs) << "long before the 55 s a request waits";
    EXPECT_FALSE (rack.getFrames().empty()) << "the load reached the device";
}

TEST_F (RackLoadWatch, ARackThatHangsUpInTheMiddleOfTheTransferEndsTheLoadAsClosedAtOnce)
{
    for (auto word : { "Run", "SetStr" })
        rack.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

    // Only the netlist upload cuts the connection. No error frame is set up here, so the reason
    // expected below is the program's own text and not the rack's.
    rack.hangUpOnFramesStarting ("Upload /Dev/Netlist:");
    double took = 0.0;
    const auto result = loadAndWatch (took, answerTimeoutMs);

    EXPECT_EQ (result.kind, XDeviceLoadMonitor::DeviceResult::Kind::closed);
    EXPECT_EQ (result.reason, "error updating device Netlist/Schematic!");
    EXPECT_EQ (proxy->getLoadState(), 2);
}
