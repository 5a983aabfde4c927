#pragma once

#include "containers/DiscoveredDevice.h"
#include "containers/XPhysicalDeviceStatusListener.h"

#include <functional>
#include <optional>

/**
    A discovered device being loaded, as a test scripts it from any thread:
    its proxy's load state and its load progress (either may be missing), how
    its design load ended, whether it lost a watched design, and its status
    listeners, which it tells of a new load state, of new load data (also of a
    new outcome), of a new design report and of its deletion on the thread
    that calls. It records whether its design is watched and how often its
    load progress was given up. Its listener list is
    locked, and the lock is held while the listeners are called, as strictly
    as a device can behave. Header only.
*/
class XFakeLoadingDevice final : public DiscoveredDevice
{
public:
    ~XFakeLoadingDevice() override
    {
        notify ([this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDeleted (this); });
    }

    /** Sets the state and tells the listeners. */
    void reportLoadState (std::optional<int> state)
    {
        {
            const juce::ScopedLock sl (valueLock);
            loadState = state;
        }

        notify ([this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceLoadStateChanged (this, loadState.value_or (0)); });
    }

    /** Sets the progress and tells the listeners. */
    void reportProgress (std::optional<double> fraction)
    {
        {
            const juce::ScopedLock sl (valueLock);
            progress = fraction;
        }

        notify ([this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDataStateChanged (this); });
    }

    /** Sets how the design load stands and tells the listeners of new load data. */
    void reportOutcome (const DesignLoadOutcome& newOutcome)
    {
        {
            const juce::ScopedLock sl (valueLock);
            outcome = newOutcome;
        }

        notify ([this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDataStateChanged (this); });
    }

    /** Sets whether it lost the design it was asked to watch, and tells the
        listeners of a new design report. */
    void reportDesignLost (bool isLost)
    {
        {
            const juce::ScopedLock sl (valueLock);
            lostDesign = isLost;
        }

        notify ([this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceDesignReportChanged (this); });
    }

    /** Whether it was last asked to watch its design. */
    bool isDesignWatched() const                                { const juce::ScopedLock sl (valueLock); return watched; }

    /** How often its load progress was given up; onAbandon runs each time. */
    int getAbandonedCount() const                               { const juce::ScopedLock sl (valueLock); return abandoned; }
    std::function<void()> onAbandon;

    /** Names it (Loading at start). */
    void setName (const juce::String& newName)                  { const juce::ScopedLock sl (valueLock); name = newName; }

    int getListenerCount() const
    {
        const juce::ScopedLock sl (listenerLock);
        return listeners.size();
    }

    //==============================================================================
    std::optional<int> getProxyLoadState() const override       { const juce::ScopedLock sl (valueLock); return loadState; }
    std::optional<double> getLoadProgress() const override      { const juce::ScopedLock sl (valueLock); return progress; }
    DesignLoadOutcome getDesignLoadOutcome() const override     { const juce::ScopedLock sl (valueLock); return outcome; }
    void watchDesign (bool watch) override                      { const juce::ScopedLock sl (valueLock); watched = watch; }
    bool hasLostDesign() const override                         { const juce::ScopedLock sl (valueLock); return lostDesign; }

    void abandonLoadProgress() override
    {
        {
            const juce::ScopedLock sl (valueLock);
            ++abandoned;
        }

        if (onAbandon != nullptr)
            onAbandon();
    }

    void XaddStatusListener (XPhysicalDeviceStatusListener* l) override
    {
        const juce::ScopedLock sl (listenerLock);

        if (l != nullptr)
            listeners.addIfNotAlreadyThere (l);
    }

    void XremoveStatusListener (XPhysicalDeviceStatusListener* l) override
    {
        const juce::ScopedLock sl (listenerLock);
        listeners.removeFirstMatchingValue (l);
    }

    juce::uint64 XgetDeviceKey() const override                 { return 1; }
    juce::String XgetDeviceName() const override                { const juce::ScopedLock sl (valueLock); return name; }
    juce::String getModelName() const override                  { return {}; }
    Family getFamily() const override                           { return Family::compactOrRack; }
    bool hasProxy() const override                              { return getProxyLoadState().has_value(); }
    juce::uint8 getProxyOnlineState() const override            { return 1; }
    juce::uint8 getStoredOnlineState() const override           { return 1; }
    bool XisDeviceOnline() const override                       { return true; }
    juce::String getImageName() const override                  { return {}; }
    int getIOCount (int, int) const override                    { return 0; }
    std::optional<juce::uint32> getProxyStateWord() const override { return {}; }
    juce::String getDevicePassword() const override             { return {}; }
    juce::String getLoginPassword() const override              { return {}; }
    bool isDanteCapable() const override                        { return false; }
    juce::String XgetDanteDeviceName() const override           { return {}; }
    int getDanteInputCount() const override                     { return 0; }
    int getDanteOutputCount() const override                    { return 0; }
    std::optional<juce::StringArray> getDanteReceiveChannelNames() const override   { return {}; }
    std::optional<juce::StringArray> getDanteTransmitChannelNames() const override  { return {}; }
    std::optional<juce::StringArray> getDanteTransmitChannelLabels() const override { return {}; }
    void XconfigSetDeviceTransmitChannelLabel (int, const juce::String&) override {}
    void XconfigSetDeviceReceiveChannelName (int, const juce::String&) override {}
    void XconfigConnectDeviceReceiveChannel (int, const juce::String&, const juce::String&) override {}
    void XconfigClearDeviceReceiveChannel (int) override {}
    void XconfigSetDeviceTransmitChannelMute (int, bool) override {}
    void XaddDanteStatusListener (XPhysicalDanteDeviceStatusListener*) override {}
    void XremoveDanteStatusListener (XPhysicalDanteDeviceStatusListener*) override {}
    void XaddDanteDetailListener (XPhysicalDanteDeviceStatusListener*) override {}
    void XremoveDanteDetailListener (XPhysicalDanteDeviceStatusListener*) override {}

private:
    template <typename Call>
    void notify (Call&& call)
    {
        const juce::ScopedLock sl (listenerLock);

        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                call (*listeners.getUnchecked (i));
    }

    juce::CriticalSection listenerLock, valueLock;
    juce::Array<XPhysicalDeviceStatusListener*> listeners;
    std::optional<int> loadState;
    std::optional<double> progress;
    DesignLoadOutcome outcome;
    juce::String name { "Loading" };
    bool watched = false, lostDesign = false;
    int abandoned = 0;
};
