#include "gui/editors/XDeviceLoadMonitor.h"

#include "containers/DiscoveredDevice.h"
#include "foundation/XLog.h"

namespace
{
    void logRefusal (const char* text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

XDeviceLoadMonitor::XDeviceLoadMonitor (std::function<void()> onDevicesChanged)
    : onChange (std::move (onDevicesChanged))
{
}

XDeviceLoadMonitor::~XDeviceLoadMonitor()
{
    cancelPendingUpdate();

    juce::Array<DiscoveredDevice*> watched;
    {
        const juce::ScopedLock sl (lock);

        if (monitoring)
            watched = devices;

        monitoring = false;
        devices.clear();
    }

    leave (watched);
}

//==============================================================================
bool XDeviceLoadMonitor::XsetDevices (const juce::Array<DiscoveredDevice*>& newDevices)
{
    const juce::ScopedLock sl (lock);

    if (monitoring)
        return false;

    devices.clearQuick();

    for (auto* device : newDevices)
        if (device != nullptr)
            devices.addIfNotAlreadyThere (device);

    return true;
}

void XDeviceLoadMonitor::xclearDeviceMonitorList()
{
    const juce::ScopedLock sl (lock);

    if (monitoring)
    {
        logRefusal ("XProjectEditorPanel::xclearDeviceMonitorList: Monitoring in progress! Cannot clear list! Error!");
        return;
    }

    devices.clearQuick();
}

void XDeviceLoadMonitor::xstartMonitorDevieList()
{
    juce::Array<DiscoveredDevice*> watched;
    {
        const juce::ScopedLock sl (lock);

        if (monitoring)
        {
            logRefusal ("XProjectEditorPanel::xstartMonitorDevieList: Monitoring already started! Error!");
            return;
        }

        monitoring = true;
        progress = 0.0;
        watched = devices;
    }

    for (auto* device : watched)
        device->XaddStatusListener (this);
}

void XDeviceLoadMonitor::xstopMonitorDevieList()
{
    juce::Array<DiscoveredDevice*> watched;
    {
        const juce::ScopedLock sl (lock);

        if (! monitoring)
        {
            logRefusal ("XProjectEditorPanel::xstopMonitorDevieList: Monitoring NOT started! Error!");
            return;
        }

        monitoring = false;
        watched = devices;
    }

    leave (watched);
}

bool XDeviceLoadMonitor::XisMonitoring() const
{
    const juce::ScopedLock sl (lock);
    return monitoring;
}

int XDeviceLoadMonitor::XgetDeviceCount() const
{
    const juce::ScopedLock sl (lock);
    return devices.size();
}

bool XDeviceLoadMonitor::XareAllDevicesReady() const
{
    const juce::ScopedLock sl (lock);

    if (! monitoring)
    {
        logRefusal ("XProjectEditorPanel::xcheckMonitoredDeviceReady: Monitoring NOT started! Error!");
        return true;
    }

    for (auto* device : devices)
    {
        const auto state = device->getProxyLoadState();

        if (! state.has_value() || *state != 1)
            return false;
    }

    return true;
}

double XDeviceLoadMonitor::XgetProgress() const
{
    const juce::ScopedLock sl (lock);
    return progress;
}

//==============================================================================
void XDeviceLoadMonitor::XphysicalDeviceLoadStateChanged (DiscoveredDevice*, int)
{
    triggerAsyncUpdate();
}

void XDeviceLoadMonitor::XphysicalDeviceDataStateChanged (DiscoveredDevice*)
{
    {
        const juce::ScopedLock sl (lock);
        updateProgressLocked();
    }

    triggerAsyncUpdate();
}

void XDeviceLoadMonitor::XphysicalDeviceDeleted (DiscoveredDevice* device)
{
    {
        const juce::ScopedLock sl (lock);

        if (! devices.contains (device))
            return;

        devices.removeAllInstancesOf (device);
        updateProgressLocked();
    }

    device->XremoveStatusListener (this);
    triggerAsyncUpdate();
}

void XDeviceLoadMonitor::handleAsyncUpdate()
{
    if (XisMonitoring() && onChange != nullptr)
        onChange();
}

//==============================================================================
void XDeviceLoadMonitor::updateProgressLocked()
{
    // An empty list has nothing left to load.
    if (devices.isEmpty())
    {
        progress = 1.0;
        return;
    }

    double sum = 0.0;

    for (auto* device : devices)
        sum += device->getLoadProgress().value_or (0.0);

    progress = sum / devices.size();
}

void XDeviceLoadMonitor::leave (const juce::Array<DiscoveredDevice*>& watched)
{
    for (auto* device : watched)
        device->XremoveStatusListener (this);
}
