/*
 * Combines each device's own load outcome with the time it was last heard from, giving one result
 * per device. Device events refresh that time under the lock, and a timer marks devices whose time
 * has run out; both then queue one asynchronous update that calls the owner. The calls go in
 * order: set the list, start, read results on each change, stop, then clear or replace the list.
 * Lists are copied under the lock and listeners added or removed from the copy, after the lock is
 * released.
 */
#include "gui/editors/XDeviceLoadMonitor.h"

#include "containers/DiscoveredDevice.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"

namespace
{
    // How often the deadlines are looked at; far below any step time-out worth setting.
    constexpr int silenceCheckMilliseconds = 100;

    constexpr int readyLoadState = 1;

    void logRefusal (const char* text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    // Has no default case, so that a compiler can warn when a new failure kind is not handled
    // here. Kinds without a match of their own end up as failed.
    XDeviceLoadMonitor::DeviceResult::Kind kindOf (DesignLoadFailure::Kind failure)
    {
        using Kind = XDeviceLoadMonitor::DeviceResult::Kind;

        switch (failure)
        {
            case DesignLoadFailure::Kind::refused:  return Kind::refused;
            case DesignLoadFailure::Kind::closed:   return Kind::closed;
            case DesignLoadFailure::Kind::silent:   return Kind::silent;
            case DesignLoadFailure::Kind::failed:   break;
        }

        return Kind::failed;
    }
}

XDeviceLoadMonitor::XDeviceLoadMonitor (std::function<void()> onDevicesChanged)
    : onChange (std::move (onDevicesChanged))
{
}

XDeviceLoadMonitor::~XDeviceLoadMonitor()
{
    // The timer and any queued update go first, so that neither calls the owner while the list is
    // being taken apart.
    stopTimer();
    cancelPendingUpdate();

    juce::Array<DiscoveredDevice*> watched;
    {
        const juce::ScopedLock sl (lock);

        // Listeners are registered only between start and stop, so a stopped monitor has no device
        // to leave.
        if (monitoring)
            watched = devices;

        monitoring = false;
        devices.clear();
        heard.clear();
    }

    leave (watched);
}

//==============================================================================
bool XDeviceLoadMonitor::XsetDevices (const juce::Array<DiscoveredDevice*>& newDevices)
{
    const juce::ScopedLock sl (lock);

    // The list must stay as it is while listeners are registered, because stopping leaves exactly
    // the devices listed then.
    if (monitoring)
        return false;

    devices.clearQuick();
    heard.clear();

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
    heard.clear();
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
        // Only a negative value falls back to the setting, so a time-out of 0 is kept as 0. The
        // value is fixed for this run; a later setStepTimeout counts from the next start.
        activeStepTimeout = stepTimeout >= 0 ? stepTimeout
                                             : XSystemSettings::XgetSystemSettings().loadStepTimeoutMilliseconds();
        watched = devices;
        heard.clear();

        // All devices share one start time, so a device that never reports anything still runs
        // into the time-out. The entries exist before the listeners are added, since heardFrom
        // ignores a device without one.
        const auto start = now();

        for (auto* device : devices)
            heard[device] = { start, false };
    }

    for (auto* device : watched)
        device->XaddStatusListener (this);

    startTimer (silenceCheckMilliseconds);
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

        // The device list and the silent marks are kept, so XgetResults still answers after the
        // stop. Clearing the flag before leaving keeps events that arrive meanwhile from reaching
        // the owner.
        monitoring = false;
        watched = devices;
    }

    stopTimer();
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

void XDeviceLoadMonitor::setStepTimeout (int milliseconds)
{
    const juce::ScopedLock sl (lock);
    // Negative values become 0, because below 0 stands for "use the setting".
    stepTimeout = juce::jmax (0, milliseconds);
}

bool XDeviceLoadMonitor::XareAllDevicesReady() const
{
    if (! XisMonitoring())
    {
        logRefusal ("XProjectEditorPanel::xcheckMonitoredDeviceReady: Monitoring NOT started! Error!");
        return true;
    }

    for (const auto& result : XgetResults())
        if (result.kind != DeviceResult::Kind::loaded)
            return false;

    return true;
}

// Differs from XareAllDevicesReady in what it accepts: with one device loaded and one refused, the
// load is over but not all devices are ready.
bool XDeviceLoadMonitor::XisLoadOver() const
{
    if (! XisMonitoring())
        return true;

    for (const auto& result : XgetResults())
        if (result.kind == DeviceResult::Kind::loading)
            return false;

    return true;
}

juce::Array<XDeviceLoadMonitor::DeviceResult> XDeviceLoadMonitor::XgetResults() const
{
    // Under the lock: a device going away waits in XphysicalDeviceDeleted until it is read.
    const juce::ScopedLock sl (lock);
    juce::Array<DeviceResult> results;

    for (auto* device : devices)
    {
        // A device without an entry counts as not silent, which is the case before the first
        // start.
        const auto found = heard.find (device);
        results.add (resultOf (*device, found != heard.end() && found->second.silent));
    }

    return results;
}

double XDeviceLoadMonitor::XgetProgress() const
{
    const juce::ScopedLock sl (lock);
    return progress;
}

//==============================================================================
XDeviceLoadMonitor::DeviceResult XDeviceLoadMonitor::resultOf (DiscoveredDevice& device, bool silent)
{
    using Kind = DeviceResult::Kind;
    // The outcome is asked first and the silent mark counts only while the outcome is none or
    // pending. A device marked silent that finishes loading later is therefore reported as loaded.
    const auto outcome = device.getDesignLoadOutcome();

    switch (outcome.state)
    {
        case DesignLoadOutcome::State::loaded:
            return { &device, Kind::loaded, {} };

        case DesignLoadOutcome::State::failed:
            return { &device, kindOf (outcome.failure.kind), outcome.failure.reason };

        case DesignLoadOutcome::State::none:
            // A load not followed as a design load ends when the proxy is ready.
            if (device.getProxyLoadState() == std::optional<int> (readyLoadState))
                return { &device, Kind::loaded, {} };
            break;

        case DesignLoadOutcome::State::pending:
            break;
    }

    return { &device, silent ? Kind::silent : Kind::loading, {} };
}

//==============================================================================
void XDeviceLoadMonitor::XphysicalDeviceLoadStateChanged (DiscoveredDevice* device, int)
{
    // The time is refreshed before the owner is told. Progress is not recomputed here, only on
    // load data and on deletion.
    heardFrom (device);
    triggerAsyncUpdate();
}

void XDeviceLoadMonitor::XphysicalDeviceDataStateChanged (DiscoveredDevice* device)
{
    heardFrom (device);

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

        // The list and the map are cleaned together under the lock, so after this block no reader
        // or timer check can reach the device. The mean then covers the remaining devices only.
        devices.removeAllInstancesOf (device);
        heard.erase (device);
        updateProgressLocked();
    }

    device->XremoveStatusListener (this);
    triggerAsyncUpdate();
}

void XDeviceLoadMonitor::heardFrom (DiscoveredDevice* device)
{
    const juce::ScopedLock sl (lock);
    const auto found = heard.find (device);

    // Only the time is refreshed; a silent mark stays until the next start builds new entries.
    if (found != heard.end())
        found->second.lastTime = now();
}

void XDeviceLoadMonitor::handleAsyncUpdate()
{
    // An update queued before a stop can arrive after it, so the flag is tested again. Several
    // events may be merged into one call, so the owner should read the results afresh.
    if (XisMonitoring() && onChange != nullptr)
        onChange();
}

void XDeviceLoadMonitor::timerCallback()
{
    bool fellSilent = false;

    {
        const juce::ScopedLock sl (lock);

        if (! monitoring)
            return;

        // With a time-out of 5000 and a clock at 12000 the limit is 7000: a device last heard at
        // 7000 falls silent, one heard at 7100 does not. A time-out of 0 marks every device still
        // loading at the first check.
        const auto limit = now() - activeStepTimeout;

        // Only a device whose load is still under way can fall silent.
        for (auto& [device, last] : heard)
            if (! last.silent && last.lastTime <= limit && resultOf (*device, false).kind == DeviceResult::Kind::loading)
                last.silent = fellSilent = true;
    }

    if (fellSilent)
        triggerAsyncUpdate();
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

    // Devices at 1.0 and 0.5 and one without a value add up to 1.5, giving 0.5 for the three.
    double sum = 0.0;

    for (auto* device : devices)
        sum += device->getLoadProgress().value_or (0.0);

    progress = sum / devices.size();
}

// Takes a copy of the list, so it can run without the lock while device threads change the
// original.
void XDeviceLoadMonitor::leave (const juce::Array<DiscoveredDevice*>& watched)
{
    for (auto* device : watched)
        device->XremoveStatusListener (this);
}
