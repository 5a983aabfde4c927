/*
 * Exercises the three device proxy managers (rack, compact and serial bridge) from the reports and
 * heartbeats a service hands them to the proxies they make and the listeners they tell. Tests call
 * a manager directly or from another thread, then inspect its proxies, the recorded events and the
 * captured log lines. Announcements reach listeners on the message thread, so a test that reports
 * from another thread has to dispatch messages before it sees them. The managers are shared
 * instances, built anew for each test and deleted in TearDown. Tests that depend on time give a
 * manager a clock of their own.
 */
#include "proxies/ProxyRetirement.h"
#include "proxies/XDravikDeviceProxy.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "transport/DatagramSource.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XIP232DeviceProxyManager.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XNetworkErrorLog.h"
#include "foundation/XSystemSettings.h"
#include "model/XTypeIdentifiers.h"
#include "services/XHalvoranService.h"
#include "services/XIP232Service.h"

#include "XLogCapture.h"
#include "XProxyManagerTestSupport.h"
#include "XProxyTestSupport.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"
#include "XScriptedDeviceProxy.h"
#include "SteppedWallClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <array>
#include <thread>
#include <typeinfo>

using namespace XProxyManagerTest;
using XProxyTestSupport::ActionRecorder;
using XProxyTestSupport::waitUntil;

namespace
{
    // Two device keys shaped like MAC addresses, used wherever a test needs one device and another
    // beside it.
    constexpr juce::uint64 keyA = 0x001DC1000001ULL;
    constexpr juce::uint64 keyB = 0x001DC1000002ULL;

    int countContaining (const XLogCapture& log, const juce::String& text)
    {
        const auto messages = log.getMessages();
        return (int) std::count_if (messages.begin(), messages.end(), [&] (const juce::String& m) { return m.contains (text); });
    }

    /** Whether the line starts as the log writer starts every line: "YYYY-MM-DD hh:mm:ss.mmm *". */
    bool startsWithTimeStamp (const juce::String& line)
    {
        // A zero in the pattern stands for any digit and other characters must match exactly.
        // "2031-05-09 10:11:12.345 *" passes, and whatever follows that length is not looked at.
        const juce::String form ("0000-00-00 00:00:00.000 *");

        if (line.length() < form.length())
            return false;

        for (int i = 0; i < form.length(); ++i)
            if (form[i] == '0' ? ! juce::CharacterFunctions::isDigit (line[i]) : line[i] != form[i])
                return false;

        return true;
    }

    // The message has to end the line, while the level is looked for behind an asterisk, so the
    // time stamp in front does not matter.
    bool hasLineAtLevel (const XLogCapture& log, const juce::String& level, const juce::String& message)
    {
        for (const auto& line : log.getLines())
            if (line.contains ("*" + level) && line.endsWith (message))
                return true;

        return false;
    }

    /** Makes the plain device proxy class (300000) a scripted one while it lives. */
    class ScriptedPlainProxies
    {
    public:
        // The context is a raw identity pointer, and the new proxy takes ownership of it. The
        // registration must be in place before the first report, because the class is chosen when
        // the proxy is made.
        ScriptedPlainProxies()
            : registration ("XDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
              {
                  return std::make_unique<XScriptedDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
              })
        {
        }

    private:
        XScopedClassRegistration registration;
    };

    class ProxyManagers : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The lines each test looks for are not held back by an earlier test's.
            XUtility::XresetNetworkErrorLog();
            XregisterProxyClasses();
            libraries = std::make_unique<XScopedDefinitionLibraries> (libraryDocuments());

            // A tolerance of 3 fixes the offline countdown, which one test counts tick by tick.
            // The old value is kept because the settings object is shared beyond this fixture.
            auto& settings = XSystemSettings::XgetSystemSettings();
            previousTolerance = settings.offlineTolerance;
            settings.offlineTolerance = 3;

            // The casts give the list one element type, which a braced list in a range loop needs.
            // Every manager gets the same listener, so events of the families land in one record.
            for (DeviceProxyManagerBase* manager : { (DeviceProxyManagerBase*) &rack(), (DeviceProxyManagerBase*) &compact(),
                                                     (DeviceProxyManagerBase*) &bridges() })
            {
                manager->XaddProxyListener (&listener);
                manager->XaddProxyRemovedListener (&listener);
            }
        }

        void TearDown() override
        {
            // The managers go first, which lets go of their proxies. The wait then covers those
            // still being deleted on the retirement thread, and the dispatch runs messages already
            // posted. Services, settings and definition libraries follow, once no proxy is left
            // that could use them.
            XIP232DeviceProxyManager::XdeleteInstance();
            XHalvoranDeviceProxyManager::XdeleteInstance();
            XDravikDeviceProxyManager::XdeleteInstance();
            XProxyProcessorPool::XdeleteInstance();
            ProxyRetirement::waitUntilAllDeleted();
            dispatchPendingMessages();
            XHalvoranService::deleteInstance();
            XIP232Service::deleteInstance();
            XSystemSettings::XgetSystemSettings().offlineTolerance = previousTolerance;
            libraries.reset();
        }

        static XDravikDeviceProxyManager& rack()        { return *XDravikDeviceProxyManager::XgetInstance(); }
        static XHalvoranDeviceProxyManager& compact()   { return *XHalvoranDeviceProxyManager::XgetInstance(); }
        static XIP232DeviceProxyManager& bridges()      { return *XIP232DeviceProxyManager::XgetInstance(); }

        // Calls the manager on the caller's thread. The report is destroyed when this returns, so
        // the manager has to work from a copy of what it needs.
        static void reportRack (juce::uint64 key, const juce::String& name, const juce::String& model, bool online)
        {
            const auto report = rackReport (key, name, model);
            rack().XDeviceInfoReceived (key, report.get(), online);
        }

        static void reportCompact (juce::uint64 key, const juce::String& name, const juce::String& model, bool online)
        {
            const auto report = compactReport (key, name, model);
            compact().XDeviceInfoReceived (key, report.get(), online);
        }

        // Builds the record by hand with an empty name and model; a bridge needs neither to get
        // its proxy.
        static void reportBridge (juce::uint64 key, bool online, juce::uint16 targetPort = 4001)
        {
            XIP232DeviceID report;
            fillReport (report, key, {}, {});
            report.XsetTargetPort (targetPort);
            bridges().XDeviceInfoReceived (key, &report, online);
        }

        RecordingListener listener;
        std::unique_ptr<XScopedDefinitionLibraries> libraries;
        int previousTolerance = 0;
    };

    /** The rack manager on a clock the test moves. */
    class RackHeartbeats : public ProxyManagers
    {
    protected:
        void SetUp() override
        {
            ProxyManagers::SetUp();
            // The manager reads its time from the test's clock, so the tests state exact
            // milliseconds. The clock is atomic and starts at a large value, as a wall clock
            // would.
            rack().setMillisecondClock ([this] { return clock.load(); });
        }

        // Collects the three output arguments of a heartbeat. They start out false, so a true was
        // set by the manager.
        struct Flags
        {
            bool duplicate = false, newDevice = false, informationDue = false;
        };

        Flags heartbeat (juce::uint64 key)
        {
            Flags flags;
            rack().XDeviceHeartBeatReceived (key, flags.duplicate, flags.newDevice, flags.informationDue);
            return flags;
        }

        std::atomic<juce::int64> clock { 1700000000000 };
    };
}

//==============================================================================
TEST_F (RackHeartbeats, OneUnder100MillisecondsAfterTheLastAcceptedIsADuplicateThatChangesNothing)
{
    // With this heartbeat as 0 ms, the test goes on to 50 (duplicate), 100 (taken), 199
    // (duplicate, 99 ms after the last one taken) and 200 (taken).
    const auto first = heartbeat (keyA);
    EXPECT_FALSE (first.duplicate);
    EXPECT_TRUE (first.newDevice);
    EXPECT_TRUE (first.informationDue);

    clock += 50;
    const auto second = heartbeat (keyA);
    EXPECT_TRUE (second.duplicate);
    EXPECT_FALSE (second.newDevice);
    EXPECT_FALSE (second.informationDue);

    // 100 ms after the first: the duplicate did not move the stored time.
    clock += 50;
    // Had the duplicate at 50 ms moved the stored time, this one would be only 50 ms after it and
    // would be refused too.
    EXPECT_FALSE (heartbeat (keyA).duplicate);

    clock += 99;
    EXPECT_TRUE (heartbeat (keyA).duplicate);
    EXPECT_FALSE (heartbeat (keyB).duplicate) << "another key keeps its own time";

    clock += 1;
    const auto later = heartbeat (keyA);
    EXPECT_FALSE (later.duplicate);
    EXPECT_TRUE (later.newDevice) << "still no proxy";
}

TEST_F (RackHeartbeats, AKnownProxyIsDueInformationAtMostOnceIn10Seconds)
{
    // With a proxy in place a heartbeat no longer reports a new device, and information falls due
    // by time alone.
    reportRack (keyA, "Stage", plainRack, false);
    ASSERT_NE (rack().XgetDeviceProxy (keyA), nullptr);

    const auto first = heartbeat (keyA);
    EXPECT_FALSE (first.newDevice);
    EXPECT_TRUE (first.informationDue);

    // Due at 0 ms; not at 5000 or 10000; due at 10100; not at 10300 or 20100, which is exactly
    // 10000 after the last turn; due at 20200. The wait counts from the last time it was due, not
    // from the last heartbeat.
    clock += 5000;
    EXPECT_FALSE (heartbeat (keyA).informationDue);
    clock += 5000;
    EXPECT_FALSE (heartbeat (keyA).informationDue) << "exactly 10000 ms is not more than 10000 ms";
    clock += 100;
    EXPECT_TRUE (heartbeat (keyA).informationDue);
    clock += 200;
    EXPECT_FALSE (heartbeat (keyA).informationDue) << "due again 10000 ms after the last time it was due";
    clock += 9800;
    EXPECT_FALSE (heartbeat (keyA).informationDue);
    clock += 100;
    EXPECT_TRUE (heartbeat (keyA).informationDue);
}

TEST_F (RackHeartbeats, AnotherHostsHeartbeatsOfADeviceNeitherMakeItsOwnDuplicatesNorTakeItsInformationTurns)
{
    reportRack (keyA, "Stage", plainRack, false);
    ASSERT_NE (rack().XgetDeviceProxy (keyA), nullptr);

    // Plays a datagram arriving from the given host: the sender is set for as long as the object
    // lives, which here covers the heartbeat.
    const auto heartbeatFrom = [this] (const char* host)
    {
        const DatagramSource::ScopedDelivery from { juce::IPAddress (host) };
        return heartbeat (keyA);
    };

    // A host claiming the device beats first, then the device itself.
    EXPECT_TRUE (heartbeatFrom ("127.66.0.9").informationDue);
    clock += 50;
    const auto own = heartbeatFrom ("127.2.0.1");
    EXPECT_FALSE (own.duplicate) << "taken as the other host's heartbeat come again";
    EXPECT_TRUE (own.informationDue) << "the other host took the device's turn";

    // Each host's own heartbeats are still duplicates, and its turns its own.
    clock += 50;
    // 50 ms after the device's own last heartbeat this is a duplicate. For the other host 100 ms
    // have passed, so its heartbeat is taken, but its information turn is still to come.
    EXPECT_TRUE (heartbeatFrom ("127.2.0.1").duplicate);
    EXPECT_FALSE (heartbeatFrom ("127.66.0.9").informationDue);
    clock += 5000;
    EXPECT_FALSE (heartbeatFrom ("127.66.0.9").informationDue);

    // 10020 ms after the other host's turn, 9970 ms after the device's own.
    clock += 4920;
    EXPECT_TRUE (heartbeatFrom ("127.66.0.9").informationDue);
    EXPECT_FALSE (heartbeatFrom ("127.2.0.1").informationDue);
    clock += 100;
    EXPECT_TRUE (heartbeatFrom ("127.2.0.1").informationDue);
}

TEST_F (RackHeartbeats, ARackThatBeatsWithoutAnsweringKeepsItsProxyAndOneFallenSilentGoesAfterAMinute)
{
    // Both known from heartbeats alone, each from a host of its own; neither answers its information read.
    const auto beat = [this] (juce::uint64 key, const juce::String& host)
    {
        const DatagramSource::ScopedDelivery from { juce::IPAddress (host) };
        const auto flags = heartbeat (key);

        if (flags.newDevice)
            rack().XDeviceNetworkInfoReceived (key, plainRack, host, "", "", false);

        if (! flags.duplicate)
            rack().XDeviceStatusReceived (key, 0);
    };

    beat (keyA, "127.66.0.1");
    beat (keyB, "127.66.0.2");
    // Kept to show later that the same proxy is still held, not one removed and made again.
    const auto beating = rack().XgetDeviceProxy (keyA);
    ASSERT_NE (beating, nullptr);
    ASSERT_NE (rack().XgetDeviceProxy (keyB), nullptr);

    // keyA beats every second for longer than the lifetime, while new devices keep coming.
    for (juce::int64 waited = 0; waited <= UnconfirmedDevices::lifetimeMilliseconds + 5000; waited += 1000)
    {
        // Each round moves one second on and brings a device with a new key and host. Those
        // arrivals give the manager occasion to let go of devices that have gone silent, while
        // keyA, heard a second ago, must stay.
        clock += 1000;
        beat (keyA, "127.66.0.1");
        beat (0x02AA00000000ULL + (juce::uint64) waited, "127.67.0." + juce::String (waited / 1000 + 1));
        ASSERT_EQ (rack().XgetDeviceProxy (keyA), beating) << "after " << waited << " ms";
    }

    // keyB was heard once at the start, so its lifetime ran out during the loop. keyA stayed
    // through its heartbeats but is still offline, since heartbeats do not replace an answer.
    EXPECT_EQ (rack().XgetDeviceProxy (keyB), nullptr) << "one not heard for a minute stayed";
    EXPECT_FALSE (beating->XgetOnlineFlag()) << "online without ever answering";
}

//==============================================================================
TEST_F (ProxyManagers, AModelWithoutABuildableProxyClassCreatesNothing)
{
    // The cases fail at different stages: finding the model, reading its record, accepting the
    // class it names and creating that class. They must end alike, with no proxy, an error line
    // and no event.
    const struct { const char* name; juce::String model; } cases[] = {
        { "model not in the libraries", unknownModel },
        { "definition without model record", noRecord },
        { "record naming a class that is no device proxy", oddContainer },
        { "record naming a proxy class nobody registered", touchPanel },
    };

    for (const auto& c : cases)
    {
        // The log limits how many lines of one kind it writes, so without this reset the later
        // cases might find their line held back.
        XUtility::XresetNetworkErrorLog();
        const XLogCapture log (4);
        reportRack (keyA, "Desk \"1\"", c.model, true);
        reportCompact (keyB, "Desk 2", c.model, true);

        EXPECT_EQ (rack().XgetDeviceProxy (keyA), nullptr) << c.name;
        EXPECT_EQ (compact().XgetDeviceProxy (keyB), nullptr) << c.name;
        EXPECT_TRUE (hasLineAtLevel (log, "ERROR", "XDravikDeviceProxyManager::XDeviceInfoReceived: Unknown device model proxy "
                                                   "object NOT created! Device Name=\"Desk \"1\"\" device Model \"" + c.model + "\""))
            << c.name;
        EXPECT_TRUE (log.hasMessage ("XHalvoranDeviceProxyManager::XDeviceInfoReceived: Unknown device model proxy object "
                                     "NOT created! Device Name=\"Desk 2\" device Model \"" + c.model + "\""))
            << c.name;
        EXPECT_TRUE (listener.getEvents().empty()) << c.name;
    }
}

TEST_F (ProxyManagers, ARackReportFromAServiceThreadCreatesTheModelsClassAnnouncedAsAddedThenAsUpdated)
{
    // A report gives card types, while the proxy's record holds the boards they stand for. The
    // manager looks the boards up in the model's table, and a type outside the table becomes
    // XnoTypeID.
    const auto report = rackReport (keyA, "Stage Rack", plainRack);
    report->XsetDanteCardType (3);
    report->XsetCardType (0, 1);
    report->XsetCardType (1, 22);
    report->XsetCardType (2, 23);
    report->XsetCardType (3, -1);
    report->XsetCardValue (4, 777);   // type 0: the model's entry 0, which it leaves at 0

    // The helper keeps the message thread serving while the report runs elsewhere, which is why
    // the event can be checked straight afterwards.
    ASSERT_TRUE (runOnServiceThread ([&] { rack().XDeviceInfoReceived (keyA, report.get(), false); }));

    auto* proxy = rack().XgetDeviceProxy (keyA);
    ASSERT_NE (proxy, nullptr);
    // Compares the exact class; a dynamic_cast would also accept a class derived from it.
    EXPECT_EQ (typeid (*proxy), typeid (XDeviceProxy));
    EXPECT_EQ (proxy->XgetObjectTypeID(), 300000);

    auto* identity = dynamic_cast<XDravikDeviceID*> (proxy->getDeviceIdentity());
    ASSERT_NE (identity, nullptr);
    // The proxy holds an identity of its own, so the caller may change or delete the report
    // afterwards.
    EXPECT_NE (identity, report.get());
    EXPECT_EQ (identity->XgetName(), "Stage Rack");
    EXPECT_EQ (identity->XgetDanteCard(), boardOfType3);
    EXPECT_EQ (identity->XgetCardValue (0), boardOfType1);
    EXPECT_EQ (identity->XgetCardValue (1), boardOfType22);
    EXPECT_EQ (identity->XgetCardValue (2), XTypeIdentifiers::XnoTypeID) << "type 23 lies outside the model's table";
    EXPECT_EQ (identity->XgetCardValue (3), XTypeIdentifiers::XnoTypeID) << "a negative type lies outside it too";
    EXPECT_EQ (identity->XgetCardValue (4), 0);

    auto events = listener.getEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].kind, "added");
    EXPECT_EQ (events[0].proxy, proxy);
    EXPECT_TRUE (events[0].messageManagerLocked);
    EXPECT_TRUE (events[0].onMessageThread);

    const auto renamed = rackReport (keyA, "Front Rack", plainRack);
    ASSERT_TRUE (runOnServiceThread ([&] { rack().XDeviceInfoReceived (keyA, renamed.get(), false); }));

    // The second report changes the proxy already there. Its pointer stays valid for whoever holds
    // it, and listeners hear "updated" instead of a second "added".
    EXPECT_EQ (rack().XgetDeviceProxy (keyA), proxy);
    EXPECT_EQ (proxy->getDeviceIdentity()->XgetName(), "Front Rack");
    events = listener.getEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[1].kind, "updated");
    EXPECT_TRUE (events[1].messageManagerLocked);
}

TEST_F (ProxyManagers, AListenerRemovedByAnotherDuringAnAnnouncementIsNotToldIt)
{
    // Registered after the fixture's listener, so told first: it removes that one, as a view closing would.
    struct Remover final : public XProxyListener
    {
        void XproxyAddedHandler (XBaseProxy*) override    { ++heard; rack().XremoveProxyListener (other); }
        void XproxyRemovedHandler (XBaseProxy*) override  {}
        void XproxyUpdatedHandler (XBaseProxy*) override  {}

        XProxyListener* other = nullptr;
        int heard = 0;
    } remover;

    // The listener to remove is the fixture's own, so its empty record at the end shows that the
    // manager checks who is still registered while it goes through the list.
    remover.other = &listener;
    rack().XaddProxyListener (&remover);

    ASSERT_TRUE (runOnServiceThread ([] { reportRack (keyA, "Stage Rack", plainRack, false); }));

    EXPECT_EQ (remover.heard, 1);
    EXPECT_EQ (listener.getKinds(), "") << "told after its removal";
    // The remover is a local object and the manager lives on until TearDown, so it has to be taken
    // off the list before it goes out of scope.
    rack().XremoveProxyListener (&remover);
}

TEST_F (ProxyManagers, ACompactReportCreatesTheModelsClassAndLaterReportsAreNotAnnounced)
{
    ASSERT_TRUE (runOnServiceThread ([] { reportCompact (keyA, "Lobby", compactOne, false); }));

    // The compact manager takes its class from the model too. Unlike the rack manager, it does not
    // announce a later report that merely changes the name.
    auto* proxy = compact().XgetDeviceProxy (keyA);
    ASSERT_NE (proxy, nullptr);
    EXPECT_EQ (typeid (*proxy), typeid (XHalvoranDeviceProxy));
    EXPECT_NE (dynamic_cast<XHalvoranDeviceID*> (proxy->getDeviceIdentity()), nullptr);
    EXPECT_NE (static_cast<XHalvoranDeviceProxy*> (proxy)->getDeviceDefinition(), nullptr);
    EXPECT_EQ (listener.getKinds(), "added");
    EXPECT_TRUE (listener.getEvents()[0].messageManagerLocked);

    ASSERT_TRUE (runOnServiceThread ([] { reportCompact (keyA, "Lobby East", compactOne, false); }));

    EXPECT_EQ (compact().XgetDeviceProxy (keyA), proxy);
    EXPECT_EQ (proxy->getDeviceIdentity()->XgetName(), "Lobby East");
    EXPECT_EQ (listener.getKinds(), "added");
}

TEST_F (ProxyManagers, AnOfflineProxyReportedWithAnotherModelIsReplacedWhileAnOnlineOneServes)
{
    ASSERT_TRUE (runOnServiceThread ([] { reportRack (keyA, "Stage", plainRack, false); }));
    auto* first = rack().XgetDeviceProxy (keyA);
    ASSERT_NE (first, nullptr);

    // The proxy is offline and the model asks for another class, so it is replaced: the old one is
    // announced as removed before the new one is added.
    ASSERT_TRUE (runOnServiceThread ([] { reportRack (keyA, "Stage", compactOne, false); }));

    auto* second = rack().XgetDeviceProxy (keyA);
    ASSERT_NE (second, nullptr);
    // The rack manager makes a compact class here, because the class follows from the model and
    // not from the manager that got the report.
    EXPECT_EQ (typeid (*second), typeid (XHalvoranDeviceProxy));
    EXPECT_EQ (listener.getKinds(), "added removed added");
    EXPECT_EQ (listener.getEvents()[1].proxy, first);
    // The name must lead to the replacement, not to the proxy just removed under the same name.
    EXPECT_EQ (rack().findProxyByName ("Stage").get(), second);

    // An online proxy keeps serving whatever model its device reports.
    second->XsetDeviceOnlineStatus (true);
    listener.clear();
    ASSERT_TRUE (runOnServiceThread ([] { reportRack (keyA, "Stage", plainRack, true); }));

    // Online, the proxy survives a report of another model: the same pointer is found and only an
    // update is announced.
    EXPECT_EQ (rack().XgetDeviceProxy (keyA), second);
    EXPECT_EQ (listener.getKinds(), "updated");
}

TEST_F (ProxyManagers, DevicesOfAnUnknownModelReportingOnEveryHeartbeatWriteAFewLines)
{
    // A rack of a model not known here once wrote a line on every heartbeat.
    const XLogCapture log (1);

    // Separate key ranges for the two families, so the 50 devices of one do not share keys with
    // those of the other.
    constexpr juce::uint64 racks = 0x00AA00000000ULL, compacts = 0x00BB00000000ULL;

    for (int beat = 0; beat < 20; ++beat)
        for (juce::uint64 device = 0; device < 50; ++device)
        {
            reportRack (racks + device, "Odd rack", "NO_SUCH_MODEL", true);
            reportCompact (compacts + device, "Odd compact", "NO_SUCH_MODEL", true);
        }

    EXPECT_EQ (rack().XgetDeviceProxy (racks), nullptr);
    // 20 beats of 50 devices in two families make 2000 refused reports. Two or more lines show
    // that refusals are logged, and the upper bound allows the limit per kind once for each
    // manager.
    EXPECT_GE (log.getMessages().size(), 2);
    EXPECT_LE (log.getMessages().size(), 2 * XUtility::networkErrorLinesPerKind) << log.getMessages().joinIntoString ("\n");
}

TEST_F (ProxyManagers, TwoKeysWithOneNameBothLiveAndTheNameTableHoldsTheLater)
{
    const XLogCapture log (4);
    reportRack (keyA, "Twin", plainRack, false);
    reportRack (keyB, "Twin", plainRack, false);

    auto* first = rack().XgetDeviceProxy (keyA);
    auto* second = rack().XgetDeviceProxy (keyB);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);
    EXPECT_EQ (rack().findProxyByName ("Twin").get(), second);
    // The key is logged as a signed decimal number, so the expected text converts it the same way.
    EXPECT_TRUE (hasLineAtLevel (log, "ERROR", "XDravikDeviceProxyManager::xaddDeviceProxy: try to add in duplicate device Name "
                                               "for ID \"" + juce::String ((juce::int64) keyB) + "\" device Name \"Twin\""));
    EXPECT_EQ (listener.getKinds(), "added added");

    // The first leaves only its own entries, and is deleted: anyone can report devices under one name.
    std::weak_ptr<XDeviceProxy> removed = rack().findDeviceProxy (keyA);
    EXPECT_TRUE (rack().XremoveOfflineProxy (keyA));
    // Removing the first twin must leave the name entry alone, because it now belongs to the
    // second.
    EXPECT_EQ (rack().findProxyByName ("Twin").get(), second);
    ProxyRetirement::waitUntilAllDeleted();
    // The weak pointer does not keep the proxy alive, so it expires only if nothing else still
    // holds the removed proxy.
    EXPECT_TRUE (removed.expired()) << "held until shut-down";
}

TEST_F (ProxyManagers, ANegativeKeyIsRefusedByEveryManager)
{
    // The top bit makes this negative when read as signed: 0x8000000000000001 is
    // -9223372036854775807, the number expected in the log line.
    constexpr juce::uint64 negativeKey = 0x8000000000000001ULL;
    const XLogCapture log (4);

    reportRack (negativeKey, "Bad", plainRack, true);
    reportCompact (negativeKey, "Bad", compactOne, true);
    reportBridge (negativeKey, true);

    EXPECT_EQ (rack().XgetDeviceProxy (negativeKey), nullptr);
    EXPECT_EQ (rack().findProxyByName ("Bad"), nullptr);
    EXPECT_EQ (compact().findProxyByName ("Bad"), nullptr);
    EXPECT_EQ (bridges().XgetDeviceProxy (negativeKey), nullptr);
    // A refused report must leave no trace beyond its log line: no proxy, no name entry and no
    // announcement.
    EXPECT_TRUE (listener.getEvents().empty());

    for (const juce::String owner : { "XDravikDeviceProxyManager", "XHalvoranDeviceProxyManager", "XIP232DeviceProxyManager" })
        EXPECT_TRUE (hasLineAtLevel (log, "ERROR", owner + "::XDeviceInfoReceived: Invalid device ID -9223372036854775807, report ignored"))
            << owner;
}

TEST_F (ProxyManagers, TheAllZeroAndTheBroadcastMacNameNoDeviceInAnyFamilyAndAreRefusedWithOneLineEach)
{
    // Wraps each family's way of hearing a device in one call, so the same two keys can go through
    // the three managers.
    struct Family
    {
        const char* name;
        juce::String owner;
        std::function<void (juce::uint64)> heartbeatAndReport;
        std::function<XDeviceProxy* (juce::uint64)> find;
    };

    const Family families[] = {
        { "rack", "XDravikDeviceProxyManager", [] (juce::uint64 key)
          {
              bool duplicate = false, newDevice = false, due = false;
              rack().XDeviceHeartBeatReceived (key, duplicate, newDevice, due);
              // A refused key is answered as a duplicate that is neither new nor due, which gives
              // the service no reason to fetch anything from it.
              EXPECT_TRUE (duplicate && ! newDevice && ! due) << "the service would fetch the device";
              rack().XDeviceNetworkInfoReceived (key, plainRack, "127.66.0.1", "", "", false);
              reportRack (key, "Nobody", plainRack, true);
          }, [] (juce::uint64 key) { return rack().XgetDeviceProxy (key); } },
        { "compact", "XHalvoranDeviceProxyManager", [] (juce::uint64 key)
          {
              // The heartbeat says that information is missing, which would normally count as a
              // missed request. For these keys the count has to stay at 0.
              compact().XDeviceHeartBeatReceived (key, XHalvoranDeviceProxyManager::informationMissingBit);
              EXPECT_EQ (compact().getMissedInformationCount (key), 0) << "the service would ask for its information";
              reportCompact (key, "Nobody", compactOne, true);
          }, [] (juce::uint64 key) { return compact().XgetDeviceProxy (key); } },
        { "serial bridge", "XIP232DeviceProxyManager", [] (juce::uint64 key) { reportBridge (key, true); },
          [] (juce::uint64 key) { return bridges().XgetDeviceProxy (key); } },
    };

    const struct { juce::uint64 key; const char* line; } keys[] = {
        { 0, "Device ID 000000000000 is the all-zero MAC, which names no device. Its reports are ignored" },
        { 0xFFFFFFFFFFFFULL, "Device ID FFFFFFFFFFFF is the broadcast MAC, which names no device. Its reports are ignored" },
    };

    const XLogCapture log (1);

    for (const auto& family : families)
    {
        for (const auto& k : keys)
        {
            // Three rounds against one expected line show that the refusal is logged once for a
            // key and not at each report.
            for (int round = 0; round < 3; ++round)
                family.heartbeatAndReport (k.key);

            EXPECT_EQ (family.find (k.key), nullptr) << family.name << " " << k.line;
            const auto lines = log.getMessages();
            EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [&] (const juce::String& m)
                                      { return m.startsWith (family.owner + "::") && m.contains (k.line); }), 1)
                << family.name << " " << k.line;
        }
    }

    EXPECT_EQ (countContaining (log, "Sending missed device info request"), 0);
    // Three families with two keys each give the 6 lines.
    EXPECT_EQ (countContaining (log, "MAC, which names no device"), 6) << "one line for each key in each family";
    EXPECT_TRUE (listener.getEvents().empty());
}

//==============================================================================
TEST_F (ProxyManagers, XremoveOfflineProxyRemovesOnlyOfflineProxiesItHolds)
{
    struct Case
    {
        const char* owner;
        std::function<DeviceProxyManagerBase&()> manager;
        std::function<void (juce::uint64, bool)> report;
    };

    // The lambdas name their return type, because without it they would return by value instead of
    // handing out the manager. The key is part of the rack and compact names, which keeps the two
    // devices apart in the name table.
    const Case cases[] = {
        { "XDravikDeviceProxyManager", [] () -> DeviceProxyManagerBase& { return rack(); },
          [] (juce::uint64 key, bool online) { reportRack (key, "R" + juce::String (key), plainRack, online); } },
        { "XHalvoranDeviceProxyManager", [] () -> DeviceProxyManagerBase& { return compact(); },
          [] (juce::uint64 key, bool online) { reportCompact (key, "C" + juce::String (key), compactOne, online); } },
        { "XIP232DeviceProxyManager", [] () -> DeviceProxyManagerBase& { return bridges(); },
          [] (juce::uint64 key, bool online) { reportBridge (key, online); } },
    };

    for (const auto& c : cases)
    {
        auto& manager = c.manager();
        // One device online and one offline in the same manager, so a removal that ignored the
        // online state would show.
        c.report (keyA, true);
        c.report (keyB, false);
        ASSERT_NE (manager.XgetDeviceProxy (keyA), nullptr) << c.owner;
        auto* offline = manager.XgetDeviceProxy (keyB);
        ASSERT_NE (offline, nullptr) << c.owner;
        // Drops the "added" events, so the one event counted below can only come from the removal.
        listener.clear();

        const XLogCapture log (4);
        // A refused removal returns false with a warning and leaves the proxy in place.
        EXPECT_FALSE (manager.XremoveOfflineProxy (keyA)) << c.owner;
        EXPECT_TRUE (hasLineAtLevel (log, "WARNING", juce::String (c.owner) + "::XremoveOfflineProxy: Device is ONLINE! Device ID:"
                                                         + juce::String (keyA)))
            << c.owner;
        EXPECT_NE (manager.XgetDeviceProxy (keyA), nullptr) << c.owner;

        // An unknown key is refused in the same way. 0x42 is 66, which is how the log shows it.
        EXPECT_FALSE (manager.XremoveOfflineProxy (0x42)) << c.owner;
        EXPECT_TRUE (hasLineAtLevel (log, "WARNING", juce::String (c.owner) + "::XremoveOfflineProxy: Device Not found! Device ID:66"))
            << c.owner;

        EXPECT_TRUE (manager.XremoveOfflineProxy (keyB)) << c.owner;
        EXPECT_EQ (manager.XgetDeviceProxy (keyB), nullptr) << c.owner;
        ASSERT_EQ (listener.getEvents().size(), 1u) << c.owner;
        EXPECT_EQ (listener.getEvents()[0].kind, "removed") << c.owner;
        // The event carries the proxy that was removed, so a listener can still match it with what
        // it shows, although the manager no longer finds it.
        EXPECT_EQ (listener.getEvents()[0].proxy, offline) << c.owner;
        EXPECT_TRUE (listener.getEvents()[0].onMessageThread) << c.owner;
    }
}

TEST_F (ProxyManagers, AModelChangeAndTheMessageThreadsOfflineRemovalRacingBothFinish)
{
    reportRack (keyA, "Racing", plainRack, false);
    std::atomic<bool> reportsDone { false };
    int removals = 0;

    std::thread service ([&]
    {
        // Starts with the compact model, which differs from the plain rack reported before, and
        // alternates from there. Unless a removal came in between, each report makes the manager
        // replace the proxy while the message thread may be removing it.
        for (int i = 0; i < 40; ++i)
            reportRack (keyA, "Racing", (i % 2) == 0 ? compactOne : plainRack, false);

        reportsDone = true;
    });

    // Ends the loop after 20 seconds if the two threads block each other, so the test can fail
    // instead of hanging.
    const auto end = juce::Time::getMillisecondCounter() + 20000;

    while (! reportsDone && juce::Time::getMillisecondCounter() < end)
    {
        if (rack().XremoveOfflineProxy (keyA))
            ++removals;

        dispatchPendingMessages();
    }

    // Taken before the loop below, which goes on serving messages so that the service thread can
    // end and be joined even when the deadline has passed.
    const bool finished = reportsDone;

    while (! reportsDone)
        dispatchPendingMessages();

    service.join();
    EXPECT_TRUE (finished);
    EXPECT_GT (removals + (int) listener.getEvents().size(), 0);
}

TEST_F (ProxyManagers, AProxyRemovedWhileItsCommandsRunOrWaitIsDeletedOnlyAfterThem)
{
    // Registered before the report, so that the proxy made for the plain model is the scripted
    // one.
    const ScriptedPlainProxies scripted;
    std::atomic<bool> started { false }, release { false }, finished { false };

    reportRack (keyA, "Busy", plainRack, false);
    auto* proxy = dynamic_cast<XScriptedDeviceProxy*> (rack().XgetDeviceProxy (keyA));
    ASSERT_NE (proxy, nullptr);

    // Runs on a worker thread. It holds the command open until it is released, or for five seconds
    // at most, then takes 20 ms more before it marks itself finished, so a deletion that did not
    // wait would come first.
    proxy->onCommand = [&] (const XScriptedDeviceProxy::Call&)
    {
        started = true;
        waitUntil ([&] { return release.load(); }, 5000);
        juce::Thread::sleep (20);
        finished = true;
        return true;
    };

    ASSERT_TRUE (proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, 30));
    // Waits until the command is really running; otherwise the removal might meet one that is
    // still queued, which the loop below covers.
    ASSERT_TRUE (waitUntil ([&] { return started.load(); }));

    // The message thread lets go of it at once; the retirement thread deletes
    // it after the command (the sanitizer sees a use after that).
    std::thread releaser ([&] { juce::Thread::sleep (100); release = true; });
    EXPECT_TRUE (rack().XremoveOfflineProxy (keyA));
    // The release comes 100 ms later on another thread, so a removal that returns at once finds
    // the command unfinished.
    EXPECT_FALSE (finished) << "the removal waited for the command";
    // The deletion waits for the command, so once this returns the command must be done. It also
    // keeps the local flags alive until the command no longer uses them.
    ProxyRetirement::waitUntilAllDeleted();
    EXPECT_TRUE (finished);
    releaser.join();

    // Queued commands that have not reached their worker yet hold the proxy too.
    for (int i = 0; i < 20; ++i)
    {
        // Each round makes a fresh proxy under the same key, queues one command and removes the
        // proxy straight away. TearDown waits for the deletions that are still outstanding.
        reportRack (keyA, "Busy", plainRack, false);
        auto* next = rack().XgetDeviceProxy (keyA);
        ASSERT_NE (next, nullptr);
        EXPECT_TRUE (next->XprocessRemoteCommand (XBaseProxy::asynchronousMode, 31));
        EXPECT_TRUE (rack().XremoveOfflineProxy (keyA));
    }
}

TEST_F (ProxyManagers, ServiceThreadsUsingAProxyWhileTheMessageThreadRemovesItStaySafe)
{
    std::atomic<bool> stop { false };

    // Calls three entry points that look the proxy up and use it, without pause, so some calls
    // meet it just as it is removed and others find none.
    std::thread service ([&]
    {
        while (! stop)
        {
            rack().XDeviceLocalProgressUpdate (keyA, false, false, "step", 0.5);
            rack().XDeviceUdpTestResponse (keyA);
            rack().XDeviceInfoRequestFailed (keyA, "10.0.0.9", 5000, "10.0.0.1", "255.255.255.0", false);
        }
    });

    const XLogCapture quiet (0);

    for (int i = 0; i < 300; ++i)
    {
        reportRack (keyA, "Flicker", plainRack, false);
        rack().XremoveOfflineProxy (keyA);
        // Delivers what the removals and reports have posted, so messages for proxies already gone
        // are handled while the other thread still works.
        dispatchPendingMessages();
    }

    // Set before the join, since the service thread ends only when it sees the flag.
    stop = true;
    service.join();
    EXPECT_EQ (rack().XgetDeviceProxy (keyA), nullptr);
}

//==============================================================================
TEST_F (ProxyManagers, AnOnlineReportOfAnOnlineRackProxyOutOfStepQueuesTheOnlineRead)
{
    const ScriptedPlainProxies scripted;
    reportRack (keyA, "Loader", plainRack, true);
    auto* proxy = dynamic_cast<XScriptedDeviceProxy*> (rack().XgetDeviceProxy (keyA));
    ASSERT_NE (proxy, nullptr);
    ASSERT_TRUE (proxy->XgetOnlineFlag());
    // Coming online must not run a command in this setup, so the reads counted later come from the
    // load state alone.
    EXPECT_EQ (proxy->getNumCommandsRun(), 0) << "coming online queues nothing here";

    // Counts command 6, the online read, and ignores other commands the proxy may have been given.
    const auto readsQueued = [proxy]
    {
        const auto calls = proxy->getCalls();
        return (int) std::count_if (calls.begin(), calls.end(), [] (const auto& call) { return call.command == 6; });
    };

    // Load state 2 means out of step. The scripted proxy does not change it when the read runs, so
    // two online reports queue two reads.
    proxy->XsetDeviceLoadState (2);
    reportRack (keyA, "Loader", plainRack, true);
    reportRack (keyA, "Loader", plainRack, true);
    EXPECT_TRUE (waitUntil ([&] { return readsQueued() == 2; })) << readsQueued();
    EXPECT_TRUE (proxy->getCalls()[0].arguments.isEmpty());

    // Each row takes away one of the three conditions for a read: being out of step, an online
    // report and an online proxy.
    const struct { const char* name; int loadState; bool online; bool proxyOnline; } quiet[] = {
        { "in step", 1, true, true },
        { "report offline", 2, false, true },
        { "proxy offline", 2, true, false },
    };

    for (const auto& c : quiet)
    {
        proxy->XsetDeviceLoadState (c.loadState);
        proxy->XsetOnlineFlag (c.proxyOnline);
        reportRack (keyA, "Loader", plainRack, c.online);
        // Lets whatever was queued finish first, so a read queued by mistake would already be in
        // the count.
        EXPECT_TRUE (proxy->waitForRunningCommands (5000));
        EXPECT_EQ (readsQueued(), 2) << c.name;
    }
}

TEST_F (ProxyManagers, HeartbeatNetworkDataMakesAnOfflineUnnamedProxy)
{
    constexpr juce::uint64 key = 0x00AB001DC1A2B3C4ULL;   // bits above the low 48 are no part of the MAC
    rack().XDeviceNetworkInfoReceived (key, "", "10.1.2.3", "10.1.2.1", "255.255.0.0", true);
    EXPECT_EQ (rack().XgetDeviceProxy (key), nullptr) << "no model, no proxy";

    // The same data as before plus a model name, which is what the manager needs to choose a
    // class.
    rack().XDeviceNetworkInfoReceived (key, plainRack, "10.1.2.3", "10.1.2.1", "255.255.0.0", true);

    auto* proxy = rack().XgetDeviceProxy (key);
    ASSERT_NE (proxy, nullptr);
    EXPECT_FALSE (proxy->XgetOnlineFlag());
    EXPECT_EQ (listener.getKinds(), "added");

    const auto* identity = proxy->getDeviceIdentity();
    // The identity keeps the full 64-bit key, while the MAC address below is taken from its low 48
    // bits, 0x001DC1A2B3C4.
    EXPECT_EQ (identity->XgetID(), key);
    EXPECT_EQ (identity->XgetName(), "");
    EXPECT_EQ (identity->XgetModelName(), plainRack);
    const juce::uint8 expectedMac[] = { 0x00, 0x1D, 0xC1, 0xA2, 0xB3, 0xC4 };
    EXPECT_TRUE (std::equal (expectedMac, expectedMac + 6, identity->XgetMACAddress()));
    EXPECT_EQ (identity->XgetIPAddressText(), "10.1.2.3");
    EXPECT_EQ (identity->XgetBroadcastAddressText(), "10.1.255.255");
    EXPECT_EQ (identity->XgetGateway()[3], 1);
    EXPECT_TRUE (identity->XisDHCP());
    // A proxy without a name is not entered in the name table, so an empty name finds nothing.
    EXPECT_EQ (rack().findProxyByName (""), nullptr);
}

TEST_F (ProxyManagers, HeartbeatNetworkDataLeavesAProxyThatAnotherReportMadeMeanwhile)
{
    // Two heartbeats of a new device handled at the same time are both new; the
    // first one's full information may be read before the second's network data comes.
    reportRack (keyA, "Main", plainRack, true);
    auto* proxy = rack().XgetDeviceProxy (keyA);
    ASSERT_NE (proxy, nullptr);
    ASSERT_TRUE (proxy->XgetOnlineFlag());

    // The proxy already exists, so this bare data must change nothing: not its online state, its
    // name or its address, and no event may follow.
    rack().XDeviceNetworkInfoReceived (keyA, plainRack, "10.1.2.3", "10.1.2.1", "255.255.0.0", true);

    EXPECT_EQ (rack().XgetDeviceProxy (keyA), proxy);
    EXPECT_TRUE (proxy->XgetOnlineFlag()) << "the bare heartbeat data took the device offline";
    EXPECT_EQ (proxy->getDeviceIdentity()->XgetName(), "Main");
    EXPECT_NE (proxy->getDeviceIdentity()->XgetIPAddressText(), "10.1.2.3");
    EXPECT_EQ (listener.getKinds(), "added");
}

TEST_F (ProxyManagers, ADevicesNameCannotForgeLogLinesInAnyFamily)
{
    // Each family's report carries the device's own name, which anyone on the network chooses.
    const auto hostile = juce::String ("amp\r\n2024-01-01 00:00:00.000 *ERROR  * forged") + juce::String::charToString (0x1B) + "[2J";

    // Each family gets the same name through its own kind of report. The bridge record is filled
    // by hand, because the fixture's helper sends bridges without a name.
    struct Family { const char* name; std::function<void (bool)> report; };
    const Family families[] = {
        { "rack", [&] (bool online) { reportRack (keyA, hostile, plainRack, online); } },
        { "compact", [&] (bool online) { reportCompact (keyA, hostile, compactOne, online); } },
        { "serial bridge", [&] (bool online)
          {
              XIP232DeviceID report;
              fillReport (report, keyA, hostile, bridgeBox);
              bridges().XDeviceInfoReceived (keyA, &report, online);
          } },
    };

    for (const auto& family : families)
    {
        const XLogCapture log (4);
        // Online, offline and online again, so lines written on a change of state are checked as
        // well as those for a new device.
        family.report (true);
        family.report (false);
        family.report (true);
        dispatchPendingMessages();

        const auto lines = log.getLines();
        // Makes sure something was logged; the checks in the loop below would pass on an empty
        // log.
        EXPECT_FALSE (lines.isEmpty()) << family.name;

        for (const auto& line : lines)
        {
            // Every line is one of the writer's own: it starts with its time stamp, and holds no control character.
            EXPECT_TRUE (startsWithTimeStamp (line) && ! line.startsWith ("2024-01-01")) << family.name << ": " << line;

            // Covers the control characters below 0x20, the delete character and the range from
            // 0x80 to 0x9F. The line breaks and the escape character in the name fall into the
            // first group.
            for (const auto c : line)
                EXPECT_FALSE (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) << family.name << ": " << line;
        }
    }
}

TEST_F (ProxyManagers, HeartbeatsOfRackDevicesThatNeverAnswerAddABoundedNumberPerHostForABoundedTime)
{
    XUtility::XresetNetworkErrorLog();
    const XLogCapture log (1);
    juce::int64 clock = 1700000000000;
    // One clock for the whole test, moved only near the end, so the devices added before that
    // count as equally old.
    rack().setMillisecondClock ([&clock] { return clock; });
    constexpr juce::uint64 forgedBase = 0x02AA00000000ULL, otherBase = 0x02AB00000000ULL;
    constexpr int bound = UnconfirmedDevices::maximumPerHost;

    // Counts how many of a run of consecutive keys have a proxy, which shows how many of the
    // reports were let in.
    const auto proxiesFrom = [] (juce::uint64 first, int count)
    {
        int made = 0;

        for (int i = 0; i < count; ++i)
            made += rack().XgetDeviceProxy (first + (juce::uint64) i) != nullptr ? 1 : 0;

        return made;
    };

    // One host forges heartbeats of new devices at addresses of its choice.
    {
        const DatagramSource::ScopedDelivery fromForger (juce::IPAddress ("127.66.0.9"));

        for (int i = 0; i < bound + 100; ++i)
            rack().XDeviceNetworkInfoReceived (forgedBase + (juce::uint64) i, plainRack,
                                               "127.66." + juce::String (i / 200) + "." + juce::String (i % 200 + 1),
                                               "127.66.0.254", "255.255.255.0", false);
    }

    // The claimed addresses differ from report to report, yet exactly the bound gets through, so
    // the count goes by the host that sent the datagrams. The 100 refusals share one log line.
    EXPECT_EQ (proxiesFrom (forgedBase, bound + 100), bound);
    EXPECT_EQ (countContaining (log, "devices reported by 127.66.0.9 have not answered yet; one more reported at"), 1);

    // Other hosts' devices are added all the same, counted by the host that sent the heartbeat.
    {
        const DatagramSource::ScopedDelivery fromDevice (juce::IPAddress ("127.67.0.1"));
        rack().XDeviceNetworkInfoReceived (otherBase, plainRack, "127.67.0.1", "", "", false);
    }

    EXPECT_NE (rack().XgetDeviceProxy (otherBase), nullptr);

    // A device that answers its information fetch is taken all the same, and
    // one that answers at last leaves room for another heartbeat-only one.
    auto answer = rackReport (keyA, "Main", plainRack);
    answer->XsetControlPort (19150);
    rack().XDeviceInfoReceived (keyA, answer.get(), true);
    EXPECT_NE (rack().XgetDeviceProxy (keyA), nullptr);

    // The first of the heartbeat-only devices now answers with full information. It stops counting
    // against its host, which leaves one place free.
    answer = rackReport (forgedBase, "Answered", plainRack);
    answer->XsetControlPort (19150);
    rack().XDeviceInfoReceived (forgedBase, answer.get(), true);

    {
        const DatagramSource::ScopedDelivery fromForger (juce::IPAddress ("127.66.0.9"));
        rack().XDeviceNetworkInfoReceived (forgedBase + bound + 100, plainRack, "127.66.9.1", "", "", false);
    }

    // The place freed by the answer goes to this key, which the full host could not have added
    // before.
    EXPECT_NE (rack().XgetDeviceProxy (forgedBase + bound + 100), nullptr);

    // Past their lifetime, those that never answered go, and the host may report new ones.
    clock += UnconfirmedDevices::lifetimeMilliseconds;

    {
        const DatagramSource::ScopedDelivery fromForger (juce::IPAddress ("127.66.0.9"));
        rack().XDeviceNetworkInfoReceived (forgedBase + bound + 101, plainRack, "127.66.9.2", "", "", false);
    }

    // Covers keys 1 to bound + 100 after the base, which takes in the device that got the freed
    // place. The new report both triggers the clearing and finds room after it.
    EXPECT_EQ (proxiesFrom (forgedBase + 1, bound + 100), 0) << "the heartbeat-only devices stayed";
    EXPECT_NE (rack().XgetDeviceProxy (forgedBase + bound + 101), nullptr);
    EXPECT_NE (rack().XgetDeviceProxy (forgedBase), nullptr) << "the device that answered stays";
    EXPECT_EQ (rack().XgetDeviceProxy (otherBase), nullptr);
    XUtility::XresetNetworkErrorLog();
}

namespace
{
    /** A compact device's information naming the address, as it reaches the
        manager from the service: delivered from the host when one is given
        (the network), else passed on (the known-device list, or a report
        whose device answered its test). */
    bool reportCompactAt (juce::uint64 key, const juce::String& ipText, const juce::String& host, bool online = true)
    {
        auto record = compactReport (key, "Compact", compactOne);
        juce::uint8 address[4] {};
        EXPECT_TRUE (XUtility::XparseIPAddress (ipText, address));
        record->XsetIPAddress (address);

        // Optional, so that the sender can be set for one call and left out for another. It lives
        // until the function returns, so it covers the report below.
        std::optional<DatagramSource::ScopedDelivery> from;

        if (host.isNotEmpty())
            from.emplace (juce::IPAddress (host));

        XHalvoranDeviceProxyManager::XgetInstance()->XDeviceInfoReceived (key, record.get(), online);
        // Tells whether the manager holds a proxy for the key, which is also true when an earlier
        // report made it.
        return XHalvoranDeviceProxyManager::XgetInstance()->XgetDeviceProxy (key) != nullptr;
    }
}

TEST_F (ProxyManagers, ACompactDeviceFirstHeardFromTheNetworkWaitsOfflineUntilItsAnsweredReportConfirmsIt)
{
    juce::int64 clock = 1700000000000;
    compact().setMillisecondClock ([&clock] { return clock; });
    juce::String ipText;

    ASSERT_TRUE (reportCompactAt (keyA, "127.0.30.1", "127.0.30.1"));
    // The same pointer is compared after the confirmation, to show that the waiting proxy is
    // confirmed in place and not replaced.
    auto* proxy = compact().XgetDeviceProxy (keyA);
    dispatchPendingMessages();

    EXPECT_EQ (listener.getKinds(), "added") << "not listed at once";
    EXPECT_TRUE (proxy->isUnconfirmed());
    EXPECT_FALSE (proxy->XgetOnlineFlag());
    // An address that has not been confirmed is not handed out, since so far it rests on one
    // report from the network.
    EXPECT_FALSE (compact().XgetKnownDeviceAddress (keyA, ipText)) << "known where a report from anyone put it";

    // Due a test once, then not again within the interval.
    EXPECT_TRUE (compact().takeConfirmationTurn (keyA));
    EXPECT_FALSE (compact().takeConfirmationTurn (keyA));
    EXPECT_FALSE (compact().takeConfirmationTurn (keyB)) << "a key that does not wait";

    // Its own heartbeats and information again, from anyone, neither confirm it nor bring it online.
    {
        const DatagramSource::ScopedDelivery from { juce::IPAddress ("127.0.30.1") };
        compact().XDeviceHeartBeatReceived (keyA, 0);
    }

    // One report repeats the first address and the next claims another. Neither brings the device
    // online, and the second must not move it from 127.0.30.1.
    reportCompactAt (keyA, "127.0.30.1", "127.0.30.1");
    reportCompactAt (keyA, "127.0.30.9", "127.0.30.9");
    dispatchPendingMessages();
    EXPECT_FALSE (proxy->XgetOnlineFlag());
    EXPECT_TRUE (proxy->isUnconfirmed());
    EXPECT_EQ (proxy->XgetDeviceIPString(), "127.0.30.1");
    EXPECT_EQ (listener.getKinds(), "added");

    // Moves the clock by exactly the test interval, which is enough for the next turn.
    clock += UnconfirmedDevices::testIntervalMilliseconds;
    EXPECT_TRUE (compact().takeConfirmationTurn (keyA)) << "no later test";

    // The report passed on once it answered its test confirms it.
    ASSERT_TRUE (reportCompactAt (keyA, "127.0.30.1", {}));
    dispatchPendingMessages();
    // A report without a sender counts as the answered one: the same proxy goes online, is
    // announced as updated, and its address can now be looked up.
    EXPECT_EQ (compact().XgetDeviceProxy (keyA), proxy);
    EXPECT_FALSE (proxy->isUnconfirmed());
    EXPECT_TRUE (proxy->XgetOnlineFlag());
    EXPECT_EQ (listener.getKinds(), "added updated");
    EXPECT_TRUE (compact().XgetKnownDeviceAddress (keyA, ipText));
    EXPECT_EQ (ipText, "127.0.30.1");
    EXPECT_FALSE (compact().takeConfirmationTurn (keyA)) << "a confirmed device is tested again";

    // The known-device list's devices are no reports from the network.
    ASSERT_TRUE (reportCompactAt (keyB, "127.0.30.2", {}, false));
    // A listed device comes without a sender as well, so it is confirmed from the start even
    // though it is reported offline.
    EXPECT_FALSE (compact().XgetDeviceProxy (keyB)->isUnconfirmed());
}

TEST_F (ProxyManagers, NewCompactDevicesCountAgainstTheHostThatSentThemAndThoseNeverHeardAgainGoAfterTheirLifetime)
{
    XUtility::XresetNetworkErrorLog();
    const XLogCapture log (1);
    juce::int64 clock = 1700000000000;
    compact().setMillisecondClock ([&clock] { return clock; });
    constexpr juce::uint64 base = 0x02DC00000000ULL;
    constexpr int bound = UnconfirmedDevices::maximumPerHost;

    // Counts the keys of a consecutive run that have a proxy, so a range can be checked for having
    // gone or stayed.
    const auto made = [] (juce::uint64 first, int count)
    {
        int proxies = 0;

        for (int i = 0; i < count; ++i)
            proxies += compact().XgetDeviceProxy (first + (juce::uint64) i) != nullptr ? 1 : 0;

        return proxies;
    };

    // One host names a new device at a new address in every frame.
    for (int i = 0; i < bound + 100; ++i)
        reportCompactAt (base + (juce::uint64) i, "127.66." + juce::String (i / 200) + "." + juce::String (i % 200 + 1),
                         "127.66.0.1");

    // The host tried 100 more than its bound. Those are refused and logged with one line, however
    // different the addresses they claim.
    EXPECT_EQ (made (base, bound + 100), bound);
    EXPECT_EQ (countContaining (log, "devices reported by 127.66.0.1 have not answered yet; one more reported at"), 1);

    // Another host's device is added all the same, and so are those of the
    // known-device list and those passed on once they answered.
    EXPECT_TRUE (reportCompactAt (base + 1000, "127.67.0.1", "127.67.0.1"));
    EXPECT_TRUE (reportCompactAt (base + 1001, "127.66.9.1", {}, false));
    EXPECT_TRUE (reportCompactAt (base + 1002, "127.66.9.2", {}));

    // One that answers leaves its place to another of its host.
    ASSERT_TRUE (reportCompactAt (base, "127.66.0.1", {}));
    // The answer for the first key gave one place back, and this new key takes it.
    EXPECT_TRUE (reportCompactAt (base + bound + 100, "127.66.9.3", "127.66.0.1"));

    // Half their lifetime on, two of the host's devices are heard again, by information and by heartbeat.
    clock += UnconfirmedDevices::lifetimeMilliseconds / 2;
    // Being heard again restarts the lifetime of these two. When the other half has passed, they
    // are half a lifetime old, while the rest have reached the full one.
    reportCompactAt (base + 1, "127.66.0.2", "127.66.0.1");

    {
        const DatagramSource::ScopedDelivery from { juce::IPAddress ("127.66.0.1") };
        compact().XDeviceHeartBeatReceived (base + 2, 0);
    }

    // The others go at the next report, which finds room for the host again.
    clock += UnconfirmedDevices::lifetimeMilliseconds / 2;
    EXPECT_TRUE (reportCompactAt (base + 2000, "127.66.9.4", "127.66.0.1")) << "the host's places were not freed";
    dispatchPendingMessages();
    // The range begins at the third key, because 1 and 2 were heard again and the base key has
    // answered. The late arrival at bound + 100 falls inside it and has to be gone too.
    EXPECT_EQ (made (base + 3, bound + 100), 0) << "devices never heard again stayed";
    EXPECT_EQ (made (base + 1, 2), 2) << "devices heard within their lifetime went";
    // The device of the other host goes by the same rule, while the confirmed and listed ones
    // below have no lifetime that could run out.
    EXPECT_EQ (compact().XgetDeviceProxy (base + 1000), nullptr);
    EXPECT_NE (compact().XgetDeviceProxy (base), nullptr) << "the device that answered went";
    EXPECT_NE (compact().XgetDeviceProxy (base + 1001), nullptr) << "a listed device went";
    EXPECT_NE (compact().XgetDeviceProxy (base + 1002), nullptr);
    XUtility::XresetNetworkErrorLog();
}

TEST_F (ProxyManagers, HeartbeatAndExpiryTimesHoldWhileATimeServerStepsTheWallClockBackOrForward)
{
    constexpr juce::int64 hour = 3600000, day = 24 * hour;
    // Returns true when the heartbeat was taken and false when it was a duplicate.
    const auto rackBeat = [] (juce::uint64 key)
    {
        bool duplicate = false, newDevice = false, due = false;
        rack().XDeviceHeartBeatReceived (key, duplicate, newDevice, due);
        return ! duplicate;
    };


    // Each case: what holds after the wall clock was stepped, with the managers' own clocks.
    const struct { const char* name; std::function<bool (SteppedWallClock&)> holds; } cases[] = {
        { "a rack's next heartbeat after a step back is taken", [&] (SteppedWallClock& wall)
          {
              rackBeat (0x02AC00000001ULL);
              // Measured by the wall clock, the next heartbeat would seem to come an hour before
              // the last. The sleep lets the duplicate window pass in real time, so the heartbeat
              // must be taken.
              wall.step (-hour);
              juce::Thread::sleep ((int) XDravikDeviceProxyManager::duplicateHeartbeatMilliseconds + 50);
              return rackBeat (0x02AC00000001ULL);
          } },
        { "a rack's heartbeat come again after a step forward is a duplicate", [&] (SteppedWallClock& wall)
          {
              rackBeat (0x02AC00000002ULL);
              // A day seems to have passed but hardly any real time has, so the repeat must still
              // be a duplicate.
              wall.step (day);
              return ! rackBeat (0x02AC00000002ULL);
          } },
        { "a rack known from heartbeats alone outlives a step forward", [&] (SteppedWallClock& wall)
          {
              const DatagramSource::ScopedDelivery from { juce::IPAddress ("127.66.0.1") };
              rack().XDeviceNetworkInfoReceived (0x02AC00000003ULL, plainRack, "127.66.0.1", "", "", false);
              // If the lifetime followed the wall clock, the first device would be long expired.
              // The second report gives the manager occasion to remove it, and it must still be
              // there.
              wall.step (day);
              rack().XDeviceNetworkInfoReceived (0x02AC00000004ULL, plainRack, "127.66.0.2", "", "", false);
              return rack().XgetDeviceProxy (0x02AC00000003ULL) != nullptr;
          } },
        { "a host's new compact devices stay bounded, and outlive a step forward", [&] (SteppedWallClock& wall)
          {
              // Fills the host's places. After the step one more must still be refused and the
              // first must remain, as nothing has really aged.
              for (int i = 0; i < UnconfirmedDevices::maximumPerHost; ++i)
                  reportCompactAt (0x02DD00000000ULL + (juce::uint64) i, "127.66.1." + juce::String (i + 1), "127.66.0.3");

              wall.step (day);
              return ! reportCompactAt (0x02DD000000FFULL, "127.66.2.1", "127.66.0.3")
                     && compact().XgetDeviceProxy (0x02DD00000000ULL) != nullptr;
          } },
    };

    for (const auto& c : cases)
    {
        SteppedWallClock wall;
        // Taken before the case runs. The check after it asks for a difference of more than half
        // an hour, which both the step back by an hour and the steps forward by a day exceed.
        const auto before = juce::Time::currentTimeMillis();
        EXPECT_TRUE (c.holds (wall)) << c.name;

        // The case met a stepped clock: the step reached what reads the wall clock.
        EXPECT_GT (std::abs (juce::Time::currentTimeMillis() - before), hour / 2) << c.name;
    }
}

TEST_F (ProxyManagers, AReportOnAServiceThreadNeverWaitsForTheMessageThread)
{
    // The message thread is busy here, as it is when it waits for a
    // service's listener lock at shut-down: the reports must end anyway.
    std::atomic<bool> done { false };
    std::thread service ([&]
    {
        // The first two reports add one proxy in each manager. The third names another model for
        // the rack, but that proxy is online, so it is kept and announced as updated.
        reportRack (keyA, "Stage", plainRack, true);
        reportCompact (keyB, "Lobby", compactOne, true);
        reportRack (keyA, "Stage", compactOne, false);
        done = true;
    });

    // Only sleeps, and serves no messages, so a report that needed the message thread would still
    // be waiting when the five seconds are over.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 5000;

    while (! done && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (5);

    // Noted before messages are dispatched, since that could let a blocked report finish and hide
    // the failure.
    const bool endedWithoutMessageThread = done;

    // A thread waiting for the message thread is let go before it is joined.
    while (! done)
        dispatchPendingMessages();

    service.join();
    EXPECT_TRUE (endedWithoutMessageThread);
    // The announcements are posted, not made on the service thread, so nothing is recorded until
    // messages are dispatched.
    EXPECT_TRUE (listener.getEvents().empty()) << "told off the message thread";

    // Each manager keeps its own order; the rack's added comes before its updated.
    dispatchPendingMessages();
    auto kinds = juce::StringArray::fromTokens (listener.getKinds(), " ", {});
    EXPECT_LT (kinds.indexOf ("added"), kinds.indexOf ("updated"));
    // Sorted because the order between the two managers is not fixed. What counts is one "added"
    // from each and one "updated" from the rack.
    kinds.sort (false);
    EXPECT_EQ (kinds.joinIntoString (" "), "added added updated");

    for (const auto& event : listener.getEvents())
        EXPECT_TRUE (event.onMessageThread) << event.kind;
}

TEST_F (ProxyManagers, AnAnnouncementPostedForAProxyRemovedMeanwhileIsDropped)
{
    // Joined without serving messages, so the announcement of the new proxy is still waiting when
    // the removal comes.
    std::thread service ([] { reportCompact (keyA, "Lobby", compactOne, false); });
    service.join();

    ASSERT_TRUE (compact().XremoveOfflineProxy (keyA));
    // The waiting "added" is delivered now and must find that its proxy has gone. The listener has
    // heard of the removal already.
    dispatchPendingMessages();
    EXPECT_EQ (listener.getKinds(), "removed") << "a proxy announced as added after its removal";
}

TEST_F (ProxyManagers, ARackReportThatChangedNothingLeavesTheRecordAlone)
{
    // Makes this model's proxy the rack class, for as long as the object lives, so that the test
    // can use the rack accessors.
    const XScopedClassRegistration rackProxies ("XDravikDSPDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDravikDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    // A device with cards, as its information reports them: types, not boards.
    const auto report = rackReport (keyA, "Main", rackDSP);
    report->XsetDanteCardType (3);
    report->XsetCardType (0, 1);
    report->XsetCardType (1, 30);
    report->XsetCardValue (2, 5);

    // While making the proxy, the manager turns the reported types into boards, so the stored
    // record no longer looks like the report.
    rack().XDeviceInfoReceived (keyA, report.get(), false);
    auto* proxy = dynamic_cast<XDravikDeviceProxy*> (rack().XgetDeviceProxy (keyA));
    ASSERT_NE (proxy, nullptr);
    dispatchPendingMessages();

    // The 10 s information fetch brings the same report again and again.
    ActionRecorder actions (*proxy);
    // Returns false because nothing differs once the report's types are resolved to boards.
    // Comparing the types with the stored boards directly would find a change at every fetch.
    EXPECT_FALSE (proxy->XupdateDeviceID (*report));
    rack().XDeviceInfoReceived (keyA, report.get(), false);
    EXPECT_TRUE (actions.deliveredMessages().isEmpty()) << actions.deliveredMessages().joinIntoString (" ");

    // A real change is taken, the boards resolved as when the proxy was made.
    auto* record = dynamic_cast<XDravikDeviceID*> (proxy->getDeviceIdentity());
    // Keeps the boards as they were resolved at creation, to compare them after an update that
    // changes only the name.
    const auto danteBoard = record->XgetDanteCard();
    const auto slot1Board = record->XgetCardValue (1);
    const auto renamed = rackReport (keyA, "Side", rackDSP);
    renamed->XsetDanteCardType (3);
    renamed->XsetCardType (0, 1);
    renamed->XsetCardType (1, 30);
    EXPECT_TRUE (proxy->XupdateDeviceID (*renamed));
    EXPECT_EQ (record->XgetName(), "Side");
    EXPECT_EQ (record->XgetDanteCard(), danteBoard);
    EXPECT_EQ (record->XgetCardValue (1), slot1Board);
    EXPECT_EQ (slot1Board, XTypeIdentifiers::XnoTypeID) << "type 30 lies outside the model's table";
}

TEST_F (ProxyManagers, AFailedInformationReadUpdatesTheRackProxysSettingsAndMarksItOutOfStep)
{
    const XScopedClassRegistration rackProxies ("XDravikDSPDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDravikDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    reportRack (keyA, "Main", rackDSP, false);
    auto* proxy = dynamic_cast<XDravikDeviceProxy*> (rack().XgetDeviceProxy (keyA));
    ASSERT_NE (proxy, nullptr);
    EXPECT_NE (proxy->getDeviceDefinition(), nullptr);

    ActionRecorder actions (*proxy);
    // Passes on what is known of the rack after the failed read: address, control port, gateway,
    // mask and whether it uses DHCP.
    rack().XDeviceInfoRequestFailed (keyA, "10.0.0.9", 5000, "10.0.0.1", "255.255.255.0", false);

    EXPECT_EQ (proxy->getDeviceIdentity()->XgetIPAddressText(), "10.0.0.9");
    // Load state 2 marks the proxy as out of step, which makes a later online report of it, once
    // online, queue a read.
    EXPECT_EQ (proxy->getLoadState(), 2);
    EXPECT_EQ (actions.deliveredMessages().joinIntoString (" "), "a b");

    rack().XDeviceInfoRequestFailed (keyA, "10.0.0.9", 5000, "10.0.0.1", "255.255.255.0", false);
    // The messages are unchanged, so the same failure repeated does not notify again.
    EXPECT_EQ (actions.deliveredMessages().joinIntoString (" "), "a b") << "nothing changed the second time";

    // For a key without a proxy, a failed read must not make one.
    rack().XDeviceInfoRequestFailed (keyB, "10.0.0.9", 5000, "10.0.0.1", "255.255.255.0", false);
    EXPECT_EQ (rack().XgetDeviceProxy (keyB), nullptr);
}

TEST_F (ProxyManagers, AFailedInformationReadElsewhereThanTheRackAnsweredLeavesItsPlaceAndLoadState)
{
    const XScopedClassRegistration rackProxies ("XDravikDSPDeviceProxy", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XDravikDeviceProxy> (std::unique_ptr<XDeviceID> (static_cast<XDeviceID*> (context)));
    });

    // A read at another host, begun before the rack answered at its own
    // place, may fail after: it must neither list the rack there nor mark it.
    const struct
    {
        const char* name;
        const char* ipText;
        int controlPort;
        bool taken;
    } cases[] = {
        { "another address", "10.0.0.9", 19150, false },
        { "another control port", "10.0.0.5", 19151, false },
        { "where the rack answered", "10.0.0.5", 19150, true },
    };

    for (const auto& c : cases)
    {
        auto answer = rackReport (keyA, "Main", rackDSP);
        juce::uint8 address[4] { 10, 0, 0, 5 };
        answer->XsetIPAddress (address);
        answer->XsetControlPort (19150);
        rack().XDeviceInfoReceived (keyA, answer.get(), false);

        auto* proxy = rack().XgetDeviceProxy (keyA);
        ASSERT_NE (proxy, nullptr) << c.name;
        // State 3 differs from the 2 that a failed read sets, so it is visible whether the failure
        // was taken.
        proxy->XsetDeviceLoadState (3);

        rack().XDeviceInfoRequestFailed (keyA, c.ipText, c.controlPort, "10.0.0.1", "255.255.255.0", false);

        juce::String ipText;
        int controlPort = 0;
        ASSERT_TRUE (rack().XgetKnownDeviceEndpoint (keyA, ipText, controlPort)) << c.name;
        EXPECT_EQ (ipText, "10.0.0.5") << c.name;
        EXPECT_EQ (controlPort, 19150) << c.name;
        EXPECT_EQ (proxy->getLoadState(), c.taken ? 2 : 3) << c.name;
        EXPECT_EQ (proxy->getDeviceIdentity()->XgetGateway()[3], c.taken ? 1 : 0) << c.name;

        // Removes the proxy, so the next case starts from a new one and not from changed settings.
        EXPECT_TRUE (rack().XremoveOfflineProxy (keyA)) << c.name;
    }
}

TEST_F (ProxyManagers, RackStatusAndProgressReachTheProxy)
{
    reportRack (keyA, "Main", plainRack, false);
    auto* proxy = rack().XgetDeviceProxy (keyA);
    ASSERT_NE (proxy, nullptr);

    // This proxy came from a full report, so a status heartbeat is enough to bring it online, and
    // the status word is stored.
    rack().XDeviceStatusReceived (keyA, 0x40);
    EXPECT_TRUE (proxy->XgetOnlineFlag());
    EXPECT_EQ (proxy->getDeviceIdentity()->XgetStatusWord(), 0x40u);

    rack().XDeviceLocalProgressUpdate (keyA, true, false, "Copying", 0.25);
    EXPECT_EQ (proxy->getDeviceIdentity()->XgetProgressText(), "Copying");

    const XLogCapture log (4);
    // Progress for a key without a proxy has nowhere to go; both managers log an error and carry
    // on.
    rack().XDeviceLocalProgressUpdate (keyB, true, false, "Copying", 0.25);
    compact().XDeviceLocalProgressUpdate (keyB, true, false, "Copying", 0.25);
    EXPECT_TRUE (hasLineAtLevel (log, "ERROR", "XDravikDeviceProxyManager::XDeviceLocalProgressUpdate: Error locating device proxy object"));
    EXPECT_TRUE (hasLineAtLevel (log, "ERROR", "XHalvoranDeviceProxyManager::XDeviceLocalProgressUpdate: Error locating device proxy object"));
}

TEST_F (ProxyManagers, ARackDeviceKnownFromHeartbeatsAloneIsNotShownOnlineUntilItAnswers)
{
    // A forged heartbeat gives a bare record; its sender never answers the information read.
    rack().XDeviceNetworkInfoReceived (keyA, plainRack, "127.66.0.1", "127.66.0.254", "255.255.255.0", false);
    auto* proxy = rack().XgetDeviceProxy (keyA);
    ASSERT_NE (proxy, nullptr);

    {
        const XLogCapture log (4);

        // Three heartbeats in a row, to show that repeating them does not add up to an answer.
        for (int heartbeat = 0; heartbeat < 3; ++heartbeat)
            rack().XDeviceStatusReceived (keyA, 0xA0);

        EXPECT_FALSE (proxy->XgetOnlineFlag());
        EXPECT_EQ (proxy->getDeviceIdentity()->XgetStatusWord(), 0u) << "its status word was acted on";
        EXPECT_EQ (countContaining (log, "Go ONLINE"), 0);
    }

    // Its answer confirms it: from then on its heartbeats keep it online.
    auto answer = rackReport (keyA, "Main", plainRack);
    answer->XsetControlPort (19150);
    // The answer itself says offline. It is the status heartbeat after it that brings the device
    // online, which the same call could not do before.
    rack().XDeviceInfoReceived (keyA, answer.get(), false);
    rack().XDeviceStatusReceived (keyA, 0x40);
    EXPECT_TRUE (proxy->XgetOnlineFlag());
    EXPECT_EQ (proxy->getDeviceIdentity()->XgetStatusWord(), 0x40u);
}

//==============================================================================
TEST_F (ProxyManagers, ACompactKeyWithoutProxyIsAskedForItsInformationOnPowersOfTwoThenEvery128th)
{
    const XLogCapture log (4);
    // The manager's own line is counted apart from the requests sent, because later requests go
    // out without it.
    const juce::String managerLine { "XHalvoranDeviceProxyManager::XDeviceHeartBeatReceived: *** Sending missed device info request!" };
    std::vector<int> loggedAt;
    juce::int64 clock = 1700000000000;
    compact().setMillisecondClock ([&clock] { return clock; });

    // One heartbeat a second, as a device sends them.
    for (int heartbeat = 1; heartbeat <= 400; ++heartbeat, clock += 1000)
    {
        // Comparing the count before and after each heartbeat gives the number of the heartbeat
        // that caused a line.
        const auto before = countContaining (log, managerLine);
        compact().XDeviceHeartBeatReceived (keyA, 0);

        if (countContaining (log, managerLine) > before)
            loggedAt.push_back (heartbeat);
    }

    // Lines come at powers of two up to 128. After that a request goes at each multiple of 128, so
    // 400 heartbeats add those at 256 and 384, making 10 requests but 8 lines.
    EXPECT_EQ (loggedAt, (std::vector<int> { 1, 2, 4, 8, 16, 32, 64, 128 }));
    EXPECT_TRUE (hasLineAtLevel (log, "ERROR", managerLine));
    EXPECT_EQ (countContaining (log, "XsendDeviceInfoRequest"), 10) << "8 logged, then 256 and 384 silently";
    EXPECT_EQ (compact().getMissedInformationCount (keyA), 400);
    EXPECT_EQ (compact().XgetDeviceProxy (keyA), nullptr);
}

TEST_F (ProxyManagers, ManyNewCompactDevicesShareOneInformationRequestPerHeartbeatPeriod)
{
    const XLogCapture log (4);
    // The clock moves 1 ms per device and 1000 ms more per period, so the 300 heartbeats of a
    // period fall within 300 ms and can share one request, while periods lie 1300 ms apart.
    // Heartbeats 3 and 5 are no powers of two and ask for nothing.
    juce::int64 clock = 1700000000000;
    compact().setMillisecondClock ([&clock] { return clock; });

    // 300 devices appear together and beat for five periods.
    for (int period = 0; period < 5; ++period, clock += 1000)
        for (juce::uint64 device = 0; device < 300; ++device, clock += 1)
            compact().XDeviceHeartBeatReceived (0x001DC2000000ULL + device, 0);

    // Each device asks on its missed heartbeats 1, 2 and 4: one broadcast each time, not 300.
    EXPECT_EQ (countContaining (log, "XsendDeviceInfoRequest"), 3);
}

TEST_F (ProxyManagers, CompactKeysHeardWithoutEndAreCountedBoundedAndStillBringRequests)
{
    const XLogCapture log (4);
    juce::int64 clock = 1700000000000;
    compact().setMillisecondClock ([&clock] { return clock; });
    const auto maximum = XHalvoranDeviceProxyManager::maximumCountedKeys;
    // Gives consecutive keys, so the loop can fill the table and single keys can be looked up
    // again by number.
    const auto keyNumber = [] (size_t n) { return 0x001DC2000000ULL + n; };

    // Keys that nobody sends twice, as a forger makes them.
    for (size_t n = 0; n < maximum; ++n, ++clock)
        compact().XDeviceHeartBeatReceived (keyNumber (n), 0);

    // Asserted, because the steps below mean something only when the table is exactly full.
    ASSERT_EQ (compact().getNumCountedKeys(), maximum);

    // A key counted already goes on counting at the bound.
    compact().XDeviceHeartBeatReceived (keyNumber (7), 0);
    // Key 7 was counted once in the loop and once more here. Being in the table already, it needs
    // no new place.
    EXPECT_EQ (compact().getMissedInformationCount (keyNumber (7)), 2);
    EXPECT_EQ (compact().getNumCountedKeys(), maximum);

    // A new one beyond it starts the counts again.
    clock += XHalvoranDeviceProxyManager::informationRequestSpacingMilliseconds;
    // The clock has just moved by the request spacing, so the next first heartbeat may send a
    // request, and the count is expected to rise by exactly one.
    const auto requestsBefore = countContaining (log, "XsendDeviceInfoRequest");
    compact().XDeviceHeartBeatReceived (keyNumber (maximum), 0);
    EXPECT_EQ (compact().getNumCountedKeys(), 1u);
    EXPECT_EQ (compact().getMissedInformationCount (keyNumber (maximum)), 1);
    // The counts were cleared to make room, so key 7 is back at 0 and the newcomer is the one key
    // left.
    EXPECT_EQ (compact().getMissedInformationCount (keyNumber (7)), 0);
    EXPECT_EQ (countContaining (log, "XsendDeviceInfoRequest"), requestsBefore + 1)
        << "the requests that bring real devices' information still go, once per period";
}

TEST_F (ProxyManagers, ACompactHeartbeatWantingInformationOfAnOfflineProxyCountsAsMissed)
{
    reportCompact (keyA, "Wall", compactOne, false);
    auto* proxy = compact().XgetDeviceProxy (keyA);
    ASSERT_NE (proxy, nullptr);

    // Bit 0x0001 says the device wants its information fetched. While the proxy is offline, such a
    // heartbeat does not bring it online but adds to the missed count.
    compact().XDeviceHeartBeatReceived (keyA, 0x0003);
    EXPECT_FALSE (proxy->XgetOnlineFlag());
    EXPECT_EQ (compact().getMissedInformationCount (keyA), 1);

    // Without that bit the heartbeat brings the proxy online, stores the status word and clears
    // the missed count.
    compact().XDeviceHeartBeatReceived (keyA, 0x0002);
    EXPECT_TRUE (proxy->XgetOnlineFlag());
    EXPECT_EQ (proxy->getDeviceIdentity()->XgetStatusWord(), 0x0002u);
    EXPECT_EQ (compact().getMissedInformationCount (keyA), 0);

    // Online, the bit no longer counts.
    compact().XDeviceHeartBeatReceived (keyA, 0x0001);
    EXPECT_EQ (compact().getMissedInformationCount (keyA), 0);
    EXPECT_EQ (proxy->getDeviceIdentity()->XgetStatusWord(), 0x0001u);
}

//==============================================================================
TEST_F (ProxyManagers, AFirstBridgeReportMakesABridgeProxyAnnouncedAsAddedAndUpdatesAreNot)
{
    // Reported offline first, so the proxy starts with load state 0 and the change to online can
    // be seen in the next report.
    ASSERT_TRUE (runOnServiceThread ([] { reportBridge (keyA, false, 4001); }));

    auto* proxy = dynamic_cast<XIP232DeviceProxy*> (bridges().XgetDeviceProxy (keyA));
    ASSERT_NE (proxy, nullptr);
    EXPECT_FALSE (proxy->XgetOnlineFlag());
    EXPECT_EQ (proxy->getLoadState(), 0);
    EXPECT_EQ (proxy->XgetDeviceTypeName(), "device_ip232_png");
    EXPECT_EQ (listener.getKinds(), "added");
    EXPECT_TRUE (listener.getEvents()[0].messageManagerLocked);

    ActionRecorder actions (*proxy);
    // The online report changes the target port and the online state of the proxy already there.
    // The proxy sends its own action messages, while the manager's listener hears nothing new.
    ASSERT_TRUE (runOnServiceThread ([] { reportBridge (keyA, true, 4002); }));

    EXPECT_EQ (bridges().XgetDeviceProxy (keyA), proxy);
    EXPECT_EQ (dynamic_cast<XIP232DeviceID*> (proxy->getDeviceIdentity())->XgetTargetPort(), 4002);
    EXPECT_TRUE (proxy->XgetOnlineFlag());
    EXPECT_EQ (proxy->getLoadState(), 1);
    EXPECT_EQ (listener.getKinds(), "added");

    const auto messages = actions.deliveredMessages();
    EXPECT_TRUE (messages.contains ("N")) << messages.joinIntoString (" ");
    EXPECT_TRUE (messages.contains ("b")) << messages.joinIntoString (" ");
}

TEST_F (ProxyManagers, ABridgeStaysOnlineTenTicksLongerThanACompactDevice)
{
    reportBridge (keyA, true);
    reportCompact (keyB, "Panel", compactOne, true);

    auto* bridge = bridges().XgetDeviceProxy (keyA);
    auto* device = compact().XgetDeviceProxy (keyB);
    ASSERT_NE (bridge, nullptr);
    ASSERT_NE (device, nullptr);
    // The fixture sets the tolerance to 3. A compact device starts its countdown there, and a
    // bridge adds ten ticks and starts at 13.
    EXPECT_EQ (device->getHeartbeatCountdown(), 3);
    EXPECT_EQ (bridge->getHeartbeatCountdown(), 13);

    int ticks = 0;

    // Stops at 100 ticks, so a bridge that failed to go offline would end the test with a failure
    // and not an endless loop.
    while (bridge->XgetOnlineFlag() && ticks < 100)
    {
        if (device->XgetOnlineFlag())
            device->XnetworkTimerCallback();

        bridge->XnetworkTimerCallback();
        ++ticks;
    }

    // The countdown uses up 13 ticks, and the one after it takes the bridge offline. The compact
    // device, ticked alongside, went offline before that.
    EXPECT_EQ (ticks, 14);
    EXPECT_FALSE (device->XgetOnlineFlag());
}

TEST_F (ProxyManagers, BridgeCommand22SendsOnlyABridgeRecord)
{
    reportBridge (keyA, true);
    auto* proxy = bridges().XgetDeviceProxy (keyA);
    ASSERT_NE (proxy, nullptr);

    const XLogCapture log (4);
    // An object of another class and a plain number are both turned down before a send is tried,
    // which the empty log confirms.
    EXPECT_FALSE (proxy->XperformRemoteCommand (22, juce::var (new juce::DynamicObject())));
    EXPECT_FALSE (proxy->XperformRemoteCommand (22, juce::var (7)));
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString (" | ");

    // Without the service's server the send fails, and so does the command.
    XIP232DeviceID::Ptr configuration (new XIP232DeviceID());
    // Now the argument is a real bridge record, so the command gets as far as sending. The log
    // lines tell this failure from the silent refusals above.
    EXPECT_FALSE (proxy->XperformRemoteCommand (22, juce::var (configuration.get())));
    EXPECT_FALSE (log.getMessages().isEmpty());

    // Another command number with a valid record fails, and so does command 22 without an
    // argument.
    EXPECT_FALSE (proxy->XperformRemoteCommand (21, juce::var (configuration.get())));
    EXPECT_FALSE (proxy->XperformRemoteCommand (22));
}

TEST_F (ProxyManagers, AFirstUseFromManyThreadsAtOnceMakesOneManagerOfEachFamily)
{
    // SetUp has made the managers already, so they are deleted here to let the threads meet a true
    // first use.
    XIP232DeviceProxyManager::XdeleteInstance();
    XHalvoranDeviceProxyManager::XdeleteInstance();
    XDravikDeviceProxyManager::XdeleteInstance();

    constexpr int threads = 8;
    // Works as a starting line: each thread counts itself in and then spins until the eighth has
    // arrived, so their first calls fall as close together as possible.
    std::atomic<int> ready { 0 };
    // Sized before the threads start. Each one writes its own element, so they need no lock and
    // the vector does not move under them.
    std::vector<std::array<const void*, 3>> seen ((size_t) threads);
    std::vector<std::thread> callers;

    for (int i = 0; i < threads; ++i)
        callers.emplace_back ([&, i]
        {
            ++ready;

            while (ready < threads)
                std::this_thread::yield();

            seen[(size_t) i] = { XDravikDeviceProxyManager::XgetInstance(), XHalvoranDeviceProxyManager::XgetInstance(),
                                 XIP232DeviceProxyManager::XgetInstance() };
        });

    for (auto& caller : callers)
        caller.join();

    // Comparing each thread's three pointers with the first thread's shows that no thread was
    // given a second instance of a manager.
    for (const auto& managers : seen)
        EXPECT_EQ (managers, seen.front());
}
