#pragma once

#include "transport/SocketPoller.h"

#include <atomic>
#include <memory>

/**
    A connection's place on a SocketPoller: taken once with the connection's
    socket and its first wish, then woken, taken out of the socket wait, or
    left. Until a seat is taken, wake, unwatch and leave do nothing.

    Owned by the connection it seats, which leaves before it goes (the poller
    calls it until then). Thread: any; take does its work once however often
    and from wherever it is called, and a wake on another thread while it
    does finds the seat taken or not yet.
*/
class SocketPollerSeat
{
public:
    /** What a seat asks of its connection. */
    class Occupant : public SocketPoller::Connection
    {
    public:
        /** The socket's handle; negative without a socket. */
        virtual int getSocketHandle() const = 0;

        /** Logs that there is no socket to serve. */
        virtual void logNotAbleToRun() const = 0;

        /** Readies the connection for its first pass. */
        virtual void prepareFirstPass() = 0;
    };

    explicit SocketPollerSeat (Occupant& occupantToSeat) : occupant (occupantToSeat) {}

    /** Hands the occupant to the poller (once; a later call, or a null poller,
        changes nothing). Without a socket the occupant logs that it cannot run
        and stays off the poller. */
    void take (std::shared_ptr<SocketPoller> toServeOn, SocketPoller::Next first);

    void wake();
    void unwatch();

    /** Off the poller, waiting for a pass under way. */
    void leave();

private:
    Occupant& occupant;
    std::shared_ptr<SocketPoller> poller;           // held from take on; written there only
    std::atomic<SocketPoller*> seatedOn { nullptr }; // what the other calls read, once poller is set
    std::atomic<bool> taken { false };
};
