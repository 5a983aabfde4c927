#pragma once

#include "proxies/DeviceProxyManagerBase.h"
#include "services/XHalvoranServiceListeners.h"

#include <unordered_map>

/**
    Owns the proxies of the compact-protocol devices (compact DSP devices,
    panels, site managers) and turns what the compact service hears into them:
    heartbeats keep a known proxy online, and a device without a usable proxy
    is asked for its information again (on missed heartbeats 1, 2, 4 ... 128,
    then every 128th), the request being one broadcast that every device
    answers, at most once per heartbeat period for all devices together;
    device information creates a proxy of the class the
    model's record names, refreshes it later, or replaces an offline proxy of
    another model; progress and UDP test replies reach the proxy.

    Anyone on the network can send device information: a device it names
    that is not known yet is listed at once, but offline and unconfirmed
    (UnconfirmedDevices, counted against the host that sent the report,
    whatever address it names): it reads no cache file, opens no connection
    and stays out of the known-device list until the compact service has
    seen it answer a TCP test at the address it reported (the service asks
    takeConfirmationTurn) and passes its report on. Heartbeats and repeated
    information only keep it from being forgotten.

    Life: a process-wide singleton, created on first use; the application
    registers it with the compact service at start-up, unregisters it at
    shut-down and deletes it after the serial-bridge manager.

    Thread: reports arrive on the compact service's threads, several at a
    time; the offline removal runs on the message thread; lookups come from
    any thread. A new proxy is announced on the message thread (posted from
    the service's threads); a refreshed one is not announced. Failures are logged and the
    report dropped.
*/
class XHalvoranDeviceProxyManager final : public XHalvoranDeviceServiceListener,
                                          public DeviceProxyManagerBase
{
public:
    /** Status bit of a heartbeat: the device information is wanted again. */
    static constexpr juce::uint16 informationMissingBit = 0x0001;

    /** The devices' heartbeat period: the information request, a broadcast, goes out at most this often. */
    static constexpr juce::int64 informationRequestSpacingMilliseconds = 1000;

    /** Keys whose missed information is counted at most. Anyone can send
        heartbeats naming new keys without end: a new key beyond this many
        empties the counts, which only starts every count again at one (the
        requests stay spaced by the period). */
    static constexpr size_t maximumCountedKeys = 4096;

    /** The instance, created on first use. Any thread. */
    static XHalvoranDeviceProxyManager* XgetInstance();

    /** Deletes the instance, if there is one. Message thread, at shut-down. */
    static void XdeleteInstance();

    ~XHalvoranDeviceProxyManager() override;

    //==============================================================================
    /** A known proxy (online, or with bit 0x0001 clear) takes the status and
        goes online; otherwise the heartbeat counts as missed information,
        and for an unconfirmed proxy it notes only that the device was heard.
        A key that names no device (DeviceProxyManagerBase::namesNoDevice) is
        dropped, with one line. */
    void XDeviceHeartBeatReceived (juce::uint64 key, juce::uint16 status) override;

    void XDeviceLocalProgressUpdate (juce::uint64 key, bool first, bool last, const juce::String& caption,
                                     double fraction) override;

    /** Creates, replaces or refreshes the key's proxy from a report, announces
        a new one and sets its online state. A report from the network
        (DatagramSource) of a key without proxy makes an unconfirmed one,
        offline, unless the sending host or all hosts have as many waiting as
        allowed (one line limited by host); for an unconfirmed proxy it only
        notes the device heard. A report from elsewhere (the known-device
        list, or the service once the device answered its test) confirms an
        unconfirmed proxy, announced as updated. A key that names no device
        is refused (refuseKeyOfNoDevice). */
    void XDeviceInfoReceived (juce::uint64 key, const XDeviceID* identity, bool online) override;

    /** A compact DSP proxy of the key reads its current values at once, on
        the calling service thread; other proxies, and unconfirmed ones,
        ignore it. */
    void XDeviceValuesChanged (juce::uint64 key) override;

    /** A compact DSP proxy of the key queues its online check (command 8);
        not an unconfirmed one. */
    void XDeviceReadRequestReceived (juce::uint64 key) override;

    /** Whether the key's unconfirmed device is due a TCP test now: once when
        its first report made it, then at most once per
        UnconfirmedDevices::testIntervalMilliseconds. False for any other key. */
    bool takeConfirmationTurn (juce::uint64 key) override;

    /** Never called by the service; nothing happens. */
    void XPCConfigReceived() override;
    void XControlFirmwareReceived() override;
    void XFrontPanelFlashRequest (bool on) override;

    void XDeviceUdpTestReplyReceived (juce::uint64 key) override;

    /** A new connection to the device: a compact DSP device proxy hears of it
        (XHalvoranDSPDeviceProxy::connectionFormed). */
    void deviceConnectionFormed (juce::uint64 key) override;

    /** The device at the address dropped a connection: every compact DSP
        device proxy of that address hears of it
        (XHalvoranDSPDeviceProxy::connectionDropped). */
    void deviceConnectionDropped (const juce::String& ipText) override;

    /** The address of the key's proxy; false without proxy or address, and
        for an unconfirmed one. */
    bool XgetKnownDeviceAddress (juce::uint64 key, juce::String& ipText) override;

    //==============================================================================
    /** Heartbeats counted for the key since it last had a usable proxy. */
    int getMissedInformationCount (juce::uint64 key) const;

    /** The keys whose missed information is counted now (at most maximumCountedKeys). */
    size_t getNumCountedKeys() const;

private:
    XHalvoranDeviceProxyManager();

    void keyRemoved (juce::uint64 key) override;
    static bool isPowerOfTwo (int value) noexcept;

    /** Whether a broadcast request may go now; notes it when it may. */
    bool takeInformationRequestTurn();

    /** A report from the network of a key without proxy: an unconfirmed proxy, when admitted. */
    void receiveUnconfirmed (juce::uint64 key, const XDeviceID& identity, const juce::String& host);

    std::unordered_map<juce::uint64, int> missedInfoCounts;
    juce::int64 lastInformationRequest = 0;     // under the lock; 0: none yet
};
