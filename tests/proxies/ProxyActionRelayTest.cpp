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
    // Keeps messages in the order they were heard. It has no lock, as the relay delivers on the
    // message thread, which is also the thread the test body reads them on.
    class Recorder final : public juce::ActionListener
    {
    public:
        void actionListenerCallback (const juce::String& message) override   { messages.add (message); }

        juce::StringArray messages;
    };

    /** A proxy's side of the relay: its sender, with a listener recording what arrives. */
    struct RelayedBroadcaster
    {
        RelayedBroadcaster()    { sender->addListener (&listener); }

        Recorder listener;
        // Held by shared pointer, the form in which the relay's send functions are given it. It is
        // declared after the listener, so this reference is dropped before the listener goes.
        const std::shared_ptr<ProxyActionRelay::Sender> sender = std::make_shared<ProxyActionRelay::Sender>();
    };
}

TEST (ProxyActionRelay, MessagesSentFromAnotherThreadArriveInOrderAndThoseOfADetachedSenderAreDropped)
{
    // The first call makes this thread the message thread, so deliveries happen inside runUntil
    // below.
    juce::MessageManager::getInstance();

    RelayedBroadcaster kept, leaving;

    std::thread sender ([&]
    {
        for (int i = 0; i < 50; ++i)
            ProxyActionRelay::send (kept.sender, "k" + juce::String (i));

        ProxyActionRelay::send (leaving.sender, "gone");
    });

    // Joined before the loop has run, so 51 messages are waiting here: k0 to k49 for one sender
    // and "gone" for the other.
    sender.join();

    // Sent on the message thread while others wait: it queues behind them.
    ProxyActionRelay::send (kept.sender, "last");

    // What a proxy's destructor does before it goes.
    leaving.sender->detach();

    // k0 to k49 and "last" make 51. If they do not all arrive within 5000 ms, the size check below
    // fails.
    runUntil ([&] { return kept.listener.messages.size() >= 51; }, 5000);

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

    // Joins before it returns, so everything has been sent by then and nothing delivered yet.
    const auto fromAnotherThread = [] (std::function<void()> sending)
    {
        std::thread sender (std::move (sending));
        sender.join();
    };

    // The count is the listener's total so far, not the number of new messages, hence 4 in the
    // first round and 5 in the second.
    const auto dispatchUntil = [] (Recorder& listener, int count)
    {
        runUntil ([&] { return listener.messages.size() >= count; }, 5000);

        // Anything sent beyond the count would have arrived with the rest.
        runUntil ([] { return false; }, 50);
    };

    fromAnotherThread ([&]
    {
        // The second "f" of the first sender is dropped because its earlier one still waits, and
        // that one keeps its place before "c". The two equal values go through send, which does
        // not merge them, so four messages arrive.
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

    // Nothing of the first sender waits any more, so the same code is queued anew.
    fromAnotherThread ([&] { ProxyActionRelay::sendChangeCode (first.sender, "f"); });

    dispatchUntil (first.listener, 5);
    EXPECT_EQ (first.listener.messages, juce::StringArray ({ "f", "c", "l@5", "l@5", "f" })) << "sent again once the first went";
}

TEST (ProxyActionRelay, AMessageSentOnTheMessageThreadArrivesLaterAndOnlyToListenersStillRegistered)
{
    juce::MessageManager::getInstance();

    const auto sender = std::make_shared<ProxyActionRelay::Sender>();
    Recorder kept, removedByAnother, addedTwice;

    /** Removes another listener when it hears a message, as a view closing would. */
    struct Remover final : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String&) override
        {
            ++heard;
            sender->removeListener (target);
        }

        // Set from outside, because a local struct cannot use the variables of the function around
        // it.
        ProxyActionRelay::Sender* sender = nullptr;
        juce::ActionListener* target = nullptr;
        int heard = 0;
    } remover;

    remover.sender = sender.get();
    remover.target = &removedByAnother;

    // Must be registered before its target: listeners hear a message in the order they came, and
    // the removal has to happen before the target's turn.
    sender->addListener (&remover);
    sender->addListener (&removedByAnother);
    sender->addListener (&kept);
    sender->addListener (&addedTwice);
    // Neither the repeated registration nor the null after it may disturb the delivery.
    sender->addListener (&addedTwice);
    sender->addListener (nullptr);

    ProxyActionRelay::send (sender, "a");
    EXPECT_TRUE (kept.messages.isEmpty()) << "never from inside the send";

    runUntil ([&] { return ! kept.messages.isEmpty(); }, 5000);

    EXPECT_EQ (kept.messages, juce::StringArray ("a"));
    EXPECT_EQ (addedTwice.messages, juce::StringArray ("a")) << "a listener registered twice hears it once";
    EXPECT_TRUE (removedByAnother.messages.isEmpty()) << "removed before its turn";
    EXPECT_EQ (remover.heard, 1);

    // Detached, as a proxy being deleted is: what still waits is dropped.
    ProxyActionRelay::send (sender, "b");
    sender->detach();

    // A message that must not arrive gives nothing to wait for, so the loop runs for a fixed 50 ms
    // before the check.
    runUntil ([] { return false; }, 50);

    EXPECT_EQ (kept.messages, juce::StringArray ("a"));
    EXPECT_EQ (remover.heard, 1);
}

TEST (ProxyActionRelay, AListenerThatDetachesTheSenderEndsTheDeliveryBeforeTheNextListener)
{
    juce::MessageManager::getInstance();

    const auto sender = std::make_shared<ProxyActionRelay::Sender>();

    /** Detaches the sender when it hears a message, as deleting the proxy would. */
    struct Detacher final : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String&) override   { ++heard; sender->detach(); }

        ProxyActionRelay::Sender* sender = nullptr;
        int heard = 0;
    } detacher;

    detacher.sender = sender.get();
    Recorder after;
    // The detacher has to come first; the other way round, the second listener would hear the
    // message before the detach.
    sender->addListener (&detacher);
    sender->addListener (&after);

    ProxyActionRelay::send (sender, "a");

    runUntil ([&] { return detacher.heard > 0; }, 5000);
    runUntil ([] { return false; }, 50);
    EXPECT_EQ (detacher.heard, 1);
    EXPECT_TRUE (after.messages.isEmpty());
}

TEST (ProxyActionRelay, AListenerHearsOnlyWhatWasSentAfterItCame)
{
    juce::MessageManager::getInstance();

    const auto sender = std::make_shared<ProxyActionRelay::Sender>();
    Recorder early, late;
    sender->addListener (&early);

    // Joined at once, so "before" is already queued when the late listener is added. The loop has
    // not run yet either, so the message is still undelivered and only the time of its sending can
    // keep it from that listener.
    std::thread ([&] { ProxyActionRelay::send (sender, "before"); }).join();
    sender->addListener (&late);
    std::thread ([&] { ProxyActionRelay::send (sender, "after"); }).join();

    // The early listener hears both messages, so once it has two, "before" has been delivered
    // without reaching the late one.
    runUntil ([&] { return early.messages.size() >= 2; }, 5000);

    EXPECT_EQ (early.messages, juce::StringArray ({ "before", "after" }));
    EXPECT_EQ (late.messages, juce::StringArray ("after"));
}
