/*
 * Reads and writes DSP parameters of compact devices over TCP and tells the DSP listeners about
 * the values read. A request and a reply holder are initialised first, the parameter's address
 * goes into the request, and xtcpSendCommandAndGetReply exchanges the two. A parameter the message
 * refuses ends a single command before anything is sent, while the read of many skips it and goes
 * on. The two string methods build the same frames, but return their bytes as text and send
 * nothing.
 */
#include "services/XHalvoranService.h"

#include "identity/XDeviceID.h"
#include "transport/compact/XHalvoranDSPMessages.h"

#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"

namespace
{
    const char* const writeFailure = "XHalvoranService->XsendDSPWriteCommand: Error sending DSP write command. Send Aborted!";
    const char* const readFailure = "XHalvoranService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!";

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    /** Logs a parameter whose record the message refused: the device would
        read a cut module definition name as another kind of module. */
    void logRefusedRecord (const char* operation, const DSPParameterView& identifier)
    {
        logError ("XHalvoranService->" + juce::String (operation) + ": Module definition name \""
                  + XUtility::escapeForLog (identifier.XgetModuleDefinitionName()) + "\" does not fit the "
                  + juce::String (HalvoranDSPRecord::nameWidth) + "-byte name field. Send Aborted!");
    }

    template <typename Message>
    void initialise (Message& message)
    {
        juce::uint16 position = 0;
        message.XinitializeMessage (position, nullptr, 0);
    }

    /** Collects the device parameters from next on into the request, up to a
        frame's worth; next ends past the last entry looked at. */
    juce::uint16 fillBatch (XHalvoranDSPMultiReadMessage& request, const juce::Array<DSPParameterView*>& identifiers,
                            int& next)
    {
        // count is the slot in the frame and next the place in the array, so skipped entries leave
        // no gap: a parameter, a null and a parameter end with count 2 and next 3.
        juce::uint16 count = 0;

        while (next < identifiers.size() && count < HalvoranDSPRecord::maximumRecords)
        {
            auto* identifier = identifiers.getUnchecked (next++);

            if (identifier == nullptr || ! identifier->isDeviceParameter())
                continue;

            // A refused record is written over by the next one: the others are still read.
            if (request.XsetParameterAddressAt (count, identifier))
                ++count;
            else
                logRefusedRecord ("XsendDSPReadCommand", *identifier);
        }

        return count;
    }

    /** The frame's bytes as "%02x " each: what the receiver would be sent. */
    juce::String frameText (XHalvoranMessage& message, const XDeviceID& receiver)
    {
        message.XsetDeviceIDs (receiver.XgetMACAddress());
        message.XsetPortType (HalvoranFrame::portTypeTCP);

        // The receiver and the port type are set first, so that length and CRC are those of the
        // finished frame. A result of 0 gives an empty text, which the callers report as false.
        if (message.XupdateMessageLengthAndCRC() == 0)
            return {};

        int count = 0;
        const auto* bytes = message.XgetSendBuffer (count);
        juce::String text;

        // Three characters a byte: 0x0a and 0xff give "0a ff " with the last space kept.
        for (int i = 0; i < count; ++i)
            text << juce::String::formatted ("%02x ", (unsigned) bytes[i]);

        return text;
    }
}

//==============================================================================
bool XHalvoranService::XsendDSPWriteCommand (const XDeviceID* receiver, DSPParameterView* identifier, juce::uint32 value,
                                             juce::uint64 onConnection)
{
    XHalvoranDSPWriteMessage request;
    initialise (request);

    // A null identifier is let through: the request then goes out with no address set here.
    if (identifier != nullptr && ! request.XsetParameterAddressAndValue (identifier, value))
    {
        logRefusedRecord ("XsendDSPWriteCommand", *identifier);
        return false;
    }

    XHalvoranDSPMessage replyHolder;
    initialise (replyHolder);

    // The null tests stand first, so the exchange is not tried without a receiver or a client; a
    // failure of any of the three logs the same line. The reply's content is not looked at.
    if (receiver == nullptr || tcpClient == nullptr || ! xtcpSendCommandAndGetReply (receiver, request, replyHolder, onConnection))
    {
        logError (writeFailure);
        return false;
    }

    return true;
}

// True means that the exchange succeeded, not that value was set: value keeps what the caller put
// in when no parameter can be made or the reply yields no address and value.
bool XHalvoranService::XsendDSPReadCommand (const XDeviceID* receiver, DSPParameterView* identifier, int& value)
{
    XHalvoranDSPReadMessage request;
    initialise (request);

    if (identifier != nullptr && ! request.XsetParameterAddress (identifier))
    {
        logRefusedRecord ("XsendDSPReadCommand", *identifier);
        return false;
    }

    // The answer to a read carries an address and a value, so it is held in a write message.
    XHalvoranDSPWriteMessage replyHolder;
    initialise (replyHolder);

    if (receiver == nullptr || tcpClient == nullptr || ! xtcpSendCommandAndGetReply (receiver, request, replyHolder))
    {
        logError (readFailure);
        return false;
    }

    // Without an identifier of the caller's, the reply's address goes into
    // one of the maker's: listeners are never handed a value without the
    // parameter it belongs to.
    std::unique_ptr<DSPParameterView> made;
    auto* target = identifier;

    if (target == nullptr)
    {
        made = makeParameter();
        target = made.get();
    }

    juce::uint32 received = 0;

    if (target == nullptr || replyHolder.XgetParameterAddressAndValue (target, received) == nullptr)
        return true;

    // The same 32 bits seen as signed: 0xffffffff becomes -1 here, while the listeners get the
    // unsigned number.
    value = (int) received;
    const auto deviceKey = receiver->XgetID();

    dspListeners.call ([&] (XHalvoranDSPServiceListener& listener)
    {
        listener.XDSPHalvoranDataUpdated (deviceKey, target, received);
    });

    return true;
}

// Sends as many requests as the parameters need, one after another. A failed exchange ends the
// read with false, though the listeners already have the values of the earlier batches.
bool XHalvoranService::XsendDSPReadCommand (const XDeviceID* receiver, const juce::Array<DSPParameterView*>& identifiers)
{
    if (identifiers.isEmpty())
        return false;

    // One identifier carries every value read to the listeners, refilled for each.
    auto identifier = makeParameter();

    if (identifier == nullptr)
    {
        logError ("XHalvoranService->XsendDSPReadCommand: No DSP parameter maker. Read aborted!");
        return false;
    }

    XHalvoranDSPMultiReadMessage request;
    XHalvoranDSPMultiWriteMessage replyHolder;
    initialise (request);
    initialise (replyHolder);

    const auto deviceKey = receiver != nullptr ? receiver->XgetID() : 0;
    int next = 0;

    // The list is not empty here, so the first pass has entries to look at. Both messages are
    // reused, and each pass sets their counts anew.
    do
    {
        const auto count = fillBatch (request, identifiers, next);
        request.XsetParameterCount (count);
        replyHolder.XsetParameterCount (count);

        // Sized to the count: the read ends as soon as the reply is complete.
        replyHolder.XregenerateMessageBufferFromMessageLength();

        if (receiver == nullptr || tcpClient == nullptr || ! xtcpSendCommandAndGetReply (receiver, request, replyHolder))
        {
            logError (readFailure);
            return false;
        }

        // The count comes from the reply, so it is capped at the records one frame can have.
        const int received = juce::jmin ((int) replyHolder.XgetParameterCount(), HalvoranDSPRecord::maximumRecords);

        for (int k = 0; k < received; ++k)
        {
            juce::uint32 value = 0;

            // A count beyond the records that arrived ends the values.
            if (! replyHolder.XgetParameterAddressAndValueAt ((juce::uint16) k, identifier.get(), value))
                break;

            // Called for its effect on the identifier, not for its result: the key it stores has
            // to follow the fields just refilled.
            identifier->XgetUniqueKey();

            dspListeners.call ([&] (XHalvoranDSPServiceListener& listener)
            {
                listener.XDSPHalvoranDataUpdated (deviceKey, identifier.get(), value);
            });
        }
    }
    while (next < identifiers.size());

    return true;
}

//==============================================================================
bool XHalvoranService::XobtainDSPReadCommandString (const XDeviceID* receiver, const DSPParameterView* identifier,
                                                    juce::String& text)
{
    // Cleared before the tests, so each return of false leaves the text empty.
    text.clear();

    if (receiver == nullptr)
        return false;

    XHalvoranDSPReadMessage message;
    initialise (message);

    if (identifier != nullptr && ! message.XsetParameterAddress (identifier))
    {
        logRefusedRecord ("XobtainDSPReadCommandString", *identifier);
        return false;
    }

    text = frameText (message, *receiver);
    return text.isNotEmpty();
}

bool XHalvoranService::XobtainDSPWriteCommandString (const XDeviceID* receiver, const DSPParameterView* identifier,
                                                     juce::uint32 value, juce::String& text)
{
    text.clear();

    if (receiver == nullptr)
        return false;

    XHalvoranDSPWriteMessage message;
    initialise (message);

    if (identifier != nullptr && ! message.XsetParameterAddressAndValue (identifier, value))
    {
        logRefusedRecord ("XobtainDSPWriteCommandString", *identifier);
        return false;
    }

    text = frameText (message, *receiver);
    return text.isNotEmpty();
}
