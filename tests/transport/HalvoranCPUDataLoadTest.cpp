/*
 * Checks the messages that carry a large image in numbered segments of up to 1024 bytes, and the
 * message that carries a named block of data in one frame. Frames are built by one message object
 * and bound to another with receive, which then works directly on the caller's bytes, so the
 * vector has to outlive its use. A segment frame is 26 bytes longer than its data and its length
 * field holds the data size plus 24. Much of the code tests the limits: sizes, segment numbers and
 * length fields that do not fit must be refused with a log entry.
 */
#include "transport/compact/XHalvoranCPUDataLoadMessages.h"

#include "XHalvoranTestHelpers.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

using namespace XHalvoranTest;

namespace
{
    // The values run 3, 10, 17 and so on and repeat after 256 bytes. A copy shifted by fewer than
    // 256 bytes therefore differs from the image.
    std::vector<juce::uint8> makeImage (size_t size)
    {
        std::vector<juce::uint8> image (size);

        for (size_t i = 0; i < size; ++i)
            image[i] = (juce::uint8) ((i * 7 + 3) & 0xFF);

        return image;
    }

    /** The frame of one segment of an image, as the sender builds it. */
    std::vector<juce::uint8> segmentFrame (const std::vector<juce::uint8>& image, juce::uint16 segment)
    {
        XHalvoranCPUNetlistLoadMessage sender;
        allocate (sender);
        sender.XsetupFullMessageSize ((juce::uint32) image.size());

        const size_t start = (size_t) segment * 1024;
        // The last segment takes what remains: for 3000 bytes, segment 2 starts at 2048 and has
        // 952. The segment must start inside the image, because the unsigned subtraction would
        // wrap otherwise.
        const auto size = (juce::uint16) std::min<size_t> (1024, image.size() - start);
        EXPECT_TRUE (sender.XloadDataSegment (segment, image.data() + start, size));
        EXPECT_EQ (sender.XupdateMessageLengthAndCRC(), size + 24);

        int count = 0;
        const auto* bytes = sender.XgetSendBuffer (count);
        // The bytes are copied into the returned vector before the sender goes out of scope.
        return { bytes, bytes + count };
    }
}

//==============================================================================
TEST (HalvoranCPUDataLoad, ASegmentFrameCarriesItsNumberAndDataBehindTheHeader)
{
    const auto image = makeImage (3000);
    const auto frame = segmentFrame (image, 2);

    // Segment 2 has 952 bytes of data, so the frame has 952 + 26 = 978 and its length field holds
    // 976, which is 03 D0 with the high byte first. The segment number is at offset 23 and the
    // data runs from offset 25 up to the closing byte.
    ASSERT_EQ (frame.size(), 978u);
    EXPECT_EQ (hexAt (frame, 1, 2), "03 D0");
    EXPECT_EQ (hexAt (frame, 17, 1), "01");
    EXPECT_EQ (hexAt (frame, 23, 2), "00 02");
    EXPECT_EQ (std::vector<juce::uint8> (frame.begin() + 25, frame.end() - 1),
               std::vector<juce::uint8> (image.begin() + 2048, image.end()));
    EXPECT_EQ (frame.back(), 0x05);
}

TEST (HalvoranCPUDataLoad, SegmentsReadBackTakeTheirSizeFromTheFullSize)
{
    const auto image = makeImage (3000);
    const juce::uint16 expectedSizes[] = { 1024, 1024, 952 };
    std::vector<juce::uint8> readBack (3000, 0);

    XHalvoranCPUNetlistLoadMessage reader;
    // XreadDataSegment derives each size from this total and the segment number, so it has to be
    // set before reading. For segment 2 that is 3000 - 2048 = 952.
    reader.XsetupFullMessageSize (3000);

    for (juce::uint16 n = 0; n < 3; ++n)
    {
        auto frame = segmentFrame (image, n);
        ASSERT_TRUE (receive (reader, frame)) << n;

        juce::uint16 segment = 99, size = 0;
        // The message writes to the address it is given, so placing each segment at its offset in
        // the image is the caller's task.
        EXPECT_TRUE (reader.XreadDataSegment (segment, readBack.data() + n * 1024, size)) << n;
        EXPECT_EQ (segment, n);
        EXPECT_EQ (size, expectedSizes[n]) << n;
    }

    EXPECT_EQ (readBack, image);
}

TEST (HalvoranCPUDataLoad, ASegmentNumberAtOrBeyondTheEndOfTheImageIsRefused)
{
    struct Case { const char* name; juce::uint32 fullSize; juce::uint16 segment; };
    // A segment is valid when it starts before the end of the image. With 3000 or 3072 bytes the
    // last valid number is 2, since segment 3 would start at 3072. With a full size of 0 even
    // segment 0 is refused.
    const Case cases[] = {
        { "the segment after the last", 3000, 3 },
        { "far beyond the image", 3000, 0xFFFF },
        { "an image of exactly three segments", 3072, 3 },
        { "no full size set", 0, 0 },
    };

    for (const auto& c : cases)
    {
        // 1050 bytes have room for a full segment of 1024, so a refusal must come from the segment
        // number and not from the buffer size. The 0x5A fill would show up in the zeroed
        // destination if anything were copied.
        std::vector<juce::uint8> frame (1050, 0x5A);
        frame[23] = (juce::uint8) (c.segment >> 8);
        frame[24] = (juce::uint8) c.segment;

        XHalvoranCPUNetlistLoadMessage reader;
        reader.XsetupFullMessageSize (c.fullSize);
        ASSERT_TRUE (receive (reader, frame)) << c.name;

        std::vector<juce::uint8> destination (1024, 0);
        juce::uint16 segment = 0, size = 77;
        XLogCapture log;

        EXPECT_FALSE (reader.XreadDataSegment (segment, destination.data(), size)) << c.name;
        EXPECT_EQ (size, 0) << c.name;
        EXPECT_EQ (destination, std::vector<juce::uint8> (1024, 0)) << c.name;
        EXPECT_TRUE (log.hasMessage ("XHalvoranCPUDataLoadMessage->XreadDataSegment: Segment number out of range. "
                                     "Command aborted!")) << c.name;
    }
}

TEST (HalvoranCPUDataLoad, ASegmentReadBackNeverReachesPastTheBoundBuffer)
{
    // Segment 0 of a 3000-byte image holds 1024 bytes; the frame received has 100.
    std::vector<juce::uint8> frame (126, 0);
    XHalvoranCPUNetlistLoadMessage reader;
    reader.XsetupFullMessageSize (3000);
    ASSERT_TRUE (receive (reader, frame));

    std::vector<juce::uint8> destination (1024, 0);
    juce::uint16 segment = 0, size = 0;
    XLogCapture log;

    // The segment number is valid here, but the buffer is too short for the size derived from the
    // full size. The read is refused as a whole instead of being shortened to 100 bytes.
    EXPECT_FALSE (reader.XreadDataSegment (segment, destination.data(), size));
    EXPECT_EQ (size, 0);
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUDataLoadMessage->XreadDataSegment: Segment larger than buffer. Command aborted!"));
}

TEST (HalvoranCPUDataLoad, AReceivedSegmentIsReadInPlaceWithTheSizeFromItsLengthField)
{
    const auto image = makeImage (3000);
    auto frame = segmentFrame (image, 1);

    XHalvoranCPUNetlistLoadMessage reader;
    ASSERT_TRUE (receive (reader, frame));

    juce::uint16 segment = 0, size = 0;
    juce::uint8* data = nullptr;
    // No full size was set on this reader, because this method takes the size from the length
    // field: 1048 - 24 = 1024. It copies nothing and returns a pointer into the received frame,
    // valid as long as that vector lives and is not resized.
    EXPECT_TRUE (reader.XgetDataSegmentSizeAndBufferFromMessage (segment, data, size));
    EXPECT_EQ (segment, 1);
    EXPECT_EQ (size, 1024);
    EXPECT_EQ (data, frame.data() + 25);
    EXPECT_EQ (reader.XgetMessageLength(), 1048);
}

TEST (HalvoranCPUDataLoad, AReceivedSegmentWhoseLengthFieldIsBelow24OrPastTheBufferIsRefused)
{
    struct Case { const char* name; juce::uint16 length; size_t frameSize; };
    // A length field counts two bytes fewer than the frame, so 99 would need 101 bytes in a buffer
    // of 100. For 0xFFFE the sum with 2 is 65536, which becomes 0 in 16 bits, so the check must
    // hold in a wider type. Below 24 the subtraction that gives the data size would go negative.
    const Case cases[] = {
        { "length 23", 23, 100 },
        { "length 0", 0, 100 },
        { "length two bytes past the buffer", 99, 100 },
        { "length far past the buffer", 0xFFFE, 100 },
    };

    for (const auto& c : cases)
    {
        std::vector<juce::uint8> frame (c.frameSize, 0);
        frame[1] = (juce::uint8) (c.length >> 8);
        frame[2] = (juce::uint8) c.length;

        XHalvoranCPUNetlistLoadMessage reader;
        ASSERT_TRUE (receive (reader, frame)) << c.name;

        juce::uint16 segment = 5, size = 5;
        // The pointer and the sizes start with other values, so the test can tell that a refusal
        // resets the pointer to null and the size to 0.
        juce::uint8* data = frame.data();
        XLogCapture log;

        EXPECT_FALSE (reader.XgetDataSegmentSizeAndBufferFromMessage (segment, data, size)) << c.name;
        EXPECT_EQ (data, nullptr) << c.name;
        EXPECT_EQ (size, 0) << c.name;
        EXPECT_TRUE (log.hasMessage ("XHalvoranCPUDataLoadMessage->XgetDataSegmentSizeAndBufferFromMessage: Invalid "
                                     "message length. Command aborted!")) << c.name;
    }

    // This is the lower limit: length 24 in 26 bytes is a valid segment with no data, so the call
    // succeeds with size 0.
    std::vector<juce::uint8> exact (26, 0);
    exact[2] = 24;
    XHalvoranCPUNetlistLoadMessage reader;
    ASSERT_TRUE (receive (reader, exact));
    juce::uint16 segment = 0, size = 9;
    juce::uint8* data = nullptr;
    EXPECT_TRUE (reader.XgetDataSegmentSizeAndBufferFromMessage (segment, data, size));
    EXPECT_EQ (size, 0);
}

TEST (HalvoranCPUDataLoad, LoadingMoreThanTheSegmentSizeIsRefused)
{
    const auto image = makeImage (1025);
    XHalvoranCPUNetlistLoadMessage message;
    allocate (message);
    // This snapshot shows that a refused load leaves the buffer unchanged. The message length also
    // stays at 24, the value for no data.
    const auto before = bufferOf (message);
    XLogCapture log;

    EXPECT_FALSE (message.XloadDataSegment (0, image.data(), 1025));
    EXPECT_EQ (bufferOf (message), before);
    EXPECT_EQ (message.XgetMessageLength(), 24);
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUDataLoadMessage->XloadDataSegment: Segment larger than segment size. "
                                 "Command aborted!"));

    // A borrowed buffer smaller than a whole segment takes only what fits.
    std::vector<juce::uint8> borrowed (100, 0);
    // From here the message works on the borrowed 100 bytes instead of its allocated buffer. The
    // 26 bytes around the data leave room for 74, so 80 is refused and 74 fits exactly, giving a
    // message length of 98.
    ASSERT_TRUE (receive (message, borrowed));
    EXPECT_FALSE (message.XloadDataSegment (0, image.data(), 80));
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUDataLoadMessage->XloadDataSegment: Segment does not fit the buffer. "
                                 "Command aborted!"));
    EXPECT_TRUE (message.XloadDataSegment (0, image.data(), 74));
    EXPECT_EQ (message.XupdateMessageLengthAndCRC(), 98);
}

TEST (HalvoranCPUDataLoad, TheCurrentSizeSizesARegeneratedReplyBuffer)
{
    XHalvoranCPUNetlistLoadMessage message;
    // The size has to be set before the buffer is regenerated, since the new buffer is sized from
    // the message length: 952 + 24 = 976, plus 2 makes 978.
    message.XsetupCurrentDataSize (952);
    message.XregenerateMessageBufferFromMessageLength();
    EXPECT_EQ (bufferOf (message).size(), 978u);

    XLogCapture log;
    message.XsetupCurrentDataSize (1025);
    EXPECT_TRUE (log.hasMessage ("XHalvoranCPUDataLoadMessage->XsetupCurrentDataSize: Size larger than segment. "
                                 "Command aborted!"));
    // The refused size of 1025 leaves the earlier length in place.
    EXPECT_EQ (message.XgetMessageLength(), 952 + 24);
}

TEST (HalvoranCPUDataLoad, TheRootDataLoadMessageLogsNullPayloadForEveryOperation)
{
    XHalvoranCPUDataLoadMessage message;
    allocate (message);
    XLogCapture log;

    std::vector<juce::uint8> bytes (16, 1);
    juce::uint16 segment = 0, size = 0;
    juce::uint8* data = nullptr;

    // The order of these calls fixes the positions in the log that are checked below.
    message.XsetupCurrentDataSize (1);
    message.XsetupFullMessageSize (1);
    EXPECT_FALSE (message.XloadDataSegment (0, bytes.data(), 1));
    EXPECT_FALSE (message.XreadDataSegment (segment, bytes.data(), size));
    EXPECT_FALSE (message.XgetDataSegmentSizeAndBufferFromMessage (segment, data, size));

    const auto messages = log.getMessages();
    EXPECT_TRUE (messages.contains ("XHalvoranCPUDataLoadMessage->XsetupCurrentDataSize: Null payload. Command aborted!"));
    EXPECT_TRUE (messages.contains ("XHalvoranCPUDataLoadMessage->XsetupFullMessageSize: Null payload. Command aborted!"));
    // XloadDataSegment and XreadDataSegment log the same text, so the two entries are told apart
    // by position. The load is the third call, at index 2, and the second search starts at index 3
    // to pass over it.
    EXPECT_EQ (messages.indexOf ("XHalvoranCPUDataLoadMessage->XreadDataSegment: Null payload. Command aborted!"), 2);
    EXPECT_EQ (messages.indexOf ("XHalvoranCPUDataLoadMessage->XreadDataSegment: Null payload. Command aborted!", false, 3), 3);
    EXPECT_TRUE (messages.contains ("XHalvoranCPUDataLoadMessage->XgetDataSegmentSizeAndBufferFromMessage: Null "
                                    "payload. Command aborted!"));
}

//==============================================================================
TEST (HalvoranCPUDataLoad, PCDataMustFitTheCallersBufferWithoutWrapping)
{
    const auto data = makeImage (100);

    struct Case { const char* name; size_t bufferSize; juce::uint32 size; bool fits; };
    // This frame needs 62 bytes besides its data, so 100 bytes of data need exactly 162. For
    // 0xFFFFFFF0 the sum wraps to 46 in 32 bits, and for 0xFFFFFFFF to 61; both would seem to fit,
    // so the check must not rely on a wrapped sum.
    const Case cases[] = {
        { "exactly the frame", 162, 100, true },
        { "one byte short", 161, 100, false },
        { "a size that wraps 32 bits", 162, 0xFFFFFFF0u, false },
        { "the largest size", 162, 0xFFFFFFFFu, false },
    };

    for (const auto& c : cases)
    {
        std::vector<juce::uint8> buffer (c.bufferSize, 0);
        XHalvoranCPUPCDataLoadMessage message;
        ASSERT_TRUE (receive (message, buffer)) << c.name;
        // The message writes straight into the bound buffer, so this copy is needed to prove that
        // a refused load wrote nothing.
        const auto before = buffer;
        XLogCapture log;

        EXPECT_EQ (message.XloadData ("show.bin", data.data(), c.size), c.fits) << c.name;

        if (! c.fits)
        {
            EXPECT_EQ (buffer, before) << c.name;
            EXPECT_TRUE (log.hasMessage ("XHalvoranCPUPCDataLoadMessage->XloadData: Data larger than buffer. Command aborted!"))
                << c.name;
        }
    }
}

TEST (HalvoranCPUDataLoad, AReceivedPCDataFrameIsReadInPlaceWhenItsSizeFitsTheBuffer)
{
    const auto data = makeImage (100);
    std::vector<juce::uint8> buffer (162, 0);
    XHalvoranCPUPCDataLoadMessage writer;
    ASSERT_TRUE (receive (writer, buffer));
    // The name has exactly 32 characters and fills its field, so reading it back must stop at the
    // field's end without looking for a terminator.
    ASSERT_TRUE (writer.XloadData ("a-file-name-that-fills-the-field", data.data(), 100));
    ASSERT_EQ (writer.XupdateExtendedMessageLengthAndCRC(), 160u);

    XHalvoranCPUPCDataLoadMessage reader;
    ASSERT_TRUE (receive (reader, buffer));

    juce::String name;
    juce::uint8* view = nullptr;
    juce::uint32 size = 0;
    EXPECT_TRUE (reader.XgetDataSizeAndBufferFromMessage (name, view, size));
    EXPECT_EQ (name, "a-file-name-that-fills-the-field") << "32 bytes, no terminator";
    // The size is a 32-bit value at offset 57 and the data follows it at 61. The view points into
    // the buffer, so it shares the buffer's lifetime.
    EXPECT_EQ (view, buffer.data() + 61);
    EXPECT_EQ (size, 100u);

    // With 62 bytes around the data, 101 needs 163 bytes and is one too many for the buffer. The
    // other two wrap in 32 bits: 0xFFFFFFC2 + 62 gives 0 and 0xFFFFFFFF + 62 gives 61.
    for (const juce::uint32 forged : { 101u, 0xFFFFFFC2u, 0xFFFFFFFFu })
    {
        // The reader is still bound to this buffer, so the changed size takes effect without
        // another receive.
        HalvoranFrame::writeUInt32 (buffer.data() + 57, forged);
        XLogCapture log;

        EXPECT_FALSE (reader.XgetDataSizeAndBufferFromMessage (name, view, size)) << forged;
        EXPECT_EQ (view, nullptr) << forged;
        EXPECT_EQ (size, 0u) << forged;
        EXPECT_TRUE (log.hasMessage ("XHalvoranCPUPCDataLoadMessage->XgetDataSizeAndBufferFromMessage: Data size "
                                     "larger than buffer. Command aborted!")) << forged;
        // The length update relies on the same size field and returns 0 when that size cannot fit,
        // so callers can recognise the failure.
        EXPECT_EQ (reader.XupdateExtendedMessageLengthAndCRC(), 0u) << forged;
    }
}
