#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

/**
    Carries the action messages that proxies send to their listeners on the
    message thread, in the order they were sent.

    Hundreds of devices reporting at once send thousands of action messages
    from service threads and workers. Here they wait in a queue of their own,
    which takes no lock, and one call at a time, posted through the
    MessageThreadMailbox (no lock either), hands a few milliseconds' worth of
    them to the listeners directly: a message costs no framework message per
    listener, each with its own trip through the message queue. After a call
    that delivered, what other threads send waits for the next call, 5 ms
    later, instead of waking the message thread itself: a site's burst wakes
    it a few times, not once a message. What the message thread sends is
    delivered by the next message it handles.

    Delivery is always later than the send, also on the message thread, as
    juce::ActionBroadcaster's is: a listener is never called from inside the
    sender's call. A listener hears a message when it was registered before
    the message was sent and still is as the message's turn comes, and the
    sender has not been detached; without a message manager nothing is
    delivered.

    A bare action code (news that some state of the proxy changed) sent from
    another thread, that its sender already has waiting, is not queued again:
    the listeners read the state when the code arrives, which is after both
    were sent, so the one tells them all the other would. A rack device's
    online check sends the same local-flag code several times over. Messages
    that carry a value are all sent, in order.

    Thread: send from any thread; the relay is process-wide.
*/
namespace ProxyActionRelay
{
    /** A proxy's listeners as the relay holds them: the proxy may be deleted
        on another thread while its messages wait, so it detaches itself first. */
    class Sender
    {
    public:
        /** Registers a listener once; null is ignored. Any thread. */
        void addListener (juce::ActionListener* listener);

        void removeListener (juce::ActionListener* listener);
        void removeAllListeners();

        /** Later messages are dropped, and a delivery under way stops before
            its next listener. Call it from the proxy's destructor. */
        void detach();

        /** Numbers a message as it is sent: its listeners are those registered by then. */
        std::uint64_t stamp();

        /** Message thread: hands the message to every listener registered
            before it was stamped, each only if still registered when its turn
            comes; it no longer counts as waiting. */
        void deliver (const juce::String& message, std::uint64_t stamped);

        /** Notes the message as waiting to be sent; false when it already is. */
        bool markWaiting (const juce::String& message);

    private:
        struct Registered
        {
            juce::ActionListener* listener;
            std::uint64_t since;    // the stamp of the last message sent before it came
        };

        bool hears (juce::ActionListener* listener, std::uint64_t stamped);

        std::mutex lock;
        bool detached = false;
        std::uint64_t lastStamp = 0;
        std::vector<Registered> listeners;
        juce::StringArray waitingMessages;
    };

    /** Sends the message on, in order with the sender's others. */
    void send (const std::shared_ptr<Sender>& sender, const juce::String& message);

    /** Sends the action code on, unless the same code of the sender still
        waits to be sent. */
    void sendChangeCode (const std::shared_ptr<Sender>& sender, const juce::String& code);
}
