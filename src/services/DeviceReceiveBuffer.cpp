/*
 * Asks a UDP server's socket for a receive buffer and logs the size granted, once for each
 * distinct pair of sizes asked and granted.
 */
#include "services/DeviceReceiveBuffer.h"

#include "transport/XUDPServer.h"

#include "foundation/XLog.h"

#include <mutex>
#include <set>
#include <utility>

namespace DeviceReceiveBuffer
{
    void request (XUDPServer& server, int bytes)
    {
        const int granted = server.XrequestReceiveBuffer (bytes);

        // Zero or less gives no size to report: nothing is logged or remembered.
        if (granted <= 0)
            return;

        static std::mutex loggedLock;
        static std::set<std::pair<int, int>> logged;

        {
            // Guards the set across servers' threads, and is released before the line is built and
            // logged.
            const std::lock_guard<std::mutex> guard (loggedLock);

            // A repeated pair stops here: 1000 asked and 2000 granted logs once, but a later grant
            // of 1500 logs again.
            if (! logged.insert ({ bytes, granted }).second)
                return;
        }

        const auto line = "DeviceReceiveBuffer::request: The device UDP ports asked for a receive buffer of "
                          + juce::String (bytes) + " bytes; the system grants " + juce::String (granted) + " bytes";

        // A full grant is reported as twice the size asked (half of it the
        // system's bookkeeping): less than the size means it was capped.
        if (granted < bytes)
            XUtility::XlogMessageString (XUtility::XlogWarning,
                                         line + ". A burst of heartbeats beyond that is lost; the system's limit"
                                                " (net.core.rmem_max) caps the buffer");
        else
            XUtility::XlogMessageString (XUtility::XlogInfo, line);
    }
}
