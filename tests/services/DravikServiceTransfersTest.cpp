/*
 * Drives the service's file, preset, block and information transfers against the fake rack device,
 * and checks results and output arguments, the frames the device received and the ordered listener
 * log. A test queues the device's replies in the order the service will ask for them, makes its
 * call, and then reads the received frames back through framesWithWord or binaryFrames. One device
 * and one log last for a whole test, so loops over cases clear the log and either count frames
 * from a remembered start or take the newest with back(). The helpers ahead of the tests build
 * byte patterns, preset records and the progress lines the log is compared with.
 */
#include "DravikServiceTestSupport.h"

#include "XFakeRackStore.h"
#include "XFakeTextLookup.h"

#include "identity/XHalvoranDeviceID.h"

#include <juce_cryptography/juce_cryptography.h>

#include <array>

using namespace DravikServiceTest;

namespace
{
    // The range length the tests expect, in bytes: a file of exactly this length goes in one
    // range, and a single byte more needs a second one.
    constexpr int mebibyte = 1048576;
    // Used purely as the text of a segment target; the bytes of the file come from memory in these
    // tests.
    const juce::String firmwarePath { "/root/tmp/Firmware.zip" };

    /** Bytes that use every value, zeros included, so that the coding is exercised. */
    Bytes pattern (size_t size, int seed = 0)
    {
        // The seed shifts the whole sequence, so that two blocks of the same size can be told
        // apart.
        Bytes bytes (size);

        // The step of 7 is odd, so i * 7 alone runs through all 256 values and then repeats every
        // 256 bytes. The i / 251 term breaks that repetition: with seed 0, byte 0 is 0, byte 256
        // is 1 and byte 1048576 is 81, so data copied from a wrong offset or range shows up in a
        // comparison.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (juce::uint8) ((i * 7 + (size_t) seed + i / 251) & 0xFF);

        return bytes;
    }

    // The log line DeviceListener writes for one progress call, built with the same hex and
    // four-decimal formatting so that whole entries can be compared as text. For example, (true,
    // false, 281, 0.0) gives "Progress 001DC100002A 1 0 'GUI row 281' 0.0000", and a fraction of
    // one third ends in 0.3333.
    std::string progress (bool starting, bool finished, int row, double fraction)
    {
        return "Progress " + DeviceListener::hex (deviceId) + " " + (starting ? "1" : "0") + " " + (finished ? "1" : "0")
             + " 'GUI row " + std::to_string (row) + "' " + juce::String (fraction, 4).toStdString();
    }

    /** One 80-byte preset information record. */
    Bytes presetRecord (juce::uint16 index, juce::uint32 size, const std::string& firstText, const std::string& hashText)
    {
        // Byte 6 and bytes 71 to 79 belong to no field written here and keep 0xEE, so a reader
        // that takes a field from a wrong offset or runs past its end picks up visible rubbish.
        Bytes record (80, 0xEE);
        // The index is stored high byte first: 199 becomes 0x00 0xC7.
        record[0] = (juce::uint8) (index >> 8);
        record[1] = (juce::uint8) index;

        // The size follows in bytes 2 to 5, most significant first, so 0x01020304 is stored as 01
        // 02 03 04.
        for (int i = 0; i < 4; ++i)
            record[(size_t) (2 + i)] = (juce::uint8) (size >> (24 - 8 * i));

        // Writes a text field of 32 bytes, padded with zeros. A longer text is cut at 32
        // characters, and one that fills the field has no terminating zero, so the reader has to
        // stop by length.
        const auto putText = [&] (size_t offset, const std::string& text)
        {
            std::fill (record.begin() + (long) offset, record.begin() + (long) offset + 32, 0);
            std::copy (text.begin(), text.begin() + (long) std::min<size_t> (text.size(), 32), record.begin() + (long) offset);
        };

        // The first text takes bytes 7 to 38 and the hash text bytes 39 to 70.
        putText (7, firstText);
        putText (39, hashText);
        return record;
    }

    // Puts records and loose bytes one behind the other with nothing between them, the way several
    // records share one segment value.
    Bytes joined (std::initializer_list<Bytes> parts)
    {
        Bytes all;

        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());

        return all;
    }

    // The four output arrays of XreadDevicePresetInfo, where entry i of each array describes
    // preset index i.
    struct PresetInformation
    {
        /** Every entry filled with something the read must clear. */
        PresetInformation()
        {
            // None of these start values is what a cleared entry holds, so an entry the read
            // leaves alone is counted by countPresent.
            presence.fill (7);
            sizes.fill (7);
            firstTexts.fill ("stale");
            hashTexts.fill ("stale");
        }

        // The tests expect 0 here for a preset that is present and 255 for one that is absent.
        std::array<juce::uint8, XDravikService::numPresets> presence;
        std::array<juce::uint32, XDravikService::numPresets> sizes;
        std::array<juce::String, XDravikService::numPresets> firstTexts, hashTexts;

        /** The number of entries that are not "absent, size 0, no texts". */
        int countPresent() const
        {
            int count = 0;

            // A difference in a single field is enough to count the entry. The count therefore
            // covers leftovers as well as presets: on arrays the read never touched it returns the
            // full number of entries.
            for (size_t i = 0; i < presence.size(); ++i)
                if (presence[i] != 255 || sizes[i] != 0 || firstTexts[i].isNotEmpty() || hashTexts[i].isNotEmpty())
                    ++count;

            return count;
        }
    };

    // A started service with a filled rack identity and the logging listener registered, so that a
    // test can begin directly with its transfer.
    class DravikTransfers : public ServiceFixture
    {
    protected:
        void SetUp() override
        {
            // The listener is registered last, once the base fixture is set up and the service has
            // been started.
            ServiceFixture::SetUp();
            start();
            fillDevice (rack);
            service().XaddDeviceServiceListener (&deviceListener);
        }

        void TearDown() override
        {
            // The service holds a pointer to a listener that is a member of this fixture, so it is
            // taken off before the base fixture deletes the service.
            service().XremoveDeviceServiceListener (&deviceListener);
            ServiceFixture::TearDown();
        }

        /** The segments of every received frame of the word, read as binary frames. */
        std::vector<std::vector<ReadSegment>> binaryFrames (const std::string& word) const
        {
            // A frame that cannot be parsed still adds an entry, an empty one. The number of
            // entries thus equals the number of frames, but an entry should be known to have
            // segments before its first one is indexed.
            std::vector<std::vector<ReadSegment>> frames;

            for (const auto& frame : framesWithWord (word))
                frames.push_back (readSegments<XDravikBinaryMessage> (frame));

            return frames;
        }

        XFakeTextLookup texts;
        // Filled by fillDevice in SetUp: the identity with the fake device's address and ports
        // that the transfers are sent to.
        XDravikDeviceID rack;
    };
}

//==============================================================================
TEST_F (DravikTransfers, FilesAreLoadedInRangesOfOneMebibyte)
{
    struct Case { const char* name; int length; std::vector<std::string> targets; };
    // The brackets hold the start, the end and the total length, with the end not included. One
    // byte over a mebibyte gives a second range from 1048576 to 1048577, which carries that single
    // byte.
    const Case cases[] = {
        { "exactly one mebibyte", mebibyte, { "/root/tmp/Firmware.zip[0 1048576 1048576]" } },
        { "one byte more", mebibyte + 1, { "/root/tmp/Firmware.zip[0 1048576 1048577]",
                                           "/root/tmp/Firmware.zip[1048576 1048577 1048577]" } },
    };

    // A standing reply answers each range of both cases, so the number of answers need not match
    // the number of ranges.
    device.setStandingReply ("UploadFile", XFakeRackDevice::frame ("Ok"));

    for (const auto& c : cases)
    {
        const auto data = pattern ((size_t) c.length);
        // The device keeps the frames of the earlier case, so this count marks where the frames of
        // the present one begin.
        const auto framesBefore = framesWithWord ("UploadFile").size();
        log.clear();

        EXPECT_TRUE (service().XloadDeviceFile (&rack, firmwarePath, data.data(), c.length)) << c.name;

        const auto frames = binaryFrames ("UploadFile");
        // Has to stop the test on a mismatch, because the loop below indexes the frames by the
        // expected number of targets.
        ASSERT_EQ (frames.size(), framesBefore + c.targets.size()) << c.name;
        Bytes received;

        // Puts the ranges together again in the order they arrived; the result equals the file
        // only if they neither overlap, leave a gap nor change places.
        for (size_t i = 0; i < c.targets.size(); ++i)
        {
            const auto& segments = frames[framesBefore + i];
            ASSERT_EQ (segments.size(), 1u) << c.name;
            EXPECT_EQ (segments[0].target, c.targets[i]) << c.name;
            received.insert (received.end(), segments[0].value.begin(), segments[0].value.end());
        }

        EXPECT_TRUE (received == data) << c.name << ": the ranges do not carry the file";

        // A load logs its start, one report after each answered range, and then its finish. With
        // two ranges the fractions are 0, 0.5, 1 and again 1 for the finish; with one range they
        // are 0, 1 and 1.
        std::vector<std::string> expected { progress (true, false, 281, 0.0) };

        for (size_t i = 0; i < c.targets.size(); ++i)
            expected.push_back (progress (false, false, 281, (double) (i + 1) / (double) c.targets.size()));

        expected.push_back (progress (false, true, 281, 1.0));
        EXPECT_EQ (log.get(), expected) << c.name;
    }
}

// With length 0 a null buffer is accepted in both directions. Both calls succeed and report only
// start and finish, row 281 for the load and row 282 for the read.
TEST_F (DravikTransfers, AnEmptyFileMovesNoRangeButReportsStartAndFinish)
{
    EXPECT_TRUE (service().XloadDeviceFile (&rack, firmwarePath, nullptr, 0));
    EXPECT_TRUE (service().XreadDeviceFile (&rack, firmwarePath, nullptr, 0));

    EXPECT_EQ (log.get(), (std::vector<std::string> { progress (true, false, 281, 0.0), progress (false, true, 281, 1.0),
                                                      progress (true, false, 282, 0.0), progress (false, true, 282, 1.0) }));
    // Without an argument the comparison starts from zero traffic, so it covers everything since
    // the device came up, not just the two calls.
    EXPECT_TRUE (nothingMoreReachedTheDevice());
}

// Two mebibytes and one byte make three ranges, and the second is answered with an error. The load
// must then return false, log the error and leave the third range unsent.
TEST_F (DravikTransfers, AFailingRangeStopsTheLoad)
{
    device.queueReply (XFakeRackDevice::frame ("Ok"));
    device.queueReply (XFakeRackDevice::frame ("Error"));
    // Ready for a third range, so that a load which wrongly went on would get an answer and be
    // seen in the frame count.
    device.queueReply (XFakeRackDevice::frame ("Ok"));

    const auto data = pattern ((size_t) (2 * mebibyte + 1));
    XLogCapture capture (1);
    EXPECT_FALSE (service().XloadDeviceFile (&rack, firmwarePath, data.data(), (int) data.size()));
    EXPECT_TRUE (capture.hasMessage ("XDravikService->XloadDeviceFile: Error sending message"));

    // A frame still under way would be missed by counting at once. When the markers have been
    // answered, whatever was sent earlier has reached the device, and the count below is final.
    ASSERT_TRUE (sendMarkersBehindEverythingSent());
    EXPECT_EQ (framesWithWord ("UploadFile").size(), 2u) << "a third range went after the failure";
    // One of three ranges was accepted, so the last report is one third, and a failed load logs no
    // finish.
    EXPECT_EQ (log.get(), (std::vector<std::string> { progress (true, false, 281, 0.0),
                                                      progress (false, false, 281, 1.0 / 3.0) }));
}

// Two refusals at different depths: a null identity ends the load before any progress or log line,
// while an identity of another type gets as far as the start report and is turned down when the
// command is sent.
TEST_F (DravikTransfers, ALoadTakesAnyIdentityAndLeavesTheRackTestToTheCommand)
{
    const auto data = pattern (16);
    XLogCapture capture (1);
    EXPECT_FALSE (service().XloadDeviceFile (nullptr, firmwarePath, data.data(), 16));
    EXPECT_TRUE (capture.getMessages().isEmpty());
    EXPECT_TRUE (log.get().empty());

    // It has the same ID as the rack, so it is the type of the identity that gets it refused, and
    // the progress line still matches the expected one.
    XHalvoranDeviceID compact;
    compact.XsetID (deviceId);
    EXPECT_FALSE (service().XloadDeviceFile (&compact, firmwarePath, data.data(), 16));
    EXPECT_TRUE (capture.hasMessage ("XDravikService::xtcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!"));
    EXPECT_TRUE (capture.hasMessage ("XDravikService->XloadDeviceFile: Error sending message"));
    EXPECT_EQ (log.get(), std::vector<std::string> { progress (true, false, 281, 0.0) });
}

//==============================================================================
TEST_F (DravikTransfers, FilesAreReadBackRangeByRange)
{
    // One byte over a mebibyte again, so that the read needs two ranges, the second of a single
    // byte.
    const auto file = pattern ((size_t) mebibyte + 1, 3);
    const auto firstTarget = XDravikService::fileRangeTarget (firmwarePath, 0, mebibyte, mebibyte + 1);
    // Checks the helper against plain text first, because the queued replies below take their
    // targets from it.
    EXPECT_EQ (firstTarget, "/root/tmp/Firmware.zip[0 1048576 1048577]");

    // The replies are used up in the order they are queued, so the first range must come before
    // the second.
    device.queueReply (binaryOk (firstTarget, Bytes (file.begin(), file.begin() + mebibyte)));
    device.queueReply (binaryOk (XDravikService::fileRangeTarget (firmwarePath, mebibyte, mebibyte + 1, mebibyte + 1),
                                 Bytes (file.begin() + mebibyte, file.end())));

    Bytes destination (file.size(), 0xAA);
    EXPECT_TRUE (service().XreadDeviceFile (&rack, firmwarePath, destination.data(), (int) destination.size()));
    // Comparing the whole buffer also shows that the second range was written at offset 1048576
    // and not at the beginning.
    EXPECT_TRUE (destination == file);

    const auto frames = binaryFrames ("DownloadFile");
    ASSERT_EQ (frames.size(), 2u);
    EXPECT_EQ (frames[1][0].target, "/root/tmp/Firmware.zip[1048576 1048577 1048577]");
    // A download request names its range in the target alone; only the answer carries bytes.
    EXPECT_FALSE (frames[0][0].hasValue || frames[1][0].hasValue);

    EXPECT_EQ (log.get(), (std::vector<std::string> { progress (true, false, 282, 0.0), progress (false, false, 282, 0.5),
                                                      progress (false, false, 282, 1.0), progress (false, true, 282, 1.0) }));
}

// A range must be answered with exactly the bytes asked for. For a range of 10 bytes, 9 and 11
// both fail, as do an answer that cannot be parsed and an error, which has a log line of its own.
TEST_F (DravikTransfers, AReadRangeThatIsNotExactlyAnsweredFails)
{
    struct Case { const char* name; Bytes reply; const char* line; };
    const Case cases[] = {
        { "one byte short", binaryOk ("/root/data/a.lua[0 10 10]", pattern (9)),
          "XDravikService->XreadDeviceFile: Error reading back firmware data" },
        { "one byte long", binaryOk ("/root/data/a.lua[0 10 10]", pattern (11)),
          "XDravikService->XreadDeviceFile: Error reading back firmware data" },
        { "an unparsable ok", unparsableOk(), "XDravikService->XreadDeviceFile: Error reading back firmware data" },
        { "error", XFakeRackDevice::frame ("Error"),
          "XDravikService->XreadDeviceFile: Error writing TCP message to remote. Checking whether need to retry..." },
    };

    for (const auto& c : cases)
    {
        device.queueReply (c.reply);
        log.clear();
        XLogCapture capture (1);
        Bytes destination (10, 0xAA);

        EXPECT_FALSE (service().XreadDeviceFile (&rack, "/root/data/a.lua", destination.data(), 10)) << c.name;
        EXPECT_TRUE (capture.hasMessage (c.line)) << c.name;
        // Not even the 9 good bytes of the short answer may reach the caller's buffer.
        EXPECT_EQ (destination, Bytes (10, 0xAA)) << c.name << ": something was copied";
        EXPECT_EQ (log.get(), std::vector<std::string> { progress (true, false, 282, 0.0) }) << c.name;
    }

    // Unlike the load, the read tests the identity itself: its own message is the only one logged.
    XHalvoranDeviceID compact;
    XLogCapture capture (1);
    Bytes destination (10);
    EXPECT_FALSE (service().XreadDeviceFile (&compact, "/root/data/a.lua", destination.data(), 10));
    EXPECT_EQ (capture.getMessages(),
               juce::StringArray ("XDravikService::XreadDeviceFile: Null device to send to! Operation aborted!"));
}

// The listener added last is called first, and this holds for each report in turn: both listeners
// get the start before either gets the finish. An empty load keeps the log down to these two
// reports.
TEST_F (DravikTransfers, ProgressReachesEveryDeviceListenerLastRegisteredFirst)
{
    DeviceListener second (log, "second");
    service().XaddDeviceServiceListener (&second);

    EXPECT_TRUE (service().XloadDeviceFile (&rack, firmwarePath, nullptr, 0));
    EXPECT_EQ (log.get(), (std::vector<std::string> { "second:" + progress (true, false, 281, 0.0), progress (true, false, 281, 0.0),
                                                      "second:" + progress (false, true, 281, 1.0), progress (false, true, 281, 1.0) }));

    // The listener is a local object, so the service must let go of it before the test returns.
    service().XremoveDeviceServiceListener (&second);
}

//==============================================================================
TEST_F (DravikTransfers, PresetInformationIsReadFromWholeRecords)
{
    const std::string fullHash (32, 'h');
    // Two records of 80 bytes and 10 loose bytes make 170, which is two whole records and a rest
    // the read has to ignore. The hash text of the second is cut to 32 characters when the record
    // is built and is followed directly by 0xEE.
    const auto value = joined ({ presetRecord (3, 0x01020304, "Morning", "a1b2c3"),
                                 presetRecord (199, 9, "", fullHash + "beyond"),
                                 Bytes (10, 0x11) });
    ASSERT_EQ (value.size(), 170u);
    device.queueReply (binaryOk ("/Dev/PresetInfo", value));

    PresetInformation info;
    EXPECT_TRUE (service().XreadDevicePresetInfo (&rack, info.presence, info.sizes, info.firstTexts, info.hashTexts));

    // Exactly two also means that all other entries were cleared of their stale start values.
    EXPECT_EQ (info.countPresent(), 2);
    EXPECT_EQ (info.presence[3], 0);
    EXPECT_EQ (info.sizes[3], 0x01020304u);
    EXPECT_EQ (info.firstTexts[3], "Morning");
    EXPECT_EQ (info.hashTexts[3], "a1b2c3");
    // Index 199 is the last entry of the arrays, so this record also tests the upper end of the
    // accepted range.
    EXPECT_EQ (info.presence[199], 0);
    EXPECT_EQ (info.sizes[199], 9u);
    // All 32 characters are kept, and nothing of the byte behind the field is added.
    EXPECT_EQ (info.hashTexts[199].toStdString(), fullHash);

    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the D of "Download" would become part of the escape. "\x1BSet" and "\x1BGet" need no split,
    // as S and G are not hex digits.
    EXPECT_EQ (framesWithWord ("Download").back(), textBytes ("\x1B" "Download /Dev/PresetInfo:\r"));
    EXPECT_TRUE (log.get().empty()) << "preset information reports no progress";
}

// Unusable records are skipped without failing the read, which returns false only for an answer
// that cannot be parsed and for an error.
TEST_F (DravikTransfers, PresetRecordsBeyondTheRangeOrEmptyAreIgnored)
{
    struct Case { const char* name; Bytes reply; bool result; int present; };
    // Index 200 is the first one past the arrays. Index 0x0100 has a low byte of 0, so a reader
    // that dropped the high byte would fill entry 0. 79 bytes are one short of a record.
    const Case cases[] = {
        { "index 200", binaryOk ("/Dev/PresetInfo", presetRecord (200, 5, "x", "y")), true, 0 },
        { "index 0x0100", binaryOk ("/Dev/PresetInfo", presetRecord (0x0100, 5, "x", "y")), true, 0 },
        { "size 0", binaryOk ("/Dev/PresetInfo", presetRecord (4, 0, "x", "y")), true, 0 },
        { "less than a record", binaryOk ("/Dev/PresetInfo", Bytes (79, 1)), true, 0 },
        { "another target", binaryOk ("/Dev/Netlist", presetRecord (4, 5, "x", "y")), true, 0 },
        { "a later record wins", binaryOk ("/Dev/PresetInfo", joined ({ presetRecord (4, 5, "x", "y"),
                                                                        presetRecord (4, 6, "z", "w") })), true, 1 },
        { "an unparsable ok", unparsableOk(), false, 0 },
        { "error", XFakeRackDevice::frame ("Error"), false, 0 },
    };

    for (const auto& c : cases)
    {
        device.queueReply (c.reply);
        PresetInformation info;
        EXPECT_EQ (service().XreadDevicePresetInfo (&rack, info.presence, info.sizes, info.firstTexts, info.hashTexts),
                   c.result) << c.name;
        // An expected count of 0 also covers the two failing answers: the arrays must be cleared
        // even when the read returns false.
        EXPECT_EQ (info.countPresent(), c.present) << c.name << ": entries not cleared or wrongly filled";

        if (c.present == 1)
        {
            // Both records are for index 4; size 6 and text "z" come from the second, which
            // overwrites the first.
            EXPECT_EQ (info.sizes[4], 6u) << c.name;
            EXPECT_EQ (info.firstTexts[4], "z") << c.name;
        }
    }
}

// The index counts from 0 and the number in the target from 1, so 0 maps to /Dev/Preset/1 and 199
// to /Dev/Preset/200. Index 200 is refused in both directions.
TEST_F (DravikTransfers, PresetIndexesNameTargetsOneUpAndStopAt199)
{
    struct Case { juce::uint16 index; const char* target; };
    const Case cases[] = { { 0, "/Dev/Preset/1" }, { 199, "/Dev/Preset/200" } };

    for (const auto& c : cases)
    {
        // The first reply answers the read and the second the upload that follows it.
        device.queueReply (binaryOk (c.target, pattern (8)));
        device.queueReply (XFakeRackDevice::frame ("Ok"));
        Bytes destination (8);

        EXPECT_TRUE (service().XreadDevicePresetData (&rack, c.index, destination.data(), 8)) << c.target;
        EXPECT_EQ (destination, pattern (8)) << c.target;
        EXPECT_EQ (binaryFrames ("Download").back()[0].target, c.target);

        // Sends back the bytes just read, so the upload is expected to carry the same pattern.
        EXPECT_TRUE (service().XloadDevicePresetData (&rack, c.index, destination.data(), 8)) << c.target;
        const auto upload = binaryFrames ("Upload").back();
        EXPECT_EQ (upload[0].target, c.target);
        EXPECT_EQ (upload[0].value, pattern (8));
    }

    log.clear();
    XLogCapture capture (1);
    Bytes destination (8);
    EXPECT_FALSE (service().XreadDevicePresetData (&rack, 200, destination.data(), 8));
    EXPECT_FALSE (service().XloadDevicePresetData (&rack, 200, destination.data(), 8));
    // One message per call and an empty progress log: the index is tested before the start is
    // reported.
    EXPECT_EQ (capture.getMessages(),
               juce::StringArray ({ "XDravikService::XreadDevicePresetData: Preset index out of range! Operation aborted!",
                                    "XDravikService::XloadDevicePresetData: Preset index out of range! Operation aborted!" }));
    EXPECT_TRUE (log.get().empty());

    // Once the markers are through, the two frames of each kind can only be those of the loop
    // above, so neither refused call sent anything.
    ASSERT_TRUE (sendMarkersBehindEverythingSent());
    EXPECT_EQ (binaryFrames ("Download").size(), 2u);
    EXPECT_EQ (binaryFrames ("Upload").size(), 2u);
}

// The preset numbers go out unchanged as segment values, 3 as "3", and not one up as in the preset
// data targets. An empty list still sends a "Set" with no segment and succeeds, while a null
// identity sends nothing, which leaves two frames in all.
TEST_F (DravikTransfers, RemovingPresetsSendsOneSetWithASegmentEach)
{
    device.setStandingReply ("Set", XFakeRackDevice::frame ("Ok"));

    EXPECT_TRUE (service().XremoveDevicePreset (&rack, { 3, 7 }));
    EXPECT_TRUE (service().XremoveDevicePreset (&rack, {}));
    EXPECT_FALSE (service().XremoveDevicePreset (nullptr, { 1 }));

    const auto frames = framesWithWord ("Set");
    ASSERT_EQ (frames.size(), 2u);
    EXPECT_EQ (frames[0], textBytes ("\x1BSet /Dev/PresetDelete:3;/Dev/PresetDelete:7\r"));
    EXPECT_EQ (frames[1], textBytes ("\x1BSet \r"));

    device.setStandingReply ("Set", XFakeRackDevice::frame ("Error"));
    XLogCapture capture (1);
    EXPECT_FALSE (service().XremoveDevicePreset (&rack, { 3 }));
    EXPECT_TRUE (capture.hasMessage ("XDravikService->XremoveDevicePreset: Error sending message"));
}

//==============================================================================
TEST_F (DravikTransfers, BlockDownloadsCopyAValueThatFitsAndNothingElse)
{
    using Read = std::function<bool (void*, juce::int32)>;

    // One block download: the target it must ask for, the text row of its progress reports, the
    // line logged for an unusable answer, and the call itself behind a common signature.
    struct Case
    {
        const char* name;
        const char* target;
        int row;
        const char* readBackLine;
        Read read;
    };

    // The current value read writes the copied size back into its capacity argument. Here that
    // argument is the lambda's own copy, so all five reads can share one signature. Preset index 5
    // has the target /Dev/Preset/6.
    const Case cases[] = {
        { "current values", "/Dev/CurrentValue", 256,
          "XDravikService->XreadDeviceCurrentDSPValue: Error reading back current value data",
          [&] (void* d, juce::int32 c) { return service().XreadDeviceCurrentDSPValue (&rack, d, c); } },
        { "3rd party config", "/Dev/3rdPartyConfig", 488,
          "XDravikService->XreadDevice3rdPartyConfig: Error reading back 3rd party config data",
          [&] (void* d, juce::int32 c) { return service().XreadDevice3rdPartyConfig (&rack, d, c); } },
        { "preset 5", "/Dev/Preset/6", 262, "XDravikService->XreadDevicePresetData: Error reading back preset data",
          [&] (void* d, juce::int32 c) { return service().XreadDevicePresetData (&rack, 5, d, c); } },
        { "schematic", "/Dev/Schematic", 260, "XDravikService->XreadDeviceSchematic: Error reading back Schematic data",
          [&] (void* d, juce::int32 c) { return service().XreadDeviceSchematic (&rack, d, c); } },
        { "netlist", "/Dev/Netlist", 258, "XDravikService->XreadDeviceNetlist: Error reading back Netlist data",
          [&] (void* d, juce::int32 c) { return service().XreadDeviceNetlist (&rack, d, c); } },
    };

    for (const auto& c : cases)
    {
        const auto value = pattern (5000, 1);
        // Four replies for four reads: one that fits, then the three unusable ones in the order in
        // which the inner loop names them.
        device.queueReply (binaryOk (c.target, value));
        device.queueReply (binaryOk (c.target, value));
        device.queueReply (binaryOk ("/Dev/SlotInfo", pattern (4)));
        device.queueReply (unparsableOk());

        log.clear();
        // The extra byte behind the 5000 stays 0xAA unless the read writes past its capacity.
        Bytes destination (5001, 0xAA);
        EXPECT_TRUE (c.read (destination.data(), 5000)) << c.name << ": a value of exactly the capacity";
        EXPECT_TRUE (std::equal (value.begin(), value.end(), destination.begin())) << c.name;
        EXPECT_EQ (destination.back(), 0xAA) << c.name;
        EXPECT_EQ (binaryFrames ("Download").back()[0].target, c.target) << c.name;
        EXPECT_EQ (log.get(), (std::vector<std::string> { progress (true, false, c.row, 0.0),
                                                          progress (false, true, c.row, 1.0) })) << c.name;

        // The texts only label the failures. What each round meets is decided by the queued
        // replies, so both must stay in the same order.
        for (const char* refused : { "longer than the capacity", "another target", "an unparsable ok" })
        {
            log.clear();
            XLogCapture capture (1);
            // One byte too small for the 5000-byte value, which must be refused as a whole and not
            // cut to fit.
            Bytes small (4999, 0xAA);
            EXPECT_FALSE (c.read (small.data(), 4999)) << c.name << ", " << refused;
            EXPECT_EQ (small, Bytes (4999, 0xAA)) << c.name << ", " << refused << ": something was copied";
            EXPECT_TRUE (capture.hasMessage (c.readBackLine)) << c.name << ", " << refused;
            // A failed download reports its start but no finish.
            EXPECT_EQ (log.get(), std::vector<std::string> { progress (true, false, c.row, 0.0) }) << c.name;
        }
    }
}

// The size argument goes in as the capacity and comes back as the number of bytes copied: 64
// becomes 12 for a 12-byte value, and 0 whenever the read fails.
TEST_F (DravikTransfers, TheCurrentValueReadReportsTheBytesCopied)
{
    struct Case { const char* name; Bytes reply; juce::int32 capacity; bool result; juce::int32 size; };
    const Case cases[] = {
        { "a value shorter than the capacity", binaryOk ("/Dev/CurrentValue", pattern (12)), 64, true, 12 },
        { "a value longer than the capacity", binaryOk ("/Dev/CurrentValue", pattern (65)), 64, false, 0 },
        { "no value", buildFrame<XDravikBinaryMessage> (XdravikCommandOk, { { "/Dev/CurrentValue", {} } }), 64, false, 0 },
        { "an unparsable ok", unparsableOk(), 64, false, 0 },
        { "error", XFakeRackDevice::frame ("Error"), 64, false, 0 },
    };

    for (const auto& c : cases)
    {
        device.queueReply (c.reply);
        Bytes destination (64);
        // Starts as the capacity, so a failing read that left it alone would be noticed as 64
        // instead of 0.
        juce::int32 size = c.capacity;
        EXPECT_EQ (service().XreadDeviceCurrentDSPValue (&rack, destination.data(), size), c.result) << c.name;
        EXPECT_EQ (size, c.size) << c.name;
    }

    XLogCapture capture (1);
    juce::int32 size = 64;
    Bytes destination (64);
    // Even with no device to ask, the size is set to 0 before the call returns.
    EXPECT_FALSE (service().XreadDeviceCurrentDSPValue (nullptr, destination.data(), size));
    EXPECT_EQ (size, 0);
    EXPECT_EQ (capture.getMessages(),
               juce::StringArray ("XDravikService::XreadDeviceCurrentDSPValue: Null device to send to! Operation aborted!"));
}

// A segment without a value makes the read fail, whereas a value of a single zero byte is accepted
// and copied; the second byte of the buffer is left as it was.
TEST_F (DravikTransfers, OtherBlockDownloadsMayBeEmpty)
{
    device.queueReply (buildFrame<XDravikBinaryMessage> (XdravikCommandOk, { { "/Dev/Netlist", {} } }));
    Bytes destination (8, 0xAA);
    EXPECT_FALSE (service().XreadDeviceNetlist (&rack, destination.data(), 8)) << "a segment must carry a value";

    device.queueReply (binaryOk ("/Dev/Netlist", Bytes { 0x00 }));
    EXPECT_TRUE (service().XreadDeviceNetlist (&rack, destination.data(), 8));
    EXPECT_EQ (destination[0], 0x00);
    EXPECT_EQ (destination[1], 0xAA);
}

// Each upload is tried with an accepted answer, an error and a null identity. The group list
// differs from the others in its command word, "ProjectGroup" in place of "Upload".
TEST_F (DravikTransfers, BlockUploadsSendTheirCommandBetweenStartAndFinish)
{
    using Load = std::function<bool (const XDeviceID*, const void*, juce::int32)>;

    // The identity is a parameter of the call, so that the same entry can be run with the rack and
    // with null.
    struct Case { const char* name; const char* word; const char* target; int row; Load load; };
    const Case cases[] = {
        { "preset 0", "Upload", "/Dev/Preset/1", 261,
          [] (const XDeviceID* i, const void* d, juce::int32 l) { return XDravikService::getInstance().XloadDevicePresetData (i, 0, d, l); } },
        { "slot information", "Upload", "/Dev/SlotInfo", 832,
          [] (const XDeviceID* i, const void* d, juce::int32 l) { return XDravikService::getInstance().XloadDeviceSlotInfo (i, d, l); } },
        { "3rd party config", "Upload", "/Dev/3rdPartyConfig", 489,
          [] (const XDeviceID* i, const void* d, juce::int32 l) { return XDravikService::getInstance().XloadDevice3rdPartyConfig (i, d, l); } },
        { "group list", "ProjectGroup", "/Dev/GroupID", 697,
          [] (const XDeviceID* i, const void* d, juce::int32 l) { return XDravikService::getInstance().XloadDeviceGroupID (i, d, l); } },
        { "schematic", "Upload", "/Dev/Schematic", 259,
          [] (const XDeviceID* i, const void* d, juce::int32 l) { return XDravikService::getInstance().XloadDeviceSchematic (i, d, l); } },
        { "netlist", "Upload", "/Dev/Netlist", 257,
          [] (const XDeviceID* i, const void* d, juce::int32 l) { return XDravikService::getInstance().XloadDeviceNetlist (i, d, l); } },
    };

    const auto data = pattern (16, 5);

    for (const auto& c : cases)
    {
        device.queueReply (XFakeRackDevice::frame ("Ok"));
        device.queueReply (XFakeRackDevice::frame ("Error"));
        log.clear();

        EXPECT_TRUE (c.load (&rack, data.data(), 16)) << c.name;
        const auto sent = binaryFrames (c.word).back();
        ASSERT_EQ (sent.size(), 1u) << c.name;
        EXPECT_EQ (sent[0].target, c.target) << c.name;
        EXPECT_EQ (sent[0].value, data) << c.name;

        EXPECT_FALSE (c.load (&rack, data.data(), 16)) << c.name;

        // Created after the refused upload, so that it records the null call alone, which must log
        // nothing.
        XLogCapture capture (1);
        EXPECT_FALSE (c.load (nullptr, data.data(), 16)) << c.name;
        EXPECT_TRUE (capture.getMessages().isEmpty()) << c.name;

        // Three calls leave three entries: start and finish for the accepted upload, a start for
        // the refused one, and nothing for the null identity.
        EXPECT_EQ (log.get(), (std::vector<std::string> { progress (true, false, c.row, 0.0), progress (false, true, c.row, 1.0),
                                                          progress (true, false, c.row, 0.0) })) << c.name;
    }
}

//==============================================================================
TEST_F (DravikTransfers, ControllerAndSchedulerInfoAskForTheFileHashOnlyWhenEnabled)
{
    // Both reads work in two steps: a "Get" for the enable flag and, only if that is set, a
    // "GetFileInfo" for the hash of the script file.
    struct Case { const char* name; const char* target; std::function<bool (bool&, juce::String&)> read; const char* hashLine; };
    const Case cases[] = {
        { "controller", "/Dev/Controller/Enable",
          [&] (bool& e, juce::String& h) { return service().XreadDeviceControllerInfo (&rack, "/root/data/control.lua", e, h); },
          "XDravikService->XreadDeviceControllerInfo: Error reading file hash" },
        { "scheduler", "/Dev/Scheduler/Enable",
          [&] (bool& e, juce::String& h) { return service().XreadDeviceSchedulerInfo (&rack, "/root/data/control.lua", e, h); },
          "XDravikService->XreadDeviceSchedulerInfo: Error reading file hash" },
    };

    for (const auto& c : cases)
    {
        // Both outputs start with the opposite of what the disabled case returns, so the read has
        // to write them.
        bool enabled = true;
        juce::String hash ("stale");

        // Disabled: no file information is asked for.
        device.queueReply (buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { c.target, "0" } }));
        // Remembered because the device still holds the requests of the case before; the number
        // must not grow while the flag is 0.
        const auto fileInfosBefore = framesWithWord ("GetFileInfo").size();
        EXPECT_TRUE (c.read (enabled, hash)) << c.name;
        EXPECT_FALSE (enabled) << c.name;
        EXPECT_TRUE (hash.isEmpty()) << c.name;
        EXPECT_EQ (framesWithWord ("Get").back(), textBytes ("\x1BGet " + std::string (c.target) + ":0\r")) << c.name;
        EXPECT_EQ (framesWithWord ("GetFileInfo").size(), fileInfosBefore) << c.name;

        // Enabled, the later segment deciding, with the hash read.
        device.queueReply (buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { c.target, "0" }, { c.target, "1" } }));
        // The second reply answers the file information request, which the read sends once it has
        // seen the flag set. The segments 0 and then 1 show that the last flag counts.
        device.queueReply (buildFrame<XDravikStringMessage> (XdravikCommandOk, { { "/CPU/File/Info/size", "120" },
                                                                                 { "/CPU/File/Info/hash", "9f3a" } }));
        EXPECT_TRUE (c.read (enabled, hash)) << c.name;
        EXPECT_TRUE (enabled) << c.name;
        EXPECT_EQ (hash, "9f3a") << c.name;
        EXPECT_EQ (framesWithWord ("GetFileInfo").back(),
                   buildFrame<XDravikStringMessage> (XdravikCommandGetFileInfo, { { "/root/data/control.lua", "0" } }))
            << c.name;

        // Enabled, the hash read failing.
        device.queueReply (buildFrame<XDravikNumericMessage> (XdravikCommandOk, { { c.target, "1" } }));
        device.queueReply (XFakeRackDevice::frame ("Error"));
        XLogCapture capture (1);
        // The read as a whole fails without the hash, but the flag it had already learned is kept.
        EXPECT_FALSE (c.read (enabled, hash)) << c.name;
        EXPECT_TRUE (enabled) << c.name;
        EXPECT_TRUE (capture.hasMessage (c.hashLine)) << c.name;

        // An "Ok" that cannot be read fails without asking for the file.
        device.queueReply (unparsableOk());
        const auto fileInfos = framesWithWord ("GetFileInfo").size();
        EXPECT_FALSE (c.read (enabled, hash)) << c.name;
        // The flag was still true from the step before, so false here means that the read resets
        // it before it looks at the answer.
        EXPECT_FALSE (enabled) << c.name;
        EXPECT_EQ (framesWithWord ("GetFileInfo").size(), fileInfos) << c.name;
    }
}

// The size is there and the hash segment has no value, so the read returns false. The outputs are
// filled one by one, and the size that did arrive stays with the caller.
TEST_F (DravikTransfers, FileInformationNeedsBothSizeAndHash)
{
    juce::int32 size = 5;
    juce::String hash ("stale");

    device.queueReply (buildFrame<XDravikStringMessage> (XdravikCommandOk, { { "/CPU/File/Info/size", "4096" },
                                                                             { "/CPU/File/Info/hash", {} } }));
    EXPECT_FALSE (service().XreadDeviceFileInfo (&rack, "/root/data/a.lua", size, hash));
    EXPECT_EQ (size, 4096) << "the size is kept even though the read failed";
    EXPECT_TRUE (hash.isEmpty());

    XHalvoranDeviceID compact;
    XLogCapture capture (1);
    EXPECT_FALSE (service().XreadDeviceFileInfo (&compact, "/root/data/a.lua", size, hash));
    // The size was 4096 a moment ago: the outputs are reset even when the identity is refused.
    EXPECT_EQ (size, 0);
    EXPECT_EQ (capture.getMessages(),
               juce::StringArray ("XDravikService::XreadDeviceFileInfo: Null device to send to! Operation aborted!"));
}

// The output is written only when a clock value is found; an answer without one leaves the
// caller's text as it was.
TEST_F (DravikTransfers, TheClockIsTheFirstClockSegmentWithAValue)
{
    juce::String clock ("untouched");

    device.queueReply (buildFrame<XDravikStringMessage> (XdravikCommandOk, { { "/Sys/TimeZone", "UTC" } }));
    EXPECT_FALSE (service().XreadDeviceRTClock (&rack, clock));
    EXPECT_EQ (clock, "untouched");

    // The first clock segment has no value and is passed over, the second is taken, and "later" is
    // ignored. This is the reverse of the enable flags, where the last segment decides.
    device.queueReply (buildFrame<XDravikStringMessage> (XdravikCommandOk, { { "/Sys/Clock", {} },
                                                                             { "/Sys/Clock", "2024-05-01 12:00:00" },
                                                                             { "/Sys/Clock", "later" } }));
    EXPECT_TRUE (service().XreadDeviceRTClock (&rack, clock));
    EXPECT_EQ (clock, "2024-05-01 12:00:00");
    EXPECT_EQ (framesWithWord ("GetStr").back(), buildFrame<XDravikStringMessage> (XdravikCommandGetStr, { { "/Sys/Clock", "0" } }));

    XLogCapture capture (1);
    device.queueReply (XFakeRackDevice::frame ("Error"));
    EXPECT_FALSE (service().XreadDeviceRTClock (&rack, clock));
    EXPECT_TRUE (capture.hasMessage ("XDravikService->XreadDeviceRTClock: Error writing TCP message to remote. Checking whether need to retry..."));
}

// Values are assigned by target and not by position. The reply is therefore in another order than
// the request, has one segment without a value, which must read as 0, and one unknown target,
// which must be ignored.
TEST_F (DravikTransfers, ResourceInformationFillsEachOutputByTarget)
{
    device.queueReply (buildFrame<XDravikNumericMessage> (XdravikCommandOk,
        { { "/CPU/Temperature", "48" }, { "/CPU/PMDA/Used/1", "10" }, { "/CPU/PMDA/Used/2", "20" },
          { "/CPU/DMDA/Used/1", "11" }, { "/CPU/DMDA/Used/2", {} }, { "/CPU/ExtMem/Used/1", "12" },
          { "/CPU/ExtMem/Used/2", "22" }, { "/CPU/DspErr/Write", "-2" }, { "/CPU/Unknown", "99" } }));

    // Starts at 7, a value that occurs in no expected result, so an output left unwritten stands
    // out.
    juce::int32 values[8] = { 7, 7, 7, 7, 7, 7, 7, 7 };
    EXPECT_TRUE (service().XreadDeviceResourceInfo (&rack, values[0], values[1], values[2], values[3], values[4],
                                                    values[5], values[6], values[7]));
    // The outputs are in the order temperature, the three targets ending in 1, the three ending in
    // 2, then the write error: 48; 10, 11, 12; 20, 0, 22; -2. The 0 is /CPU/DMDA/Used/2, which
    // came without a value.
    EXPECT_EQ (std::vector<juce::int32> (values, values + 8), (std::vector<juce::int32> { 48, 10, 11, 12, 20, 0, 22, -2 }));

    const auto request = readSegments<XDravikNumericMessage> (framesWithWord ("Get").back());
    std::vector<std::string> targets;

    for (const auto& segment : request)
        targets.push_back (segment.target + "=" + std::string (segment.value.begin(), segment.value.end()));

    EXPECT_EQ (targets, (std::vector<std::string> { "/CPU/PMDA/Used/1=0", "/CPU/PMDA/Used/2=0", "/CPU/DMDA/Used/1=0",
                                                    "/CPU/DMDA/Used/2=0", "/CPU/ExtMem/Used/1=0", "/CPU/ExtMem/Used/2=0",
                                                    "/CPU/Temperature=0", "/CPU/DspErr/Write=0" }));

    device.queueReply (unparsableOk());
    EXPECT_FALSE (service().XreadDeviceResourceInfo (&rack, values[0], values[1], values[2], values[3], values[4],
                                                     values[5], values[6], values[7]));
    // The outputs held the values of the first read, so eight zeros show that they are cleared
    // even if the answer cannot be parsed.
    EXPECT_EQ (std::vector<juce::int32> (values, values + 8), std::vector<juce::int32> (8, 0));
}

// Both directions use the same five string segments. Sizes travel as decimal text, and a hash
// segment without a value reads as an empty text without failing the call.
TEST_F (DravikTransfers, TheConfigurationSummaryIsReadAndWrittenWithTheSameTargets)
{
    device.queueReply (buildFrame<XDravikStringMessage> (XdravikCommandOk,
        { { "/Dev/ProjectID", "P-17" }, { "/Dev/Netlist/Hash", "aa11" }, { "/Dev/Netlist/Size", "2048" },
          { "/Dev/Schematic/Hash", {} }, { "/Dev/Schematic/Size", "77" } }));

    juce::String projectId, netlistHash, schematicHash ("stale");
    juce::int32 netlistSize = 0, schematicSize = 0;
    EXPECT_TRUE (service().XreadDeviceConfigInfo (&rack, projectId, netlistHash, netlistSize, schematicHash, schematicSize));
    EXPECT_EQ (projectId, "P-17");
    EXPECT_EQ (netlistHash, "aa11");
    EXPECT_EQ (netlistSize, 2048);
    EXPECT_TRUE (schematicHash.isEmpty());
    EXPECT_EQ (schematicSize, 77);

    device.queueReply (XFakeRackDevice::frame ("Ok"));
    // The largest unsigned 32-bit size must be written as 4294967295; passed through a signed type
    // it would come out as -1.
    EXPECT_TRUE (service().XwriteDeviceConfigInfo (&rack, "P-18", "bb22", 4294967295u, "cc33", 5));
    EXPECT_EQ (framesWithWord ("SetStr").back(),
               buildFrame<XDravikStringMessage> (XdravikCommandSetStr,
                   { { "/Dev/ProjectID", "P-18" }, { "/Dev/Netlist/Hash", "bb22" }, { "/Dev/Netlist/Size", "4294967295" },
                     { "/Dev/Schematic/Hash", "cc33" }, { "/Dev/Schematic/Size", "5" } }));

    XLogCapture capture (1);
    EXPECT_FALSE (service().XwriteDeviceConfigInfo (nullptr, "P", "h", 1, "h", 1));
    EXPECT_TRUE (capture.getMessages().isEmpty());
}

// The path is the segment's target and "0" its value, the same form a file information request
// has. A refused deletion returns false and logs a line.
TEST_F (DravikTransfers, DeletingAFileSendsItsPathValuedZero)
{
    device.queueReply (XFakeRackDevice::frame ("Ok"));
    device.queueReply (XFakeRackDevice::frame ("Error"));

    EXPECT_TRUE (service().XdeleteDeviceFile (&rack, "/root/data/old.lua"));
    EXPECT_EQ (framesWithWord ("DeleteFile").back(),
               buildFrame<XDravikStringMessage> (XdravikCommandDeleteFile, { { "/root/data/old.lua", "0" } }));

    XLogCapture capture (1);
    EXPECT_FALSE (service().XdeleteDeviceFile (&rack, "/root/data/old.lua"));
    EXPECT_TRUE (capture.hasMessage ("XDravikService->XdeleteDeviceFile: Error sending file delete message"));
    EXPECT_FALSE (service().XdeleteDeviceFile (nullptr, "/root/data/old.lua"));
}

TEST_F (DravikTransfers, AStoringDeviceGivesBackWhatWasLoadedIntoIt)
{
    // The roads' stand-in for a device that keeps a design, read through the service's own coding.
    XFakeRackStore store (0);
    // The store now works out each answer from the frame received, in place of queued replies. The
    // lambda refers to the store, which is declared first and so is destroyed after this object.
    const auto answering = device.answerWith ([&store] (const Bytes& frame) { return store.answer (frame); });

    for (const size_t size : { (size_t) 1, (size_t) 254, (size_t) 255, (size_t) 508, (size_t) 5000 })
    {
        // Using the size as the seed gives each round a different block, the first bytes being 1,
        // 254, 255, 252 and 136, so a block left over from the round before cannot pass.
        const auto block = pattern (size, (int) size);
        ASSERT_TRUE (service().XloadDeviceNetlist (&rack, block.data(), (juce::int32) size)) << size;
        EXPECT_TRUE (store.getBlock ("/Dev/Netlist") == block) << size;

        // Ten bytes more than the block, so the read must also accept a value shorter than its
        // capacity; the comparison covers just the length of the block.
        Bytes read (size + 10, 0xAA);
        ASSERT_TRUE (service().XreadDeviceNetlist (&rack, read.data(), (juce::int32) read.size())) << size;
        EXPECT_TRUE (std::equal (block.begin(), block.end(), read.begin())) << size;
    }

    // Three bytes over a mebibyte, so both the load and the read need a second range that is only
    // partly filled.
    const auto file = pattern ((size_t) mebibyte + 3);
    ASSERT_TRUE (service().XloadDeviceFile (&rack, firmwarePath, file.data(), (juce::int32) file.size()));
    juce::int32 size = 0;
    juce::String hash;
    ASSERT_TRUE (service().XreadDeviceFileInfo (&rack, firmwarePath, size, hash));
    EXPECT_EQ ((size_t) size, file.size());
    // The hash covers the whole file, so it matches only if the store has joined both ranges in
    // the right order.
    EXPECT_EQ (hash, juce::MD5 (file.data(), file.size()).toHexString());
    Bytes readFile (file.size());
    ASSERT_TRUE (service().XreadDeviceFile (&rack, firmwarePath, readFile.data(), (juce::int32) readFile.size()));
    EXPECT_TRUE (readFile == file);

    // The summary is written and read back through the store, so the two methods have to agree on
    // targets and on the text form of the sizes.
    ASSERT_TRUE (service().XwriteDeviceConfigInfo (&rack, "Project", "netlist hash", 5000, "schematic hash", 12));
    juce::String projectId, netlistHash, schematicHash;
    juce::int32 netlistSize = 0, schematicSize = 0;
    ASSERT_TRUE (service().XreadDeviceConfigInfo (&rack, projectId, netlistHash, netlistSize, schematicHash, schematicSize));
    EXPECT_EQ (projectId, "Project");
    EXPECT_EQ (netlistHash, "netlist hash");
    EXPECT_EQ (netlistSize, 5000);
    EXPECT_EQ (schematicHash, "schematic hash");
    EXPECT_EQ (schematicSize, 12);
}
