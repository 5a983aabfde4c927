#pragma once

#include <juce_core/juce_core.h>

/**
    The listeners of one kind that an object used from several threads keeps
    (a server, a client, the network timer, a service, a proxy, Dante
    control, a control block), registered and removed from any thread and
    called from the threads that deliver.

    add ignores null and a listener already present; remove takes the first
    equal entry and does nothing when there is none. Both take the write side
    of the list's lock, so they wait for the calls under way on other threads.

    Listeners are called from the last registered to the first, in one of two
    ways:
    - call holds the read side of the lock while it calls: calls on several
      threads run side by side, and once remove has returned no call reaches
      the listener removed. A listener called on the only thread calling may
      add and remove listeners: one removed is not reached any more, one
      added only from the next call on, and every other one exactly once. It
      must not wait for another thread that adds or removes.
    - callOnCopy calls a copy of the list taken under the lock, with no lock
      held: a listener may add, remove or wait for anything, but a call under
      way may still reach a listener just removed.

    The list owns no listener: whoever registers one removes it before it is
    destroyed.

    Thread: every function may be called from any thread.
*/
template <typename ListenerType>
class LockedListenerList
{
public:
    /** Adds the listener unless it is null or already present. */
    void add (ListenerType* listener)
    {
        if (listener == nullptr)
            return;

        const juce::ScopedWriteLock sl (lock);
        listeners.addIfNotAlreadyThere (listener);
    }

    /** Removes the first equal entry; nothing when it is absent. */
    void remove (ListenerType* listener)
    {
        const juce::ScopedWriteLock sl (lock);
        const int index = listeners.indexOf (listener);

        if (index < 0)
            return;

        listeners.remove (index);

        // With the write side held, the only calls under way are this thread's own.
        for (auto* pass = Pass::innermost; pass != nullptr; pass = pass->outer)
            if (pass->list == this && index <= pass->next)
                --pass->next;
    }

    /** Calls callback (ListenerType&) for every listener, last registered
        first, under the read side of the lock. */
    template <typename Callback>
    void call (Callback&& callback) const
    {
        const juce::ScopedReadLock sl (lock);
        Pass pass (*this, listeners.size() - 1);

        while (pass.next >= 0)
            callback (*listeners.getUnchecked (pass.next--));
    }

    /** Calls callback (ListenerType&) for every listener of a copy taken
        under the lock, last registered first, with no lock held. */
    template <typename Callback>
    void callOnCopy (Callback&& callback) const
    {
        juce::Array<ListenerType*> copy;

        {
            const juce::ScopedReadLock sl (lock);
            copy = listeners;
        }

        for (int i = copy.size(); --i >= 0;)
            callback (*copy.getUnchecked (i));
    }

private:
    /** A call under way on this thread: the index of the next listener it
        reaches, which a removal from inside the call moves down. */
    struct Pass
    {
        Pass (const LockedListenerList& listToCall, int first)
            : list (&listToCall), next (first), outer (innermost)
        {
            innermost = this;
        }

        ~Pass() { innermost = outer; }

        const LockedListenerList* list;
        int next;
        Pass* outer;

        static inline thread_local Pass* innermost = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Pass)
    };

    juce::ReadWriteLock lock;
    juce::Array<ListenerType*> listeners;
};
