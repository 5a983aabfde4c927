#include "XFakeDeviceFarm.h"

#include "XFakeCompactDevice.h"
#include "XFakeRackDevice.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace
{
    using Bytes = XFakeDeviceFarm::Bytes;

    constexpr juce::uint8 escapeByte = 0x1B;
    constexpr juce::uint8 endByte = 0x0D;
    constexpr int pollMilliseconds = 10;
    constexpr int answerSpacingMicroseconds = 300;

    sockaddr_in loopback (int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        return address;
    }

    int boundPort (int handle)
    {
        sockaddr_in address {};
        socklen_t length = sizeof (address);
        return ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0 ? ntohs (address.sin_port) : 0;
    }

    int openBound (int type)
    {
        const int handle = ::socket (AF_INET, type, 0);

        if (handle < 0)
            return -1;

        auto address = loopback (0);

        if (::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (handle);
            return -1;
        }

        ::fcntl (handle, F_SETFL, O_NONBLOCK);
        return handle;
    }

    void sendTo (int handle, int port, const Bytes& bytes)
    {
        const auto address = loopback (port);
        ::sendto (handle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*> (&address), sizeof (address));
    }

    juce::String hexByte (int value)
    {
        return juce::String::toHexString (value & 0xFF).paddedLeft ('0', 2).toUpperCase();
    }

    XFakeCompactDevice::Mac compactMac (int index)
    {
        return { 0x02, 0xDC, 0x00, 0x00, (juce::uint8) (index >> 8), (juce::uint8) index };
    }

    void putText (Bytes& bytes, int offset, int size, const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        const auto length = std::min ((int) text.getNumBytesAsUTF8(), size);
        std::copy (utf8, utf8 + length, bytes.begin() + offset);
    }

    Bytes compactCpuFrame (int index, juce::uint16 command, size_t restBytes)
    {
        Bytes payload { (juce::uint8) (command >> 8), (juce::uint8) command, 0, 0, 0, 0 };
        payload.resize (payload.size() + restBytes, 0);
        return XFakeCompactDevice::frame (compactMac (index), XFakeCompactDevice::broadcastID, 1, 0, payload);
    }

    Bytes compactInformationFrame (int index, const juce::String& model)
    {
        auto bytes = compactCpuFrame (index, 0x800E, 1024);
        const auto mac = compactMac (index);
        putText (bytes, XFakeCompactDevice::infoNameOffset, 32, "Compact " + juce::String (index));
        putText (bytes, XFakeCompactDevice::infoModelOffset, 32, model);
        std::copy (mac.begin(), mac.end(), bytes.begin() + XFakeCompactDevice::infoMacOffset);
        const juce::uint8 ip[] = { 127, 1, (juce::uint8) (index >> 8), (juce::uint8) index };
        std::copy (ip, ip + 4, bytes.begin() + XFakeCompactDevice::infoIpOffset);
        bytes[3] = XFakeCompactDevice::checksum (bytes);
        return bytes;
    }

    bool isCompactInformationRequest (const juce::uint8* frame, ssize_t size)
    {
        return size > 20 && frame[17] == 1 && frame[19] == 0 && frame[20] == 0x0E;
    }
}

//==============================================================================
struct XFakeDeviceFarm::RackDevice
{
    int listener = -1;
    int port = 0;
    Bytes heartbeat, information;
};

struct XFakeDeviceFarm::Connection
{
    int handle = -1;
    const RackDevice* device = nullptr;
    Bytes pending;
};

XFakeDeviceFarm::XFakeDeviceFarm (int rackCount, int compactCount, const juce::String& computerMacText,
                                  const Models& models)
    : computerMac (computerMacText)
{
    ready = true;

    for (int i = 0; i < rackCount; ++i)
    {
        auto rack = std::make_unique<RackDevice>();
        rack->listener = openBound (SOCK_STREAM);

        if (rack->listener < 0 || ::listen (rack->listener, 16) != 0)
            ready = false;

        rack->port = boundPort (rack->listener);
        const auto port = juce::String (rack->port);

        auto heartbeat = XFakeRackDevice::heartBeatSegments (rackMacText (i), "127.0.0.1", rack->port);

        for (auto& segment : heartbeat)
            if (segment.first == "/Dev/Model")
                segment.second = models.rack;

        rack->heartbeat = XFakeRackDevice::textFrame ("HeartBeat", heartbeat);
        rack->information = XFakeRackDevice::textFrame ("DevInfo", {
            { "/Int/SrcMac", rackMacText (i) }, { "/Int/DestMac", computerMac }, { "/Sys/Ip", "127.0.0.1" },
            { "/Sys/CtrlPort", port }, { "/Sys/UpdatePort", port }, { "/Sys/Mac", rackMacText (i) },
            { "/Dev/Model", models.rack }, { "/Dev/Name", "Rack " + juce::String (i) } });
        racks.push_back (std::move (rack));
    }

    for (int i = 0; i < compactCount; ++i)
        compactInformation.push_back (compactInformationFrame (i, models.compact));

    udpSocket = openBound (SOCK_DGRAM);
    compactPort = udpSocket >= 0 ? boundPort (udpSocket) : 0;
    ready = ready && compactPort > 0;

    const int buffer = 4 * 1024 * 1024;
    ::setsockopt (udpSocket, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof (buffer));

    thread = std::thread ([this] { run(); });
}

XFakeDeviceFarm::~XFakeDeviceFarm()
{
    stopping = true;
    thread.join();

    for (auto& connection : connections)
        ::close (connection->handle);

    for (auto& rack : racks)
        if (rack->listener >= 0)
            ::close (rack->listener);

    if (udpSocket >= 0)
        ::close (udpSocket);
}

juce::uint64 XFakeDeviceFarm::rackKey (int index) noexcept
{
    return 0x02DE00000000ull | (juce::uint64) (index & 0xFFFF);
}

juce::uint64 XFakeDeviceFarm::compactKey (int index) noexcept
{
    return 0x02DC00000000ull | (juce::uint64) (index & 0xFFFF);
}

juce::String XFakeDeviceFarm::rackMacText (int index)
{
    return "02-DE-00-00-" + hexByte (index >> 8) + "-" + hexByte (index);
}

void XFakeDeviceFarm::start (int rackPort, int compactServicePortToUse, int periodMilliseconds)
{
    const std::lock_guard<std::mutex> guard (mutex);
    rackServicePort = rackPort;
    compactServicePort = compactServicePortToUse;
    period = periodMilliseconds;
}

void XFakeDeviceFarm::stopBeating()
{
    const std::lock_guard<std::mutex> guard (mutex);
    period = 0;
}

//==============================================================================
void XFakeDeviceFarm::run()
{
    using Clock = std::chrono::steady_clock;
    auto nextBeat = Clock::now();
    std::vector<pollfd> handles;

    while (! stopping)
    {
        int beatPeriod = 0;

        {
            const std::lock_guard<std::mutex> guard (mutex);
            beatPeriod = period;
        }

        if (beatPeriod > 0 && Clock::now() >= nextBeat)
        {
            sendHeartbeats();
            nextBeat = Clock::now() + std::chrono::milliseconds (beatPeriod);
        }

        handles.clear();
        handles.push_back ({ udpSocket, POLLIN, 0 });

        for (auto& rack : racks)
            handles.push_back ({ rack->listener, POLLIN, 0 });

        for (auto& connection : connections)
            handles.push_back ({ connection->handle, POLLIN, 0 });

        if (::poll (handles.data(), (nfds_t) handles.size(), pollMilliseconds) <= 0)
            continue;

        if ((handles[0].revents & POLLIN) != 0)
            answerCompactRequests();

        for (size_t i = 0; i < racks.size(); ++i)
        {
            if ((handles[1 + i].revents & POLLIN) == 0)
                continue;

            const int accepted = ::accept (racks[i]->listener, nullptr, nullptr);

            if (accepted >= 0)
            {
                auto connection = std::make_unique<Connection>();
                connection->handle = accepted;
                connection->device = racks[i].get();
                connections.push_back (std::move (connection));
            }
        }

        const auto firstConnection = 1 + racks.size();
        std::vector<Connection*> readable;

        for (size_t i = firstConnection; i < handles.size(); ++i)
            if ((handles[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                readable.push_back (connections[i - firstConnection].get());

        for (auto* connection : readable)
            serveConnection (*connection);

        connections.erase (std::remove_if (connections.begin(), connections.end(),
                                           [] (const auto& c) { return c->handle < 0; }),
                           connections.end());
    }
}

void XFakeDeviceFarm::sendHeartbeats()
{
    int rackPort = 0, compactServicePortNow = 0;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        rackPort = rackServicePort;
        compactServicePortNow = compactServicePort;
    }

    for (auto& rack : racks)
        sendTo (udpSocket, rackPort, rack->heartbeat);

    for (int i = 0; i < (int) compactInformation.size(); ++i)
        sendTo (udpSocket, compactServicePortNow, compactCpuFrame (i, 0x8000, 0));
}

void XFakeDeviceFarm::answerCompactRequests()
{
    juce::uint8 buffer[2048];
    int servicePort = 0;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        servicePort = compactServicePort;
    }

    for (;;)
    {
        const auto got = ::recv (udpSocket, buffer, sizeof (buffer), 0);

        if (got < 0)
            return;

        if (! isCompactInformationRequest (buffer, got))
            continue;

        // Devices on a wire answer one after another, not in one burst.
        for (auto& information : compactInformation)
        {
            sendTo (udpSocket, servicePort, information);
            std::this_thread::sleep_for (std::chrono::microseconds (answerSpacingMicroseconds));
        }
    }
}

void XFakeDeviceFarm::serveConnection (Connection& connection)
{
    juce::uint8 buffer[4096];
    const auto got = ::recv (connection.handle, buffer, sizeof (buffer), 0);

    if (got <= 0)
    {
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
        {
            ::close (connection.handle);
            connection.handle = -1;
        }

        return;
    }

    connection.pending.insert (connection.pending.end(), buffer, buffer + got);

    for (;;)
    {
        const auto start = std::find (connection.pending.begin(), connection.pending.end(), escapeByte);
        const auto end = std::find (start, connection.pending.end(), endByte);

        if (start == connection.pending.end() || end == connection.pending.end())
            break;

        const Bytes frame (start, end + 1);
        connection.pending.erase (connection.pending.begin(), end + 1);

        const auto wordEnd = std::find (frame.begin() + 1, frame.end(), (juce::uint8) ' ');
        const std::string word (frame.begin() + 1, wordEnd);
        const Bytes* answer = nullptr;
        Bytes other;

        if (word == "DevInfo")
        {
            answer = &connection.device->information;
        }
        else if (word == "KeepAlive")
        {
            other = XFakeRackDevice::frame ("KeepAlive");
            answer = &other;
        }
        else if (word != "Subscribe" && word != "Unsubscribe")
        {
            // Reads and settings fail at once, as on a device that refuses them.
            other = XFakeRackDevice::frame ("Error", "/Int/Error:3");
            answer = &other;
        }

        if (answer != nullptr)
            ::send (connection.handle, answer->data(), answer->size(), MSG_NOSIGNAL);
    }
}
