/*
 * Tests how network proxies turn into physical devices, and how the registry of those devices is
 * kept in an XML list on disk. The first tests drive single devices with one-letter messages and
 * record what their listeners hear. The fixture tests hand proxies to an XPhysicalDeviceManager
 * through its added, removed and updated handlers, then look at findDevice, the recorded events or
 * the list file. List writes are deferred, so a test runs dispatchPendingMessages and then
 * waitForListWrites before it reads the file. Reading the list also goes on through queued
 * messages, so tests deliver them until isReadingDeviceList turns false.
 */
#include "containers/DravikDSPUnit.h"
#include "containers/HalvoranDSPUnit.h"
#include "containers/HalvoranSMUnit.h"
#include "containers/XPhysicalDeviceStatusListener.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XSystemSettings.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/StoredDeviceList.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XIP232DeviceProxyManager.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"
#include "proxies/XRackPanelProxies.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "identity/XIP232DeviceID.h"
#include "services/XHalvoranService.h"
#include "services/XIP232Service.h"

#include "containers/XPhysicalDanteDeviceStatusListener.h"

#include "XFakeDanteProxyRequests.h"
#include "XLogCapture.h"
#include "XSaveTemporaries.h"
#include "XMessageLoop.h"
#include "XNestedXml.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
    // One address in two forms: makeCompactDSP gives the bytes to the box, and a Dante proxy that
    // carries the text as its name is matched to that box. Change both together, or the attach
    // tests have no matching pair.
    const juce::uint8 dspMac[6] { 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E };
    const juce::String dspMacText ("00-1A-2B-3C-4D-5E");

    // Keeps the arguments in the order of the calls, so a test can compare the whole sequence at
    // once and notice a call too many as well as one too few.
    struct RecordingStatusListener : public XPhysicalDeviceStatusListener
    {
        void XphysicalDeviceOnlineStatusChanged (DiscoveredDevice*, juce::uint8 flag) override   { online.add (flag); }
        void XphysicalDeviceDanteProxyChanged (DiscoveredDevice*) override                      { ++danteChanges; }
        void XphysicalDeviceUSBUpgradeStateChanged (DiscoveredDevice*, bool completed, bool failed) override
        {
            // Two digits, completed and then failed: "00" is an upgrade that has started, "10" one
            // that completed and "01" one that failed.
            usb.add (juce::String ((int) completed) + juce::String ((int) failed));
        }
        void XphysicalDeviceDeleted (DiscoveredDevice*) override                                { ++deleted; }

        juce::Array<int> online;
        juce::StringArray usb;
        int danteChanges = 0, deleted = 0;
    };

    // Takes itself off the device's list from inside the callback, so the list changes while the
    // device is still going through it.
    struct LeavingListener : public XPhysicalDeviceStatusListener
    {
        void XphysicalDeviceOnlineStatusChanged (DiscoveredDevice* device, juce::uint8) override
        {
            ++calls;
            device->XremoveStatusListener (this);
        }
        int calls = 0;
    };

    // Notes each event with the device key in hexadecimal, so the bridge with key 106 shows up as
    // "6a" in the expected lists.
    struct RecordingDeviceListener : public XPhysicalDeviceListener
    {
        void XphysicalDeviceAdded (XPhysicalDevice* d) override     { events.add ("added " + juce::String::toHexString ((juce::int64) d->XgetDeviceKey())); }
        void XphysicalDeviceRemoved (XPhysicalDevice* d) override   { events.add ("removed " + juce::String::toHexString ((juce::int64) d->XgetDeviceKey())); }
        void XphysicalDeviceUpdated (XPhysicalDevice* d) override   { events.add ("updated " + juce::String::toHexString ((juce::int64) d->XgetDeviceKey())); }
        juce::StringArray events;
    };

    // The caller owns the definition and hands bare pointers to it to the proxies, so it has to be
    // kept alive for as long as they are in use.
    std::unique_ptr<XDravikDeviceDefinition> makeDefinition()
    {
        const auto element = juce::parseXML ("<DEFINITION ID=\"700001\" NAME=\"HBX\" IMAGE=\"hbx_png\" BASE_NAME=\"HBX-1\" BOOT_ID=\"0x5021\"/>");
        auto made = std::make_unique<XDravikDeviceDefinition>();
        made->XloadXML (element.get());
        return made;
    }

    // A null definition is allowed here; one test uses it to see the registry refuse such a proxy.
    // Each box made this way has the same MAC address, whatever its key.
    std::shared_ptr<XHalvoranDSPDeviceProxy> makeCompactDSP (juce::uint64 key, const XDravikDeviceDefinition* definition)
    {
        auto identity = std::make_unique<XHalvoranDeviceID>();
        identity->XsetID (key);
        identity->XsetName ("Stage DSP");
        identity->XsetMACAddress (dspMac);
        auto proxy = std::make_shared<XHalvoranDSPDeviceProxy> (std::move (identity));
        proxy->XsetDeviceDefinitionCache (definition);
        return proxy;
    }

    // The name decides what the registry does with the proxy: the text of a box's MAC address
    // makes it a part of that box, while a name such as "Desk" gives it a device of its own.
    std::shared_ptr<XDeviceProxy> makeDante (juce::uint64 key, const juce::String& name, const juce::String& productType = {})
    {
        auto identity = std::make_unique<XDanteDeviceID>();
        identity->XsetID (key);
        identity->XsetName (name);
        identity->XsetDanteProductType (productType);
        return std::make_shared<XDeviceProxy> (std::move (identity));
    }

    // The one value a rack and its Dante card have in common: the rack's record holds it as Dante
    // MAC 0 and the card's record as its own address. Keys and names differ between the two.
    const juce::uint8 cardMac[6] { 0x00, 0x1D, 0xC1, 0x00, 0x00, 0x42 };

    std::shared_ptr<XDravikDSPDeviceProxy> makeRackDSP (juce::uint64 key, const XDravikDeviceDefinition* definition)
    {
        auto identity = std::make_unique<XDravikDeviceID>();
        identity->XsetID (key);
        identity->XsetName ("Rack");
        // Needed for the card to be recognised as this rack's; the control port is left unset, so
        // a rack made here counts as one that has not answered yet.
        identity->XsetDanteMAC (0, cardMac);
        auto proxy = std::make_shared<XDravikDSPDeviceProxy> (std::move (identity));
        proxy->XsetDeviceDefinitionCache (definition);
        return proxy;
    }

    std::shared_ptr<XDeviceProxy> makeDanteCard (juce::uint64 key)
    {
        auto identity = std::make_unique<XDanteDeviceID>();
        identity->XsetID (key);
        // Deliberately no MAC text, so the card cannot be matched by name as the chip of a compact
        // box is.
        identity->XsetName ("card-name");
        identity->XsetDanteProductType ("Dravik Module");
        identity->XsetMACAddress (cardMac);
        return std::make_shared<XDeviceProxy> (std::move (identity));
    }

    juce::uint64 keyOfCase (XDeviceProxy& proxy)
    {
        return proxy.getDeviceIdentity()->XgetID();
    }

    // Needs no device definition to be accepted, which makes it the simplest device for the tests
    // that are about the list.
    std::shared_ptr<XIP232DeviceProxy> makeBridge (juce::uint64 key)
    {
        auto identity = std::make_unique<XIP232DeviceID>();
        identity->XsetID (key);
        identity->XsetName ("Bridge");
        return std::make_shared<XIP232DeviceProxy> (std::move (identity));
    }
}

//==============================================================================
TEST (PhysicalDevice, WithoutProxyAnswersDefaultsAndIgnoresActions)
{
    RecordingStatusListener listener;
    // With a null proxy the getters must fall back to fixed answers, and key 0 stands for no
    // device.
    XPhysicalDevice device (nullptr);
    device.XaddStatusListener (&listener);

    EXPECT_EQ (device.XgetManufacturerName(), "Unknown");
    EXPECT_EQ (device.XgetDeviceTypeName(), "device_default_png");
    EXPECT_EQ (device.XgetNetworkViewObjectID(), 410000);
    EXPECT_EQ (device.XgetDeviceKey(), 0u);

    // Covers the messages and the address query below. Interface 2 is out of range, but without a
    // Dante proxy that must not be logged either.
    XLogCapture log;
    for (auto* message : { "c", "N", "l", "e", "p" })
        device.actionListenerCallback (message);

    EXPECT_TRUE (listener.online.isEmpty());
    EXPECT_FALSE (device.XgetDanteDeviceIp (2).has_value());
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
    device.XremoveStatusListener (&listener);
}

// An interface number out of range must give the default answer and exactly one log line. The
// prefix of that line shows which class answered: the Dante device logs address and speed as
// XDanteDevice, but its clock state still as XPhysicalDevice.
TEST (PhysicalDevice, ABadInterfaceNumberIsLoggedUnderItsOwnerOnlyWithADanteProxy)
{
    XFakeDanteProxyRequests requests;
    auto definition = makeDefinition();
    auto dsp = makeCompactDSP (5, definition.get());
    // The chip's name is the box's MAC text, but here it is attached by hand with XsetDanteProxy,
    // as no registry takes part.
    auto chip = makeDante (8, dspMacText);
    auto dante = makeDante (7, "Desk");
    XHalvoranDSPPhysicalDevice box (dsp.get());
    box.XsetDanteProxy (chip.get());
    XDantePhysicalDevice danteDevice (dante.get());

    // The call is wrapped in a function so that it runs inside the loop, after that case's log
    // capture has been set up.
    struct Case { const char* name; std::function<bool()> answersDefault; const char* logged; };

    const Case cases[] = {
        { "box address", [&] { return ! box.XgetDanteDeviceIp (2).has_value(); },
          "XPhysicalDevice->XgetDanteDeviceIp: Invalid interface Number 2" },
        { "box flags", [&] { return box.XgetDanteInterfaceFlags (-1) == 0; },
          "XPhysicalDevice->XgetDanteInterfaceFlags: Invalid interface Number -1" },
        { "Dante device address", [&] { return ! danteDevice.XgetDanteDeviceIp (2).has_value(); },
          "XDanteDevice->XgetDanteDeviceIp: Invalid interface Number 2" },
        { "Dante device speed", [&] { return danteDevice.XgetDanteInterfaceSpeed (3) == 0; },
          "XDanteDevice->XgetDanteInterfaceSpeed: Invalid interface Number 3" },
        { "Dante device clock state", [&] { return danteDevice.XgetDanteDeviceClockState (2) == 0; },
          "XPhysicalDevice->XgetDanteDeviceClockState: Invalid interface Number 2" },
    };

    for (auto& c : cases)
    {
        // A new capture for each case, so the count of one line below belongs to this call alone.
        XLogCapture log;
        EXPECT_TRUE (c.answersDefault()) << c.name;
        EXPECT_TRUE (log.hasMessage (c.logged)) << c.name << "\n" << log.getMessages().joinIntoString ("\n");
        EXPECT_EQ (log.getMessages().size(), 1) << c.name;
    }

    // Still zero after five bad calls: the range is checked before anything is read from the Dante
    // proxy.
    EXPECT_EQ (requests.interfaceReads, 0);

    // Without a Dante proxy the same calls are silent.
    XIP232PhysicalDevice bridge (nullptr);
    XLogCapture log;
    EXPECT_FALSE (bridge.XgetDanteDeviceIp (2).has_value());
    EXPECT_EQ (bridge.XgetDanteDeviceClockState (5), 0);
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
}

namespace
{
    // Writes a call as flag, channel and name, so "1 5 tx5" means flag true, channel 5, name
    // "tx5".
    struct RecordingDanteListener : public XPhysicalDanteDeviceStatusListener
    {
        void XdanteTransmitChannelNameChanged (bool flag, int channel, const juce::String& name) override
        {
            calls.add (juce::String ((int) flag) + " " + juce::String (channel) + " " + name);
        }
        juce::StringArray calls;
    };
}

// The letter chooses the flag, "u" for false and "D" for true, and the number after the @ is the
// channel. A message without a number counts as channel 0, and "K@3" is not a transmit name
// message, so four messages give three calls.
TEST (PhysicalDevice, TransmitNameMessagesCarryTheirIndexAndFlag)
{
    XFakeDanteProxyRequests requests;
    auto dante = makeDante (7, "Desk");
    XDantePhysicalDevice device (dante.get());
    RecordingDanteListener listener;
    device.XaddDanteStatusListener (&listener);

    for (auto* message : { "u@5", "D@5", "u", "K@3" })
        device.actionListenerCallback (message);

    EXPECT_EQ (listener.calls, juce::StringArray ({ "0 5 tx5", "1 5 tx5", "0 0 tx0" }));
    device.XremoveDanteStatusListener (&listener);
}

TEST (PhysicalDevice, ChannelRequestsReachTheDanteProxyOnlyWhenThereIsOne)
{
    XFakeDanteProxyRequests requests;
    // The request on a device without a proxy must be dropped, so the fake's record is still empty
    // afterwards.
    XPhysicalDevice without (nullptr);
    without.XconfigClearDeviceReceiveChannel (3);
    EXPECT_TRUE (requests.requests.isEmpty());

    auto dante = makeDante (7, "Desk");
    XDantePhysicalDevice device (dante.get());
    device.XconfigConnectDeviceReceiveChannel (2, "out1", "mixer");
    device.XconfigSetDeviceTransmitChannelMute (4, true);
    EXPECT_EQ (requests.requests, juce::StringArray ({ "connect 2 out1@mixer", "mute 4 1" }));

    // Interface 1 is within range, unlike the 2 refused above, so this query gets a real address.
    EXPECT_EQ (device.XgetDanteDeviceIp (1), (std::array<juce::uint8, 4> { 10, 0, 0, 1 }));
}

// The message only prompts the device to compare its proxy's flag with the last one. The first "c"
// finds it offline as before and says nothing, the second reports 1, the first "N" finds no
// change, and the last one reports 0.
TEST (PhysicalDevice, OnlineChangesReachTheListenerOnlyOnAChange)
{
    auto bridge = makeBridge (3);
    XIP232PhysicalDevice device (bridge.get());
    RecordingStatusListener listener;
    device.XaddStatusListener (&listener);
    // Added a second time on purpose: a listener must be held once, or the result would be 1, 1,
    // 0, 0.
    device.XaddStatusListener (&listener);

    device.actionListenerCallback ("c");
    bridge->XsetOnlineFlag (true);
    device.actionListenerCallback ("c");
    device.actionListenerCallback ("N");
    bridge->XsetOnlineFlag (false);
    device.actionListenerCallback ("N");

    EXPECT_EQ (listener.online, juce::Array<int> ({ 1, 0 }));
    device.XremoveStatusListener (&listener);
}

// The leaving listener drops out during the first change and so counts one call, while the staying
// one must hear both changes, 1 and then 0.
TEST (PhysicalDevice, AListenerMayLeaveDuringItsCall)
{
    auto bridge = makeBridge (3);
    XIP232PhysicalDevice device (bridge.get());
    RecordingStatusListener staying;
    LeavingListener leaving;
    device.XaddStatusListener (&staying);
    device.XaddStatusListener (&leaving);

    bridge->XsetOnlineFlag (true);
    device.actionListenerCallback ("c");
    bridge->XsetOnlineFlag (false);
    device.actionListenerCallback ("c");

    EXPECT_EQ (leaving.calls, 1);
    EXPECT_EQ (staying.online, juce::Array<int> ({ 1, 0 }));
    device.XremoveStatusListener (&staying);
}

// The three letters map to the pair of completed and failed: "l" gives neither, "m" gives
// completed, "n" gives failed.
TEST (PhysicalDevice, CompactUsbLettersReportStartedCompletedAndFailed)
{
    auto definition = makeDefinition();
    auto proxy = makeCompactDSP (5, definition.get());
    XHalvoranDSPPhysicalDevice device (proxy.get());
    RecordingStatusListener listener;
    device.XaddStatusListener (&listener);

    for (auto* message : { "l", "m", "n" })
        device.actionListenerCallback (message);

    EXPECT_EQ (listener.usb, juce::StringArray ({ "00", "10", "01" }));
    device.XremoveStatusListener (&listener);
}

TEST (PhysicalDevice, TellsItsListenersOfItsDeletion)
{
    // Declared outside the inner block so that it outlives the device and can take the call made
    // while the device is destroyed. It stays registered until then.
    RecordingStatusListener listener;
    {
        XPhysicalDevice device (nullptr);
        device.XaddStatusListener (&listener);
    }
    EXPECT_EQ (listener.deleted, 1);
}

//==============================================================================
namespace
{
    // Gives each test its own settings sandbox and an empty registry with a recording listener. A
    // test wraps its proxies in hold, passes the bare pointers to the manager's handlers, and
    // leaves the clearing up to TearDown.
    class PhysicalDevices : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Made before the manager and given up last in TearDown, so the registry spends its
            // whole life inside the sandbox.
            sandbox = std::make_unique<XSettingsSandbox>();
            XregisterProxyClasses();
            definition = makeDefinition();
            manager = std::make_unique<XPhysicalDeviceManager>();
            // Removals have a registration of their own. Putting one recorder in both lists keeps
            // added, updated and removed events in a single sequence.
            manager->XaddListener (&listener);
            manager->XaddRemovedListener (&listener);
        }

        void TearDown() override
        {
            // The order matters. The registry first leaves the proxy managers, which also writes a
            // change still pending, and is then deleted before the singletons it was registered
            // with.
            manager->XunregisterProxyListeners();
            manager.reset();
            XIP232DeviceProxyManager::XdeleteInstance();
            XHalvoranDeviceProxyManager::XdeleteInstance();
            XDravikDeviceProxyManager::XdeleteInstance();
            XProxyProcessorPool::XdeleteInstance();
            // Delivers what the deleted objects left in the queue while the services and the
            // sandbox are still there, so that it does not run in the next test.
            dispatchPendingMessages();
            XHalvoranService::deleteInstance();
            XIP232Service::deleteInstance();
            sandbox.reset();
        }

        juce::File listFile() const     { return XPhysicalDeviceManager::getDeviceListFile(); }

        /** Reads the stored list as the start-up does and delivers messages
            until its devices are back (or ten seconds are up). */
        bool readList()
        {
            // Registering only starts the reading; the devices come back through messages, so
            // nothing more happens until the loop below delivers them.
            const bool started = manager->XregisterProxyListeners();
            const auto deadline = juce::Time::getMillisecondCounter() + 10000;

            // Sleeps only when no message was waiting, so a long list is taken in without pauses
            // while an idle wait does not spin.
            while (manager->isReadingDeviceList() && juce::Time::getMillisecondCounter() < deadline)
                if (dispatchPendingMessages() == 0)
                    juce::Thread::sleep (1);

            // A refused or damaged list also gives true, because the reading has then ended, with
            // no devices. False means that the start failed or the time ran out.
            return started && ! manager->isReadingDeviceList();
        }

        // The first member is destroyed last. The registry's devices point to these proxies
        // without owning them, so they must still exist when the manager goes.
        std::vector<std::shared_ptr<XDeviceProxy>> proxies;
        std::unique_ptr<XSettingsSandbox> sandbox;
        std::unique_ptr<XDravikDeviceDefinition> definition;
        std::unique_ptr<XPhysicalDeviceManager> manager;
        RecordingDeviceListener listener;

        // Proxies outlive the registry, as they would the application's devices.
        template <typename Proxy>
        std::shared_ptr<Proxy> hold (std::shared_ptr<Proxy> proxy)
        {
            // Stored as the base class but returned with its own type, so a test can go on calling
            // the derived class's methods.
            proxies.push_back (proxy);
            return proxy;
        }
    };
}

// The DSP class depends on its definition, so the proxy is refused with a log line. Other classes
// do not: bridges, Dante devices and site managers are accepted without one.
TEST_F (PhysicalDevices, ADSPProxyWithoutDefinitionGetsNoDevice)
{
    auto proxy = hold (makeCompactDSP (5, nullptr));
    XLogCapture log;
    manager->XproxyAddedHandler (proxy.get());

    EXPECT_TRUE (log.hasMessage ("XPhysicalDeviceManager::XproxyAddedHandler: Halvoran DSP Device Definition is null. Abort Adding Device!"));
    EXPECT_EQ (manager->getNumDevices(), 0);
}

TEST_F (PhysicalDevices, APlainCompactProxyIsAnUnexpectedType)
{
    auto identity = std::make_unique<XHalvoranDeviceID>();
    identity->XsetID (9);
    // An object of the general class itself. None of the concrete device classes fits it, and the
    // manager must refuse it rather than choose one that comes close.
    XHalvoranDeviceProxy proxy (std::move (identity));
    XLogCapture log;
    manager->XproxyAddedHandler (&proxy);

    EXPECT_TRUE (log.hasMessage ("XPhysicalDeviceManager::XproxyAddedHandler: Unexpected Proxy Type \""
                                 + juce::String (proxy.XgetObjectTypeID()) + "\". Abort Adding Device!"))
        << log.getMessages().joinIntoString ("\n");
    EXPECT_EQ (manager->getNumDevices(), 0);
}

TEST_F (PhysicalDevices, ProxiesGetDevicesOfTheirClassAndLeaveWithThem)
{
    auto dsp = hold (makeCompactDSP (5, definition.get()));
    auto bridge = hold (makeBridge (106));
    auto dante = hold (makeDante (7, "Desk"));

    // The list needs one element type, so the two derived pointers are cast; makeDante already
    // returns the base class.
    for (XDeviceProxy* proxy : { (XDeviceProxy*) dsp.get(), (XDeviceProxy*) bridge.get(), dante.get() })
        manager->XproxyAddedHandler (proxy);

    ASSERT_EQ (manager->getNumDevices(), 3);
    EXPECT_EQ (manager->findDevice (5)->XgetNetworkViewObjectID(), 410002);
    EXPECT_NE (dynamic_cast<XIP232PhysicalDevice*> (manager->findDevice (106)), nullptr);
    EXPECT_NE (dynamic_cast<XDantePhysicalDevice*> (manager->findDevice (7)), nullptr);
    EXPECT_EQ (manager->XgetPhysicalDevice (5)->XgetDeviceName(), "Stage DSP");

    manager->XproxyRemovedHandler (bridge.get());
    EXPECT_EQ (manager->findDevice (106), nullptr);
    // Keys are in hexadecimal, so 106 reads 6a. The order of arrival is kept, and three proxies
    // that have nothing to do with each other cause no "updated" event.
    EXPECT_EQ (listener.events, juce::StringArray ({ "added 5", "added 6a", "added 7", "removed 6a" }));
}

TEST_F (PhysicalDevices, AProxyAnnouncedBeforeTheOneItReplacedIsAnnouncedGoneGetsTheDevice)
{
    // A manager's threads announce a key's removed proxy and its replacement
    // in either order; the device must end with the proxy that is left.
    struct Case { const char* name; bool replacementGoesFirst; int devicesLeft; };

    // In the first case the second proxy for key 106 waits without an event; when the replaced one
    // goes, the device is removed and made again for the replacement, giving added, removed,
    // added. In the second case the replacement is gone before it could take over, so there is one
    // added, one removed and no device left.
    for (const auto& c : { Case { "the replaced proxy goes", false, 1 },
                           Case { "the replacement goes first, then the replaced one", true, 0 } })
    {
        SCOPED_TRACE (c.name);
        auto replaced = hold (makeBridge (106));
        auto replacement = hold (makeBridge (106));
        // The recorder belongs to the fixture, so it still holds the events of the case before.
        listener.events.clear();

        manager->XproxyAddedHandler (replaced.get());
        manager->XproxyAddedHandler (replacement.get());

        if (c.replacementGoesFirst)
            manager->XproxyRemovedHandler (replacement.get());

        manager->XproxyRemovedHandler (replaced.get());

        ASSERT_EQ (manager->getNumDevices(), c.devicesLeft);

        if (c.devicesLeft == 1)
        {
            EXPECT_EQ (manager->findDevice (106)->getDeviceProxy(), replacement.get());
            EXPECT_EQ (listener.events, juce::StringArray ({ "added 6a", "removed 6a", "added 6a" }));
            // Takes the surviving device away as well, so the next case starts with key 106 free.
            manager->XproxyRemovedHandler (replacement.get());
        }
        else
        {
            EXPECT_EQ (listener.events, juce::StringArray ({ "added 6a", "removed 6a" }));
        }

        EXPECT_EQ (manager->getNumDevices(), 0);
    }
}

// The chip may turn up before its box. It is then held back without a device, and the box that
// arrives later picks it up: "added 5" for the box, "updated 5" for the attached chip. The
// lower-case name shows that the match ignores case.
TEST_F (PhysicalDevices, ADanteChipNamedWithTheDSPMacWaitsAndIsAttachedWhenTheDSPComes)
{
    auto dante = hold (makeDante (7, dspMacText.toLowerCase()));
    manager->XproxyAddedHandler (dante.get());
    EXPECT_EQ (manager->getNumDevices(), 0);

    auto dsp = hold (makeCompactDSP (5, definition.get()));
    manager->XproxyAddedHandler (dsp.get());

    ASSERT_EQ (manager->getNumDevices(), 1);
    EXPECT_EQ (manager->findDevice (5)->getDanteProxy(), dante.get());
    EXPECT_EQ (manager->findDevice (7), nullptr);
    EXPECT_EQ (listener.events, juce::StringArray ({ "added 5", "updated 5" }));
}

// The opposite order: the box is there already, so the chip is attached during its own
// XproxyAddedHandler call and the box's status listeners hear of it once.
TEST_F (PhysicalDevices, ADanteChipAddedAfterItsBoxIsAttachedAtOnce)
{
    auto dsp = hold (makeCompactDSP (5, definition.get()));
    manager->XproxyAddedHandler (dsp.get());
    RecordingStatusListener status;
    manager->findDevice (5)->XaddStatusListener (&status);

    auto dante = hold (makeDante (7, dspMacText));
    manager->XproxyAddedHandler (dante.get());

    EXPECT_EQ (manager->findDevice (5)->getDanteProxy(), dante.get());
    EXPECT_EQ (status.danteChanges, 1);

    // A removed Dante proxy is let go before its manager deletes it.
    manager->XproxyRemovedHandler (dante.get());
    EXPECT_EQ (manager->findDevice (5)->getDanteProxy(), nullptr);
    // The device lives on until TearDown while this listener is a local of the test, so it has to
    // be taken off the device here.
    manager->findDevice (5)->XremoveStatusListener (&status);
}

TEST_F (PhysicalDevices, ARemovedWaitingDanteProxyIsNotAttachedLater)
{
    auto dante = hold (makeDante (7, dspMacText));
    manager->XproxyAddedHandler (dante.get());
    // The removal must also clear the waiting chip. Otherwise the box added next would be given a
    // pointer to a proxy that its manager may already have deleted.
    manager->XproxyRemovedHandler (dante.get());

    auto dsp = hold (makeCompactDSP (5, definition.get()));
    manager->XproxyAddedHandler (dsp.get());
    EXPECT_EQ (manager->findDevice (5)->getDanteProxy(), nullptr);
}

TEST_F (PhysicalDevices, TheListHoldsEveryDeviceInBucketOrderOwnerOnly)
{
    auto dsp = hold (makeCompactDSP (5, definition.get()));
    auto bridge = hold (makeBridge (106));   // bucket 5 too, added later: written first
    auto attached = hold (makeDante (7, dspMacText));
    manager->XproxyAddedHandler (dsp.get());
    manager->XproxyAddedHandler (bridge.get());
    manager->XproxyAddedHandler (attached.get());
    dispatchPendingMessages();
    // The dispatch lets the deferred update run and start the write; the wait then lets the write
    // reach the disk. Without both, the file may be absent or old.
    manager->waitForListWrites();

    const auto text = listFile().loadFileAsString();
    const auto bridgeAt = text.indexOf ("<DEVICE_IP232");
    const auto dspAt = text.indexOf ("<DEVICE_HALVORAN");
    EXPECT_TRUE (text.contains ("\n<DEVICES>"));
    EXPECT_TRUE (text.contains ("\n</DEVICES>"));
    // indexOf answers -1 when the text is absent. Checking the bridge first keeps the comparison
    // below from passing merely because the bridge is not in the list.
    ASSERT_GE (bridgeAt, 0);
    EXPECT_GT (dspAt, bridgeAt);
    // An attached chip belongs to its box and gets no entry of its own.
    EXPECT_FALSE (text.contains ("<DEVICE_DANTE"));
    // The list is written through a temporary file, and none may be left beside it.
    EXPECT_TRUE (XSaveTemporaries::besides (listFile()).isEmpty());

    struct stat info {};
    ASSERT_EQ (::stat (listFile().getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write and nobody else do
    // anything, because the list holds device passwords.
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // Every device removed: the list is rewritten empty.
    manager->XproxyRemovedHandler (bridge.get());
    manager->XproxyRemovedHandler (dsp.get());
    dispatchPendingMessages();
    manager->waitForListWrites();
    EXPECT_FALSE (listFile().loadFileAsString().contains ("<DEVICE_"));
}

// Being shown and being stored are separate. A device that has only been heard of appears in the
// registry at once, but is written to the list only after it has answered, either by a control
// port in a rack's record or by a compact proxy no longer marked unconfirmed.
TEST_F (PhysicalDevices, ADeviceThatNeverAnsweredIsLeftOutOfTheListUntilItAnswers)
{
    struct Case
    {
        const char* name;
        std::function<std::shared_ptr<XDeviceProxy> (juce::uint64)> make;
        std::function<void (XDeviceProxy&)> answer;     // what the device's answer changes
    };

    const Case cases[] = {
        // A control port comes only with the device's own answer; heartbeats alone give none.
        { "rack known from heartbeats alone",
          [this] (juce::uint64 key) { return std::shared_ptr<XDeviceProxy> (hold (makeRackDSP (key, definition.get()))); },
          [] (XDeviceProxy& proxy) { dynamic_cast<XDravikDeviceID*> (proxy.getDeviceIdentity())->XsetControlPort (19150); } },
        // Its manager marks it until it has answered its test.
        { "compact device known from its information alone",
          [this] (juce::uint64 key)
          {
              auto proxy = std::shared_ptr<XDeviceProxy> (hold (makeCompactDSP (key, definition.get())));
              proxy->setUnconfirmed (true);
              return proxy;
          },
          [] (XDeviceProxy& proxy) { proxy.setUnconfirmed (false); } },
    };

    for (const auto& c : cases)
    {
        // Two keys per case: the first case uses 30 and 31, the second 32 and 33. Both run in the
        // same registry, so the keys must not meet.
        const auto key = (juce::uint64) (&c - cases) * 2 + 30;
        auto answered = c.make (key);
        auto silent = c.make (key + 1);
        // Only this one answers before it is added; its silent twin differs in nothing else but
        // its key.
        c.answer (*answered);
        manager->XproxyAddedHandler (answered.get());
        manager->XproxyAddedHandler (silent.get());
        dispatchPendingMessages();
        manager->waitForListWrites();

        const auto text = listFile().loadFileAsString();
        const auto idOf = [] (juce::uint64 k) { return "ID=\"" + juce::String (k) + "\""; };
        EXPECT_TRUE (text.contains (idOf (key))) << c.name << "\n" << text;
        EXPECT_FALSE (text.contains (idOf (key + 1))) << c.name << ": written before it answered";
        // Left out of the list, yet still in the registry.
        EXPECT_NE (manager->findDevice (key + 1), nullptr) << c.name << ": no longer shown";

        // Its answer arrives as an update of its proxy, which is all the list hears of it.
        c.answer (*silent);
        manager->XproxyUpdatedHandler (silent.get());
        dispatchPendingMessages();
        manager->waitForListWrites();
        EXPECT_TRUE (listFile().loadFileAsString().contains (idOf (key + 1))) << c.name << ": not written once it answered";
    }
}

TEST_F (PhysicalDevices, DevicesThatNameThemselvesWithMegabytesStillLeaveAListThatLoadsWithEveryPassword)
{
    // Nine racks whose /Dev/Name is 4 MB each: whole, they took the list past its
    // bound, and the next start refused it and every password in it.
    const auto hugeName = juce::String::repeatedString ("N", 4 << 20);

    for (juce::uint64 key = 40; key < 49; ++key)
    {
        auto rack = hold (makeRackDSP (key, definition.get()));
        auto* identity = dynamic_cast<XDravikDeviceID*> (rack->getDeviceIdentity());
        // Without a control port the rack would count as one that never answered and would be left
        // out of the list.
        identity->XsetControlPort (19150);
        identity->XsetName (hugeName);
        // A different password for each key, so that the check below also notices passwords that
        // were swapped between devices.
        identity->XsetPassword ("secret" + juce::String (key));
        manager->XproxyAddedHandler (rack.get());
    }

    dispatchPendingMessages();
    manager->waitForListWrites();
    ASSERT_TRUE (listFile().existsAsFile());

    // The next start reads the list as it lies on the disk.
    const auto stored = StoredDeviceList::read (listFile(), XSystemSettings::XgetSystemSettings().maxKnownDevices);
    EXPECT_TRUE (stored.refusal.isEmpty()) << stored.refusal;
    ASSERT_EQ (stored.devices.size(), (size_t) 9);

    for (const auto& device : stored.devices)
    {
        const auto* rack = dynamic_cast<const XDravikDeviceID*> (device.record.get());
        ASSERT_NE (rack, nullptr);
        EXPECT_EQ (rack->XgetPassword(), "secret" + juce::String (rack->XgetID()));
        // The name comes back cut to the limit. N takes one byte in UTF-8, so characters and bytes
        // count the same here.
        EXPECT_EQ (rack->XgetName(), hugeName.substring (0, (int) XDeviceID::maxNameBytes));
    }
}

// Changes only mark the list as due for writing, and the message loop then writes it once for all
// of them. The second half sends the registry single messages to see which ones cause a write.
TEST_F (PhysicalDevices, TheChangesOfABurstShareOneWriteWhenTheMessageLoopRuns)
{
    std::vector<std::shared_ptr<XIP232DeviceProxy>> bridges;

    for (juce::uint64 key = 100; key < 110; ++key)
    {
        bridges.push_back (hold (makeBridge (key)));
        manager->XproxyAddedHandler (bridges.back().get());
    }

    // Ten devices have been added but no message has been delivered, so there must be no file yet.
    EXPECT_FALSE (listFile().exists()) << "written before the burst ended";

    dispatchPendingMessages();
    manager->waitForListWrites();
    const auto text = listFile().loadFileAsString();
    struct stat first {};
    ASSERT_EQ (::stat (listFile().getFullPathName().toRawUTF8(), &first), 0);

    for (juce::uint64 key = 100; key < 110; ++key)
        EXPECT_TRUE (text.contains ("ID=\"" + juce::String (key) + "\"")) << key;

    // Messages of the proxies that change the list, and one that does not.
    const struct { const char* message; bool rewrites; } cases[] = {
        { "a", true }, { "d", true }, { "i", true }, { "j", true }, { "k", true }, { "c", false }, { "d@1", false },
    };

    // The text after the letter counts too: "d" rewrites the list while "d@1" does not.
    for (const auto& c : cases)
    {
        struct stat before {};
        ::stat (listFile().getFullPathName().toRawUTF8(), &before);

        // A new name for every message, set without telling the registry. It can reach the file
        // only if this very message caused a write.
        bridges.front()->getDeviceIdentity()->XsetName (juce::String ("Bridge ") + c.message);
        manager->actionListenerCallback (c.message);
        dispatchPendingMessages();
        manager->waitForListWrites();

        struct stat after {};
        ASSERT_EQ (::stat (listFile().getFullPathName().toRawUTF8(), &after), 0);
        // A write puts a new file in place of the old one, so the inode number changes. The same
        // number before and after means that no write took place.
        EXPECT_EQ (after.st_ino != before.st_ino, c.rewrites) << c.message;
        EXPECT_EQ (listFile().loadFileAsString().contains (juce::String ("NAME=\"Bridge ") + c.message + "\""), c.rewrites)
            << c.message;
    }
}

TEST_F (PhysicalDevices, LeavingTheProxyManagersWritesAChangeStillPending)
{
    auto bridge = hold (makeBridge (106));
    manager->XproxyAddedHandler (bridge.get());
    ASSERT_FALSE (listFile().exists());

    // No message has been delivered since the bridge was added, so leaving must itself start the
    // write that is due. It must also take the devices before it drops them: the registry is empty
    // afterwards, but the list still names the bridge.
    manager->XunregisterProxyListeners();
    manager->waitForListWrites();
    EXPECT_TRUE (listFile().loadFileAsString().contains ("<DEVICE_IP232")) << "the last state was lost";
    EXPECT_EQ (manager->getNumDevices(), 0);
}

TEST_F (PhysicalDevices, ReadingTheListBringsBackBridgesOfflineAndSkipsRackControls)
{
    // Four entries in two DEVICES elements, both of which are read. The entry with the model
    // DRAVIK_CONTROL is passed over although its tag is a known one, and the unknown tag OTHER is
    // ignored, so only 106 and 107 come back.
    listFile().replaceWithText (
        "<?xml version=\"1.0\"?>\n<TAVRIN><DEVICES>"
        "<DEVICE_IP232 ID=\"106\" NAME=\"Bridge\"/>"
        "<DEVICE_HALVORAN ID=\"77\" NAME=\"Wall\" MODEL_NAME=\"DRAVIK_CONTROL\"/>"
        "<OTHER ID=\"5\"/></DEVICES><DEVICES><DEVICE_IP232 ID=\"107\" NAME=\"Second\"/></DEVICES></TAVRIN>");

    ASSERT_TRUE (readList());

    ASSERT_NE (manager->findDevice (106), nullptr);
    ASSERT_NE (manager->findDevice (107), nullptr);
    // Being in the list says that a device is known, not that it is reachable now, so it starts
    // offline.
    EXPECT_FALSE (manager->findDevice (106)->XisDeviceOnline());
    EXPECT_EQ (manager->findDevice (77), nullptr);
    EXPECT_EQ (manager->getNumDevices(), 2);
}

TEST_F (PhysicalDevices, ADamagedListIsLoggedAndKeptAsideBeforeTheNextWriteReplacesIt)
{
    // The well-formed list from which each damaged one is made. It holds a password, which is why
    // a refused list is kept and not thrown away.
    const juce::String sound ("<?xml version=\"1.0\"?>\n<TAVRIN><DEVICES>"
                              "<DEVICE_IP232 ID=\"106\" NAME=\"Bridge\"/>"
                              "<DEVICE_HALVORAN ID=\"5\" NAME=\"Stage\" LOCAL_PASS=\"kept secret\"/>"
                              "</DEVICES></TAVRIN>");

    struct Case { const char* name; juce::String text; };

    // The truncated list loses 20 characters: the 19 of the two closing tags and the ">" that ends
    // the last device. The stray byte is a control character that XML 1.0 does not permit. In the
    // entity case &b; stands for five times ten letters, 50 in all.
    const Case cases[] = {
        { "truncated",     sound.dropLastCharacters (20) },
        { "a stray byte",  sound.replace ("<DEVICE_HALVORAN", "<DEVICE_HALVORAN\x01") },
        { "an entity bomb", "<?xml version=\"1.0\"?><!DOCTYPE TAVRIN [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                            + sound.fromFirstOccurrenceOf ("?>", false, false).replace ("Bridge", "&b;") },
        { "deep nesting",  sound.replace ("</DEVICES>", makeNestedElements ("X", 5000) + "</DEVICES>") },
    };

    for (const auto& c : cases)
    {
        // Each case is a start of its own, with a new registry and without the files of the case
        // before. The deletion also frees the name Devices.xml.damaged, which the checks below
        // count on.
        manager->XunregisterProxyListeners();
        manager = std::make_unique<XPhysicalDeviceManager>();

        for (const auto& old : listFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Devices.xml*"))
            old.deleteFile();

        // The null line ending leaves the line breaks as they are, so the file kept aside can be
        // compared with the text exactly.
        ASSERT_TRUE (listFile().replaceWithText (c.text, false, false, nullptr));
        const auto aside = listFile().getSiblingFile ("Devices.xml.damaged");

        XLogCapture log (XUtility::XlogError);
        ASSERT_TRUE (readList()) << c.name;
        // Nothing is taken from a damaged list, not even the intact bridge that stands before the
        // damage.
        EXPECT_EQ (manager->getNumDevices(), 0) << c.name;

        const auto prefix = "XPhysicalDeviceManager::xloadDeviceListXML: " + listFile().getFullPathName() + " refused, ";
        const auto suffix = ". Kept as " + aside.getFullPathName();
        EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains (prefix)) << c.name << "\n" << log.getMessages().joinIntoString ("\n");
        EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains (suffix)) << c.name;
        EXPECT_TRUE (aside.loadFileAsString() == c.text) << c.name << ": the list kept aside is not the damaged one";

        // The next write makes a new list and leaves the damaged one where it was put.
        auto bridge = hold (makeBridge (200 + (juce::uint64) (&c - cases)));
        manager->XproxyAddedHandler (bridge.get());
        dispatchPendingMessages();
        manager->waitForListWrites();
        EXPECT_TRUE (listFile().loadFileAsString().contains ("<DEVICE_IP232")) << c.name;
        EXPECT_TRUE (aside.loadFileAsString() == c.text) << c.name << ": the write touched the list kept aside";
    }
}

// When the name Devices.xml.damaged is taken, the new damaged list must get another name of the
// same pattern, and the earlier file must keep its content.
TEST_F (PhysicalDevices, AnEarlierDamagedListIsNotOverwrittenByALaterOne)
{
    const auto first = listFile().getSiblingFile ("Devices.xml.damaged");
    ASSERT_TRUE (first.replaceWithText ("first damage"));
    // Neither element is closed, so this cannot be parsed.
    ASSERT_TRUE (listFile().replaceWithText ("<TAVRIN><DEVICES>"));

    ASSERT_TRUE (readList());
    EXPECT_EQ (first.loadFileAsString(), "first damage");
    // The damaged list was moved aside, not copied, so its old place is empty until the next
    // write.
    EXPECT_FALSE (listFile().exists());

    const auto kept = listFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "Devices.xml*.damaged");
    ASSERT_EQ (kept.size(), 2);
    // The order in which the files are found is not fixed, so either of the two may be the new
    // one.
    EXPECT_TRUE (kept[0].loadFileAsString() == "<TAVRIN><DEVICES>" || kept[1].loadFileAsString() == "<TAVRIN><DEVICES>");
}

TEST_F (PhysicalDevices, AListLargerThanTheSettingAllowsIsRefusedAndKeptAside)
{
    // Set before the registry reads anything; the same setting limits both the number of devices
    // and the size of the file.
    XSystemSettings::XgetSystemSettings().maxKnownDevices = 3;
    // Builds a list of count bridges with keys from 100 up. The padding goes in before the closing
    // tags, so the file grows without gaining a device.
    const auto bridges = [] (int count, const juce::String& padding = {})
    {
        juce::String text ("<TAVRIN><DEVICES>");

        for (int n = 0; n < count; ++n)
            text << "<DEVICE_IP232 ID=\"" << (100 + n) << "\" NAME=\"Bridge\"/>";

        return text + padding + "</DEVICES></TAVRIN>";
    };

    struct Case { const char* name; juce::String text; const char* reason; };

    // Each case breaks one limit only. Four devices are one more than the 3 allowed but take few
    // bytes, while the second list has a single device and a comment of 60000 characters, which
    // passes 49152 bytes.
    const Case cases[] = {
        { "too many devices", bridges (4),                                    "it holds 4 devices, more than the 3 allowed" },
        { "too many bytes",   bridges (1, "<!--" + juce::String::repeatedString ("x", 60000) + "-->"), "bytes long, more than the 49152 a list of 3 devices may take" },
    };

    for (const auto& c : cases)
    {
        manager->XunregisterProxyListeners();
        manager = std::make_unique<XPhysicalDeviceManager>();
        listFile().getSiblingFile ("Devices.xml.damaged").deleteFile();
        ASSERT_TRUE (listFile().replaceWithText (c.text));

        XLogCapture log (XUtility::XlogError);
        ASSERT_TRUE (readList()) << c.name;
        EXPECT_EQ (manager->getNumDevices(), 0) << c.name;
        EXPECT_TRUE (log.getMessages().joinIntoString ("\n").contains (c.reason)) << c.name << "\n" << log.getMessages().joinIntoString ("\n");
        EXPECT_EQ (listFile().getSiblingFile ("Devices.xml.damaged").loadFileAsString(), c.text) << c.name;
    }

    // Within the setting, the same list is read.
    XSystemSettings::XgetSystemSettings().maxKnownDevices = 4;
    // Same four bridges, now with 4 allowed: a list exactly at the limit is accepted.
    manager->XunregisterProxyListeners();
    manager = std::make_unique<XPhysicalDeviceManager>();
    ASSERT_TRUE (listFile().replaceWithText (bridges (4)));
    ASSERT_TRUE (readList());
    EXPECT_EQ (manager->getNumDevices(), 4);
}

// When more devices are known than the list may hold, the user's own go in first and the rest by
// order of arrival. A list with more than the bound would be refused at the next start, and all of
// it would be lost.
TEST_F (PhysicalDevices, AListWrittenDuringAFloodKeepsTheUsersDevicesAndNoMoreThanTheNextStartReads)
{
    constexpr int bound = 4;
    XSystemSettings::XgetSystemSettings().maxKnownDevices = bound;
    // Reads the file just as a start would, with the same bound. A refusal is returned as text, so
    // a failed comparison shows the reason.
    const auto storedKeys = [this]
    {
        const auto stored = StoredDeviceList::read (listFile(), bound);
        juce::StringArray keys;

        for (const auto& device : stored.devices)
            keys.add (juce::String (device.record->XgetID()));

        // Sorted as text, which matches the order of the numbers because all keys here have three
        // digits.
        keys.sort (false);
        return stored.refusal.isEmpty() ? keys.joinIntoString (",") : "refused: " + stored.refusal;
    };
    const auto leftOutLines = [] (const XLogCapture& log)
    {
        int lines = 0;

        for (const auto& line : log.getMessages())
            lines += line.contains ("devices left out of the list") ? 1 : 0;

        return lines;
    };

    // The devices the user had.
    ASSERT_TRUE (listFile().replaceWithText ("<TAVRIN><DEVICES><DEVICE_IP232 ID=\"100\" NAME=\"Had 1\"/>"
                                             "<DEVICE_IP232 ID=\"101\" NAME=\"Had 2\"/></DEVICES></TAVRIN>"));
    // Reading the two stored bridges back is what makes them devices the user already had, ahead
    // of those the flood brings.
    ASSERT_TRUE (readList());
    ASSERT_EQ (manager->getNumDevices(), 2);

    // A flood of devices never known before; the user places one of them in the project.
    XLogCapture log (XUtility::XlogError);

    for (juce::uint64 key = 200; key < 206; ++key)
        manager->XproxyAddedHandler (hold (makeBridge (key)).get());

    // Now 8 devices compete for 4 places. 100 and 101 come from the stored list and 204 is in the
    // project, so one place is left and goes to 200, the first to arrive. 201, 202, 203 and 205
    // are the 4 left out.
    manager->noteUsersDevice (204);
    dispatchPendingMessages();
    manager->waitForListWrites();

    EXPECT_EQ (storedKeys(), "100,101,200,204") << "the user's devices, then the one that came first";
    EXPECT_TRUE (listFile().loadFileAsString().contains ("NAME=\"Had 1\""));
    EXPECT_EQ (leftOutLines (log), 1) << log.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (log.hasMessage ("XPhysicalDeviceManager->xupdateDeviceListXML: 4 devices left out of the list, which may hold 4 "
                                 "(MAX_KNOWN_DEVICES): the user's devices are kept, then those known longest"))
        << log.getMessages().joinIntoString ("\n");

    // The flood goes on: the list stays as it is, and the line is not written again.
    manager->XproxyAddedHandler (hold (makeBridge (206)).get());
    // With 206 there are five left out, but the message belongs to the state of being over the
    // limit and not to each write, so the count of lines stays at 1.
    dispatchPendingMessages();
    manager->waitForListWrites();
    EXPECT_EQ (storedKeys(), "100,101,200,204");
    EXPECT_EQ (leftOutLines (log), 1);

    // Once the list holds everything again, a later flood is told anew.
    for (auto& proxy : proxies)
        if (keyOfCase (*proxy) >= 201)
            manager->XproxyRemovedHandler (proxy.get());

    dispatchPendingMessages();
    manager->waitForListWrites();
    // Removing 201 to 206 leaves three devices for four places. Nothing is left out any more, and
    // that makes the registry ready to log again.
    EXPECT_EQ (storedKeys(), "100,101,200");

    manager->XproxyAddedHandler (hold (makeBridge (207)).get());
    manager->XproxyAddedHandler (hold (makeBridge (208)).get());
    dispatchPendingMessages();
    manager->waitForListWrites();
    // Five devices for four places: 207 came before 208 and gets the last one. This is a new
    // overflow, so a second line is logged.
    EXPECT_EQ (storedKeys(), "100,101,200,207");
    EXPECT_EQ (leftOutLines (log), 2);
}

TEST_F (PhysicalDevices, AConfirmedMoveReachesTheList)
{
    // What a proxy manager does with the report of a device that moved.
    const auto moveTo = [] (XDeviceProxy& proxy, const juce::String& ipText, auto copyOf)
    {
        // The report is a copy of the device's present record with nothing but the address
        // changed, so whatever the update finds different is the move.
        auto report = copyOf (*proxy.getDeviceIdentity());
        juce::uint8 address[4] {};
        XUtility::XparseIPAddress (ipText, address);
        report->XsetIPAddress (address);
        return proxy.XupdateDeviceID (*report);
    };

    // Each proxy is given a report of its own kind of record, so there is one copying function for
    // each of the three classes.
    const auto compactCopy = [] (const XDeviceID& record)
    {
        auto copy = std::make_unique<XHalvoranDeviceID>();
        copy->XcopyFrom (record, false);
        return copy;
    };
    const auto rackCopy = [] (const XDeviceID& record)
    {
        auto copy = std::make_unique<XDravikDeviceID>();
        copy->XcopyFrom (record, false);
        return copy;
    };
    const auto bridgeCopy = [] (const XDeviceID& record)
    {
        auto copy = std::make_unique<XIP232DeviceID>();
        copy->XcopyFrom (record, false);
        return copy;
    };

    auto compact = hold (makeCompactDSP (5, definition.get()));
    auto rack = hold (makeRackDSP (30, definition.get()));
    auto bridge = hold (makeBridge (106));
    // A rack without a control port would be left out of the list, and there would be no entry in
    // which to look for the new address.
    dynamic_cast<XDravikDeviceID*> (rack->getDeviceIdentity())->XsetControlPort (19150);

    for (XDeviceProxy* proxy : { (XDeviceProxy*) compact.get(), (XDeviceProxy*) rack.get(), (XDeviceProxy*) bridge.get() })
        manager->XproxyAddedHandler (proxy);

    dispatchPendingMessages();
    manager->waitForListWrites();
    // No address of this range may be there yet, so the ones found later can only come from the
    // moves.
    ASSERT_FALSE (listFile().loadFileAsString().contains ("10.0.7.")) << listFile().loadFileAsString();

    // No handler of the registry is called for the moves. Updating the proxy must be enough for
    // the change to reach the list through the message loop.
    ASSERT_TRUE (moveTo (*compact, "10.0.7.5", compactCopy));
    ASSERT_TRUE (moveTo (*rack, "10.0.7.30", rackCopy));
    ASSERT_TRUE (moveTo (*bridge, "10.0.7.106", bridgeCopy));
    dispatchPendingMessages();
    manager->waitForListWrites();

    const auto stored = StoredDeviceList::read (listFile(), XSystemSettings::XgetSystemSettings().maxKnownDevices);
    ASSERT_TRUE (stored.refusal.isEmpty()) << stored.refusal;
    ASSERT_EQ (stored.devices.size(), (size_t) 3);

    for (const auto& device : stored.devices)
        EXPECT_EQ (device.record->XgetIPAddressText(), "10.0.7." + juce::String (device.record->XgetID()))
            << "device " << device.record->XgetID();
}

// While the reading lasts, the registry knows only some of the stored devices. A write at that
// point would replace the full list with a partial one, so it has to wait until the reading is
// over.
TEST_F (PhysicalDevices, NoWriteReplacesTheListBeforeItsDevicesAreBack)
{
    juce::String text ("<TAVRIN><DEVICES>");

    for (int n = 0; n < 300; ++n)
        text << "<DEVICE_IP232 ID=\"" << (1000 + n) << "\" NAME=\"Stored " << n << "\"/>";

    ASSERT_TRUE (listFile().replaceWithText (text + "</DEVICES></TAVRIN>"));

    // A device the network reports while the list is still being read.
    ASSERT_TRUE (manager->XregisterProxyListeners());
    auto bridge = hold (makeBridge (7));
    manager->XproxyAddedHandler (bridge.get());
    // True means that the request was accepted. The file itself stays untouched until the stored
    // devices are back.
    EXPECT_TRUE (manager->XupdateDeviceListXML()) << "the write follows the reading";

    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (manager->isReadingDeviceList() && juce::Time::getMillisecondCounter() < deadline)
    {
        EXPECT_EQ (listFile().loadFileAsString(), text + "</DEVICES></TAVRIN>") << "replaced while being read";

        if (dispatchPendingMessages (1) == 0)
            juce::Thread::sleep (1);
    }

    ASSERT_FALSE (manager->isReadingDeviceList());
    dispatchPendingMessages();
    manager->waitForListWrites();

    const auto written = listFile().loadFileAsString();
    // The 300 stored devices and the one that was reported meanwhile.
    EXPECT_EQ (manager->getNumDevices(), 301);
    EXPECT_TRUE (written.contains ("ID=\"7\"")) << written.substring (0, 300);
    EXPECT_TRUE (written.contains ("NAME=\"Stored 0\"") && written.contains ("NAME=\"Stored 299\""));
}

TEST_F (PhysicalDevices, LeavingWhileTheListIsReadLeavesTheListAsItWas)
{
    juce::String text ("<TAVRIN><DEVICES>");

    for (int n = 0; n < 300; ++n)
        text << "<DEVICE_IP232 ID=\"" << (1000 + n) << "\" NAME=\"Stored " << n << "\"/>";

    text << "</DEVICES></TAVRIN>";
    ASSERT_TRUE (listFile().replaceWithText (text));

    ASSERT_TRUE (manager->XregisterProxyListeners());
    auto bridge = hold (makeBridge (7));
    manager->XproxyAddedHandler (bridge.get());
    // Leaving normally writes what is pending, and the bridge is pending. With the reading
    // unfinished that write must not take place, or the devices not yet read would be lost.
    manager->XunregisterProxyListeners();
    manager.reset();
    // A static call, because the registry that may have started writes no longer exists to be
    // asked.
    XPhysicalDeviceManager::waitForDeletedRegistriesListWrites();
    dispatchPendingMessages();

    EXPECT_EQ (listFile().loadFileAsString(), text);
    // A reading that was broken off says nothing bad about the file, so it must not be put aside
    // as damaged.
    EXPECT_FALSE (listFile().getSiblingFile ("Devices.xml.damaged").exists());

    // The next start brings every device back.
    manager = std::make_unique<XPhysicalDeviceManager>();
    ASSERT_TRUE (readList());
    // 300 and not 301: the bridge with key 7 was never written.
    EXPECT_EQ (manager->getNumDevices(), 300);
}

TEST_F (PhysicalDevices, ReadingTheListNeverHoldsTheMessageThreadForFiftyMilliseconds)
{
    // The message thread's own processor time in user space: what it spends
    // on the list, without the time a loaded machine keeps it from running,
    // nor the kernel's in its page faults (once over a hundred milliseconds
    // beside a busy sweep), which the failure message shows apart.
    struct ThreadTime
    {
        double user = 0.0, kernel = 0.0;

        static ThreadTime now()
        {
            // RUSAGE_THREAD counts the calling thread alone, so work done on other threads does
            // not enter the figure.
            rusage usage {};
            ::getrusage (RUSAGE_THREAD, &usage);
            // Turns seconds and microseconds into milliseconds: 1 s and 250000 µs make 1000 + 250
            // = 1250.
            const auto milliseconds = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
            return { milliseconds (usage.ru_utime), milliseconds (usage.ru_stime) };
        }

        ThreadTime since (const ThreadTime& earlier) const  { return { user - earlier.user, kernel - earlier.kernel }; }
    };

    // Enough devices for dozens of slices.
    constexpr int numDevices = 600;
    juce::String text ("<TAVRIN><DEVICES>");

    for (int n = 0; n < numDevices; ++n)
        text << "<DEVICE_IP232 ID=\"" << (1000 + n) << "\" NAME=\"Stored " << n << "\"/>";

    ASSERT_TRUE (listFile().replaceWithText (text + "</DEVICES></TAVRIN>"));

    // What earlier work left in the queue is not the reading's.
    dispatchPendingMessages();

    auto start = ThreadTime::now();
    ASSERT_TRUE (manager->XregisterProxyListeners());
    // The call that starts the reading runs on this thread as well, so its cost is the first
    // value.
    std::vector<ThreadTime> held { ThreadTime::now().since (start) };

    // A message posted after each one, while the reading lasts, measures the
    // work between them.
    std::function<void()> probe = [&]
    {
        // Each run notes the time used since the run before and starts a new measurement. It then
        // posts itself again behind the messages already waiting, so a long piece of work shows up
        // between two runs.
        const auto now = ThreadTime::now();
        held.push_back (now.since (start));
        start = now;

        if (manager->isReadingDeviceList())
            juce::MessageManager::callAsync (probe);
    };

    start = ThreadTime::now();
    juce::MessageManager::callAsync (probe);
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (manager->isReadingDeviceList() && juce::Time::getMillisecondCounter() < deadline)
        if (dispatchPendingMessages (1) == 0)
            juce::Thread::sleep (1);

    // Runs the probe still in the queue while the locals it refers to exist; it posts itself no
    // more once the reading is over.
    dispatchPendingMessages();

    EXPECT_FALSE (manager->isReadingDeviceList());
    EXPECT_EQ (manager->getNumDevices(), numDevices);

    juce::StringArray heldTexts;
    double longest = 0.0;

    for (const auto& time : held)
    {
        // Only user time is held against the limit; kernel time is merely reported.
        longest = std::max (longest, time.user);

        // Short pieces are left out of the text and only counted, so a failure message stays
        // readable with hundreds of values.
        if (time.user + time.kernel >= 1.0)
            heldTexts.add (juce::String (time.user, 1) + " (kernel " + juce::String (time.kernel, 1) + ")");
    }

    EXPECT_LT (longest, 50.0) << "held for " << heldTexts.joinIntoString (", ") << " ms, and under 1 ms " << (int) held.size() - heldTexts.size() << " times";
}

TEST_F (PhysicalDevices, ARackDanteCardJoinsItsRackWhetherItComesBeforeOrAfter)
{
    for (bool cardFirst : { false, true })
    {
        SCOPED_TRACE (cardFirst ? "card first" : "rack first");
        // A new registry for each order, so keys 20 and 21 are free again the second time round.
        manager = std::make_unique<XPhysicalDeviceManager>();
        auto rack = hold (makeRackDSP (20, definition.get()));
        auto card = hold (makeDanteCard (21));

        if (cardFirst)
            manager->XproxyAddedHandler (card.get());

        manager->XproxyAddedHandler (rack.get());

        if (! cardFirst)
            manager->XproxyAddedHandler (card.get());

        // Both orders must end alike: one device, the rack, with the card attached and no device
        // under the card's own key.
        ASSERT_NE (manager->findDevice (20), nullptr);
        EXPECT_EQ (manager->findDevice (20)->getDanteProxy(), card.get());
        EXPECT_EQ (manager->findDevice (21), nullptr);
        EXPECT_EQ (manager->findDevice (20)->XgetNetworkViewObjectID(), 410008);
    }
}

TEST_F (PhysicalDevices, NamesAndDanteCountsAreFoundAcrossTheRegistry)
{
    auto dsp = hold (makeCompactDSP (5, definition.get()));
    auto desk = hold (makeDante (7, "Desk"));
    auto amp = hold (makeDante (8, "Amp"));
    dynamic_cast<XDanteDeviceID*> (desk->getDeviceIdentity())->XsetDanteNumIn (16);
    dynamic_cast<XDanteDeviceID*> (desk->getDeviceIdentity())->XsetDanteNumOut (8);

    for (XDeviceProxy* proxy : { (XDeviceProxy*) dsp.get(), desk.get(), amp.get() })
        manager->XproxyAddedHandler (proxy);

    juce::Array<juce::uint64> keys;
    // The amp and the DSP box were given no such counts, so the desk with 16 in and 8 out is the
    // one match.
    EXPECT_TRUE (manager->XgetDanteDevicesByIOCount (16, 8, keys));
    EXPECT_EQ (keys, juce::Array<juce::uint64> ({ 7 }));

    keys.clear();
    EXPECT_TRUE (manager->XisDeviceNameInUse ("Stage DSP", keys));
    EXPECT_EQ (keys, juce::Array<juce::uint64> ({ 5 }));
    // The comparison is sensitive to case: "stage dsp" is free although "Stage DSP" is in use.
    // "Amp" belongs to just one device and is still not unique, so the question is whether any
    // device has the name already.
    EXPECT_TRUE (manager->XisDeviceNameUnique ("stage dsp"));
    EXPECT_FALSE (manager->XisDeviceNameUnique ("Amp"));
}

TEST_F (PhysicalDevices, APCPanelIsNotTakenForTheTouchPanelItDerivesFrom)
{
    auto identity = std::make_unique<XHalvoranDeviceID>();
    identity->XsetID (30);
    auto pc = hold (std::make_shared<XHalvoranPCDeviceProxy> (std::move (identity)));
    pc->XsetDeviceDefinitionCache (definition.get());
    manager->XproxyAddedHandler (pc.get());

    // A type test that also accepts derived classes would match the touch panel for this proxy, so
    // the registry has to choose the closer class. The view ID shows which one it took.
    ASSERT_NE (manager->findDevice (30), nullptr);
    EXPECT_EQ (manager->findDevice (30)->XgetNetworkViewObjectID(), 410005);
}

TEST_F (PhysicalDevices, DSPAndSiteManagerBoxesTakeOnlyTheirOwnUnitRole)
{
    auto compact = hold (makeCompactDSP (40, definition.get()));
    auto rack = hold (makeRackDSP (41, definition.get()));
    auto identity = std::make_unique<XHalvoranDeviceID>();
    identity->XsetID (42);
    auto siteManager = hold (std::make_shared<XHalvoranSMDeviceProxy> (std::move (identity)));

    for (XDeviceProxy* proxy : { (XDeviceProxy*) compact.get(), (XDeviceProxy*) rack.get(), (XDeviceProxy*) siteManager.get() })
        manager->XproxyAddedHandler (proxy);

    // One flag is true in each row: a box must offer its own unit interface and neither of the
    // other two, since callers find the role by casting.
    struct Case { const char* name; juce::uint64 key; bool rackUnit, compactUnit, siteManagerUnit; };

    for (const Case c : { Case { "compact DSP", 40, false, true, false },
                          Case { "rack DSP", 41, true, false, false },
                          Case { "site manager", 42, false, false, true } })
    {
        auto* device = manager->findDevice (c.key);
        ASSERT_NE (device, nullptr) << c.name;
        // The cast goes sideways from the physical device to the unit interface and gives null
        // when the device's class does not implement it.
        EXPECT_EQ (dynamic_cast<DravikDSPUnit*> (device) != nullptr, c.rackUnit) << c.name;
        EXPECT_EQ (dynamic_cast<HalvoranDSPUnit*> (device) != nullptr, c.compactUnit) << c.name;
        EXPECT_EQ (dynamic_cast<HalvoranSMUnit*> (device) != nullptr, c.siteManagerUnit) << c.name;
    }
}

TEST_F (PhysicalDevices, EveryProxyClassGetsThePhysicalDeviceClassOfItsRow)
{
    struct Case { const char* name; std::shared_ptr<XDeviceProxy> proxy; int typeID; };

    // Sets the definition while the concrete type is still known and only then converts the proxy
    // to the base class the table holds.
    auto compact = [this] (auto proxy) { proxy->XsetDeviceDefinitionCache (definition.get()); return std::shared_ptr<XDeviceProxy> (proxy); };
    // Sets the key on a new record and passes it on, so the record can be built within the table
    // row.
    auto record = [] (juce::uint64 key, auto identity) { identity->XsetID (key); return identity; };

    // The record's class does not always follow the proxy's name: the rack control takes a
    // XHalvoranDeviceID, while Lumora and Pelma take a XDravikDeviceID. A new proxy class needs a
    // row here with its own type ID.
    const Case cases[] = {
        { "compact DSP", compact (std::make_shared<XHalvoranDSPDeviceProxy> (record (50, std::make_unique<XHalvoranDeviceID>()))), 320002 },
        { "mini panel", compact (std::make_shared<XHalvoranMiniDeviceProxy> (record (51, std::make_unique<XHalvoranDeviceID>()))), 320003 },
        { "touch panel", compact (std::make_shared<XHalvoranTouchDeviceProxy> (record (52, std::make_unique<XHalvoranDeviceID>()))), 320004 },
        { "PC panel", compact (std::make_shared<XHalvoranPCDeviceProxy> (record (53, std::make_unique<XHalvoranDeviceID>()))), 320005 },
        { "site manager", std::make_shared<XHalvoranSMDeviceProxy> (record (54, std::make_unique<XHalvoranDeviceID>())), 320006 },
        { "Dante", makeDante (55, "Desk"), 320007 },
        { "rack DSP", compact (std::make_shared<XDravikDSPDeviceProxy> (record (56, std::make_unique<XDravikDeviceID>()))), 320008 },
        { "rack control", compact (std::make_shared<XDravikControlDeviceProxy> (record (57, std::make_unique<XHalvoranDeviceID>()))), 320009 },
        { "serial bridge", makeBridge (58), 320010 },
        { "Lumora", compact (std::make_shared<XLumoraDeviceProxy> (record (59, std::make_unique<XDravikDeviceID>()))), 320011 },
        { "Pelma", compact (std::make_shared<XPelmaDeviceProxy> (record (60, std::make_unique<XDravikDeviceID>()))), 320012 },
    };

    for (auto& c : cases)
    {
        // The table owns the proxies only until the test body ends, but the registry goes later,
        // in TearDown, so the fixture must share them.
        hold (c.proxy);
        manager->XproxyAddedHandler (c.proxy.get());
        auto* device = manager->findDevice (keyOfCase (*c.proxy));
        ASSERT_NE (device, nullptr) << c.name;
        EXPECT_EQ (device->XgetObjectTypeID(), c.typeID) << c.name;
        EXPECT_EQ (device->XgetName(), c.proxy->getDeviceIdentity()->XgetName()) << c.name;
    }

    EXPECT_EQ (manager->findDevice (59)->XgetNetworkViewObjectID(), 410009);
}

TEST_F (PhysicalDevices, AListFileThatIsAFolderIsLoggedOnceWithTheReasonNotAtEveryWrite)
{
    ASSERT_TRUE (listFile().createDirectory());
    // Gives the folder some content, so the last check on it would show if a write had emptied or
    // replaced it.
    ASSERT_TRUE (listFile().getChildFile ("inside").replaceWithText ("x"));
    XLogCapture log;

    // Messages are delivered after each bridge, which makes three separate attempts to write;
    // together they may log only one line.
    for (juce::uint64 key = 107; key < 110; ++key)
    {
        auto bridge = hold (makeBridge (key));
        manager->XproxyAddedHandler (bridge.get());
        dispatchPendingMessages();
        manager->waitForListWrites();
    }

    const auto messages = log.getMessages();
    const auto lines = std::count_if (messages.begin(), messages.end(), [] (const juce::String& m)
    {
        return m.startsWith ("XPhysicalDeviceManager->xupdateDeviceListXML: Cannot open device list file");
    });

    EXPECT_EQ (lines, 1) << messages.joinIntoString ("\n");
    EXPECT_TRUE (log.hasMessage ("XPhysicalDeviceManager->xupdateDeviceListXML: Cannot open device list file "
                                 + listFile().getFullPathName() + ": it is not a regular file (a folder?); the list "
                                 "is not written while it is there"))
        << messages.joinIntoString ("\n");
    EXPECT_TRUE (listFile().getChildFile ("inside").existsAsFile());

    // Once the folder is gone the list is written again, and a later folder is said again.
    listFile().deleteRecursively();
    // The earlier failures must not stop later writes: with the path free again, the next change
    // makes a regular file.
    auto bridge = hold (makeBridge (110));
    manager->XproxyAddedHandler (bridge.get());
    dispatchPendingMessages();
    manager->waitForListWrites();
    EXPECT_TRUE (listFile().existsAsFile());
}

TEST_F (PhysicalDevices, AListThatCannotBeWrittenIsLoggedAndTheOldOneKept)
{
    listFile().replaceWithText ("old list");
    // The old list may be read but not written, so the last step, putting the new text in its
    // place, has to fail.
    ASSERT_TRUE (listFile().setReadOnly (true));

    auto bridge = hold (makeBridge (106));
    XLogCapture log;
    manager->XproxyAddedHandler (bridge.get());
    dispatchPendingMessages();
    manager->waitForListWrites();

    // Failing to save the list does not affect the registry: the device is there and usable.
    EXPECT_NE (manager->findDevice (106), nullptr);
    EXPECT_TRUE (log.hasMessage ("XPhysicalDeviceManager::xupdateDeviceListXML: Error copying temp file to device file"))
        << log.getMessages().joinIntoString ("\n");
    // The failure must leave the old content whole, neither emptied nor half replaced.
    EXPECT_EQ (listFile().loadFileAsString(), "old list");
    ASSERT_TRUE (listFile().setReadOnly (false));
}
