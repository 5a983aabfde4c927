/*
 * Runs firmware loads against a scripted device and judges them by three traces: the TCP frames
 * the device received, the log lines under one origin prefix, and the proxy's upgrading and
 * loading flags. A network image is read back and compared before the run command goes out, while
 * an Android archive travels in a single frame. Replies the device has to give are set up before
 * the load starts, because they decide its outcome.
 */
#include "XHalvoranProxyTestSupport.h"

#include "foundation/XLog.h"
#include "foundation/XZipHelpers.h"

#include "XLogCapture.h"

using namespace XHalvoranProxyTest;

namespace
{
    using HalvoranDeviceProxyFirmware = ProxyFixture;

    const juce::String networkOrigin ("XHalvoranDeviceProxy::xloadDeviceFirmware: ");
    const juce::String androidOrigin ("XHalvoranDeviceProxy::xloadAndroidDeviceFirmware: ");

    constexpr int firmwareReadCommand = 35;
    constexpr int upgradeRunCommand = 41;

    Bytes bytesOf (const std::string& text)
    {
        return Bytes (text.begin(), text.end());
    }

    // Keeps log order and leaves the prefix on, so an expected line must include its origin.
    // Comparing the result with a whole list also proves that nothing else was logged under that
    // origin.
    juce::StringArray linesFrom (const XLogCapture& log, const juce::String& origin)
    {
        juce::StringArray lines;

        for (const auto& message : log.getMessages())
            if (message.startsWith (origin))
                lines.add (message);

        return lines;
    }

    bool contains (const std::vector<int>& commands, int command)
    {
        return std::find (commands.begin(), commands.end(), command) != commands.end();
    }
}

//==============================================================================
TEST_F (HalvoranDeviceProxyFirmware, AnImageReadBackWholeIsRunAndTheProxyShowsItUpgrading)
{
    const auto image = makeFirmwareImage (patternBytes (640), 16, 0x50, 0x21);  // 40 lines: three 512-byte segments
    device.serveImage (firmwareReadCommand, bytesOf (image), 512, true);

    const auto firmware = firmwareOf (1, image);
    EXPECT_TRUE (proxy->XperformRemoteCommand (23, juce::var (firmware.get())));

    EXPECT_TRUE (identity().XisUpgrading());
    EXPECT_TRUE (proxy->XisFirmwareUpgrading());
    EXPECT_FALSE (proxy->isLoading());
    EXPECT_EQ (proxy->getStepTotal(), 2);
    EXPECT_EQ (actions->deliveredMessages(), juce::StringArray ("j"));

    // Polls because the device may record the frame after the command has returned. The assertion
    // is fatal, so back() below can't be called on an empty list.
    ASSERT_TRUE (XProxyTestSupport::waitUntil ([&] { return contains (commandsOf (device.getTcpFrames()), upgradeRunCommand); }));
    EXPECT_EQ (commandOf (device.getTcpFrames().back()), upgradeRunCommand) << "run only after the read-back";
}

TEST_F (HalvoranDeviceProxyFirmware, AReadBackDifferingAtItsFirstByteIsNeverRun)
{
    const auto image = makeFirmwareImage (patternBytes (640), 16, 0x50, 0x21);
    auto onDevice = bytesOf (image);
    // The cast wraps 255 to 0, so the byte differs whatever it was. Changing index 0 is what makes
    // the log name position 0.
    onDevice[0] = (juce::uint8) (onDevice[0] + 1);
    device.serveImage (firmwareReadCommand, onDevice, 512, true);

    XLogCapture log;
    EXPECT_FALSE (proxy->xloadDeviceFirmware (firmwareOf (1, image).get()));

    // Plain char may be signed, so the image byte passes through uint8 to print as 0 to 255, like
    // the device value.
    EXPECT_EQ (linesFrom (log, networkOrigin),
               juce::StringArray (networkOrigin + "Validation error at positoin :0 value:" + juce::String ((int) (juce::uint8) image[0])
                                  + " device value:" + juce::String ((int) onDevice[0])));
    EXPECT_FALSE (contains (commandsOf (device.getTcpFrames()), upgradeRunCommand));
    EXPECT_FALSE (identity().XisUpgrading());
    EXPECT_FALSE (proxy->isLoading());
}

TEST_F (HalvoranDeviceProxyFirmware, FailedOrUncheckedLoadsSayWhyAndLeaveNothingLoading)
{
    const auto image = makeFirmwareImage (patternBytes (640), 16, 0x50, 0x21);
    auto damaged = image;
    // A '5' becomes '6' and anything else becomes '5', so the digit changes whatever the pattern
    // put there and still reads as hex.
    damaged[40] = damaged[40] == '5' ? '6' : '5';   // a data digit of line 1: its check digits no longer hold

    // An empty resultCodes queues no refusal. A false sent means the image is rejected before any
    // traffic reaches the device.
    struct Case { const char* name; int kind; std::string bytes; std::vector<juce::uint8> resultCodes; juce::String line; bool sent; };
    const Case cases[] = {
        { "refused by the device",   1, image,                {5},  networkOrigin + "error loading device firmware!", true },
        { "a damaged line",          1, damaged,              {},   networkOrigin + "Invalid firmware image!",        false },
        { "an archive that is none", 2, "not an archive",     {},   networkOrigin + "Invalid firmware image!",        false },
    };

    for (const auto& c : cases)
    {
        device.queueResultCodes (c.resultCodes);
        // The device's counts run on from case to case, so traffic is measured as growth from
        // here; a new connection counts even without a frame.
        const auto connectionsBefore = device.getTcpAcceptedCount();
        const auto framesBefore = device.getTcpFrames().size();

        XLogCapture log;
        EXPECT_FALSE (proxy->xloadDeviceFirmware (firmwareOf (c.kind, c.bytes).get())) << c.name;
        EXPECT_EQ (linesFrom (log, networkOrigin), juce::StringArray (c.line)) << c.name;
        EXPECT_FALSE (proxy->isLoading()) << c.name;
        EXPECT_EQ (device.getTcpFrames().size() > framesBefore || device.getTcpAcceptedCount() > connectionsBefore, c.sent) << c.name;
    }

    XLogCapture log;
    EXPECT_FALSE (proxy->xloadDeviceFirmware (nullptr));
    EXPECT_FALSE (proxy->xloadDeviceFirmware (firmwareOf (3, "android").get())) << "kind 3 is no network image";
    // Two failed calls leave one line: the null pointer is logged, while kind 3 is turned down
    // without a message under this origin.
    EXPECT_EQ (linesFrom (log, networkOrigin), juce::StringArray (networkOrigin + "Null firmware data passed in!"));
    EXPECT_FALSE (identity().XisUpgrading());
}

TEST_F (HalvoranDeviceProxyFirmware, AnAndroidArchiveMustBeAnArchiveOfAtLeastFourteenBytes)
{
    XLogCapture log;
    // The text is exactly 13 bytes, one short of the minimum, so it fails on size before a
    // connection is opened.
    EXPECT_FALSE (proxy->XperformRemoteCommand (23, juce::var (firmwareOf (3, "13 bytes long").get())));
    EXPECT_EQ (linesFrom (log, androidOrigin), juce::StringArray (androidOrigin + "Invalid buffer size!"));
    EXPECT_EQ (device.getTcpAcceptedCount(), 0);

    const auto source = folder.getFolder().getChildFile ("app.apk");
    ASSERT_TRUE (source.replaceWithText ("an application for the panel"));
    const auto archive = folder.getFolder().getChildFile ("AndroidApp.zip");
    ASSERT_TRUE (XUtility::XzipFile (archive.getFullPathName(), source));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (archive.loadFileAsData (bytes));
    // The size is passed along because an archive can hold zero bytes, where a string built from
    // the pointer alone would end.
    const auto firmware = firmwareOf (3, std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    EXPECT_TRUE (proxy->XperformRemoteCommand (23, juce::var (firmware.get())));
    EXPECT_TRUE (identity().XisUpgrading());
    ASSERT_TRUE (device.waitForTcpFrames (1));
    EXPECT_GT (device.getTcpFrames().front().size(), bytes.getSize()) << "the archive goes whole in one frame";
}
