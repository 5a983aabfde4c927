/*
 * Delivers messages in order on one thread, through the link to the server's listener. A hand-over
 * goes through takeBatch, which either starts a round of work by setting busy, so that run() is
 * woken, or appends to the round under way; deliverAll empties the list and then clears busy.
 * Callers and the thread share the list, nextMessage and the flags under one lock, which is not
 * held during a delivery.
 */
#include "transport/XUDPProcessor.h"

#include "transport/DatagramSource.h"
#include "transport/PeerFaultLog.h"

#include "foundation/ThreadNaming.h"
#include "foundation/XLog.h"
#include "transport/XThreadCancellation.h"

namespace
{
    constexpr size_t initialBufferSize = 2048;
    constexpr int tickMilliseconds = 1000;
}

XUDPProcessor::XUDPProcessor (std::shared_ptr<ProcessListenerLink> linkToServer)
    : juce::Thread ("UDP Processor Thread"),
      link (std::move (linkToServer)),
      buffer (initialBufferSize)
{
}

XUDPProcessor::~XUDPProcessor()
{
    XsignalStop();
    stopThread (10000);
}

bool XUDPProcessor::XassignMessage (const void* bytes, int length)
{
    if (length < 0 || (bytes == nullptr && length > 0))
        return false;

    UDPMessageBatch one;
    one.add (bytes, length, {});
    return assignMessages (one, false);
}

bool XUDPProcessor::assignMessages (UDPMessageBatch& batch, bool mayQueue)
{
    // The server tries the processors in turn: a busy one is passed over
    // without waiting for the lock its own thread is using.
    if ((busy && ! mayQueue) || batch.isEmpty())
        return false;

    bool started = false;

    {
        const juce::ScopedLock sl (lock);

        // Checked again under the lock, as the processor may have become busy or retired since the
        // unlocked look at busy.
        if (! available || (busy && (! mayQueue || isHeldUp())))
            return false;

        started = takeBatch (batch);
    }

    // A busy thread needs no wake-up: deliverAll looks at the list again after each message.
    if (started)
        notify();

    return true;
}

bool XUDPProcessor::queueMessages (UDPMessageBatch& batch)
{
    if (batch.isEmpty())
        return false;

    bool started = false;

    {
        const juce::ScopedLock sl (lock);

        // The batch is taken whole or not at all: with 2000 waiting, 48 more fit and 49 are
        // refused.
        if (! available || getNumWaitingMessages() + batch.size() > maximumWaitingMessages)
            return false;

        started = takeBatch (batch);
    }

    if (started)
        notify();

    return true;
}

bool XUDPProcessor::takeBatch (UDPMessageBatch& batch)
{
    if (busy)
    {
        // The clock starts anew only when nothing else waits; otherwise the earlier messages' time
        // stands.
        if (nextMessage >= messages.size())
            waitingSince = juce::Time::getMillisecondCounterHiRes();

        batch.moveTailTo (0, messages);
        batch.clear();
        return false;
    }

    busy = true;
    messages.clear();
    messages.swapWith (batch);
    nextMessage = 0;
    waitingSince = juce::Time::getMillisecondCounterHiRes();
    return true;
}

int XUDPProcessor::getNumWaitingMessages() const
{
    const juce::ScopedLock sl (lock);
    // nextMessage is already past the one being delivered: with the third of 5 in hand it is 3, so
    // 2 wait.
    return busy ? juce::jmax (0, messages.size() - nextMessage) : 0;
}

bool XUDPProcessor::isHeldUp() const noexcept
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    // The second test catches a run of short deliveries, none long enough for the first, that
    // together keep messages waiting. Callers hold the lock.
    return (deliveringSince > 0.0 && now - deliveringSince >= stuckMilliseconds)
        || (nextMessage < messages.size() && now - waitingSince >= stuckMilliseconds);
}

bool XUDPProcessor::takeHeldUpMessages (UDPMessageBatch& destination)
{
    const juce::ScopedLock sl (lock);

    if (! busy || ! isHeldUp() || nextMessage >= messages.size())
        return false;

    messages.moveTailTo (nextMessage, destination);
    return true;
}

bool XUDPProcessor::hasWaitingMessages() const
{
    const juce::ScopedLock sl (lock);
    return busy && nextMessage < messages.size();
}

bool XUDPProcessor::XcheckIdle()
{
    const juce::ScopedLock sl (lock);

    if (! available)
        return true;

    if (busy)
        return false;

    idleTime += tickMilliseconds;

    // The tenth idle tick gives exactly 10000, which is not yet over the limit; the eleventh
    // retires the processor.
    if (idleTime <= idleLimitMilliseconds)
        return false;

    available = false;
    return true;
}

void XUDPProcessor::XsignalStop()
{
    {
        const juce::ScopedLock sl (lock);
        stopFlag = true;
    }

    notify();
}

void XUDPProcessor::deliverAll()
{
    for (;;)
    {
        int length = 0;
        juce::IPAddress source;

        {
            // Messages may be queued behind, or taken away, while one is delivered.
            const juce::ScopedLock sl (lock);

            // Finding the list used up and clearing busy happen under one lock, so no batch can be
            // queued in between and left undelivered.
            if (nextMessage >= messages.size())
            {
                messages.clear();
                nextMessage = 0;
                deliveringSince = 0.0;
                busy = false;
                idleTime = 0;
                return;
            }

            length = messages.getLength (nextMessage);
            source = messages.getSource (nextMessage);
            // The copy lets the listener run without the lock while other threads change the list.
            messages.copyMessage (nextMessage, buffer);
            ++nextMessage;
            deliveringSince = juce::Time::getMillisecondCounterHiRes();
        }

        if (length == 0)
            continue;

        try
        {
            juce::uint8 result = 0;
            const DatagramSource::ScopedDelivery delivery (source);
            link->deliverUDPMessage (buffer, length, result);
        }
        catch (...)
        {
            // Any exception other than a thread cancellation costs only this message; the loop
            // goes on.
            XUtility::rethrowThreadCancellation();
            PeerFaultLog::logError ("XUDPProcessor::run: Exception detected! Skipping message...");
        }
    }
}

void XUDPProcessor::run()
{
    // Its name is longer than the system keeps: cut, not left as its creator's.
    XUtility::nameCurrentThread (getThreadName());

    {
        const juce::ScopedLock sl (lock);
        stopFlag = false;
    }

    for (;;)
    {
        bool pending = false;

        {
            const juce::ScopedLock sl (lock);

            if (stopFlag || threadShouldExit())
                break;

            // A batch assigned before the thread was started is found here on the first pass,
            // without relying on its notify.
            pending = available && busy;
        }

        if (pending)
            deliverAll();

        bool stopping = false;

        {
            const juce::ScopedLock sl (lock);
            stopping = stopFlag;
        }

        // Woken by the next hand-over or by a stop.
        if (! stopping)
            wait (-1);
    }
}
