#pragma once

#include "proxies/DeviceProxyReferenceRole.h"

#include <functional>
#include <mutex>
#include <vector>

/**
    A DSP parameter proxy manager double: registered while it lives (the one
    before comes back when it goes), it records the device keys whose
    references it was told to release and runs an optional hook on each.
*/
class XRecordingDeviceProxyReferences final : public DeviceProxyReferenceRole
{
public:
    XRecordingDeviceProxyReferences() : previous (DeviceProxyReferenceRole::setInstance (this)) {}
    ~XRecordingDeviceProxyReferences() override { DeviceProxyReferenceRole::setInstance (previous); }

    void XreleaseDeviceProxyReferences (juce::uint64 deviceKey) override
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            released.push_back (deviceKey);
        }

        if (onRelease != nullptr)
            onRelease (deviceKey);
    }

    std::vector<juce::uint64> getReleasedKeys() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return released;
    }

    /** Called after each recorded key, on the releasing thread. */
    std::function<void (juce::uint64)> onRelease;

private:
    DeviceProxyReferenceRole* previous;
    mutable std::mutex lock;
    std::vector<juce::uint64> released;

    JUCE_DECLARE_NON_COPYABLE (XRecordingDeviceProxyReferences)
};
