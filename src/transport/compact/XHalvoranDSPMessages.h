#pragma once

#include "transport/compact/XHalvoranMessage.h"

class DSPParameterView;

/** The wire layout of the parameter records that DSP frames carry. */
namespace HalvoranDSPRecord
{
    /** An address record: module definition name (8 bytes), module type,
        module ID (16 bits, bit 15 the write flag), channel, aux, parameter.
        The name says which kind of module the device looks for: a longer one
        is never cut to another, its record is refused. */
    constexpr int addressSize = 14;

    /** An address record followed by its 32-bit value. */
    constexpr int writeSize = addressSize + 4;

    constexpr int nameOffset = 0;
    constexpr int nameWidth = 8;
    constexpr int moduleTypeOffset = 8;
    constexpr int moduleIDOffset = 9;
    constexpr int channelOffset = 11;
    constexpr int auxOffset = 12;
    constexpr int parameterOffset = 13;
    constexpr int valueOffset = addressSize;

    constexpr juce::uint16 writeFlag = 0x8000;
    constexpr juce::uint16 moduleIDMask = 0x7FFF;

    /** The most records one multi frame carries. */
    constexpr int maximumRecords = 70;

    /** The count field of a multi frame; the records follow it. */
    constexpr int countSize = 2;
}

//==============================================================================
/**
    One address record of a single-parameter DSP frame, at frame offset 19.
    A read record has the write flag clear; the write payload sets it and adds
    the value.

    Until bound to a buffer that holds the whole record the payload has no
    view, and reading or writing it does nothing.

    Owner: its message. Thread: the message's.
*/
class XHalvoranDSPReadPayload : public XHalvoranPayload
{
public:
    XHalvoranDSPReadPayload() : XHalvoranDSPReadPayload (false, HalvoranDSPRecord::addressSize) {}

    void XinitializePayload (juce::uint8* buffer, int bufferSize, juce::uint16& position) override;
    juce::uint16 XgetPayloadLength() const override       { return recordSize; }
    juce::uint16 XgetPayloadBufferSize() const override   { return recordSize; }

    bool isWriteRecord() const noexcept                   { return writeRecord; }
    bool isBound() const noexcept                         { return record != nullptr; }

    /** Writes the address fields of the identifier, with the write flag of
        this payload; false (the name field empty) when the module definition
        name does not fit whole, or nothing is bound. */
    bool writeAddress (const DSPParameterView& identifier);

    /** Reads the address fields into the identifier. */
    void readAddress (DSPParameterView& identifier) const;

protected:
    XHalvoranDSPReadPayload (bool isWrite, int size);

    /** The record's first byte; null while unbound. */
    juce::uint8* getRecord() const noexcept               { return record; }

private:
    const bool writeRecord;
    const juce::uint16 recordSize;
    juce::uint8* record = nullptr;
};

/** The address record of a single write, then its value (frame offsets 33-36). */
class XHalvoranDSPWritePayload : public XHalvoranDSPReadPayload
{
public:
    XHalvoranDSPWritePayload() : XHalvoranDSPReadPayload (true, HalvoranDSPRecord::writeSize) {}

    /** Writes or reads the value, most significant byte first; 0 while unbound. */
    void writeValue (juce::uint32 value);
    juce::uint32 readValue() const;
};

//==============================================================================
/**
    The payload of a multi frame: a 16-bit count at frame offset 19 and up to
    70 records from offset 21, each of the given size. Only the count is
    fixed: binding takes the count's two bytes and records whatever room the
    buffer has behind them, and a record that does not fit in that room is
    neither read nor written.

    Owner: its message. Thread: the message's.
*/
class HalvoranDSPMultiPayload : public XHalvoranPayload
{
public:
    void XinitializePayload (juce::uint8* buffer, int bufferSize, juce::uint16& position) override;

    /** The records the count names (at most 70) and the count field. */
    juce::uint16 XgetPayloadLength() const override;

    /** 70 records and the count field. */
    juce::uint16 XgetPayloadBufferSize() const override;

    bool isBound() const noexcept                         { return count != nullptr; }

    /** The count field as it stands; 0 while unbound. */
    juce::uint16 readCount() const;

    /** Writes the count, at most 70. */
    void writeCount (juce::uint16 value);

    /** Record index, when it is below 70 and lies inside the bound buffer; else null. */
    juce::uint8* recordAt (int index) const noexcept;

protected:
    explicit HalvoranDSPMultiPayload (int sizeOfRecord) : recordSize (sizeOfRecord) {}

private:
    const int recordSize;
    juce::uint8* count = nullptr;
    juce::uint8* records = nullptr;
    int room = 0;
};

/** Multi read: 14-byte address records. */
class XHalvoranDSPMultiReadPayload : public HalvoranDSPMultiPayload
{
public:
    XHalvoranDSPMultiReadPayload() : HalvoranDSPMultiPayload (HalvoranDSPRecord::addressSize) {}
};

/** Multi write, and the answer to a multi read: 18-byte records with values. */
class XHalvoranDSPMultiWritePayload : public HalvoranDSPMultiPayload
{
public:
    XHalvoranDSPMultiWritePayload() : HalvoranDSPMultiPayload (HalvoranDSPRecord::writeSize) {}
};

//==============================================================================
/**
    The root of the frames that read and write parameters of a compact
    device's DSP program: payload type 0 for one parameter per frame, 2 for up
    to 70. A parameter is named by the address fields of its identifier
    (DSPParameterView); the device itself by the frame's source or
    destination ID, never by the record.

    The module ID has 15 bits on the wire: a larger one loses its top bit.
    Values are the raw 32-bit numbers the proxies hold, sent and read as they
    are.

    Null identifiers, payloads of another kind, indexes of 70 or more and
    records beyond the bound bytes do nothing, without a log line. Thread and
    ownership as XHalvoranMessage.
*/
class XHalvoranDSPMessage : public XHalvoranMessage
{
public:
    XHalvoranDSPMessage() = default;

    /** The frame's set-up, then payload type 0. */
    bool XinitializeMessage (juce::uint16& position, juce::uint8* frame, int frameSize) override;

    /** Writes one address record, write flag clear, at position (which must
        have 14 bytes of room) and moves position past it; a null identifier
        writes nothing. True when the record was written whole: false also
        when the module definition name does not fit (its field left empty). */
    static bool XwriteNextParameterAddress (juce::uint8*& position, const DSPParameterView* identifier);

    /** Reads one address record at position into the identifier and moves
        position past it; a null identifier reads nothing. */
    static void XreadNextParameterAddress (const juce::uint8*& position, DSPParameterView* identifier);
};

/** A single read: the address record of one parameter (L = 32). */
class XHalvoranDSPReadMessage : public XHalvoranDSPMessage
{
public:
    XHalvoranDSPReadMessage() : XHalvoranDSPReadMessage (std::make_unique<XHalvoranDSPReadPayload>()) {}

    /** Writes the record; the write flag follows the payload (set in a write
        message). True when written whole, as XwriteNextParameterAddress. */
    bool XsetParameterAddress (const DSPParameterView* identifier);

    /** Reads the record into the identifier. */
    void XgetParameterAddress (DSPParameterView* identifier) const;

protected:
    explicit XHalvoranDSPReadMessage (std::unique_ptr<XHalvoranDSPReadPayload> recordPayload);

    XHalvoranDSPReadPayload* boundRecord() const noexcept;
};

/** A single write, and the answer to a single read: the record and its value (L = 36). */
class XHalvoranDSPWriteMessage : public XHalvoranDSPReadMessage
{
public:
    XHalvoranDSPWriteMessage() : XHalvoranDSPReadMessage (std::make_unique<XHalvoranDSPWritePayload>()) {}

    /** The record, write flag set, then the value. True when written whole,
        as XwriteNextParameterAddress. */
    bool XsetParameterAddressAndValue (const DSPParameterView* identifier, juce::uint32 value);

    /** Reads the record into the identifier and the value into value; returns
        &value, or null (nothing read) for a null identifier or a frame
        without a bound write record. */
    juce::uint32* XgetParameterAddressAndValue (DSPParameterView* identifier, juce::uint32& value) const;
};

//==============================================================================
/** What the two multi messages share: payload type 2 and the count. */
class HalvoranDSPMultiMessage : public XHalvoranDSPMessage
{
public:
    /** The DSP set-up (payload type 0), then payload type 2. */
    bool XinitializeMessage (juce::uint16& position, juce::uint8* frame, int frameSize) override;

    /** Writes the count, 70 for anything above. The frame's length follows the
        count: set it before XupdateMessageLengthAndCRC. */
    void XsetParameterCount (juce::uint16 count);

protected:
    HalvoranDSPMultiMessage() = default;

    HalvoranDSPMultiPayload* boundRecords() const noexcept;
};

/** A multi read: up to 70 address records (L = 20 + 14 n). */
class XHalvoranDSPMultiReadMessage : public HalvoranDSPMultiMessage
{
public:
    XHalvoranDSPMultiReadMessage()  { payload = std::make_unique<XHalvoranDSPMultiReadPayload>(); }

    /** Writes address record index (write flag clear) when the identifier is
        given and index is below 70. Leaves the count alone. True when written
        whole, as XwriteNextParameterAddress. */
    bool XsetParameterAddressAt (juce::uint16 index, const DSPParameterView* identifier);
};

/** A multi write, and the answer to a multi read: up to 70 records with values (L = 20 + 18 n). */
class XHalvoranDSPMultiWriteMessage : public HalvoranDSPMultiMessage
{
public:
    XHalvoranDSPMultiWriteMessage()  { payload = std::make_unique<XHalvoranDSPMultiWritePayload>(); }

    /** The count field as it stands; 0 without a bound multi-write payload. */
    juce::uint16 XgetParameterCount() const;

    /** Reads record index and its value when the identifier is given, index is
        below 70 and the record lies inside the bound bytes; true when it did. */
    bool XgetParameterAddressAndValueAt (juce::uint16 index, DSPParameterView* identifier, juce::uint32& value) const;
};
