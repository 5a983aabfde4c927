#pragma once

#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrin3rdPartyControlConfig.h"
#include "model/XDSPTavrinSchematic.h"
#include "proxies/CompactDeviceLink.h"
#include "proxies/DesignHoldingProxy.h"
#include "proxies/DeviceDesignProcessor.h"
#include "proxies/OnlineReadRetries.h"
#include "proxies/XHalvoranDeviceProxy.h"

#include <atomic>
#include <memory>
#include <vector>

class XDSPProxy;

/**
    The proxy of a compact DSP processor. Over the compact device proxy it
    keeps local copies of the device's netlist, schematic, 70 presets and
    third-party configuration with their cache files, and runs the family's
    three DSP jobs: the online check (read what differs from the copies and
    the identity's hashes, then the current values), the push of a compiled
    design with read-back verification, and the current-value refresh, which
    feeds the DSP parameter proxies. While a project maps it or counts on its
    design (DesignHoldingProxy), what it reported holds for the connection it
    was reported on: a device connected to anew in design mode reads its design
    again, and online a write goes only on a connection the design was
    confirmed on, a device found without it being written to no more. Its
    connections close when idle, so a restart is told by its heartbeats: a
    device heard again after a restart's silence reads its design again, and
    so does one connected to anew or that dropped a connection the
    application held, which may have come back emptied without missing a
    beat.

    Ownership: the factory makes it (type identifier 300002, context: the
    identity it takes over); the compact proxy manager owns it. It holds one
    user count on each DSP parameter proxy it had made, and drops them when
    it goes.

    Thread: the online check and the push run on remote-command workers; the
    online-check lock keeps two checks apart. Current-value reads come from a
    worker or the service thread; a second read while one runs returns at
    once. The tick runs on the message thread. Failures are logged and
    answered false; the device keeps what was loaded before the failing step.
*/
class XHalvoranDSPDeviceProxy : public XHalvoranDeviceProxy,
                                public DesignHoldingProxy,
                                private DeviceDesignProcessor
{
public:
    /** Presets a compact device holds. */
    static constexpr int numPresets = XDSPHalvoranPreset::compactPresetCount;

    /** NETLIST_SIZE after every netlist read or push. */
    static constexpr juce::uint32 netlistInfoSize = 4096;

    /** A device size that means "nothing loaded". */
    static constexpr juce::uint32 emptySize = 0xFFFFFFFF;

    /** Schematics larger than this are refused as read errors. */
    static constexpr juce::uint32 maximumSchematicSize = XDSPTavrinSchematic::maximumDataSize;

    /** Where the current values start in a value block, and how many there can be. */
    static constexpr int currentValueOffset = 4608;
    static constexpr int maximumValues = 4094;

    /** CPU action that makes the device take the pushed design. */
    static constexpr juce::uint16 initialiseAction = 80;

    /** Ticks of silence after which a device heard again may have restarted:
        as many as take a silent device offline under the default tolerance,
        which reads it whole when it comes back. */
    static constexpr int restartSilenceTicks = 4;

    explicit XHalvoranDSPDeviceProxy (std::unique_ptr<XDeviceID> identity);
    ~XHalvoranDSPDeviceProxy() override;

    //==============================================================================
    using XHalvoranDeviceProxy::XperformRemoteCommand;

    /** 6 online (full read, up to 3 tries, see OnlineReadRetries; the
        parameters of a device a project counts on come online once its design
        is found on it), 7 offline, 8 one check, 15 current values. */
    bool XperformRemoteCommand (int command) override;

    /** 21 recalls the preset, on a device that holds the design a project
        counts on (admitParameterWrite); 6 with the number of the online
        read's attempt (2 or 3), which the timer queues after a failed one. */
    bool XperformRemoteCommand (int command, juce::var a1) override;

    /** 21 as above, then gives the answer the recall came with (a
        PresetRecall::Answer) the outcome: the device's own reply. */
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2) override;

    /** 13 and 14 push netlist, schematic, presets, configuration and name (14 forced). */
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                juce::var a5) override;

    /** The compact tick, the online read's next attempt once its pause is
        over, then the periodic current-value refresh; it also counts the
        ticks the device has been silent. Message thread. */
    void XnetworkTimerCallback() override;

    /** A report of the device, taken as the compact proxy takes it. Beyond
        that, a device still counted online that is heard again after
        restartSilenceTicks of silence may have restarted, its connections
        gone with it: its design is read again
        (DesignConfirmation::processorReturned); so is one heard after it
        dropped a connection (connectionDropped). On the reporting thread; it
        only queues work. */
    void XsetDeviceOnlineStatus (bool online) override;

    //==============================================================================
    bool xcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValues, bool updateCache);
    bool xloadDeviceNetlistPresetSchematic (XDSPTavrinNetlist* netlist, XDSPTavrinPreset* presets,
                                            XDSPTavrinSchematic* schematic, XDSPTavrin3rdPartyControlConfig* config,
                                            const juce::String& deviceName, bool force);
    bool xreadDeviceCurrentValues();
    bool xapplyDeviceCurrentValueToDSPProxy (const juce::uint8* block);
    void xreleaseOwnDSPProxies();

    //==============================================================================
    /** Offline, the device's report no longer holds: it may come back emptied. */
    bool XsetOnlineFlag (bool online) override;

    /** The compact clear; what the device reported of its design then no
        longer holds, so the next load sends every preset again. */
    bool XclearDeviceUserData() override;

    DesignConfirmation& getDesignConfirmation() override               { return confirmation; }
    const DesignConfirmation& getDesignConfirmation() const override   { return confirmation; }

    /** The compact manager: a request formed a new connection to the device.
        Compact connections close when idle, so while a project counts on the
        design a new one is taken as the device heard again after a restart
        (DesignConfirmation::processorReturned): its design is read again,
        its controls standing until the read finds it lost, so a device that
        dropped its connection and came back emptied without a beat gap is
        noticed. Otherwise DesignConfirmation::connectionFormed. On the
        requesting thread; it only queues work. */
    void connectionFormed();

    /** The compact manager: the device closed a connection the application
        held between requests, as one that restarts or is cleared does; it may
        come back at once, emptied, without missing a beat. At its next
        heartbeat it is taken as connected to anew (connectionFormed): while a
        project counts on the design it is read again then, on a new
        connection. Not before: a device still restarting would refuse the
        connect, and its endpoint would be blocked past its return. On the
        network timer's thread; it only marks the device. */
    void connectionDropped() noexcept                          { dropReadDue = true; }

    const XDSPHalvoranNetlist& getNetlist() const noexcept     { return *netlist; }
    const XDSPTavrinSchematic& getSchematic() const noexcept   { return *schematic; }
    XDSPHalvoranPreset& getPresets() noexcept                  { return *presets; }
    int getSyncCounter() const noexcept                        { return syncCounter.load(); }
    int getNumOwnDSPProxies() const;

    /** Replaces the device link (tests record the requests). */
    void setLink (std::shared_ptr<CompactDeviceLink> newLink);

    /** The network-timer ticks after a failed online try of command 6 (5); tests shorten it. */
    void setOnlineRetryTicks (int ticks)                       { onlineRetries.setPauseTicks (ticks); }

protected:
    /** The compact proxy's, then the local copies take the device key and core count. */
    void takeDefinition (const XDravikDeviceDefinition* definition) override;

    /** Reads the netlist, schematic and presets from their cache files; an
        identity hash its copy does not match is cleared, so that the online
        check reads that part from the device. */
    void readCacheFiles() override;

private:
    /** Recalls the preset on a device that holds the design a project counts on. */
    bool recallPreset (int presetNumber);

    /** One try of the online read: load state 1 on success; after a failure
        the next try is left to the timer, and after the last the failure is
        logged (a device a project needs is read again later). */
    bool runOnlineAttempt();

    /** The online check of remote command 6; after a new connection, one
        that waits for a running check instead of skipping: that one may have
        read the device before it restarted. */
    bool checkOnline();

    // DesignConfirmation::Processor: the compact service's connection; a
    // read of the design asks for the netlist and schematic information only.
    juce::uint64 currentConnection() const override;
    bool readDesignNow() override;
    bool queueDesignRead() override;
    DesignConfirmation::Hashes getRecordedDesign() const override;

    bool runOnlineCheck (XHalvoranDeviceID& device, bool forceRead, bool readCurrentValues, bool updateCache);
    bool push (XHalvoranDeviceID& device, XDSPTavrinNetlist& newNetlist, XDSPTavrinPreset& newPresets,
               XDSPTavrinSchematic& newSchematic, XDSPTavrin3rdPartyControlConfig& newConfig,
               const juce::String& deviceName, bool force);
    bool finishPush (XHalvoranDeviceID& device, const std::array<juce::uint8, numPresets>& mask,
                     const juce::String& deviceName, bool loadNetlist);
    /** A push step failed: logged, loading ends, the failure is noted; false. */
    bool failLoading (const juce::String& step);

    /** The verification read of a load, which holds the online check mark
        (OnlineCheckHold): an online check that touches neither the identity
        nor the cache. */
    bool readBackDesign (XHalvoranDeviceID& device, bool forceRead);
    void setFailedLoadState (int state);
    int randomStartDelay (int period) const;
    std::shared_ptr<CompactDeviceLink> getLink() const;
    juce::uint64 deviceKey() const;

    mutable juce::CriticalSection proxyListLock;
    XDSPHalvoranNetlist::Ptr netlist;
    XDSPTavrinSchematic::Ptr schematic;
    XDSPHalvoran3rdPartyControlConfig::Ptr thirdPartyConfig;
    XDSPHalvoranPreset::Ptr presets;
    std::atomic<int> syncCounter { 0 };
    std::atomic<int> silentTicks { 0 };
    std::atomic<bool> dropReadDue { false };
    std::atomic<bool> currentValueReadInProgress { false };
    DesignConfirmation confirmation { *this };
    std::vector<XDSPProxy*> ownDSPProxies;

    mutable juce::CriticalSection linkLock;
    std::shared_ptr<CompactDeviceLink> link;
    OnlineReadRetries onlineRetries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XHalvoranDSPDeviceProxy)
};
