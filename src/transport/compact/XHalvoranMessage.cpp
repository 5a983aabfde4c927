/*
 * Builds, binds and checks big-endian byte frames held in one buffer, either allocated here or
 * borrowed from the caller. Binding points raw pointers at the header fields and then hands the
 * payload the position behind them. The setters write through those pointers, and a finaliser adds
 * length, framing bytes and checksum last. Each path that replaces the buffer must also rebind or
 * clear the payload, whose views point into the same bytes. The static readers work on raw bytes
 * without a bound message, and the registered own identity is the only state that messages share.
 */
#include "transport/compact/XHalvoranMessage.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "identity/XDeviceID.h"
#include "transport/PeerFaultLog.h"

#include <cstring>

using namespace HalvoranFrame;

namespace
{
    // 18 + 2 = 20 bytes: a frame without payload, and the fixed share of every buffer size worked
    // out below.
    constexpr int smallestFrame = headerLength + framingBytes;

    // The views reach byte 18 (the result): a buffer that holds that much can
    // be bound; whether a frame fits in it is the finalisers' to say.
    constexpr int smallestBinding = resultOffset + 1;
    constexpr int extendedLengthEnd = extendedLengthOffset + 4;

    // For failures in building a frame; the checks on given or received bytes log through
    // PeerFaultLog instead.
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

std::atomic<const XDeviceID*> XHalvoranMessage::ownDeviceID { nullptr };

//==============================================================================
void XHalvoranPayload::XinitializePayload (juce::uint8*, int, juce::uint16&)
{
}

//==============================================================================
XHalvoranMessage::~XHalvoranMessage()
{
    releaseBuffer();
}

// Frees owned memory only: for a borrowed buffer ownedBuffer is empty, and the pointer is just
// dropped. Payload views are not touched here, so a caller must go on to bindPayloads or
// unbindPayloads, or they would still point into the old bytes.
void XHalvoranMessage::releaseBuffer()
{
    ownedBuffer.free();
    buffer = nullptr;
    bufferSize = 0;

    payloadTypeView = lengthView = extendedLengthView = checksumView = nullptr;
    portTypeView = sourceIDView = destinationIDView = resultView = nullptr;
}

void XHalvoranMessage::allocateBuffer (int size)
{
    ownedBuffer.allocate ((size_t) size, true);
    buffer = ownedBuffer.get();
    bufferSize = size;
}

// Needs a buffer of at least 19 bytes, because the result byte is written without a check.
void XHalvoranMessage::bindViews()
{
    lengthView = buffer + lengthOffset;
    checksumView = buffer + checksumOffset;
    portTypeView = buffer + portTypeOffset;
    sourceIDView = buffer + sourceIDOffset;
    destinationIDView = buffer + destinationIDOffset;
    payloadTypeView = buffer + payloadTypeOffset;
    resultView = buffer + resultOffset;
    // Bytes 21-24 exist only from a size of 25 up. In a shorter buffer the null view makes the
    // extended reader and checksum return 0 and the extended finaliser refuse.
    extendedLengthView = bufferSize >= extendedLengthEnd ? buffer + extendedLengthOffset : nullptr;

    *resultView = 0;
}

bool XHalvoranMessage::XinitializeMessage (juce::uint16& position, juce::uint8* givenBuffer, int givenSize)
{
    // Comes before the given buffer is looked at, so that buffer must not be the one this message
    // owns.
    releaseBuffer();

    if (givenBuffer != nullptr)
    {
        if (givenSize < smallestBinding)
        {
            PeerFaultLog::logError ("XHalvoranMessage->XinitializeMessage: Buffer too small for a message ", juce::String (givenSize));
            // The old buffer is already gone, so the payload views have to be cleared on this way
            // out too.
            unbindPayloads();
            return false;
        }

        buffer = givenBuffer;
        bufferSize = givenSize;
    }
    else
    {
        const int size = XgetMessageBufferSize();

        // The size is 16-bit, so 0xFFFF is the largest it can be: a payload buffer size of 65515
        // reaches it, 65515 + 20 = 65535.
        if (size >= extendedLengthMark)
        {
            logError ("XHalovranMessage->XinitializeMessage: Message cannot create buffer for Extended message. "
                      "Need to provie buffer to this message.");
            unbindPayloads();
            return false;
        }

        allocateBuffer (size);
    }

    // Counts from behind the start byte: 1 + 18 = 19, the payload offset. The payload moves it on
    // from there.
    position = 1;
    bindViews();
    position = (juce::uint16) (position + headerLength);
    bindPayloads (buffer, bufferSize, position);
    return true;
}

juce::uint16 XHalvoranMessage::XgetMessageLength() const
{
    return (juce::uint16) ((payload != nullptr ? payload->XgetPayloadLength() : 0) + headerLength);
}

juce::uint16 XHalvoranMessage::XgetMessageBufferSize() const
{
    // For a single DSP read this is 14 + 20 = 34 bytes, while its L is 14 + 18 = 32.
    return (juce::uint16) ((payload != nullptr ? payload->XgetPayloadBufferSize() : 0) + smallestFrame);
}

juce::uint32 XHalvoranMessage::XgetExtendedMessageLength() const
{
    const juce::uint64 payloadLength = payload != nullptr ? payload->XgetExtendedPayloadLength() : 0;

    // Saturated, so that an absurd payload length is refused rather than wrapped.
    return (juce::uint32) juce::jmin<juce::uint64> (payloadLength + headerLength, 0xFFFFFFFFu);
}

//==============================================================================
bool XHalvoranMessage::fitsInBuffer (juce::uint64 length) const noexcept
{
    // Added in 64 bits: a 32-bit length of 0xFFFFFFFF plus 2 would otherwise wrap to 1 and pass as
    // fitting.
    return buffer != nullptr && length + framingBytes <= (juce::uint64) bufferSize;
}

juce::uint8 XHalvoranMessage::checksumOver (juce::uint32 length) const
{
    if (! fitsInBuffer (length))
        return 0;

    juce::uint32 sum = 0;

    // Byte 0 and the end byte at length + 1 stay outside the sum. The checksum byte is added here
    // and taken off again below, so its old content does not matter.
    for (juce::uint32 i = 1; i <= length; ++i)
        sum += buffer[i];

    return (juce::uint8) (sum - buffer[checksumOffset]);
}

juce::uint8 XHalvoranMessage::XcomputeChecksum() const
{
    return buffer != nullptr ? checksumOver (readUInt16 (lengthView)) : 0;
}

juce::uint8 XHalvoranMessage::XcomputeExtendedChecksum() const
{
    return extendedLengthView != nullptr ? checksumOver (readUInt32 (extendedLengthView)) : 0;
}

juce::uint16 XHalvoranMessage::XupdateMessageLengthAndCRC()
{
    if (buffer == nullptr)
    {
        logError ("XHalvoranMessage->XupdateMessageLengthAndCRC: Invalid Buffer");
        return 0;
    }

    const auto length = XgetMessageLength();

    if (! fitsInBuffer (length))
    {
        logError ("XHalvoranMessage->XupdateMessageLengthAndCRC: Message length larger than buffer");
        return 0;
    }

    // The length goes in before the checksum, which reads it back to know how far to add and also
    // covers its two bytes. With L = 32 the end byte lands at index 33, the last of 34.
    writeUInt16 (lengthView, length);
    buffer[0] = startByte;
    buffer[length + 1] = endByte;
    *checksumView = XcomputeChecksum();
    return length;
}

juce::uint32 XHalvoranMessage::XupdateExtendedMessageLengthAndCRC()
{
    if (buffer == nullptr)
    {
        logError ("XHalvoranMessage->XupdateExtendedMessageLengthAndCRC: Invalid Buffer");
        return 0;
    }

    const auto length = XgetExtendedMessageLength();

    if (! fitsInBuffer (length) || extendedLengthView == nullptr)
    {
        logError ("XHalvoranMessage->XupdateExtendedMessageLengthAndCRC: Message length larger than buffer");
        return 0;
    }

    // Both length fields must stand before the checksum is taken. The 32-bit one lies in the
    // payload area, at payload bytes 2-5, so whatever the payload wrote there is replaced.
    writeUInt16 (lengthView, extendedLengthMark);
    writeUInt32 (extendedLengthView, length);
    buffer[0] = startByte;
    buffer[length + 1] = endByte;
    *checksumView = XcomputeExtendedChecksum();
    return length;
}

bool XHalvoranMessage::XvalidateMessageCRC() const
{
    if (buffer == nullptr)
    {
        PeerFaultLog::logError ("XHalvoranMessage->XvalidateMessageCRC: Invalid Buffer");
        return false;
    }

    // A received length field is not trusted to stay inside the buffer.
    if (! fitsInBuffer (readUInt16 (lengthView)))
    {
        PeerFaultLog::logError ("XHalvoranMessage->XvalidateMessageCRC: Message length larger than buffer");
        return false;
    }

    // Reached only when the length fits. Otherwise XcomputeChecksum would answer 0, and a received
    // checksum byte of 0 would pass as a match.
    const auto received = *checksumView;
    const auto expected = XcomputeChecksum();

    if (received == expected)
        return true;

    PeerFaultLog::logError ("XHalvoranMessage->XvalidateMessageCRC: Invalid CRC value ",
                            juce::String ((int) received) + " expected " + juce::String ((int) expected));
    return false;
}

void XHalvoranMessage::XregenerateMessageBufferFromMessageLength()
{
    // Taken while the old buffer is still bound, since a payload may work out its length from
    // bytes in it, as the multi DSP payload does from its count.
    const auto length = XgetMessageLength();

    if (length == extendedLengthMark)
    {
        logError ("XHalovranMessage->XregenerateMessageBufferFromMessageLength: Message cannot create buffer for "
                  "Extended message. Need to provie buffer to this message.");
        return;
    }

    const int size = length + framingBytes;

    // A buffer of the right size stays as it is, contents included, even when it is borrowed.
    if (buffer != nullptr && bufferSize == size)
        return;

    releaseBuffer();
    // The new bytes are all zero, payload type and any count included, so these fields have to be
    // written again before the frame is finished.
    allocateBuffer (size);
    bindViews();

    juce::uint16 position = payloadOffset;
    bindPayloads (buffer, bufferSize, position);
}

void XHalvoranMessage::bindPayloads (juce::uint8* frame, int size, juce::uint16& position)
{
    if (payload != nullptr)
        payload->XinitializePayload (frame, size, position);
}

// Goes through the virtual bindPayloads, so a kind that binds further payloads there gets those
// cleared as well. The position is a throwaway.
void XHalvoranMessage::unbindPayloads()
{
    juce::uint16 position = 0;
    bindPayloads (nullptr, 0, position);
}

//==============================================================================
void XHalvoranMessage::XsetDeviceIDs (const juce::uint8* destination)
{
    if (buffer == nullptr)
        return;

    // Exactly six bytes are copied, so a destination that is not null must hold that many.
    if (destination != nullptr)
        std::memcpy (destinationIDView, destination, idSize);
    else
        std::memset (destinationIDView, 0, idSize);

    // Loaded once into a local, so the null check and the copy use the same identity even if
    // another thread registers a different one in between.
    if (const auto* own = ownDeviceID.load())
        std::memcpy (sourceIDView, own->XgetMACAddress(), idSize);
    else
        std::memset (sourceIDView, 0, idSize);
}

// The port type is byte 4, inside the checksummed range: set it before the finaliser runs.
void XHalvoranMessage::XsetPortType (juce::uint8 value)
{
    if (portTypeView != nullptr)
        *portTypeView = value;
}

// Binding clears this byte, so a result code is set after XinitializeMessage and, being
// checksummed, before the finaliser.
void XHalvoranMessage::XsetResultCode (juce::uint8 value)
{
    if (resultView != nullptr)
        *resultView = value;
}

void XHalvoranMessage::writePayloadType (juce::uint8 type) noexcept
{
    if (payloadTypeView != nullptr)
        *payloadTypeView = type;
}

juce::uint16 XHalvoranMessage::XreadMessageLength() const
{
    return lengthView != nullptr ? readUInt16 (lengthView) : juce::uint16 { 0 };
}

juce::uint32 XHalvoranMessage::XreadExtendedMessageLength() const
{
    return extendedLengthView != nullptr ? readUInt32 (extendedLengthView) : 0u;
}

juce::uint8* XHalvoranMessage::XgetSendBuffer (int& count) const
{
    // Follows the length field, so the frame must be finalised first: L = 32 gives 34 bytes, but a
    // newly allocated frame, its field still 0, gives only 2. The cap keeps a received length
    // field from naming bytes beyond the buffer.
    count = buffer != nullptr ? juce::jmin (XreadMessageLength() + framingBytes, bufferSize) : 0;
    return buffer;
}

juce::uint8* XHalvoranMessage::XgetMessageBuffer (int& size) const
{
    // The full capacity, which can be more than the frame fills.
    size = bufferSize;
    return buffer;
}

//==============================================================================
void XHalvoranMessage::XsetOwnDeviceID (const XDeviceID* identity)
{
    ownDeviceID.store (identity);
}

const XDeviceID* XHalvoranMessage::XgetOwnDeviceID()
{
    return ownDeviceID.load();
}

bool XHalvoranMessage::XisOwnMessage (const juce::uint8* bytes, int length)
{
    const auto* own = ownDeviceID.load();

    // The length is tested before the compare, which reads up to byte 10 and so needs 11 bytes.
    return own != nullptr && bytes != nullptr && length >= sourceIDOffset + idSize
        && std::memcmp (bytes + sourceIDOffset, own->XgetMACAddress(), idSize) == 0;
}

juce::uint8 XHalvoranMessage::XgetPayloadType (const juce::uint8* bytes, int length)
{
    if (bytes == nullptr || length <= payloadTypeOffset)
    {
        PeerFaultLog::logError ("XHalvoranMessage->XgetPayloadType: Message length too short ", juce::String (length));
        // A value of its own, because 0 is a real payload type (DSP).
        return payloadTypeUnknown;
    }

    return bytes[payloadTypeOffset];
}

juce::uint8 XHalvoranMessage::XgetResultCode (const juce::uint8* bytes, int length)
{
    if (bytes == nullptr || length <= resultOffset - 1)
    {
        PeerFaultLog::logError ("XHalvoranMessage->XgetResultCode: Message length too short ", juce::String (length));
        return 0;
    }

    return bytes[resultOffset];
}

juce::uint64 XHalvoranMessage::XgetDeviceID (const juce::uint8* bytes, int length)
{
    if (bytes == nullptr || length <= sourceIDOffset + idSize - 1)
    {
        PeerFaultLog::logError ("XHalvoranMessage->XgetDeviceID: Message length too short %", juce::String (length));
        return 0;
    }

    return XUtility::XmacBytesToValue (bytes + sourceIDOffset);
}
