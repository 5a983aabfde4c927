/*
 * Checks how XDanteDeviceProxyManager creates, keys, announces, renames and removes device
 * proxies. Tests send device events from a short-lived second thread and then dispatch the message
 * queue, where the manager does the work. A new proxy starts under an allocator ID and moves to
 * its device key when a later event carries one. Listeners hear of it once enough is known, and a
 * journal records what they were told, in order. The manager is a singleton that the fixture makes
 * and deletes for each test.
 */
#include "dante/XDanteClasses.h"
#include "dante/XDanteDeviceProxy.h"
#include "dante/XDanteDeviceProxyManager.h"
#include "foundation/XLog.h"
#include "proxies/DanteProxyManagerRole.h"
#include "transport/XNetworkTimerManager.h"

#include "FakeDanteProcessors.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XRecordingDeviceProxyReferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace
{
    auto* const messageManager = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());

    constexpr juce::uint64 ampKey = 0x001dc1000001ULL;
    constexpr juce::uint64 mixerKey = 0x001dc1000002ULL;

    const XDanteMacAddress ampMac { 0x00, 0x1d, 0xc1, 0x00, 0x00, 0x01 };
    const XDanteIPv4 ampIP { 192, 168, 1, 20 };

    /** What the listeners and the DSP proxy manager double were told, in order. */
    struct Journal
    {
        struct Entry
        {
            juce::String kind;
            XBaseProxy* proxy = nullptr;
            // The ID as it was at the time of the call. A proxy can change its ID later, so
            // reading it from the pointer afterwards would give a different answer.
            juce::uint64 proxyID = 0;
            bool onMessageThread = false;
        };

        std::vector<Entry> entries;

        // Gives the sequence as one text, such as "added removed added"; an empty text means
        // nobody was told anything.
        juce::String kinds() const
        {
            juce::StringArray all;

            for (const auto& e : entries)
                all.add (e.kind);

            return all.joinIntoString (" ");
        }
    };

    class RecordingListener final : public XProxyListener
    {
    public:
        explicit RecordingListener (Journal& j) : journal (j) {}

        void XproxyAddedHandler (XBaseProxy* proxy) override    { record ("added", proxy); }
        void XproxyRemovedHandler (XBaseProxy* proxy) override  { record ("removed", proxy); }
        void XproxyUpdatedHandler (XBaseProxy* proxy) override  { record ("updated", proxy); }

    private:
        void record (const char* kind, XBaseProxy* proxy)
        {
            // A proxy that is no device proxy, or has no identity, is recorded with ID 0 instead
            // of failing inside the callback.
            auto* device = dynamic_cast<XDeviceProxy*> (proxy);
            auto* identity = device != nullptr ? device->getDeviceIdentity() : nullptr;
            journal.entries.push_back ({ kind, proxy, identity != nullptr ? identity->XgetID() : 0,
                                         juce::MessageManager::getInstance()->isThisTheMessageThread() });
        }

        Journal& journal;
    };

    /** Runs the events on a thread of their own, as the Dante processing
        thread would, then delivers what they posted to the message thread. */
    void fromProcessingThread (const std::function<void (XDanteDeviceProxyManager&)>& events)
    {
        // Fetched before the thread starts, so the manager is made on the calling thread if it
        // does not exist yet.
        auto* manager = XDanteDeviceProxyManager::XgetInstance();
        std::thread thread ([&] { events (*manager); });
        // Joining first means that all events are queued before the dispatch, which makes the
        // result independent of thread timing. It also keeps the references captured by the lambda
        // valid for as long as the thread uses them.
        thread.join();
        dispatchPendingMessages();
    }

    // Sends fixed manufacturer data, so tests that only need the manufacturer condition met vary
    // nothing but the name.
    void manufacturer (XDanteDeviceProxyManager& m, const juce::String& name)
    {
        m.XdeviceDanteManufacturerInfoChangedHandler (name, "Audinate", 7, "Brooklyn", 9, "4.2");
    }

    class DanteProxyManager : public ::testing::Test
    {
    protected:
        // Runs once after the last test of the suite, not after each one, so the tests share the
        // timer.
        static void TearDownTestSuite()
        {
            // Online proxies start the network timer.
            XNetworkTimerManager::XshutdownInstance();
        }

        void SetUp() override
        {
            XregisterDanteClasses();
            manager = XDanteDeviceProxyManager::XgetInstance();
            // The listener joins the added and removed lists only, so the expected journal texts
            // never contain "updated".
            manager->XaddProxyAddedListener (&listener);
            manager->XaddProxyRemovedListener (&listener);
        }

        // The listener is a fixture member, so it leaves the manager before either is destroyed.
        // The last dispatch empties the queue, so that no event of this test runs during the next
        // one.
        void TearDown() override
        {
            manager->XremoveProxyAddedListener (&listener);
            manager->XremoveProxyRemovedListener (&listener);
            XDanteDeviceProxyManager::XdeleteInstance();
            dispatchPendingMessages();
        }

        XDanteDeviceProxy* byName (const juce::String& name) const  { return manager->XgetDeviceProxyByName (name); }

        static juce::uint64 idOf (XDanteDeviceProxy* proxy)
        {
            return proxy != nullptr ? proxy->getDeviceIdentity()->XgetID() : 0;
        }

        // Has to be declared before the listener, which keeps a reference to it.
        Journal journal;
        RecordingListener listener { journal };
        XDanteDeviceProxyManager* manager = nullptr;
    };
}

//==============================================================================
TEST_F (DanteProxyManager, MakesOneProxyAtTheFirstEventAndAnnouncesItOnceUnderTheDeviceKey)
{
    fromProcessingThread ([] (auto& m) { manufacturer (m, "amp"); });

    auto* proxy = byName ("amp");
    ASSERT_NE (proxy, nullptr);
    // The manufacturer event carries no device key, so the proxy gets an ID from the allocator
    // range.
    EXPECT_GE (idOf (proxy), XDanteDeviceProxyManager::firstAllocatorID);
    EXPECT_EQ (proxy->XgetDanteVendorName(), "Audinate");

    fromProcessingThread ([] (auto& m) { m.XdeviceNumberOfDanteIOUpdateHandler ("amp", 16, 8); });
    EXPECT_EQ (journal.kinds(), "") << "no device key yet";
    EXPECT_EQ (proxy->XgetDanteNumberOfInputs(), 16);

    // The key is the last thing missing: manufacturer data and channel counts are already there,
    // so this one event both re-keys the proxy and announces it.
    fromProcessingThread ([] (auto& m) { m.XdeviceDanteInterfaceAddressChangedHandler ("amp", ampKey, 1, 0, ampMac, ampIP); });

    EXPECT_EQ (byName ("amp"), proxy) << "one proxy throughout";
    EXPECT_EQ (manager->XgetDeviceProxyByID (ampKey), proxy);
    EXPECT_EQ (idOf (proxy), ampKey);
    ASSERT_EQ (journal.kinds(), "added");
    EXPECT_EQ (journal.entries[0].proxy, proxy);
    EXPECT_EQ (journal.entries[0].proxyID, ampKey);
    EXPECT_TRUE (journal.entries[0].onMessageThread);
    EXPECT_EQ (proxy->XgetDanteDeviceIp (0)[3], 20);

    // Repeats conditions that could each trigger an announcement; the journal must still hold the
    // single entry.
    fromProcessingThread ([] (auto& m)
    {
        m.XdeviceDanteInterfaceLinkChangedHandler ("amp", ampKey, 0, true, 1000);
        m.XdeviceNumberOfDanteIOUpdateHandler ("amp", 16, 8);
        m.XdeviceDanteOnlineStatusChangedHandler ("amp", true);
    });

    EXPECT_EQ (journal.kinds(), "added") << "announced once";
    EXPECT_TRUE (proxy->XgetOnlineFlag());
}

TEST_F (DanteProxyManager, DropsUpdatesForNamesWithoutAProxyAndLogsTheChannelCounts)
{
    XLogCapture log (XUtility::XlogError);
    // None of these ten events may create a proxy, unlike the manufacturer, address and online
    // events. Only the channel count and receive channel handlers are expected to log the miss;
    // the other eight drop the update without a captured message.
    fromProcessingThread ([] (auto& m)
    {
        m.XdeviceNumberOfDanteIOUpdateHandler ("ghost", 2, 2);
        m.XdeviceDanteInterfaceConfigChangedHandler ("ghost", 0, {}, {}, {}, true);
        m.XdeviceDanteVersionsChangedHandler ("ghost", "m", "1", "2", 3);
        m.XdeviceDanteSampleRateChangedHandler ("ghost", 48000, {});
        m.XdeviceDanteEncodingChangedHandler ("ghost", 24, {});
        m.XdeviceDanteClockingChangedHandler ("ghost", 1, true, 2, 3, 4);
        m.XdeviceDanteClockStateChangedHandler ("ghost", 0, 1);
        m.XdeviceDanteInterfaceStatisticsChangedHandler ("ghost", 0, 1, 2, 3, 4, 5);
        m.XdeviceDantePropertyInfoChangedHandler ("ghost", 1000, 16, 250);
        m.XdeviceDanteReceiveChannelInfoChangedHandler ("ghost", 0, nullptr, false);
    });

    EXPECT_EQ (byName ("ghost"), nullptr);
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XDanteDeviceProxyManager->XdeviceNumberOfDanteIOUpdateHandler: Cannot find device Proxy: ghost",
        "XDanteDeviceProxyManager->XdeviceDanteReceiveChannelInfoChangedHandler: Cannot find device Proxy: ghost" }));
    EXPECT_EQ (journal.kinds(), "");
}

TEST_F (DanteProxyManager, AnInterfaceEventFirstMakesTheProxyUnderAnAllocatorIDAndTheLinkEventReKeysIt)
{
    fromProcessingThread ([] (auto& m) { m.XdeviceDanteInterfaceAddressChangedHandler ("amp", ampKey, 1, 0, ampMac, ampIP); });

    auto* proxy = byName ("amp");
    ASSERT_NE (proxy, nullptr);
    // The event brought ampKey along, but the event that creates a proxy does not adopt its key.
    // The next one with a key does, here the link event.
    EXPECT_GE (idOf (proxy), XDanteDeviceProxyManager::firstAllocatorID);
    EXPECT_EQ (manager->XgetDeviceProxyByID (ampKey), nullptr);

    fromProcessingThread ([] (auto& m) { m.XdeviceDanteInterfaceLinkChangedHandler ("amp", ampKey, 0, true, 1000); });

    EXPECT_EQ (idOf (proxy), ampKey);
    EXPECT_EQ (manager->XgetDeviceProxyByID (ampKey), proxy);
    EXPECT_TRUE (proxy->XgetDanteInterfaceOnline (0));
    EXPECT_EQ (journal.kinds(), "") << "no counts or manufacturer data yet";
}

TEST_F (DanteProxyManager, AnOnlineReportAnnouncesAKnownProxyWhileItStillHasAnAllocatorIDAndTheKeyMovesItThere)
{
    // Manufacturer data and counts without a key are not enough by themselves; the online report
    // is what brings the announcement forward.
    fromProcessingThread ([] (auto& m)
    {
        manufacturer (m, "amp");
        m.XdeviceNumberOfDanteIOUpdateHandler ("amp", 2, 2);
        m.XdeviceDanteOnlineStatusChangedHandler ("amp", true);
    });

    auto* proxy = byName ("amp");
    ASSERT_EQ (journal.kinds(), "added");
    const auto allocatorID = journal.entries[0].proxyID;
    EXPECT_GE (allocatorID, XDanteDeviceProxyManager::firstAllocatorID);
    EXPECT_EQ (manager->XgetDeviceProxyByID (allocatorID), proxy) << "found by the ID it was shown under";
    EXPECT_TRUE (proxy->XgetOnlineFlag());

    // The listeners keep it by that ID: it leaves under it and comes back under its key.
    fromProcessingThread ([] (auto& m) { m.XdeviceDanteInterfaceAddressChangedHandler ("amp", ampKey, 1, 0, ampMac, ampIP); });

    EXPECT_EQ (idOf (proxy), ampKey);
    ASSERT_EQ (journal.kinds(), "added removed added");
    // The removal must be told while the proxy still has its old ID, otherwise a listener that
    // stores proxies by ID could not find the entry to drop. The addition follows under the new
    // key with the same proxy object.
    EXPECT_EQ (journal.entries[1].proxyID, allocatorID);
    EXPECT_EQ (journal.entries[2].proxyID, ampKey);
    EXPECT_EQ (journal.entries[2].proxy, proxy);
    EXPECT_EQ (manager->XgetDeviceProxyByID (allocatorID), nullptr);

    fromProcessingThread ([] (auto& m) { m.XdeviceDanteInterfaceLinkChangedHandler ("amp", ampKey, 0, true, 1000); });
    EXPECT_EQ (journal.kinds(), "added removed added") << "once under the key";
}

TEST_F (DanteProxyManager, WithoutAMonitoringServerTheChannelCountsAloneShowTheDeviceUnderItsAllocatorID)
{
    // Stands in before the first event, because the monitoring state decides whether channel
    // counts alone are enough to announce a device.
    FakeDanteConmonProcessor conmon;
    conmon.monitoringState = DanteMonitoringState::unavailable;

    // The online event makes the proxy and the counts announce it. No manufacturer data and no key
    // ever arrive, so it stays under its allocator ID.
    fromProcessingThread ([] (auto& m)
    {
        m.XdeviceDanteOnlineStatusChangedHandler ("amp", true);
        m.XdeviceNumberOfDanteIOUpdateHandler ("amp", 2, 4);
        m.XdeviceDanteTransmitChannelNameChangedHandler ("amp", 0, "out1", "");
    });

    auto* proxy = byName ("amp");
    ASSERT_NE (proxy, nullptr);
    ASSERT_EQ (journal.kinds(), "added");
    const auto allocatorID = journal.entries[0].proxyID;
    EXPECT_GE (allocatorID, XDanteDeviceProxyManager::firstAllocatorID);
    EXPECT_FALSE (proxy->hasManufacturerInfo());
    EXPECT_EQ (proxy->XgetDanteNumberOfOutputs(), 4);
    EXPECT_TRUE (proxy->XgetOnlineFlag());

    // A server that comes (or goes) makes the views show the device's monitored values again (settings changed, "s").
    struct Messages final : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { received.add (message); }
        juce::StringArray received;
    } messages;

    proxy->addActionListener (&messages);
    fromProcessingThread ([] (auto& m) { m.monitoringAvailabilityChanged (true); });
    // A second round picks up messages posted while the first was being dispatched, since JUCE
    // delivers action broadcasts through the message queue too.
    dispatchPendingMessages();
    EXPECT_TRUE (messages.received.contains ("s")) << messages.received.joinIntoString (",");
    // Detached here because messages is a local object and because the proxy leaves the manager a
    // few lines below.
    proxy->removeActionListener (&messages);

    // Offline, the user can remove it by the ID it is shown under.
    fromProcessingThread ([] (auto& m) { m.XdeviceDanteOnlineStatusChangedHandler ("amp", false); });
    EXPECT_TRUE (manager->XremoveOfflineProxy (allocatorID));
    EXPECT_EQ (journal.kinds(), "added removed");
    EXPECT_EQ (byName ("amp"), nullptr);

    // While a server is still being asked, the counts alone show nothing yet.
    conmon.monitoringState = DanteMonitoringState::connecting;
    fromProcessingThread ([] (auto& m)
    {
        m.XdeviceDanteOnlineStatusChangedHandler ("desk", true);
        m.XdeviceNumberOfDanteIOUpdateHandler ("desk", 2, 2);
    });
    EXPECT_EQ (journal.kinds(), "added removed");
}

TEST_F (DanteProxyManager, AKnownKeyUnderANewNameRenamesTheProxy)
{
    fromProcessingThread ([] (auto& m)
    {
        // The first key differs from ampKey on purpose. It is not adopted, since this event
        // creates the proxy; the link event then supplies the key that counts.
        m.XdeviceDanteInterfaceAddressChangedHandler ("amp", 0x1ULL << 50, 1, 0, ampMac, ampIP);
        m.XdeviceDanteInterfaceLinkChangedHandler ("amp", ampKey, 0, true, 100);
    });

    auto* proxy = byName ("amp");
    ASSERT_EQ (manager->XgetDeviceProxyByID (ampKey), proxy);

    // The key is looked up before the name: it belongs to an existing proxy, so that proxy takes
    // the new name and no second one is made. Pointer and key stay as they were, and the old name
    // no longer finds anything.
    fromProcessingThread ([] (auto& m) { m.XdeviceDanteInterfaceAddressChangedHandler ("stage amp", ampKey, 1, 0, ampMac, ampIP); });

    EXPECT_EQ (byName ("stage amp"), proxy);
    EXPECT_EQ (byName ("amp"), nullptr);
    EXPECT_EQ (proxy->getDeviceIdentity()->XgetName(), "stage amp");
    EXPECT_EQ (manager->XgetDeviceProxyByID (ampKey), proxy);
}

TEST_F (DanteProxyManager, AnotherProxyUnderAKnownKeyReplacesTheEntryWithAWarning)
{
    fromProcessingThread ([] (auto& m)
    {
        // Sent twice because the first event creates the proxy under an allocator ID and only the
        // second moves it to ampKey. The mixer comes from an offline report, which is enough to
        // create a proxy.
        m.XdeviceDanteInterfaceAddressChangedHandler ("amp", ampKey, 1, 0, ampMac, ampIP);
        m.XdeviceDanteInterfaceAddressChangedHandler ("amp", ampKey, 1, 0, ampMac, ampIP);
        m.XdeviceDanteOnlineStatusChangedHandler ("mixer", false);
    });

    auto* amp = byName ("amp");
    auto* mixer = byName ("mixer");
    ASSERT_NE (amp, nullptr);
    ASSERT_NE (mixer, nullptr);
    ASSERT_EQ (manager->XgetDeviceProxyByID (ampKey), amp);

    {
        XLogCapture log (XUtility::XlogWarning);
        // A false result means that the key was already taken, not that the call had no effect:
        // the key leads to the mixer afterwards.
        EXPECT_FALSE (manager->xaddDeviceProxy (ampKey, "mixer", *mixer));

        const juce::String line ("XDanteDeviceProxyManager->xaddDeviceProxy: try to add in duplicate device ID \""
                                 + juce::String ((juce::int64) ampKey) + "\" device Name \"mixer\"");
        EXPECT_TRUE (log.hasMessage (line));
        EXPECT_TRUE (log.getLines().joinIntoString ("\n").contains ("*WARNING* " + line)) << "a warning, not an error";
    }

    EXPECT_EQ (manager->XgetDeviceProxyByID (ampKey), mixer);
    EXPECT_EQ (byName ("amp"), amp) << "the older proxy keeps its name";
}

//==============================================================================
TEST_F (DanteProxyManager, RemovesOnlyAKnownOfflineProxyAfterTellingTheListenersAndTheDSPProxies)
{
    XRecordingDeviceProxyReferences references;
    // Writes into the listeners' journal, so "removed released" proves that listeners are told
    // before the DSP proxies let go of the key. The last value is a constant here, not a check of
    // the thread.
    references.onRelease = [this] (juce::uint64 key)
    {
        journal.entries.push_back ({ "released", nullptr, key, true });
    };

    {
        XLogCapture log (XUtility::XlogWarning);
        // No event has mentioned the mixer yet, so this covers the unknown key; the online refusal
        // and the successful removal follow.
        EXPECT_FALSE (manager->XremoveOfflineProxy (mixerKey));
        EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxyManager::XremoveOfflineProxy: Device Not found! Device ID:"
                                     + juce::String ((juce::int64) mixerKey)));
    }

    fromProcessingThread ([] (auto& m)
    {
        m.XdeviceDanteInterfaceAddressChangedHandler ("mixer", mixerKey, 1, 0, ampMac, ampIP);
        m.XdeviceDanteInterfaceAddressChangedHandler ("mixer", mixerKey, 1, 0, ampMac, ampIP);
        m.XdeviceDanteOnlineStatusChangedHandler ("mixer", true);
    });

    auto* mixer = byName ("mixer");
    ASSERT_EQ (manager->XgetDeviceProxyByID (mixerKey), mixer);

    {
        XLogCapture log (XUtility::XlogWarning);
        EXPECT_FALSE (manager->XremoveOfflineProxy (mixerKey));
        EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxyManager::XremoveOfflineProxy: Device is ONLINE! Device ID:"
                                     + juce::String ((juce::int64) mixerKey)));
        EXPECT_EQ (manager->XgetDeviceProxyByID (mixerKey), mixer);
    }

    fromProcessingThread ([] (auto& m) { m.XdeviceDanteOnlineStatusChangedHandler ("mixer", false); });

    EXPECT_TRUE (manager->XremoveOfflineProxy (mixerKey));
    // There is no "added" in front, because the proxy never had manufacturer data or counts. The
    // removal is reported even for a proxy that was not announced.
    EXPECT_EQ (journal.kinds(), "removed released");
    // The pointer serves only for comparison from here on; the manager has given the proxy up, so
    // it must not be dereferenced.
    EXPECT_EQ (journal.entries[0].proxy, mixer);
    EXPECT_EQ (journal.entries[1].proxyID, mixerKey);
    EXPECT_EQ (references.getReleasedKeys(), std::vector<juce::uint64> { mixerKey });
    EXPECT_EQ (manager->XgetDeviceProxyByID (mixerKey), nullptr);
    EXPECT_EQ (byName ("mixer"), nullptr);

    // Events after the removal make a fresh proxy.
    fromProcessingThread ([] (auto& m) { m.XdeviceDanteOnlineStatusChangedHandler ("mixer", false); });
    EXPECT_NE (byName ("mixer"), nullptr);
}

TEST_F (DanteProxyManager, ASavedDeviceBecomesAnAnnouncedOfflineProxyThatLiveEventsUpdate)
{
    XDanteDeviceID saved;
    saved.XsetName ("stage box");
    saved.XsetDanteVendorName ("Harbor");
    saved.XsetDanteManufacturerID (11);
    saved.XsetDanteModelName ("SB-16");
    saved.XsetDanteModelID (12);
    saved.XsetDanteProductVersion ("1.0");
    saved.XsetDanteNumIn (16);
    saved.XsetDanteNumOut (8);
    saved.XsetDanteNumInterface (2);
    const juce::uint8 secondMac[6] { 0x00, 0x1d, 0xc1, 0x00, 0x00, 0x09 };
    const juce::uint8 secondIP[4] { 10, 0, 0, 9 };
    saved.XsetDanteDeviceMac (0, ampMac.data());
    saved.XsetDanteDeviceIP (0, ampIP.data());
    saved.XsetDanteDeviceMac (1, secondMac);
    saved.XsetDanteDeviceIP (1, secondIP);

    // A saved device brings its key with it, so it is filed under ampKey and announced at once,
    // without the allocator ID stage that live events go through.
    manager->XaddKnownDevice (ampKey, saved);

    auto* proxy = byName ("stage box");
    ASSERT_NE (proxy, nullptr);
    EXPECT_EQ (manager->XgetDeviceProxyByID (ampKey), proxy);
    EXPECT_EQ (idOf (proxy), ampKey);
    ASSERT_EQ (journal.kinds(), "added");
    EXPECT_EQ (journal.entries[0].proxyID, ampKey);
    EXPECT_TRUE (proxy->isAnnounced());
    EXPECT_FALSE (proxy->XgetOnlineFlag());
    EXPECT_EQ (proxy->XgetDanteVendorName(), "Harbor");
    EXPECT_EQ (proxy->XgetDanteManufacturerID(), 11u);
    EXPECT_EQ (proxy->XgetDanteNumberOfOutputs(), 8);
    EXPECT_EQ (proxy->XgetDanteNumberOfInterfaces(), 2);

    // The addresses of both interfaces are restored, but link state and speed are live values and
    // start as down and 0.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE (proxy->XgetDanteInterfaceOnline (i)) << "interface " << i;
        EXPECT_EQ (proxy->XgetDanteInterfaceSpeed (i), 0) << "interface " << i;
    }

    EXPECT_EQ (proxy->XgetDanteDeviceIp (1)[3], 9);
    EXPECT_EQ (proxy->XgetDanteDeviceMac (1)[5], 0x09);

    // No online report is sent, yet the proxy counts as online afterwards. The live vendor name
    // replaces the saved one, and no second announcement follows because the proxy is already
    // known to the listeners.
    fromProcessingThread ([] (auto& m)
    {
        manufacturer (m, "stage box");
        m.XdeviceDanteInterfaceLinkChangedHandler ("stage box", ampKey, 1, true, 1000);
    });

    EXPECT_EQ (byName ("stage box"), proxy);
    EXPECT_TRUE (proxy->XgetOnlineFlag());
    EXPECT_EQ (proxy->XgetDanteInterfaceSpeed (1), 1000);
    EXPECT_EQ (proxy->XgetDanteVendorName(), "Audinate");
    EXPECT_EQ (journal.kinds(), "added");
}

//==============================================================================
TEST_F (DanteProxyManager, IsTheDanteProxyManagerRoleWhileItLives)
{
    EXPECT_EQ (DanteProxyManagerRole::getInstance(), manager);

    XDanteDeviceProxyManager::XdeleteInstance();
    EXPECT_EQ (DanteProxyManagerRole::getInstance(), nullptr);

    // Stored back into the fixture, because TearDown works through this pointer and the old
    // manager is gone. The new one never had the listener, so removing it there has to be
    // harmless.
    manager = XDanteDeviceProxyManager::XgetInstance();
    EXPECT_EQ (DanteProxyManagerRole::getInstance(), manager);
}

TEST_F (DanteProxyManager, EventsPostedBeforeTheManagerIsDeletedAreDropped)
{
    // Does not use fromProcessingThread, which would dispatch right away. Here the event has to be
    // still in the queue when the manager is deleted.
    std::thread thread ([m = manager] { manufacturer (*m, "late"); });
    thread.join();

    manager->XremoveProxyAddedListener (&listener);
    manager->XremoveProxyRemovedListener (&listener);
    XDanteDeviceProxyManager::XdeleteInstance();
    // Delivers the event after its target has gone. It must neither touch the deleted manager nor
    // bring a new one into being, which the next check confirms.
    dispatchPendingMessages();

    EXPECT_EQ (XDanteDeviceProxyManager::getInstanceIfExists(), nullptr);

    manager = XDanteDeviceProxyManager::XgetInstance();
    EXPECT_EQ (byName ("late"), nullptr);
}
