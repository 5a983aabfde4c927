/*
 * Takes a proxy's numbered commands to a pooled worker or runs them on the caller's thread, and
 * sends its action codes. Each XprocessRemoteCommand overload packs its arguments into an array
 * for processCommand, which picks the route by mode. performWithArguments unpacks such an array
 * into the XperformRemoteCommand overload of the same count, where a family's override can take
 * over; what no override handles ends in refuseUnknownCommand. Action codes are looked up by index
 * and handed to ProxyActionRelay with the proxy's shared sender, which the destructor detaches.
 */
#include "proxies/XBaseProxy.h"

#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "proxies/XProxyProcessorPool.h"

namespace
{
    // The position of a letter is its action index, so the order is fixed: 25 is "z", 26 is "A"
    // and 39 is "N". Inserting or moving a letter would shift the meaning of the indices in
    // XProxyAction.
    constexpr const char* actionCodes[XBaseProxy::numActionCodes] =
    {
        "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N"
    };
}

XBaseProxy::XBaseProxy() = default;

XBaseProxy::~XBaseProxy()
{
    // Action messages may still wait in the relay; a proxy may go on any thread.
    actionSender->detach();
}

//==============================================================================
void XBaseProxy::XobjectInitialize()
{
    // The flag is cleared directly and not through XsetOnlineFlag, so a reset does not run the
    // announcements that overrides add there.
    onlineFlag = false;
    XBaseObject::XobjectInitialize();
}

void XBaseProxy::XobjectClone (XBaseObject&, bool) const
{
    XUtility::XlogMessage (XUtility::XlogError, "XBaseProxy::XobjectClone: Does NOT support object clone for Proxy!");
}

void XBaseProxy::XaddProxyReference()
{
}

void XBaseProxy::XreleaseProxyReference()
{
}

void XBaseProxy::commandPerformed (int, bool)
{
}

void XBaseProxy::waitUntilReadyForCommands()
{
}

//==============================================================================
bool XBaseProxy::XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5, juce::var a6, juce::var a7, juce::var a8)
{
    // The array lives only until this call returns, which in asynchronous mode can be before the
    // command runs. The count passed with it must equal its length, since performWithArguments
    // chooses the overload by that count and reads as many elements.
    const juce::var arguments[] = { a1, a2, a3, a4, a5, a6, a7, a8 };
    return processCommand (mode, command, arguments, 8);
}

bool XBaseProxy::XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5, juce::var a6, juce::var a7)
{
    const juce::var arguments[] = { a1, a2, a3, a4, a5, a6, a7 };
    return processCommand (mode, command, arguments, 7);
}

bool XBaseProxy::XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5, juce::var a6)
{
    const juce::var arguments[] = { a1, a2, a3, a4, a5, a6 };
    return processCommand (mode, command, arguments, 6);
}

bool XBaseProxy::XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5)
{
    const juce::var arguments[] = { a1, a2, a3, a4, a5 };
    return processCommand (mode, command, arguments, 5);
}

bool XBaseProxy::XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4)
{
    const juce::var arguments[] = { a1, a2, a3, a4 };
    return processCommand (mode, command, arguments, 4);
}

bool XBaseProxy::XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3)
{
    const juce::var arguments[] = { a1, a2, a3 };
    return processCommand (mode, command, arguments, 3);
}

bool XBaseProxy::XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2)
{
    const juce::var arguments[] = { a1, a2 };
    return processCommand (mode, command, arguments, 2);
}

bool XBaseProxy::XprocessRemoteCommand (int mode, int command, juce::var a1)
{
    // The parameter itself serves as an array of one element.
    return processCommand (mode, command, &a1, 1);
}

bool XBaseProxy::XprocessRemoteCommand (int mode, int command)
{
    // A null array is fine with a count of 0, as performWithArguments then reads no element.
    return processCommand (mode, command, nullptr, 0);
}

bool XBaseProxy::processCommand (int mode, int command, const juce::var* arguments, int count)
{
    if (mode == asynchronousMode)
    {
        // A missing pool is handled like one without a processor to give: both leave a null
        // processor and end in the same refusal.
        auto* pool = XProxyProcessorPool::XgetInstance();
        auto* processor = pool != nullptr ? pool->XacquireProcessor() : nullptr;

        // Devices' reports start commands too: a flood of them that finds
        // every processor busy is limited by kind in the log.
        if (processor == nullptr)
        {
            XUtility::XlogNetworkError (XUtility::XlogError, {}, "XBaseProxy->XprocessRemoteCommand: no processor",
                                        "XBaseProxy->XprocessRemoteCommand: Cannot create processor. command operation aborted!");
            return false;
        }

        // The processor is given its proxy, command and arguments before it starts, so that they
        // are in place when its thread begins to run.
        processor->setCommand (this, command, arguments, count);

        if (! processor->startCommand())
        {
            XUtility::XlogMessage (XUtility::XlogError,
                                   "XBaseProxy->XprocessRemoteCommand: Cannot start processor. command operation aborted!");
            return false;
        }

        return true;
    }

    // This path makes no calls to XaddProxyReference, XreleaseProxyReference or commandPerformed;
    // the caller learns the outcome from the return value alone.
    if (mode == synchronousMode)
        return performWithArguments (command, arguments, count);

    XUtility::XlogMessage (XUtility::XlogError,
                           "XBaseProxy->XprocessRemoteCommand: Invalid proxy command mode! command operation aborted!");
    return false;
}

bool XBaseProxy::performWithArguments (int command, const juce::var* a, int count)
{
    // The wait stands here and not in processCommand, so that it holds up the thread that runs the
    // command and not the one that queues it. It comes before the count is looked at, so even a
    // count that runs nothing waits first.
    waitUntilReadyForCommands();

    // The count alone selects the overload, so the same command number sent with two and with
    // three arguments reaches two different virtual methods. A family has to override the one
    // whose count its callers use.
    switch (count)
    {
        case 0:  return XperformRemoteCommand (command);
        case 1:  return XperformRemoteCommand (command, a[0]);
        case 2:  return XperformRemoteCommand (command, a[0], a[1]);
        case 3:  return XperformRemoteCommand (command, a[0], a[1], a[2]);
        case 4:  return XperformRemoteCommand (command, a[0], a[1], a[2], a[3]);
        case 5:  return XperformRemoteCommand (command, a[0], a[1], a[2], a[3], a[4]);
        case 6:  return XperformRemoteCommand (command, a[0], a[1], a[2], a[3], a[4], a[5]);
        case 7:  return XperformRemoteCommand (command, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        case 8:  return XperformRemoteCommand (command, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        default: return false;
    }
}

//==============================================================================
bool XBaseProxy::XperformRemoteCommand (int command, juce::var, juce::var, juce::var, juce::var,
                                        juce::var, juce::var, juce::var, juce::var)
{
    // Reached when a family does not override this overload or passes an unknown number on. The
    // literal is what the log reports as the argument count, so in each of these overloads it has
    // to match the parameters after command.
    return refuseUnknownCommand (command, 8);
}

bool XBaseProxy::XperformRemoteCommand (int command, juce::var, juce::var, juce::var, juce::var,
                                        juce::var, juce::var, juce::var)
{
    return refuseUnknownCommand (command, 7);
}

bool XBaseProxy::XperformRemoteCommand (int command, juce::var, juce::var, juce::var, juce::var,
                                        juce::var, juce::var)
{
    return refuseUnknownCommand (command, 6);
}

bool XBaseProxy::XperformRemoteCommand (int command, juce::var, juce::var, juce::var, juce::var, juce::var)
{
    return refuseUnknownCommand (command, 5);
}

bool XBaseProxy::XperformRemoteCommand (int command, juce::var, juce::var, juce::var, juce::var)
{
    return refuseUnknownCommand (command, 4);
}

bool XBaseProxy::XperformRemoteCommand (int command, juce::var, juce::var, juce::var)
{
    return refuseUnknownCommand (command, 3);
}

bool XBaseProxy::XperformRemoteCommand (int command, juce::var, juce::var)
{
    return refuseUnknownCommand (command, 2);
}

bool XBaseProxy::XperformRemoteCommand (int command, juce::var)
{
    return refuseUnknownCommand (command, 1);
}

bool XBaseProxy::XperformRemoteCommand (int command)
{
    return refuseUnknownCommand (command, 0);
}

bool XBaseProxy::refuseUnknownCommand (int command, int count)
{
    XUtility::XlogMessageString (XUtility::XlogError,
                                 "XBaseProxy->XperformRemoteCommand: unknown command with " + juce::String (count)
                                     + " argument :" + juce::String (command));
    return false;
}

//==============================================================================
bool XBaseProxy::XsetOnlineFlag (bool online)
{
    // The exchange stores the new value and fetches the old one in a single atomic step. When two
    // threads set an offline proxy online at once, one gets true and the other false, so an
    // announcement tied to the result is made once.
    return onlineFlag.exchange (online) != online;
}

//==============================================================================
juce::String XBaseProxy::getActionCode (int index)
{
    // Indices such as -1 and 40 give an empty string, which both send methods take as nothing to
    // send.
    if (index < 0 || index >= numActionCodes)
        return {};

    return actionCodes[index];
}

void XBaseProxy::addActionListener (juce::ActionListener* listener)
{
    actionSender->addListener (listener);
}

void XBaseProxy::removeActionListener (juce::ActionListener* listener)
{
    actionSender->removeListener (listener);
}

void XBaseProxy::removeAllActionListeners()
{
    actionSender->removeAllListeners();
}

void XBaseProxy::XsendProxyActionCode (int index)
{
    const auto code = getActionCode (index);

    // A code outside the table would announce nothing any receiver knows.
    jassert (code.isNotEmpty());

    // jassert does nothing in a release build, so there this test alone keeps an empty code from
    // being sent.
    if (code.isNotEmpty())
        ProxyActionRelay::sendChangeCode (actionSender, code);
}

void XBaseProxy::XsendProxyActionMessage (int index, int value)
{
    const auto code = getActionCode (index);
    jassert (code.isNotEmpty());

    // Index 11 with the value 50 is sent as "l@50". Without the test, an index outside the table
    // would still send "@50", a value with no letter to say what it belongs to.
    if (code.isNotEmpty())
        ProxyActionRelay::send (actionSender, code + "@" + juce::String (value));
}
