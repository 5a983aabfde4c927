/*
 * Keeps one sender address per thread, which a ScopedDelivery sets for its lifetime and listeners
 * called meanwhile can read.
 */
#include "transport/DatagramSource.h"

#include "foundation/XAddressConversions.h"

namespace
{
    thread_local juce::IPAddress deliveredFrom;
}

juce::IPAddress DatagramSource::current() noexcept
{
    return deliveredFrom;
}

bool DatagramSource::isFrom (const juce::String& dottedAddress)
{
    juce::uint8 claimed[4] {};

    if (deliveredFrom.isNull() || ! XUtility::XparseIPAddress (dottedAddress, claimed))
        return false;

    return deliveredFrom == juce::IPAddress (claimed);
}

// Remembering the previous source lets deliveries nest: when an inner one ends, the outer one's
// source is back.
DatagramSource::ScopedDelivery::ScopedDelivery (const juce::IPAddress& source) noexcept
    : previous (deliveredFrom)
{
    deliveredFrom = source;
}

DatagramSource::ScopedDelivery::~ScopedDelivery()
{
    deliveredFrom = previous;
}
