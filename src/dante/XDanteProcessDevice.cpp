/*
 * Keeps one device record's values current and tells the caller whether an update changed
 * anything, so that repeats can be told from real changes. Channel and interface setters share one
 * path: the index is checked first, then the new value is compared with the stored one and written
 * only if it differs. A false result therefore means either a refused index or an unchanged value,
 * and only the log tells them apart. The background request id has its own methods, which take the
 * lock; the setters take none and rely on running on one thread.
 */
#include "dante/XDanteProcessDevice.h"

#include "foundation/XLog.h"

namespace
{
    // Channels count from 0, so 127 passes while 128 and -1 are refused. Callers must check before
    // casting to size_t, because -1 would turn into a huge array index. The index is appended
    // directly to badIndexText, which is why those texts end in a space.
    bool validChannel (int channel, const char* badIndexText)
    {
        if (channel >= 0 && channel < XDanteProcessDevice::maxChannels)
            return true;

        XUtility::XlogMessageString (XUtility::XlogError, juce::String (badIndexText) + juce::String (channel));
        return false;
    }

    bool validInterface (int interfaceIndex, const char* badIndexText)
    {
        if (interfaceIndex >= 0 && interfaceIndex < XDanteProcessDevice::maxInterfaces)
            return true;

        XUtility::XlogMessageString (XUtility::XlogError, juce::String (badIndexText) + juce::String (interfaceIndex));
        return false;
    }

    // Addresses arrive as 32-bit values whose first byte is the most significant.
    XDanteIPv4 addressBytes (juce::uint32 address)
    {
        // Each cast keeps the low 8 bits of the shifted value: 0xC0A8010A gives 192, 168, 1, 10.
        return { (juce::uint8) (address >> 24), (juce::uint8) (address >> 16), (juce::uint8) (address >> 8), (juce::uint8) address };
    }

    // Both arguments must have exactly the same type for T to be deduced, so a value of another
    // width fails to compile instead of being narrowed silently.
    template <typename T>
    bool store (T& field, const T& value)
    {
        return XDanteProcessDevice::updateField (field, value);
    }
}

//==============================================================================
bool XDanteProcessDevice::XupdateTransmitChannelName (int channel, const juce::String& channelName, const juce::String& label)
{
    if (! validChannel (channel, "XDanteProcessDevice->XupdateTransmitChannelName: Invalid Out Channel "))
        return false;

    // Name and label count as one value: a change in either stores both and gives a single true.
    if (txChannelName[(size_t) channel] == channelName && txChannelLabel[(size_t) channel] == label)
        return false;

    txChannelName[(size_t) channel] = channelName;
    txChannelLabel[(size_t) channel] = label;
    return true;
}

// The format is compared and kept as a pointer, not by content, and the record does not own it.
// Another format object with equal contents therefore counts as a change.
bool XDanteProcessDevice::XupdateTransmitChannelInfo (int channel, const dr_format_t* format, bool enabled, bool muted)
{
    if (! validChannel (channel, "XDanteProcessDevice->XupdateTransmitChannelInfo: Invalid Out Channel "))
        return false;

    const auto i = (size_t) channel;

    if (txChannelFormat[i] == format && txChannelEnabled[i] == enabled && txChannelMuted[i] == muted)
        return false;

    txChannelFormat[i] = format;
    txChannelEnabled[i] = enabled;
    txChannelMuted[i] = muted;
    return true;
}

bool XDanteProcessDevice::XupdateReceiveChannelName (int channel, const juce::String& channelName)
{
    // The && matters here and in the setters below: the array is indexed only after the check has
    // passed.
    return validChannel (channel, "XDanteProcessDevice->XupdateReceiveChannelName: Invalid Input Channel ")
        && store (rxChannelName[(size_t) channel], channelName);
}

// An empty connection is stored like any other text: going from a name to empty returns true,
// while an empty text on a fresh record returns false.
bool XDanteProcessDevice::XupdateReceiveChannelConnectionName (int channel, const juce::String& connection)
{
    return validChannel (channel, "XDanteProcessDevice->XupdateReceiveChannelConnectionName: Invalid Input Channel ")
        && store (rxChannelConnection[(size_t) channel], connection);
}

bool XDanteProcessDevice::XudpateReceiveChannelInfo (int channel, const dr_format_t* format, bool muted)
{
    if (! validChannel (channel, "XDanteProcessDevice->XudpateReceiveChannelInfo: Invalid Input Channel "))
        return false;

    const auto i = (size_t) channel;

    if (rxChannelFormat[i] == format && rxChannelMuted[i] == muted)
        return false;

    rxChannelFormat[i] = format;
    rxChannelMuted[i] = muted;
    return true;
}

//==============================================================================
bool XDanteProcessDevice::XsetDanteDeviceInterfaceIP (int interfaceIndex, juce::uint32 address)
{
    // The bytes start as zeros, so address 0 on a fresh record reports no change.
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDeviceInterfaceIP: Invalid interface Number ")
        && store (ipAddress[(size_t) interfaceIndex], addressBytes (address));
}

bool XDanteProcessDevice::XsetDanteDeviceInterfaceSubnet (int interfaceIndex, juce::uint32 mask)
{
    // The mask is split in the same byte order as an address: 0xFFFFFF00 is stored as 255, 255,
    // 255, 0.
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDeviceInterfaceSubnet: Invalid interface Number ")
        && store (subnetMask[(size_t) interfaceIndex], addressBytes (mask));
}

bool XDanteProcessDevice::XsetDanteDeviceInterfaceGateway (int interfaceIndex, juce::uint32 address)
{
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDeviceInterfaceGateway: Invalid interface Number ")
        && store (gateway[(size_t) interfaceIndex], addressBytes (address));
}

bool XDanteProcessDevice::XsetDanteDeviceInterfaceDNS (int interfaceIndex, juce::uint32 address)
{
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDeviceInterfaceDNS: Invalid interface Number ")
        && store (dnsServer[(size_t) interfaceIndex], addressBytes (address));
}

bool XDanteProcessDevice::XsetDanteDeviceInterfaceDHCP (int interfaceIndex, bool dhcpOn)
{
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDeviceInterfaceDHCP: Invalid interface Number ")
        && store (dhcp[(size_t) interfaceIndex], dhcpOn);
}

// A non-null mac must point to at least six readable bytes, as the length is not passed.
bool XDanteProcessDevice::XsetDanteDeviceInterfaceMac (int interfaceIndex, const juce::uint8* mac)
{
    if (! validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDeviceInterfaceMac: Invalid interface Number "))
        return false;

    // Starts as zeros, so a null mac clears a stored address and returns true only if that address
    // was not already all zeros.
    XDanteMacAddress value {};

    if (mac != nullptr)
        std::copy (mac, mac + value.size(), value.begin());

    return store (macAddress[(size_t) interfaceIndex], value);
}

bool XDanteProcessDevice::XsetDanteDevieIfFlags (int interfaceIndex, juce::uint16 flags)
{
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDevieIfFlags: Invalid interface Number ")
        && store (interfaceFlags[(size_t) interfaceIndex], flags);
}

// The count replaces the stored one and is not added to it: 5 followed by 0 stores 0 and reports a
// change.
bool XDanteProcessDevice::XsetDanteDevieIfRxError (int interfaceIndex, juce::uint32 count)
{
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDevieIfRxError: Invalid interface Number ")
        && store (rxErrors[(size_t) interfaceIndex], count);
}

bool XDanteProcessDevice::XsetDanteDevieIfTxError (int interfaceIndex, juce::uint32 count)
{
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDevieIfTxError: Invalid interface Number ")
        && store (txErrors[(size_t) interfaceIndex], count);
}

bool XDanteProcessDevice::XsetDanteDevieIfRxUtil (int interfaceIndex, juce::uint32 value)
{
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDevieIfRxUtil: Invalid interface Number ")
        && store (rxUtilisation[(size_t) interfaceIndex], value);
}

bool XDanteProcessDevice::XsetDanteDevieIfTxUtil (int interfaceIndex, juce::uint32 value)
{
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDevieIfTxUtil: Invalid interface Number ")
        && store (txUtilisation[(size_t) interfaceIndex], value);
}

bool XDanteProcessDevice::XsetDanteDeviceClockState (int interfaceIndex, juce::int32 state)
{
    return validInterface (interfaceIndex, "XDanteProcessDevice->XsetDanteDeviceClockState: Invalid interface Number ")
        && store (clockState[(size_t) interfaceIndex], state);
}

//==============================================================================
void XDanteProcessDevice::XsetBackgroundRequest (RequestId requestId)
{
    // There is room for one id only, so a newer request replaces the older one. Passing 0 leaves
    // nothing pending.
    const juce::ScopedLock sl (lock);
    backgroundRequestId = requestId;
}

void XDanteProcessDevice::XclearBackgroundRequest (RequestId requestId)
{
    const juce::ScopedLock sl (lock);

    // Clears only the request that is still current. If 7 was replaced by 9, a late clear of 7
    // leaves 9 pending, and a clear of 9 resets the id to 0.
    if (backgroundRequestId == requestId)
        backgroundRequestId = 0;
}

bool XDanteProcessDevice::XisBackgroundUpdatePending() const
{
    // The answer is a snapshot: another thread may set or clear the id as soon as the lock is
    // released.
    const juce::ScopedLock sl (lock);
    return backgroundRequestId != 0;
}

XDanteProcessDevice::RequestId XDanteProcessDevice::getBackgroundRequest() const
{
    const juce::ScopedLock sl (lock);
    return backgroundRequestId;
}
