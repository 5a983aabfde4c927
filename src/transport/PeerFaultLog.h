#pragma once

#include <juce_core/juce_core.h>

/**
    The lines about bytes a peer sent that could not be taken (a frame too
    short, a target that cannot be read, a reply that is no frame): every
    datagram or reply may bring one, so they go to the network error log,
    limited by kind (XlogNetworkError), never one line per message. Their
    source is the sender of the datagram being delivered on this thread
    (DatagramSource) when there is one.

    Thread: any.
*/
namespace PeerFaultLog
{
    /** Logs kind + detail as an error line; kind is the fixed text that names
        the fault where it was met ("Class->method: fault"), detail what
        varies (a length, a value), which the limit does not look at. */
    void logError (const juce::String& kind, const juce::String& detail = {});
}
