#pragma once

#include "containers/XPhysicalDeviceStatusListener.h"

#include <juce_events/juce_events.h>

#include <set>

/**
    While a project is online, or loading, watches the design of every device
    it counts on (DiscoveredDevice::watchDesign) and tells the user once per
    device, naming it, when the device no longer holds that design: it
    restarted empty, or another design is on it. The device's controls stay
    disabled meanwhile (the device keeps them so); going back to design mode
    and loading puts the design back.

    The project editor panel starts the watch before it loads the devices and
    stops it when the project leaves online mode. One warning box names every
    device found without its design since the last one.

    The devices are not owned; one that goes away is dropped. The device
    events come on the message thread, a device's deletion on any thread; the
    box is shown later on the message thread. Everything else: message thread.
*/
class DesignLossWatch : private XPhysicalDeviceStatusListener,
                        private juce::AsyncUpdater
{
public:
    DesignLossWatch() = default;

    /** Stops the watch. */
    ~DesignLossWatch() override;

    /** Watches the devices (after stopping a watch under way); null entries
        and repeats are left out. */
    void start (const juce::Array<DiscoveredDevice*>& devices);

    /** Ends the watch: the devices are no longer watched, and a box not yet
        shown is not shown. */
    void stop();

    bool isWatching() const;

    /** The names of the watched devices found without their design. */
    juce::StringArray getLostDeviceNames() const;

    /** The warning's text: one line per device, naming it. */
    static juce::String describeLostDevices (const juce::StringArray& deviceNames);

private:
    void XphysicalDeviceDesignReportChanged (DiscoveredDevice*) override    { triggerAsyncUpdate(); }
    void XphysicalDeviceDeleted (DiscoveredDevice* device) override;

    /** Shows one box for the devices newly found without their design. */
    void handleAsyncUpdate() override;

    mutable juce::CriticalSection lock;
    juce::Array<DiscoveredDevice*> devices;
    std::set<DiscoveredDevice*> told;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesignLossWatch)
};
