#pragma once

#include "XFreePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

/**
    A scripted local ConMon server on 127.0.0.1 at a free UDP port (or at a
    given one, for a server that starts where a client already looks), for
    the ConMon client's loopback tests. It keeps what the client sends and
    answers only when a test tells it to, always to the address of the
    client's last request; stop closes it, so that the client's next
    datagram is refused. Header words are written in host order, as the
    real server's are.

    Header-only; the test's thread. Its socket is non-blocking: poll() takes
    whatever has arrived, so a test pumps the client's event loop until the
    server has what it waits for.
*/
class FakeConmonServer
{
public:
    using Bytes = std::vector<uint8_t>;

    FakeConmonServer()
    {
        for (int attempt = 0; attempt < 5 && fd < 0; ++attempt)
            bindTo (XFreePort::XpickFreeUdpPort());
    }

    /** A server on the given port (a server that starts where a client already looks). */
    explicit FakeConmonServer (uint16_t portToUse)
    {
        bindTo (portToUse);
    }

    ~FakeConmonServer()
    {
        stop();
    }

    /** Closes the socket: the client's next datagram is refused, as by a server that stopped. */
    void stop()
    {
        if (fd >= 0)
            close (fd);

        fd = -1;
    }

    /** Opens the socket again at its port after stop: a server that starts where the client already looks. */
    bool start()
    {
        if (fd < 0)
            bindTo (port);

        return fd >= 0;
    }

    bool isOpen() const noexcept { return fd >= 0; }
    uint16_t getPort() const noexcept { return port; }

    /** Takes every datagram that has arrived; true when any is waiting to be read. */
    bool poll()
    {
        uint8_t buffer[8192];

        for (;;)
        {
            sockaddr_in from {};
            socklen_t fromLength = sizeof (from);
            const auto got = recvfrom (fd, buffer, sizeof (buffer), 0, reinterpret_cast<sockaddr*> (&from), &fromLength);

            if (got < 0)
                break;

            client = from;
            received.emplace_back (buffer, buffer + got);
        }

        return ! received.empty();
    }

    /** The oldest request not yet taken (empty when none). */
    Bytes take()
    {
        if (received.empty())
            return {};

        auto front = received.front();
        received.pop_front();
        return front;
    }

    /** Sends bytes to the client. */
    bool send (const Bytes& message) const
    {
        return sendto (fd, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*> (&client),
                       sizeof (client)) == (ssize_t) message.size();
    }

    //==============================================================================
    static uint16_t word (const Bytes& message, size_t offset)
    {
        uint16_t value = 0;

        if (offset + 2 <= message.size())
            std::memcpy (&value, message.data() + offset, 2);

        return value;
    }

    static void putWord (Bytes& message, size_t offset, uint16_t value)
    {
        if (message.size() < offset + 2)
            message.resize (offset + 2);

        std::memcpy (message.data() + offset, &value, 2);
    }

    static void putWord32 (Bytes& message, size_t offset, uint32_t value)
    {
        if (message.size() < offset + 4)
            message.resize (offset + 4);

        std::memcpy (message.data() + offset, &value, 4);
    }

    static void putText (Bytes& message, size_t offset, const std::string& text)
    {
        if (message.size() < offset + text.size() + 1)
            message.resize (offset + text.size() + 1);

        std::memcpy (message.data() + offset, text.c_str(), text.size() + 1);
    }

    /** A message of the size with its header (host order); the rest zero. */
    static Bytes message (uint16_t version, size_t size, uint16_t requestId, uint16_t opcode, uint16_t status)
    {
        Bytes bytes (size, 0);
        putWord (bytes, 0, version);
        putWord (bytes, 2, (uint16_t) size);
        putWord (bytes, 4, requestId);
        putWord (bytes, 6, opcode);
        putWord (bytes, 8, status);
        return bytes;
    }

    /** Fixes the length word after a message has grown. */
    static void seal (Bytes& message)
    {
        putWord (message, 2, (uint16_t) message.size());
    }

    /** One interface of a Connect response or a Networks Changed event (36 bytes). */
    struct Interface
    {
        uint32_t index = 0;
        uint8_t mac[6] {};
        uint32_t address = 0;   // as on the wire
        uint32_t netmask = 0;
    };

    /** A Connect response of a server of version 0x1200 or later, answering a request. */
    static Bytes connectResponse (uint16_t version, uint16_t requestId, const std::string& serverName,
                                  const uint8_t (&deviceId)[8], uint16_t process,
                                  const std::vector<Interface>& interfaces, uint16_t recordSize = 36)
    {
        const size_t first = 324;
        auto bytes = message (version, first + interfaces.size() * recordSize, requestId, 0x0100, 1);
        putText (bytes, 12, serverName);
        putText (bytes, 44, "example.local");
        std::memcpy (bytes.data() + 300, deviceId, 8);
        putWord (bytes, 308, process);
        putWord (bytes, 310, (uint16_t) interfaces.size());
        putWord (bytes, 312, recordSize);
        putWord (bytes, 314, (uint16_t) first);

        for (size_t i = 0; i < interfaces.size() && recordSize >= 36; ++i)
        {
            const size_t at = first + i * recordSize;
            putWord32 (bytes, at, interfaces[i].index);
            std::memcpy (bytes.data() + at + 10, interfaces[i].mac, 6);
            putWord32 (bytes, at + 24, interfaces[i].address);
            putWord32 (bytes, at + 28, interfaces[i].netmask);
        }

        return bytes;
    }

    /** A device record of a subscription list (72 bytes, version 0x1100 and later). */
    struct Subscription
    {
        uint16_t channelType = 2;
        std::string name;
        bool hasIdentity = false;
        uint8_t deviceId[8] {};
        uint16_t process = 0;
        uint16_t keyValue = 0;
        uint16_t status = 0;
    };

    /** A subscription list message (a Subscribe response or a Subscriptions Changed event). */
    static Bytes subscriptionList (uint16_t version, uint16_t requestId, uint16_t opcode, uint16_t status,
                                   const std::vector<Subscription>& records)
    {
        auto bytes = message (version, 16 + records.size() * 72, requestId, opcode, status);
        putWord (bytes, 10, (uint16_t) records.size());

        for (size_t i = 0; i < records.size(); ++i)
        {
            const size_t at = 16 + i * 72;
            const auto& r = records[i];
            bytes[at] = r.hasIdentity ? 1 : 0;
            putWord (bytes, at + 2, r.channelType);
            std::memcpy (bytes.data() + at + 4, r.name.c_str(), std::min<size_t> (r.name.size(), 31));
            std::memcpy (bytes.data() + at + 36, r.deviceId, 8);
            putWord (bytes, at + 44, r.process);
            putWord (bytes, at + 46, r.keyValue);
            putWord (bytes, at + 48, r.status);
        }

        return bytes;
    }

    /** A ConMon message (network order header) from a device, with a body. */
    static Bytes conmonMessage (const uint8_t (&deviceId)[8], uint16_t process, const Bytes& body)
    {
        Bytes bytes (24 + body.size(), 0);
        bytes[0] = 0x00;
        bytes[1] = 0x01;
        bytes[2] = (uint8_t) ((24 + body.size()) >> 8);
        bytes[3] = (uint8_t) (24 + body.size());
        bytes[6] = (uint8_t) (process >> 8);
        bytes[7] = (uint8_t) process;
        std::memcpy (bytes.data() + 8, deviceId, 8);
        std::copy (body.begin(), body.end(), bytes.begin() + 24);
        return bytes;
    }

    /** A Channel Message event (0x0510) carrying a ConMon message. */
    static Bytes channelMessage (uint16_t version, uint16_t channelType, uint16_t remote, uint8_t domainTag,
                                 const Bytes& conmon)
    {
        auto bytes = message (version, 16, 0, 0x0510, 2);
        putWord (bytes, 10, channelType);
        putWord (bytes, 12, remote);
        bytes[15] = domainTag;
        bytes.insert (bytes.end(), conmon.begin(), conmon.end());
        seal (bytes);
        return bytes;
    }

    /** A Named Channel Message event (0x0511): the sender's name, then the ConMon message. */
    static Bytes namedChannelMessage (uint16_t version, uint16_t channelType, uint16_t remote,
                                      const std::string& sender, const Bytes& conmon)
    {
        auto bytes = message (version, 48 + conmon.size(), 0, 0x0511, 2);
        putWord (bytes, 10, channelType);
        putWord (bytes, 12, remote);
        std::memcpy (bytes.data() + 16, sender.c_str(), std::min<size_t> (sender.size(), 31));
        std::copy (conmon.begin(), conmon.end(), bytes.begin() + 48);
        return bytes;
    }

    /** A text event (Dante Device Name Changed, 42 bytes; DNS domain name, 266 bytes). */
    static Bytes textEvent (uint16_t version, uint16_t opcode, size_t size, const std::string& text)
    {
        auto bytes = message (version, size, 0, opcode, 2);
        putText (bytes, 10, text);
        return bytes;
    }

private:
    void bindTo (int candidate)
    {
        const int s = socket (AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) candidate);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        if (s >= 0 && candidate > 0 && bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
        {
            fd = s;
            port = (uint16_t) candidate;
        }
        else if (s >= 0)
        {
            close (s);
        }
    }

    int fd = -1;
    uint16_t port = 0;
    sockaddr_in client {};
    std::deque<Bytes> received;

    FakeConmonServer (const FakeConmonServer&) = delete;
    FakeConmonServer& operator= (const FakeConmonServer&) = delete;
};
