#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

/**
    Carries the action messages that proxies send from other threads to the
    message thread, where they are sent on in the order they came.

    Hundreds of devices reporting at once send thousands of action messages
    from service threads and workers; each sent directly would post one
    message per listener, every one taking the framework's message-queue lock
    that the message thread takes for each message it handles. Here they wait
    in a queue of their own, which takes no lock, and one call at a time,
    posted through the MessageThreadMailbox (no lock either), sends a few
    milliseconds' worth of them on.

    A message sent on the message thread goes out at once unless others are
    still waiting, so the order stays that of sending.

    A bare action code (news that some state of the proxy changed) that its
    sender already has waiting is not queued again: the listeners read the
    state when the code arrives, which is after both were sent, so the one
    tells them all the other would. A rack device's online check sends the
    same local-flag code several times over. Messages that carry a value are
    all sent, in order.

    Thread: send from any thread; the relay is process-wide.
*/
namespace ProxyActionRelay
{
    /** A broadcaster as the relay holds it: a proxy may be deleted on another
        thread while its messages wait, so it detaches itself first. */
    class Sender
    {
    public:
        explicit Sender (juce::ActionBroadcaster& owner) : broadcaster (&owner) {}

        /** Waits for a send in progress; later messages are dropped. Call it
            from the broadcaster's destructor. */
        void detach();

        /** Sends the message through the broadcaster unless it is detached;
            it no longer counts as waiting. */
        void sendNow (const juce::String& message);

        /** Notes the message as waiting to be sent; false when it already is. */
        bool markWaiting (const juce::String& message);

    private:
        std::mutex lock;
        juce::ActionBroadcaster* broadcaster;
        juce::StringArray waitingMessages;
    };

    /** Sends the message on, in order with the sender's others. */
    void send (const std::shared_ptr<Sender>& sender, const juce::String& message);

    /** Sends the action code on, unless the same code of the sender still
        waits to be sent. */
    void sendChangeCode (const std::shared_ptr<Sender>& sender, const juce::String& code);
}
