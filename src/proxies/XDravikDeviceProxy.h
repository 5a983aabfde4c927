#pragma once

#include "proxies/XHalvoranDeviceProxy.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class XDravikDeviceID;
class XSerialPort;
class XSerialPortInputStream;
class XSerialPortOutputStream;

/**
    The common base of every rack-family proxy (the rack DSP proxy, the touch
    and wall panel proxies). It keeps the compact proxy's remote-command
    mechanics, test state and USB status fields, but speaks to its device
    through XDravikService with the rack text protocol and reads the rack
    identity record.

    Beside the compact commands it keeps the hardware IO count table built
    from the installed cards, passes status-word changes on (bit 0x40 is the
    upgrade flag; clearing bit 0x100 asks for the device's information
    again), loads firmware over the network (written, read back and compared
    before the device is told to run it) and over the USB serial ports of
    the boards: the main and IO boards block by block, the CPU board with a
    recovery program and a 32 MiB flash image, and a boot into recovery or
    diagnostic mode.

    Ownership: only its subclasses are made by the factory; the rack proxy
    manager owns it and hands it the device definition, which must outlive it.

    Thread: commands run on pooled workers, status words and identity updates
    come from the rack service's thread, views read from the message thread.
    A serial run belongs to the one worker that runs it; its abort flag may be
    raised from any thread, and the proxy raises it itself before it goes.
    Failures are answered false with the log lines the operations name, or,
    during a serial run, with a status text and action "n"; operations on an
    identity that is not a rack record do nothing and answer false.
*/
class XDravikDeviceProxy : public XHalvoranDeviceProxy
{
public:
    /** Hardware point kinds times the three directions. */
    static constexpr int ioCountTableSize = 60;

    /** Where a network firmware image is written on the device. */
    static constexpr const char* defaultFirmwarePath = "/root/tmp/Firmware.zip";

    /** The waits of a serial run in ms. Timers count cycleCredit per cycle
        whatever the real pause, so tests shorten the pauses without changing
        what the device sees. Every pause goes through pause, which sleeps
        when empty; a test may make it pause less, so that thousands of
        cycles run fast. It is called on the run's thread. */
    struct SerialTiming
    {
        int cycleSleep = 20;                // real pause of one cycle
        int cycleCredit = 20;               // what a cycle counts against the timers
        int settleSleep = 3000;             // after a reopen, before "run rcvboot"
        int pieceSleep = 1;                 // after each 4-byte piece of the recovery program
        int recoveryFinishSleep = 60000;    // after starting the recovery system
        int diagnosticFinishSleep = 5000;   // after starting a diagnostic mode
        int boardTimer = 240000;            // main and IO board states
        int cpuTimer = 60000;               // CPU board states
        int eraseTimer = 600000;            // the CPU board's erase
        int blockTimer = 10000;             // one flash block
        int rebootTimer = 999000;           // the CPU board's reboot into its boot loader
        std::function<void (int milliseconds)> pause;
    };

    /** Takes over the identity (may be null). */
    explicit XDravikDeviceProxy (std::unique_ptr<XDeviceID> identity);

    /** The same, for a model that keeps network firmware images elsewhere on the device. */
    XDravikDeviceProxy (std::unique_ptr<XDeviceID> identity, const juce::String& firmwarePathOnDevice);
    ~XDravikDeviceProxy() override;

    //==============================================================================
    void XobjectInitialize() override;

    using XBaseProxy::XperformRemoteCommand;

    /** The rack's own commands (6, 16 / 23, 24 / 30); other numbers go to
        the compact table, whose commands reach this class's overrides. */
    bool XperformRemoteCommand (int command) override;
    bool XperformRemoteCommand (int command, juce::var a1) override;
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2) override;

    /** On a change stores the flag and sends "c" twice. */
    bool XsetOnlineFlag (bool online) override;

    /** The compact update; on a change resolves the card types through the
        model and rebuilds the IO table; "k" when the cards changed. */
    bool XupdateDeviceID (const XDeviceID& other) override;

    /** "CPU (VERSION) Main Board (MAIN_VER)"; empty for another record. */
    juce::String XgetFullVersionText() const override;

    /** Entry ioKind × 3 + index of the IO table; 0 outside it. */
    int XgetDeviceIOCount (int ioKind, int index) const override;

    /** The base rule; bit 0x40 goes to UPGRADING with a change message, and
        clearing bit 0x100 asks for the device's information. */
    bool XsetDeviceStatusFlags (juce::uint32 word) override;

    /** The rack identity's Dante MACs. */
    const juce::uint8* XgetDanteMac1() const override;
    const juce::uint8* XgetDanteMac2() const override;

    //==============================================================================
    bool XsendRemoteReset() override;

    /** "Run" "/Dev/ClearData" = "1", then load state 3. */
    bool XclearDeviceUserData() override;
    bool XperformTcpTest() override;
    bool XsetDeviceName (const juce::String& name) override;
    bool XsetDevicePassword (const juce::String& password) override;

    /** The device's own interface takes the current settings of the record,
        DNS server included. */
    bool XsetDeviceNetworkConfig (const XTavrinNetworkConfig& config) override;
    bool XsetPanelFlash (bool on) override;
    bool XsetDeviceMute (bool on) override;
    bool XsendUdpTestResponse() override;
    bool XsyncDeviceClock() override;
    bool XsetDNSServerIP (juce::uint32 value) override;
    bool XsetTimeZone (bool useNTP, const juce::String& timeZone) override;

    /** Writes the image to the firmware path, reads it back, compares and
        asks the device to run it. Kinds 4 (a rack archive, whose first entry
        must pass its CRC) and 3 (an archive). */
    bool xloadDeviceFirmware (const XTavrinFirmware* firmware) override;

    /** A rack recovery firmware over the USB serial port its description names. */
    bool xloadDeviceUSBFirmware (const XTavrinFirmware* firmware) override;

    //==============================================================================
    void XsetLastReportTime (juce::int64 milliseconds) noexcept     { lastReportTime = milliseconds; }
    juce::int64 XgetLastReportTime() const noexcept                 { return lastReportTime.load(); }

    /** Network settings reported by a heartbeat: false without a rack identity
        or when nothing differs; texts that do not parse keep their fields;
        otherwise "a" and true. */
    bool XsetDeviceNetworkInfo (const juce::String& ipText, const juce::String& gatewayText,
                                const juce::String& maskText, bool dhcp);

    /** Queues remote command 30, the boot into recovery (6) or a diagnostic
        mode (7, 8) over the named serial port; whether it was queued. */
    bool XqueueRecoveryBoot (const juce::String& portName, int bootType);

    /** Rebuilds the IO table from the definition and the installed cards. */
    void xupdateIOCountTable();

    //==============================================================================
    /** The main or IO board upgrade (kinds 2, 4, 5). */
    bool xprocessDravikUSBMainIOFirmwareUpgrade (int kind, const juce::String& portName, const juce::uint8* image,
                                                 juce::uint32 imageSize, juce::uint8 bootByte1, juce::uint8 bootByte2);

    /** The CPU board recovery: the program at 115200 baud, then the flash
        image (exactly 32 MiB) at 460800 baud. */
    bool xprocessDravikUSBDSPFirmwareUpgrade (const juce::String& portName, const juce::uint8* image,
                                              juce::uint32 imageSize, const juce::uint8* flashImage,
                                              juce::uint32 flashImageSize);

    /** Boot type 6 recovery, 7 diagnostic quick test, 8 diagnostic full test.
        Waits until the device answers or the run is aborted. */
    bool xbootDeviceIntoRecoveryMode (const juce::String& portName, int bootType);

    /** Closes the streams and the port; with a baud rate above 0 opens the
        port again at that rate (8N1, no flow control). False only when it
        cannot be opened. Virtual so that tests can watch the rates. */
    virtual bool xopenSerialPort (const juce::String& portName, int baudRate);

    //==============================================================================
    /** The number of 4098-byte blocks of a board image: (size − 256) / 4096,
        none below 256 bytes. */
    static int boardBlockCount (juce::uint32 imageSize) noexcept;

    /** Board images are sent in blocks of this size. */
    static constexpr int boardBlockSize = 4098;

    /** Whether every block the count names lies inside the image. */
    static bool areBoardBlocksInside (juce::uint32 imageSize) noexcept;

    /** The CRC sent after a flash block: the standard CRC-32 (initial value
        0xFFFFFFFF, final inversion), as rack images carry it. */
    static juce::uint32 flashBlockCRC (const juce::uint8* block, size_t length) noexcept;

    void setSerialTiming (const SerialTiming& timing);
    SerialTiming getSerialTiming() const;

    XDravikDeviceID* getRackIdentity() const;

protected:
    /** The rack identity. */
    XFamilyDeviceID* getFamilyIdentity() const override;

    /** Stores the definition, checks the firmware version and rebuilds the IO table. */
    void takeDefinition (const XDravikDeviceDefinition* definition) override;

public:
    const juce::String& getFirmwarePath() const noexcept            { return firmwarePath; }

    /** Turns the card types of a record into the boards they stand for in the
        model's table (the Dante card and the 24 slots); a type outside the
        table, or a model without table, names no board. */
    static void resolveCards (XDravikDeviceID& device, const XDravikDeviceDefinition& definition);

private:
    struct SerialRun;

    bool performWithoutArgument (int command, bool& handled);
    bool performWithArgument (int command, const juce::var& argument, bool& handled);
    juce::Result sendAndReadBack (const XDravikDeviceID& device, const juce::uint8* image, juce::uint32 size);
    bool canSendUdpTest() const override;
    bool sendUdpTestDatagram (const juce::String* interfaceAddress) override;

    bool runBoardStateMachine (SerialRun& run, int kind, const juce::uint8* image, juce::uint32 imageSize,
                               juce::uint8 bootByte1, juce::uint8 bootByte2);
    bool runCpuStateMachine (SerialRun& run, const juce::uint8* image, juce::uint32 imageSize,
                             const juce::uint8* flashImage);
    bool runBootStateMachine (SerialRun& run, int bootType);
    bool abortRun (SerialRun& run, int row);
    bool abortRunWithoutStatus (SerialRun& run);
    bool failRun (SerialRun& run);
    void endCycle (SerialRun& run, int& timer);

    const juce::String firmwarePath { defaultFirmwarePath };
    std::array<std::atomic<int>, ioCountTableSize> ioCountTable {};
    std::atomic<juce::int64> lastReportTime { 0 };

    // The serial port of the one run at a time; streams go before the port.
    std::unique_ptr<XSerialPort> serialPort;
    std::unique_ptr<XSerialPortOutputStream> serialOutput;
    std::unique_ptr<XSerialPortInputStream> serialInput;

    mutable juce::CriticalSection timingLock;
    SerialTiming serialTiming;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikDeviceProxy)
};
