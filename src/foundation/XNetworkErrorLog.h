#pragma once

#include <juce_core/juce_core.h>

/**
    Lines about what peers on the network did wrong, rate-limited: any host
    can send a flood of bad messages, and each would otherwise write a line.

    For each source (a peer's address, or where its messages came in when the
    address is not known) and kind (a fixed text naming the fault), the first
    line of an interval is written as given; the others of that interval are
    counted and dropped, and the next line written for that source and kind
    ends with " (" + count + " similar suppressed)". At most maximumSources
    sources and kinds are tracked; beyond that their lines share one entry.

    Thread: any thread.
*/
namespace XUtility
{
    /** Logs the text at the level unless the source and kind had a line in the current interval. */
    void XlogNetworkError (int level, const juce::String& source, const juce::String& kind, const juce::String& text);

    /** Forgets every source and kind and sets the interval (10000 ms at start; tests shorten it). */
    void XresetNetworkErrorLog (int intervalMilliseconds = 10000);
}
