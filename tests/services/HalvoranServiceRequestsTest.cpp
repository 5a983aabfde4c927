/*
 * Drives the service's requests against a fake device on the loopback address and checks the bytes
 * it recorded, the values handed back and the log. A typical test starts the clients, scripts the
 * device's answers (a queued result code, an answering function or a served image), calls the
 * service, then inspects the captured frames. The fixture supplies the service, the receiver, the
 * device and the progress log. Frames pile up in the device for the length of a test, so looped
 * cases must count or slice from where they began.
 */
#include "HalvoranServiceTestSupport.h"

#include "foundation/XSystemSettings.h"
#include "text/XTextTableLookup.h"

#include "XFakeRackDevice.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"

#include <cstring>

using namespace HalvoranServiceTest;

namespace
{
    using HalvoranServiceRequests = ServiceFixture;

    // Reads two bytes as a big-endian number. The offsets used below are 1 for the length, 19 for
    // the command, 21 for the preset, 23 for the segment and 25 for the start of the payload.
    juce::uint16 field (const Bytes& frame, size_t offset)
    {
        // A frame too short for the field gives 0xFFFF, so a truncated frame fails a comparison
        // instead of being read past its end. An extended frame really holds FF FF at offset 1, so
        // there the value does not mean a short frame.
        return offset + 1 < frame.size() ? (juce::uint16) ((frame[offset] << 8) | frame[offset + 1]) : juce::uint16 { 0xFFFF };
    }

    // Condenses a frame to command, preset, segment and payload size, so that a whole exchange can
    // be compared as a list of strings. A request for segment 3 of preset 70 reads "45 p70 s3 n0".
    std::string summary (const Bytes& frame)
    {
        // A frame without payload has 24 in its length field, so subtracting 24 leaves the payload
        // size: a 1024-byte segment has 1048 there and prints n1024. This holds for ordinary
        // frames only, since an extended frame keeps its length elsewhere.
        return std::to_string (field (frame, 19)) + " p" + std::to_string (field (frame, 21)) + " s"
             + std::to_string (field (frame, 23)) + " n" + std::to_string ((int) field (frame, 1) - 24);
    }

    // Keeps the order in which the device recorded the frames, so comparing the result checks the
    // sequence as well as the contents.
    std::vector<std::string> summaries (const std::vector<Bytes>& frames)
    {
        std::vector<std::string> result;

        for (const auto& frame : frames)
            result.push_back (summary (frame));

        return result;
    }

    // Fills a buffer with repeatable bytes; a different seed gives different contents, so data
    // from one test is not mistaken for another's.
    Bytes pattern (size_t size, juce::uint8 seed = 1)
    {
        Bytes bytes (size);

        // The step of 11 alone repeats after 256 bytes, which would make segments of 256, 512 or
        // 1024 bytes identical. The i / 253 term shifts each repetition: with seed 1, bytes 0, 256
        // and 512 are 1, 2 and 3. A swapped or repeated segment therefore shows up in a
        // comparison.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (juce::uint8) (seed + i * 11 + i / 253);

        return bytes;
    }

    // Reads a fixed-width text field out of a frame. It stops at the first zero, at the field's
    // width or at the frame's end, so a text that fills its field needs no terminator and an empty
    // frame gives an empty text.
    std::string textAt (const Bytes& frame, size_t offset, size_t width)
    {
        std::string text;

        for (size_t i = offset; i < offset + width && i < frame.size() && frame[i] != 0; ++i)
            text += (char) frame[i];

        return text;
    }

    /** A CPU payload: the header, then the rest. */
    Bytes cpuPayload (juce::uint16 command, juce::uint16 preset, const Bytes& rest = {})
    {
        // Six bytes: command and preset, both high byte first, then two zeros where a request
        // frame carries its segment number.
        const juce::uint8 header[] { (juce::uint8) (command >> 8), (juce::uint8) command, (juce::uint8) (preset >> 8),
                                     (juce::uint8) preset, 0, 0 };
        Bytes payload (sizeof (header) + rest.size());
        // The inner copy runs first and returns the position just behind the header, which is
        // where the outer copy puts the rest.
        std::copy (rest.begin(), rest.end(), std::copy (std::begin (header), std::end (header), payload.begin()));
        return payload;
    }

    /** Bytes of a fixed-width text field: the text, then zeros. */
    Bytes textField (const std::string& text, size_t width)
    {
        // Starting from zeros pads a short text. A text longer than the width is cut to it and
        // then has no terminating zero.
        Bytes bytes (width, 0);
        std::copy (text.begin(), text.begin() + (std::ptrdiff_t) std::min (width, text.size()), bytes.begin());
        return bytes;
    }

    // Concatenates the parts in order. The parts are copied into the list, so a buffer may be
    // joined with itself as the first part and assigned back, as the preset blocks are below.
    Bytes join (std::initializer_list<Bytes> parts)
    {
        Bytes bytes;

        for (const auto& part : parts)
            bytes.insert (bytes.end(), part.begin(), part.end());

        return bytes;
    }

    /** The real text tables for one test; the lookup registered before comes back. */
    class ScopedTextTables
    {
    public:
        // The earlier lookup is remembered in the initialiser list, before the body replaces it.
        // Reading it after XsetInstance would only find this object's own tables.
        ScopedTextTables() : previous (&XTextLookup::XgetInstance())  { XTextLookup::XsetInstance (&tables); }
        // The destructor body runs before the members are destroyed, so the registered pointer is
        // switched back while the tables still exist.
        ~ScopedTextTables()                                          { XTextLookup::XsetInstance (previous); }

    private:
        XTextTableLookup tables;
        // Not owned; the earlier lookup has to outlive this object, because the destructor
        // registers it again.
        XTextLookup* previous;
    };

    // The three addresses appear in the expected hex as C0 A8 01 14, FF FF FF 00 and C0 A8 01 01.
    const juce::uint8 address1[4] = { 192, 168, 1, 20 };
    const juce::uint8 address2[4] = { 255, 255, 255, 0 };
    const juce::uint8 address3[4] = { 192, 168, 1, 1 };
}

//==============================================================================
TEST_F (HalvoranServiceRequests, EverySettingGoesOutAsItsCommandAndAwaitsA26ByteReply)
{
    // Each request is sent twice: once accepted, to check the frame, and once refused with result
    // code 5, to check the return value and the log. The payload contents are compared after the
    // loop.
    startClients();

    using Send = std::function<bool (XHalvoranService&, const XDeviceID&)>;

    // One request with what its frame must hold. The length is the value of the frame's length
    // field, which is 24 plus the payload: the password's 8-byte field gives 32, and the time
    // zone's flag byte and 80-byte text give 105.
    struct Case
    {
        const char* name;
        Send send;
        juce::uint16 command, preset;
        int length;
        // The request's own log line on failure, or null where the request adds none and only the
        // line from the shared sending code is expected.
        const char* failure;
    };

    // Only the first three entries are written out; the language sets the other 67 to zero. All 70
    // bytes travel, which makes the length 24 + 70 = 94.
    const juce::uint8 mask[70] = { 1, 0, 1 };

    // The lambda for the preset mask refers to the local array above, so the table must not
    // outlive this test body.
    const Case cases[] = {
        { "XsendDeviceEthernetSetupRequest", [] (XHalvoranService& s, const XDeviceID& r)
          {
              return s.XsendDeviceEthernetSetupRequest (&r, address1, address3, address2, 1, nullptr, nullptr, nullptr, 0,
                                                        address1, nullptr, address2, 1);
          }, 12, 0, 63, "Error sending IP setup message to device!" },
        { "XsendDevicePresetRecallRequest", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XsendDevicePresetRecallRequest (&r, 5); }, 49, 5, 24, "Error sending TCP preset recall message to device!" },
        { "XsendDevicePasswordChangeRequest", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XsendDevicePasswordChangeRequest (&r, "pw"); }, 3, 0, 32,
          "Error sending TCP password change message to device!" },
        { "XsendDeviceNameChangeRequest", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XsendDeviceNameChangeRequest (&r, "Hall"); }, 11, 0, 56, "Error sending TCP name change message to device!" },
        { "XsendDeviceSiteManagerConfigReloadRequest", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XsendDeviceSiteManagerConfigReloadRequest (&r); }, 71, 0, 24,
          "Error sending Site Manager Config Reload command to device" },
        { "XsendDeviceSiteManagerClearConfigRequest", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XsendDeviceSiteManagerClearConfigRequest (&r); }, 72, 0, 24,
          "Error sending Site Manager Config clear command to device" },
        { "XsendDeviceNetlistRunRequest", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XsendDeviceNetlistRunRequest (&r); }, 39, 0, 24, "Error sending netlist run command to device" },
        { "XloadTimeZoneToDevice", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadTimeZoneToDevice (&r, true, "Europe/Oslo"); }, 77, 0, 105, "Error sending timeZone to device!" },
        { "XloadDNSIPToDevice", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadDNSIPToDevice (&r, address3); }, 76, 0, 28, "Error sending DNS ip to device!" },
        { "XloadRTClockToDevice", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadRTClockToDevice (&r, "2024-05-06 07:08:09"); }, 69, 0, 43,
          "Error sending Read Time Clock to device!" },
        { "XloadPresetMaskToDevice", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadPresetMaskToDevice (&r, mask); }, 16, 0, 94, "Error writing Preset mask to device!" },
        { "XloadSchematicInfoToDevice", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadSchematicInfoToDevice (&r, 0x01020304, "schematic hash"); }, 26, 0, 60,
          "Error sending Schematic Info Load Request to device!" },
        { "XloadNetlistInfoToDevice", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadNetlistInfoToDevice (&r, 0x0A0B0C0D, "netlist hash"); }, 18, 0, 60,
          "Error sending Netlist Info Load Request to device!" },
        { "XperformTcpTest", [] (XHalvoranService& s, const XDeviceID& r) { return s.XperformTcpTest (&r); },
          54, 0, 24, nullptr },
    };

    for (const auto& c : cases)
    {
        // The device keeps the frames of earlier cases, including the refused ones, so the new
        // frame is recognised by the count growing by exactly one.
        const auto before = device.getTcpFrames().size();

        // A reply of 26 bytes completes the exchange at once: nothing more is awaited.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // A request that sat out the reply timeout might still return true, so the elapsed time is
        // checked as well as the result.
        EXPECT_TRUE (c.send (service(), receiver)) << c.name;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, (double) replyWait) << c.name;

        const auto frames = device.getTcpFrames();
        ASSERT_EQ (frames.size(), before + 1) << c.name;
        // Refers into the local copy of the frames, which stays unchanged while the refused
        // request below adds another frame to the device.
        const auto& frame = frames.back();
        EXPECT_EQ (field (frame, 19), c.command) << c.name;
        EXPECT_EQ (field (frame, 21), c.preset) << c.name;
        EXPECT_EQ (field (frame, 23), 0) << c.name;
        EXPECT_EQ (field (frame, 1), c.length) << c.name;
        // These 13 bytes are the same for each of the commands; the last six, 00 11 22 33 44 55,
        // also stand at this place in the datagrams addressed to the receiver.
        EXPECT_EQ (toHex (frame, 4, 13), "01 02 00 00 00 00 01 00 11 22 33 44 55") << c.name;

        // Capturing starts only after the accepted request, so the message count below covers the
        // refused one alone.
        XLogCapture capture (1);
        device.queueResultCodes ({ 5 });
        EXPECT_FALSE (c.send (service(), receiver)) << c.name;

        const auto messages = capture.getMessages();
        EXPECT_TRUE (messages.contains ("XHalvoranService->xtcpSendCommandAndGetReply: Error in reply result code :5"))
            << c.name;
        // An exact count: the line with the result code from the shared sending code, plus the
        // request's own line where it has one. An additional or missing message fails the case.
        EXPECT_EQ (messages.size(), c.failure != nullptr ? 2 : 1) << c.name;

        if (c.failure != nullptr)
        {
            // The request's own line comes last, because it is written after the sending code has
            // returned its failure.
            EXPECT_EQ (messages[messages.size() - 1], "XHalvoranService->" + juce::String (c.name) + ": " + c.failure)
                << c.name;
        }
    }

    // The payloads as the device reads them.
    const auto frames = device.getTcpFrames();
    // Finds the first frame with the given command, which is the accepted sending, as the refused
    // one follows it. With no match it gives an empty frame, so the comparisons on it fail.
    const auto frameOf = [&] (juce::uint16 command)
    {
        for (const auto& frame : frames)
            if (field (frame, 19) == command)
                return frame;

        return Bytes();
    };

    // Three groups of 13 bytes, each with three addresses in the order they were passed and then a
    // flag byte. Null addresses go out as zeros, so the second group is all zeros and the third
    // has a zero gap in its middle.
    EXPECT_EQ (toHex (frameOf (12), 25, 39), "C0 A8 01 14 C0 A8 01 01 FF FF FF 00 01 "
                                             "00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                             "C0 A8 01 14 00 00 00 00 FF FF FF 00 01");
    EXPECT_EQ (textAt (frameOf (11), 25, 32), "Hall");
    // The flag takes the first payload byte, which moves the time zone text to offset 26.
    EXPECT_EQ (toHex (frameOf (77), 25, 1), "01");
    EXPECT_EQ (textAt (frameOf (77), 26, 80), "Europe/Oslo");
    EXPECT_EQ (toHex (frameOf (76), 25, 4), "C0 A8 01 01");
    EXPECT_EQ (textAt (frameOf (69), 25, 19), "2024-05-06 07:08:09");
    EXPECT_EQ (toHex (frameOf (16), 25, 4), "01 00 01 00");
    // The 32-bit size travels high byte first and the hash text follows it, hence offset 29 for
    // the text.
    EXPECT_EQ (toHex (frameOf (26), 25, 4), "01 02 03 04");
    EXPECT_EQ (textAt (frameOf (26), 29, 32), "schematic hash");
    EXPECT_EQ (toHex (frameOf (18), 25, 4), "0A 0B 0C 0D");
}

// Checks that a text longer than its field is refused outright rather than shortened. The log must
// name the offending text, except for the password, where only the words "The password" may
// appear.
TEST_F (HalvoranServiceRequests, ATextThatWouldReachTheDeviceCutIsNeverSentAndTheLogNamesIt)
{
    startClients();
    const auto data = pattern (10);
    // One character more than the field holds, the smallest text that has to be refused. The clock
    // text is 21 characters for a field of 19, and the password 15 for a field of 8.
    const auto tooLong = [] (int width) { return juce::String::repeatedString ("x", width + 1); };
    // Nine characters, so both the write and the read command must refuse it because of the
    // parameter's name and not because of a value.
    XFakeAddressedParameter nineBytes ("Compressr", 3, 0x0102, 4, 5, 6);

    using Send = std::function<bool (XHalvoranService&, const XDeviceID&)>;
    // The text in "named" must occur somewhere in the log of its case. The name only labels a
    // failing check, so it need not be the method the lambda calls.
    struct Case { const char* name; Send send; juce::String named; };

    const Case cases[] = {
        { "XsendDevicePasswordChangeRequest", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XsendDevicePasswordChangeRequest (&r, "secret-password"); }, "The password" },
        { "XloadTimeZoneToDevice", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadTimeZoneToDevice (&r, true, tooLong (80)); }, tooLong (80) },
        { "XloadRTClockToDevice", [] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadRTClockToDevice (&r, "2024-05-06 07:08:09.5"); }, "2024-05-06 07:08:09.5" },
        { "XloadNetlistInfoToDevice", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadNetlistInfoToDevice (&r, 1, tooLong (32)); }, tooLong (32) },
        { "XloadSchematicInfoToDevice", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadSchematicInfoToDevice (&r, 1, tooLong (32)); }, tooLong (32) },
        { "XreadFileInfoFromDevice", [&] (XHalvoranService& s, const XDeviceID& r)
          { juce::String hash; juce::uint32 size = 0; return s.XreadFileInfoFromDevice (&r, tooLong (120), hash, size); },
          tooLong (120) },
        { "xtcpSendFileLoadCommandSequenceAndGetReply", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadSiteManagerConfigToDevice (&r, tooLong (120), "0123456789abcdef0123456789abcdef", data.data(), 10); },
          tooLong (120) },
        { "XloadPCImageFileToDevice", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadPCImageFileToDevice (&r, tooLong (32), data.data(), 10); }, tooLong (32) },
        { "XsendDSPWriteCommand", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XsendDSPWriteCommand (&r, &nineBytes, 1); }, "Compressr" },
        { "XsendDSPReadCommand", [&] (XHalvoranService& s, const XDeviceID& r)
          { int value = 0; return s.XsendDSPReadCommand (&r, &nineBytes, value); }, "Compressr" },
    };

    for (const auto& c : cases)
    {
        XLogCapture capture (1);
        EXPECT_FALSE (c.send (service(), receiver)) << c.name;

        // Joining the lines lets one search cover the whole log without depending on which line
        // holds the text.
        const auto lines = capture.getMessages().joinIntoString ("\n");
        EXPECT_TRUE (lines.contains (c.named)) << c.name << ": " << lines;
        // Checked for each case, though only the password case uses such a text; it proves that
        // the refusal does not quote the password.
        EXPECT_FALSE (lines.contains ("secret")) << c.name;
    }

    // Asked once after all the cases, so a frame sent by any one of them fails the test.
    EXPECT_TRUE (nothingReachedTheDeviceOverTcp());
}

// Takes the password through an accepted request, a refusal and a resend, since each may log
// something different. The log is captured at debug level so that detailed output is searched too.
TEST_F (HalvoranServiceRequests, ThePasswordTravelsInClearToTheDeviceButNeverReachesTheLog)
{
    startClients();
    XLogCapture capture (XUtility::XlogDebug);

    ASSERT_TRUE (service().XsendDevicePasswordChangeRequest (&receiver, "hunter2"));
    device.queueResultCodes ({ 5 });
    EXPECT_FALSE (service().XsendDevicePasswordChangeRequest (&receiver, "hunter2"));
    // Result code 20 makes the service send the request again, so this one call uses up both
    // queued codes and yields two frames before it gives up.
    device.queueResultCodes ({ 20, 20 });
    EXPECT_FALSE (service().XsendDevicePasswordChangeRequest (&receiver, "hunter2"));

    const auto frames = device.getTcpFrames();
    // One frame for the accepted call, one for the refusal with 5 and two for the call answered
    // with 20 twice.
    ASSERT_EQ (frames.size(), 4u);
    EXPECT_EQ (textAt (frames[0], 25, 8), "hunter2");

    // Without any captured line the loop below would pass having checked nothing.
    EXPECT_FALSE (capture.getLines().isEmpty());

    for (const auto& line : capture.getLines())
    {
        EXPECT_FALSE (line.contains ("hunter2")) << line;
        // The same password as it would look in a hex dump of the frame: these are the ASCII codes
        // of its first four letters. The case is ignored because a dump may print 6E or 6e.
        EXPECT_FALSE (line.containsIgnoreCase ("68 75 6e 74")) << line;
    }
}

// The request itself succeeds and the loss is noticed only later, by the client's periodic check.
// The test calls that check by hand rather than waiting for a timer.
TEST_F (HalvoranServiceRequests, ADeviceThatDropsTheConnectionAfterARequestIsHeardOfAtTheNextTick)
{
    startClients();
    // The returned object is kept in a local, as in the other tests with an answering function.
    // Returning nullopt leaves the answer to the device's standard reply, so the request still
    // succeeds before the connection closes.
    const auto answering = device.answerWith ([this] (const Bytes&) -> std::optional<Bytes>
    {
        device.hangUpAfterAnswer();
        return std::nullopt;
    });

    ASSERT_TRUE (service().XsendDeviceNetlistRunRequest (&receiver));
    // Zero stands for no connection, so a serial other than zero shows that the request left its
    // connection open on the service's side.
    const auto serial = service().getConnectionSerial (&receiver);
    ASSERT_NE (serial, 0u);

    // The tick finds the close once it has reached the service's socket.
    ASSERT_TRUE (waitUntil ([this]
    {
        // Repeated until the drop is reported, because the first tick may run before the close has
        // arrived.
        service().getTCPClient()->XnetworkTimerCallback();
        return ! deviceListener.getDropped().empty();
    }));
    EXPECT_EQ (deviceListener.getDropped(), std::vector<juce::String> { "127.0.0.1" });
    // The drop must also clear the serial, so that a caller comparing serials can tell that the
    // old connection has gone.
    EXPECT_EQ (service().getConnectionSerial (&receiver), 0u);

    // The next request goes on a new connection, and succeeds.
    EXPECT_TRUE (service().XsendDeviceNetlistRunRequest (&receiver));
    // One connection was accepted before the drop and one after it. A count of 1 would mean that
    // the second request had not needed a new connection.
    EXPECT_EQ (device.getTcpAcceptedCount(), 2);
}

// Covers both outcomes of the run command: failure while no client has been started, and success
// although the device stays silent.
TEST_F (HalvoranServiceRequests, TheFirmwareRunCommandWaitsForNoReply)
{
    XLogCapture capture (1);
    EXPECT_FALSE (service().XsendDeviceFirmwareUpgradeRunRequest (&receiver));
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XsendDeviceFirmwareUpgradeRunRequest: Error sending firmware "
                                     "upgrade run command to device"));

    startClients();

    // The device restarts into its new firmware and answers nothing.
    const auto answering = device.answerWith ([] (const Bytes&) { return std::optional<Bytes> (Bytes()); });
    EXPECT_TRUE (service().XsendDeviceFirmwareUpgradeRunRequest (&receiver));
    // The service returns without waiting for an answer, so the frame may still be on its way and
    // the test has to wait for the device to record it.
    ASSERT_TRUE (device.waitForTcpFrames (1, 2000));
    EXPECT_EQ (summary (device.getTcpFrames().front()), "41 p0 s0 n0");
}

//==============================================================================
TEST_F (HalvoranServiceRequests, ReadsHandBackWhatTheReplyCarriesAndNothingWhenRefused)
{
    startClients();

    // Full replies, with result code 5 once refusing is set.
    bool refusing = false;

    // Captures by reference, so setting "refusing" later changes the answers without installing
    // another function. Each reply command is the request's command with the top bit set: 70 is
    // 0x46 and is answered as 0x8046.
    const auto answering = device.answerWith ([&] (const Bytes& frame) -> std::optional<Bytes>
    {
        const juce::uint8 result = refusing ? 5 : 0;

        switch (field (frame, 19))
        {
            // The clock text fills its 19 bytes exactly and arrives without a terminating zero, so
            // the reader has to stop at the field's width.
            case 70: return device.reply (frame, 1, result, cpuPayload (0x8046, 0, textField ("2024-05-06 07:08:09", 19)));
            // The size comes first, high byte first: 0x3039 is 12345. The netlist reply has the
            // same layout, with 0x00010000 giving 65536.
            case 25: return device.reply (frame, 1, result, cpuPayload (0x8019, 0, join ({ { 0, 0, 0x30, 0x39 },
                                                                                           textField ("s-hash", 32) })));
            case 17: return device.reply (frame, 1, result, cpuPayload (0x8011, 0, join ({ { 0, 1, 0, 0 },
                                                                                           textField ("n-hash", 32) })));
            // Here the order is reversed, with the hash first and the size behind it; 0x1000 is
            // 4096.
            case 67: return device.reply (frame, 1, result, cpuPayload (0x8043, 0, join ({ textField ("f-hash", 32),
                                                                                           { 0, 0, 0x10, 0 } })));
            case 79:
            {
                // Behind the header: NTP, time zone, DNS address, then the six texts at their offsets.
                Bytes rest (1024, 0);
                // The flag takes byte 0, the time zone bytes 1 to 80 and the DNS address bytes 81
                // to 84, so the first text can begin at byte 85.
                rest[0] = 1;
                const auto zone = textField ("Europe/Oslo", 80);
                std::copy (zone.begin(), zone.end(), rest.begin() + 1);
                const juce::uint8 dnsBytes[] = { 8, 8, 4, 4 };
                std::copy (dnsBytes, dnsBytes + 4, rest.begin() + 81);

                // These offsets are 25 higher than the positions in "rest": 110 means byte 85,
                // directly behind the DNS address. The gaps between them are 33 bytes, except for
                // the fourth text, which has only 6.
                const size_t offsets[] = { 110, 143, 176, 209, 215, 248 };
                const char* texts[] = { "one", "two", "three", "four", "five", "six" };

                for (size_t i = 0; i < 6; ++i)
                    std::copy (texts[i], texts[i] + std::strlen (texts[i]), rest.begin() + (std::ptrdiff_t) (offsets[i] - 25));

                return device.reply (frame, 1, result, cpuPayload (0x804F, 0, rest));
            }
            // Any other command gets the device's standard answer.
            default: return std::nullopt;
        }
    });

    juce::String clock, schematicHash, netlistHash, fileHash, timeZone;
    juce::uint32 schematicSize = 0, netlistSize = 0, fileSize = 0;
    juce::uint8 dns[4] = {};
    bool useNTP = false;
    juce::StringArray texts;

    ASSERT_TRUE (service().XreadDeviceRTClock (&receiver, clock));
    ASSERT_TRUE (service().XsendSchematicInfoRequest (&receiver, schematicSize, schematicHash));
    ASSERT_TRUE (service().XsendNetlistInfoRequest (&receiver, netlistSize, netlistHash));
    ASSERT_TRUE (service().XreadFileInfoFromDevice (&receiver, "/data/site.xml", fileHash, fileSize));
    ASSERT_TRUE (service().XreadDeviceSorvikInfo (&receiver, dns, timeZone, useNTP, texts));

    EXPECT_EQ (clock, "2024-05-06 07:08:09");
    EXPECT_EQ (schematicSize, 12345u);
    EXPECT_EQ (schematicHash, "s-hash");
    EXPECT_EQ (netlistSize, 65536u);
    EXPECT_EQ (netlistHash, "n-hash");
    EXPECT_EQ (fileSize, 4096u);
    EXPECT_EQ (fileHash, "f-hash");
    EXPECT_TRUE (useNTP);
    EXPECT_EQ (timeZone, "Europe/Oslo");
    EXPECT_EQ (toHex (Bytes (dns, dns + 4), 0, 4), "08 08 04 04");
    EXPECT_EQ (texts, juce::StringArray ({ "one", "two", "three", "four", "five", "six" }));

    const auto frames = device.getTcpFrames();
    // Only the file information request carries a payload: the path in a field of 120 bytes. The
    // others consist of the bare header.
    EXPECT_EQ (summaries (frames), (std::vector<std::string> { "70 p0 s0 n0", "25 p0 s0 n0", "17 p0 s0 n0", "67 p0 s0 n120",
                                                              "79 p0 s0 n0" }));
    // The frames are in the order of the calls, so index 3 is the file information request.
    EXPECT_EQ (textAt (frames[3], 25, 120), "/data/site.xml");

    // Refused: each says so and leaves its outputs as they were.
    refusing = true;
    // Created after the successful reads, so the messages looked for below can come only from the
    // refused ones.
    XLogCapture capture (1);

    EXPECT_FALSE (service().XreadDeviceRTClock (&receiver, clock));
    EXPECT_FALSE (service().XsendSchematicInfoRequest (&receiver, schematicSize, schematicHash));
    EXPECT_FALSE (service().XsendNetlistInfoRequest (&receiver, netlistSize, netlistHash));
    EXPECT_FALSE (service().XreadFileInfoFromDevice (&receiver, "/data/site.xml", fileHash, fileSize));
    EXPECT_FALSE (service().XreadDeviceSorvikInfo (&receiver, dns, timeZone, useNTP, texts));

    EXPECT_EQ (clock, "2024-05-06 07:08:09");
    EXPECT_EQ (schematicSize, 12345u);
    EXPECT_EQ (netlistHash, "n-hash");
    EXPECT_EQ (fileSize, 4096u);
    EXPECT_EQ (timeZone, "Europe/Oslo");
    EXPECT_EQ (texts.size(), 6);

    for (const auto* line : { "XreadDeviceRTClock: Error sending read RTC Request to device!",
                              "XsendSchematicInfoRequest: Error sending Schematic Info Request to device!",
                              "XsendNetlistInfoRequest: Error sending Netlist Info Request to device!",
                              "XreadFileInfoFromDevice: Error sending File Info Request to device!",
                              "XreadDeviceSorvikInfo: Error sending read Sorvik Request to device!" })
        EXPECT_TRUE (capture.hasMessage ("XHalvoranService->" + juce::String (line))) << line;
}

// A refusal is shorter than the reply the read hopes for. The request must end when the received
// frame is complete by its own length, not when the expected number of bytes has arrived.
TEST_F (HalvoranServiceRequests, AShortRefusalToAReadEndsTheRequestAtOnce)
{
    startClients();

    // The read's reply holder has room for the clock; the device refuses with
    // a bare 26-byte acknowledgement, complete by its own length.
    device.queueResultCodes ({ 5 });
    XLogCapture capture (1);
    juce::String clock ("unchanged");

    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (service().XreadDeviceRTClock (&receiver, clock));
    // Half the reply wait leaves room for a slow machine and still catches a request that ran into
    // the timeout.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, replyWait / 2.0)
        << "waited for the holder to fill or for the silence limit";

    EXPECT_EQ (clock, "unchanged");
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->xtcpSendCommandAndGetReply: Error in reply result code :5"));
    // The elapsed time shows that the wait was short; the absence of this message shows that the
    // request also did not treat the refusal as a silence.
    EXPECT_FALSE (capture.getMessages().joinIntoString ("\n").contains ("Timeout on waiting for remote reply"));

    // The connection stayed open for the next request.
    service().XreadDeviceRTClock (&receiver, clock);
    EXPECT_TRUE (device.waitForTcpFrames (2));
    EXPECT_EQ (device.getTcpAcceptedCount(), 1);
}

// Presets are fetched ten to an exchange and stored as each exchange succeeds. A failure in the
// fourth must therefore leave presets 0 to 29 updated and the rest as they were.
TEST_F (HalvoranServiceRequests, PresetInformationKeepsWhatCameBeforeAFailedExchange)
{
    startClients();

    const auto answering = device.answerWith ([&] (const Bytes& frame) -> std::optional<Bytes>
    {
        // The first preset of the group stands in the frame's own header, and the reply is built
        // for that one and the nine after it.
        const auto first = field (frame, 21);
        Bytes blocks;

        // Each block is 71 bytes: a 6-byte header, one state byte and two texts of 32 bytes. The
        // state equals the preset number, so a block stored in the wrong slot is noticed.
        for (juce::uint16 n = first; n < first + 10; ++n)
            blocks = join ({ blocks, cpuPayload (0x800F, n, join ({ { (juce::uint8) n },
                                                                     textField ("Preset " + std::to_string (n), 32),
                                                                     textField ("hash " + std::to_string (n), 32) })) });

        // The fourth exchange (presets 30 to 39) fails.
        return device.reply (frame, 1, first == 30 ? 5 : 0, blocks);
    });

    juce::Array<juce::uint8> states;
    juce::Array<juce::String> texts, hashes;

    for (int i = 0; i < 70; ++i)
    {
        // 0xAA is 170, outside the states 0 to 69 the device can send here, so an untouched entry
        // cannot be taken for a filled one.
        states.add (0xAA);
        texts.add ("old");
        hashes.add ("old");
    }

    XLogCapture capture (1);
    EXPECT_FALSE (service().XsendPresetInfoRequest (&receiver, states, texts, hashes));
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XsendPresetInfoRequest: Error sending Preset Info Request to device!"));

    const auto frames = device.getTcpFrames();
    // Exactly four, so the request stops at the failed exchange and does not go on to preset 40.
    ASSERT_EQ (frames.size(), 4u);

    for (size_t i = 0; i < frames.size(); ++i)
    {
        // 78 is 24 + 54, and 54 bytes are nine more 6-byte headers. With the frame's own header
        // that asks for ten presets.
        EXPECT_EQ (field (frames[i], 1), 78) << i;
        EXPECT_EQ (field (frames[i], 19), 15) << i;
        EXPECT_EQ (field (frames[i], 21), 10 * i) << i;
        EXPECT_EQ (field (frames[i], 25), 15) << i;
        // The first additional header, at offset 25, names the preset after the one in the frame's
        // header: in the third frame that is 21 after 20.
        EXPECT_EQ (field (frames[i], 27), 10 * i + 1) << i;
    }

    // The arrays keep their size, so entries are replaced in place and not appended.
    ASSERT_EQ (states.size(), 70);

    for (int n = 0; n < 70; ++n)
    {
        const bool filled = n < 30;
        EXPECT_EQ (states[n], filled ? n : 0xAA) << n;
        EXPECT_EQ (texts[n], filled ? "Preset " + juce::String (n) : juce::String ("old")) << n;
        EXPECT_EQ (hashes[n], filled ? "hash " + juce::String (n) : juce::String ("old")) << n;
    }
}

//==============================================================================
TEST_F (HalvoranServiceRequests, TheCurrentValuesAreReadAsPresetSlotSeventyInFortyOneSegments)
{
    // The progress lines below are compared with their real wording, which needs the real tables
    // in place of the lookup registered before.
    ScopedTextTables tables;
    startClients();

    const auto values = pattern (XHalvoranService::currentValueBytes, 5);
    // With the last argument false the final segment is served at its true size and not filled up
    // to 512 bytes.
    device.serveImage (45, values, 512, false);
    // The read writes through a bare pointer, so the buffer has to have the full size of the
    // current values beforehand.
    Bytes room (values.size());

    ASSERT_TRUE (service().XreadCurrentValueFromDevice (&receiver, room.data()));
    EXPECT_EQ (room, values);

    // The opening request has one payload byte and names slot 70. The 41 data requests and the
    // closing one have none.
    std::vector<std::string> expected { "43 p70 s0 n1" };

    for (int i = 0; i < 41; ++i)
        expected.push_back ("45 p70 s" + std::to_string (i) + " n0");

    expected.push_back ("47 p70 s0 n0");
    EXPECT_EQ (summaries (device.getTcpFrames()), expected);

    const auto entries = log.get();
    // One progress entry for each segment. The fraction is the segment's index divided by 40, so
    // the first shows 0.00, the one at index 20 shows 0.50 and the last 1.00.
    ASSERT_EQ (entries.size(), 41u);
    EXPECT_EQ (entries.front(), "Progress " + hex (deviceKey) + " first 'Reading Current Value' 0.00");
    EXPECT_EQ (entries[20], "Progress " + hex (deviceKey) + " 'Reading Current Value' 0.50");
    EXPECT_EQ (entries.back(), "Progress " + hex (deviceKey) + " last 'Reading Current Value' 1.00");
}

// Loading opens with 57 and closes with 59 but sends its data with 51, a number outside that
// range, so the data command cannot be derived from the opening one.
TEST_F (HalvoranServiceRequests, AMiniPanelConfigurationIsLoadedWithItsDataCommandOutsideBeginAndEnd)
{
    startClients();
    const auto data = pattern (3000, 7);

    ASSERT_TRUE (service().XloadMiniPanelConfigToDevice (&receiver, data.data(), (juce::uint32) data.size()));
    // 3000 bytes in segments of 1024 make two full ones and a remainder of 952. The segment
    // numbers start at 0.
    EXPECT_EQ (summaries (device.getTcpFrames()), (std::vector<std::string> { "57 p0 s0 n1", "51 p0 s0 n1024", "51 p0 s1 n1024",
                                                                             "51 p0 s2 n952", "59 p0 s0 n0" }));
}

// Runs each kind of transfer with the same 600 bytes and builds the expected exchange from the
// table: an opening request with one byte, the numbered segments, then a closing request without
// payload.
TEST_F (HalvoranServiceRequests, EveryTransferUsesTheCommandsSegmentsPresetAndCaptionOfItsKind)
{
    // The fake lookup turns a caption into "GUI row" and its number, so the table can name the row
    // without depending on the wording.
    XFakeTextLookup captions;
    startClients();
    const auto image = pattern (600, 3);

    using Transfer = std::function<bool (XHalvoranService&, const XDeviceID&, juce::uint8*)>;

    // A load sends the buffer to the device and a read fills it. The lambdas repeat the size 600,
    // which has to stay equal to the image's size.
    struct Case
    {
        const char* name;
        bool load;
        juce::uint16 begin, data, end;
        // 600 bytes become 512 + 88, or 256 + 256 + 88, or a single short segment for sizes of
        // 1024 and 4096. The firmware transfers are given this size by the caller.
        int segmentSize;
        juce::uint16 preset;
        int captionRow;
        Transfer transfer;
    };

    const Case cases[] = {
        { "XloadNetlistToDevice", true, 20, 22, 24, 1024, 0, 257, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XloadNetlistToDevice (&r, d, 600); } },
        { "XreadNetlistFromDevice", false, 19, 21, 23, 1024, 0, 258, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XreadNetlistFromDevice (&r, d, 600); } },
        { "XloadSchematicToDevice", true, 28, 30, 32, 512, 0, 259, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XloadSchematicToDevice (&r, d, 600); } },
        { "XreadSchematicFromDevice", false, 27, 29, 31, 512, 0, 260, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XreadSchematicFromDevice (&r, d, 600); } },
        { "XloadPresetToDevice", true, 44, 46, 48, 512, 12, 261, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XloadPresetToDevice (&r, 12, d, 600); } },
        { "XreadPresetFromDevice", false, 43, 45, 47, 512, 12, 262, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XreadPresetFromDevice (&r, 12, d, 600); } },
        { "XloadMiniPanelConfigToDevice", true, 57, 51, 59, 1024, 0, 279, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XloadMiniPanelConfigToDevice (&r, d, 600); } },
        { "XreadMiniPanelConfigFromDevice", false, 58, 52, 60, 1024, 0, 280, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XreadMiniPanelConfigFromDevice (&r, d, 600); } },
        { "Xload3rdPartyConfigToDevice", true, 81, 83, 85, 512, 0, 489, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.Xload3rdPartyConfigToDevice (&r, d, 600); } },
        { "Xread3rdPartyConfigFromDevice", false, 82, 84, 86, 512, 0, 488, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.Xread3rdPartyConfigFromDevice (&r, d, 600); } },
        { "XloadFirmwareToDevice", true, 34, 36, 37, 256, 0, 623, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XloadFirmwareToDevice (&r, d, 600, 256); } },
        { "XreadFirmwareFromDevice", false, 33, 35, 37, 512, 0, 623, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XreadFirmwareFromDevice (&r, d, 600, 512); } },
        { "XloadZipFirmwareToDevice", true, 34, 36, 37, 4096, 0, 623, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XloadZipFirmwareToDevice (&r, d, 600, 4096); } },
        { "XreadZipFirmwareFromDevice", false, 33, 35, 37, 4096, 0, 623, [] (XHalvoranService& s, const XDeviceID& r, juce::uint8* d)
          { return s.XreadZipFirmwareFromDevice (&r, d, 600, 4096); } },
    };

    for (const auto& c : cases)
    {
        // Marks where this case begins among the frames recorded so far; the log is cleared on the
        // next line for the same reason.
        const auto before = device.getTcpFrames().size();
        log.clear();
        // A read starts with zeros, so finding the image there afterwards proves that the data
        // came from the device. For a load, the comparison shows that the source buffer was left
        // unchanged.
        Bytes room = c.load ? image : Bytes (image.size(), 0);

        // Only the zip firmware read-back resizes its holder to each segment; the others await whole segments.
        if (! c.load)
            device.serveImage (c.data, image, c.segmentSize, c.data != 35 || c.segmentSize != 4096);

        ASSERT_TRUE (c.transfer (service(), receiver, room.data())) << c.name;
        EXPECT_EQ (room, image) << c.name;

        const auto all = device.getTcpFrames();
        const std::vector<Bytes> frames (all.begin() + (std::ptrdiff_t) before, all.end());
        // Rounds up: for segments of 256 bytes, 855 / 256 gives 3, and for 1024 bytes, 1623 / 1024
        // gives 1.
        const auto numSegments = (600 + c.segmentSize - 1) / c.segmentSize;

        std::vector<std::string> expected { std::to_string (c.begin) + " p" + std::to_string (c.preset) + " s0 n1" };

        for (int i = 0; i < numSegments; ++i)
        {
            // The last segment takes what is left: for 256-byte segments, 600 - 2 * 256 = 88.
            const int size = i + 1 < numSegments ? c.segmentSize : 600 - i * c.segmentSize;
            // A load carries the segment's bytes in its data frames, while a read sends an empty
            // request and gets the bytes in the reply.
            expected.push_back (std::to_string (c.data) + " p" + std::to_string (c.preset) + " s" + std::to_string (i)
                                + " n" + std::to_string (c.load ? size : 0));
        }

        expected.push_back (std::to_string (c.end) + " p" + std::to_string (c.preset) + " s0 n0");
        EXPECT_EQ (summaries (frames), expected) << c.name;

        const auto entries = log.get();
        ASSERT_EQ (entries.size(), (size_t) numSegments) << c.name;
        // Only the last entry is searched for the caption; the count above already ties the
        // entries to the segments.
        EXPECT_NE (entries.back().find ("'GUI row " + std::to_string (c.captionRow) + "'"), std::string::npos) << c.name;
    }
}

//==============================================================================
TEST_F (HalvoranServiceRequests, APCImageGoesOutAsOneExtendedFrame)
{
    startClients();
    const auto image = pattern (100, 8);

    ASSERT_TRUE (service().XloadPCImageFileToDevice (&receiver, "logo.png", image.data(), (juce::uint32) image.size()));

    const auto frames = device.getTcpFrames();
    ASSERT_EQ (frames.size(), 1u);
    const auto& frame = frames.front();
    // 25 bytes of header, 32 for the name, 4 for the size, 100 of data and one closing byte.
    ASSERT_EQ (frame.size(), 162u);

    // FF FF stands where an ordinary frame has its length. The checksum byte is taken from the
    // frame itself here, because it is worked out separately at the end.
    EXPECT_EQ (toHex (frame, 0, 5), "04 FF FF " + hex (frame[3], 2) + " 01");
    // Command 0x8202 is followed by a 32-bit length in place of preset and segment. Its value 0xA0
    // is 160, the frame's 162 bytes without the first and the last.
    EXPECT_EQ (toHex (frame, 17, 8), "03 00 82 02 00 00 00 A0");
    EXPECT_EQ (textAt (frame, 25, 32), "logo.png");
    EXPECT_EQ (toHex (frame, 57, 4), "00 00 00 64");
    EXPECT_EQ (Bytes (frame.begin() + 61, frame.end() - 1), image);
    EXPECT_EQ (frame.back(), 0x05);

    unsigned sum = 0;

    // The sum covers bytes 1 to 160. It leaves out the opening and closing bytes and the
    // checksum's own place at offset 3, and only its low eight bits are kept.
    for (size_t i = 1; i <= 160; ++i)
        if (i != 3)
            sum += frame[i];

    EXPECT_EQ (frame[3], (juce::uint8) sum);
}

// Sends each kind of PC data once accepted and once refused. The refusal must be logged twice, by
// the shared code for extended messages with the result code and by the request with its own text.
TEST_F (HalvoranServiceRequests, PCDataGoesOutWithTheCommandOfItsKindAndSaysWhenRefused)
{
    startClients();
    const auto data = pattern (10);

    struct Case
    {
        const char* name;
        std::function<bool (XHalvoranService&, const XDeviceID&)> load;
        juce::uint16 command;
        const char* failure;
    };

    const Case cases[] = {
        { "XloadPCPanelConfigToDevice", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadPCPanelConfigToDevice (&r, "panel.cfg", data.data(), 10); },
          0x8200, "Error sending Panel Config Load Request to device!" },
        { "XloadPCImageFileToDevice", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadPCImageFileToDevice (&r, "logo.png", data.data(), 10); },
          0x8202, "Error sending Image Load Request to device!" },
        { "XloadAndroidFirmwareToDevice", [&] (XHalvoranService& s, const XDeviceID& r)
          { return s.XloadAndroidFirmwareToDevice (&r, "update.apk", data.data(), 10); },
          0x8204, "Error sending Android Firmware upgrade Request to device!" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.load (service(), receiver)) << c.name;
        // The most recent frame belongs to the accepted request, because the refused one has not
        // been sent yet.
        EXPECT_EQ (field (device.getTcpFrames().back(), 19), c.command) << c.name;

        XLogCapture capture (1);
        device.queueResultCodes ({ 5 });
        EXPECT_FALSE (c.load (service(), receiver)) << c.name;
        EXPECT_TRUE (capture.hasMessage ("XHalvoranService->xtcpSendExtendedMessageCommandAndGetReply: Error in reply "
                                         "result code :5")) << c.name;
        EXPECT_TRUE (capture.hasMessage ("XHalvoranService->" + juce::String (c.name) + ": " + c.failure)) << c.name;
    }
}

// Checks that a size whose frame would not fit the 32-bit arithmetic is refused before any copying
// starts. The buffer really holds only 16 bytes, so copying by the stated size would run far past
// it.
TEST_F (HalvoranServiceRequests, PCDataTooLargeForOneBufferIsRefusedUnsent)
{
    startClients();
    const auto data = pattern (16);
    XLogCapture capture (1);

    // The size plus the frame's room wraps in 32 bits to a tiny buffer.
    EXPECT_FALSE (service().XloadPCImageFileToDevice (&receiver, "huge.png", data.data(), 0xFFFFFFF0u));
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XloadPCImageFileToDevice: Error sending Image Load Request to device!"));

    EXPECT_TRUE (nothingReachedTheDeviceOverTcp());
}

//==============================================================================
TEST_F (HalvoranServiceRequests, ARemoteResetAlsoGoesOverUDPWhenAskedEvenAfterATCPFailure)
{
    // The reset is sent over TCP alone, then over both, then over both with a TCP port that
    // refuses connections. The last call must still send its datagram.
    startClients();

    EXPECT_TRUE (service().XsendRemoteResetRequest (&receiver, false));
    EXPECT_EQ (summaries (device.getTcpFrames()), std::vector<std::string> { "1 p0 s0 n0" });

    EXPECT_TRUE (service().XsendRemoteResetRequest (&receiver, true));
    ASSERT_TRUE (device.waitForCount (1, 2000));

    XRefusingTcpPort refusing;
    ASSERT_GT (refusing.getPort(), 0);
    // New settings take effect only when handed to the service. The refusing port object stays in
    // scope until the end, so its port remains reserved while the request runs.
    settings.compactDeviceTcpPort = refusing.getPort();
    service().setNetworkSettings (settings);

    XLogCapture capture (1);
    // The result is false because the TCP part failed, even though the datagram goes out, as the
    // wait on the next line confirms.
    EXPECT_FALSE (service().XsendRemoteResetRequest (&receiver, true));
    ASSERT_TRUE (device.waitForCount (2, 2000));

    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XsendRemoteResetRequest: Error sending TCP remote reset message to device!"));
    EXPECT_FALSE (capture.hasMessage ("XHalvoranService->XsendRemoteResetRequest: Error sending UDP remote reset message to device!"));

    for (const auto& datagram : device.getReceived())
    {
        // The same addressing bytes as in the TCP frames, except that the first is 02 here and 01
        // there.
        EXPECT_EQ (toHex (datagram, 4, 13), "02 02 00 00 00 00 01 00 11 22 33 44 55");
        // The command at offset 19 is 1, the same as in the TCP frame, with preset and segment
        // zero.
        EXPECT_EQ (toHex (datagram, 17, 8), "01 00 00 01 00 00 00 00");
        EXPECT_EQ (datagram[3], XFakeCompactDevice::checksum (datagram));
    }

    // The two earlier resets reached the device over TCP; the third met the refusing port and
    // added no frame.
    EXPECT_EQ (device.getTcpFrames().size(), 2u);
}

// Without clients both requests must fail and log it. With them, the local addresses in the system
// settings decide where the datagrams are sent from.
TEST_F (HalvoranServiceRequests, TheUDPRequestsNeedOnlyAUDPClient)
{
    XLogCapture capture (1);
    EXPECT_FALSE (service().XsendDeviceInfoRequest());
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XsendDeviceInfoRequest: UDP Client not available. Send Aborted!"));
    EXPECT_FALSE (service().XperformUdpTest (&receiver));
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XperformUdpTest: UDP Client not available. Send Aborted!"));

    // Whatever went out without a client would have come before these: the first three are they.
    startClients();
    XSystemSettings::XgetSystemSettings().localAddresses = { "127.0.0.2" };

    EXPECT_TRUE (service().XsendDeviceInfoRequest());
    // Waiting after each request fixes the order of arrival, on which the indexes below depend;
    // UDP itself does not promise one.
    ASSERT_TRUE (device.waitForCount (1, 2000));
    EXPECT_TRUE (service().XperformUdpTest (&receiver));
    ASSERT_TRUE (device.waitForCount (2, 2000));
    // Names the local address explicitly, where the call before it left the choice to the
    // settings. Both must give the same datagram and the same sender.
    EXPECT_TRUE (service().XperformUdpTest (&receiver, "127.0.0.2"));
    ASSERT_TRUE (device.waitForCount (3, 2000));

    const auto received = device.getReceived();
    ASSERT_EQ (received.size(), 3u);
    // The information request is addressed to FF in all six bytes, so to no single device, while
    // the tests carry the receiver's own address. The commands are 0x0E, which is 14, and 0x37,
    // which is 55.
    EXPECT_EQ (toHex (received[0], 11, 10), "FF FF FF FF FF FF 01 00 00 0E");
    EXPECT_EQ (toHex (received[1], 11, 10), "00 11 22 33 44 55 01 00 00 37");
    EXPECT_EQ (toHex (received[2], 11, 10), "00 11 22 33 44 55 01 00 00 37");
    EXPECT_EQ (device.getReceivedSenders(), (std::vector<juce::String> { "127.0.0.2", "127.0.0.2", "127.0.0.2" }));
}
