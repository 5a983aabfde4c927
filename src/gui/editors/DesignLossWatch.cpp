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
        const juce::ScopedLock sl (lock);
        devices = watched;
        told.clear();
    }

    for (auto* device : watched)
    {
        device->watchDesign (true);
        device->XaddStatusListener (this);
    }
}

void DesignLossWatch::stop()
{
    cancelPendingUpdate();

    juce::Array<DiscoveredDevice*> watched;

    {
        const juce::ScopedLock sl (lock);
        watched.swapWith (devices);
        told.clear();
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
        told.erase (device);
    }

    device->XremoveStatusListener (this);
}

void DesignLossWatch::handleAsyncUpdate()
{
    juce::StringArray names;

    {
        // Under the lock: a device going away waits in XphysicalDeviceDeleted until it is read.
        const juce::ScopedLock sl (lock);

        for (auto* device : devices)
        {
            if (device->hasLostDesign() && told.count (device) == 0)
            {
                told.insert (device);
                names.add (device->XgetDeviceName());
                XUtility::XlogMessageString (XUtility::XlogError, "DesignLossWatch::handleAsyncUpdate: Device "
                                                                      + XUtility::escapeForLog (names[names.size() - 1])
                                                                      + " no longer holds the design loaded into it");
            }
        }
    }

    if (! names.isEmpty())
        XshowWarningOkCancelBox (describeLostDevices (names));
}
