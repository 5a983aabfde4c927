/*
 * Plays a set of devices on loopback addresses, all served by one thread. The constructor binds
 * the sockets and builds each host's heartbeat and information once; start and setOnline merely
 * record a wish under the mutex. The thread's loop turns wishes into open or closed listeners,
 * sends the beats, then polls and hands ready sockets to the serving methods. Sockets and
 * connections belong to that thread while it runs, and the mutex guards the flags and counts it
 * shares with the callers.
 */
#include "XDeviceHosts.h"

#include "XFakeCompactDevice.h"
#include "XFakeRackDevice.h"
#include "XLoopbackSockets.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace
{
    using namespace XLoopbackSockets;
    using Bytes = std::vector<juce::uint8>;

    // Bounds each poll, and so how long the loop can sit idle before it notices a wish, a due beat
    // or the request to stop.
    constexpr int pollMilliseconds = 5;
    constexpr int changeWaitMilliseconds = 2000;

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    // Takes the low 48 bits, highest byte first: 0x010203040506 gives 01 02 03 04 05 06.
    XFakeCompactDevice::Mac macOf (juce::uint64 key)
    {
        XFakeCompactDevice::Mac mac {};

        for (size_t i = 0; i < 6; ++i)
            mac[i] = (juce::uint8) (key >> (8 * (5 - i)));

        return mac;
    }

    juce::String macTextOf (juce::uint64 key)
    {
        const auto mac = macOf (key);
        juce::StringArray parts;

        for (auto byte : mac)
            parts.add (juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase());

        return parts.joinIntoString ("-");
    }

    // Cuts the text at size bytes and writes no terminator; the bytes after a shorter text keep
    // what they held. The caller must have made room for offset + size bytes.
    void putText (Bytes& bytes, int offset, int size, const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        const auto length = std::min ((int) text.getNumBytesAsUTF8(), size);
        std::copy (utf8, utf8 + length, bytes.begin() + offset);
    }

    // The command goes in high byte first, so 0x800E becomes 80 0E, followed by four zero bytes
    // and restBytes more for the caller to fill.
    Bytes compactCpuFrame (juce::uint64 key, juce::uint16 command, size_t restBytes)
    {
        Bytes payload { (juce::uint8) (command >> 8), (juce::uint8) command, 0, 0, 0, 0 };
        payload.resize (payload.size() + restBytes, 0);
        return XFakeCompactDevice::frame (macOf (key), XFakeCompactDevice::broadcastID, 1, 0, payload);
    }

    Bytes compactInformation (juce::uint64 key, const juce::String& address, const juce::String& model)
    {
        auto bytes = compactCpuFrame (key, 0x800E, 1024);
        const auto mac = macOf (key);
        putText (bytes, XFakeCompactDevice::infoNameOffset, 32, "Compact " + macTextOf (key));
        putText (bytes, XFakeCompactDevice::infoModelOffset, 32, model);
        std::copy (mac.begin(), mac.end(), bytes.begin() + XFakeCompactDevice::infoMacOffset);

        juce::StringArray dotted;
        dotted.addTokens (address, ".", {});

        for (int i = 0; i < 4; ++i)
            bytes[(size_t) (XFakeCompactDevice::infoIpOffset + i)] = (juce::uint8) dotted[i].getIntValue();

        // The checksum is taken over the bytes as they now stand, so every field has to be filled
        // in before this.
        bytes[3] = XFakeCompactDevice::checksum (bytes);
        return bytes;
    }

    bool isCompactInformationRequest (const juce::uint8* frame, ssize_t size)
    {
        // The size test comes first because it guards the reads up to byte 20.
        return size > 20 && frame[17] == 1 && frame[19] == 0 && frame[20] == 0x0E;
    }
}

//==============================================================================
struct XDeviceHosts::State
{
    Host host;
    int udp = -1, listener = -1, controlPort = 0;
    int reserved = -1;      // a rack host that does not answer: its control port, bound, listened on by nobody
    Bytes heartbeat, information;

    // Under the mutex: what the test asked for, what the thread has made of it, and the count.
    bool wantedOnline = false, online = false, listenFailed = false;
    int answered = 0;
};

struct XDeviceHosts::Connection
{
    // Set to -1 once closed; the loop in run then removes the entry.
    int handle = -1;
    size_t host = 0;
    // Received bytes that do not yet make a whole frame.
    Bytes pending;
};

XDeviceHosts::XDeviceHosts (const Setup& setupToUse, const std::vector<Host>& hosts)
    : setup (setupToUse), states (hosts.size())
{
    for (size_t i = 0; i < hosts.size(); ++i)
    {
        auto& state = states[i];
        state.host = hosts[i];
        const bool compact = setup.family == Family::compact;
        // Only an answering compact host needs the devices' fixed UDP port; the others just send,
        // so port 0 leaves the choice to the system.
        state.udp = openBound (SOCK_DGRAM, state.host.address, compact && state.host.answers ? setup.deviceUdpPort : 0);
        ready = ready && state.udp >= 0;

        if (state.host.answers)
        {
            ready = ready && listen (i);
        }
        else if (! compact)
        {
            // The heartbeat must name a control port even here. Keeping it bound stops another
            // socket from taking the number and accepting the connects that should be refused.
            state.reserved = openBound (SOCK_STREAM, state.host.address);
            state.controlPort = state.reserved >= 0 ? boundPort (state.reserved) : 0;
            ready = ready && state.reserved >= 0;
        }

        const auto macText = macTextOf (state.host.key);

        if (compact)
        {
            state.heartbeat = compactCpuFrame (state.host.key, 0x8000, 0);
            state.information = compactInformation (state.host.key, state.host.address, setup.model);
            continue;
        }

        auto segments = XFakeRackDevice::heartBeatSegments (macText, state.host.address, state.controlPort);

        // The segments come with a model of their own, which gives way to the one from the setup.
        for (auto& segment : segments)
            if (segment.first == "/Dev/Model")
                segment.second = setup.model;

        state.heartbeat = XFakeRackDevice::textFrame ("HeartBeat", segments);

        const auto port = juce::String (state.controlPort);
        state.information = XFakeRackDevice::textFrame ("DevInfo", {
            { "/Int/SrcMac", macText }, { "/Int/DestMac", setup.computerMac }, { "/Sys/Ip", state.host.address },
            { "/Sys/CtrlPort", port }, { "/Sys/UpdatePort", port }, { "/Sys/Mac", macText },
            { "/Dev/Model", setup.model }, { "/Dev/Name", "Rack " + macText } });
    }

    // Rack heartbeats name the control port: every host that answers has one by now.
    if (ready)
        thread = std::thread ([this] { run(); });
}

XDeviceHosts::~XDeviceHosts()
{
    // The thread has to be joined before anything is closed, since it uses these sockets and
    // connections without a lock.
    stopping = true;

    if (thread.joinable())
        thread.join();

    for (auto& connection : connections)
        ::close (connection.handle);

    for (auto& state : states)
    {
        if (state.udp >= 0)
            ::close (state.udp);

        if (state.listener >= 0)
            ::close (state.listener);

        if (state.reserved >= 0)
            ::close (state.reserved);
    }
}

// Opens the host's listener, both at construction and after an outage. A rack host starts with
// control port 0 and keeps the number it was given, so a later call binds the same port and the
// heartbeat built in the constructor stays true.
bool XDeviceHosts::listen (size_t host)
{
    auto& state = states[host];
    const int port = setup.family == Family::compact ? setup.deviceTcpPort : state.controlPort;
    state.listener = openBound (SOCK_STREAM, state.host.address, port);

    if (state.listener >= 0 && ::listen (state.listener, 64) != 0)
    {
        ::close (state.listener);
        state.listener = -1;
    }

    // Returning here leaves controlPort as it was, so another attempt asks for the same port.
    if (state.listener < 0)
        return false;

    state.controlPort = setup.family == Family::rack ? boundPort (state.listener) : 0;
    return true;
}

void XDeviceHosts::start()
{
    {
        const std::lock_guard<std::mutex> guard (mutex);

        for (auto& state : states)
            state.wantedOnline = true;
    }

    started = true;
}

// Records the wish and waits until the thread has carried it out. If the constructor started no
// thread, bringing a host online ends with false after the full 2000 ms.
bool XDeviceHosts::setOnline (int host, bool online)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        states[(size_t) host].wantedOnline = online;
    }

    const auto end = now() + changeWaitMilliseconds;

    while (now() < end)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            const auto& state = states[(size_t) host];

            if (state.online == online)
                return ! state.listenFailed;
        }

        juce::Thread::sleep (1);
    }

    return false;
}

int XDeviceHosts::getAnswered (int host) const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return states[(size_t) host].answered;
}

int XDeviceHosts::getControlPort (int host) const
{
    return states[(size_t) host].controlPort;
}

//==============================================================================
void XDeviceHosts::run()
{
    // Zero makes the first beat due as soon as start has been called.
    double nextBeat = 0.0;

    while (! stopping)
    {
        // What the test asked for is done here, where the sockets are used.
        for (size_t i = 0; i < states.size(); ++i)
        {
            bool wanted = false, online = false;

            {
                // The lock covers just the copying: comeOnline takes the same mutex, which cannot
                // be locked twice by one thread.
                const std::lock_guard<std::mutex> guard (mutex);
                wanted = states[i].wantedOnline;
                online = states[i].online;
            }

            if (wanted == online)
                continue;

            if (wanted)
            {
                comeOnline (i);
                continue;
            }

            // The listener and the connections are closed before online is cleared, so when
            // setOnline returns the outage is complete. The UDP socket stays open, and
            // serveDatagrams drops what arrives on it.
            auto& state = states[i];

            if (state.listener >= 0)
            {
                ::close (state.listener);
                state.listener = -1;
            }

            connections.erase (std::remove_if (connections.begin(), connections.end(), [i] (const Connection& c)
                                               {
                                                   if (c.host == i)
                                                       ::close (c.handle);

                                                   return c.host == i;
                                               }),
                               connections.end());

            const std::lock_guard<std::mutex> guard (mutex);
            state.online = false;
        }

        if (started && now() >= nextBeat)
        {
            beat();
            // Counted from now, so a late beat shifts the following ones instead of being made up
            // for by a burst.
            nextBeat = now() + setup.periodMilliseconds;
        }

        // The poll list is rebuilt on every pass in three runs: UDP sockets, listeners,
        // connections. The owner lists map an entry back to its host. With 3 UDP sockets and 2
        // listeners, the second listener is entry 4 and the first connection entry 5.
        std::vector<pollfd> polled;
        std::vector<size_t> udpOwners, listenerOwners;

        for (size_t i = 0; i < states.size(); ++i)
        {
            if (! states[i].host.answers)
                continue;

            polled.push_back ({ states[i].udp, POLLIN, 0 });
            udpOwners.push_back (i);
        }

        for (size_t i = 0; i < states.size(); ++i)
        {
            if (states[i].listener < 0)
                continue;

            polled.push_back ({ states[i].listener, POLLIN, 0 });
            listenerOwners.push_back (i);
        }

        const auto firstConnection = polled.size();

        for (const auto& connection : connections)
            polled.push_back ({ connection.handle, POLLIN, 0 });

        if (::poll (polled.data(), (nfds_t) polled.size(), pollMilliseconds) <= 0)
            continue;

        for (size_t p = 0; p < udpOwners.size(); ++p)
            if ((polled[p].revents & POLLIN) != 0)
                serveDatagrams (udpOwners[p]);

        for (size_t p = 0; p < listenerOwners.size(); ++p)
        {
            if ((polled[udpOwners.size() + p].revents & POLLIN) == 0)
                continue;

            // Accepts until the call fails, to take every waiting connection in one pass; this
            // needs a listener that does not block.
            for (int handle; (handle = ::accept4 (states[listenerOwners[p]].listener, nullptr, nullptr,
                                                  SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
                connections.push_back ({ handle, listenerOwners[p], {} });
        }

        const auto served = connections.size();

        // Connections accepted just above sit at the end of the vector without a poll entry, and
        // the second condition leaves them for the next pass. Hang-ups and errors are served too,
        // because the failing recv is what closes the connection.
        for (size_t c = 0; c < served && firstConnection + c < polled.size(); ++c)
            if ((polled[firstConnection + c].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                serveConnection (connections[c]);

        // Removal waits until the loop is done, as erasing inside it would shift the connections
        // against their poll entries.
        connections.erase (std::remove_if (connections.begin(), connections.end(),
                                           [] (const Connection& c) { return c.handle < 0; }),
                           connections.end());
    }
}

// Listens if needed and, for a compact host, sends the information before it reports the host
// online, so both have been tried when setOnline returns. A listener left open by the constructor
// is used as it is.
void XDeviceHosts::comeOnline (size_t host)
{
    auto& state = states[host];
    const bool listening = ! state.host.answers || state.listener >= 0 || listen (host);

    // As a device answers the computer's first request.
    if (setup.family == Family::compact)
    {
        const auto target = addressOf ("127.0.0.1", setup.servicePort);
        ::sendto (state.udp, state.information.data(), state.information.size(), 0,
                  reinterpret_cast<const sockaddr*> (&target), sizeof (target));
    }

    const std::lock_guard<std::mutex> guard (mutex);
    // Set even when listening failed: otherwise run would try again on every pass and setOnline
    // would wait out its time. The failure travels in listenFailed instead.
    state.online = true;
    state.listenFailed = ! listening;
}

void XDeviceHosts::beat()
{
    const auto target = addressOf ("127.0.0.1", setup.servicePort);

    for (auto& state : states)
    {
        {
            // Only the flag needs the lock; the frames do not change after the constructor.
            const std::lock_guard<std::mutex> guard (mutex);

            if (! state.online)
                continue;
        }

        ::sendto (state.udp, state.heartbeat.data(), state.heartbeat.size(), 0,
                  reinterpret_cast<const sockaddr*> (&target), sizeof (target));

        if (state.host.informationEveryBeat)
            ::sendto (state.udp, state.information.data(), state.information.size(), 0,
                      reinterpret_cast<const sockaddr*> (&target), sizeof (target));
    }
}

// Empties the socket until recvfrom fails. Datagrams for an offline host are read and dropped, so
// they are not answered later when it comes back. A rack host's datagrams are read without an
// answer.
void XDeviceHosts::serveDatagrams (size_t host)
{
    auto& state = states[host];
    juce::uint8 buffer[2048];

    for (;;)
    {
        sockaddr_in sender {};
        socklen_t length = sizeof (sender);
        const auto got = ::recvfrom (state.udp, buffer, sizeof (buffer), 0, reinterpret_cast<sockaddr*> (&sender), &length);

        if (got < 0)
            return;

        {
            const std::lock_guard<std::mutex> guard (mutex);

            if (! state.online)
                continue;
        }

        if (setup.family == Family::compact && isCompactInformationRequest (buffer, got))
        {
            // The answer goes to the service's port, whichever port the request came from.
            const auto target = addressOf ("127.0.0.1", setup.servicePort);
            ::sendto (state.udp, state.information.data(), state.information.size(), 0,
                      reinterpret_cast<const sockaddr*> (&target), sizeof (target));
        }
    }
}

// Reads once per call; if more is waiting, the next poll reports the connection again. The bytes
// join those left from earlier calls, since a frame may arrive in pieces and one read may hold
// several.
void XDeviceHosts::serveConnection (Connection& connection)
{
    juce::uint8 buffer[4096];
    const auto got = ::recv (connection.handle, buffer, sizeof (buffer), 0);

    if (got <= 0)
    {
        ::close (connection.handle);
        connection.handle = -1;
        return;
    }

    connection.pending.insert (connection.pending.end(), buffer, buffer + got);
    const auto& state = states[connection.host];
    // Sends and counts one answer. The count rises after the send, so a test that has just
    // received the answer may still read the old number for a moment.
    const auto answer = [&] (const Bytes& bytes)
    {
        ::send (connection.handle, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        const std::lock_guard<std::mutex> guard (mutex);
        ++states[connection.host].answered;
    };

    if (setup.family == Family::compact)
    {
        // Frames of L + 2 bytes, L in bytes 1 and 2: each a TCP test, answered from the device's MAC.
        while (connection.pending.size() >= 3)
        {
            // Length bytes 00 14 give 20 + 2 = 22 bytes for the whole frame. Until that many have
            // arrived, the start stays in pending.
            const auto size = (size_t) ((connection.pending[1] << 8) | connection.pending[2]) + 2;

            if (connection.pending.size() < size)
                break;

            connection.pending.erase (connection.pending.begin(), connection.pending.begin() + (long) size);
            answer (XFakeCompactDevice::frame (macOf (state.host.key), XFakeCompactDevice::broadcastID, 1, 0,
                                               { 0x80, 0x36, 0, 0, 0, 0 }));
        }

        return;
    }

    // Rack frames run from ESC to CR.
    for (;;)
    {
        const auto start = std::find (connection.pending.begin(), connection.pending.end(), (juce::uint8) 0x1B);
        const auto end = std::find (start, connection.pending.end(), (juce::uint8) 0x0D);

        if (start == connection.pending.end() || end == connection.pending.end())
            return;

        // The word runs from after the ESC to the first space, or to the CR when there is none. It
        // is copied before the erase, which invalidates start and end and also drops whatever came
        // before the ESC.
        const std::string word (start + 1, std::find (start + 1, end, (juce::uint8) ' '));
        connection.pending.erase (connection.pending.begin(), end + 1);

        if (word == "DevInfo")
        {
            answer (state.information);
        }
        else if (word == "KeepAlive")
        {
            // Keep-alives and refusals are sent directly rather than through answer, so they stay
            // out of the count.
            const auto keepAlive = XFakeRackDevice::frame ("KeepAlive");
            ::send (connection.handle, keepAlive.data(), keepAlive.size(), MSG_NOSIGNAL);
        }
        else if (word != "Subscribe" && word != "Unsubscribe")
        {
            // Reads and settings fail at once, as on a device that refuses them.
            const auto refusal = XFakeRackDevice::frame ("Error", "/Int/Error:3");
            ::send (connection.handle, refusal.data(), refusal.size(), MSG_NOSIGNAL);
        }
    }
}
