/*
 * GoogleTest cases that pin how the physical device components answer from their device proxy, its
 * identity record and the Dante layer behind it. Helpers fill a record, move it into a proxy and
 * hand the component a raw pointer to that proxy, so the local shared_ptr has to outlive the
 * component. XFakeDanteProxyRequests supplies the Dante values and logs the requests as text,
 * while RecordingDanteListener does the same for callbacks, which lets a test compare whole
 * sequences at once. Messages go in through actionListenerCallback as a letter, with "@" and a
 * channel number where one applies.
 */
#include "containers/XPhysicalDanteDeviceStatusListener.h"
#include "foundation/XEmbeddedResources.h"
#include "model/XSharedConstantTables.h"
#include "containers/XPhysicalDeviceStatusListener.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XRackPanelProxies.h"
#include "identity/XDanteDeviceID.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "identity/XIP232DeviceID.h"

#include "XFakeDanteProxyRequests.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // Only the manufacturer varies between definitions. It is pasted into an XML attribute without
    // escaping, so a quote, an ampersand or an angle bracket in it would make parseXML return
    // null, and that null would go straight to XloadXML.
    std::unique_ptr<XDravikDeviceDefinition> makeDefinition (const juce::String& manufacturer)
    {
        const auto element = juce::parseXML ("<DEFINITION ID=\"700001\" NAME=\"HBX\" IMAGE=\"hbx_png\" MANUFACTURER=\""
                                             + manufacturer + "\" BOOT_ID=\"0x5021\"/>");
        auto made = std::make_unique<XDravikDeviceDefinition>();
        made->XloadXML (element.get());
        return made;
    }

    // The fixed values here are the ones later tests expect back: "Vendor" and "Model" in the
    // identity line, 48000 as the sampling rate and "4.2.1" as the firmware version. Changing one
    // means changing those expectations too.
    std::unique_ptr<XDanteDeviceID> makeDanteRecord (juce::uint64 key, const juce::String& name)
    {
        auto identity = std::make_unique<XDanteDeviceID>();
        identity->XsetID (key);
        identity->XsetName (name);
        identity->XsetDanteVendorName ("Vendor");
        identity->XsetDanteModelName ("Model");
        identity->XsetDanteProductVersion ("4.2.1");
        identity->XsetDanteSampleRate (48000);
        identity->XsetDanteAvailableSampleRates ({ 44100, 48000 });
        // Input and output counts differ on purpose of the check: the "t" message must yield "io
        // 16 8", and swapped counts would read "io 8 16".
        identity->XsetDanteNumIn (16);
        identity->XsetDanteNumOut (8);
        // This count becomes the first number of each interface line, as in "interface 2 0 0 0",
        // and "q" and "r" each produce one call per interface.
        identity->XsetDanteNumInterface (2);
        identity->XsetDanteClockPreferredMaster (true);
        return identity;
    }

    // The proxy is of the plain XDeviceProxy class; what makes it a Dante one for these tests is
    // the XDanteDeviceID record inside it.
    std::shared_ptr<XDeviceProxy> makeDante (juce::uint64 key, const juce::String& name)
    {
        return std::make_shared<XDeviceProxy> (makeDanteRecord (key, name));
    }

    // Proxy is named by the caller and Record falls back to XHalvoranDeviceID, so a proxy that
    // needs another record type must name both. Proxy has to be constructible from a unique_ptr to
    // Record.
    template <typename Proxy, typename Record = XHalvoranDeviceID>
    std::shared_ptr<Proxy> makeProxy (juce::uint64 key, const juce::String& name)
    {
        auto identity = std::make_unique<Record>();
        // The record is filled before the move, because identity is null once the proxy has taken
        // it.
        identity->XsetID (key);
        identity->XsetName (name);
        return std::make_shared<Proxy> (std::move (identity));
    }

    // Writes each callback as one line of space-separated values, so a single StringArray
    // comparison checks the order, the number and the arguments of the calls. Booleans are cast to
    // int and appear as 0 or 1.
    struct RecordingDanteListener : public XPhysicalDanteDeviceStatusListener
    {
        void XdanteDeviceIdentityChanged (const juce::String& name, const juce::String& vendor, const juce::String& model) override
        {
            calls.add ("identity " + name + " " + vendor + " " + model);
        }
        void XdanteDeviceInterfaceChanged (int count, int index, const juce::uint8* mac, const juce::uint8* ip) override
        {
            // A missing address is written as -1, a present one as its last byte. Interface 1 with
            // its MAC reset and an IP ending in 1 therefore gives "interface 2 1 -1 1". The -1
            // branch also promotes the byte to int, so it is printed as a number.
            calls.add ("interface " + juce::String (count) + " " + juce::String (index) + " "
                       + juce::String (mac != nullptr ? mac[5] : -1) + " " + juce::String (ip != nullptr ? ip[3] : -1));
        }
        void XdanteDeviceInterfaceStatusChanged (int index, int zero, juce::int64 speed) override
        {
            calls.add ("status " + juce::String (index) + " " + juce::String (zero) + " " + juce::String (speed));
        }
        // This callback carries no arguments, so tests can only tell how often it came, one
        // "details" entry per call.
        void XdanteDeviceDetailsChanged() override                       { calls.add ("details"); }
        void XdanteDeviceIOCountChanged (int in, int out) override       { calls.add ("io " + juce::String (in) + " " + juce::String (out)); }
        void XdanteTransmitChannelSamplingRateChanged (int channel, juce::int64 rate) override
        {
            calls.add ("txrate " + juce::String (channel) + " " + juce::String (rate));
        }
        void XdanteReceiveChannelSamplingRateChanged (int channel, juce::int64 rate) override
        {
            calls.add ("rxrate " + juce::String (channel) + " " + juce::String (rate));
        }
        // The flag is written first, because two different letters lead to this same callback and
        // differ only in it: "z@2" gives "rx 0 2 rx2" and "H@2" gives "rx 1 2 rx2".
        void XdanteReceiveChannelChanged (bool flag, int channel, const juce::String& text) override
        {
            calls.add ("rx " + juce::String ((int) flag) + " " + juce::String (channel) + " " + text);
        }
        void XdanteReceiveChannelMuteChanged (bool flag, int channel, bool muted) override
        {
            calls.add ("rxmute " + juce::String ((int) flag) + " " + juce::String (channel) + " " + juce::String ((int) muted));
        }
        void XdanteTransmitChannelNameChanged (bool flag, int channel, const juce::String& name) override
        {
            calls.add ("txname " + juce::String ((int) flag) + " " + juce::String (channel) + " " + name);
        }
        void XdanteTransmitChannelLabelChanged (bool flag, int channel, const juce::String& label) override
        {
            calls.add ("txlabel " + juce::String ((int) flag) + " " + juce::String (channel) + " " + label);
        }
        void XdanteTransmitChannelMuteChanged (bool flag, int channel, bool muted) override
        {
            calls.add ("txmute " + juce::String ((int) flag) + " " + juce::String (channel) + " " + juce::String ((int) muted));
        }
        void XdanteTransmitChannelEnableChanged (bool flag, int channel, bool enabled) override
        {
            calls.add ("txenable " + juce::String ((int) flag) + " " + juce::String (channel) + " " + juce::String ((int) enabled));
        }
        void XdanteReceiveChannelConnectionChanged (bool flag, int channel, const juce::String& connection) override
        {
            calls.add ("rxconnection " + juce::String ((int) flag) + " " + juce::String (channel) + " " + connection);
        }

        // Lines in order of arrival. They pile up until a test clears the array or uses a new
        // listener.
        juce::StringArray calls;
    };
}

//==============================================================================
TEST (PhysicalDeviceClasses, TheFactoryBuildsEachClassWithItsProxyNameSizeAndView)
{
    // Registration has to come before the XcreateObject calls below, which choose the class by its
    // numeric type ID alone.
    XregisterProxyClasses();
    auto definition = makeDefinition ("Tavrin");

    auto plain = std::make_shared<XDeviceProxy> (std::make_unique<XHalvoranDeviceID>());
    // The record already belongs to the proxy here, so the name is set through getDeviceIdentity
    // rather than on the record directly.
    plain->getDeviceIdentity()->XsetName ("Plain");
    auto compact = makeProxy<XHalvoranDeviceProxy> (1, "Compact");
    auto dsp = makeProxy<XHalvoranDSPDeviceProxy> (2, "Compact DSP");
    auto mini = makeProxy<XHalvoranMiniDeviceProxy> (3, "Mini");
    auto touch = makeProxy<XHalvoranTouchDeviceProxy> (4, "Touch");
    auto pc = makeProxy<XHalvoranPCDeviceProxy> (5, "PC");
    auto siteManager = makeProxy<XHalvoranSMDeviceProxy> (6, "Site");
    auto dante = makeDante (7, "Desk");
    auto rackDSP = makeProxy<XDravikDSPDeviceProxy, XDravikDeviceID> (8, "Rack");
    auto rackControl = makeProxy<XDravikControlDeviceProxy> (9, "Rack control");
    auto bridge = makeProxy<XIP232DeviceProxy, XIP232DeviceID> (10, "Bridge");
    auto lumora = makeProxy<XLumoraDeviceProxy, XDravikDeviceID> (11, "Lumora");
    auto pelma = makeProxy<XPelmaDeviceProxy, XDravikDeviceID> (12, "Pelma");

    // The proxy pointers are borrowed from the shared_ptrs above, which live until the end of the
    // test.
    struct Case { int typeID; XDeviceProxy* proxy; int viewID; int width, height; const char* name; };

    // The view ID can't be computed from the type ID. Up to 320010 it is 90000 higher, but 320011
    // shares view 410009 with 320009, and 320012 uses 410011. The plain class is also the only one
    // sized 200 by 300.
    const Case cases[] = {
        { 320000, plain.get(), 410000, 200, 300, "Plain" },
        { 320001, compact.get(), 410001, 250, 120, "Compact" },
        { 320002, dsp.get(), 410002, 250, 120, "Compact DSP" },
        { 320003, mini.get(), 410003, 250, 120, "Mini" },
        { 320004, touch.get(), 410004, 250, 120, "Touch" },
        { 320005, pc.get(), 410005, 250, 120, "PC" },
        { 320006, siteManager.get(), 410006, 250, 120, "Site" },
        { 320007, dante.get(), 410007, 250, 120, "Desk" },
        { 320008, rackDSP.get(), 410008, 250, 120, "Rack" },
        { 320009, rackControl.get(), 410009, 250, 120, "Rack control" },
        { 320010, bridge.get(), 410010, 250, 120, "Bridge" },
        { 320011, lumora.get(), 410009, 250, 120, "Lumora" },
        { 320012, pelma.get(), 410011, 250, 120, "Pelma" },
    };

    for (auto& c : cases)
    {
        auto created = XBaseObject::XcreateObject (c.typeID, nullptr, c.proxy);
        // The created object stays owned by "created", so this pointer is good for one pass of the
        // loop only.
        auto* device = dynamic_cast<XPhysicalDevice*> (created.get());
        // ASSERT leaves the test at once, which is needed because the lines below dereference the
        // pointer. The streamed type ID tells which row failed.
        ASSERT_NE (device, nullptr) << c.typeID;
        EXPECT_EQ (device->XgetObjectTypeID(), c.typeID);
        EXPECT_EQ (device->getDeviceProxy(), c.proxy) << c.typeID;
        EXPECT_EQ (device->XgetName(), c.name) << c.typeID;
        EXPECT_EQ (device->getWidth(), c.width) << c.typeID;
        EXPECT_EQ (device->getHeight(), c.height) << c.typeID;

        // The plain class asks its proxy.
        if (c.typeID != 320000)
        {
            EXPECT_EQ (device->XgetNetworkViewObjectID(), c.viewID) << c.typeID;
        }
    }

    // Without a proxy the name is the component's own.
    auto orphan = XBaseObject::XcreateObject (320001, nullptr, nullptr);
    // The cast is asserted first, since the next line calls through it. With a null proxy the
    // factory still has to build the component, and its name is then "Name".
    ASSERT_NE (dynamic_cast<XPhysicalDevice*> (orphan.get()), nullptr);
    EXPECT_EQ (dynamic_cast<XPhysicalDevice*> (orphan.get())->XgetName(), "Name");
}

TEST (PhysicalDeviceClasses, RefusesToBeCloned)
{
    auto bridge = makeProxy<XIP232DeviceProxy, XIP232DeviceID> (10, "Bridge");
    // The source has a proxy and the target has none, so a clone that copied anything of the proxy
    // would show up as a non-null pointer in the target.
    XIP232PhysicalDevice device (bridge.get()), target (nullptr);

    // The capture must exist before the clone call, or the refusal message would be logged before
    // anyone collects it.
    XLogCapture log;
    device.XobjectClone (target, true);
    EXPECT_TRUE (log.hasMessage ("XPhysicalDevice::XobjectClone: Does NOT support object clone for Physical Device!"));
    EXPECT_EQ (target.getDeviceProxy(), nullptr);
}

TEST (PhysicalDeviceClasses, ManufacturerAndImageComeFromDefinitionRecordOrMakerTable)
{
    // "Acme" differs from "Tavrin", the answer given without a definition, so the first row can
    // only pass if the name really comes from the definition. The proxy gets a raw pointer to it,
    // so it has to stay alive alongside the proxy.
    auto acme = makeDefinition ("Acme");
    auto withDefinition = makeProxy<XHalvoranDSPDeviceProxy> (2, "DSP");
    withDefinition->XsetDeviceDefinitionCache (acme.get());
    auto withoutDefinition = makeProxy<XHalvoranDSPDeviceProxy> (3, "DSP");

    auto tavrinChip = makeDante (7, "Chip");
    // The maker's icon is looked up by this 64-bit number, which may hold the identifier in either
    // byte order. This record uses the low-byte-first form and the next one the high-byte-first
    // form, and both must find their row. The cast succeeds because makeDante always stores an
    // XDanteDeviceID.
    dynamic_cast<XDanteDeviceID*> (tavrinChip->getDeviceIdentity())->XsetDanteManufacturerID (0x00006E6972766154ull);
    auto ashlyChip = makeDante (8, "Chip");
    dynamic_cast<XDanteDeviceID*> (ashlyChip->getDeviceIdentity())->XsetDanteManufacturerID (0x4173686C79000000ull);
    auto unknownMaker = makeDante (9, "Chip");
    // A number that matches no maker, so the image name has to fall back to what the proxy itself
    // answers.
    dynamic_cast<XDanteDeviceID*> (unknownMaker->getDeviceIdentity())->XsetDanteManufacturerID (0x1234);
    // With the default record type this proxy holds an XHalvoranDeviceID, which lets a Dante
    // component meet a record that isn't a Dante one.
    auto notDante = makeProxy<XDeviceProxy> (10, "Not Dante");

    XHalvoranDSPPhysicalDevice defined (withDefinition.get()), undefined (withoutDefinition.get()), orphan (nullptr);
    XDantePhysicalDevice tavrin (tavrinChip.get()), ashly (ashlyChip.get()), unknown (unknownMaker.get());
    XDantePhysicalDevice withoutRecord (notDante.get()), withoutProxy (nullptr);

    struct Case { const char* name; juce::String manufacturer, expectedManufacturer, image, expectedImage; };

    // A row that leaves both the value and its expectation as {} compares equal and so skips that
    // half. The Tavrin row shows two sources at work: its manufacturer is the record's vendor
    // name, while its image comes from the maker number.
    const Case cases[] = {
        { "compact with definition", defined.XgetManufacturerName(), "Acme", defined.XgetDeviceTypeName(), withDefinition->XgetDeviceTypeName() },
        { "compact without definition", undefined.XgetManufacturerName(), "Tavrin", {}, {} },
        { "compact without proxy", orphan.XgetManufacturerName(), "Tavrin", orphan.XgetDeviceTypeName(), "device_default_png" },
        { "Dante of a maker stored low byte first", tavrin.XgetManufacturerName(), "Vendor", tavrin.XgetDeviceTypeName(), "device_tavrin_png" },
        { "Dante of a maker stored high byte first", {}, {}, ashly.XgetDeviceTypeName(), "device_ashley_png" },
        { "Dante of an unknown maker", {}, {}, unknown.XgetDeviceTypeName(), unknownMaker->XgetDeviceTypeName() },
        { "Dante without Dante record", withoutRecord.XgetManufacturerName(), "", {}, {} },
        { "Dante without proxy", withoutProxy.XgetManufacturerName(), "Unknown", withoutProxy.XgetDeviceTypeName(), "device_default_png" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (c.manufacturer, c.expectedManufacturer) << c.name;
        EXPECT_EQ (c.image, c.expectedImage) << c.name;
    }

    EXPECT_EQ (tavrin.XgetFirmwareVersion(), "4.2.1");
    EXPECT_EQ (tavrin.XgetFullVersionText(), "4.2.1");
}

TEST (PhysicalDeviceClasses, EveryMakerOfTheDanteIconTableHasAPictureForItsTile)
{
    for (const auto& row : XSharedConstants::XgetDanteManufacturerIcons())
    {
        auto chip = makeDante (7, "Chip");
        // littleEndianInt64 reads eight bytes with the first as the lowest, so each table
        // identifier must have at least eight. The result is the low-byte-first form of the maker
        // number.
        dynamic_cast<XDanteDeviceID*> (chip->getDeviceIdentity())->XsetDanteManufacturerID (
            juce::ByteOrder::littleEndianInt64 (row.identifier.data()));
        XDantePhysicalDevice device (chip.get());

        const auto icon = device.XgetDeviceTypeName();
        EXPECT_EQ (icon, row.iconName);

        // Filled in by the lookup below and then passed on as the number of bytes to decode.
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (icon.toRawUTF8(), size);
        // A name without an embedded resource stops the test here, before a null pointer could
        // reach the image decoder.
        ASSERT_NE (data, nullptr) << icon << " is no resource";
        const auto picture = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        EXPECT_TRUE (picture.isValid()) << icon;
        // Decoding alone isn't enough: a picture 20 pixels wide or narrower fails as well.
        EXPECT_GT (picture.getWidth(), 20) << icon;
    }
}

//==============================================================================
TEST (PhysicalDeviceDante, GettersReadTheRecordAndTheDanteProxyOrAnswerDefaults)
{
    // The fake is never passed to the proxy or the component; it takes effect by existing. It
    // therefore has to be created before the Dante calls and stay in scope through the last of
    // them.
    XFakeDanteProxyRequests requests;
    requests.device.latency = 1000;
    requests.device.framesPerPacket = 16;
    requests.device.clockStatus = 2;
    requests.device.clockStatusName = "Locked";
    requests.device.clockDetail3 = -4;
    // Only interface 1 is changed, so the getters called with index 1 below fail if the index gets
    // lost on the way.
    requests.interfaces[1].transmitErrors = 7;
    requests.interfaces[1].clockStateName = "Follower";

    auto dante = makeDante (7, "Desk");
    XDantePhysicalDevice device (dante.get());
    XIP232PhysicalDevice without (nullptr);

    EXPECT_EQ (device.XgetDanteVendorName(), "Vendor");
    EXPECT_EQ (device.XgetDanteSamplingRate(), 48000);
    EXPECT_EQ (device.XgetDanteAvailableSamplingRates(), juce::Array<juce::uint64> ({ 44100, 48000 }));
    EXPECT_TRUE (device.XisDantePreferredMaster());
    EXPECT_EQ (device.XgetDanteInputCount(), 16);
    EXPECT_EQ (device.XgetDanteInterfaceCount(), 2);
    EXPECT_EQ (device.XgetDanteLatency(), 1000);
    EXPECT_EQ (device.XgetDanteDeviceFramesPerPacket(), 16);
    EXPECT_EQ (device.XgetDanteClockStatus(), 2);
    EXPECT_EQ (device.XgetDanteClockStatusName(), "Locked");
    EXPECT_EQ (device.XgetDanteClockDetail3(), -4);
    EXPECT_EQ (device.XgetDanteInterfaceTxError (1), 7u);
    EXPECT_EQ (device.XgetDanteDeviceClockStateName (1), "Follower");
    EXPECT_EQ (device.XgetDanteInterfaceSpeed (1), 101u);
    EXPECT_EQ (device.XgetDanteDeviceMac (0), (std::array<juce::uint8, 6> { 0, 1, 2, 3, 4, 0 }));
    EXPECT_EQ (device.XgetDanteReceiveChannelName (3), "rxname3");

    // The table comes back as a pointer that may be null, while the receive names further down
    // come as an optional. Each is checked by ASSERT before it is read.
    ASSERT_NE (device.XgetDanteTransmitChannelNameTable(), nullptr);
    EXPECT_EQ (device.XgetDanteTransmitChannelNameTable()->at (9), "tx9");
    ASSERT_TRUE (device.getDanteReceiveChannelNames().has_value());
    EXPECT_EQ (device.getDanteReceiveChannelNames()->size(), 128);
    // The last of 128 entries, which shows that the list is filled to its end and keeps the
    // channel order.
    EXPECT_EQ ((*device.getDanteReceiveChannelNames())[127], "rxname127");

    // No Dante proxy: the fixed defaults, silently.
    XLogCapture log;
    // Not every default is zero or false: the clock status is 6 and both mute states are true, so
    // a missing Dante proxy reads as muted and not enabled. Lookups that return a pointer give
    // null, and optionals come back empty.
    EXPECT_EQ (without.XgetDanteClockStatus(), 6);
    EXPECT_EQ (without.XgetDanteLatency(), 0);
    EXPECT_TRUE (without.XgetDanteTransmitChannelMuteState (0));
    EXPECT_TRUE (without.XgetDanteReceiveChannelMuteState (0));
    EXPECT_FALSE (without.XgetDanteTransmitChannelEnableState (0));
    EXPECT_EQ (without.XgetDanteTransmitChannelSamplingRate (0), nullptr);
    EXPECT_EQ (without.XgetDanteReceiveConnectionNameTable(), nullptr);
    EXPECT_FALSE (without.getDanteTransmitChannelNames().has_value());
    EXPECT_FALSE (without.XgetDanteDeviceDNS (0).has_value());
    EXPECT_EQ (without.XgetDanteAvailableEncodings().size(), 0);
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
}

TEST (PhysicalDeviceDante, ABoxWithoutDanteProxyAnswersEachInterfaceFromItsOwnSettings)
{
    auto identity = std::make_unique<XHalvoranDeviceID>();
    identity->XsetID (5);
    XHalvoranDeviceID::XDanteInterfaceSettings first, second;
    // The two settings differ in every field checked below, so mixing up the interfaces fails for
    // each of them. They must be stored in the record before it is moved into the proxy.
    first.ip[3] = 11;  first.subnetMask[0] = 255;  first.gateway[3] = 1;  first.dhcp = 0;
    second.ip[3] = 22; second.subnetMask[0] = 254; second.gateway[3] = 2; second.dhcp = 1;
    identity->XsetDanteInterface (0, first);
    identity->XsetDanteInterface (1, second);
    XHalvoranDSPDeviceProxy proxy (std::move (identity));
    // No Dante proxy is attached to this box, which is what sends the getters to the record's own
    // settings.
    XHalvoranDSPPhysicalDevice box (&proxy);

    for (int i : { 0, 1 })
    {
        const auto& expected = i == 0 ? first : second;
        // Stops the test before the optional is dereferenced. The index is streamed to tell the
        // two passes apart.
        ASSERT_TRUE (box.XgetDanteDeviceIp (i).has_value()) << i;
        EXPECT_EQ ((*box.XgetDanteDeviceIp (i))[3], expected.ip[3]) << i;
        EXPECT_EQ ((*box.XgetDanteDeviceSubnetMask (i))[0], expected.subnetMask[0]) << i;
        EXPECT_EQ ((*box.XgetDanteDeviceGateway (i))[3], expected.gateway[3]) << i;
        // The setting is a number and the getter a bool: 0 must read as false and 1 as true.
        EXPECT_EQ (box.XgetDanteDeviceDHCP (i), expected.dhcp != 0) << i;
    }

    // An index past the two stored interfaces gives an empty optional, not the settings of a
    // neighbour.
    EXPECT_FALSE (box.XgetDanteDeviceIp (2).has_value());
}

TEST (PhysicalDeviceDante, RequestsReachTheDanteProxyUnchangedAndOnlyWhenThereIsOne)
{
    XFakeDanteProxyRequests requests;
    // One list serves both the component without a proxy and the one with a proxy. Its order is
    // also the order of the expected strings below, so a call added here needs its string at the
    // same place there.
    const std::function<void (XPhysicalDevice&)> calls[] = {
        [] (XPhysicalDevice& d) { d.XsetDanteProxyFlag (1); },
        [] (XPhysicalDevice& d) { d.XcleanupAndDisconnectDevice(); },
        [] (XPhysicalDevice& d) { d.XsendDeviceSoftReset(); },
        [] (XPhysicalDevice& d) { d.XsendDeviceIdentify(); },
        [] (XPhysicalDevice& d) { d.XsendDeviceIfstatQuery(); },
        [] (XPhysicalDevice& d) { d.XsendDeviceIfstatClearError(); },
        [] (XPhysicalDevice& d) { d.XconfigDeviceClockingPerferredMaster (true); },
        [] (XPhysicalDevice& d) { d.XconfigDeviceClockingSlaveOnly (false); },
        [] (XPhysicalDevice& d) { d.XconfigDeviceSamplingRate (96000); },
        [] (XPhysicalDevice& d) { d.XconfigDeviceEncodingFormat (24); },
        [] (XPhysicalDevice& d) { d.XconfigDeviceInterfaceDynamic (1); },
        [] (XPhysicalDevice& d) { d.XconfigDeviceInterfaceStatic (0, 0x0A000001, 0xFFFFFF00, 0x08080808, 0x0A0000FE); },
        [] (XPhysicalDevice& d) { d.XconfigDeviceUnicastPerformance (2000, 32); },
        [] (XPhysicalDevice& d) { d.XconfigSetDeviceReceiveChannelMute (4, true); },
        [] (XPhysicalDevice& d) { d.XconfigSetDeviceTransmitChannelEnable (5, false); },
        [] (XPhysicalDevice& d) { d.XconfigSetDeviceName ("Stage"); },
    };

    // This run comes first because the fake keeps adding to one list; after the second run an
    // empty list could no longer be checked.
    XPhysicalDevice without (nullptr);
    for (auto& call : calls)
        call (without);
    EXPECT_TRUE (requests.requests.isEmpty());

    auto dante = makeDante (7, "Desk");
    XDantePhysicalDevice device (dante.get());
    for (auto& call : calls)
        call (device);

    // Arguments must arrive unaltered and in order. Addresses are written in hexadecimal without
    // leading zeros, so 0x0A000001 appears as "a000001" and 0x08080808 as "8080808".
    EXPECT_EQ (requests.requests, juce::StringArray ({ "flag 1", "cleanup", "reset", "identify", "ifstat", "clear errors",
                                                       "master 1", "slave 0", "rate 96000", "encoding 24", "dynamic 1",
                                                       "static 0 a000001 ffffff00 8080808 a0000fe", "latency 2000 32",
                                                       "rxmute 4 1", "enable 5 0", "name Stage" }));
}

TEST (PhysicalDeviceDante, DanteMessagesReachTheirListeners)
{
    XFakeDanteProxyRequests requests;
    // The two formats serve only as distinct non-null addresses and must not be read through, as
    // no dr_format_t lies there. They have to differ so that the transmit and receive rates, 48000
    // and 96000, can be told apart.
    const dr_format_t* transmitFormat = reinterpret_cast<const dr_format_t*> (&requests);
    const dr_format_t* receiveFormat = reinterpret_cast<const dr_format_t*> (&requests.device);
    requests.transmitFormat = transmitFormat;
    requests.receiveFormat = receiveFormat;
    // With its MAC gone, interface 1 must still be reported, with a null pointer that the listener
    // writes as -1.
    requests.interfaces[1].mac.reset();

    auto definition = makeDefinition ("Tavrin");
    auto dsp = makeProxy<XHalvoranDSPDeviceProxy> (5, "DSP");
    auto chip = makeDante (7, "00-1A-2B-3C-4D-5E");
    XHalvoranDSPPhysicalDevice box (dsp.get());
    // The box keeps its own DSP proxy and gets the chip as a second one. Identity and counts in
    // the expected calls are the chip's, not those of "DSP".
    box.XsetDanteProxy (chip.get());

    RecordingDanteListener status, details;
    box.XaddDanteStatusListener (&status);
    box.XaddDanteDetailListener (&details);

    // Eight of these messages end up in the status list, with "q" and "r" giving two lines each.
    // The other three, "s", "M@1" and "L", leave no line there and match the three "details"
    // entries.
    for (auto* message : { "o", "q", "r", "t", "w@3", "A@4", "z@2", "I@6", "s", "M@1", "L" })
        box.actionListenerCallback (message);

    EXPECT_EQ (status.calls, juce::StringArray ({ "identity 00-1A-2B-3C-4D-5E Vendor Model",
                                                  "interface 2 0 0 0", "interface 2 1 -1 1",
                                                  "status 0 0 100", "status 1 0 101",
                                                  "io 16 8", "txrate 3 48000", "rxrate 4 96000",
                                                  "rx 0 2 rx2", "rxmute 1 6 0" }));
    EXPECT_EQ (details.calls, juce::StringArray ({ "details", "details", "details" }));

    // Unknown letters go to the component's own handling, which logs them; no listener hears them.
    status.calls.clear();
    // Starts only now, so that the messages sent above can't satisfy the check for the unhandled
    // one.
    XLogCapture log;
    box.actionListenerCallback ("K@3");
    EXPECT_TRUE (status.calls.isEmpty());
    EXPECT_TRUE (log.hasMessage ("XComponent::actionListenerCallback: Unhandled Action:K@3")) << log.getMessages().joinIntoString ("\n");

    // The listeners were declared after the box and are destroyed before it, so they are taken off
    // first; otherwise the box would be left with pointers to dead objects.
    box.XremoveDanteStatusListener (&status);
    box.XremoveDanteDetailListener (&details);
}

TEST (PhysicalDeviceDante, WhatItsTileShowsAndMonitoringComingOrGoingAskTheStatusListenersToRepaint)
{
    XFakeDanteProxyRequests requests;
    auto proxy = makeDante (7, "Amp-1");
    XDantePhysicalDevice amp (proxy.get());

    struct RepaintCounter : public XPhysicalDeviceStatusListener
    {
        // Counts calls only. The device argument is ignored, since a single component is
        // registered with this listener.
        void XphysicalDeviceTestStateChanged (DiscoveredDevice*) override { ++repaints; }
        int repaints = 0;
    } tile;

    amp.XaddStatusListener (&tile);

    // Identity, addresses and settings (among them the monitoring server's coming and
    // going) change what the tile writes; a channel's name does not.
    struct Case { const char* message; int repaints; };

    for (const auto& c : { Case { "o", 1 }, Case { "q", 1 }, Case { "s", 1 }, Case { "u@2", 0 } })
    {
        // Reset before each message, so the expectation is the exact number of repaints for that
        // message: one for "o", "q" and "s", none for "u@2".
        tile.repaints = 0;
        amp.actionListenerCallback (c.message);
        EXPECT_EQ (tile.repaints, c.repaints) << c.message;
    }

    amp.XremoveStatusListener (&tile);
}

TEST (PhysicalDeviceDante, EachChannelLetterTellsItsListenerTheChannelsValueWithItsFlag)
{
    XFakeDanteProxyRequests requests;
    requests.transmitFormat = reinterpret_cast<const dr_format_t*> (&requests);
    requests.receiveFormat = reinterpret_cast<const dr_format_t*> (&requests.device);

    auto dsp = makeProxy<XHalvoranDSPDeviceProxy> (5, "DSP");
    auto chip = makeDante (7, "Chip");
    XHalvoranDSPPhysicalDevice box (dsp.get());
    box.XsetDanteProxy (chip.get());

    struct Case { const char* message; const char* call; };
    // Most callbacks have two letters, a first one that sends flag 0 and a partner that sends 1,
    // such as "u" and "D". The rate letters "w" and "A" stand alone, as their callbacks take no
    // flag. The number after "@" reaches the listener unchanged.
    const Case cases[] = {
        { "u@5", "txname 0 5 tx5" },         { "D@5", "txname 1 5 tx5" },
        { "v@2", "txlabel 0 2 label2" },     { "E@2", "txlabel 1 2 label2" },
        { "w@3", "txrate 3 48000" },
        { "x@1", "txmute 0 1 1" },           { "F@1", "txmute 1 1 1" },
        { "y@7", "txenable 0 7 1" },         { "G@7", "txenable 1 7 1" },
        { "z@2", "rx 0 2 rx2" },             { "H@2", "rx 1 2 rx2" },
        { "A@4", "rxrate 4 96000" },
        { "B@6", "rxmute 0 6 0" },           { "I@6", "rxmute 1 6 0" },
        { "C@9", "rxconnection 0 9 rx9" },   { "J@9", "rxconnection 1 9 rx9" },
    };

    for (const auto& c : cases)
    {
        // New listeners for each row start with empty lists. Having two shows that a message goes
        // to all that are registered and not just to the first.
        RecordingDanteListener first, second;
        box.XaddDanteStatusListener (&first);
        box.XaddDanteStatusListener (&second);

        box.actionListenerCallback (c.message);
        // The expected array has exactly one entry, so a second call caused by the same message
        // fails too.
        EXPECT_EQ (first.calls, juce::StringArray (c.call)) << c.message;
        EXPECT_EQ (second.calls, first.calls) << c.message;

        // Both listeners end with this pass of the loop while the box lives on, so they have to be
        // removed before the next message is sent.
        box.XremoveDanteStatusListener (&first);
        box.XremoveDanteStatusListener (&second);
    }
}

TEST (PhysicalDeviceDante, WithoutADanteProxyDanteMessagesAreIgnoredSilently)
{
    XFakeDanteProxyRequests requests;
    auto bridge = makeProxy<XIP232DeviceProxy, XIP232DeviceID> (10, "Bridge");
    XIP232PhysicalDevice device (bridge.get());
    RecordingDanteListener status;
    device.XaddDanteStatusListener (&status);

    XLogCapture log;
    // The list mixes known letters with "zz". Unlike "K@3" on a box that has a Dante proxy,
    // nothing here may reach the log, not even as an unhandled action.
    for (auto* message : { "o", "q", "t", "u@1", "l", "zz" })
        device.actionListenerCallback (message);

    EXPECT_TRUE (status.calls.isEmpty());
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
    device.XremoveDanteStatusListener (&status);
}
