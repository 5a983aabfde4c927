#include "foundation/MessageThreadMailbox.h"

#include "foundation/MessageThreadHandOver.h"

#include <juce_events/juce_events.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <limits>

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
                const bool asksForDelivery = calls.push (std::move (call));

                // Until the descriptor is watched, every call asks the
                // framework's queue for a delivery, as callAsync would: one
                // asked of a message manager that went is lost.
                if (! watching.load())
                    juce::MessageManager::callAsync ([] { get().deliver(); });
                else if (asksForDelivery)
                    wake();
            }

            /** Message thread: runs every call posted so far. */
            void deliver()
            {
                if (! watching.load())
                    startWatching();

                // Cleared before the calls are taken: a call that asks for a
                // delivery after this wakes the loop again.
                std::uint64_t wakes = 0;
                [[maybe_unused]] const auto bytesRead = read (descriptor, &wakes, sizeof (wakes));

                // One at a time from the hand-over's own queue: a call that
                // dispatches messages itself delivers the rest in order.
                calls.drain (std::numeric_limits<double>::infinity(), [] (std::function<void()>& call) { call(); });
            }

            /** Message thread. */
            void stopWatching()
            {
                watching.store (false);
                juce::LinuxEventLoop::unregisterFdCallback (descriptor);
                calls.drain (std::numeric_limits<double>::infinity(), [] (std::function<void()>&) {});
            }

        private:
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

            const int descriptor = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
            MessageThreadHandOver<std::function<void()>> calls;
            std::atomic<bool> watching { false };
        };
    }

    void post (std::function<void()> call)
    {
        Mailbox::get().post (std::move (call));
    }
}
