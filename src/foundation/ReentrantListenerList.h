#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/**
    A list of listeners, held but not owned, in the order they were added,
    without nulls or duplicates. A call reaches them from the last added to
    the first.

    Listeners may change the list while they are called: one removed before
    its turn is not called, none is called twice, and one added during a call
    waits for the next call. A listener may also delete the object that owns
    the list; the call then stops at once. Calls may nest.

    Not locked: one thread (usually the message thread) uses the list.
*/
template <typename Listener>
class ReentrantListenerList
{
public:
    ReentrantListenerList() = default;
    ~ReentrantListenerList()                           { *alive = false; }

    /** Adds the listener unless it is null or already in the list. */
    void add (Listener* listener)
    {
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    /** Removes the listener; nothing for one that is not in the list. */
    void remove (Listener* listener)
    {
        const auto position = listeners.indexOf (listener);

        if (position < 0)
            return;

        listeners.remove (position);

        // The calls under way still have to reach the listeners below their
        // mark, which all moved down by one.
        for (auto& unvisited : unvisitedCounts)
            if (position < unvisited)
                --unvisited;
    }

    bool contains (Listener* listener) const           { return listeners.contains (listener); }
    int size() const noexcept                          { return listeners.size(); }
    bool isEmpty() const noexcept                      { return listeners.isEmpty(); }

    /** Calls the callback (a callable or a member function pointer) with each listener, last added first. */
    template <typename Callback>
    void call (Callback&& callback)
    {
        const auto stillAlive = alive;
        const auto depth = unvisitedCounts.size();
        unvisitedCounts.push_back (listeners.size());

        // The counts are looked up by depth each time: a nested call may move them.
        while (unvisitedCounts[depth] > 0)
        {
            auto* listener = listeners.getUnchecked (--unvisitedCounts[depth]);
            std::invoke (callback, *listener);

            if (! *stillAlive)
                return;
        }

        unvisitedCounts.pop_back();
    }

private:
    juce::Array<Listener*> listeners;

    /** Per call under way, innermost last: how many listeners from the front it has still to reach. */
    std::vector<int> unvisitedCounts;

    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (ReentrantListenerList)
};
