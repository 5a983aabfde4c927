#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    The listener list of a canvas object: no null entries and no duplicates,
    called from the last registered listener to the first.

    A listener may remove itself or others while it is being called: one that
    is removed before its turn is not called, none is called twice, and one
    added during a call waits for the next. A listener may also delete the
    object that owns the list; the call then stops at once.

    Holds the listeners without owning them. Message thread only.
*/
template <typename ListenerType>
class GUIListenerList
{
public:
    GUIListenerList() = default;
    ~GUIListenerList()                                 { *alive = false; }

    /** Adds a listener unless it is null or already in the list. */
    void add (ListenerType* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    /** Removes the first equal entry; nothing for one that was never added. */
    void remove (ListenerType* listener)               { listeners.removeFirstMatchingValue (listener); }

    bool contains (ListenerType* listener) const       { return listeners.contains (listener); }
    int size() const noexcept                          { return listeners.size(); }

    /** Calls the callback with each listener, last registered first. */
    template <typename Callback>
    void call (Callback&& callback)
    {
        const auto snapshot = listeners;
        const auto stillAlive = alive;

        for (int i = snapshot.size(); --i >= 0;)
        {
            auto* listener = snapshot.getUnchecked (i);

            if (! listeners.contains (listener))
                continue;

            callback (*listener);

            if (! *stillAlive)
                return;
        }
    }

private:
    juce::Array<ListenerType*> listeners;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (GUIListenerList)
};
