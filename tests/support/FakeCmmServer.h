#pragma once

#include "dante_api/AudBytes.h"
#include "dante_api/CmmBodies.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <vector>

/**
    A scripted ConMon manager for tests: a UDP socket bound to a free port on
    127.0.0.1. The test reads the dgcp2 requests and keep-alives that reach
    it and answers each as it chooses, or sends event messages to the last
    client it heard from; it can also close its socket to show a vanished
    server. Bodies are built with the dgcp2 body writers into 20-byte-header
    messages.

    It never talks outside 127.0.0.0/8; every wait is bounded. Header-only:
    tests that use it link harborline_dante_api. One thread.
*/
class FakeCmmServer
{
public:
    struct Request
    {
        std::vector<uint8_t> bytes;
        uint16_t protocol = 0;
        uint16_t length = 0;
        uint16_t sequence = 0;
        uint16_t opcode = 0;
        uint16_t status = 0;

        /** The body after the 20-byte header. */
        std::vector<uint8_t> body() const
        {
            return bytes.size() > 20 ? std::vector<uint8_t> (bytes.begin() + 20, bytes.end()) : std::vector<uint8_t>();
        }
    };

    /** A message being built: header and body in one buffer. */
    struct Message
    {
        Message (uint16_t opcode, uint16_t status, uint16_t sequence = 0)
            : bytes (1452, 0)
        {
            aud_write_be16 (bytes.data(), CMM_PROTOCOL);
            aud_write_be16 (bytes.data() + 2, 20);
            aud_write_be16 (bytes.data() + 4, sequence);
            aud_write_be16 (bytes.data() + 6, opcode);
            aud_write_be16 (bytes.data() + 8, status);
        }

        dgcp2_message_t* body()
        {
            view = { bytes.data(), 20, (uint16_t) (bytes.size() - 20) };
            return &view;
        }

        /** The bytes as far as the header's length. */
        std::vector<uint8_t> wire() const
        {
            return std::vector<uint8_t> (bytes.begin(), bytes.begin() + aud_read_be16 (bytes.data() + 2));
        }

        std::vector<uint8_t> bytes;
        dgcp2_message_t view {};
    };

    FakeCmmServer()
    {
        descriptor = socket (AF_INET, SOCK_DGRAM, 0);

        if (descriptor < 0)
            return;

        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t size = sizeof (local);

        if (bind (descriptor, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) != 0
            || getsockname (descriptor, reinterpret_cast<sockaddr*> (&bound), &size) != 0)
            close();
    }

    ~FakeCmmServer() { close(); }

    bool isReady() const noexcept { return descriptor >= 0; }
    uint16_t getPort() const noexcept { return ntohs (bound.sin_port); }

    /** The port of the last client heard from (host order). */
    uint16_t getClientPort() const noexcept { return ntohs (client.sin_port); }

    /** Stops listening: the port is closed from now on. */
    void close()
    {
        if (descriptor >= 0)
            ::close (descriptor);

        descriptor = -1;
    }

    /** Waits up to timeoutMilliseconds for one datagram from a client. */
    std::optional<Request> receive (int timeoutMilliseconds)
    {
        pollfd wait { descriptor, POLLIN, 0 };

        if (descriptor < 0 || poll (&wait, 1, timeoutMilliseconds) != 1)
            return std::nullopt;

        Request request;
        request.bytes.resize (2048);
        sockaddr_in from {};
        socklen_t size = sizeof (from);
        const auto received = recvfrom (descriptor, request.bytes.data(), request.bytes.size(), 0,
                                        reinterpret_cast<sockaddr*> (&from), &size);

        if (received < 0)
            return std::nullopt;

        request.bytes.resize ((size_t) received);

        if ((ntohl (from.sin_addr.s_addr) >> 24) == 127)
            client = from;

        if (received >= 10)
        {
            request.protocol = aud_read_be16 (request.bytes.data());
            request.length = aud_read_be16 (request.bytes.data() + 2);
            request.sequence = aud_read_be16 (request.bytes.data() + 4);
            request.opcode = aud_read_be16 (request.bytes.data() + 6);
            request.status = aud_read_be16 (request.bytes.data() + 8);
        }

        return request;
    }

    /** Receives until a datagram with the opcode arrives (keep-alives in between are skipped). */
    std::optional<Request> receiveOpcode (uint16_t opcode, int timeoutMilliseconds)
    {
        for (int i = 0; i < 16; ++i)
        {
            auto request = receive (timeoutMilliseconds);

            if (! request || request->opcode == opcode)
                return request;
        }

        return std::nullopt;
    }

    /** Sends raw bytes to the last client. */
    bool sendRaw (const std::vector<uint8_t>& bytes)
    {
        if (descriptor < 0 || client.sin_port == 0)
            return false;

        return sendto (descriptor, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*> (&client),
                       sizeof (client))
               == (ssize_t) bytes.size();
    }

    bool send (const Message& message) { return sendRaw (message.wire()); }

    /** A response to the request with its opcode and sequence number. */
    static Message responseTo (const Request& request, uint16_t status)
    {
        return Message (request.opcode, status, request.sequence);
    }

    //==============================================================================
    // Bodies as the manager sends them.

    /** The connect answer's system info: {first, second, third, maximum}. */
    static void writeSystemInfo (Message& message, uint16_t maxInterfaces)
    {
        dgcp2_array16_t root {};
        dgcp2_body_add_array16 (message.body(), 4, &root);
        dgcp2_array16_set (&root, 0, 1);
        dgcp2_array16_set (&root, 1, 2);
        dgcp2_array16_set (&root, 2, 3);
        dgcp2_array16_set (&root, 3, maxInterfaces);
    }

    static void writeInterfaceList (Message& message, const std::vector<cmm_interface_t>& entries)
    {
        dgcp2_array16_t root {};
        dgcp2_body_add_array16 (message.body(), 1, &root);
        uint16_t offset = 0;
        cmm_write_interfaces (message.body(), (uint16_t) entries.size(), entries.data(), &offset);
        dgcp2_array16_set (&root, 0, offset);
    }

    /** A system record; without a pending config its item is 0. */
    static void writeSystem (Message& message, uint16_t status, const char* deviceName, const cmm_config_t& current,
                             const cmm_config_t* pending, const std::vector<cmm_process_t>& processes)
    {
        dgcp2_array16_t root {};
        dgcp2_body_add_array16 (message.body(), 5, &root);
        dgcp2_array16_set (&root, 0, status);

        uint16_t offset = 0;
        dgcp2_body_add_string (message.body(), deviceName, &offset);
        dgcp2_array16_set (&root, 1, offset);
        cmm_write_config (message.body(), &current, &offset, CMM_PROTOCOL);
        dgcp2_array16_set (&root, 2, offset);

        if (pending != nullptr)
        {
            cmm_write_config (message.body(), pending, &offset, CMM_PROTOCOL);
            dgcp2_array16_set (&root, 3, offset);
        }

        dgcp2_array16_t list {};
        dgcp2_body_add_array16 (message.body(), (uint16_t) processes.size(), &list);
        dgcp2_array16_set (&root, 4, list.offset);

        for (uint16_t i = 0; i < processes.size(); ++i)
        {
            cmm_write_process (message.body(), &processes[i], &offset);
            dgcp2_array16_set (&list, i, offset);
        }
    }

    /** An interface entry with an ASCII name and a MAC ending in the byte given. */
    static cmm_interface_t makeInterface (const char* name, uint8_t lastMacByte)
    {
        cmm_interface_t entry {};

        for (int i = 0; name[i] != 0 && i < CMM_NAME_UNITS - 1; ++i)
            entry.name[i] = (aud_utf16_t) name[i];

        const uint8_t mac[6] { 0x00, 0x1d, 0xc1, 0x10, 0x20, lastMacByte };
        std::copy (mac, mac + 6, entry.mac);
        return entry;
    }

private:
    int descriptor = -1;
    sockaddr_in bound {};
    sockaddr_in client {};

    FakeCmmServer (const FakeCmmServer&) = delete;
    FakeCmmServer& operator= (const FakeCmmServer&) = delete;
};
