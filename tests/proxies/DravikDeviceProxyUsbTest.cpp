/*
 * Drives the proxy's USB serial firmware loads and recovery boots against a pseudo-terminal, with
 * a scripted board answering at the other end. The fixture swaps the base proxy for one that
 * records port openings, points ttyUSB0 at the slave side and shortens the waits. A script then
 * runs on its own thread while the test calls the proxy, either directly until it returns or as a
 * running command. Script and test share local variables, so the test joins the board thread
 * before it reads what the script collected. Sent bytes, baud rates, status texts, progress and
 * action messages are then compared with the expected exchange.
 */
#include "XDravikProxyTestSupport.h"

#include "model/XDravikRecoveryFirmware.h"
#include "proxies/XProxyProcessorPool.h"

#include "XLogCapture.h"
#include "XSerialTestHelpers.h"

#include <poll.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace XDravikProxyTest;
using XProxyTestSupport::waitUntil;

namespace
{
    // Names ttyUSB0, the node that SetUp links to the slave side of the pty, so a load on this
    // port ends up at the board script.
    const juce::String portDescription ("USB Serial Port (ttyUSB0)");

    // Appends value by value, so zero bytes and bytes above 0x7F survive; a plain C string literal
    // would end at its first zero.
    std::string bytesOf (std::initializer_list<int> values)
    {
        std::string text;

        for (auto v : values)
            text += (char) v;

        return text;
    }

    /** The standard CRC-32, bit by bit, as the boot loader checks it. */
    juce::uint32 referenceCRC (const juce::uint8* bytes, size_t length)
    {
        // Starts from all ones and inverts at the end. The shifts go to the right, low bit first,
        // which is why the polynomial appears in its reversed form 0xEDB88320.
        juce::uint32 crc = 0xFFFFFFFFu;

        for (size_t i = 0; i < length; ++i)
        {
            crc ^= bytes[i];

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
        }

        return ~crc;
    }

    /** A rack recovery firmware of a board kind: the boot bytes and the image. */
    XTavrinFirmware::Ptr recoveryFirmware (int kind, juce::uint8 bootByte1, juce::uint8 bootByte2, const std::string& image)
    {
        // The length 4 is needed: built from the literal alone, the string would stop at the first
        // zero byte and the boot bytes would move to the front of the file.
        std::string file ("\0\0\0\0", 4);
        file += (char) bootByte1;
        file += (char) bootByte2;
        file += image;

        XDravikRecoveryFirmware::Ptr firmware (new XDravikRecoveryFirmware (kind));
        // The stream reads straight from file without a copy of its own, so file has to live until
        // readRecoveryFile has returned.
        juce::MemoryInputStream in (file.data(), file.size(), false);
        EXPECT_TRUE (firmware->readRecoveryFile (in));
        firmware->XsetDescription (portDescription);
        return XTavrinFirmware::Ptr (firmware.get());
    }

    // A repeatable pattern in which neighbouring 4098-byte pieces differ, so a block sent twice or
    // from a wrong offset is noticed. Byte 0 is 0, while byte 4098 is (53274 + 1) & 0xFF = 27.
    std::string imageOf (size_t size)
    {
        std::string image (size, '\0');

        for (size_t i = 0; i < size; ++i)
            image[i] = (char) ((i * 13 + i / 4098) & 0xFF);

        return image;
    }

    /** The rates the proxy opens its port at. */
    class WatchedProxy final : public XDravikDeviceProxy
    {
    public:
        using XDravikDeviceProxy::XDravikDeviceProxy;

        // Notes the rate before passing the call on, so a failed opening is listed as well. The
        // inner scope releases the lock before the port is touched, and getRates need not wait for
        // the opening.
        bool xopenSerialPort (const juce::String& portName, int baudRate) override
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                rates.push_back (baudRate);
            }

            return XDravikDeviceProxy::xopenSerialPort (portName, baudRate);
        }

        // Hands out a copy made under the lock, so a later opening cannot change the vector while
        // a test compares it.
        std::vector<int> getRates() const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return rates;
        }

    private:
        // Mutable because getRates is const and still has to lock.
        mutable std::mutex mutex;
        std::vector<int> rates;
    };

    class DravikDeviceProxyUsb : public RackProxyFixture
    {
    protected:
        void SetUp() override
        {
            RackProxyFixture::SetUp();

            // The same device behind a proxy whose port openings are seen.
            auto rack = std::make_unique<XDravikDeviceID>();
            // Copied while the base fixture's proxy still exists; the assignment below destroys
            // that proxy.
            rack->XcopyFrom (identity(), false);
            // The recorder was made for the old proxy, so it goes before that proxy does. A new
            // one follows once the replacement is initialised.
            actions.reset();
            proxy = std::make_unique<WatchedProxy> (std::move (rack));
            proxy->XobjectInitialize();
            actions = std::make_unique<XProxyTestSupport::ActionRecorder> (*proxy);

            tree.addUsbDevice ("usb1/1-1", "USB Serial Port");
            tree.addTty ("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0");
            // The node leads to the slave side: the proxy opens it like a real port, and what it
            // writes can be read at the master side.
            tree.addNode ("ttyUSB0", pty.slavePath);
            proxy->setSerialDeviceTree (tree.get());

            // Short sleeps keep the tests quick, while the large timers keep a slowly scheduled
            // board thread from causing a timeout. ASilentBoardTimesOut lowers boardTimer to reach
            // that case on purpose.
            XDravikDeviceProxy::SerialTiming timing;
            timing.cycleSleep = 1;
            timing.settleSleep = 5;
            timing.pieceSleep = 0;
            timing.recoveryFinishSleep = 10;
            timing.diagnosticFinishSleep = 10;
            timing.boardTimer = 100000;
            timing.cpuTimer = 100000;
            timing.blockTimer = 100000;
            proxy->setSerialTiming (timing);
        }

        void TearDown() override
        {
            // Asks a load that is still waiting to give up before anything is joined or destroyed.
            // The proxy is null after the test that deletes it.
            if (proxy != nullptr)
                proxy->requestUsbAbort();

            // Destroying a std::thread that is still joinable ends the program, and a running
            // script still uses the pty, so the join comes before the base class cleans up.
            if (board.joinable())
                board.join();

            RackProxyFixture::TearDown();
        }

        // The cast holds because SetUp puts a WatchedProxy into the base fixture's pointer.
        WatchedProxy& watched() { return static_cast<WatchedProxy&> (*proxy); }

        /** Runs the device side on its own thread, once the port is raw. */
        void playBoard (std::function<void()> script)
        {
            // The script is copied into the thread, but what it captured by reference still
            // belongs to the test, which must join before those variables go. The previous board
            // must be joined too: assigning to a joinable std::thread ends the program.
            board = std::thread ([this, script]
            {
                // While the terminal still echoes, bytes sent to the proxy would come back and be
                // read as if the proxy had sent them. Echo going off shows that the proxy has set
                // up the port.
                waitUntil ([&] { return ! isEchoing(); }, 5000);
                script();
            });
        }

        // Terminal settings belong to the device and not to one descriptor, so the fixture's own
        // slave handle shows what the proxy has set. A failed query counts as echoing, which keeps
        // playBoard waiting.
        bool isEchoing() const
        {
            termios settings {};
            return ::tcgetattr (pty.slave, &settings) != 0 || (settings.c_lflag & ECHO) != 0;
        }

        // A pty carries bytes at whatever rate is set, so a change of baud rate can be seen only
        // in these settings.
        speed_t lineSpeed() const
        {
            termios settings {};
            ::tcgetattr (pty.slave, &settings);
            return cfgetospeed (&settings);
        }

        /** Reads until the text has come (or the time is up); everything read. */
        std::string receiveUntil (const std::string& text, int timeoutMilliseconds = 5000)
        {
            std::string received;
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

            // Takes one byte at a time so that nothing behind the text is swallowed; the next
            // receive needs it. After a timeout the text is absent from the result, so a caller
            // that depends on it has to search again.
            while (received.find (text) == std::string::npos && juce::Time::getMillisecondCounter() < end)
                received += pty.receive (1, 20);

            return received;
        }

        // A poll result of 0 means the time ran out without data. Bytes that did arrive stay
        // unread for the next receive, and a poll error counts as an arrival.
        bool nothingArrives (int milliseconds) const
        {
            pollfd request { pty.master, POLLIN, 0 };
            return ::poll (&request, 1, milliseconds) == 0;
        }

        // For loads that run as commands. The assertion leaves only this function, so after a
        // timeout the board is still joinable and TearDown joins it.
        void waitForEnd()
        {
            ASSERT_TRUE (waitUntil ([&] { return proxy->getNumRunningCommands() == 0; }, 60000));

            if (board.joinable())
                board.join();
        }

        XSerialTest::PtyPair pty;
        XSerialTest::DeviceTree tree;
        ScopedEnglishTexts texts;
        std::thread board;
    };

    // The full acknowledge. The board test below also gets through with only its first three or
    // its last three bytes.
    const std::string acknowledge = bytesOf ({ 0x01, 0x02, 0x03, 0x04 });
    // Opens the answer to the start command in each firmware script here, for I/O, main and CPU
    // boards alike.
    const std::string bootReply = bytesOf ({ 0x0C, 0x06, 0x09 });
}

//==============================================================================
TEST (DravikBoardImage, BlocksAreCountedFromTheHeaderAndNeverReadBeyondTheImage)
{
    struct Case { const char* name; juce::uint32 size; int blocks; bool inside; };
    // Blocks are counted in steps of 4096 after a 256-byte header: 4351 - 256 = 4095 gives 0, 4352
    // gives 1. Each block sent is 4098 bytes long, though, counted from the start of the image. So
    // 128 blocks need 524544 bytes, exactly the image size, while 129 need 528642 and the image
    // has 528640.
    const Case cases[] = {
        { "empty", 0, 0, true },
        { "below the header", 255, 0, true },
        { "the header alone", 256, 0, true },
        { "one byte short of a block", 4351, 0, true },
        { "one block", 4352, 1, true },
        { "ten blocks", 256 + 4096 * 10, 10, true },
        { "128 blocks", 256 + 4096 * 128, 128, true },
        { "the last block ends beyond", 256 + 4096 * 129, 129, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (XDravikDeviceProxy::boardBlockCount (c.size), c.blocks) << c.name;
        EXPECT_EQ (XDravikDeviceProxy::areBoardBlocksInside (c.size), c.inside) << c.name;
    }
}

TEST (DravikFlashBlock, TheChecksumIsTheStandardCRC32)
{
    // The customary check input for CRC-32 with its well-known result. It ties flashBlockCRC to a
    // fixed value, independent of the referenceCRC that the flash test compares with.
    const std::string text ("123456789");
    EXPECT_EQ (XDravikDeviceProxy::flashBlockCRC (reinterpret_cast<const juce::uint8*> (text.data()), text.size()),
               0xCBF43926u);
}

//==============================================================================
TEST_F (DravikDeviceProxyUsb, AnIOBoardGetsItsStartCommandAndEveryBlockAfterAnAcknowledge)
{
    // 8448 bytes make two blocks. They cover 2 * 4098 = 8196 bytes, so the last 252 bytes of the
    // image are not sent.
    const auto image = imageOf (256 + 4096 * 2);
    std::string startCommand;
    std::vector<std::string> blocks;
    std::atomic<bool> extraBytes { false };

    playBoard ([&]
    {
        startCommand = pty.receive (5);
        pty.send (bootReply);
        // This acknowledge releases the first block; the one after each block releases the next
        // or, after the second, ends the load.
        pty.send (acknowledge);

        for (int block = 0; block < 2; ++block)
        {
            blocks.push_back (pty.receive (4098));

            // The acknowledge is held back for 30 ms, so a block sent too early, or one after the
            // last, shows up as extra bytes.
            if (! nothingArrives (30))
                extraBytes = true;

            // Shortened acknowledges, one without its last byte and one without its first, must be
            // accepted like the full one.
            pty.send (block == 0 ? bytesOf ({ 0x01, 0x02, 0x03 }) : bytesOf ({ 0x02, 0x03, 0x04 }));
        }
    });

    auto firmware = recoveryFirmware (4, 0x61, 0x62, image);
    EXPECT_TRUE (proxy->XperformRemoteCommand (24, juce::var (firmware.get())));
    // Also joins the board, so startCommand and blocks can be read below without a lock.
    waitForEnd();

    // The three command bytes for kind 4 are followed by the two boot bytes in file order.
    EXPECT_EQ (startCommand, bytesOf ({ 0x06, 0x09, 0x02, 0x61, 0x62 }));
    ASSERT_EQ (blocks.size(), 2u);
    EXPECT_EQ (blocks[0], image.substr (0, 4098));
    EXPECT_EQ (blocks[1], image.substr (4098, 4098));
    EXPECT_FALSE (extraBytes) << "a block went before the previous one was acknowledged";

    EXPECT_EQ (proxy->getStatusText(), "USB upgrade successful.");
    EXPECT_EQ (proxy->getProgress(), 1.0);
    EXPECT_FALSE (proxy->isUsbLoadInProgress());
    EXPECT_FALSE (identity().XisUpgrading());
    // The closing 0 is the port being closed, recorded through the same call as an opening.
    EXPECT_EQ (watched().getRates(), (std::vector<int> { 57600, 0 }));

    // A load begins with the message "j" and a successful one ends with "m"; failed or aborted
    // loads end with "n".
    const auto messages = actions->deliveredMessages();
    EXPECT_EQ (messages[0], "j");
    EXPECT_EQ (messages[messages.size() - 1], "m");
}

TEST_F (DravikDeviceProxyUsb, ErrorRepliesAbortBeforeTheyCanPassForAShortAcknowledge)
{
    struct Case { const char* name; std::string reply; const char* status; };
    // Each reply begins with 01 02 03, which on its own passes as a short acknowledge. The fourth
    // byte has to be looked at first, or the load would carry on after an error.
    const Case cases[] = {
        { "write error", bytesOf ({ 0x01, 0x02, 0x03, 0x05 }), "Load data write error. Abort!" },
        { "CRC error", bytesOf ({ 0x01, 0x02, 0x03, 0x06 }), "CRC Check error. Abort!" },
        { "SPI error", bytesOf ({ 0x01, 0x02, 0x03, 0x07 }), "SPI data error. Abort!" },
    };

    for (const auto& c : cases)
    {
        playBoard ([&]
        {
            pty.receive (5);
            pty.send (bootReply);
            pty.send (acknowledge);
            pty.receive (4098);
            pty.send (c.reply);
        });

        const auto image = imageOf (256 + 4096 * 2);
        // Called directly, so it returns only when the load is over, with the board answering from
        // its own thread meanwhile.
        EXPECT_FALSE (proxy->xprocessDravikUSBMainIOFirmwareUpgrade (4, portDescription,
                                                                     reinterpret_cast<const juce::uint8*> (image.data()),
                                                                     (juce::uint32) image.size(), 1, 2)) << c.name;
        // Needed in each round: the script refers to this round's case, and playBoard assigns a
        // new thread in the next one.
        board.join();

        EXPECT_EQ (proxy->getStatusText(), c.status) << c.name;
        EXPECT_EQ (proxy->getProgress(), 0.0) << c.name;
        EXPECT_EQ (actions->deliveredMessages().joinIntoString ("").getLastCharacters (1), "n") << c.name;
        EXPECT_EQ (watched().getRates().back(), 0) << c.name << ": the port stays open";
    }
}

TEST_F (DravikDeviceProxyUsb, AMainBoardMustAnswerWithTheBootBytesReversed)
{
    struct Case { const char* name; std::string answer; bool split; bool accepted; };
    // With boot bytes 0x11 and 0x22 the board has to send 22 11. The same order as in the file is
    // refused, and an answer in two parts must be put together.
    const Case cases[] = { { "b2 b1", bytesOf ({ 0x22, 0x11 }), false, true },
                           { "b2 b1 in two reads", bytesOf ({ 0x22, 0x11 }), true, true },
                           { "b1 b2", bytesOf ({ 0x11, 0x22 }), false, false } };

    for (const auto& c : cases)
    {
        std::string startCommand;

        playBoard ([&]
        {
            // Unlike the I/O boards, a main board gets three bytes without the boot bytes; it is
            // the board that names them and the proxy that compares.
            startCommand = pty.receive (3);
            pty.send (bootReply);
            juce::Thread::sleep (20);

            if (c.split)
            {
                pty.send (c.answer.substr (0, 1));
                // The gap is long against the 1 ms cycle, so the proxy meets the first byte alone
                // and has to keep it until the second comes.
                juce::Thread::sleep (60);
                pty.send (c.answer.substr (1));
            }
            else
            {
                pty.send (c.answer);
            }

            juce::Thread::sleep (20);
            pty.send (acknowledge);
        });

        // No block: done at the first acknowledge.
        const auto image = imageOf (300);
        EXPECT_EQ (proxy->xprocessDravikUSBMainIOFirmwareUpgrade (2, portDescription,
                                                                  reinterpret_cast<const juce::uint8*> (image.data()),
                                                                  (juce::uint32) image.size(), 0x11, 0x22), c.accepted) << c.name;
        board.join();

        EXPECT_EQ (startCommand, bytesOf ({ 0x05, 0x03, 0x08 })) << c.name;
        EXPECT_EQ (proxy->getStatusText(), c.accepted ? "USB upgrade successful." : "Boot ID not supported by this device. Abort!")
            << c.name;
    }
}

TEST_F (DravikDeviceProxyUsb, ABoardImageWhoseLastBlockEndsBeyondItIsRefusedBeforeThePortOpens)
{
    // The smallest block count that is refused: the 129th block would end two bytes past the
    // image.
    const auto image = imageOf (256 + 4096 * 129);
    XLogCapture capture (1);

    EXPECT_FALSE (proxy->xprocessDravikUSBMainIOFirmwareUpgrade (4, portDescription,
                                                                 reinterpret_cast<const juce::uint8*> (image.data()),
                                                                 (juce::uint32) image.size(), 1, 2));
    EXPECT_TRUE (capture.hasMessage ("XDravikDeviceProxy::xprocessDravikUSBMainIOFirmwareUpgrade: Invalid firmware data or serial port"));
    // No rate recorded means that the port was not opened at all, so a bad image cannot leave a
    // board halfway through a load.
    EXPECT_TRUE (watched().getRates().empty());
    EXPECT_TRUE (nothingArrives (50));
}

TEST_F (DravikDeviceProxyUsb, ASilentBoardTimesOut)
{
    auto timing = proxy->getSerialTiming();
    // Small enough to run out soon, as no board script answers in this test.
    timing.boardTimer = 400;
    proxy->setSerialTiming (timing);

    const auto image = imageOf (300);
    EXPECT_FALSE (proxy->xprocessDravikUSBMainIOFirmwareUpgrade (5, portDescription,
                                                                 reinterpret_cast<const juce::uint8*> (image.data()),
                                                                 (juce::uint32) image.size(), 7, 8));
    EXPECT_EQ (proxy->getStatusText(), "Upgrade failure, operation timeout!");
    // The start command went out before the timeout and still waits in the pty, so it can be read
    // after the call: 08 02 07 for kind 5, then the boot bytes 07 08.
    EXPECT_EQ (pty.receive (5, 200), bytesOf ({ 0x08, 0x02, 0x07, 0x07, 0x08 }));
}

//==============================================================================
TEST_F (DravikDeviceProxyUsb, ACpuFlashImageOfAnotherSizeIsRefusedBeforeThePortOpens)
{
    // One byte less than 2048 blocks of 16384 bytes, the size that the full CPU load below uses.
    std::vector<juce::uint8> flash (0x2000000 - 1, 0xFF);
    const juce::uint8 program[8] {};
    XLogCapture capture (1);

    EXPECT_FALSE (proxy->xprocessDravikUSBDSPFirmwareUpgrade (portDescription, program, 8, flash.data(),
                                                              (juce::uint32) flash.size()));
    EXPECT_TRUE (capture.hasMessage ("XDravikDeviceProxy::xprocessDravikUSBDSPFirmwareUpgrade: Invalid firmware data or serial port"));
    EXPECT_TRUE (watched().getRates().empty());
}

TEST_F (DravikDeviceProxyUsb, TheCpuBoardGetsItsProgramItsFlashAndTheRecoveryBoot)
{
    constexpr int blockSize = 16384;
    constexpr int numBlocks = 2048;
    // 0xFF is the erased state of flash. A block made up of it is announced by a marker alone, so
    // only three of the 2048 blocks travel with their data.
    std::vector<juce::uint8> flash ((size_t) blockSize * numBlocks, 0xFF);

    // Three blocks hold data; every other one is erased.
    for (const int block : { 0, 100, 2047 })
        for (int i = 0; i < blockSize; ++i)
            flash[(size_t) block * blockSize + (size_t) i] = (juce::uint8) (i * 31 + block);

    const auto program = imageOf (64);
    std::atomic<bool> failed { false };
    std::string failure;
    std::vector<int> dataBlocks;
    std::vector<juce::String> eraseTexts;
    std::vector<speed_t> speeds;
    std::string afterPrompt;

    // Keeps only the first reason, since later failures mostly follow from it. It returns void, so
    // "return fail (...)" also ends the board script.
    const auto fail = [&] (const std::string& why)
    {
        if (! failed.exchange (true))
            failure = why;
    };

    // Thousands of cycles go by in blocks: they pause for real only from the
    // transfer to the end of the erase, whose seconds the board watches. The
    // timers allow for the short cycles.
    const auto erasing = juce::String ("Please wait! Erasing. This may take up to 4 minutes! : ");
    auto timing = proxy->getSerialTiming();
    timing.pause = [this, erasing] (int milliseconds)
    {
        // The status text tells which phase the proxy is in, and so whether this pause has to take
        // its real time.
        const auto status = proxy->getStatusText();

        if (status == "Completed recovery data transfer" || status.startsWith (erasing))
            juce::Thread::sleep (milliseconds);
        else
            std::this_thread::sleep_for (std::chrono::microseconds (50));
    };
    timing.cpuTimer = timing.blockTimer = timing.rebootTimer = 1000000;
    proxy->setSerialTiming (timing);

    playBoard ([&]
    {
        if (pty.receive (3) != bytesOf ({ 0x07, 0x01, 0x06 }))
            return fail ("no start command");

        pty.send (bootReply + bytesOf ({ 0x21, 0x50 }));

        if (pty.receive (1) != "\x40")
            return fail ("no 0x40");

        // Taken once the byte is here, so it shows the rate that the proxy had set before sending
        // it: 115200 is expected.
        speeds.push_back (lineSpeed());
        pty.send (bytesOf ({ 0xBF, 0x0D, 0x00, 0x00 }));

        if (pty.receive (program.size()) != program)
            return fail ("the program did not come whole");

        // Skips whatever precedes the 0x7E. The rate noted next must already be 460800.
        receiveUntil ("\x7E");
        speeds.push_back (lineSpeed());
        pty.send (bytesOf ({ 0x03, 0x03 }));

        // The second search is needed because receiveUntil also returns when its time is up.
        if (receiveUntil (bytesOf ({ 0x02, 0x50, 0x20, 0x03 })).find (bytesOf ({ 0x02, 0x50, 0x20, 0x03 })) == std::string::npos)
            return fail ("no transfer command");

        // Erasing: the status counts the seconds.
        waitUntil ([&]
        {
            const auto text = proxy->getStatusText();

            // Stores a text only when it differs from the last one, so fast polling leaves one
            // entry for each second shown.
            if (eraseTexts.empty() || eraseTexts.back() != text)
                eraseTexts.push_back (text);

            return text.endsWith (" : 0:2");
        }, 20000);
        // Held back until the status shows two seconds; sent at once, it would end the erase
        // before the counter could be seen.
        pty.send (bytesOf ({ 0x06, 0x02, 0x03 }));

        for (int block = 0; block < numBlocks; ++block)
        {
            // One byte opens each block: 01 is followed by 16384 data bytes and a four-byte CRC,
            // 02 stands for an erased block and has nothing behind it.
            const auto marker = pty.receive (1);

            if (marker == "\x01")
            {
                const auto data = pty.receive (blockSize + 4);

                if (data.size() != blockSize + 4u)
                    return fail ("block " + std::to_string (block) + " came short");

                const auto crc = referenceCRC (reinterpret_cast<const juce::uint8*> (data.data()), blockSize);
                const auto* sent = reinterpret_cast<const juce::uint8*> (data.data()) + blockSize;

                // The CRC travels with its highest byte first: 0xCBF43926 would arrive as CB F4 39
                // 26.
                if (sent[0] != (crc >> 24) || sent[1] != ((crc >> 16) & 0xFF) || sent[2] != ((crc >> 8) & 0xFF)
                    || sent[3] != (crc & 0xFF))
                    return fail ("block " + std::to_string (block) + " has another CRC");

                // A matching CRC shows only that the block came through intact. This comparison
                // shows that it is the right block, for example block 100 from offset 1638400.
                if (std::memcmp (data.data(), flash.data() + (size_t) block * blockSize, blockSize) != 0)
                    return fail ("block " + std::to_string (block) + " has other bytes");

                dataBlocks.push_back (block);
            }
            else if (marker != "\x02")
            {
                return fail ("block " + std::to_string (block) + " has no marker");
            }

            // Both forms of the reply, with and without the 02, must move the proxy on to the next
            // block.
            pty.send (block % 2 == 0 ? bytesOf ({ 0x06, 0x02, 0x03 }) : bytesOf ({ 0x06, 0x03 }));
        }

        // The reboot is awaited at 57600 baud.
        if (waitUntil ([&] { return lineSpeed() == B57600; }))
            speeds.push_back (B57600);

        pty.send ("U-Boot 2020\r\nHit any key to stop autoboot: ");
        // Five carriage returns to stop the autoboot, then the 12 characters of "run rcvboot" with
        // its own return.
        afterPrompt = pty.receive (5 + 12);
    });

    EXPECT_TRUE (proxy->xprocessDravikUSBDSPFirmwareUpgrade (portDescription,
                                                             reinterpret_cast<const juce::uint8*> (program.data()),
                                                             (juce::uint32) program.size(), flash.data(),
                                                             (juce::uint32) flash.size()));
    // The script fills plain vectors and strings; they may be read only after this join.
    board.join();

    EXPECT_FALSE (failed) << failure;
    EXPECT_EQ (dataBlocks, (std::vector<int> { 0, 100, 2047 }));
    EXPECT_EQ (afterPrompt, "\r\r\r\r\rrun rcvboot\r");
    EXPECT_EQ (speeds, (std::vector<speed_t> { B115200, B460800, B57600 }));

    // 57600 to start, 115200 for the program, 460800 for the flash and after
    // every 100 blocks, 57600 for the reboot, then closed.
    std::vector<int> expectedRates { 57600, 115200, 460800 };
    // Reopenings follow blocks 100, 200 and so on up to 2000, which makes 20 entries and 25 rates
    // in all.
    for (int block = 100; block < numBlocks; block += 100)
        expectedRates.push_back (460800);
    expectedRates.push_back (57600);
    expectedRates.push_back (0);
    EXPECT_EQ (watched().getRates(), expectedRates);

    std::vector<juce::String> erased;

    // The polling also caught texts from before the erase, so only those with the erase prefix
    // count, cut down to their time.
    for (const auto& text : eraseTexts)
        if (text.startsWith (erasing))
            erased.push_back (text.substring (erasing.length()));

    EXPECT_EQ (erased, (std::vector<juce::String> { "0:1", "0:2" }));
    EXPECT_EQ (proxy->getStatusText(), "USB upgrade successful.");
}

//==============================================================================
TEST_F (DravikDeviceProxyUsb, RecoveryBootRefusesUnknownBootTypes)
{
    XLogCapture capture (1);
    // Type 9 comes with a valid port, and the empty port below with the valid type 6, so each
    // refusal has one cause.
    EXPECT_FALSE (proxy->XperformRemoteCommand (30, juce::var (portDescription), juce::var (9)));
    EXPECT_TRUE (capture.hasMessage ("XDravikDeviceProxy::xbootDeviceIntoRecoveryMode: Invalid boot type"));
    EXPECT_FALSE (proxy->XperformRemoteCommand (30, juce::var (juce::String()), juce::var (6)));
    EXPECT_TRUE (capture.hasMessage ("XDravikDeviceProxy::xbootDeviceIntoRecoveryMode: Invalid serial port"));
    EXPECT_TRUE (watched().getRates().empty());
}

TEST_F (DravikDeviceProxyUsb, TheQuickTestAnswersTheMacPromptWithG1)
{
    std::string answer;

    playBoard ([&]
    {
        // The prompt stands in the middle of other boot output, so the proxy has to find it in the
        // stream and not at its start.
        pty.send ("booting...\r\nSeting MAC Address 00:1d:c1\r\n");
        answer = pty.receive (2);
    });

    // Boot type 7 is the quick test; types 6 and 7 share command 30 and differ in this argument.
    EXPECT_TRUE (proxy->XperformRemoteCommand (30, juce::var (portDescription), juce::var (7)));
    board.join();

    EXPECT_EQ (answer, "g1");
    EXPECT_EQ (proxy->getStatusText(), "Boot successful. Waiting for device to show up in Network view.");
    EXPECT_EQ (proxy->getProgress(), 1.0);
}

TEST_F (DravikDeviceProxyUsb, ARecoveryBootWaitsForTheDeviceUntilTheUserAborts)
{
    // The waits are counted in the proxy's own cycles, which the machine's load cannot shorten.
    std::atomic<int> pauses { 0 };
    auto timing = proxy->getSerialTiming();
    timing.pause = [&pauses] (int milliseconds)
    {
        ++pauses;
        juce::Thread::sleep (milliseconds);
    };
    proxy->setSerialTiming (timing);

    // Asynchronous, so the call returns while the command goes on waiting for a device that does
    // not answer here.
    EXPECT_TRUE (proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, 30, juce::var (portDescription), juce::var (6)));
    ASSERT_TRUE (waitUntil ([&] { return proxy->getStatusText() == "Please power cycle device to prepare for recovery mode boot."; }));

    const int waitingFrom = pauses;
    // Ends after 300 more pauses or as soon as the command stops; the check below tells the two
    // apart.
    ASSERT_TRUE (waitUntil ([&] { return pauses - waitingFrom >= 300 || proxy->getNumRunningCommands() == 0; }, 60000));
    EXPECT_EQ (proxy->getNumRunningCommands(), 1) << "it stopped waiting by itself";

    proxy->requestUsbAbort();
    // The pause function refers to the local counter, so the command has to be over before this
    // test returns.
    waitForEnd();
    EXPECT_EQ (proxy->getStatusText(), "Upgrade failure, user aborted!");
    EXPECT_EQ (actions->deliveredMessages().joinIntoString ("").getLastCharacters (1), "n");
}

TEST_F (DravikDeviceProxyUsb, DeletingTheProxyEndsAWaitingRecoveryBoot)
{
    EXPECT_TRUE (proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, 30, juce::var (portDescription), juce::var (6)));
    // A status text shows that the command has really begun; without this wait the proxy might be
    // deleted before there is anything to end.
    ASSERT_TRUE (waitUntil ([&] { return proxy->getStatusText().isNotEmpty(); }));

    const auto start = juce::Time::getMillisecondCounter();
    // The recorder refers to the proxy and has to go first.
    actions.reset();
    proxy.reset();
    // The unsigned difference stays right even if the millisecond counter wraps around in between.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);
}

TEST_F (DravikDeviceProxyUsb, ShuttingTheWorkersDownEndsAWaitingRecoveryBoot)
{
    EXPECT_TRUE (proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, 30, juce::var (portDescription), juce::var (6)));
    ASSERT_TRUE (waitUntil ([&] { return proxy->getStatusText().isNotEmpty(); }));

    const auto start = juce::Time::getMillisecondCounter();
    // Here only the workers go and the proxy stays, so its state can still be examined: no command
    // is left, and the status reads as after a user's abort.
    XProxyProcessorPool::XdeleteInstance();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);

    EXPECT_EQ (proxy->getNumRunningCommands(), 0);
    EXPECT_EQ (proxy->getStatusText(), "Upgrade failure, user aborted!");
}
