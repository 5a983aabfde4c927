#include "transport/XUDPProcessor.h"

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
    one.add (bytes, length);
    return assignMessages (one);
}

bool XUDPProcessor::assignMessages (UDPMessageBatch& batch)
{
    // The server tries the processors in turn: a busy one is passed over
    // without waiting for the lock its own thread is using.
    if (busy || batch.isEmpty())
        return false;

    {
        const juce::ScopedLock sl (lock);

        if (! available || busy)
            return false;

        busy = true;
        messages.clear();
        messages.swapWith (batch);
    }

    notify();
    return true;
}

bool XUDPProcessor::XcheckIdle()
{
    const juce::ScopedLock sl (lock);

    if (! available)
        return true;

    if (busy)
        return false;

    idleTime += tickMilliseconds;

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

void XUDPProcessor::run()
{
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

            pending = available && busy;
        }

        if (pending)
        {
            // Nobody else touches the messages while busy is set.
            for (int i = 0; i < messages.size(); ++i)
            {
                const int length = messages.getLength (i);

                if (length == 0)
                    continue;

                try
                {
                    messages.copyMessage (i, buffer);
                    juce::uint8 result = 0;
                    link->deliverUDPMessage (buffer, length, result);
                }
                catch (...)
                {
                    XUtility::rethrowThreadCancellation();
                    XUtility::XlogMessage (XUtility::XlogError, "XUDPProcessor::run: Exception detected! Skipping message...");
                }
            }

            const juce::ScopedLock sl (lock);
            messages.clear();
            busy = false;
            idleTime = 0;
        }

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
