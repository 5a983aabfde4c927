#pragma once

#include "proxies/XHalvoranDeviceProxy.h"
#include "identity/XHalvoranDeviceID.h"
#include "foundation/XTextLookup.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XTavrinFirmware.h"
#include "services/XHalvoranService.h"

#include "XFakeCompactDevice.h"
#include "XProxyTestSupport.h"
#include "XScopedDefinitionLibraries.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

/**
    What the compact device proxy tests share: a fake compact device on
    loopback, the compact service's clients pointed at it (short busy pause
    and reply wait), the computer's identity registered for the frames, and a
    proxy of the device (127.0.0.1, its MAC and key, version 4.2, analogue 3:1,
    panel 2:5). Device models with BOOT_ID 0x5021 (CPU_FW "4.2.0"), 0x5022
    ("4.0") and 0x5023 (none) are loaded; definition (bootID) makes a device
    definition of that model, BASE_NAME "HBX-1". Nothing is started beyond
    the clients; the service is deleted after each test.
*/
namespace XHalvoranProxyTest
{
    using Bytes = XFakeCompactDevice::Bytes;
    using Mac = XFakeCompactDevice::Mac;

    inline const Mac deviceMac { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
    inline const Mac ownMac { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };
    constexpr juce::uint64 deviceKey = 0x001122334455ull;

    /** The command field of a CPU frame. */
    juce::uint16 commandOf (const Bytes& frame);

    /** The commands of the frames, in order. */
    std::vector<int> commandsOf (const std::vector<Bytes>& frames);

    /** A firmware image text of the bytes, n bytes per line (a multiple of n
        of them), with its trailer: line count, line length 2n + 2, the two
        code bytes and type 00. */
    std::string makeFirmwareImage (const Bytes& bytes, size_t n, juce::uint8 first, juce::uint8 second);

    /** The image bytes of image lines of 2n + 2 characters. */
    Bytes decodeFirmwareLines (const std::string& lines, size_t n);

    /** Bytes that differ from their neighbours. */
    Bytes patternBytes (size_t size, unsigned seed = 1);

    /** The real text tables for one test; the lookup registered before comes back. */
    class ScopedEnglishTexts
    {
    public:
        ScopedEnglishTexts();
        ~ScopedEnglishTexts();

    private:
        std::unique_ptr<XTextLookup> tables;
        XTextLookup* previous;
    };

    class ProxyFixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        /** A definition of the model with the boot ID, owned by the fixture. */
        const XDravikDeviceDefinition* definition (juce::uint16 bootID);

        XHalvoranDeviceID& identity() const     { return *proxy->getCompactIdentity(); }

        /** A firmware object of the kind loaded from a file of the bytes, with the description. */
        XTavrinFirmware::Ptr firmwareOf (int kind, const std::string& bytes, const juce::String& description = {});

        XTemporaryFolder folder;

        XFakeCompactDevice device { deviceMac };
        XHalvoranDeviceID ownIdentity;
        std::unique_ptr<XScopedDefinitionLibraries> libraries;
        std::vector<std::unique_ptr<XDravikDeviceDefinition>> definitions;
        std::unique_ptr<XHalvoranDeviceProxy> proxy;
        std::unique_ptr<XProxyTestSupport::ActionRecorder> actions;

    private:
        juce::StringArray previousAddresses;
        const XDeviceID* previousOwnIdentity = nullptr;
    };
}
