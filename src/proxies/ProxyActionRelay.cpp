#include "proxies/ProxyActionRelay.h"

#include "foundation/MessageThreadMailbox.h"
#include "foundation/MessageThreadHandOver.h"

namespace ProxyActionRelay
{
    namespace
    {
        constexpr double millisecondsPerMessage = 5.0;

        struct Waiting
        {
            std::shared_ptr<Sender> sender;
            juce::String message;
        };

        MessageThreadHandOver<Waiting>& waiting()
        {
            static MessageThreadHandOver<Waiting> instance;
            return instance;
        }

        void sendWaiting()
        {
            const bool more = waiting().drain (millisecondsPerMessage, [] (Waiting& next)
            {
                next.sender->sendNow (next.message);
            });

            // The rest waits for a later message, so that others come in between.
            if (more)
                MessageThreadMailbox::post (sendWaiting);
        }

        void relay (const std::shared_ptr<Sender>& sender, const juce::String& message, bool coalesce)
        {
            auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

            if (messageManager == nullptr || (messageManager->isThisTheMessageThread() && waiting().isEmpty()))
            {
                sender->sendNow (message);
                return;
            }

            if (coalesce && ! sender->markWaiting (message))
                return;

            if (waiting().push ({ sender, message }))
                MessageThreadMailbox::post (sendWaiting);
        }
    }

    void Sender::detach()
    {
        const std::lock_guard<std::mutex> guard (lock);
        broadcaster = nullptr;
    }

    void Sender::sendNow (const juce::String& message)
    {
        const std::lock_guard<std::mutex> guard (lock);
        waitingMessages.removeString (message);

        if (broadcaster != nullptr)
            broadcaster->sendActionMessage (message);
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
