/*
 * Holds the bounds checks of the rack identity's array fields: setters ignore a slot or interface
 * out of range and getters answer with an empty value.
 */
#include "proxies/identity/XDravikDeviceID.h"

#include <algorithm>

namespace
{
    // Has static storage, so the pointer XgetDanteMAC returns for a bad index stays valid and
    // callers can read six bytes without a null test.
    constexpr juce::uint8 noMac[6] = {};
}

void XDravikDeviceID::XsetDNSServerIP (const juce::uint8* addressBytes)
{
    if (addressBytes != nullptr)
        std::copy (addressBytes, addressBytes + 4, dnsIp);
}

void XDravikDeviceID::XsetDanteMAC (int index, const juce::uint8* macBytes)
{
    if (macBytes != nullptr && juce::isPositiveAndBelow (index, XnumDanteInterfaces))
        std::copy (macBytes, macBytes + 6, danteMacs[index]);
}

const juce::uint8* XDravikDeviceID::XgetDanteMAC (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, XnumDanteInterfaces) ? danteMacs[index] : noMac;
}

void XDravikDeviceID::XsetCardValue (int slot, juce::int32 card) noexcept
{
    if (isSlot (slot))
        cardValues[slot] = card;
}

juce::int32 XDravikDeviceID::XgetCardValue (int slot) const noexcept
{
    return isSlot (slot) ? cardValues[slot] : 0;
}

void XDravikDeviceID::XsetCardVersion (int slot, const juce::String& text)
{
    if (isSlot (slot))
        cardVersions[slot] = text;
}

juce::String XDravikDeviceID::XgetCardVersion (int slot) const
{
    return isSlot (slot) ? cardVersions[slot] : juce::String();
}
