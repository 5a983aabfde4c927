#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    The network settings of a compact device on their way to its proxy: the
    device's current address, mask, gateway, DHCP flag and DNS server, and the requested
    ones for each of its two interfaces. Addresses are four bytes, first
    octet first. Every field is 0 after construction.

    Reference-counted: the physical compact device fills it (current values
    from its proxy, requested ones from the network dialog) and passes it to
    the proxy's network-setup command. One thread at a time. Never fails.
*/
class XTavrinNetworkConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XTavrinNetworkConfig>;
    using Address = std::array<juce::uint8, 4>;

    XTavrinNetworkConfig() = default;

    Address currentIPAddress {};
    Address currentSubnetMask {};
    Address currentGateway {};
    juce::uint8 currentDHCP = 0;

    /** The DNS server the device itself uses (the rack family sends it with its address). */
    Address currentDNS {};

    /** Index 0 is interface 1, index 1 interface 2. */
    std::array<Address, 2> requestedIPAddress {};
    std::array<Address, 2> requestedSubnetMask {};
    std::array<Address, 2> requestedGateway {};
    std::array<juce::uint8, 2> requestedDHCP {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTavrinNetworkConfig)
};
