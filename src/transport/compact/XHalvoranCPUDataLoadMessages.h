#pragma once

#include "transport/compact/XHalvoranCPUMessage.h"

//==============================================================================
/**
    A data-load payload: the CPU header, whose sequence field numbers the
    segment, then the segment's data bytes from frame offset 25 on. The
    segment size (fixed by the class) is the most data one frame carries; the
    current size is what this frame carries; the full size is the size of the
    whole image, needed to read segments back.

    A frame has L = current size + 24; an allocated buffer has segment size +
    26 bytes. The sizes persist between segments: one message is reused for
    every segment of an image.
*/
class XHalvoranCPUDataLoadPayload : public XHalvoranCPUPayload
{
public:
    /** A bare payload, whose segment size is 0. */
    XHalvoranCPUDataLoadPayload() : XHalvoranCPUDataLoadPayload (0) {}

    juce::uint16 XgetPayloadLength() const override         { return (juce::uint16) (currentSize + headerLength); }
    juce::uint16 XgetPayloadBufferSize() const override     { return (juce::uint16) (segmentSize + headerLength); }
    juce::uint32 XgetExtendedPayloadLength() const override { return headerLength; }

    juce::uint16 getSegmentSize() const noexcept            { return segmentSize; }
    juce::uint16 getCurrentSize() const noexcept            { return currentSize; }
    juce::uint32 getFullSize() const noexcept               { return fullSize; }
    void setCurrentSize (juce::uint16 size) noexcept        { currentSize = size; }
    void setFullSize (juce::uint32 size) noexcept           { fullSize = size; }

    /** Frame offset 25 in the bound buffer; null while unbound. */
    juce::uint8* getDataView() const noexcept               { return isBound() ? getStart() + headerLength : nullptr; }

    /** Bytes of the bound buffer from the data view on. */
    int getDataRoom() const noexcept                        { return isBound() ? getRoom() - headerLength : 0; }

protected:
    explicit XHalvoranCPUDataLoadPayload (juce::uint16 segmentSizeOfClass)
        : XHalvoranCPUPayload (headerLength), segmentSize (segmentSizeOfClass) {}

private:
    juce::uint16 segmentSize;
    juce::uint16 currentSize = 0;
    juce::uint32 fullSize = 0;
};

struct XHalvoranCPUNetlistLoadPayload : public XHalvoranCPUDataLoadPayload
{   XHalvoranCPUNetlistLoadPayload() : XHalvoranCPUDataLoadPayload (1024) {} };

struct XHalvoranCPUSchematicLoadPayload : public XHalvoranCPUDataLoadPayload
{   XHalvoranCPUSchematicLoadPayload() : XHalvoranCPUDataLoadPayload (512) {} };

struct XHalvoranCPUPresetLoadPayload : public XHalvoranCPUDataLoadPayload
{   XHalvoranCPUPresetLoadPayload() : XHalvoranCPUDataLoadPayload (512) {} };

struct XHalvoranCPUFirmwareLoadPayload : public XHalvoranCPUDataLoadPayload
{   XHalvoranCPUFirmwareLoadPayload() : XHalvoranCPUDataLoadPayload (512) {} };

struct XHalvoranCPUZipFirmwareLoadPayload : public XHalvoranCPUDataLoadPayload
{   XHalvoranCPUZipFirmwareLoadPayload() : XHalvoranCPUDataLoadPayload (4096) {} };

struct XHalvoranCPUFileLoadPayload : public XHalvoranCPUDataLoadPayload
{   XHalvoranCPUFileLoadPayload() : XHalvoranCPUDataLoadPayload (4096) {} };

struct XHalvoranCPUPanelMiniLoadPayload : public XHalvoranCPUDataLoadPayload
{   XHalvoranCPUPanelMiniLoadPayload() : XHalvoranCPUDataLoadPayload (1024) {} };

struct XHalvoranCPU3rdPartyConfigLoadPayload : public XHalvoranCPUDataLoadPayload
{   XHalvoranCPU3rdPartyConfigLoadPayload() : XHalvoranCPUDataLoadPayload (512) {} };

//==============================================================================
/**
    The root of the messages that move a large data image in numbered
    segments; it creates no payload itself, each subclass creates the payload
    of its segment size.

    Sending: XsetupFullMessageSize, then per segment XloadDataSegment and the
    usual finishing. Reading back: XsetupFullMessageSize (and, to size the
    reply buffer, XsetupCurrentDataSize with XregenerateMessageBufferFromMessageLength),
    then XreadDataSegment per reply. A received segment frame is read in place
    with XgetDataSegmentSizeAndBufferFromMessage.

    Every operation logs "Null payload. Command aborted!" and does nothing
    without a data-load payload (the segment operations also while it is not
    bound to a buffer). Sizes and segment numbers taken from received bytes
    never reach past the bound buffer: what would is refused, logged, with
    false. Data bytes are never logged.
*/
class XHalvoranCPUDataLoadMessage : public XHalvoranCPUMessage
{
public:
    XHalvoranCPUDataLoadMessage() = default;

    /** Sets the number of data bytes of this frame. A size above the segment
        size is refused (logged). */
    void XsetupCurrentDataSize (juce::uint16 size);

    /** Sets the size of the whole image. */
    void XsetupFullMessageSize (juce::uint32 size);

    /** Writes the segment number into the sequence field, sets the current
        size and copies size bytes to offset 25. False, writing nothing, when
        size is above the segment size or the bound buffer. */
    bool XloadDataSegment (juce::uint16 segmentNumber, const juce::uint8* source, juce::uint16 size);

    /** Reads segment n of the image (n from the sequence field): the segment
        size, or what is left of the full size for the last segment, copied
        from offset 25 to destination; that size becomes the current size.
        False (size 0, nothing copied) when n times the segment size is not
        below the full size, or the segment would reach past the bound
        buffer. */
    bool XreadDataSegment (juce::uint16& segmentNumber, juce::uint8* destination, juce::uint16& size);

    /** The segment of a received frame, read in place: its number, a view of
        its data (offset 25) and its size, the length field - 24, which also
        becomes the current size. False (null view, size 0) when the length
        field is below 24 or the frame runs past the bound buffer. */
    bool XgetDataSegmentSizeAndBufferFromMessage (juce::uint16& segmentNumber, juce::uint8*& data, juce::uint16& size);

protected:
    template <typename PayloadClass>
    void createPayload()                     { payload = std::make_unique<PayloadClass>(); }
};

class XHalvoranCPUNetlistLoadMessage : public XHalvoranCPUDataLoadMessage
{ public: XHalvoranCPUNetlistLoadMessage()           { createPayload<XHalvoranCPUNetlistLoadPayload>(); } };

class XHalvoranCPUSchematicLoadMessage : public XHalvoranCPUDataLoadMessage
{ public: XHalvoranCPUSchematicLoadMessage()         { createPayload<XHalvoranCPUSchematicLoadPayload>(); } };

class XHalvoranCPUPresetLoadMessage : public XHalvoranCPUDataLoadMessage
{ public: XHalvoranCPUPresetLoadMessage()            { createPayload<XHalvoranCPUPresetLoadPayload>(); } };

class XHalvoranCPUFirmwareLoadMessage : public XHalvoranCPUDataLoadMessage
{ public: XHalvoranCPUFirmwareLoadMessage()          { createPayload<XHalvoranCPUFirmwareLoadPayload>(); } };

class XHalvoranCPUZipFirmwareLoadMessage : public XHalvoranCPUDataLoadMessage
{ public: XHalvoranCPUZipFirmwareLoadMessage()       { createPayload<XHalvoranCPUZipFirmwareLoadPayload>(); } };

class XHalvoranCPUFileLoadMessage : public XHalvoranCPUDataLoadMessage
{ public: XHalvoranCPUFileLoadMessage()              { createPayload<XHalvoranCPUFileLoadPayload>(); } };

class XHalvoranCPUPanelMiniLoadMessage : public XHalvoranCPUDataLoadMessage
{ public: XHalvoranCPUPanelMiniLoadMessage()         { createPayload<XHalvoranCPUPanelMiniLoadPayload>(); } };

class XHalvoranCPU3rdPartyConfigLoadMessage : public XHalvoranCPUDataLoadMessage
{ public: XHalvoranCPU3rdPartyConfigLoadMessage()    { createPayload<XHalvoranCPU3rdPartyConfigLoadPayload>(); } };

//==============================================================================
/** The PC-data payload: CPU command, the 32-bit frame length in place of
    preset number and sequence, file name, data size, then the file's bytes
    from frame offset 61. */
struct XHalvoranCPUPCDataLoadPayload : public XHalvoranCPUPayload
{
    static constexpr Field fileName = frameField (25, 32);
    static constexpr Field dataSize = frameField (57, 4);
    /** Payload offset of the data: the fixed part ends there. */
    static constexpr int dataOffset = 42;

    XHalvoranCPUPCDataLoadPayload() : XHalvoranCPUPayload (dataOffset) {}

    /** The data size at offset 57 + 42. */
    juce::uint32 XgetExtendedPayloadLength() const override;

    juce::uint8* getDataView() const noexcept     { return isBound() ? getStart() + dataOffset : nullptr; }
};

/**
    One whole file in one extended frame (payload type 3). The message never
    allocates: its lengths are 0xFFFF, and the caller passes a buffer for the
    whole frame, at least data size + 62 bytes, and finishes it with
    XupdateExtendedMessageLengthAndCRC.

    Failures are logged and refused; the file's bytes are never logged.
*/
class XHalvoranCPUPCDataLoadMessage : public XHalvoranCPUMessage
{
public:
    XHalvoranCPUPCDataLoadMessage();

    /** The CPU set-up, then payload type 3. */
    bool XinitializeMessage (juce::uint16& position, juce::uint8* frame, int frameSize) override;

    juce::uint16 XgetMessageLength() const override          { return HalvoranFrame::extendedLengthMark; }
    juce::uint16 XgetMessageBufferSize() const override      { return HalvoranFrame::extendedLengthMark; }

    /** File name (32 bytes), size, then size bytes at offset 61. False when
        size + 62 bytes do not fit in the buffer, writing nothing, or when the
        name does not fit its field whole, logged with the name. */
    bool XloadData (const juce::String& fileName, const juce::uint8* source, juce::uint32 size);

    /** The file name, a view of the data (offset 61) and its size. False
        (null view, size 0) when the size read would run past the buffer. */
    bool XgetDataSizeAndBufferFromMessage (juce::String& fileName, juce::uint8*& data, juce::uint32& size);
};
