/*
 * Brings up a rack device proxy against a fake device on loopback and takes it down again, with
 * helpers to build and pick out frames. SetUp works from the outside in: definition libraries,
 * system settings, the service with its network settings, then the identity, the proxy and the
 * recorder of its actions. TearDown takes the proxy side down before the service and the
 * libraries. The settings, the service and the text lookup are shared by the whole process, so
 * what a test changes there has to be put back.
 */
#include "XDravikProxyTestSupport.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XSystemSettings.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "text/XTextTableLookup.h"
#include "transport/rack/XDravikMessage.h"
#include "transport/rack/XDravikTables.h"

#include "XFreePort.h"

namespace XDravikProxyTest
{
    Bytes binaryOk (const juce::String& target, const Bytes& value)
    {
        XDravikBinaryMessage message;
        message.XinitializeMessage (XdravikCommandOk);
        message.XaddSegment (XdravikCommandOk, target.toRawUTF8(), (int) target.getNumBytesAsUTF8(), value.data(),
                             (int) value.size());

        // Without a buffer there is no range to copy, so the caller gets an empty frame.
        if (message.XgetOutputBuffer() == nullptr)
            return {};

        return { message.XgetOutputBuffer(), message.XgetOutputBuffer() + message.XgetUsedLength() };
    }

    // The previous lookup is taken in the initialiser list, before the body registers the new one;
    // afterwards it could no longer be asked for.
    ScopedEnglishTexts::ScopedEnglishTexts()
        : tables (std::make_unique<XTextTableLookup>()), previous (&XTextLookup::XgetInstance())
    {
        XTextLookup::XsetInstance (tables.get());
    }

    ScopedEnglishTexts::~ScopedEnglishTexts()
    {
        // The destructor body runs before the members are destroyed, so the registered pointer
        // never refers to freed tables.
        XTextLookup::XsetInstance (previous);
    }

    //==============================================================================
    void RackProxyFixture::SetUp()
    {
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, which
        // is why it checks proxy for null.
        ASSERT_TRUE (device.isListening());

        // BOOT_ID 0x6001 ties "Rack One" to "Rack Model", whose IO_BOARD_T_ attributes name the
        // boards. "Rack Bare" has no BOOT_ID and so finds no model.
        libraries = std::make_unique<XScopedDefinitionLibraries> (std::map<juce::String, juce::String> {
            { "TavrinDeviceModelComponentConf_xml",
              "<DEFINITION ID=\"240201\" NAME=\"Rack Model\" BOOT_ID=\"0x6001\" PROXY_ID=\"300007\" NV_GUI=\"410001\""
              " IO_BOARD_T_1=\"600001\" IO_BOARD_T_2=\"600002\" IO_BOARD_T_3=\"600003\"/>" },
            { "TavrinIOBoardConf_xml",
              "<DEFINITION ID=\"600001\" NAME=\"AIN8\" DESC=\"AIN8\" IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"8\"/></DEFINITION>"
              "<DEFINITION ID=\"600002\" NAME=\"AIN8B\" DESC=\"AIN8B\" IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"8\" G_3_T_4_OUT=\"2\"/></DEFINITION>"
              "<DEFINITION ID=\"600003\" NAME=\"DANTE4\" DESC=\"DANTE4\" IOFIX=\"TRUE\"><IO G_3_T_4_IN=\"4\"/></DEFINITION>" },
            { "TavrinDravikDeviceComponentConf_xml",
              "<DEFINITION ID=\"700700\" NAME=\"Rack One\" DESC=\"Rack One\" BOOT_ID=\"0x6001\""
              " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\"/>"
              "<DEFINITION ID=\"700701\" NAME=\"Rack Bare\" DESC=\"Rack Bare\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\"/>" } });

        auto& systemSettings = XSystemSettings::XgetSystemSettings();
        previousAddresses = systemSettings.localAddresses;
        systemSettings.localAddresses.clear();

        juce::uint8 mac[6] = {};
        ASSERT_TRUE (XUtility::XparseMACAddress (ownMac, mac));
        systemIdentity.XsetMACAddress (mac);

        ServiceNetworkSettings settings;
        settings.broadcastAddress = "127.0.0.1";
        settings.rackServiceLocalPort = XFreePort::XpickFreeUdpPort();
        settings.rackDevicePort = device.getUdpPort();

        auto& service = XDravikService::getInstance();
        service.setNetworkSettings (settings);
        // Set before the service starts, so that even its first keep-alive finds an answer
        // waiting.
        device.setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));
        service.createClients();
        juce::Array<int> failedPorts;
        ASSERT_TRUE (service.XstartService (&systemIdentity, failedPorts));

        auto rack = std::make_unique<XDravikDeviceID>();
        // The same six bytes as deviceKey, most significant first; change both together.
        const juce::uint8 deviceMac[6] = { 0x00, 0x1D, 0xC1, 0x00, 0x00, 0x2A };
        const juce::uint8 loopback[4] = { 127, 0, 0, 1 };
        rack->XsetMACAddress (deviceMac);
        rack->XsetID (deviceKey);
        rack->XsetIPAddress (loopback);
        rack->XsetControlPort ((juce::uint32) device.getPort());
        rack->XsetUpdatePort ((juce::uint32) device.getPort());
        rack->XsetName ("Stage Rack");
        rack->XsetModelName ("Rack One");

        // The proxy takes over the identity here; tests reach it afterwards through identity().
        proxy = std::make_unique<XDravikDeviceProxy> (std::move (rack));
        proxy->XobjectInitialize();
        actions = std::make_unique<XProxyTestSupport::ActionRecorder> (*proxy);
    }

    void RackProxyFixture::TearDown()
    {
        // The recorder was built on a reference to the proxy, so it goes first. Running commands
        // are then given up to 10000 ms to end before the proxy is destroyed, and the service is
        // deleted only after that.
        actions.reset();

        if (proxy != nullptr)
            proxy->waitForRunningCommands (10000);

        proxy.reset();
        XDravikService::deleteInstance();
        XSystemSettings::XgetSystemSettings().localAddresses = previousAddresses;
        libraries.reset();
    }

    const XDravikDeviceDefinition* RackProxyFixture::definitionNamed (const juce::String& name)
    {
        // The cast gives null when the definition found is of another type, so tests should check
        // the result.
        return dynamic_cast<const XDravikDeviceDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (name));
    }

    bool RackProxyFixture::sendMarkersBehindEverythingSent()
    {
        XDravikDeviceID marked;
        marked.XcopyFrom (identity(), false);
        // The reply must be in place before the first mute, or neither mute would be answered.
        device.setStandingReply ("Set", XFakeRackDevice::frame ("Ok"));

        auto& service = XDravikService::getInstance();
        // The second mute goes out only if the first succeeded. On followed by off leaves the
        // device unmuted.
        return service.XsetDeviceMute (&marked, true) && service.XsetDeviceMute (&marked, false);
    }

    std::vector<Bytes> RackProxyFixture::framesWithWord (const std::string& word) const
    {
        // The trailing blank makes the whole word match: "Set" does not pick up a longer word that
        // begins with it. The size check below keeps the comparison inside short frames.
        const auto start = "\x1B" + word + " ";
        std::vector<Bytes> found;

        for (const auto& frame : device.getFrames())
            if (frame.size() >= start.size() && std::equal (start.begin(), start.end(), frame.begin()))
                found.push_back (frame);

        return found;
    }
}
