/*
 * Carries commands for third-party parameters to their devices through one TCP and one UDP client,
 * and lets the parameter interpret what comes back. The four send commands check the parameter and
 * its transport, then go through xtcpSendCommandAndGetReply or xudpSendCommand, which turn the
 * clients' results into true or false. Listeners hear only of an ordinary read whose value was
 * extracted; the test forms store command and reply in the parameter instead. Nothing can be sent
 * before createClients has run. stopService stops the clients but keeps the objects, so their
 * pointers stay valid until the service is deleted.
 */
#include "services/X3rdPartyService.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"

#include <juce_events/juce_events.h>

namespace
{
    constexpr const char* serviceThreadName = "3rd Party Network Service";

    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }

    // The function-local static is built on first use, so the lock exists even if getInstance is
    // called while other static objects are still being initialised.
    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    // Guarded by creationLock. Null both before the first getInstance and after deleteInstance,
    // which is what lets a later getInstance build a fresh service.
    X3rdPartyService* instance = nullptr;
}

//==============================================================================
X3rdPartyService& X3rdPartyService::getInstance()
{
    const juce::ScopedLock sl (creationLock());

    if (instance == nullptr)
        instance = new X3rdPartyService();

    return *instance;
}

void X3rdPartyService::deleteInstance()
{
    // The lock is held while the destructor stops the thread and the clients, so a getInstance on
    // another thread waits and then creates a new object instead of receiving the dying one.
    const juce::ScopedLock sl (creationLock());
    delete instance;
    instance = nullptr;
}

X3rdPartyService::X3rdPartyService() : IdleServiceThread (serviceThreadName)
{
}

X3rdPartyService::~X3rdPartyService()
{
    // Stops the thread and the clients while the members still exist. After an ordinary shut-down
    // this is a second pass through the same steps.
    stopService();
}

//==============================================================================
void X3rdPartyService::createClients()
{
    // Each client is made only while its pointer is null, so a repeated call keeps the existing
    // ones. It does not restart a client that stopService has stopped, because that pointer is
    // still set.
    JUCE_ASSERT_MESSAGE_THREAD

    if (tcpClient == nullptr)
    {
        tcpClient = std::make_unique<XTCPClient>();
        tcpClient->XsetIdleTimeout (tcpIdleTimeoutMilliseconds);
        tcpClient->XstartClient();
    }

    if (udpClient == nullptr)
    {
        udpClient = std::make_unique<XUDPClient>();
        udpClient->XstartClient();
    }
}

void X3rdPartyService::startService()
{
    JUCE_ASSERT_MESSAGE_THREAD

    stopFlag = false;
    // The stop request must already be cleared here, or the new run could see the old request and
    // end at once.
    startThread();
}

void X3rdPartyService::stopService()
{
    JUCE_ASSERT_MESSAGE_THREAD

    stopFlag = true;
    // The request is set before this wait so that the run can end by itself, and the clients are
    // stopped only afterwards.
    stopThread();

    // Both pointers are null when createClients never ran, a case the destructor also brings here.
    if (tcpClient != nullptr)
        tcpClient->XstopClient();

    if (udpClient != nullptr)
        udpClient->XstopClient();
}

//==============================================================================
void X3rdPartyService::XaddListener (X3rdPartyDSPServiceListener* listener)
{
    listeners.add (listener);
}

void X3rdPartyService::XremoveListener (X3rdPartyDSPServiceListener* listener)
{
    listeners.remove (listener);
}

void X3rdPartyService::notifyListeners (ThirdPartyParameter& parameterId, const juce::MemoryBlock& reply)
{
    // Runs on the thread that made the read, so a slow listener delays the return of
    // XsendDSPReadCommand.
    listeners.call ([&] (X3rdPartyDSPServiceListener& listener)
    {
        listener.XDSP3rdPartyDataUpdated (&parameterId, reply);
    });
}

//==============================================================================
bool X3rdPartyService::xtcpSendCommandAndGetReply (const juce::String& address, int port, bool keepConnection,
                                                   const juce::MemoryBlock& command, juce::MemoryBlock& reply,
                                                   bool useEndByte, juce::uint8 endByte)
{
    // A missing client yields -1, the same as a failed exchange, so one branch handles both. The
    // reply block is buffer and read limit at once, so callers must size it beforehand.
    const int received = tcpClient == nullptr
                             ? -1
                             : tcpClient->XsendMessageAndGetReply (address, port, ! keepConnection, command.getData(),
                                                                   (int) command.getSize(),
                                                                   static_cast<juce::uint8*> (reply.getData()),
                                                                   (int) reply.getSize(), true, useEndByte, endByte);

    // Only a negative count is a failure. Zero is a success that leaves the reply empty.
    if (received < 0)
    {
        logError ("X3rdPartyService::xtcpSendCommandAndGetReply: Error writing TCP message to remote.");
        reply.reset();
        return false;
    }

    // The bytes received stay in front.
    reply.setSize ((size_t) received);
    // Cuts the block to what arrived: with room for 100 bytes and 12 received, the caller gets a
    // block of 12.
    return true;
}

bool X3rdPartyService::xudpSendCommand (const juce::String& address, int port, const juce::MemoryBlock& command)
{
    if (udpClient == nullptr)
    {
        logError ("X3rdPartyService::xudpSendCommand: UDP Client not available. Send Aborted!");
        return false;
    }

    if (! udpClient->XsendMessage (address, port, udpClient->getDefaultLocalPort(), command.getData(),
                                   (int) command.getSize()))
    {
        logError ("X3rdPartyService::xudpSendCommand: Error writing UDP message to remote.");
        return false;
    }

    // True means only that the datagram was sent; UDP gives no sign that the device received it.
    return true;
}

//==============================================================================
bool X3rdPartyService::XsendDSPWriteCommand (ThirdPartyParameter* parameterId, const juce::MemoryBlock& command)
{
    if (parameterId == nullptr)
    {
        logError ("X3rdPartyService->XsendDSPWriteCommand: Error sending DSP write command. Send Aborted!");
        return false;
    }

    switch (parameterId->getTransport())
    {
        case ThirdPartyParameter::transportTCP:
        {
            // The empty block has size 0, which makes the exchange read nothing, so a write does
            // not wait for a reply.
            juce::MemoryBlock nothingRead;

            if (tcpClient != nullptr
                 && xtcpSendCommandAndGetReply (parameterId->getIP(), parameterId->getPort(),
                                                parameterId->keepsTcpConnection(), command, nothingRead, false, 0))
                return true;

            // A failed exchange has already logged a line in the helper; this one adds which
            // operation it belonged to.
            logError ("X3rdPartyService->XsendDSPWriteCommand: Error sending TCP DSP write command. Send Aborted!");
            return false;
        }

        case ThirdPartyParameter::transportUDP:
            if (udpClient != nullptr && xudpSendCommand (parameterId->getIP(), parameterId->getPort(), command))
                return true;

            logError ("X3rdPartyService->XsendDSPWriteCommand: Error sending UDP DSP write command. Send Aborted!");
            return false;

        default:
            logError ("X3rdPartyService->XsendDSPWriteCommand: Invalid transport type. Send Aborted!");
            return false;
    }
}

bool X3rdPartyService::XsendDSPReadCommand (ThirdPartyParameter* parameterId, const juce::MemoryBlock& command,
                                            int& value)
{
    if (parameterId == nullptr)
    {
        logError ("X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. Null param ID Send Aborted!");
        return false;
    }

    // The UDP path here only sends and has no way to return a reply, so a read over it could never
    // produce a value.
    if (parameterId->getTransport() != ThirdPartyParameter::transportTCP)
    {
        logError ("X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. Does not support NON-TCP Read. Send Aborted!");
        return false;
    }

    if (tcpClient != nullptr)
    {
        juce::MemoryBlock reply;
        int expectedCount = 0;
        bool useEndByte = false;
        juce::uint8 endByte = 0;
        // Must come before the exchange, since the size given to the block here limits the read.
        // If 8 bytes are expected, the empty block grows to 8 and at most 8 are read.
        parameterId->XprepareReadReply (reply, expectedCount, useEndByte, endByte);

        // The order matters: the reply is parsed only after a successful exchange, when it has
        // been trimmed to the received bytes, so the parser never sees the unfilled rest of the
        // buffer. A reply without a value falls through to the error line, and no listener is
        // told.
        if (xtcpSendCommandAndGetReply (parameterId->getIP(), parameterId->getPort(), parameterId->keepsTcpConnection(),
                                        command, reply, useEndByte, endByte)
             && parameterId->XparseReplyValue (reply, value))
        {
            notifyListeners (*parameterId, reply);
            return true;
        }
    }

    logError ("X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!");
    return false;
}

bool X3rdPartyService::XsendDSPTestWriteCommand (ThirdPartyParameter* parameterId, const juce::MemoryBlock& command)
{
    if (parameterId == nullptr)
    {
        logError ("X3rdPartyService->XsendDSPTestWriteCommand: Error sending DSP Test write command. Send Aborted!");
        return false;
    }

    switch (parameterId->getTransport())
    {
        case ThirdPartyParameter::transportUDP:
            if (udpClient == nullptr)
            {
                logError ("X3rdPartyService->XsendDSPTestWriteCommand: Error sending UDP DSP Test write command. null value. Send Aborted!");
                return false;
            }

            // Stored before sending, so the parameter holds the command that was tried even when
            // the send fails.
            parameterId->setLastCommand (command);

            if (xudpSendCommand (parameterId->getIP(), parameterId->getPort(), command))
                return true;

            logError ("X3rdPartyService->XsendDSPTestWriteCommand: Error sending UDP DSP Test write command. Send Aborted!");
            return false;

        case ThirdPartyParameter::transportTCP:
        {
            if (tcpClient == nullptr)
            {
                logError ("X3rdPartyService->XsendDSPTestWriteCommand: Error sending TCP DSP Test write command. null value. Send Aborted!");
                return false;
            }

            const bool useEndByte = parameterId->getEndType() != 0;
            // Starts from the previous reply, which may be short. One of 12 bytes has to grow to
            // 100 below, or the new exchange could read no more than 12.
            auto reply = parameterId->getLastReply();

            // Without an end byte nothing is read; with one, up to the block's size.
            if (! useEndByte)
                reply.reset();
            else if (reply.getSize() < (size_t) testReplyBytes)
                reply.setSize ((size_t) testReplyBytes);

            parameterId->setLastCommand (command);

            // The fixed false asks for a connection that is not kept, whatever keepsTcpConnection
            // says.
            const bool exchanged = xtcpSendCommandAndGetReply (parameterId->getIP(), parameterId->getPort(), false,
                                                               command, reply, useEndByte, parameterId->getEndByte());
            // Stored after a failure too. The helper has emptied the block by then, so an older
            // reply is not mistaken for the answer to this command.
            parameterId->setLastReply (reply);

            if (exchanged)
                return true;

            logError ("X3rdPartyService->XsendDSPTestWriteCommand: Error sending TCP DSP Test write command. Send Aborted!");
            return false;
        }

        default:
            // Unlike XsendDSPWriteCommand, an unknown transport is no failure here; the
            // parameter's last command and reply stay as they were.
            return true;
    }
}

bool X3rdPartyService::XsendDSPTestReadCommand (ThirdPartyParameter* parameterId, const juce::MemoryBlock& command,
                                                int& value)
{
    if (parameterId == nullptr)
    {
        logError ("X3rdPartyService->XsendDSPTestReadCommand: Error sending DSP Test read command. Null param ID Send Aborted!");
        return false;
    }

    if (parameterId->getTransport() != ThirdPartyParameter::transportTCP)
    {
        logError ("X3rdPartyService->XsendDSPTestReadCommand: Error sending DSP Test read command. Does not support NON-TCP Read. Send Aborted!");
        return false;
    }

    if (tcpClient == nullptr)
    {
        logError ("X3rdPartyService->XsendDSPTestReadCommand: Error sending DSP read command. Null value. Send Aborted!");
        return false;
    }

    juce::MemoryBlock reply;
    int expectedCount = 0;
    bool useEndByte = false;
    juce::uint8 endByte = 0;
    parameterId->XprepareReadReply (reply, expectedCount, useEndByte, endByte);
    parameterId->setLastCommand (command);

    if (! xtcpSendCommandAndGetReply (parameterId->getIP(), parameterId->getPort(), false, command, reply,
                                      useEndByte, endByte))
    {
        logError ("X3rdPartyService->XsendDSPTestReadCommand: Error sending DSP Test read command. Send Aborted!");
        return false;
    }

    // The screen shows the reply whether or not it held a value.
    parameterId->XparseReplyValue (reply, value);
    parameterId->setLastReply (reply);
    // Reports the exchange alone, so a caller cannot conclude from true that value was set.
    return true;
}

bool X3rdPartyService::XtestTCPConnection (ThirdPartyParameter* parameterId)
{
    if (parameterId == nullptr || tcpClient == nullptr)
        return false;

    const auto address = parameterId->getIP();
    const int port = parameterId->getPort();
    juce::uint8 addressBytes[4] {};

    if (address.isEmpty() || ! XUtility::XparseIPAddress (address, addressBytes)
         || (addressBytes[0] | addressBytes[1] | addressBytes[2] | addressBytes[3]) == 0
         || port < 1 || port > 65535)
        return false;

    // A static call, so the attempt does not go through the tcpClient object, although the check
    // above requires one to exist.
    return XTCPClient::XcanConnect (address, port);
}
