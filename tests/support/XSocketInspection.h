#pragma once

#include <optional>

/**
    Looks at this process's own sockets, for tests of options that no call
    reports back.
*/
namespace XSocketInspection
{
    /** Whether the IPv4 datagram socket of this process bound to the local port
        may broadcast; nothing when no such socket is open. */
    std::optional<bool> allowsBroadcast (int boundPort);
}
