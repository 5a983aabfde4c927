/*
 * Simulates many rack and compact devices on loopback addresses, all served by one thread around
 * an epoll wait. The constructor opens the sockets, builds the fixed frames and starts the thread;
 * heartbeats begin once start has given a period and the service ports. Each turn of run sends the
 * heartbeats and queued answers that are due, then waits for requests and serves them. Only the
 * period and the two service ports pass between threads under the mutex. The schedule, the answer
 * queue and the connections belong to the farm's thread until the destructor has joined it.
 */
#include "XFakeDeviceFarm.h"

#include "XFakeCompactDevice.h"
#include "XFakeRackDevice.h"
#include "XLoopbackSockets.h"

#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <random>

namespace
{
    using namespace XLoopbackSockets;
    using Bytes = XFakeDeviceFarm::Bytes;

    constexpr juce::uint8 escapeByte = 0x1B;
    constexpr juce::uint8 endByte = 0x0D;
    // Nothing wakes the epoll wait when a member changes, so this bounds how late the thread
    // notices a new period or the stop flag.
    constexpr int longestWaitMilliseconds = 10;
    // At this spacing 1000 compact devices take about 300 ms to answer one broadcast request.
    constexpr double answerSpacingMilliseconds = 0.3;
    constexpr int eventsPerWait = 256;
    // A fixed seed gives the devices the same phases in each run.
    constexpr unsigned phaseSeed = 1009;

    // The TCP test a compact device answers; it refuses every other request.
    constexpr juce::uint16 tcpTestCommand = 54;
    constexpr juce::uint8 refusedResult = 1;
    constexpr size_t shortestCompactFrame = 20;

    // What an epoll event stands for: the high half of its data says the kind, the low half the index.
    enum class Source : juce::uint64 { compactSocket = 0, rackListener = 1, connection = 2, compactListener = 3 };

    // Slot 5 of the connections gives 0x0000000200000005; run splits the two halves again.
    juce::uint64 tag (Source source, size_t index)
    {
        return ((juce::uint64) source << 32) | (juce::uint64) index;
    }

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    void sendTo (int handle, int port, const Bytes& bytes)
    {
        // The datagram leaves from the device's own socket, so the receiver sees that device's
        // address as the source. A failed send is ignored and the datagram is simply lost.
        const auto address = addressOf ("127.0.0.1", port);
        ::sendto (handle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*> (&address), sizeof (address));
    }

    juce::String hexByte (int value)
    {
        return juce::String::toHexString (value & 0xFF).paddedLeft ('0', 2).toUpperCase();
    }

    XFakeCompactDevice::Mac compactMac (int index)
    {
        // The last two bytes are the index, high byte first: 300 is 0x012C and gives 02 DC 00 00
        // 01 2C, the same number as compactKey (300). Indexes above 65535 would repeat.
        return { 0x02, 0xDC, 0x00, 0x00, (juce::uint8) (index >> 8), (juce::uint8) index };
    }

    void putText (Bytes& bytes, int offset, int size, const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        // The text is cut by bytes, not characters, and no terminator is written: a shorter text
        // relies on the zeros already in the frame, and one that fills the field has none after
        // it.
        const auto length = std::min ((int) text.getNumBytesAsUTF8(), size);
        std::copy (utf8, utf8 + length, bytes.begin() + offset);
    }

    Bytes compactCpuFrame (int index, juce::uint16 command, size_t restBytes)
    {
        // The command goes high byte first, so 0x800E becomes 80 0E, followed by four zero bytes
        // and restBytes more zeros.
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
        const juce::uint8 ip[] = { 127, 1, (juce::uint8) ((index >> 8) & 0xFF), (juce::uint8) index };
        std::copy (ip, ip + 4, bytes.begin() + XFakeCompactDevice::infoIpOffset);
        // The fields above were written after the frame was built, so the checksum has to be
        // renewed, and last.
        bytes[3] = XFakeCompactDevice::checksum (bytes);
        return bytes;
    }

    /** The device's answer to a frame of its TCP port: the TCP test
        acknowledged, anything else refused. */
    Bytes compactAnswer (int index, const Bytes& request)
    {
        const bool cpu = request.size() > 20 && request[17] == 1;
        const auto command = (juce::uint16) ((request[19] << 8) | request[20]);
        const auto result = cpu && command == tcpTestCommand ? (juce::uint8) 0 : refusedResult;
        return cpu ? XFakeCompactDevice::acknowledgementFrom (compactMac (index), request, result)
                   : XFakeCompactDevice::replyFrom (compactMac (index), request, request[17], result, {});
    }

    bool isCompactInformationRequest (const juce::uint8* frame, ssize_t size)
    {
        // The size is tested first because the command sits in bytes 19 and 20. The request is
        // command 0x000E; the answer carries 0x800E.
        return size > 20 && frame[17] == 1 && frame[19] == 0 && frame[20] == 0x0E;
    }
}

//==============================================================================
struct XFakeDeviceFarm::RackDevice
{
    // -1 means not open; the destructor closes only handles that are not negative.
    int listener = -1;
    int udp = -1;
    int port = 0;
    Bytes heartbeat, information;
};

struct XFakeDeviceFarm::CompactDevice
{
    int index = 0;
    int listener = -1;
    int udp = -1;
    Bytes information;
};

struct XFakeDeviceFarm::Connection
{
    int handle = -1;
    const RackDevice* device = nullptr;         // one of the two
    const CompactDevice* compact = nullptr;
    // TCP keeps no frame limits, so the bytes of an unfinished frame wait here for the next
    // receive.
    Bytes pending;
};

XFakeDeviceFarm::XFakeDeviceFarm (int rackCount, int compactCount, const juce::String& computerMacText,
                                  const Models& models)
    : computerMac (computerMacText)
{
    waitHandle = ::epoll_create1 (EPOLL_CLOEXEC);
    // A failure anywhere in the constructor clears ready but does not stop it: the remaining
    // devices are still made and the thread still starts, so the destructor can join it in either
    // case.
    ready = waitHandle >= 0;

    // Without EPOLLET the watch is level-triggered: data left unread is reported again by the next
    // wait.
    const auto watch = [this] (int handle, juce::uint64 data)
    {
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.u64 = data;
        return ::epoll_ctl (waitHandle, EPOLL_CTL_ADD, handle, &event) == 0;
    };

    for (int i = 0; i < rackCount; ++i)
    {
        auto rack = std::make_unique<RackDevice>();
        const auto address = rackAddress (i);
        rack->listener = openBound (SOCK_STREAM, address);
        rack->udp = openBound (SOCK_DGRAM, address);

        // The event carries only the index, so it must equal the rack's position in racks. A rack
        // that failed to open is added as well, which keeps the positions in step.
        if (rack->listener < 0 || rack->udp < 0 || ::listen (rack->listener, 16) != 0
             || ! watch (rack->listener, tag (Source::rackListener, (size_t) i)))
            ready = false;

        rack->port = rack->listener >= 0 ? boundPort (rack->listener) : 0;
        const auto port = juce::String (rack->port);

        auto heartbeat = XFakeRackDevice::heartBeatSegments (rackMacText (i), address, rack->port);

        // The heartbeat must name the same model as the DevInfo answer below.
        for (auto& segment : heartbeat)
            if (segment.first == "/Dev/Model")
                segment.second = models.rack;

        rack->heartbeat = XFakeRackDevice::textFrame ("HeartBeat", heartbeat);
        // The control port and the update port are the same listener, the one getRackPort reports.
        rack->information = XFakeRackDevice::textFrame ("DevInfo", {
            { "/Int/SrcMac", rackMacText (i) }, { "/Int/DestMac", computerMac }, { "/Sys/Ip", address },
            { "/Sys/CtrlPort", port }, { "/Sys/UpdatePort", port }, { "/Sys/Mac", rackMacText (i) },
            { "/Dev/Model", models.rack }, { "/Dev/Name", "Rack " + juce::String (i) } });
        racks.push_back (std::move (rack));
    }

    for (int i = 0; i < compactCount; ++i)
    {
        // Every compact device listens on the one TCP port, each at its own address.
        auto compact = std::make_unique<CompactDevice>();
        const auto address = compactAddress (i);
        compact->index = i;
        compact->listener = openBound (SOCK_STREAM, address, compactTcpPort);
        compact->udp = openBound (SOCK_DGRAM, address);
        compact->information = compactInformationFrame (i, models.compact);

        if (compact->listener < 0 || compact->udp < 0 || ::listen (compact->listener, 16) != 0
             || ! watch (compact->listener, tag (Source::compactListener, (size_t) i)))
            ready = false;

        // While the port is 0 the system picks one; the first listener that opens then fixes the
        // number for the devices after it. If that port is taken at a later address, that device
        // fails to open and ready is cleared.
        if (compactTcpPort == 0 && compact->listener >= 0)
            compactTcpPort = boundPort (compact->listener);

        compacts.push_back (std::move (compact));
    }

    answering.assign ((size_t) compactCount, false);

    // Requests for compact information arrive at this one socket on behalf of all compact devices;
    // the answers leave from each device's own socket.
    udpSocket = openBound (SOCK_DGRAM, "127.0.0.1");
    compactPort = udpSocket >= 0 ? boundPort (udpSocket) : 0;
    ready = ready && compactPort > 0 && watch (udpSocket, tag (Source::compactSocket, 0));

    const int buffer = 4 * 1024 * 1024;
    ::setsockopt (udpSocket, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof (buffer));

    // Started last, because run uses the device lists and the wait handle without a lock.
    thread = std::thread ([this] { run(); });
}

XFakeDeviceFarm::~XFakeDeviceFarm()
{
    // The flag is seen at the next turn of run, normally within about 10 ms. The join must come
    // before the handles are closed, or the thread could still use them.
    stopping = true;
    thread.join();

    for (auto& connection : connections)
        if (connection != nullptr)
            ::close (connection->handle);

    for (auto& rack : racks)
    {
        if (rack->listener >= 0)
            ::close (rack->listener);

        if (rack->udp >= 0)
            ::close (rack->udp);
    }

    for (auto& compact : compacts)
    {
        if (compact->listener >= 0)
            ::close (compact->listener);

        if (compact->udp >= 0)
            ::close (compact->udp);
    }

    if (udpSocket >= 0)
        ::close (udpSocket);

    if (waitHandle >= 0)
        ::close (waitHandle);
}

int XFakeDeviceFarm::getRackPort (int index) const
{
    return racks[(size_t) index]->port;
}

juce::uint64 XFakeDeviceFarm::rackKey (int index) noexcept
{
    // This is the MAC of rackMacText read as a number: index 300 gives 0x02DE0000012C and
    // "02-DE-00-00-01-2C".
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

juce::String XFakeDeviceFarm::rackAddress (int index)
{
    return "127.2." + juce::String ((index >> 8) & 0xFF) + "." + juce::String (index & 0xFF);
}

juce::String XFakeDeviceFarm::compactAddress (int index)
{
    return "127.1." + juce::String ((index >> 8) & 0xFF) + "." + juce::String (index & 0xFF);
}

void XFakeDeviceFarm::start (int rackPort, int compactServicePortToUse, int periodMilliseconds)
{
    // The thread picks the values up on its next turn. New ports apply from the next send, while
    // the heartbeat phases are drawn again only if the period differs from the one in use.
    const std::lock_guard<std::mutex> guard (mutex);
    rackServicePort = rackPort;
    compactServicePort = compactServicePortToUse;
    period = periodMilliseconds;
}

void XFakeDeviceFarm::stopBeating()
{
    const std::lock_guard<std::mutex> guard (mutex);
    // Only the heartbeats end; requests and connections are still served.
    period = 0;
}

double XFakeDeviceFarm::getCpuSeconds() const
{
    clockid_t clock {};
    timespec time {};

    // Reads the CPU clock of the farm's thread from the calling thread. The cast is needed because
    // native_handle is not const, and any failure answers 0.
    if (! thread.joinable() || ::pthread_getcpuclockid (const_cast<std::thread&> (thread).native_handle(), &clock) != 0
         || ::clock_gettime (clock, &time) != 0)
        return 0.0;

    return (double) time.tv_sec + (double) time.tv_nsec * 1.0e-9;
}

//==============================================================================
void XFakeDeviceFarm::run()
{
    std::vector<epoll_event> events ((size_t) eventsPerWait);

    while (! stopping)
    {
        beat (now());
        sendDueAnswers (now());

        // The time is taken again after the sends above, so the wait does not include what they
        // used up. An error returns -1 and the loop below is skipped.
        const int count = ::epoll_wait (waitHandle, events.data(), eventsPerWait, waitMilliseconds (now()));

        for (int i = 0; i < count; ++i)
        {
            const auto data = events[(size_t) i].data.u64;
            const auto index = (size_t) (data & 0xFFFFFFFFu);

            switch ((Source) (data >> 32))
            {
                case Source::compactSocket:    answerCompactRequests(); break;
                case Source::rackListener:     accept (racks[index]->listener, racks[index].get(), nullptr); break;
                case Source::compactListener:  accept (compacts[index]->listener, nullptr, compacts[index].get()); break;
                case Source::connection:
                    // The event holds only a slot number, and closeConnection empties slots, so
                    // the slot is checked before use.
                    if (index < connections.size() && connections[index] != nullptr)
                        serveConnection (*connections[index]);
                    break;
            }
        }
    }
}

void XFakeDeviceFarm::beat (double time)
{
    int periodNow = 0;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        periodNow = period;
    }

    if (periodNow != beatPeriod)
    {
        // A new period: every device draws its phase within it once.
        beatPeriod = periodNow;
        beats.clear();
        nextBeat = 0;

        if (beatPeriod > 0)
        {
            // The generator starts anew for each period, so a device keeps its relative place in
            // the cycle. With 1000 devices and 5000 ms, a heartbeat falls due every 5 ms on
            // average.
            std::mt19937 random (phaseSeed);
            std::uniform_real_distribution<double> phase (0.0, (double) beatPeriod);
            const int devices = (int) (racks.size() + compacts.size());

            // Racks are numbered first, then compact devices: with 3 racks, device 4 is compact
            // device 1. sendBeat undoes this.
            for (int device = 0; device < devices; ++device)
                beats.push_back ({ time + phase (random), device });

            std::sort (beats.begin(), beats.end(), [] (const Beat& a, const Beat& b) { return a.at < b.at; });
        }
    }

    // Each comes again one period later, so the order stays as it is.
    while (! beats.empty() && beats[nextBeat].at <= time)
    {
        sendBeat (beats[nextBeat].device);
        // The period is added to the due time, not to the present, so lateness does not build up:
        // a beat due at 100 and sent at 130 is next due at 1100 for a period of 1000. As all
        // phases lie within one period, the moved beat is the latest and the list works as a ring.
        beats[nextBeat].at += beatPeriod;
        nextBeat = (nextBeat + 1) % beats.size();
    }
}

void XFakeDeviceFarm::sendBeat (int device)
{
    int rackPort = 0, compactServicePortNow = 0;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        rackPort = rackServicePort;
        compactServicePortNow = compactServicePort;
    }

    if (device < (int) racks.size())
    {
        const auto& rack = *racks[(size_t) device];
        sendTo (rack.udp, rackPort, rack.heartbeat);
    }
    else
    {
        const auto index = device - (int) racks.size();
        sendTo (compacts[(size_t) index]->udp, compactServicePortNow, compactCpuFrame (index, 0x8000, 0));
    }
}

int XFakeDeviceFarm::waitMilliseconds (double time) const
{
    double until = time + longestWaitMilliseconds;

    if (! beats.empty())
        until = std::min (until, beats[nextBeat].at);

    if (nextAnswer < answersDue.size())
        until = std::min (until, nextAnswerAt);

    // Rounded up, because rounding down would give 0 for the last fraction of a millisecond and
    // make the thread spin. A beat due in 2.3 ms waits 3; an overdue one waits 0.
    return (int) std::max (0.0, std::ceil (until - time));
}

//==============================================================================
void XFakeDeviceFarm::answerCompactRequests()
{
    juce::uint8 buffer[2048];

    for (;;)
    {
        // The loop ends on a negative result, so it relies on a socket that does not block.
        const auto got = ::recv (udpSocket, buffer, sizeof (buffer), 0);

        if (got < 0)
            return;

        if (! isCompactInformationRequest (buffer, got))
            continue;

        // Devices on a wire answer one after another, not in one burst.
        if (nextAnswer >= answersDue.size())
        {
            // The queue restarts only once it is used up. The due time must be set to now, since
            // an old one would release the new answers in a burst.
            answersDue.clear();
            nextAnswer = 0;
            nextAnswerAt = now();
        }

        for (size_t device = 0; device < compacts.size(); ++device)
        {
            // A device already waiting is not queued twice, but one that has answered is queued
            // again. With three devices and a second request after device 0 has answered, the
            // order is 0, 1, 2, 0.
            if (! answering[device])
            {
                answering[device] = true;
                answersDue.push_back ((int) device);
            }
        }
    }
}

void XFakeDeviceFarm::sendDueAnswers (double time)
{
    int servicePort = 0;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        servicePort = compactServicePort;
    }

    // Waits last whole milliseconds, so several answers can be due at one wake-up; each advances
    // the due time by 0.3 ms, which keeps the average rate.
    while (nextAnswer < answersDue.size() && nextAnswerAt <= time)
    {
        const auto device = (size_t) answersDue[nextAnswer++];
        answering[device] = false;
        sendTo (compacts[device]->udp, servicePort, compacts[device]->information);
        nextAnswerAt += answerSpacingMilliseconds;
    }
}

//==============================================================================
void XFakeDeviceFarm::accept (int listener, const RackDevice* rack, const CompactDevice* compact)
{
    for (;;)
    {
        // Takes connections until none is left, which again needs a listener that does not block.
        const int accepted = ::accept4 (listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);

        if (accepted < 0)
            return;

        auto connection = std::make_unique<Connection>();
        connection->handle = accepted;
        connection->device = rack;
        connection->compact = compact;

        // A slot of a closed connection is used again: the indexes stay put.
        auto slot = std::find (connections.begin(), connections.end(), nullptr);

        if (slot == connections.end())
            slot = connections.insert (connections.end(), nullptr);

        epoll_event event {};
        event.events = EPOLLIN;
        event.data.u64 = tag (Source::connection, (size_t) (slot - connections.begin()));

        // On failure the slot is still null, so a later connection can take it.
        if (::epoll_ctl (waitHandle, EPOLL_CTL_ADD, accepted, &event) != 0)
        {
            ::close (accepted);
            continue;
        }

        *slot = std::move (connection);
    }
}

void XFakeDeviceFarm::closeConnection (Connection& connection)
{
    ::epoll_ctl (waitHandle, EPOLL_CTL_DEL, connection.handle, nullptr);
    ::close (connection.handle);

    // The reset destroys the object the parameter refers to, so callers must not touch it
    // afterwards. The vector is not shortened, because events name connections by position.
    for (auto& slot : connections)
        if (slot.get() == &connection)
            slot.reset();
}

void XFakeDeviceFarm::serveConnection (Connection& connection)
{
    juce::uint8 buffer[4096];
    const auto got = ::recv (connection.handle, buffer, sizeof (buffer), 0);

    if (got <= 0)
    {
        // 0 means the peer has closed. An error closes the connection too, unless it only says
        // that nothing can be read yet.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            closeConnection (connection);

        return;
    }

    connection.pending.insert (connection.pending.end(), buffer, buffer + got);

    if (connection.compact != nullptr)
        answerCompactFrames (connection);
    else
        answerRackFrames (connection);
}

void XFakeDeviceFarm::answerCompactFrames (Connection& connection)
{
    auto& pending = connection.pending;

    for (;;)
    {
        // A frame starts with 0x04 and runs for its length field plus the start and end bytes.
        const auto start = std::find (pending.begin(), pending.end(), (juce::uint8) 0x04);
        // Bytes before the start byte are dropped; without a start byte everything is.
        pending.erase (pending.begin(), start);

        // An extended frame's length is a 32-bit field further on.
        const bool extended = pending.size() >= 3 && pending[1] == 0xFF && pending[2] == 0xFF;

        // Three bytes tell whether the frame is extended, and an extended one needs 25 before its
        // length can be read.
        if (pending.size() < (extended ? 25u : 3u))
            return;

        const auto total = XFakeCompactDevice::frameLengthOf (pending) + 2;

        if (total < shortestCompactFrame)
        {
            // Too short to be a frame, so this 0x04 was not a true start. Only that byte is
            // dropped and the search goes on from the next one.
            pending.erase (pending.begin());
            continue;
        }

        if (pending.size() < total)
            return;

        const Bytes frame (pending.begin(), pending.begin() + (std::ptrdiff_t) total);
        pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) total);

        const auto answer = compactAnswer (connection.compact->index, frame);
        ::send (connection.handle, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
}

void XFakeDeviceFarm::answerRackFrames (Connection& connection)
{
    for (;;)
    {
        const auto start = std::find (connection.pending.begin(), connection.pending.end(), escapeByte);
        // The search begins at the escape byte, so a stray end byte before it is ignored. An
        // incomplete frame stays in pending.
        const auto end = std::find (start, connection.pending.end(), endByte);

        if (start == connection.pending.end() || end == connection.pending.end())
            break;

        const Bytes frame (start, end + 1);
        connection.pending.erase (connection.pending.begin(), end + 1);

        // The word runs from after the escape byte to the first space. Without a space it includes
        // the end byte, matches no name and is answered with Error.
        const auto wordEnd = std::find (frame.begin() + 1, frame.end(), (juce::uint8) ' ');
        const std::string word (frame.begin() + 1, wordEnd);
        // Points either to the rack's ready DevInfo frame or to other, which keeps a new frame
        // alive until the send. It stays null for Subscribe and Unsubscribe, which get no answer.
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
