#pragma once

#include "proxies/DesignHoldingProxy.h"
#include "proxies/DeviceDesignProcessor.h"
#include "proxies/OnlineReadRetries.h"
#include "proxies/XDravikDeviceProxy.h"

#include "model/XDSPDravikNetlist.h"
#include "model/XDSPDravikPreset.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinSchematic.h"

#include <atomic>
#include <functional>
#include <memory>

class XDSPProxy;

/**
    The proxy of a rack DSP processor. On top of the rack proxy it keeps local
    copies of what the device runs (netlist, schematic file, presets 0-199 and
    the 3rd-party control configuration, each with its cache file named by the
    device key), tracks the report, project backup and touch-panel files on the
    device, and runs the online check (compare with the identity's hashes, read
    what differs, then the current parameter values into the DSP parameter
    proxies), the remote commands of the rack DSP family and the periodic
    refresh of current values. While a project maps it or counts on its design
    (DesignHoldingProxy), a device connected to anew (restarted, or replaced)
    reads its design again, before any parameter is written to it, and one
    found without the design a project counts on is written to no more. Its
    connections are the control connections of the rack service.

    Ownership: made by the factory (type identifier 300007) for the rack proxy
    manager, which owns it. The DSP parameter proxies it had the DSP proxy
    manager create hold one user each for it; they are released when it goes.

    Thread: the online check, the current-value read and the file commands run
    on remote-command workers; the online-check lock keeps two checks apart and
    currentValueLock serialises current-value reads. The timer callback runs on
    the message thread and only queues commands: 15, and the online read's
    next attempt (OnlineReadRetries).

    Failures: every operation answers false with its log line; sizes the device
    reports are checked against the buffers before anything is read.
*/
class XDravikDSPDeviceProxy : public XDravikDeviceProxy,
                              public DesignHoldingProxy,
                              private DeviceDesignProcessor
{
public:
    /** The block a current-value read takes. */
    static constexpr int currentValueBlockBytes = 1048576;

    /** A schematic above this size is refused as a read error. */
    static constexpr juce::uint32 maxSchematicBytes = XDSPTavrinSchematic::maximumDataSize;

    /** The device files the file check watches. */
    static constexpr const char* reportPath = "/root/report";
    static constexpr const char* projectBackupPath = "/root/data/ProjectFileBackup.xml";
    static constexpr const char* lumoraConfigPath = "/root/data/LumoraConfig.xml";

    /** Takes over the identity (may be null). */
    explicit XDravikDSPDeviceProxy (std::unique_ptr<XDeviceID> identity);
    ~XDravikDSPDeviceProxy() override;

    //==============================================================================
    using XDravikDeviceProxy::XperformRemoteCommand;

    /** 6 online, 7 offline, 15 current values, 32 usage; others to the rack proxy. */
    bool XperformRemoteCommand (int command) override;

    /** 13 / 14: the design push without / with force. */
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                juce::var a5, juce::var a6, juce::var a7) override;

    /** 21 recall preset, 31 / 37 / 38 device file to a local file, 36
        sampling rate; 6 with the number of the online read's attempt (2 or
        3), which the timer queues after a failed one. */
    bool XperformRemoteCommand (int command, juce::var a1) override;

    /** 21 as above, then gives the answer the recall came with (a
        PresetRecall::Answer) the outcome: the device's own reply. */
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2) override;

    /** The rack behaviour, then: bit 0x20 cleared refreshes the connection,
        checks the files and reads current values; bit 0x80 cleared refreshes
        the connection dropping subscriptions. */
    bool XsetDeviceStatusFlags (juce::uint32 word) override;

    /** The compact check, then local flag 0x20 when MAIN_VER is older than the model's ANALOG_FW. */
    void XcheckFirmwareVersion() override;

    /** "Run" "/Dev/ClearData"; load state 3; the local presets go when it was sent. */
    bool XclearDeviceUserData() override;

    /** The six card words of the rack identity in their stored order: the Dante
        option card, the cards of slots 1 to 4 and the Dante card's type. Leaves
        the values as they were when the identity is not a rack identity. */
    void XgetDravikCardInfo (juce::int32& danteCard, juce::int32& slot1, juce::int32& slot2,
                             juce::int32& slot3, juce::int32& slot4, juce::int32& danteCardType) const;

    /** Once a second: queues command 15 every DSP_PERIODIC_READ + 2 s while
        online, and the online read's next attempt once its pause is over. */
    void XnetworkTimerCallback() override;

    //==============================================================================
    /** The online check; see the class comment. */
    bool xcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValues, bool updateCache);

    /** Sizes and hashes of the report, backup and touch-panel files; false only without a rack identity. */
    bool xupdateDeviceFileInfo (bool& changed);

    /** Reads the current-value block and applies it; true at once while another read runs. */
    bool xreadDeviceCurrentValues();

    /** Applies each "target:value" segment of the block to its DSP parameter proxy. */
    bool xapplyDeviceCurrentValueToDSPProxy (const juce::uint8* block, int length);

    /** Copies a device file to a local file (a folder there is refused); with
        unzip a zip archive gives its first entry. True when the file was written. */
    bool xreadDeviceFileToLocalFile (const juce::String& devicePath, const juce::String& localPath, bool unzip);

    /** Brings the device into step with a compiled design: uploads what
        differs in a fixed order, reads it back, updates the local copies, the
        cache files and the identity, then starts the netlist. */
    bool xloadDeviceNetlistPresetSchematic (XDSPTavrinNetlist* newNetlist, XDSPTavrinPreset* newPresets,
                                            XDSPTavrinSchematic* newSchematic,
                                            XDSPTavrin3rdPartyControlConfig* newConfig, bool loadLumoraConfig,
                                            const juce::String& deviceName, const juce::String& projectBackupFile,
                                            bool force);

    bool xreadDeviceUsageInfo();
    bool xsetDeviceSamplingRate (int rate);
    bool xperformDeviceOfflineAction();

    //==============================================================================
    /** Offline, the device's report no longer holds: it may come back emptied. */
    bool XsetOnlineFlag (bool online) override;

    DesignConfirmation& getDesignConfirmation() override               { return confirmation; }
    const DesignConfirmation& getDesignConfirmation() const override   { return confirmation; }

    /** The rack manager: a control or update connection to the device was
        just formed (DesignConfirmation::connectionFormed). On the thread that
        formed the connection; it only queues work. */
    void connectionFormed()                                 { confirmation.connectionFormed(); }

    bool XhasDeviceReport() const noexcept          { return deviceHasReport.load(); }
    bool XhasProjectBackup() const noexcept         { return deviceHasProjectBackup.load(); }
    bool XhasLumoraConfig() const noexcept          { return deviceHasLumoraConfig.load(); }

    /** Held for a moment by the manager before it dispatches the device's value updates. */
    juce::CriticalSection& getCurrentValueLock() noexcept   { return currentValueLock; }

    XDSPDravikNetlist& getNetlist() noexcept                { return netlist; }
    XDSPTavrinSchematic& getSchematic() noexcept            { return schematic; }
    XDSPDravikPreset& getPresets() noexcept                 { return presets; }

    /** The copy of the device's third-party control block that a push reads
        back (128 KiB, made at first use: most proxies never push). The
        thread that pushes. */
    XDSPDravik3rdPartyControlConfig& getThirdPartyConfig();

    int getSyncCounter() const noexcept                     { return syncCounter; }
    void setSyncCounter (int value) noexcept                { syncCounter = value; }
    int getNumOwnDSPProxies() const;

    /** The wait before a sampling rate; tests record it. */
    void setSleepFunction (std::function<void (int)> sleeper);

    /** The network-timer ticks between two attempts of the online read (5); tests shorten it. */
    void setOnlineRetryTicks (int ticks)                    { onlineRetries.setPauseTicks (ticks); }

protected:
    /** The rack's, then the local copies take the device key and core count. */
    void takeDefinition (const XDravikDeviceDefinition* definition) override;

    /** Reads the netlist, schematic and presets from their cache files; an
        identity hash its copy does not match is cleared, so that the online
        check reads that part from the device. */
    void readCacheFiles() override;

private:
    bool performOnline();

    /** Recalls the preset on a device that holds the design a project counts on. */
    bool recallPreset (int presetNumber);

    /** One attempt of the online read: load state 1 on success; after a
        failure the next attempt is left to the timer, and after the last the
        failure is logged (a device a project needs is read again later). */
    bool runOnlineAttempt();

    /** False when the proxy was retired meanwhile. */
    bool sleepFor (int milliseconds);
    bool checkFailed (const char* text);

    /** The online check's steps, while this proxy holds the online-check mark. */
    bool runOnlineCheck (bool forceRead, bool readCurrentValues, bool updateCache);

    /** A push step failed: logged, loading ends, the failure is noted; false. */
    bool pushFailed (const juce::String& text);

    /** Ends a failed push without a log line; false. */
    bool pushEnded (const juce::String& step);

    /** The failure of a push step, told by how the device's last request went. */
    DesignLoadFailure failureOf (const juce::String& step) const;

    /** The verification read of a load, which holds the online check mark
        (OnlineCheckHold): an online check that touches neither the identity
        nor the cache. */
    bool readBackDesign (bool forceRead);

    /** The online check of remote command 6; after a new connection, one
        that waits for a running check instead of skipping: that one may have
        read the device before it restarted. */
    bool checkOnline();

    // DesignConfirmation::Processor: the control connection, the online check.
    juce::uint64 currentConnection() const override;
    bool readDesignNow() override;
    bool queueDesignRead() override;
    DesignConfirmation::Hashes getRecordedDesign() const override;
    void setLoadStateWithAction (int state);
    int randomStartDelay (int period) const;

    juce::CriticalSection proxyListLock;
    XDSPDravikNetlist netlist;
    XDSPTavrinSchematic schematic;
    std::unique_ptr<XDSPDravik3rdPartyControlConfig> thirdPartyConfig;
    std::atomic<juce::uint64> definitionKey { 0 };
    XDSPDravikPreset presets;
    int syncCounter = 0;
    OnlineReadRetries onlineRetries;
    std::atomic<bool> currentValueReadInProgress { false };
    DesignConfirmation confirmation { *this };
    std::atomic<bool> deviceHasReport { false };
    std::atomic<bool> deviceHasProjectBackup { false };
    std::atomic<bool> deviceHasLumoraConfig { false };
    juce::Array<XDSPProxy*> ownDSPProxies;
    juce::CriticalSection currentValueLock;

    juce::CriticalSection sleepLock;
    std::function<void (int)> sleepFunction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikDSPDeviceProxy)
};
