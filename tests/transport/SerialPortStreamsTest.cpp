/*
 * Runs the serial input and output streams against a pseudo-terminal, with the test acting as the
 * device on the master side. Each stream has a background thread of its own, so the tests wait for
 * an effect with waitUntil or sleep before they check that something did not happen. Thread names
 * and write counts come from /proc, which shows what the kernel sees and not only what the objects
 * report. The deletion and closing tests put a thread into a wait first and then measure how
 * quickly it ends.
 */
#include "XLogCapture.h"
#include "XSerialTestHelpers.h"
#include "XTransportTestHelpers.h"

#include "foundation/XLog.h"
#include "transport/XSerialPort.h"
#include "transport/XSerialPortInputStream.h"
#include "transport/XSerialPortOutputStream.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <termios.h>

#include <fstream>
#include <memory>
#include <thread>

using XSerialTest::DeviceTree;
using XSerialTest::PtyPair;
using XTransportTest::waitUntil;

namespace
{
    /** A listed port on the slave of a pseudo-terminal; the test is the device on the master. */
    class SerialStreams : public ::testing::Test
    {
    protected:
        // The tree has to be filled before the port is built, since the port is opened by its
        // listed name. addNode ties ttyUSB0 to the terminal's slave, so opening the port reaches
        // the pty.
        void openPort (const XSerialPortConfig& config = {})
        {
            tree.addUsbDevice ("usb1/1-1", "USB Serial Port");
            tree.addTty ("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0");
            tree.addNode ("ttyUSB0", pty.slavePath);
            port = std::make_unique<XSerialPort> ("USB Serial Port (ttyUSB0)", config, tree.get());
            ASSERT_TRUE (port->hasHandle());
        }

        void SetUp() override { openPort(); }

        PtyPair pty;
        DeviceTree tree;
        // Declared last and so destroyed first, while the pty and the tree it was opened from
        // still exist.
        std::unique_ptr<XSerialPort> port;
    };

    // The factor 131 is odd, so the product runs through 256 values before repeating, and i / 251
    // shifts each repeat. With seed 1, byte 0 is 7 and byte 256 is 8, so a lost or doubled block
    // shows up in a comparison.
    std::string patternBytes (size_t count, unsigned seed = 1)
    {
        std::string bytes (count, '\0');

        for (size_t i = 0; i < count; ++i)
            bytes[i] = (char) ((i * 131 + seed * 7 + i / 251) & 0xFF);

        return bytes;
    }

    // Ends at the first read that returns 0, which for these streams means that nothing is
    // buffered at the moment, not that the device has finished.
    std::string readAll (juce::InputStream& stream)
    {
        std::string bytes (4096, '\0');
        std::string all;

        for (int length; (length = stream.read (bytes.data(), (int) bytes.size())) > 0;)
            all.append (bytes.data(), (size_t) length);

        return all;
    }

    // Returns the first line without its line feed, which lets a comm entry equal a thread name. A
    // file that can't be opened, such as that of a thread that has just ended, gives empty text.
    juce::String readText (const juce::String& file)
    {
        std::ifstream in (file.toStdString());
        std::string line;
        std::getline (in, line);
        return line;
    }

    /** The kernel's task ids of this process's threads with the given name. */
    juce::StringArray threadsNamed (const juce::String& name)
    {
        // Linux keeps at most 15 characters of a thread's name. "SerialOutThread" has exactly 15;
        // a longer name would be cut there and match nothing.
        juce::StringArray ids;

        if (auto* tasks = ::opendir ("/proc/self/task"))
        {
            while (auto* entry = ::readdir (tasks))
                if (entry->d_name[0] != '.' && readText ("/proc/self/task/" + juce::String (entry->d_name) + "/comm") == name)
                    ids.add (entry->d_name);

            ::closedir (tasks);
        }

        return ids;
    }

    /** How many write calls a thread of this process has made. */
    juce::int64 writeCallsOf (const juce::String& taskId)
    {
        // The syscw line counts write system calls since the thread started, so callers compare
        // two readings. The result is -1 when the file or the line can't be read.
        std::ifstream in (("/proc/self/task/" + taskId + "/io").toStdString());

        for (std::string line; std::getline (in, line);)
            if (line.rfind ("syscw:", 0) == 0)
                return juce::String (line.substr (6)).trim().getLargeIntValue();

        return -1;
    }

    juce::StringArray serialLogLines (const XLogCapture& log)
    {
        juce::StringArray lines;

        for (const auto& message : log.getMessages())
            if (message.startsWith ("XSerial"))
                lines.add (message);

        return lines;
    }
}

//==============================================================================
TEST_F (SerialStreams, AReadTakesWhatHasArrivedAndNoMore)
{
    XSerialPortInputStream input (*port);

    pty.send ("\x01\x02\x03\x04");
    ASSERT_TRUE (waitUntil ([&] { return input.getTotalLength() == 4; }));
    EXPECT_FALSE (input.isExhausted());

    char bytes[10] {};
    EXPECT_EQ (input.read (bytes, 10), 4);
    EXPECT_EQ (std::string (bytes, 4), "\x01\x02\x03\x04");
    EXPECT_EQ (input.getTotalLength(), 0);
    EXPECT_TRUE (input.isExhausted());
    // With nothing buffered a read returns 0 at once and does not wait for the device.
    EXPECT_EQ (input.read (bytes, 10), 0);

    EXPECT_EQ (input.getPosition(), -1);
    EXPECT_FALSE (input.setPosition (0));
}

TEST_F (SerialStreams, ReadNextLineTakesOneTrimmedLineOrWhatIsThere)
{
    XSerialPortInputStream input (*port);

    pty.send ("  OK\r\nsecond\nrest");
    // Waits for the full text, 6 + 7 + 4 = 17 bytes, because a line read too early would return
    // only the part that had arrived. Taking "  OK" with its CR LF then leaves 11.
    ASSERT_TRUE (waitUntil ([&] { return input.getTotalLength() == 17; }));

    EXPECT_EQ (input.readNextLine(), "OK");
    EXPECT_EQ (input.getTotalLength(), 11);
    EXPECT_EQ (input.readNextLine(), "second");
    EXPECT_EQ (input.readNextLine(), "rest");
    EXPECT_TRUE (input.isExhausted());
    EXPECT_EQ (input.readNextLine(), "");
}

TEST_F (SerialStreams, BytesArriveInOrderWhileTheCallerReadsInSmallPieces)
{
    XSerialPortInputStream input (*port);
    const auto sent = patternBytes (200000);

    std::string received;
    // The device sends from its own thread so that the reads below overlap with the arrival of the
    // bytes.
    std::thread device ([&] { pty.send (sent); });

    // The deadline turns lost bytes into a failed size check instead of an endless loop.
    const auto end = juce::Time::getMillisecondCounter() + 20000;

    while (received.size() < sent.size() && juce::Time::getMillisecondCounter() < end)
    {
        char piece[97];
        const int length = input.read (piece, (int) sizeof (piece));
        received.append (piece, (size_t) length);

        if (length == 0)
            juce::Thread::sleep (1);
    }

    // Joined before the first ASSERT, because returning with a joinable std::thread would end the
    // whole process.
    device.join();
    ASSERT_EQ (received.size(), sent.size());
    EXPECT_TRUE (received == sent);
}

TEST_F (SerialStreams, AFullInputBufferDropsFurtherBytesWithOneLogLine)
{
    XLogCapture log (XUtility::XlogError);
    XSerialPortInputStream input (*port);
    constexpr int cap = XSerialPortInputStream::XmaximumBufferedBytes;
    const juce::String line = "XSerialPortInputStream::run: Input buffer full (1048576 bytes), dropping received bytes until the caller reads";

    ASSERT_EQ (cap, 1024 * 1024);
    const auto sent = patternBytes ((size_t) cap + 5000);
    pty.send (sent);

    ASSERT_TRUE (waitUntil ([&] { return input.getTotalLength() == cap && log.hasMessage (line); }, 20000));

    // Everything the device sent has been taken off the line by now.
    pty.send ("end");
    // Gives the reader time to take "end" from the line; a second log line or a changed length
    // would show by then.
    juce::Thread::sleep (300);
    EXPECT_EQ (input.getTotalLength(), cap);
    EXPECT_EQ (serialLogLines (log), juce::StringArray (line));

    const auto kept = readAll (input);
    ASSERT_EQ (kept.size(), (size_t) cap);
    // The oldest bytes stay and the newest are dropped, so what was kept is the start of what was
    // sent.
    EXPECT_TRUE (kept == sent.substr (0, (size_t) cap));

    // Room again: bytes are kept, and the next overflow is reported again.
    pty.send ("new");
    ASSERT_TRUE (waitUntil ([&] { return input.getTotalLength() == 3; }));
    // With 3 bytes already held, another cap bytes go over by 3, enough for a second report.
    pty.send (patternBytes ((size_t) cap));
    ASSERT_TRUE (waitUntil ([&] { return serialLogLines (log).size() == 2; }, 20000));
}

//==============================================================================
TEST_F (SerialStreams, WritesReturnAtOnceAndLeaveInOrderInPiecesOfAtMost128)
{
    XSerialPortOutputStream output (*port);
    // The name can appear slightly after the thread starts, so its id is looked up only once the
    // kernel shows it.
    ASSERT_TRUE (waitUntil ([] { return threadsNamed ("SerialOutThread").size() == 1; }));
    const auto writer = threadsNamed ("SerialOutThread")[0];

    struct Case { const char* name; size_t bytes; juce::int64 systemWrites; };

    // The writes are the size divided by 128, rounded up: 129 = 128 + 1 takes two, 300 = 128 + 128
    // + 44 takes three.
    const Case cases[] {
        { "128 bytes", 128, 1 },
        { "129 bytes", 129, 2 },
        { "300 bytes", 300, 3 },
    };

    for (const auto& c : cases)
    {
        const auto before = writeCallsOf (writer);
        ASSERT_GE (before, 0) << c.name;

        const auto sent = patternBytes (c.bytes, (unsigned) c.bytes);
        EXPECT_TRUE (output.write (sent.data(), sent.size())) << c.name;

        const auto received = pty.receive (sent.size());
        EXPECT_TRUE (received == sent) << c.name;
        // At least one write per 128 bytes; a busy terminal may take a piece in two.
        EXPECT_GE (writeCallsOf (writer) - before, c.systemWrites) << c.name;
    }

    output.flush();
    EXPECT_EQ (output.getPosition(), -1);
    EXPECT_FALSE (output.setPosition (0));
}

TEST_F (SerialStreams, DeletingTheOutputRightAfterAWriteStillSendsIt)
{
    // A proxy's last command goes out just before it closes or reopens the port.
    for (int round = 0; round < 20; ++round)
    {
        auto output = std::make_unique<XSerialPortOutputStream> (*port);
        // The round is the seed, so bytes left over from an earlier round would not match.
        const auto sent = patternBytes (300, (unsigned) round);
        EXPECT_TRUE (output->write (sent.data(), sent.size()));
        output.reset();

        EXPECT_TRUE (pty.receive (sent.size(), 2000) == sent) << "round " << round;
    }
}

TEST_F (SerialStreams, DeletingTheOutputDropsPendingBytesAtOnceWhileTheDeviceReadsNothing)
{
    XLogCapture log (XUtility::XlogDebug);
    auto output = std::make_unique<XSerialPortOutputStream> (*port);

    // Far more than the terminal holds: the writer ends up waiting for a line that never drains.
    const auto sent = patternBytes (1024 * 1024);
    const auto writeStart = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (output->write (sent.data(), sent.size()));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - writeStart, 500.0);

    // Lets the writer fill the terminal and get stuck, so the deletion below meets a blocked
    // writer and not one just starting.
    juce::Thread::sleep (300);

    const auto deleteStart = juce::Time::getMillisecondCounterHiRes();
    output.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - deleteStart, 900.0);
    EXPECT_TRUE (serialLogLines (log).isEmpty());
    EXPECT_TRUE (waitUntil ([] { return threadsNamed ("SerialOutThread").isEmpty(); }));
}

TEST_F (SerialStreams, DeletingTheInputEndsItsReaderWithoutWaitingOutItsWait)
{
    // Five readers, each deleted inside a wait for input that never comes:
    // waiting those out would take about 450 ms.
    double deleting = 0;

    for (int i = 0; i < 5; ++i)
    {
        auto input = std::make_unique<XSerialPortInputStream> (*port);
        // Exactly one thread means that the previous reader has gone and the new one runs. The
        // short sleep then lets it enter its wait, and only the deletion itself is timed.
        ASSERT_TRUE (waitUntil ([] { return threadsNamed ("SerialInThread").size() == 1; }));
        juce::Thread::sleep (10);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        input.reset();
        deleting += juce::Time::getMillisecondCounterHiRes() - start;
    }

    EXPECT_LT (deleting, 250.0);
    EXPECT_TRUE (waitUntil ([] { return threadsNamed ("SerialInThread").isEmpty(); }));
}

TEST_F (SerialStreams, SoftwareFlowControlStopsAndResumesTheWriterWithDc3AndDc1)
{
    // A terminal without start and stop characters would ignore DC3 and DC1.
    termios settings {};
    ::tcgetattr (pty.slave, &settings);
    // Cleared before XsetConfig, so the test passes only if the configuration puts both characters
    // in place itself.
    settings.c_cc[VSTART] = 0;
    settings.c_cc[VSTOP] = 0;
    ::tcsetattr (pty.slave, TCSANOW, &settings);

    ASSERT_TRUE (port->XsetConfig ({ 115200, 8, 0, 0, 2 }));
    auto output = std::make_unique<XSerialPortOutputStream> (*port);

    pty.send ("\x13");
    // The terminal has to act on the DC3 before the write, or the bytes could slip out before the
    // stop.
    juce::Thread::sleep (50);
    const auto sent = patternBytes (10);
    output->write (sent.data(), sent.size());
    EXPECT_EQ (pty.receive (sent.size(), 300), "");

    pty.send ("\x11");
    EXPECT_TRUE (pty.receive (sent.size()) == sent);

    // Held by an XOFF, the writer still ends when the stream goes.
    pty.send ("\x13");
    juce::Thread::sleep (50);
    output->write (sent.data(), sent.size());
    juce::Thread::sleep (200);

    const auto deleteStart = juce::Time::getMillisecondCounterHiRes();
    output.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - deleteStart, 900.0);

    // What was pending went with the stream: nothing follows the XON.
    pty.send ("\x11");
    EXPECT_EQ (pty.receive (1, 300), "");
}

//==============================================================================
TEST_F (SerialStreams, ThreadsCarryTheirNamesAndEndWhenThePortCloses)
{
    // pendingBytes is what the writer still has to send when the port closes; 0 leaves it idle.
    struct Case { const char* name; size_t pendingBytes; };

    // Idle, and with the writer busy on a line that does not drain when the port goes.
    const Case cases[] { { "idle", 0 }, { "writer held by a full line", 1024 * 1024 } };

    for (const auto& c : cases)
    {
        // SetUp opened the port for the first case. That case closes it, so the second opens it
        // again by device name and then configures it.
        if (! port->hasHandle())
        {
            ASSERT_TRUE (port->XopenPort ("ttyUSB0")) << c.name;
            ASSERT_TRUE (port->XsetConfig ({})) << c.name;
        }

        XSerialPortOutputStream output (*port);
        XSerialPortInputStream input (*port);

        EXPECT_EQ (input.getThreadName(), "SerialInThread") << c.name;
        EXPECT_EQ (output.getThreadName(), "SerialOutThread") << c.name;
        EXPECT_TRUE (waitUntil ([] { return threadsNamed ("SerialInThread").size() == 1
                                         && threadsNamed ("SerialOutThread").size() == 1; })) << c.name;

        const auto sent = patternBytes (c.pendingBytes);
        output.write (sent.data(), sent.size());
        juce::Thread::sleep (200);

        // Both streams still exist here, so their threads have to notice the closed port
        // themselves and not be stopped by a destructor.
        port->XclosePort();
        EXPECT_TRUE (waitUntil ([&] { return ! input.isThreadRunning() && ! output.isThreadRunning(); }, 1000)) << c.name;
        // Waiting until the kernel has dropped both threads also keeps them out of the next case's
        // count of exactly one each.
        EXPECT_TRUE (waitUntil ([] { return threadsNamed ("SerialInThread").isEmpty()
                                         && threadsNamed ("SerialOutThread").isEmpty(); })) << c.name;
    }
}
