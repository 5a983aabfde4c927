/*
 * Drives the service's TCP and UDP sending against a fake device and judges it by the returned
 * bool, the frames the device recorded and the lines caught from the log. A message is initialised
 * and loaded, the service sends it to the device, and the device replies with its normal
 * acknowledgement, a queued result code or whatever an answerWith callback supplies.
 * startClients() has to run before a send that is meant to reach the device; two tests send before
 * it on purpose to see the failure. A log capture has to exist before the call whose lines it
 * should hold. The fixture shares the service, device, receiver and settings, while the list of
 * local addresses lives in the system-wide settings.
 */
#include "HalvoranServiceTestSupport.h"

#include "transport/compact/XHalvoranCPUDataLoadMessages.h"
#include "transport/compact/XHalvoranCPUMessages.h"
#include "transport/compact/XHalvoranDSPMessages.h"

#include "foundation/XSystemSettings.h"

#include "XFakeRackDevice.h"
#include "XLogCapture.h"

#include <algorithm>

using namespace HalvoranServiceTest;

namespace
{
    using HalvoranServiceSending = ServiceFixture;

    // A failed ASSERT_TRUE leaves only this helper, not the calling test, which then goes on with
    // a message that has no command loaded. Replies are prepared as well, with command 0, so that
    // they have a buffer to receive into.
    void prepare (XHalvoranCPUMessage& message, juce::uint16 command, juce::uint16 preset = 0)
    {
        juce::uint16 position = 0;
        ASSERT_TRUE (message.XinitializeMessage (position, nullptr, 0));
        message.XloadCommand (command, preset, 0);
    }

    // Reads two bytes, high byte first: 00 31 gives 49. Both bytes have to lie inside the frame,
    // so offset 19 needs at least 21 bytes; a shorter frame yields 0xFFFF instead of reading past
    // the end.
    juce::uint16 field (const Bytes& frame, size_t offset)
    {
        return offset + 1 < frame.size() ? (juce::uint16) ((frame[offset] << 8) | frame[offset + 1]) : juce::uint16 { 0xFFFF };
    }

    // The command sits at offsets 19 and 20, the preset in the two bytes after it.
    juce::uint16 commandOf (const Bytes& frame)    { return field (frame, 19); }

    /** The whole lines of the capture that hold the text. */
    juce::StringArray linesWith (const XLogCapture& capture, const juce::String& text)
    {
        // Whole lines are kept, not just the matched text, so callers can count repeats and also
        // check the level marker that stands before the message.
        juce::StringArray lines;

        for (const auto& line : capture.getLines())
            if (line.contains (text))
                lines.add (line);

        return lines;
    }

    // Prefix of the lines logged by xtcpSendCommandAndGetReply; the expected texts below are built
    // on it and must match to the letter.
    const juce::String origin ("XHalvoranService->xtcpSendCommandAndGetReply: ");
}

//==============================================================================
TEST_F (HalvoranServiceSending, AReplyCountsByItsWholenessAndResultCodeAndABusyDeviceIsAskedOnceMore)
{
    startClients();

    struct Case
    {
        const char* name;
        // Result codes for successive replies. 20 means busy and leads to one repeat, 0 means
        // done, and another code such as 5 fails without a repeat.
        std::vector<juce::uint8> codes;
        bool damageChecksum;
        bool expected;
        // Requests the device should see, the repeat included: { 20, 0 } gives 2, { 5 } gives 1.
        size_t frames;
        std::vector<juce::String> errorLines, warningLines;
        bool pauses;
    };

    // In the busy-twice case the second 20 ends the call: two frames, but one pause and one
    // "waiting to retry" line, followed by the final failure line. The checksum case shares its
    // log text with the length check; 24 is not larger than 26, so there it is the checksum that
    // fails the reply.
    const Case cases[] = {
        { "busy, then done", { 20, 0 }, false, true, 2, {}, { origin + "Device Busy waiting to retry" }, true },
        { "busy twice", { 20, 20 }, false, false, 2, {},
          { origin + "Device Busy waiting to retry", origin + "Failed after all retry" }, true },
        { "result code 5", { 5 }, false, false, 1, { origin + "Error in reply result code :5" }, {}, false },
        { "a wrong checksum with result code 0", { 0 }, true, false, 1,
          { origin + "Error in message length:24 Larger than available buffer:26 Or wrong CRC code" }, {}, false },
    };

    for (const auto& c : cases)
    {
        // The device keeps its frames across the cases, so only the difference belongs to this
        // one.
        const auto framesBefore = device.getTcpFrames().size();
        device.queueResultCodes (c.codes);

        // Returning nullopt leaves the answer to the device, which then uses the queued codes. The
        // callback holds c by reference and must not be called after this pass of the loop.
        const auto answering = device.answerWith ([&] (const Bytes& frame) -> std::optional<Bytes>
        {
            if (! c.damageChecksum)
                return std::nullopt;

            auto answer = device.acknowledgement (frame, 0);
            // Offset 3 is the checksum byte. Adding one changes it whatever its value, since the
            // cast wraps 255 to 0, and the rest of the frame stays intact.
            answer[3] = (juce::uint8) (answer[3] + 1);
            return answer;
        });

        XLogCapture capture (2);
        XHalvoranCPUCommandMessage request, reply;
        prepare (request, 49);
        prepare (reply, 0);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (service().xtcpSendCommandAndGetReply (&receiver, request, reply), c.expected) << c.name;
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_EQ (device.getTcpFrames().size() - framesBefore, c.frames) << c.name;

        // One pause at most: a busy reply that is not repeated is not waited for.
        if (c.pauses)
        {
            // The 5 ms of slack allow for a sleep and a clock that do not agree exactly. There is
            // no upper limit, because a loaded machine may wake up late.
            EXPECT_GE (elapsed, busyPause - 5) << c.name;
        }
        else
        {
            EXPECT_LT (elapsed, busyPause) << c.name;
        }

        EXPECT_EQ (linesWith (capture, "Device Busy waiting to retry").size(), c.pauses ? 1 : 0) << c.name;

        for (const auto& text : c.errorLines)
        {
            const auto lines = linesWith (capture, text);
            ASSERT_EQ (lines.size(), 1) << c.name << ": " << text;
            // The marker is padded to seven characters, so ERROR is followed by two spaces and
            // WARNING by none. This proves the level of the line as well as its text.
            EXPECT_TRUE (lines[0].contains ("*ERROR  * " + text)) << c.name;
        }

        for (const auto& text : c.warningLines)
        {
            const auto lines = linesWith (capture, text);
            ASSERT_EQ (lines.size(), 1) << c.name << ": " << text;
            EXPECT_TRUE (lines[0].contains ("*WARNING* " + text)) << c.name;
        }
    }
}

TEST_F (HalvoranServiceSending, TheBusyPauseLastsTwoSecondsUnlessShortened)
{
    // Reads the values without waiting. startClients() is not called, so the delay is that of a
    // service nobody has configured yet.
    EXPECT_EQ (XHalvoranService::busyRetryDelayMilliseconds, 2000);
    EXPECT_EQ (service().getBusyRetryDelay(), 2000);

    service().setBusyRetryDelay (40);
    EXPECT_EQ (service().getBusyRetryDelay(), 40);
}

TEST_F (HalvoranServiceSending, ARequestGoesToTheDevicesTCPPortAddressedToTheReceiver)
{
    // Looks at freshly built settings for the default port, not at the fixture's own settings
    // object.
    EXPECT_EQ (ServiceNetworkSettings().compactDeviceTcpPort, 10001);
    startClients();

    XHalvoranCPUCommandMessage request, reply;
    prepare (request, 49, 5);
    prepare (reply, 0);

    ASSERT_TRUE (service().xtcpSendCommandAndGetReply (&receiver, request, reply));
    // Has to stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ (device.getTcpFrames().size(), 1u);

    const auto frame = device.getTcpFrames().front();
    // Bytes 1 and 2 hold 0x18 = 24, two less than the 26 bytes sent. Offsets 11 to 16 are the
    // receiver's address, 00 31 is command 49 and 00 05 is preset 5. The checksum is computed from
    // the frame itself, the other bytes are literal.
    EXPECT_EQ (toHex (frame, 0, frame.size()),
               "04 00 18 " + hex (XFakeCompactDevice::checksum (frame), 2)
                   + " 01 02 00 00 00 00 01 00 11 22 33 44 55 01 00 00 31 00 05 00 00 05");
}

TEST_F (HalvoranServiceSending, AReplyShorterThanAWholeFrameIsNoSuccess)
{
    startClients();

    // Short replies end only when the wait runs out: keep it short.
    XTCPClient::Timing timing;
    timing.plainReplyTimeout = 250;
    // Needs the started client, since the pointer is used directly.
    service().getTCPClient()->setConnectionTiming (timing);

    struct Case
    {
        const char* name;
        // Bytes kept from the front of a good acknowledgement; must not exceed its length, or the
        // copy would run past its end.
        size_t keep;
        juce::String line;
    };

    // Up to 19 bytes the length is reported as 0, although bytes 1 and 2 have arrived by then;
    // with 22 bytes it is reported as 24. The 26 stays the same in all cases because it is the
    // room in the reply, not the number of bytes received.
    const Case cases[] = {
        { "one byte", 1, origin + "Error in message length:0 Larger than available buffer:26 Or wrong CRC code" },
        { "seventeen bytes", 17, origin + "Error in message length:0 Larger than available buffer:26 Or wrong CRC code" },
        { "nineteen bytes", 19, origin + "Error in message length:0 Larger than available buffer:26 Or wrong CRC code" },
        { "a frame cut short", 22, origin + "Error in message length:24 Larger than available buffer:26 Or wrong CRC code" },
    };

    for (const auto& c : cases)
    {
        const auto answering = device.answerWith ([&] (const Bytes& frame) -> std::optional<Bytes>
        {
            const auto whole = device.acknowledgement (frame, 0);
            return Bytes (whole.begin(), whole.begin() + (std::ptrdiff_t) c.keep);
        });

        XLogCapture capture (1);
        XHalvoranCPUCommandMessage request, reply;
        prepare (request, 49);
        prepare (reply, 0);

        EXPECT_FALSE (service().xtcpSendCommandAndGetReply (&receiver, request, reply)) << c.name;
        EXPECT_TRUE (capture.hasMessage (c.line)) << c.name << "\n" << capture.getMessages().joinIntoString ("\n");

        // The connection that waited in vain is retired at the next tick.
        service().getTCPClient()->XnetworkTimerCallback();
    }
}

TEST_F (HalvoranServiceSending, WithoutReceiverNothingIsSentAndEachOperationSaysSo)
{
    startClients();

    struct Case
    {
        // Serves as label and as part of the expected log line, so it has to equal the method's
        // name exactly.
        const char* name;
        std::function<bool (XHalvoranService&)> send;
    };

    const Case cases[] = {
        { "xtcpSendCommandAndGetReply", [] (XHalvoranService& s)
          {
              XHalvoranCPUCommandMessage request, reply;
              prepare (request, 49);
              prepare (reply, 0);
              return s.xtcpSendCommandAndGetReply (nullptr, request, reply);
          } },
        { "xtcpSendCommand", [] (XHalvoranService& s)
          {
              XHalvoranCPUCommandMessage request;
              prepare (request, 49);
              return s.xtcpSendCommand (nullptr, request);
          } },
        { "xtcpSendExtendedMessageCommandAndGetReply", [] (XHalvoranService& s)
          {
              // Declared before the request that is given its memory, so it is destroyed after it.
              std::vector<juce::uint8> buffer (200);
              XHalvoranCPUPCDataLoadMessage request;
              juce::uint16 position = 0;
              request.XinitializeMessage (position, buffer.data(), (int) buffer.size());
              request.XloadCommand (0x8202, 0, 0);
              request.XloadData ("logo.png", buffer.data(), 10);
              XHalvoranCPUCommandMessage reply;
              prepare (reply, 0);
              return s.xtcpSendExtendedMessageCommandAndGetReply (nullptr, request, reply);
          } },
        { "xtcpSendCommandWithNoReply", [] (XHalvoranService& s)
          {
              XHalvoranCPUCommandMessage request;
              prepare (request, 41);
              return s.xtcpSendCommandWithNoReply (nullptr, request);
          } },
    };

    for (const auto& c : cases)
    {
        XLogCapture capture (1);
        EXPECT_FALSE (c.send (service())) << c.name;
        EXPECT_TRUE (capture.hasMessage ("XHalvoranService->" + juce::String (c.name)
                                         + ": Null device to send to! Operation aborted!"))
            << c.name << "\n" << capture.getMessages().joinIntoString ("\n");
    }

    // Checked once after the loop, so it covers all four operations together.
    EXPECT_TRUE (nothingReachedTheDeviceOverTcp());
}

TEST_F (HalvoranServiceSending, ARequestLongerThanItsBufferIsRefusedAndNothingOfItSent)
{
    startClients();

    // 70 records claimed in a buffer sized for none: finishing it would write past the buffer.
    const auto tooLong = [] (XHalvoranDSPMultiWriteMessage& request)
    {
        juce::uint16 position = 0;
        ASSERT_TRUE (request.XinitializeMessage (position, nullptr, 0));
        // The order makes the case: the buffer is sized while the count is 0, and only then is the
        // count raised. Raising it before the buffer is regenerated would give room for the
        // records, and nothing would be refused.
        request.XsetParameterCount (0);
        request.XregenerateMessageBufferFromMessageLength();
        request.XsetParameterCount (HalvoranDSPRecord::maximumRecords);
    };

    struct Case
    {
        const char* name;
        std::function<bool (XHalvoranService&, XHalvoranDSPMultiWriteMessage&)> send;
        // Whether the method adds a line of its own to the one from XupdateMessageLengthAndCRC.
        // The comparison below also fails if a method marked false starts to log one.
        bool ownLine;
    };

    const Case cases[] = {
        { "xtcpSendCommandAndGetReply", [this] (XHalvoranService& s, XHalvoranDSPMultiWriteMessage& request)
          {
              XHalvoranDSPMultiWriteMessage reply;
              juce::uint16 position = 0;
              reply.XinitializeMessage (position, nullptr, 0);
              return s.xtcpSendCommandAndGetReply (&receiver, request, reply);
          }, true },
        { "xtcpSendCommand", [this] (XHalvoranService& s, XHalvoranDSPMultiWriteMessage& request)
          { return s.xtcpSendCommand (&receiver, request); }, false },
        { "xtcpSendCommandWithNoReply", [this] (XHalvoranService& s, XHalvoranDSPMultiWriteMessage& request)
          { return s.xtcpSendCommandWithNoReply (&receiver, request); }, false },
    };

    for (const auto& c : cases)
    {
        // A new request for each case, so no send sees a message that an earlier one has handled.
        XHalvoranDSPMultiWriteMessage request;
        tooLong (request);

        XLogCapture capture (1);
        EXPECT_FALSE (c.send (service(), request)) << c.name;
        EXPECT_TRUE (capture.hasMessage ("XHalvoranMessage->XupdateMessageLengthAndCRC: Message length larger than buffer"))
            << c.name << "\n" << capture.getMessages().joinIntoString ("\n");
        EXPECT_EQ (capture.hasMessage ("XHalvoranService->" + juce::String (c.name) + ": Outgoing message length too large"),
                   c.ownLine) << c.name;
    }

    EXPECT_TRUE (nothingReachedTheDeviceOverTcp());
}

TEST_F (HalvoranServiceSending, WithoutTCPClientOrPeerARequestFailsAtOnceWithoutRepeat)
{
    XLogCapture capture (1);
    XHalvoranCPUCommandMessage request;
    prepare (request, 49);

    // The clients are not started yet, so there is no TCP client to send through.
    EXPECT_FALSE (service().xtcpSendCommand (&receiver, request));
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->xtcpSendCommand: Error writing TCP message to remote"));
    EXPECT_FALSE (service().xtcpSendCommandWithNoReply (&receiver, request));
    // This line carries the xtcpSendCommand prefix although the other method was called; the words
    // "with NO reply" tell the two apart.
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->xtcpSendCommand: Error writing TCP message with NO reply to remote"));

    // A port where nobody listens: the connect fails once and is not tried again.
    XRefusingTcpPort refusing;
    ASSERT_GT (refusing.getPort(), 0);
    settings.compactDeviceTcpPort = refusing.getPort();
    // The new port has to be in place before the clients start.
    service().setNetworkSettings (settings);
    startClients();

    XHalvoranCPUCommandMessage reply;
    prepare (reply, 0);
    EXPECT_FALSE (service().xtcpSendCommandAndGetReply (&receiver, request, reply));
    EXPECT_TRUE (capture.hasMessage ("XTCPClient->XsendMessageAndGetReply: Failed to get connection! Aborted!"));
    EXPECT_TRUE (capture.hasMessage (origin + "Error writing TCP message to remote. Checking whether need to retry..."));
    // The capture spans the whole test, so this shows that a failed connection never enters the
    // busy path, even though the line above speaks of checking for a retry.
    EXPECT_EQ (linesWith (capture, "Device Busy").size(), 0);
}

TEST_F (HalvoranServiceSending, ACommandWithoutReplyIsSentAndNotWaitedFor)
{
    startClients();
    // An optional that holds an empty answer, unlike nullopt, replaces the device's own reply with
    // nothing. A sender that waited for a reply would then use up its timeout and miss the limit
    // below.
    const auto answering = device.answerWith ([] (const Bytes&) { return std::optional<Bytes> (Bytes()); });

    XHalvoranCPUCommandMessage request;
    prepare (request, 41);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (service().xtcpSendCommandWithNoReply (&receiver, request));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, (double) replyWait);

    // The call may return before the device has read the frame, so the frame has to be waited for.
    ASSERT_TRUE (device.waitForTcpFrames (1, 2000));
    const auto frame = device.getTcpFrames().front();
    EXPECT_EQ (commandOf (frame), 41);
    EXPECT_EQ (frame[4], 1);
}

TEST_F (HalvoranServiceSending, ActionAndSimpleCommandsCarryTheirCommandAndNameItWhenRefused)
{
    startClients();

    EXPECT_TRUE (service().xtcpSendSimpleCPUActionCommandMessage (&receiver, 13, true));
    EXPECT_TRUE (service().xtcpSendSimpleCPUActionCommandMessage (&receiver, 42, false));
    EXPECT_TRUE (service().xtcpSendSimpleCPUCommandMessage (&receiver));

    const auto frames = device.getTcpFrames();
    ASSERT_EQ (frames.size(), 3u);
    // 13 is 0D and 42 is 2A; the last byte of the seven carries the bool, 01 for true and 00 for
    // false. The simple command takes no number from the caller and sends 0x49.
    EXPECT_EQ (toHex (frames[0], 19, 7), "00 0D 00 00 00 00 01");
    EXPECT_EQ (toHex (frames[1], 19, 7), "00 2A 00 00 00 00 00");
    EXPECT_EQ (toHex (frames[2], 19, 6), "00 49 00 00 00 00");
    EXPECT_EQ (frames[2].size(), 26u);

    XLogCapture capture (1);
    // One code for each of the two calls: 5 is not repeated, so each call uses up exactly one.
    device.queueResultCodes ({ 5, 5 });
    EXPECT_FALSE (service().xtcpSendSimpleCPUActionCommandMessage (&receiver, 13, true));
    EXPECT_FALSE (service().xtcpSendSimpleCPUCommandMessage (&receiver));

    // The command is logged in lower-case hex, padded with blanks to four places: 13 becomes three
    // blanks and d.
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->xtcpSendSimpleCPUActionCommandMessage: Error sending TCP action "
                                     "message to device! Command:0x   d"));
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->xtcpSendSimpleCPUCommandMessage: Error sending simple command "
                                     "request to device! Command:0x  49"));
}

//==============================================================================
TEST_F (HalvoranServiceSending, ABroadcastGoesOutOnceThroughEachListedInterface)
{
    startClients();
    // Replaces the system-wide list the broadcast walks through. The second loopback address can
    // be bound without setup on Linux, while other platforms may need it configured first.
    XSystemSettings::XgetSystemSettings().localAddresses = { "127.0.0.1", "127.0.0.2" };

    XHalvoranCPUCommandMessage request;
    prepare (request, 14);
    EXPECT_TRUE (service().xudpSendCommandToAllInterfaces (nullptr, request));

    ASSERT_TRUE (device.waitForCount (2, 2000));
    const auto received = device.getReceived();
    EXPECT_EQ (received[0], received[1]);
    // Thirteen bytes from offset 4. Without a receiver the address at offsets 11 to 16 is all FF,
    // and offset 4 holds 2 where the TCP requests have 1.
    EXPECT_EQ (toHex (received[0], 4, 13), "02 02 00 00 00 00 01 FF FF FF FF FF FF");

    auto senders = device.getReceivedSenders();
    // Two sockets give no fixed order of arrival, so the senders are sorted before comparing.
    std::sort (senders.begin(), senders.end());
    EXPECT_EQ (senders, (std::vector<juce::String> { "127.0.0.1", "127.0.0.2" }));
}

TEST_F (HalvoranServiceSending, ABroadcastIsAttemptedEvenWhenEveryInterfaceFails)
{
    startClients();

    // Addresses of no interface of this machine: binding fails before anything leaves.
    XSystemSettings::XgetSystemSettings().localAddresses = { "192.0.2.1", "198.51.100.1" };
    XLogCapture capture (1);

    XHalvoranCPUCommandMessage request;
    prepare (request, 14);
    // The result is true although both interfaces fail; only the log lines tell of the failures.
    EXPECT_TRUE (service().xudpSendCommandToAllInterfaces (nullptr, request));

    for (const auto* address : { "192.0.2.1", "198.51.100.1" })
        EXPECT_TRUE (capture.hasMessage ("XHalvoranService::xudpSendCommandToAllInterfaces: *** Error writing UDP message "
                                         "to interface :" + juce::String (address)))
            << capture.getMessages().joinIntoString ("\n");
}

TEST_F (HalvoranServiceSending, OneInterfaceIsUsedOnlyWhenListedAndOtherwiseTheDefaultSocket)
{
    XLogCapture capture (1);
    XHalvoranCPUCommandMessage request;
    prepare (request, 55);

    // Before the clients start there is no UDP client, and the call fails whatever the address.
    EXPECT_FALSE (service().xudpSendBroadcastCommandToSpecificInterfaces (&receiver, "127.0.0.2", request));
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService::xudpSendBroadcastCommandToSpecificInterfaces: *** Null udp "
                                     "client object :"));

    startClients();
    XSystemSettings::XgetSystemSettings().localAddresses = { "127.0.0.2" };

    EXPECT_TRUE (service().xudpSendBroadcastCommandToSpecificInterfaces (&receiver, "127.0.0.2", request));
    // Waiting between the sends fixes their order, so the senders can be compared unsorted: the
    // listed address first, then the default socket's for the address that is not listed.
    ASSERT_TRUE (device.waitForCount (1, 2000));
    EXPECT_TRUE (service().xudpSendBroadcastCommandToSpecificInterfaces (&receiver, "127.0.0.3", request));
    ASSERT_TRUE (device.waitForCount (2, 2000));

    EXPECT_EQ (device.getReceivedSenders(), (std::vector<juce::String> { "127.0.0.2", "127.0.0.1" }));
    // A given receiver keeps its own address in the frame, in place of the FF bytes sent when the
    // receiver is null.
    EXPECT_EQ (toHex (device.getReceived().front(), 11, 6), "00 11 22 33 44 55");
}
