/*
 * Runs the proxy's USB firmware upgrade over a pseudo-terminal, with a thread on the other end
 * that plays the device. The fixture builds a small device tree in which ttyUSB0 leads to the
 * terminal's slave side, so the proxy opens it like a real port. A test starts the loader first,
 * then command 24, and looks at the recorded blocks only once the loader has finished. Status
 * text, progress and one-letter messages show how the upgrade ended.
 */
#include "XHalvoranProxyTestSupport.h"

#include "foundation/XLog.h"
#include "proxies/XProxyProcessorPool.h"

#include "XLogCapture.h"
#include "XSerialTestHelpers.h"

#include <poll.h>
#include <termios.h>

#include <atomic>
#include <thread>

using namespace XHalvoranProxyTest;
using XProxyTestSupport::waitUntil;

namespace
{
    constexpr size_t bytesPerLine = 2048;                 // lines of 4098 characters
    // Nine lines of 2048 bytes reach up to 0x4800. Eight would end exactly at 0x4000 and hold
    // neither text.
    constexpr size_t numLines = 9;                        // room for both texts at 0x4000 and 0x4030
    // Two characters for each byte and two more for the line: 2 * 2048 + 2 = 4098.
    constexpr size_t lineLength = 2 * bytesPerLine + 2;
    // The port is taken from the name in parentheses, which has to match the tty that the fixture
    // puts into the tree.
    const std::string portDescription ("USB Serial Port (ttyUSB0)");

    /**
        The boot loader on the master of a pseudo-terminal: repeats 03 03 until
        the start command comes (unless silent), acknowledges it, then takes
        each block, makes sure nothing follows it unasked, and acknowledges
        it in the four forms in turn. It can ask the proxy to abort when a
        block comes.
    */
    class BootLoader
    {
    public:
        // The thread starts running here, so the terminal and the proxy must already exist and
        // must outlive the loader.
        BootLoader (XSerialTest::PtyPair& ptyToUse, bool staysSilent, int abortAtBlock, XHalvoranDeviceProxy& proxyToAbort)
            : pty (ptyToUse), silent (staysSilent), abortBlock (abortAtBlock), proxy (proxyToAbort),
              thread ([this] { run(); })
        {
        }

        // run() looks at the stop flag between its steps, and its waits have time limits, so the
        // join can be held up by a pending receive but not for good.
        ~BootLoader()
        {
            stop = true;
            thread.join();
        }

        // Neither this string nor the list of blocks is locked. The thread writes them, and a test
        // may read them only after it has seen finished become true.
        std::string startCommand;
        std::vector<std::string> blocks;
        std::atomic<bool> extraBytes { false };
        // Stays false for a silent loader, whose run() returns early. Tests with one must wait for
        // the proxy's commands instead.
        std::atomic<bool> finished { false };

    private:
        // A timeout of 0 just looks and returns. The check of revents keeps a mere hang-up or
        // error on the terminal from passing as data.
        bool readable (int timeoutMilliseconds) const
        {
            pollfd request { pty.master, POLLIN, 0 };
            return ::poll (&request, 1, timeoutMilliseconds) > 0 && (request.revents & POLLIN) != 0;
        }

        // If the settings cannot be read, the terminal counts as echoing, so run() goes on waiting
        // instead of sending too early.
        bool isEchoing() const
        {
            termios settings {};
            return ::tcgetattr (pty.slave, &settings) != 0 || (settings.c_lflag & ECHO) != 0;
        }

        void run()
        {
            // A silent loader sends nothing and only notes whether the proxy wrote something of
            // its own accord.
            if (silent)
            {
                while (! stop)
                    if (readable (20))
                        extraBytes = true;

                return;
            }

            // Until the port is in raw mode the terminal would echo what the device sends.
            while (! stop && isEchoing())
                juce::Thread::sleep (2);

            // Throws away what gathered before raw mode, so that it is not taken for the start
            // command. Polling before each read keeps the read from blocking on an empty terminal.
            for (char discard[256]; readable (0) && ::read (pty.master, discard, sizeof (discard)) > 0;)
            {
            }

            // The poll for an answer also sets the pace: 03 03 goes out again after each 20
            // milliseconds without one.
            while (! stop && ! readable (20))
                pty.send (std::string ("\x03\x03", 2));

            startCommand = pty.receive (4, 3000);
            pty.send (std::string ("\x06\x02\x03", 3));

            // Picked by block number modulo 4: block 0 gets 06 02 03, block 3 gets 06 02, and
            // block 4 starts over. With nine blocks each form is used at least twice.
            const std::string acknowledgements[] = { std::string ("\x06\x02\x03", 3), std::string ("\x06\x03", 2),
                                                     std::string ("\x02\x03", 2), std::string ("\x06\x02", 2) };

            for (size_t block = 0; block < numLines && ! stop; ++block)
            {
                auto bytes = pty.receive (lineLength, 5000);

                // A block that stays incomplete ends the loop, and finished is still set below.
                // The test then fails on the number of blocks instead of hanging.
                if (bytes.size() < lineLength)
                    break;

                blocks.push_back (bytes);

                // Nothing more may come before the acknowledge.
                if (readable (30))
                    extraBytes = true;

                // The abort is requested before the acknowledge goes out, so the proxy has it
                // pending when it could send the next block. Blocks count from 0, so -1 means no
                // abort.
                if ((int) block == abortBlock)
                {
                    proxy.requestUsbAbort();
                    pty.send (acknowledgements[block % 4]);
                    break;
                }

                pty.send (acknowledgements[block % 4]);
            }

            // After an abort nothing more may come either.
            if (readable (200))
                extraBytes = true;

            // Set last, after the final look for extra bytes, so that a test that sees it finds
            // complete results.
            finished = true;
        }

        XSerialTest::PtyPair& pty;
        const bool silent;
        const int abortBlock;
        XHalvoranDeviceProxy& proxy;
        std::atomic<bool> stop { false };
        // Declared last on purpose: members are initialised in the order of declaration, and the
        // thread uses the others as soon as it starts.
        std::thread thread;
    };

    // Gives each test a proxy whose serial port is a pseudo-terminal, together with a valid image
    // for it and short waiting times.
    class HalvoranDeviceProxyUsb : public ProxyFixture
    {
    protected:
        void SetUp() override
        {
            ProxyFixture::SetUp();
            tree.addUsbDevice ("usb1/1-1", "USB Serial Port");
            tree.addTty ("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0");
            tree.addNode ("ttyUSB0", pty.slavePath);
            proxy->setSerialDeviceTree (tree.get());
            // Done before the new recorder is made, because setting a definition runs the version
            // check and that announces messages. The definition also supplies the BASE_NAME that
            // the upgrade writes into the image.
            proxy->XsetDeviceDefinitionCache (definition (0x5021));

            // The tests look at the upgrade's messages only.
            actions->deliveredMessages();
            actions = std::make_unique<XProxyTestSupport::ActionRecorder> (*proxy);

            XHalvoranDeviceProxy::UsbUpgradeTiming timing;
            timing.cycle = 2;
            timing.powerUpWait = 1000;
            timing.powerCycleWait = 2000;
            timing.acknowledgeWait = 2000;
            timing.blockWait = 2000;
            proxy->setUsbUpgradeTiming (timing);

            original = patternBytes (bytesPerLine * numLines);
            // The last two arguments are the two bytes of the definition's 0x5021, and the start
            // command carries them to the device.
            imageText = makeFirmwareImage (original, bytesPerLine, 0x50, 0x21);
            firmware = firmwareOf (1, imageText, portDescription);
        }

        // Counts characters in the joined messages, not whole messages, so it suits one-letter
        // codes only. "j", "l", "l", "m" gives 2 for "l".
        int countOf (const juce::String& code)
        {
            return actions->deliveredMessages().joinIntoString ("").retainCharacters (code).length();
        }

        XSerialTest::PtyPair pty;
        XSerialTest::DeviceTree tree;
        // The tests compare status texts word for word, so the language has to be fixed.
        ScopedEnglishTexts texts;
        Bytes original;
        std::string imageText;
        XTavrinFirmware::Ptr firmware;
    };
}

//==============================================================================
TEST_F (HalvoranDeviceProxyUsb, ADeviceInItsBootLoaderGetsTheStartCommandAndEveryBlockAfterAnAcknowledge)
{
    // Must be running before the command, which returns only when the upgrade is over and needs
    // answers along the way.
    BootLoader loader (pty, false, -1, *proxy);
    EXPECT_TRUE (proxy->XperformRemoteCommand (24, juce::var (firmware.get())));
    // The proxy can be done while the loader still watches for extra bytes, so its results are
    // read only after this wait.
    ASSERT_TRUE (waitUntil ([&] { return loader.finished.load(); }));

    EXPECT_EQ (loader.startCommand, std::string ("\x02\x50\x21\x03", 4));
    ASSERT_EQ (loader.blocks.size(), numLines);
    EXPECT_FALSE (loader.extraBytes) << "a block came before the previous one was acknowledged";

    // The model's BASE_NAME at both places, and fresh check digits on every line.
    auto expected = original;
    // Both offsets lie in the last line, as 0x4000 / 2048 is 8: the name goes to its bytes 0 and
    // 48. Five characters are replaced, with no zero after them.
    for (const size_t offset : { (size_t) 0x4000, (size_t) 0x4030 })
        std::copy_n ("HBX-1", 5, expected.begin() + (std::ptrdiff_t) offset);

    std::string sent;
    for (const auto& block : loader.blocks)
        sent += block;

    EXPECT_EQ (decodeFirmwareLines (sent, bytesPerLine), expected);
    // Comparing the text covers the check digits, which decoding alone would not show. The cut at
    // 9 * 4098 = 36882 characters drops the trailer, which is not sent as a block.
    EXPECT_EQ (sent, makeFirmwareImage (expected, bytesPerLine, 0x50, 0x21).substr (0, numLines * lineLength));
    EXPECT_EQ (firmware->getData(), juce::MemoryBlock (imageText.data(), imageText.size())) << "the user's image stays as loaded";

    EXPECT_EQ (proxy->getStatusText(), "USB upgrade successful.");
    EXPECT_EQ (proxy->getProgress(), 1.0);
    EXPECT_FALSE (proxy->isUsbLoadInProgress());
    EXPECT_FALSE (identity().XisUpgrading());

    const auto messages = actions->deliveredMessages();
    EXPECT_EQ (messages[0], "j");
    EXPECT_EQ (messages[messages.size() - 1], "m");
    EXPECT_EQ (countOf ("l"), (int) numLines) << "initialising, then one per block but the last: no power-cycle prompt";
}

TEST_F (HalvoranDeviceProxyUsb, AnAbortWhileABlockGoesOutEndsTheUpgradeAtTheNextCycle)
{
    // A new struct replaces the fixture's timing as a whole, so powerUpWait is not the fixture's
    // 1000 here.
    XHalvoranDeviceProxy::UsbUpgradeTiming timing;
    timing.cycle = 20;
    timing.powerCycleWait = 3000;
    timing.acknowledgeWait = 2000;
    timing.blockWait = 2000;
    proxy->setUsbUpgradeTiming (timing);

    // Block 1 is the second one, so two blocks arrive before the upgrade stops.
    BootLoader loader (pty, false, 1, *proxy);
    EXPECT_FALSE (proxy->XperformRemoteCommand (24, juce::var (firmware.get())));
    ASSERT_TRUE (waitUntil ([&] { return loader.finished.load(); }));

    EXPECT_EQ (loader.blocks.size(), 2u);
    EXPECT_FALSE (loader.extraBytes) << "nothing goes out after the abort";
    EXPECT_EQ (proxy->getStatusText(), "Upgrade failure, user aborted!");
    EXPECT_EQ (proxy->getProgress(), 0.0);
    const auto messages = actions->deliveredMessages();
    // An upgrade that fails ends with "n", where a successful one ends with "m".
    EXPECT_EQ (messages[messages.size() - 1], "n");
    EXPECT_FALSE (proxy->isUsbLoadInProgress());
}

TEST_F (HalvoranDeviceProxyUsb, ASilentDeviceIsAskedToPowerCycleThenTimesOutAndASecondLoadIsRefusedMeanwhile)
{
    XHalvoranDeviceProxy::UsbUpgradeTiming timing;
    timing.cycle = 5;
    timing.powerUpWait = 100;
    // The prompt comes after the 100 of powerUpWait, and this longer wait then leaves time to try
    // the second load while the first still runs.
    timing.powerCycleWait = 1500;
    proxy->setUsbUpgradeTiming (timing);

    BootLoader loader (pty, true, -1, *proxy);
    XLogCapture log;
    // Runs in the background, because the test's own thread has to make the second attempt
    // meanwhile.
    ASSERT_TRUE (proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, 24, juce::var (firmware.get())));
    // Seeing the prompt proves that the first load is under way; without this wait the second call
    // might come first.
    ASSERT_TRUE (waitUntil ([&] { return proxy->getStatusText() == "Please Power cycle the device ..."; }));

    EXPECT_FALSE (proxy->xloadDeviceUSBFirmware (firmware.get()));
    EXPECT_TRUE (log.hasMessage ("XHalvoranDeviceProxy::xloadDeviceUSBFirmware: Loading already in progress! Abort!"));
    EXPECT_TRUE (proxy->isUsbLoadInProgress()) << "the refused load leaves the running one alone";

    ASSERT_TRUE (proxy->waitForRunningCommands (10000));
    EXPECT_EQ (proxy->getStatusText(), "Upgrade failure, operation timeout!");
    EXPECT_FALSE (loader.extraBytes) << "no start command without a power-up";
    EXPECT_FALSE (proxy->isUsbLoadInProgress());
    EXPECT_FALSE (identity().XisUpgrading());

    // Nothing delivered messages meanwhile: the power-cycle request's "l"
    // joined the initialising one's, which still waited.
    EXPECT_EQ (actions->deliveredMessages(), juce::StringArray ({ "j", "l", "n" }));
}

TEST_F (HalvoranDeviceProxyUsb, ImagesThatDoNotHoldTogetherAreRefusedBeforeThePortOpens)
{
    auto damaged = imageText;
    // The new character differs from the old one in either case and is still a digit, so the line
    // keeps its length and form and only its content is wrong.
    damaged[10] = damaged[10] == '7' ? '8' : '7';
    const std::string cutTrailer = imageText.substr (0, imageText.size() - 1);

    struct Case { const char* name; XTavrinFirmware::Ptr firmware; juce::String line; };
    const juce::String origin ("XHalvoranDeviceProxy::xloadDeviceUSBFirmware: ");
    // The first two images are bad in themselves. The third is good, but its description has no
    // name in parentheses and so yields no port.
    const Case cases[] = {
        { "a damaged line",        firmwareOf (1, damaged, portDescription),    origin + "Invalid buffer size or invalid buffer data!" },
        { "trailer cut short",     firmwareOf (1, cutTrailer, portDescription), origin + "Invalid buffer size or invalid buffer data!" },
        { "no port in the text",   firmwareOf (1, imageText, "USB Serial"),     origin + "Null firmware data or null serial port passed in!" },
    };

    for (const auto& c : cases)
    {
        // A new capture for each case, since the first two expect the same line and an earlier one
        // must not satisfy the later check.
        XLogCapture log;
        EXPECT_FALSE (proxy->xloadDeviceUSBFirmware (c.firmware.get())) << c.name;
        EXPECT_TRUE (log.hasMessage (c.line)) << c.name;
        EXPECT_FALSE (proxy->isUsbLoadInProgress()) << c.name;
    }

    // Not even the opening "j" was announced, so the refusals came before the upgrade counted as
    // started.
    EXPECT_TRUE (actions->deliveredMessages().isEmpty());

    // A port that is not listed: the upgrade ends without a status text.
    EXPECT_FALSE (proxy->xloadDeviceUSBFirmware (firmwareOf (1, imageText, "USB Serial Port (ttyUSB9)").get()));
    EXPECT_EQ (proxy->getStatusText(), "");
    EXPECT_FALSE (proxy->isUsbLoadInProgress());
    EXPECT_FALSE (identity().XisUpgrading());
}
