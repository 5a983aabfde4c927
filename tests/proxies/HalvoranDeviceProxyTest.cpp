/*
 * Drives a device proxy by numbered commands and setters, then checks what it returned, which
 * one-letter messages it announced, what it logged and which frames reached a simulated device.
 * The fixture supplies the proxy, its identity record, the recorder of messages and the device
 * that listens on TCP. Messages and frames pile up over a test, so later checks compare the whole
 * list or the difference between two counts. Where the proxy reads something back, the test
 * installs a handler that builds the device's reply.
 */
#include "XHalvoranProxyTestSupport.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XVersionAndClock.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XTavrinFirmware.h"
#include "model/XTavrinNetworkConfig.h"
#include "proxies/XProxyProcessorPool.h"

#include "XLogCapture.h"

#include <algorithm>
#include <atomic>

using namespace XHalvoranProxyTest;
using XProxyTestSupport::waitUntil;

namespace
{
    using HalvoranDeviceProxy = ProxyFixture;

    // The tests append the number of arguments and the command, so an argument-less 6 is looked
    // for as this text followed by "0 argument :6".
    const juce::String unknownCommand ("XBaseProxy->XperformRemoteCommand: unknown command with ");

    // Compares whole messages, and repeats count: { "f", "b", "f" } holds "f" twice.
    int countOf (const juce::StringArray& messages, const juce::String& code)
    {
        int count = 0;

        for (const auto& message : messages)
            count += message == code ? 1 : 0;

        return count;
    }

    // Puts a six-byte header before the content: the command with its high byte first, then four
    // zeros. For 0x8046 the payload starts 80 46 00 00 00 00.
    Bytes cpuPayload (juce::uint16 command, const Bytes& rest)
    {
        const juce::uint8 header[] { (juce::uint8) (command >> 8), (juce::uint8) command, 0, 0, 0, 0 };
        Bytes payload (sizeof (header) + rest.size());
        // The inner copy returns the position just after the header, and the outer one goes on
        // from there.
        std::copy (rest.begin(), rest.end(), std::copy (std::begin (header), std::end (header), payload.begin()));
        return payload;
    }

    // Zeros fill up a short text, while a long one is cut at the width and then has no zero at its
    // end. "Europe/Oslo" in 80 bytes leaves 69 zeros.
    Bytes textField (const std::string& text, size_t width)
    {
        Bytes bytes (width, 0);
        std::copy (text.begin(), text.begin() + (std::ptrdiff_t) std::min (width, text.size()), bytes.begin());
        return bytes;
    }
}

//==============================================================================
TEST_F (HalvoranDeviceProxy, LoadStateAndOnlineFlagAnnounceOnlyChanges)
{
    // With one argument, 6 moves the load state from 0 to 1 whatever the argument holds: the
    // number here and the text below have the same effect.
    EXPECT_TRUE (proxy->XperformRemoteCommand (6, juce::var (0)));
    EXPECT_EQ (proxy->getLoadState(), 1);
    EXPECT_TRUE (proxy->XperformRemoteCommand (6, juce::var ("anything")));
    EXPECT_EQ (actions->deliveredMessages(), juce::StringArray ("b")) << "the second 6 changed nothing";

    // State 1 is already held, so of these three calls only the first 3 is a change and adds the
    // second "b".
    proxy->XsetDeviceLoadState (1);
    proxy->XsetDeviceLoadState (3);
    proxy->XsetDeviceLoadState (3);
    EXPECT_EQ (proxy->getLoadState(), 3);
    EXPECT_EQ (actions->deliveredMessages(), juce::StringArray ({ "b", "b" }));

    // The return value tells whether the flag changed. On, on, off therefore gives true, false,
    // true and two "c" messages.
    EXPECT_TRUE (proxy->XsetOnlineFlag (true));
    EXPECT_FALSE (proxy->XsetOnlineFlag (true));
    EXPECT_TRUE (proxy->XsetOnlineFlag (false));
    EXPECT_EQ (actions->deliveredMessages(), juce::StringArray ({ "b", "b", "c", "c" }));
}

TEST_F (HalvoranDeviceProxy, CommandsOutsideTheTableOrWithTheirWrongObjectsDoNothing)
{
    XLogCapture log (XUtility::XlogError);
    XTavrinFirmware::Ptr archive (new XTavrinFirmware());
    XTavrinNetworkConfig::Ptr config (new XTavrinNetworkConfig());

    // The number of arguments is part of the match: 6 is known with one argument but unknown with
    // none.
    EXPECT_FALSE (proxy->XperformRemoteCommand (6));
    EXPECT_FALSE (proxy->XperformRemoteCommand (7));
    EXPECT_TRUE (log.hasMessage (unknownCommand + "0 argument :6"));
    EXPECT_TRUE (log.hasMessage (unknownCommand + "0 argument :7"));
    EXPECT_EQ (proxy->getLoadState(), 0) << "an argument-less 6 is no online read";

    // The two wrong objects get different results: 5 returns false, while 23 returns true although
    // it does nothing. The result alone is thus no sign of work done, which is why connections and
    // messages are checked below.
    EXPECT_FALSE (proxy->XperformRemoteCommand (5, juce::var (archive.get()))) << "5 wants network settings";
    EXPECT_TRUE (proxy->XperformRemoteCommand (23, juce::var (config.get()))) << "23 with no firmware";

    // A kind-2 archive is no USB image: nothing is opened or sent.
    EXPECT_TRUE (proxy->XperformRemoteCommand (24, juce::var (firmwareOf (2, "archive", "USB Serial Port (ttyUSB0)").get())));

    EXPECT_EQ (device.getTcpAcceptedCount(), 0);
    EXPECT_FALSE (proxy->isUsbLoadInProgress());
    EXPECT_TRUE (actions->deliveredMessages().isEmpty());
    EXPECT_FALSE (proxy->XperformRemoteCommand (99, juce::var (1)));
    EXPECT_TRUE (log.hasMessage (unknownCommand + "1 argument :99"));
}

TEST_F (HalvoranDeviceProxy, GoingOnlineQueuesSixAndGoingOfflineSeven)
{
    // Stands before the settings are touched, because a failed ASSERT leaves the test at once and
    // would skip the line that puts the tolerance back.
    ASSERT_NE (XProxyTestSupport::startedNetworkTimer(), nullptr);
    auto& settings = XSystemSettings::XgetSystemSettings();
    // The settings object is shared and outlives this test. The checks that follow are EXPECTs,
    // which carry on after a failure, so the restoring line at the end is still reached.
    const auto previousTolerance = settings.offlineTolerance;
    settings.offlineTolerance = 3;

    XLogCapture log (XUtility::XlogError);
    // The queued 6 carries no argument, so this proxy logs it as unknown. That log line is the
    // test's evidence that the command was queued and run.
    proxy->XsetDeviceOnlineStatus (true);
    EXPECT_TRUE (waitUntil ([&] { return log.hasMessage (unknownCommand + "0 argument :6"); }));

    proxy->XsetDeviceOnlineStatus (true);   // a report of an online device queues nothing
    proxy->XsetDeviceOnlineStatus (false);
    EXPECT_TRUE (waitUntil ([&] { return log.hasMessage (unknownCommand + "0 argument :7"); }));
    // Lets queued commands finish before the log is read, so that a surplus 6 or 7 would show up
    // in the list.
    EXPECT_TRUE (proxy->waitForRunningCommands (5000));

    juce::StringArray queued;

    // Other errors may be in the log too. Of each matching line only the text after the last colon
    // is kept, so "... 0 argument :6" becomes "6".
    for (const auto& message : log.getMessages())
        if (message.startsWith (unknownCommand))
            queued.add (message.fromLastOccurrenceOf (":", false, false));

    EXPECT_EQ (queued, juce::StringArray ({ "6", "7" }));
    EXPECT_EQ (countOf (actions->deliveredMessages(), "c"), 2);
    settings.offlineTolerance = previousTolerance;
}

//==============================================================================
TEST_F (HalvoranDeviceProxy, FirmwareCheckSetsOlderOrIncompatibleAndAnnouncesBothFlags)
{
    // The expected value covers the two flags of the check only; 0x1 is added where it is
    // compared.
    struct Case { const char* name; const char* version; juce::uint16 bootID; juce::uint32 expected; };
    // In these cases a lower version under the same major number gives 0x4, and a lower major
    // number gives 0x8 alone, not both.
    const Case cases[] = {
        { "4.1.0 against 4.2.0", "4.1.0", 0x5021, 0x4 },
        { "3.9 against 4.0",     "3.9",   0x5022, 0x8 },
        { "empty CPU_FW",        "1.0",   0x5023, 0x0 },
        { "4.2.0 against 4.2.0", "4.2.0", 0x5021, 0x0 },
    };

    for (const auto& c : cases)
    {
        // Starting from 0xD shows that the check clears flags as well as setting them: the first
        // case must end at 0x5, the last at 0x1.
        identity().XsetLocalFlags (0xC | 0x1);   // both set before, and a flag the check leaves alone
        identity().XsetVersion (c.version);
        const auto before = countOf (actions->deliveredMessages(), "f");
        // Setting the definition runs the check by itself. Both flags are announced even if their
        // values stay as they were, hence two "f" in each case.
        proxy->XsetDeviceDefinitionCache (definition (c.bootID));

        EXPECT_EQ (identity().XgetLocalFlags(), c.expected | 0x1) << c.name;
        EXPECT_EQ (countOf (actions->deliveredMessages(), "f") - before, 2) << c.name;
    }

    proxy->XsetDeviceDefinitionCache (nullptr);
    // Counted after the definition is removed, so that messages from the removal itself cannot
    // disturb the comparison.
    const auto before = countOf (actions->deliveredMessages(), "f");
    proxy->XcheckFirmwareVersion();
    EXPECT_EQ (countOf (actions->deliveredMessages(), "f"), before) << "no definition, no check";
}

TEST_F (HalvoranDeviceProxy, DefinitionAnswersTheGettersAndTheFullVersionCombinesThreeBoards)
{
    // These answers come without a definition. The version text needs only the identity record,
    // whereas type name, object ID and channel counts fall back to defaults.
    EXPECT_EQ (proxy->XgetFullVersionText(), "Digital(4.2) Analog(3:1) Panel(2:5)");
    EXPECT_EQ (proxy->XgetDeviceTypeName(), "device_default_png");
    EXPECT_EQ (proxy->XgetNetworkViewObjectID(), 410000);
    EXPECT_EQ (proxy->XgetDeviceIOCount (4, 0), 0);

    proxy->XsetDeviceDefinitionCache (definition (0x5021));
    EXPECT_EQ (proxy->XgetDeviceModelName(), "Compact HBX");
    EXPECT_EQ (proxy->XgetDeviceTypeName(), "hbx_png");
    EXPECT_EQ (proxy->XgetNetworkViewObjectID(), 410007);
    EXPECT_EQ (proxy->xgetDefinitionBaseName(), "HBX-1");

    struct Case { int kind, direction, count; };
    // An unlisted kind such as 3 or an unlisted direction such as 2 gives a count of 0 rather than
    // an error.
    for (const auto& c : { Case { 4, 0, 8 }, Case { 4, 1, 6 }, Case { 2, 0, 16 }, Case { 2, 1, 12 }, Case { 5, 0, 4 },
                           Case { 5, 1, 2 }, Case { 3, 0, 0 }, Case { 4, 2, 0 } })
        EXPECT_EQ (proxy->XgetDeviceIOCount (c.kind, c.direction), c.count) << c.kind << "/" << c.direction;

    XHalvoranDeviceProxy plain (std::make_unique<XDeviceID>());
    EXPECT_EQ (plain.XgetFullVersionText(), "") << "only a compact record has three boards";
    EXPECT_FALSE (plain.XperformRemoteCommand (0)) << "nothing is sent for another record";
}

TEST_F (HalvoranDeviceProxy, PasswordsAreCheckedAgainstTheDevicesOwn)
{
    EXPECT_TRUE (proxy->XisPasswordAccepted()) << "no password on the device";
    EXPECT_TRUE (proxy->XsetLocalPassword ("guess", false));

    // From here on the device has a password, so the "guess" that passed a moment ago no longer
    // counts as accepted.
    identity().XsetPassword ("opensesame");
    EXPECT_TRUE (proxy->XisPasswordProtected());
    EXPECT_FALSE (proxy->XisPasswordAccepted());
    EXPECT_FALSE (proxy->XsetLocalPassword ("wrong", false));
    // The second argument overrides the comparison: the same wrong text is refused with false and
    // taken with true.
    EXPECT_TRUE (proxy->XsetLocalPassword ("wrong", true));
    EXPECT_TRUE (proxy->XsetLocalPassword ("opensesame", false));
    EXPECT_TRUE (proxy->XisPasswordAccepted());
}

//==============================================================================
TEST_F (HalvoranDeviceProxy, RequestsGoToTheDeviceAsItsCommands)
{
    XTavrinNetworkConfig::Ptr config (new XTavrinNetworkConfig());

    // The proxy's command numbers differ from those on the wire: 1, 2, 3, 5, 16 and 26 arrive as
    // 11, 13, 42, 12, 73 and 76, in the order of the calls.
    EXPECT_TRUE (proxy->XperformRemoteCommand (1, juce::var ("Lobby")));
    EXPECT_TRUE (proxy->XperformRemoteCommand (2, juce::var (true)));
    EXPECT_TRUE (proxy->XperformRemoteCommand (3, juce::var (false)));
    EXPECT_TRUE (proxy->XperformRemoteCommand (5, juce::var (config.get())));
    EXPECT_TRUE (proxy->XperformRemoteCommand (16));
    EXPECT_EQ (proxy->getLoadState(), 3) << "cleared user data";
    // One address byte per pair of hex digits: 0x08080404 is 8.8.4.4.
    EXPECT_TRUE (proxy->XperformRemoteCommand (26, juce::var ((juce::int64) 0x08080404)));

    // The device receives on its own, so its frames are waited for, and the size check below must
    // hold before frames[5] is used.
    ASSERT_TRUE (device.waitForTcpFrames (6));
    const auto frames = device.getTcpFrames();
    const auto commands = commandsOf (frames);
    EXPECT_EQ (commands, (std::vector<int> { 11, 13, 42, 12, 73, 76 }));
    ASSERT_EQ (frames.size(), 6u);
    const Bytes dns { 8, 8, 4, 4 };
    // The search skips the first 25 bytes, so a chance match at the front of the frame does not
    // count.
    EXPECT_NE (std::search (frames[5].begin() + 25, frames[5].end(), dns.begin(), dns.end()), frames[5].end())
        << "the DNS address, most significant byte first";
}

TEST_F (HalvoranDeviceProxy, ADeviceClockFortySecondsBehindIsFlaggedAsOutOfToleranceAndNotLater)
{
    const auto answering = device.answerWith ([this] (const Bytes& frame) -> std::optional<Bytes>
    {
        if (commandOf (frame) != 70)
            return std::nullopt;

        // Worked out when the request arrives, so the clock is 40 seconds behind at that moment
        // however long the test took to get there.
        const auto behind = XUtility::XformatDateTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (40));
        // The reply's command is the request's with the top bit set: 70 is 0x46, which gives
        // 0x8046.
        return device.reply (frame, 1, 0, cpuPayload (0x8046, textField (behind.toStdString(), 19)));
    });

    // Set beforehand to show that it gets cleared: only 0x2 is left afterwards, and the two
    // changes make two "f" messages.
    identity().XsetLocalFlags (0x10);
    EXPECT_TRUE (proxy->XperformRemoteCommand (25));
    EXPECT_EQ (identity().XgetLocalFlags(), 0x2u);
    EXPECT_EQ (countOf (actions->deliveredMessages(), "f"), 2);

    const auto frames = device.getTcpFrames();
    ASSERT_EQ (frames.size(), 2u);
    EXPECT_EQ (commandsOf (frames), (std::vector<int> { 69, 70 })) << "set, then read back";
}

TEST_F (HalvoranDeviceProxy, ANewTimeZoneReadBackIsTakenOverAndAnnounced)
{
    std::atomic<int> reads { 0 };

    const auto answering = device.answerWith ([&] (const Bytes& frame) -> std::optional<Bytes>
    {
        if (commandOf (frame) != 79)
            return std::nullopt;

        ++reads;
        // Byte 0 holds the switch, bytes 1 to 80 the zone name, and the rest stays zero. The
        // command in the reply is again the request's with the top bit set: 79 is 0x4F, hence
        // 0x804F.
        Bytes rest (1024, 0);
        rest[0] = 1;
        const auto zone = textField ("Europe/Oslo", 80);
        std::copy (zone.begin(), zone.end(), rest.begin() + 1);
        return device.reply (frame, 1, 0, cpuPayload (0x804F, rest));
    });

    EXPECT_TRUE (proxy->XperformRemoteCommand (27, juce::var (true), juce::var ("Europe/Oslo")));
    EXPECT_EQ (identity().XgetTimeZone(), "Europe/Oslo");
    EXPECT_TRUE (identity().XisNTP());
    EXPECT_EQ (actions->deliveredMessages(), juce::StringArray ("k"));

    // Command 27 has already read the settings back once, so this call makes the second read. The
    // zone is the same, so no further "k" is announced.
    EXPECT_TRUE (proxy->XreadTimeSettings());
    EXPECT_EQ (reads.load(), 2);
    EXPECT_EQ (actions->deliveredMessages(), juce::StringArray ("k")) << "nothing new the second time";
}
