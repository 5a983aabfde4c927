#pragma once

#include "dante_api/AudBytes.h"
#include "dante_api/AudSockaddr.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

/**
    A scripted Dante device's routing endpoint for tests: a UDP socket bound
    to a free port on a loopback address (127.0.0.1 unless another 127.x.y.z
    is given). The test reads the routing requests that reach it and answers
    each as it chooses: with the request's sequence number and opcode and a
    status and body of its own, from this socket or, to show a forged
    answer, from another fake's.

    It never talks outside 127.0.0.0/8; every wait is bounded. Header-only:
    tests that use it link harborline_dante_api. One thread.
*/
class FakeRoutingDevice
{
public:
    struct Request
    {
        std::vector<uint8_t> bytes;
        sockaddr_in from {};
        uint16_t sequence = 0;
        uint16_t opcode = 0;
    };

    explicit FakeRoutingDevice (const std::string& loopbackAddress = "127.0.0.1")
    {
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_port = 0;

        if (inet_pton (AF_INET, loopbackAddress.c_str(), &local.sin_addr) != 1
            || (ntohl (local.sin_addr.s_addr) >> 24) != 127)
            return;

        descriptor = socket (AF_INET, SOCK_DGRAM, 0);

        if (descriptor < 0)
            return;

        socklen_t size = sizeof (local);

        if (bind (descriptor, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) != 0
            || getsockname (descriptor, reinterpret_cast<sockaddr*> (&bound), &size) != 0)
        {
            close (descriptor);
            descriptor = -1;
        }
    }

    ~FakeRoutingDevice()
    {
        if (descriptor >= 0)
            close (descriptor);
    }

    bool isReady() const noexcept { return descriptor >= 0; }
    uint16_t getPort() const noexcept { return ntohs (bound.sin_port); }

    /** The endpoint as the API's address record. */
    aud_sockaddr_t getAddress() const
    {
        aud_sockaddr_t record {};
        aud_sockaddr_from_ipv4 (&record, bound.sin_addr.s_addr, getPort());
        return record;
    }

    /** Waits up to timeoutMilliseconds for one request. */
    std::optional<Request> receive (int timeoutMilliseconds)
    {
        pollfd wait { descriptor, POLLIN, 0 };

        if (descriptor < 0 || poll (&wait, 1, timeoutMilliseconds) != 1)
            return std::nullopt;

        Request request;
        request.bytes.resize (2048);
        socklen_t size = sizeof (request.from);
        const auto received = recvfrom (descriptor, request.bytes.data(), request.bytes.size(), 0,
                                        reinterpret_cast<sockaddr*> (&request.from), &size);

        if (received < 0)
            return std::nullopt;

        request.bytes.resize ((size_t) received);

        if (received >= 10)
        {
            request.sequence = aud_read_be16 (request.bytes.data() + 4);
            request.opcode = aud_read_be16 (request.bytes.data() + 6);
        }

        return request;
    }

    /** An answer to the request: its header with the status, then the body. */
    static std::vector<uint8_t> makeAnswer (const Request& request, uint16_t status, const std::vector<uint8_t>& body = {})
    {
        std::vector<uint8_t> bytes (10 + body.size());
        aud_write_be16 (bytes.data(), request.bytes.size() >= 2 ? aud_read_be16 (request.bytes.data()) : 0x2729);
        aud_write_be16 (bytes.data() + 2, (uint16_t) bytes.size());
        aud_write_be16 (bytes.data() + 4, request.sequence);
        aud_write_be16 (bytes.data() + 6, request.opcode);
        aud_write_be16 (bytes.data() + 8, status);
        std::copy (body.begin(), body.end(), bytes.begin() + 10);
        return bytes;
    }

    /** Sends bytes from this fake's socket to the request's sender. */
    bool sendTo (const Request& request, const std::vector<uint8_t>& bytes)
    {
        if (descriptor < 0 || (ntohl (request.from.sin_addr.s_addr) >> 24) != 127)
            return false;

        return sendto (descriptor, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*> (&request.from),
                       sizeof (request.from))
               == (ssize_t) bytes.size();
    }

    bool answer (const Request& request, uint16_t status, const std::vector<uint8_t>& body = {})
    {
        return sendTo (request, makeAnswer (request, status, body));
    }

private:
    int descriptor = -1;
    sockaddr_in bound {};

    FakeRoutingDevice (const FakeRoutingDevice&) = delete;
    FakeRoutingDevice& operator= (const FakeRoutingDevice&) = delete;
};
