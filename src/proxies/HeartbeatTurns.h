#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <vector>

/**
    When each rack device's heartbeats were last taken and its information
    last due, kept for each host that sent them (the datagram's sender).

    A heartbeat from the same host within the duplicate time of the last one
    taken is that heartbeat come again (on another interface), and a device's
    information is due once in the interval for each host: a host sending
    heartbeats that name another's device neither makes the device's own
    heartbeats duplicates nor takes their turns.

    Bounded: a device keeps at most maximumHostsPerDevice hosts (a new one
    takes the place of the one heard longest ago), and a device none of whose
    hosts was heard within the interval is forgotten, which changes no answer.

    Not locked: its owner's lock guards it.
*/
class HeartbeatTurns
{
public:
    static constexpr int maximumHostsPerDevice = 8;

    HeartbeatTurns (juce::int64 duplicateMilliseconds, juce::int64 intervalMilliseconds);

    /** Takes a heartbeat of the device from the host (an IPv4 address as a
        number; 0 for unknown) at the time; false, changing nothing, for a
        duplicate. */
    bool take (juce::uint64 device, juce::uint32 host, juce::int64 time);

    /** Whether the device's information is due for the host at the time:
        when more than the interval has passed since it last was. The next
        interval then starts. */
    bool takeInformationTurn (juce::uint64 device, juce::uint32 host, juce::int64 time);

    /** Makes the device's information due for each host at its next heartbeat. */
    void resetInformationTurns (juce::uint64 device);

private:
    struct Host
    {
        juce::uint32 address = 0;
        juce::int64 lastTaken = 0;
        juce::int64 lastDue = 0;    // 0: never due yet
    };

    /** The host's entry of the device, made when absent. */
    Host& find (juce::uint64 device, juce::uint32 host);

    void forgetQuietDevices (juce::int64 time);

    const juce::int64 duplicateTime, interval;
    std::unordered_map<juce::uint64, std::vector<Host>> devices;
    juce::int64 nextSweep = 0;
};
