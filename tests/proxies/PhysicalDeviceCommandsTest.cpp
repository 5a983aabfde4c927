/*
 * Drives the physical device wrappers over proxies that record each queued command, then checks
 * the command number, the arguments and the answer the caller gets. A test usually fills an
 * identity record, moves it into a proxy, wraps the proxy in a device, calls the device and reads
 * the recorded command back. The same calls are repeated on a proxy of another family, or on no
 * proxy, to pin down refusals and default answers. Devices are given plain pointers to their
 * proxies, so the order of declaration matters throughout: what is pointed at comes first and is
 * destroyed last. The registry is shared by the whole process, so tests that use it open and
 * delete it within a scope.
 */
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XHalvoranWebFileListConfig.h"
#include "proxies/StoredDeviceList.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XRackPanelProxies.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/XHalvoranService.h"

#include "XFakeDanteProxyRequests.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XProxyTestSupport.h"
#include "XQueueRecordingProxy.h"
#include "XScopedDefinitionLibraries.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
    using CompactProxy = XQueueRecordingProxy<XHalvoranDeviceProxy>;

    // Builds the record a compact proxy takes over. The name carries the key in decimal, so key
    // 0x45 gives "Compact 69" and two records in one test can be told apart.
    std::unique_ptr<XHalvoranDeviceID> compactIdentity (juce::uint64 key = 0x10)
    {
        auto record = std::make_unique<XHalvoranDeviceID>();
        record->XsetID (key);
        record->XsetName ("Compact " + juce::String ((juce::int64) key));
        return record;
    }

    // Sets the key alone; a test that needs cards, hashes or a control port adds them before it
    // moves the record into a proxy.
    std::unique_ptr<XDravikDeviceID> rackIdentity (juce::uint64 key = 0x20)
    {
        auto record = std::make_unique<XDravikDeviceID>();
        record->XsetID (key);
        return record;
    }

    // Turns an argument list into one string, so that two lists compare in a single check and a
    // mismatch prints readably. Types are lost on the way: true and the number 1 both read "1", an
    // object is just "object", and an empty list gives an empty string. Where the type or the
    // identity of an object matters, the tests look at the argument itself.
    juce::String describe (const juce::Array<juce::var>& values)
    {
        juce::StringArray texts;

        for (const auto& v : values)
            texts.add (v.isObject() ? juce::String ("object") : v.toString());

        return texts.joinIntoString (", ");
    }
}

//==============================================================================
TEST (PhysicalDeviceCommands, EachWrapperQueuesItsCompactCommandWithItsArguments)
{
    using Call = std::function<bool (XHalvoranPhysicalDevice&)>;
    // Captured by reference in the one case that uses it. Its bytes are C0, A8, 01 and 0A in
    // hexadecimal, which is where the expected 0xC0A8010A comes from.
    const juce::uint8 dns[] = { 192, 168, 1, 10 };

    // One wrapper call with the command it must queue. The call takes the device as a parameter
    // because each case runs it on two devices: one on a recording proxy and one on a bridge.
    struct Case { const char* name; Call call; int command; juce::Array<juce::var> arguments; };
    // The command numbers are written out as literals, so a renumbering on the proxy's side fails
    // here. A null DNS address is no refusal: it queues command 26 with the argument 0.
    const Case cases[] = {
        { "reset",               [] (auto& d) { return d.XremoteResetDevice(); },                 0,  {} },
        { "name",                [] (auto& d) { return d.XsetDeviceName ("Foyer"); },             1,  { "Foyer" } },
        { "flash",               [] (auto& d) { return d.XsetPanelFlash (true); },                2,  { true } },
        { "mute",                [] (auto& d) { return d.XsetDeviceMute (false); },               3,  { false } },
        { "password",            [] (auto& d) { return d.XsetDevicePassword ("s3cret"); },        4,  { "s3cret" } },
        { "TCP test",            [] (auto& d) { return d.XperformTcpTest(); },                    9,  {} },
        { "UDP test",            [] (auto& d) { return d.XperformUdpTest(); },                    10, {} },
        { "UDP test on a card",  [] (auto& d) { return d.XperformUdpTestOnInterface ("10.0.0.7"); }, 11, { "10.0.0.7" } },
        { "stop test",           [] (auto& d) { return d.XstopNetworkTest(); },                   12, {} },
        { "clear user data",     [] (auto& d) { return d.XclearDeviceUserData(); },               16, {} },
        { "clock",               [] (auto& d) { return d.XsyncDeviceClock(); },                   25, {} },
        { "DNS server",          [&] (auto& d) { return d.XsetDNSServerIP (dns); },               26, { (juce::int64) 0xC0A8010A } },
        { "no DNS server",       [] (auto& d) { return d.XsetDNSServerIP (nullptr); },            26, { (juce::int64) 0 } },
        { "time zone",           [] (auto& d) { return d.XsetTimeZone (true, "UTC+01:00"); },     27, { true, "UTC+01:00" } },
    };

    // Each case passes through three stages: accepted by its own family, refused by the proxy, and
    // called on a proxy of the wrong family.
    for (const auto& c : cases)
    {
        // A new proxy for each case starts with nothing recorded, so the one command read back can
        // only come from this call.
        CompactProxy proxy (compactIdentity());
        XHalvoranPhysicalDevice device (&proxy);

        // Has to be fatal, since the lines below read a command that exists only if the call
        // succeeded.
        ASSERT_TRUE (c.call (device)) << c.name;
        const auto queued = proxy.onlyCommand();
        EXPECT_EQ (queued.mode, XBaseProxy::asynchronousMode) << c.name;
        EXPECT_EQ (queued.command, c.command) << c.name;
        EXPECT_EQ (describe (queued.arguments), describe (c.arguments)) << c.name;

        // A refused command is a failure.
        proxy.refusing = true;
        EXPECT_FALSE (c.call (device)) << c.name;

        // A proxy of another family gets nothing.
        XIP232DeviceProxy bridge (nullptr);
        // The device can be built on any proxy; the family is checked when a command is called.
        // This bridge has no identity record either, so the refusal has to work without one.
        XHalvoranPhysicalDevice bridgeDevice (&bridge);
        EXPECT_FALSE (c.call (bridgeDevice)) << c.name;
    }
}

// Fills a compact proxy with values that differ from the defaults and reads them through the
// device, then asks a bridge the same questions. A reader that ignored its proxy would fail the
// first half, and one that took any proxy for its own family would fail the second.
TEST (PhysicalDeviceCommands, FamilyReadersPassOnTheProxysAnswersOrTheirDefaults)
{
    auto record = compactIdentity();
    const juce::uint8 dns[] = { 9, 9, 9, 9 };
    record->XsetPassword ("pw");
    record->XsetTimeZone ("UTC+02:00");
    record->XsetNTP (true);
    record->XsetDNSServerIP (dns);
    // The record belongs to the proxy from here on and the local pointer is empty, so every value
    // has to be set above this line.
    CompactProxy proxy (std::move (record));
    // Boot ID, firmware type and Dante interface come from the device definition and not from the
    // identity record. The boot ID is hexadecimal text that must read back as the number 0x2021,
    // and "Halvoran_img" must read back as type 1.
    const auto definition = makeDeviceDefinition ("BOOT_ID=\"0x2021\" FWTYPE=\"Halvoran_img\" DANTE=\"TRUE\"");
    ASSERT_NE (definition, nullptr);
    // The proxy is handed a plain pointer. The definition is declared after the proxy and so is
    // destroyed before it, which is why the pointer is taken back at the end of the test.
    proxy.XsetDeviceDefinitionCache (definition.get());
    XHalvoranPhysicalDevice device (&proxy);

    EXPECT_EQ (device.XgetDevicePassword(), "pw");
    // Compared with the proxy's own answer, because what counts here is that the device passes it
    // on, whichever it is.
    EXPECT_EQ (device.XisPasswordAccepted(), proxy.XisPasswordAccepted());
    EXPECT_EQ (device.XgetTimeZone(), "UTC+02:00");
    EXPECT_TRUE (device.XisNTPEnabled());
    EXPECT_EQ (device.XgetDNSServerIP(), (std::array<juce::uint8, 4> { 9, 9, 9, 9 }));
    EXPECT_FALSE (device.XisUSBLoadInProgress());
    EXPECT_EQ (device.XgetDeviceBootID(), 0x2021);
    EXPECT_EQ (device.XgetDeviceFirmwareType(), 1);
    EXPECT_TRUE (device.XhasDanteInterface());
    // The row depends on the family: 56 for this proxy, 59 for the bridge further down.
    EXPECT_EQ (device.XgetTcpTestMessageRow(), 56);
    EXPECT_EQ (device.XgetUdpTestMessageRow(), 56);
    // Starting at -1 shows whether the call writes its output: the compact proxy must turn sent
    // into 0, while the bridge must leave both values at -1.
    int sent = -1, lost = -1;
    EXPECT_TRUE (device.XgetUdpTestHistogram (sent, lost).has_value());
    EXPECT_EQ (sent, 0);

    // A serial bridge runs no tests and has none of these.
    XIP232DeviceProxy bridge (std::make_unique<XIP232DeviceID>());
    // From here each answer is the default for a proxy of the wrong family. Most are empty, false
    // or zero, but the two message rows answer 59, so a caller cannot take zero as the sign of a
    // missing feature.
    XHalvoranPhysicalDevice bridgeDevice (&bridge);
    EXPECT_EQ (bridgeDevice.XgetDevicePassword(), juce::String());
    EXPECT_FALSE (bridgeDevice.XisPasswordAccepted());
    EXPECT_EQ (bridgeDevice.XgetTimeZone(), juce::String());
    EXPECT_FALSE (bridgeDevice.XisNTPEnabled());
    EXPECT_FALSE (bridgeDevice.XgetDNSServerIP().has_value());
    EXPECT_FALSE (bridgeDevice.XisUSBLoadInProgress());
    EXPECT_FALSE (bridgeDevice.XabortUSBLoad());
    EXPECT_EQ (bridgeDevice.XgetDeviceBootID(), 0);
    EXPECT_EQ (bridgeDevice.XgetDeviceFirmwareType(), 0);
    EXPECT_FALSE (bridgeDevice.XhasDanteInterface());
    EXPECT_EQ (bridgeDevice.XgetTcpTestMessageRow(), 59);
    EXPECT_EQ (bridgeDevice.XgetUdpTestMessageRow(), 59);
    // Set back to the marker, as the compact proxy's histogram call above has already written to
    // sent.
    sent = lost = -1;
    EXPECT_FALSE (bridgeDevice.XgetUdpTestHistogram (sent, lost).has_value());
    EXPECT_EQ (sent, -1);
    EXPECT_EQ (lost, -1);

    // Must come before the end of the test: the definition goes first, and the proxy would
    // otherwise be destroyed while still holding a pointer to it.
    proxy.XsetDeviceDefinitionCache (nullptr);
}

// Pins the byte order alone: 192 goes to the top eight bits, then 168, 1 and 10, which makes
// 3232235786. The other order would give 0x0A01A8C0.
TEST (PhysicalDeviceCommands, TheDNSServerTravelsAsOneIntegerMostSignificantByteFirst)
{
    CompactProxy proxy (compactIdentity());
    XHalvoranPhysicalDevice device (&proxy);
    const juce::uint8 address[] = { 192, 168, 1, 10 };

    ASSERT_TRUE (device.XsetDNSServerIP (address));
    const auto argument = proxy.onlyCommand().arguments[0];
    // Read as 64 bits because the value lies above 2147483647, the largest signed 32-bit integer;
    // read as an int it would come out negative.
    EXPECT_EQ ((juce::int64) argument, (juce::int64) 0xC0A8010A);
    // Narrowing to unsigned 32 bits is the way back to the address, and it loses nothing because
    // the upper half of the 64-bit value is zero.
    EXPECT_EQ ((juce::uint32) (juce::int64) argument, 0xC0A8010Au) << "the proxy reads it back unchanged";
}

namespace
{
    /** The registry for one test; it deletes its devices before their proxies go. */
    struct ScopedRegistry
    {
        // Fetches the shared instance as the scope opens, so the devices a test adds live no
        // longer than that scope.
        ScopedRegistry() : registry (XPhysicalDeviceManager::XgetInstance()) {}
        // Runs before the destructors of whatever was declared earlier in the same block. A test
        // therefore declares its proxies first and this guard after them; the other way round, the
        // devices would be deleted while pointing at proxies already gone.
        ~ScopedRegistry() { XPhysicalDeviceManager::XdeleteInstance(); }

        XPhysicalDeviceManager* const registry;
    };
}

// The order follows from the keys modulo 101: 0x45 is 69, while 0x44 and 0x44 + 101 both give 68.
// Group 68 is listed before group 69, and within it the key added last leads, so the result is
// neither the order of adding nor plain numeric order.
TEST (PhysicalDeviceCommands, TheRegistryListsItsKeysInItsOwnOrder)
{
    // Declared first and therefore undone last, after the registry has been deleted.
    XSettingsSandbox sandbox;
    CompactProxy first (compactIdentity (0x45)), second (compactIdentity (0x44)), third (compactIdentity (0x44 + 101));
    ScopedRegistry scoped;
    EXPECT_TRUE (scoped.registry->XgetPhysicalDeviceKeys().isEmpty());

    // The registry takes over the new device and deletes it with itself, so no test deletes a
    // device it has added.
    ASSERT_TRUE (scoped.registry->XaddDevice (0x45, new XHalvoranPhysicalDevice (&first)));
    ASSERT_TRUE (scoped.registry->XaddDevice (0x44, new XHalvoranPhysicalDevice (&second)));
    ASSERT_TRUE (scoped.registry->XaddDevice (0x44 + 101, new XHalvoranPhysicalDevice (&third)));

    // By key modulo 101, the newest first among equal ones.
    EXPECT_EQ (scoped.registry->XgetPhysicalDeviceKeys(), (juce::Array<juce::uint64> { 0x44 + 101, 0x44, 0x45 }));
}

// Follows two calls that work on the spot, so their effect is looked for in the proxy's flag and
// in the device list file.
TEST (PhysicalDeviceCommands, GoingOfflineAndTheLocalPasswordWorkOnTheProxy)
{
    XSettingsSandbox sandbox;
    const auto list = XPhysicalDeviceManager::getDeviceListFile();

    {
        // The inner block ends the registry, the bridge and the proxy, in that order, while the
        // sandbox and the path to the list file remain for what follows.
        CompactProxy proxy (compactIdentity (0x44));
        XIP232DeviceProxy bridge (nullptr);
        ScopedRegistry scoped;
        auto* registry = scoped.registry;
        // Set first, because otherwise the check for an offline proxy could pass without the call
        // having done anything.
        proxy.XsetOnlineFlag (true);
        auto* device = new XHalvoranPhysicalDevice (&proxy);
        ASSERT_TRUE (registry->XaddDevice (0x44, device));

        EXPECT_TRUE (device->XsetDeviceOffline());
        EXPECT_FALSE (proxy.XgetOnlineFlag());

        // Deleted before each password call, so that finding the file afterwards proves that this
        // very call wrote it.
        list.deleteFile();
        // With true as the second argument the password is also stored: the device returns it as
        // its login password and its text appears in the list file.
        EXPECT_TRUE (device->XsetLocalPassword ("letmein", true));
        EXPECT_EQ (device->getLoginPassword(), "letmein");
        ASSERT_TRUE (list.existsAsFile());
        EXPECT_TRUE (list.loadFileAsString().contains ("letmein")) << "the stored login password reaches the list";

        // The list is rewritten whatever the proxy says, and by a device of another family too.
        proxy.getCompactIdentity()->XsetPassword ("other");
        // The record now holds "other", so "wrong" is answered with false, and still the file must
        // come back. The return value says nothing about whether the list was written.
        list.deleteFile();
        EXPECT_FALSE (device->XsetLocalPassword ("wrong", false));
        EXPECT_TRUE (list.existsAsFile());

        // This device is a local object that is never added to the registry, yet its password call
        // rewrites the list too. Declared after the guard, it is gone before the registry is
        // deleted.
        XHalvoranPhysicalDevice bridgeDevice (&bridge);
        list.deleteFile();
        EXPECT_FALSE (bridgeDevice.XsetLocalPassword ("x", true));
        EXPECT_TRUE (list.existsAsFile());
        EXPECT_FALSE (bridgeDevice.XsetDeviceOffline());
    }

    // Runs whatever the calls above have posted, so that no message is left for the next test. By
    // now the devices and their proxies are gone, but the sandbox still stands.
    dispatchPendingMessages();
}

// Gives the list room for one device and lets two racks compete for it. The rack added first,
// 0x44, holds the place until the user does something with 0x45, which must then push it out,
// whichever kind of touch it was.
TEST (PhysicalDeviceCommands, AFullListKeepsTheDeviceTheUserTouchedBeforeAnOlderOne)
{
    using RackProxy = XQueueRecordingProxy<XDravikDeviceProxy>;
    using Touch = std::function<void (XHalvoranPhysicalDevice&)>;

    struct Case { const char* name; Touch touch; };
    // Three independent ways for a user to show interest in a device. Each gets a round of its
    // own, so one that stops counting cannot hide behind the others.
    const Case cases[] = {
        { "placed in the project", [] (auto& d) { d.followDesign (true); } },
        { "renamed",               [] (auto& d) { d.XsetDeviceName ("Foyer"); } },
        { "logged in to",          [] (auto& d) { d.XsetLocalPassword ("letmein", true); } },
    };

    // Racks that answered their information read: listed whatever else holds.
    const auto answeredRack = [] (juce::uint64 key)
    {
        // The key doubles as the expected text, since the list is read back in hexadecimal: 0x44
        // becomes "44".
        auto record = rackIdentity (key);
        record->XsetControlPort (19150);
        return std::make_unique<RackProxy> (std::move (record));
    };

    for (const auto& c : cases)
    {
        // Every round has its own sandbox, so the list written for one kind of touch is not found
        // by the next.
        XSettingsSandbox sandbox;
        // A limit of one makes the choice visible: with room for two, both racks would be listed
        // before and after the touch.
        XSystemSettings::XgetSystemSettings().maxKnownDevices = 1;
        // The proxies are made outside the registry's block, because the devices that point at
        // them are deleted when that block ends.
        const auto older = answeredRack (0x44), touched = answeredRack (0x45);
        // Reads the stored list back from disk instead of asking the registry, so the check covers
        // what has really been written. A refused read returns its reason as text, which then
        // shows in the failure message instead of passing for an empty list.
        const auto listed = []
        {
            const auto stored = StoredDeviceList::read (XPhysicalDeviceManager::getDeviceListFile(), 1);
            juce::StringArray keys;

            for (const auto& device : stored.devices)
                keys.add (juce::String::toHexString ((juce::int64) device.record->XgetID()));

            return stored.refusal.isEmpty() ? keys.joinIntoString (",") : "refused: " + stored.refusal;
        };

        {
            ScopedRegistry scoped;
            ASSERT_TRUE (scoped.registry->XaddDevice (0x44, new XHalvoranPhysicalDevice (older.get())));
            // Kept in a local pointer for the touch below, although the registry owns it as soon
            // as it has been added.
            auto* device = new XHalvoranPhysicalDevice (touched.get());
            ASSERT_TRUE (scoped.registry->XaddDevice (0x45, device));

            // The first write fixes the starting point. Without seeing "44" here, a "45" later
            // could come from the order of the list and not from the touch.
            ASSERT_TRUE (scoped.registry->XupdateDeviceListXML()) << c.name;
            EXPECT_EQ (listed(), "44") << c.name << ": while nobody chose either, the one that came first";

            // Only the touch lies between the two writes, so the change from "44" to "45" can have
            // no other cause.
            c.touch (*device);
            ASSERT_TRUE (scoped.registry->XupdateDeviceListXML()) << c.name;
            EXPECT_EQ (listed(), "45") << c.name;
        }

        // Done in every round, after the registry is gone but while this round's proxies and
        // sandbox still exist.
        dispatchPendingMessages();
    }
}

//==============================================================================
namespace
{
    // A kind of panel: how to make its proxy, which device call loads it, and what that call must
    // queue. The proxy comes from a factory because a case cannot hand out the same one twice;
    // each use needs one with nothing recorded.
    struct PanelCase
    {
        const char* name;
        std::function<std::unique_ptr<XHalvoranDeviceProxy>()> makeProxy;
        std::function<bool (XHalvoranPhysicalDevice&)> load;
        int command;
        int argumentCount;
    };

    // Returns a factory and not a proxy. The result is typed as the common base so that all kinds
    // fit in one table, which hides the recorded commands; recordedOn() finds them again.
    template <typename Proxy>
    std::function<std::unique_ptr<XHalvoranDeviceProxy>()> recording()
    {
        return [] { return std::make_unique<XQueueRecordingProxy<Proxy>> (compactIdentity()); };
    }

    // The same factory with a rack record in place of a compact one. The Lumora and Pelma proxies
    // are made this way, while the rack control panel's proxy is given a compact record.
    template <typename Proxy>
    std::function<std::unique_ptr<XHalvoranDeviceProxy>()> recordingRack()
    {
        return [] { return std::make_unique<XQueueRecordingProxy<Proxy>> (rackIdentity()); };
    }

    /** The commands a proxy made by one of the factories above recorded. */
    std::vector<XQueuedCommand>* recordedOn (XHalvoranDeviceProxy& proxy)
    {
        // Each recording template instance is a type of its own, so the record can be reached only
        // by trying them one by one. A new kind of proxy in the tables needs a line here as well.
        if (auto* p = dynamic_cast<XQueueRecordingProxy<XHalvoranPCDeviceProxy>*> (&proxy))     return &p->queued;
        if (auto* p = dynamic_cast<XQueueRecordingProxy<XHalvoranTouchDeviceProxy>*> (&proxy))  return &p->queued;
        if (auto* p = dynamic_cast<XQueueRecordingProxy<XHalvoranMiniDeviceProxy>*> (&proxy))   return &p->queued;
        if (auto* p = dynamic_cast<XQueueRecordingProxy<XHalvoranSMDeviceProxy>*> (&proxy))     return &p->queued;
        if (auto* p = dynamic_cast<XQueueRecordingProxy<XDravikControlDeviceProxy>*> (&proxy))  return &p->queued;
        if (auto* p = dynamic_cast<XQueueRecordingProxy<XLumoraDeviceProxy>*> (&proxy))         return &p->queued;
        if (auto* p = dynamic_cast<XQueueRecordingProxy<XPelmaDeviceProxy>*> (&proxy))          return &p->queued;
        if (auto* p = dynamic_cast<XQueueRecordingProxy<XHalvoranDeviceProxy>*> (&proxy))       return &p->queued;
        // Reached by a kind that has no line above. The panel load test checks for this before it
        // uses the pointer.
        return nullptr;
    }

    // Empty configurations shared by the panel tests, which check only that a configuration
    // arrives as an object. Being at namespace scope, they can be named by the lambdas in
    // panelCases() without a capture.
    const XHalvoranPanelConfig::Ptr panel (new XHalvoranPanelConfig());
    const XHalvoranPanelImageConfig::Ptr images (new XHalvoranPanelImageConfig());
    const XHalvoranMiniPanelConfig::Ptr miniImage (new XHalvoranMiniPanelConfig());
    const XDSPTavrinSchematic::Ptr miniSchematic (new XDSPTavrinSchematic());
    const XHalvoranWebFileListConfig::Ptr webFiles (new XHalvoranWebFileListConfig());

    // Builds the table anew on each call, so a test can walk it inside a walk over itself. Command
    // numbers are not unique, 17 serving two kinds and 19 three, so a case is identified by its
    // name.
    std::vector<PanelCase> panelCases()
    {
        return {
            { "touch panel", recording<XHalvoranTouchDeviceProxy>(),
              [] (auto& d) { return d.XloadHalvoranTouchPanel (panel, images, "Lobby"); }, 17, 3 },
            { "PC panel", recording<XHalvoranPCDeviceProxy>(),
              [] (auto& d) { return d.XloadHalvoranPCPanel (panel, images, "Lobby"); }, 17, 3 },
            { "mini panel", recording<XHalvoranMiniDeviceProxy>(),
              [] (auto& d) { return d.XloadHalvoranMiniPanel (miniImage, miniSchematic, "Lobby"); }, 18, 4 },
            { "site manager", recording<XHalvoranSMDeviceProxy>(),
              [] (auto& d) { return d.XloadHalvoranSMConfig (webFiles, images, "Lobby"); }, 20, 3 },
            { "rack control panel", recording<XDravikControlDeviceProxy>(),
              [] (auto& d) { return d.XloadDravikControlPanel (panel, "Lobby"); }, 19, 2 },
            { "touch-screen panel", recordingRack<XLumoraDeviceProxy>(),
              [] (auto& d) { return d.XloadLumoraConfig (panel, "Lobby"); }, 19, 2 },
            { "wall panel", recordingRack<XPelmaDeviceProxy>(),
              [] (auto& d) { return d.XloadPelmaConfig (panel, "Lobby"); }, 19, 2 },
        };
    }
}

// Both devices answer false, so the return value cannot tell who refused. The log can: the
// service's message must be missing after the bridge's call and present after the compact one.
TEST (PhysicalDeviceCommands, AnInformationRefreshIsTheCompactServicesRequest)
{
    XIP232DeviceProxy bridge (std::make_unique<XIP232DeviceID>());
    XHalvoranPhysicalDevice bridgeDevice (&bridge);
    // One capture spans both calls, so the check for a missing message has to come before the
    // compact device asks.
    XLogCapture log (1);
    EXPECT_FALSE (bridgeDevice.XrequestDeviceInfoRefresh());
    EXPECT_FALSE (log.hasMessage ("XHalvoranService->XsendDeviceInfoRequest: UDP Client not available. Send Aborted!"))
        << "a device of another family asks nothing";

    // The service's clients are not running here: the request reaches it and is refused.
    CompactProxy proxy (compactIdentity());
    XHalvoranPhysicalDevice device (&proxy);
    EXPECT_FALSE (device.XrequestDeviceInfoRefresh());
    EXPECT_TRUE (log.hasMessage ("XHalvoranService->XsendDeviceInfoRequest: UDP Client not available. Send Aborted!"));
    // The request has reached the shared service; deleting the instance keeps it from staying
    // alive into later tests.
    XHalvoranService::deleteInstance();
}

// Loads every kind of panel on its own proxy and checks the queued command, the announcement and
// the load state. It then tries all the other loads on the same proxy, which shows that the
// proxy's type, and not the device's, decides what is accepted.
TEST (PhysicalDeviceCommands, PanelLoadsQueueTheirProxysCommandThenMarkTheDeviceBusy)
{
    for (const auto& c : panelCases())
    {
        auto proxy = c.makeProxy();
        // Points into the proxy, so it stays current as commands are added and is valid only while
        // the proxy lives.
        auto* queued = recordedOn (*proxy);
        ASSERT_NE (queued, nullptr) << c.name;
        XHalvoranPhysicalDevice device (proxy.get());
        // Has to listen before the load is called, or the announcement would be missed.
        XProxyTestSupport::ActionRecorder actions (*proxy);

        ASSERT_TRUE (c.load (device)) << c.name;
        // Exactly one message is expected: a second announcement for the same load would fail as
        // well.
        EXPECT_EQ (actions.deliveredMessages(), juce::StringArray ("b")) << c.name << ": the load state is announced";
        // Fatal, because the next line takes the first element, which an empty record does not
        // have.
        ASSERT_EQ (queued->size(), 1u) << c.name;
        const auto& command = queued->front();
        EXPECT_EQ (command.mode, XBaseProxy::asynchronousMode) << c.name;
        EXPECT_EQ (command.command, c.command) << c.name;
        ASSERT_EQ (command.arguments.size(), c.argumentCount) << c.name;
        EXPECT_TRUE (command.arguments[0].isObject()) << c.name;
        // The project name comes last in the two-argument and three-argument commands, at index 1
        // and 2. The mini panel's command has a flag after it, so there the name is at index 2 of
        // four arguments.
        EXPECT_EQ (command.arguments[c.argumentCount == 2 ? 1 : 2].toString(), "Lobby") << c.name;

        // Only the mini panel's command has a fourth argument to look at.
        if (c.command == 18)
        {
            EXPECT_TRUE ((bool) command.arguments[3]) << c.name;
        }

        // A load that was accepted leaves the state at 3 at once, before any queued command has
        // been carried out here; a refused one leaves it at 0, as the next test shows.
        EXPECT_EQ (proxy->getLoadState(), 3) << c.name;

        // Every other panel load refuses this proxy; only a PC panel is also a touch panel.
        const auto name = std::string (c.name);

        for (const auto& other : panelCases())
        {
            // Leaves out the case's own load and the one pair that is accepted, a touch panel load
            // on a PC panel's proxy. That load would queue a second command and break the count
            // below. The reverse pair is still tried: a touch panel's proxy must refuse a PC panel
            // load.
            if (std::string (other.name) != name && ! (name == "PC panel" && std::string (other.name) == "touch panel"))
            {
                EXPECT_FALSE (other.load (device)) << c.name << " asked for " << other.name;
            }
        }

        // A refusal must happen before anything is queued, so after all the other loads the record
        // still holds just the first command.
        EXPECT_EQ (queued->size(), 1u) << c.name;
    }

    dispatchPendingMessages();
}

// The state may change only once the command has been accepted. If it were set beforehand, a
// refused load would leave the device looking busy with nothing under way.
TEST (PhysicalDeviceCommands, ARefusedLoadLeavesTheLoadStateAlone)
{
    XQueueRecordingProxy<XHalvoranTouchDeviceProxy> proxy (compactIdentity());
    proxy.refusing = true;
    XHalvoranPhysicalDevice device (&proxy);

    EXPECT_FALSE (device.XloadHalvoranTouchPanel (panel, images, "Lobby"));
    EXPECT_EQ (proxy.getLoadState(), 0);
}

// Calls the loads through the DiscoveredDevice interface, where the caller knows only whether it
// has images. The device must choose the command from its proxy: the same call without images
// serves three different kinds.
TEST (PhysicalDeviceCommands, ThePanelRolesPickTheLoadOfTheirProxy)
{
    struct Case { const char* name; std::function<std::unique_ptr<XHalvoranDeviceProxy>()> makeProxy; bool withImages; int command; };
    const Case cases[] = {
        { "touch panel",        recording<XHalvoranTouchDeviceProxy>(), true,  17 },
        { "PC panel",           recording<XHalvoranPCDeviceProxy>(),    true,  17 },
        { "rack control panel", recording<XDravikControlDeviceProxy>(), false, 19 },
        { "touch-screen panel", recordingRack<XLumoraDeviceProxy>(),    false, 19 },
        { "wall panel",         recordingRack<XPelmaDeviceProxy>(),     false, 19 },
    };

    for (const auto& c : cases)
    {
        auto proxy = c.makeProxy();
        XHalvoranPhysicalDevice device (proxy.get());
        // Going through the base reference matters, as it makes the calls below use the
        // interface's two overloads and not the device's own named loads.
        DiscoveredDevice& role = device;

        // The wrong overload is tried first on purpose: if it queued anything, the count of one
        // after the right call would be exceeded.
        EXPECT_FALSE (c.withImages ? role.XloadPanelConfig (panel, "Lobby") : role.XloadPanelConfig (panel, images, "Lobby"))
            << c.name << ": the other kind of panel load";
        ASSERT_TRUE (c.withImages ? role.XloadPanelConfig (panel, images, "Lobby") : role.XloadPanelConfig (panel, "Lobby")) << c.name;
        ASSERT_EQ (recordedOn (*proxy)->size(), 1u) << c.name;
        EXPECT_EQ (recordedOn (*proxy)->front().command, c.command) << c.name;
    }

    // Kept out of the table because the mini panel takes a schematic along with its configuration
    // and has a method of its own in the interface.
    XQueueRecordingProxy<XHalvoranMiniDeviceProxy> mini (compactIdentity());
    XHalvoranPhysicalDevice miniDevice (&mini);
    ASSERT_TRUE (static_cast<DiscoveredDevice&> (miniDevice).XloadMiniPanelConfig (miniImage, miniSchematic, "Lobby"));
    EXPECT_EQ (mini.onlyCommand().command, 18);

    dispatchPendingMessages();
}

//==============================================================================
TEST (PhysicalDeviceCommands, DesignLoadsPassFullOnlyToTheRackProcessor)
{
    // Every argument is a separate object, so comparing pointers below finds two that were
    // swapped, which comparing contents could not do while all of them are empty.
    XDSPDravikNetlist::Ptr rackNetlist (new XDSPDravikNetlist());
    XDSPDravikPreset::Ptr rackPresets (new XDSPDravikPreset());
    XDSPHalvoranNetlist::Ptr compactNetlist (new XDSPHalvoranNetlist());
    XDSPHalvoranPreset::Ptr compactPresets (new XDSPHalvoranPreset());
    XDSPTavrinSchematic::Ptr design (new XDSPTavrinSchematic());
    XDSPTavrin3rdPartyControlConfig::Ptr config (new XDSPDravik3rdPartyControlConfig());

    // For both processors the flag picks the command, 14 when full and 13 when not. Only the
    // rack's command also carries it as an argument.
    for (bool full : { true, false })
    {
        XQueueRecordingProxy<XDravikDSPDeviceProxy> rack (rackIdentity());
        XDravikDSPPhysicalDevice rackDevice (&rack);
        ASSERT_TRUE (rackDevice.XloadDravikDesign (rackNetlist, design, rackPresets, config, full, "Main", "/p/show.xml"));
        auto command = rack.onlyCommand();
        EXPECT_EQ (command.command, full ? 14 : 13);
        ASSERT_EQ (command.arguments.size(), 7);
        // Pointers are compared, so the command must carry the caller's own object and not a copy
        // of it.
        EXPECT_EQ (command.arguments[0].getObject(), rackNetlist.get());
        EXPECT_EQ (command.arguments[1].getObject(), design.get());
        EXPECT_EQ (command.arguments[2].getObject(), rackPresets.get());
        EXPECT_EQ (command.arguments[3].getObject(), config.get());
        EXPECT_EQ ((bool) command.arguments[4], full);
        EXPECT_EQ (command.arguments[5].toString(), "Main");
        EXPECT_EQ (command.arguments[6].toString(), "/p/show.xml");
        EXPECT_EQ (rack.getLoadState(), 3);

        XQueueRecordingProxy<XHalvoranDSPDeviceProxy> compact (compactIdentity());
        XHalvoranDSPPhysicalDevice compactDevice (&compact);
        ASSERT_TRUE (compactDevice.XloadHalvoranDesign (compactNetlist, design, compactPresets, config, "Side", full));
        command = compact.onlyCommand();
        EXPECT_EQ (command.command, full ? 14 : 13);
        // Five arguments against the rack's seven: the flag and the file path are absent, so the
        // command number alone tells a full load from a partial one.
        ASSERT_EQ (command.arguments.size(), 5) << "full itself is not passed";
        EXPECT_EQ (command.arguments[0].getObject(), compactNetlist.get());
        EXPECT_EQ (command.arguments[2].getObject(), compactPresets.get());
        EXPECT_EQ (command.arguments[4].toString(), "Side");
        EXPECT_EQ (compact.getLoadState(), 3);

        // The other processor's device takes neither.
        XHalvoranDSPPhysicalDevice wrongCompact (&rack);
        // Each device is placed on the other processor's proxy, which is a working one that has
        // just accepted a load. The refusal can therefore come only from the mismatch of types.
        EXPECT_FALSE (wrongCompact.XloadHalvoranDesign (compactNetlist, design, compactPresets, config, "Side", full));
        XDravikDSPPhysicalDevice wrongRack (&compact);
        EXPECT_FALSE (wrongRack.XloadDravikDesign (rackNetlist, design, rackPresets, config, full, "Main", {}));
    }

    dispatchPendingMessages();
}

// Preset numbers are cut to their low 16 bits before they are queued: 65536 + 12 arrives as 12,
// and -1 arrives as 65535.
TEST (PhysicalDeviceCommands, RackProcessorCommandsAndPresetRecallsQueueTheirNumbers)
{
    XQueueRecordingProxy<XDravikDSPDeviceProxy> rack (rackIdentity());
    XDravikDSPPhysicalDevice device (&rack);

    // The expected argument is given in the text form of describe(), so an empty string stands for
    // a command without arguments.
    struct Case { const char* name; std::function<bool()> call; int command; juce::String argument; };
    const Case cases[] = {
        { "sampling rate",   [&] { return device.XsetDravikSamplingRate (2); },             36, "2" },
        { "usage",           [&] { return device.XreadDravikUsageInfo(); },                 32, {} },
        { "report",          [&] { return device.XreadDravikDeviceReport ("/tmp/r.txt"); }, 31, "/tmp/r.txt" },
        { "project backup",  [&] { return device.XreadDravikProjectBackup ("/tmp/b.xml"); }, 37, "/tmp/b.xml" },
        { "preset recall",   [&] { return device.XrecallDravikPreset (65536 + 12, nullptr); },       21, "12" },
    };

    for (const auto& c : cases)
    {
        // One proxy serves all the cases, so its record is emptied before each call; otherwise the
        // command of the previous case would still be there.
        rack.queued.clear();
        ASSERT_TRUE (c.call()) << c.name;
        const auto command = rack.onlyCommand();
        EXPECT_EQ (command.command, c.command) << c.name;
        EXPECT_EQ (describe (command.arguments), c.argument) << c.name;
    }

    XQueueRecordingProxy<XHalvoranDSPDeviceProxy> compact (compactIdentity());
    XHalvoranDSPPhysicalDevice compactDevice (&compact);
    ASSERT_TRUE (compactDevice.XrecallHalvoranPreset (-1, nullptr));
    // All 16 bits are set in -1, so the number must come out as 65535 and not stay negative.
    EXPECT_EQ ((int) compact.onlyCommand().arguments[0], 65535) << "the preset number travels as unsigned 16-bit";
}

// Reads every rack value through the device, then repeats some of the reads without a proxy to
// show that failed calls leave their output parameters as they were.
TEST (PhysicalDeviceCommands, RackProcessorGettersReadTheRackIdentity)
{
    auto record = rackIdentity();
    record->XsetDanteCard (600010);
    record->XsetSchedulerHash ("sch");
    record->XsetControllerHash ("ctl");
    record->XsetLumoraConfigHash ("lu");
    record->XsetScheduler (true);
    // Eight different numbers, so a mix-up shows: the first six come back through the usage call,
    // the seventh and eighth through the two single-value getters.
    const juce::uint32 usage[] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    record->XsetResourceValues (usage);
    XQueueRecordingProxy<XDravikDSPDeviceProxy> rack (std::move (record));
    XDravikDSPPhysicalDevice device (&rack);

    EXPECT_TRUE (device.XhasDravikDanteCard());
    EXPECT_EQ (device.XgetDravikDanteCardID(), 600010);
    EXPECT_EQ (device.XgetDravikSchedulerHash(), "sch");
    EXPECT_EQ (device.XgetDravikControlHash(), "ctl");
    EXPECT_EQ (device.XgetDravikLumoraHash(), "lu");
    EXPECT_TRUE (device.XhasDravikScheduler());
    // Only the scheduler was switched on in the record, so this shows that the two flags are kept
    // apart.
    EXPECT_FALSE (device.XhasDravikController());

    juce::uint32 values[6] = {};
    ASSERT_TRUE (device.XgetDravikUsageInfo (values[0], values[1], values[2], values[3], values[4], values[5]));
    EXPECT_EQ (std::vector<juce::uint32> (values, values + 6), (std::vector<juce::uint32> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (device.XgetDravikUsageValueA(), 7u);
    EXPECT_EQ (device.XgetDravikUsageValueB(), 8u);

    // The buffer belongs to the proxy's schematic. The getter must hand out this same pointer, so
    // a caller neither frees it nor keeps it longer than the proxy.
    auto* bytes = rack.getSchematic().XallocateDataBuffer (5);
    std::memcpy (bytes, "<SCH>", 5);
    // A value the buffer cannot have, so that the 5 read afterwards must have been written by the
    // call.
    size_t size = 99;
    EXPECT_EQ (device.XgetDravikSchematicBuffer (size), bytes);
    EXPECT_EQ (size, 5u);

    // Without a rack DSP proxy: the defaults, outs untouched.
    XDravikDSPPhysicalDevice empty (nullptr);
    // The same variable is passed for all six outputs, so a write through any one of them would
    // change the 42.
    juce::uint32 untouched = 42;
    EXPECT_FALSE (empty.XgetDravikUsageInfo (untouched, untouched, untouched, untouched, untouched, untouched));
    EXPECT_EQ (untouched, 42u);
    EXPECT_EQ (empty.XgetDravikUsageValueA(), 0u);
    EXPECT_FALSE (empty.XhasDravikDanteCard());
    size = 99;
    EXPECT_EQ (empty.XgetDravikSchematicBuffer (size), nullptr);
    EXPECT_EQ (size, 99u);
}

//==============================================================================
TEST (PhysicalDeviceCommands, TheDanteNetworkSetupKeepsTheDevicesOwnAddress)
{
    // Two setups on one device. The first gives addresses for two interfaces and keeps the current
    // address from the identity record; the second gives the device a new address of its own and,
    // with no Dante proxy set, leaves the interfaces empty.
    auto record = compactIdentity();
    const juce::uint8 ip[] = { 10, 0, 0, 5 }, mask[] = { 255, 255, 0, 0 }, gateway[] = { 10, 0, 0, 1 };
    record->XsetIPAddress (ip);
    record->XsetSubnetMask (mask);
    record->XsetGateway (gateway);
    record->XsetDHCP (true);
    CompactProxy proxy (std::move (record));
    XHalvoranPhysicalDevice device (&proxy);

    // The first four values go to interface 0 and the last four to interface 1. They differ in
    // every address and in DHCP, so swapped interfaces would be noticed.
    ASSERT_TRUE (device.XsetHalvoranNetworkConfig ({ 192, 168, 0, 2 }, { 255, 255, 255, 0 }, { 192, 168, 0, 1 }, false,
                                                   { 172, 16, 0, 2 }, { 255, 255, 0, 0 }, { 172, 16, 0, 1 }, true));
    // Held until the end of the test, so that the comparison with the second record is made
    // between two objects that both exist.
    const auto config = device.getNetworkConfig();
    ASSERT_NE (config, nullptr);
    EXPECT_EQ (config->currentIPAddress, (XTavrinNetworkConfig::Address { 10, 0, 0, 5 }));
    EXPECT_EQ (config->currentSubnetMask, (XTavrinNetworkConfig::Address { 255, 255, 0, 0 }));
    EXPECT_EQ (config->currentGateway, (XTavrinNetworkConfig::Address { 10, 0, 0, 1 }));
    // DHCP is kept as a number in the record, so true from the identity reads as 1.
    EXPECT_EQ (config->currentDHCP, 1);
    EXPECT_EQ (config->requestedIPAddress[0], (XTavrinNetworkConfig::Address { 192, 168, 0, 2 }));
    EXPECT_EQ (config->requestedGateway[1], (XTavrinNetworkConfig::Address { 172, 16, 0, 1 }));
    EXPECT_EQ (config->requestedDHCP[0], 0);
    EXPECT_EQ (config->requestedDHCP[1], 1);

    const auto command = proxy.onlyCommand();
    EXPECT_EQ (command.command, 5);
    // The command carries the very record the device keeps, not a copy of it.
    EXPECT_EQ (command.arguments[0].getObject(), config.get());

    // A new address of the device itself, without a Dante proxy: the interfaces stay empty.
    proxy.queued.clear();
    ASSERT_TRUE (device.XsetDeviceNetworkAndDanteConfig ({ 10, 1, 1, 9 }, { 255, 0, 0, 0 }, { 10, 1, 1, 1 }, false, { 8, 8, 4, 4 }));
    const auto own = device.getNetworkConfig();
    ASSERT_NE (own, config) << "each setup makes a new record";
    EXPECT_EQ (own->currentIPAddress, (XTavrinNetworkConfig::Address { 10, 1, 1, 9 }));
    EXPECT_EQ (own->currentDNS, (XTavrinNetworkConfig::Address { 8, 8, 4, 4 }));
    EXPECT_EQ (own->currentDHCP, 0);
    // A default address, all zeros, marks an interface for which nothing was requested.
    EXPECT_EQ (own->requestedIPAddress[0], XTavrinNetworkConfig::Address {});
    EXPECT_EQ (proxy.onlyCommand().command, 5);
}

// Changing the device's own address must not lose the settings of its Dante interfaces, so those
// the Dante proxy reports are copied into the new record. How many are copied depends on the count
// in the Dante record, limited to the two places available.
TEST (PhysicalDeviceCommands, TheDevicesOwnNetworkSetupKeepsEachInterfaceItsDanteProxyReports)
{
    using Address = XTavrinNetworkConfig::Address;

    // Supplies what each interface reports. The two differ in every field, so a value copied from
    // the wrong interface would show.
    XFakeDanteProxyRequests requests;
    auto& first = requests.interfaces[0];
    first.ip = Address { 192, 168, 10, 20 };
    first.subnetMask = Address { 255, 255, 255, 0 };
    first.gateway = Address { 192, 168, 10, 1 };
    first.dhcp = false;
    auto& second = requests.interfaces[1];
    second.ip = Address { 172, 16, 5, 6 };
    second.subnetMask = Address { 255, 255, 0, 0 };
    second.gateway = Address { 172, 16, 0, 1 };
    second.dhcp = true;

    // The network record, like the Dante record, holds two interfaces.
    struct Case { const char* name; int interfaceCount; int copied; };
    // The copied count is the smaller of the reported count and 2: a record that says three still
    // yields two, and one that says none yields none.
    const Case cases[] = {
        { "two interfaces",                2, 2 },
        { "one interface",                 1, 1 },
        { "none reported",                 0, 0 },
        { "a record told of three",        3, 2 },
    };

    for (const auto& c : cases)
    {
        auto danteRecord = std::make_unique<XDanteDeviceID>();
        // Only this count changes from case to case. The fake keeps offering both interfaces, so
        // an empty place in the result comes from the count.
        danteRecord->XsetDanteNumInterface (c.interfaceCount);
        XDeviceProxy dante (std::move (danteRecord));
        XQueueRecordingProxy<XHalvoranDSPDeviceProxy> proxy (compactIdentity());
        XHalvoranDSPPhysicalDevice device (&proxy);
        // The Dante proxy is declared before the device, which is given only its address and so
        // must not outlive it.
        device.XsetDanteProxy (&dante);

        // Listens during the setup call, because the outcome alone would not show an error logged
        // on the way, for example over the third interface that has no place.
        XLogCapture log (XUtility::XlogError);
        ASSERT_TRUE (device.XsetDeviceNetworkAndDanteConfig ({ 10, 1, 1, 9 }, { 255, 0, 0, 0 }, { 10, 1, 1, 1 }, true,
                                                             { 8, 8, 4, 4 })) << c.name;
        EXPECT_TRUE (log.getMessages().isEmpty()) << c.name << ": " << log.getMessages().joinIntoString ("\n");

        const auto config = device.getNetworkConfig();
        ASSERT_NE (config, nullptr) << c.name;
        EXPECT_EQ (config->currentIPAddress, (Address { 10, 1, 1, 9 })) << c.name;
        EXPECT_EQ (config->currentDHCP, 1) << c.name;
        EXPECT_EQ (config->currentDNS, (Address { 8, 8, 4, 4 })) << c.name;

        // Looks at both places every time, including those that should have stayed empty. With one
        // interface reported, place 0 must hold its addresses and place 1 must hold zeros.
        for (int i = 0; i < 2; ++i)
        {
            const auto index = (size_t) i;
            const bool copied = i < c.copied;
            const auto& reported = requests.interfaces[i];
            EXPECT_EQ (config->requestedIPAddress[index], copied ? *reported.ip : Address {}) << c.name << ", interface " << i;
            EXPECT_EQ (config->requestedSubnetMask[index], copied ? *reported.subnetMask : Address {}) << c.name << ", interface " << i;
            EXPECT_EQ (config->requestedGateway[index], copied ? *reported.gateway : Address {}) << c.name << ", interface " << i;
            // The second interface reports DHCP as on, so for a count of one this also checks that
            // its setting does not slip in without its addresses.
            EXPECT_EQ (config->requestedDHCP[index], copied && reported.dhcp ? 1 : 0) << c.name << ", interface " << i;
        }

        const auto command = proxy.onlyCommand();
        EXPECT_EQ (command.command, 5) << c.name;
        EXPECT_EQ (command.arguments[0].getObject(), config.get()) << c.name;
    }
}

// Both calls refuse, but with different traces: the first makes no record, while the second leaves
// one holding the new address. After a false answer a caller cannot assume that getNetworkConfig()
// is unchanged.
TEST (PhysicalDeviceCommands, ASerialBridgeTakesNoNetworkSetup)
{
    XIP232DeviceProxy bridge (std::make_unique<XIP232DeviceID>());
    XHalvoranPhysicalDevice device (&bridge);

    EXPECT_FALSE (device.XsetHalvoranNetworkConfig ({}, {}, {}, false, {}, {}, {}, false));
    EXPECT_EQ (device.getNetworkConfig(), nullptr) << "no record is made";

    EXPECT_FALSE (device.XsetDeviceNetworkAndDanteConfig ({ 1, 2, 3, 4 }, {}, {}, true, {}));
    ASSERT_NE (device.getNetworkConfig(), nullptr) << "this one keeps its record, queuing nothing";
    EXPECT_EQ (device.getNetworkConfig()->currentIPAddress, (XTavrinNetworkConfig::Address { 1, 2, 3, 4 }));
}

//==============================================================================
TEST (PhysicalDeviceCommands, AnyFamilyReadsTheStatusBitsFromTheLocalFlags)
{
    // The call gives two answers: bit 0x02 is returned and bit 0x10 goes to the output parameter.
    // 0x12 sets both, and 0x2D, which is 0x20 + 0x08 + 0x04 + 0x01, sets neither and must not be
    // mistaken for either.
    struct Case { const char* name; juce::uint32 flags; bool clockOff; bool clockLater; };
    const Case cases[] = {
        { "none",          0x00, false, false },
        { "clock off",     0x02, true,  false },
        { "clock later",   0x10, false, true },
        { "both",          0x12, true,  true },
        { "other flags",   0x2D, false, false },
    };

    for (const auto& c : cases)
    {
        XIP232DeviceProxy bridge (std::make_unique<XIP232DeviceID>());

        // With no flags there is nothing to set, so the case runs on the bridge as it was made.
        if (c.flags != 0)
        {
            ASSERT_TRUE (bridge.XsetDeviceLocalFlags (c.flags, true)) << c.name;
        }

        XPhysicalDevice device (&bridge);
        // Starts as the opposite of the expected value, so a call that forgot to write it would
        // fail in every case.
        bool later = ! c.clockLater;
        EXPECT_EQ (device.XgetDeviceStatusBits (later), c.clockOff) << c.name;
        EXPECT_EQ (later, c.clockLater) << c.name;
        EXPECT_EQ (device.XgetDeviceID(), bridge.getDeviceIdentity()) << c.name;
    }

    XPhysicalDevice none (nullptr);
    // Without a proxy this output is still written, changing from true to false, unlike the
    // outputs of XgetDravikUsageInfo(), which stay untouched.
    bool later = true;
    EXPECT_FALSE (none.XgetDeviceStatusBits (later));
    EXPECT_FALSE (later);
    EXPECT_EQ (none.XgetDeviceID(), nullptr);
    EXPECT_FALSE (none.XgetProxyMac().has_value());
    EXPECT_FALSE (none.XgetProxyGateway().has_value());
}

// Asks a device without a proxy, one on a proxy of another family and one on a real bridge. The
// defaults for mode, baud rate and parameter are 1, 600 and 3, so a zero is not what a caller gets
// when the bridge is missing.
TEST (PhysicalDeviceCommands, BridgeGettersReadTheBridgeRecordOrAnswerTheirDefaults)
{
    XPhysicalDevice none (nullptr);
    EXPECT_EQ (none.XgetIP232TargetIP(), (std::array<juce::uint8, 4> {}));
    EXPECT_EQ (none.XgetIP232TargetPort(), 0);
    EXPECT_EQ (none.XgetIP232DevicePort(), 0);
    EXPECT_EQ (none.XgetIP232Mode(), 1);
    EXPECT_EQ (none.XgetIP232BaudRate(), 600u);
    EXPECT_EQ (none.XgetIP232Param(), 3);
    EXPECT_FALSE (none.XsendIP232Config (new XIP232DeviceID()));

    CompactProxy compact (compactIdentity());
    XPhysicalDevice compactDevice (&compact);
    EXPECT_EQ (compactDevice.XgetIP232BaudRate(), 600u) << "a proxy of another family";
    EXPECT_FALSE (compactDevice.XsendIP232Config (new XIP232DeviceID()));
    // The refusal must come before the queue: a bridge configuration may not end up as a command
    // on a compact proxy.
    EXPECT_TRUE (compact.queued.empty());

    XIP232DeviceProxy bridge (std::make_unique<XIP232DeviceID>());
    XPhysicalDevice bridgeDevice (&bridge);
    // Compared with the bridge's own record and not with a literal, so the check holds whatever
    // rate a new record starts with.
    EXPECT_EQ (bridgeDevice.XgetIP232BaudRate(), dynamic_cast<XIP232DeviceID*> (bridge.getDeviceIdentity())->XgetBaudRate());
}

//==============================================================================
namespace
{
    // A small library for the card comparison. 600000 names 600001 as compatible and 600010 names
    // 600011 and 600012, while 600001 and 600002 name none.
    const char* const boardLibrary =
        "<DEFINITION ID=\"600000\" NAME=\"AI4\" DESC=\"Analog in\" AFFELIATES=\"600001\"/>\n"
        "<DEFINITION ID=\"600001\" NAME=\"AI4B\" DESC=\"Analog in B\"/>\n"
        "<DEFINITION ID=\"600002\" NAME=\"AO4\" DESC=\"Analog out\"/>\n"
        "<DEFINITION ID=\"600010\" NAME=\"DANTE64\" DESC=\"Dante 64\" AFFELIATES=\"600011 600012\"/>\n";
}

// Reads the cards slot by slot, then compares them with lists a design might ask for. A wanted
// card fits if it is the installed one or is named as compatible by the installed one.
TEST (PhysicalDeviceCommands, InstalledCardsAreReadPerSlotAndComparedThroughTheirCompatibleCards)
{
    // In place before any card is looked up, and declared first so that it outlasts the proxies
    // and devices that rely on it.
    XScopedDefinitionLibraries libraries ("TavrinIOBoardConf_xml", boardLibrary);

    auto record = rackIdentity();
    // Fills the first two slots and slot 23, the last one, so both ends of the range are read. The
    // numbers just outside it, 24 and -1, must answer 0.
    record->XsetCardValue (0, 600000);
    record->XsetCardValue (1, 600002);
    record->XsetCardValue (23, 600001);
    record->XsetDanteCard (600010);
    XQueueRecordingProxy<XDravikDeviceProxy> rack (std::move (record));
    XHalvoranPhysicalDevice device (&rack);

    EXPECT_EQ (device.XgetInstalledCardID (0), 600000);
    EXPECT_EQ (device.XgetInstalledCardID (23), 600001);
    EXPECT_EQ (device.XgetInstalledCardID (24), 0);
    EXPECT_EQ (device.XgetInstalledCardID (-1), 0);
    EXPECT_EQ (device.XgetDravikDanteCardID(), 600010);

    struct Case { const char* name; juce::Array<int> cards; int dante; bool expected; };
    // Only slots the list reaches are compared, so an empty list passes although three slots are
    // filled. In slot 0, 600001 fits because the installed 600000 names it, while 600002 does not.
    // In slot 1 the installed 600002 names no other card, so 600000 fails there. The Dante card is
    // checked in the same way, even with an empty list.
    const Case cases[] = {
        { "nothing but the same Dante card",           {},                        600010, true },
        { "empty list, a compatible Dante card",       {},                        600012, true },
        { "empty list, an incompatible Dante card",    {},                        600001, false },
        { "the installed cards",                       { 600000, 600002 },        600010, true },
        { "a compatible card in slot 0",               { 600001, 600002 },        600010, true },
        { "an incompatible card in slot 0",            { 600002, 600002 },        600010, false },
        { "a card that lists none differs",            { 600000, 600000 },        600010, false },
        { "an empty slot takes anything",              { 600000, 600002, 600002 }, 600010, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (device.XcompareInstalledCards (c.cards, c.dante), c.expected) << c.name;

    juce::Array<int> many;
    // Copies the device's own answers, so slots 0 to 23 are sure to match and only the entries
    // after them can make a difference.
    for (int i = 0; i < 30; ++i)
        many.add (device.XgetInstalledCardID (i));
    // The device reads 0 for slot 24, so this entry differs from it and would fail the comparison
    // if it were looked at.
    many.set (24, 600002);
    EXPECT_TRUE (device.XcompareInstalledCards (many, 600010)) << "slots beyond 23 are not compared";

    // A rack device without a Dante card has no board to ask: any Dante card will do.
    auto plain = rackIdentity();
    XQueueRecordingProxy<XDravikDeviceProxy> noDante (std::move (plain));
    XHalvoranPhysicalDevice noDanteDevice (&noDante);
    EXPECT_TRUE (noDanteDevice.XcompareInstalledCards ({}, 600010));

    const auto definition = makeDeviceDefinition ("IOCARD_MAX=\"4\" IOCARD_CONFIGURABLE=\"TRUE\"");
    ASSERT_NE (definition, nullptr);
    // Card limits come from the definition and not from the identity record. The definition is
    // declared after the rack proxy, so its pointer has to be taken back below before the test
    // ends.
    rack.XsetDeviceDefinitionCache (definition.get());
    EXPECT_EQ (device.XgetDravikIOCardMax(), 4);
    EXPECT_TRUE (device.XisDravikIOCardConfigurable());
    rack.XsetDeviceDefinitionCache (nullptr);

    CompactProxy compact (compactIdentity());
    XHalvoranPhysicalDevice compactDevice (&compact);
    // A compact proxy has no card slots to read, so even slot 0 answers 0 and not an error.
    EXPECT_EQ (compactDevice.XgetInstalledCardID (0), 0);
    EXPECT_EQ (compactDevice.XgetDravikIOCardMax(), 0);
}
