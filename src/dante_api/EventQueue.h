#pragma once

#include "dante_api/AudSockaddr.h"

#include <deque>
#include <functional>
#include <mutex>

namespace dante_api
{
    /**
        Hands work from any thread to the thread that runs the API: a FIFO of
        events under a mutex, and a non-blocking UDP socket on 127.0.0.1 that
        each push makes readable with a 4-byte wake-up datagram, so that the
        API's select loop wakes and runs them.

        Owner: the TLS client. Thread: push from any thread; process, clear,
        getSocket and destruction on the API's thread, after every pushing
        thread has stopped. The constructor throws std::runtime_error with
        the API's error text when a socket cannot be set up; nothing else
        throws but allocation (and what events throw while they run).
    */
    class EventQueue
    {
    public:
        using Event = std::function<void()>;

        EventQueue();
        ~EventQueue();

        /** Appends the event and sends one wake-up datagram. */
        void push (Event event);

        /** Reads away every wake-up datagram, then runs the events queued
            until now once each, front first, outside the lock. */
        void process();

        /** Reads away the wake-up datagrams and drops the queued events without running them. */
        void clear();

        /** The socket to wait on for reading. */
        aud_socket_t getSocket() const noexcept { return receiver; }

    private:
        std::mutex lock;
        std::deque<Event> events;
        aud_socket_t receiver = AUD_SOCKET_INVALID;
        aud_socket_t sender = AUD_SOCKET_INVALID;
        aud_sockaddr_t wakeUpAddress {};

        void drainWakeUps();
        std::deque<Event> takeEvents();

        EventQueue (const EventQueue&) = delete;
        EventQueue& operator= (const EventQueue&) = delete;
    };
}
