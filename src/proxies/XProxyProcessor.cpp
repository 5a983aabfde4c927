#include "proxies/XProxyProcessor.h"

#include "foundation/XLog.h"
#include "proxies/XBaseProxy.h"
#include "transport/XThreadCancellation.h"

namespace
{
    constexpr int stopTimeOutMilliseconds = 10000;

    // The previous run has cleared its busy flag and only has to return.
    constexpr int previousRunEndMilliseconds = 10000;

    // Releases the proxy's reference (taken by startCommand) and clears the
    // busy flag however the command ends, also when a cancelled thread
    // unwinds through it.
    class CommandScope
    {
    public:
        CommandScope (XBaseProxy& proxyToHold, std::atomic<bool>& busyFlag)
            : heldProxy (proxyToHold), busy (busyFlag)
        {
        }

        ~CommandScope()
        {
            heldProxy.XreleaseProxyReference();
            busy = false;
        }

    private:
        XBaseProxy& heldProxy;
        std::atomic<bool>& busy;

        JUCE_DECLARE_NON_COPYABLE (CommandScope)
    };
}

XProxyProcessor::XProxyProcessor()
    : juce::Thread ("Proxy_Processor")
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

    // juce::Thread::startThread does nothing while the previous run is still
    // ending, and the command would be lost.
    if (waitForThreadToExit (previousRunEndMilliseconds) && startThread())
        return true;

    if (proxy != nullptr)
        proxy->XreleaseProxyReference();

    busy = false;
    return false;
}

//==============================================================================
void XProxyProcessor::run()
{
    busy = true;

    if (proxy == nullptr)
    {
        busy = false;
        return;
    }

    const CommandScope scope (*proxy, busy);

    if (argumentCount < 0 || argumentCount > XBaseProxy::maximumArguments)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XProxyProcessor->run: Invalid number of argument :"
                                                              + juce::String (argumentCount) + " Operation Skipped");
        return;
    }

    bool succeeded = false;

    try
    {
        succeeded = proxy->performWithArguments (command, arguments, argumentCount);
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        XUtility::XlogMessageString (XUtility::XlogError, "XProxyProcessor->run: command " + juce::String (command)
                                                              + " ended with an exception");
    }

    proxy->commandPerformed (command, succeeded);
}
