/*
 * Turns a fault in received bytes into an error line that names the sender.
 */
#include "transport/PeerFaultLog.h"

#include "transport/DatagramSource.h"

#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"

void PeerFaultLog::logError (const juce::String& kind, const juce::String& detail)
{
    // Null outside a datagram delivery, hence the fallback text.
    const auto source = DatagramSource::current();
    XUtility::XlogNetworkError (XUtility::XlogError, source.isNull() ? juce::String ("unknown peer") : source.toString(),
                                kind, kind + detail);
}
