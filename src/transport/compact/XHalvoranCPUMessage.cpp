/*
 * Binds a CPU payload to a stretch of a frame buffer and reads or writes its fields in place.
 * XinitializePayload has to succeed first: it sets the start pointer that every field helper
 * reaches through at(), and until then reads give zero or empty and writes vanish. The message
 * methods work on the header of whatever payload is bound. The static readers at the end need no
 * message at all; they pick the same three header values straight out of received bytes, checked
 * against the frame's length field.
 */
#include "transport/compact/XHalvoranCPUMessage.h"

#include "foundation/XFixedFields.h"
#include "foundation/XLog.h"
#include "transport/PeerFaultLog.h"

#include <cstring>

namespace
{
    // Counted from the payload's first byte, for use with the bound helpers.
    constexpr XHalvoranCPUPayload::Field commandField { 0, 2 };
    constexpr XHalvoranCPUPayload::Field presetNumberField { 2, 2 };
    constexpr XHalvoranCPUPayload::Field sequenceField { 4, 2 };

    // The same three fields counted from the start of the frame (19, 21 and 23), for the static
    // readers, which get the raw frame bytes.
    constexpr int commandOffset = HalvoranFrame::payloadOffset;
    constexpr int presetNumberOffset = commandOffset + 2;
    constexpr int sequenceOffset = commandOffset + 4;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // A received 16-bit field at offset, when the frame's length field says it
    // is there: its length + 2 bytes reach offset + 1 when length >= offset.
    juce::uint16 readReceived (const juce::uint8* bytes, int length, int offset, juce::uint16 failure,
                               const char* method)
    {
        // For the preset number at offset 21, a length of 21 stands for 23 bytes, so offsets 21
        // and 22 are both there; a length of 20 fails. The caller must make sure that length + 2
        // bytes really are in memory, since only the claimed length is known here. Null bytes take
        // the same path and are logged with the same text.
        if (bytes == nullptr || length < offset)
        {
            PeerFaultLog::logError (juce::String ("XHalvoranCPUMessage->") + method + ": Message length too short %",
                                    juce::String (length));
            return failure;
        }

        return HalvoranFrame::readUInt16 (bytes + offset);
    }
}

//==============================================================================
XHalvoranCPUPayload::XHalvoranCPUPayload (int length)
    : fixedLength ((juce::uint16) length)
{
    // The length is already narrowed to 16 bits by the initialiser above, so the range matters.
    // jassert checks it in debug builds only.
    jassert (length >= headerLength && length < HalvoranFrame::extendedLengthMark);
}

void XHalvoranCPUPayload::XinitializePayload (juce::uint8* buffer, int bufferSize, juce::uint16& position)
{
    // Unbinding first means that a failed second call leaves the payload without views rather than
    // still pointing into the earlier buffer.
    start = nullptr;
    room = 0;

    // The whole fixed layout has to fit. With position 19 and a length of 1030, a buffer of 1049
    // bytes is just enough and one of 1048 is refused; position then stays where it was.
    if (buffer == nullptr || (int) position + (int) fixedLength > bufferSize)
        return;

    // The payload only borrows the buffer, which has to outlive its use. Start and room must be
    // taken before position moves on past the fixed layout.
    start = buffer + position;
    room = bufferSize - position;
    position = (juce::uint16) (position + fixedLength);
}

juce::uint8* XHalvoranCPUPayload::at (Field field) const
{
    // Fields are held against the fixed layout, not against the room behind it, so variable data
    // cannot be addressed by a Field. The check is gone in release builds, where a wrong offset
    // would reach outside the layout.
    jassert (field.offset >= 0 && field.offset + field.width <= fixedLength);
    return start != nullptr ? start + field.offset : nullptr;
}

void XHalvoranCPUPayload::writeHeader (juce::uint16 command, juce::uint16 presetNumber, juce::uint16 sequence)
{
    writeUInt16 (commandField, command);
    writeUInt16 (presetNumberField, presetNumber);
    writeUInt16 (sequenceField, sequence);
}

void XHalvoranCPUPayload::readHeader (juce::uint16& command, juce::uint16& presetNumber, juce::uint16& sequence) const
{
    command = readUInt16 (commandField);
    presetNumber = readUInt16 (presetNumberField);
    sequence = readUInt16 (sequenceField);
}

void XHalvoranCPUPayload::writeSequence (juce::uint16 sequence)
{
    writeUInt16 (sequenceField, sequence);
}

// An unbound payload gives 0 here, the same as a real sequence of 0; isBound() tells them apart.
juce::uint16 XHalvoranCPUPayload::readSequence() const
{
    return readUInt16 (sequenceField);
}

//==============================================================================
juce::uint8 XHalvoranCPUPayload::readByte (Field field) const
{
    const auto* p = at (field);
    return p != nullptr ? *p : juce::uint8 { 0 };
}

void XHalvoranCPUPayload::writeByte (Field field, juce::uint8 value)
{
    if (auto* p = at (field))
        *p = value;
}

juce::uint16 XHalvoranCPUPayload::readUInt16 (Field field) const
{
    // The field's width is not looked at when reading or writing numbers; the method's name
    // decides how many bytes are used, so a field passed here has to be 2 wide.
    const auto* p = at (field);
    return p != nullptr ? HalvoranFrame::readUInt16 (p) : juce::uint16 { 0 };
}

void XHalvoranCPUPayload::writeUInt16 (Field field, juce::uint16 value)
{
    if (auto* p = at (field))
        HalvoranFrame::writeUInt16 (p, value);
}

juce::uint32 XHalvoranCPUPayload::readUInt32 (Field field) const
{
    const auto* p = at (field);
    return p != nullptr ? HalvoranFrame::readUInt32 (p) : 0u;
}

void XHalvoranCPUPayload::writeUInt32 (Field field, juce::uint32 value)
{
    if (auto* p = at (field))
        HalvoranFrame::writeUInt32 (p, value);
}

juce::String XHalvoranCPUPayload::readText (Field field) const
{
    const auto* p = at (field);
    return p != nullptr ? XUtility::XgetStringFromFixedBuffer (p, field.width) : juce::String();
}

void XHalvoranCPUPayload::writeText (Field field, const juce::String& text)
{
    if (auto* p = at (field))
        XUtility::XcopyStringToFixedBuffer (p, field.width, text);
}

bool XHalvoranCPUPayload::writeWholeText (Field field, const juce::String& text)
{
    auto* p = at (field);
    // The null test comes first, so the copy never runs on an unbound payload and the caller gets
    // false for both failures.
    return p != nullptr && XUtility::XcopyWholeStringToFixedBuffer (p, field.width, text);
}

void XHalvoranCPUPayload::readBytes (Field field, juce::uint8* destination) const
{
    if (const auto* p = at (field); p != nullptr && destination != nullptr)
        std::memcpy (destination, p, (size_t) field.width);
}

void XHalvoranCPUPayload::writeBytes (Field field, const juce::uint8* source)
{
    // The source must hold at least the field's width and must not overlap the buffer, as memcpy
    // requires. A null source leaves the old bytes in place; use clear() where zeros are wanted.
    if (auto* p = at (field); p != nullptr && source != nullptr)
        std::memcpy (p, source, (size_t) field.width);
}

void XHalvoranCPUPayload::clear (Field field)
{
    if (auto* p = at (field))
        std::memset (p, 0, (size_t) field.width);
}

//==============================================================================
bool XHalvoranCPUMessage::XinitializeMessage (juce::uint16& position, juce::uint8* frame, int frameSize)
{
    const bool initialised = XHalvoranMessage::XinitializeMessage (position, frame, frameSize);
    // Written after the base set-up and whatever its result; the caller learns only what the base
    // call returned.
    writePayloadType (HalvoranFrame::payloadTypeCPU);
    return initialised;
}

void XHalvoranCPUMessage::XloadCommand (juce::uint16 command, juce::uint16 presetNumber, juce::uint16 sequence)
{
    auto* header = boundPayloadAs<XHalvoranCPUPayload>();

    if (header == nullptr)
    {
        logError ("XHalvoranCPUMessage->XloadCommand: Null payload. Command aborted!");
        return;
    }

    header->writeHeader (command, presetNumber, sequence);
}

void XHalvoranCPUMessage::XreadCommand (juce::uint16& command, juce::uint16& presetNumber, juce::uint16& sequence) const
{
    // Zeroed before the payload is looked up, so the early return below already leaves defined
    // values.
    command = presetNumber = sequence = 0;
    auto* header = boundPayloadAs<XHalvoranCPUPayload>();

    if (header == nullptr)
    {
        logError ("XHalvoranCPUMessage->XreadCommand: Null payload. Command aborted!");
        return;
    }

    header->readHeader (command, presetNumber, sequence);
}

void XHalvoranCPUMessage::XloadPayloadNubmer (juce::uint16 sequence)
{
    auto* header = boundPayloadAs<XHalvoranCPUPayload>();

    if (header == nullptr)
    {
        logError ("XHalvoranCPUMessage->XloadPayloadNubmer: Null payload. Command aborted!");
        return;
    }

    // Touches payload bytes 4 and 5 only, so a command and preset number loaded earlier stay as
    // they are.
    header->writeSequence (sequence);
}

juce::uint16 XHalvoranCPUMessage::XreadPayloadNubmer() const
{
    const auto* header = boundPayloadAs<XHalvoranCPUPayload>();
    // Unlike XreadCommand, this logs nothing when there is no header.
    return header != nullptr ? header->readSequence() : juce::uint16 { 0 };
}

//==============================================================================
juce::uint16 XHalvoranCPUMessage::XgetCPUCommand (const juce::uint8* bytes, int length)
{
    // 0xFFFF marks the failure because 0 would look like a command value; a frame that really
    // carries 0xFFFF cannot be told from a failed read.
    return readReceived (bytes, length, commandOffset, 0xFFFF, "XgetCPUCommand");
}

juce::uint16 XHalvoranCPUMessage::XgetCPUPresetNumber (const juce::uint8* bytes, int length)
{
    // Failure gives 0 here and for the sequence, so the log entry is the only sign that the field
    // was not there.
    return readReceived (bytes, length, presetNumberOffset, 0, "XgetCPUPresetNumber");
}

juce::uint16 XHalvoranCPUMessage::XgetCPUPayloadSequence (const juce::uint8* bytes, int length)
{
    return readReceived (bytes, length, sequenceOffset, 0, "XgetCPUPayloadSequence");
}
