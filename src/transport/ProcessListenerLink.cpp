/*
 * Forwards messages under the read side of a lock whose write side the cut takes.
 */
#include "transport/ProcessListenerLink.h"

void ProcessListenerLink::deliverUDPMessage (const juce::MemoryBlock& message, int length, juce::uint8& result) const
{
    // Held through the handler call, not just the null check; otherwise cut could return while the
    // listener is still running.
    const juce::ScopedReadLock sl (lock);

    if (target != nullptr)
        target->XincomingUDPMessageHandler (message, length, result);
}

void ProcessListenerLink::deliverTCPMessage (int connectionId, const juce::MemoryBlock& message, int length,
                                             juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) const
{
    const juce::ScopedReadLock sl (lock);

    if (target != nullptr)
        target->XincomingTCPMessageHandler (connectionId, message, length, reply, replyLength, result);
}

void ProcessListenerLink::cut()
{
    const juce::ScopedWriteLock sl (lock);
    target = nullptr;
}
