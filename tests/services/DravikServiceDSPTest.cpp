/*
 * Tests how the service reads, writes and subscribes to device parameters, against a fake device
 * on loopback that records the frames it receives and sends replies prepared by the test. A call
 * leaves the service as a frame, and the reply comes back as a return value, an output argument or
 * events in the log the listeners write to. Replies are prepared before the call that needs them,
 * since reads and writes wait for their answer. Frames are compared byte for byte or taken apart
 * into segments, and captured log lines tell which check refused a call.
 */
#include "DravikServiceTestSupport.h"

#include "XFakeDSPParameter.h"

#include "identity/XHalvoranDeviceID.h"

#include <algorithm>

using namespace DravikServiceTest;

namespace
{
    const juce::String gainPath { "/DSP/Gain/3/1/0/0/2" };
    const juce::String labelPath { "/CTL/Label/4/7/0/0/1" };

    // The key by which a reply is matched to its target, computed from the UTF-8 bytes of the path
    // without the terminator. It comes from the service's own tables, so the expected keys follow
    // if that computation changes.
    juce::uint64 keyOf (const juce::String& path)
    {
        return XDravikTables::XcomputeTargetKey (path.toRawUTF8(), (int) path.getNumBytesAsUTF8());
    }

    // The log text expected for one value handed to a DSP listener. Value "3" for listener
    // "second" reads second:Data, the device id in hex, the key in decimal, then '3'. Without a
    // listener name the prefix and its colon are left out.
    std::string data (const juce::String& path, const std::string& value, const std::string& listener = {})
    {
        return (listener.empty() ? std::string() : listener + ":") + "Data " + DeviceListener::hex (deviceId) + " "
             + std::to_string (keyOf (path)) + " '" + value + "'";
    }

    // Looks for the bare class name, because the service's lines go on with either :: or -> after
    // it. Lines from other classes do not count.
    bool loggedByService (const XLogCapture& capture)
    {
        for (const auto& message : capture.getMessages())
            if (message.startsWith ("XDravikService"))
                return true;

        return false;
    }

    /** A list of parameters that owns its entries. */
    struct ParameterList
    {
        void add (const juce::String& path, bool deviceParameter = true)
        {
            // Entries are allocated one by one, so the pointers in views stay valid when the
            // vector grows. The list has to outlive the read it is passed to.
            owned.push_back (std::make_unique<XFakeDSPParameter> (path, deviceParameter));
            views.add (owned.back().get());
        }

        std::vector<std::unique_ptr<XFakeDSPParameter>> owned;
        juce::Array<DSPParameterView*> views;
    };

    // Gives the bulk reads distinct paths that tell their position: 7 becomes
    // /DSP/Level/7/1/0/0/0.
    juce::String pathNumber (int i)
    {
        return "/DSP/Level/" + juce::String (i) + "/1/0/0/0";
    }

    class DravikDSP : public ServiceFixture
    {
    protected:
        void SetUp() override
        {
            ServiceFixture::SetUp();
            start();
            fillDevice (rack);
            service().XaddDeviceServiceListener (&deviceListener);
            service().XaddDSPServiceListener (&dspListener);
        }

        void TearDown() override
        {
            // The listeners are taken off while the service is still there, before the base
            // fixture is torn down.
            service().XremoveDeviceServiceListener (&deviceListener);
            service().XremoveDSPServiceListener (&dspListener);
            ServiceFixture::TearDown();
        }

        /** The number of segments of each received "Get" frame. */
        std::vector<size_t> getFrameSizes() const
        {
            std::vector<size_t> sizes;

            // A frame without targets counts as 0 segments, so an empty batch still shows up in
            // the list.
            for (const auto& frame : framesWithWord ("Get"))
                sizes.push_back (readSegments<XDravikNumericMessage> (frame).size());

            return sizes;
        }

        /** When each received "Get" frame arrived. */
        std::vector<double> getFrameTimes() const
        {
            const auto frames = device.getFrames();
            const auto times = device.getFrameTimes();
            // The space after the word keeps "GetStr" frames out.
            const std::string start ("\x1BGet ");
            std::vector<double> found;

            // Frames and times are copied by two separate calls, and a frame may arrive in
            // between, so the loop ends with the shorter list.
            for (size_t i = 0; i < frames.size() && i < times.size(); ++i)
                if (frames[i].size() >= start.size() && std::equal (start.begin(), start.end(), frames[i].begin()))
                    found.push_back (times[i]);

            return found;
        }

        XDravikDeviceID rack;
    };
}

//==============================================================================
TEST_F (DravikDSP, SubscriptionsGoInOrderOnTheUpdateConnection)
{
    struct Case { const char* name; int command; const char* word; };
    const Case cases[] = { { "subscribe", XdravikCommandSubscribe, "Subscribe" },
                           { "unsubscribe", XdravikCommandUnsubscribe, "Unsubscribe" } };

    for (const auto& c : cases)
    {
        const juce::StringArray targets { gainPath, labelPath };
        const bool sent = c.command == XdravikCommandSubscribe ? service().XsendDSPSubscriptionMessage (&rack, targets)
                                                               : service().XsendDSPUnsubscriptionMessage (&rack, targets);
        EXPECT_TRUE (sent) << c.name;
        ASSERT_TRUE (waitUntil ([&] { return ! framesWithWord (c.word).empty(); })) << c.name;
        // Both targets travel in one frame, in the order given and without values.
        EXPECT_EQ (framesWithWord (c.word).back(),
                   buildFrame<XDravikNumericMessage> (c.command, { { gainPath, {} }, { labelPath, {} } }))
            << c.name;
    }

    // Subscribing forms the update connection and leaves the control connection, which the writes
    // use, unformed.
    EXPECT_TRUE (service().getUpdateClient()->XhasConnection (deviceId, "127.0.0.1", device.getPort()));
    EXPECT_FALSE (service().getControlClient()->XhasConnection (deviceId, "127.0.0.1", device.getPort()));
}

TEST_F (DravikDSP, AnEmptyOrDeviceLessSubscriptionSendsNothing)
{
    struct Case { const char* name; bool subscribe; bool withDevice; juce::StringArray targets; const char* line; };
    // The device is checked before the list: when both are missing, the line about the device is
    // the one logged.
    const Case cases[] = {
        { "empty subscribe", true, true, {},
          "XDravikService::XsendDSPSubscriptionMessage: empty subscription list! Operation aborted!" },
        { "empty unsubscribe", false, true, {},
          "XDravikService::XsendDSPUnsubscriptionMessage: empty subscription list! Operation aborted!" },
        { "null subscribe, empty list", true, false, {},
          "XDravikService::XsendDSPSubscriptionMessage: Null device to send to! Operation aborted!" },
        { "null unsubscribe", false, false, { gainPath },
          "XDravikService::XsendDSPUnsubscriptionMessage: Null device to send to! Operation aborted!" },
    };

    for (const auto& c : cases)
    {
        XLogCapture capture (1);
        const auto* identity = c.withDevice ? &rack : nullptr;
        EXPECT_FALSE (c.subscribe ? service().XsendDSPSubscriptionMessage (identity, c.targets)
                                  : service().XsendDSPUnsubscriptionMessage (identity, c.targets))
            << c.name;
        EXPECT_EQ (capture.getMessages(), juce::StringArray (c.line)) << c.name;
    }

    // An identity of another kind is not null, so it passes the first check and is refused further
    // on, where the command is sent. That is why the line names another function than in the cases
    // above.
    XHalvoranDeviceID compact;
    XLogCapture capture (1);
    EXPECT_FALSE (service().XsendDSPSubscriptionMessage (&compact, { gainPath }));
    EXPECT_TRUE (capture.hasMessage ("XDravikService::xtcpSendAysncCommand: Null device to send to! Operation aborted!"));

    // Covers the refused calls of the table as well as the one with the compact identity.
    EXPECT_TRUE (nothingMoreReachedTheDevice());
}

//==============================================================================
TEST_F (DravikDSP, ASingleDSPReadTakesTheValueOfTheExpectedTargetOnly)
{
    struct Case
    {
        const char* name;
        Bytes reply;
        bool result;
        juce::int32 value;
        const char* line;
    };

    // A matching first segment makes the read succeed even when it holds no usable number: a
    // missing value and "dB12" both give 0, while "12dB" gives 12. When the read fails, the value
    // keeps the 99 it was set to.
    const Case cases[] = {
        { "a negative value", buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { gainPath, "-42" } }), true, -42, nullptr },
        { "no value", buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { gainPath, {} } }), true, 0, nullptr },
        { "leading digits", buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { gainPath, "12dB" } }), true, 12, nullptr },
        { "no leading digits", buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { gainPath, "dB12" } }), true, 0, nullptr },
        { "only the first segment counts",
          buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { labelPath, "5" }, { gainPath, "6" } }), false, 99, nullptr },
        { "another key", buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { labelPath, "5" } }), false, 99, nullptr },
        { "no segment", XFakeRackDevice::frame ("Ok"), false, 99, nullptr },
        { "an unparsable ok", unparsableOk(), false, 99, nullptr },
        { "error", buildFrame<XDravikNumericMessage> (XdravikCommandError, { { gainPath, "1" } }), false, 99,
          "XDravikService->XsendDSPRead: Error sending message" },
    };

    for (const auto& c : cases)
    {
        device.queueReply (c.reply);
        const auto framesBefore = framesWithWord ("Get").size();

        XLogCapture capture (1);
        juce::int32 value = 99;
        EXPECT_EQ (service().XsendDSPRead (&rack, gainPath, keyOf (gainPath), value), c.result) << c.name;
        EXPECT_EQ (value, c.value) << c.name;

        if (c.line != nullptr)
        {
            EXPECT_TRUE (capture.hasMessage (c.line)) << c.name;
        }
        else
        {
            // Among the failures, the Error reply is the one that gets logged. A wrong key, a
            // missing segment or an unparsable frame shows in the result alone.
            EXPECT_FALSE (loggedByService (capture)) << c.name;
        }

        const auto frames = framesWithWord ("Get");
        // One request per read, whatever the reply was: a failed read is not repeated.
        ASSERT_EQ (frames.size(), framesBefore + 1) << c.name;
        EXPECT_EQ (frames.back(), textBytes ("\x1BGet " + gainPath.toStdString() + ":\r")) << c.name;
    }
}

TEST_F (DravikDSP, ASingleCTLReadTakesTheTextOfTheExpectedTargetOnly)
{
    struct Case { const char* name; Bytes reply; bool result; std::string text; const char* line; };
    // As with numbers, a matching key without a value succeeds and empties the text, while a
    // failed read leaves "kept" in place.
    const Case cases[] = {
        { "a text", buildFrame<XDravikStringMessage> (XdravikCommandOk, { { labelPath, "Stage left" } }), true, "Stage left", nullptr },
        { "no value", buildFrame<XDravikStringMessage> (XdravikCommandOk, { { labelPath, {} } }), true, "", nullptr },
        { "another key", buildFrame<XDravikStringMessage> (XdravikCommandOk, { { gainPath, "x" } }), false, "kept", nullptr },
        { "error", XFakeRackDevice::frame ("Error"), false, "kept", "XDravikService->XsendCTLRead: Error sending message" },
    };

    for (const auto& c : cases)
    {
        device.queueReply (c.reply);
        XLogCapture capture (1);
        juce::String text ("kept");
        EXPECT_EQ (service().XsendCTLRead (&rack, labelPath, keyOf (labelPath), text), c.result) << c.name;
        EXPECT_EQ (text.toStdString(), c.text) << c.name;

        if (c.line != nullptr)
        {
            EXPECT_TRUE (capture.hasMessage (c.line)) << c.name;
        }
        else
        {
            EXPECT_FALSE (loggedByService (capture)) << c.name;
        }
    }

    EXPECT_EQ (framesWithWord ("GetStr").back(), buildFrame<XDravikStringMessage> (XdravikCommandGetStr, { { labelPath, {} } }));
}

TEST_F (DravikDSP, IllFormedTextFromTheDeviceIsReadAsReplacementCharacters)
{
    // An overlong zero, a lone continuation byte and a cut-off lead byte.
    const juce::uint8 value[] = { 'A', 0xC0, 0x80, 'B', 0x80, 'C', 0xE2, 0x82 };
    XDravikStringMessage reply;
    reply.XinitializeMessage (XdravikCommandOk);
    // Added as raw bytes with an explicit length, since the value is malformed UTF-8 and has no
    // terminator.
    reply.XaddSegment (XdravikCommandOk, labelPath.toRawUTF8(), (int) labelPath.getNumBytesAsUTF8(), value, (int) sizeof (value));
    device.queueReply (bytesOf (reply));

    juce::String text;
    EXPECT_TRUE (service().XsendCTLRead (&rack, labelPath, keyOf (labelPath), text));
    // The overlong zero turns into two replacement characters, the lone byte into one and the
    // cut-off pair at the end into one. The literal is split before B and C because both are hex
    // digits and would otherwise be read as part of the escape.
    EXPECT_EQ (text, juce::String (juce::CharPointer_UTF8 ("A\xef\xbf\xbd\xef\xbf\xbd" "B\xef\xbf\xbd" "C\xef\xbf\xbd")));
}

TEST_F (DravikDSP, ReadsTakeOnlyRackIdentities)
{
    XHalvoranDeviceID compact;
    // Here a null pointer and an identity of the other kind are refused by the same check with the
    // same line, before a connection is made. The output arguments stay as they were.
    const XDeviceID* identities[] = { nullptr, &compact };

    for (const auto* identity : identities)
    {
        XLogCapture capture (1);
        juce::int32 value = 5;
        juce::String text ("kept");
        EXPECT_FALSE (service().XsendDSPRead (identity, gainPath, keyOf (gainPath), value));
        EXPECT_FALSE (service().XsendCTLRead (identity, labelPath, keyOf (labelPath), text));
        EXPECT_EQ (capture.getMessages(),
                   juce::StringArray ({ "XDravikService::XsendDSPRead: Null device to send to! Operation aborted!",
                                        "XDravikService::XsendCTLRead: Null device to send to! Operation aborted!" }));
        EXPECT_EQ (value, 5);
        EXPECT_EQ (text, "kept");
    }

    EXPECT_EQ (device.getAcceptedCount(), 0);
}

//==============================================================================
TEST_F (DravikDSP, WritesSendTheValueAndWaitForOk)
{
    // Standing replies are chosen by the command word, so Set can succeed and SetStr fail within
    // one test.
    device.setStandingReply ("Set", XFakeRackDevice::frame ("Ok"));
    device.setStandingReply ("SetStr", XFakeRackDevice::frame ("Error"));

    EXPECT_TRUE (service().XsendDSPWrite (&rack, gainPath, -3));
    EXPECT_FALSE (service().XsendCTLWrite (&rack, labelPath, "Stage left"));

    EXPECT_EQ (framesWithWord ("Set").back(), textBytes ("\x1BSet " + gainPath.toStdString() + ":-3\r"));
    // The write that returned false was sent all the same: its result comes from the device's
    // reply.
    EXPECT_EQ (framesWithWord ("SetStr").back(),
               buildFrame<XDravikStringMessage> (XdravikCommandSetStr, { { labelPath, "Stage left" } }));
}

TEST_F (DravikDSP, AWriteBoundToTheConnectionItKnewFailsOnceTheDeviceIsConnectedToAnew)
{
    device.setStandingReply ("Set", XFakeRackDevice::frame ("Ok"));
    device.setStandingReply ("SetStr", XFakeRackDevice::frame ("Ok"));
    deviceListener.logConnections = true;
    const auto connection = "Connection " + DeviceListener::hex (deviceId);
    // Copies the log once, as both iterators must belong to the same vector.
    const auto connections = [&] { const auto all = log.get(); return std::count (all.begin(), all.end(), connection); };

    // A serial of 0 means there is no connection yet; the first write forms one and the serial
    // becomes nonzero.
    EXPECT_EQ (service().getControlConnectionSerial (&rack), 0u);
    ASSERT_TRUE (service().XsendDSPWrite (&rack, gainPath, -3));
    const auto known = service().getControlConnectionSerial (&rack);
    EXPECT_NE (known, 0u);
    EXPECT_EQ (connections(), 1) << "the device listeners hear of the connection formed";

    // While that connection lasts, writes bound to its serial go through like unbound ones.
    EXPECT_TRUE (service().XsendDSPWrite (&rack, gainPath, -2, known));
    EXPECT_TRUE (service().XsendCTLWrite (&rack, labelPath, "Stage left", known));

    // The device drops its connections, as one that restarts: the bound write fails and forms none.
    device.closeConnections (false);
    // Tried right after the drop, when the client may still hold the dead connection, and again
    // once that has been retired. Neither attempt may connect anew, so the accepted count stays at
    // 1.
    EXPECT_FALSE (service().XsendDSPWrite (&rack, gainPath, -1, known));
    ASSERT_TRUE (tickUntilRetired (*service().getControlClient(), false));
    EXPECT_FALSE (service().XsendDSPWrite (&rack, gainPath, -1, known));
    EXPECT_FALSE (service().XsendCTLWrite (&rack, labelPath, "Stage right", known));
    EXPECT_EQ (device.getAcceptedCount(), 1);

    // A write not bound to one forms the next connection, which is another.
    EXPECT_TRUE (service().XsendDSPWrite (&rack, gainPath, -1));
    EXPECT_EQ (connections(), 2);
    // The new connection has a serial of its own, so the one remembered from before does not fit
    // it.
    EXPECT_NE (service().getControlConnectionSerial (&rack), known);
    EXPECT_EQ (framesWithWord ("Set").size(), 3u) << "-3, -2 and the unbound -1";
    // Just "Stage left": the refused "Stage right" did not reach the device.
    EXPECT_EQ (framesWithWord ("SetStr").size(), 1u);
}

TEST_F (DravikDSP, CommandStringsAreTheFrameWithoutEscAndCrAndSendNothing)
{
    juce::String text ("old");
    EXPECT_TRUE (service().XobtainDSPWriteCommandString (&rack, gainPath, -3, text));
    EXPECT_EQ (text, "Set " + gainPath + ":-3");

    // No device is needed for the read string, since nothing is sent.
    EXPECT_TRUE (service().XobtainDSPReadCommandString (nullptr, gainPath, text));
    EXPECT_EQ (text, "Get " + gainPath + ":");

    // A target the frame refuses builds nothing.
    EXPECT_FALSE (service().XobtainDSPWriteCommandString (&rack, "no/slash", 1, text));
    // The text built by the call before is cleared, so a caller that overlooks the result does not
    // show an old command.
    EXPECT_TRUE (text.isEmpty());

    EXPECT_TRUE (nothingMoreReachedTheDevice());
}

//==============================================================================
TEST_F (DravikDSP, ABulkReadOf45EntriesGoesInBatchesOf20_20And5_20MsApart)
{
    ParameterList parameters;

    for (int i = 0; i < 45; ++i)
        parameters.add (pathNumber (i));

    // Entry 1 comes back without a value and is still reported, with an empty text. The third
    // reply has no segments and so brings no event.
    device.queueReply (buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { pathNumber (0), "7" }, { pathNumber (1), {} } }));
    device.queueReply (buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { pathNumber (20), "-1" } }));
    device.queueReply (XFakeRackDevice::frame ("Ok"));

    XLogCapture capture (1);
    const auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (service().XsendDeviceDSPMultipleRead (&rack, parameters.views));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - before;

    EXPECT_EQ (capture.getMessages(),
               juce::StringArray ("XDravikService::XsendDeviceDSPMultipleRead: ************ Using DSP Periodic Sync ************ Trying to sync number of parameters : 45"));
    EXPECT_EQ (getFrameSizes(), (std::vector<size_t> { 20, 20, 5 }));

    const auto frames = framesWithWord ("Get");
    ASSERT_EQ (frames.size(), 3u);
    const auto first = readSegments<XDravikNumericMessage> (frames[0]);
    const auto third = readSegments<XDravikNumericMessage> (frames[2]);
    EXPECT_EQ (first.front().target, pathNumber (0).toStdString());
    EXPECT_FALSE (first.front().hasValue);
    // The third batch holds entries 40 to 44.
    EXPECT_EQ (third.back().target, pathNumber (44).toStdString());

    const auto times = getFrameTimes();
    ASSERT_EQ (times.size(), 3u);
    // Stamped as the fake reads them, which may be late for one frame; the elapsed
    // time below holds both pauses.
    EXPECT_GE (times[1] - times[0], 10.0);
    EXPECT_GE (times[2] - times[1], 10.0);
    // Three pauses of 20 ms make 60; the bound of 59 leaves one millisecond for rounding in the
    // clocks.
    EXPECT_GE (elapsed, 59.0) << "the last batch is followed by its pause too";

    // Compared without waiting: the listeners have to be called before the read returns.
    EXPECT_EQ (log.get(), (std::vector<std::string> { data (pathNumber (0), "7"), data (pathNumber (1), ""),
                                                      data (pathNumber (20), "-1") }));
}

TEST_F (DravikDSP, EntriesOfOtherKindsAreSkippedButCountTowardsTheBatch)
{
    ParameterList parameters;

    // Batches are cut by position in the list, not by what gets sent. Entries 0 to 19 lose 3 and
    // 17, which leaves 18; entries 20 to 39 leave none; of the last two the null is skipped, which
    // leaves 1. The logged count of 42 includes the skipped ones.
    for (int i = 0; i < 20; ++i)
        parameters.add (pathNumber (i), i != 3 && i != 17);

    for (int i = 20; i < 40; ++i)
        parameters.add (pathNumber (i), false);

    parameters.add (pathNumber (40));
    parameters.views.add (nullptr);

    for (int i = 0; i < 3; ++i)
        device.queueReply (XFakeRackDevice::frame ("Ok"));

    XLogCapture capture (1);
    EXPECT_TRUE (service().XsendDeviceDSPMultipleRead (&rack, parameters.views));
    EXPECT_TRUE (capture.hasMessage ("XDravikService::XsendDeviceDSPMultipleRead: ************ Using DSP Periodic Sync ************ Trying to sync number of parameters : 42"));
    EXPECT_EQ (getFrameSizes(), (std::vector<size_t> { 18, 0, 1 }));
    EXPECT_EQ (framesWithWord ("Get")[1], textBytes ("\x1BGet \r")) << "a batch of other kinds still goes";
}

TEST_F (DravikDSP, AFailingBatchStopsTheBulkRead)
{
    ParameterList parameters;

    for (int i = 0; i < 45; ++i)
        parameters.add (pathNumber (i));

    // Replies are ready for three batches, so it is the Error in the second place that ends the
    // read and not a missing answer.
    device.queueReply (buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { pathNumber (0), "1" } }));
    device.queueReply (XFakeRackDevice::frame ("Error"));
    device.queueReply (XFakeRackDevice::frame ("Ok"));

    XLogCapture capture (1);
    EXPECT_FALSE (service().XsendDeviceDSPMultipleRead (&rack, parameters.views));
    EXPECT_TRUE (capture.hasMessage ("XDravikService->XsendDeviceDSPMultipleRead: Error sending message"));

    // A third request sent by mistake would come in ahead of the markers, so the frames are
    // counted once these have gone out.
    ASSERT_TRUE (sendMarkersBehindEverythingSent());
    EXPECT_EQ (framesWithWord ("Get").size(), 2u);
    // Values from the first batch have already been reported and are not taken back when a later
    // batch fails.
    EXPECT_EQ (log.get(), std::vector<std::string> { data (pathNumber (0), "1") });
}

TEST_F (DravikDSP, BulkReadRepliesReachEveryListenerOnceLastRegisteredFirst)
{
    DSPListener second (log, {}, "second");
    // Adding a listener a second time or adding null must change nothing; otherwise the log below
    // would hold repeated entries.
    service().XaddDSPServiceListener (&second);
    service().XaddDSPServiceListener (&second);
    service().XaddDSPServiceListener (&dspListener);
    service().XaddDSPServiceListener (nullptr);

    ParameterList parameters;
    parameters.add (gainPath);
    parameters.add (labelPath);

    device.queueReply (buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { gainPath, "3" } }));
    device.queueReply (buildFrame<XDravikStringMessage> (XdravikCommandOk, { { labelPath, "Lobby" }, { gainPath, {} } }));

    EXPECT_TRUE (service().XsendDeviceDSPMultipleRead (&rack, parameters.views));
    EXPECT_TRUE (service().XsendDeviceCTLMultipleRead (&rack, parameters.views));

    // Replies are passed on segment by segment: both listeners get the label before either gets
    // the gain. Numbers and texts end up as the same kind of event.
    EXPECT_EQ (log.get(), (std::vector<std::string> { data (gainPath, "3", "second"), data (gainPath, "3"),
                                                      data (labelPath, "Lobby", "second"), data (labelPath, "Lobby"),
                                                      data (gainPath, "", "second"), data (gainPath, "") }));

    // This listener lives on the test's stack, so it has to be taken off the service before the
    // test ends.
    service().XremoveDSPServiceListener (&second);
}

TEST_F (DravikDSP, ABulkReadOfNothingIsDoneAtOnce)
{
    XLogCapture capture (1);
    // An empty list is settled before the device is looked at, so even a null device gives success
    // and no log line.
    EXPECT_TRUE (service().XsendDeviceDSPMultipleRead (nullptr, {}));
    EXPECT_TRUE (service().XsendDeviceCTLMultipleRead (nullptr, {}));
    EXPECT_TRUE (capture.getMessages().isEmpty());

    ParameterList parameters;
    parameters.add (gainPath);
    EXPECT_FALSE (service().XsendDeviceDSPMultipleRead (nullptr, parameters.views));
    EXPECT_FALSE (service().XsendDeviceCTLMultipleRead (nullptr, parameters.views));
    // With one entry the missing device matters. The DSP read logs its count first and is refused
    // after that, while the CTL read logs the refusal alone.
    EXPECT_EQ (capture.getMessages(),
               juce::StringArray ({ "XDravikService::XsendDeviceDSPMultipleRead: ************ Using DSP Periodic Sync ************ Trying to sync number of parameters : 1",
                                    "XDravikService::XsendDeviceDSPMultipleRead: Null device to send to! Operation aborted!",
                                    "XDravikService::XsendDeviceCTLMultipleRead: Null device to send to! Operation aborted!" }));
    EXPECT_EQ (device.getAcceptedCount(), 0);
}

TEST_F (DravikDSP, ABulkCTLReadSendsEveryEntryInOneRequest)
{
    ParameterList parameters;

    // There are 25 entries, more than the 20 of a DSP batch, and number 4 is of another kind. One
    // frame with 24 segments goes out, in which index 4 holds number 5.
    for (int i = 0; i < 25; ++i)
        parameters.add ("/CTL/Text/" + juce::String (i) + "/1/0/0/0", i != 4);

    device.queueReply (XFakeRackDevice::frame ("Ok"));
    device.queueReply (XFakeRackDevice::frame ("Error"));

    EXPECT_TRUE (service().XsendDeviceCTLMultipleRead (&rack, parameters.views));

    const auto frames = framesWithWord ("GetStr");
    ASSERT_EQ (frames.size(), 1u);
    const auto segments = readSegments<XDravikStringMessage> (frames[0]);
    ASSERT_EQ (segments.size(), 24u);
    EXPECT_EQ (segments[4].target, "/CTL/Text/5/1/0/0/0");

    XLogCapture capture (1);
    EXPECT_FALSE (service().XsendDeviceCTLMultipleRead (&rack, parameters.views));
    EXPECT_TRUE (capture.hasMessage ("XDravikService->XsendDeviceCTLMultipleRead: Error sending message"));
    // The first reply had no segments and the second was an Error, so there was nothing to report.
    EXPECT_TRUE (log.get().empty());
}

//==============================================================================
TEST_F (DravikDSP, TheUdpTestGoesFromTheComputersMacToTheDevices)
{
    const auto expected = XFakeRackDevice::textFrame ("Run", { { "/Int/SrcMac", ownMac }, { "/Int/DestMac", deviceMac },
                                                               { "/Int/UdpTest", "1" } });

    EXPECT_TRUE (service().XperformUdpTest (&rack));
    EXPECT_EQ (device.receiveDatagram (1000), expected);

    // Naming an interface does not change the frame: it carries the same source and destination
    // MAC as the call before.
    EXPECT_TRUE (service().XperformUdpTestOnInterface (&rack, "10.9.9.9"));
    EXPECT_EQ (device.receiveDatagram (1000), expected);

    XLogCapture capture (1);
    EXPECT_FALSE (service().XperformUdpTest (nullptr));
    EXPECT_FALSE (service().XperformUdpTestOnInterface (nullptr, "10.9.9.9"));
    EXPECT_EQ (capture.getMessages(),
               juce::StringArray ({ "XDravikService::XperformUdpTest: Null device to send to! Operation aborted!",
                                    "XDravikService::XperformUdpTestOnInterface: Null device to send to! Operation aborted!" }));
    // A short wait shows that the two refused calls sent no datagram.
    EXPECT_TRUE (device.receiveDatagram (100).empty());
}

TEST_F (DravikDSP, TheTcpTestSucceedsWhenTheDeviceAnswersOk)
{
    // Replies are used in the order they were queued: Ok for the first test, Error for the second.
    device.queueReply (XFakeRackDevice::frame ("Ok"));
    device.queueReply (XFakeRackDevice::frame ("Error"));

    EXPECT_TRUE (service().XperformTcpTest (&rack));
    EXPECT_FALSE (service().XperformTcpTest (&rack));
    EXPECT_EQ (framesWithWord ("Run").front(),
               buildFrame<XDravikStringMessage> (XdravikCommandRun, { { "/Int/TcpTest", "1" } }));
}
