#pragma once

#include "transport/LockedListenerList.h"
#include "transport/XNetworkListeners.h"

/**
    The receivers of a user-described protocol's messages that a generic or
    controller TCP connection, or its client, keeps.

    call hands a message to every listener on a copy of the list
    (LockedListenerList::callOnCopy): no lock is held during the calls, so a
    listener may add or remove listeners, or call its sender's owner, and a
    call already under way may still reach a listener just removed.

    Thread: every function may be called from any thread.
*/
class GenericProtocolListenerList : public LockedListenerList<XGenericProtocolListener>
{
public:
    void call (int transport, const juce::String& address, int port, const juce::uint8* message, int length) const;
};

//==============================================================================
/**
    What a TCP client's connections deliver to in place of the client itself.

    Connections keep it alive (shared), and retired ones may still deliver
    while the thread clean-up manager stops them; the client cuts it when it
    goes, after which nothing reaches the client.

    Thread: deliveries come from the connections' threads; cut waits for the
    deliveries under way, so it must not be called from inside one.
*/
class GenericProtocolForwardingLink final : public XGenericProtocolListener
{
public:
    explicit GenericProtocolForwardingLink (XGenericProtocolListener& client) : target (&client) {}

    void XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                  const juce::uint8* message, int length) override;

    /** Waits for deliveries under way; afterwards the client is never called. */
    void cut();

private:
    juce::ReadWriteLock lock;
    XGenericProtocolListener* target;

    JUCE_DECLARE_NON_COPYABLE (GenericProtocolForwardingLink)
};
