#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Lines about what peers on the network did wrong, rate-limited by kind:
    any host, or any number of hosts, can send a flood of bad messages, and
    each would otherwise write a line.

    For each kind (a fixed text naming the fault and where it was met), at
    most linesPerKind lines of an interval are written, at most one of them
    for each source (a peer's address, or where its messages came in when the
    address is not known); the others are counted and dropped, and the next
    line of the kind that is written ends with " (" + count + " similar
    suppressed)". So the lines a kind writes do not grow with the number of
    hosts that cause it. At most maximumSources sources and maximumKinds kinds
    are tracked; beyond that their lines share one entry. A suppressed error
    line still counts for the thread's ScopedErrorCount.

    Thread: any thread.
*/
namespace XUtility
{
    /** The most lines of one kind written in an interval. */
    constexpr int networkErrorLinesPerKind = 4;

    /** Logs the text at the level unless its kind has had its lines, or the
        source its line, in the current interval. */
    void XlogNetworkError (int level, const juce::String& source, const juce::String& kind, const juce::String& text);

    /** A monotonic count of milliseconds, which the intervals are measured by. */
    using NetworkErrorLogClock = std::function<juce::uint32()>;

    /** Forgets every source and kind and sets the interval (10000 ms at
        start) and the clock (none: juce::Time::getMillisecondCounter). Tests
        shorten the interval, or give a clock of their own so that an interval
        passes when they say. The clock is read under the log's lock: it must
        not log. */
    void XresetNetworkErrorLog (int intervalMilliseconds = 10000, NetworkErrorLogClock clock = {});
}
