/*
 * Turns the callbacks of a TCP server into calls on the registered command listeners. A new
 * connection is checked against the map and numbered under serviceLock, its removal undoes both
 * steps, and the listeners are told once the lock is released. Lines take a separate path that
 * leaves the map alone: the listeners share one answer buffer, which is then copied into the
 * caller's reply block. The thread does none of this work and just waits for the stop request.
 */
#include "services/XDravik3rdPartyControlService.h"

#include "transport/ThreadStopping.h"

#include "foundation/XLog.h"
#include "transport/XTCPProcessor.h"

#include <array>

namespace
{
    constexpr const char* serviceThreadName = "Dravik 3rd Party Control Service";
    constexpr int idleStepMilliseconds = 100;
    // A hundred idle steps: run looks at its stop conditions about every 100 ms, so a healthy
    // thread ends long before this limit.
    constexpr int threadStopMilliseconds = 10000;

    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }
}

XDravik3rdPartyControlService::XDravik3rdPartyControlService() : juce::Thread (serviceThreadName)
{
}

XDravik3rdPartyControlService::~XDravik3rdPartyControlService()
{
    // The thread must end here, while stopFlag still exists, because run reads it.
    requestStop();
    ThreadStopping::stopOrLogKill (*this, threadStopMilliseconds);
}

void XDravik3rdPartyControlService::XaddListener (XDravik3rdPartyControlCommandListener* listener)
{
    listeners.add (listener);
}

void XDravik3rdPartyControlService::XremoveListener (XDravik3rdPartyControlCommandListener* listener)
{
    listeners.remove (listener);
}

void XDravik3rdPartyControlService::startService()
{
    // Cleared here, not when the thread starts, so that a stop asked for
    // before the thread first runs is not lost.
    stopFlag = false;
    startThread();
}

void XDravik3rdPartyControlService::requestStop()
{
    stopFlag = true;
    // Wakes the wait in run, so the loop need not sit out its step; the flag is set first so that
    // the woken loop sees it.
    notify();
}

int XDravik3rdPartyControlService::getNumConnections() const
{
    const juce::ScopedLock sl (serviceLock);
    return (int) connections.size();
}

void XDravik3rdPartyControlService::run()
{
    while (! threadShouldExit() && ! stopFlag)
        wait (idleStepMilliseconds);
}

//==============================================================================
void XDravik3rdPartyControlService::XtcpConnectionCreatedHandler (XTCPProcessor* processor, int)
{
    if (processor == nullptr)
        return;

    int id = 0;

    {
        const juce::ScopedLock sl (serviceLock);

        // The map is keyed by number, so finding a processor takes a walk through the values.
        // Numbering one twice would leave its first entry behind, since removal looks up a single
        // number.
        for (const auto& entry : connections)
        {
            if (entry.second == processor)
            {
                logError ("XDravik3rdPartyControlService::XtcpConnectionCreatedHandler: duplicate TCP connection detected. ignore this new one!");
                return;
            }
        }

        id = connectionIds.takeNextId();

        // 0 means that no number was obtained; the second test keeps a live entry from being
        // overwritten.
        if (id == 0 || connections.count (id) > 0)
        {
            logError ("XDravik3rdPartyControlService::XtcpConnectionCreatedHandler: Cannot obtain next unique ID. ignore this connection");
            return;
        }

        processor->XsetConnectionID (id);
        connections[id] = processor;
    }

    listeners.call ([id] (XDravik3rdPartyControlCommandListener& listener) { listener.XcontrolConnectionCreated (id); });
}

void XDravik3rdPartyControlService::XtcpConnectionRemovedHandler (XTCPProcessor* processor, int)
{
    if (processor == nullptr)
        return;

    const int id = processor->XgetConnectionID();
    bool known = false;

    {
        const juce::ScopedLock sl (serviceLock);
        const auto found = connections.find (id);

        // Only this service's own number for this very connection is given back.
        if (found != connections.end() && found->second == processor)
        {
            connections.erase (found);
            // Freed under the same lock as the erase, so a new connection cannot draw the number
            // while the old entry stands.
            connectionIds.release (id);
            known = true;
        }
    }

    // A connection that was refused a number also ends here, so the listeners hear of no removal
    // without a creation.
    if (! known)
    {
        logError ("XDravik3rdPartyControlService::XtcpConnectionRemovedHandler: unknown TCP connection. ignore it!");
        return;
    }

    listeners.call ([id] (XDravik3rdPartyControlCommandListener& listener) { listener.XcontrolConnectionRemoved (id); });
}

void XDravik3rdPartyControlService::XtcpMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                                                        juce::MemoryBlock& reply, int& replyLength, juce::uint8&)
{
    // Local to the call, because several connections' threads may be here at once; zeroed, so a
    // count larger than what was written sends zeros, not stale stack bytes.
    std::array<juce::uint8, (size_t) replyCapacity> answer {};
    const auto* line = static_cast<const juce::uint8*> (message.getData());
    // Keeps the length inside the block: for 64 bytes, a length of 80 becomes 64 and -1 becomes 0.
    const int lineLength = juce::jlimit (0, (int) message.getSize(), length);
    int answerLength = 0;

    listeners.call ([&] (XDravik3rdPartyControlCommandListener& listener)
    {
        listener.XcontrolCommandReceived (connectionId, line, lineLength, answer.data(), replyCapacity, answerLength);
    });

    // Judged after the last listener and before the copy, which would otherwise read past the
    // buffer: 1024 passes, 1025 is refused.
    if (answerLength > replyCapacity)
    {
        logError ("XDravik3rdPartyControlService::XtcpMessageHandler: reply message larger than provided buffer");
        replyLength = 0;
        return;
    }

    // A negative count is no answer.
    answerLength = juce::jmax (0, answerLength);

    // The block grows but does not shrink here, so replyLength, not the block's size, tells how
    // many bytes are the answer.
    if (reply.getSize() < (size_t) answerLength)
        reply.setSize ((size_t) answerLength);

    if (answerLength > 0)
        reply.copyFrom (answer.data(), 0, (size_t) answerLength);

    replyLength = answerLength;
}

void XDravik3rdPartyControlService::XudpMessageHandler (const juce::MemoryBlock&, int, juce::uint8&)
{
}
