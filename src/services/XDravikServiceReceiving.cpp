/*
 * Receives what devices send by UDP and TCP, checks who sent it and for whom, and passes the
 * result to the registered listeners. UDP frames are sorted by command, and their handlers read
 * them through SegmentReader, which applies the sender and destination checks. A heartbeat may
 * lead to a first contact: the device is asked for its information over TCP, and a claim to a new
 * place is tested before it is reported. A usable information reply goes to the listeners first
 * and then prompts the update connection. Pushed values arrive on TCP connections and go on to the
 * DSP listeners.
 */
#include "services/XDravikService.h"

#include "services/RackFrameText.h"
#include "services/ServiceConstants.h"

#include "identity/XDravikDeviceID.h"
#include "transport/DatagramSource.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"

#include <cstring>
#include <limits>
#include <optional>

namespace
{
    // A status bit the device sets while it does not want an update connection.
    constexpr int updateConnectionRefusedBit = 0x20;

    // The lines of every sender share one source: a flood from many addresses still writes few.
    constexpr const char* datagramSource = "rack UDP";

    /** A line about what a peer sent, limited by its fixed text (the kind);
        the detail that follows it varies. */
    void logPeerError (const juce::String& source, const juce::String& kind, const juce::String& detail = {})
    {
        // The detail is kept out of the limiting key; otherwise each different command number
        // would count as a new kind of line and escape the limit.
        XUtility::XlogNetworkError (XUtility::XlogError, source, kind, kind + detail);
    }

    /** Where the listing puts a device that reported the identity, as DevicePlaces names it. */
    juce::String identityPlace (const XDravikDeviceID& identity)
    {
        return identity.XgetIPAddressText() + ":" + juce::String ((int) identity.XgetControlPort());
    }

    int targetIndexOf (const char* text)
    {
        return XDravikMessage::XdetermineTargetID (text, (int) std::strlen (text));
    }

    /** The target table rows the service reads, looked up once. */
    struct Targets
    {
        Targets()
        {
            for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
            {
                // Slots count from 0 here but from 1 in the paths, so slot 0 holds the row of
                // "/Dev/CardID/1". The temporary string lives until the call has returned, which
                // keeps its raw pointer valid.
                cardId[slot] = targetIndexOf (("/Dev/CardID/" + juce::String (slot + 1)).toRawUTF8());
                cardVersion[slot] = targetIndexOf (("/Dev/CardVersion/" + juce::String (slot + 1)).toRawUTF8());
            }
        }

        const int srcMac = targetIndexOf ("/Int/SrcMac"), destMac = targetIndexOf ("/Int/DestMac");
        const int udpTest = targetIndexOf ("/Int/UdpTest"), udpTestResp = targetIndexOf ("/Int/UdpTestResp");
        const int status = targetIndexOf ("/Sys/Status"), ip = targetIndexOf ("/Sys/Ip");
        const int gateway = targetIndexOf ("/Sys/Gateway"), subnet = targetIndexOf ("/Sys/Subnet");
        const int dhcp = targetIndexOf ("/Sys/Dhcp"), ctrlPort = targetIndexOf ("/Sys/CtrlPort");
        const int updatePort = targetIndexOf ("/Sys/UpdatePort"), mac = targetIndexOf ("/Sys/Mac");
        const int version = targetIndexOf ("/Sys/Version");
        const int dante1Mac = targetIndexOf ("/Sys/Dante1/Mac"), dante2Mac = targetIndexOf ("/Sys/Dante2/Mac");
        const int timeZone = targetIndexOf ("/Sys/TimeZone"), ntpEnable = targetIndexOf ("/Sys/NTPEnable");
        const int dnsIp = targetIndexOf ("/Sys/DNSIp");
        const int model = targetIndexOf ("/Dev/Model"), name = targetIndexOf ("/Dev/Name");
        const int password = targetIndexOf ("/Dev/Password"), cardDante = targetIndexOf ("/Dev/CardID/Dante");
        const int mainBoardVersion = targetIndexOf ("/Dev/MainBoardVersion");
        const int samplingRate = targetIndexOf ("/Dev/SamplingRate");
        int cardId[XDravikDeviceID::XnumCardSlots] {};
        int cardVersion[XDravikDeviceID::XnumCardSlots] {};
    };

    const Targets& targets()
    {
        // A local static is built on first use and only once, even when several UDP threads arrive
        // together. It is constant afterwards, so reading it needs no lock.
        static const Targets table;
        return table;
    }

    /** The slot whose row in the table is this target, or -1. */
    int slotOf (const int (&rows)[XDravikDeviceID::XnumCardSlots], int target)
    {
        for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
            if (rows[slot] == target)
                return slot;

        return -1;
    }

    //==============================================================================
    bool isExactly (const juce::uint8* value, int length, const char* text)
    {
        // The length is compared before the bytes, so memcmp cannot read past a value that has no
        // terminating zero. For the text "1", neither "01" nor "1 " matches.
        const auto textLength = std::strlen (text);
        return value != nullptr && (size_t) length == textLength && std::memcmp (value, text, textLength) == 0;
    }

    /** An optional '-' and decimal digits, nothing else, within 32 bits. */
    std::optional<juce::int32> decimalOf (const juce::uint8* value, int length)
    {
        if (value == nullptr || length <= 0)
            return std::nullopt;

        const bool negative = value[0] == '-';
        int position = negative ? 1 : 0;

        // A lone "-" has no digits and is refused.
        if (position == length)
            return std::nullopt;

        // Held in 64 bits because the magnitude of the smallest 32-bit number, 2147483648, does
        // not fit in 32 signed bits.
        juce::int64 magnitude = 0;

        for (; position < length; ++position)
        {
            if (value[position] < '0' || value[position] > '9')
                return std::nullopt;

            magnitude = magnitude * 10 + (value[position] - '0');

            // Tested after each digit, so even a very long run of digits stops here before the
            // 64-bit number can overflow. The extra 1 leaves room for -2147483648.
            if (magnitude > (juce::int64) std::numeric_limits<juce::int32>::max() + 1)
                return std::nullopt;
        }

        const auto result = negative ? -magnitude : magnitude;

        // Only a positive 2147483648 gets as far as this and fails: the loop lets that magnitude
        // through for the sake of its negative form.
        if (result > std::numeric_limits<juce::int32>::max())
            return std::nullopt;

        return (juce::int32) result;
    }

    /** A port the computer may connect to, 1 to 65535; 0 for anything else. */
    int portOf (const juce::uint8* value, int length)
    {
        // An unreadable number, such as "80a", and one out of range, such as "0" or "65536", both
        // come out as 0, so callers need a single test.
        const auto number = decimalOf (value, length);
        return number.has_value() && *number >= 1 && *number <= 65535 ? *number : 0;
    }

    /** The dotted text of a dotted IPv4 address, written afresh from its four
        numbers so that nothing but a plain address ever reaches a connect
        (no name lookup, no octal or negative forms); "" for anything else.
        The bytes, in dotted order, go to addressBytes when given. */
    juce::String dottedIPv4Of (const juce::uint8* value, int length, juce::uint8* addressBytes = nullptr)
    {
        juce::uint8 bytes[4] = {};

        if (value == nullptr || ! XUtility::XparseIPAddress (reinterpret_cast<const char*> (value), length, bytes))
            return {};

        // Written only after a successful parse, so a refused address leaves the caller's bytes as
        // they were. Exactly four bytes are copied.
        if (addressBytes != nullptr)
            std::copy (bytes, bytes + 4, addressBytes);

        return XUtility::XipBytesToString (bytes);
    }

    juce::uint32 networkOrderValue (const juce::uint8* addressBytes)
    {
        juce::uint32 value = 0;
        std::memcpy (&value, addressBytes, sizeof (value));
        return value;
    }

    // Gives null for a command that belongs to no message kind, so callers must test the result
    // before using it.
    std::unique_ptr<XDravikMessage> createMessageOfKind (int command)
    {
        switch (XDravikTables::XgetCommandKind (command))
        {
            case XDravikTables::XkindNumeric: return std::make_unique<XDravikNumericMessage>();
            case XDravikTables::XkindString:  return std::make_unique<XDravikStringMessage>();
            case XDravikTables::XkindBinary:  return std::make_unique<XDravikBinaryMessage>();
            case XDravikTables::XkindNone:    break;
        }

        return {};
    }
}

//==============================================================================
/**
    Walks the segments of a parsed frame as the handlers read them: segments
    without a value are passed over, and the first "/Int/SrcMac" and the first
    "/Int/DestMac" go through the addressing checks, whose failure ends the
    reading. Later addressing segments are passed over, as are all of them
    once endAddressing has been called.
*/
class XDravikService::SegmentReader
{
public:
    // Keeps references only, so the service and the message must outlive the reader. The message
    // must already be parsed, and reading moves its own segment position forward.
    SegmentReader (const XDravikService& owner, XDravikMessage& parsed) : service (owner), message (parsed) {}

    /** Reads the next segment that has a value; false at the end or when an
        addressing check failed. An addressing segment is returned too, once
        checked: callers pass over its target. */
    bool next()
    {
        while (message.XinterpretNextSegment (targetBytes, targetLength, value, valueLength))
        {
            // Segments without a value are dropped before the target lookup, so an address segment
            // with no value neither passes nor fails a check.
            if (value == nullptr || valueLength <= 0)
                continue;

            target = XDravikMessage::XdetermineTargetID (targetBytes, targetLength);

            // A failed check returns false just as the end of the frame does, which ends the
            // callers' loops. They tell the two apart by failed, or by senderPassed and addressed.
            if (target == targets().srcMac || target == targets().destMac)
                return checkAddressing();

            return true;
        }

        return false;
    }

    // The heartbeat handler calls this once the destination has passed. A sender named after that
    // point is not read, and senderPassed then stays false.
    void endAddressing() noexcept      { addressingOver = true; }

    // These three describe the current segment and are overwritten by the next call to next().
    int target = XDravikMessage::XtargetNotFound;
    const juce::uint8* value = nullptr;
    int valueLength = 0;

    // These five build up over the whole reading. deviceId stays 0 until a sender has passed, and
    // a frame without address segments leaves failed false, so handlers must also look at
    // senderPassed or addressed.
    juce::uint64 deviceId = 0;
    juce::String senderMacText;
    bool senderPassed = false;
    bool addressed = false;
    bool failed = false;

private:
    bool checkAddressing()
    {
        if (addressingOver)
            return true;

        if (target == targets().srcMac)
        {
            // Only the first sender counts, so a later segment cannot swap the device ID after the
            // check.
            if (senderSeen)
                return true;

            senderSeen = true;
            senderPassed = service.xparseSourceMAC (value, valueLength, deviceId);

            // The text is kept as it was received because the UDP test response sends it back as
            // its destination.
            if (senderPassed)
                senderMacText = RackFrameText::textOf (value, valueLength);
        }
        else
        {
            if (destinationSeen)
                return true;

            destinationSeen = true;
            addressed = service.xisDestinationMAC (value, valueLength);
        }

        // Judges only the segment just read. When the sender comes first and passes, addressed is
        // still false, and that must not count as a failure yet.
        failed = (target == targets().srcMac && ! senderPassed) || (target == targets().destMac && ! addressed);
        return ! failed;
    }

    const XDravikService& service;
    XDravikMessage& message;
    const juce::uint8* targetBytes = nullptr;
    int targetLength = 0;
    bool senderSeen = false, destinationSeen = false, addressingOver = false;
};

//==============================================================================
void XDravikService::XtcpConnectionCreatedHandler (XTCPProcessor*, int)
{
}

void XDravikService::XtcpConnectionRemovedHandler (XTCPProcessor*, int)
{
}

void XDravikService::XtcpMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&)
{
}

void XDravikService::XfilterMessage (int, const juce::uint8*, int, bool&)
{
}

//==============================================================================
bool XDravikService::isOwnMacText (const juce::uint8* value, int length) const
{
    // The comparison is by exact bytes, so letter case and separators must match. The test for a
    // length above 0 keeps an empty own text from matching an empty value.
    const auto ownLength = ownMacText.getNumBytesAsUTF8();
    return value != nullptr && ownLength > 0 && (size_t) length == ownLength
        && std::memcmp (value, ownMacText.toRawUTF8(), ownLength) == 0;
}

bool XDravikService::xparseSourceMAC (const juce::uint8* value, int length, juce::uint64& deviceId) const
{
    // The computer hears its own broadcasts too; refusing its own MAC here keeps it from being
    // taken for a device.
    if (isOwnMacText (value, length))
        return false;

    juce::uint8 mac[6] = {};

    if (! XUtility::XparseMACAddress (reinterpret_cast<const char*> (value), length, mac))
        return false;

    // The device ID is the MAC address as one number. It is written only on success, so a refused
    // sender leaves the caller's value alone.
    deviceId = XUtility::XmacBytesToValue (mac);
    return true;
}

bool XDravikService::xisDestinationMAC (const juce::uint8* value, int length) const
{
    // Two texts are accepted: the computer's own MAC, and a fixed one that a sender can use
    // without knowing that MAC.
    return isOwnMacText (value, length) || isExactly (value, length, ServiceConstants::zeroMacText);
}

//==============================================================================
void XDravikService::XudpMessageHandler (const juce::MemoryBlock& datagram, int length, juce::uint8&)
{
    // The stated length is cut to the bytes the block really holds, so no later read can run past
    // its end.
    length = juce::jmin (length, (int) datagram.getSize());
    const int command = XDravikMessage::XdetermineCommand (datagram.getData(), length);

    if (command == XdravikCommandNone)
    {
        logPeerError (datagramSource, "XDravikService->XudpMessageHandler: Invalid command. Skipping message");
        return;
    }

    auto message = createMessageOfKind (command);
    // All commands handled below need a string message. For any other kind, or when no message was
    // made, the cast gives null and parsed stays false without the message being touched.
    auto* stringMessage = dynamic_cast<XDravikStringMessage*> (message.get());
    const bool parsed = stringMessage != nullptr && message->XinterpretMessageBuffer (datagram.getData(), length);

    // Each case tests parsed before it dereferences stringMessage, and that order must stay
    // because the pointer may be null.
    switch (command)
    {
        case XdravikCommandHeartBeat:
            // The handler answers true even for heartbeats it drops, such as those meant for
            // another computer, so the error line appears only for frames that could not be
            // parsed.
            if (! parsed || ! xhandleHeartBeatMessage (*stringMessage))
                logPeerError (datagramSource, "XDravikService->XudpMessageHandler: Error processing heartbeat message");
            break;

        case XdravikCommandRun:
            if (! parsed || ! xhandleRunMessage (*stringMessage))
                logPeerError (datagramSource, "XDravikService->XudpMessageHandler: Error processing UDP Run message");
            break;

        case XdravikCommandReset:
            if (! parsed || ! xhandleResetMessage (*stringMessage))
                logPeerError (datagramSource, "XDravikService->XudpMessageHandler: Error processing UDP device reset message");
            break;

        case XdravikCommandSetEthernet:
            if (! parsed || ! xhandleSetEthernetMessage (*stringMessage))
                logPeerError (datagramSource, "XDravikService->XudpMessageHandler: Error processing UDP device ethernet setup message");
            break;

        default:
            logPeerError (datagramSource, "XDravikService->XudpMessageHandler: Unexpected Message Command for UDP:",
                          juce::String (command));
            break;
    }
}

//==============================================================================
bool XDravikService::xhandleHeartBeatMessage (XDravikStringMessage& message)
{
    // Reads in two stages with one reader: first only as far as address, port and status, which
    // are enough to ask the listeners whether they want the device, then the rest if they do.
    const auto& t = targets();
    SegmentReader reader (*this, message);

    // Addressing: what comes before the destination check is not read.
    while (! reader.addressed)
        if (! reader.next())
            return true;

    // From here on address segments are passed over, so the sender has to stand before the
    // destination for the heartbeat to count.
    reader.endAddressing();

    juce::String ipText;
    int controlPort = 0;
    juce::int32 status = 0;
    bool hasIp = false, hasPort = false, hasStatus = false;

    // Stops once all three have been seen. The second loop carries on from that point, so model,
    // gateway, subnet mask and DHCP flag are picked up only when they come after these three.
    while (! (hasIp && hasPort && hasStatus) && reader.next())
    {
        if (reader.target == t.ip)
        {
            ipText = dottedIPv4Of (reader.value, reader.valueLength);
            // Set even when the address was refused: the first address segment decides, and an
            // unusable one drops the heartbeat below.
            hasIp = true;
        }
        else if (reader.target == t.ctrlPort)
        {
            controlPort = portOf (reader.value, reader.valueLength);
            hasPort = true;
        }
        else if (reader.target == t.status)
        {
            // An unreadable status is taken as 0 and does not drop the heartbeat.
            status = decimalOf (reader.value, reader.valueLength).value_or (0);
            hasStatus = true;
        }
    }

    const auto deviceId = reader.deviceId;

    // Dropped without an error line, and before any listener hears of it. Listeners can therefore
    // rely on a checked sender, a plain address and a port from 1 to 65535.
    if (! reader.senderPassed || ipText.isEmpty() || controlPort == 0)
        return true;

    // All listeners share these flags, so one that sets skip drops the heartbeat for the rest of
    // this handler whatever the others asked for.
    bool skip = false, announce = false, fetch = false;

    deviceListeners.call ([&] (XDravikDeviceServiceListener& listener)
    {
        listener.XDeviceHeartBeatReceived (deviceId, skip, announce, fetch);
    });

    if (skip)
        return true;

    // A heartbeat can name any address in its text. The place is noted only when the datagram
    // really came from the address it names.
    if (DatagramSource::isFrom (ipText))
        noteHeard (deviceId, ipText, controlPort);

    // Shared by the two ways out that report a status, each of them as its last step.
    const auto reportStatus = [&]
    {
        deviceListeners.call ([&] (XDravikDeviceServiceListener& listener)
        {
            listener.XDeviceStatusReceived (deviceId, status);
        });
    };

    if (! announce && ! fetch)
    {
        reportStatus();
        return true;
    }

    juce::String model, gatewayText, subnetText;
    bool dhcp = false;

    while (reader.next())
    {
        if (reader.target == t.model)
            model = RackFrameText::textOf (reader.value, reader.valueLength);
        else if (reader.target == t.gateway)
            gatewayText = RackFrameText::textOf (reader.value, reader.valueLength);
        else if (reader.target == t.subnet)
            subnetText = RackFrameText::textOf (reader.value, reader.valueLength);
        else if (reader.target == t.dhcp)
            dhcp = isExactly (reader.value, reader.valueLength, "1");
    }

    if (announce)
    {
        deviceListeners.call ([&] (XDravikDeviceServiceListener& listener)
        {
            listener.XDeviceNetworkInfoReceived (deviceId, model, ipText, gatewayText, subnetText, dhcp);
        });
    }

    // A control connection already held to this device at this address and port makes a first
    // contact needless.
    if (fetch && controlClient != nullptr && ! controlClient->XhasConnection (deviceId, ipText, controlPort))
    {
        // Taken while the datagram is being handled and stored as text in the contact, which may
        // begin only after this call has returned. An unknown source becomes an empty text, which
        // never equals ipText.
        const auto source = DatagramSource::current();
        const FirstContact contact { deviceId, ipText, gatewayText, subnetText, controlPort, dhcp,
                                     source.isNull() ? juce::String() : source.toString() };

        // One fetch per endpoint at a time, counted by the host that sent the
        // heartbeat, which names ever new devices there when it forges them;
        // a full pool drops the heartbeat's fetch, and the device's next
        // heartbeat asks again.
        firstContacts.queue (placeOf (contact), contact.sourceText,
                             [this, contact] (FirstContactPool::Ending ending) { beginFirstContact (contact, ending); },
                             juce::String::toHexString ((juce::int64) deviceId), contact.sourceText == ipText);
    }

    reportStatus();
    return true;
}

bool XDravikService::KnownPlace::isElsewhereThan (const FirstContact& contact) const
{
    return ipText.isNotEmpty() && (ipText != contact.ipText || (controlPort > 0 && controlPort != contact.controlPort));
}

juce::String XDravikService::KnownPlace::getText() const
{
    return ipText.isNotEmpty() ? ipText + ":" + juce::String (controlPort) : juce::String();
}

juce::String XDravikService::placeOf (const FirstContact& contact)
{
    return contact.ipText + ":" + juce::String (contact.controlPort);
}

XDravikService::KnownPlace XDravikService::findKnownPlace (juce::uint64 deviceId)
{
    KnownPlace known;
    bool isKnown = false;

    deviceListeners.call ([&] (XDravikDeviceServiceListener& listener)
    {
        // The listener is called before isKnown is looked at; the other way round, a first true
        // answer would keep later listeners from being asked. A later false does not undo an
        // earlier true.
        isKnown = listener.XgetKnownDeviceEndpoint (deviceId, known.ipText, known.controlPort) || isKnown;
    });

    // When no listener knew the device, anything written into known along the way is thrown away.
    return isKnown ? known : KnownPlace();
}

void XDravikService::noteHeard (juce::uint64 deviceId, const juce::String& ipText, int controlPort)
{
    // A device heard where it was first known, while listed elsewhere, is
    // asked there by its own next information turn: nothing else to do here.
    places.noteHeard (deviceId, findKnownPlace (deviceId).getText(), ipText + ":" + juce::String (controlPort));
}

// Chooses between two ways of asking. A device that is unknown, or known at this same place, is
// simply asked where the heartbeat reported it; one known elsewhere has to go through the claim
// test first. Each path either calls ending or hands it on, and a new path must do the same so
// that the contact is brought to an end.
void XDravikService::beginFirstContact (const FirstContact& contact, FirstContactPool::Ending ending)
{
    const auto known = findKnownPlace (contact.deviceId);
    const auto timeLimit = ending.getTimeLimit (getNetworkSettings().firstContactTimeoutMilliseconds);

    if (! known.isElsewhereThan (contact))
    {
        askWhereReported (contact, timeLimit, ending);
        return;
    }

    // A null result means the claim is not to be tested, and the contact then ends as failed
    // without any device being asked.
    auto pending = claims.judge ({ contact.deviceId, known.getText(), placeOf (contact), contact.sourceText });

    if (pending == nullptr)
    {
        ending (false);
        return;
    }

    // Each place is asked on a connection of its own; the device's report is what it answered where it was claimed.
    const auto deviceId = contact.deviceId;

    claims.test (std::move (pending), timeLimit,
                 [this, deviceId] (const juce::String& place, int limit, std::function<void (DeviceClaimFlow::Answer)> then)
    {
        askIdentity (place.upToFirstOccurrenceOf (":", false, false), place.fromFirstOccurrenceOf (":", false, false).getIntValue(),
                     limit, [this, deviceId, then] (juce::uint64 named, const XDravikDeviceID& identity)
        {
            // identity lives only as long as this callback, while the report may be made later.
            // The copy is shared because the function that holds it must itself be copyable.
            auto report = std::make_shared<XDravikDeviceID>();
            report->XcopyFrom (identity, false);
            // Hands over whether the expected device answered, the place it gave for itself and
            // the action that would report it. Nothing is reported to the listeners at this point.
            then ({ named == deviceId, identityPlace (identity), [this, named, report] { reportDeviceInfo (named, *report); } });
        });
    }, ending);
}

void XDravikService::askWhereReported (const FirstContact& contact, int timeLimit, FirstContactPool::Ending ending)
{
    // contact and ending are captured by value because the answer may come long after this method
    // has returned.
    requestIdentity (contact.deviceId, contact.ipText, contact.controlPort, timeLimit,
                     [this, contact, ending] (juce::uint64 named, const XDravikDeviceID& identity)
    {
        finishFirstContact (contact, named, identity, ending);
    });
}

void XDravikService::finishFirstContact (const FirstContact& contact, juce::uint64 named, const XDravikDeviceID& identity,
                                         FirstContactPool::Ending ending)
{
    // An answer counts only when it names the same device as the heartbeat; an answer from some
    // other device at that address ends up with the failures below.
    if (named == contact.deviceId)
    {
        reportDeviceInfo (named, identity);
        ending (true);
        return;
    }

    // named is 0 when there was no usable answer and another device's ID otherwise, which picks
    // the wording. The limit goes by the fixed kind and the address, not by that wording.
    XUtility::XlogNetworkError (XUtility::XlogError, contact.ipText, "XDravikService::fetchFirstContact: no device info",
                                named != 0 ? "XDravikService::xhandleHeartBeatMessage: Device information from "
                                                 + contact.ipText + " names another device. Ignored"
                                           : juce::String ("XDravikService::xhandleHeartBeatMessage: Error getting device info from device"));

    // An address nobody confirmed is not taken for a known device, nor for
    // one the device itself confirmed elsewhere while this contact waited.
    if (! findKnownPlace (contact.deviceId).isElsewhereThan (contact))
    {
        // Passes on what the heartbeat said, since the device itself confirmed none of it.
        deviceListeners.call ([&] (XDravikDeviceServiceListener& listener)
        {
            listener.XDeviceInfoRequestFailed (contact.deviceId, contact.ipText, contact.controlPort, contact.gatewayText,
                                               contact.subnetText, contact.dhcp);
        });
    }

    ending (false);
}

// Asks over the control client and calls then with the device ID that the reply names, or 0 when
// there is no usable reply. If the request cannot be made, then runs at once on the caller's
// thread; otherwise it runs later on a worker.
void XDravikService::requestIdentity (juce::uint64 deviceId, const juce::String& ipText, int controlPort,
                                      int timeLimitMilliseconds, IdentityHandler then)
{
    if (controlClient == nullptr || deviceInfoRequest.XgetOutputBuffer() == nullptr)
    {
        then (0, XDravikDeviceID());
        return;
    }

    // The time-out bounds the whole exchange, not only each silence: a peer
    // answering a byte now and then must not hold the contact longer.
    controlClient->startRequest (deviceId, ipText, controlPort, deviceInfoRequest.XgetOutputBuffer(),
                                 (int) deviceInfoRequest.XgetUsedLength(), timeLimitMilliseconds, timeLimitMilliseconds,
                                 [this, then] (int result, const juce::MemoryBlock& reply, bool)
    {
        // result is also the reply's length, and the block may be larger, so only that many bytes
        // are copied: a result of 300 in a block of 4096 passes on 300. A failure is passed on as
        // an empty block, which the reader turns into ID 0.
        readIdentityOnWorker (result > 0 ? juce::MemoryBlock (reply.getData(), (size_t) juce::jmin ((size_t) result, reply.getSize()))
                                         : juce::MemoryBlock(),
                              then);
    });
}

// Does the same as requestIdentity but through claimChecks instead of the control client, so
// testing a claim does not touch the connections the control client holds. It takes no device ID
// because the answer is what shows which device is there.
void XDravikService::askIdentity (const juce::String& ipText, int controlPort, int timeLimitMilliseconds, IdentityHandler then)
{
    if (deviceInfoRequest.XgetOutputBuffer() == nullptr)
    {
        then (0, XDravikDeviceID());
        return;
    }

    PolledExchanges::Request exchange;
    exchange.address = ipText;
    exchange.port = controlPort;
    exchange.bytes = juce::MemoryBlock (deviceInfoRequest.XgetOutputBuffer(), (size_t) deviceInfoRequest.XgetUsedLength());
    exchange.replyRoom = replyBlockBytes;
    exchange.timeoutMilliseconds = timeLimitMilliseconds;

    // A reply runs to its frame end.
    exchange.measure = [] (const juce::uint8* received, int count)
    {
        // Returns the frame's length with its end byte included, or 0 while that byte has not
        // come: an end byte at index 9 gives 10.
        const auto* end = std::find (received, received + count, (juce::uint8) 0x0D);
        return end != received + count ? (int) (end - received) + 1 : 0;
    };

    claimChecks.begin (std::move (exchange), [this, then] (const juce::MemoryBlock& reply)
    {
        readIdentityOnWorker (reply, then);
    });
}

void XDravikService::readIdentityOnWorker (const juce::MemoryBlock& reply, IdentityHandler then)
{
    // Read, reported and followed up on a worker, never on the thread the reply came on.
    firstContacts.post ([this, then, reply]
    {
        // Both objects are local to this task, so a handler that needs the identity after it
        // returns must copy it.
        XDravikDeviceID identity;
        XDravikStringMessage replyMessage;
        juce::uint64 named = 0;

        // An empty or unreadable reply leaves named at 0. The handler is still called, because the
        // waiting contact has to be ended either way.
        if (! reply.isEmpty() && replyMessage.XinterpretMessageBuffer (reply.getData(), (int) reply.getSize()))
            named = readDeviceInfoReply (replyMessage, identity);

        then (named, identity);
    });
}

//==============================================================================
bool XDravikService::xhandleDeviceInfoReplyMessage (XDravikStringMessage& message)
{
    XDravikDeviceID identity;

    // An ID of 0 marks a reply that must not be used, and nothing is reported for it.
    if (const auto deviceId = readDeviceInfoReply (message, identity))
        reportDeviceInfo (deviceId, identity);

    return true;
}

// Tells the listeners before asking for the update connection, so they have the device's data by
// the time a new connection to it can be announced.
void XDravikService::reportDeviceInfo (juce::uint64 deviceId, const XDravikDeviceID& identity)
{
    deviceListeners.call ([&] (XDravikDeviceServiceListener& listener)
    {
        listener.XDeviceInfoReceived (deviceId, &identity, true);
    });

    xcheckAndCreateUpdateTCPConnection (deviceId, identity.XgetIPAddressText(), (int) identity.XgetUpdatePort());
}

// Fills identity as it reads and returns the device ID, or 0 when the reply is not usable.
// identity may be partly filled even then, so callers must go by the returned ID.
juce::uint64 XDravikService::readDeviceInfoReply (XDravikStringMessage& message, XDravikDeviceID& identity)
{
    const auto& t = targets();
    SegmentReader reader (*this, message);
    juce::String ipText;
    // Empty until a readable "/Sys/Mac" has been seen; only then does it take the place of the
    // sender's ID at the end.
    std::optional<juce::uint64> macDeviceId;

    while (reader.next())
    {
        const auto* value = reader.value;
        const int length = reader.valueLength;
        const int target = reader.target;
        // Six bytes, enough for a MAC address; an IPv4 address uses the first four. They start
        // from zero for each segment, so nothing carries over from the one before.
        juce::uint8 bytes[6] = {};

        if (target == t.ip)
        {
            ipText = dottedIPv4Of (value, length, bytes);

            if (ipText.isNotEmpty())
                identity.XsetIPAddress (bytes);
        }
        else if (target == t.gateway)
        {
            if (XUtility::XparseIPAddress (RackFrameText::textOf (value, length), bytes))
                identity.XsetGateway (bytes);
        }
        else if (target == t.subnet)
        {
            if (XUtility::XparseIPAddress (RackFrameText::textOf (value, length), bytes))
            {
                identity.XsetSubnetMask (bytes);
                identity.xupdateBroadcastAddress();
            }
        }
        else if (target == t.dhcp)
        {
            identity.XsetDHCP (isExactly (value, length, "1"));
        }
        else if (target == t.ctrlPort || target == t.updatePort)
        {
            // An unreadable port is not stored. Both ports must be set by the end, so a reply
            // lacking either is refused.
            if (const int port = portOf (value, length); port != 0)
            {
                if (target == t.ctrlPort)
                    identity.XsetControlPort ((juce::uint32) port);
                else
                    identity.XsetUpdatePort ((juce::uint32) port);
            }
        }
        else if (target == t.mac)
        {
            if (XUtility::XparseMACAddress (RackFrameText::textOf (value, length), bytes))
            {
                identity.XsetMACAddress (bytes);
                // "/Sys/Mac" decides the device ID, ahead of the sender segment that only
                // addresses the frame.
                macDeviceId = XUtility::XmacBytesToValue (bytes);
                identity.XsetID (*macDeviceId);
            }
        }
        else if (target == t.dante1Mac || target == t.dante2Mac)
        {
            if (XUtility::XparseMACAddress (RackFrameText::textOf (value, length), bytes))
                identity.XsetDanteMAC (target == t.dante1Mac ? 0 : 1, bytes);
        }
        else if (target == t.dnsIp)
        {
            if (XUtility::XparseIPAddress (RackFrameText::textOf (value, length), bytes))
                identity.XsetDNSServerIP (bytes);
        }
        else if (target == t.version)           identity.XsetVersion (RackFrameText::textOf (value, length));
        else if (target == t.timeZone)          identity.XsetTimeZone (RackFrameText::textOf (value, length));
        else if (target == t.ntpEnable)         identity.XsetNTP (isExactly (value, length, "1"));
        else if (target == t.model)             identity.XsetModelName (RackFrameText::textOf (value, length));
        else if (target == t.name)              identity.XsetName (RackFrameText::textOf (value, length));
        else if (target == t.password)          identity.XsetPassword (RackFrameText::textOf (value, length));
        else if (target == t.mainBoardVersion)  identity.XsetMainVersion (RackFrameText::textOf (value, length));
        else if (target == t.cardDante || target == t.samplingRate)
        {
            // An unreadable number leaves the field at its default and does not spoil the rest of
            // the reply.
            if (const auto number = decimalOf (value, length))
            {
                if (target == t.cardDante)
                    identity.XsetDanteCard (*number);
                else
                    identity.XsetSamplingRate (*number);
            }
        }
        else if (const int slot = slotOf (t.cardId, target); slot >= 0)
        {
            if (const auto number = decimalOf (value, length))
                identity.XsetCardValue (slot, *number);
        }
        else if (const int versionSlot = slotOf (t.cardVersion, target); versionSlot >= 0)
        {
            identity.XsetCardVersion (versionSlot, RackFrameText::textOf (value, length));
        }
    }

    // Falls back to the sender's MAC when the reply has no readable "/Sys/Mac". If there is no
    // sender either, the ID is 0 and the reply is refused below.
    const auto deviceId = macDeviceId.value_or (reader.deviceId);

    // A reply that names the computer as its sender is never taken.
    if (! reader.failed && reader.addressed && deviceId != 0 && ipText.isNotEmpty()
         && identity.XgetControlPort() != 0 && identity.XgetUpdatePort() != 0)
        return deviceId;

    return 0;
}

//==============================================================================
bool XDravikService::xhandleRunMessage (XDravikStringMessage& message)
{
    const auto& t = targets();
    SegmentReader reader (*this, message);
    // The targets are only noted during the loop and acted on after it, because the sender may be
    // named later in the frame than the test itself.
    bool testRequest = false, testResponse = false;

    while (reader.next())
    {
        if (reader.target == t.udpTest)
            testRequest = true;
        else if (reader.target == t.udpTestResp)
            testResponse = true;
    }

    // A request takes precedence: a frame that holds both targets is answered and not reported as
    // a response.
    if (testRequest)
    {
        XsendDeviceUDPTestResponse (reader.senderMacText);
    }
    else if (testResponse && reader.deviceId != 0)
    {
        deviceListeners.call ([&] (XDravikDeviceServiceListener& listener)
        {
            listener.XDeviceUdpTestResponse (reader.deviceId);
        });
    }

    return true;
}

bool XDravikService::XsendDeviceUDPTestResponse (const juce::String& requesterMacText)
{
    // Without a sender text there is nobody to address the response to. That is not treated as an
    // error.
    if (requesterMacText.isEmpty())
        return true;

    XDravikStringMessage response;
    response.XinitializeMessage (XdravikCommandRun);
    RackFrameText::addSegment (response, XdravikCommandRun, "/Int/SrcMac", ownMacText);
    // The response is broadcast, so this segment is what tells the requester that it is meant.
    RackFrameText::addSegment (response, XdravikCommandRun, "/Int/DestMac", requesterMacText);
    RackFrameText::addSegment (response, XdravikCommandRun, "/Int/UdpTestResp", "1");
    xudpSendBroadcastCommandToAllInterfaces (response);
    return true;
}

bool XDravikService::xhandleResetMessage (XDravikStringMessage& message)
{
    SegmentReader reader (*this, message);

    // The loop body is empty because a reset carries no values to read; running through the
    // segments only performs the address checks.
    while (reader.next())
    {
    }

    // The exchange stands last, so a frame that fails the address checks does not use up the one
    // reset. It is a single step, so of two threads arriving together only one calls the
    // listeners.
    if (reader.senderPassed && reader.addressed && ! resetTaken.exchange (true))
    {
        controlListeners.call ([] (XDravikControlCommandListener& listener)
        {
            listener.resetRequested();
        });
    }

    return resetTaken;
}

bool XDravikService::xhandleSetEthernetMessage (XDravikStringMessage& message)
{
    const auto& t = targets();
    SegmentReader reader (*this, message);
    juce::uint8 ip[4] = {}, gateway[4] = {}, subnet[4] = {}, dns[4] = {};
    bool dhcp = true;

    while (reader.next())
    {
        // Picks the array that belongs to the target, so one parse below serves all four
        // addresses. Null means the segment is not an address.
        juce::uint8* address = reader.target == t.ip      ? ip
                             : reader.target == t.gateway ? gateway
                             : reader.target == t.subnet  ? subnet
                             : reader.target == t.dnsIp   ? dns
                                                          : nullptr;

        if (address != nullptr)
        {
            // One unreadable address refuses the whole request, and since listeners are called
            // only after the loop, none of them sees a partial setting.
            if (! XUtility::XparseIPAddress (RackFrameText::textOf (reader.value, reader.valueLength), address))
                return false;
        }
        else if (reader.target == t.dhcp)
        {
            dhcp = isExactly (reader.value, reader.valueLength, "1");
        }
    }

    // Requires both a sender and a destination that passed; a frame that leaves out either one is
    // refused like a frame that fails a check.
    if (reader.failed || ! reader.senderPassed || ! reader.addressed)
        return false;

    const auto ipValue = networkOrderValue (ip), gatewayValue = networkOrderValue (gateway);
    const auto subnetValue = networkOrderValue (subnet), dnsValue = networkOrderValue (dns);

    controlListeners.call ([&] (XDravikControlCommandListener& listener)
    {
        listener.ethernetSetupRequested (ipValue, gatewayValue, subnetValue, dhcp, dnsValue);
    });

    return true;
}

//==============================================================================
void XDravikService::XdravikMessageHandler (juce::uint64 deviceId, const juce::String& address, int port,
                                            const juce::MemoryBlock& frame, int length)
{
    // Cut to the bytes actually held, as for datagrams, before anything reads the frame.
    length = juce::jmin (length, (int) frame.getSize());
    const int command = XDravikMessage::XdetermineCommand (frame.getData(), length);

    switch (command)
    {
        case XdravikCommandNone:
            logPeerError (address, "XDravikService->XdravikMessageHandler: Invalid command. Skipping message");
            break;

        case XdravikCommandKeepAlive:
            // Keep-alives count only on the configured port; on another port they are ignored
            // without an error line.
            if (port == getNetworkSettings().rackKeepAlivePort)
                handleKeepAlive (deviceId, address, frame.getData(), length);
            break;

        case XdravikCommandUpdate:
        case XdravikCommandUpdateStr:
            // Both commands share one handler, which gets the command so that it can choose the
            // matching message kind.
            handleUpdate (deviceId, command, frame.getData(), length);
            break;

        default:
            logPeerError (address, "XDravikService->XdravikMessageHandler: Error Invalid message command detected. Command:",
                          juce::String (command));
            break;
    }
}

// Only passes the news on. The connection's address and port are not forwarded, so listeners learn
// just which device is meant.
void XDravikService::connectionFormed (juce::uint64 deviceId, const juce::String&, int)
{
    deviceListeners.call ([deviceId] (XDravikDeviceServiceListener& listener)
    {
        listener.deviceConnectionFormed (deviceId);
    });
}

// The device is given by the connection the frame came on, so no address segments are checked
// here. The frame is used to learn the update port and whether the device wants an update
// connection.
void XDravikService::handleKeepAlive (juce::uint64 deviceId, const juce::String& address, const void* bytes, int length)
{
    const auto& t = targets();
    XDravikNumericMessage message;

    if (! message.XinterpretMessageBuffer (bytes, length))
        return;

    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0, valueLength = 0;
    // Has to be known before the status segment is reached, because the connection is requested at
    // that moment with the port read so far. It is 0 until a usable port has been seen.
    int updatePort = 0;

    while (message.XinterpretNextSegment (target, targetLength, value, valueLength))
    {
        const int index = XDravikMessage::XdetermineTargetID (target, targetLength);

        if (index == t.updatePort)
        {
            updatePort = portOf (value, valueLength);
        }
        else if (index == t.status)
        {
            // Only the low byte counts: 0x120 becomes 0x20, and the refusal bit in it still holds.
            // An unreadable status becomes 0 and so does not refuse.
            const auto status = decimalOf (value, valueLength).value_or (0) & 0xFF;

            // A status of 0x21 has the bit set and blocks the connection, while 0x1F does not.
            if ((status & updateConnectionRefusedBit) == 0)
                xcheckAndCreateUpdateTCPConnection (deviceId, address, updatePort);
        }
    }
}

void XDravikService::handleUpdate (juce::uint64 deviceId, int command, const void* bytes, int length)
{
    std::unique_ptr<XDravikMessage> message;

    if (command == XdravikCommandUpdate)
        message = std::make_unique<XDravikNumericMessage>();
    else
        message = std::make_unique<XDravikStringMessage>();

    // A frame that does not parse is dropped here before any listener hears of an update.
    if (! message->XinterpretMessageBuffer (bytes, length))
        return;

    deviceListeners.call ([&] (XDravikDeviceServiceListener& listener)
    {
        listener.XDeviceUpdateReceived (deviceId);
    });

    passSegmentsToDSPListeners (deviceId, *message);
}

// Shared by pushed updates and by the replies to multiple reads, so listeners cannot tell which of
// the two a value came from. The message must be parsed already, and its segments are used up by
// this call.
void XDravikService::passSegmentsToDSPListeners (juce::uint64 deviceId, XDravikMessage& parsed)
{
    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0, valueLength = 0;

    // Segments without a value are not skipped here as SegmentReader does; listeners receive them
    // with an empty text.
    while (parsed.XinterpretNextSegment (target, targetLength, value, valueLength))
    {
        // The key is computed from the target's own bytes rather than its row in the target table,
        // so targets missing from that table are passed on as well.
        const auto targetKey = XDravikTables::XcomputeTargetKey (target, targetLength);
        const auto valueText = RackFrameText::textOf (value, valueLength);

        dspListeners.call ([&] (XDravikDSPServiceListener& listener)
        {
            listener.XDSPDravikDataUpdated (deviceId, targetKey, valueText);
        });
    }
}
