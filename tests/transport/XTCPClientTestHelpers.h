#pragma once

#include "XLogCapture.h"
#include "XTransportTestHelpers.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace juce
{
    /** Lets a failed comparison of log lines show the lines. */
    inline void PrintTo (const StringArray& lines, std::ostream* out)
    {
        *out << "[\"" << lines.joinIntoString ("\", \"") << "\"]";
    }
}

namespace XTCPClientTest
{
    /** Records protocol messages as "name transport address:port hex". While
        its gate is closed every delivery waits in the listener (at most 5 s). */
    class RecordingProtocolListener final : public XGenericProtocolListener
    {
    public:
        RecordingProtocolListener (std::string listenerName, XTransportTest::MessageLog& sharedLog)
            : name (std::move (listenerName)), log (sharedLog) { gate.signal(); }

        void closeGate() { gate.reset(); }
        void openGate()  { gate.signal(); }

        void XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                      const juce::uint8* message, int length) override
        {
            ++entered;
            gate.wait (5000);
            log.add (name + " " + std::to_string (transport) + " " + address.toStdString() + ":"
                     + std::to_string (port) + " " + XTransportTest::toHex (message, length));
        }

        std::atomic<int> entered { 0 };

    private:
        std::string name;
        XTransportTest::MessageLog& log;
        juce::WaitableEvent gate { true };
    };

    /** The captured messages that start with prefix: the lines of the TCP
        clients, without what other parts of the process (the network timer's
        watchdog) log meanwhile. */
    inline juce::StringArray messagesFrom (const XLogCapture& capture, const juce::String& prefix = "XTCP")
    {
        juce::StringArray found;

        for (const auto& message : capture.getMessages())
            if (message.startsWith (prefix))
                found.add (message);

        return found;
    }

    inline double millisecondsSince (double start)
    {
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    /** Runs a call on a thread of its own and keeps its result. */
    template <typename Result>
    class Background
    {
    public:
        explicit Background (std::function<Result()> call)
            : thread ([this, call] { result = call(); done = true; }) {}

        ~Background() { join(); }

        Result join()
        {
            if (thread.joinable())
                thread.join();

            return result;
        }

        bool isDone() const { return done; }

    private:
        Result result {};
        std::atomic<bool> done { false };
        std::thread thread;
    };
}
