#pragma once

#include "transport/XNetworkListeners.h"

/**
    The way back from a server's processor threads to the server.

    Processors can outlive their server: retired ones wait in the clean-up
    manager's queue until it stops them. They therefore reach the server
    through this shared link, which the server cuts before it goes. Cutting
    waits for deliveries in progress and turns every later one into nothing.

    Thread: deliveries run on processor threads, several at a time; the cut
    runs on the thread that deletes the server and must not be made from
    inside a delivery of another thread that waits for the cutting thread.
*/
class ProcessListenerLink
{
public:
    explicit ProcessListenerLink (XServerProcessListener& listener) noexcept : target (&listener) {}

    /** Passes a UDP message to the listener unless the link has been cut. */
    void deliverUDPMessage (const juce::MemoryBlock& message, int length, juce::uint8& result) const;

    /** Passes a TCP message to the listener unless the link has been cut; the
        reply and its length are then left as they were. */
    void deliverTCPMessage (int connectionId, const juce::MemoryBlock& message, int length,
                            juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) const;

    /** Waits for deliveries in progress; afterwards the listener is never called again. */
    void cut();

private:
    juce::ReadWriteLock lock;
    XServerProcessListener* target;

    JUCE_DECLARE_NON_COPYABLE (ProcessListenerLink)
};
