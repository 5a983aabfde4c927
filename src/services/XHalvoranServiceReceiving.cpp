/*
 * Sorts the UDP frames of compact devices by payload type and CPU command and passes what they say
 * to the device and DSP listeners. Heartbeats and device information are first held against the
 * address where a listener knows the device. Information that names another address is not
 * reported at once: it goes to claims, which can have the device itself asked by a TCP test. Such
 * tests are queued on firstContacts, with moveChecks doing the exchange, so they outlast the
 * datagram and work on copies of what it said.
 */
#include "services/XHalvoranService.h"

#include "services/HalvoranReplyReading.h"
#include "services/ListedSource.h"

#include "identity/XHalvoranDeviceID.h"
#include "transport/DatagramSource.h"
#include "transport/PeerFaultLog.h"
#include "transport/compact/XHalvoranCPUMessage.h"
#include "transport/compact/XHalvoranDSPMessages.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
    namespace Command
    {
        // Three pairs differ only in the top bit, which is set in the answer: 0x000E with 0x800E,
        // 0x0032 with 0x8032 and 0x0037 with 0x8037.
        constexpr juce::uint16 deviceInfoRequest = 0x000E;
        constexpr juce::uint16 presetRecalled = 0x0032;
        constexpr juce::uint16 udpTest = 0x0037;
        constexpr juce::uint16 heartBeat = 0x8000;
        constexpr juce::uint16 acknowledged = 0x8001;
        constexpr juce::uint16 valuesChanged = 0x8002;
        constexpr juce::uint16 deviceInfo = 0x800E;
        constexpr juce::uint16 presetRecalledAnswer = 0x8032;
        constexpr juce::uint16 readRequest = 0x8035;
        constexpr juce::uint16 udpTestReply = 0x8037;
    }

    // The TCP test request: its reply carries the answering device's MAC.
    constexpr juce::uint16 tcpTestCommand = 54;

    /** The holder of a TCP test's reply: a CPU frame. */
    struct TcpTestReply
    {
        // Asks the holder for its buffer only after initialising it. The call also fills in room,
        // the largest reply that isFrom takes and that askWhetherAnswers allows the exchange.
        TcpTestReply()
        {
            juce::uint16 position = 0;
            holder.XinitializeMessage (position, nullptr, 0);
            buffer = holder.XgetMessageBuffer (room);
        }

        /** Whether the reply is a whole frame from the device with the key,
            whatever its result code: the device is there. */
        bool isFrom (juce::uint64 deviceKey, const juce::MemoryBlock& reply)
        {
            const int received = (int) reply.getSize();

            // An empty reply counts as no answer, and one longer than room would run past the
            // buffer in the copy below.
            if (buffer == nullptr || received <= 0 || received > room)
                return false;

            std::memcpy (buffer, reply.getData(), (size_t) received);
            return HalvoranReplyReading::judge (holder, received).verdict != HalvoranReplyReading::Verdict::notAFrame
                && XHalvoranMessage::XgetDeviceID (buffer, received) == deviceKey;
        }

        XHalvoranCPUCommandMessage holder;
        juce::uint8* buffer = nullptr;
        int room = 0;
    };

    // The lines of every sender share one source: a flood from many addresses still writes few.
    constexpr const char* datagramSource = "compact UDP";

    // The shortest length fields of the frames read in full: one write record;
    // a whole device identity behind the CPU header.
    constexpr int dspValueLength = HalvoranFrame::headerLength + HalvoranDSPRecord::writeSize;
    constexpr int deviceInfoLength = HalvoranFrame::headerLength + 1030;

    // The length field of the frame, cut to the bytes that arrived: nothing
    // past them is ever read, whatever the frame claims.
    int receivedFrameLength (const juce::uint8* bytes, int received)
    {
        if (received < HalvoranFrame::lengthOffset + 2)
            return 0;

        // The length field leaves out the framing bytes, so they come off the received count too:
        // a claim of 500 in a datagram of 120 bytes gives 120 less framingBytes, while a claim
        // below that stands as it is.
        const int claimed = HalvoranFrame::readUInt16 (bytes + HalvoranFrame::lengthOffset);
        return juce::jmin (claimed, received - HalvoranFrame::framingBytes);
    }

    // A private copy of the frame: binding a message rewrites bytes of its
    // buffer, and the received block is shared and read-only.
    std::vector<juce::uint8> copyOfFrame (const juce::uint8* frame, int frameLength)
    {
        return std::vector<juce::uint8> (frame, frame + frameLength + HalvoranFrame::framingBytes);
    }

    // The message works inside the copy's memory, so the copy must outlive it; the handlers
    // declare the copy first, which makes it the last to be destroyed.
    template <typename Message>
    bool bindCopy (Message& message, std::vector<juce::uint8>& copy)
    {
        juce::uint16 position = 0;
        return message.XinitializeMessage (position, copy.data(), (int) copy.size());
    }

    /** The device of the key at the dotted address, as a receiver of requests; false for no address. */
    bool setReceiver (XHalvoranDeviceID& receiver, juce::uint64 deviceKey, const juce::String& ipText)
    {
        juce::uint8 address[4] {};

        if (! XUtility::XparseIPAddress (ipText, address))
            return false;

        juce::uint8 mac[6] {};

        // Splits the key into its bytes, most significant first: i = 0 shifts by 40 and i = 5 by
        // 0, so 0x010203040506 gives the bytes 1 to 6 in order.
        for (int i = 0; i < 6; ++i)
            mac[i] = (juce::uint8) (deviceKey >> (8 * (5 - i)));

        receiver.XsetID (deviceKey);
        receiver.XsetMACAddress (mac);
        receiver.XsetIPAddress (address);
        return true;
    }
}

//==============================================================================
void XHalvoranService::XtcpConnectionCreatedHandler (XTCPProcessor*, int)
{
}

void XHalvoranService::XtcpConnectionRemovedHandler (XTCPProcessor*, int)
{
}

void XHalvoranService::XtcpMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&)
{
}

//==============================================================================
void XHalvoranService::XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result)
{
    result = handled;

    const auto* bytes = static_cast<const juce::uint8*> (message.getData());
    // A stated length outside the block is pulled in: -1 becomes 0, and 2000 for a block of 1500
    // becomes 1500.
    const int received = juce::jlimit (0, (int) message.getSize(), length);

    // The computer's own broadcasts come back: drop them before anything else.
    if (ownIdentity.load() != nullptr && XHalvoranMessage::XisOwnMessage (bytes, received))
        return;

    const auto payloadType = received > HalvoranFrame::payloadTypeOffset
                                 ? bytes[HalvoranFrame::payloadTypeOffset]
                                 : XHalvoranMessage::XgetPayloadType (bytes, received);
    const int frameLength = receivedFrameLength (bytes, received);

    switch (payloadType)
    {
        case HalvoranFrame::payloadTypeDSP:       result = handleDSPValue (bytes, frameLength); break;
        case HalvoranFrame::payloadTypeCPU:       result = xhandleUDPCPUMessage (bytes, frameLength); break;
        case HalvoranFrame::payloadTypeDSPMulti:  result = handleDSPValues (bytes, frameLength); break;

        // PC data is sent to devices, never taken from them.
        case HalvoranFrame::payloadTypePCData:    result = handled; break;

        default:                                  result = payloadTypeNotHandled; break;
    }
}

// The result code is tested before the command, so a frame that reports a failure reaches no
// listener, whatever it carries. The listeners are called on the thread that handles the datagram,
// before the result is returned.
juce::uint8 XHalvoranService::xhandleUDPCPUMessage (const juce::uint8* frame, int frameLength)
{
    const auto command = XHalvoranCPUMessage::XgetCPUCommand (frame, frameLength);
    // frameLength leaves out the framing bytes, so it is compared with the offset less
    // framingBytes: true means that the byte itself lies in the frame.
    const auto resultCode = frameLength > HalvoranFrame::resultOffset - HalvoranFrame::framingBytes
                                ? frame[HalvoranFrame::resultOffset]
                                : XHalvoranMessage::XgetResultCode (frame, frameLength);

    if (resultCode != 0)
        return failedResultCode;

    const auto deviceKey = XHalvoranMessage::XgetDeviceID (frame, frameLength);

    switch (command)
    {
        case Command::deviceInfoRequest:
            xsendSystemDeviceInfo();
            return handled;

        // These need no action, but are named so that they end quietly instead of reaching the
        // error line for unexpected commands.
        case Command::presetRecalled:
        case Command::acknowledged:
        case Command::presetRecalledAnswer:
            return handled;

        case Command::udpTest:
            XsendDeviceUDPTestResponse (nullptr);
            return handled;

        case Command::heartBeat:
        {
            // A heartbeat that is not admitted is dropped without an error; noteHeartBeat may
            // still have asked its source for information.
            if (! noteHeartBeat (deviceKey))
                return handled;

            const auto status = XHalvoranCPUMessage::XgetCPUPayloadSequence (frame, frameLength);
            deviceListeners.call ([&] (XHalvoranDeviceServiceListener& listener)
            {
                listener.XDeviceHeartBeatReceived (deviceKey, status);
            });
            return handled;
        }

        case Command::valuesChanged:
            deviceListeners.call ([&] (XHalvoranDeviceServiceListener& listener)
            {
                listener.XDeviceValuesChanged (deviceKey);
            });
            return handled;

        case Command::deviceInfo:
            return handleDeviceInfo (frame, frameLength, deviceKey);

        case Command::readRequest:
            deviceListeners.call ([&] (XHalvoranDeviceServiceListener& listener)
            {
                listener.XDeviceReadRequestReceived (deviceKey);
            });
            return handled;

        case Command::udpTestReply:
            deviceListeners.call ([&] (XHalvoranDeviceServiceListener& listener)
            {
                listener.XDeviceUdpTestReplyReceived (deviceKey);
            });
            return handled;

        default:
            break;
    }

    XUtility::XlogNetworkError (XUtility::XlogError, datagramSource, "XHalvoranService: unexpected CPU command",
                                "XHalvoranService->xhandleUDPCPUMessage: Unexpected CPU command received :"
                                    + juce::String::formatted ("0x%4x", (unsigned) command));
    return commandNotHandled;
}

// Takes one of three ways. A device without a listed address is reported, then perhaps tested; one
// listed at the address it names is reported if its datagram is admitted; one listed elsewhere is
// not reported here but goes to judgeClaim. A frame that is too short, cannot be bound or
// contradicts its own sender ends as deviceInfoMismatch before any of that.
juce::uint8 XHalvoranService::handleDeviceInfo (const juce::uint8* frame, int frameLength, juce::uint64 deviceKey)
{
    // A shorter frame would leave part of the identity unread.
    if (frameLength < deviceInfoLength)
        return deviceInfoMismatch;

    auto copy = copyOfFrame (frame, frameLength);
    XHalvoranCPUDeviceInfoMessage message;

    if (! bindCopy (message, copy))
        return deviceInfoMismatch;

    XHalvoranDeviceID identity;
    message.XreadDeviceInfo (identity);

    // The identity inside the frame must belong to the MAC in its header, or one device's
    // information would be filed under another's key.
    if (identity.XgetID() != deviceKey)
    {
        XUtility::XlogNetworkError (XUtility::XlogError, datagramSource, "XHalvoranService: device info mismatch",
                                    "XHalvoranService->xhandleUDPCPUMessage: Received invalid Device Info Message : id="
                                        + juce::String (deviceKey)
                                        + " Not match with Device Info Data! Skipping Device Info");
        return deviceInfoMismatch;
    }

    const auto listed = findListedAddress (deviceKey);
    const auto claimed = identity.XgetIPAddressText();
    const bool fromClaimed = DatagramSource::isFrom (claimed);

    // Another host naming a listed device where it is listed would rename it.
    if (listed == claimed && ! ListedSource::admits ("XHalvoranService::handleDeviceInfo", "device information", deviceKey,
                                                     listed, sourceAddress()))
        return handled;

    if (listed.isEmpty() || listed == claimed)
    {
        if (fromClaimed)
            places.noteHeard (deviceKey, listed, claimed);

        reportDeviceInfo (deviceKey, identity);

        // Follows the report, because the listener is asked about a device it has just been told
        // of. A device that is already listed gets no such test.
        if (listed.isEmpty() && isConfirmationDue (deviceKey))
            confirmNewDevice (deviceKey, identity);

        return handled;
    }

    judgeClaim (deviceKey, identity, listed);
    return handled;
}

juce::String XHalvoranService::findListedAddress (juce::uint64 deviceKey)
{
    juce::String listed;
    bool known = false;

    deviceListeners.call ([&] (XHalvoranDeviceServiceListener& listener)
    {
        // The call stands left of ||, so each listener is asked even after one has said yes.
        known = listener.XgetKnownDeviceAddress (deviceKey, listed) || known;
    });

    return known ? listed : juce::String();
}

// Answers whether the heartbeat may be passed on to the listeners. The request for information is
// a side step that does not depend on that answer, and it is left out when the source is unknown.
bool XHalvoranService::noteHeartBeat (juce::uint64 deviceKey)
{
    const auto source = sourceAddress();
    const auto listed = findListedAddress (deviceKey);

    // Heard where it was first known while listed elsewhere, or elsewhere
    // while silent where it is listed: asked there for its information,
    // which a return or a move then needs.
    if (source.isNotEmpty() && places.noteHeard (deviceKey, listed, source))
        askForInformation (deviceKey, source);

    return ListedSource::admits ("XHalvoranService::xhandleUDPCPUMessage", "heartbeat", deviceKey, listed, source);
}

juce::String XHalvoranService::sourceAddress()
{
    const auto source = DatagramSource::current();
    return source.isNull() ? juce::String() : source.toString();
}

// Handles a known device said to be at another address. claims decides whether the statement is
// worth a test; if so, a job is queued that gives claims a tester, which asks the device at a
// given place and brings back the answer together with the means to report.
void XHalvoranService::judgeClaim (juce::uint64 deviceKey, const XHalvoranDeviceID& identity, const juce::String& listed)
{
    const auto claimed = identity.XgetIPAddressText();
    auto pending = claims.judge ({ deviceKey, listed, claimed, sourceAddress() });

    if (pending == nullptr)
        return;

    // One datagram must not move a known device: it is asked, away from this thread.
    auto report = std::make_shared<XHalvoranDeviceID>();
    // identity ends with the datagram's handler, while the test runs later, so the report is a
    // copy shared by the functions below.
    report->XcopyFrom (identity, false);

    const auto tester = [this, deviceKey, report = std::shared_ptr<const XHalvoranDeviceID> (std::move (report))]
                        (const juce::String& place, int timeLimit, std::function<void (DeviceClaimFlow::Answer)> then)
    {
        askWhetherAnswers (deviceKey, place, timeLimit, [this, deviceKey, report, place, then] (bool answers)
        {
            // The information is not reported at this point: the answer carries a function that
            // does it, and whether it is called is left to the receiver of the answer.
            then ({ answers, place, [this, deviceKey, report] { reportDeviceInfo (deviceKey, *report); } });
        });
    };

    firstContacts.queue (juce::String (deviceKey) + "@" + claimed, claimed,
                         [this, pending = std::move (pending), tester] (FirstContactPool::Ending ending)
    {
        // The timeout setting is read when the job runs, not when it was queued, and ending turns
        // it into the limit for this test.
        claims.test (pending, ending.getTimeLimit (getNetworkSettings().firstContactTimeoutMilliseconds), tester, ending);
    }, juce::String (deviceKey), true);
}

bool XHalvoranService::isConfirmationDue (juce::uint64 deviceKey)
{
    bool due = false;

    deviceListeners.call ([&] (XHalvoranDeviceServiceListener& listener)
    {
        due = listener.takeConfirmationTurn (deviceKey) || due;
    });

    return due;
}

// Tests a device that has no listed address, at the address it names. The sender's address and its
// comparison with the claimed one are worked out here, while the datagram is current; the job that
// runs later uses only what it captured.
void XHalvoranService::confirmNewDevice (juce::uint64 deviceKey, const XHalvoranDeviceID& identity)
{
    const auto claimed = identity.XgetIPAddressText();
    auto report = std::make_shared<XHalvoranDeviceID>();
    report->XcopyFrom (identity, false);

    // Counted against the host that sent the report: one naming devices at
    // addresses where nobody answers stands behind a device heard from its own.
    firstContacts.queue (juce::String (deviceKey) + "@" + claimed, sourceAddress(),
                         [this, deviceKey, claimed, report = std::shared_ptr<const XHalvoranDeviceID> (std::move (report))]
                         (FirstContactPool::Ending ending)
    {
        const auto timeLimit = ending.getTimeLimit (getNetworkSettings().firstContactTimeoutMilliseconds);

        askWhetherAnswers (deviceKey, claimed, timeLimit, [this, deviceKey, report, ending] (bool answers)
        {
            // On a pool worker: the report is passed on as the device's own.
            if (answers)
                reportDeviceInfo (deviceKey, *report);

            ending (answers);
        });
    }, juce::String (deviceKey), DatagramSource::isFrom (claimed));
}

// identity is lent for the length of the call. The listeners can be reached through here from the
// datagram's thread or from a pool worker.
void XHalvoranService::reportDeviceInfo (juce::uint64 deviceKey, const XHalvoranDeviceID& identity)
{
    deviceListeners.call ([&] (XHalvoranDeviceServiceListener& listener)
    {
        listener.XDeviceInfoReceived (deviceKey, &identity, true);
    });
}

// Does not wait for the device. When the address or the request cannot be prepared, then is called
// with false at once, on the caller's thread; otherwise it is called later, on a worker, with the
// outcome of the reply.
void XHalvoranService::askWhetherAnswers (juce::uint64 deviceKey, const juce::String& ipText, int timeLimitMilliseconds,
                                          std::function<void (bool)> then)
{
    static const RequestTexts texts { "XHalvoranService->askWhetherAnswers: ", "", true };
    XHalvoranDeviceID receiver;

    if (! setReceiver (receiver, deviceKey, ipText))
    {
        then (false);
        return;
    }

    // The TCP test: a reply carries its sender's MAC, so only the device itself confirms.
    XHalvoranCPUCommandMessage request;
    juce::uint16 position = 0;
    request.XinitializeMessage (position, nullptr, 0);
    request.XloadCommand (tcpTestCommand, 0, 0);

    PolledExchanges::Request exchange;
    const juce::uint8* bytes = nullptr;
    int count = 0;

    if (! prepareForTcp (&receiver, request, false, texts, exchange.address, bytes, count))
    {
        then (false);
        return;
    }

    exchange.port = getNetworkSettings().compactDeviceTcpPort;
    // The exchange goes on after this method has returned, so it gets its own copy of the bytes.
    exchange.bytes = juce::MemoryBlock (bytes, (size_t) count);
    exchange.replyRoom = TcpTestReply().room;
    exchange.measure = HalvoranFrame::frameLengthOf;
    exchange.timeoutMilliseconds = timeLimitMilliseconds;

    // The reply is copied into the posted function, which may run after this callback has
    // returned. An empty reply still leads to a call of then, with false.
    moveChecks.begin (std::move (exchange), [this, deviceKey, then] (const juce::MemoryBlock& reply)
    {
        // Judged and followed up on a worker, never on the thread the reply came on.
        firstContacts.post ([deviceKey, then, reply] { then (TcpTestReply().isFrom (deviceKey, reply)); });
    });
}

// Sends the request by UDP and waits for nothing: the information comes back as a datagram of its
// own and goes through handleDeviceInfo. A text that is no address sends nothing.
void XHalvoranService::askForInformation (juce::uint64 deviceKey, const juce::String& ipText)
{
    XHalvoranDeviceID receiver;

    if (! setReceiver (receiver, deviceKey, ipText))
        return;

    XHalvoranCPUCommandMessage request;
    juce::uint16 position = 0;
    request.XinitializeMessage (position, nullptr, 0);
    request.XloadCommand (Command::deviceInfoRequest, 0, 0);
    xudpSendCommand (&receiver, request);
}

//==============================================================================
juce::uint8 XHalvoranService::handleDSPValue (const juce::uint8* frame, int frameLength)
{
    // One whole write record must be there behind the header before anything is decoded.
    if (frameLength < dspValueLength)
        return payloadTypeNotHandled;

    auto copy = copyOfFrame (frame, frameLength);
    XHalvoranDSPWriteMessage message;

    if (! bindCopy (message, copy))
        return payloadTypeNotHandled;

    // Taken from the received frame, not from the copy, which binding has rewritten in places.
    const auto deviceKey = XHalvoranMessage::XgetDeviceID (frame, frameLength);
    auto identifier = makeParameter();

    if (identifier == nullptr)
    {
        PeerFaultLog::logError ("XHalvoranService->XudpMessageHandler: No DSP parameter maker. Value dropped");
        return payloadTypeNotHandled;
    }

    juce::uint32 value = 0;

    if (message.XgetParameterAddressAndValue (identifier.get(), value) == nullptr)
        return payloadTypeNotHandled;

    dspListeners.call ([&] (XHalvoranDSPServiceListener& listener)
    {
        listener.XDSPHalvoranDataUpdated (deviceKey, identifier.get(), value);
    });

    return handled;
}

// Asks the listeners whether they want the device's values before any record is decoded; an
// unwanted frame counts as handled. Values go out one at a time, so a record that cannot be read
// stops the rest but does not take back those before it.
juce::uint8 XHalvoranService::handleDSPValues (const juce::uint8* frame, int frameLength)
{
    auto copy = copyOfFrame (frame, frameLength);
    XHalvoranDSPMultiWriteMessage message;

    if (! bindCopy (message, copy))
        return payloadTypeNotHandled;

    const auto deviceKey = XHalvoranMessage::XgetDeviceID (frame, frameLength);
    bool wanted = false;

    dspListeners.call ([&] (XHalvoranDSPServiceListener& listener)
    {
        listener.XisDeviceValueWanted (deviceKey, wanted);
    });

    if (! wanted)
        return handled;

    // Only the records that the frame holds, whatever its count says.
    const int recordsHeld = juce::jmax (0, frameLength - HalvoranFrame::headerLength - HalvoranDSPRecord::countSize)
                                / HalvoranDSPRecord::writeSize;
    // The smallest of the three wins: a stated count of 50 in a frame that holds 12 records gives
    // 12, provided maximumRecords is not lower still.
    const int count = juce::jmin ((int) message.XgetParameterCount(), HalvoranDSPRecord::maximumRecords, recordsHeld);

    if (count == 0)
        return handled;

    auto identifier = makeParameter();

    if (identifier == nullptr)
    {
        PeerFaultLog::logError ("XHalvoranService->XudpMessageHandler: No DSP parameter maker. Values dropped");
        return payloadTypeNotHandled;
    }

    for (int k = 0; k < count; ++k)
    {
        juce::uint32 value = 0;

        if (! message.XgetParameterAddressAndValueAt ((juce::uint16) k, identifier.get(), value))
            break;

        // One identifier serves every entry: its stored key must follow the new fields.
        identifier->XgetUniqueKey();

        dspListeners.call ([&] (XHalvoranDSPServiceListener& listener)
        {
            listener.XDSPHalvoranDataUpdated (deviceKey, identifier.get(), value);
        });
    }

    return handled;
}
