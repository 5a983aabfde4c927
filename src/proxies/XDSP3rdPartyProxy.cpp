/*
 * Sends and reads the value of one third-party parameter, and runs one-off tests of such a
 * parameter on a separate thread. A worker enters through xDSPRead or xDSPWrite; each builds a
 * request from the identifier, wraps that identifier in a short-lived adapter and passes both to
 * the shared services under the send lock. The outcome then moves the value state kept by
 * XDSPProxy. The test thread uses the same adapter and services but no proxy, so it needs nothing
 * but the identifier.
 */
#include "proxies/XDSP3rdPartyProxy.h"

#include "model/XDSP3rdPartyParameterID.h"
#include "proxies/DSPProxyServices.h"

//==============================================================================
juce::String ThirdPartyParameterAdapter::getIP() const          { return parameter.getIP(); }
int ThirdPartyParameterAdapter::getPort() const                 { return parameter.getPort(); }
int ThirdPartyParameterAdapter::getTransport() const            { return parameter.getTransport(); }
bool ThirdPartyParameterAdapter::keepsTcpConnection() const     { return parameter.keepsTcpConnection(); }
int ThirdPartyParameterAdapter::getEndType() const              { return parameter.getEndType(); }
juce::uint8 ThirdPartyParameterAdapter::getEndByte() const      { return parameter.getEndByteInUse(); }

// Grows the buffer but does not shrink it: with 6 expected bytes a 4-byte buffer becomes 6, the
// new bytes zeroed, while a 16-byte one stays 16. Callers must therefore go by expectedCount, not
// by the buffer's size.
bool ThirdPartyParameterAdapter::XprepareReadReply (juce::MemoryBlock& reply, int& expectedCount, bool& useEndByte,
                                                    juce::uint8& endByte) const
{
    const auto& expected = parameter.getReadResultBytes();
    expectedCount = (int) expected.getSize();

    if (reply.getSize() < expected.getSize())
        reply.setSize (expected.getSize(), true);

    useEndByte = parameter.getEndType() != XDSP3rdPartyParameterID::endNone;
    endByte = parameter.getEndByteInUse();
    return true;
}

bool ThirdPartyParameterAdapter::XparseReplyValue (const juce::MemoryBlock& reply, int& value) const
{
    return parameter.XparseReplyValue (reply, value);
}

void ThirdPartyParameterAdapter::setLastCommand (const juce::MemoryBlock& command)  { parameter.setTestSentBytes (command); }
juce::MemoryBlock ThirdPartyParameterAdapter::getLastReply() const                  { return parameter.getTestReceivedBytes(); }
void ThirdPartyParameterAdapter::setLastReply (const juce::MemoryBlock& reply)      { parameter.setTestReceivedBytes (reply); }

// A dynamic_cast of null gives null, so a null parameter and one of another class both end as
// null.
XDSP3rdPartyParameterID* ThirdPartyParameterAdapter::findIdentifier (ThirdPartyParameter* parameter)
{
    auto* adapter = dynamic_cast<ThirdPartyParameterAdapter*> (parameter);
    return adapter != nullptr ? &adapter->getIdentifier() : nullptr;
}

//==============================================================================
XDSP3rdPartyProxy::XDSP3rdPartyProxy() = default;
XDSP3rdPartyProxy::~XDSP3rdPartyProxy() = default;

XDSP3rdPartyParameterID* XDSP3rdPartyProxy::getThirdPartyParameterID() const
{
    return dynamic_cast<XDSP3rdPartyParameterID*> (XgetParameterID());
}

void XDSP3rdPartyProxy::XinitializeDSPProxyObject (XDSPParameterID* identifier)
{
    XDSPProxy::XinitializeDSPProxyObject (identifier);
    auto* thirdParty = dynamic_cast<XDSP3rdPartyParameterID*> (identifier);

    if (thirdParty == nullptr)
    {
        logError ("XDSP3rdPartyProxy->XinitializeDSPProxyObject: Invalid DSP 3rd party Parameter.");
        return;
    }

    auto copy = std::make_unique<XDSP3rdPartyParameterID>();
    copy->XcopyFrom (*thirdParty);
    copy->XgetUniqueKey();
    // Read before the move below, after which copy is null.
    const bool readable = copy->isReadEnabled();
    setParameterID (std::move (copy));
    XobtainDeviceID();

    // Nothing to wait for when the device cannot be asked.
    if (! readable)
        XsetValueReceived();
}

bool XDSP3rdPartyProxy::xDSPRead()
{
    auto* parameter = getThirdPartyParameterID();

    if (parameter == nullptr)
    {
        logError ("XDSP3rdPartyProxy->xDSPRead: Null parameter ID.");
        return false;
    }

    // Marking the value received here matters after a spell offline, which clears that flag:
    // without it such a parameter would not count as ready again.
    if (! parameter->isReadEnabled())
    {
        XsetValueReceived();
        return true;
    }

    int value = 0;
    bool received = false;

    {
        // Covers building and sending, so a read and a write of this proxy cannot overlap. It is
        // released before the value is stored and announced.
        const juce::ScopedLock sl (sendLock);
        juce::MemoryBlock request;
        ThirdPartyParameterAdapter adapter (*parameter);
        received = parameter->XgetReadRequest (request)
                && DSPProxyServices::get().thirdPartyRead (&adapter, request, value);
    }

    if (! received)
    {
        logError ("XDSP3rdPartyProxy->xDSPRead: Error sending DSP read command");
        return false;
    }

    // Stores the value as the device's own in any state, but leaves the shown value alone while a
    // write is pending or running.
    XupdateValueFromNetwork (value);
    XsetValueReceived();

    // An idle proxy answers true, so a read that brought an unchanged value still sends a change
    // message. With a write pending it answers false.
    if (xfinishWrite())
        announceChange();

    return true;
}

bool XDSP3rdPartyProxy::xDSPWrite()
{
    // Waiting comes before the value is taken, so that only the newest goes out: with 10 pending
    // and 12 stored during the pause, just 12 is sent.
    paceWrite();
    auto* parameter = getThirdPartyParameterID();

    if (parameter == nullptr)
    {
        logError ("XDSP3rdPartyProxy->xDSPWrite: Null parameter ID.");
        return false;
    }

    juce::var value;
    // Its destructor answers false, so the failed send below needs no call of its own to tell the
    // writers.
    WriteAnswers answers;

    if (! xtakeValueForWrite (value, answers))
        return true;

    bool sent = false;

    {
        const juce::ScopedLock sl (sendLock);
        juce::MemoryBlock request;
        ThirdPartyParameterAdapter adapter (*parameter);
        sent = parameter->XgetWriteRequest (request, (int) value)
            && DSPProxyServices::get().thirdPartyWrite (&adapter, request);
    }

    if (! sent)
    {
        logError ("XDSP3rdPartyProxy->xDSPWrite: Error sending DSP write command");
        // Without this the state would stay at writing, and later device reports would not be
        // shown.
        xabandonWrite();
        return false;
    }

    auto& services = DSPProxyServices::get();
    // The state is still writing during this hold, so reports that arrive meanwhile do not move
    // the shown value. The send lock is already free.
    services.pause (writeHoldMilliseconds);

    // False when a newer value was stored during the hold; the worker started for that value sends
    // and announces it.
    if (xfinishWrite())
        announceChange();

    answers.confirm();
    return true;
}

//==============================================================================
XDSP3rdPartyTestProcessor::XDSP3rdPartyTestProcessor (int mode, XDSP3rdPartyParameterID* identifier)
    : juce::Thread ("3rdPartyTest_Processor"), testMode (mode), parameter (identifier)
{
}

XDSP3rdPartyTestProcessor::~XDSP3rdPartyTestProcessor()
{
    // Lasts as long as the service call in progress, up to 10 seconds; after that JUCE ends the
    // thread by force.
    stopThread (10000);
}

void XDSP3rdPartyTestProcessor::run()
{
    if (parameter == nullptr)
        return;

    auto& services = DSPProxyServices::get();
    ThirdPartyParameterAdapter adapter (*parameter);
    juce::MemoryBlock request;

    if (testMode == 0)
    {
        // Cleared before the request is built, so that a test which cannot build one does not
        // leave the previous test's bytes standing.
        parameter->clearTestBytes();
        int value = 0;

        if (parameter->XgetReadRequest (request))
            services.thirdPartyTestRead (&adapter, request, value);
    }
    else if (testMode == 1)
    {
        parameter->clearTestBytes();
        if (parameter->XgetTestWriteRequest (request))
            services.thirdPartyTestWrite (&adapter, request);
    }
    else
    {
        const bool passed = services.thirdPartyTestConnection (&adapter);
        parameter->setTestStatus (passed ? XDSP3rdPartyParameterID::testConnectionOK
                                         : XDSP3rdPartyParameterID::testFailed);
    }
}
