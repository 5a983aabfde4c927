/*
 * Exercises the manager that hands out DSP parameter proxies: it gives one proxy per device and
 * parameter, reaps those without users, reads third-party parameters periodically and passes
 * device reports on. A test builds an identifier, binds it to a proxy, and then drives the manager
 * by calling its timer callback by hand, so periods are counted in ticks rather than in elapsed
 * time. What the manager asked of the devices is read back from the request list kept by the
 * fixture's services object. Reads run on the proxies' pool, so a test waits for the pool or for
 * the request before it compares counts.
 */
#include "XDSPProxyTestSupport.h"

#include "foundation/XSystemSettings.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "proxies/XIP232DeviceProxyManager.h"
#include "proxies/XProxyProcessorPool.h"
#include "identity/XIP232DeviceID.h"

#include "XLogCapture.h"
#include "XScopedDefinitionLibraries.h"

#include <algorithm>
#include <thread>

using namespace XDSPProxyTest;
using XProxyTestSupport::waitUntil;

namespace
{
    class DSPProxyManager : public Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            // The read period lives in settings outside the fixture, so the value found here is
            // put back in TearDown; otherwise the periods of 5 and 0 set below would leak into
            // other tests.
            previousPeriod = XSystemSettings::XgetSystemSettings().thirdPartyPeriodicRead;
        }

        void TearDown() override
        {
            XSystemSettings::XgetSystemSettings().thirdPartyPeriodicRead = previousPeriod;
            Fixture::TearDown();
        }

        // Runs the timer callback on the calling thread, once per count, so a test knows exactly
        // how many periods have passed when it returns.
        void tick (int count = 1)
        {
            for (int i = 0; i < count; ++i)
                manager->XnetworkTimerCallback();
        }

        /** Waits until no command of the proxies' pool runs or waits: a tick
            starts the reads it makes before it returns, so once the pool is
            idle, what the ticks before asked for has been done. */
        static bool waitForTheReadsStarted()
        {
            auto* pool = XProxyProcessorPool::XgetInstance();
            return waitUntil ([pool] { return pool->getNumRunningCommands() == 0 && pool->getNumQueuedCommands() == 0; });
        }

        static juce::StringArray sorted (juce::StringArray paths)
        {
            // The list was taken by value, so the caller's order stays as it is. The false makes
            // the comparison case-sensitive.
            paths.sort (false);
            return paths;
        }

        int previousPeriod = 0;
    };

    std::unique_ptr<XDSP3rdPartyParameterID> readableThirdPartyParameter()
    {
        auto identifier = std::make_unique<XDSP3rdPartyParameterID>();
        // The setters demand a flag to report a change in; one variable serves them all, as its
        // value is not looked at.
        bool changed = false;
        identifier->setIP ("127.0.0.1", changed);
        identifier->setPort (4100, changed);
        identifier->XsetReadEnable (true, changed);
        identifier->XsetReadCommand ("LEVEL?", changed);
        identifier->XsetWriteCommand ("LEVEL 0", changed);
        identifier->XgetUniqueKey();
        return identifier;
    }
}

TEST_F (DSPProxyManager, GivesOneProxyPerPairEvenToTwoThreadsAskingAtOnce)
{
    auto identifier = deviceParameter (rackKey, 1, dspKind, 2, 3);
    auto* first = manager->XobtainDSPProxy (rackKey, identifier.get());
    ASSERT_NE (first, nullptr);
    // Asking again for the same pair must find the first proxy, not make a second one.
    EXPECT_EQ (manager->XobtainDSPProxy (rackKey, identifier.get()), first);

    // Each of the thirty rounds uses a parameter without a proxy, so the threads compete over
    // making it and not merely over finding it.
    for (int parameter = 10; parameter < 40; ++parameter)
    {
        // Two separate identifiers with equal contents: the manager has to match them by what they
        // say, not by their address.
        auto shared = deviceParameter (rackKey, 1, dspKind, 2, parameter);
        auto copy = deviceParameter (rackKey, 1, dspKind, 2, parameter);
        // Both threads spin on this flag, so their calls start close together. Without it the
        // first thread could be finished before the second one is started.
        std::atomic<bool> go { false };
        XDSPProxy* results[2] {};

        std::thread a ([&] { while (! go) {} results[0] = manager->XobtainDSPProxy (rackKey, shared.get()); });
        std::thread b ([&] { while (! go) {} results[1] = manager->XobtainDSPProxy (rackKey, copy.get()); });
        go = true;
        // The results are plain pointers without a lock; joining both threads is what makes them
        // fit to read here.
        a.join();
        b.join();

        ASSERT_NE (results[0], nullptr) << parameter;
        EXPECT_EQ (results[0], results[1]) << "parameter " << parameter;
    }

    // One proxy from the start of the test plus thirty from the loop (10 to 39). A pair that got
    // two proxies would raise the count.
    EXPECT_EQ (manager->getNumProxies(), 31);
    dispatchPendingMessages();
}

TEST_F (DSPProxyManager, ReapsProxiesWithoutUsersAtTheNextTickAndUnsubscribesEachDevicesPathsAtThatDevice)
{
    auto deviceA = services.addDevice (rackKey, true);
    auto deviceB = services.addDevice (otherRackKey, true);

    // a1 and b1 differ only in their device, so an unsubscription sent to the wrong device shows
    // up below. a2 adds a second path at the first device.
    auto a1 = deviceParameter (rackKey, 1, dspKind, 1, 1);
    auto a2 = deviceParameter (rackKey, 1, dspKind, 9, 2);
    auto b1 = deviceParameter (otherRackKey, 1, dspKind, 1, 1);
    auto kept = deviceParameter (rackKey, 1, dspKind, 1, 3);

    std::vector<XDSPProxy*> leaving;

    for (auto* identifier : { a1.get(), a2.get(), b1.get() })
    {
        auto* proxy = bind (identifier->XgetDeviceID(), *identifier);
        ASSERT_NE (proxy, nullptr);
        proxy->XsetSubscription (true);
        leaving.push_back (proxy);
    }

    // This one keeps its user and shares its device with two that leave, so the device stays in
    // use while part of its paths go.
    auto* keptProxy = bind (rackKey, *kept);
    keptProxy->XsetSubscription (true);

    tick();
    EXPECT_EQ (manager->getNumProxies(), 4) << "nothing released yet";

    // Giving back the reference does not remove a proxy by itself; the next tick does. The
    // pointers in this list are not used after that tick.
    for (auto* proxy : leaving)
        proxy->XreleaseProxyReference();

    tick();
    EXPECT_EQ (manager->getNumProxies(), 1);
    EXPECT_EQ (manager->XfindDSPProxy (rackKey, a1.get()), nullptr);
    EXPECT_EQ (manager->XfindDSPProxy (rackKey, kept.get()), keptProxy);

    const auto unsubscriptions = services.requests ("rackUnsubscribe");
    // Three proxies leave but two requests are expected, because the paths of one device travel
    // together: two for the first device, one for the second.
    ASSERT_EQ (unsubscriptions.size(), 2u);

    for (const auto& u : unsubscriptions)
    {
        if (u.identity == deviceA->getDeviceIdentity())
        {
            // The order of paths within a request is not part of the rule, so both sides are
            // sorted before they are compared.
            EXPECT_EQ (sorted (u.paths), sorted ({ a1->getTargetPath(), a2->getTargetPath() }));
        }
        else if (u.identity == deviceB->getDeviceIdentity())
        {
            EXPECT_EQ (u.paths, juce::StringArray (b1->getTargetPath()));
        }
        else
        {
            ADD_FAILURE() << "an unsubscription to no device of the test";
        }
    }

    juce::StringArray listed;
    manager->XgetDeviceSubscriptionList (rackKey, listed);
    EXPECT_EQ (listed, juce::StringArray (kept->getTargetPath()));
    dispatchPendingMessages();
}

TEST_F (DSPProxyManager, TheLastProxyOfACompactDeviceTakesItOutOfThePolledSet)
{
    services.addDevice (compactKey, true);
    auto first = deviceParameter (compactKey, 0, dspKind, 2, 1);
    auto second = deviceParameter (compactKey, 0, dspKind, 2, 2);

    auto* one = bind (compactKey, *first);
    auto* two = bind (compactKey, *second);
    ASSERT_NE (one, nullptr);
    ASSERT_NE (two, nullptr);
    // Two proxies are bound, yet their device is in the set once.
    EXPECT_EQ (services.polled(), std::vector<juce::uint64> { compactKey });

    // Starts as false, so a true can come only from the manager; in the later call it still holds
    // true, and the manager has to write the false.
    bool wanted = false;
    manager->XisDeviceValueWanted (compactKey, wanted);
    EXPECT_TRUE (wanted);

    // With one of two proxies gone the device must stay polled, since the other still needs its
    // values.
    one->XreleaseProxyReference();
    tick();
    EXPECT_EQ (services.polled(), std::vector<juce::uint64> { compactKey });

    two->XreleaseProxyReference();
    tick();
    EXPECT_TRUE (services.polled().empty());
    manager->XisDeviceValueWanted (compactKey, wanted);
    EXPECT_FALSE (wanted);
    dispatchPendingMessages();
}

TEST_F (DSPProxyManager, ADeviceProxyRemovedByItsManagerIsLetGoByItsDSPProxies)
{
    constexpr juce::uint64 bridgeKey = 0x0211223344aaULL;
    XIP232DeviceID report;
    report.XsetID (bridgeKey);
    auto& bridges = *XIP232DeviceProxyManager::XgetInstance();
    bridges.XDeviceInfoReceived (bridgeKey, &report, false);

    // A weak pointer lets the test see the device proxy go without keeping it alive itself.
    std::weak_ptr<XDeviceProxy> watched = bridges.findDeviceProxy (bridgeKey);
    ASSERT_FALSE (watched.expired());

    // The DSP proxy finds the device, and keeps it, through the services.
    services.addDeviceProxy (bridgeKey, bridges.findDeviceProxy (bridgeKey));
    auto identifier = deviceParameter (bridgeKey, 1, dspKind, 2, 1);
    auto* proxy = bind (bridgeKey, *identifier);
    ASSERT_NE (proxy, nullptr);
    // Makes the DSP proxy look up its device now; without a device found, the removal below would
    // have nothing to let go of.
    ASSERT_NE (proxy->XobtainDeviceID(), nullptr);
    // Drops the reference held by the services, so that after the removal a surviving proxy can be
    // blamed on the DSP proxy.
    services.forgetDevice (bridgeKey);

    bridges.xremoveDeviceProxy (bridgeKey);
    EXPECT_TRUE (watched.expired()) << "still held by its DSP proxy";

    XIP232DeviceProxyManager::XdeleteInstance();
    dispatchPendingMessages();
}

TEST_F (DSPProxyManager, ReadsThirdPartyParametersEveryPeriodWhileOnlineAndOwnDevicesNever)
{
    services.addDevice (rackKey, true);
    auto thirdParty = readableThirdPartyParameter();
    auto own = deviceParameter (rackKey, 1, dspKind, 2, 1);
    ASSERT_NE (bind (thirdParty->XgetDeviceID(), *thirdParty), nullptr);
    ASSERT_NE (bind (rackKey, *own), nullptr);

    XSystemSettings::XgetSystemSettings().thirdPartyPeriodicRead = 5;
    // Six ticks exceed the period of 5, so a read would have shown up here if periodic reading
    // were on.
    tick (6);
    ASSERT_TRUE (waitForTheReadsStarted());
    EXPECT_TRUE (services.requests ("thirdPartyRead").empty()) << "periodic read is off";

    // The count begins with this call. Had the six earlier ticks counted, a read would have come
    // within the next four.
    manager->XsetPeriodicRead (true);
    tick (4);
    ASSERT_TRUE (waitForTheReadsStarted());
    EXPECT_TRUE (services.requests ("thirdPartyRead").empty()) << "after 4 ticks";

    tick();
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("thirdPartyRead").size() == 1; })) << "after 5 ticks";

    tick (5);
    ASSERT_TRUE (waitUntil ([&] { return services.requests ("thirdPartyRead").size() == 2; })) << "after 10 ticks";
    EXPECT_TRUE (services.requests ("rackRead").empty()) << "own devices are not read periodically";

    XSystemSettings::XgetSystemSettings().thirdPartyPeriodicRead = 0;
    manager->XsetPeriodicRead (true);
    // With the former period of 5, twelve ticks would have brought two more reads; the total has
    // to stay at 2.
    tick (12);
    ASSERT_TRUE (waitForTheReadsStarted());
    EXPECT_EQ (services.requests ("thirdPartyRead").size(), 2u) << "a period of 0 reads never";
}

TEST_F (DSPProxyManager, KeepsTheFirstValueTypeOfAParameterAndLogsEachDuplicate)
{
    // Both libraries define a module named Mixer. Parameter 1 is in both, with type 1 and then 2;
    // parameter 2 has type 3 in the first and 0 in the second; parameter 3 is in the second alone.
    XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
        { "TavrinCTLComponentConf_xml",
          "<DEFINITION ID=\"800200\" NAME=\"Mixer\" DESC=\"Mixer\">"
          "<CTL_PARAMETER ID=\"1\" NAME=\"On\" VT=\"1\"></CTL_PARAMETER>"
          "<CTL_PARAMETER ID=\"2\" NAME=\"Name\" VT=\"3\"></CTL_PARAMETER></DEFINITION>" },
        { "TavrinDSPComponentConf_xml",
          "<DEFINITION ID=\"500200\" NAME=\"Mixer\" DESC=\"Mixer\">"
          "<DSP_PARAMETER ID=\"1\" NAME=\"Level\" VT=\"2\"></DSP_PARAMETER>"
          "<DSP_PARAMETER ID=\"2\" NAME=\"Raw\" VT=\"0\"></DSP_PARAMETER>"
          "<DSP_PARAMETER ID=\"3\" NAME=\"Gain\" VT=\"2\"></DSP_PARAMETER></DEFINITION>" } } };

    // Has to exist before the cache is built, as the duplicate is reported during the building.
    XLogCapture log (1);
    manager->XconstructParamDataTypeCache();

    const auto messages = log.getMessages();
    EXPECT_EQ (std::count (messages.begin(), messages.end(),
                           juce::String ("XDSPProxyManager->XconstructParamDataTypeCache: duplicate parameter ID Mixer : 1")), 1)
        << messages.joinIntoString ("\n");
    EXPECT_FALSE (log.hasMessage ("XDSPProxyManager->XconstructParamDataTypeCache: duplicate parameter ID Mixer : 2"))
        << "a DSP parameter of type 0 is not entered";

    EXPECT_EQ (manager->XgetParameterDataType ("Mixer", 1), 1) << "the first one is kept";
    EXPECT_EQ (manager->XgetParameterDataType ("Mixer", 2), 3);
    EXPECT_EQ (manager->XgetParameterDataType ("Mixer", 3), 2);
    // A parameter that neither library defines answers 0.
    EXPECT_EQ (manager->XgetParameterDataType ("Mixer", 4), 0);
}

TEST_F (DSPProxyManager, AppliesReportsToKnownProxiesAndAnswersCachedValues)
{
    // The device starts offline, so the online flag checked below must come from the report.
    services.addDevice (rackKey, false);
    auto identifier = deviceParameter (rackKey, 1, dspKind, 2, 6);
    auto* proxy = bind (rackKey, *identifier);
    ASSERT_NE (proxy, nullptr);

    const auto key = identifier->XgetUniqueKey();
    // The report brings its value as text, and the proxy answers it as the number -12.
    manager->XDSPDravikDataUpdated (rackKey, (juce::uint64) key, "-12");
    EXPECT_EQ ((int) proxy->XgetValue(), -12);
    EXPECT_TRUE (proxy->XisValueReceived());
    EXPECT_TRUE (proxy->XgetOnlineFlag());

    manager->XDSPDravikDataUpdated (rackKey, (juce::uint64) key + 1, "5");   // nobody's: dropped

    DSPParameterValueSource& source = *manager;
    ASSERT_TRUE (source.getCachedValue (rackKey, key).has_value());
    EXPECT_EQ ((int) *source.getCachedValue (rackKey, key), -12);
    // The same parameter key under another device has no value: the lookup goes by device and key
    // together.
    EXPECT_FALSE (source.getCachedValue (otherRackKey, key).has_value());

    manager->XapplyIntValue (identifier.get(), 9);
    EXPECT_EQ ((int) proxy->XgetValue(), 9);
    EXPECT_EQ (proxy->getUsers(), 1) << "the user taken for the report is given back";
    dispatchPendingMessages();
}
