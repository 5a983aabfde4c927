/*
 * Checks that registering the managers connects them to their services, that unregistering cuts
 * them off, and that deleting them drops what they held. Each test goes through register,
 * unregister and delete in that order and looks at the managers between the steps. Input is fed
 * straight into the service handlers on the test's own thread, so no network device takes part.
 * The managers and services are process-wide singletons, so the fixture takes them down after each
 * test to keep one test's state out of the next.
 */
#include "app/ProxyManagerRegistration.h"

#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteClasses.h"
#include "dante/XDanteDeviceProxyManager.h"
#include "dante/XDanteProcessDeviceList.h"
#include "proxies/DanteProxyManagerRole.h"
#include "proxies/ProxyRetirement.h"
#include "proxies/XDSPProxyManager.h"
#include "proxies/XIP232DeviceProxyManager.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XProxyClasses.h"
#include "services/XDravikService.h"
#include "services/XGenericDSPService.h"
#include "services/XHalvoranService.h"
#include "services/XIP232Service.h"
#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"

#include "XMessageLoop.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
    class ProxyManagerRegistrationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The sandbox comes before the class registrations and goes last in TearDown, so
            // everything made in a test lives inside it.
            sandbox = std::make_unique<XSettingsSandbox>();
            XregisterProxyClasses();
            XregisterDanteClasses();
        }

        void TearDown() override
        {
            // Repeats what the tests do themselves, because a failed ASSERT leaves a test before
            // its own unregister and delete steps. The managers go before the services they are
            // registered with.
            ProxyManagerRegistration::unregisterFromServices();
            ProxyManagerRegistration::deleteManagers();
            // As the command pool's deletion does at shut-down: the retired proxies are deleted here.
            ProxyRetirement::waitUntilAllDeleted();
            // A deleted registry may still have a list write under way; it has to end before the
            // sandbox goes.
            XPhysicalDeviceManager::waitForDeletedRegistriesListWrites();
            XIP232Service::deleteInstance();
            XHalvoranService::deleteInstance();
            XDravikService::deleteInstance();
            XGenericDSPService::deleteInstance();
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
            XNetworkTimerManager::XshutdownInstance();
            XNetworkThreadCleanupManager::XshutdownInstance();
            sandbox.reset();
        }

        /** A serial bridge's discovery reply, as the service's processor threads hand it on. */
        static void bridgeReplies (juce::uint8 lastMacByte)
        {
            // A bridge at 10.0.0.<n>/24 (addresses reversed), 115200 baud (little-endian).
            juce::MemoryBlock reply ((size_t) XIP232Service::replySize, true);
            // The address fills bytes 0 to 5 and only its last byte varies, so each value passed
            // in stands for a different bridge.
            const juce::uint8 mac[] = { 0x02, 0x11, 0x22, 0x33, 0x44, lastMacByte };
            // Stored last byte first: for 0x55 the bytes 85, 0, 0, 10 mean 10.0.0.85.
            const juce::uint8 ip[] = { lastMacByte, 0, 0, 10 };
            // Read from the low byte up this is 0x01C200, which is 115200.
            const juce::uint8 baud[] = { 0x00, 0xC2, 0x01 };
            const juce::uint8 mask[] = { 0, 255, 255, 255 };
            reply.copyFrom (mac, 0, sizeof (mac));
            reply.copyFrom (ip, 13, sizeof (ip));
            reply.copyFrom (baud, 24, sizeof (baud));
            reply.copyFrom (mask, 31, sizeof (mask));

            juce::uint8 result = 0;
            // Called directly, so the service has handled the reply by the time bridgeReplies
            // returns.
            XIP232Service::getInstance().XudpMessageHandler (reply, (int) reply.getSize(), result);
        }

        static XDeviceProxy* bridgeProxy (juce::uint8 lastMacByte)
        {
            // The shift binds tighter than the or, so 0x55 gives the key 0x021122334455, the same
            // six bytes that bridgeReplies puts into the reply.
            return XIP232DeviceProxyManager::XgetInstance()->XgetDeviceProxy (0x0211223344ULL << 8 | lastMacByte);
        }

        // A fixture member outlives TearDown, so JUCE's message manager is still there while the
        // managers and services are deleted.
        juce::ScopedJuceInitialiser_GUI gui;
        std::unique_ptr<XSettingsSandbox> sandbox;
    };
}

TEST_F (ProxyManagerRegistrationTest, RegisteredManagersHearTheirServiceUntilTheyLeaveAndGoWithTheirProxies)
{
    ProxyManagerRegistration::registerWithServices();

    bridgeReplies (0x55);
    auto* heard = bridgeProxy (0x55);
    ASSERT_NE (heard, nullptr);
    EXPECT_TRUE (heard->XgetOnlineFlag());

    ProxyManagerRegistration::unregisterFromServices();
    // A second address is used, so a proxy for it could only come from this reply and not from the
    // one heard before.
    bridgeReplies (0x66);
    EXPECT_EQ (bridgeProxy (0x66), nullptr) << "heard after leaving";
    // Leaving the services stops new replies but keeps the proxies already made; those go with
    // deleteManagers, after which the pointer must not be followed.
    EXPECT_EQ (bridgeProxy (0x55), heard);

    ProxyManagerRegistration::deleteManagers();
    EXPECT_EQ (bridgeProxy (0x55), nullptr) << "a manager made afresh knows no proxy";
}

TEST_F (ProxyManagerRegistrationTest, TheDSPProxyManagerFillsItsRolesWhileRegistered)
{
    ProxyManagerRegistration::registerWithServices();

    auto* dspManager = XDSPProxyManager::findInstance();
    ASSERT_NE (dspManager, nullptr);
    // All three roles have to be filled by the one manager object, and all three are emptied by
    // unregistering, while the manager itself lives on until deleteManagers.
    EXPECT_EQ (DSPProxyManagerRole::getInstance(), dspManager);
    EXPECT_EQ (DSPParameterValueSource::getInstance(), dspManager);
    EXPECT_EQ (DeviceProxyReferenceRole::getInstance(), dspManager);

    ProxyManagerRegistration::unregisterFromServices();
    EXPECT_EQ (DSPProxyManagerRole::getInstance(), nullptr);
    EXPECT_EQ (DSPParameterValueSource::getInstance(), nullptr);
    EXPECT_EQ (DeviceProxyReferenceRole::getInstance(), nullptr);

    ProxyManagerRegistration::deleteManagers();
    EXPECT_EQ (XDSPProxyManager::findInstance(), nullptr);
}

TEST_F (ProxyManagerRegistrationTest, TheDanteManagerHearsDanteControlUntilItLeavesAndIsTheDanteRoleUntilDeleted)
{
    ProxyManagerRegistration::registerWithServices();
    EXPECT_EQ (DanteProxyManagerRole::getInstance(), XDanteDeviceProxyManager::getInstanceIfExists());

    auto* devices = XDanteProcessDeviceList::XgetInstance();
    auto* amp = devices->XcreateProcessDevice ("amp");
    auto* mixer = devices->XcreateProcessDevice ("mixer");
    ASSERT_NE (amp, nullptr);
    ASSERT_NE (mixer, nullptr);

    // On the message thread the manager handles the event at once.
    XDanteBase::XgetInstance()->XdanteConmonManufacturerInfoChangedHandler (amp, {}, 0, {}, 0, {});
    EXPECT_NE (XDanteDeviceProxyManager::XgetInstance()->XgetDeviceProxyByName ("amp"), nullptr);

    ProxyManagerRegistration::unregisterFromServices();
    // The mixer was created while the manager still listened but had no event then, so only this
    // call could give it a proxy.
    XDanteBase::XgetInstance()->XdanteConmonManufacturerInfoChangedHandler (mixer, {}, 0, {}, 0, {});
    EXPECT_EQ (XDanteDeviceProxyManager::XgetInstance()->XgetDeviceProxyByName ("mixer"), nullptr) << "heard after leaving";

    ProxyManagerRegistration::deleteManagers();
    // Asked through getInstanceIfExists, since the question is whether a manager is left and not
    // what a new one would hold.
    EXPECT_EQ (XDanteDeviceProxyManager::getInstanceIfExists(), nullptr);
    EXPECT_EQ (DanteProxyManagerRole::getInstance(), nullptr);
}

TEST_F (ProxyManagerRegistrationTest, ThePhysicalDeviceRegistryFollowsTheManagersAndKeepsTheListAtShutDown)
{
    ProxyManagerRegistration::registerWithServices();
    auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
    ASSERT_NE (registry, nullptr);
    EXPECT_EQ (DiscoveredDeviceRegistry::getInstance(), registry);

    bridgeReplies (0x55);
    const auto key = 0x0211223344ULL << 8 | 0x55;
    EXPECT_NE (registry->findDevice (key), nullptr);
    // Pending messages run first and the list writes are waited for after them, so the file is
    // read only once both are through.
    dispatchPendingMessages();
    registry->waitForListWrites();
    // The file is fetched while the registry exists and read again after it is gone.
    const auto list = XPhysicalDeviceManager::getDeviceListFile();
    EXPECT_TRUE (list.loadFileAsString().contains ("<DEVICE_IP232"));

    ProxyManagerRegistration::unregisterFromServices();
    // Unregistering empties the registry in memory; the check at the end shows that this emptying
    // does not reach the saved list.
    EXPECT_EQ (registry->getNumDevices(), 0);

    ProxyManagerRegistration::deleteManagers();
    EXPECT_EQ (XPhysicalDeviceManager::getInstanceIfExists(), nullptr);
    EXPECT_EQ (DiscoveredDeviceRegistry::getInstance(), nullptr);
    // The registry is gone by now, so its remaining writes are waited for through a static call.
    XPhysicalDeviceManager::waitForDeletedRegistriesListWrites();
    EXPECT_TRUE (list.loadFileAsString().contains ("<DEVICE_IP232")) << "shut-down keeps the last list";
}
