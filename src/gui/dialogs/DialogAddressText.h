#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

/**
    IPv4 addresses as the set-up screens hold and show them: four bytes in
    text order (byte 0 is the first number), as XUtility::XparseIPAddress
    writes them and the device proxies report them. Stateless; any thread.
*/
namespace DialogAddressText
{
    using Address = std::array<juce::uint8, 4>;

    /** The dotted text of the address. */
    juce::String toText (const Address& address);

    /** The dotted text, or the empty text for an address the device does not report. */
    juce::String toText (const std::optional<Address>& address);
}
