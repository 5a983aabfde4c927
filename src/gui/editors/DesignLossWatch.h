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
    stops it when the project leaves online mode.

    The warning is a notice with "Ok" that blocks nothing while it waits
    (showWarningNotice), one at a time: it names every device found without
    its design since the last one, and devices found while it is on screen
    are named in the next, shown once the user dismissed it. A device counts
    as told only once a box naming it is on the screen: one that could not
    be shown, or that went without the user dismissing it, is shown again a
    moment later, for as long as the watch lasts. A box on screen stays when
    the watch stops; one not yet shown is not shown.

    The devices are not owned; one that goes away is dropped. The device
    events come on the message thread, a device's deletion on any thread; the
    box is shown later on the message thread. Everything else: message thread.
*/
class DesignLossWatch : private XPhysicalDeviceStatusListener,
                        private juce::AsyncUpdater,
                        private juce::Timer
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

    /** How long after a box that did not show, or went unanswered, it is shown again. */
    static constexpr int showAgainMilliseconds = 1000;

private:
    void XphysicalDeviceDesignReportChanged (DiscoveredDevice*) override    { triggerAsyncUpdate(); }
    void XphysicalDeviceDeleted (DiscoveredDevice* device) override;

    /** Shows the box for the devices newly found without their design, unless one is on screen. */
    void handleAsyncUpdate() override;

    /** The box of this number went: the next may show, or the same again when the user did not dismiss it. */
    void boxGone (int box, bool dismissedByUser);

    /** A box to show again: its moment has come. */
    void timerCallback() override;

    mutable juce::CriticalSection lock;
    juce::Array<DiscoveredDevice*> devices;
    std::set<DiscoveredDevice*> told;       // named in a box that was on the screen
    std::set<DiscoveredDevice*> onScreen;   // named in the box on the screen now
    std::set<DiscoveredDevice*> logged;     // their loss is in the log

    // The boxes are numbered as they are shown; 0: none on the screen.
    int lastBox = 0;
    int boxOnScreen = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DesignLossWatch)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesignLossWatch)
};
