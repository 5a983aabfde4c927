#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <memory>
#include <vector>

/**
    A scripted TCP peer on 127.0.0.1 for tests of the generic, controller and
    plain TCP clients: a device that speaks whatever bytes a test gives it.

    It listens (on a free port unless one is given), accepts any number of
    connections and records every read it makes, in order, with its arrival
    time. A test scripts it:
      - queued replies, one per read, in order (an empty one keeps it silent
        for that read; with the queue empty it stays silent);
      - sending bytes to every connection at any time;
      - closing every connection, in order or by a reset;
      - not reading at all, so that unread bytes pile up in the kernel.
    It never talks to anything outside 127.0.0.0/8, and every wait is bounded.

    Thread: one thread of its own accepts, reads and replies; every public
    function may be called from the test's thread at any time.
*/
class XGenericTcpPeer final : private juce::Thread
{
public:
    using Bytes = std::vector<juce::uint8>;

    /** One read of the peer: its bytes and juce::Time::getMillisecondCounterHiRes at arrival. */
    struct Read
    {
        Bytes bytes;
        double time = 0.0;
    };

    /** Starts listening. receiveBufferBytes above 0 gives every accepted
        connection a kernel receive buffer of about that size. */
    explicit XGenericTcpPeer (int port = 0, int receiveBufferBytes = 0);
    ~XGenericTcpPeer() override;

    bool isListening() const noexcept { return listening; }
    int getPort() const noexcept { return port; }

    //==============================================================================
    /** The reply to the next read; empty: stay silent for it. */
    void queueReply (Bytes reply);

    /** Stops or resumes reading. */
    void setReading (bool shouldRead);

    /** Sends the bytes on every open connection; false when one did not take
        them all within 5 s. */
    bool sendToAll (const Bytes& bytes);

    /** Closes every open connection; with reset the other end gets a TCP reset. */
    void closeConnections (bool reset);

    //==============================================================================
    std::vector<Read> getReads() const;

    /** Every byte received, in arrival order, over all connections. */
    Bytes getReceivedBytes() const;

    int getAcceptedCount() const;
    int getOpenCount() const;

    bool waitForReceivedBytes (size_t count, int timeoutMilliseconds = 5000) const;
    bool waitForAccepted (int count, int timeoutMilliseconds = 5000) const;
    bool waitForOpenCount (int count, int timeoutMilliseconds = 5000) const;

private:
    struct Connection
    {
        std::unique_ptr<juce::StreamingSocket> socket;
        bool open = true;
    };

    void run() override;
    void readFrom (Connection& connection, juce::uint8* buffer);
    static void close (Connection& connection, bool reset);

    juce::StreamingSocket listener;
    bool listening = false;
    int port = 0;

    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<Connection>> connections;
    std::deque<Bytes> queuedReplies;
    bool reading = true;
    std::vector<Read> reads;
    Bytes receivedBytes;
    int acceptedCount = 0;

    JUCE_DECLARE_NON_COPYABLE (XGenericTcpPeer)
};
