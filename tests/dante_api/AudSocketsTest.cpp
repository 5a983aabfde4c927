#include "dante_api/AudErrors.h"
#include "dante_api/AudSockets.h"
#include "dante_api/PacketInfoControl.h"

#include "XFreePort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Takes the port in the byte order that aud_sockaddr_get_port returns, so the result of
    // bindToLoopback() can be passed straight in. Port 0 makes an address for a bind that leaves
    // the choice of port to the kernel.
    aud_sockaddr_t loopback (uint16_t port)
    {
        aud_sockaddr_t record {};
        aud_sockaddr_from_text (&record, AUD_AF_INET, "127.0.0.1", port);
        return record;
    }

    /** An open UDP socket, closed when the test ends. */
    struct TestSocket
    {
        TestSocket()
        {
            // The member initialiser has already set the handle to AUD_SOCKET_INVALID, which
            // matters because the open call refuses a variable that holds a socket. ASSERT macros
            // cannot be used in a constructor, so a failed open is recorded and the test body
            // still runs.
            EXPECT_EQ (aud_socket_open (&handle, AUD_AF_INET), AUD_SUCCESS);
        }

        ~TestSocket()
        {
            aud_socket_close (&handle);
        }

        /** Binds to a free loopback port and returns it; 0 on failure. */
        uint16_t bindToLoopback()
        {
            // Binding to port 0 makes the kernel pick an unused port, which is why the number has
            // to be read back from the socket afterwards.
            const auto address = loopback (0);

            if (aud_socket_bind (handle, &address) != AUD_SUCCESS)
                return 0;

            aud_sockaddr_t local {};
            aud_socket_get_local_name (handle, &local);
            return aud_sockaddr_get_port (&local);
        }

        // Waits up to two seconds for the socket to become readable. A timeout (0) and a failed
        // poll (-1) both come back as false.
        bool waitForDatagram() const
        {
            pollfd waiting { handle, POLLIN, 0 };
            return poll (&waiting, 1, 2000) == 1;
        }

        aud_socket_t handle = AUD_SOCKET_INVALID;
    };

    int optionValue (aud_socket_t socket, int level, int option)
    {
        // Stays -1 when getsockopt fails, so a failed read cannot pass for an option that is 0 or
        // 1.
        int value = -1;
        socklen_t length = sizeof (value);
        getsockopt (socket, level, option, &value, &length);
        return value;
    }

    /** A descriptor number that no file uses. */
    aud_socket_t closedDescriptor()
    {
        // Duplicating and closing at once yields a number that was just freed. It stays unused
        // only until something opens a descriptor, so a test must not open anything between this
        // call and its last use.
        const int descriptor = dup (0);
        close (descriptor);
        return descriptor;
    }
}

TEST (AudSockets, RefusesToOpenIntoAVariableThatHoldsASocket)
{
    TestSocket open;
    ASSERT_TRUE (aud_socket_is_valid (open.handle));

    // The call gets a copy, so that the original handle stays known for the comparison below and
    // for the destructor's close.
    auto held = open.handle;
    EXPECT_EQ (aud_socket_open (&held, AUD_AF_INET), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (held, open.handle);

    aud_socket_t none = AUD_SOCKET_INVALID;
    // An unsupported family is refused before anything is stored: the variable keeps the invalid
    // value and could be used for another open.
    EXPECT_EQ (aud_socket_open (&none, 23), AUD_ERR_AFNOSUPPORT);
    EXPECT_EQ (none, AUD_SOCKET_INVALID);
    EXPECT_EQ (aud_socket_open (nullptr, AUD_AF_INET), AUD_ERR_INVALIDPARAMETER);
}

TEST (AudSockets, GivesInvalidParameterForTheInvalidHandleWithoutASystemCall)
{
    const auto address = loopback (9);
    const auto group = loopback (9);
    char data[4] = {};
    size_t length = sizeof (data);
    aud_pktinfo_t info {};

    EXPECT_EQ (aud_socket_connect (AUD_SOCKET_INVALID, &address), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_bind (AUD_SOCKET_INVALID, &address), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_set_nonblocking (AUD_SOCKET_INVALID, 0), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_join_group (AUD_SOCKET_INVALID, &group, nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_set_multicast_loop (AUD_SOCKET_INVALID, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_set_reuse_port (AUD_SOCKET_INVALID, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_send (AUD_SOCKET_INVALID, data, &length), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_recv (AUD_SOCKET_INVALID, data, &length), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_recv_pktinfo (AUD_SOCKET_INVALID, data, &length, &info), AUD_ERR_INVALIDPARAMETER);
    EXPECT_FALSE (aud_socket_is_valid (AUD_SOCKET_INVALID));

    // Closing an invalid handle counts as success and changes nothing. Cleanup can therefore run
    // after a failed open or a second time, as the TestSocket destructor may do.
    aud_socket_t none = AUD_SOCKET_INVALID;
    EXPECT_EQ (aud_socket_close (&none), AUD_SUCCESS);
    EXPECT_EQ (none, AUD_SOCKET_INVALID);
}

TEST (AudSockets, RefusesANonMulticastGroupBeforeAnySystemCall)
{
    // On a descriptor that is no socket a system call would fail with NOTSOCK.
    const auto notASocket = closedDescriptor();
    const auto unicast = loopback (0);
    EXPECT_EQ (aud_socket_join_group (notASocket, &unicast, nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_leave_group (notASocket, &unicast, nullptr), AUD_ERR_INVALIDPARAMETER);

    // A zeroed address has no family. It is refused as not being a multicast group, with the same
    // error as the unicast address, not with the unsupported family error.
    const aud_sockaddr_t empty {};
    EXPECT_EQ (aud_socket_join_group (notASocket, &empty, nullptr), AUD_ERR_INVALIDPARAMETER);

    // The control case: a real multicast address passes the check and reaches the system call,
    // which fails on the closed descriptor. Without it, the refusals above would not show which
    // check came first.
    aud_sockaddr_t group {};
    aud_sockaddr_from_text (&group, AUD_AF_INET, "239.255.0.1", 0);
    EXPECT_EQ (aud_socket_join_group (notASocket, &group, nullptr), AUD_ERR_NOTSOCK);
}

TEST (AudSockets, JoinsAndLeavesAGroupOnTheLoopbackInterface)
{
    TestSocket member;
    aud_interface_t loopbackInterface {};
    // if_nametoindex returns 0 for an unknown name, and index 0 would leave the choice of
    // interface to the kernel, so the test stops here rather than join somewhere else.
    loopbackInterface.index = if_nametoindex ("lo");
    ASSERT_NE (loopbackInterface.index, 0u);

    aud_sockaddr_t group {};
    aud_sockaddr_from_text (&group, AUD_AF_INET, "239.255.0.1", 0);

    // The kernel keeps memberships per socket, group and interface. The order of the four calls
    // matters: the second join finds the membership of the first, and the second leave finds none.
    EXPECT_EQ (aud_socket_join_group (member.handle, &group, &loopbackInterface), AUD_SUCCESS);
    EXPECT_EQ (aud_socket_join_group (member.handle, &group, &loopbackInterface), AUD_ERR_ADDRINUSE);
    EXPECT_EQ (aud_socket_leave_group (member.handle, &group, &loopbackInterface), AUD_SUCCESS);
    EXPECT_EQ (aud_socket_leave_group (member.handle, &group, &loopbackInterface), AUD_ERR_ADDRNOTAVAIL);

    EXPECT_EQ (aud_socket_set_multicast_interface (member.handle, &loopbackInterface), AUD_SUCCESS);
    EXPECT_EQ (aud_socket_set_multicast_interface (member.handle, nullptr), AUD_SUCCESS);
}

TEST (AudSockets, TurnsOptionsOnOnlyForFlagOne)
{
    TestSocket s;

    // The three setters share one signature, so each row pairs a setter with the level and option
    // name through which the kernel's own value is read back.
    const struct
    {
        const char* name;
        aud_error_t (*set) (aud_socket_t, int);
        int level;
        int option;
    } options[] =
    {
        { "multicast loop", aud_socket_set_multicast_loop, IPPROTO_IP, IP_MULTICAST_LOOP },
        { "packet information", aud_socket_set_packet_info, IPPROTO_IP, IP_PKTINFO },
        { "address reuse", aud_socket_set_reuse_address, SOL_SOCKET, SO_REUSEADDR }
    };

    // Flag 2 tells a test for "equals 1" from a test for "not zero": it must switch the option
    // off. Each off step follows an on step, so the 0 read back is a real change and not the
    // option's initial value.
    for (const auto& o : options)
    {
        EXPECT_EQ (o.set (s.handle, 1), AUD_SUCCESS) << o.name;
        EXPECT_EQ (optionValue (s.handle, o.level, o.option), 1) << o.name;
        EXPECT_EQ (o.set (s.handle, 2), AUD_SUCCESS) << o.name;
        EXPECT_EQ (optionValue (s.handle, o.level, o.option), 0) << o.name;
        EXPECT_EQ (o.set (s.handle, 1), AUD_SUCCESS) << o.name;
        EXPECT_EQ (o.set (s.handle, 0), AUD_SUCCESS) << o.name;
        EXPECT_EQ (optionValue (s.handle, o.level, o.option), 0) << o.name;
    }

    // Unlike the setters in the table, this one refuses even on an open socket, and the kernel
    // option must stay 0 so that the refusal leaves no trace.
    EXPECT_EQ (aud_socket_set_reuse_port (s.handle, 1), AUD_ERR_NOTSUPPORTED);
    EXPECT_EQ (optionValue (s.handle, SOL_SOCKET, SO_REUSEPORT), 0);
}

// The flag means "blocking" despite the function's name: 0 sets O_NONBLOCK and 1 clears it. A
// caller who reads it the other way round gets a socket that hangs in receive.
TEST (AudSockets, BlockingFlagSetsTheInverseNonBlockingMode)
{
    TestSocket s;
    EXPECT_EQ (aud_socket_set_nonblocking (s.handle, 0), AUD_SUCCESS);
    EXPECT_NE (fcntl (s.handle, F_GETFL) & O_NONBLOCK, 0);

    char data[8];
    size_t length = sizeof (data);
    ASSERT_NE (s.bindToLoopback(), 0);
    // Nothing was sent to this port, so the queue is empty and the non-blocking receive returns at
    // once. That shows as AUD_ERR_TIMEDOUT, and the length drops from 8 to 0. In blocking mode
    // this call would wait for ever, so the mode has to be set first.
    EXPECT_EQ (aud_socket_recv (s.handle, data, &length), AUD_ERR_TIMEDOUT);
    EXPECT_EQ (length, 0u);

    EXPECT_EQ (aud_socket_set_nonblocking (s.handle, 1), AUD_SUCCESS);
    EXPECT_EQ (fcntl (s.handle, F_GETFL) & O_NONBLOCK, 0);
}

TEST (AudSockets, SendsAndReceivesDatagramsOnLoopback)
{
    TestSocket receiver, sender;
    const auto port = receiver.bindToLoopback();
    ASSERT_NE (port, 0);
    // The sender is bound too, so that its port is known before the send and can be compared with
    // the source address the receiver reports.
    const auto senderPort = sender.bindToLoopback();

    const auto destination = loopback (port);
    const std::string message = "hello dante";
    size_t length = message.size();
    ASSERT_EQ (aud_socket_sendto (sender.handle, message.data(), &length, &destination), AUD_SUCCESS);
    EXPECT_EQ (length, message.size());

    ASSERT_TRUE (receiver.waitForDatagram());
    char data[64] = {};
    // After the send the variable holds 11, the bytes sent. The receive reads it as the buffer's
    // capacity, so it is set to 64 first.
    length = sizeof (data);
    aud_sockaddr_t source {};
    ASSERT_EQ (aud_socket_recvfrom (receiver.handle, data, &length, &source), AUD_SUCCESS);
    EXPECT_EQ (std::string (data, length), message);

    char text[AUD_SOCKADDR_TEXT_SIZE];
    // The text form appends the length of the address record, 16 bytes for an IPv4 socket address.
    EXPECT_EQ (std::string (aud_sockaddr_to_text (&source, text, sizeof (text))),
               "127.0.0.1:" + std::to_string (senderPort) + " (len=16)");

    // An address without a family is reported as an unsupported family, not as an invalid
    // parameter.
    const aud_sockaddr_t empty {};
    length = 1;
    EXPECT_EQ (aud_socket_sendto (sender.handle, "x", &length, &empty), AUD_ERR_AFNOSUPPORT);
}

TEST (AudSockets, ReportsADatagramLargerThanTheBufferInsteadOfCuttingIt)
{
    TestSocket receiver, sender;
    const auto destination = loopback (receiver.bindToLoopback());

    size_t length = 10;
    ASSERT_EQ (aud_socket_sendto (sender.handle, "0123456789", &length, &destination), AUD_SUCCESS);
    ASSERT_TRUE (receiver.waitForDatagram());

    // The buffer takes 4 of the 10 bytes. The call reports AUD_ERR_MSGSIZE yet still delivers
    // "0123" and a length of 4. A datagram is taken off the queue whole, so the other six bytes
    // cannot be read later.
    char data[4];
    length = sizeof (data);
    EXPECT_EQ (aud_socket_recv (receiver.handle, data, &length), AUD_ERR_MSGSIZE);
    EXPECT_EQ (std::string (data, length), "0123");
}

TEST (AudSockets, SendAllSplitsTheDataIntoDatagramsOfTheChunkSize)
{
    TestSocket receiver, sender;
    const auto destination = loopback (receiver.bindToLoopback());

    std::string data (3000, 0);

    // The alphabet repeats every 26 bytes and 1458 is 56 * 26 + 2, so the second datagram starts
    // with 'c' and the third with 'e'. Datagrams that were swapped or repeated would therefore
    // break the comparison with the original.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (char) ('a' + i % 26);

    size_t length = data.size();
    // 3000 bytes in chunks of 1458 make two full datagrams and a last one of 3000 - 2916 = 84. The
    // length reports the total over the datagrams, not the size of the last.
    ASSERT_EQ (aud_socket_send_all (sender.handle, data.data(), &length, &destination, 1458), AUD_SUCCESS);
    EXPECT_EQ (length, 3000u);

    std::string received;
    std::vector<size_t> sizes;

    // Ends after three datagrams or when the wait times out, so a missing one shows as a wrong
    // list of sizes. The buffer is larger than a chunk, so each receive returns one whole
    // datagram.
    while (sizes.size() < 3 && receiver.waitForDatagram())
    {
        char buffer[2048];
        size_t size = sizeof (buffer);
        ASSERT_EQ (aud_socket_recv (receiver.handle, buffer, &size), AUD_SUCCESS);
        sizes.push_back (size);
        received.append (buffer, size);
    }

    EXPECT_EQ (sizes, (std::vector<size_t> { 1458, 1458, 84 }));
    EXPECT_EQ (received, data);

    // With nothing to send, a null data pointer is accepted and the result is success.
    length = 0;
    EXPECT_EQ (aud_socket_send_all (sender.handle, nullptr, &length, &destination, 1458), AUD_SUCCESS);
    EXPECT_EQ (length, 0u);

    length = data.size();
    // A chunk size of 0 could never use up the data, so it is refused.
    EXPECT_EQ (aud_socket_send_all (sender.handle, data.data(), &length, &destination, 0), AUD_ERR_INVALIDPARAMETER);

    const aud_sockaddr_t empty {};
    // The error comes before the first datagram, so the length is 0: it counts what was sent, not
    // what was asked for.
    EXPECT_EQ (aud_socket_send_all (sender.handle, data.data(), &length, &empty, 1458), AUD_ERR_AFNOSUPPORT);
    EXPECT_EQ (length, 0u);
}

TEST (AudSockets, SendAllStopsAtTheFirstErrorWithTheBytesSentBeforeIt)
{
    // The test needs a port on which nobody listens, so nothing may bind it before the sends
    // below. A result of 0 is treated as a failed pick.
    const auto closedPort = (uint16_t) XFreePort::XpickFreeUdpPort();
    ASSERT_NE (closedPort, 0);
    const auto peer = loopback (closedPort);

    // The first datagram finds the port closed; the next send learns of it.
    aud_socket_t connected = AUD_SOCKET_INVALID;
    // The socket has to be connected, because the kernel reports a refused datagram only to a
    // connected one. It also allows the null destination in the call below.
    ASSERT_EQ (aud_socket_open_connected (&connected, &peer), AUD_SUCCESS);
    const std::string data (3000, 'x');
    size_t length = data.size();
    // Only failure is required here, not a certain error code. Of the three chunks just the first
    // was sent, so the length is 1458, which tells the caller where the data broke off.
    EXPECT_NE (aud_socket_send_all (connected, data.data(), &length, nullptr, 1458), AUD_SUCCESS);
    EXPECT_EQ (length, 1458u);
    aud_socket_close (&connected);
}

TEST (AudSockets, AConnectedSocketLearnsOfAClosedPeerPortAsAReset)
{
    const auto closedPort = (uint16_t) XFreePort::XpickFreeUdpPort();
    ASSERT_NE (closedPort, 0);
    const auto peer = loopback (closedPort);

    aud_socket_t connected = AUD_SOCKET_INVALID;
    ASSERT_EQ (aud_socket_open_connected (&connected, &peer), AUD_SUCCESS);
    size_t length = 4;
    // This send succeeds although nobody listens: UDP merely hands the datagram over, and the
    // refusal comes back afterwards, to be reported by a later call.
    ASSERT_EQ (aud_socket_send (connected, "ping", &length), AUD_SUCCESS);

    pollfd waiting { connected, POLLIN, 0 };
    // poll also wakes for a pending error, not just for data. Its result is not needed, since the
    // receive below shows what arrived.
    poll (&waiting, 1, 2000);
    char data[16];
    length = sizeof (data);
    EXPECT_EQ (aud_socket_recv (connected, data, &length), AUD_ERR_CONNRESET);
    aud_socket_close (&connected);
    EXPECT_EQ (connected, AUD_SOCKET_INVALID);

    // An unconnected socket is never told.
    TestSocket unconnected;
    // No reply and no error will ever reach this socket, so a blocking receive at the end of the
    // test would never return.
    ASSERT_EQ (aud_socket_set_nonblocking (unconnected.handle, 0), AUD_SUCCESS);
    length = 4;
    ASSERT_EQ (aud_socket_sendto (unconnected.handle, "ping", &length, &peer), AUD_SUCCESS);
    // Without descriptors poll is a plain wait of 100 ms, which gives a refusal time to arrive
    // before its absence is checked.
    poll (nullptr, 0, 100);
    length = sizeof (data);
    EXPECT_EQ (aud_socket_recv (unconnected.handle, data, &length), AUD_ERR_TIMEDOUT);
}

TEST (AudSockets, AFailedConnectClosesTheNewSocket)
{
    // Connecting to the broadcast address needs the broadcast option; nothing is sent.
    aud_sockaddr_t broadcast {};
    aud_sockaddr_from_text (&broadcast, AUD_AF_INET, "255.255.255.255", 9);

    aud_socket_t s = AUD_SOCKET_INVALID;
    // The open itself succeeds and the connect then fails, so the function has to close the socket
    // it has just made and leave the variable invalid. That reset also lets the next call reuse
    // the variable, since an open refuses one that holds a socket.
    EXPECT_EQ (aud_socket_open_connected (&s, &broadcast), AUD_ERR_ACCES);
    EXPECT_EQ (s, AUD_SOCKET_INVALID);

    const aud_sockaddr_t empty {};
    EXPECT_EQ (aud_socket_open_connected (&s, &empty), AUD_ERR_AFNOSUPPORT);
    EXPECT_EQ (s, AUD_SOCKET_INVALID);

    TestSocket open;
    EXPECT_EQ (aud_socket_connect (open.handle, &empty), AUD_ERR_AFNOSUPPORT);
}

TEST (AudSockets, PacketInformationReportsOnlyTheItemsAskedFor)
{
    TestSocket receiver, sender;
    const auto port = receiver.bindToLoopback();
    ASSERT_NE (port, 0);
    // Switched on before the first send, so that the kernel already records the arrival data when
    // the datagram comes in.
    ASSERT_EQ (aud_socket_set_packet_info (receiver.handle, 1), AUD_SUCCESS);
    const auto senderPort = sender.bindToLoopback();
    const auto destination = loopback (port);

    // Sends one datagram and receives it with the given request flags. The flags field works both
    // ways: it names the wanted items going in and the delivered ones coming out. The lambda
    // returns a value, so it has to use EXPECT, as ASSERT needs a void function.
    const auto exchange = [&] (uint32_t wanted)
    {
        size_t length = 3;
        EXPECT_EQ (aud_socket_sendto (sender.handle, "abc", &length, &destination), AUD_SUCCESS);
        EXPECT_TRUE (receiver.waitForDatagram());

        aud_pktinfo_t info {};
        info.flags = wanted;
        char data[16];
        length = sizeof (data);
        EXPECT_EQ (aud_socket_recv_pktinfo (receiver.handle, data, &length, &info), AUD_SUCCESS);
        EXPECT_EQ (length, 3u);
        return info;
    };

    // Items that were not asked for stay empty although the kernel supplied them: the destination
    // has no family and the index is 0.
    const auto sourceOnly = exchange (AUD_PKTINFO_SOURCE);
    EXPECT_EQ (sourceOnly.flags, AUD_PKTINFO_SOURCE);
    EXPECT_EQ (aud_sockaddr_get_port (&sourceOnly.source), senderPort);
    EXPECT_EQ (sourceOnly.destination.in.family, AUD_AF_UNSPEC);
    EXPECT_EQ (sourceOnly.interfaceIndex, 0);

    const auto arrival = exchange (AUD_PKTINFO_DESTINATION | AUD_PKTINFO_INTERFACE);
    EXPECT_EQ (arrival.flags, (uint32_t) (AUD_PKTINFO_DESTINATION | AUD_PKTINFO_INTERFACE));
    EXPECT_EQ (arrival.source.in.family, AUD_AF_UNSPEC);
    const auto expectedDestination = loopback (port);
    EXPECT_TRUE (aud_sockaddr_same (&arrival.destination, &expectedDestination));
    EXPECT_EQ (arrival.interfaceIndex, if_nametoindex ("lo"));

    // Asking for nothing is valid: the datagram is still received in full and the returned flags
    // are 0.
    const auto nothing = exchange (0);
    EXPECT_EQ (nothing.flags, 0u);
}

TEST (AudSockets, PacketInformationKeepsSixteenBitsOfTheArrivalIndex)
{
    // The CMSG macros treat this buffer as a cmsghdr, so a plain char array needs that type's
    // alignment. CMSG_SPACE includes the padding after the data, while CMSG_LEN below does not.
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (in_pktinfo))] = {};
    msghdr message {};
    message.msg_control = control;
    message.msg_controllen = sizeof (control);

    // CMSG_FIRSTHDR returns null when the control length is too small for a header, so the
    // message's buffer and length must be set before this line.
    auto* item = CMSG_FIRSTHDR (&message);
    item->cmsg_level = IPPROTO_IP;
    item->cmsg_type = IP_PKTINFO;
    item->cmsg_len = CMSG_LEN (sizeof (in_pktinfo));

    in_pktinfo packet {};
    packet.ipi_addr.s_addr = htonl (0xE00000E8u);

    // 300 fits in sixteen bits and passes unchanged; 70000 does not and becomes 70000 - 65536 =
    // 4464. An index above 65535 can therefore not be matched against the system's own number.
    for (const auto& [index, expected] : { std::pair<int, int> { 300, 300 }, { 70000, 4464 } })
    {
        packet.ipi_ifindex = index;
        std::memcpy (CMSG_DATA (item), &packet, sizeof (packet));

        aud_pktinfo_t info {};
        // in_pktinfo carries an address but no port, so the local port is passed separately in
        // network order. It then appears as 8705 in the destination's text.
        dante_api::readPacketInfoItems (message, htons (8705), AUD_PKTINFO_DESTINATION | AUD_PKTINFO_INTERFACE, info);
        EXPECT_EQ (info.interfaceIndex, expected) << index;

        char text[AUD_SOCKADDR_TEXT_SIZE];
        EXPECT_STREQ (aud_sockaddr_to_text (&info.destination, text, sizeof (text)), "224.0.0.232:8705 (len=16)");
    }
}
