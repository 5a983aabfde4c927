/*
 * Keeps one record per waiting device in entries and mirrors it in three ordered indexes: devices
 * by time last heard, the same within each host, and hosts by their count. Records come in through
 * add and go out through forget, and both end with recount so that the host ranking matches the
 * per-host sets. The time indexes find a device by its stored lastHeard, so that time and both
 * indexes must change together.
 */
#include "proxies/UnconfirmedDevices.h"

UnconfirmedDevices::Outcome UnconfirmedDevices::admit (juce::uint64 key, const juce::String& host, juce::int64 time)
{
    if (contains (key))
        return { Admission::waiting, {} };

    const int own = countOf (host);

    if (own >= maximumPerHost)
        return { Admission::hostFull, {} };

    if (size() < maximumInAll)
    {
        add (key, host, time);
        return { Admission::added, {} };
    }

    // Full: the host with the most gives up the device it has not been heard of longest.
    const auto& [most, busiest] = *hostsByCount.rbegin();

    // Two is the smallest gap at which a swap evens things out: 5 against 3 becomes 4 against 4,
    // while 5 against 4 would only trade the two counts.
    if (most - own < 2)
        return { Admission::allFull, {} };

    // The key is copied because forget erases the set element it comes from; busiest refers into
    // hostsByCount, whose element goes too, so it must not be used after that call.
    const auto displaced = byHost.at (busiest).begin()->second;
    forget (displaced);
    add (key, host, time);
    return { Admission::added, displaced };
}

void UnconfirmedDevices::add (juce::uint64 key, const juce::String& host, juce::int64 time)
{
    entries[key] = { host, time, {} };
    byLastHeard.emplace (time, key);

    auto& heard = byHost[host];
    const int previous = (int) heard.size();
    heard.emplace (time, key);
    recount (host, previous);
}

bool UnconfirmedDevices::contains (juce::uint64 key) const
{
    return entries.count (key) > 0;
}

int UnconfirmedDevices::countOf (const juce::String& host) const
{
    const auto found = byHost.find (host);
    return found != byHost.end() ? (int) found->second.size() : 0;
}

void UnconfirmedDevices::noteHeard (juce::uint64 key, juce::int64 time)
{
    const auto found = entries.find (key);

    if (found == entries.end() || found->second.lastHeard == time)
        return;

    auto& entry = found->second;
    auto& heard = byHost.at (entry.host);
    // The old pairs are erased before lastHeard is overwritten, as the old time is part of their
    // key.
    byLastHeard.erase ({ entry.lastHeard, key });
    heard.erase ({ entry.lastHeard, key });
    entry.lastHeard = time;
    byLastHeard.emplace (time, key);
    heard.emplace (time, key);
}

bool UnconfirmedDevices::forget (juce::uint64 key)
{
    const auto found = entries.find (key);

    if (found == entries.end())
        return false;

    const auto host = found->second.host;
    const auto lastHeard = found->second.lastHeard;
    entries.erase (found);
    byLastHeard.erase ({ lastHeard, key });

    auto& heard = byHost.at (host);
    const int previous = (int) heard.size();
    heard.erase ({ lastHeard, key });
    recount (host, previous);

    if (heard.empty())
        byHost.erase (host);

    return true;
}

void UnconfirmedDevices::recount (const juce::String& host, int previousCount)
{
    // For a host's first device the previous count is 0, and no such pair is stored, so this
    // erases nothing.
    hostsByCount.erase ({ previousCount, host });
    const int count = countOf (host);

    if (count > 0)
        hostsByCount.emplace (count, host);
}

std::vector<juce::uint64> UnconfirmedDevices::takeExpired (juce::int64 time)
{
    std::vector<juce::uint64> expired;

    // The longest quiet device comes first, so the loop can stop at the first one still within its
    // lifetime: heard at 1000, a device expires at 61000.
    while (! byLastHeard.empty() && time - byLastHeard.begin()->first >= lifetimeMilliseconds)
    {
        const auto key = byLastHeard.begin()->second;
        forget (key);
        expired.push_back (key);
    }

    return expired;
}

bool UnconfirmedDevices::takeTestTurn (juce::uint64 key, juce::int64 time)
{
    const auto found = entries.find (key);

    if (found == entries.end())
        return false;

    auto& lastTest = found->second.lastTest;

    if (lastTest.has_value() && time - *lastTest < testIntervalMilliseconds)
        return false;

    lastTest = time;
    return true;
}
