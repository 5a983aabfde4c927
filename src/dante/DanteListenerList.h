#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    A list of listeners of Dante control: insertion order, no duplicates, no
    nulls; a notification calls the listeners present when it began, from the
    last to the first, skipping any removed meanwhile, so a listener may
    remove itself or others while it is called and none is called twice.

    Any thread may add, remove and notify. The lock is never held during a
    call; removal from another thread waits until no call to that listener is
    in progress, so a removed listener may be deleted at once. A listener that
    removes itself from inside its call does not wait for itself.
*/
template <typename Listener>
class DanteListenerList
{
public:
    void add (Listener* listener)
    {
        if (listener == nullptr)
            return;

        const juce::ScopedLock sl (lock);
        listeners.addIfNotAlreadyThere (listener);
    }

    void remove (Listener* listener)
    {
        {
            const juce::ScopedLock sl (lock);
            listeners.removeFirstMatchingValue (listener);
        }

        while (isCalledElsewhere (listener))
            callEnded.wait (5);
    }

    bool contains (Listener* listener) const
    {
        const juce::ScopedLock sl (lock);
        return listeners.contains (listener);
    }

    int size() const
    {
        const juce::ScopedLock sl (lock);
        return listeners.size();
    }

    template <typename Call>
    void call (Call&& callback)
    {
        const auto thread = juce::Thread::getCurrentThreadId();
        juce::Array<Listener*> snapshot;

        {
            const juce::ScopedLock sl (lock);
            snapshot = listeners;
        }

        for (int index = snapshot.size(); --index >= 0;)
        {
            auto* listener = snapshot.getUnchecked (index);

            {
                // One removed meanwhile (by itself or another) is not called.
                const juce::ScopedLock sl (lock);

                if (! listeners.contains (listener))
                    continue;

                inProgress.push_back ({ listener, thread });
            }

            callback (*listener);

            {
                const juce::ScopedLock sl (lock);

                for (auto it = inProgress.begin(); it != inProgress.end(); ++it)
                {
                    if (it->listener == listener && it->thread == thread)
                    {
                        inProgress.erase (it);
                        break;
                    }
                }
            }

            callEnded.signal();
        }
    }

private:
    struct Call
    {
        Listener* listener;
        juce::Thread::ThreadID thread;
    };

    bool isCalledElsewhere (Listener* listener) const
    {
        const auto thread = juce::Thread::getCurrentThreadId();
        const juce::ScopedLock sl (lock);

        for (const auto& c : inProgress)
            if (c.listener == listener && c.thread != thread)
                return true;

        return false;
    }

    juce::CriticalSection lock;
    juce::Array<Listener*> listeners;
    std::vector<Call> inProgress;
    juce::WaitableEvent callEnded;
};
