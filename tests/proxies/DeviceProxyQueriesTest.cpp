/*
 * Checks the read-only answers and queue calls of the device proxies, and that the physical-device
 * wrappers built on them answer alike. Most tests build a proxy from an identity record, lend it a
 * definition parsed from attribute text, ask it questions and take the definition back before it
 * is destroyed. The queue tests swap in a recording proxy, so a command can be inspected, or
 * refused, instead of run. The last test goes through a fixture and performs a real UDP test
 * command against 127.0.0.1.
 */
#include "model/XTavrinFirmware.h"
#include "proxies/XDravikDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"

#include "XFakeTextLookup.h"
#include "XHalvoranProxyTestSupport.h"
#include "XQueueRecordingProxy.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using Query = std::function<bool (const XHalvoranDeviceProxy&)>;

    // Ties a definition attribute to the one proxy question it should switch on, so a loop can
    // test every pairing.
    struct Capability
    {
        const char* attribute;
        Query query;
    };

    // Hands out a reference to one static list, built on first use. Callers may compare element
    // addresses, which would fail if each call returned a fresh copy.
    const std::vector<Capability>& capabilities()
    {
        static const std::vector<Capability> list {
            { "REMOTE_RST",  [] (const XHalvoranDeviceProxy& p) { return p.XcanRemoteReset(); } },
            { "CHECK_CLOCK", [] (const XHalvoranDeviceProxy& p) { return p.XcanCheckClock(); } },
            { "SET_PASS",    [] (const XHalvoranDeviceProxy& p) { return p.XcanSetPassword(); } },
            { "NET_TEST",    [] (const XHalvoranDeviceProxy& p) { return p.XcanTestNetwork(); } },
            { "SET_NET",     [] (const XHalvoranDeviceProxy& p) { return p.XcanSetNetwork(); } },
            { "FWUPGRADE",   [] (const XHalvoranDeviceProxy& p) { return p.XcanUpgradeFirmware(); } },
            { "MUTE",        [] (const XHalvoranDeviceProxy& p) { return p.XcanMute(); } },
            { "FLASH",       [] (const XHalvoranDeviceProxy& p) { return p.XcanFlashPanel(); } },
            { "CLEAR_DATA",  [] (const XHalvoranDeviceProxy& p) { return p.XcanClearData(); } },
            { "DANTE",       [] (const XHalvoranDeviceProxy& p) { return p.XhasDanteInterface(); } },
        };

        return list;
    }

    /** A compact proxy whose USB load the test can mark as running. */
    struct UsbLoadingProxy final : public XHalvoranDeviceProxy
    {
        // The using-declarations below make the two inherited members public here, whatever their
        // access in the base, so a test can claim a load without starting one.
        UsbLoadingProxy() : XHalvoranDeviceProxy (std::make_unique<XHalvoranDeviceID>()) {}

        using XHalvoranDeviceProxy::claimUsbLoad;
        using XHalvoranDeviceProxy::isUsbAbortRequested;
    };
}

//==============================================================================
TEST (DeviceProxyQueries, ACompactDSPProxyWithoutDefinitionOffersNothing)
{
    XHalvoranDSPDeviceProxy proxy (std::make_unique<XHalvoranDeviceID>());
    ASSERT_EQ (proxy.XgetDeviceDefinition(), nullptr);

    for (const auto& c : capabilities())
        EXPECT_FALSE (c.query (proxy)) << c.attribute;

    // With no definition to read, both numbers fall back to 0 rather than failing.
    EXPECT_EQ (proxy.XgetDeviceBootID(), 0);
    EXPECT_EQ (proxy.XgetFirmwareType(), 0);

    // The wrapper takes a plain pointer to the proxy, so the proxy is declared first and outlives
    // it.
    XHalvoranDSPPhysicalDevice device (&proxy);
    EXPECT_FALSE (device.XhasDanteInterface());
    EXPECT_EQ (device.XgetDeviceBootID(), 0);
    EXPECT_EQ (device.XgetDeviceFirmwareType(), 0);
}

TEST (DeviceProxyQueries, EachCapabilityReadsOnlyItsOwnDefinitionFlag)
{
    // One proxy serves all rounds, so a flag that lingered from an earlier definition would show
    // up as a wrong answer in a later one.
    XHalvoranDeviceProxy proxy (std::make_unique<XHalvoranDeviceID>());

    for (const auto& c : capabilities())
    {
        // Builds text such as MUTE="TRUE", leaving the other attributes absent, so absent has to
        // read as false.
        const auto definition = makeDeviceDefinition (juce::String (c.attribute) + "=\"TRUE\"");
        ASSERT_NE (definition, nullptr);
        proxy.XsetDeviceDefinitionCache (definition.get());

        // Both loops walk the same static list, so equal addresses mean the same capability. With
        // ten entries this makes 100 checks, of which ten expect true.
        for (const auto& other : capabilities())
            EXPECT_EQ (other.query (proxy), &other == &c) << c.attribute << " set, " << other.attribute << " asked";

        // The proxy keeps the bare pointer, and the definition dies at the end of this round, so
        // it must be detached first.
        proxy.XsetDeviceDefinitionCache (nullptr);
    }
}

TEST (DeviceProxyQueries, BootIDAndFirmwareTypeComeFromTheDefinition)
{
    XHalvoranDeviceProxy proxy (std::make_unique<XHalvoranDeviceID>());
    // The boot ID is hexadecimal text that has to be parsed: "0x2021" must come back as 8225, not
    // 0 or 2021.
    const auto definition = makeDeviceDefinition ("BOOT_ID=\"0x2021\" FWTYPE=\"Dravik_xfw\"");
    ASSERT_NE (definition, nullptr);
    proxy.XsetDeviceDefinitionCache (definition.get());

    EXPECT_EQ (proxy.XgetDeviceBootID(), 0x2021);
    EXPECT_EQ (proxy.XgetFirmwareType(), XTavrinFirmware::kindDravikFile);
    // Pointer equality shows that the proxy refers to the caller's definition and makes no copy,
    // which is why the tests clear it before leaving.
    EXPECT_EQ (proxy.XgetDeviceDefinition(), definition.get());

    proxy.XsetDeviceDefinitionCache (nullptr);
}

TEST (DeviceProxyQueries, ARackDeviceHasADanteInterfaceOnlyWithTheOptionAndAFittedCard)
{
    // A compact device needs only DANTE. A rack device needs DANTE, DANTE_OPTION_AVAILABLE and a
    // non-zero card together, and each of the last three rack rows varies one of them. The card
    // number is not used for compact rows.
    struct Case { const char* name; bool rack; const char* flags; int danteCard; bool expected; };
    const Case cases[] = {
        { "compact with DANTE",                 false, "DANTE=\"TRUE\"",                                  0, true },
        { "compact without DANTE",              false, "DANTE_OPTION_AVAILABLE=\"TRUE\"",                 0, false },
        { "rack with option but no card",       true,  "DANTE=\"TRUE\" DANTE_OPTION_AVAILABLE=\"TRUE\"",  0, false },
        { "rack with option and a card",        true,  "DANTE=\"TRUE\" DANTE_OPTION_AVAILABLE=\"TRUE\"",  7, true },
        { "rack with a card but no option",     true,  "DANTE=\"TRUE\"",                                  7, false },
        { "rack with a card but no DANTE",      true,  "DANTE_OPTION_AVAILABLE=\"TRUE\"",                 7, false },
    };

    for (const auto& c : cases)
    {
        const auto definition = makeDeviceDefinition (c.flags);
        ASSERT_NE (definition, nullptr) << c.name;

        std::unique_ptr<XHalvoranDeviceProxy> proxy;

        if (c.rack)
        {
            auto rack = std::make_unique<XDravikDeviceID>();
            // The card is set before the move, because the proxy takes ownership of the record and
            // the local pointer is null afterwards.
            rack->XsetDanteCard (c.danteCard);
            proxy = std::make_unique<XDravikDeviceProxy> (std::move (rack));
        }
        else
        {
            proxy = std::make_unique<XHalvoranDeviceProxy> (std::make_unique<XHalvoranDeviceID>());
        }

        proxy->XsetDeviceDefinitionCache (definition.get());
        EXPECT_EQ (proxy->XhasDanteInterface(), c.expected) << c.name;

        XHalvoranPhysicalDevice device (proxy.get());
        EXPECT_EQ (device.XhasDanteInterface(), c.expected) << c.name;

        proxy->XsetDeviceDefinitionCache (nullptr);
    }
}

TEST (DeviceProxyQueries, FirmwareCompatibilityLetsTheIncompatibleFlagWin)
{
    // Bit 0x4 lowers the result from 2 to 1 and bit 0x8 forces 0. For 0xC both are set and the
    // answer is 0, so 0x8 has to be tested first; 0x3 touches neither and stays at 2.
    struct Case { const char* name; juce::uint32 flags; int expected; };
    const Case cases[] = {
        { "no flag",               0x0, 2 },
        { "older firmware",        0x4, 1 },
        { "incompatible major",    0x8, 0 },
        { "both",                  0xC, 0 },
        { "other flags only",      0x3, 2 },
    };

    for (const auto& c : cases)
    {
        // A new proxy per row keeps flags set by one row from leaking into the next.
        XHalvoranDeviceProxy proxy (std::make_unique<XHalvoranDeviceID>());

        // The zero row sets nothing, so it covers the state a proxy has straight after
        // construction.
        if (c.flags != 0)
        {
            ASSERT_TRUE (proxy.XsetDeviceLocalFlags (c.flags, true)) << c.name;
        }

        EXPECT_EQ (proxy.XgetFirmwareCompatibility(), c.expected) << c.name;
    }

    // Without an identity the answer is the same 2 as with no flags set.
    XHalvoranDeviceProxy withoutIdentity (nullptr);
    EXPECT_EQ (withoutIdentity.XgetFirmwareCompatibility(), 2);
}

TEST (DeviceProxyQueries, TestStatesMapToTheirStatusRows)
{
    // The rows do not follow the state numbers: state 1 maps to 60 while 2 maps to 57. States 4
    // and -1 share row 59, so a negative state must not be used as an offset.
    struct Case { int state; int row; };
    const Case cases[] = { { 0, 56 }, { 1, 60 }, { 2, 57 }, { 3, 58 }, { 4, 59 }, { -1, 59 } };

    for (const auto& c : cases)
        EXPECT_EQ (XHalvoranDeviceProxy::statusRowOfTestState (c.state), c.row) << "state " << c.state;

    XHalvoranDeviceProxy idle (std::make_unique<XHalvoranDeviceID>());
    EXPECT_EQ (idle.XgetUdpTestStatusRow(), 56);
    EXPECT_EQ (idle.XgetTcpTestStatusRow(), 56);

    // A device whose proxy runs no tests shows "not available".
    XHalvoranPhysicalDevice withoutProxy (nullptr);
    EXPECT_EQ (withoutProxy.XgetTcpTestMessageRow(), 59);
    EXPECT_EQ (withoutProxy.XgetUdpTestMessageRow(), 59);

    // The -1 values are markers: without a proxy the call returns no histogram and must leave both
    // outputs as they were.
    int sent = -1, lost = -1;
    EXPECT_FALSE (withoutProxy.XgetUdpTestHistogram (sent, lost).has_value());
    EXPECT_EQ (sent, -1);
    EXPECT_EQ (lost, -1);
}

TEST (DeviceProxyQueries, AUSBAbortIsOnlyRequestedWhileALoadRuns)
{
    UsbLoadingProxy proxy;
    XHalvoranPhysicalDevice device (&proxy);

    EXPECT_FALSE (proxy.XrequestUSBAbort());
    EXPECT_FALSE (device.XabortUSBLoad());
    EXPECT_FALSE (proxy.isUsbAbortRequested()) << "nothing runs, so nothing is asked";

    // Claiming marks a load as running, which is the condition that turns the same abort request
    // from refused to accepted.
    ASSERT_TRUE (proxy.claimUsbLoad());
    EXPECT_TRUE (device.XisUSBLoadInProgress());
    EXPECT_TRUE (device.XabortUSBLoad());
    EXPECT_TRUE (proxy.isUsbAbortRequested());
}

TEST (DeviceProxyQueries, FirmwareQueuesHoldTheirOwnReferenceAndGiveItBackWhenRefused)
{
    XFakeTextLookup texts;
    XQueueRecordingProxy<XHalvoranDeviceProxy> proxy (std::make_unique<XHalvoranDeviceID>());
    // This pointer holds the first reference, so a count of 1 below means that nobody else keeps
    // the firmware.
    XTavrinFirmware::Ptr firmware (new XTavrinFirmware());

    struct Case { const char* name; bool usb; int command; };
    const Case cases[] = { { "network", false, 23 }, { "USB serial", true, 24 } };

    for (const auto& c : cases)
    {
        proxy.queued.clear();
        proxy.refusing = false;
        // A marker text, reset for each case, that reveals whether a call wrote to the error.
        juce::String error = "untouched";

        auto queue = [&] (XTavrinFirmware* f) { return c.usb ? proxy.XqueueUSBFirmwareLoad (f, error) : proxy.XqueueFirmwareLoad (f, error); };

        // Null firmware is turned down before anything is queued, and without an error text,
        // unlike a refused command.
        EXPECT_FALSE (queue (nullptr)) << c.name;
        EXPECT_EQ (error, "untouched") << c.name;
        EXPECT_TRUE (proxy.queued.empty()) << c.name;

        // The inner scope matters: the copied command holds its own reference through its
        // argument, and would raise the count to 3 if it were still alive at the check after the
        // block.
        ASSERT_TRUE (queue (firmware.get())) << c.name;
        {
            const auto command = proxy.onlyCommand();
            EXPECT_EQ (command.mode, XBaseProxy::asynchronousMode) << c.name;
            EXPECT_EQ (command.command, c.command) << c.name;
            ASSERT_EQ (command.arguments.size(), 1) << c.name;
            EXPECT_EQ (command.arguments[0].getObject(), firmware.get()) << c.name;
        }
        EXPECT_EQ (firmware->getReferenceCount(), 2) << c.name << ": ours and the queued command's";

        // Dropping the queued command must release its reference, taking the count from 2 to 1.
        // The refusal check below relies on that starting point.
        proxy.queued.clear();
        ASSERT_EQ (firmware->getReferenceCount(), 1) << c.name;

        proxy.refusing = true;
        EXPECT_FALSE (queue (firmware.get())) << c.name;
        EXPECT_EQ (error, "message row 214") << c.name;
        EXPECT_EQ (firmware->getReferenceCount(), 1) << c.name << ": a refused command gives its reference back";
    }
}

TEST (DeviceProxyQueries, ARecoveryBootIsQueuedWithItsPortAndType)
{
    XQueueRecordingProxy<XDravikDeviceProxy> proxy (std::make_unique<XDravikDeviceID>());

    ASSERT_TRUE (proxy.XqueueRecoveryBoot ("USB Serial (ttyUSB0)", 7));
    const auto command = proxy.onlyCommand();
    EXPECT_EQ (command.mode, XBaseProxy::asynchronousMode);
    EXPECT_EQ (command.command, 30);
    ASSERT_EQ (command.arguments.size(), 2);
    EXPECT_EQ (command.arguments[0].toString(), "USB Serial (ttyUSB0)");
    EXPECT_EQ ((int) command.arguments[1], 7);

    proxy.refusing = true;
    EXPECT_FALSE (proxy.XqueueRecoveryBoot ("USB Serial (ttyUSB0)", 6));
}

TEST (DeviceProxyQueries, NameAndKeyComeFromTheIdentity)
{
    auto record = std::make_unique<XHalvoranDeviceID>();
    record->XsetName ("Stage Left");
    // The key needs more than 32 bits, so a getter that narrowed it would return 0x02030405 and
    // fail.
    record->XsetID (0x0102030405ull);
    XHalvoranDeviceProxy proxy (std::move (record));

    EXPECT_EQ (proxy.XgetDeviceName(), "Stage Left");
    EXPECT_EQ (proxy.XgetDeviceKey(), 0x0102030405ull);

    XHalvoranDeviceProxy withoutIdentity (nullptr);
    EXPECT_EQ (withoutIdentity.XgetDeviceName(), juce::String());
    EXPECT_EQ (withoutIdentity.XgetDeviceKey(), 0u);
}

//==============================================================================
namespace
{
    using XHalvoranProxyTest::ProxyFixture;
    // An empty subclass gives these tests a suite name of their own while reusing the fixture's
    // proxy and device.
    class DeviceProxyTestQueries : public ProxyFixture {};
}

TEST_F (DeviceProxyTestQueries, ARunningUdpTestShowsRowSixtyAndItsCounts)
{
    XHalvoranPhysicalDevice physical (proxy.get());

    ASSERT_TRUE (proxy->XperformRemoteCommand (11, juce::var ("127.0.0.1")));
    // Waits until the fixture's device has counted one arrival, so the figures below are not read
    // before the first packet is out.
    ASSERT_TRUE (device.waitForCount (1));
    ASSERT_EQ (proxy->getUdpTestState(), XHalvoranDeviceProxy::testRunning);

    EXPECT_EQ (proxy->XgetUdpTestStatusRow(), 60);
    EXPECT_EQ (physical.XgetUdpTestMessageRow(), 60);
    // The TCP row stays at its idle value, showing that the two tests keep separate states.
    EXPECT_EQ (physical.XgetTcpTestMessageRow(), 56);

    int sent = -1, lost = -1;
    const auto histogram = physical.XgetUdpTestHistogram (sent, lost);
    ASSERT_TRUE (histogram.has_value());
    EXPECT_EQ (sent, 1);
    EXPECT_EQ (lost, 0);

    // One packet is sent, none is lost and every bucket is still zero, so a packet awaiting its
    // answer counts only as sent.
    for (auto count : *histogram)
        EXPECT_EQ (count, 0);

    EXPECT_TRUE (proxy->XperformRemoteCommand (12));
}
