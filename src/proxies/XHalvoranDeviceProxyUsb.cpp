// Firmware of the compact device proxy over a USB serial port: the boot
// loader's dialogue, block by block.

#include "proxies/XHalvoranDeviceProxy.h"

#include "foundation/XFirmwareImage.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "model/XTavrinFirmware.h"
#include "proxies/SerialPatternWindow.h"
#include "identity/XHalvoranDeviceID.h"
#include "transport/XSerialPort.h"
#include "transport/XSerialPortInputStream.h"
#include "transport/XSerialPortOutputStream.h"

#include <cstring>
#include <memory>

namespace
{
    constexpr int usbBaudRate = 115200;

    // What the boot loader sends: it is powered up, it took the start command,
    // it took a block (in any of four forms).
    const juce::uint8 powerUpPattern[] = { 0x03, 0x03 };
    // The same bytes as blockAcknowledge1, so a start acknowledgement left in the window would
    // pass for that of the first block; moveTo clears the window between the two.
    const juce::uint8 acknowledgePattern[] = { 0x06, 0x02, 0x03 };
    // The two-byte forms let a block count when only part of the reply has come in, such as 0x06
    // 0x02 with 0x03 still to follow. The drain before the next block drops the rest.
    const juce::uint8 blockAcknowledge1[] = { 0x06, 0x02, 0x03 };
    const juce::uint8 blockAcknowledge2[] = { 0x06, 0x03 };
    const juce::uint8 blockAcknowledge3[] = { 0x02, 0x03 };
    const juce::uint8 blockAcknowledge4[] = { 0x06, 0x02 };

    // Message-table rows of the status line.
    enum StatusRow
    {
        // The numbers are row indexes into the message table and must stay in step with it.
        userAbortedRow = 247,
        timeoutRow = 248,
        initialisingRow = 249,
        powerCycleRow = 250,
        powerUpDetectedRow = 251,
        sendingRow = 252,
        successfulRow = 253,
        systemErrorRow = 254
    };

    juce::String statusTextOf (StatusRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // The usual path is 0, 1, 3, then 4 and 5 in turn for each block. State 2 comes in between 1
    // and 3 when no power-up pattern is seen in time.
    enum UsbState
    {
        stateStart = 0,
        stateAwaitPowerUp = 1,
        stateAwaitPowerCycle = 2,
        stateAwaitAcknowledge = 3,
        stateSendBlock = 4,
        stateAwaitBlockAcknowledge = 5
    };
}

/** One upgrade's port, streams, window and place in the image. Streams go before the port. */
struct XHalvoranDeviceProxy::UsbRun
{
    std::unique_ptr<XSerialPort> port;
    std::unique_ptr<XSerialPortInputStream> input;
    std::unique_ptr<XSerialPortOutputStream> output;
    SerialPatternWindow window;
    // Borrowed from the image copy in xloadDeviceUSBFirmware, which outlives the run.
    const juce::uint8* data = nullptr;
    int blockCount = 0;
    int blockSize = 0;
    juce::uint8 startCommand[4] {};

    // May be called repeatedly: success, failure and the destructor all come here. The streams
    // were built on the port and so are released before it closes.
    void close()
    {
        input.reset();
        output.reset();

        // Null when the port's constructor threw, or after an earlier close.
        if (port != nullptr)
            port->XclosePort();

        port.reset();
    }

    ~UsbRun() { close(); }
};

//==============================================================================
bool XHalvoranDeviceProxy::xfindPattern (const juce::uint8* buffer, int length, const juce::uint8* pattern,
                                         int patternLength) noexcept
{
    if (buffer == nullptr || pattern == nullptr || patternLength <= 0 || length < patternLength)
        return false;

    // The last start that still fits is included: 5 bytes and a pattern of 3 give starts 0, 1 and
    // 2.
    for (int i = 0; i <= length - patternLength; ++i)
        if (std::memcmp (buffer + i, pattern, (size_t) patternLength) == 0)
            return true;

    return false;
}

// Drops everything up to and including the first match and keeps what follows. Without a match,
// neither buffer nor length changes.
bool XHalvoranDeviceProxy::xremoveThroughPattern (juce::uint8* buffer, int& length, const juce::uint8* pattern,
                                                  int patternLength) noexcept
{
    if (buffer == nullptr || pattern == nullptr || patternLength <= 0 || length < patternLength)
        return false;

    for (int i = 0; i <= length - patternLength; ++i)
    {
        if (std::memcmp (buffer + i, pattern, (size_t) patternLength) == 0)
        {
            // For 01 03 03 05 and the pattern 03 03, the match at 1 gives end 3; the 05 moves to
            // the front and length becomes 1. Source and target can overlap, hence memmove.
            const int end = i + patternLength;
            std::memmove (buffer, buffer + end, (size_t) (length - end));
            length -= end;
            return true;
        }
    }

    return false;
}

//==============================================================================
bool XHalvoranDeviceProxy::xloadDeviceUSBFirmware (const XTavrinFirmware* firmware)
{
    const juce::String origin ("XHalvoranDeviceProxy::xloadDeviceUSBFirmware: ");

    if (firmware == nullptr || XSerialPort::deviceNameFromDescription (firmware->getDescription()).isEmpty())
    {
        XUtility::XlogMessageString (XUtility::XlogError, origin + "Null firmware data or null serial port passed in!");
        return false;
    }

    // Claimed here, so that two loads started together cannot both pass.
    if (usbLoadInProgress.exchange (true))
    {
        XUtility::XlogMessageString (XUtility::XlogError, origin + "Loading already in progress! Abort!");
        // Returns without release: the flag belongs to the load under way, and clearing it would
        // let another one in beside it.
        return false;
    }

    // Every return from here on goes through this, or the flag would stay set and refuse later
    // loads.
    const auto release = [this] (bool result)
    {
        usbLoadInProgress = false;
        return result;
    };

    if (firmware->getKind() != XTavrinFirmware::kindHalvoranImage)
        return release (false);

    if (getCompactIdentity() == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, origin + "Invalid Device ID object");
        return release (false);
    }

    // A copy: the firmware object is shared and stays as the user loaded it.
    juce::MemoryBlock image (firmware->getData());
    auto* text = static_cast<char*> (image.getData());
    int blockCount = 0, blockSize = 0;
    juce::uint8 startByte1 = 0, startByte2 = 0;
    const auto baseName = xgetDefinitionBaseName();

    // The order matters: the trailer supplies the block count and size that the next two calls
    // need, and the lines are checked before the base name is written into them.
    if (image.getSize() == 0
        || ! XUtility::XreadFirmwareImageTrailer (text, image.getSize(), blockCount, blockSize, startByte1, startByte2)
        || ! XUtility::areFirmwareImageLinesIntact (text, image.getSize(), blockCount, blockSize)
        || ! XUtility::XwriteTextsIntoFirmwareImage (text, image.getSize(), blockCount, blockSize, baseName, baseName))
    {
        XUtility::XlogMessageString (XUtility::XlogError, origin + "Invalid buffer size or invalid buffer data!");
        return release (false);
    }

    setUpgrading (true);
    XsendProxyActionCode (XProxyAction::firmwareLoadChanged);

    // Runs to its end on the calling thread, so the local image stays alive as long as the run
    // reads from it.
    const bool result = xprocessHalvoranUSBFirmwareUpgrade (firmware->getDescription(), static_cast<juce::uint8*> (image.getData()),
                                                            blockCount, blockSize, startByte1, startByte2);
    // Cleared while the load is still claimed. The other way round, a new load could set the mark
    // and then lose it to this line.
    setUpgrading (false);
    return release (result);
}

//==============================================================================
void XHalvoranDeviceProxy::setUsbStatus (const juce::String& text, double newProgress, int action)
{
    {
        const juce::ScopedLock sl (textLock);
        statusText = text;
    }

    // Text and progress are both in place before the action code goes out, so whoever reacts to it
    // reads the new values.
    progress = newProgress;
    XsendProxyActionCode (action);
}

bool XHalvoranDeviceProxy::xprocessHalvoranUSBFirmwareUpgrade (const juce::String& portDescription, juce::uint8* data,
                                                               int blockCount, int blockSize, juce::uint8 startByte1,
                                                               juce::uint8 startByte2)
{
    if (data == nullptr || blockCount <= 0 || blockSize <= 0 || portDescription.isEmpty())
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XHalvoranDeviceProxy::xprocessHalvoranUSBFirmwareUpgrade: Invalid firmware data or serial port");
        return false;
    }

    // The flag keeps its value after an aborted run and would end this one at its first pass.
    usbAbortRequest = false;

    SerialDeviceTree tree;

    {
        // Copied, so that the lock is not held while the port opens and the upgrade runs.
        const juce::ScopedLock sl (textLock);
        tree = serialTree;
    }

    XSerialPortConfig config;
    config.baudRate = usbBaudRate;
    config.dataBits = 8;

    // Outside the try block, so that the handler can still close the port.
    UsbRun run;

    try
    {
        run.port = std::make_unique<XSerialPort> (portDescription, config, tree);

        if (! run.port->hasHandle())
            return false;

        run.input = std::make_unique<XSerialPortInputStream> (*run.port);
        run.output = std::make_unique<XSerialPortOutputStream> (*run.port);
        run.data = data;
        run.blockCount = blockCount;
        run.blockSize = blockSize;
        // The two bytes from the image's trailer go between 0x02 and 0x03. The length must match
        // startCommand, which is sent whole.
        const juce::uint8 start[] = { 0x02, startByte1, startByte2, 0x03 };
        std::memcpy (run.startCommand, start, sizeof (start));

        return runUsbStateMachine (run);
    }
    catch (...)
    {
        // Closed before the failure is announced, so the port is free for whoever reacts to it.
        run.close();
        setUsbStatus (statusTextOf (systemErrorRow), 0.0, XProxyAction::upgradeFailed);
        return false;
    }
}

bool XHalvoranDeviceProxy::runUsbStateMachine (UsbRun& run)
{
    const auto timing = getUsbUpgradeTiming();
    auto& in = *run.input;
    auto& out = *run.output;
    auto& window = run.window;
    int state = stateStart;
    // Milliseconds left in the present state. States 0 and 4 act at once and do not look at it.
    int timer = 0;
    int block = 0;

    const auto moveTo = [&] (int newState, int newTimer)
    {
        state = newState;
        timer = newTimer;
        // Bytes that satisfied one state must not satisfy the next.
        window.clear();
    };

    const auto fail = [&] (StatusRow row)
    {
        // Drained while the stream still exists: close destroys what in and out refer to, so
        // callers must return straight after this.
        SerialPatternWindow::drain (in);
        run.close();
        setUsbStatus (statusTextOf (row), 0.0, XProxyAction::upgradeFailed);
        return false;
    };

    const auto sendStart = [&]
    {
        out.write (run.startCommand, sizeof (run.startCommand));
        out.flush();
    };

    for (;;)
    {
        // Looked at once per pass, so an abort takes effect between steps and does not cut a
        // block's write short.
        if (usbAbortRequest || juce::Thread::currentThreadShouldExit())
            return fail (userAbortedRow);

        const bool timedOut = timer <= 0;

        // State 1 is left out because its time-out is no failure: it leads to the request to cycle
        // the power.
        if (timedOut && (state == stateAwaitPowerCycle || state == stateAwaitAcknowledge || state == stateAwaitBlockAcknowledge))
            return fail (timeoutRow);

        switch (state)
        {
            case stateStart:
                setUsbStatus (statusTextOf (initialisingRow), 0.0, XProxyAction::upgradeProgress);
                SerialPatternWindow::drain (in);
                block = 0;
                moveTo (stateAwaitPowerUp, timing.powerUpWait);
                break;

            case stateAwaitPowerUp:
                if (timedOut)
                {
                    setUsbStatus (statusTextOf (powerCycleRow), 0.0, XProxyAction::upgradeProgress);
                    moveTo (stateAwaitPowerCycle, timing.powerCycleWait);
                    break;
                }

                window.poll (in);

                if (window.contains (powerUpPattern, (int) sizeof (powerUpPattern)))
                {
                    sendStart();
                    moveTo (stateAwaitAcknowledge, timing.acknowledgeWait);
                }
                break;

            case stateAwaitPowerCycle:
                window.poll (in);

                if (window.contains (powerUpPattern, (int) sizeof (powerUpPattern)))
                {
                    setUsbStatus (statusTextOf (powerUpDetectedRow), 0.0, XProxyAction::upgradeProgress);
                    // Drops what came after the power-up pattern, so the acknowledgement is sought
                    // in bytes that arrive later.
                    SerialPatternWindow::drain (in);
                    sendStart();
                    moveTo (stateAwaitAcknowledge, timing.acknowledgeWait);
                }
                break;

            case stateAwaitAcknowledge:
                window.poll (in);

                // The zero timer is harmless, as stateSendBlock is not among the timed states.
                if (window.contains (acknowledgePattern, (int) sizeof (acknowledgePattern)))
                    moveTo (stateSendBlock, 0);
                break;

            case stateSendBlock:
                SerialPatternWindow::drain (in);
                // Widened before multiplying, so the offset is not computed in int. With blocks of
                // 128 bytes, block 3 starts at byte 384.
                out.write (run.data + (size_t) block * (size_t) run.blockSize, (size_t) run.blockSize);
                out.flush();
                moveTo (stateAwaitBlockAcknowledge, timing.blockWait);
                break;

            case stateAwaitBlockAcknowledge:
                window.poll (in);

                if (window.contains (blockAcknowledge1, (int) sizeof (blockAcknowledge1))
                    || window.contains (blockAcknowledge2, (int) sizeof (blockAcknowledge2))
                    || window.contains (blockAcknowledge3, (int) sizeof (blockAcknowledge3))
                    || window.contains (blockAcknowledge4, (int) sizeof (blockAcknowledge4)))
                {
                    // After the increment, block is both the number of blocks taken and the index
                    // of the next. With four blocks, the first acknowledgement shows 0.25 and the
                    // fourth ends the run.
                    if (++block == run.blockCount)
                    {
                        run.close();
                        setUsbStatus (statusTextOf (successfulRow), 1.0, XProxyAction::upgradeSucceeded);
                        return true;
                    }

                    setUsbStatus (statusTextOf (sendingRow), (double) block / (double) run.blockCount,
                                  XProxyAction::upgradeProgress);
                    moveTo (stateSendBlock, 0);
                }
                break;

            // Not reached by the moves above, which use the named states only.
            default:
                jassertfalse;
                return fail (systemErrorRow);
        }

        juce::Thread::sleep (timing.cycle);

        // Lowered already in the pass that set it: a wait of 100 with a cycle of 10 gives nine
        // polls, at 90 down to 10, and times out at 0. Time spent in the calls themselves is not
        // counted.
        if (timer > 0)
            timer -= timing.cycle;
    }
}
