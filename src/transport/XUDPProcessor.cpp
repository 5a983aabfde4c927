#include "transport/XUDPProcessor.h"

#include "foundation/XLog.h"
#include "transport/XThreadCancellation.h"

namespace
{
    constexpr size_t initialBufferSize = 2048;
    constexpr int waitMilliseconds = 50;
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

    // The server tries the processors in turn: a busy one is passed over
    // without waiting for the lock its own thread is using.
    if (busy)
        return false;

    {
        const juce::ScopedLock sl (lock);

        if (! available || busy)
            return false;

        busy = true;
        messageLength = length;

        if (buffer.getSize() < (size_t) length)
            buffer.setSize ((size_t) length);

        if (length > 0)
            buffer.copyFrom (bytes, 0, (size_t) length);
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
            // Nobody else touches the buffer while busy is set.
            if (messageLength != 0)
            {
                try
                {
                    juce::uint8 result = 0;
                    link->deliverUDPMessage (buffer, messageLength, result);
                }
                catch (...)
                {
                    XUtility::rethrowThreadCancellation();
                    XUtility::XlogMessage (XUtility::XlogError, "XUDPProcessor::run: Exception detected! Skipping message...");
                }
            }

            const juce::ScopedLock sl (lock);
            messageLength = 0;
            busy = false;
            idleTime = 0;
        }

        bool stopping = false;

        {
            const juce::ScopedLock sl (lock);
            stopping = stopFlag;
        }

        if (! stopping)
            wait (waitMilliseconds);
    }
}
