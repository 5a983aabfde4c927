/*
 * Joins a mutex-guarded queue to a loopback socket pair, so that a select loop also wakes for work
 * queued in memory. A push stores its event before it sends, and a pass drains the socket before
 * it takes the events. A push that comes too late for the pass therefore leaves its datagram
 * unread and wakes the loop again; at worst, a pass finds no events.
 */
#include "dante_api/EventQueue.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudSockets.h"

#include <stdexcept>
#include <string>

namespace dante_api
{
    namespace
    {
        constexpr uint8_t wakeUp[4] = { 0xFF, 0xFF, 0xFF, 0xFF };

        // Anyone on this host may send to the socket: one pass reads a bounded
        // number of datagrams and leaves the rest to wake the loop again.
        constexpr int maximumWakeUpsPerPass = 1024;

        void throwOnError (aud_error_t error, const char* step)
        {
            if (error == AUD_SUCCESS)
                return;

            aud_errbuf_t text;
            throw std::runtime_error (std::string ("EventQueue: ") + step + ": " + aud_error_text (error, text));
        }
    }

    EventQueue::EventQueue()
    {
        try
        {
            throwOnError (aud_socket_open (&receiver, AUD_AF_INET), "open");
            throwOnError (aud_socket_set_nonblocking (receiver, 0), "non-blocking");

            // Port 0 lets the system choose a free port; the local name read back after the bind
            // is where push sends.
            aud_sockaddr_t local {};
            throwOnError (aud_sockaddr_from_text (&local, AUD_AF_INET, "127.0.0.1", 0), "address");
            throwOnError (aud_socket_bind (receiver, &local), "bind");
            throwOnError (aud_socket_get_local_name (receiver, &wakeUpAddress), "local name");

            // Sending never blocks: with the receiver's buffer full, wake-ups are already waiting.
            throwOnError (aud_socket_open (&sender, AUD_AF_INET), "open");
            throwOnError (aud_socket_set_nonblocking (sender, 0), "non-blocking");
        }
        catch (...)
        {
            // The destructor does not run when the constructor throws, so the sockets are closed
            // here.
            aud_socket_close (&sender);
            aud_socket_close (&receiver);
            throw;
        }
    }

    EventQueue::~EventQueue()
    {
        aud_socket_close (&sender);
        aud_socket_close (&receiver);
    }

    void EventQueue::push (Event event)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            events.push_back (std::move (event));
        }

        size_t length = sizeof (wakeUp);
        aud_socket_sendto (sender, wakeUp, &length, &wakeUpAddress);
    }

    void EventQueue::process()
    {
        drainWakeUps();
        auto taken = takeEvents();

        // The lock is free by now, so an event may push another one, which waits for the next
        // pass.
        for (auto& event : taken)
            if (event)
                event();
    }

    void EventQueue::clear()
    {
        drainWakeUps();
        takeEvents();
    }

    void EventQueue::drainWakeUps()
    {
        uint8_t buffer[16];

        for (int i = 0; i < maximumWakeUpsPerPass; ++i)
        {
            size_t length = sizeof (buffer);
            const auto error = aud_socket_recv (receiver, buffer, &length);

            // A datagram longer than the buffer is consumed all the same, so reading goes on;
            // another error, such as an empty socket, ends the pass.
            if (error != AUD_SUCCESS && error != AUD_ERR_MSGSIZE)
                break;
        }
    }

    std::deque<EventQueue::Event> EventQueue::takeEvents()
    {
        std::deque<Event> taken;
        const std::lock_guard<std::mutex> guard (lock);
        taken.swap (events);
        return taken;
    }
}
