/*
 * Runs read and write tests from the test screen against loopback peers and checks what comes of
 * them. A started test runs on after the call returns, so the tests pump messages until it ends.
 * By then the sent and received bytes are stored on the parameter, and the screen takes its result
 * text and its drawn byte rows from them. The remaining tests look at a run still waiting for its
 * reply, when a second one is started or the screen is closed.
 */
#include "ThirdPartyEditorsTestSupport.h"
#include "gui/editors/XConsole3rdPartyTestScreen.h"

#include "XGenericTcpPeer.h"
#include "XLoopbackUdpPeer.h"

#include <gtest/gtest.h>

namespace
{
    // Rows in the pixel checks are counted from here, so they follow the screen's own top offset.
    constexpr int t = XConsole3rdPartyTestScreen::top;

    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        // Counts the UTF-8 bytes without the terminating zero, as that is not part of a message on
        // the wire.
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    /** A read parameter "R?" expecting "V=0" with its value in byte 3, at a loopback peer. */
    class ThirdPartyTestScreen : public ::testing::Test
    {
    protected:
        // The peer is listening by the time the body runs, so its port can be used. The reply's
        // value is set to length 1 at byte 3, the "0" of "V=0", which leaves "V=" as the fixed
        // part.
        ThirdPartyTestScreen()
        {
            bool changed = false;
            parameter.setIP ("127.0.0.1", changed);
            parameter.setPort (peer.getPort(), changed);
            parameter.XsetReadEnable (true, changed);
            parameter.XsetValueFormat (XDSP3rdPartyParameterID::valueDecimalText, changed);
            parameter.XsetReadCommand ("R?", changed);
            parameter.XsetReadResultCommand ("V=0", changed);
            parameter.XsetReadResultValueLength (1, changed);
            parameter.XsetReadResultValueStart (3, changed);
            parameter.XsetWriteCommand ("W=5", changed);
            parameter.setUnit (" dB", changed);
            screen.setSize (680, 350);
        }

        // Gives false if the test is still running after eight seconds; callers assert on it, so
        // the checks that follow see a finished test.
        bool waitForEnd() { return pumpUntil ([&] { return ! screen.isTestRunning(); }, 8000); }

        // The screen is declared last and so destroyed first, before the parameter and the peer
        // that an unfinished test still uses.
        EditorsEnvironment env;
        XGenericTcpPeer peer;
        XDSP3rdPartyParameterID parameter;
        XConsole3rdPartyTestScreen screen;
    };
}

// For "V=7" the byte at position 3 is 7, and the unit " dB" follows it, giving "7 dB" after the
// text of row 149. "X=7" has the value in the right place, but its first byte differs from the
// expected "V", so it is refused.
TEST_F (ThirdPartyTestScreen, TheReadReplySaysWhatItMeans)
{
    struct Case
    {
        juce::String reply;
        juce::String expected;
    };

    for (const auto& c : { Case { "V=7", messageText (149) + "7 dB" },
                           Case { "X=7", "Error: Cannot interpret reply value!" } })
    {
        // Queued before the start so that the answer is ready when the command arrives. Taking the
        // length in characters as the byte count holds because the replies are plain ASCII.
        peer.queueReply ({ c.reply.toRawUTF8(), c.reply.toRawUTF8() + c.reply.length() });
        screen.XstartTest (&parameter, XConsole3rdPartyTestScreen::readTest);
        ASSERT_TRUE (waitForEnd());

        EXPECT_EQ (parameter.getTestSentBytes(), bytesOf ("R?"));
        EXPECT_EQ (parameter.getTestReceivedBytes(), bytesOf (c.reply));
        EXPECT_EQ (screen.getResultText(), c.expected);
    }

    // The expected height is counted from the top offset, not taken from the 350 that the fixture
    // set.
    EXPECT_EQ (screen.getHeight(), t + 375);
}

// The first run has no reply queued and only puts the screen into its read state. After that,
// replies are placed straight on the parameter, and the result text must follow them without a new
// test.
TEST_F (ThirdPartyTestScreen, OnlyRepliesOfOneTo99BytesCount)
{
    screen.XstartTest (&parameter, XConsole3rdPartyTestScreen::readTest);
    ASSERT_TRUE (waitForEnd());

    struct Case
    {
        size_t size;
        int row;
    };

    // Covers both edges of the range: 99 bytes still count as a reply and give row 150, while 100
    // is treated like no reply at all and gives row 148.
    for (const auto& c : { Case { 0, 148 }, Case { 99, 150 }, Case { 100, 148 }, Case { 150, 148 } })
    {
        juce::MemoryBlock reply;

        if (c.size > 0)
        {
            reply.setSize (c.size);
            reply.fillWith ('V');
        }

        parameter.setTestReceivedBytes (reply);
        EXPECT_EQ (screen.getResultText(), messageText (c.row)) << c.size;
    }
}

// The preview is built before the start, with the check-sum and end byte included, and must equal
// both what the device receives and what the parameter notes as sent.
TEST_F (ThirdPartyTestScreen, AUDPWriteShowsOnlyTheSentBytes)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());

    bool changed = false;
    parameter.setTransport (1, changed);
    parameter.setPort (device.getPort(), changed);
    parameter.XsetCheckSumType (XDSP3rdPartyParameterID::checksumPrintable, changed);
    parameter.XsetEndType (XDSP3rdPartyParameterID::endCR, changed);

    juce::MemoryBlock preview;
    ASSERT_TRUE (parameter.XgetTestWriteRequest (preview));

    screen.XstartTest (&parameter, XConsole3rdPartyTestScreen::writeTest);
    const auto received = device.receive (5000);
    ASSERT_TRUE (waitForEnd());

    EXPECT_EQ (juce::MemoryBlock (received.data(), received.size()), preview) << "the previewed write message";
    EXPECT_EQ (parameter.getTestSentBytes(), preview);
    EXPECT_EQ (screen.getResultText(), juce::String());

    const auto image = screen.createComponentSnapshot (screen.getLocalBounds());
    // The first row of sent bytes lies at 59 below the top, and the result line would appear
    // around 320; a UDP write waits for no reply, so that area must stay without red.
    EXPECT_TRUE (hasColourIn (image, { 180, t + 59, 30, 14 }, juce::Colours::black)) << "the sent bytes are drawn";
    EXPECT_FALSE (hasColourIn (image, { 70, t + 320, 300, 20 }, juce::Colours::red)) << "no result line";
}

TEST_F (ThirdPartyTestScreen, TwentyBytesTakeTwoRowsWithTheirCharacters)
{
    bool changed = false;
    // Nineteen letters and the end byte make 20 bytes. A row takes 15 cells, so bytes 16 to 20 go
    // to the second row, and the end byte is its fifth cell.
    parameter.XsetWriteCommand ("ABCDEFGHIJKLMNOPQRS", changed);
    parameter.XsetEndType (XDSP3rdPartyParameterID::endCR, changed);
    ASSERT_EQ (parameter.getWriteBytes().getSize(), 20u);

    peer.queueReply ({ 'O', 'K', 0x0d });
    screen.XstartTest (&parameter, XConsole3rdPartyTestScreen::writeTest);
    ASSERT_TRUE (waitForEnd());
    ASSERT_EQ (parameter.getTestSentBytes().getSize(), 20u);
    EXPECT_EQ (screen.getResultText(), messageText (151));

    const auto image = screen.createComponentSnapshot (screen.getLocalBounds());
    const juce::Colour framing (ThirdPartyByteGrid::framingColour);
    // Cells are 30 pixels wide from 180, so the fifth starts at 180 + 4 * 30 = 300. Rows are 30
    // pixels apart, which puts the second at 89, and the extra pixel samples the fill inside the
    // cell.
    EXPECT_EQ (image.getPixelAt (180 + 4 * 30 + 1, t + 89 + 1), framing) << "the end byte is the fifth of row two";
    EXPECT_TRUE (hasColourIn (image, { 180, t + 45, 30, 14 }, juce::Colours::red)) << "A above 41";
    EXPECT_FALSE (hasColourIn (image, { 180 + 4 * 30, t + 75, 30, 14 }, juce::Colours::red)) << "nothing above 0d";
    // The three reply bytes "OK" and 0d take 3 * 30 = 90 pixels.
    EXPECT_TRUE (hasColourIn (image, { 180, t + 209, 90, 14 }, juce::Colours::black)) << "the reply's bytes";
}

TEST_F (ThirdPartyTestScreen, ASecondStartWhileOneRunsWarnsAndKeepsTheFirst)
{
    screen.XstartTest (&parameter, XConsole3rdPartyTestScreen::readTest);
    // Both bytes of "R?" have arrived, so the first test is past sending and is waiting for a
    // reply that was not queued.
    ASSERT_TRUE (peer.waitForReceivedBytes (2));
    ASSERT_TRUE (screen.isTestRunning()) << "the silent peer keeps the read waiting";

    screen.XstartTest (&parameter, XConsole3rdPartyTestScreen::writeTest);

    ASSERT_EQ (env.boxes.shown.size(), 1u);
    EXPECT_EQ (env.boxes.shown[0].message, "Previous network test running. Please wait a while before retry!");
    EXPECT_TRUE (screen.isTestRunning());
    // A write test that had been let through would have added the bytes of "W=5" to these two.
    EXPECT_EQ (peer.getReceivedBytes().size(), 2u) << "nothing else was sent";
}

// With the reply timeout raised to 55 seconds, a close that merely sat out the wait could not stay
// under the two-second limit, so passing means the wait itself was broken off.
TEST_F (ThirdPartyTestScreen, ClosingTheScreenMidTestStopsTheWaitSoon)
{
    auto own = std::make_unique<XConsole3rdPartyTestScreen>();
    XTCPClient::Timing slow;
    slow.plainReplyTimeout = 55000;
    X3rdPartyService::getInstance().getTCPClient()->setConnectionTiming (slow);

    own->XstartTest (&parameter, XConsole3rdPartyTestScreen::readTest);
    // Makes sure the screen is closed during the reply wait and not before the command has gone
    // out.
    ASSERT_TRUE (peer.waitForReceivedBytes (2));

    const auto started = juce::Time::getMillisecondCounter();
    own.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u) << "the reply wait gave up at once";
}
