#pragma once

#include "services/XHalvoranService.h"

#include "identity/XHalvoranDeviceID.h"

#include "XFakeAddressedParameter.h"
#include "XFakeCompactDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

/**
    What the compact-device service tests share: listeners that record every
    call in one ordered log, a scoped parameter maker, and a fixture with a
    fake compact device on loopback where the service's broadcasts arrive.
*/
namespace HalvoranServiceTest
{
    using Bytes = XFakeCompactDevice::Bytes;
    using Mac = XFakeCompactDevice::Mac;

    /** The computer's own MAC in these tests, and a device's. */
    inline const Mac ownMac { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };
    inline const Mac deviceMac { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
    constexpr juce::uint64 deviceKey = 0x001122334455ull;

    std::string hex (juce::uint64 value, int digits = 12);
    std::string toHex (const Bytes& bytes, size_t from, size_t count);

    /** Waits up to timeoutMilliseconds for the condition. */
    bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

    //==============================================================================
    /** One ordered log of listener calls, from any thread. */
    class CallLog
    {
    public:
        void add (const std::string& entry);
        std::vector<std::string> get() const;
        void clear();
        bool waitForCount (size_t count, int timeoutMilliseconds = 5000) const;

    private:
        mutable std::mutex mutex;
        std::vector<std::string> entries;
    };

    /** Logs every call as "[name:]Operation key ..."; progress as
        "Progress key [first] [last] 'caption' fraction" (two decimals). */
    class DeviceListener final : public XHalvoranDeviceServiceListener
    {
    public:
        explicit DeviceListener (CallLog& sharedLog, std::string listenerName = {});

        void XDeviceHeartBeatReceived (juce::uint64 key, juce::uint16 status) override;
        void XDeviceLocalProgressUpdate (juce::uint64 key, bool first, bool last, const juce::String& caption,
                                         double fraction) override;
        void XDeviceInfoReceived (juce::uint64 key, const XDeviceID* identity, bool online) override;
        void XDeviceValuesChanged (juce::uint64 key) override;
        void XDeviceReadRequestReceived (juce::uint64 key) override;
        void XPCConfigReceived() override;
        void XControlFirmwareReceived() override;
        void XFrontPanelFlashRequest (bool on) override;
        void XDeviceUdpTestReplyReceived (juce::uint64 key) override;

        bool XgetKnownDeviceAddress (juce::uint64, juce::String& ipText) override
        {
            ipText = knownAddress;
            return knownAddress.isNotEmpty();
        }

        /** Logs "ConfirmationTurn key" and answers wantsConfirmation. */
        bool takeConfirmationTurn (juce::uint64 key) override
        {
            log.add (name + "ConfirmationTurn " + hex (key));
            return wantsConfirmation;
        }

        /** Kept apart from the log: a connection the device drops can be heard of at any tick. */
        void deviceConnectionDropped (const juce::String& ipText) override
        {
            const std::lock_guard<std::mutex> guard (droppedMutex);
            dropped.push_back (ipText);
        }

        /** The addresses deviceConnectionDropped named, oldest first. */
        std::vector<juce::String> getDropped() const
        {
            const std::lock_guard<std::mutex> guard (droppedMutex);
            return dropped;
        }

        /** Where the listener knows every device to be; empty: nowhere. */
        juce::String knownAddress;

        /** Whether every device the listener does not know is due a TCP test. */
        std::atomic<bool> wantsConfirmation { false };

    private:
        CallLog& log;
        std::string name;
        mutable std::mutex droppedMutex;
        std::vector<juce::String> dropped;
    };

    /** Logs "Data key <fields> value keyed:<n>" for every value, wants the
        multi-value frames of the devices in wantedKeys, and logs each
        question as "Wanted key <answer>". */
    class DSPListener final : public XHalvoranDSPServiceListener
    {
    public:
        explicit DSPListener (CallLog& sharedLog) : log (sharedLog) {}

        void XDSPHalvoranDataUpdated (juce::uint64 key, DSPParameterView* identifier, juce::uint32 value) override;
        void XisDeviceValueWanted (juce::uint64 key, bool& wanted) override;

        std::set<juce::uint64> wantedKeys;

    private:
        CallLog& log;
    };

    /** Registers a maker of XFakeAddressedParameter with the service while it
        lives, and puts back the maker registered before. It must end before
        the service is deleted. */
    class ScopedParameterMaker
    {
    public:
        ScopedParameterMaker();
        ~ScopedParameterMaker();

    private:
        XHalvoranService::ParameterMaker previous;
    };

    //==============================================================================
    /** A service with its ports on free loopback ports, the computer's
        identity (ownMac, name "Harborline PC", password "secret"), no
        interface addresses, broadcasts going to the fake device's port on
        127.0.0.1, TCP requests to the fake device's TCP port, and the
        recording listeners registered. Nothing is started:
        tests call start(). The service is deleted after each test. */
    class ServiceFixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        static XHalvoranService& service()  { return XHalvoranService::getInstance(); }

        /** Starts the clients and the service; false when a port was not bound. */
        bool start();

        /** Starts the clients only, with a busy pause of busyPause and a
            reply wait of replyWait, and registers the own identity for the
            frames: what requests need. */
        void startClients();

        static constexpr int busyPause = 150;
        static constexpr int replyWait = 600;

        /** Hands bytes to the service as a UDP server would, as sent from
            source, and gives the result. */
        juce::uint8 deliver (const Bytes& frame, const juce::String& source = "127.0.0.1");

        /** A single DSP value frame of the device: GainA 3 0102 4 5 6 with the value. */
        Bytes gainValueFrame (juce::uint32 value) const;

        /** Whether nothing reached the device over TCP before this call: it
            sends the device a request it answers (its clock, command 69),
            which goes on the connection any request before would have taken,
            so once it is answered the device has read whatever came before
            it. Then that request must be the one frame, on the one
            connection, the device got. Needs the clients started. */
        ::testing::AssertionResult nothingReachedTheDeviceOverTcp();

        /** The same over UDP: a UDP test request (command 0x37) goes to the
            device from the client's one socket, behind anything sent before;
            once it is in, it must be the one datagram the device got. */
        ::testing::AssertionResult nothingReachedTheDeviceOverUdp();

        XFakeCompactDevice device { deviceMac };
        ServiceNetworkSettings settings;
        XHalvoranDeviceID ownIdentity;

        /** The fake device as a receiver: 127.0.0.1, its MAC and key. */
        XHalvoranDeviceID receiver;
        CallLog log;
        DeviceListener deviceListener { log };
        DSPListener dspListener { log };

    private:
        juce::StringArray previousAddresses;
        const XDeviceID* previousOwnIdentity = nullptr;
    };
}
