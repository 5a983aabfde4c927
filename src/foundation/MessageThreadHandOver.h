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
        const auto start = juce::Time::getMillisecondCounterHiRes();
        bool handledOne = false;

        for (;;)
        {
            takePushed();

            if (taken.empty())
            {
                drainPosted.store (false);

                // An item pushed while the flag was still set posted nothing.
                if (pushed.load() == nullptr || drainPosted.exchange (true))
                    return false;

                continue;
            }

            if (handledOne && juce::Time::getMillisecondCounterHiRes() - start >= milliseconds)
                return true;

            auto item = std::move (taken.front());
            taken.pop_front();
            handle (item);
            handledOne = true;
        }
    }

private:
    struct Node
    {
        Item item;
        Node* next;
    };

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
