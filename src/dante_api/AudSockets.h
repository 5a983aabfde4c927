#pragma once

#include "dante_api/AudInterfaces.h"
#include "dante_api/AudSockaddr.h"

#include <cstddef>

/**
    The Dante API's UDP sockets: plain integer handles (-1 none), addresses as
    aud_sockaddr_t records, and every failure as an API code mapped from the
    system's (aud_error_from_errno), never a system number.

    Handles of -1 and bad arguments give INVALIDPARAMETER without a system
    call. A datagram larger than the receive buffer gives MSGSIZE (the
    buffer then holds its start), so a cut datagram is never taken for a
    whole one. A connected socket reports a closed peer port on its next
    receive as CONNRESET; an unconnected one never does. Sends never raise
    SIGPIPE.

    A socket belongs to the thread that runs the API; the functions keep no
    state of their own.
*/

/** The packet information a receive reports. */
enum : uint32_t
{
    AUD_PKTINFO_SOURCE = 1,
    AUD_PKTINFO_DESTINATION = 2,
    AUD_PKTINFO_INTERFACE = 8
};

struct aud_pktinfo_t
{
    uint32_t flags;                 // in: the items wanted; out: the items present
    aud_sockaddr_t source;
    aud_sockaddr_t destination;     // the packet's destination address with the socket's own port
    uint16_t interfaceIndex;        // arrival interface, as the interface list's pktinfoIndex
};

//==============================================================================
/** Opens a UDP socket of the family (IPv4 only: else AFNOSUPPORT) into a
    variable that must hold -1 (else INVALIDPARAMETER). */
aud_error_t aud_socket_open (aud_socket_t* socket, uint16_t family);

/** Opens a UDP socket of the address's family and connects it; on failure the
    socket is closed and the variable holds -1 again. */
aud_error_t aud_socket_open_connected (aud_socket_t* socket, const aud_sockaddr_t* address);

/** Connects to an IPv4 record (others: AFNOSUPPORT). */
aud_error_t aud_socket_connect (aud_socket_t socket, const aud_sockaddr_t* address);

/** Binds to an IPv4 record (others: AFNOSUPPORT). */
aud_error_t aud_socket_bind (aud_socket_t socket, const aud_sockaddr_t* address);

/** The socket's local address. */
aud_error_t aud_socket_get_local_name (aud_socket_t socket, aud_sockaddr_t* address);

/** Closes an open socket and stores -1; a variable holding -1 is left alone. */
aud_error_t aud_socket_close (aud_socket_t* socket);

/** True for any handle but -1. */
bool aud_socket_is_valid (aud_socket_t socket);

/** Blocking when the flag is non-zero, non-blocking when it is 0. */
aud_error_t aud_socket_set_nonblocking (aud_socket_t socket, int blocking);

//==============================================================================
/** Joins or leaves a multicast group on an interface (by its index), or on the
    system's choice when the interface is null. A group outside 224.0.0.0/4
    is INVALIDPARAMETER. */
aud_error_t aud_socket_join_group (aud_socket_t socket, const aud_sockaddr_t* group, const aud_interface_t* iface);
aud_error_t aud_socket_leave_group (aud_socket_t socket, const aud_sockaddr_t* group, const aud_interface_t* iface);

/** Sends multicast through the interface (by its index); null restores the default. */
aud_error_t aud_socket_set_multicast_interface (aud_socket_t socket, const aud_interface_t* iface);

/** Each option is on when the flag is 1 and off for any other value. */
aud_error_t aud_socket_set_multicast_loop (aud_socket_t socket, int flag);
aud_error_t aud_socket_set_packet_info (aud_socket_t socket, int flag);
aud_error_t aud_socket_set_reuse_address (aud_socket_t socket, int flag);

/** Port reuse is not offered: NOTSUPPORTED. */
aud_error_t aud_socket_set_reuse_port (aud_socket_t socket, int flag);

//==============================================================================
/** One datagram; *length gives the buffer's size and returns the bytes received or sent. */
aud_error_t aud_socket_recv (aud_socket_t socket, void* buffer, size_t* length);
aud_error_t aud_socket_recvfrom (aud_socket_t socket, void* buffer, size_t* length, aud_sockaddr_t* source);
aud_error_t aud_socket_send (aud_socket_t socket, const void* data, size_t* length);
aud_error_t aud_socket_sendto (aud_socket_t socket, const void* data, size_t* length, const aud_sockaddr_t* destination);

/** Sends all *length bytes as datagrams of at most chunkSize bytes, to the
    destination (null: the connected peer). On an error *length returns the
    bytes sent before it; a send that takes nothing is FAULT. An empty buffer
    sends nothing. */
aud_error_t aud_socket_send_all (aud_socket_t socket, const void* data, size_t* length,
                                 const aud_sockaddr_t* destination, size_t chunkSize);

/** One datagram with the packet information asked for in info->flags; on
    return the flags name the items filled in. The destination and interface
    need packet information turned on for the socket (aud_socket_set_packet_info). */
aud_error_t aud_socket_recv_pktinfo (aud_socket_t socket, void* buffer, size_t* length, aud_pktinfo_t* info);
