#pragma once

#include "XFakeDeviceFarm.h"
#include "XFakeRackDevice.h"
#include "XLoopbackUdpPeer.h"

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

/**
    Hosts on loopback addresses of their own that send rack heartbeats of
    their own making to the rack service, each naming a peer of its own that
    never answers as a device would: what the load tests and benchmarks meet
    the services with. Every host and peer stops with the object that made it;
    the hosts send for two minutes unless told otherwise.
*/
namespace XForgingHosts
{
    /** The peers forged heartbeats name, one per forging host on its own
        loopback address, each of its host's kind: a trickling peer accepts and
        answers whatever it is sent with one byte a second (an ESC, then
        letters), never a whole frame; a silent one accepts and never answers;
        a hanging-up one accepts and closes the connection at once; at a
        closed one nobody listens, so every connect is refused; at a
        dropping one every connection attempt is dropped unanswered, as at an
        address routed to no host (XUnacceptingTcpPort). The connections the
        listening kinds took are counted. */
    class ForgedPeers
    {
    public:
        enum class Kind { trickling, silent, hangingUp, closed, dropping };

        static const char* nameOf (Kind kind)
        {
            switch (kind)
            {
                case Kind::trickling:   return "trickling";
                case Kind::silent:      return "silent";
                case Kind::hangingUp:   return "hanging_up";
                case Kind::closed:      return "closed";
                case Kind::dropping:    return "dropping";
            }

            return "";
        }

        /** kinds: one for each address; port: the port of every peer but the
            dropping ones (0: a free one of each address). */
        ForgedPeers (const juce::StringArray& addresses, const std::vector<Kind>& kinds, int port = 0)
        {
            for (int i = 0; i < addresses.size(); ++i)
            {
                const auto& address = addresses[i];
                const auto kind = kinds[(size_t) i];

                if (kind == Kind::dropping)
                {
                    unaccepting.push_back (std::make_unique<XUnacceptingTcpPort> (address));

                    if (unaccepting.back()->getPort() == 0)
                        return;

                    ports.push_back (unaccepting.back()->getPort());
                    continue;
                }

                const int handle = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                sockaddr_in bound {};
                bound.sin_family = AF_INET;
                bound.sin_port = htons ((uint16_t) port);
                socklen_t length = sizeof (bound);

                if (handle < 0 || ::inet_pton (AF_INET, address.toRawUTF8(), &bound.sin_addr) != 1
                     || ::bind (handle, reinterpret_cast<sockaddr*> (&bound), sizeof (bound)) != 0
                     || (kind != Kind::closed && ::listen (handle, 64) != 0)
                     || ::getsockname (handle, reinterpret_cast<sockaddr*> (&bound), &length) != 0)
                {
                    if (handle >= 0)
                        ::close (handle);

                    return;
                }

                listeners.push_back ({ handle, kind });
                ports.push_back (ntohs (bound.sin_port));
            }

            thread = std::thread ([this] { run(); });
        }

        ~ForgedPeers()
        {
            stopping = true;

            if (thread.joinable())
                thread.join();

            for (const auto& c : connections)
                ::close (c.handle);

            for (const auto& listener : listeners)
                ::close (listener.handle);
        }

        bool isReady() const noexcept                  { return thread.joinable(); }
        int getPort (int index) const                  { return ports[(size_t) index]; }

        /** The connections the peers have taken so far. */
        int getAccepted() const noexcept               { return accepted.load(); }

    private:
        struct Listener
        {
            int handle;
            Kind kind;
        };

        struct Connection
        {
            int handle;
            Kind kind;
            double nextByteAt = 0.0;
            int sent = 0;
        };

        void run()
        {
            std::vector<const Listener*> listening;

            for (const auto& listener : listeners)
                if (listener.kind != Kind::closed)
                    listening.push_back (&listener);

            while (! stopping)
            {
                std::vector<pollfd> polled;

                for (const auto* listener : listening)
                    polled.push_back ({ listener->handle, POLLIN, 0 });

                const auto numListening = polled.size();

                for (const auto& c : connections)
                    polled.push_back ({ c.handle, POLLIN, 0 });

                ::poll (polled.data(), (nfds_t) polled.size(), 20);

                for (size_t i = 0; i < numListening; ++i)
                {
                    if ((polled[i].revents & POLLIN) == 0)
                        continue;

                    for (int handle; (handle = ::accept (listening[i]->handle, nullptr, nullptr)) >= 0;)
                    {
                        ++accepted;

                        if (listening[i]->kind == Kind::hangingUp)
                            ::close (handle);
                        else
                            connections.push_back ({ handle, listening[i]->kind });
                    }
                }

                // A request is read; end of stream: the requester gave up.
                for (size_t i = numListening; i < polled.size(); ++i)
                {
                    if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                        continue;

                    auto& c = connections[i - numListening];
                    char buffer[512];

                    if (::recv (c.handle, buffer, sizeof (buffer), MSG_DONTWAIT) > 0)
                    {
                        if (c.kind == Kind::trickling && c.nextByteAt == 0.0)
                            c.nextByteAt = juce::Time::getMillisecondCounterHiRes();

                        continue;
                    }

                    ::close (c.handle);
                    c.handle = -1;
                }

                connections.erase (std::remove_if (connections.begin(), connections.end(),
                                                   [] (const Connection& c) { return c.handle < 0; }),
                                   connections.end());

                for (auto& c : connections)
                {
                    if (c.nextByteAt == 0.0 || juce::Time::getMillisecondCounterHiRes() < c.nextByteAt)
                        continue;

                    const juce::uint8 byte = c.sent++ == 0 ? 0x1B : 0x41;
                    ::send (c.handle, &byte, 1, MSG_NOSIGNAL);
                    c.nextByteAt += 1000.0;
                }
            }
        }

        std::vector<Listener> listeners;
        std::vector<int> ports;
        std::vector<std::unique_ptr<XUnacceptingTcpPort>> unaccepting;
        std::vector<Connection> connections;
        std::atomic<int> accepted { 0 };
        std::atomic<bool> stopping { false };
        std::thread thread;
    };

    /** The MAC of the new device a forging host names in a round. */
    inline juce::String forgedMacText (int host, int round)
    {
        const auto mac = "02-AB-00-" + juce::String::toHexString ((round >> 8) & 0xFF).paddedLeft ('0', 2)
                         + "-" + juce::String::toHexString (round & 0xFF).paddedLeft ('0', 2)
                         + "-" + juce::String::toHexString (host & 0xFF).paddedLeft ('0', 2);
        return mac.toUpperCase();
    }

    /** A forged heartbeat of a new device: its MAC made from the two numbers,
        addressed to every computer, its device at the endpoint; of the model
        given, or of the fake rack's own when none is. */
    inline std::vector<juce::uint8> forgedHeartbeat (int host, int round, const juce::String& ipText, int port,
                                                     const juce::String& model = {})
    {
        auto segments = XFakeRackDevice::heartBeatSegments (forgedMacText (host, round), ipText, port);

        for (auto& segment : segments)
            if (segment.first == "/Dev/Model" && model.isNotEmpty())
                segment.second = model;

        return XFakeRackDevice::textFrame ("HeartBeat", segments);
    }

    /** Hosts that send rack heartbeats of their own making, each from a
        loopback address of its own and naming a peer of the given kind there. */
    struct Forging
    {
        juce::StringArray hosts;
        std::vector<ForgedPeers::Kind> peers;   // the kind of each host's peer
        int beatsPerSecond = 1;

        /** The heartbeat a host sends in a round, naming its peer's endpoint. */
        std::function<std::vector<juce::uint8> (int host, int round, const juce::String& ipText, int port)> heartbeat;

        bool oneDeviceEach = false;     // for the measurements' names
        int seconds = 120;              // how long the hosts send
    };

    /** Each forging host a new device a second, as the forgers of the
        reports did, the hosts' peers of the kinds in turn. */
    inline Forging newDevicesFrom (int forgers, std::initializer_list<ForgedPeers::Kind> kinds)
    {
        Forging forging { {}, {}, 1, [] (int host, int round, const juce::String& ipText, int port)
                                     { return forgedHeartbeat (host, round, ipText, port); } };
        const std::vector<ForgedPeers::Kind> inTurn (kinds);

        for (int host = 0; host < forgers; ++host)
        {
            forging.hosts.add ("127.3." + juce::String (host / 250) + "." + juce::String (host % 250 + 1));
            forging.peers.push_back (inTurn[(size_t) host % inTurn.size()]);
        }

        return forging;
    }

    /** Each forging host one device of its own, the same every beat, as a
        genuine rack would report itself: such hosts look like racks until
        their peers are tried. */
    inline Forging oneDeviceEach (int forgers, std::initializer_list<ForgedPeers::Kind> kinds)
    {
        auto forging = newDevicesFrom (forgers, kinds);
        forging.heartbeat = [] (int host, int, const juce::String& ipText, int port)
        {
            const auto mac = "02-AC-00-00-" + juce::String::toHexString ((host >> 8) & 0xFF).paddedLeft ('0', 2)
                             + "-" + juce::String::toHexString (host & 0xFF).paddedLeft ('0', 2);
            return XFakeRackDevice::textFrame ("HeartBeat", XFakeRackDevice::heartBeatSegments (mac.toUpperCase(), ipText, port));
        };
        forging.oneDeviceEach = true;
        return forging;
    }

    inline juce::String describe (const Forging& forging)
    {
        std::map<juce::String, int> counts;

        for (const auto kind : forging.peers)
            ++counts[ForgedPeers::nameOf (kind)];

        juce::StringArray parts;

        for (const auto& [name, count] : counts)
            parts.add (juce::String (count) + " " + name);

        return (forging.oneDeviceEach ? "one_device_each_" : "") + parts.joinIntoString ("_");
    }

    /** A host for each of the farm's first racks, claiming its MAC and model
        in heartbeats that name a silent peer of the host's own. */
    inline Forging impostorsOf (int racks, int beatsPerSecond)
    {
        Forging forging { {}, std::vector<ForgedPeers::Kind> ((size_t) racks, ForgedPeers::Kind::silent), beatsPerSecond,
                          [] (int host, int, const juce::String& ipText, int port)
                          {
                              auto segments = XFakeRackDevice::heartBeatSegments (XFakeDeviceFarm::rackMacText (host),
                                                                                  ipText, port);

                              for (auto& segment : segments)
                                  if (segment.first == "/Dev/Model")
                                      segment.second = XFakeDeviceModels().rack;

                              return XFakeRackDevice::textFrame ("HeartBeat", segments);
                          } };

        for (int host = 0; host < racks; ++host)
            forging.hosts.add ("127.0.6." + juce::String (host + 1));

        return forging;
    }

    /** A host for each of the farm's first racks (127.0.10.n), reporting a
        new device every beat: made to name the rack's own endpoint (the
        ForgingHosts' named endpoints), each keeps a silent peer of its own
        all the same. */
    inline Forging endpointsOfRacks (int racks)
    {
        auto forging = newDevicesFrom (racks, { ForgedPeers::Kind::silent });
        forging.hosts.clear();

        for (int host = 0; host < racks; ++host)
            forging.hosts.add ("127.0.10." + juce::String (host + 1));

        return forging;
    }

    /** The forging hosts at work: from its construction until it goes, each
        host sends its heartbeat of each round to the port, at the forging's
        rate, naming its own peer's endpoint or, when named is given, the
        endpoint that gives for the host. */
    class ForgingHosts
    {
    public:
        using Endpoint = std::pair<juce::String, int>;

        ForgingHosts (const Forging& forgingToRun, int servicePort, std::function<Endpoint (int host)> named = {})
            : forging (forgingToRun), peers (forging.hosts, forging.peers), namedEndpoint (std::move (named))
        {
            for (const auto& address : forging.hosts)
            {
                hosts.push_back (std::make_unique<XLoopbackUdpPeer> (address));

                if (! hosts.back()->isReady())
                    return;
            }

            if (peers.isReady())
                thread = std::thread ([this, servicePort] { run (servicePort); });
        }

        ~ForgingHosts()
        {
            stopping = true;

            if (thread.joinable())
                thread.join();
        }

        bool isReady() const noexcept      { return thread.joinable(); }

    private:
        void run (int servicePort)
        {
            const int period = 1000 / forging.beatsPerSecond;

            for (int round = 0; ! stopping && round < forging.seconds * forging.beatsPerSecond; ++round)
            {
                for (int host = 0; host < forging.hosts.size(); ++host)
                {
                    const auto endpoint = namedEndpoint != nullptr ? namedEndpoint (host)
                                                                   : Endpoint { forging.hosts[host], peers.getPort (host) };
                    hosts[(size_t) host]->send (servicePort, forging.heartbeat (host, round, endpoint.first, endpoint.second));
                }

                for (int slept = 0; slept < period && ! stopping; slept += 10)
                    juce::Thread::sleep (juce::jmin (10, period - slept));
            }
        }

        const Forging forging;
        ForgedPeers peers;
        const std::function<Endpoint (int host)> namedEndpoint;
        std::vector<std::unique_ptr<XLoopbackUdpPeer>> hosts;
        std::atomic<bool> stopping { false };
        std::thread thread;
    };

}
