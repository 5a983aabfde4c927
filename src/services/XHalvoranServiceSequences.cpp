/*
 * Moves a block of bytes to or from a device as a begin command, a run of numbered data segments
 * and an end command, where each step must be accepted by the device before the next one goes out.
 * Both sequence methods take the preset number from the command already loaded in the data
 * message, so the caller must initialize that message and load its command first. They prepare the
 * begin and end frames up front, refuse a length that gives no segments or too many, and then
 * loop, reporting progress after each segment. The first failure returns false at once, with no
 * end command sent.
 */
#include "services/XHalvoranService.h"

#include "services/HalvoranReplyReading.h"

#include "identity/XDeviceID.h"
#include "transport/compact/XHalvoranCPUDataLoadMessages.h"

#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"

namespace
{
    constexpr juce::uint8 plainLoadType = 0;
    constexpr int loadingFileRow = 281;

    const juce::String sequenceOrigin ("XHalvoranService->xtcpSendCommandSequenceAndGetReply: ");
    const juce::String fileOrigin ("XHalvoranService->xtcpSendFileLoadCommandSequenceAndGetReply: ");

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    /** The segments that hold length bytes; 0 for a segment size of 0. Counted
        in 64 bits: the sequence field numbers at most maximumSegments, and a
        count that wrapped would end a transfer early and call it done. */
    juce::uint64 countSegments (juce::uint32 length, juce::uint32 segmentSize)
    {
        // Rounds up: 1025 bytes in segments of 512 give (1025 + 511) / 512 = 3. A length of 0
        // gives 511 / 512 = 0, which isCountable then refuses.
        return segmentSize > 0 ? ((juce::uint64) length + segmentSize - 1) / segmentSize : 0;
    }

    // The later casts of the count to 32 bits and of the segment index to 16 bits rely on this
    // bound, so it has to be checked before the loop.
    bool isCountable (juce::uint64 numSegments)
    {
        return numSegments > 0 && numSegments <= XHalvoranService::maximumSegments;
    }

    /** The size of segment index, the last one holding what is left. */
    juce::uint16 segmentSizeAt (juce::uint32 index, juce::uint64 numSegments, juce::uint32 length, juce::uint32 segmentSize)
    {
        // Widened before the multiplication so that the offset cannot wrap at 32 bits. With a
        // length of 1025 and segments of 512, index 2 starts at 1024 and holds 1 byte; a length of
        // 1024 leaves a full last segment, 1024 - 512 = 512.
        const auto offset = (juce::uint64) index * segmentSize;
        return (juce::uint16) (index + 1 == numSegments ? length - offset : segmentSize);
    }

    // Keeps a null data pointer null for each segment. Plain addition would turn it into an
    // address that no longer tests as null from the second segment on.
    template <typename Data>
    Data* at (Data* data, juce::uint64 offset)
    {
        return data != nullptr ? data + offset : nullptr;
    }

    // Initializes first and loads the command second, into the frame thus prepared. The null
    // buffer of size 0 hands over no storage of the caller's.
    void prepareFrame (XHalvoranCPUMessage& frame, juce::uint16 command, juce::uint16 presetNumber)
    {
        juce::uint16 position = 0;
        frame.XinitializeMessage (position, nullptr, 0);
        frame.XloadCommand (command, presetNumber, 0);
    }
}

//==============================================================================
void XHalvoranService::reportProgress (juce::uint64 deviceKey, juce::uint32 segment, juce::uint32 numSegments,
                                       int captionRow)
{
    const auto& caption = XTextLookup::XgetInstance().XgetGUIText (captionRow);

    // A transfer of one segment is complete with its first: no 0 / 0.
    const double fraction = numSegments > 1 ? (double) segment / (double) (numSegments - 1) : 1.0;
    // With 5 segments the listeners get the fractions 0, 0.25, 0.5, 0.75 and 1. A single segment
    // is first and last at once, so a listener must not take the two flags as exclusive.
    const bool first = segment == 0;
    const bool last = segment + 1 == numSegments;

    deviceListeners.call ([&] (XHalvoranDeviceServiceListener& listener)
    {
        listener.XDeviceLocalProgressUpdate (deviceKey, first, last, caption, fraction);
    });
}

// Asks for one segment and takes its bytes into destination. dataMessage serves as the reply
// holder, and an accepted reply is not enough: it must also match the expected segment number and
// size, or the read fails.
bool XHalvoranService::readSegment (const XDeviceID* receiver, XHalvoranCPUMessage& readRequest,
                                    XHalvoranCPUDataLoadMessage& dataMessage, juce::uint16 segment, juce::uint16 size,
                                    bool regenerate, juce::uint8* destination)
{
    readRequest.XloadPayloadNubmer (segment);

    // Repeated for each segment, because the last one can be shorter than those before it.
    if (regenerate)
    {
        // The reply holder then awaits exactly this segment's frame.
        dataMessage.XsetupCurrentDataSize (size);
        dataMessage.XregenerateMessageBufferFromMessageLength();
    }

    if (! xtcpSendCommandAndGetReply (receiver, readRequest, dataMessage))
    {
        logError (sequenceOrigin + "Failed to send read command at segment:" + juce::String (segment));
        return false;
    }

    if (! HalvoranReplyReading::readSegment (dataMessage, segment, size, destination))
    {
        logError (sequenceOrigin + "return buffer wrong at segment:" + juce::String (segment));
        return false;
    }

    return true;
}

// Runs one transfer in either direction. For a load, data is the source and each segment travels
// inside dataMessage; for a read, data is the room for length bytes and dataMessage receives the
// replies. regenerate has an effect on reads only.
bool XHalvoranService::xtcpSendCommandSequenceAndGetReply (const XDeviceID* receiver, int direction,
                                                           juce::uint16 beginCommand, juce::uint16 endCommand,
                                                           juce::uint16 segmentSize,
                                                           XHalvoranCPUDataLoadMessage& dataMessage, juce::uint8* data,
                                                           juce::uint32 length, bool regenerate, int captionRow)
{
    if (tcpClient == nullptr)
    {
        logError (sequenceOrigin + "cannot obtain TCP client! Message sending abort");
        return false;
    }

    // A null receiver passes here with key 0 and ends at the begin command, which xtcpSendCommand
    // refuses for it, so no progress is reported under that key.
    const auto deviceKey = receiver != nullptr ? receiver->XgetID() : 0;
    // The preset number read back goes into the begin, end and read request frames, so that they
    // all name the same preset as the data message.
    juce::uint16 dataCommand = 0, presetNumber = 0, sequence = 0;
    dataMessage.XreadCommand (dataCommand, presetNumber, sequence);

    XHalvoranCPULoadBeginMessage begin;
    prepareFrame (begin, beginCommand, presetNumber);
    begin.XloadLoadType (plainLoadType);

    XHalvoranCPUCommandMessage end;
    prepareFrame (end, endCommand, presetNumber);

    XHalvoranCPUCommandMessage readRequest;

    // A read needs a request frame of its own, since dataMessage is taken up by the replies.
    // Another direction is refused here, before the device has been told of a transfer.
    if (direction == sequenceRead)
        prepareFrame (readRequest, dataCommand, presetNumber);
    else if (direction != sequenceLoad)
    {
        logError (sequenceOrigin + "Invalid Sequence Type:" + juce::String (direction));
        return false;
    }

    // This is the length of the whole transfer, while XsetupCurrentDataSize in readSegment gets
    // that of one segment.
    dataMessage.XsetupFullMessageSize (length);
    const auto numSegments = countSegments (length, segmentSize);

    if (! isCountable (numSegments))
    {
        logError (sequenceOrigin + "Number of segment is less than or equal zero");
        return false;
    }

    if (! xtcpSendCommand (receiver, begin))
    {
        logError (sequenceOrigin + "Error sending begin message:" + juce::String (beginCommand));
        return false;
    }

    // The counter stays 32 bits wide and is narrowed only for the frame: a 16-bit one would wrap
    // to 0 before it reached a count of 65536 and never end the loop.
    for (juce::uint32 i = 0; i < numSegments; ++i)
    {
        const auto segment = (juce::uint16) i;
        const auto size = segmentSizeAt (i, numSegments, length, segmentSize);
        auto* segmentData = at (data, (juce::uint64) i * segmentSize);

        if (direction == sequenceLoad)
        {
            dataMessage.XloadPayloadNubmer (segment);

            // When the segment cannot be put into the frame, the || skips the send, so old
            // contents do not go out under the new segment number.
            if (! dataMessage.XloadDataSegment (segment, segmentData, size) || ! xtcpSendCommand (receiver, dataMessage))
            {
                logError (sequenceOrigin + "Failed to send load command at segment:" + juce::String (segment));
                return false;
            }
        }
        else if (! readSegment (receiver, readRequest, dataMessage, segment, size, regenerate, segmentData))
        {
            return false;
        }

        reportProgress (deviceKey, i, (juce::uint32) numSegments, captionRow);
    }

    // Even with each segment accepted, the transfer counts as done only once the device accepts
    // the end command too.
    if (! xtcpSendCommand (receiver, end))
    {
        logError (sequenceOrigin + "Error sending end message:" + juce::String (endCommand));
        return false;
    }

    return true;
}

//==============================================================================
bool XHalvoranService::xtcpSendFileLoadCommandSequenceAndGetReply (const XDeviceID* receiver, const juce::String& fileName,
                                                                   const juce::String& fileHash,
                                                                   XHalvoranCPUFileLoadMessage& dataMessage,
                                                                   const juce::uint8* data, juce::uint32 length)
{
    // Follows the same course as the sequence above, but only towards the device, with fixed begin
    // and end commands and segment size, and a begin frame that carries the file's name, length
    // and hash.
    if (tcpClient == nullptr)
    {
        logError (fileOrigin + "cannot obtain TCP client! Message sending abort");
        return false;
    }

    const auto deviceKey = receiver != nullptr ? receiver->XgetID() : 0;
    juce::uint16 dataCommand = 0, presetNumber = 0, sequence = 0;
    dataMessage.XreadCommand (dataCommand, presetNumber, sequence);

    XHalvoranCPUFileLoadBeginMessage begin;
    prepareFrame (begin, fileLoadBeginCommand, presetNumber);

    // The unit stores the file under the name the frame carries: cut, it would
    // be another file than the one the pages link to.
    if (! begin.XloadFileLoadBegin (fileName, length, fileHash))
    {
        logError (fileOrigin + "File name \"" + XUtility::escapeForLog (fileName) + "\" or its hash does not fit its field. "
                  "Message sending abort");
        return false;
    }

    XHalvoranCPUCommandMessage end;
    prepareFrame (end, fileLoadEndCommand, presetNumber);

    dataMessage.XsetupFullMessageSize (length);
    const auto numSegments = countSegments (length, fileSegmentSize);

    // A file of 0 bytes has no segments and is refused here, before the begin command is sent.
    if (! isCountable (numSegments))
    {
        logError (fileOrigin + "Number of segment is less than or equal zero");
        return false;
    }

    if (! xtcpSendCommand (receiver, begin))
    {
        logError (fileOrigin + "Error sending begin message:" + juce::String (fileLoadBeginCommand));
        return false;
    }

    for (juce::uint32 i = 0; i < numSegments; ++i)
    {
        const auto segment = (juce::uint16) i;
        dataMessage.XloadPayloadNubmer (segment);

        // The template at keeps the const of data here, so the file bytes need no cast on their
        // way into the frame.
        if (! dataMessage.XloadDataSegment (segment, at (data, (juce::uint64) i * fileSegmentSize),
                                            segmentSizeAt (i, numSegments, length, fileSegmentSize))
             || ! xtcpSendCommand (receiver, dataMessage))
        {
            logError (fileOrigin + "Failed to send load command at segment:" + juce::String (segment));
            return false;
        }

        reportProgress (deviceKey, i, (juce::uint32) numSegments, loadingFileRow);
    }

    if (! xtcpSendCommand (receiver, end))
    {
        logError (fileOrigin + "Error sending end message:" + juce::String (fileLoadEndCommand));
        return false;
    }

    return true;
}
