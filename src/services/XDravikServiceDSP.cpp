/*
 * Reads, writes and subscribes parameter targets on a device. A single read goes through
 * readTarget, which builds a one-segment request, sends it and takes the value only if the reply
 * carries the expected key. Multiple reads return no values to their caller: they pass the reply's
 * segments to the DSP listeners, on the same path as values the device pushes. Writes go to the
 * general TCP senders. The code also waits for a retired control connection to go, gives command
 * texts without sending them, and starts the UDP and TCP tests.
 */
#include "services/XDravikService.h"

#include "services/RackFrameText.h"

#include "identity/XDravikDeviceID.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    juce::String nullDeviceLine (const char* operation)
    {
        return "XDravikService::" + juce::String (operation) + ": Null device to send to! Operation aborted!";
    }

    /** The frame's bytes between ESC and CR as text; empty for a frame shorter than 3 bytes. */
    juce::String commandTextOf (const XDravikMessage& message)
    {
        // Three bytes is the least that leaves text between the two frame marks. A frame of 7
        // bytes yields the 5 bytes that start at index 1.
        const auto length = (int) message.XgetUsedLength();

        if (message.XgetOutputBuffer() == nullptr || length < 3)
            return {};

        return RackFrameText::textOf (message.XgetOutputBuffer() + 1, length - 2);
    }

    // Adds one segment without a value for each target. A single refused target fails the whole
    // message, so the callers never send a partial list; addParameterSegments, by contrast, skips
    // what is refused.
    bool buildTargetsMessage (XDravikNumericMessage& message, int command, const juce::StringArray& targets)
    {
        if (! message.XinitializeMessage (command))
            return false;

        for (const auto& target : targets)
            if (! RackFrameText::addSegment (message, command, target, nullptr, 0))
                return false;

        return true;
    }
}

//==============================================================================
bool XDravikService::XsendDSPSubscriptionMessage (const XDeviceID* identity, const juce::StringArray& targets)
{
    constexpr const char* operation = "XsendDSPSubscriptionMessage";

    if (identity == nullptr)
    {
        logError (nullDeviceLine (operation));
        return false;
    }

    if (targets.isEmpty())
    {
        logError ("XDravikService::XsendDSPSubscriptionMessage: empty subscription list! Operation aborted!");
        return false;
    }

    XDravikNumericMessage message;
    return buildTargetsMessage (message, XdravikCommandSubscribe, targets) && xtcpSendAysncCommand (identity, message);
}

bool XDravikService::XsendDSPUnsubscriptionMessage (const XDeviceID* identity, const juce::StringArray& targets)
{
    constexpr const char* operation = "XsendDSPUnsubscriptionMessage";

    if (identity == nullptr)
    {
        logError (nullDeviceLine (operation));
        return false;
    }

    if (targets.isEmpty())
    {
        logError ("XDravikService::XsendDSPUnsubscriptionMessage: empty subscription list! Operation aborted!");
        return false;
    }

    XDravikNumericMessage message;
    return buildTargetsMessage (message, XdravikCommandUnsubscribe, targets) && xtcpSendAysncCommand (identity, message);
}

//==============================================================================
template <typename Message>
bool XDravikService::readTarget (const XDeviceID* identity, int command, const juce::String& targetPath,
                                 juce::uint64 expectedKey, const char* operation, juce::String& valueText,
                                 bool& hasValue)
{
    // The same message type builds the request and reads the reply, so it must suit the command:
    // numeric for XdravikCommandGet, string for XdravikCommandGetStr.
    Message request;
    // The outcome is kept rather than returned at once, so that an unsuitable identity goes
    // through rackOrLog even when the path was refused too. Nothing is sent unless it is true.
    const bool built = request.XinitializeMessage (command)
                    && RackFrameText::addSegment (request, command, targetPath, nullptr, 0);

    const auto* rack = rackOrLog (identity, operation);

    if (rack == nullptr)
        return false;

    juce::MemoryBlock reply ((size_t) replyBlockBytes);
    int replyLength = 0;

    if (! built || ! requestOrLog (*rack, request, reply, replyLength, operation, sendFailureEnding))
        return false;

    Message parser;
    // Any outcome other than taken, such as a reply that does not match expectedKey, is a failed
    // read.
    return RackReplyReading::readKeyedValue (parser, reply.getData(), replyLength, expectedKey, valueText, hasValue)
        == RackReplyReading::FirstValue::taken;
}

// On failure value keeps what it held before the call. A matching reply that carries no value
// counts as success and gives 0.
bool XDravikService::XsendDSPRead (const XDeviceID* identity, const juce::String& targetPath, juce::uint64 expectedKey,
                                   juce::int32& value)
{
    juce::String valueText;
    bool hasValue = false;

    if (! readTarget<XDravikNumericMessage> (identity, XdravikCommandGet, targetPath, expectedKey, "XsendDSPRead",
                                             valueText, hasValue))
        return false;

    value = hasValue ? XUtility::XreadLeadingInteger (valueText) : 0;
    return true;
}

bool XDravikService::XsendCTLRead (const XDeviceID* identity, const juce::String& targetPath, juce::uint64 expectedKey,
                                   juce::String& text)
{
    juce::String valueText;
    bool hasValue = false;

    if (! readTarget<XDravikStringMessage> (identity, XdravikCommandGetStr, targetPath, expectedKey, "XsendCTLRead",
                                            valueText, hasValue))
        return false;

    // Assigned only after a successful read, so the caller's text survives a failure. hasValue is
    // not passed on, so the caller is not told whether the device sent a value.
    text = valueText;
    return true;
}

bool XDravikService::XsendDSPWrite (const XDeviceID* identity, const juce::String& targetPath, juce::int32 value,
                                    juce::uint64 onConnection)
{
    return XsendTCPCommand (identity, targetPath, juce::String (value), onConnection);
}

bool XDravikService::XsendCTLWrite (const XDeviceID* identity, const juce::String& targetPath, const juce::String& text,
                                    juce::uint64 onConnection)
{
    return XsendTCPStringCommand (identity, XdravikCommandSetStr, targetPath, text, onConnection);
}

// Gives 0 when there is no rack device, control client or control port.
// awaitRetiredControlConnection also reads a serial of 0 as a connection that is no longer active.
juce::uint64 XDravikService::getControlConnectionSerial (const XDeviceID* identity) const
{
    const auto* rack = dynamic_cast<const XDravikDeviceID*> (identity);

    if (rack == nullptr || controlClient == nullptr || rack->XgetControlPort() == 0)
        return 0;

    return controlClient->getConnectionSerial (rack->XgetID(), rack->XgetIPAddressText(), (int) rack->XgetControlPort());
}

// Waits until a control connection that is inactive but still held has been removed or replaced.
// The wait also ends at the deadline or when pause returns false, and the caller is not told which
// of these happened.
void XDravikService::awaitRetiredControlConnection (const XDeviceID* identity, int timeoutMilliseconds,
                                                    const std::function<bool (int)>& pause) const
{
    const auto* rack = dynamic_cast<const XDravikDeviceID*> (identity);

    if (rack == nullptr || controlClient == nullptr || rack->XgetControlPort() == 0)
        return;

    const auto address = rack->XgetIPAddressText();
    const auto port = (int) rack->XgetControlPort();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
    // Both conditions are needed: a serial of 0 alone would also fit a device that has no
    // connection at all, for which there is nothing to wait.
    const auto isLeftInactive = [&]
    {
        return controlClient->XhasConnection (rack->XgetID(), address, port)
            && controlClient->getConnectionSerial (rack->XgetID(), address, port) == 0;
    };

    if (! isLeftInactive())
        return;

    // Counts the callers now waiting. Nothing between here and the matching decrement may return
    // early, or the count would stay too high.
    ++awaitingRetirement;

    // The timer retires it within a tick of its last user letting go; at the application's end
    // no tick may come, and the wait ends with its caller.
    while (juce::Time::getMillisecondCounterHiRes() < deadline && pause (20) && isLeftInactive())
    {
    }

    --awaitingRetirement;
}

// The identity is not used, as the text depends on the path alone. On failure text is emptied, and
// the result is false.
bool XDravikService::XobtainDSPReadCommandString (const XDeviceID*, const juce::String& targetPath, juce::String& text)
{
    XDravikNumericMessage message;
    const bool built = message.XinitializeMessage (XdravikCommandGet)
                    && RackFrameText::addSegment (message, XdravikCommandGet, targetPath, nullptr, 0);

    text = built ? commandTextOf (message) : juce::String();
    return text.isNotEmpty();
}

bool XDravikService::XobtainDSPWriteCommandString (const XDeviceID*, const juce::String& targetPath, juce::int32 value,
                                                   juce::String& text)
{
    XDravikNumericMessage message;
    const bool built = message.XinitializeMessage (XdravikCommandSet)
                    && RackFrameText::addSegment (message, XdravikCommandSet, targetPath, juce::String (value));

    text = built ? commandTextOf (message) : juce::String();
    return text.isNotEmpty();
}

//==============================================================================
void XDravikService::addParameterSegments (XDravikMessage& request, int command, DSPParameterView* const* entries,
                                           int count)
{
    // The caller guarantees that entries holds at least count pointers. Null entries are allowed
    // and skipped.
    for (int i = 0; i < count; ++i)
    {
        auto* entry = entries[i];

        // A path the frame refuses is passed over like an entry of another kind.
        if (entry != nullptr && entry->isDeviceParameter())
            RackFrameText::addSegment (request, command, entry->getTargetPath(), nullptr, 0);
    }
}

// Sends the parameters in batches, each waiting for its reply before the next begins. A failure
// ends the run, but values from earlier batches have already reached the listeners by then.
bool XDravikService::XsendDeviceDSPMultipleRead (const XDeviceID* identity,
                                                 const juce::Array<DSPParameterView*>& parameters)
{
    constexpr const char* operation = "XsendDeviceDSPMultipleRead";
    const int count = parameters.size();

    // An empty list is a success, decided before the identity is looked at.
    if (count < 1)
        return true;

    logError ("XDravikService::XsendDeviceDSPMultipleRead: ************ Using DSP Periodic Sync ************ Trying to sync number of parameters : "
              + juce::String (count));

    const auto* rack = rackOrLog (identity, operation);

    if (rack == nullptr)
        return false;

    // Steps by whole batches, and the last one takes the remainder: with a batch size of 50, 120
    // parameters would go as 50, 50 and 20.
    for (int first = 0; first < count; first += multipleReadBatchSize)
    {
        XDravikNumericMessage request;

        if (! request.XinitializeMessage (XdravikCommandGet))
            return false;

        addParameterSegments (request, XdravikCommandGet, parameters.begin() + first,
                              juce::jmin (multipleReadBatchSize, count - first));

        juce::MemoryBlock reply ((size_t) replyBlockBytes);
        int replyLength = 0;

        if (! requestOrLog (*rack, request, reply, replyLength, operation, sendFailureEnding))
            return false;

        XDravikNumericMessage parser;

        if (! parser.XinterpretMessageBuffer (reply.getData(), replyLength))
            return false;

        // The device ID must come from the rack that was asked, since these segments are passed on
        // without reading any addressing from the reply.
        passSegmentsToDSPListeners (rack->XgetID(), parser);

        // Gives the device room between batches, the last one included.
        juce::Thread::sleep (multipleReadPauseMilliseconds);
    }

    return true;
}

bool XDravikService::XsendDeviceCTLMultipleRead (const XDeviceID* identity,
                                                 const juce::Array<DSPParameterView*>& parameters)
{
    constexpr const char* operation = "XsendDeviceCTLMultipleRead";

    if (parameters.size() < 1)
        return true;

    XDravikStringMessage request;

    if (! request.XinitializeMessage (XdravikCommandGetStr))
        return false;

    // All parameters share one frame, with neither the batches nor the pauses of the numeric read.
    addParameterSegments (request, XdravikCommandGetStr, parameters.begin(), parameters.size());

    const auto* rack = rackOrLog (identity, operation);

    if (rack == nullptr)
        return false;

    juce::MemoryBlock reply ((size_t) replyBlockBytes);
    int replyLength = 0;

    if (! requestOrLog (*rack, request, reply, replyLength, operation, sendFailureEnding))
        return false;

    XDravikStringMessage parser;

    if (! parser.XinterpretMessageBuffer (reply.getData(), replyLength))
        return false;

    passSegmentsToDSPListeners (rack->XgetID(), parser);
    return true;
}

//==============================================================================
bool XDravikService::buildUdpTest (const XDeviceID& identity, XDravikStringMessage& message) const
{
    // Sender and addressee come before the test target because the frame is broadcast and must say
    // whom it concerns. The chain stops at the first refused segment, and the callers then send
    // nothing.
    return message.XinitializeMessage (XdravikCommandRun)
        && RackFrameText::addSegment (message, XdravikCommandRun, "/Int/SrcMac", ownMacText)
        && RackFrameText::addSegment (message, XdravikCommandRun, "/Int/DestMac",
                                      XUtility::XmacToString (identity.XgetMACAddress()))
        && RackFrameText::addSegment (message, XdravikCommandRun, "/Int/UdpTest", "1");
}

bool XDravikService::XperformUdpTest (const XDeviceID* identity)
{
    if (identity == nullptr)
    {
        logError (nullDeviceLine ("XperformUdpTest"));
        return false;
    }

    XDravikStringMessage message;
    return buildUdpTest (*identity, message) && xudpSendBroadcastCommandToAllInterfaces (message);
}

bool XDravikService::XperformUdpTestOnInterface (const XDeviceID* identity, const juce::String& interfaceName)
{
    if (identity == nullptr)
    {
        logError (nullDeviceLine ("XperformUdpTestOnInterface"));
        return false;
    }

    XDravikStringMessage message;
    return buildUdpTest (*identity, message)
        && xudpSendBroadcastCommandToSpecificInterfaces (identity, interfaceName, message);
}

bool XDravikService::XperformTcpTest (const XDeviceID* identity)
{
    // Needs no address segments, unlike the UDP tests, because the command is sent to one device
    // instead of being broadcast.
    return XsendTCPStringCommand (identity, XdravikCommandRun, "/Int/TcpTest", "1");
}
