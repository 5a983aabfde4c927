#pragma once

#include "transport/DatagramSource.h"
#include "transport/XGenericProtocolFraming.h"
#include "transport/XNetworkListeners.h"
#include "transport/XUDPControllerServer.h"
#include "transport/XUDPServer.h"

#include "XFreePort.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace XTransportTest
{
    /** "1B 41 0D" for the bytes 1B 41 0D. */
    inline std::string toHex (const void* data, int length)
    {
        auto* bytes = static_cast<const juce::uint8*> (data);
        std::string text;

        for (int i = 0; i < length; ++i)
        {
            if (i > 0)
                text += ' ';

            text += juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2).toUpperCase().toStdString();
        }

        return text;
    }

    /** The bytes of a text like "1B 41 0D". */
    inline std::vector<juce::uint8> bytes (const std::string& hex)
    {
        std::vector<juce::uint8> result;
        juce::StringArray tokens;
        tokens.addTokens (juce::String (hex), " ", {});
        tokens.removeEmptyStrings();

        for (const auto& token : tokens)
            result.push_back ((juce::uint8) token.getHexValue32());

        return result;
    }

    /** Polls the condition every millisecond for up to timeoutMilliseconds. */
    inline bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }

    /** A protocol's framing given in hex ("0D 0A"); its FRAME_TYPE may change
        while a reader uses it. */
    class TestFraming final : public XGenericProtocolFraming
    {
    public:
        TestFraming (int type, const std::string& startHex, const std::string& stopHex)
            : frameType (type), start (block (startHex)), stop (block (stopHex)) {}

        void setFrameType (int type) { frameType = type; }

        int XgetFrameType() const override { return frameType; }
        juce::MemoryBlock XgetStartBytes() const override { return start; }
        juce::MemoryBlock XgetStopBytes() const override { return stop; }

    private:
        static juce::MemoryBlock block (const std::string& hex)
        {
            const auto data = bytes (hex);
            return { data.data(), data.size() };
        }

        std::atomic<int> frameType;
        const juce::MemoryBlock start, stop;
    };

    /** Messages seen by a listener, safe to add from several threads. */
    class MessageLog
    {
    public:
        void add (const std::string& message)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            messages.push_back (message);
        }

        std::vector<std::string> get() const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return messages;
        }

        size_t size() const { return get().size(); }

        bool waitForCount (size_t count, int timeoutMilliseconds = 5000) const
        {
            return waitUntil ([&] { return size() >= count; }, timeoutMilliseconds);
        }

    private:
        mutable std::mutex mutex;
        std::vector<std::string> messages;
    };

    /**
        A server listener that records UDP messages as hex texts. While its gate
        is closed every delivery blocks in the listener (at most 10 s, so a
        broken test cannot hang), which keeps processors busy.
    */
    class RecordingServerListener final : public XServerListener
    {
    public:
        explicit RecordingServerListener (bool gateOpen = true, std::string nameToRecord = {})
            : name (std::move (nameToRecord))
        {
            if (gateOpen)
                gate.signal();
        }

        /** A test may end as soon as the log shows a message, while its
            delivery is still recording: wait for deliveries to leave. */
        ~RecordingServerListener() override
        {
            gate.signal();
            waitUntil ([this] { return inFlight.load() == 0; }, 10000);
        }

        void openGate() { gate.signal(); }

        void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override { tcpCalls++; }
        void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override { tcpCalls++; }
        void XtcpMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&) override { tcpCalls++; }

        void XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8&) override
        {
            const int now = ++inFlight;

            for (int seen = maxInFlight.load(); now > seen && ! maxInFlight.compare_exchange_weak (seen, now);)
            {
            }

            gate.wait (10000);
            log.add (name.empty() ? toHex (message.getData(), length) : name);
            sources.add (toHex (message.getData(), length) + " from " + DatagramSource::current().toString().toStdString());

            if (sharedLog != nullptr)
                sharedLog->add (name);

            --inFlight;
        }

        MessageLog log;
        MessageLog sources;    // "<message> from <source>", as DatagramSource told it
        MessageLog* sharedLog = nullptr;
        std::atomic<int> inFlight { 0 };
        std::atomic<int> maxInFlight { 0 };
        std::atomic<int> tcpCalls { 0 };

    private:
        std::string name;
        juce::WaitableEvent gate { true };
    };

    /**
        A concrete server whose thread does nothing, so that a test can drive the
        processor pool directly.
    */
    class PoolServer final : public XUDPServer
    {
    public:
        PoolServer (int port, bool& outcome) : XUDPServer (port, outcome) {}
        ~PoolServer() override { xstopServerThread(); }

        using XUDPServer::xassignProcessor;

        bool assign (const std::string& hex)
        {
            const auto data = bytes (hex);
            return xassignProcessor (data.data(), (int) data.size(), {});
        }

        void run() override
        {
            while (! threadShouldExit())
                wait (20);
        }
    };

    /**
        A controller server (which hands each datagram on whole) on a free
        port, with a recording listener registered and not yet started. When it
        goes, it stops the server and lets go of the listener.
    */
    struct ListenedControllerServer
    {
        ListenedControllerServer()          { server.XaddServerListener (&listener); }

        ~ListenedControllerServer()
        {
            server.XstopServer();
            server.stopThread (2000);
            server.XremoveServerListener (&listener);
        }

        const int port = XFreePort::XpickFreeUdpPort();
        bool bound = false;
        XUDPControllerServer server { port, bound };
        RecordingServerListener listener;
    };
}
