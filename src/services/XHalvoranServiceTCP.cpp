/*
 * Carries out single TCP exchanges with a device: a request gets its addresses, length and CRC,
 * goes out through the shared client, and the reply is judged as accepted, busy, refused or not a
 * frame. The methods that expect an answer meet in exchange and differ in log texts, reply holder
 * and kind of frame; xtcpSendCommandWithNoReply stops after preparing and sending. Only a busy
 * reply leads to another attempt. The simple CPU commands at the end build a request and reach
 * exchange through requestWithCPUReply, which drops the reply's contents.
 */
#include "services/XHalvoranService.h"

#include "services/HalvoranReplyReading.h"

#include "identity/XDeviceID.h"
#include "transport/compact/XHalvoranCPUDataLoadMessages.h"

#include "foundation/XLog.h"

using HalvoranReplyReading::Verdict;

namespace
{
    // Counts the sends in total, not the repeats: one first try and one more after a busy reply.
    constexpr int maximumAttempts = 2;
    constexpr juce::uint16 clearUserDataCommand = 73;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    void logWarning (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogWarning, text);
    }

    juce::String commandText (juce::uint16 command)
    {
        return juce::String::formatted ("0x%4x", (unsigned) command);
    }
}

namespace
{
    const char* const nullDeviceText = "Null device to send to! Operation aborted!";
    const char* const retryingWriteFailure = "Error writing TCP message to remote. Checking whether need to retry...";
}

//==============================================================================
void XHalvoranService::setBusyRetryDelay (int milliseconds)
{
    // A negative value is stored as 0, and exchange then repeats a busy request without a pause.
    busyRetryDelay = juce::jmax (0, milliseconds);
}

// Turns a request into bytes ready to send. On true, target holds the device's address, and bytes
// and count describe the finished frame in the request's own buffer, so the request must stay
// alive and unchanged until the send is over.
bool XHalvoranService::prepareForTcp (const XDeviceID* receiver, XHalvoranMessage& request, bool extended,
                                      const RequestTexts& texts, juce::String& target, const juce::uint8*& bytes,
                                      int& count)
{
    if (receiver == nullptr)
    {
        logError (juce::String (texts.origin) + nullDeviceText);
        return false;
    }

    target = receiver->XgetIPAddressText();
    // The device IDs and the port type have to be in the frame before the CRC is computed below; a
    // later change would not be covered by it.
    request.XsetDeviceIDs (receiver->XgetMACAddress());
    request.XsetPortType (HalvoranFrame::portTypeTCP);

    // The finisher refuses a frame longer than its buffer (it would write
    // past it), so such a frame is never cut and sent unfinished: nothing of
    // it goes out.
    const juce::uint64 length = extended ? (juce::uint64) request.XupdateExtendedMessageLengthAndCRC()
                                         : (juce::uint64) request.XupdateMessageLengthAndCRC();

    int bufferSize = 0;
    bytes = request.XgetMessageBuffer (bufferSize);

    if (bytes == nullptr)
        return false;

    // The finisher's length leaves out the framing bytes, which still have to be sent, so they are
    // added for the count on the wire.
    const juce::uint64 sendLength = length + HalvoranFrame::framingBytes;

    // The second test keeps the client from reading past the end of the buffer. As bufferSize is
    // an int, it also makes the later cast of sendLength to int lossless.
    if (length == 0 || sendLength > (juce::uint64) bufferSize)
    {
        // The texts of xtcpSendCommand and xtcpSendCommandWithNoReply have this off, so nothing is
        // logged at this point for them and the caller just gets false.
        if (texts.refusesLongRequest)
            logError (juce::String (texts.origin) + "Outgoing message length too large");

        return false;
    }

    count = (int) sendLength;
    return true;
}

// Sends a request and receives the answer into replyHolder, which must have been initialized by
// the caller. The request is prepared once, before the loop, so a retry repeats the very same
// bytes. True means that the reply was judged accepted; after false, the contents of replyHolder
// should not be used.
bool XHalvoranService::exchange (const XDeviceID* receiver, XHalvoranMessage& request, bool extended,
                                 XHalvoranMessage& replyHolder, const RequestTexts& texts, juce::uint64 onConnection)
{
    juce::String target;
    const juce::uint8* bytes = nullptr;
    int count = 0;

    if (! prepareForTcp (receiver, request, extended, texts, target, bytes, count))
        return false;

    int capacity = 0;
    auto* reply = replyHolder.XgetMessageBuffer (capacity);
    const juce::String origin (texts.origin);
    const int port = getNetworkSettings().compactDeviceTcpPort;

    // The loop needs no condition, as each pass returns unless the device is busy. Starting from
    // 2, a first busy reply leaves 1 and goes round again; a second leaves 0 and returns false.
    for (int attemptsLeft = maximumAttempts;;)
    {
        if (tcpClient == nullptr)
        {
            logError (origin + texts.writeFailure);
            return false;
        }

        // The reply ends where its length field says, not when the holder is full.
        bool formed = false;
        const int received = tcpClient->sendAndReadFrame (target, port, true, bytes, count, reply, capacity,
                                                          HalvoranFrame::frameLengthOf, onConnection, &formed);

        // Told before the result is checked, so listeners learn of a new connection even when the
        // exchange on it then fails. The receiver cannot be null here, since prepareForTcp has
        // refused that.
        if (formed)
            deviceListeners.call ([receiver] (XHalvoranDeviceServiceListener& listener)
                                  { listener.deviceConnectionFormed (receiver->XgetID()); });

        // A count of 0 or less ends the exchange at once, without a retry: the attempts are kept
        // for busy replies.
        if (received < 1)
        {
            logError (origin + texts.writeFailure);
            return false;
        }

        const auto judgement = HalvoranReplyReading::judge (replyHolder, received);

        switch (judgement.verdict)
        {
            case Verdict::accepted:
                return true;

            case Verdict::busy:
                // No pause before giving up: the last busy reply is not repeated.
                if (--attemptsLeft > 0)
                {
                    logWarning (origin + "Device Busy waiting to retry");
                    // Blocks the calling thread for the whole delay. The continue after it belongs
                    // to the for loop, not to the switch, and starts the next attempt.
                    juce::Thread::sleep (busyRetryDelay);
                    continue;
                }

                logWarning (origin + "Failed after all retry");
                return false;

            case Verdict::refused:
                logError (origin + "Error in reply result code :" + juce::String ((int) judgement.resultCode));
                return false;

            case Verdict::notAFrame:
                logError (origin + "Error in message length:" + juce::String ((int) judgement.length)
                          + " Larger than available buffer:" + juce::String (capacity) + " Or wrong CRC code");
                return false;
        }

        // The verdicts above all return or continue before this point. It makes a verdict without
        // a case end as a failure instead of sending the request again.
        return false;
    }
}

//==============================================================================
bool XHalvoranService::xtcpSendCommandAndGetReply (const XDeviceID* receiver, XHalvoranMessage& request,
                                                   XHalvoranMessage& replyHolder, juce::uint64 onConnection)
{
    static const RequestTexts texts { "XHalvoranService->xtcpSendCommandAndGetReply: ", retryingWriteFailure, true };
    return exchange (receiver, request, false, replyHolder, texts, onConnection);
}

// Asks about the same address and port that exchange sends to, so the serial belongs to the
// connection used for this device. 0 is also the answer when there is no receiver or no client.
juce::uint64 XHalvoranService::getConnectionSerial (const XDeviceID* receiver) const
{
    if (receiver == nullptr || tcpClient == nullptr)
        return 0;

    return tcpClient->getConnectionSerial (receiver->XgetIPAddressText(), getNetworkSettings().compactDeviceTcpPort);
}

bool XHalvoranService::xtcpSendExtendedMessageCommandAndGetReply (const XDeviceID* receiver,
                                                                  XHalvoranCPUPCDataLoadMessage& request,
                                                                  XHalvoranMessage& replyHolder)
{
    static const RequestTexts texts { "XHalvoranService->xtcpSendExtendedMessageCommandAndGetReply: ",
                                      retryingWriteFailure, true };
    // The true picks XupdateExtendedMessageLengthAndCRC as the finisher in prepareForTcp. Apart
    // from that, an extended request is retried and judged like an ordinary one.
    return exchange (receiver, request, true, replyHolder, texts);
}

// Still waits for a reply and needs it to be accepted; only its contents are lost, as the holder
// is local. The segment sequences depend on this wait to stay in step with the device.
bool XHalvoranService::xtcpSendCommand (const XDeviceID* receiver, XHalvoranMessage& request)
{
    static const RequestTexts texts { "XHalvoranService->xtcpSendCommand: ", "Error writing TCP message to remote", false };

    XHalvoranCPUCommandMessage replyHolder;
    juce::uint16 position = 0;
    replyHolder.XinitializeMessage (position, nullptr, 0);
    return exchange (receiver, request, false, replyHolder, texts);
}

// True means only that the client took the bytes for sending. No reply is read, so a busy or
// refusing device goes unnoticed here and nothing is retried.
bool XHalvoranService::xtcpSendCommandWithNoReply (const XDeviceID* receiver, XHalvoranMessage& request)
{
    static const RequestTexts texts { "XHalvoranService->xtcpSendCommandWithNoReply: ", "", false };

    juce::String target;
    const juce::uint8* bytes = nullptr;
    int count = 0;

    if (! prepareForTcp (receiver, request, false, texts, target, bytes, count))
        return false;

    if (tcpClient == nullptr
         || ! tcpClient->XsendMessage (target, getNetworkSettings().compactDeviceTcpPort, true, bytes, count))
    {
        logError ("XHalvoranService->xtcpSendCommand: Error writing TCP message with NO reply to remote");
        return false;
    }

    return true;
}

//==============================================================================
bool XHalvoranService::requestWithCPUReply (const XDeviceID* receiver, XHalvoranMessage& request, const char* operation,
                                            const char* failureText, juce::uint64 onConnection)
{
    // With a local holder the caller learns whether the device accepted the request, but not what
    // else the reply said.
    XHalvoranCPUCommandMessage replyHolder;
    juce::uint16 position = 0;
    replyHolder.XinitializeMessage (position, nullptr, 0);

    if (tcpClient != nullptr && xtcpSendCommandAndGetReply (receiver, request, replyHolder, onConnection))
        return true;

    // A null failureText leaves the message to the caller. Both simple commands below do so,
    // because they add the command number to it.
    if (failureText != nullptr)
        logError ("XHalvoranService->" + juce::String (operation) + ": " + failureText);

    return false;
}

// Sends true as 1 and false as 0. The frame is initialized before the command and the action are
// loaded, and the result tells whether the device accepted it.
bool XHalvoranService::xtcpSendSimpleCPUActionCommandMessage (const XDeviceID* receiver, juce::uint16 command,
                                                              bool action)
{
    XHalvoranCPUActionMessage request;
    juce::uint16 position = 0;
    request.XinitializeMessage (position, nullptr, 0);
    request.XloadCommand (command, 0, 0);
    request.XloadAction (action ? 1 : 0);

    if (requestWithCPUReply (receiver, request, "xtcpSendSimpleCPUActionCommandMessage", nullptr))
        return true;

    logError ("XHalvoranService->xtcpSendSimpleCPUActionCommandMessage: Error sending TCP action message to device! "
              "Command:" + commandText (command));
    return false;
}

// Takes no command from the caller: in spite of the general name, each call sends
// clearUserDataCommand, so it must not be used as a harmless probe of the connection.
bool XHalvoranService::xtcpSendSimpleCPUCommandMessage (const XDeviceID* receiver)
{
    XHalvoranCPUCommandMessage request;
    juce::uint16 position = 0;
    request.XinitializeMessage (position, nullptr, 0);
    request.XloadCommand (clearUserDataCommand, 0, 0);

    if (requestWithCPUReply (receiver, request, "xtcpSendSimpleCPUCommandMessage", nullptr))
        return true;

    logError ("XHalvoranService->xtcpSendSimpleCPUCommandMessage: Error sending simple command request to device! "
              "Command:" + commandText (clearUserDataCommand));
    return false;
}
