#include "XFreePort.h"

#include <juce_core/juce_core.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

namespace
{
    constexpr int lowestCandidate = 10000;
    constexpr int candidateTries = 50;

    /** The first port of the range the system hands out itself (a bind to port 0, an
        outgoing connection's own port). */
    int firstSystemChosenPort()
    {
        const auto range = juce::StringArray::fromTokens (juce::File ("/proc/sys/net/ipv4/ip_local_port_range")
                                                              .loadFileAsString(), true);
        const int first = range.isEmpty() ? 0 : range[0].getIntValue();
        return first > 0 ? first : 32768;
    }

    /** A port below that range, at random: a picked port is used a while later, and a socket
        the system places meanwhile, in this process or another, never lands there, while other
        tests picking at the same time rarely try the same one. 0 when the range leaves no room. */
    int candidatePort()
    {
        static const int first = firstSystemChosenPort();
        thread_local juce::Random random (juce::Time::getHighResolutionTicks() ^ ((juce::int64) ::getpid() << 20));

        return first > lowestCandidate + candidateTries ? lowestCandidate + random.nextInt (first - lowestCandidate) : 0;
    }

    /** Binds a probe without address reuse, so that it collides with every holder; the port
        it holds (the one asked for, or the system's choice for 0), or 0. */
    int probeUdp (int port)
    {
        juce::DatagramSocket probe (false);

        // JUCE makes its sockets reusable; the probe must not be.
        probe.setEnablePortReuse (false);
        return probe.bindToPort (port) ? juce::jmax (0, probe.getBoundPort()) : 0;
    }

    int probeTcp (int port)
    {
        const int probe = ::socket (AF_INET, SOCK_STREAM, 0);

        if (probe < 0)
            return 0;

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_ANY);
        address.sin_port = htons ((uint16_t) port);

        socklen_t length = sizeof (address);
        int bound = 0;

        if (::bind (probe, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
             && ::getsockname (probe, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            bound = ntohs (address.sin_port);

        ::close (probe);
        return bound;
    }

    /** A free port below the system's range, else one the system chooses. */
    int pickWith (int (*probe) (int))
    {
        for (int attempt = 0; attempt < candidateTries; ++attempt)
            if (const int candidate = candidatePort(); candidate > 0)
                if (const int port = probe (candidate); port > 0)
                    return port;

        for (int attempt = 0; attempt < 20; ++attempt)
            if (const int port = probe (0); port > 0)
                return port;

        return 0;
    }
}

namespace XFreePort
{
    int XpickFreeUdpPort()
    {
        return pickWith (probeUdp);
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
        return pickWith (probeTcp);
    }
}
