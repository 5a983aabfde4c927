#pragma once

#include "containers/XPhysicalDeviceStatusListener.h"

#include <juce_events/juce_events.h>

#include <functional>

/**
    Watches the devices a project is being loaded into until every one
    reports ready: the going-online half of the project editor panel that
    device threads reach.

    The devices tell their load state, load progress and deletion on any
    thread, possibly holding the message-manager lock. The monitor's lock
    guards only the device list, the monitoring flag and the progress; it is
    never held while calling out (devices, the owner) or while messages are
    pumped, so a device thread and the message thread cannot block each
    other. Every event while monitoring reaches the owner later on the
    message thread through the change callback, which reads the progress
    and asks XareAllDevicesReady.

    The devices are not owned. The monitor leaves every device it still
    watches when it goes. Everything but the three device events: message
    thread.
*/
class XDeviceLoadMonitor : private XPhysicalDeviceStatusListener,
                           private juce::AsyncUpdater
{
public:
    explicit XDeviceLoadMonitor (std::function<void()> onDevicesChanged);
    ~XDeviceLoadMonitor() override;

    /** Replaces the list with the devices being loaded; refused (false)
        while monitoring. Null entries and repeats are left out. */
    bool XsetDevices (const juce::Array<DiscoveredDevice*>& devices);

    /** Empties the list; while monitoring it is refused and logged. */
    void xclearDeviceMonitorList();

    /** Starts watching every listed device; logged when already started. */
    void xstartMonitorDevieList();

    /** Stops watching every listed device; logged when not started. */
    void xstopMonitorDevieList();

    bool XisMonitoring() const;
    int XgetDeviceCount() const;

    /** Whether every listed device has a proxy in load state 1 (ready);
        true, logged, when not monitoring, and true for an empty list. */
    bool XareAllDevicesReady() const;

    /** The mean load progress of the listed devices, 0 to 1 (1 with none):
        a device without a proxy or identity record adds 0. Recomputed when a
        device reports its load data. */
    double XgetProgress() const;

private:
    void XphysicalDeviceLoadStateChanged (DiscoveredDevice*, int) override;
    void XphysicalDeviceDataStateChanged (DiscoveredDevice*) override;
    void XphysicalDeviceDeleted (DiscoveredDevice* device) override;

    void handleAsyncUpdate() override;

    /** Needs the lock. */
    void updateProgressLocked();

    /** Leaves the devices (outside the lock). */
    void leave (const juce::Array<DiscoveredDevice*>& devices);

    std::function<void()> onChange;

    juce::CriticalSection lock;
    juce::Array<DiscoveredDevice*> devices;
    bool monitoring = false;
    double progress = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceLoadMonitor)
};
