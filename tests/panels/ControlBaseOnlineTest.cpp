/*
 * Exercises a control's link to DSP values on its two roads: online through proxies handed out by
 * a fake manager, and offline through the current values of a module object. A fixture binds
 * parameters of a small library to a test control, and each test then chooses a mode, pushes
 * values from either end and reads the control, the proxy's write list, the listener journal or
 * the captured log. Binding comes before entering a mode or mapping proxies, because the bound
 * identifiers decide which proxies or module values are used. Proxy updates run on a worker thread
 * and reach the control when the test dispatches the pending messages. The later tests cover
 * presets, subscription, generic protocol fields and module labels.
 */
#include "containers/XBaseDevice.h"
#include "model/DSPProxyRoles.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlBaseComponent.h"
#include "model/XUniqueName.h"
#include "schematic/XCompilableComponent.h"
#include "schematic/XDSPModuleComponent.h"

#include "XFakeDSPProxy.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XPanelsTestObjects.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // Module EQ_____0 (one channel): 1 "Gain" -20.0..10.0 dB in steps of 0.5,
    // 2 "Level" that keeps no presets, 3 "Meter" that is no current value,
    // 4 "Blob" a byte block; all MT 1, one value per channel.
    const juce::String moduleLibrary =
        "<DEFINITION ID=\"71\" NAME=\"EQ_____0\" DESC=\"Eq\">"
        "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" IN_1=\"TRUE\"/>"
        "<DSP_PARAMETER ID=\"1\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"-15\" D_MIN=\"-200\" D_MAX=\"100\" D_STEP=\"5\""
        " PRECISION=\"1\" UNIT=\"dB\" MODTYPE=\"1\" DUPLICATE_POLICY=\"CHANNEL\"/>"
        "<DSP_PARAMETER ID=\"2\" NAME=\"Level\" VT=\"0\" DEFAULT=\"20\" D_MIN=\"0\" D_MAX=\"100\" MODTYPE=\"1\""
        " DUPLICATE_POLICY=\"CHANNEL\" NO_PRESET=\"TRUE\"/>"
        "<DSP_PARAMETER ID=\"3\" NAME=\"Meter\" VT=\"0\" D_MIN=\"0\" D_MAX=\"100\" MODTYPE=\"1\""
        " DUPLICATE_POLICY=\"CHANNEL\" NON_CURRENT_VALUE_PARAM=\"TRUE\"/>"
        "<DSP_PARAMETER ID=\"4\" NAME=\"Blob\" VT=\"4\" MODTYPE=\"1\" DUPLICATE_POLICY=\"CHANNEL\"/>"
        "</DEFINITION>";

    // These must match the parameter IDs in the library above.
    constexpr int gain = 1, level = 2, meter = 3, blob = 4;

    // Packs the module type from bit 24, the channel from bit 16 and the parameter at the bottom.
    // Gain on channel 0 with type 1 becomes 0x01000001, which the preset tests below see as the
    // text 1000001. The shifts are done unsigned so that a high module type cannot overflow a
    // signed integer.
    juce::int32 keyOf (int parameter, int channel = 0, int moduleType = 1)
    {
        return (juce::int32) (((juce::uint32) moduleType << 24) | ((juce::uint32) channel << 16) | (juce::uint32) parameter);
    }

    /** A control with a status and value journal, the fake proxy manager and
        the module library. */
    struct OnlineFixture
    {
        OnlineFixture()
        {
            control.XobjectInitialize();
            control.XaddComponentListener (&listener);
        }

        ~OnlineFixture()
        {
            control.XremoveComponentListener (&listener);
        }

        /** Binds an own-device parameter of the module on a device. */
        void bind (int parameter, juce::uint64 deviceKey = 11, int channel = 0, int moduleType = 1)
        {
            // Each call adds an identifier to those already bound, so two calls give a control
            // with two parameters. The ASSERT at the end leaves only this helper when it fails;
            // the calling test goes on.
            auto id = std::make_unique<XDSPTavrinParameterID>();
            id->XsetModuleName ("EQ_____0");
            id->XsetParamID ((juce::uint8) parameter);
            id->XsetChannelID ((juce::uint8) channel);
            id->XsetModType ((juce::uint8) moduleType);
            id->XsetDeviceID (deviceKey);
            // The control takes a reference to a base-class pointer, so ownership moves into one
            // once the Tavrin-specific fields have been set.
            std::unique_ptr<XDSPParameterID> held (id.release());
            ASSERT_TRUE (control.XupdateDSPParameterCache (held));
        }

        // The key is built with module type 1, so a proxy of a control bound with another type is
        // not found this way. Tests check the result for null before using it.
        XFakeDSPProxy* proxyOf (juce::uint64 deviceKey, int parameter = gain, int channel = 0)
        {
            return manager.find (deviceKey, keyOf (parameter, channel));
        }

        /** A one-channel module of the library with its current values. */
        std::unique_ptr<XCompilableComponent> makeModule()
        {
            // 71 is the definition ID of EQ_____0 in the library above.
            auto module = createObjectAs<XCompilableComponent> (71);

            // The current values are generated up front because the offline tests read and write
            // them by key; gain, for example, starts at its default of -15.
            if (module != nullptr)
                module->xreGenerateCurrentValueList (true, false, 0);

            return module;
        }

        // True when the journal holds at least one status line and all of them agree with the
        // expected state. Value lines are skipped, and a journal without any status line gives
        // false for either expectation, so silence cannot pass as agreement.
        bool statusReportsSay (bool expected) const
        {
            bool any = false;

            for (const auto& line : journal)
            {
                if (line == "w value")
                    continue;

                any = true;

                if (line != (expected ? "w available" : "w unavailable"))
                    return false;
            }

            return any;
        }

        // The order of these members matters. The control comes last and is destroyed first, while
        // the library, the manager and the listener with its journal still exist.
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", moduleLibrary };
        XFakeDSPProxyManager manager;
        juce::StringArray journal;
        XControlListenerLog listener { journal, "w" };
        XTestControl control;
    };

    /** Runs the updates on a worker thread, as the proxies' workers do, and
        then delivers the change messages they posted. */
    template <typename Updates>
    void updateFromWorker (Updates&& updates)
    {
        std::thread worker (std::forward<Updates> (updates));
        // Joining first means that all updates have finished before the messages are dispatched,
        // so the tests need no waiting and see a settled state.
        worker.join();
        dispatchPendingMessages();
    }
}

//==============================================================================
TEST (ControlBaseOnline, TwoProxiesMakeTheControlAvailableOnlyWhenBothAreOnlineAndValueReady)
{
    OnlineFixture f;
    f.bind (gain, 11);
    f.bind (gain, 12, 1);
    f.control.XrebindDSPProxy();

    auto* first = f.proxyOf (11);
    auto* second = f.proxyOf (12, gain, 1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (f.control.getProxies().size(), 2);
    EXPECT_FALSE (f.control.isAvailable());

    // The first proxy goes online without a ready value and then receives 40. The control shows 40
    // at once but stays unavailable because the second proxy has not answered. The received value
    // also makes the first proxy ready: the control becomes available later without another call
    // on it.
    updateFromWorker ([first] { first->setState (true, false); first->receiveValue (40); });
    EXPECT_FALSE (f.control.isAvailable());
    EXPECT_EQ (f.control.XgetValue(), 40);

    // The journal is emptied before each change so that an earlier status line cannot satisfy the
    // next check.
    f.journal.clear();
    updateFromWorker ([second] { second->setState (true, true); });
    EXPECT_TRUE (f.control.isAvailable());
    EXPECT_TRUE (f.journal.contains ("w available"));

    f.journal.clear();
    // One proxy going offline is enough to withdraw the availability, although the second is still
    // online and ready.
    updateFromWorker ([first] { first->setState (false, false); });
    EXPECT_FALSE (f.control.isAvailable());
    EXPECT_TRUE (f.journal.contains ("w unavailable"));
}

TEST (ControlBaseOnline, AlwaysOnlineIsAvailableAtOnceAndToAllDevicesWhenOneDeviceAnswers)
{
    {
        OnlineFixture f;
        f.bind (gain, 11);
        // Set before the proxies are mapped, so the mapping itself reports the control as
        // available; no proxy state is set in this block.
        f.control.setAlwaysOnline (true);
        f.control.XrebindDSPProxy();
        EXPECT_TRUE (f.control.isAvailable());
        EXPECT_TRUE (f.statusReportsSay (true));
    }

    OnlineFixture f;
    f.bind (gain, 11);
    f.bind (gain, 12, 1);
    // With this flag one answering device is enough. Device 11 stays silent and device 12 is
    // online with its value not yet ready, yet the control becomes available.
    f.control.XsetToAllDevices (true);
    f.control.XrebindDSPProxy();
    EXPECT_FALSE (f.control.isAvailable());

    auto* second = f.proxyOf (12, gain, 1);
    ASSERT_NE (second, nullptr);
    updateFromWorker ([second] { second->setState (true, false); });
    EXPECT_TRUE (f.control.isAvailable());
}

TEST (ControlBaseOnline, OnlineDisabledReportsEveryStatusFalseWhileValuesStillFlow)
{
    OnlineFixture f;
    f.bind (gain, 11);
    // Set before going online, so the journal also covers the status reported while entering the
    // mode.
    f.control.setOnlineDisabled (true);
    f.control.XenterOnlineMode (11, nullptr);

    auto* proxy = f.proxyOf (11);
    ASSERT_NE (proxy, nullptr);
    updateFromWorker ([proxy] { proxy->setState (true, true); proxy->receiveValue (-40); });

    // The availability still follows the proxy; what the flag suppresses is the operable state and
    // the status passed to listeners.
    EXPECT_TRUE (f.control.isAvailable());
    EXPECT_FALSE (f.control.XisOperable());
    EXPECT_TRUE (f.statusReportsSay (false)) << f.journal.joinIntoString (", ");
    EXPECT_EQ (f.control.XgetValue(), -40);
    EXPECT_TRUE (f.journal.contains ("w value"));
}

TEST (ControlBaseOnline, TheIntegerRoadSnapsStopsOnAnEqualValueAndForceSendsTwice)
{
    OnlineFixture f;
    f.bind (gain, 11);
    f.control.XenterOnlineMode (11, nullptr);
    auto* proxy = f.proxyOf (11);
    ASSERT_NE (proxy, nullptr);

    // 7 lies between the steps 5 and 10 and is snapped to 5 before it is sent. With one decimal of
    // precision the raw 5 reads as 0.5dB.
    EXPECT_TRUE (f.control.XupdateNetworkDSPValue (7));
    ASSERT_EQ (proxy->writes.size(), 1u);
    EXPECT_EQ ((int) proxy->writes[0].value, 5);
    EXPECT_FALSE (proxy->writes[0].force);
    EXPECT_EQ (f.control.XgetValue(), 5);
    EXPECT_EQ (f.control.XgetDisplayText(), "0.5dB");

    // An equal value counts as success but is not written again, so a true result does not prove
    // that anything was sent.
    EXPECT_TRUE (f.control.XupdateNetworkDSPValue (5));
    EXPECT_EQ (proxy->writes.size(), 1u);

    // Forcing lifts the equality stop: both repeats of 5 are written, which brings the list from
    // one entry to three, and the write carries the force flag.
    f.control.setForceSend (true);
    EXPECT_TRUE (f.control.XupdateNetworkDSPValue (5));
    EXPECT_TRUE (f.control.XupdateNetworkDSPValue (5));
    ASSERT_EQ (proxy->writes.size(), 3u);
    EXPECT_TRUE (proxy->writes[2].force);
}

TEST (ControlBaseOnline, NetworkDelaysOutsideTheirRangeReachTheProxyAsNone)
{
    struct Case { const char* name; int delay; int kept; };
    // Both limits are inclusive, 100 and 2000. A delay beyond either one is not clamped to it but
    // becomes -1, which stands for no delay.
    const Case cases[] = { { "too short", 50, -1 }, { "shortest", 100, 100 },
                           { "longest", 2000, 2000 }, { "too long", 2500, -1 } };

    for (const auto& c : cases)
    {
        // A fresh fixture for each case keeps the write list at one entry and lets no delay carry
        // over from the case before.
        OnlineFixture f;
        f.bind (gain, 11);
        f.control.XenterOnlineMode (11, nullptr);
        f.control.setNetworkDelay (c.delay);
        EXPECT_TRUE (f.control.XupdateNetworkDSPValue (10)) << c.name;

        auto* proxy = f.proxyOf (11);
        ASSERT_NE (proxy, nullptr) << c.name;
        ASSERT_EQ (proxy->writes.size(), 1u) << c.name;
        EXPECT_EQ (proxy->writes[0].networkDelay, c.kept) << c.name;
    }
}

TEST (ControlBaseOnline, KindsRefuseTheValueTypesTheyDoNotTake)
{
    const juce::String stringRefused ("XControlBaseComponent->XupdateNetworkDSPValue: String type not supported other than Generic parameter");
    const juce::String doubleRefused ("XControlBaseComponent->XupdateNetworkDSPValue: Double type not supported other than Generic parameter");

    OnlineFixture thirdParty;
    thirdParty.control.XaddThirdPartyParameterID();
    // Taken before the refused calls, to show afterwards that they left the device value untouched
    // as well as returning false.
    const auto valueBefore = thirdParty.control.XgetDeviceValue();

    {
        XLogCapture log (1);
        EXPECT_FALSE (thirdParty.control.XupdateNetworkDSPValue (juce::String ("on")));
        EXPECT_TRUE (log.hasMessage (stringRefused));
    }

    {
        XLogCapture log (1);
        EXPECT_FALSE (thirdParty.control.XupdateNetworkDSPValue (2.5));
        EXPECT_TRUE (log.hasMessage (doubleRefused));
    }

    EXPECT_TRUE (thirdParty.control.XgetDeviceValue().equals (valueBefore));

    OnlineFixture generic;
    generic.control.XaddGenericParameterID();
    XLogCapture log (1);
    const char bytes[] = { 1, 2 };
    // A generic parameter refuses a byte block, and the refusal is logged with the same text as a
    // refused string.
    EXPECT_FALSE (generic.control.XupdateNetworkDSPValue (juce::MemoryBlock (bytes, sizeof (bytes))));
    EXPECT_TRUE (log.hasMessage (stringRefused));
}

TEST (ControlBaseOnline, AnOwnDeviceControlSendsTextsRealsAndBlocksAsTheirDeviceValue)
{
    OnlineFixture f;
    f.bind (blob, 11);
    f.control.XenterOnlineMode (11, nullptr);
    auto* proxy = f.proxyOf (11, blob);
    ASSERT_NE (proxy, nullptr);

    const char bytes[] = { 0x0a, 0x1f };
    const juce::MemoryBlock block (bytes, sizeof (bytes));
    EXPECT_TRUE (f.control.XupdateNetworkDSPValue (block));
    // Blocks are compared by content too, so sending the same two bytes again succeeds without a
    // second write.
    EXPECT_TRUE (f.control.XupdateNetworkDSPValue (block));
    ASSERT_EQ (proxy->writes.size(), 1u);
    ASSERT_NE (proxy->writes[0].value.getBinaryData(), nullptr);
    EXPECT_EQ (*proxy->writes[0].value.getBinaryData(), block);
    EXPECT_EQ (f.control.XgetDisplayText(), "0a 1f");

    // The integer form drops the fraction toward zero, giving -2 where rounding down would give
    // -3, while the real form keeps -2.75.
    EXPECT_TRUE (f.control.XupdateNetworkDSPValue (-2.75));
    EXPECT_EQ (f.control.XgetValue(), -2);
    EXPECT_DOUBLE_EQ (f.control.XgetRealValue(), -2.75);

    // A real beyond the integer range saturates instead of overflowing.
    EXPECT_TRUE (f.control.XupdateNetworkDSPValue (1.0e12));
    EXPECT_EQ (f.control.XgetValue(), std::numeric_limits<int>::max());
    // One write for the block and one for each of the two reals.
    EXPECT_EQ (proxy->writes.size(), 3u);
}

//==============================================================================
TEST (ControlBaseOnline, OfflineValuesGoToTheModulesCurrentValuesAndComeBack)
{
    OnlineFixture f;
    auto module = f.makeModule();
    ASSERT_NE (module, nullptr);
    f.bind (gain, 11);

    // Entering offline mode with a module loads its current value, here the default of -15, and
    // reports the control as available without any proxy.
    f.control.XenterOfflineMode (module.get());
    EXPECT_FALSE (f.control.XisOnlineMode());
    EXPECT_EQ (f.control.getModule(), module.get());
    EXPECT_EQ (f.control.XgetValue(), -15);
    EXPECT_TRUE (f.journal.contains ("w available"));

    EXPECT_TRUE (f.control.XupdateNetworkDSPValue (20));
    juce::var stored;
    ASSERT_TRUE (module->XgetCurrentValue ((juce::uint32) keyOf (gain), stored));
    EXPECT_EQ ((int) stored, 20);

    // The other direction: a change made on the module reaches the control within the call, with
    // no message dispatch in between.
    ASSERT_TRUE (module->XsetCurrentValue ((juce::uint32) keyOf (gain), -100));
    EXPECT_EQ (f.control.XgetValue(), -100);

    // The module going away leaves the control in offline mode without one.
    module.reset();
    // The control must not keep a dangling pointer, so both the current and the last module read
    // as null once the object is gone.
    EXPECT_EQ (f.control.getModule(), nullptr);
    EXPECT_EQ (f.control.getLastModule(), nullptr);
}

TEST (ControlBaseOnline, OfflineWithoutModuleUpdatesTheValueFormsAndLogsTheMissingModule)
{
    OnlineFixture f;
    f.bind (gain, 11);
    f.control.XenterOfflineMode (nullptr);

    XLogCapture log (1);
    // The missing module is logged as an error, yet the call succeeds and all three value forms
    // follow: raw 30, real 3.0 and the text 3.0dB.
    EXPECT_TRUE (f.control.XupdateNetworkDSPValue (30));
    EXPECT_TRUE (log.hasMessage ("XControlBaseComponent->XupdateNetworkDSPValue: Error DSP module object null under offline edit mode"));
    EXPECT_EQ (f.control.XgetValue(), 30);
    EXPECT_DOUBLE_EQ (f.control.XgetRealValue(), 3.0);
    EXPECT_EQ (f.control.XgetDisplayText(), "3.0dB") << log.getLines().joinIntoString ("\n");
}

TEST (ControlBaseOnline, UpdatesFromTheWrongRoadAreLoggedAndIgnored)
{
    OnlineFixture f;
    auto module = f.makeModule();
    ASSERT_NE (module, nullptr);
    f.bind (gain, 11);
    f.control.XenterOnlineMode (11, nullptr);

    {
        XLogCapture log (1);
        // While the control is online the proxies are its source, so a notification from the
        // module road is logged and dropped.
        f.control.XcurrentValueUpdatedHandler ((juce::uint32) keyOf (gain), false);
        EXPECT_TRUE (log.hasMessage ("XControlBaseComponent::XcurrentValueUpdatedHandler: Received data update while NOT in offline mode!"));
    }

    auto* proxy = f.proxyOf (11);
    ASSERT_NE (proxy, nullptr);
    f.control.XenterOfflineMode (module.get());
    // Read after the switch, so it holds the module's value, against which the late proxy update
    // of 90 is checked.
    const auto offlineValue = f.control.XgetValue();
    proxy->receiveValue (90);

    XLogCapture log (1);
    // Called directly to act as a proxy change that arrives after the control has left online
    // mode.
    f.control.changeListenerCallback (proxy);
    EXPECT_TRUE (log.hasMessage ("XControlBaseComponent::changeListenerCallback: Received DSP proxy update while NOT in online mode!"));
    EXPECT_EQ (f.control.XgetValue(), offlineValue);
}

TEST (ControlBaseOnline, AKeyMissingFromTheModuleIsLoggedAsAWarning)
{
    const juce::String missing ("XControlBaseComponent::XcurrentValueUpdatedHandler: Not able to obtain DSP value from module object");
    OnlineFixture f;
    auto module = f.makeModule();
    ASSERT_NE (module, nullptr);
    // The module has one channel, so the key for channel 5, 0x01050001, has no current value in
    // it.
    f.bind (gain, 11, 5);

    {
        // The same lookup failure is provoked twice. A capture at level 1 must miss it and one at
        // level 2 must hold it, which places the message among the warnings.
        XLogCapture errorsOnly (1);
        f.control.XenterOfflineMode (module.get());
        EXPECT_FALSE (errorsOnly.hasMessage (missing));
    }

    XLogCapture warnings (2);
    // Key 0 is not the control's own key, yet with true as the second argument the handler still
    // performs the lookup and logs the failure.
    f.control.XcurrentValueUpdatedHandler (0, true);
    EXPECT_TRUE (warnings.hasMessage (missing)) << warnings.getLines().joinIntoString ("\n");
}

//==============================================================================
TEST (ControlBaseOnline, AParameterThatIsNoCurrentValueGetsNoProxiesAndIsUnavailable)
{
    OnlineFixture f;
    f.bind (meter, 11);
    f.control.XenterOnlineMode (11, nullptr);
    EXPECT_TRUE (f.control.getProxies().isEmpty());
    // The manager is not even asked, so the empty proxy list comes from the parameter's definition
    // and not from a refused request.
    EXPECT_EQ (f.manager.requests, 0);
    EXPECT_FALSE (f.control.isAvailable());
    EXPECT_TRUE (f.statusReportsSay (false));
}

TEST (ControlBaseOnline, AFailedAcquisitionKeepsTheProxiesObtainedBeforeIt)
{
    OnlineFixture f;
    f.bind (gain, 11);
    f.bind (gain, 12, 1);
    // The manager counts requests from zero, so the one for device 11 is granted and the one for
    // device 12 is refused.
    f.manager.refuseFrom = 1;

    {
        XLogCapture log (1);
        EXPECT_FALSE (f.control.xremapAllDSPProxy());
        EXPECT_TRUE (log.hasMessage ("XControlBaseComponent::xremapAllDSPProxy: Cannot obtain DSP Proxy"));
    }

    EXPECT_EQ (f.control.getProxies().size(), 1);
    EXPECT_EQ (f.control.getProxies()[0], f.proxyOf (11));

    // Starting the counter at 1 refuses the very first request of the move to device 20. The list
    // ends up empty, which shows that the proxy held from before is not kept when moving.
    f.manager.refuseFrom = 1;
    f.manager.requests = 1;
    XLogCapture log (1);
    EXPECT_FALSE (f.control.xremapAllDSPProxyToNewDevice (20, nullptr));
    EXPECT_TRUE (log.hasMessage ("XControlBaseComponent::xremapAllDSPProxyToNewDevice: Cannot obtain DSP Proxy"));
    EXPECT_TRUE (f.control.getProxies().isEmpty());
}

TEST (ControlBaseOnline, ReleasingUnregistersLowersTheUsageAndAsksForAPurgeAtZero)
{
    OnlineFixture f;
    f.bind (gain, 11);
    f.control.XenterOnlineMode (11, nullptr);

    XTestControl other;
    other.XobjectInitialize();
    // Copies the bound parameters from the first control. Both then resolve to the same device and
    // key and share one proxy, hence the usage count of 2.
    other.XupdateDSPParameterCache (f.control);
    other.XenterOnlineMode (11, nullptr);

    auto* proxy = f.proxyOf (11);
    ASSERT_NE (proxy, nullptr);
    EXPECT_EQ (proxy->getUsageCount(), 2);
    EXPECT_EQ (proxy->getNumActionListeners(), 2);

    // The first release only lowers the count and removes this control's listener; the other
    // control still uses the proxy, so no purge is asked for.
    f.control.XreleaseAllDSPProxy();
    EXPECT_EQ (proxy->getUsageCount(), 1);
    EXPECT_EQ (f.manager.purgeRequests, 0);
    EXPECT_TRUE (f.control.getProxies().isEmpty());

    other.XreleaseAllDSPProxy();
    EXPECT_EQ (proxy->getUsageCount(), 0);
    EXPECT_EQ (f.manager.purgeRequests, 1);
    EXPECT_EQ (proxy->getNumActionListeners(), 0);

    const auto valueBefore = f.control.XgetValue();
    // The proxy can still change after both releases, but it has no listeners left, so 77 must not
    // reach the control.
    updateFromWorker ([proxy] { proxy->setState (true, true); proxy->receiveValue (77); });
    EXPECT_EQ (f.control.XgetValue(), valueBefore);
}

//==============================================================================
TEST (ControlBaseOnline, ModulePresetsFollowTheirChecksInOrder)
{
    OnlineFixture f;
    auto module = f.makeModule();
    ASSERT_NE (module, nullptr);
    f.bind (gain, 11);

    // The refusals are met one at a time: first the online mode, then the missing module, then a
    // preset number of 200 that is refused although a module is present.
    EXPECT_FALSE (f.control.XaddParameterToPreset (3)) << "online";
    f.control.XenterOfflineMode (nullptr);
    EXPECT_FALSE (f.control.XaddParameterToPreset (3)) << "no module";

    f.control.XenterOfflineMode (module.get());
    EXPECT_FALSE (f.control.XaddParameterToPreset (200));
    EXPECT_TRUE (f.control.XaddParameterToPreset (3));
    EXPECT_TRUE (module->XisValueInPreset (3, (juce::uint32) keyOf (gain)));
    EXPECT_TRUE (f.control.XisParameterInPreset (3));
    EXPECT_FALSE (f.control.XisParameterInPreset (4));

    // Removing from a preset that does not hold the parameter fails. Removing the only value from
    // preset 3 makes the preset itself disappear.
    EXPECT_FALSE (f.control.XremoveParameterFromPreset (4));
    EXPECT_TRUE (f.control.XremoveParameterFromPreset (3));
    EXPECT_FALSE (module->XhasPreset (3));

    OnlineFixture noPreset;
    noPreset.bind (level, 11);
    noPreset.control.XenterOfflineMode (module.get());
    // A NO_PRESET parameter is skipped quietly: the call returns true, but the module gets no
    // preset 5.
    EXPECT_TRUE (noPreset.control.XaddParameterToPreset (5));
    EXPECT_FALSE (module->XhasPreset (5));
}

TEST (ControlBaseOnline, SubscriptionTogglesOnceOnlyForModuleTypeOneControlsOnlineWithProxies)
{
    OnlineFixture f;
    f.bind (gain, 11);
    ASSERT_TRUE (f.control.XisSubscribable());

    f.control.XsetDSPSubscription (true);
    EXPECT_FALSE (f.control.isSubscribed()) << "no proxies yet";

    f.control.XenterOnlineMode (11, nullptr);
    auto* proxy = f.proxyOf (11);
    ASSERT_NE (proxy, nullptr);
    // Repeating the same state sends nothing, so the three calls leave one subscribe and one
    // unsubscribe at the proxy.
    f.control.XsetDSPSubscription (true);
    f.control.XsetDSPSubscription (true);
    f.control.XsetDSPSubscription (false);
    EXPECT_EQ (proxy->subscriptions, (std::vector<bool> { true, false }));

    OnlineFixture other;
    // Bound with module type 3, the control is not subscribable and ignores the request even while
    // online.
    other.bind (gain, 11, 0, 3);
    other.control.XenterOnlineMode (11, nullptr);
    EXPECT_FALSE (other.control.XisSubscribable());
    other.control.XsetDSPSubscription (true);
    EXPECT_FALSE (other.control.isSubscribed());
}

TEST (ControlBaseOnline, AGenericParameterMovedToADeviceTakesThatDevicesProtocolFields)
{
    /** A device whose generic protocol holds one field of its own. */
    struct ProtocolDevice final : public XBaseDevice
    {
        ProtocolDevice()                                    { fields.XappendUInt16Field (0x5150); }
        XGenericFieldBuffer* XgetGenericProtocol() override { return &fields; }
        XGenericFieldBuffer fields;
    };

    OnlineFixture f;
    f.control.XaddGenericParameterID();
    auto* generic = dynamic_cast<XDSPGenericParameterID*> (f.control.getParameterIDs().getFirst());
    ASSERT_NE (generic, nullptr);
    // A field of a different type and value from the device's, so a successful 16-bit read at
    // index 0 shows that the old content was replaced and not extended.
    generic->getDeviceParameterFields().XappendUInt8Field (7);

    ProtocolDevice device;
    EXPECT_TRUE (f.control.xremapAllDSPProxyToNewDevice (30, &device));

    juce::uint16 copied = 0;
    EXPECT_TRUE (generic->getDeviceParameterFields().XgetUInt16Field (0, copied));
    EXPECT_EQ (copied, 0x5150);
    // The stored device ID is the new key combined with a marker bit pattern, so it does not equal
    // the plain 30.
    EXPECT_EQ (generic->XgetDeviceID(), XDSPGenericParameterID::deviceKeyMarker | 30u);

    // Replaced by a new value, so that the 9 read back below cannot be something left over from
    // the first move.
    generic->getDeviceParameterFields().XclearFields();
    generic->getDeviceParameterFields().XappendUInt8Field (9);
    EXPECT_TRUE (f.control.xremapAllDSPProxyToNewDevice (31, nullptr));
    juce::uint8 kept = 0;
    EXPECT_TRUE (generic->getDeviceParameterFields().XgetUInt8Field (0, kept));
    EXPECT_EQ (kept, 9) << "without a device the fields stay";
}

TEST (ControlBaseOnline, ModuleLabelsAndModulePresetsGoThroughTheSingleBoundDSPModule)
{
    /** The project's side of module presets, as a module's parent answers them. */
    struct PresetRecordingParent final : public XTestDeviceProject
    {
        bool XaddModulePreset (int key, juce::uint16 device, juce::uint16 module, const juce::String& presetName) override
        {
            // The key is written in hex, followed by the device, the module and the name, so one
            // text comparison checks the arguments and the order of the calls.
            calls.add ("add " + juce::String::toHexString (key) + " " + juce::String (device) + " "
                       + juce::String (module) + " " + presetName);
            return true;
        }

        bool XremoveModulePreset (int key, juce::uint16 device, juce::uint16 module) override
        {
            calls.add ("remove " + juce::String::toHexString (key) + " " + juce::String (device) + " " + juce::String (module));
            return true;
        }

        // Only device 0 answers 4, so a count of 4 at the control also proves which device number
        // was passed on.
        int XgetModulePresetCount (juce::uint16 device) override                        { return device == 0 ? 4 : -1; }
        bool XisModulePresetNameAvailable (juce::uint16, const juce::String& presetName) override { return presetName == "Free"; }

        juce::StringArray calls;
    };

    OnlineFixture f;
    PresetRecordingParent project;
    auto module = createObjectAs<XDSPModuleComponent> (71, &project);
    ASSERT_NE (module, nullptr);
    module->xreGenerateCurrentValueList (true, false, 0);
    // This ID reaches the project as the module number, the 9 in the recorded calls.
    module->XsetComponentID (9);

    XUniqueName registry;
    int entries = 0;
    // Stores a label in the module under the gain key; the control later finds it through its
    // bound identifier.
    ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (gain), "Main Gain", registry, entries));

    EXPECT_FALSE (f.control.XhasModuleParameterLabel()) << "nothing bound";
    EXPECT_EQ (f.control.XgetBoundModulePresetCount(), 0);
    EXPECT_EQ (f.control.XgetProjectContainer(), nullptr);

    f.bind (gain, 11);
    f.control.XenterOfflineMode (module.get());
    EXPECT_EQ (f.control.XgetProjectContainer(), &project);
    EXPECT_TRUE (f.control.XhasModuleParameterLabel());
    EXPECT_EQ (f.control.XgetModuleParameterLabel(), "Main Gain");

    EXPECT_TRUE (f.control.XaddModuleParameterPreset ("Loud"));
    // Judged by its effect, this call removes the module preset: the project records a remove for
    // the same key, device and module as the add.
    EXPECT_TRUE (f.control.XqueryModuleParameter());
    EXPECT_EQ (project.calls, juce::StringArray ({ "add 1000001 0 9 Loud", "remove 1000001 0 9" }));
    EXPECT_EQ (f.control.XgetBoundModulePresetCount(), 4);
    EXPECT_TRUE (f.control.XisBoundModulePresetNameAvailable ("Free"));
    EXPECT_FALSE (f.control.XisBoundModulePresetNameAvailable ("Taken"));

    // Two identifiers: no label and no single-parameter presets, the count still answers.
    f.bind (level, 11);
    EXPECT_FALSE (f.control.XhasModuleParameterLabel());
    EXPECT_EQ (f.control.XgetModuleParameterLabel(), "");
    EXPECT_FALSE (f.control.XaddModuleParameterPreset ("Again"));
    // The add with two identifiers is refused before it reaches the project, so the call list does
    // not grow.
    EXPECT_EQ (project.calls.size(), 2);
    EXPECT_EQ (f.control.XgetBoundModulePresetCount(), 4);

    f.control.XsetDataValueMode (1);
    EXPECT_EQ (f.control.XgetProjectContainer(), nullptr) << "online";
    // The fixture is declared first, so its control is destroyed after the module and the project.
    // It is disconnected while both still exist.
    f.control.XdisconnectDevice();
}

TEST (ControlBaseOnline, AChangedModuleLabelReplacesTheOldOneOrPutsItBack)
{
    /** The project's side: it refuses to add the name it is told to refuse. */
    struct RefusingParent final : public XTestDeviceProject
    {
        bool XaddModulePreset (int, juce::uint16, juce::uint16, const juce::String& presetName) override
        {
            calls.add ("add " + presetName);
            // The call is recorded before the answer, so refused attempts appear in the list too.
            return presetName != refused;
        }

        bool XremoveModulePreset (int, juce::uint16, juce::uint16) override
        {
            calls.add ("remove");
            return true;
        }

        juce::StringArray calls;
        juce::String refused;
    };

    OnlineFixture f;
    RefusingParent project;
    auto module = createObjectAs<XDSPModuleComponent> (71, &project);
    ASSERT_NE (module, nullptr);
    module->xreGenerateCurrentValueList (true, false, 0);

    EXPECT_FALSE (f.control.XchangeModuleParameterPreset ("Loud")) << "nothing bound";
    EXPECT_FALSE (f.control.XhasLargeModulePresetLimit()) << "nothing bound";

    f.bind (gain, 11);
    f.control.XenterOfflineMode (module.get());
    // The parameter is bound but the module has no label for it yet, so the change stops before
    // the project is called.
    EXPECT_FALSE (f.control.XchangeModuleParameterPreset ("Loud")) << "no name to change";
    EXPECT_TRUE (project.calls.isEmpty());

    XUniqueName registry;
    int entries = 0;
    ASSERT_TRUE (module->XaddModule3rdPartyControl (keyOf (gain), "Main Gain", registry, entries));

    // A change is a removal followed by an add, in that order.
    EXPECT_TRUE (f.control.XchangeModuleParameterPreset ("Loud"));
    EXPECT_EQ (project.calls, juce::StringArray ({ "remove", "add Loud" }));

    project.calls.clear();
    project.refused = "Taken";
    // The old name is already removed when the project refuses the new one, so it is added again.
    // It is still Main Gain because this parent only records calls and never updates the module's
    // label. The result stays false even though the restoring add succeeds.
    EXPECT_FALSE (f.control.XchangeModuleParameterPreset ("Taken"));
    EXPECT_EQ (project.calls, juce::StringArray ({ "remove", "add Taken", "add Main Gain" }));
    f.control.XdisconnectDevice();
}

TEST (ControlBaseOnline, OnlyCompactAddressingKeepsTheModuleToTheSmallLabelLimit)
{
    OnlineFixture f;
    XTestDeviceProject project;
    auto module = createObjectAs<XDSPModuleComponent> (71, &project);
    ASSERT_NE (module, nullptr);
    module->xreGenerateCurrentValueList (true, false, 0);

    f.bind (gain, 11);
    f.control.XenterOfflineMode (module.get());
    // Despite the variable's name this is the bound identifier itself, so changing its DSP type
    // below takes effect in the control without binding again.
    auto* device = dynamic_cast<XDSPTavrinParameterID*> (f.control.XgetFirstParameterID());
    ASSERT_NE (device, nullptr);

    EXPECT_FALSE (f.control.XhasLargeModulePresetLimit()) << "compact addressing";
    device->XsetDSPType (1);
    EXPECT_TRUE (f.control.XhasLargeModulePresetLimit()) << "rack addressing";

    f.bind (level, 11);
    // The first identifier still has rack addressing, so the second binding alone turns the answer
    // back to false.
    EXPECT_FALSE (f.control.XhasLargeModulePresetLimit()) << "two parameters";
    f.control.XdisconnectDevice();
}
