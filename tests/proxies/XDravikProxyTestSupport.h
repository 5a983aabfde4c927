#pragma once

#include "proxies/XDravikDeviceProxy.h"
#include "identity/XDravikDeviceID.h"
#include "foundation/XTextLookup.h"
#include "services/XDravikService.h"

#include "XFakeRackDevice.h"
#include "XProxyTestSupport.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <memory>

/**
    What the rack device proxy tests share: a fake rack device on loopback
    answering every keep-alive, the rack service started with its broadcasts
    going to the device's UDP side, definition libraries with one rack model
    ("Rack One", IO board types 1 to 3: two cards of 8 analogue inputs and a
    Dante card of 4) and one rack device without a model ("Rack Bare"), and a
    proxy of the device (127.0.0.1, its TCP port as both ports, model "Rack
    One"). The service is deleted after each test.
*/
namespace XDravikProxyTest
{
    using Bytes = XFakeRackDevice::Bytes;

    inline const juce::String ownMac { "02-00-00-00-00-01" };
    constexpr juce::uint64 deviceKey = 0x001DC100002Aull;

    /** Board identifiers the model gives card types 1, 2 and 3. */
    constexpr int inputBoardA = 600001;
    constexpr int inputBoardB = 600002;
    constexpr int danteBoard = 600003;

    /** A binary "Ok" whose one segment carries the bytes as its value, as a file range answers. */
    Bytes binaryOk (const juce::String& target, const Bytes& value);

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

    class RackProxyFixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        /** The rack device definition of that NAME from the libraries. */
        static const XDravikDeviceDefinition* definitionNamed (const juce::String& name);

        XDravikDeviceID& identity() const      { return *proxy->getRackIdentity(); }

        /** The frames the fake device received whose command word is this one. */
        std::vector<Bytes> framesWithWord (const std::string& word) const;

        /** Sends the device two mutes, one after the other's answer, over the
            rack service's control connection (for a copy of the identity):
            the device accepts connections in the order they were asked for
            and reads every connection's waiting bytes in each round, so once
            the second is answered, whatever was sent to it before has reached
            it. From then on the device answers every "Set" with "Ok". False
            when a mute was not answered. */
        bool sendMarkersBehindEverythingSent();

        XFakeRackDevice device;
        XDeviceID systemIdentity;
        std::unique_ptr<XScopedDefinitionLibraries> libraries;
        std::unique_ptr<XDravikDeviceProxy> proxy;
        std::unique_ptr<XProxyTestSupport::ActionRecorder> actions;

    private:
        juce::StringArray previousAddresses;
    };
}
