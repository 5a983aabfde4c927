/*
 * Keeps the version and target address together with their text forms, which the setters refresh.
 */
#include "proxies/identity/XIP232DeviceID.h"

#include <algorithm>

XIP232DeviceID::XIP232DeviceID()
{
    XsetDHCP (false);
}

juce::String XIP232DeviceID::XgetVersion() const
{
    return versionText;
}

void XIP232DeviceID::XsetVersionNumber (juce::uint8 number)
{
    versionNumber = number;
    // High four bits, a dot, then the low four in decimal: 0x2A gives "2.10".
    versionText = juce::String (number >> 4) + "." + juce::String (number & 0x0F);
}

void XIP232DeviceID::XsetTargetIP (const juce::uint8* addressBytes)
{
    jassert (addressBytes != nullptr);

    if (addressBytes == nullptr)
        return;

    std::copy (addressBytes, addressBytes + 4, targetIp);
    targetIpText = xformatAddress (targetIp);
}
