/*
 * Decides by plain address comparison whether a report about a device is accepted, and logs a
 * network error when it refuses one.
 */
#include "services/ListedSource.h"

#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"

bool ListedSource::admits (const juce::String& origin, const juce::String& what, juce::uint64 key,
                           const juce::String& listedAddress, const juce::String& sourceAddress)
{
    if (listedAddress.isEmpty() || sourceAddress == listedAddress)
        return true;

    // The kind names no device or address, so refusals of the same report from different devices
    // share one kind.
    const auto kind = origin + ": " + what + " of a listed device from another host";
    const auto sender = sourceAddress.isEmpty() ? juce::String ("an unknown sender") : sourceAddress;
    // The key is written as twelve upper-case hex digits: 0x1a2b3c becomes 0000001A2B3C's
    // twelve-digit form, 0000001A2B3C.
    XUtility::XlogNetworkError (XUtility::XlogError, sourceAddress, kind,
                                kind + ": device " + juce::String::toHexString ((juce::int64) key).paddedLeft ('0', 12).toUpperCase()
                                    + " is listed at " + listedAddress + ", the report came from " + sender + ". Ignored");
    return false;
}
