/*
 * Opens bound, non-blocking IPv4 sockets and reports their ports. A caller binds with openBound,
 * asks boundPort which port the system chose if it passed 0, and owns the returned handle, which
 * it must close.
 */
#include "XLoopbackSockets.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace XLoopbackSockets
{
    sockaddr_in addressOf (const juce::String& dotted, int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET, dotted.toRawUTF8(), &address.sin_addr);
        return address;
    }

    int openBound (int type, const juce::String& dotted, int port)
    {
        const int handle = ::socket (AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

        if (handle < 0)
            return -1;

        // This has to be set before bind, which is where the address conflict is decided.
        const int reuse = 1;
        ::setsockopt (handle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof (reuse));
        const auto address = addressOf (dotted, port);

        if (::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (handle);
            return -1;
        }

        return handle;
    }

    int boundPort (int handle)
    {
        sockaddr_in address {};
        socklen_t length = sizeof (address);
        // The port comes back in network byte order, hence ntohs.
        return ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0 ? ntohs (address.sin_port) : 0;
    }
}
