#pragma once

#include "services/XDravikService.h"

#include "identity/XDravikDeviceID.h"

#include "foundation/XSystemSettings.h"

#include "XFakeRackDevice.h"
#include "XFreePort.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

/**
    What the rack-device service tests share: listeners that record every call
    in one ordered log, and a fixture with a started service pointed at a fake
    rack device on loopback (its UDP side is where the service broadcasts; its
    TCP side answers on the device's control and update port).
*/
namespace DravikServiceTest
{
    using Bytes = XFakeRackDevice::Bytes;
    using Segments = XFakeRackDevice::Segments;

    /** The computer's own MAC in these tests, and a device's. */
    inline const juce::String ownMac { "02-00-00-00-00-01" };
    inline const juce::String deviceMac { "00-1D-C1-00-00-2A" };
    constexpr juce::uint64 deviceId = 0x001DC100002Aull;

    inline std::string toHex (const void* data, size_t size)
    {
        std::string text;
        auto* bytes = static_cast<const juce::uint8*> (data);

        for (size_t i = 0; i < size; ++i)
        {
            if (i > 0)
                text += ' ';

            text += juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2).toUpperCase().toStdString();
        }

        return text;
    }

    inline std::string toHex (const Bytes& bytes)  { return toHex (bytes.data(), bytes.size()); }

    inline Bytes bytesOf (const XDravikMessage& message)
    {
        if (message.XgetOutputBuffer() == nullptr)
            return {};

        return { message.XgetOutputBuffer(), message.XgetOutputBuffer() + message.XgetUsedLength() };
    }

    inline Bytes textBytes (const std::string& characters)  { return { characters.begin(), characters.end() }; }

    //==============================================================================
    /** A segment of a frame built by the message classes: no value when value is empty. */
    struct FrameSegment
    {
        juce::String target;
        std::optional<juce::String> value;
    };

    /** A frame of the command built by the message class, as a device would send it. */
    template <typename MessageClass>
    Bytes buildFrame (int command, const std::vector<FrameSegment>& segments)
    {
        MessageClass message;
        message.XinitializeMessage (command);

        for (const auto& segment : segments)
        {
            if (segment.value.has_value())
                message.XaddSegment (command, segment.target.toRawUTF8(), (int) segment.target.getNumBytesAsUTF8(),
                                     *segment.value);
            else
                message.XaddSegment (command, segment.target.toRawUTF8(), (int) segment.target.getNumBytesAsUTF8(),
                                     nullptr, 0);
        }

        return bytesOf (message);
    }

    /** A binary "Ok" whose one segment carries the bytes as its value. */
    inline Bytes binaryOk (const juce::String& target, const Bytes& value)
    {
        XDravikBinaryMessage message;
        message.XinitializeMessage (XdravikCommandOk);
        message.XaddSegment (XdravikCommandOk, target.toRawUTF8(), (int) target.getNumBytesAsUTF8(), value.data(),
                             (int) value.size());
        return bytesOf (message);
    }

    /** One segment of a received frame, read back by the message class. */
    struct ReadSegment
    {
        std::string target;
        Bytes value;
        bool hasValue = false;
    };

    template <typename MessageClass>
    std::vector<ReadSegment> readSegments (const Bytes& frame)
    {
        MessageClass message;
        std::vector<ReadSegment> segments;

        if (! message.XinterpretMessageBuffer (frame.data(), (int) frame.size()))
            return segments;

        const juce::uint8* target = nullptr;
        const juce::uint8* value = nullptr;
        int targetLength = 0, valueLength = 0;

        while (message.XinterpretNextSegment (target, targetLength, value, valueLength))
            segments.push_back ({ std::string (target, target + targetLength),
                                  value != nullptr ? Bytes (value, value + valueLength) : Bytes(),
                                  value != nullptr });

        return segments;
    }

    /** An "Ok" whose message ID is never closed: it cannot be parsed. */
    inline Bytes unparsableOk()     { return textBytes ("\x1BOk <7/Dev/Netlist:1\r"); }

    /** Waits up to timeoutMilliseconds for the condition. */
    inline bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }

    //==============================================================================
    /** One ordered log of listener calls, from any thread. */
    class CallLog
    {
    public:
        void add (const std::string& entry)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            entries.push_back (entry);
        }

        std::vector<std::string> get() const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return entries;
        }

        void clear()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            entries.clear();
        }

        bool waitForCount (size_t count, int timeoutMilliseconds = 5000) const
        {
            return waitUntil ([&] { return get().size() >= count; }, timeoutMilliseconds);
        }

    private:
        mutable std::mutex mutex;
        std::vector<std::string> entries;
    };

    /** A device service listener that answers heartbeats with the flags set
        here and logs every call as "name:Operation id ..." (the name only when given). */
    class DeviceListener final : public XDravikDeviceServiceListener
    {
    public:
        explicit DeviceListener (CallLog& sharedLog, std::string listenerName = {})
            : log (sharedLog), name (listenerName.empty() ? std::string() : listenerName + ":") {}

        void XDeviceHeartBeatReceived (juce::uint64 id, bool& skip, bool& announce, bool& fetch) override
        {
            log.add (name + "HeartBeat " + hex (id));
            skip = skip || setSkip;
            announce = announce || setAnnounce;
            fetch = fetch || setFetch;
        }

        void XDeviceNetworkInfoReceived (juce::uint64 id, const juce::String& model, const juce::String& ip,
                                         const juce::String& gateway, const juce::String& mask, bool dhcp) override
        {
            log.add (name + "NetworkInfo " + hex (id) + " " + model.toStdString() + " " + ip.toStdString() + " "
                     + gateway.toStdString() + " " + mask.toStdString() + " " + (dhcp ? "1" : "0"));
        }

        void XDeviceInfoRequestFailed (juce::uint64 id, const juce::String& ip, int controlPort, const juce::String& gateway,
                                       const juce::String& mask, bool dhcp) override
        {
            log.add (name + "InfoRequestFailed " + hex (id) + " " + ip.toStdString() + ":" + std::to_string (controlPort)
                     + " " + gateway.toStdString()
                     + " " + mask.toStdString() + " " + (dhcp ? "1" : "0"));
        }

        void XDeviceStatusReceived (juce::uint64 id, juce::int32 status) override
        {
            log.add (name + "Status " + hex (id) + " " + std::to_string (status));
        }

        /** Logged as "Progress <id> <starting> <finished> '<text>' <fraction>". */
        void XDeviceLocalProgressUpdate (juce::uint64 id, bool starting, bool finished, const juce::String& text,
                                         double fraction) override
        {
            log.add (name + "Progress " + hex (id) + " " + (starting ? "1" : "0") + " " + (finished ? "1" : "0") + " '"
                     + text.toStdString() + "' " + juce::String (fraction, 4).toStdString());
        }

        void XDeviceInfoReceived (juce::uint64 id, const XDravikDeviceID* identity, bool fromReply) override
        {
            std::string entry = name + "InfoReceived " + hex (id) + (fromReply ? " reply" : " heartbeat");

            if (identity != nullptr)
            {
                entry += " " + identity->XgetIPAddressText().toStdString() + " ctrl "
                       + std::to_string (identity->XgetControlPort()) + " update "
                       + std::to_string (identity->XgetUpdatePort());
                lastIdentityText = describe (*identity);
            }

            log.add (entry);
        }

        void XDeviceUdpTestResponse (juce::uint64 id) override
        {
            log.add (name + "UdpTestResponse " + hex (id));
        }

        void XDeviceUpdateReceived (juce::uint64 id) override
        {
            log.add (name + "UpdateReceived " + hex (id));
        }

        /** Logged as "Connection <id>" only with logConnections. */
        void deviceConnectionFormed (juce::uint64 id) override
        {
            if (logConnections)
                log.add (name + "Connection " + hex (id));
        }

        bool XgetKnownDeviceEndpoint (juce::uint64, juce::String& ipText, int& controlPort) override
        {
            const std::lock_guard<std::mutex> guard (knownLock);
            ipText = knownIp;
            controlPort = knownPort;
            return knownIp.isNotEmpty();
        }

        /** Where the listener knows every device to be from now on; empty: nowhere. Any thread. */
        void setKnownEndpoint (const juce::String& ipText, int controlPort)
        {
            const std::lock_guard<std::mutex> guard (knownLock);
            knownIp = ipText;
            knownPort = controlPort;
        }

        static std::string hex (juce::uint64 id)
        {
            return juce::String::toHexString ((juce::int64) id).paddedLeft ('0', 12).toUpperCase().toStdString();
        }

        /** Every field the service fills, one "NAME=value" per line. */
        static std::string describe (const XDravikDeviceID& identity);

        bool setSkip = false, setAnnounce = false, setFetch = false;

        /** Whether new connections are logged (most tests follow other calls alone). */
        bool logConnections = false;

        /** describe() of the last identity reported. */
        std::string lastIdentityText;

    private:
        CallLog& log;
        std::string name;

        std::mutex knownLock;
        juce::String knownIp;
        int knownPort = 0;
    };

    /** A DSP service listener that logs pushed values (as "name:Data ..."
        when named) and offers a subscription list. */
    class DSPListener final : public XDravikDSPServiceListener
    {
    public:
        explicit DSPListener (CallLog& sharedLog, juce::StringArray subscribed = {}, std::string listenerName = {})
            : log (sharedLog), targets (std::move (subscribed)),
              name (listenerName.empty() ? std::string() : listenerName + ":") {}

        void XDSPDravikDataUpdated (juce::uint64 id, juce::uint64 targetKey, const juce::String& value) override
        {
            log.add (name + "Data " + DeviceListener::hex (id) + " " + std::to_string (targetKey) + " '"
                     + value.toStdString() + "'");
        }

        void XgetDeviceSubscriptionList (juce::uint64, juce::StringArray& list) override
        {
            list.addArray (targets);
        }

    private:
        CallLog& log;
        juce::StringArray targets;
        std::string name;
    };

    /** A control-command listener, as the application never registers one. */
    class ControlListener final : public XDravikControlCommandListener
    {
    public:
        explicit ControlListener (CallLog& sharedLog) : log (sharedLog) {}

        void resetRequested() override { log.add ("Reset"); }

        void ethernetSetupRequested (const juce::uint32& ip, const juce::uint32& gateway, const juce::uint32& mask,
                                     const bool& dhcp, const juce::uint32& dns) override
        {
            log.add ("SetEthernet " + toHex (&ip, 4) + " / " + toHex (&gateway, 4) + " / " + toHex (&mask, 4) + " / "
                     + (dhcp ? "1" : "0") + " / " + toHex (&dns, 4));
        }

    private:
        CallLog& log;
    };

    /** How many frames and connections a fake device has received. */
    struct DeviceTraffic
    {
        size_t frames = 0;
        int connections = 0;
    };

    //==============================================================================
    /** A started rack-device service (clients, UDP server on a free port) with
        the computer's MAC ownMac, no interface addresses, broadcasts going to
        the fake device's UDP port on 127.0.0.1, and the fake device answering
        every keep-alive. Deleted after each test. */
    class ServiceFixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        static XDravikService& service() { return XDravikService::getInstance(); }

        /** Creates the clients and starts the service. */
        void start();

        /** A rack identity of the fake device: deviceId, 127.0.0.1, its TCP port as both ports. */
        void fillDevice (XDravikDeviceID& identity) const;

        /** Hands a datagram to the service as its UDP server would, as sent from source. */
        void deliverDatagram (const Bytes& datagram, const juce::String& source = "127.0.0.1");

        /** Hands a frame to the service as a client connection to port would. */
        void deliverFrame (const Bytes& frame, int port, juce::uint64 fromDevice = deviceId);

        /** The frames the fake device received whose command word is this one. */
        std::vector<Bytes> framesWithWord (const std::string& word) const;

        /** Ticks the client until its connection to the fake device is
            retired (a connection's thread may hold it for a moment); false
            when it stays. With deactivate, every connection is deactivated
            before each tick, also one whose connect on the poller ended since. */
        bool tickUntilRetired (XTCPDravikClient& client, bool deactivate = true, int timeoutMilliseconds = 5000);

        /** Every datagram that reaches the fake device's UDP port within the time. */
        std::vector<Bytes> collectDatagrams (int milliseconds);

        /** What the fake device has received so far. */
        DeviceTraffic trafficSoFar() const;

        /** Sends the device two mutes, one after the other's answer, on the
            control connection: the device accepts connections in the order
            they were asked for and reads every connection's waiting bytes in
            each round, so once the second is answered, whatever any
            connection sent before has reached it. From then on the device
            answers every "Set" with "Ok". False when a mute was not answered. */
        bool sendMarkersBehindEverythingSent();

        /** Whether nothing reached the device since before, over any
            connection: the markers go after it, and must then be all the
            device got since (beside keep-alives), over the control
            connection alone. */
        ::testing::AssertionResult nothingMoreReachedTheDevice (DeviceTraffic before = {});

        XFakeRackDevice device;
        ServiceNetworkSettings settings;
        XDeviceID systemIdentity;
        CallLog log;
        DeviceListener deviceListener { log };
        DSPListener dspListener { log };

    private:
        juce::StringArray previousAddresses;
    };
}
