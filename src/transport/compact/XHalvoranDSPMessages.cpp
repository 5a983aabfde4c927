/*
 * Writes and reads DSP parameter addresses, with or without a 32-bit value, directly in a frame
 * buffer. Binding a payload stores pointers into that buffer, and the message methods then check
 * for a bound payload of the right class before they use them. Single messages hold one record;
 * multi messages hold a count followed by records reached by index. Both kinds share the same two
 * address helpers, so the record layout is handled in one place. The buffer must outlive the use
 * of the message.
 */
#include "transport/compact/XHalvoranDSPMessages.h"

#include "transport/DSPParameterView.h"

#include "foundation/XFixedFields.h"

using namespace HalvoranDSPRecord;

namespace
{
    // The result tells only whether the name fitted. The other fields are written in either case,
    // so a false record is filled but not fit to send.
    bool writeAddressRecord (juce::uint8* record, const DSPParameterView& identifier, bool isWrite)
    {
        const bool nameWhole = XUtility::XcopyWholeStringToFixedBuffer (record + nameOffset, nameWidth,
                                                                        identifier.XgetModuleDefinitionName());
        record[moduleTypeOffset] = identifier.XgetModuleType();

        // Bits outside the mask are dropped before isWrite decides on the flag, so an oversized ID
        // can't spill into the rest of the field.
        const auto moduleID = (juce::uint16) (identifier.XgetModuleID() & moduleIDMask);
        HalvoranFrame::writeUInt16 (record + moduleIDOffset, isWrite ? (juce::uint16) (moduleID | writeFlag) : moduleID);

        record[channelOffset] = identifier.XgetChannelID();
        record[auxOffset] = identifier.XgetAuxID();
        record[parameterOffset] = identifier.XgetParamID();
        return nameWhole;
    }

    void readAddressRecord (const juce::uint8* record, DSPParameterView& identifier)
    {
        identifier.XsetModuleDefinitionName (XUtility::XgetStringFromFixedBuffer (record + nameOffset, nameWidth));
        identifier.XsetModuleType (record[moduleTypeOffset]);
        // Uses the same mask as writing, so the identifier receives the ID bits alone.
        identifier.XsetModuleID ((juce::uint16) (HalvoranFrame::readUInt16 (record + moduleIDOffset) & moduleIDMask));
        identifier.XsetChannelID (record[channelOffset]);
        identifier.XsetAuxID (record[auxOffset]);
        identifier.XsetParamID (record[parameterOffset]);
    }
}

//==============================================================================
XHalvoranDSPReadPayload::XHalvoranDSPReadPayload (bool isWrite, int size)
    : writeRecord (isWrite), recordSize ((juce::uint16) size)
{
}

void XHalvoranDSPReadPayload::XinitializePayload (juce::uint8* buffer, int bufferSize, juce::uint16& position)
{
    // Cleared first, so that a failed binding doesn't leave a pointer into an earlier buffer.
    record = nullptr;

    // Added as int, because a 16-bit sum could wrap and pass the test. A record that ends exactly
    // at the buffer's end is accepted.
    if (buffer == nullptr || (int) position + (int) recordSize > bufferSize)
        return;

    record = buffer + position;
    // Moves on only after success; the next payload starts where this record ends.
    position = (juce::uint16) (position + recordSize);
}

bool XHalvoranDSPReadPayload::writeAddress (const DSPParameterView& identifier)
{
    return record != nullptr && writeAddressRecord (record, identifier, writeRecord);
}

void XHalvoranDSPReadPayload::readAddress (DSPParameterView& identifier) const
{
    if (record != nullptr)
        readAddressRecord (record, identifier);
}

void XHalvoranDSPWritePayload::writeValue (juce::uint32 value)
{
    if (auto* start = getRecord())
        HalvoranFrame::writeUInt32 (start + valueOffset, value);
}

juce::uint32 XHalvoranDSPWritePayload::readValue() const
{
    const auto* start = getRecord();
    // An unbound payload gives 0, just like a stored zero, so callers must check the binding
    // separately.
    return start != nullptr ? HalvoranFrame::readUInt32 (start + valueOffset) : 0u;
}

//==============================================================================
void HalvoranDSPMultiPayload::XinitializePayload (juce::uint8* buffer, int bufferSize, juce::uint16& position)
{
    count = records = nullptr;
    room = 0;

    // Only the count has to fit here. Space for records is tested one by one in recordAt.
    if (buffer == nullptr || (int) position + countSize > bufferSize)
        return;

    count = buffer + position;
    records = count + countSize;
    room = bufferSize - position - countSize;
    // Steps over the count but not the records, which start at the new position.
    position = (juce::uint16) (position + countSize);
}

// Follows the count now in the frame, so the count must be set before the length is used. Unbound,
// it is the count field alone.
juce::uint16 HalvoranDSPMultiPayload::XgetPayloadLength() const
{
    // A received count may exceed what a frame can hold; the length stays
    // that of the records a frame can carry.
    const int numRecords = juce::jmin ((int) readCount(), maximumRecords);
    return (juce::uint16) (numRecords * recordSize + countSize);
}

// Sized for the maximum number of records whatever the count, so a buffer can be sized before
// binding.
juce::uint16 HalvoranDSPMultiPayload::XgetPayloadBufferSize() const
{
    return (juce::uint16) (maximumRecords * recordSize + countSize);
}

juce::uint16 HalvoranDSPMultiPayload::readCount() const
{
    return count != nullptr ? HalvoranFrame::readUInt16 (count) : juce::uint16 { 0 };
}

void HalvoranDSPMultiPayload::writeCount (juce::uint16 value)
{
    // Limits what is written; readCount returns a received count as it stands.
    if (count != nullptr)
        HalvoranFrame::writeUInt16 (count, (juce::uint16) juce::jmin ((int) value, maximumRecords));
}

juce::uint8* HalvoranDSPMultiPayload::recordAt (int index) const noexcept
{
    // The whole record must fit: with room for two and a half records, index 1 passes and index 2
    // gives null. The index is not compared with the count.
    if (records == nullptr || index < 0 || index >= maximumRecords || (index + 1) * recordSize > room)
        return nullptr;

    return records + index * recordSize;
}

//==============================================================================
bool XHalvoranDSPMessage::XinitializeMessage (juce::uint16& position, juce::uint8* frame, int frameSize)
{
    const bool initialised = XHalvoranMessage::XinitializeMessage (position, frame, frameSize);
    writePayloadType (HalvoranFrame::payloadTypeDSP);
    return initialised;
}

bool XHalvoranDSPMessage::XwriteNextParameterAddress (juce::uint8*& position, const DSPParameterView* identifier)
{
    if (identifier == nullptr || position == nullptr)
        return false;

    // Passes false for isWrite, so records written here carry no write flag.
    const bool whole = writeAddressRecord (position, *identifier, false);
    // Advances even if the name did not fit, which keeps a caller's walk through the records in
    // step.
    position += addressSize;
    return whole;
}

void XHalvoranDSPMessage::XreadNextParameterAddress (const juce::uint8*& position, DSPParameterView* identifier)
{
    if (identifier == nullptr || position == nullptr)
        return;

    readAddressRecord (position, *identifier);
    // Leaves the position just behind the address, where a write record has its value.
    position += addressSize;
}

//==============================================================================
XHalvoranDSPReadMessage::XHalvoranDSPReadMessage (std::unique_ptr<XHalvoranDSPReadPayload> recordPayload)
{
    payload = std::move (recordPayload);
}

XHalvoranDSPReadPayload* XHalvoranDSPReadMessage::boundRecord() const noexcept
{
    auto* record = payloadAs<XHalvoranDSPReadPayload>();
    return record != nullptr && record->isBound() ? record : nullptr;
}

bool XHalvoranDSPReadMessage::XsetParameterAddress (const DSPParameterView* identifier)
{
    auto* record = boundRecord();
    return record != nullptr && identifier != nullptr && record->writeAddress (*identifier);
}

void XHalvoranDSPReadMessage::XgetParameterAddress (DSPParameterView* identifier) const
{
    if (auto* record = boundRecord(); record != nullptr && identifier != nullptr)
        record->readAddress (*identifier);
}

bool XHalvoranDSPWriteMessage::XsetParameterAddressAndValue (const DSPParameterView* identifier, juce::uint32 value)
{
    // The cast also turns away a plain read payload, which has no place for a value.
    auto* record = dynamic_cast<XHalvoranDSPWritePayload*> (boundRecord());

    if (record == nullptr || identifier == nullptr)
        return false;

    // Written before the address, so the value is already in the frame if the name is then
    // refused.
    record->writeValue (value);
    return record->writeAddress (*identifier);
}

juce::uint32* XHalvoranDSPWriteMessage::XgetParameterAddressAndValue (DSPParameterView* identifier,
                                                                     juce::uint32& value) const
{
    const auto* record = dynamic_cast<const XHalvoranDSPWritePayload*> (boundRecord());

    if (record == nullptr || identifier == nullptr)
        return nullptr;

    record->readAddress (*identifier);
    value = record->readValue();
    // Points to the caller's own variable, not into the frame; non-null serves as the sign of
    // success.
    return &value;
}

//==============================================================================
bool HalvoranDSPMultiMessage::XinitializeMessage (juce::uint16& position, juce::uint8* frame, int frameSize)
{
    const bool initialised = XHalvoranDSPMessage::XinitializeMessage (position, frame, frameSize);
    // Must follow the base call, which has just written the single-record DSP type that this
    // replaces.
    writePayloadType (HalvoranFrame::payloadTypeDSPMulti);
    return initialised;
}

HalvoranDSPMultiPayload* HalvoranDSPMultiMessage::boundRecords() const noexcept
{
    auto* records = payloadAs<HalvoranDSPMultiPayload>();
    return records != nullptr && records->isBound() ? records : nullptr;
}

void HalvoranDSPMultiMessage::XsetParameterCount (juce::uint16 count)
{
    if (auto* records = boundRecords())
        records->writeCount (count);
}

bool XHalvoranDSPMultiReadMessage::XsetParameterAddressAt (juce::uint16 index, const DSPParameterView* identifier)
{
    auto* records = dynamic_cast<XHalvoranDSPMultiReadPayload*> (boundRecords());

    if (records == nullptr || identifier == nullptr)
        return false;

    // An index out of range gives null, which the next call answers with false. The advanced
    // position is a local copy and is dropped; the count has to be set separately.
    auto* position = records->recordAt (index);
    return XwriteNextParameterAddress (position, identifier);
}

juce::uint16 XHalvoranDSPMultiWriteMessage::XgetParameterCount() const
{
    const auto* records = dynamic_cast<const XHalvoranDSPMultiWritePayload*> (boundRecords());
    return records != nullptr ? records->readCount() : juce::uint16 { 0 };
}

bool XHalvoranDSPMultiWriteMessage::XgetParameterAddressAndValueAt (juce::uint16 index, DSPParameterView* identifier,
                                                                   juce::uint32& value) const
{
    const auto* records = dynamic_cast<const XHalvoranDSPMultiWritePayload*> (boundRecords());

    if (records == nullptr || identifier == nullptr)
        return false;

    const juce::uint8* position = records->recordAt (index);

    // Tested here because the address reader returns silently on null, and the value read below
    // would then use it.
    if (position == nullptr)
        return false;

    XreadNextParameterAddress (position, identifier);
    // Relies on the call above having moved the position from the address to the value. Callers
    // should keep the index below XgetParameterCount, as a bound buffer may have room beyond the
    // counted records.
    value = HalvoranFrame::readUInt32 (position);
    return true;
}
