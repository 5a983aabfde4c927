#include "proxies/XProxyProcessor.h"

#include "foundation/XLog.h"
#include "proxies/XBaseProxy.h"
#include "proxies/XProxyProcessorPool.h"
#include "transport/XThreadCancellation.h"

#include <algorithm>

namespace
{
    constexpr int stopTimeOutMilliseconds = 10000;

    // The previous run has cleared its busy flag and only has to return.
    constexpr int previousRunEndMilliseconds = 10000;

    // Releases the proxy's reference (taken by startCommand) however the
    // command ends, also when a cancelled thread unwinds through it.
    class CommandScope
    {
    public:
        explicit CommandScope (XBaseProxy& proxyToHold) : heldProxy (proxyToHold) {}
        ~CommandScope()     { heldProxy.XreleaseProxyReference(); }

    private:
        XBaseProxy& heldProxy;

        JUCE_DECLARE_NON_COPYABLE (CommandScope)
    };

    // Tells the pool that a command has finished and then clears the busy
    // flag of the worker that carried it, however the run ends: a pool being
    // deleted waits for the flag, so that no worker reaches it afterwards. A
    // command that returned takes over the next one waiting for room, to run
    // on this thread; one cut short leaves that to a thread of its own.
    class FinishScope
    {
    public:
        FinishScope (XProxyProcessorPool* ownerPool, std::atomic<bool>* busyFlag, XProxyProcessor*& nextToRun)
            : pool (ownerPool), busy (busyFlag), next (nextToRun)
        {
        }

        ~FinishScope()
        {
            next = nullptr;

            if (pool != nullptr)
            {
                if (returned)
                    next = pool->takeOverNextCommand();
                else
                    pool->commandFinished();
            }

            if (busy != nullptr)
                *busy = false;
        }

        void commandReturned() noexcept     { returned = true; }

    private:
        XProxyProcessorPool* const pool;
        std::atomic<bool>* const busy;     // null: the running worker's own, cleared as its thread ends
        XProxyProcessor*& next;
        bool returned = false;

        JUCE_DECLARE_NON_COPYABLE (FinishScope)
    };

    // Clears the busy flag of the worker whose thread runs, once it ends.
    class BusyScope
    {
    public:
        explicit BusyScope (std::atomic<bool>& busyFlag) : busy (busyFlag)  { busy = true; }
        ~BusyScope()                                                         { busy = false; }

    private:
        std::atomic<bool>& busy;

        JUCE_DECLARE_NON_COPYABLE (BusyScope)
    };
}

XProxyProcessor::XProxyProcessor (XProxyProcessorPool* owner)
    : juce::Thread ("Proxy_Processor"),
      pool (owner)
{
}

XProxyProcessor::~XProxyProcessor()
{
    stopThread (stopTimeOutMilliseconds);
}

//==============================================================================
void XProxyProcessor::XsetCommand (XBaseProxy* p, int c, const juce::var& a1, const juce::var& a2, const juce::var& a3,
                                   const juce::var& a4, const juce::var& a5, const juce::var& a6, const juce::var& a7,
                                   const juce::var& a8)
{
    const juce::var given[] = { a1, a2, a3, a4, a5, a6, a7, a8 };
    setCommand (p, c, given, 8);
}

void XProxyProcessor::XsetCommand (XBaseProxy* p, int c, const juce::var& a1, const juce::var& a2, const juce::var& a3,
                                   const juce::var& a4, const juce::var& a5, const juce::var& a6, const juce::var& a7)
{
    const juce::var given[] = { a1, a2, a3, a4, a5, a6, a7 };
    setCommand (p, c, given, 7);
}

void XProxyProcessor::XsetCommand (XBaseProxy* p, int c, const juce::var& a1, const juce::var& a2, const juce::var& a3,
                                   const juce::var& a4, const juce::var& a5, const juce::var& a6)
{
    const juce::var given[] = { a1, a2, a3, a4, a5, a6 };
    setCommand (p, c, given, 6);
}

void XProxyProcessor::XsetCommand (XBaseProxy* p, int c, const juce::var& a1, const juce::var& a2, const juce::var& a3,
                                   const juce::var& a4, const juce::var& a5)
{
    const juce::var given[] = { a1, a2, a3, a4, a5 };
    setCommand (p, c, given, 5);
}

void XProxyProcessor::XsetCommand (XBaseProxy* p, int c, const juce::var& a1, const juce::var& a2, const juce::var& a3,
                                   const juce::var& a4)
{
    const juce::var given[] = { a1, a2, a3, a4 };
    setCommand (p, c, given, 4);
}

void XProxyProcessor::XsetCommand (XBaseProxy* p, int c, const juce::var& a1, const juce::var& a2, const juce::var& a3)
{
    const juce::var given[] = { a1, a2, a3 };
    setCommand (p, c, given, 3);
}

void XProxyProcessor::XsetCommand (XBaseProxy* p, int c, const juce::var& a1, const juce::var& a2)
{
    const juce::var given[] = { a1, a2 };
    setCommand (p, c, given, 2);
}

void XProxyProcessor::XsetCommand (XBaseProxy* p, int c, const juce::var& a1)
{
    setCommand (p, c, &a1, 1);
}

void XProxyProcessor::XsetCommand (XBaseProxy* p, int c)
{
    setCommand (p, c, nullptr, 0);
}

void XProxyProcessor::setCommand (XBaseProxy* p, int c, const juce::var* given, int count)
{
    jassert (count >= 0 && count <= XBaseProxy::maximumArguments);
    const int slots = juce::jlimit (0, XBaseProxy::maximumArguments, count);

    for (int i = 0; i < slots; ++i)
        arguments[i] = given[i];

    setTarget (p, c, count);
}

void XProxyProcessor::setTarget (XBaseProxy* p, int c, int count) noexcept
{
    proxy = p;
    command = c;
    argumentCount = count;
}

bool XProxyProcessor::startCommand()
{
    // The reference is taken here, on the caller's thread, so that the owner
    // of the proxy, waiting for its running commands, also waits for one that
    // is queued but has not reached the worker's thread yet.
    if (proxy != nullptr)
        proxy->XaddProxyReference();

    if (pool != nullptr)
        return pool->startOrQueue (*this);

    if (launchThread())
        return true;

    abandonCommand();
    return false;
}

bool XProxyProcessor::launchThread()
{
    // juce::Thread::startThread does nothing while the previous run is still
    // ending, and the command would be lost.
    return waitForThreadToExit (previousRunEndMilliseconds) && startThread();
}

void XProxyProcessor::abandonCommand()
{
    if (proxy != nullptr)
        proxy->XreleaseProxyReference();

    busy = false;
}

//==============================================================================
void XProxyProcessor::run()
{
    const BusyScope running (busy);

    // The thread stays while commands wait for room: a burst of them (a
    // thousand devices coming online) runs on a few threads instead of
    // starting and ending one per command. The worker of a command taken over
    // stays busy until that command has finished.
    for (auto* worker = this; worker != nullptr;)
    {
        XProxyProcessor* next = nullptr;

        {
            FinishScope finish (pool, worker != this ? &worker->busy : nullptr, next);
            worker->runCommand();
            finish.commandReturned();
        }

        worker = next;
    }
}

void XProxyProcessor::runCommand()
{
    // The run works on what it was given: once it has ended, the pool may hand
    // this worker its next command while the thread is still on its way out.
    auto* const target = proxy;
    const int given = command;
    const int count = argumentCount;

    if (target == nullptr)
        return;

    const CommandScope scope (*target);

    if (count < 0 || count > XBaseProxy::maximumArguments)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XProxyProcessor->run: Invalid number of argument :"
                                                              + juce::String (count) + " Operation Skipped");
        return;
    }

    juce::var values[XBaseProxy::maximumArguments];
    std::copy (arguments, arguments + count, values);
    bool succeeded = false;

    try
    {
        succeeded = target->performWithArguments (given, values, count);
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        XUtility::XlogMessageString (XUtility::XlogError, "XProxyProcessor->run: command " + juce::String (given)
                                                              + " ended with an exception");
    }

    target->commandPerformed (given, succeeded);
}
