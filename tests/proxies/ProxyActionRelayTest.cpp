// The relay that carries proxies' action messages sent from other threads
// to the message thread.

#include "proxies/ProxyActionRelay.h"

#include "XMessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <thread>

namespace
{
    class Recorder final : public juce::ActionListener
    {
    public:
        void actionListenerCallback (const juce::String& message) override   { messages.add (message); }

        juce::StringArray messages;
    };

    /** A broadcaster as a proxy holds it: a listener recording what arrives,
        and the relay's sender for it. */
    struct RelayedBroadcaster
    {
        RelayedBroadcaster()    { broadcaster.addActionListener (&listener); }

        juce::ActionBroadcaster broadcaster;
        Recorder listener;
        const std::shared_ptr<ProxyActionRelay::Sender> sender = std::make_shared<ProxyActionRelay::Sender> (broadcaster);
    };
}

TEST (ProxyActionRelay, MessagesSentFromAnotherThreadArriveInOrderAndThoseOfADetachedSenderAreDropped)
{
    juce::MessageManager::getInstance();

    RelayedBroadcaster kept, leaving;

    std::thread sender ([&]
    {
        for (int i = 0; i < 50; ++i)
            ProxyActionRelay::send (kept.sender, "k" + juce::String (i));

        ProxyActionRelay::send (leaving.sender, "gone");
    });

    sender.join();

    // Sent on the message thread while others wait: it queues behind them.
    ProxyActionRelay::send (kept.sender, "last");

    // What a proxy's destructor does before it goes.
    leaving.sender->detach();

    for (int i = 0; i < 100 && kept.listener.messages.size() < 51; ++i)
        dispatchPendingMessages();

    ASSERT_EQ (kept.listener.messages.size(), 51);

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (kept.listener.messages[i], "k" + juce::String (i));

    EXPECT_EQ (kept.listener.messages[50], "last");
    EXPECT_TRUE (leaving.listener.messages.isEmpty());
}

TEST (ProxyActionRelay, ACodeItsSenderStillHasWaitingIsNotQueuedAgainButValuesAndCodesSentLaterAre)
{
    juce::MessageManager::getInstance();

    RelayedBroadcaster first, second;

    const auto fromAnotherThread = [] (std::function<void()> sending)
    {
        std::thread sender (std::move (sending));
        sender.join();
    };

    const auto dispatchUntil = [] (Recorder& listener, int count)
    {
        for (int i = 0; i < 100 && listener.messages.size() < count; ++i)
            dispatchPendingMessages();

        // Anything sent beyond the count would have arrived with the rest.
        dispatchPendingMessages();
    };

    fromAnotherThread ([&]
    {
        ProxyActionRelay::sendChangeCode (first.sender, "f");
        ProxyActionRelay::sendChangeCode (first.sender, "c");
        ProxyActionRelay::sendChangeCode (first.sender, "f");
        ProxyActionRelay::sendChangeCode (second.sender, "f");
        ProxyActionRelay::send (first.sender, "l@5");
        ProxyActionRelay::send (first.sender, "l@5");
    });

    dispatchUntil (first.listener, 4);
    EXPECT_EQ (first.listener.messages, juce::StringArray ({ "f", "c", "l@5", "l@5" }));
    EXPECT_EQ (second.listener.messages, juce::StringArray ("f")) << "another sender's code is its own";

    fromAnotherThread ([&] { ProxyActionRelay::sendChangeCode (first.sender, "f"); });

    dispatchUntil (first.listener, 5);
    EXPECT_EQ (first.listener.messages, juce::StringArray ({ "f", "c", "l@5", "l@5", "f" })) << "sent again once the first went";
}
