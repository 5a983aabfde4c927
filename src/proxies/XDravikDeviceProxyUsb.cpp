// Firmware of the rack proxies over the USB serial ports of their boards, and
// the boot into recovery or diagnostic mode.

#include "proxies/XDravikDeviceProxy.h"

#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/XDravikFirmware.h"
#include "model/XDravikRecoveryFirmware.h"
#include "proxies/SerialPatternWindow.h"
#include "identity/XDravikDeviceID.h"
#include "transport/XSerialPort.h"
#include "transport/XSerialPortInputStream.h"
#include "transport/XSerialPortOutputStream.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

namespace
{
    // A CPU board run changes speed on its way: 57600 for the first contact, 115200 for the
    // program, 460800 for the flash blocks, then 57600 again to read the boot console. Main and
    // I/O board runs and the mode boots stay at 57600 throughout.
    constexpr int openingBaudRate = 57600;
    constexpr int programBaudRate = 115200;
    constexpr int flashBaudRate = 460800;
    constexpr int receiveBufferSize = 32768;

    // Header size and stride only enter the block count: an image of 8448 bytes gives (8448 - 256)
    // / 4096 = 2 blocks, one of 8447 bytes gives 1.
    constexpr juce::uint32 boardImageHeaderSize = 256;
    constexpr juce::uint32 boardBlockStride = 4096;
    constexpr juce::uint32 requiredFlashSize = 0x2000000;
    constexpr int flashBlockSize = 16384;
    // 0x2000000 bytes are 32 MiB, so 33554432 / 16384 makes 2048 blocks with no remainder. If
    // either size changes, the division must still come out even, because the CPU run sends whole
    // blocks only.
    constexpr int numFlashBlocks = (int) (requiredFlashSize / flashBlockSize);
    constexpr int flashReopenInterval = 100;

    // Compared with the recovery kind of the firmware, which picks the state machine and, for the
    // I/O boards, the start command.
    constexpr int kindMainBoard = 2;
    constexpr int kindCpuBoard = 3;
    constexpr int kindIOBoard = 4;
    constexpr int kindIOBoardAlternative = 5;

    constexpr int bootRecovery = 6;
    constexpr int bootQuickTest = 7;
    constexpr int bootFullTest = 8;

    /** A short byte sequence the boot loaders send or expect. */
    struct Pattern
    {
        Pattern (std::initializer_list<juce::uint8> list) : length ((int) list.size())
        {
            jassert (list.size() <= sizeof (bytes));
            std::copy (list.begin(), list.end(), bytes);
        }

        const juce::uint8* data() const noexcept    { return bytes; }
        int size() const noexcept                   { return length; }

        // Room for 8 bytes, the longest pattern the constructor accepts; enlarge it before adding
        // a longer one.
        juce::uint8 bytes[8] {};
        int length;
    };

    // Main and IO board boot loader.
    const Pattern bootReply { 0x0C, 0x06, 0x09 };
    // The full four-byte reply comes first, then the four forms that lack one of its bytes, so a
    // reply with one byte lost on the line still counts. Patterns are tried in this order, and the
    // full form must stay ahead of those it contains.
    const Pattern boardAcknowledges[] = { { 0x01, 0x02, 0x03, 0x04 }, { 0x02, 0x03, 0x04 }, { 0x01, 0x03, 0x04 },
                                          { 0x01, 0x02, 0x04 }, { 0x01, 0x02, 0x03 } };

    // CPU board boot loader.
    const Pattern cpuStartCommand { 0x07, 0x01, 0x06 };
    // Both IDs must have the same length: the CPU run waits for as many bytes as the first one has
    // before it tries either.
    const Pattern cpuBootIDs[] = { { 0x20, 0x50 }, { 0x21, 0x50 } };
    const Pattern programRequest { 0xBF, 0x0D, 0x00, 0x00 };
    const Pattern transferPrompt { 0x03, 0x03 };
    const Pattern transferCommand { 0x02, 0x50, 0x20, 0x03 };
    const Pattern eraseDone { 0x06, 0x02, 0x03 };
    const Pattern eraseError { 0x05, 0x08, 0x01 };
    // As with the boards, the full reply stands first, followed by the three forms with one byte
    // missing.
    const Pattern flashAcknowledges[] = { { 0x06, 0x02, 0x03 }, { 0x06, 0x03 }, { 0x02, 0x03 }, { 0x06, 0x02 } };

    // Matched byte for byte against the console output, including the space at the end.
    const char* const autobootPrompts[] = { "Hit any key to stop autoboot: ", "Hit 'ENTER' to stop autoboot: " };
    // The spelling is part of the match: altering a letter changes the text that the diagnostic
    // boot waits for.
    const char* const macPrompt = "Seting MAC Address";
    // The carriage return at the end enters the line at the boot console; without it the command
    // would only be typed.
    const char* const recoveryBootCommand = "run rcvboot\r";

    // Row numbers for XTextLookup, so each value has to agree with the message table. They can't
    // be renumbered here alone.
    enum StatusRow
    {
        userAbortedRow = 247,
        timeoutRow = 248,
        initialisingRow = 249,
        sendingRow = 252,
        successfulRow = 253,
        systemErrorRow = 254,
        cpuDetectedRow = 299,
        bootIDAcceptedRow = 300,
        bootIDRefusedRow = 301,
        switchPortRow = 302,
        cannotOpenRow = 303,
        sendingProgramRow = 304,
        preparingTransferRow = 305,
        transferCompleteRow = 306,
        erasingRow = 307,
        loadingDoneRow = 308,
        verificationErrorRow = 309,
        crcErrorRow = 310,
        mainBoardRecoveryRow = 311,
        ioBoardRecoveryRow = 312,
        writeErrorRow = 313,
        spiErrorRow = 314,
        recoveryBootRow = 315,
        recoveryStartedRow = 316,
        powerCycleRow = 329,
        bootDetectedRow = 330,
        bootSuccessfulRow = 331
    };

    juce::String rowText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // True also for a length of 0. Flash memory reads 0xFF once erased, so such a block needs no
    // data sent after the erase step.
    bool isAllErased (const juce::uint8* block, int length)
    {
        for (int i = 0; i < length; ++i)
            if (block[i] != 0xFF)
                return false;

        return true;
    }
}

/** What one serial run keeps between cycles; the port itself is the proxy's. */
struct XDravikDeviceProxy::SerialRun
{
    // The timing is copied, so one run keeps the same waits from start to end even if the proxy's
    // timing is changed meanwhile.
    explicit SerialRun (const juce::String& name, const SerialTiming& t) : portName (name), timing (t) {}

    juce::String portName;
    SerialTiming timing;
    // Belongs to the run and not to the port, so bytes already collected outlive a change of
    // speed. States that must not see old bytes clear it themselves.
    SerialPatternWindow window { receiveBufferSize };
    // What is left of the present state's time budget. It is reduced by a fixed credit per cycle,
    // not measured by a clock.
    int timer = 0;

    // Every deliberate wait of a run goes through here, so a pause function set in the timing
    // replaces all the sleeping at once.
    void pause (int milliseconds) const
    {
        if (timing.pause)
            timing.pause (milliseconds);
        else
            juce::Thread::sleep (milliseconds);
    }

    // Looks without changing the window, which suits replies that end the run; takes removes a
    // match, so the same reply can't be counted twice.
    bool finds (const Pattern& pattern) const   { return window.contains (pattern.data(), pattern.size()); }
    bool takes (const Pattern& pattern)         { return window.removeThrough (pattern.data(), pattern.size()); }

    bool takesText (const char* text)
    {
        // The length leaves out the terminating zero, which the device does not send as part of
        // its console text.
        return window.removeThrough (reinterpret_cast<const juce::uint8*> (text), (int) std::strlen (text));
    }

    /** The index of the first of the patterns the window holds, or -1. */
    template <size_t count>
    int findsAny (const Pattern (&patterns)[count]) const
    {
        // The lowest index wins, and callers use it to pick from a parallel array of status rows.
        // Both arrays must keep the same order.
        for (size_t i = 0; i < count; ++i)
            if (finds (patterns[i]))
                return (int) i;

        return -1;
    }

    /** Takes the first of the patterns the window holds; false when it holds none. */
    template <size_t count>
    bool takesAny (const Pattern (&patterns)[count])
    {
        for (const auto& pattern : patterns)
            if (takes (pattern))
                return true;

        return false;
    }
};

//==============================================================================
int XDravikDeviceProxy::boardBlockCount (juce::uint32 imageSize) noexcept
{
    // The test comes before the subtraction because the sizes are unsigned: 100 - 256 would wrap
    // to a huge number of blocks. A remainder below one stride does not count as a block.
    return imageSize < boardImageHeaderSize ? 0 : (int) ((imageSize - boardImageHeaderSize) / boardBlockStride);
}

bool XDravikDeviceProxy::areBoardBlocksInside (juce::uint32 imageSize) noexcept
{
    // Multiplied in 64 bits so that the product can't wrap and pass by mistake. The board state
    // machine relies on this having been checked, as it does not compare its offsets with the
    // image size again.
    return (juce::uint64) boardBlockCount (imageSize) * (juce::uint64) boardBlockSize <= imageSize;
}

juce::uint32 XDravikDeviceProxy::flashBlockCRC (const juce::uint8* block, size_t length) noexcept
{
    return RackImageFrame::computeCRC (block, length);
}

//==============================================================================
bool XDravikDeviceProxy::xopenSerialPort (const juce::String& portName, int baudRate)
{
    // The streams are built on a reference to the port, so they go before it is closed and
    // destroyed.
    serialInput.reset();
    serialOutput.reset();

    if (serialPort != nullptr)
        serialPort->XclosePort();

    serialPort.reset();

    // A baud rate of 0 means close only, which is how each run gives the port back; that counts as
    // success.
    if (baudRate <= 0)
        return true;

    XSerialPortConfig config;
    config.baudRate = baudRate;
    config.dataBits = 8;

    // Opened in a local first. When the port gives no handle the members stay null, with the
    // earlier port already gone, so after a false return the caller must not touch the streams.
    auto port = std::make_unique<XSerialPort> (portName, config, getSerialDeviceTree());

    if (! port->hasHandle())
        return false;

    serialPort = std::move (port);
    serialOutput = std::make_unique<XSerialPortOutputStream> (*serialPort);
    serialInput = std::make_unique<XSerialPortInputStream> (*serialPort);
    return true;
}

//==============================================================================
bool XDravikDeviceProxy::xloadDeviceUSBFirmware (const XTavrinFirmware* firmware)
{
    const juce::String origin ("XDravikDeviceProxy::xloadDeviceUSBFirmware: ");
    // A null pointer and firmware of another class both come out as null here and are refused
    // alike, before anything has been claimed.
    const auto* recovery = dynamic_cast<const XDravikRecoveryFirmware*> (firmware);

    if (recovery == nullptr || XSerialPort::deviceNameFromDescription (recovery->getDescription()).isEmpty())
    {
        logError (origin + "Null firmware data or null serial port passed in!");
        return false;
    }

    // Claimed here, so that two loads started together cannot both pass.
    if (! claimUsbLoad())
    {
        logError (origin + "Loading already in progress! Abort!");
        return false;
    }

    // From the claim onwards each way out has to release it, this early return included, or later
    // loads would be turned away as already in progress.
    auto* device = getRackIdentity();

    if (device == nullptr)
    {
        logError (origin + "Invalid Device ID object");
        releaseUsbLoad();
        return false;
    }

    // Set before the action code is sent, so a listener that reacts to the code already finds the
    // device marked as upgrading.
    device->XsetUpgrading (true);
    XsendProxyActionCode (XProxyAction::firmwareLoadChanged);

    // The pointers below are borrowed from the firmware object, which therefore has to stay alive
    // until this call returns.
    const auto& image = recovery->getPart (1);
    const auto* imageBytes = static_cast<const juce::uint8*> (image.getData());
    const auto imageSize = (juce::uint32) image.getSize();
    bool result = false;

    // Both state machines run inside a catch-all that turns an exception into false, so the
    // upgrading mark and the claim are still taken back below. A kind without a case opens no port
    // and returns false.
    switch (recovery->getRecoveryKind())
    {
        case kindCpuBoard:
        {
            // Only the CPU board uses a second part: part 1 is the program it runs to receive the
            // transfer, part 2 the flash contents.
            const auto& flash = recovery->getPart (2);
            result = xprocessDravikUSBDSPFirmwareUpgrade (recovery->getDescription(), imageBytes, imageSize,
                                                          static_cast<const juce::uint8*> (flash.getData()),
                                                          (juce::uint32) flash.getSize());
            break;
        }

        case kindMainBoard:
        case kindIOBoard:
        case kindIOBoardAlternative:
            result = xprocessDravikUSBMainIOFirmwareUpgrade (recovery->getRecoveryKind(), recovery->getDescription(),
                                                             imageBytes, imageSize, recovery->XgetTypeCodeHigh(),
                                                             recovery->XgetTypeCodeLow());
            break;

        default:
            break;
    }

    device->XsetUpgrading (false);
    releaseUsbLoad();
    return result;
}

//==============================================================================
bool XDravikDeviceProxy::abortRun (SerialRun& run, int row)
{
    // The port is closed before the failure is announced, so whoever reacts to it finds the port
    // free. The result is always false, which lets callers return the call directly. Input still
    // waiting is drained by the caller beforehand, where the streams exist.
    xopenSerialPort (run.portName, 0);
    setUsbStatus (rowText (row), 0.0, XProxyAction::upgradeFailed);
    return false;
}

bool XDravikDeviceProxy::abortRunWithoutStatus (SerialRun& run)
{
    // Ends like abortRun but passes the current text back in, so the last message stays visible
    // while progress falls to 0 and the action reports the failure.
    xopenSerialPort (run.portName, 0);
    setUsbStatus (getStatusText(), 0.0, XProxyAction::upgradeFailed);
    return false;
}

bool XDravikDeviceProxy::failRun (SerialRun& run)
{
    // The ending for exceptions and impossible states. It touches no stream, since those may be
    // null after a failed reopening.
    xopenSerialPort (run.portName, 0);
    setUsbStatus (rowText (systemErrorRow), 0.0, XProxyAction::upgradeFailed);
    return false;
}

void XDravikDeviceProxy::endCycle (SerialRun& run, int& timer)
{
    // Sleep and credit are separate values: a timer of 1000 with a credit of 10 lasts 100 cycles,
    // however long each one really takes. The last step may go below 0, so the time-out tests use
    // <= 0.
    run.pause (run.timing.cycleSleep);

    if (timer > 0)
        timer -= run.timing.cycleCredit;
}

//==============================================================================
bool XDravikDeviceProxy::xprocessDravikUSBMainIOFirmwareUpgrade (int kind, const juce::String& portName,
                                                                 const juce::uint8* image, juce::uint32 imageSize,
                                                                 juce::uint8 bootByte1, juce::uint8 bootByte2)
{
    // A block may not be read beyond the image: such an image is refused whole.
    if (portName.isEmpty() || image == nullptr || ! areBoardBlocksInside (imageSize))
    {
        logError ("XDravikDeviceProxy::xprocessDravikUSBMainIOFirmwareUpgrade: Invalid firmware data or serial port");
        return false;
    }

    // A request left over from an earlier run would end this one in its first cycle. Clearing it
    // before the port opens keeps any request made from then on.
    clearUsbAbortRequest();

    if (! xopenSerialPort (portName, openingBaudRate))
        return false;

    SerialRun run (portName, getSerialTiming());

    try
    {
        return runBoardStateMachine (run, kind, image, imageSize, bootByte1, bootByte2);
    }
    catch (...)
    {
        return failRun (run);
    }
}

// Runs one state per cycle. A main board goes from its boot reply through a check of its boot ID;
// an I/O board skips that check because its start command already carried the two type bytes. Then
// acknowledges and blocks alternate, beginning with an acknowledge, so an image of 3 blocks needs
// 4 of them before the run finishes.
bool XDravikDeviceProxy::runBoardStateMachine (SerialRun& run, int kind, const juce::uint8* image,
                                               juce::uint32 imageSize, juce::uint8 bootByte1, juce::uint8 bootByte2)
{
    enum { start = 0, awaitBoot = 6, awaitBootID = 9, sendBlock = 13, awaitAcknowledge = 14, finish = 16 };

    const int blockCount = boardBlockCount (imageSize);
    // The main board reports the second byte first: with boot bytes 0x12 and 0x34 it has to answer
    // 34 12, whereas the I/O board command sends them as 12 34.
    const juce::uint8 bootID[] = { bootByte2, bootByte1 };
    // Only the fourth byte tells the errors apart. The order matches errorRows, which is read with
    // the index found here.
    const Pattern errors[] = { { 0x01, 0x02, 0x03, 0x05 }, { 0x01, 0x02, 0x03, 0x06 }, { 0x01, 0x02, 0x03, 0x07 } };
    const int errorRows[] = { writeErrorRow, crcErrorRow, spiErrorRow };
    const juce::String boardName (kind == kindMainBoard ? "Main board " : "I/O board ");

    int state = start;
    int block = 0;
    auto& timer = run.timer;

    // Each change of state gets a full time budget, so the time-out limits the wait for one reply
    // and not the whole transfer.
    const auto moveTo = [&] (int next)
    {
        state = next;
        timer = run.timing.boardTimer;
    };

    for (;;)
    {
        // Tested at the top of each cycle, so a request made during a pause takes effect before
        // the next state acts. The thread test covers a JUCE thread that has been told to stop.
        if (isUsbAbortRequested() || juce::Thread::currentThreadShouldExit())
        {
            SerialPatternWindow::drain (*serialInput);
            return abortRun (run, userAbortedRow);
        }

        // The exempt states act at once and wait for nothing. The first two are entered with a
        // timer of 0 and would otherwise count as timed out before doing their work.
        if (timer <= 0 && state != start && state != sendBlock && state != finish)
        {
            SerialPatternWindow::drain (*serialInput);
            return abortRun (run, timeoutRow);
        }

        switch (state)
        {
            case start:
            {
                setUsbStatus (rowText (kind == kindMainBoard ? mainBoardRecoveryRow : ioBoardRecoveryRow), 0.0,
                              XProxyAction::upgradeProgress);
                SerialPatternWindow::drain (*serialInput);

                // The main board's command names no board type, so its type is checked from the
                // reply; the I/O boards receive theirs at the end of the command.
                if (kind == kindMainBoard)
                {
                    const juce::uint8 command[] = { 0x05, 0x03, 0x08 };
                    serialOutput->write (command, sizeof (command));
                }
                else if (kind == kindIOBoard || kind == kindIOBoardAlternative)
                {
                    const juce::uint8 first = kind == kindIOBoard ? 0x06 : 0x08;
                    const juce::uint8 second = kind == kindIOBoard ? 0x09 : 0x02;
                    const juce::uint8 third = kind == kindIOBoard ? 0x02 : 0x07;
                    const juce::uint8 command[] = { first, second, third, bootByte1, bootByte2 };
                    serialOutput->write (command, sizeof (command));
                }

                serialOutput->flush();
                moveTo (awaitBoot);
                break;
            }

            case awaitBoot:
                run.window.poll (*serialInput);

                if (run.takes (bootReply))
                {
                    if (kind == kindMainBoard)
                    {
                        setUsbStatus (boardName + rowText (recoveryBootRow), getProgress(), XProxyAction::upgradeProgress);
                        moveTo (awaitBootID);
                    }
                    else
                    {
                        setUsbStatus (boardName + rowText (recoveryStartedRow), 0.0, XProxyAction::upgradeProgress);
                        // No block is sent yet: the board first acknowledges that it is ready, and
                        // only then does block 0 go out.
                        block = 0;
                        moveTo (awaitAcknowledge);
                    }
                }
                break;

            case awaitBootID:
                run.window.poll (*serialInput);

                // Judged once both bytes are in: a line may deliver them in two reads.
                if (run.window.getLength() >= (int) sizeof (bootID))
                {
                    // Two or more bytes without the expected pair end the run at once instead of
                    // letting the timer run out.
                    if (! run.window.removeThrough (bootID, (int) sizeof (bootID)))
                        return abortRun (run, bootIDRefusedRow);

                    setUsbStatus (boardName + rowText (recoveryStartedRow), 0.0, XProxyAction::upgradeProgress);
                    block = 0;
                    moveTo (awaitAcknowledge);
                }
                break;

            case sendBlock:
                // Widened before multiplying, so the offset is not computed in int. Blocks are cut
                // from the first byte of the image onwards.
                serialOutput->write (image + (size_t) block * (size_t) boardBlockSize, (size_t) boardBlockSize);
                serialOutput->flush();
                // Counted when sent, so while waiting for an acknowledge this is the number of
                // blocks already out and the index of the next one.
                ++block;
                // Empties the window so that an earlier reply can't be taken for this block's
                // acknowledge.
                run.window.clear();
                moveTo (awaitAcknowledge);
                break;

            case awaitAcknowledge:
            {
                run.window.poll (*serialInput);

                // The error replies first: each begins with a shortened acknowledge.
                if (const int error = run.findsAny (errors); error >= 0)
                    return abortRun (run, errorRows[error]);

                if (! run.takesAny (boardAcknowledges))
                    break;

                // With 3 of 12 blocks out, the acknowledge sets progress to 0.25 and asks for
                // block 3; after the twelfth it leads to the finish.
                if (block < blockCount)
                {
                    setUsbStatus (rowText (sendingRow), (double) block / (double) blockCount, XProxyAction::upgradeProgress);
                    run.window.clear();
                    state = sendBlock;
                    timer = 0;
                }
                else
                {
                    state = finish;
                }
                break;
            }

            case finish:
                // Closed first here too, so the port is free by the time success is announced.
                xopenSerialPort (run.portName, 0);
                setUsbStatus (rowText (successfulRow), 1.0, XProxyAction::upgradeSucceeded);
                return true;

            default:
                jassertfalse;
                return failRun (run);
        }

        endCycle (run, timer);
    }
}

//==============================================================================
bool XDravikDeviceProxy::xprocessDravikUSBDSPFirmwareUpgrade (const juce::String& portName, const juce::uint8* image,
                                                              juce::uint32 imageSize, const juce::uint8* flashImage,
                                                              juce::uint32 flashImageSize)
{
    // The flash image must have exactly the required size because the state machine sends 2048
    // blocks without looking at a length again.
    if (portName.isEmpty() || image == nullptr || flashImage == nullptr || flashImageSize != requiredFlashSize)
    {
        logError ("XDravikDeviceProxy::xprocessDravikUSBDSPFirmwareUpgrade: Invalid firmware data or serial port");
        return false;
    }

    clearUsbAbortRequest();

    if (! xopenSerialPort (portName, openingBaudRate))
        return false;

    SerialRun run (portName, getSerialTiming());

    try
    {
        return runCpuStateMachine (run, image, imageSize, flashImage);
    }
    catch (...)
    {
        return failRun (run);
    }
}

// Runs one state per cycle through three stages: contact and boot ID at the opening speed; the
// program at the second speed; then erase and flash blocks at the third. Back at the opening speed
// it waits for the boot console and orders the recovery boot. Each reopening replaces the port and
// both streams, so states reach them through the members.
bool XDravikDeviceProxy::runCpuStateMachine (SerialRun& run, const juce::uint8* image, juce::uint32 imageSize,
                                             const juce::uint8* flashImage)
{
    enum
    {
        start = 0, awaitBoot = 6, reopenForProgram = 7, awaitBootID = 9, awaitProgramRequest = 10,
        awaitTransferPrompt = 11, awaitErase = 12, sendBlock = 13, awaitAcknowledge = 14, awaitAutoboot = 15,
        finish = 16
    };

    const Pattern blockErrors[] = { { 0x09, 0x04, 0x07 }, { 0x08, 0x02, 0x09 } };
    const int blockErrorRows[] = { verificationErrorRow, crcErrorRow };

    int state = start;
    int block = 0;
    // Time credited to the erase so far, kept apart from the timer because it counts up for the
    // display.
    int elapsed = 0;
    auto& timer = run.timer;
    // Valid only until the first reopening, which destroys this stream. The start state alone uses
    // it; everything later goes through serialOutput.
    auto& out = *serialOutput;

    const auto moveTo = [&] (int next, int newTimer)
    {
        state = next;
        timer = newTimer;
    };

    const auto writeByte = [&] (juce::uint8 byte)
    {
        serialOutput->write (&byte, 1);
        serialOutput->flush();
    };

    for (;;)
    {
        if (isUsbAbortRequested() || juce::Thread::currentThreadShouldExit())
        {
            SerialPatternWindow::drain (*serialInput);
            return abortRun (run, userAbortedRow);
        }

        // Unlike in the board run, the wait for the boot ID is exempt as well: it is entered with
        // a timer of 0 and ends by the ID, a refusal or an abort.
        if (timer <= 0 && state != start && state != awaitBootID && state != sendBlock && state != finish)
        {
            SerialPatternWindow::drain (*serialInput);
            return abortRun (run, timeoutRow);
        }

        switch (state)
        {
            case start:
                setUsbStatus (rowText (initialisingRow), 0.0, XProxyAction::upgradeProgress);
                SerialPatternWindow::drain (*serialInput);
                run.window.clear();
                out.write (cpuStartCommand.data(), (size_t) cpuStartCommand.size());
                out.flush();
                moveTo (awaitBoot, run.timing.cpuTimer);
                break;

            case awaitBoot:
                run.window.poll (*serialInput);

                if (run.takes (bootReply))
                {
                    setUsbStatus (rowText (cpuDetectedRow), getProgress(), XProxyAction::upgradeProgress);
                    moveTo (awaitBootID, 0);
                }
                break;

            case awaitBootID:
                run.window.poll (*serialInput);

                if (run.window.getLength() >= cpuBootIDs[0].size())
                {
                    // Either ID is accepted; enough bytes without one of them end the run
                    // immediately.
                    if (! run.takes (cpuBootIDs[0]) && ! run.takes (cpuBootIDs[1]))
                        return abortRun (run, bootIDRefusedRow);

                    setUsbStatus (rowText (bootIDAcceptedRow), 0.0, XProxyAction::upgradeProgress);
                    block = 0;
                    moveTo (reopenForProgram, run.timing.cpuTimer);
                }
                break;

            case reopenForProgram:
                if (! xopenSerialPort (run.portName, programBaudRate))
                    return abortRun (run, cannotOpenRow);

                // The reopened port gets time to settle before the first byte is written at the
                // new speed.
                run.pause (run.timing.settleSleep);
                writeByte (0x40);
                setUsbStatus (rowText (switchPortRow), 0.0, XProxyAction::upgradeProgress);
                moveTo (awaitProgramRequest, run.timing.cpuTimer);
                break;

            case awaitProgramRequest:
                run.window.poll (*serialInput);

                if (run.takes (programRequest))
                {
                    setUsbStatus (rowText (sendingProgramRow), 0.0, XProxyAction::upgradeProgress);

                    // The program goes out in pieces of 4 bytes with a pause after each, so 4096
                    // bytes take 1024 pauses. The abort request is not looked at in this loop; it
                    // takes effect in the next cycle after the program is out.
                    for (juce::uint32 piece = 0; piece < imageSize / 4; ++piece)
                    {
                        serialOutput->write (image + (size_t) piece * 4, 4);
                        run.pause (run.timing.pieceSleep);
                    }

                    if (! xopenSerialPort (run.portName, flashBaudRate))
                        return abortRun (run, cannotOpenRow);

                    setUsbStatus (rowText (preparingTransferRow), 0.0, XProxyAction::upgradeProgress);
                    moveTo (awaitTransferPrompt, run.timing.cpuTimer);
                }
                break;

            case awaitTransferPrompt:
                run.window.poll (*serialInput);

                // Until the prompt arrives, the byte 0x7E is repeated once per cycle, because the
                // program just loaded may not be listening yet when the first ones are sent.
                if (run.window.getLength() == 0 || ! run.takes (transferPrompt))
                {
                    writeByte (0x7E);
                    break;
                }

                serialOutput->write (transferCommand.data(), (size_t) transferCommand.size());
                serialOutput->flush();
                setUsbStatus (rowText (transferCompleteRow), 0.0, XProxyAction::upgradeProgress);
                elapsed = 0;
                moveTo (awaitErase, run.timing.eraseTimer);
                break;

            case awaitErase:
                run.window.poll (*serialInput);

                if (run.takes (eraseDone))
                {
                    elapsed = 0;
                    moveTo (sendBlock, run.timing.cpuTimer);
                    break;
                }

                if (run.finds (eraseError))
                    return abortRun (run, bootIDRefusedRow);

                // The display changes when the credited time reaches a whole second: with a credit
                // of 50 that is each twentieth cycle. At 75000 the text ends in 1:15.
                elapsed += run.timing.cycleCredit;

                if (elapsed % 1000 == 0)
                {
                    const int seconds = elapsed / 1000;
                    setUsbStatus (rowText (erasingRow) + juce::String (seconds / 60) + ":" + juce::String (seconds % 60),
                                  getProgress(), XProxyAction::upgradeProgress);
                }
                break;

            case sendBlock:
            {
                // Both the port and the window are emptied before sending, so a late reply to the
                // previous block can't acknowledge this one.
                SerialPatternWindow::drain (*serialInput);
                run.window.clear();
                const auto* bytes = flashImage + (size_t) block * flashBlockSize;

                // A block of nothing but 0xFF is announced by the single byte 0x02 and its 16384
                // bytes are left out. It is acknowledged and counted like one that was sent.
                if (isAllErased (bytes, flashBlockSize))
                {
                    writeByte (0x02);
                }
                else
                {
                    writeByte (0x01);
                    serialOutput->write (bytes, flashBlockSize);
                    serialOutput->flush();
                    // The checksum covers the block alone, without the leading 0x01, and follows
                    // with the highest byte first: 0x12345678 goes out as 12 34 56 78.
                    const auto crc = flashBlockCRC (bytes, flashBlockSize);
                    const juce::uint8 crcBytes[] = { (juce::uint8) (crc >> 24), (juce::uint8) (crc >> 16),
                                                     (juce::uint8) (crc >> 8), (juce::uint8) crc };
                    serialOutput->write (crcBytes, sizeof (crcBytes));
                    serialOutput->flush();
                }

                moveTo (awaitAcknowledge, run.timing.blockTimer);
                break;
            }

            case awaitAcknowledge:
            {
                run.window.poll (*serialInput);

                // Errors are looked for before acknowledges, so a window holding both ends the
                // run.
                if (const int error = run.findsAny (blockErrors); error >= 0)
                    return abortRun (run, blockErrorRows[error]);

                if (! run.takesAny (flashAcknowledges))
                    break;

                // Counted on the acknowledge, not on sending as in the board run, so this is the
                // number of confirmed blocks. Reaching 2048 ends the transfer.
                if (++block == numFlashBlocks)
                {
                    setUsbStatus (rowText (loadingDoneRow), 0.0, XProxyAction::upgradeProgress);

                    // Back to the opening speed, at which the console prompt is read after the
                    // restart.
                    if (! xopenSerialPort (run.portName, openingBaudRate))
                        return abortRun (run, cannotOpenRow);

                    moveTo (awaitAutoboot, run.timing.rebootTimer);
                    break;
                }

                setUsbStatus (rowText (sendingRow), (double) block / (double) numFlashBlocks, XProxyAction::upgradeProgress);

                // Reopens at the same speed after blocks 100, 200 and so on up to 2000, 20 times
                // per image. It happens between an acknowledge and the next block, when no reply
                // is outstanding.
                if (block % flashReopenInterval == 0 && ! xopenSerialPort (run.portName, flashBaudRate))
                    return abortRunWithoutStatus (run);

                moveTo (sendBlock, 0);
                break;
            }

            case awaitAutoboot:
                run.window.poll (*serialInput);

                if (run.takesText (autobootPrompts[0]) || run.takesText (autobootPrompts[1]))
                {
                    // The key presses stop the countdown. The pause after them lets the console
                    // get ready, so that the command which follows is not swallowed with them.
                    for (int i = 0; i < 5; ++i)
                        writeByte (0x0D);

                    run.pause (run.timing.settleSleep);
                    serialOutput->write (recoveryBootCommand, std::strlen (recoveryBootCommand));
                    serialOutput->flush();
                    moveTo (finish, 0);
                }
                break;

            // Success means that the recovery boot was ordered; no answer to that command is
            // awaited.
            case finish:
                xopenSerialPort (run.portName, 0);
                setUsbStatus (rowText (successfulRow), 1.0, XProxyAction::upgradeSucceeded);
                return true;

            default:
                jassertfalse;
                return failRun (run);
        }

        endCycle (run, timer);
    }
}

//==============================================================================
bool XDravikDeviceProxy::xbootDeviceIntoRecoveryMode (const juce::String& portName, int bootType)
{
    const juce::String origin ("XDravikDeviceProxy::xbootDeviceIntoRecoveryMode: ");

    if (portName.isEmpty())
    {
        logError (origin + "Invalid serial port");
        return false;
    }

    if (bootType != bootRecovery && bootType != bootQuickTest && bootType != bootFullTest)
    {
        logError (origin + "Invalid boot type");
        return false;
    }

    clearUsbAbortRequest();

    if (! xopenSerialPort (portName, openingBaudRate))
        return false;

    SerialRun run (portName, getSerialTiming());
    // Shown only once the port is open, so the boot output of a device restarted on seeing it is
    // already being received.
    setUsbStatus (rowText (powerCycleRow), 0.0, XProxyAction::upgradeProgress);

    try
    {
        return runBootStateMachine (run, bootType);
    }
    catch (...)
    {
        return failRun (run);
    }
}

// Recovery answers the autoboot prompt, the diagnostic modes answer the MAC address text. The
// steps after the loop are shared, and since there is no time budget the loop pauses directly
// instead of calling endCycle.
bool XDravikDeviceProxy::runBootStateMachine (SerialRun& run, int bootType)
{
    // Untimed: only the user's abort (or the proxy's end) stops the wait.
    for (;;)
    {
        if (isUsbAbortRequested() || juce::Thread::currentThreadShouldExit())
        {
            SerialPatternWindow::drain (*serialInput);
            return abortRun (run, userAbortedRow);
        }

        run.window.poll (*serialInput);

        // Checked for recovery only: in a diagnostic boot the prompt is passed over, so the device
        // boots on to the text that mode waits for.
        if (bootType == bootRecovery && (run.takesText (autobootPrompts[0]) || run.takesText (autobootPrompts[1])))
        {
            for (int i = 0; i < 5; ++i)
            {
                serialOutput->write ("\r", 1);
                serialOutput->flush();
            }

            run.pause (run.timing.settleSleep);
            serialOutput->write (recoveryBootCommand, std::strlen (recoveryBootCommand));
            serialOutput->flush();
            setUsbStatus (rowText (bootDetectedRow), 1.0, XProxyAction::upgradeProgress);
            break;
        }

        if (bootType != bootRecovery && run.takesText (macPrompt))
        {
            // Exactly two characters go out, without the terminating zero: g1 for the quick test,
            // g0 for the full one.
            serialOutput->write (bootType == bootQuickTest ? "g1" : "g0", 2);
            serialOutput->flush();
            setUsbStatus (bootType == bootQuickTest ? "Running diagnostic Quick Test mode"
                                                    : "Running diagnostic Full Test mode",
                          1.0, XProxyAction::upgradeProgress);
            break;
        }

        run.pause (run.timing.cycleSleep);
    }

    // The device starts what it was told; an abort only shortens this wait.
    const int wait = bootType == bootRecovery ? run.timing.recoveryFinishSleep : run.timing.diagnosticFinishSleep;

    // Waits in slices so that an abort is noticed within one of them: 250 ms with a cycle of 100
    // ms becomes 100, 100 and 50. The command is already out, so an abort here still ends in
    // success. The loop relies on cycleSleep being above 0.
    for (int waited = 0; waited < wait && ! isUsbAbortRequested() && ! juce::Thread::currentThreadShouldExit();
         waited += run.timing.cycleSleep)
        run.pause (juce::jmin (run.timing.cycleSleep, wait - waited));

    xopenSerialPort (run.portName, 0);
    setUsbStatus (rowText (bootSuccessfulRow), 1.0, XProxyAction::upgradeSucceeded);
    return true;
}
