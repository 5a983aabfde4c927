#pragma once

#include <vector>

/**
    Ports for network tests. A port picked here was free on every local
    address a moment ago: the probe socket does not allow address reuse, so
    no other socket (shared or not) held it. Nothing reserves it afterwards,
    but it lies below the range the system hands out itself, so that no
    socket bound to port 0 or connecting out takes it meanwhile.
*/
namespace XFreePort
{
    /** A UDP port that no socket of this machine holds now. 0 when none could be found. */
    int XpickFreeUdpPort();

    /** As many distinct UDP ports as asked, each free a moment ago, in rising
        order; fewer when not enough could be found. */
    std::vector<int> pickFreeUdpPorts (int count);

    /** A TCP port that no socket of this machine holds now. 0 when none could be found. */
    int pickFreeTcpPort();
}
