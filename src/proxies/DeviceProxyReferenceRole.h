#pragma once

#include <juce_core/juce_core.h>

/**
    What a device proxy manager asks of the DSP parameter proxy manager before
    it deletes a device proxy: every DSP parameter proxy of that device key
    drops its reference to the device proxy.

    The DSP parameter proxy manager registers itself here when it is made and
    takes itself away when it goes; with none registered there are no DSP
    parameter proxies to tell. Called on the thread that deletes the device
    proxy (the message thread for the Dante proxies).
*/
class DeviceProxyReferenceRole
{
public:
    virtual ~DeviceProxyReferenceRole() = default;

    /** Every DSP parameter proxy registered under the key drops its device proxy reference. */
    virtual void XreleaseDeviceProxyReferences (juce::uint64 deviceKey) = 0;

    /** Makes the manager the one that is told (null: none) and returns the one
        registered before. The manager must outlive its registration. */
    static DeviceProxyReferenceRole* setInstance (DeviceProxyReferenceRole* manager) noexcept;

    /** The registered manager, or null. */
    static DeviceProxyReferenceRole* getInstance() noexcept;
};
