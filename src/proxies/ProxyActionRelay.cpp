#include "proxies/ProxyActionRelay.h"

#include "foundation/MessageThreadMailbox.h"
#include "foundation/MessageThreadHandOver.h"

#include <algorithm>
#include <limits>

namespace ProxyActionRelay
{
    namespace
    {
        constexpr double millisecondsPerMessage = 5.0;

        struct Waiting
        {
            std::shared_ptr<Sender> sender;
            juce::String message;
            std::uint64_t stamped;
        };

        MessageThreadHandOver<Waiting>& waiting()
        {
            static MessageThreadHandOver<Waiting> instance;
            return instance;
        }

        void sendWaiting();

        /** Drains again a moment after a drain that delivered, while the
            queue holds back the posts of what comes meanwhile: a site's burst
            from many threads then wakes the message thread once a pause, not
            once a message. */
        class Pacer final : private juce::Timer,
                            private juce::DeletedAtShutdown
        {
        public:
            /** Message thread. */
            static void drainAfterPause()
            {
                if (instance == nullptr)
                    instance = new Pacer();

                instance->startTimer (pauseMilliseconds);
            }

            ~Pacer() override
            {
                stopTimer();
                instance = nullptr;

                // The message loop goes: what waits is dropped, as the mailbox
                // drops its calls, and the next loop's first message posts again.
                waiting().drain (std::numeric_limits<double>::infinity(), [] (Waiting&) {});
            }

        private:
            void timerCallback() override
            {
                stopTimer();
                sendWaiting();
            }

            static constexpr int pauseMilliseconds = 5;
            static inline Pacer* instance = nullptr;
        };

        void sendWaiting()
        {
            switch (waiting().drainAndHold (millisecondsPerMessage, [] (Waiting& next)
                                            {
                                                next.sender->deliver (next.message, next.stamped);
                                            }))
            {
                // The rest waits for a later message, so that others come in between.
                case MessageThreadHandOver<Waiting>::Drained::more:  MessageThreadMailbox::post (sendWaiting); break;
                case MessageThreadHandOver<Waiting>::Drained::held:  Pacer::drainAfterPause(); break;
                case MessageThreadHandOver<Waiting>::Drained::done:  break;
            }
        }

        void relay (const std::shared_ptr<Sender>& sender, const juce::String& message, bool coalesce)
        {
            auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

            // Nobody could deliver it, as no framework message would be.
            if (messageManager == nullptr)
                return;

            // What the message thread sends goes as it is: only bursts from
            // other threads are thinned out, and wait out a drain's pause.
            const bool onMessageThread = messageManager->isThisTheMessageThread();

            if (coalesce && ! onMessageThread && ! sender->markWaiting (message))
                return;

            if (waiting().push ({ sender, message, sender->stamp() }) || onMessageThread)
                MessageThreadMailbox::post (sendWaiting);
        }
    }

    void Sender::addListener (juce::ActionListener* listener)
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (listener == nullptr)
            return;

        for (const auto& registered : listeners)
            if (registered.listener == listener)
                return;

        listeners.push_back ({ listener, lastStamp });
    }

    void Sender::removeListener (juce::ActionListener* listener)
    {
        const std::lock_guard<std::mutex> guard (lock);
        listeners.erase (std::remove_if (listeners.begin(), listeners.end(),
                                         [listener] (const Registered& r) { return r.listener == listener; }),
                         listeners.end());
    }

    void Sender::removeAllListeners()
    {
        const std::lock_guard<std::mutex> guard (lock);
        listeners.clear();
    }

    void Sender::detach()
    {
        const std::lock_guard<std::mutex> guard (lock);
        detached = true;
    }

    std::uint64_t Sender::stamp()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return ++lastStamp;
    }

    bool Sender::hears (juce::ActionListener* listener, std::uint64_t stamped)
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (detached)
            return false;

        for (const auto& registered : listeners)
            if (registered.listener == listener)
                return registered.since < stamped;

        return false;
    }

    void Sender::deliver (const juce::String& message, std::uint64_t stamped)
    {
        std::vector<juce::ActionListener*> receivers;

        {
            const std::lock_guard<std::mutex> guard (lock);
            waitingMessages.removeString (message);

            if (detached)
                return;

            for (const auto& registered : listeners)
                if (registered.since < stamped)
                    receivers.push_back (registered.listener);
        }

        // Called outside the lock: a listener may add or remove listeners, or
        // delete the proxy, which detaches it.
        for (auto* listener : receivers)
            if (hears (listener, stamped))
                listener->actionListenerCallback (message);
    }

    bool Sender::markWaiting (const juce::String& message)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return waitingMessages.addIfNotAlreadyThere (message);
    }

    void send (const std::shared_ptr<Sender>& sender, const juce::String& message)
    {
        relay (sender, message, false);
    }

    void sendChangeCode (const std::shared_ptr<Sender>& sender, const juce::String& code)
    {
        relay (sender, code, true);
    }
}
