#include "foundation/MessageThreadMailbox.h"

#include <juce_events/juce_events.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

namespace MessageThreadMailbox
{
    namespace
    {
        class Mailbox
        {
        public:
            /** Never deleted: threads may still post while the program ends. */
            static Mailbox& get()
            {
                static auto& instance = *new Mailbox();
                return instance;
            }

            void post (std::function<void()> call)
            {
                auto* node = new Node { std::move (call), posted.load() };
                auto* head = node->next;

                // The node is not touched once it is in: the message thread
                // may already have taken and deleted it.
                while (! posted.compare_exchange_weak (head, node))
                    node->next = head;

                // Until the descriptor is watched, every call asks the
                // framework's queue for a delivery, as callAsync would.
                if (! watching.load())
                    juce::MessageManager::callAsync ([] { get().deliver(); });
                else if (head == nullptr)
                    wake();
            }

            /** Message thread: runs every call posted so far. */
            void deliver()
            {
                if (! watching.load())
                    startWatching();

                // Cleared before the list is taken: a call posted after this
                // finds the list empty and wakes the loop again.
                std::uint64_t wakes = 0;
                [[maybe_unused]] const auto bytesRead = read (descriptor, &wakes, sizeof (wakes));

                // One at a time from a queue of the mailbox's own: a call that
                // dispatches messages itself delivers the rest in order.
                takeOldestFirst();

                while (! taken.empty())
                {
                    auto call = std::move (taken.front());
                    taken.pop_front();
                    call();
                }
            }

            /** Message thread. */
            void stopWatching()
            {
                watching.store (false);
                juce::LinuxEventLoop::unregisterFdCallback (descriptor);
                takeOldestFirst();
                taken.clear();
            }

        private:
            struct Node
            {
                std::function<void()> call;
                Node* next;
            };

            /** Stops the watching when the framework deletes its
                DeletedAtShutdown objects, before its message loop goes. */
            struct Watch : public juce::DeletedAtShutdown
            {
                ~Watch() override { get().stopWatching(); }
            };

            Mailbox() = default;

            void startWatching()
            {
                juce::LinuxEventLoop::registerFdCallback (descriptor, [] (int) { get().deliver(); });
                new Watch();
                watching.store (true);
            }

            void wake()
            {
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto bytesWritten = write (descriptor, &one, sizeof (one));
            }

            /** Message thread: moves the posted calls behind those taken before. */
            void takeOldestFirst()
            {
                std::vector<std::function<void()>> newestFirst;

                for (auto* node = posted.exchange (nullptr); node != nullptr;)
                {
                    newestFirst.push_back (std::move (node->call));
                    delete std::exchange (node, node->next);
                }

                std::move (newestFirst.rbegin(), newestFirst.rend(), std::back_inserter (taken));
            }

            const int descriptor = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
            std::atomic<Node*> posted { nullptr };      // newest first
            std::atomic<bool> watching { false };
            std::deque<std::function<void()>> taken;    // message thread only, oldest first
        };
    }

    void post (std::function<void()> call)
    {
        Mailbox::get().post (std::move (call));
    }
}
