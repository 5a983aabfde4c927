/*
 * Answers questions about a device's Dante side (speed, addresses, channels, audio format, online
 * state) by handing each to the mapped DiscoveredDevice. Getters that take an interface number
 * share askInterface, which checks the mapping first, then the number, and only then runs the
 * caller's lambda; the channel and device-wide getters test the pointer themselves. Those getters
 * store nothing in this object. The online state differs: its last value is kept here, so it can
 * still be answered once the mapping is gone.
 */
#include "containers/XBaseDevice.h"

#include "containers/DiscoveredDevice.h"
#include "foundation/XLog.h"

// The Dante getters always go through the mapped physical device, which asks
// its Dante proxy; without a mapped device each answers its unmapped value.

namespace
{
    // Accepts 0 and 1 only. Another number is logged under the getter that was asked: interface 2
    // in XgetDanteDeviceIp gives "XBaseDevice->XgetDanteDeviceIp: Invalid interface Number 2".
    bool isValidInterface (int interfaceNumber, const char* operation)
    {
        if (interfaceNumber == 0 || interfaceNumber == 1)
            return true;

        XUtility::XlogMessageString (XUtility::XlogError, juce::String ("XBaseDevice->") + operation
                                                              + ": Invalid interface Number " + juce::String (interfaceNumber));
        return false;
    }

    /** The physical device's answer for a valid interface; the unmapped value
        otherwise. An unmapped device logs nothing. */
    template <typename Result, typename Ask>
    Result askInterface (DiscoveredDevice* device, int interfaceNumber, const char* operation, Result unmapped, Ask ask)
    {
        // The null test must stay first: it keeps an unmapped device from logging even for a bad
        // number, and it guards the dereference below.
        if (device == nullptr || ! isValidInterface (interfaceNumber, operation))
            return unmapped;

        return ask (*device);
    }
}

juce::uint32 XBaseDevice::XgetDanteInterfaceSpeed (int interfaceNumber) const
{
    // The cast fixes Result, which is deduced from this argument alone: a plain 0 would make it
    // int and pass the speed through a signed type.
    return askInterface (getMappedPhysicalDevice(), interfaceNumber, "XgetDanteInterfaceSpeed", (juce::uint32) 0,
                         [=] (DiscoveredDevice& d) { return d.XgetDanteInterfaceSpeed (interfaceNumber); });
}

bool XBaseDevice::XgetDanteInterfaceOnline (int interfaceNumber) const
{
    // False can mean offline, no mapping or an invalid number; of the last two, only the invalid
    // number leaves a log line.
    return askInterface (getMappedPhysicalDevice(), interfaceNumber, "XgetDanteInterfaceOnline", false,
                         [=] (DiscoveredDevice& d) { return d.XgetDanteInterfaceOnline (interfaceNumber); });
}

std::optional<std::array<juce::uint8, 6>> XBaseDevice::XgetDanteDeviceMac (int interfaceNumber) const
{
    // The empty optional is spelled out with its type because std::nullopt would make Result
    // std::nullopt_t, which cannot hold an address.
    return askInterface (getMappedPhysicalDevice(), interfaceNumber, "XgetDanteDeviceMac",
                         std::optional<std::array<juce::uint8, 6>>(),
                         [=] (DiscoveredDevice& d) { return d.XgetDanteDeviceMac (interfaceNumber); });
}

bool XBaseDevice::XgetDanteDeviceDHCP (int interfaceNumber) const
{
    return askInterface (getMappedPhysicalDevice(), interfaceNumber, "XgetDanteDeviceDHCP", false,
                         [=] (DiscoveredDevice& d) { return d.XgetDanteDeviceDHCP (interfaceNumber); });
}

std::optional<std::array<juce::uint8, 4>> XBaseDevice::XgetDanteDeviceIp (int interfaceNumber) const
{
    return askInterface (getMappedPhysicalDevice(), interfaceNumber, "XgetDanteDeviceIp",
                         std::optional<std::array<juce::uint8, 4>>(),
                         [=] (DiscoveredDevice& d) { return d.XgetDanteDeviceIp (interfaceNumber); });
}

std::optional<std::array<juce::uint8, 4>> XBaseDevice::XgetDanteDeviceSubnetMask (int interfaceNumber) const
{
    return askInterface (getMappedPhysicalDevice(), interfaceNumber, "XgetDanteDeviceSubnetMask",
                         std::optional<std::array<juce::uint8, 4>>(),
                         [=] (DiscoveredDevice& d) { return d.XgetDanteDeviceSubnetMask (interfaceNumber); });
}

std::optional<std::array<juce::uint8, 4>> XBaseDevice::XgetDanteDeviceGateway (int interfaceNumber) const
{
    return askInterface (getMappedPhysicalDevice(), interfaceNumber, "XgetDanteDeviceGateway",
                         std::optional<std::array<juce::uint8, 4>>(),
                         [=] (DiscoveredDevice& d) { return d.XgetDanteDeviceGateway (interfaceNumber); });
}

juce::String XBaseDevice::XgetDanteTransmitChannelName (int channel) const
{
    auto* device = getMappedPhysicalDevice();
    // The channel number is passed on as it came; unlike the interface number, it is not
    // range-checked at this level.
    return device != nullptr ? device->XgetDanteTransmitChannelName (channel) : juce::String();
}

juce::String XBaseDevice::XgetDanteTransmitChannelLabel (int channel) const
{
    auto* device = getMappedPhysicalDevice();
    return device != nullptr ? device->XgetDanteTransmitChannelLabel (channel) : juce::String();
}

bool XBaseDevice::XgetDanteTransmitChannelMuteState (int channel) const
{
    auto* device = getMappedPhysicalDevice();
    // Reads as muted without a mapping: the null test yields true and ends the expression before
    // the pointer is used. The interface getters that return bool answer false in that case.
    return device == nullptr || device->XgetDanteTransmitChannelMuteState (channel);
}

juce::String XBaseDevice::XgetDanteDeviceName() const
{
    auto* device = getMappedPhysicalDevice();
    return device != nullptr ? device->XgetDanteDeviceName() : juce::String();
}

juce::int64 XBaseDevice::XgetDanteDeviceSamplingRate() const
{
    auto* device = getMappedPhysicalDevice();
    // Without a mapping the rate is 0, so a caller must not divide by it unchecked.
    return device != nullptr ? device->XgetDanteSamplingRate() : 0;
}

juce::int64 XBaseDevice::XgetDanteDeviceEncoding() const
{
    auto* device = getMappedPhysicalDevice();
    return device != nullptr ? device->XgetDanteDeviceEncoding() : 0;
}

juce::int64 XBaseDevice::XgetDanteDeviceFramesPerPacket() const
{
    auto* device = getMappedPhysicalDevice();
    return device != nullptr ? device->XgetDanteDeviceFramesPerPacket() : 0;
}

// Not const, unlike the getters above, because a call on a mapped device refreshes the stored
// state.
juce::uint8 XBaseDevice::XgetOnlineState()
{
    auto* device = getMappedPhysicalDevice();

    // Without a mapping the stored state is returned untouched: if the last mapped call stored 1,
    // the answer stays 1.
    if (device == nullptr)
        return getLastOnlineState();

    // A mapped device without a proxy counts as 0, and that replaces the stored state, so an
    // earlier 1 is lost. The proxy's state is asked for only after hasProxy has confirmed one.
    setLastOnlineState (device->hasProxy() ? device->getProxyOnlineState() : (juce::uint8) 0);
    return getLastOnlineState();
}
