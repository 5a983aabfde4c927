#include "gui/dialogs/DialogAddressText.h"
#include "foundation/XAddressConversions.h"

namespace DialogAddressText
{
juce::String toText (const Address& address)
{
    // XipToString prints the byte at the highest address first, so it gets
    // the text-order bytes reversed.
    const juce::uint8 reversed[4] = { address[3], address[2], address[1], address[0] };
    return XUtility::XipToString (reversed);
}

juce::String toText (const std::optional<Address>& address)
{
    return address.has_value() ? toText (*address) : juce::String();
}
}
