/*
 * Runs UDP over IPv4 on the system's socket calls, turning address records into sockaddr_in and
 * errno into API codes. The receiving functions share one helper and the sending ones another, and
 * differ mainly in the arguments they pass on. A length is the capacity or size on entry and the
 * bytes moved on return. A socket variable must hold AUD_SOCKET_INVALID before it is opened, and
 * closing puts that value back. Packet information has to be switched on with
 * aud_socket_set_packet_info before a receive can report a datagram's destination or interface.
 */
#include "dante_api/AudSockets.h"

#include "dante_api/AudErrors.h"
#include "dante_api/PacketInfoControl.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
    constexpr size_t controlAreaSize = 1024;

    bool isIPv4 (const aud_sockaddr_t* record)
    {
        return record != nullptr && record->in.family == AUD_AF_INET;
    }

    // Port and address are copied without swapping, since both sides keep them in network order.
    // The family is not looked at, so callers check it first.
    sockaddr_in toSystem (const aud_sockaddr_t& record)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = record.in.port;
        address.sin_addr.s_addr = record.in.address;
        return address;
    }

    // The port is swapped to host order only because aud_sockaddr_from_ipv4 swaps it back.
    void fromSystem (const sockaddr_in& address, aud_sockaddr_t& record)
    {
        aud_sockaddr_from_ipv4 (&record, address.sin_addr.s_addr, ntohs (address.sin_port));
    }

    // Reads errno, so it must follow the failed call directly, before another call can overwrite
    // it.
    aud_error_t lastError()
    {
        return aud_error_from_errno (errno);
    }

    /** A connected UDP socket learns of its peer's closed port as a refusal;
        the API's callers expect that as a reset on receive. */
    aud_error_t lastReceiveError()
    {
        const int error = errno;
        return error == ECONNREFUSED ? AUD_ERR_CONNRESET : aud_error_from_errno (error);
    }

    aud_error_t setFlagOption (aud_socket_t socket, int level, int option, int flag)
    {
        if (socket == AUD_SOCKET_INVALID)
            return AUD_ERR_INVALIDPARAMETER;

        // Only exactly 1 switches the option on; 0, 2 and -1 all switch it off.
        const int value = flag == 1 ? 1 : 0;
        return setsockopt (socket, level, option, &value, sizeof (value)) == 0 ? AUD_SUCCESS : lastError();
    }

    aud_error_t changeMembership (aud_socket_t socket, int option, const aud_sockaddr_t* group, const aud_interface_t* iface)
    {
        // The multicast test also turns away a null group and one that is not IPv4.
        if (socket == AUD_SOCKET_INVALID || ! aud_sockaddr_is_multicast (group))
            return AUD_ERR_INVALIDPARAMETER;

        ip_mreqn request {};
        request.imr_multiaddr.s_addr = group->in.address;
        // The interface is named by its index; 0 leaves the choice to the system.
        request.imr_ifindex = iface != nullptr ? (int) iface->index : 0;
        return setsockopt (socket, IPPROTO_IP, option, &request, sizeof (request)) == 0 ? AUD_SUCCESS : lastError();
    }

    // Takes one datagram. Source and info may each be null when the caller does not want them. A
    // datagram larger than the buffer gives MSGSIZE, but the length, the source and the info are
    // filled in by then and describe the part that fitted.
    aud_error_t receive (aud_socket_t socket, void* buffer, size_t* length, aud_sockaddr_t* source, aud_pktinfo_t* info)
    {
        if (socket == AUD_SOCKET_INVALID || buffer == nullptr || length == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        sockaddr_in sender {};
        iovec part { buffer, *length };
        // The control messages are read in place through cmsghdr pointers, so the bytes need that
        // type's alignment.
        alignas (cmsghdr) char control[controlAreaSize];

        msghdr message {};
        message.msg_name = &sender;
        message.msg_namelen = sizeof (sender);
        message.msg_iov = &part;
        message.msg_iovlen = 1;

        if (info != nullptr)
        {
            message.msg_control = control;
            message.msg_controllen = sizeof (control);
        }

        // Waits for a datagram unless the socket is non-blocking. An empty datagram is valid and
        // gives success with length 0.
        const auto received = recvmsg (socket, &message, 0);

        if (received < 0)
        {
            *length = 0;
            return lastReceiveError();
        }

        *length = (size_t) received;

        // The system sets msg_namelen to the size of the address it wrote, so a shorter or missing
        // one is not read as a sender.
        const bool fromIPv4 = message.msg_namelen >= sizeof (sender) && sender.sin_family == AF_INET;

        if (source != nullptr)
        {
            *source = {};

            if (fromIPv4)
                fromSystem (sender, *source);
        }

        if (info != nullptr)
        {
            // The flags work both ways: on entry they say what the caller wants, on return what
            // was found. A caller asking for source and destination gets only the source bit back
            // if the datagram brought no packet information.
            const auto wanted = info->flags;
            info->flags = 0;

            if ((wanted & AUD_PKTINFO_SOURCE) != 0 && fromIPv4)
            {
                fromSystem (sender, info->source);
                info->flags |= AUD_PKTINFO_SOURCE;
            }

            // Packet information carries the destination address but no port. The datagram reached
            // this socket, so the socket's own port is used, or 0 if it cannot be read.
            sockaddr_in local {};
            socklen_t localLength = sizeof (local);
            const uint16_t socketPort = getsockname (socket, (sockaddr*) &local, &localLength) == 0 ? local.sin_port : 0;
            dante_api::readPacketInfoItems (message, socketPort, wanted, *info);
        }

        // The start of a larger datagram is not a message of its own.
        return (message.msg_flags & MSG_TRUNC) != 0 ? AUD_ERR_MSGSIZE : AUD_SUCCESS;
    }

    // Sends one datagram, to the connected peer when the destination is null. A destination that
    // is not IPv4 is refused with the length untouched, while a failed system call sets it to 0.
    aud_error_t transmit (aud_socket_t socket, const void* data, size_t* length, const aud_sockaddr_t* destination)
    {
        if (socket == AUD_SOCKET_INVALID || data == nullptr || length == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        ssize_t sent = 0;

        if (destination != nullptr)
        {
            if (! isIPv4 (destination))
                return AUD_ERR_AFNOSUPPORT;

            const auto address = toSystem (*destination);
            sent = sendto (socket, data, *length, MSG_NOSIGNAL, (const sockaddr*) &address, sizeof (address));
        }
        else
        {
            // MSG_NOSIGNAL makes a broken connection come back as an error code instead of raising
            // SIGPIPE, which would end the process by default.
            sent = send (socket, data, *length, MSG_NOSIGNAL);
        }

        if (sent < 0)
        {
            *length = 0;
            return lastError();
        }

        *length = (size_t) sent;
        return AUD_SUCCESS;
    }
}

//==============================================================================
void dante_api::readPacketInfoItems (const msghdr& message, uint16_t socketPort, uint32_t wanted, aud_pktinfo_t& info)
{
    // CMSG_NXTHDR takes a non-const header, hence the cast; the message is only read.
    for (auto* item = CMSG_FIRSTHDR (&message); item != nullptr; item = CMSG_NXTHDR (const_cast<msghdr*> (&message), item))
    {
        // Items of another kind, and ones too short to hold an in_pktinfo, are passed over, so the
        // copy below stays inside the item.
        if (item->cmsg_level != IPPROTO_IP || item->cmsg_type != IP_PKTINFO || item->cmsg_len < CMSG_LEN (sizeof (in_pktinfo)))
            continue;

        in_pktinfo packet {};
        std::memcpy (&packet, CMSG_DATA (item), sizeof (packet));

        if ((wanted & AUD_PKTINFO_DESTINATION) != 0)
        {
            // The port arrives in network order, as getsockname gave it, and
            // aud_sockaddr_from_ipv4 expects host order.
            aud_sockaddr_from_ipv4 (&info.destination, packet.ipi_addr.s_addr, ntohs (socketPort));
            info.flags |= AUD_PKTINFO_DESTINATION;
        }

        if ((wanted & AUD_PKTINFO_INTERFACE) != 0)
        {
            info.interfaceIndex = (uint16_t) ((uint32_t) packet.ipi_ifindex & 0xFFFFu);
            info.flags |= AUD_PKTINFO_INTERFACE;
        }

        // The first matching item settles the result; later ones are not read.
        return;
    }
}

//==============================================================================
aud_error_t aud_socket_open (aud_socket_t* socket, uint16_t family)
{
    // A variable that already holds a socket is refused, as overwriting it would leak the open
    // descriptor.
    if (socket == nullptr || *socket != AUD_SOCKET_INVALID)
        return AUD_ERR_INVALIDPARAMETER;

    if (family != AUD_AF_INET)
        return AUD_ERR_AFNOSUPPORT;

    // An unconnected UDP socket here never reports a peer's closed port, so
    // nothing needs turning off.
    const int handle = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);

    if (handle < 0)
        return lastError();

    *socket = handle;
    return AUD_SUCCESS;
}

aud_error_t aud_socket_open_connected (aud_socket_t* socket, const aud_sockaddr_t* address)
{
    if (socket == nullptr || address == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (const auto openError = aud_socket_open (socket, address->in.family); openError != AUD_SUCCESS)
        return openError;

    // The error is kept while the socket is closed again, so the caller learns why connecting
    // failed and finds the variable back at AUD_SOCKET_INVALID, ready for another try.
    const auto connectError = aud_socket_connect (*socket, address);

    if (connectError != AUD_SUCCESS)
        aud_socket_close (socket);

    return connectError;
}

aud_error_t aud_socket_connect (aud_socket_t socket, const aud_sockaddr_t* address)
{
    if (socket == AUD_SOCKET_INVALID || address == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A record of another family (the empty one included) would dissolve the
    // association here instead of failing.
    if (! isIPv4 (address))
        return AUD_ERR_AFNOSUPPORT;

    const auto system = toSystem (*address);
    // For UDP this sends nothing: it sets the peer for aud_socket_send and limits what is received
    // to datagrams from that peer.
    return ::connect (socket, (const sockaddr*) &system, sizeof (system)) == 0 ? AUD_SUCCESS : lastError();
}

aud_error_t aud_socket_bind (aud_socket_t socket, const aud_sockaddr_t* address)
{
    if (socket == AUD_SOCKET_INVALID || address == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (! isIPv4 (address))
        return AUD_ERR_AFNOSUPPORT;

    const auto system = toSystem (*address);
    // With port 0 the system picks a free port, which aud_socket_get_local_name can then report.
    return ::bind (socket, (const sockaddr*) &system, sizeof (system)) == 0 ? AUD_SUCCESS : lastError();
}

aud_error_t aud_socket_get_local_name (aud_socket_t socket, aud_sockaddr_t* address)
{
    if (socket == AUD_SOCKET_INVALID || address == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    sockaddr_in local {};
    socklen_t length = sizeof (local);

    if (getsockname (socket, (sockaddr*) &local, &length) != 0)
        return lastError();

    *address = {};

    // A name of another family leaves the record empty, and the call still succeeds.
    if (local.sin_family == AF_INET)
        fromSystem (local, *address);

    return AUD_SUCCESS;
}

aud_error_t aud_socket_close (aud_socket_t* socket)
{
    if (socket == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Closing a closed socket succeeds, so clean-up code may call this more than once.
    if (*socket == AUD_SOCKET_INVALID)
        return AUD_SUCCESS;

    const int result = ::close (*socket);
    // Saved before anything else can change errno. The variable is then reset even after a failed
    // close: Linux has normally released the descriptor by that time, and closing the number again
    // could hit a file opened since.
    const int error = errno;
    *socket = AUD_SOCKET_INVALID;
    return result == 0 ? AUD_SUCCESS : aud_error_from_errno (error);
}

bool aud_socket_is_valid (aud_socket_t socket)
{
    return socket != AUD_SOCKET_INVALID;
}

// The second argument states the mode wanted, not the one in the name: 0 makes the socket
// non-blocking, any other value makes it blocking.
aud_error_t aud_socket_set_nonblocking (aud_socket_t socket, int blocking)
{
    if (socket == AUD_SOCKET_INVALID)
        return AUD_ERR_INVALIDPARAMETER;

    // The current flags are read first so that only O_NONBLOCK changes and the others are kept.
    const int flags = fcntl (socket, F_GETFL);

    if (flags < 0)
        return lastError();

    const int wanted = blocking != 0 ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl (socket, F_SETFL, wanted) == 0 ? AUD_SUCCESS : lastError();
}

//==============================================================================
aud_error_t aud_socket_join_group (aud_socket_t socket, const aud_sockaddr_t* group, const aud_interface_t* iface)
{
    return changeMembership (socket, IP_ADD_MEMBERSHIP, group, iface);
}

aud_error_t aud_socket_leave_group (aud_socket_t socket, const aud_sockaddr_t* group, const aud_interface_t* iface)
{
    return changeMembership (socket, IP_DROP_MEMBERSHIP, group, iface);
}

aud_error_t aud_socket_set_multicast_interface (aud_socket_t socket, const aud_interface_t* iface)
{
    if (socket == AUD_SOCKET_INVALID)
        return AUD_ERR_INVALIDPARAMETER;

    ip_mreqn request {};
    // Chooses where outgoing multicast leaves; joining a group is separate. A null interface gives
    // index 0, the system's default.
    request.imr_ifindex = iface != nullptr ? (int) iface->index : 0;
    return setsockopt (socket, IPPROTO_IP, IP_MULTICAST_IF, &request, sizeof (request)) == 0 ? AUD_SUCCESS : lastError();
}

aud_error_t aud_socket_set_multicast_loop (aud_socket_t socket, int flag)
{
    return setFlagOption (socket, IPPROTO_IP, IP_MULTICAST_LOOP, flag);
}

aud_error_t aud_socket_set_packet_info (aud_socket_t socket, int flag)
{
    return setFlagOption (socket, IPPROTO_IP, IP_PKTINFO, flag);
}

aud_error_t aud_socket_set_reuse_address (aud_socket_t socket, int flag)
{
    return setFlagOption (socket, SOL_SOCKET, SO_REUSEADDR, flag);
}

aud_error_t aud_socket_set_reuse_port (aud_socket_t socket, int)
{
    // The flag is ignored: a valid socket gets NOTSUPPORTED whether the option is to go on or off.
    return socket == AUD_SOCKET_INVALID ? AUD_ERR_INVALIDPARAMETER : AUD_ERR_NOTSUPPORTED;
}

//==============================================================================
aud_error_t aud_socket_recv (aud_socket_t socket, void* buffer, size_t* length)
{
    return receive (socket, buffer, length, nullptr, nullptr);
}

aud_error_t aud_socket_recvfrom (aud_socket_t socket, void* buffer, size_t* length, aud_sockaddr_t* source)
{
    return receive (socket, buffer, length, source, nullptr);
}

aud_error_t aud_socket_recv_pktinfo (aud_socket_t socket, void* buffer, size_t* length, aud_pktinfo_t* info)
{
    // Refused here because the shared helper takes a null info as "not wanted" and would receive
    // without reporting anything.
    if (info == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return receive (socket, buffer, length, nullptr, info);
}

aud_error_t aud_socket_send (aud_socket_t socket, const void* data, size_t* length)
{
    return transmit (socket, data, length, nullptr);
}

aud_error_t aud_socket_sendto (aud_socket_t socket, const void* data, size_t* length, const aud_sockaddr_t* destination)
{
    // Without this check a null destination would send to the connected peer instead of failing.
    if (destination == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return transmit (socket, data, length, destination);
}

aud_error_t aud_socket_send_all (aud_socket_t socket, const void* data, size_t* length,
                                 const aud_sockaddr_t* destination, size_t chunkSize)
{
    // Null data is accepted with length 0, where the loop never runs and no datagram is sent. A
    // chunk size of 0 could never make progress.
    if (length == nullptr || (data == nullptr && *length > 0) || chunkSize == 0)
        return AUD_ERR_INVALIDPARAMETER;

    const auto* bytes = static_cast<const uint8_t*> (data);
    const auto total = *length;
    size_t sent = 0;

    while (sent < total)
    {
        // The last chunk is whatever remains: 3,000 bytes in chunks of 1,400 go out as 1,400,
        // 1,400 and 200, each a datagram of its own.
        size_t chunk = std::min (chunkSize, total - sent);
        const auto error = transmit (socket, bytes + sent, &chunk, destination);

        // A send that moves nothing would repeat forever, so it ends the loop as FAULT. The length
        // then tells how many bytes went out before the failure, and the caller can go on from
        // there.
        if (error != AUD_SUCCESS || chunk == 0)
        {
            *length = sent;
            return error != AUD_SUCCESS ? error : AUD_ERR_FAULT;
        }

        // Advances by what the system reports as sent, not by what was asked for.
        sent += chunk;
    }

    *length = sent;
    return AUD_SUCCESS;
}
