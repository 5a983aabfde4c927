#pragma once

#include "dante_api/AudSockets.h"

#include <sys/socket.h>

namespace dante_api
{
    /**
        Fills the destination and arrival interface of a packet-information
        record from the control data of a received message, for the items in
        wanted, and adds the flags of those it found. The destination takes
        the socket's own port (network order). Stateless; any thread.
    */
    void readPacketInfoItems (const msghdr& message, uint16_t socketPort, uint32_t wanted, aud_pktinfo_t& info);
}
