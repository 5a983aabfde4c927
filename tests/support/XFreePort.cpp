#include "XFreePort.h"

#include <juce_core/juce_core.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

namespace XFreePort
{
    int XpickFreeUdpPort()
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            juce::DatagramSocket probe (false);

            // JUCE makes its sockets reusable; the probe must not be, so that it collides with every holder.
            probe.setEnablePortReuse (false);

            if (probe.bindToPort (0))
            {
                const int port = probe.getBoundPort();

                if (port > 0)
                    return port;
            }
        }

        return 0;
    }

    std::vector<int> pickFreeUdpPorts (int count)
    {
        // The system may hand the same free port out twice in a row.
        std::set<int> ports;

        for (int attempt = 0; attempt < count * 8 && (int) ports.size() < count; ++attempt)
            if (const int port = XpickFreeUdpPort(); port > 0)
                ports.insert (port);

        return { ports.begin(), ports.end() };
    }

    int pickFreeTcpPort()
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            // A plain socket without address reuse, so that it collides with every holder.
            const int probe = ::socket (AF_INET, SOCK_STREAM, 0);

            if (probe < 0)
                continue;

            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_ANY);
            address.sin_port = 0;

            socklen_t length = sizeof (address);
            int port = 0;

            if (::bind (probe, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
                 && ::getsockname (probe, reinterpret_cast<sockaddr*> (&address), &length) == 0)
                port = ntohs (address.sin_port);

            ::close (probe);

            if (port > 0)
                return port;
        }

        return 0;
    }
}
