/*
 * Sends command frames to rack devices by three routes: UDP broadcast, a TCP control connection
 * that can wait for a reply, and a TCP update connection that carries subscriptions. The XsendTCP
 * calls hand a segment-adding lambda to sendBuilt, which builds the frame and passes it on to the
 * waiting or the no-reply control path. Control exchanges record their failures per device in
 * requestFailures, so a caller that sees only false can ask for the cause afterwards. Failures on
 * the UDP and update routes do not enter that record. The update connection is formed on demand,
 * and its first message is either the collected subscriptions or the keep-alive frame.
 */
#include "services/XDravikService.h"

#include "services/RackFrameText.h"
#include "services/ServiceConstants.h"

#include "identity/XDravikDeviceID.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"

namespace
{
    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }

    // A null identity and an identity of another device type both come back as null, so one null
    // check in the callers covers the two cases.
    const XDravikDeviceID* asRackIdentity (const XDeviceID* identity)
    {
        return dynamic_cast<const XDravikDeviceID*> (identity);
    }

    // Each send path checks this before it hands over raw bytes, so a message that was never
    // initialised or holds nothing is stopped here.
    bool hasFrame (const XDravikMessage& message)
    {
        return message.XgetOutputBuffer() != nullptr && message.XgetUsedLength() > 0;
    }

    const void* bytesOf (const XDravikMessage& message)  { return message.XgetOutputBuffer(); }
    int lengthOf (const XDravikMessage& message)          { return (int) message.XgetUsedLength(); }

    /** The computer's interface addresses, as the start-up found them. */
    juce::StringArray interfaceAddresses()
    {
        // Returned by value, so a caller iterates over its own copy even if the system settings
        // change meanwhile.
        return XSystemSettings::XgetSystemSettings().localAddresses;
    }
}

//==============================================================================
bool XDravikService::xudpSendBroadcastCommandToAllInterfaces (const XDravikMessage& message)
{
    if (! hasFrame (message))
    {
        logError ("XDravikService::xudpSendBroadcastCommandToAllInterfaces: empty message. Abort!");
        return false;
    }

    // Copied once, so every send in this call uses the same broadcast address and port.
    const auto destination = getNetworkSettings();
    const auto interfaces = interfaceAddresses();

    // With no known interface the frame still goes out once, through the plain send that names no
    // interface. Only this branch reports the outcome of the send itself.
    if (interfaces.isEmpty())
    {
        if (udpClient != nullptr
             && udpClient->XsendMessage (destination.broadcastAddress, destination.rackDevicePort,
                                         bytesOf (message), lengthOf (message)))
            return true;

        logError ("XDravikService::xudpSendBroadcastCommandToAllInterfaces: *** Error writing UDP message to generic interface");
        return false;
    }

    // One send per address: with two interfaces the same frame goes out twice. A failure is logged
    // and the loop carries on, so one dead interface does not keep the frame from the others.
    for (const auto& interfaceAddress : interfaces)
    {
        if (udpClient == nullptr
             || ! udpClient->XsendMessageToInterface (destination.broadcastAddress, interfaceAddress,
                                                      destination.rackDevicePort, bytesOf (message), lengthOf (message)))
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XDravikService::xudpSendBroadcastCommandToAllInterfaces: *** Error writing UDP message to interface :"
                                             + interfaceAddress);
    }

    // Reaching this point means that the listed interfaces have been gone through. Failures of
    // single interfaces show up in the log, not in the return value.
    return true;
}

// The identity parameter is unnamed because the frame is broadcast: the interface alone decides
// where it leaves.
bool XDravikService::xudpSendBroadcastCommandToSpecificInterfaces (const XDeviceID*, const juce::String& interfaceAddress,
                                                                   const XDravikMessage& message)
{
    if (! hasFrame (message))
    {
        logError ("XDravikService::xudpSendBroadcastCommandToSpecificInterfaces: empty message. Abort!");
        return false;
    }

    const auto destination = getNetworkSettings();
    // An address that is no longer among the computer's interfaces is replaced by
    // anyInterfaceAddress, so a stale choice still leads to an attempt. The error line below names
    // the address the caller asked for, even when the replacement was used.
    const auto throughInterface = interfaceAddresses().contains (interfaceAddress)
                                    ? interfaceAddress
                                    : juce::String (ServiceConstants::anyInterfaceAddress);

    if (udpClient != nullptr
         && udpClient->XsendMessageToInterface (destination.broadcastAddress, throughInterface,
                                                destination.rackDevicePort, bytesOf (message), lengthOf (message)))
        return true;

    XUtility::XlogMessageString (XUtility::XlogError,
                                 "XDravikService::xudpSendBroadcastCommandToSpecificInterfaces: *** Error writing UDP message to interface :"
                                     + interfaceAddress);
    return false;
}

//==============================================================================
XDravikService::ControlExchange XDravikService::exchangeOnControl (const XDravikDeviceID& rack,
                                                                   const XDravikMessage& request,
                                                                   juce::MemoryBlock& reply, int& replyLength,
                                                                   juce::uint64 onConnection)
{
    // A device known only from its heartbeat has no control port yet: there is nothing to connect to.
    if (controlClient == nullptr || ! hasFrame (request) || rack.XgetControlPort() == 0)
    {
        // Noted for an empty request or a missing client too, so each way out of this method other
        // than answered leaves an entry for the device.
        requestFailures.noteUnanswered (rack.XgetID());
        return ControlExchange::noClient;
    }

    // The code below relies on the returned result for the byte count, not on this length. The
    // closed flag starts as false so that a failure without a reported close counts as unanswered.
    int length = 0;
    bool closed = false;
    const int result = controlClient->XsendMessageAndGetReply (rack.XgetID(), rack.XgetIPAddressText(),
                                                               (int) rack.XgetControlPort(), bytesOf (request),
                                                               lengthOf (request), reply, length,
                                                               XTCPDravikClient::XreplyTimeoutMilliseconds, 0, &closed,
                                                               onConnection);

    if (result <= 0 || reply.isEmpty())
    {
        // Keeps a connection that ended during the exchange apart from a device that stayed
        // silent. Both give noReply, so only requestFailures holds the difference.
        if (closed)
            requestFailures.noteClosed (rack.XgetID());
        else
            requestFailures.noteUnanswered (rack.XgetID());

        return ControlExchange::noReply;
    }

    // Limits the parsed range to what the block really holds: a result of 300 with a 256-byte
    // block gives 256, while a result of 40 stays 40.
    const auto received = juce::jmin (result, (int) reply.getSize());

    // Anything but an OK command counts as a refusal. The reply bytes are passed to
    // requestFailures, so the details of the refusal can be looked up later.
    if (XDravikMessage::XdetermineCommand (reply.getData(), received) != XdravikCommandOk)
    {
        requestFailures.noteRefused (rack.XgetID(), reply.getData(), received);
        return ControlExchange::refused;
    }

    // Set only on success. After any other outcome replyLength keeps the caller's value, and the
    // contents of reply must not be read as an answer.
    replyLength = received;
    return ControlExchange::answered;
}

// An answered exchange does not clear an earlier entry here. To learn the outcome of one
// particular request, call forgetRequestFailure before it and read this after it.
std::optional<RackRequestFailures::Failure> XDravikService::getLastRequestFailure (juce::uint64 deviceId) const
{
    return requestFailures.find (deviceId);
}

void XDravikService::forgetRequestFailure (juce::uint64 deviceId)
{
    requestFailures.forget (deviceId);
}

// The operation name goes into the log line, so the entry points to the public call and not to
// this helper. The null result also covers an identity that is not a rack device.
const XDravikDeviceID* XDravikService::rackOrLog (const XDeviceID* identity, const char* operation)
{
    const auto* rack = asRackIdentity (identity);

    if (rack == nullptr)
        XUtility::XlogMessageString (XUtility::XlogError, "XDravikService::" + juce::String (operation)
                                                              + ": Null device to send to! Operation aborted!");

    return rack;
}

// Folds noClient, noReply and refused into false and logs one line made from operation and
// failureEnding. The distinction stays available through getLastRequestFailure, since
// exchangeOnControl has already noted it.
bool XDravikService::requestOrLog (const XDravikDeviceID& rack, const XDravikMessage& request, juce::MemoryBlock& reply,
                                   int& replyLength, const char* operation, const char* failureEnding,
                                   juce::uint64 onConnection)
{
    if (exchangeOnControl (rack, request, reply, replyLength, onConnection) == ControlExchange::answered)
        return true;

    XUtility::XlogMessageString (XUtility::XlogError,
                                 "XDravikService->" + juce::String (operation) + failureEnding);
    return false;
}

// The && keeps the rack from being dereferenced when the lookup fails. In that case only the log
// knows of it: with no device ID there is nothing to file under requestFailures.
bool XDravikService::xtcpSendControlCommandAndGetReply (const XDeviceID* identity, const XDravikMessage& message,
                                                       juce::MemoryBlock& reply, int& replyLength)
{
    const auto* rack = rackOrLog (identity, "xtcpSendControlCommandAndGetReply");

    return rack != nullptr
        && requestOrLog (*rack, message, reply, replyLength, "xtcpSendControlCommandAndGetReply", transferFailureEnding);
}

// True means that the client accepted the write. Whether the device carried out the command is not
// known here, because no reply is read.
bool XDravikService::xtcpSendControlCommandNoReply (const XDeviceID* identity, const XDravikMessage& message)
{
    const auto* rack = asRackIdentity (identity);

    if (rack == nullptr)
    {
        logError ("XDravikService::xtcpSendControlCommandNoReply: Null device to send to! Operation aborted!");
        return false;
    }

    // The conditions run left to right, so the client is not touched when it is null, the frame is
    // empty or the control port is still 0. Each of these ends in the same failure note as a
    // failed write.
    if (controlClient != nullptr && hasFrame (message) && rack->XgetControlPort() != 0
         && controlClient->XsendMessage (rack->XgetID(), rack->XgetIPAddressText(), (int) rack->XgetControlPort(),
                                         false, bytesOf (message), lengthOf (message)))
        return true;

    requestFailures.noteUnanswered (rack->XgetID());
    logError ("XDravikService->xtcpSendControlCommandNoReply: Error writing TCP message to remote. Checking whether need to retry...");
    return false;
}

// Uses the update connection instead of the control one, and reports failures to the log without
// noting them in requestFailures.
bool XDravikService::xtcpSendAysncCommand (const XDeviceID* identity, const XDravikMessage& message)
{
    const auto* rack = asRackIdentity (identity);

    if (rack == nullptr)
    {
        logError ("XDravikService::xtcpSendAysncCommand: Null device to send to! Operation aborted!");
        return false;
    }

    constexpr const char* failureLine = "XDravikService::xtcpSendAysncCommand: Error writing TCP async message to remote, null connection or ID";

    if (updateClient == nullptr || rack->XgetID() == 0)
    {
        logError (failureLine);
        return false;
    }

    // Read once, so that the connection check and the send name the same port. The result of the
    // check is ignored on purpose: it is also false when a connection already exists, which is the
    // normal case for a repeated send.
    const auto port = (int) rack->XgetUpdatePort();

    // The connection carries the device's subscriptions before this message.
    xcheckAndCreateUpdateTCPConnection (rack->XgetID(), rack->XgetIPAddressText(), port);

    if (hasFrame (message)
         && updateClient->XsendMessage (rack->XgetID(), rack->XgetIPAddressText(), port, false,
                                        bytesOf (message), lengthOf (message)))
        return true;

    logError (failureLine);
    return false;
}

//==============================================================================
juce::StringArray XDravikService::collectSubscriptions (juce::uint64 deviceId)
{
    // One array goes through all listeners in turn and gathers their targets. A listener has to
    // add to it; clearing it would lose what earlier listeners reported.
    juce::StringArray subscribed;

    dspListeners.call ([&] (XDravikDSPServiceListener& listener)
    {
        listener.XgetDeviceSubscriptionList (deviceId, subscribed);
    });

    return subscribed;
}

// Puts one segment without a value into the frame for each target, so three targets give three
// segments under the same command. It stops at the first segment that cannot be added and leaves a
// partly filled frame, which must not be sent after a false return.
bool XDravikService::buildSubscriptionFrame (int command, const juce::StringArray& targets, XDravikNumericMessage& frame)
{
    if (! frame.XinitializeMessage (command))
        return false;

    for (const auto& target : targets)
        if (! RackFrameText::addSegment (frame, command, target, nullptr, 0))
            return false;

    return true;
}

// False is not a failure by itself: it is returned for an existing connection as well as for a
// missing client, a zero ID or an unusable keep-alive frame. True does not mean that the peer is
// connected, as the connect goes on without being waited for.
bool XDravikService::xcheckAndCreateUpdateTCPConnection (juce::uint64 deviceId, const juce::String& ipText, int port)
{
    if (updateClient == nullptr || deviceId == 0)
    {
        logError ("XDravikService::xcheckAndCreateUpdateTCPConnection: Error writing TCP async message to remote, null connection or ID");
        return false;
    }

    // Subscriptions are sent as the first message of a connection, so an existing one is left
    // alone and the listeners are not asked again.
    if (updateClient->XhasConnection (deviceId, ipText, port))
        return false;

    const auto subscribed = collectSubscriptions (deviceId);
    static constexpr const char* subscribeFailure
        = "XDravikService::xcheckAndCreateUpdateTCPConnection: Error sending initial startup subscription message";
    static constexpr const char* connectFailure
        = "XDravikService::xhandleDeviceInfoReplyMessage: Error connectin update TCP connection";

    // Sent only on a connection this call forms (two callers at once open it
    // once), whose connect nobody waits for: the peer may never take it.
    if (! subscribed.isEmpty())
    {
        // Local to this block, so the pointer from bytesOf is valid only until the block ends.
        XDravikNumericMessage subscribe;

        if (buildSubscriptionFrame (XdravikCommandSubscribe, subscribed, subscribe))
            updateClient->startStartupMessage (deviceId, ipText, port, bytesOf (subscribe), lengthOf (subscribe),
                                               subscribeFailure);
        else
            logError (subscribeFailure);

        return true;
    }

    // With nothing to subscribe to, the keep-alive frame takes the place of the first message,
    // since forming the connection here needs something to send. It must therefore have been built
    // before this method is called.
    if (! hasFrame (keepAliveMessage))
    {
        logError (connectFailure);
        return false;
    }

    updateClient->startStartupMessage (deviceId, ipText, port, bytesOf (keepAliveMessage), lengthOf (keepAliveMessage),
                                       connectFailure);
    return true;
}

// The connection itself stays open; only the unsubscribe frame is sent. Having no connection or no
// subscriptions counts as done and returns true, and a failed send is logged without changing that
// result.
bool XDravikService::xunscribeAllforUpdateTCPConnection (juce::uint64 deviceId, const juce::String& ipText, int port)
{
    if (updateClient == nullptr || deviceId == 0)
    {
        logError ("XDravikService::xunscribeAllforUpdateTCPConnection: Error writing TCP async message to remote, null connection or ID");
        return false;
    }

    if (updateClient->XhasConnection (deviceId, ipText, port))
    {
        // The targets are asked for now and not remembered from the time of subscribing. Call this
        // while the listeners still report them, or the dropped ones will be missing from the
        // frame.
        const auto subscribed = collectSubscriptions (deviceId);

        if (! subscribed.isEmpty())
        {
            XDravikNumericMessage unsubscribe;

            if (! buildSubscriptionFrame (XdravikCommandUnsubscribe, subscribed, unsubscribe)
                 || ! updateClient->XsendMessage (deviceId, ipText, port, false, bytesOf (unsubscribe), lengthOf (unsubscribe)))
                logError ("XDravikService::xunscribeAllforUpdateTCPConnection: Error sending unsubscribe all message");
        }
    }

    return true;
}

//==============================================================================
template <typename MessageClass, typename AddSegments>
bool XDravikService::sendBuilt (const XDeviceID* identity, int command, bool withReply, const char* failureLine,
                                AddSegments&& addSegments, juce::uint64 onConnection)
{
    MessageClass message;
    // addSegments runs only on an initialised message, and a false from either step skips both
    // send paths. A frame that fails while being built is therefore never sent, and
    // requestFailures is left untouched.
    bool sent = message.XinitializeMessage (command) && addSegments (message);

    if (sent && withReply)
    {
        // xtcpSendControlCommandAndGetReply, on the connection given.
        juce::MemoryBlock reply ((size_t) replyBlockBytes);
        // The reply serves only to tell OK from a refusal and is discarded with its block. A
        // caller that needs the contents has to use xtcpSendControlCommandAndGetReply itself.
        int replyLength = 0;
        const auto* rack = rackOrLog (identity, "xtcpSendControlCommandAndGetReply");
        sent = rack != nullptr && requestOrLog (*rack, message, reply, replyLength, "xtcpSendControlCommandAndGetReply",
                                                transferFailureEnding, onConnection);
    }
    else if (sent)
    {
        // onConnection has no effect on this path, as the no-reply call does not take it.
        sent = xtcpSendControlCommandNoReply (identity, message);
    }

    // Comes on top of the line the lower call may already have logged, and adds which public
    // method failed. For a frame that could not be built it is the line logged by this method.
    if (! sent)
        logError (failureLine);

    return sent;
}

// Waits for the reply, so true means the device answered OK to the set command. onConnection is
// passed unchanged down to the control client.
bool XDravikService::XsendTCPCommand (const XDeviceID* identity, const juce::String& target, const juce::String& value,
                                      juce::uint64 onConnection)
{
    return sendBuilt<XDravikNumericMessage> (identity, XdravikCommandSet, true,
                                             "XDravikService->XsendTCPCommand: Error sending message",
                                             [&] (XDravikMessage& m) { return RackFrameText::addSegment (m, XdravikCommandSet, target, value); },
                                             onConnection);
}

// Sends the same frame as XsendTCPCommand but returns once it is written, so a refusal by the
// device goes unnoticed here.
bool XDravikService::XsendTCPCommandNoReply (const XDeviceID* identity, const juce::String& target, const juce::String& value)
{
    return sendBuilt<XDravikNumericMessage> (identity, XdravikCommandSet, false,
                                             "XDravikService->XsendTCPCommandNoReply: Error sending message",
                                             [&] (XDravikMessage& m) { return RackFrameText::addSegment (m, XdravikCommandSet, target, value); });
}

// The command is used twice, for the message and for its segment, and the two have to agree. The
// lambda captures by reference, which works because sendBuilt calls it before returning.
bool XDravikService::XsendTCPStringCommand (const XDeviceID* identity, int command, const juce::String& target,
                                            const juce::String& value, juce::uint64 onConnection)
{
    return sendBuilt<XDravikStringMessage> (identity, command, true,
                                            "XDravikService->XsendTCPStringCommand: Error sending message",
                                            [&] (XDravikMessage& m) { return RackFrameText::addSegment (m, command, target, value); },
                                            onConnection);
}

// Unlike the waiting variant it takes no command: the frame is always an XdravikCommandRun.
bool XDravikService::XsendTCPStringCommandNoReply (const XDeviceID* identity, const juce::String& target,
                                                   const juce::String& value)
{
    return sendBuilt<XDravikStringMessage> (identity, XdravikCommandRun, false,
                                            "XDravikService->XsendTCPStringCommandNoReply: Error sending message",
                                            [&] (XDravikMessage& m) { return RackFrameText::addSegment (m, XdravikCommandRun, target, value); });
}

// The length is handed on as given, so it must match the bytes that the pointer refers to.
bool XDravikService::XsendTCPBinaryCommand (const XDeviceID* identity, int command, const juce::String& target,
                                            const void* bytes, int length)
{
    return sendBuilt<XDravikBinaryMessage> (identity, command, true,
                                            "XDravikService->XsendTCPBinaryCommand: Error sending message",
                                            [&] (XDravikMessage& m) { return RackFrameText::addSegment (m, command, target, bytes, length); });
}

bool XDravikService::XsendTCPMultiSegmentStringCommand (const XDeviceID* identity, const juce::StringArray& targets,
                                                        const juce::StringArray& values)
{
    return sendBuilt<XDravikStringMessage> (identity, XdravikCommandSetStr, true,
                                            "XDravikService->XsendTCPMultiSegmentStringCommand: Error sending message",
                                            [&] (XDravikMessage& m)
                                            {
                                                // Pairs are matched by index and the surplus of the
                                                // longer list is dropped: three targets with two
                                                // values give two segments. If either list is empty,
                                                // the frame is sent without segments.
                                                const int pairs = juce::jmin (targets.size(), values.size());

                                                // All pairs travel in one frame, so a segment that
                                                // cannot be added cancels the whole command and none
                                                // of the pairs is sent.
                                                for (int i = 0; i < pairs; ++i)
                                                    if (! RackFrameText::addSegment (m, XdravikCommandSetStr, targets[i], values[i]))
                                                        return false;

                                                return true;
                                            });
}

// The command is always XdravikCommandReset. The lambda adds nothing, so the frame consists of
// what XinitializeMessage writes, and that alone has to satisfy the length check in hasFrame.
bool XDravikService::XsendSimpleTCPStringCommand (const XDeviceID* identity)
{
    return sendBuilt<XDravikStringMessage> (identity, XdravikCommandReset, true,
                                            "XDravikService->XsendSimpleTCPStringCommand: Error sending message",
                                            [] (XDravikMessage&) { return true; });
}

//==============================================================================
bool XDravikService::broadcastToDevice (const XDeviceID& identity, int command, const juce::StringArray& targets,
                                        const juce::StringArray& values)
{
    // The frame goes out on every interface, and identity does not select a destination address.
    // It only supplies the MAC text for the /Int/DestMac segment, which names the intended device
    // inside the frame.
    XDravikStringMessage message;
    bool built = message.XinitializeMessage (command)
              && RackFrameText::addSegment (message, command, "/Int/SrcMac", ownMacText)
              && RackFrameText::addSegment (message, command, "/Int/DestMac", XUtility::XmacToString (identity.XgetMACAddress()));

    // The source and destination segments come first and the caller's pairs follow, so two pairs
    // make four segments. The loop ends as soon as one cannot be added, and the unfinished frame
    // is then not broadcast.
    for (int i = 0; built && i < juce::jmin (targets.size(), values.size()); ++i)
        built = RackFrameText::addSegment (message, command, targets[i], values[i]);

    return built && xudpSendBroadcastCommandToAllInterfaces (message);
}
