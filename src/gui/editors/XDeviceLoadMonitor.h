#pragma once

#include "containers/XPhysicalDeviceStatusListener.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

/**
    Watches the devices a project is being loaded into until the load of
    every one has ended: the going-online half of the project editor panel
    that device threads reach.

    A device's load ends when the design load queued on it ends, loaded or
    failed (DiscoveredDevice::getDesignLoadOutcome), or, for a device whose
    load is not followed that way, when its proxy reports load state 1. A
    device that tells nothing of its load (no load state, no progress) for
    longer than the step time-out counts as silent, and its load as ended
    too, so that going online never waits without end.

    The devices tell their load state, load progress and deletion on any
    thread, possibly holding the message-manager lock. The monitor's lock
    guards the device list, what was last heard of each, the monitoring flag
    and the progress. It is held while the devices' load getters are read
    (so that a device going away waits until it has been read; the getters
    take no lock a device holds while it tells its listeners), but never
    while calling the owner, adding or removing listeners, or pumping
    messages, so a device thread and the message thread cannot block each
    other. Every event while monitoring, and every device that falls silent,
    reaches the owner later on the message thread through the change
    callback.

    The devices are not owned. The monitor leaves every device it still
    watches when it goes. Everything but the three device events: message
    thread.
*/
class XDeviceLoadMonitor : private XPhysicalDeviceStatusListener,
                           private juce::AsyncUpdater,
                           private juce::Timer
{
public:
    /** Where one watched device's load stands. */
    struct DeviceResult
    {
        enum class Kind
        {
            loading,
            loaded,
            refused,    ///< the device answered with an error; reason: its answer or the failed step
            closed,     ///< it closed the connection instead of answering; reason: the failed step
            silent,     ///< it stopped answering, or told nothing for longer than the step time-out
            failed      ///< anything else; reason: the failed step
        };

        DiscoveredDevice* device = nullptr;
        Kind kind = Kind::loading;
        juce::String reason;
    };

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

    /** How long a device may tell nothing of its load before it counts as
        silent; the setting LOAD_STEP_TIMEOUT unless set here. Taken when
        monitoring starts. */
    void setStepTimeout (int milliseconds);

    /** Whether every listed device has loaded; true, logged, when not
        monitoring, and true for an empty list. */
    bool XareAllDevicesReady() const;

    /** Whether the load of every listed device has ended (loaded, failed or
        silent); true when not monitoring. */
    bool XisLoadOver() const;

    /** Each listed device's result, in list order. */
    juce::Array<DeviceResult> XgetResults() const;

    /** The mean load progress of the listed devices, 0 to 1 (1 with none):
        a device without a proxy or identity record adds 0. Recomputed when a
        device reports its load data. */
    double XgetProgress() const;

private:
    void XphysicalDeviceLoadStateChanged (DiscoveredDevice*, int) override;
    void XphysicalDeviceDataStateChanged (DiscoveredDevice*) override;
    void XphysicalDeviceDeleted (DiscoveredDevice* device) override;

    void handleAsyncUpdate() override;

    /** Looks for devices that fell silent. */
    void timerCallback() override;

    /** Needs the lock. */
    void updateProgressLocked();

    /** The device told something of its load now (any thread). */
    void heardFrom (DiscoveredDevice* device);

    /** The device's result; needs the lock. */
    static DeviceResult resultOf (DiscoveredDevice& device, bool silent);

    /** Leaves the devices (outside the lock). */
    void leave (const juce::Array<DiscoveredDevice*>& devices);

    struct Heard
    {
        double lastTime = 0.0;
        bool silent = false;
    };

    std::function<void()> onChange;

    juce::CriticalSection lock;
    juce::Array<DiscoveredDevice*> devices;
    std::map<DiscoveredDevice*, Heard> heard;
    bool monitoring = false;
    double progress = 0.0;
    int stepTimeout = -1;           // -1: the setting
    int activeStepTimeout = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceLoadMonitor)
};
