/*
 * Runs the Lumora and Pelma panel proxies against a link that records requests instead of sending
 * them, so a test can compare the exact steps a command takes and their order. makeProxy gives a
 * proxy its identity and the recording link, panelOf packs the file texts into a panel object, and
 * XperformRemoteCommand takes that object in a juce::var and drives the link. A test then reads
 * the recorded requests, or names beforehand one that shall fail, and checks the load state that
 * results.
 */
#include "proxies/XRackPanelProxies.h"

#include "foundation/XLog.h"
#include "model/XHalvoranPanelImageConfig.h"
#include "identity/XDravikDeviceID.h"

#include "XLogCapture.h"
#include "XProxyTestSupport.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <set>

namespace
{
    using Requests = std::vector<juce::String>;

    // Shared by the proxies' identities and the panels, so a panel handed to a proxy carries that
    // proxy's own device ID.
    constexpr juce::uint64 key = 0x0000e1e2c3d4e5f6ULL;

    // Records each request as "load <path> <size>", "delete <path>" or "<command> <target> <value>",
    // and the wait for a retired connection before a load.
    class RecordingPanelLink final : public RackPanelLink
    {
    public:
        // The data itself is ignored; a test sees only its path and length.
        bool loadDeviceFile (const XDeviceID&, const juce::String& path, const void*, juce::int32 length) override
        {
            return record ("load " + path + " " + juce::String (length));
        }

        bool deleteDeviceFile (const XDeviceID&, const juce::String& path) override
        {
            return record ("delete " + path);
        }

        bool sendStringCommand (const XDeviceID&, int command, const juce::String& target, const juce::String& value) override
        {
            return record (juce::String (command) + " " + target + " " + value);
        }

        // The result of record is dropped here, so naming this text in failing changes nothing.
        void awaitRetiredConnection (const XDeviceID&, const std::function<bool (int)>&) override
        {
            record ("await the connection");
        }

        // Returns a copy made under the lock, so the caller's list stays as it is when more
        // requests are recorded.
        Requests getRequests() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return requests;
        }

        // Requests that shall report failure, spelled exactly as they are recorded; they are
        // recorded all the same. Fill it before the proxy runs a command, as only record reads it
        // under the mutex.
        std::set<juce::String> failing;

    private:
        bool record (const juce::String& request)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            requests.push_back (request);
            return failing.count (request) == 0;
        }

        mutable std::mutex mutex;
        Requests requests;
    };

    template <typename Proxy>
    std::unique_ptr<Proxy> makeProxy (const std::shared_ptr<RecordingPanelLink>& link)
    {
        auto identity = std::make_unique<XDravikDeviceID>();
        identity->XsetID (key);
        auto proxy = std::make_unique<Proxy> (std::move (identity));
        proxy->setLink (link);
        return proxy;
    }

    // The buffers are sized by character count but filled with UTF-8 bytes, so the texts must be
    // plain ASCII, where both agree. An empty protocol leaves the protocol buffer unallocated,
    // which has the proxy delete the device's protocol file instead of loading one.
    XHalvoranPanelConfig::Ptr panelOf (const juce::String& text, const juce::String& protocol)
    {
        XHalvoranPanelConfig::Ptr panel (new XHalvoranPanelConfig());
        panel->XsetDeviceID (key);
        std::memcpy (panel->XallocateDeviceFileBuffer ((size_t) text.length()), text.toRawUTF8(), (size_t) text.length());

        if (protocol.isNotEmpty())
            std::memcpy (panel->XallocateProtocolFileBuffer ((size_t) protocol.length()), protocol.toRawUTF8(),
                         (size_t) protocol.length());

        return panel;
    }

    class RackPanelProxies : public ::testing::Test
    {
    protected:
        XSettingsSandbox sandbox;
        std::shared_ptr<RecordingPanelLink> link = std::make_shared<RecordingPanelLink>();
    };
}

//==============================================================================
TEST_F (RackPanelProxies, LumoraAndPelmaLoadTheirFilesAndDeleteAnAbsentProtocolFile)
{
    struct Case
    {
        const char* name;
        bool lumora;
        const char* protocolPath;
        const char* firmwarePath;
    };

    for (const auto c : { Case { "Lumora", true, "/./ConfigXML/CustomGenericProtocolConf.xml", "/./Firmware.zip" },
                          Case { "Pelma", false, "/root/data/CustomGenericProtocolConf.xml", "/root/tmp/Firmware.zip" } })
    {
        std::unique_ptr<RackPanelProxyBase> proxy;

        if (c.lumora)
            proxy = makeProxy<XLumoraDeviceProxy> (link);
        else
            proxy = makeProxy<XPelmaDeviceProxy> (link);

        // In the second pass the fixture's link still holds the first case's requests; a fresh one
        // lets each case compare its whole list.
        link = std::make_shared<RecordingPanelLink>();
        proxy->setLink (link);
        EXPECT_EQ (proxy->getFirmwarePath(), c.firmwarePath) << c.name;

        auto withProtocol = panelOf ("<PANEL/>", "<PROTOCOL/>");
        EXPECT_TRUE (proxy->XperformRemoteCommand (19, juce::var (withProtocol.get()), "Wall")) << c.name;

        auto without = panelOf ("<PANEL/>", {});
        EXPECT_TRUE (proxy->XperformRemoteCommand (19, juce::var (without.get()), "Wall")) << c.name;

        const auto protocolPath = juce::String (c.protocolPath);
        // Both commands land in one list, five requests each. Only the third differs: a load of 11
        // bytes with a protocol, a delete without one. The panel text is 8 bytes both times.
        EXPECT_EQ (link->getRequests(),
                   (Requests { "await the connection", "load /./ControlPanelConfig.xml 8", "load " + protocolPath + " 11",
                               "10 /Dev/Name Wall", "23 /Dev/NetlistRun 1",
                               "await the connection", "load /./ControlPanelConfig.xml 8", "delete " + protocolPath,
                               "10 /Dev/Name Wall", "23 /Dev/NetlistRun 1" })) << c.name;
        EXPECT_EQ (proxy->getLoadState(), 1) << c.name;
    }
}

TEST_F (RackPanelProxies, AFailedStepGivesLoadStateTwoAndAWrongObjectChangesNothing)
{
    auto proxy = makeProxy<XLumoraDeviceProxy> (link);
    link->failing = { "delete /./ConfigXML/CustomGenericProtocolConf.xml" };
    auto panel = panelOf ("<PANEL/>", {});

    XLogCapture log (XUtility::XlogError);
    EXPECT_FALSE (proxy->XperformRemoteCommand (19, juce::var (panel.get()), "Wall"));
    EXPECT_TRUE (log.hasMessage ("XLumoraDeviceProxy::xloadDevicePanelConfig: error deleting device generic protocol definition!"));
    EXPECT_EQ (proxy->getLoadState(), 2);

    // Attached after the failed load, so the single message expected at the end comes from the
    // commands below.
    XProxyTestSupport::ActionRecorder actions (*proxy);
    juce::ReferenceCountedObjectPtr<XHalvoranPanelImageConfig> images (new XHalvoranPanelImageConfig());
    // A wrong object fails and command 7 succeeds, yet both leave the 2 of the earlier load;
    // command 6 then brings the state back to 1.
    EXPECT_FALSE (proxy->XperformRemoteCommand (19, juce::var (images.get()), "Wall"));
    EXPECT_EQ (proxy->getLoadState(), 2);
    EXPECT_TRUE (proxy->XperformRemoteCommand (7));
    EXPECT_EQ (proxy->getLoadState(), 2);
    EXPECT_TRUE (proxy->XperformRemoteCommand (6));
    EXPECT_EQ (proxy->getLoadState(), 1);
    EXPECT_EQ (actions.deliveredMessages(), juce::StringArray ("b"));
}
