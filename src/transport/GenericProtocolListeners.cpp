/*
 * Passes a protocol message on unchanged, either to a list of listeners or through a link to a
 * single target that can be cut off.
 */
#include "transport/GenericProtocolListeners.h"

void GenericProtocolListenerList::call (int transport, const juce::String& address, int port,
                                        const juce::uint8* message, int length) const
{
    callOnCopy ([&] (XGenericProtocolListener& listener)
    {
        listener.XprotocolMessageHandler (transport, address, port, message, length);
    });
}

//==============================================================================
void GenericProtocolForwardingLink::XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                                            const juce::uint8* message, int length)
{
    // Held throughout the call: several threads can deliver at once, while cut has to wait for
    // them before it clears the target.
    const juce::ScopedReadLock sl (lock);

    if (target != nullptr)
        target->XprotocolMessageHandler (transport, address, port, message, length);
}

void GenericProtocolForwardingLink::cut()
{
    const juce::ScopedWriteLock sl (lock);
    target = nullptr;
}
