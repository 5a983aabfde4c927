/*
 * Addresses and finishes UDP messages, then sends them through one socket, through a chosen
 * interface or through each local one. The sending methods share prepareForUdp, which picks the
 * target and hands back a view of the finished frame. On top of them sit two answers to other
 * parties: this system's own device info and the reply to a UDP test. The device info answer
 * reuses one stored message, so a lock and a time stamp govern it, while the test reply builds a
 * fresh one.
 */
#include "services/XHalvoranService.h"

#include "identity/XDeviceID.h"
#include "transport/compact/XHalvoranCPUMessages.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"

namespace
{
    // 0x8037 is 0x8000 plus 0x37, and 0x37 is 55, the number of the UDP test command.
    constexpr juce::uint16 udpTestReplyCommand = 0x8037;

    const juce::uint8 everyDevice[HalvoranFrame::idSize] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
bool XHalvoranService::prepareForUdp (const XDeviceID* receiver, XHalvoranMessage& message, juce::String& target,
                                      const juce::uint8*& bytes, int& count)
{
    // Without a receiver, both the IP target and the device ID have to mean everyone, so the two
    // choices hang on the same test.
    target = receiver != nullptr ? receiver->XgetIPAddressText() : getNetworkSettings().broadcastAddress;
    message.XsetDeviceIDs (receiver != nullptr ? receiver->XgetMACAddress() : everyDevice);
    message.XsetPortType (HalvoranFrame::portTypeUDP);

    // Length and CRC come after the IDs and the port type, so that they match the frame as
    // addressed. A result of 0 means there is nothing to send.
    if (message.XupdateMessageLengthAndCRC() == 0)
        return false;

    // The pointer refers to the message's own buffer, so the message must stay alive and unchanged
    // until the send is done.
    bytes = message.XgetSendBuffer (count);
    return bytes != nullptr && count > 0;
}

bool XHalvoranService::xudpSendCommand (const XDeviceID* receiver, XHalvoranMessage& message)
{
    juce::String target;
    const juce::uint8* bytes = nullptr;
    int count = 0;

    // The order matters: prepareForUdp fills in the target, bytes and count that XsendMessage then
    // uses.
    if (udpClient == nullptr || ! prepareForUdp (receiver, message, target, bytes, count)
         || ! udpClient->XsendMessage (target, getNetworkSettings().compactDevicePort, bytes, count))
    {
        logError ("XHalvoranService->xudpSendCommand: Error writing UDP message to remote");
        return false;
    }

    return true;
}

bool XHalvoranService::xudpSendCommandToAllInterfaces (const XDeviceID* receiver, XHalvoranMessage& message)
{
    juce::String target;
    const juce::uint8* bytes = nullptr;
    int count = 0;

    if (! prepareForUdp (receiver, message, target, bytes, count))
    {
        logError ("XHalvoranService::xudpSendCommandToAllInterfaces: empty message. Abort!");
        return false;
    }

    const int port = getNetworkSettings().compactDevicePort;
    const auto interfaces = XSystemSettings::XgetSystemSettings().localAddresses;

    // With no local address known, the client's plain send is the only attempt, so its failure is
    // returned as false.
    if (interfaces.isEmpty())
    {
        if (udpClient != nullptr && udpClient->XsendMessage (target, port, bytes, count))
            return true;

        logError ("XHalvoranService::xudpSendCommandToAllInterfaces: *** Error writing UDP message to generic interface");
        return false;
    }

    // A failing interface is logged and the loop goes on: with three interfaces and one down, the
    // other two still send. The result is true once the loop has run.
    for (const auto& interfaceAddress : interfaces)
        if (udpClient == nullptr || ! udpClient->XsendMessageToInterface (target, interfaceAddress, port, bytes, count))
            logError ("XHalvoranService::xudpSendCommandToAllInterfaces: *** Error writing UDP message to interface :"
                      + interfaceAddress);

    return true;
}

bool XHalvoranService::xudpSendBroadcastCommandToSpecificInterfaces (const XDeviceID* receiver,
                                                                    const juce::String& interfaceAddress,
                                                                    XHalvoranMessage& message)
{
    juce::String target;
    const juce::uint8* bytes = nullptr;
    int count = 0;
    // Kept for later, so that a null client gets its own log line first.
    const bool prepared = prepareForUdp (receiver, message, target, bytes, count);

    if (udpClient == nullptr)
    {
        logError ("XHalvoranService::xudpSendBroadcastCommandToSpecificInterfaces: *** Null udp client object :");
        return false;
    }

    // Only an address of this computer's own interfaces is bound; any other
    // goes out through the client's default socket.
    const auto interfaces = XSystemSettings::XgetSystemSettings().localAddresses;
    const auto localInterface = interfaces.contains (interfaceAddress) ? interfaceAddress : juce::String();

    if (! prepared || ! udpClient->XsendMessageToInterface (target, localInterface, getNetworkSettings().compactDevicePort,
                                                            bytes, count))
    {
        logError ("XHalvoranService::xudpSendBroadcastCommandToSpecificInterfaces: *** Error writing UDP message to "
                  "interface :" + interfaceAddress);
        return false;
    }

    return true;
}

//==============================================================================
bool XHalvoranService::xsendSystemDeviceInfo()
{
    if (udpClient == nullptr || ownIdentity.load() == nullptr)
    {
        logError ("XHalvoranService->xsendSystemDeviceInfo: UDP Client not available. Send Aborted!");
        return false;
    }

    // Held while the frame is addressed and sent, since each send rewrites
    // it. An asker that finds it held is served by the answer going out.
    const juce::ScopedTryLock sl (deviceInfoLock);

    if (! sl.isLocked())
        return true;

    // The counter has 32 bits and wraps after about 49 days. Unsigned subtraction still gives the
    // right gap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const auto now = juce::Time::getMillisecondCounter();

    // The answer is a broadcast: one that went out a moment ago serves this asker too.
    if (hasAnsweredDeviceInfo && now - lastDeviceInfoAnswer < (juce::uint32) deviceInfoAnswerInterval)
        return true;

    // The flag lets the first answer through whatever the stored time holds. Both are set before
    // the send, so a failed attempt also starts the interval.
    hasAnsweredDeviceInfo = true;
    lastDeviceInfoAnswer = now;

    if (! xudpSendCommandToAllInterfaces (nullptr, ownDeviceInfo))
        logError ("XHalvoranService->xsendSystemDeviceInfo: Error writing UDP message to remote");

    return true;
}

bool XHalvoranService::XsendDeviceUDPTestResponse (const XDeviceID* receiver)
{
    if (udpClient == nullptr)
    {
        logError ("XHalvoranService->XsendDeviceUDPTestResponse: UDP Client not available. Send Aborted!");
        return false;
    }

    XHalvoranCPUCommandMessage reply;
    juce::uint16 position = 0;
    reply.XinitializeMessage (position, nullptr, 0);
    reply.XloadCommand (udpTestReplyCommand, 0, 0);

    // Sent once to the asker and not through each interface. As the reply is local to this call,
    // it needs no lock.
    if (! xudpSendCommand (receiver, reply))
        logError ("XHalvoranService->XsendDeviceUDPTestResponse: Error writing UDP message to remote");

    return true;
}
