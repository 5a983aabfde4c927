/*
 * Checks that asking several device UDP servers for one receive buffer size logs the system's
 * grant a single time, and that a server without a socket is passed over without a log line. Both
 * tests start capturing the log before the request and then ask the server directly what it
 * grants.
 */
#include "services/DeviceReceiveBuffer.h"

#include "transport/XUDPControllerServer.h"

#include "XFreePort.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST (DeviceReceiveBuffer, TheSystemsGrantIsLoggedOncePerSizeAsked)
{
    std::vector<std::unique_ptr<XUDPControllerServer>> servers;

    for (int i = 0; i < 3; ++i)
    {
        bool bound = false;
        servers.push_back (std::make_unique<XUDPControllerServer> (XFreePort::XpickFreeUdpPort(), bound));
        ASSERT_TRUE (bound);
    }

    const XLogCapture capture (3);
    // The grant is logged once per size, so a size already asked for in the same process would
    // leave no line to count here.
    constexpr int asked = 3 * 1024 * 1024 + 4096;     // a size no other test asks for

    for (auto& server : servers)
        DeviceReceiveBuffer::request (*server, asked);

    const auto granted = servers.front()->XrequestReceiveBuffer (asked);
    ASSERT_GT (granted, 0);

    const auto line = "DeviceReceiveBuffer::request: The device UDP ports asked for a receive buffer of "
                      + juce::String (asked) + " bytes; the system grants " + juce::String (granted) + " bytes";
    int lines = 0;

    for (const auto& message : capture.getMessages())
        lines += message.startsWith (line) ? 1 : 0;

    EXPECT_EQ (lines, 1) << capture.getMessages().joinIntoString ("\n");
}

TEST (DeviceReceiveBuffer, AServerWithoutSocketIsLeftAlone)
{
    // Address reuse lets a second server bind a port in use: one out of range makes one without socket.
    bool bound = true;
    XUDPControllerServer unbound (70000, bound);
    ASSERT_FALSE (bound);

    const XLogCapture capture (3);
    DeviceReceiveBuffer::request (unbound, 1 << 20);
    // A grant of 0 stands for no socket.
    EXPECT_EQ (unbound.XrequestReceiveBuffer (1 << 20), 0);
    EXPECT_TRUE (capture.getMessages().isEmpty());
}
