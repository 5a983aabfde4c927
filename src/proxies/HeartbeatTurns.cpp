/*
 * Decides, for each device and sending host, whether a heartbeat counts and whether information is
 * due. Both questions go through find, which makes or recycles the host's entry, so they share one
 * record but keep separate times in it. A heartbeat also triggers the sweep of quiet devices, at
 * most once per interval.
 */
#include "proxies/HeartbeatTurns.h"

#include <algorithm>

HeartbeatTurns::HeartbeatTurns (juce::int64 duplicateMilliseconds, juce::int64 intervalMilliseconds)
    : duplicateTime (duplicateMilliseconds), interval (intervalMilliseconds)
{
}

HeartbeatTurns::Host& HeartbeatTurns::find (juce::uint64 device, juce::uint32 host)
{
    auto& hosts = devices[device];

    for (auto& entry : hosts)
        if (entry.address == host)
            return entry;

    if ((int) hosts.size() < maximumHostsPerDevice)
        return hosts.emplace_back (Host { host });

    // The place of the host heard longest ago: it starts afresh when it comes again.
    auto& quietest = *std::min_element (hosts.begin(), hosts.end(),
                                        [] (const Host& a, const Host& b) { return a.lastTaken < b.lastTaken; });
    quietest = Host { host };
    return quietest;
}

bool HeartbeatTurns::take (juce::uint64 device, juce::uint32 host, juce::int64 time)
{
    // The sweep comes before find, as erasing a device would leave the reference to its entry
    // dangling.
    if (time >= nextSweep)
        forgetQuietDevices (time);

    auto& entry = find (device, host);

    // A refused duplicate leaves lastTaken alone, so the window runs from the last heartbeat
    // taken: with a duplicate time of 100 and one taken at 1000, 1060 is refused and 1110 taken.
    if (entry.lastTaken != 0 && time - entry.lastTaken < duplicateTime)
        return false;

    entry.lastTaken = time;
    return true;
}

bool HeartbeatTurns::takeInformationTurn (juce::uint64 device, juce::uint32 host, juce::int64 time)
{
    auto& entry = find (device, host);

    if (time - entry.lastDue <= interval)
        return false;

    entry.lastDue = time;
    return true;
}

void HeartbeatTurns::resetInformationTurns (juce::uint64 device)
{
    if (const auto found = devices.find (device); found != devices.end())
        for (auto& entry : found->second)
            entry.lastDue = 0;
}

void HeartbeatTurns::forgetQuietDevices (juce::int64 time)
{
    nextSweep = time + interval;

    for (auto it = devices.begin(); it != devices.end();)
    {
        const bool heard = std::any_of (it->second.begin(), it->second.end(),
                                        [&] (const Host& entry) { return time - entry.lastTaken <= interval; });
        it = heard ? std::next (it) : devices.erase (it);
    }
}
