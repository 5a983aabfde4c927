#pragma once

#include "proxies/CacheFileReading.h"
#include "proxies/XDeviceProxy.h"
#include "transport/XSerialPortList.h"

#include <array>
#include <atomic>
#include <functional>

class XDravikDeviceDefinition;
enum class DeviceFlag;
class XFamilyDeviceID;
class XHalvoranDeviceID;
class XTavrinFirmware;
class XTavrinNetworkConfig;

/**
    The online representative of one compact-family device, and the base of
    every proxy whose device has a definition (the compact DSP, panel and
    site-manager proxies, the rack proxies).

    Beside the device proxy base it carries the compact remote commands
    (reset, name, password, network settings, panel flash, mute, clearing
    user data, clock, time zone, DNS server, network tests, firmware over the
    network, a USB serial port or as an Android archive), accessors over the
    compact identity, a firmware-version check against the model that sets
    local flags 0x4 and 0x8, the network-test state with a round-trip
    histogram, and the status of a USB-serial upgrade. Every request goes
    through XHalvoranService with the identity as the device.

    Ownership: the factory makes it (type identifier 300001, context: the
    identity it takes over); its proxy manager owns it and hands it the
    device definition, which it does not own and which must outlive it.

    Thread: commands run on pooled workers, the tick on the message thread,
    UDP test replies arrive on a service thread and views read the state from
    the message thread. The test counters, states, progress and flags are
    atomic, the status text is read and written under a lock, so a view never
    reads a half-written text. Round trips are timed on a monotonic clock.
    Failures are answered false (or an empty value) with the log lines the
    operations name; operations on an identity that is not compact do nothing.
*/
class XHalvoranDeviceProxy : public XDeviceProxy
{
public:
    /** Upper limits in ms of the round-trip histogram's buckets; the last
        bucket also counts longer round trips and time-outs. */
    static constexpr std::array<int, 13> roundTripLimits { 1, 2, 3, 5, 10, 20, 30, 50, 100, 500, 1000, 2000, 3000 };
    static constexpr int numHistogramBuckets = (int) roundTripLimits.size();

    /** Network-test states (TCP and UDP). */
    enum TestState : int
    {
        testIdle = 0,
        testRunning = 1,
        testPassed = 2,
        testFailed = 3
    };

    /** The waits of a USB-serial upgrade, in ms. Tests shorten them. */
    struct UsbUpgradeTiming
    {
        int cycle = 20;                 // one poll of the state machine
        int powerUpWait = 1000;         // the device may already be in its boot loader
        int powerCycleWait = 120000;    // the user switches the device off and on
        int acknowledgeWait = 4000;     // after the start command
        int blockWait = 10000;          // after each block
    };

    /** Milliseconds on a clock that only moves forward. */
    using MillisecondClock = std::function<juce::int64()>;

    /** The Android archive's size limits. */
    static constexpr juce::uint32 minimumAndroidArchiveSize = 14;
    static constexpr juce::uint32 maximumAndroidArchiveSize = 40000000;

    /** Takes over the identity (may be null). */
    explicit XHalvoranDeviceProxy (std::unique_ptr<XDeviceID> identity);
    ~XHalvoranDeviceProxy() override;

    //==============================================================================
    /** The base resets, then every field of this class: test states 0, no
        response awaited, counters and histogram 0, texts empty, progress 0,
        the USB flags false. */
    void XobjectInitialize() override;

    using XBaseProxy::XperformRemoteCommand;

    /** The compact command table; other numbers (and the argument-less 6 and
        7) go to the base, which logs them and answers false. */
    bool XperformRemoteCommand (int command) override;
    bool XperformRemoteCommand (int command, juce::var a1) override;
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2) override;

    /** Stores the online flag; on a change sends "c" and answers true. */
    bool XsetOnlineFlag (bool online) override;

    /** The base update; on a change the firmware check runs, and "j" is sent
        when the UPGRADING flag of two compact records differs. */
    bool XupdateDeviceID (const XDeviceID& other) override;

    juce::String XgetDeviceModelName() const override;
    int XgetNetworkViewObjectID() const override;
    juce::String XgetDeviceTypeName() const override;

    /** "Digital(VERSION) Analog(ANALOG_ID:ANALOG_VERSION) Panel(PANEL_ID:PANEL_VERSION)"
        for a compact identity, kept as the last full version text; empty otherwise. */
    juce::String XgetFullVersionText() const override;

    /** IO kind 4 analogue, 2 network, 5 logic; direction 0 in, 1 out. */
    int XgetDeviceIOCount (int ioKind, int direction) const override;

    /** The base rule; when the online flag changed, queues command 6 (online)
        or 7 (offline) on a worker. */
    void XsetDeviceOnlineStatus (bool online) override;

    /** The base's heartbeat, then the UDP test's time-outs and, in repeat
        mode, the next test message. Message thread. */
    void XnetworkTimerCallback() override;

    //==============================================================================
    /** Sets or clears local flags 0x4 (firmware older than the model's CPU_FW)
        and 0x8 (incompatible major version), sending "f" for each. Nothing
        without definition or identity. */
    virtual void XcheckFirmwareVersion();

    virtual juce::String XgetDevicePassword() const;
    virtual juce::String XgetLocalPassword() const;
    virtual bool XisPasswordProtected() const;
    virtual bool XisPasswordAccepted() const;
    virtual bool XsetLocalPassword (const juce::String& text, bool skipCheck);
    virtual bool XisFirmwareUpgrading() const;

    /** The compact identity holds no Dante MAC: null. */
    virtual const juce::uint8* XgetDanteMac1() const;
    virtual const juce::uint8* XgetDanteMac2() const;

    /** The Dante interfaces and time settings of the family identity (see
        getFamilyIdentity); zeros and false without one. */
    std::array<juce::uint8, 4> XgetDanteIP1() const;
    std::array<juce::uint8, 4> XgetDanteSubnetMask1() const;
    std::array<juce::uint8, 4> XgetDanteGateway1() const;
    bool XisDanteDHCP1() const;
    std::array<juce::uint8, 4> XgetDanteIP2() const;
    std::array<juce::uint8, 4> XgetDanteSubnetMask2() const;
    std::array<juce::uint8, 4> XgetDanteGateway2() const;
    bool XisDanteDHCP2() const;
    std::array<juce::uint8, 4> XgetDNSServerIP() const;
    bool XisNTPEnabled() const;
    juce::String XgetTimeZone() const;

    /** Takes the definition (not owned; null for none; see takeDefinition),
        then reads the family's local copies from their cache files
        (readCacheFiles) on this thread. */
    void XsetDeviceDefinitionCache (const XDravikDeviceDefinition* definition);

    /** The same, with the cache files read on the cache reader's thread
        (CacheFileReading) instead: for the proxy managers, which make proxies
        on the threads that handle every device's reports. The proxy's remote
        commands wait for the reading. */
    void setDefinitionReadingCacheFilesLater (const XDravikDeviceDefinition* definition);

    /** Takes the definition alone, the cache files left unread: for a proxy
        whose device has not answered yet (isUnconfirmed), which has no
        business with files named by a key anyone may report. */
    void setDefinitionLeavingCacheFilesUnread (const XDravikDeviceDefinition* definition);

    /** Hands the reading of the cache files to the cache reader's thread, as
        setDefinitionReadingCacheFilesLater does: once the device answered.
        Call it once, and only after setDefinitionLeavingCacheFilesUnread. */
    void readCacheFilesLater();

    /** Waits until the cache files left to the reader have been read. */
    void waitUntilReadyForCommands() override;

    /** The hash text the family identity holds for the preset index (0-199);
        empty for an identity of another family or an index without a hash. */
    virtual juce::String XgetPresetHash (int presetIndex) const;

    //==============================================================================
    virtual bool XsendRemoteReset();

    /** CPU command 73, then load state 3. */
    virtual bool XclearDeviceUserData();
    virtual bool XperformTcpTest();
    virtual bool XperformUdpTest();
    virtual bool XperformUdpTestOnInterface (const juce::String& interfaceAddress);

    /** Asks the device to take the name (the base's XsetDeviceName only stores one). */
    virtual bool XsetDeviceName (const juce::String& name);
    virtual bool XsetDevicePassword (const juce::String& password);
    virtual bool XsetDeviceNetworkConfig (const XTavrinNetworkConfig& config);
    virtual bool XsetPanelFlash (bool on);
    virtual bool XsetDeviceMute (bool on);
    virtual bool XsendUdpTestResponse();

    /** Sets the device clock to the computer's and reads it back: local flag
        0x2 when it lies 30 s or more away, 0x10 when it is later. */
    virtual bool XsyncDeviceClock();

    /** value: the address, most significant byte first. */
    virtual bool XsetDNSServerIP (juce::uint32 value);
    virtual bool XsetTimeZone (bool useNTP, const juce::String& timeZone);

    /** Reads DNS, NTP and time zone; a change sends "k". */
    virtual bool XreadTimeSettings();

    virtual bool xloadDeviceFirmware (const XTavrinFirmware* firmware);
    virtual bool xloadDeviceUSBFirmware (const XTavrinFirmware* firmware);
    virtual bool xloadAndroidDeviceFirmware (const XTavrinFirmware* firmware);

    //==============================================================================
    /** A UDP test reply came from the device. Service thread. */
    void XudpTestResponseReceived();

    /** BASE_NAME of the definition; empty without one. */
    juce::String xgetDefinitionBaseName() const;

    /** True when the pattern occurs at any offset 0 to length - patternLength. */
    static bool xfindPattern (const juce::uint8* buffer, int length, const juce::uint8* pattern, int patternLength) noexcept;

    /** Removes everything up to and including the first occurrence of the
        pattern, moving the rest to the front; false, changing nothing, when
        it is absent. */
    static bool xremoveThroughPattern (juce::uint8* buffer, int& length, const juce::uint8* pattern, int patternLength) noexcept;

    /** The USB-serial state machine on the calling worker: opens the port of
        the description at 115200 baud, waits for the boot loader, sends the
        start command and the image block by block, each after an acknowledge. */
    bool xprocessHalvoranUSBFirmwareUpgrade (const juce::String& portDescription, juce::uint8* data, int blockCount,
                                             int blockSize, juce::uint8 startByte1, juce::uint8 startByte2);

    //==============================================================================
    int getTcpTestState() const noexcept                        { return tcpTestState.load(); }
    int getUdpTestState() const noexcept                        { return udpTestState.load(); }
    int getUdpTestSeconds() const noexcept                      { return udpTestSeconds.load(); }
    bool isUdpTestRepeating() const noexcept                    { return udpTestRepeat.load(); }
    int getUdpTestSent() const noexcept                         { return udpTestSent.load(); }
    int getUdpTestReceived() const noexcept                     { return udpTestReceived.load(); }
    int getUdpTestLost() const noexcept                         { return udpTestLost.load(); }
    int getUdpTestHistogram (int bucket) const noexcept;
    juce::String getUdpTestInterface() const;

    juce::String getStatusText() const;
    double getProgress() const noexcept                         { return progress.load(); }
    bool isUsbLoadInProgress() const noexcept                   { return usbLoadInProgress.load(); }

    /** Asks a running USB-serial upgrade to stop at its next cycle. Any thread. */
    void requestUsbAbort() noexcept                             { usbAbortRequest = true; }

    const XDravikDeviceDefinition* getDeviceDefinition() const noexcept { return deviceDefinition.load(); }

    /** The compact identity, or null for none or another record. */
    XHalvoranDeviceID* getCompactIdentity() const;

protected:
    /** The identity of this proxy's own family (the compact one here), or null
        for none or another family's record: passwords, upgrade state and
        preset hashes are read from it. */
    virtual XFamilyDeviceID* getFamilyIdentity() const;

    /** What the definition sets up without a file: it is stored and the
        firmware version checked here; families add their own (the card
        table, the local copies' device key). */
    virtual void takeDefinition (const XDravikDeviceDefinition* definition);

    /** Reads the family's local copies of the device's design from their
        cache files and checks them against the identity; nothing here. The
        identity is changed under its lock: the proxy may be listed already. */
    virtual void readCacheFiles();

    /** False while cache files left to the reader have not been read. */
    bool haveCacheFilesBeenRead() const                         { return cacheFiles.isDone(); }

    /** Takes the time a device read back after its clock was set: marks the
        device's clock out of tolerance, and later than ours, or not; true. */
    bool noteDeviceClock (const juce::String& deviceTime);

public:

    //==============================================================================
    /** What the physical-device layer and the views ask of the device's
        model and state. None locks: a value written by a worker may be read
        one update old. Definition queries answer 0 or false without one. */
    const XDravikDeviceDefinition* XgetDeviceDefinition() const noexcept   { return getDeviceDefinition(); }
    juce::uint16 XgetDeviceBootID() const noexcept;
    int XgetFirmwareType() const noexcept;
    bool XcanRemoteReset() const noexcept;
    bool XcanCheckClock() const noexcept;
    bool XcanSetPassword() const noexcept;
    bool XcanTestNetwork() const noexcept;
    bool XcanSetNetwork() const noexcept;
    bool XcanUpgradeFirmware() const noexcept;
    bool XcanMute() const noexcept;
    bool XcanFlashPanel() const noexcept;
    bool XcanClearData() const noexcept;

    /** A rack identity needs DANTE, DANTE_OPTION_AVAILABLE and a fitted Dante
        card (CARD_DANTE not 0); any other identity only DANTE. */
    bool XhasDanteInterface() const;

    /** 0 incompatible major version (local flag 0x8), 1 older than the model
        (0x4), 2 compatible. */
    int XgetFirmwareCompatibility() const noexcept;

    /** The message row of a test state: 56 ready, 60 running, 57 passed,
        58 failed (59, "not available", for a state outside them). */
    static int statusRowOfTestState (int state) noexcept;
    int XgetUdpTestStatusRow() const noexcept                   { return statusRowOfTestState (getUdpTestState()); }
    int XgetTcpTestStatusRow() const noexcept                   { return statusRowOfTestState (getTcpTestState()); }

    /** Writes the sent and lost counts and answers the 13 histogram counts. */
    std::array<int, numHistogramBuckets> XgetUdpTestStatistics (int& sent, int& lost) const;

    juce::String XgetUSBStatusText() const                      { return getStatusText(); }
    double XgetUSBProgress() const noexcept                     { return getProgress(); }
    bool XisUSBLoadInProgress() const noexcept                  { return isUsbLoadInProgress(); }

    /** Asks a running USB-serial upgrade to stop; false, asking nothing, when none runs. */
    bool XrequestUSBAbort() noexcept;

    /** Queue remote command 23 (network) or 24 (USB serial) with the firmware.
        The command holds its own reference until it has run. Without
        firmware: false, error untouched; refused by the pool: false, error
        text message row 214, and the reference is given back. */
    bool XqueueFirmwareLoad (XTavrinFirmware* firmware, juce::String& errorText);
    bool XqueueUSBFirmwareLoad (XTavrinFirmware* firmware, juce::String& errorText);

    //==============================================================================
    void setUsbUpgradeTiming (const UsbUpgradeTiming& timing);
    void setMillisecondClock (MillisecondClock clock);

    /** Where USB serial ports are looked for (tests list a pseudo-terminal). */
    void setSerialDeviceTree (const SerialDeviceTree& tree);

protected:
    /** Sets the status text and progress, then sends the action. */
    void setUsbStatus (const juce::String& text, double newProgress, int action);

    UsbUpgradeTiming getUsbUpgradeTiming() const;
    SerialDeviceTree getSerialDeviceTree() const;

    /** Marks a USB load as running; false when one already runs. */
    bool claimUsbLoad() noexcept                                { return ! usbLoadInProgress.exchange (true); }
    void releaseUsbLoad() noexcept                              { usbLoadInProgress = false; }
    void clearUsbAbortRequest() noexcept                        { usbAbortRequest = false; }
    bool isUsbAbortRequested() const noexcept                   { return usbAbortRequest.load(); }
    void setTcpTestState (int state) noexcept                   { tcpTestState = state; }

    /** Whether the identity is one the family's UDP test can address, and
        the test datagram itself (through the family's service). */
    virtual bool canSendUdpTest() const;
    virtual bool sendUdpTestDatagram (const juce::String* interfaceAddress);

private:
    struct UsbRun;

    bool performWithoutArgument (int command, bool& handled);
    bool performWithArgument (int command, const juce::var& argument, bool& handled);
    bool startRepeatedUdpTest (const juce::String& interfaceAddress);
    bool stopRepeatedUdpTest();
    bool sendUdpTest (const juce::String* interfaceAddress);
    void tickUdpTest();
    void countRoundTrip (juce::int64 milliseconds);

    bool loadFirmwareImage (const XHalvoranDeviceID& device, const XTavrinFirmware& firmware);
    juce::Result sendAndReadBack (const XHalvoranDeviceID& device, const XTavrinFirmware& firmware,
                                  juce::uint8* readBack);
    void setUpgrading (bool upgrading);
    bool runUsbStateMachine (UsbRun& run);
    bool queueFirmwareCommand (int command, XTavrinFirmware* firmware, juce::String& errorText);
    bool hasDefinitionFlag (DeviceFlag flag) const noexcept;

    juce::int64 now() const;

    std::atomic<int> tcpTestState { testIdle };
    std::atomic<int> udpTestState { testIdle };
    std::atomic<int> udpTestSeconds { -1 };
    std::atomic<bool> udpTestRepeat { false };
    std::atomic<juce::int64> udpTestSendTime { 0 };
    std::atomic<int> udpTestSent { 0 };
    std::atomic<int> udpTestReceived { 0 };
    std::atomic<int> udpTestLost { 0 };
    std::array<std::atomic<int>, numHistogramBuckets> udpTestHistogram {};

    // The UDP test's moves between waiting and done: a reply and a tick may meet.
    juce::CriticalSection udpTestLock;

    std::atomic<const XDravikDeviceDefinition*> deviceDefinition { nullptr };
    CacheFileReading cacheFiles;
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> usbLoadInProgress { false };
    std::atomic<bool> usbAbortRequest { false };

    // The texts and the injected clock, timing and port tree.
    mutable juce::CriticalSection textLock;
    juce::String udpTestInterface;
    mutable juce::String fullVersionText;
    juce::String statusText;
    MillisecondClock clock;
    UsbUpgradeTiming usbTiming;
    SerialDeviceTree serialTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranDeviceProxy)
};
