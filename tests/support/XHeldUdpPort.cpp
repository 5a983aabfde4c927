/*
 * Binds a UDP socket on construction and keeps it open, and so the port taken, until destruction.
 */
#include "XHeldUdpPort.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

XHeldUdpPort::XHeldUdpPort (int port, Address address) : handle (::socket (AF_INET, SOCK_DGRAM, 0))
{
    sockaddr_in bound {};
    bound.sin_family = AF_INET;
    bound.sin_port = htons ((uint16_t) port);
    bound.sin_addr.s_addr = htonl (address == Address::loopback ? INADDR_LOOPBACK : INADDR_ANY);
    // After a refused bind the socket stays open until the destructor closes it.
    held = handle >= 0 && ::bind (handle, reinterpret_cast<sockaddr*> (&bound), sizeof (bound)) == 0;
}

XHeldUdpPort::~XHeldUdpPort()
{
    if (handle >= 0)
        ::close (handle);
}
