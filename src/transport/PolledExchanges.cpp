#include "transport/PolledExchanges.h"

#include "transport/TCPClientSocket.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/socket.h>

namespace
{
    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
}

//==============================================================================
/** One exchange: its connection, what it sends and what has come back. */
class PolledExchanges::Exchange final : public SocketPoller::Connection
{
public:
    Exchange (Request requestToSend, Handler handlerToTell)
        : request (std::move (requestToSend)), handler (std::move (handlerToTell))
    {
    }

    /** Begins the connect and hands the exchange to the poller; false, with
        nobody told, when it cannot begin. The poller's add comes last: a
        pass may end the exchange before it returns. */
    bool beginOn (SocketPoller& pollerToServeOn)
    {
        deadline = now() + juce::jmax (0, request.timeoutMilliseconds);
        const auto begun = socket.beginConnect (request.address, request.port);

        if (begun == TCPClientSocket::Connect::failed)
            return false;

        connecting = begun == TCPClientSocket::Connect::underWay;
        seatedOn = &pollerToServeOn;
        pollerToServeOn.add (*this, socket.getRawSocketHandle(),
                    connecting ? SocketPoller::Next { deadline, false, true } : SocketPoller::Next { now(), false, false });
        return true;
    }

    SocketPoller::Next servePass (bool) override
    {
        if (ended)
            return {};

        if (now() >= deadline)
            return end ({});

        if (connecting)
        {
            const auto progress = socket.finishConnect();

            if (progress == TCPClientSocket::Connect::underWay)
                return { deadline, false, true };

            if (progress == TCPClientSocket::Connect::failed)
                return end ({});

            connecting = false;
        }

        if (! sent)
        {
            // A fresh connection's empty buffer takes a short request whole.
            const auto size = (ssize_t) request.bytes.getSize();

            if (::send (socket.getRawSocketHandle(), request.bytes.getData(), (size_t) size, MSG_NOSIGNAL | MSG_DONTWAIT) != size)
                return end ({});

            sent = true;
        }

        return readReply();
    }

    /** Ends the exchange (once): the connection closes and the handler is told. */
    SocketPoller::Next end (const juce::MemoryBlock& reply)
    {
        if (ended.exchange (true))
            return {};

        // Out of the poller's wait before the handle can be reused.
        if (seatedOn != nullptr)
            seatedOn->unwatch (*this);

        socket.close();
        const auto toTell = std::move (handler);
        handler = nullptr;
        toTell (reply);
        return {};
    }

    bool hasEnded() const noexcept     { return ended; }

private:
    SocketPoller::Next readReply()
    {
        for (;;)
        {
            const int room = request.replyRoom - (int) received.getSize();

            if (room <= 0)
                return end (received);

            juce::uint8 buffer[2048];
            const auto count = ::recv (socket.getRawSocketHandle(), buffer, (size_t) juce::jmin (room, (int) sizeof (buffer)),
                                       MSG_DONTWAIT);

            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return { deadline, true, false };

            // Closed by the peer, or broken, before the reply was whole.
            if (count <= 0)
                return end ({});

            received.append (buffer, (size_t) count);
            const int whole = request.measure != nullptr
                                  ? request.measure (static_cast<const juce::uint8*> (received.getData()), (int) received.getSize())
                                  : 0;

            if (whole > 0 && (int) received.getSize() >= whole)
            {
                received.setSize ((size_t) whole);
                return end (received);
            }
        }
    }

    const Request request;
    Handler handler;
    TCPClientSocket socket;
    SocketPoller* seatedOn = nullptr;
    juce::MemoryBlock received;
    double deadline = 0.0;
    bool connecting = false, sent = false;     // the passes' own
    std::atomic<bool> ended { false };
};

//==============================================================================
PolledExchanges::PolledExchanges() = default;

PolledExchanges::~PolledExchanges()
{
    stop();
}

void PolledExchanges::start()
{
    const std::lock_guard<std::mutex> guard (lock);
    running = true;
}

void PolledExchanges::stop()
{
    std::vector<std::unique_ptr<Exchange>> ending;
    std::shared_ptr<SocketPoller> servedOn;

    {
        const std::lock_guard<std::mutex> guard (lock);
        running = false;
        ending.swap (exchanges);
        servedOn = std::move (poller);
    }

    // Off the poller first: no pass comes afterwards, so each is told here at most.
    for (auto& exchange : ending)
    {
        if (servedOn != nullptr)
            servedOn->remove (*exchange);

        exchange->end ({});
    }
}

void PolledExchanges::begin (Request request, Handler handler)
{
    deleteEnded();

    auto exchange = std::make_unique<Exchange> (std::move (request), std::move (handler));

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (running)
        {
            if (poller == nullptr)
                poller = SocketPoller::getShared();

            // Begun under the lock, so that a stop finds it on the poller.
            if (exchange->beginOn (*poller))
            {
                exchanges.push_back (std::move (exchange));
                return;
            }
        }
    }

    exchange->end ({});
}

void PolledExchanges::deleteEnded()
{
    std::vector<std::unique_ptr<Exchange>> ended;
    std::shared_ptr<SocketPoller> servedOn;

    {
        const std::lock_guard<std::mutex> guard (lock);
        servedOn = poller;

        for (auto it = exchanges.begin(); it != exchanges.end();)
        {
            if ((*it)->hasEnded())
            {
                ended.push_back (std::move (*it));
                it = exchanges.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    // The pass that ended one may still be returning.
    for (auto& exchange : ended)
        if (servedOn != nullptr)
            servedOn->remove (*exchange);
}

int PolledExchanges::getNumUnderWay() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) std::count_if (exchanges.begin(), exchanges.end(), [] (const auto& e) { return ! e->hasEnded(); });
}
