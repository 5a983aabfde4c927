// What a listed device takes from the network: its information, heartbeats
// and status only from the address it is listed at, in both families, through
// the services and proxy managers as the application wires them.

#include "proxies/ProxyRetirement.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"
#include "services/XDravikService.h"
#include "services/XHalvoranService.h"
#include "transport/DatagramSource.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XNetworkErrorLog.h"

#include "XFakeCompactDevice.h"
#include "XFakeRackDevice.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XProxyManagerTestSupport.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <functional>

using namespace XProxyManagerTest;

namespace
{
    constexpr juce::uint64 compactKey = 0x02DC00000001ULL, rackKey = 0x02DE00000001ULL;
    const juce::String listedAt ("127.0.20.1");

    juce::String macText (juce::uint64 key)
    {
        juce::uint8 mac[6] {};
        macOfKey (key, mac);
        return juce::String::toHexString (mac, 6, 1).replaceCharacter (' ', '-').toUpperCase();
    }

    XFakeCompactDevice::Mac macBytes (juce::uint64 key)
    {
        XFakeCompactDevice::Mac mac {};
        macOfKey (key, mac.data());
        return mac;
    }

    XFakeCompactDevice::Bytes compactHeartbeat (juce::uint16 status)
    {
        return XFakeCompactDevice::frame (macBytes (compactKey), XFakeCompactDevice::broadcastID, 1, 0,
                                          { 0x80, 0x00, 0, 0, (juce::uint8) (status >> 8), (juce::uint8) status });
    }

    XFakeRackDevice::Bytes rackHeartbeat (int status)
    {
        return XFakeRackDevice::textFrame ("HeartBeat", XFakeRackDevice::heartBeatSegments (macText (rackKey), listedAt,
                                                                                           19150, status));
    }

    class ListedDeviceReports : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            XUtility::XresetNetworkErrorLog();
            XregisterProxyClasses();
            libraries = std::make_unique<XScopedDefinitionLibraries> (libraryDocuments());
            XHalvoranService::getInstance().XaddDeviceServiceListener (XHalvoranDeviceProxyManager::XgetInstance());
            XDravikService::getInstance().XaddDeviceServiceListener (XDravikDeviceProxyManager::XgetInstance());
        }

        void TearDown() override
        {
            XHalvoranService::getInstance().XremoveDeviceServiceListener (XHalvoranDeviceProxyManager::XgetInstance());
            XDravikService::getInstance().XremoveDeviceServiceListener (XDravikDeviceProxyManager::XgetInstance());
            XHalvoranDeviceProxyManager::XdeleteInstance();
            XDravikDeviceProxyManager::XdeleteInstance();
            XProxyProcessorPool::XdeleteInstance();
            ProxyRetirement::waitUntilAllDeleted();
            dispatchPendingMessages();
            XHalvoranService::deleteInstance();
            XDravikService::deleteInstance();
            libraries.reset();
            XUtility::XresetNetworkErrorLog();
        }

        /** The device listed at listedAt, offline with status word 0, as the known-device list brings it. */
        static XDeviceProxy* listCompact()
        {
            auto report = compactReport (compactKey, "Stage left", compactOne);
            juce::uint8 address[4] {};
            XUtility::XparseIPAddress (listedAt, address);
            report->XsetIPAddress (address);
            XHalvoranDeviceProxyManager::XgetInstance()->XDeviceInfoReceived (compactKey, report.get(), false);
            return XHalvoranDeviceProxyManager::XgetInstance()->XgetDeviceProxy (compactKey);
        }

        /** The rack listed at listedAt, as it answered its information read, offline with status word 0. */
        static XDeviceProxy* listRack()
        {
            auto report = rackReport (rackKey, "Main rack", plainRack);
            juce::uint8 address[4] {};
            XUtility::XparseIPAddress (listedAt, address);
            report->XsetIPAddress (address);
            report->XsetControlPort (19150);
            report->XsetUpdatePort (19151);
            XDravikDeviceProxyManager::XgetInstance()->XDeviceInfoReceived (rackKey, report.get(), false);
            return XDravikDeviceProxyManager::XgetInstance()->XgetDeviceProxy (rackKey);
        }

        static void deliverCompact (const XFakeCompactDevice::Bytes& frame, const juce::String& source)
        {
            const DatagramSource::ScopedDelivery from { juce::IPAddress (source) };
            const juce::MemoryBlock block (frame.data(), frame.size());
            juce::uint8 result = 0;
            XHalvoranService::getInstance().XudpMessageHandler (block, (int) block.getSize(), result);
        }

        static void deliverRack (const XFakeRackDevice::Bytes& datagram, const juce::String& source)
        {
            const DatagramSource::ScopedDelivery from { juce::IPAddress (source) };
            const juce::MemoryBlock block (datagram.data(), datagram.size());
            juce::uint8 result = 0;
            XDravikService::getInstance().XudpMessageHandler (block, (int) block.getSize(), result);
        }

        /** The compact device's information naming the address, with the name given. */
        XFakeCompactDevice::Bytes compactInformation (const juce::String& name, const juce::String& ipText) const
        {
            XFakeCompactDevice::DeviceInfo info;
            info.mac = macBytes (compactKey);
            info.name = name.toStdString();
            info.model = compactOne.toStdString();
            XUtility::XparseIPAddress (ipText, info.ip.data());
            return compactFrames.deviceInfoFrame (info);
        }

        std::unique_ptr<XScopedDefinitionLibraries> libraries;

        // Builds the compact device's frames; any host may send them.
        XFakeCompactDevice compactFrames { macBytes (compactKey) };
    };
}

TEST_F (ListedDeviceReports, ADevicesInformationHeartbeatsAndStatusAreTakenOnlyFromTheAddressItIsListedAt)
{
    struct Case
    {
        const char* name;
        std::function<XDeviceProxy*()> list;
        std::function<void (const juce::String& source)> send;
        std::function<bool (XDeviceProxy&)> taken;      // whether what was sent reached the proxy
        const char* refusedKind;
    };

    const Case cases[] = {
        { "compact information naming where it is listed",
          listCompact,
          [this] (const juce::String& source) { deliverCompact (compactInformation ("Spoofed by " + source, listedAt), source); },
          [] (XDeviceProxy& p) { return p.getDeviceIdentity()->XgetName().startsWith ("Spoofed"); },
          "XHalvoranService::handleDeviceInfo: device information of a listed device from another host" },
        { "compact heartbeat",
          listCompact,
          [] (const juce::String& source) { deliverCompact (compactHeartbeat (0x0040), source); },
          [] (XDeviceProxy& p) { return p.XgetOnlineFlag() || p.getDeviceIdentity()->XgetStatusWord() != 0; },
          "XHalvoranService::xhandleUDPCPUMessage: heartbeat of a listed device from another host" },
        { "rack heartbeat with its status",
          listRack,
          [] (const juce::String& source) { deliverRack (rackHeartbeat (0x40), source); },
          [] (XDeviceProxy& p) { return p.XgetOnlineFlag() || p.getDeviceIdentity()->XgetStatusWord() != 0; },
          "XDravikDeviceProxyManager::XDeviceStatusReceived: status of a listed device from another host" },
    };

    for (const auto& c : cases)
    {
        XUtility::XresetNetworkErrorLog();
        const XLogCapture log (1);
        auto* proxy = c.list();
        ASSERT_NE (proxy, nullptr) << c.name;

        // Many hosts send it, each many times: nothing reaches the device, and the lines stay few.
        for (int round = 0; round < 3; ++round)
            for (int host = 1; host <= 20; ++host)
                c.send ("127.0.21." + juce::String (host));

        EXPECT_FALSE (c.taken (*proxy)) << c.name << ": taken from another host";

        int refusals = 0;

        for (const auto& message : log.getMessages())
            refusals += message.startsWith (c.refusedKind) ? 1 : 0;

        EXPECT_GE (refusals, 1) << c.name << ": nothing said what was refused\n" << log.getMessages().joinIntoString ("\n");
        EXPECT_LE (refusals, XUtility::networkErrorLinesPerKind) << c.name;

        // From where it is listed, the same report is the device's own.
        c.send (listedAt);
        EXPECT_TRUE (c.taken (*proxy)) << c.name << ": refused from where the device is listed";
    }
}
