/*
 * Gathers devices that report a lost design and names them in one warning at a time. A changed
 * report triggers handleAsyncUpdate, which picks the devices not yet in told, shows the box and
 * then marks them; boxGone either looks for more or starts the timer for another try. The lock
 * guards the device list and the three sets, since a deletion may come on another thread, while
 * the box numbers belong to the message thread.
 */
#include "gui/editors/DesignLossWatch.h"

#include "containers/DiscoveredDevice.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"

namespace
{
    namespace MessageRows
    {
        constexpr int deviceQuote = 12;
        constexpr int designLost = 449;
    }

    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }
}

DesignLossWatch::~DesignLossWatch()
{
    stop();
}

void DesignLossWatch::start (const juce::Array<DiscoveredDevice*>& newDevices)
{
    stop();

    juce::Array<DiscoveredDevice*> watched;

    for (auto* device : newDevices)
        if (device != nullptr)
            watched.addIfNotAlreadyThere (device);

    {
        // Filled before the listeners are added, so that a deletion reported from then on finds
        // its device in the list.
        const juce::ScopedLock sl (lock);
        devices = watched;
    }

    for (auto* device : watched)
    {
        device->watchDesign (true);
        device->XaddStatusListener (this);
    }
}

void DesignLossWatch::stop()
{
    // Drops a box still waiting to be shown. boxOnScreen is left alone: a box already up outlives
    // the watch, and a watch started meanwhile shows nothing until it is gone.
    cancelPendingUpdate();
    stopTimer();

    juce::Array<DiscoveredDevice*> watched;

    {
        const juce::ScopedLock sl (lock);
        watched.swapWith (devices);
        told.clear();
        onScreen.clear();
        logged.clear();
    }

    for (auto* device : watched)
    {
        device->XremoveStatusListener (this);
        device->watchDesign (false);
    }
}

bool DesignLossWatch::isWatching() const
{
    const juce::ScopedLock sl (lock);
    return ! devices.isEmpty();
}

juce::StringArray DesignLossWatch::getLostDeviceNames() const
{
    juce::StringArray names;
    const juce::ScopedLock sl (lock);

    for (auto* device : devices)
        if (device->hasLostDesign())
            names.add (device->XgetDeviceName());

    return names;
}

juce::String DesignLossWatch::describeLostDevices (const juce::StringArray& deviceNames)
{
    juce::String text;

    for (const auto& name : deviceNames)
        text << messageText (MessageRows::deviceQuote) << name << messageText (MessageRows::designLost) << "\n";

    return text;
}

void DesignLossWatch::XphysicalDeviceDeleted (DiscoveredDevice* device)
{
    {
        const juce::ScopedLock sl (lock);

        if (! devices.contains (device))
            return;

        devices.removeAllInstancesOf (device);
        // The sets hold bare addresses; a later device created at the same address would otherwise
        // count as already told.
        told.erase (device);
        onScreen.erase (device);
        logged.erase (device);
    }

    device->XremoveStatusListener (this);
}

void DesignLossWatch::handleAsyncUpdate()
{
    // One box at a time: the devices found meanwhile wait for the next.
    if (boxOnScreen != 0)
        return;

    std::set<DiscoveredDevice*> named;
    juce::StringArray names;

    {
        // Under the lock: a device going away waits in XphysicalDeviceDeleted until it is read.
        const juce::ScopedLock sl (lock);

        for (auto* device : devices)
        {
            // Within one watch, only a deletion or an undismissed box takes a device out of told,
            // so one that regains its design and loses it again is not named twice.
            if (! device->hasLostDesign() || told.count (device) != 0)
                continue;

            named.insert (device);
            names.add (device->XgetDeviceName());

            // insert reports whether the device is new to the set, so showing a box again does not
            // repeat the log line.
            if (logged.insert (device).second)
                XUtility::XlogMessageString (XUtility::XlogError, "DesignLossWatch::handleAsyncUpdate: Device "
                                                                      + XUtility::escapeForLog (names[names.size() - 1])
                                                                      + " no longer holds the design loaded into it");
        }

        // Remembered before the box shows, because boxGone needs to know which devices to take
        // back out of told.
        onScreen = named;
    }

    if (named.empty())
        return;

    // Counted as on the screen before it shows: a presenter that blocks tells of its end before it returns.
    const auto box = ++lastBox;
    boxOnScreen = box;

    // The box can outlive the watch, hence the weak reference; the number lets boxGone tell this
    // box from a later one.
    const bool shown = showWarningNotice (describeLostDevices (names),
                                          [watch = juce::WeakReference<DesignLossWatch> (this), box] (bool dismissedByUser)
                                          {
                                              if (watch != nullptr)
                                                  watch->boxGone (box, dismissedByUser);
                                          });

    if (! shown)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "DesignLossWatch::handleAsyncUpdate: The warning naming "
                                                              + XUtility::escapeForLog (names.joinIntoString (", "))
                                                              + " could not be shown; it is shown again");
        // Takes the path of an unanswered box, which frees boxOnScreen and starts the timer.
        // Returning here keeps the devices out of told, so the next try names them again.
        boxGone (box, false);
        return;
    }

    const juce::ScopedLock sl (lock);

    // The lock was free while the box was being shown, so a device may have been dropped since;
    // only those still watched are marked.
    for (auto* device : named)
        if (devices.contains (device))
            told.insert (device);
}

void DesignLossWatch::boxGone (int box, bool dismissedByUser)
{
    // Ignores a repeated or late report: once box 1 is gone, boxOnScreen is 0, or 2 when the next
    // one is up, and 1 matches neither.
    if (box != boxOnScreen)
        return;

    boxOnScreen = 0;

    {
        // A box that went without the user's word told nobody: its devices are named again.
        const juce::ScopedLock sl (lock);

        if (! dismissedByUser)
            for (auto* device : onScreen)
                told.erase (device);

        onScreen.clear();
    }

    // After a dismissal the next run names devices found meanwhile, or does nothing if there are
    // none. Otherwise the wait keeps a box that cannot be shown from being retried without pause.
    if (dismissedByUser)
        triggerAsyncUpdate();
    else
        startTimer (showAgainMilliseconds);
}

void DesignLossWatch::timerCallback()
{
    // A JUCE timer repeats until stopped; this one is meant to fire once, and boxGone starts it
    // again if the next box fails too.
    stopTimer();
    handleAsyncUpdate();
}
