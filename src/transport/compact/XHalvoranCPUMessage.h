#pragma once

#include "transport/compact/XHalvoranMessage.h"

/**
    The CPU header every CPU payload starts with: command, preset number and
    sequence, 16 bits each, at payload offsets 0, 2 and 4 (frame offsets 19,
    21, 23). A subclass declares the total length of its fixed layout and names
    its fields by payload offset and width; the field helpers below read and
    write them in place, big-endian.

    Until bound to a buffer that holds the whole fixed layout the payload has
    no views: isBound() is false and every helper reads 0 or empty and writes
    nothing.

    Owner: its message. Thread: the message's.
*/
class XHalvoranCPUPayload : public XHalvoranPayload
{
public:
    /** A field of a payload: offset from the payload's first byte, width. */
    struct Field
    {
        int offset;
        int width;
    };

    /** A field of a main payload given by its frame offset, as the frame
        tables list them. */
    static constexpr Field frameField (int frameOffset, int width)
    {
        return { frameOffset - HalvoranFrame::payloadOffset, width };
    }

    static constexpr int headerLength = 6;

    /** A bare header: command messages, preset-information requests. */
    XHalvoranCPUPayload() : XHalvoranCPUPayload (headerLength) {}

    void XinitializePayload (juce::uint8* buffer, int bufferSize, juce::uint16& position) override;
    juce::uint16 XgetPayloadLength() const override          { return fixedLength; }
    juce::uint16 XgetPayloadBufferSize() const override      { return fixedLength; }
    juce::uint32 XgetExtendedPayloadLength() const override  { return fixedLength; }

    bool isBound() const noexcept                            { return start != nullptr; }

    //==============================================================================
    void writeHeader (juce::uint16 command, juce::uint16 presetNumber, juce::uint16 sequence);
    void readHeader (juce::uint16& command, juce::uint16& presetNumber, juce::uint16& sequence) const;
    void writeSequence (juce::uint16 sequence);
    juce::uint16 readSequence() const;

    //==============================================================================
    juce::uint8 readByte (Field field) const;
    void writeByte (Field field, juce::uint8 value);
    juce::uint16 readUInt16 (Field field) const;
    void writeUInt16 (Field field, juce::uint16 value);
    juce::uint32 readUInt32 (Field field) const;
    void writeUInt32 (Field field, juce::uint32 value);

    /** A fixed-width text: up to the first 0x00 or 0xFF byte, decoded as UTF-8
        without trusting it. */
    juce::String readText (Field field) const;

    /** A text that is only shown: its UTF-8 bytes, cut after the last whole
        character that fits, padded with zero bytes. */
    void writeText (Field field, const juce::String& text);

    /** A text a cut would change the meaning of (a file name, a hash, a
        password): written whole and true, or, when it does not fit, an empty
        field and false. False also while unbound. */
    bool writeWholeText (Field field, const juce::String& text);

    /** Copies the field's width of bytes out or in; null does nothing. */
    void readBytes (Field field, juce::uint8* destination) const;
    void writeBytes (Field field, const juce::uint8* source);

    /** Fills the field with zero bytes. */
    void clear (Field field);

protected:
    /** fixedLength: the whole fixed layout, header included. */
    explicit XHalvoranCPUPayload (int fixedLength);

    /** The payload's first byte in the bound buffer; null while unbound. */
    juce::uint8* getStart() const noexcept                   { return start; }

    /** Bytes of the bound buffer from the payload's first byte on (0 while
        unbound): room for what a variable payload carries behind its fixed
        layout. */
    int getRoom() const noexcept                             { return room; }

private:
    juce::uint8* at (Field field) const;

    juce::uint16 fixedLength;
    juce::uint8* start = nullptr;
    int room = 0;
};

//==============================================================================
/**
    The root of every CPU message (payload type 1): a compact-device frame
    whose payload starts with the CPU header. Subclasses create the payload of
    their kind; the header operations here work on whatever CPU payload the
    message has.

    Failures: a header operation on a message without a bound CPU payload logs
    "Null payload. Command aborted!" and does nothing. Thread and ownership as
    XHalvoranMessage.
*/
class XHalvoranCPUMessage : public XHalvoranMessage
{
public:
    XHalvoranCPUMessage() = default;

    /** The frame's set-up, then payload type 1. */
    bool XinitializeMessage (juce::uint16& position, juce::uint8* frame, int frameSize) override;

    //==============================================================================
    void XloadCommand (juce::uint16 command, juce::uint16 presetNumber, juce::uint16 sequence);

    /** Reads the three header fields; all 0 without a header. */
    void XreadCommand (juce::uint16& command, juce::uint16& presetNumber, juce::uint16& sequence) const;

    /** Writes the sequence field only. */
    void XloadPayloadNubmer (juce::uint16 sequence);

    /** The sequence field; 0 without a header. */
    juce::uint16 XreadPayloadNubmer() const;

    //==============================================================================
    /** Readers of received bytes; length is the frame's length field. Each
        gives its failure value (0xFFFF, 0, 0), logged, when the field lies
        beyond that length. */
    static juce::uint16 XgetCPUCommand (const juce::uint8* bytes, int length);
    static juce::uint16 XgetCPUPresetNumber (const juce::uint8* bytes, int length);
    static juce::uint16 XgetCPUPayloadSequence (const juce::uint8* bytes, int length);

protected:
    /** The payload as the given class when it is bound; else null. */
    template <typename PayloadClass>
    PayloadClass* boundPayloadAs() const noexcept
    {
        auto* typed = payloadAs<PayloadClass>();
        return typed != nullptr && typed->isBound() ? typed : nullptr;
    }
};
