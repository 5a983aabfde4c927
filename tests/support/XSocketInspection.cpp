/*
 * Finds a socket without its owner's help by trying descriptor numbers from 0 upwards, and reads
 * the broadcast option of the first match.
 */
#include "XSocketInspection.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace XSocketInspection
{
    std::optional<bool> allowsBroadcast (int boundPort)
    {
        const auto highest = (int) sysconf (_SC_OPEN_MAX);

        // The cap bounds the scan where the descriptor limit is huge.
        for (int handle = 0; handle < highest && handle < 65536; ++handle)
        {
            int type = 0;
            socklen_t length = sizeof (type);

            // Also fails for closed numbers and for descriptors that are no sockets, which skips
            // them.
            if (getsockopt (handle, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_DGRAM)
                continue;

            sockaddr_in address {};
            socklen_t addressLength = sizeof (address);

            // The port is stored in network byte order.
            if (getsockname (handle, reinterpret_cast<sockaddr*> (&address), &addressLength) != 0
                || address.sin_family != AF_INET || ntohs (address.sin_port) != boundPort)
                continue;

            int broadcast = 0;
            length = sizeof (broadcast);

            if (getsockopt (handle, SOL_SOCKET, SO_BROADCAST, &broadcast, &length) != 0)
                return std::nullopt;

            return broadcast != 0;
        }

        return std::nullopt;
    }
}
