#include "transport/XUDPServer.h"

#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"
#include "transport/XThreadCancellation.h"

#include "foundation/XLog.h"

namespace
{
    constexpr int pollMilliseconds = 20;
    constexpr int sendReadyMilliseconds = 3000;

    // Large enough for any UDP datagram, so that an oversized one is seen whole and dropped.
    constexpr int largestDatagram = 65536;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    juce::String quoted (int value)
    {
        return "\"" + juce::String (value) + "\"";
    }
}

XUDPServer::XUDPServer (int localPort, bool& outcome, bool allowBroadcast)
    : juce::Thread ("UDP Server Thread :" + juce::String (localPort)),
      serverPort (localPort),
      link (std::make_shared<ProcessListenerLink> (*this)),
      receiveScratch ((size_t) largestDatagram)
{
    outcome = false;
    socket = std::make_unique<juce::DatagramSocket> (allowBroadcast);

    if (socket->getRawSocketHandle() >= 0
        && juce::isPositiveAndBelow (serverPort, 65536))
    {
        socket->setEnablePortReuse (true);
        outcome = socket->bindToPort (serverPort, {});
    }

    if (! outcome)
    {
        logError ("XUDPServer->XUDPServer: Cannot create datagram and bind to port " + juce::String (serverPort) + ". Abort!");
        socket.reset();
    }
}

XUDPServer::~XUDPServer()
{
    link->cut();
    jassert (! isThreadRunning());

    const juce::ScopedLock sl (poolLock);
    pool.clear();
}

//==============================================================================
bool XUDPServer::XsendMessage (const juce::String& address, int peerPort, const void* bytes, int length)
{
    if (length > XmaximumDatagramSize)
    {
        logError ("XUDPServer->XsendMessage: Message size " + quoted (length) + " exceed system maximum of "
                  + quoted (XmaximumDatagramSize));
        return false;
    }

    const auto peer = address + ":" + juce::String (peerPort);
    int result = 0;

    try
    {
        if (socket != nullptr && length >= 0 && (bytes != nullptr || length == 0)
            && juce::isPositiveAndBelow (peerPort, 65536))
        {
            // A busy read lock or an error does not stop the write; only a time-out does.
            const bool timedOut = socket->getRawSocketHandle() >= 0
                                  && socket->waitUntilReady (false, sendReadyMilliseconds) == 0;

            if (! timedOut)
            {
                // JUCE caches the last peer's address in the socket: one sender at a time.
                const juce::ScopedLock sl (sendLock);
                result = socket->write (address, peerPort, bytes, length);

                if (result == length)
                    return true;
            }
        }
        else if (socket != nullptr)
        {
            result = -1;
        }
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        logError ("XUDPServer->XsendMessage: Exception writing UDP message to " + peer + " : error=" + juce::String (result));
        logError ("XUDPServer->XsendMessage: Error sending to UDP port " + peer);
        return false;
    }

    logError ("XUDPServer->XsendMessage: Error writing UDP message to " + peer + " : error=" + juce::String (result));
    logError ("XUDPServer->XsendMessage: Error sending to UDP port " + peer);
    return false;
}

void XUDPServer::XstopServer()
{
    const juce::ScopedLock sl (poolLock);

    if (socket == nullptr)
    {
        logError ("XUDPServer->XstopServer: No socket to stop on port " + juce::String (serverPort));
        return;
    }

    // The clean-up manager's stop signals them.
    while (! pool.isEmpty())
        XNetworkThreadCleanupManager::handOver (std::unique_ptr<juce::Thread> (pool.removeAndReturn (0)));

    stopFlag = true;
    notify();
}

void XUDPServer::XaddServerListener (XServerListener* listener)
{
    const juce::ScopedWriteLock sl (listenerLock);
    XUtility::XaddListenerOnce (listeners, listener);
}

void XUDPServer::XremoveServerListener (XServerListener* listener)
{
    const juce::ScopedWriteLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void XUDPServer::XaddMessageFilterListener (XMessageFilterListener* filter)
{
    const juce::ScopedWriteLock sl (listenerLock);
    XUtility::XaddListenerOnce (filters, filter);
}

void XUDPServer::XremoveMessageFilterListener (XMessageFilterListener* filter)
{
    const juce::ScopedWriteLock sl (listenerLock);
    filters.removeFirstMatchingValue (filter);
}

void XUDPServer::XenableMessageFilter()
{
    filterEnabled = true;
}

int XUDPServer::XgetBoundPort() const
{
    if (socket == nullptr)
        return 0;

    return socket->getBoundPort();
}

int XUDPServer::XgetProcessorCount() const
{
    const juce::ScopedLock sl (poolLock);
    return pool.size();
}

//==============================================================================
void XUDPServer::XincomingTCPMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&)
{
    logError ("XUDPServer->XincomingTCPMessageHandler: Unexpected TCP message");
}

void XUDPServer::XincomingUDPMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result)
{
    const juce::ScopedReadLock sl (listenerLock);

    XUtility::XcallFromLastToFirst (listeners, [&] (XServerListener& listener)
    {
        listener.XudpMessageHandler (message, length, result);
    });
}

void XUDPServer::XnetworkTimerCallback()
{
    // The receiving thread holds the pool lock while it hands a datagram on,
    // which waits for a busy processor: the tick (message thread) passes its
    // turn rather than wait for the network.
    const juce::ScopedTryLock sl (poolLock);

    if (! sl.isLocked())
        return;

    for (int i = 0; i < pool.size();)
    {
        auto* processor = pool.getUnchecked (i);

        if (processor->XcheckIdle())
        {
            processor->XsignalStop();
            XNetworkThreadCleanupManager::handOver (std::unique_ptr<juce::Thread> (pool.removeAndReturn (i)));
        }
        else
        {
            ++i;
        }
    }
}

//==============================================================================
bool XUDPServer::xassignProcessor (const void* bytes, int length)
{
    const juce::ScopedLock sl (poolLock);

    for (auto* processor : pool)
        if (processor->XassignMessage (bytes, length))
            return true;

    if (pool.size() >= XmaximumProcessors)
    {
        XUtility::XlogMessageString (XUtility::XlogDebug,
                                     "XUDPServer::xassignProcessor: All " + juce::String (XmaximumProcessors)
                                         + " processors are busy. Message dropped.");
        return false;
    }

    try
    {
        auto processor = std::make_unique<XUDPProcessor> (link);

        if (processor->XassignMessage (bytes, length) && processor->startThread())
        {
            pool.add (processor.release());
            return true;
        }
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
    }

    logError ("XUDPServer::xassignProcessor: Cannot create thread. Current pool size:" + juce::String (pool.size()));
    return false;
}

void XUDPServer::xremoveProcessor (XUDPProcessor* processor)
{
    if (processor == nullptr)
        return;

    processor->XsignalStop();

    const juce::ScopedLock sl (poolLock);
    const int index = pool.indexOf (processor);

    if (index >= 0)
        XNetworkThreadCleanupManager::handOver (std::unique_ptr<juce::Thread> (pool.removeAndReturn (index)));
}

bool XUDPServer::xbeginRun (const char* className)
{
    if (socket == nullptr)
    {
        logError (juce::String (className) + "->run: Not able to run UDP Server Thread on port " + juce::String (serverPort));
        return false;
    }

    stopFlag = false;

    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XaddListener (this);

    return true;
}

void XUDPServer::xendRun()
{
    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XremoveListener (this);
}

void XUDPServer::xrunDatagramLoop (const char* className, int bufferSize,
                                   const std::function<void (const juce::uint8*, int)>& handleDatagram)
{
    if (! xbeginRun (className))
        return;

    juce::HeapBlock<juce::uint8> buffer ((size_t) bufferSize);

    while (! threadShouldExit() && ! stopFlag)
    {
        try
        {
            const int received = xreceiveDatagram (buffer, bufferSize);

            if (received > 0)
                handleDatagram (buffer, received);
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            xlogException (className);
        }
    }

    xendRun();
}

int XUDPServer::xreceiveDatagram (void* destination, int space, juce::String* sender)
{
    if (socket == nullptr || socket->getRawSocketHandle() < 0)
    {
        wait (pollMilliseconds);
        return 0;
    }

    if (stopFlag)
        return 0;

    juce::String senderAddress;
    int senderPort = 0;

    const auto readWaiting = [&]
    {
        return sender != nullptr ? socket->read (receiveScratch, largestDatagram, false, senderAddress, senderPort)
                                 : socket->read (receiveScratch, largestDatagram, false);
    };

    // Under load a datagram is usually waiting already: it is taken without
    // the readiness wait, which costs two more system calls per datagram.
    int received = readWaiting();

    if (received <= 0)
    {
        const int ready = socket->waitUntilReady (true, pollMilliseconds);

        if (ready < 0)
        {
            // The read lock is busy with a send's wait (or the socket failed): don't spin.
            wait (pollMilliseconds);
            return 0;
        }

        if (ready == 0 || stopFlag)
            return 0;

        received = readWaiting();
    }

    if (received <= 0 || received > space)
        return 0;

    std::memcpy (destination, receiveScratch, (size_t) received);

    if (sender != nullptr)
        *sender = senderAddress;

    return received;
}

bool XUDPServer::xfilterMessage (const juce::uint8* message, int length)
{
    const juce::ScopedReadLock sl (listenerLock);
    bool skip = false;

    XUtility::XcallFromLastToFirst (filters, [&] (XMessageFilterListener& filter)
    {
        filter.XfilterMessage (0, message, length, skip);
    });

    return skip;
}

void XUDPServer::xlogSkipped (const char* className)
{
    XUtility::XlogMessageString (XUtility::XlogDebug, juce::String (className) + "->run: Error Processing UDP message. Skipped!");
}

void XUDPServer::xlogException (const char* className)
{
    XUtility::XlogMessageString (XUtility::XlogError, juce::String (className) + "->run: Exception detected! Skipping message...");
}

void XUDPServer::xstopServerThread()
{
    // Processors retired to the clean-up manager may still be delivering:
    // they must be done with this server before its destructors run.
    link->cut();
    signalThreadShouldExit();
    notify();
    stopThread (10000);
}
