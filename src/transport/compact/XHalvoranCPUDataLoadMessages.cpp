/*
 * Moves large data images and whole files in and out of frames held in a bound buffer. The
 * segmented messages share one payload object that remembers segment size, current size and full
 * size between calls, so the full size must be set before segments are read back, while loading
 * needs only the segment itself. The PC-data message keeps no such sizes: name and data size live
 * in the frame and are read from there each time. In both kinds a size is checked against the
 * buffer before data bytes are copied or a view is handed out, and a refusal is logged.
 */
#include "transport/compact/XHalvoranCPUDataLoadMessages.h"

#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"

#include <cstring>

namespace
{
    // L of a data-load frame without data: frame header and CPU header.
    constexpr int dataLoadHeaderLength = HalvoranFrame::headerLength + XHalvoranCPUPayload::headerLength;

    // Bytes a PC-data frame needs beyond its data.
    constexpr juce::uint64 pcDataFrameOverhead = HalvoranFrame::payloadOffset + XHalvoranCPUPCDataLoadPayload::dataOffset
                                               + 1;

    // Returns void, so that the void methods below can log and leave in one statement.
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
void XHalvoranCPUDataLoadMessage::XsetupCurrentDataSize (juce::uint16 size)
{
    // The payload need not be bound here: the current size may be set first, to work out how large
    // a buffer to allocate.
    auto* p = payloadAs<XHalvoranCPUDataLoadPayload>();

    if (p == nullptr)
        return logError ("XHalvoranCPUDataLoadMessage->XsetupCurrentDataSize: Null payload. Command aborted!");

    // Beyond the segment size the frame's length would no longer match its buffer.
    if (size > p->getSegmentSize())
        return logError ("XHalvoranCPUDataLoadMessage->XsetupCurrentDataSize: Size larger than segment. Command aborted!");

    p->setCurrentSize (size);
}

// The full size starts at 0, and while it is 0 XreadDataSegment refuses every segment number.
void XHalvoranCPUDataLoadMessage::XsetupFullMessageSize (juce::uint32 size)
{
    auto* p = payloadAs<XHalvoranCPUDataLoadPayload>();

    if (p == nullptr)
        return logError ("XHalvoranCPUDataLoadMessage->XsetupFullMessageSize: Null payload. Command aborted!");

    p->setFullSize (size);
}

bool XHalvoranCPUDataLoadMessage::XloadDataSegment (juce::uint16 segmentNumber, const juce::uint8* source,
                                                    juce::uint16 size)
{
    auto* p = boundPayloadAs<XHalvoranCPUDataLoadPayload>();

    if (p == nullptr)
    {
        logError ("XHalvoranCPUDataLoadMessage->XreadDataSegment: Null payload. Command aborted!");
        return false;
    }

    if (size > p->getSegmentSize())
    {
        logError ("XHalvoranCPUDataLoadMessage->XloadDataSegment: Segment larger than segment size. Command aborted!");
        return false;
    }

    // The segment size is a limit of the class, the data room one of the buffer actually bound,
    // which may be smaller; both must hold. A null source is accepted only for an empty segment.
    if (size > p->getDataRoom() || (source == nullptr && size > 0))
    {
        logError ("XHalvoranCPUDataLoadMessage->XloadDataSegment: Segment does not fit the buffer. Command aborted!");
        return false;
    }

    // Nothing is written before this point, so a refused segment leaves the frame and the current
    // size as they were.
    p->writeSequence (segmentNumber);
    p->setCurrentSize (size);

    // memcpy must not be given a null pointer even for zero bytes, and an empty segment may come
    // with one.
    if (size > 0)
        std::memcpy (p->getDataView(), source, size);

    return true;
}

bool XHalvoranCPUDataLoadMessage::XreadDataSegment (juce::uint16& segmentNumber, juce::uint8* destination,
                                                    juce::uint16& size)
{
    // Cleared first, so that a caller never sees values of an earlier segment after a failure. The
    // number is filled in again before the range check, so an out-of-range one is still reported.
    segmentNumber = 0;
    size = 0;
    auto* p = boundPayloadAs<XHalvoranCPUDataLoadPayload>();

    if (p == nullptr)
    {
        logError ("XHalvoranCPUDataLoadMessage->XreadDataSegment: Null payload. Command aborted!");
        return false;
    }

    segmentNumber = p->readSequence();

    // 64-bit values keep the product of segment number and segment size from wrapping.
    const juce::uint64 segmentSize = p->getSegmentSize();
    const juce::uint64 fullSize = p->getFullSize();
    const juce::uint64 segmentStart = segmentNumber * segmentSize;

    if (segmentStart >= fullSize)
    {
        logError ("XHalvoranCPUDataLoadMessage->XreadDataSegment: Segment number out of range. Command aborted!");
        return false;
    }

    // With 1024-byte segments and a full size of 2500, segment 1 gives 1024 bytes, segment 2
    // starts at 2048 and gives the remaining 452, and segment 3 (3072) was refused above. The
    // result never exceeds the segment size, so it fits 16 bits.
    const auto count = (juce::uint16) juce::jmin (segmentSize, fullSize - segmentStart);

    if (count > p->getDataRoom() || (destination == nullptr && count > 0))
    {
        logError ("XHalvoranCPUDataLoadMessage->XreadDataSegment: Segment larger than buffer. Command aborted!");
        return false;
    }

    p->setCurrentSize (count);
    size = count;

    if (count > 0)
        std::memcpy (destination, p->getDataView(), count);

    return true;
}

bool XHalvoranCPUDataLoadMessage::XgetDataSegmentSizeAndBufferFromMessage (juce::uint16& segmentNumber,
                                                                           juce::uint8*& data, juce::uint16& size)
{
    segmentNumber = 0;
    data = nullptr;
    size = 0;
    auto* p = boundPayloadAs<XHalvoranCPUDataLoadPayload>();

    if (p == nullptr)
    {
        logError ("XHalvoranCPUDataLoadMessage->XgetDataSegmentSizeAndBufferFromMessage: Null payload. Command aborted!");
        return false;
    }

    const int length = XreadMessageLength();

    // The lower bound keeps the subtraction below from going negative; a length of exactly 24 is a
    // valid empty segment. A length of 536 needs a buffer of 538 bytes and yields 512 data bytes.
    if (length < dataLoadHeaderLength || length + HalvoranFrame::framingBytes > getBufferSize())
    {
        logError ("XHalvoranCPUDataLoadMessage->XgetDataSegmentSizeAndBufferFromMessage: Invalid message length. "
                  "Command aborted!");
        return false;
    }

    p->setCurrentSize ((juce::uint16) (length - dataLoadHeaderLength));
    segmentNumber = p->readSequence();
    // The view points into the bound buffer, nothing is copied: it holds only as long as that
    // buffer does and its content is not overwritten.
    data = p->getDataView();
    size = p->getCurrentSize();
    return true;
}

//==============================================================================
juce::uint32 XHalvoranCPUPCDataLoadPayload::XgetExtendedPayloadLength() const
{
    // Added in 64 bits so that the sum can be compared before it is narrowed: a stored size of
    // 1000 gives 1042, while 0xFFFFFFFF would wrap to 41 in 32 bits.
    const juce::uint64 length = (juce::uint64) readUInt32 (dataSize) + dataOffset;

    // Saturated: a wrapped length would pass the finisher's buffer check.
    return (juce::uint32) juce::jmin<juce::uint64> (length, 0xFFFFFFFFu);
}

XHalvoranCPUPCDataLoadMessage::XHalvoranCPUPCDataLoadMessage()
{
    payload = std::make_unique<XHalvoranCPUPCDataLoadPayload>();
}

bool XHalvoranCPUPCDataLoadMessage::XinitializeMessage (juce::uint16& position, juce::uint8* frame, int frameSize)
{
    // The base set-up comes first, so that nothing it writes can replace the payload type set
    // after it. The result is the base's alone.
    const bool initialised = XHalvoranCPUMessage::XinitializeMessage (position, frame, frameSize);
    writePayloadType (HalvoranFrame::payloadTypePCData);
    return initialised;
}

bool XHalvoranCPUPCDataLoadMessage::XloadData (const juce::String& fileName, const juce::uint8* source,
                                               juce::uint32 size)
{
    auto* p = boundPayloadAs<XHalvoranCPUPCDataLoadPayload>();

    if (p == nullptr)
    {
        logError ("XHalvoranCPUPCDataLoadMessage->XloadData: Null payload. Command aborted!");
        return false;
    }

    // For 1000 data bytes the buffer must hold 1062. The sum is made in 64 bits, as a size close
    // to the 32-bit limit would otherwise wrap to a small number and pass.
    if ((juce::uint64) size + pcDataFrameOverhead > (juce::uint64) getBufferSize() || (source == nullptr && size > 0))
    {
        logError ("XHalvoranCPUPCDataLoadMessage->XloadData: Data larger than buffer. Command aborted!");
        return false;
    }

    // The unit stores the data under this name: a cut one would be another file.
    if (! p->writeWholeText (XHalvoranCPUPCDataLoadPayload::fileName, fileName))
    {
        logError ("XHalvoranCPUPCDataLoadMessage->XloadData: File name \"" + XUtility::escapeForLog (fileName)
                  + "\" does not fit the " + juce::String (XHalvoranCPUPCDataLoadPayload::fileName.width)
                  + "-byte name field. Command aborted!");
        return false;
    }

    // Written only once the name is accepted; XgetExtendedPayloadLength takes the length from this
    // field, so it must be set before the frame is finished.
    p->writeUInt32 (XHalvoranCPUPCDataLoadPayload::dataSize, size);

    if (size > 0)
        std::memcpy (p->getDataView(), source, size);

    return true;
}

bool XHalvoranCPUPCDataLoadMessage::XgetDataSizeAndBufferFromMessage (juce::String& fileName, juce::uint8*& data,
                                                                      juce::uint32& size)
{
    data = nullptr;
    size = 0;
    auto* p = boundPayloadAs<XHalvoranCPUPCDataLoadPayload>();

    if (p == nullptr)
    {
        logError ("XHalvoranCPUPCDataLoadMessage->XgetDataSizeAndBufferFromMessage: Null payload. Command aborted!");
        return false;
    }

    // The name is handed out before the size is checked, so it may be filled in although the call
    // returns false.
    fileName = p->readText (XHalvoranCPUPCDataLoadPayload::fileName);
    const auto received = p->readUInt32 (XHalvoranCPUPCDataLoadPayload::dataSize);

    if ((juce::uint64) received + pcDataFrameOverhead > (juce::uint64) getBufferSize())
    {
        logError ("XHalvoranCPUPCDataLoadMessage->XgetDataSizeAndBufferFromMessage: Data size larger than buffer. "
                  "Command aborted!");
        return false;
    }

    // Set only after the check, so a refused frame leaves the null view and size 0 from the start
    // of the method.
    data = p->getDataView();
    size = received;
    return true;
}
