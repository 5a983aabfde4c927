/*
 * Builds and decodes firmware image text, reads commands out of frames, and runs a compact device
 * proxy against a fake device on loopback. SetUp registers the computer's identity and points the
 * service's clients at the device before it creates the proxy. TearDown removes the proxy first,
 * then the definitions and the service, and puts the previous identity and addresses back. The
 * image helpers are a pair: decodeFirmwareLines() undoes the digit order that makeFirmwareImage()
 * writes, so a test can compare what was sent with the bytes it began with.
 */
#include "XHalvoranProxyTestSupport.h"

#include "foundation/XSystemSettings.h"
#include "model/XDravikDeviceDefinition.h"
#include "text/XTextTableLookup.h"
#include "transport/compact/XHalvoranMessage.h"

#include "LoopbackServiceSetup.h"

#include <cstdio>

namespace XHalvoranProxyTest
{
    juce::uint16 commandOf (const Bytes& frame)
    {
        // The command is two bytes, high byte first, so 0x01 0x02 gives 0x0102. A frame needs at
        // least 21 bytes to hold it; a shorter one gives 0xFFFF instead of a read past its end.
        return frame.size() > 20 ? (juce::uint16) ((frame[19] << 8) | frame[20]) : juce::uint16 { 0xFFFF };
    }

    std::vector<int> commandsOf (const std::vector<Bytes>& frames)
    {
        std::vector<int> commands;

        for (const auto& frame : frames)
            commands.push_back (commandOf (frame));

        return commands;
    }

    std::string makeFirmwareImage (const Bytes& bytes, size_t n, juce::uint8 first, juce::uint8 second)
    {
        const char* const digitsOf = "0123456789ABCDEF";
        std::string text;

        // Bytes left over after the last full line are dropped, and n must not be zero, or start
        // would never advance.
        for (size_t start = 0; start + n <= bytes.size(); start += n)
        {
            std::string digits;
            unsigned sum = 0;

            for (size_t j = 0; j < n; ++j)
            {
                // Each pair holds the low half of a byte counted from the front and the high half
                // of one counted from the back. With n = 2 the bytes 12 34 become "2341".
                digits += digitsOf[bytes[start + j] & 0xF];
                digits += digitsOf[bytes[start + n - 1 - j] >> 4];
            }

            // The checksum adds the character codes, not the digit values, and keeps the low eight
            // bits: "2341" sums to 0xCA, so the line is "2341CA".
            for (auto c : digits)
                sum += (unsigned char) c;

            text += digits + digitsOf[(sum >> 4) & 0xF] + digitsOf[sum & 0xF];
        }

        char trailer[16];
        // Fourteen characters and the terminator fit the buffer. For 64 bytes at n = 32 the text
        // starts "00020042": 2 lines of 66 characters.
        std::snprintf (trailer, sizeof (trailer), "%04X%04X%02X%02X00", (unsigned) (bytes.size() / n),
                       (unsigned) (2 * n + 2), first, second);
        return text + trailer;
    }

    Bytes decodeFirmwareLines (const std::string& lines, size_t n)
    {
        // getHexDigitValue() gives -1 for a character that is no hex digit; the mask turns that
        // into 15, so it cannot spill into the other half of the byte.
        const auto value = [] (char c) { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c) & 0xF; };
        // Rounds down, so an incomplete last line is ignored. That includes the 14-character
        // trailer when n is above 6; with a smaller n, strip it first.
        const size_t numLines = lines.size() / (2 * n + 2);
        Bytes bytes (numLines * n, 0);

        for (size_t line = 0; line < numLines; ++line)
        {
            const auto* digits = lines.data() + line * (2 * n + 2);

            for (size_t j = 0; j < n; ++j)
            {
                // The two halves of a byte come from different pairs, so they are combined with OR
                // into bytes that start at zero. The checksum characters are skipped, not
                // verified.
                bytes[line * n + j] |= (juce::uint8) value (digits[2 * j]);
                bytes[line * n + n - 1 - j] |= (juce::uint8) (value (digits[2 * j + 1]) << 4);
            }
        }

        return bytes;
    }

    Bytes patternBytes (size_t size, unsigned seed)
    {
        Bytes bytes (size);

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (juce::uint8) ((i * 37 + seed * 11 + i / 251) & 0xFF);

        return bytes;
    }

    ScopedEnglishTexts::ScopedEnglishTexts()
        : tables (std::make_unique<XTextTableLookup>()), previous (&XTextLookup::XgetInstance())
    {
        XTextLookup::XsetInstance (tables.get());
    }

    ScopedEnglishTexts::~ScopedEnglishTexts()
    {
        // Runs while tables still exists, since members are destroyed only after this body.
        XTextLookup::XsetInstance (previous);
    }

    //==============================================================================
    void ProxyFixture::SetUp()
    {
        ASSERT_TRUE (device.isReady());

        libraries = std::make_unique<XScopedDefinitionLibraries> (
            "TavrinDeviceModelComponentConf_xml",
            "<DEFINITION ID=\"240101\" NAME=\"Compact A\" BOOT_ID=\"0x5021\" PROXY_ID=\"300001\" NV_GUI=\"410007\" CPU_FW=\"4.2.0\"/>"
            "<DEFINITION ID=\"240102\" NAME=\"Compact B\" BOOT_ID=\"0x5022\" PROXY_ID=\"300001\" NV_GUI=\"410007\" CPU_FW=\"4.0\"/>"
            "<DEFINITION ID=\"240103\" NAME=\"Compact C\" BOOT_ID=\"0x5023\" PROXY_ID=\"300001\" NV_GUI=\"410007\"/>");

        auto& systemSettings = XSystemSettings::XgetSystemSettings();
        previousAddresses = systemSettings.localAddresses;
        systemSettings.localAddresses.clear();
        previousOwnIdentity = XHalvoranMessage::XgetOwnDeviceID();

        LoopbackServiceSetup::setOwnIdentity (ownIdentity, ownMac);
        // Registers a pointer to a fixture member, so TearDown has to register the previous one
        // again before the fixture is destroyed.
        XHalvoranMessage::XsetOwnDeviceID (&ownIdentity);

        // Starts from the service's current settings, so the fields not set here keep their
        // values.
        auto settings = XHalvoranService::getInstance().getNetworkSettings();
        settings.compactDevicePort = device.getPort();
        settings.compactDeviceTcpPort = device.getTcpPort();
        settings.broadcastAddress = "127.0.0.1";

        auto& service = XHalvoranService::getInstance();
        service.setNetworkSettings (settings);
        service.XstartClients();
        service.setBusyRetryDelay (100);

        XTCPClient::Timing timing;
        timing.plainReplyTimeout = 600;
        service.getTCPClient()->setConnectionTiming (timing);

        const juce::uint8 loopback[4] = { 127, 0, 0, 1 };
        auto deviceIdentity = std::make_unique<XHalvoranDeviceID>();
        deviceIdentity->XsetIPAddress (loopback);
        deviceIdentity->XsetMACAddress (deviceMac.data());
        deviceIdentity->XsetID (deviceKey);
        deviceIdentity->XsetName ("Foyer");
        deviceIdentity->XsetVersion ("4.2");
        deviceIdentity->XsetAnalogID (3);
        deviceIdentity->XsetAnalogVersion (1);
        deviceIdentity->XsetPanelID (2);
        deviceIdentity->XsetPanelVersion (5);

        proxy = std::make_unique<XHalvoranDeviceProxy> (std::move (deviceIdentity));
        proxy->XobjectInitialize();
        actions = std::make_unique<XProxyTestSupport::ActionRecorder> (*proxy);
    }

    void ProxyFixture::TearDown()
    {
        actions.reset();

        if (proxy != nullptr)
            proxy->waitForRunningCommands (10000);

        proxy.reset();
        // Pointers handed out by definition() end here, after the proxy that a test may have given
        // them to.
        definitions.clear();
        XHalvoranService::deleteInstance();
        XHalvoranMessage::XsetOwnDeviceID (previousOwnIdentity);
        XSystemSettings::XgetSystemSettings().localAddresses = previousAddresses;
        libraries.reset();
    }

    XTavrinFirmware::Ptr ProxyFixture::firmwareOf (int kind, const std::string& bytes, const juce::String& description)
    {
        // Static, so the number runs on across tests and no two firmware files in one run share a
        // name.
        static int fileNumber = 0;
        const auto file = folder.getFolder().getChildFile ("firmware" + juce::String (++fileNumber) + ".bin");
        file.replaceWithData (bytes.data(), bytes.size());

        XTavrinFirmware::Ptr firmware (new XTavrinFirmware());
        juce::String error;
        // A failed load is recorded but does not stop the function: gtest's fatal assertions
        // cannot be used where a value is returned. The caller still gets an object.
        EXPECT_TRUE (firmware->XloadFirmwareFile (kind, file.getFullPathName(), error)) << error;
        firmware->XsetDescription (description);
        return firmware;
    }

    const XDravikDeviceDefinition* ProxyFixture::definition (juce::uint16 bootID)
    {
        // The boot ID is written in hex, so 0x5021 becomes "0x5021" and matches the model of that
        // BOOT_ID loaded in SetUp.
        const auto element = juce::parseXML ("<DEFINITION ID=\"700001\" NAME=\"HBX\" DESC=\"Compact HBX\" IMAGE=\"hbx_png\""
                                             " BASE_NAME=\"HBX-1\" NUM_IN=\"8\" NUM_OUT=\"6\" NUM_NET_IN=\"16\" NUM_NET_OUT=\"12\""
                                             " NUM_LOG_IN=\"4\" NUM_LOG_OUT=\"2\" BOOT_ID=\"0x"
                                             + juce::String::toHexString ((int) bootID) + "\"/>");
        auto made = std::make_unique<XDravikDeviceDefinition>();

        // The null check comes first, so XloadXML() is never handed a null element.
        if (element == nullptr || made->XloadXML (element.get()) == 0)
        {
            ADD_FAILURE() << "the definition does not load";
            return nullptr;
        }

        // The vector holds owning pointers, so growing it moves those and not the definitions;
        // results returned earlier stay valid.
        definitions.push_back (std::move (made));
        return definitions.back().get();
    }
}
