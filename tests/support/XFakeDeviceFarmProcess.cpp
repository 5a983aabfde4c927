/*
 * Launches the farm program through a command session and speaks its line protocol: the
 * constructor takes the ports from the first line, and each later command is a line sent and an
 * "ok" awaited. A compact port above 0 is what marks the farm as ready, so a failed construction
 * leaves or resets it to 0.
 */
#include "XFakeDeviceFarmProcess.h"

#include <cstdlib>
#include <sstream>

namespace
{
    // Binding hundreds of sockets under a sanitizer on a busy machine.
    constexpr int readyMilliseconds = 20000;
    constexpr int answerMilliseconds = 5000;
    constexpr int stopMilliseconds = 5000;
}

XFakeDeviceFarmProcess::XFakeDeviceFarmProcess (const std::string& program, int rackCount, int compactCount,
                                                const juce::String& computerMacText, int rackServicePort,
                                                int compactServicePort, int periodMilliseconds,
                                                const XFakeDeviceModels& models)
    : session (std::make_unique<XCommandSession> (std::vector<std::string> {
          program, std::to_string (rackCount), std::to_string (compactCount), computerMacText.toStdString(),
          std::to_string (rackServicePort), std::to_string (compactServicePort),
          std::to_string (periodMilliseconds), models.rack.toStdString(), models.compact.toStdString() }))
{
    const auto line = session->receiveLine (readyMilliseconds);
    const std::string ready = "ready ";

    if (! line || line->rfind (ready, 0) != 0)
        return;

    // With two racks, "ready 40000 40001 40002 40003" gives compact port 40000, TCP port 40001 and
    // rack ports 40002 and 40003.
    std::istringstream ports (line->substr (ready.size()));
    ports >> compactPort >> compactTcpPort;

    for (int port = 0; ports >> port;)
        rackPorts.push_back (port);

    // A line with too few or too many rack ports makes the whole farm not ready.
    if ((int) rackPorts.size() != rackCount)
        compactPort = 0;
}

int XFakeDeviceFarmProcess::getRackPort (int index) const
{
    return index >= 0 && index < (int) rackPorts.size() ? rackPorts[(size_t) index] : 0;
}

XFakeDeviceFarmProcess::~XFakeDeviceFarmProcess()
{
    session->finish (stopMilliseconds);
}

bool XFakeDeviceFarmProcess::start()
{
    return command ("start");
}

bool XFakeDeviceFarmProcess::stopBeating()
{
    return command ("quiet");
}

bool XFakeDeviceFarmProcess::command (const std::string& line)
{
    // Stops at the first failure, so nothing is awaited after a failed send; a missing answer
    // compares unequal to "ok".
    return isReady() && session->send (line + "\n") && session->receiveLine (answerMilliseconds) == std::string ("ok");
}
