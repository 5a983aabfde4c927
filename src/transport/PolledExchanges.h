#pragma once

#include "transport/SocketPoller.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/**
    Short requests with a reply, each on a TCP connection of its own that no
    thread waits for: the connect, the send and the reading of the reply run
    in passes on the process's SocketPoller, and the whole exchange ends by
    its time-out, connect included. Meant for asking peers that anyone on the
    network can name, many of which never take the connection, never answer
    or answer a byte now and then: each costs a socket until its time-out,
    never a thread.

    The request goes out whole on the fresh connection (a send the socket
    does not take at once fails the exchange). The reply is complete once the
    bytes received reach the length the measure tells from its first bytes,
    or the room given, whichever comes first; the connection is closed as
    soon as the exchange has ended.

    Life: start lets exchanges begin; stop refuses new ones, ends those under
    way (their handlers are told on the stopping thread) and waits for a pass
    under way; it may be started again. Ended exchanges are deleted at the
    next begin or stop.

    Thread: every function from any thread except from inside a handler,
    which runs on a pass of the poller (at once on the caller's thread when
    the exchange cannot begin, on the stopping thread when a stop ends it)
    and should only hand its reply on.
*/
class PolledExchanges
{
public:
    /** Tells the whole length of a reply from its first count bytes, or 0
        while too few have come to tell. */
    using FrameMeasure = std::function<int (const juce::uint8* received, int count)>;

    /** Told once: the reply, or an empty block when the exchange failed (no
        connection, a failed send, a peer that closed or stayed silent, the
        time-out, a stop). */
    using Handler = std::function<void (const juce::MemoryBlock& reply)>;

    struct Request
    {
        juce::String address;           // dotted IPv4 only: no name is looked up
        int port = 0;
        juce::MemoryBlock bytes;
        int replyRoom = 0;              // the most bytes a reply may take
        FrameMeasure measure;
        int timeoutMilliseconds = 0;    // the whole exchange
    };

    PolledExchanges();

    /** Stops. */
    ~PolledExchanges();

    void start();
    void stop();

    /** Begins the exchange; the handler is told once. */
    void begin (Request request, Handler handler);

    /** Exchanges begun and not ended. */
    int getNumUnderWay() const;

private:
    class Exchange;

    /** Takes the ended exchanges off the poller and deletes them. */
    void deleteEnded();

    mutable std::mutex lock;
    bool running = false;
    std::shared_ptr<SocketPoller> poller;
    std::vector<std::unique_ptr<Exchange>> exchanges;

    JUCE_DECLARE_NON_COPYABLE (PolledExchanges)
};
