// The discovery road, headless: a fake compact DSP device and a fake rack DSP
// device on 127.0.0.1 heartbeat to the real services, which the application's
// own start-up wires to the real proxy managers and the physical-device
// registry. Loopback only, ports picked free, every wait bounded.

#include "app/ProxyManagerRegistration.h"

#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteClasses.h"
#include "dante/XDanteProcessDeviceList.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/ServiceLifecycle.h"
#include "services/XIP232Service.h"
#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"
#include "transport/compact/XHalvoranMessage.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XSystemSettings.h"

#include "containers/XBaseDevice.h"
#include "containers/XProjectContainer.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "model/XConnectivityComponent.h"

#include "LoopbackServiceSetup.h"
#include "XFakeCompactDevice.h"
#include "XFakeMessageBoxPresenter.h"
#include "XFakeCanvasEditor.h"
#include "XFakeRackDevice.h"
#include "XMessageLoop.h"
#include "XPopupMenuItems.h"
#include "XProjectViewClasses.h"
#include "XScopedShippedDefinitions.h"
#include "XScopedTextTables.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <array>
#include <functional>

namespace
{
    const XFakeCompactDevice::Mac compactMac { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
    constexpr juce::uint64 compactKey = 0x001122334455ull;

    const juce::String rackMac ("00-1D-C1-00-00-2A");
    constexpr juce::uint64 rackKey = 0x001DC100002Aull;

    const juce::String ownMac ("02-00-00-00-00-01");

    // Models of the shipped device library: a compact DSP and a rack DSP.
    constexpr const char* compactModel = "HALVORAN_0808";
    constexpr const char* rackModel = "DRAVIK_1U";

    // Heartbeats of one rack device closer than 100 ms count as one.
    constexpr int heartbeatPeriodMilliseconds = 150;

    /** The shell's part: the proxy managers and the registry join and leave
        the services as the application has them do. */
    class ProxyManagerShell final : public ServiceLifecycle::Shell
    {
    public:
        void registerServiceListeners() override    { ProxyManagerRegistration::registerWithServices(); }
        void unregisterServiceListeners() override  { ProxyManagerRegistration::unregisterFromServices(); }
        void danteProcessingStopped() override      {}
    };

    XFakeRackDevice::Segments withValue (XFakeRackDevice::Segments segments, const juce::String& target,
                                         const juce::String& value)
    {
        for (auto& segment : segments)
            if (segment.first == target)
                segment.second = value;

        return segments;
    }

    bool isDeviceInfoRequest (const XFakeCompactDevice::Bytes& frame)
    {
        // Payload type 1 (CPU) at byte 17, the command big-endian at 19 and 20.
        return frame.size() > 20 && frame[17] == 1 && frame[19] == 0 && frame[20] == 0x0E;
    }

    //==============================================================================
    class DiscoveryRoad : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (definitions.isLoaded());
            ASSERT_TRUE (compact.isReady() && compact.getTcpPort() > 0);
            ASSERT_TRUE (rack.isListening());

            // A discovery road ends the process's network timer for good: one road per process.
            if (XNetworkTimerManager::XgetInstance() == nullptr)
            {
                GTEST_SKIP() << "runs in a process of its own (ctest runs each suite in one)";
            }

            XregisterProxyClasses();
            XregisterDanteClasses();

            auto& systemSettings = XSystemSettings::XgetSystemSettings();
            systemSettings.offline = false;
            systemSettings.localAddresses.clear();
            previousOwnIdentity = XHalvoranMessage::XgetOwnDeviceID();

            std::array<juce::uint8, 6> mac {};
            ASSERT_TRUE (XUtility::XparseMACAddress (ownMac, mac.data()));
            LoopbackServiceSetup::setOwnIdentity (identity, mac);
            ASSERT_TRUE (LoopbackServiceSetup::pickServicePorts (settings));
            settings.compactDevicePort = compact.getPort();
            settings.compactDeviceTcpPort = compact.getTcpPort();
            settings.rackDevicePort = rack.getUdpPort();
            settings.serialBridgePort = rack.getUdpPort();

            // The rack answers what discovery asks over TCP: its information and keep-alives.
            const auto port = juce::String (rack.getPort());
            rack.setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));
            rack.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", {
                { "/Int/SrcMac", rackMac }, { "/Int/DestMac", ownMac }, { "/Sys/Ip", "127.0.0.1" },
                { "/Sys/CtrlPort", port }, { "/Sys/UpdatePort", port }, { "/Sys/Mac", rackMac },
                { "/Dev/Model", rackModel }, { "/Dev/Name", "Rack" } }));

            ServiceLifecycle::createServices();
            XIP232Service::getInstance().setLoopStep (20);
            lifecycle = std::make_unique<ServiceLifecycle> (shell, settings);
        }

        void TearDown() override
        {
            if (lifecycle != nullptr)
                lifecycle->stopServices();

            lifecycle.reset();
            ProxyManagerRegistration::unregisterFromServices();
            ProxyManagerRegistration::deleteManagers();
            XPhysicalDeviceManager::waitForDeletedRegistriesListWrites();
            XProxyProcessorPool::XdeleteInstance();
            ServiceLifecycle::deleteServices();
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
            XNetworkTimerManager::XshutdownInstance();
            XNetworkThreadCleanupManager::XshutdownInstance();
            XHalvoranMessage::XsetOwnDeviceID (previousOwnIdentity);
        }

        //==============================================================================
        /** One heartbeat of each device; unless told otherwise, the compact
            device answers every device-information request that reached it since. */
        void beat (bool answerRequests = true)
        {
            compact.send (settings.compactServicePort, compact.cpuFrame (0x8000));

            const auto heartBeat = withValue (XFakeRackDevice::heartBeatSegments (rackMac, "127.0.0.1", rack.getPort()),
                                              "/Dev/Model", rackModel);
            rack.sendDatagram (settings.rackServiceLocalPort, XFakeRackDevice::textFrame ("HeartBeat", heartBeat));

            if (! answerRequests)
                return;

            const auto received = compact.getReceived();

            for (; answered < received.size(); ++answered)
            {
                if (! isDeviceInfoRequest (received[answered]))
                    continue;

                XFakeCompactDevice::DeviceInfo info;
                info.mac = compactMac;
                info.name = "Stage left";
                info.model = compactModel;
                info.ip = { 127, 0, 0, 1 };
                compact.send (settings.compactServicePort, compact.deviceInfoFrame (info));
            }
        }

        /** Runs the message loop (the service threads announce new proxies
            under the message-manager lock) until the condition holds or the
            time is up; with heartbeats, both devices keep beating meanwhile. */
        bool runUntil (const std::function<bool()>& condition, bool heartbeats, int timeoutMilliseconds = 20000)
        {
            const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
            auto nextBeat = 0.0;

            while (juce::Time::getMillisecondCounterHiRes() < end)
            {
                if (heartbeats && juce::Time::getMillisecondCounterHiRes() >= nextBeat)
                {
                    beat();
                    nextBeat = juce::Time::getMillisecondCounterHiRes() + heartbeatPeriodMilliseconds;
                }

                dispatchPendingMessages();

                if (condition())
                    return true;

                juce::Thread::sleep (2);
            }

            return condition();
        }

        static XPhysicalDevice* deviceOf (juce::uint64 key)
        {
            auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
            return registry != nullptr ? registry->findDevice (key) : nullptr;
        }

        static bool isOnline (juce::uint64 key)
        {
            auto* device = deviceOf (key);
            return device != nullptr && device->XisDeviceOnline();
        }

        /** The records the list file holds, read back as the registry reads them. */
        static std::vector<std::unique_ptr<XDeviceID>> listedRecords()
        {
            std::vector<std::unique_ptr<XDeviceID>> records;
            const auto root = juce::parseXML (XPhysicalDeviceManager::getDeviceListFile());

            if (root == nullptr)
                return records;

            for (auto* list : root->getChildWithTagNameIterator ("DEVICES"))
            {
                for (auto* element : list->getChildIterator())
                {
                    std::unique_ptr<XDeviceID> record;

                    if (element->hasTagName ("DEVICE_HALVORAN"))
                        record = std::make_unique<XHalvoranDeviceID>();
                    else if (element->hasTagName ("DEVICE_DRAVIK"))
                        record = std::make_unique<XDravikDeviceID>();

                    if (record != nullptr && record->XloadXMLElement (*element))
                        records.push_back (std::move (record));
                }
            }

            return records;
        }

        static const XDeviceID* findRecord (const std::vector<std::unique_ptr<XDeviceID>>& records, juce::uint64 key)
        {
            for (auto& record : records)
                if (record->XgetID() == key)
                    return record.get();

            return nullptr;
        }

        // The shipped definitions, in a sandboxed application folder that also takes the list file.
        XScopedShippedDefinitions definitions;
        juce::ScopedJuceInitialiser_GUI gui;

        XFakeCompactDevice compact { compactMac };
        XFakeRackDevice rack;
        size_t answered = 0;

        ServiceNetworkSettings settings;
        XHalvoranDeviceID identity;
        XFakeMessageBoxPresenter presenter;
        ProxyManagerShell shell;
        std::unique_ptr<ServiceLifecycle> lifecycle;

    private:
        const XDeviceID* previousOwnIdentity = nullptr;
    };
}

//==============================================================================
TEST_F (DiscoveryRoad, DevicesAppearGoOnlineGoOfflineOnTheFourthSilentTickAndComeBackFromTheList)
{
    lifecycle->startServices (&identity);
    ASSERT_TRUE (lifecycle->isOnline());
    EXPECT_TRUE (presenter.shown.empty()) << "a service port could not be bound";

    // Discovery: heartbeats, device information, proxies, physical devices, online.
    // The rack's information is fetched away from the heartbeat: it may come online first.
    ASSERT_TRUE (runUntil ([] { return isOnline (compactKey) && isOnline (rackKey) && deviceOf (rackKey)->getName() == "Rack"; }, true))
        << "compact " << (deviceOf (compactKey) != nullptr) << ", rack " << (deviceOf (rackKey) != nullptr);

    auto* compactDevice = deviceOf (compactKey);
    auto* rackDevice = deviceOf (rackKey);
    EXPECT_NE (dynamic_cast<XHalvoranDSPPhysicalDevice*> (compactDevice), nullptr);
    EXPECT_NE (dynamic_cast<XDravikDSPPhysicalDevice*> (rackDevice), nullptr);
    EXPECT_EQ (compactDevice->getName(), "Stage left");
    EXPECT_EQ (rackDevice->getName(), "Rack");
    EXPECT_EQ (XPhysicalDeviceManager::getInstanceIfExists()->getNumDevices(), 2);

    auto* compactProxy = compactDevice->getDeviceProxy();
    auto* rackProxy = rackDevice->getDeviceProxy();
    ASSERT_NE (compactProxy, nullptr);
    ASSERT_NE (rackProxy, nullptr);

    // Everything in flight arrives: the answers to requests reload the compact countdown too.
    runUntil ([] { return false; }, true, 500);

    // The devices fall silent, the rack over TCP too: its answer to an information fetch the
    // rack service makes on its own, which a loaded machine may run late, is a report as well.
    rack.setStandingReply ("DevInfo", {});
    rack.setStandingReply ("KeepAlive", {});

    // The heartbeats stop. Their last reports reload both countdowns; from
    // then on no tick of the real timer is dispatched, only the test's own.
    const int reloaded = XSystemSettings::XgetSystemSettings().offlineTolerance;
    ASSERT_EQ (reloaded, 3);
    auto* timer = XNetworkTimerManager::XgetInstance();
    ASSERT_NE (timer, nullptr);
    bool bothReloaded = false;

    for (int attempt = 0; attempt < 5 && ! bothReloaded; ++attempt)
    {
        timer->timerCallback();
        beat (false);
        bothReloaded = runUntil ([&] { return compactProxy->getHeartbeatCountdown() == reloaded
                                              && rackProxy->getHeartbeatCountdown() == reloaded; }, false, 900);
    }

    ASSERT_TRUE (bothReloaded) << compactProxy->getHeartbeatCountdown() << " " << rackProxy->getHeartbeatCountdown();

    for (int tick = 1; tick <= 3; ++tick)
    {
        timer->timerCallback();
        EXPECT_TRUE (compactDevice->XisDeviceOnline()) << "tick " << tick;
        EXPECT_TRUE (rackDevice->XisDeviceOnline()) << "tick " << tick;
    }

    timer->timerCallback();
    EXPECT_FALSE (compactDevice->XisDeviceOnline()) << "tick 4";
    EXPECT_FALSE (rackDevice->XisDeviceOnline()) << "tick 4";
    EXPECT_EQ (deviceOf (compactKey), compactDevice) << "an offline device stays registered";
    EXPECT_EQ (deviceOf (rackKey), rackDevice) << "an offline device stays registered";

    // The list holds both, with what their information said.
    dispatchPendingMessages();
    XPhysicalDeviceManager::getInstanceIfExists()->waitForListWrites();

    {
        const auto records = listedRecords();
        const auto* compactRecord = findRecord (records, compactKey);
        const auto* rackRecord = findRecord (records, rackKey);
        ASSERT_NE (compactRecord, nullptr);
        ASSERT_NE (rackRecord, nullptr) << XPhysicalDeviceManager::getDeviceListFile().loadFileAsString();
        EXPECT_NE (dynamic_cast<const XHalvoranDeviceID*> (compactRecord), nullptr);
        EXPECT_NE (dynamic_cast<const XDravikDeviceID*> (rackRecord), nullptr);
        EXPECT_EQ (compactRecord->XgetModelName(), compactModel);
        EXPECT_EQ (rackRecord->XgetModelName(), rackModel);
        EXPECT_EQ (compactRecord->XgetName(), "Stage left");
        EXPECT_EQ (rackRecord->XgetName(), "Rack");
    }

    // Shut-down as the application does it, then a new start without devices.
    lifecycle->stopServices();
    lifecycle.reset();
    ProxyManagerRegistration::deleteManagers();
    ASSERT_EQ (XPhysicalDeviceManager::getInstanceIfExists(), nullptr);

    ProxyManagerRegistration::registerWithServices();
    auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
    ASSERT_NE (registry, nullptr);

    // The list is read on a thread of its own; its devices come back through the message loop.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (registry->isReadingDeviceList() && juce::Time::getMillisecondCounter() < deadline)
        if (dispatchPendingMessages() == 0)
            juce::Thread::sleep (1);

    EXPECT_EQ (registry->getNumDevices(), 2);

    auto* compactAgain = deviceOf (compactKey);
    auto* rackAgain = deviceOf (rackKey);
    ASSERT_NE (compactAgain, nullptr);
    ASSERT_NE (rackAgain, nullptr);
    EXPECT_NE (dynamic_cast<XHalvoranDSPDeviceProxy*> (compactAgain->getDeviceProxy()), nullptr);
    EXPECT_NE (dynamic_cast<XDravikDSPDeviceProxy*> (rackAgain->getDeviceProxy()), nullptr);
    EXPECT_FALSE (compactAgain->XisDeviceOnline());
    EXPECT_FALSE (rackAgain->XisDeviceOnline());
    EXPECT_EQ (compactAgain->getName(), "Stage left");
    EXPECT_EQ (rackAgain->getName(), "Rack");
}

//==============================================================================
using DiscoveredDeviceMapping = DiscoveryRoad;

TEST_F (DiscoveredDeviceMapping, ADesignOfTheLibraryOffersTheDiscoveredDeviceOfItsModelAndMapsIt)
{
    ASSERT_TRUE (XregisterProjectViewClassesOnce());
    XScopedTextTables texts;
    XGUIStyle::XbuildSharedResources();

    lifecycle->startServices (&identity);
    ASSERT_TRUE (runUntil ([] { return isOnline (compactKey) && isOnline (rackKey) && deviceOf (rackKey)->getName() == "Rack"; }, true));

    struct Case { int typeID; juce::uint64 key; const char* item; };
    const Case cases[] = { { 701001, rackKey, "1000001 Rack <00-1D-C1-00-00-2A>" },
                           { 700000, compactKey, "1000001 Stage left <00-11-22-33-44-55>" } };

    {
        std::unique_ptr<XProjectContainer> project (dynamic_cast<XProjectContainer*> (XBaseObject::XcreateObject (130001).release()));
        ASSERT_NE (project, nullptr);
        XFakeCanvasEditor editor;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.item);

            // Designed offline: a device of the library entry, not mapped, and its block on the project view.
            auto created = XBaseObject::XcreateObject (c.typeID, project.get());
            auto* design = dynamic_cast<XBaseDevice*> (created.get());
            ASSERT_NE (design, nullptr);
            dynamic_cast<XConnectivityComponent&> (*created).XreConstructIOPointsFromDefinition();
            project->XaddChild (std::move (created));
            auto block = dynamic_cast<XBaseObject*> (design)->xcreateGUIComponentFromTypeID<XDeviceGUIComponent> (&editor);
            ASSERT_NE (block, nullptr);
            block->XobjectInitialize();

            juce::PopupMenu menu;
            block->XbuildPopupMenu (menu);
            EXPECT_EQ (XsubmenuItems (menu, "Map Physical Device ..."), juce::StringArray (c.item));

            block->XperformPopupAction (1000001);
            EXPECT_EQ (design->getMappedDeviceKey(), c.key);
            EXPECT_EQ (design->getMappedPhysicalDevice(), deviceOf (c.key));
            design->XunmapPhysicalDevice();
        }
    }

    XGUIStyle::XreleaseSharedResources();
}
