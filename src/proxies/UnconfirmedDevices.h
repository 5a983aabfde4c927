#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

/**
    The devices a proxy manager knows only from reports that anyone on the
    network could have sent (a rack's heartbeat, a compact device's
    information), until each has answered at the address reported: a rack
    its information read, a compact device a TCP test. Meanwhile the manager
    lists such a device offline, reads none of its files, opens no
    connection for it and leaves it out of the known-device list. Both
    families keep theirs by this one rule.

    Anyone can report devices, so they are bounded, each counted against the
    host that sent its first report (the datagram's sender), whatever
    address the report names:
      - at most maximumPerHost of one host;
      - at most maximumInAll in all; once that many wait, a host with at
        least two fewer than the host with the most takes the place of that
        host's device heard longest ago, so that hosts reporting without end
        share the places and none keeps another's devices out (hosts with
        shares that differ by one take nobody's place, so that a steady
        flood does not turn the devices over);
      - a device not heard for lifetimeMilliseconds is forgotten
        (takeExpired): no device may be behind it any more. One that keeps
        being heard stays, however long it does not answer.
    A device that waits is due a test when it is admitted and then at most
    once per testIntervalMilliseconds (takeTestTurn).

    Times are milliseconds of the owner's monotonic clock. Not locked: the
    owner's lock guards it. Nothing here fails; admit says why it refused.
*/
class UnconfirmedDevices
{
public:
    static constexpr int maximumPerHost = 64;
    static constexpr int maximumInAll = 1024;
    static constexpr juce::int64 lifetimeMilliseconds = 60000;
    static constexpr juce::int64 testIntervalMilliseconds = 10000;

    enum class Admission
    {
        added,          // it waits now (displaced, when set, gave up its place)
        waiting,        // it was waiting already: nothing changed
        hostFull,       // refused: its host has maximumPerHost waiting
        allFull         // refused: maximumInAll wait, no host has two more than its host
    };

    struct Outcome
    {
        Admission admission = Admission::added;

        /** The device forgotten to make room, whose proxy is to go. */
        std::optional<juce::uint64> displaced;
    };

    /** Takes the device, first reported by the host at the time, as one that waits. */
    Outcome admit (juce::uint64 key, const juce::String& host, juce::int64 time);

    /** Whether the device waits. */
    bool contains (juce::uint64 key) const;

    /** The device, if it waits, was heard at the time. */
    void noteHeard (juce::uint64 key, juce::int64 time);

    /** Forgets the device (it answered, or its proxy went); false when it did not wait. */
    bool forget (juce::uint64 key);

    /** Forgets the devices not heard for their lifetime at the time and gives their keys. */
    std::vector<juce::uint64> takeExpired (juce::int64 time);

    /** Whether the device, if it waits, is due a test at the time; the next interval then starts. */
    bool takeTestTurn (juce::uint64 key, juce::int64 time);

    int size() const noexcept               { return (int) entries.size(); }

    /** The devices of the host that wait. */
    int countOf (const juce::String& host) const;

private:
    using Heard = std::set<std::pair<juce::int64, juce::uint64>>;   // (last heard, key), longest quiet first

    struct Entry
    {
        juce::String host;
        juce::int64 lastHeard = 0;
        std::optional<juce::int64> lastTest;
    };

    void add (juce::uint64 key, const juce::String& host, juce::int64 time);

    /** Moves the host's place in hostsByCount after its count changed from the one given. */
    void recount (const juce::String& host, int previousCount);

    std::unordered_map<juce::uint64, Entry> entries;
    Heard byLastHeard;
    std::map<juce::String, Heard> byHost;
    std::set<std::pair<int, juce::String>> hostsByCount;    // (count, host), fewest first
};
