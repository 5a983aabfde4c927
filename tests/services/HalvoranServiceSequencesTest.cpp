/*
 * Drives XHalvoranService against a fake device on the network and compares the exact frames, log
 * lines and progress calls each transfer leaves behind. Image and file transfers run as a begin
 * frame, numbered data frames and an end frame, while parameter reads and writes take a single
 * frame or, for long lists, several. The device collects the frames it receives, and the fixture's
 * call log collects progress and value callbacks; both keep growing during a test, so loops over
 * cases clear the log or compare only the newly added frames. The helpers at the top turn frames
 * into short strings, so a whole transfer can be compared as one list. Clients have to be started
 * before a transfer, and a parameter maker has to exist before replied values can be handed on.
 */
#include "HalvoranServiceTestSupport.h"

#include "transport/compact/XHalvoranCPUDataLoadMessages.h"

#include "XFakeTextLookup.h"
#include "XLogCapture.h"

using namespace HalvoranServiceTest;

namespace
{
    using HalvoranServiceSequences = ServiceFixture;

    const juce::String sequenceOrigin ("XHalvoranService->xtcpSendCommandSequenceAndGetReply: ");

    // The i / 251 term keeps segments distinguishable. As 1024 * 13 is a multiple of 256, i * 13
    // alone would repeat in each 1024-byte segment, and swapped segments would go unnoticed. With
    // seed 1, byte 0 is 1, byte 1024 is 1 + 4 = 5 and byte 2048 is 1 + 8 = 9. Sums above 255 wrap
    // in the cast.
    Bytes pattern (size_t size, juce::uint8 seed = 1)
    {
        Bytes bytes (size);

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (juce::uint8) (seed + i * 13 + i / 251);

        return bytes;
    }

    // Reads two bytes, high byte first. An offset too close to the end gives 0xFFFF instead of
    // reading outside the frame, so a frame that is too short shows up as 65535 in a failed
    // comparison.
    juce::uint16 field (const Bytes& frame, size_t offset)
    {
        return offset + 1 < frame.size() ? (juce::uint16) ((frame[offset] << 8) | frame[offset + 1]) : juce::uint16 { 0xFFFF };
    }

    /** "command pPreset sSequence nBytes" of a CPU frame: n counts the bytes behind the CPU header. */
    std::string summary (const Bytes& frame)
    {
        // The length at offset 1 counts 24 bytes besides the data, so a begin frame with one data
        // byte has length 25 and gives n1. The subtraction is done in int, so a length below 24
        // shows as a negative number rather than wrapping.
        return std::to_string (field (frame, 19)) + " p" + std::to_string (field (frame, 21)) + " s"
             + std::to_string (field (frame, 23)) + " n" + std::to_string ((int) field (frame, 1) - 24);
    }

    std::vector<std::string> summaries (const std::vector<Bytes>& frames)
    {
        std::vector<std::string> result;

        for (const auto& frame : frames)
            result.push_back (summary (frame));

        return result;
    }

    /** The data bytes of the frames of the data command, in order. */
    Bytes dataOf (const std::vector<Bytes>& frames, juce::uint16 command)
    {
        Bytes data;

        // Data starts at offset 25, and the frame's last byte is not part of it. Joining the
        // pieces in order of arrival lets a test compare them with the whole source image, which
        // shows lost, doubled or reordered segments.
        for (const auto& frame : frames)
            if (field (frame, 19) == command)
                data.insert (data.end(), frame.begin() + 25, frame.end() - 1);

        return data;
    }

    std::vector<std::string> progressOf (const CallLog& log)
    {
        std::vector<std::string> entries;

        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test that leaves out the other entries of the shared log, such as the "Data"
        // ones.
        for (const auto& entry : log.get())
            if (entry.rfind ("Progress ", 0) == 0)
                entries.push_back (entry);

        return entries;
    }

    // The flags bring their own leading space, as in " first last", and are empty for a middle
    // segment. The tests that compare this text create an XFakeTextLookup first, and the row
    // number tells loading from reading back: 257 against 258 for a netlist.
    std::string progress (const std::string& flags, int row, const std::string& fraction)
    {
        return "Progress " + hex (deviceKey) + flags + " 'GUI row " + std::to_string (row) + "' " + fraction;
    }
}

//==============================================================================
TEST_F (HalvoranServiceSequences, AnImageIsLoadedInNumberedSegmentsBetweenBeginAndEnd)
{
    XFakeTextLookup texts;
    startClients();
    // 2500 bytes make two full segments of 1024 and a last one of 452, so one transfer covers a
    // first, a middle and a last segment.
    const auto image = pattern (2500);

    ASSERT_TRUE (service().XloadNetlistToDevice (&receiver, image.data(), (juce::uint32) image.size()));

    const auto frames = device.getTcpFrames();
    EXPECT_EQ (summaries (frames), (std::vector<std::string> { "20 p0 s0 n1", "22 p0 s0 n1024", "22 p0 s1 n1024",
                                                              "22 p0 s2 n452", "24 p0 s0 n0" }));
    ASSERT_FALSE (frames.empty());
    EXPECT_EQ (frames.front()[25], 0) << "load type";
    EXPECT_EQ (dataOf (frames, 22), image);

    // The expected fractions follow index / (segments - 1): 0/2, 1/2 and 2/2 for three segments.
    EXPECT_EQ (progressOf (log), (std::vector<std::string> { progress (" first", 257, "0.00"), progress ("", 257, "0.50"),
                                                            progress (" last", 257, "1.00") }));

    // Every frame of the transfer went over the one connection lent for the device.
    EXPECT_EQ (device.getTcpAcceptedCount(), 1);
}

// Exactly 1024 bytes must give one full segment and no empty second one. With a single segment
// index / (segments - 1) would be 0 / 0, so the expected progress is 1.00, with both flags in the
// same call.
TEST_F (HalvoranServiceSequences, ATransferOfOneSegmentIsFirstLastAndComplete)
{
    XFakeTextLookup texts;
    startClients();
    const auto image = pattern (1024);

    ASSERT_TRUE (service().XloadNetlistToDevice (&receiver, image.data(), (juce::uint32) image.size()));

    EXPECT_EQ (summaries (device.getTcpFrames()), (std::vector<std::string> { "20 p0 s0 n1", "22 p0 s0 n1024", "24 p0 s0 n0" }));
    EXPECT_EQ (progressOf (log), std::vector<std::string> { progress (" first last", 257, "1.00") });
}

// Clients are started here, so a refusal comes from the arguments and not from a missing
// connection. Several cases claim far more bytes than the 100 in the image, which works only
// because the service refuses before it touches the data.
TEST_F (HalvoranServiceSequences, TransfersThatCannotBeNumberedAreRefusedBeforeAnythingIsSent)
{
    startClients();
    const auto image = pattern (100);
    const juce::String fileOrigin ("XHalvoranService->xtcpSendFileLoadCommandSequenceAndGetReply: ");

    // Each case holds its own call, since the refusals are reached through different public
    // methods, and the log line expected from it.
    struct Case
    {
        const char* name;
        std::function<bool (XHalvoranService&, const XDeviceID&)> transfer;
        juce::String line;
    };

    // The segment count is the size divided by the segment size, rounded up. For the large file,
    // 65536 * 4096 + 1 = 268435457 bytes need 65536 full segments and one more for the last byte,
    // so 65537.
    const Case cases[] = {
        { "no data", [&] (XHalvoranService& s, const XDeviceID& r) { return s.XloadNetlistToDevice (&r, image.data(), 0); },
          sequenceOrigin + "Number of segment is less than or equal zero" },
        // A 16-bit count would wrap to 0 here, and to 1 segment below, calling the transfer done.
        { "65536 segments", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadFirmwareToDevice (&r, image.data(), 65536, 1); },
          sequenceOrigin + "Number of segment is less than or equal zero" },
        { "65537 segments", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadFirmwareToDevice (&r, image.data(), 65537, 1); },
          sequenceOrigin + "Number of segment is less than or equal zero" },
        { "segment size 0", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadFirmwareToDevice (&r, image.data(), 100, 0); },
          sequenceOrigin + "Number of segment is less than or equal zero" },
        { "a file of no bytes", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadSiteManagerConfigToDevice (&r, "a.xml", "hash", image.data(), 0); },
          fileOrigin + "Number of segment is less than or equal zero" },
        { "a file of 65537 segments", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadSiteManagerConfigToDevice (&r, "a.xml", "hash", image.data(), 65536u * 4096u + 1u); },
          fileOrigin + "Number of segment is less than or equal zero" },
        { "an unknown direction", [&] (XHalvoranService& s, const XDeviceID& r)
          {
              // None of the load and read methods used here takes a direction, so this case
              // prepares its own message and calls the common sequence method directly with the
              // type 7.
              XHalvoranCPUNetlistLoadMessage message;
              juce::uint16 position = 0;
              message.XinitializeMessage (position, nullptr, 0);
              message.XloadCommand (22, 0, 0);
              return s.xtcpSendCommandSequenceAndGetReply (&r, 7, 20, 24, 1024, message, nullptr, 100, false, 257);
          },
          sequenceOrigin + "Invalid Sequence Type:7" },
    };

    for (const auto& c : cases)
    {
        // Many cases expect the same text, so each gets a new capture; otherwise the line of an
        // earlier case could satisfy a later one.
        XLogCapture capture (1);
        EXPECT_FALSE (c.transfer (service(), receiver)) << c.name;
        EXPECT_TRUE (capture.hasMessage (c.line)) << c.name << "\n" << capture.getMessages().joinIntoString ("\n");
    }

    // Checked once after the loop, this covers all the cases together: not even a begin frame may
    // have gone out, and no progress may have been reported.
    EXPECT_TRUE (nothingReachedTheDeviceOverTcp());
    EXPECT_TRUE (log.get().empty());
}

TEST_F (HalvoranServiceSequences, ATransferEndsAtItsFirstFailedFrameWithoutEndFrame)
{
    startClients();
    const auto image = pattern (2500);

    // The codes answer the frames in order, 0 for success and 5 for failure. With { 0, 0, 5 } the
    // begin frame and segment 0 succeed and segment 1 fails.
    struct Case
    {
        const char* name;
        std::vector<juce::uint8> codes;
        std::vector<std::string> frames;
        juce::String line;
        size_t progressCalls;
    };

    // Progress is reported after a segment has been accepted, so a failure at segment 1 leaves one
    // call. When only the end frame fails, all three calls have been made, the last with 1.00, and
    // the transfer still returns false: complete progress alone does not mean success.
    const Case cases[] = {
        { "the begin frame", { 5 }, { "20 p0 s0 n1" }, sequenceOrigin + "Error sending begin message:20", 0 },
        { "the second segment", { 0, 0, 5 }, { "20 p0 s0 n1", "22 p0 s0 n1024", "22 p0 s1 n1024" },
          sequenceOrigin + "Failed to send load command at segment:1", 1 },
        { "the end frame", { 0, 0, 0, 0, 5 },
          { "20 p0 s0 n1", "22 p0 s0 n1024", "22 p0 s1 n1024", "22 p0 s2 n452", "24 p0 s0 n0" },
          sequenceOrigin + "Error sending end message:24", 3 },
    };

    for (const auto& c : cases)
    {
        // The device keeps the frames of the earlier cases, so the count taken here marks where
        // this case's frames begin.
        const auto before = device.getTcpFrames().size();
        log.clear();
        device.queueResultCodes (c.codes);
        XLogCapture capture (1);

        EXPECT_FALSE (service().XloadNetlistToDevice (&receiver, image.data(), (juce::uint32) image.size())) << c.name;

        const auto all = device.getTcpFrames();
        EXPECT_EQ (summaries (std::vector<Bytes> (all.begin() + (std::ptrdiff_t) before, all.end())), c.frames) << c.name;
        EXPECT_TRUE (capture.hasMessage (c.line)) << c.name << "\n" << capture.getMessages().joinIntoString ("\n");
        EXPECT_EQ (progressOf (log).size(), c.progressCalls) << c.name;
    }
}

// The clients are deliberately not started. Sending and reading back a netlist share one log line
// and the file transfer has its own, so the count of three is what shows that each call reported
// its failure.
TEST_F (HalvoranServiceSequences, WithoutTCPClientNoTransferBegins)
{
    XLogCapture capture (1);
    const auto image = pattern (10);
    juce::uint8 room[10] = {};

    EXPECT_FALSE (service().XloadNetlistToDevice (&receiver, image.data(), 10));
    EXPECT_FALSE (service().XreadNetlistFromDevice (&receiver, room, 10));
    EXPECT_FALSE (service().XloadSiteManagerConfigToDevice (&receiver, "a.xml", "hash", image.data(), 10));

    EXPECT_EQ (capture.getMessages().size(), 3);
    EXPECT_TRUE (capture.hasMessage (sequenceOrigin + "cannot obtain TCP client! Message sending abort"));
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->xtcpSendFileLoadCommandSequenceAndGetReply: cannot obtain TCP "
                                     "client! Message sending abort"));
}

//==============================================================================
TEST_F (HalvoranServiceSequences, AnImageIsReadBackSegmentBySegment)
{
    XFakeTextLookup texts;
    startClients();
    const auto image = pattern (2500, 9);

    // Without resizing the holder awaits whole segments: the device pads the last one.
    device.serveImage (21, image, 1024, true);
    // The room has exactly the size of the image. The padded last reply carries 1024 bytes, of
    // which only 452 still fit, so the service has to cut the padding off when it copies.
    Bytes room (image.size());

    ASSERT_TRUE (service().XreadNetlistFromDevice (&receiver, room.data(), (juce::uint32) room.size()));
    EXPECT_EQ (room, image);
    // The requests for segments carry no data (n0), only the sequence number of the wanted
    // segment; the bytes come in the replies.
    EXPECT_EQ (summaries (device.getTcpFrames()), (std::vector<std::string> { "19 p0 s0 n1", "21 p0 s0 n0", "21 p0 s1 n0",
                                                                             "21 p0 s2 n0", "23 p0 s0 n0" }));
    EXPECT_EQ (progressOf (log), (std::vector<std::string> { progress (" first", 258, "0.00"), progress ("", 258, "0.50"),
                                                            progress (" last", 258, "1.00") }));
}

TEST_F (HalvoranServiceSequences, AZipFirmwareReadBackAwaitsExactlyEachSegment)
{
    startClients();
    const auto image = pattern (5000, 4);

    // Replies exactly as long as each segment: a holder of the whole segment size would wait in vain for the last.
    device.serveImage (35, image, 4096, false);
    Bytes room (image.size());

    // 5000 bytes split into 4096 and 904. Waiting for a full second segment would miss 3192 bytes
    // until the reply wait ran out, so the elapsed time is checked as well as the data.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (service().XreadZipFirmwareFromDevice (&receiver, room.data(), (juce::uint32) room.size(), 4096));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, (double) replyWait);

    EXPECT_EQ (room, image);
    EXPECT_EQ (summaries (device.getTcpFrames()), (std::vector<std::string> { "33 p0 s0 n1", "35 p0 s0 n0", "35 p0 s1 n0",
                                                                             "37 p0 s0 n0" }));
}

// Segments 0 and 1 arrive correctly and the answer to segment 2 is wrong in a different way each
// time. What was already read must stay in the buffer, and nothing of the wrong answer may be
// copied.
TEST_F (HalvoranServiceSequences, AReadBackSegmentThatIsNotTheOneAskedForEndsTheTransferUntouched)
{
    startClients();
    const auto image = pattern (2500, 9);
    device.serveImage (21, image, 1024, true);

    struct Case
    {
        const char* name;
        juce::uint16 answeredNumber;
        bool shortData;
    };

    // The middle case is the dangerous one for the buffer: segment 0 brings 1024 bytes where only
    // 452 are left. In the last case the number is right, so only the check of the length can
    // catch it.
    const Case cases[] = {
        { "segment 3 for 2", 3, false },
        { "the full segment 0 for the short last one", 0, false },
        { "fewer bytes than the segment", 2, true },
    };

    for (const auto& c : cases)
    {
        device.renumberSegment (2, c.answeredNumber);

        // Steps in only for the short-data case, and there only for the request with command 21
        // and sequence 2; an empty result leaves the other requests to the image served above.
        const auto answering = device.answerWith ([&] (const Bytes& frame) -> std::optional<Bytes>
        {
            if (! c.shortData || field (frame, 19) != 21 || field (frame, 23) != 2)
                return std::nullopt;

            // Three 16-bit values, high byte first: command 21, preset 0 and sequence 2. The 100
            // bytes that follow are the correct ones from offset 2048, so the reply differs from a
            // good one in nothing but its length.
            const juce::uint8 header[] { 0, 21, 0, 0, 0, 2 };
            Bytes payload (sizeof (header) + 100);
            std::copy (image.begin() + 2048, image.begin() + 2148,
                       std::copy (std::begin (header), std::end (header), payload.begin()));
            return device.reply (frame, 1, 0, payload);
        });

        const auto before = device.getTcpFrames().size();
        XLogCapture capture (1);

        // Exactly the image's room: a segment written past it is caught.
        Bytes room (image.size(), 0xEE);
        EXPECT_FALSE (service().XreadNetlistFromDevice (&receiver, room.data(), (juce::uint32) room.size())) << c.name;
        EXPECT_TRUE (capture.hasMessage (sequenceOrigin + "return buffer wrong at segment:2"))
            << c.name << "\n" << capture.getMessages().joinIntoString ("\n");

        // The first 2048 bytes equal the image, and the remaining 2500 - 2048 = 452 still hold the
        // filler 0xEE, so even a partial copy of the rejected segment would show.
        EXPECT_EQ (Bytes (room.begin(), room.begin() + 2048), Bytes (image.begin(), image.begin() + 2048)) << c.name;
        EXPECT_EQ (Bytes (room.begin() + 2048, room.end()), Bytes (452, 0xEE)) << c.name;

        // The list stops at the request for segment 2: after a wrong reply no end frame (command
        // 23) is sent.
        const auto all = device.getTcpFrames();
        EXPECT_EQ (summaries (std::vector<Bytes> (all.begin() + (std::ptrdiff_t) before, all.end())),
                   (std::vector<std::string> { "19 p0 s0 n1", "21 p0 s0 n0", "21 p0 s1 n0", "21 p0 s2 n0" }))
            << c.name;

        service().getTCPClient()->XnetworkTimerCallback();
    }
}

// 5000 bytes give segments of 4096 and 904. The begin frame is much longer than that of an image,
// as its 156 data bytes carry the file's name, hash and size.
TEST_F (HalvoranServiceSequences, AFileIsLoadedAfterABeginFrameNamingIt)
{
    XFakeTextLookup texts;
    startClients();
    const auto file = pattern (5000, 2);

    ASSERT_TRUE (service().XloadSiteManagerConfigToDevice (&receiver, "config.xml", "abc123", file.data(),
                                                           (juce::uint32) file.size()));

    const auto frames = device.getTcpFrames();
    EXPECT_EQ (summaries (frames), (std::vector<std::string> { "61 p0 s0 n156", "63 p0 s0 n4096", "63 p0 s1 n904",
                                                              "65 p0 s0 n0" }));
    ASSERT_FALSE (frames.empty());
    // Offsets in the frame are 25 higher than in the data: the name starts at data byte 0 and is
    // followed by a zero, the hash starts at 120 and the size at 152. The size is four bytes, high
    // byte first, so 5000 is 00 00 13 88, and it ends the data at 156.
    EXPECT_EQ (juce::String ((const char*) frames[0].data() + 25, 10), "config.xml");
    EXPECT_EQ (frames[0][35], 0);
    EXPECT_EQ (juce::String ((const char*) frames[0].data() + 145, 6), "abc123");
    EXPECT_EQ (toHex (frames[0], 177, 4), "00 00 13 88");
    EXPECT_EQ (dataOf (frames, 63), file);
    EXPECT_EQ (progressOf (log), (std::vector<std::string> { progress (" first", 281, "0.00"),
                                                            progress (" last", 281, "1.00") }));
}

//==============================================================================
TEST_F (HalvoranServiceSequences, OneParameterIsWrittenAndReadWithItsAddressRecord)
{
    ScopedParameterMaker maker;
    startClients();
    // The numbers differ from one another, and the address has two different bytes, so a swapped
    // field or byte order changes the expected hexadecimal text.
    XFakeAddressedParameter gain ("GainA", 3, 0x0102, 4, 5, 6);

    ASSERT_TRUE (service().XsendDSPWriteCommand (&receiver, &gain, 0x01020304));

    int value = 0;
    XFakeAddressedParameter asked ("GainA", 3, 0x0102, 4, 5, 6);
    ASSERT_TRUE (service().XsendDSPReadCommand (&receiver, &asked, value));
    // The fake device makes its value from the address and the last number of the record: 0x0102 *
    // 256 + 6 = 66054. That ties the reply to the parameter asked for.
    EXPECT_EQ (value, 0x0102 * 256 + 6);

    const auto frames = device.getTcpFrames();
    ASSERT_EQ (frames.size(), 2u);
    EXPECT_EQ (toHex (frames[0], 1, 2), "00 24");
    // After two zero bytes come the name, filled with zeros to 8 bytes, one byte 03, the address,
    // three single bytes and the 4-byte value. A write sets the top bit of the address, turning 01
    // 02 into 81 02; the read below keeps 01 02 and has no value, which makes it 4 bytes shorter.
    EXPECT_EQ (toHex (frames[0], 17, 20), "00 00 47 61 69 6E 41 00 00 00 03 81 02 04 05 06 01 02 03 04");
    EXPECT_EQ (toHex (frames[1], 1, 2), "00 20");
    EXPECT_EQ (toHex (frames[1], 17, 16), "00 00 47 61 69 6E 41 00 00 00 03 01 02 04 05 06");

    // One entry for two exchanges: the read hands its value on, the write does not.
    EXPECT_EQ (log.get(), std::vector<std::string> { "Data " + hex (deviceKey) + " GainA 3 0102 4 5 6 keyed:0 = 66054" });
}

TEST_F (HalvoranServiceSequences, AReadWithoutIdentifierHandsOnTheRepliedParameterOrNothing)
{
    startClients();

    // The device names the parameter it answers for.
    const auto answering = device.answerWith ([this] (const Bytes& frame) -> std::optional<Bytes>
    {
        return device.reply (frame, 0, 0,
                             XFakeCompactDevice::writeRecord (XFakeCompactDevice::addressRecord ("Mix", 2, 0x0007, 1, 0, 3),
                                                              0x1234));
    });

    // Starts at a value the device does not send, so an untouched variable can be told from one
    // that was written.
    int value = 17;

    // No maker: the exchange is made, but there is nothing to read the value into.
    EXPECT_TRUE (service().XsendDSPReadCommand (&receiver, nullptr, value));
    EXPECT_EQ (value, 17);
    EXPECT_TRUE (log.get().empty());

    // From here on a maker exists, so the same call can build the parameter named in the reply and
    // hand on 0x1234, which is 4660.
    ScopedParameterMaker maker;
    EXPECT_TRUE (service().XsendDSPReadCommand (&receiver, nullptr, value));
    EXPECT_EQ (value, 0x1234);
    EXPECT_EQ (log.get(), std::vector<std::string> { "Data " + hex (deviceKey) + " Mix 2 0007 1 0 3 keyed:0 = 4660" });

    const auto frames = device.getTcpFrames();
    ASSERT_EQ (frames.size(), 2u);
    // The maker matters only for the reply: both requests are byte for byte the same.
    EXPECT_EQ (frames[0], frames[1]);
}

TEST_F (HalvoranServiceSequences, AFailedParameterExchangeIsReportedAndNothingIsHandedOn)
{
    startClients();
    XFakeAddressedParameter gain ("GainA", 3, 0x0102, 4, 5, 6);
    XLogCapture capture (1);
    int value = 17;

    EXPECT_FALSE (service().XsendDSPWriteCommand (nullptr, &gain, 1));
    // Queued after the call without a receiver, so the two failures meet the write and the read
    // that follow.
    device.queueResultCodes ({ 5, 5 });
    EXPECT_FALSE (service().XsendDSPWriteCommand (&receiver, &gain, 1));
    EXPECT_FALSE (service().XsendDSPReadCommand (&receiver, &gain, value));

    EXPECT_EQ (value, 17);
    EXPECT_TRUE (log.get().empty());
    const auto messages = capture.getMessages();
    // The same line is expected twice, once for the missing receiver and once for the code 5 from
    // the device, so the messages are counted instead of just searched.
    EXPECT_EQ (std::count (messages.begin(), messages.end(),
                           "XHalvoranService->XsendDSPWriteCommand: Error sending DSP write command. Send Aborted!"),
               2);
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!"));
}

TEST_F (HalvoranServiceSequences, AListedReadAsksInFramesOfSeventyAndHandsOnEveryValue)
{
    ScopedParameterMaker maker;
    startClients();

    // The list holds plain pointers, while this vector owns the objects. Each is allocated
    // separately, so the pointers stay valid when the vector grows, and the vector has to outlive
    // the read.
    std::vector<std::unique_ptr<XFakeAddressedParameter>> parameters;
    juce::Array<DSPParameterView*> list;

    for (int k = 0; k < 150; ++k)
    {
        parameters.push_back (std::make_unique<XFakeAddressedParameter> ("M", 1, (juce::uint16) k, 0, 0, (juce::uint8) k));
        list.add (parameters.back().get());
    }

    ASSERT_TRUE (service().XsendDSPReadCommand (&receiver, list));

    const auto frames = device.getTcpFrames();
    ASSERT_EQ (frames.size(), 3u);

    for (size_t i = 0; i < frames.size(); ++i)
    {
        // 150 parameters split into 70 + 70 + 10. Each takes a 14-byte record without a value, so
        // the length is 20 + 14 * 70 = 1000 for the full frames and 160 for the last.
        const int count = i < 2 ? 70 : 10;
        EXPECT_EQ (frames[i][17], 2) << i;
        EXPECT_EQ (field (frames[i], 19), count) << i;
        EXPECT_EQ (field (frames[i], 1), 20 + 14 * count) << i;
    }

    const auto entries = log.get();
    ASSERT_EQ (entries.size(), 150u);
    EXPECT_EQ (entries.front(), "Data " + hex (deviceKey) + " M 1 0000 0 0 0 keyed:1 = 0");
    // Entry 70 is the first one of the second frame. Its key is 71, so keys count from 1 through
    // the whole list and do not start again with each frame; address 0x0046 is 70 as well.
    EXPECT_EQ (entries[70], "Data " + hex (deviceKey) + " M 1 0046 0 0 70 keyed:71 = " + std::to_string (70 * 256 + 70));
    EXPECT_EQ (entries.back(), "Data " + hex (deviceKey) + " M 1 0095 0 0 149 keyed:150 = " + std::to_string (149 * 256 + 149));
}

TEST_F (HalvoranServiceSequences, AListOfOtherKindsStillAsksOnceWithCountZero)
{
    ScopedParameterMaker maker;
    startClients();

    XFakeAddressedParameter a ("A", 1, 1, 0, 0, 1), b ("B", 1, 2, 0, 0, 2);
    // With both parameters marked as other kinds and a null between them, no entry is left to ask
    // for. The read still succeeds and sends one frame with count 0 and length 0x14, the bare 20
    // bytes without a record.
    a.deviceParameter = b.deviceParameter = false;

    ASSERT_TRUE (service().XsendDSPReadCommand (&receiver, juce::Array<DSPParameterView*> { &a, nullptr, &b }));

    const auto frames = device.getTcpFrames();
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (toHex (frames[0], 1, 2), "00 14");
    EXPECT_EQ (toHex (frames[0], 17, 4), "02 00 00 00");
    EXPECT_TRUE (log.get().empty());
}

// The 10 letters of "Compressor" exceed the 8-byte field. In spite of the logged "Send Aborted!"
// only that parameter is dropped: the call returns true and the others are read.
TEST_F (HalvoranServiceSequences, AListedReadLeavesOutAParameterWhoseModuleNameWouldBeCutAndReadsTheOthers)
{
    ScopedParameterMaker maker;
    startClients();

    XFakeAddressedParameter a ("A", 1, 1, 0, 0, 1), longer ("Compressor", 1, 2, 0, 0, 2), b ("B", 1, 3, 0, 0, 3);
    XLogCapture capture (1);
    ASSERT_TRUE (service().XsendDSPReadCommand (&receiver, juce::Array<DSPParameterView*> { &a, &longer, &b }));

    const auto frames = device.getTcpFrames();
    ASSERT_EQ (frames.size(), 1u);
    EXPECT_EQ (field (frames[0], 19), 2) << "two records";
    EXPECT_EQ (toHex (frames[0], 21, 1), "41");
    // The second record starts 14 bytes after the first, at 21 + 14 = 35. Finding "B" there shows
    // that the skipped parameter leaves no gap.
    EXPECT_EQ (toHex (frames[0], 35, 1), "42") << "the third parameter takes the second record";
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XsendDSPReadCommand: Module definition name \"Compressor\" does not "
                                     "fit the 8-byte name field. Send Aborted!"));
    EXPECT_EQ (log.get().size(), 2u);
}

TEST_F (HalvoranServiceSequences, AListedReadNeedsEntriesAndAParameterMaker)
{
    startClients();
    XLogCapture capture (1);
    XFakeAddressedParameter a ("A", 1, 1, 0, 0, 1);

    // There is no maker for this call either, so the empty log shows that an empty list is turned
    // down silently, before the maker is missed.
    EXPECT_FALSE (service().XsendDSPReadCommand (&receiver, juce::Array<DSPParameterView*>()));
    EXPECT_TRUE (capture.getMessages().isEmpty());

    EXPECT_FALSE (service().XsendDSPReadCommand (&receiver, juce::Array<DSPParameterView*> { &a }));
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XsendDSPReadCommand: No DSP parameter maker. Read aborted!"));

    EXPECT_TRUE (nothingReachedTheDeviceOverTcp());
}

// The text is built from the same frame a real exchange would use, yet nothing may be sent,
// neither over UDP nor over TCP.
TEST_F (HalvoranServiceSequences, TheFramesOfAReadAndAWriteAreShownAsLowerCaseHexadecimal)
{
    ASSERT_TRUE (start());
    XFakeAddressedParameter gain ("GainA", 3, 0x0102, 4, 5, 6);

    auto expected = XFakeCompactDevice::frame (ownMac, deviceMac, 0, 0,
        XFakeCompactDevice::writeRecord (XFakeCompactDevice::addressRecord ("GainA", 3, 0x8102, 4, 5, 6), 7));
    // Byte 4 has to be set before the checksum is worked out and stored in byte 3; in the other
    // order the checksum would belong to a different frame.
    expected[4] = 1;
    expected[3] = XFakeCompactDevice::checksum (expected);

    juce::String expectedText;

    // Each byte becomes two digits and a space, the last one included, so a text has three
    // characters per byte.
    for (auto b : expected)
        expectedText << juce::String::toHexString ((int) b).paddedLeft ('0', 2) << " ";

    // Holds old text on purpose: the result has to replace it, not be appended.
    juce::String text ("old");
    EXPECT_TRUE (service().XobtainDSPWriteCommandString (&receiver, &gain, 7, text));
    EXPECT_EQ (text, expectedText);

    EXPECT_TRUE (service().XobtainDSPReadCommandString (&receiver, &gain, text));
    // The read frame has 34 bytes, two more than its length field 00 20 (32) says, giving 102
    // characters.
    EXPECT_EQ (text.length(), 34 * 3);
    EXPECT_TRUE (text.startsWith ("04 00 20 "));

    // A failed call empties the text as well, so the read text from the call before cannot be
    // taken for a result.
    EXPECT_FALSE (service().XobtainDSPReadCommandString (nullptr, &gain, text));
    EXPECT_TRUE (text.isEmpty());

    EXPECT_TRUE (nothingReachedTheDeviceOverUdp());
    EXPECT_TRUE (nothingReachedTheDeviceOverTcp());
}
