#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <utility>
#include <vector>

/**
    Items that other threads hand to the message thread, in the order they
    were handed over, without a lock: a thread that hands one over never
    makes the message thread wait, even when it is itself kept from running
    in the middle of it. (The atomics keep their default, sequentially
    consistent order: the drain's last look for items pushed while its flag
    was still set depends on it.)

    push tells its caller when a drain must be posted (the first item since
    the last drain finished); drain, on the message thread, hands the items on
    until a time is up and tells its caller when to post another.

    Thread: push from any thread; everything else on one consuming thread
    (the message thread).
*/
template <typename Item>
class MessageThreadHandOver
{
public:
    MessageThreadHandOver() = default;

    ~MessageThreadHandOver()
    {
        for (auto* node = pushed.exchange (nullptr); node != nullptr;)
            delete std::exchange (node, node->next);
    }

    /** Any thread. True when the caller must post a drain. */
    bool push (Item item)
    {
        auto* node = new Node { std::move (item), pushed.load() };

        while (! pushed.compare_exchange_weak (node->next, node)) {}

        return ! drainPosted.exchange (true);
    }

    /** Consuming thread: true when no item is waiting. */
    bool isEmpty() const
    {
        return taken.empty() && pushed.load() == nullptr;
    }

    /** Consuming thread: hands the items, oldest first, to handle until the
        milliseconds are up (at least one when there is one); true when items
        are left and the caller must post another drain. */
    template <typename Handle>
    bool drain (double milliseconds, Handle&& handle)
    {
        return drainItems (milliseconds, handle, false) == Drained::more;
    }

    /** What drainAndHold leaves its caller to do. */
    enum class Drained
    {
        done,   // nothing was waiting: a later push asks for a drain again
        more,   // the time was up with items left: post another drain
        held    // every item was handed on: drain again a little later
    };

    /** Consuming thread: as drain, except that a drain that handed items on
        and left none keeps counting as posted, so that what is pushed
        meanwhile asks for no drain; the caller drains again a little later,
        and the first drain that finds nothing ends the hold. A burst from
        many threads then wakes the consumer a few times, not once an item. */
    template <typename Handle>
    Drained drainAndHold (double milliseconds, Handle&& handle)
    {
        return drainItems (milliseconds, handle, true);
    }

private:
    struct Node
    {
        Item item;
        Node* next;
    };

    template <typename Handle>
    Drained drainItems (double milliseconds, Handle& handle, bool holdWhenHandedOn)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        bool handledOne = false;

        for (;;)
        {
            takePushed();

            if (taken.empty())
            {
                if (holdWhenHandedOn && handledOne)
                    return Drained::held;

                drainPosted.store (false);

                // An item pushed while the flag was still set posted nothing.
                if (pushed.load() == nullptr || drainPosted.exchange (true))
                    return Drained::done;

                continue;
            }

            if (handledOne && juce::Time::getMillisecondCounterHiRes() - start >= milliseconds)
                return Drained::more;

            auto item = std::move (taken.front());
            taken.pop_front();
            handle (item);
            handledOne = true;
        }
    }

    void takePushed()
    {
        std::vector<Node*> newestFirst;

        for (auto* node = pushed.exchange (nullptr); node != nullptr; node = node->next)
            newestFirst.push_back (node);

        for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        {
            taken.push_back (std::move ((*it)->item));
            delete *it;
        }
    }

    std::atomic<Node*> pushed { nullptr };      // newest first
    std::atomic<bool> drainPosted { false };
    std::deque<Item> taken;                     // consuming thread only, oldest first

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHandOver)
};
