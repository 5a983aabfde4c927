#pragma once

#include "XCommandSession.h"
#include "XFakeDeviceFarm.h"

#include <memory>
#include <string>
#include <vector>

//==============================================================================
/**
    An XFakeDeviceFarm run by the fake_device_farm program in a process of its
    own, as the devices of a real network are other machines. Loopback only;
    the services' ports are given at construction.

    Every wait is bounded: a program that does not answer in time counts as
    failed, and destruction ends its input, gives it a few seconds to stop and
    then kills it. The program also ends by itself when the test's process
    dies (its input ends). Thread: the creating thread only.
*/
class XFakeDeviceFarmProcess
{
public:
    XFakeDeviceFarmProcess (const std::string& program, int rackCount, int compactCount,
                            const juce::String& computerMacText, int rackServicePort, int compactServicePort,
                            int periodMilliseconds, const XFakeDeviceModels& models = {});
    ~XFakeDeviceFarmProcess();

    /** True when the program runs and bound every socket. */
    bool isReady() const noexcept                   { return compactPort > 0; }

    /** The UDP port where the compact devices hear the compact service. */
    int getCompactPort() const noexcept             { return compactPort; }

    /** The TCP port every compact device listens on at its address; 0 without compact devices. */
    int getCompactTcpPort() const noexcept          { return compactTcpPort; }

    /** The control port of the rack device of the index, at its address; 0 when not ready. */
    int getRackPort (int index) const;

    /** Starts the heartbeats; false when the program did not confirm it in time. */
    bool start();

    /** No more heartbeats (answers go on); false when the program did not confirm it in time. */
    bool stopBeating();

private:
    bool command (const std::string& line);

    std::unique_ptr<XCommandSession> session;
    int compactPort = 0, compactTcpPort = 0;
    std::vector<int> rackPorts;
};
