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

    /** Anyone may send device information: one address brings at most this
        many new devices within newDevicePeriodMilliseconds (a device has one
        address; more is a forger's flood). */
    static constexpr int maximumNewDevicesPerAddress = 8;
    static constexpr juce::int64 newDevicePeriodMilliseconds = 10000;

    /** The instance, created on first use. Any thread. */
    static XHalvoranDeviceProxyManager* XgetInstance();

    /** Deletes the instance, if there is one. Message thread, at shut-down. */
    static void XdeleteInstance();

    ~XHalvoranDeviceProxyManager() override;

    //==============================================================================
    /** A known proxy (online, or with bit 0x0001 clear) takes the status and
        goes online; otherwise the heartbeat counts as missed information. A
        key that names no device (DeviceProxyManagerBase::namesNoDevice) is
        dropped, with one line. */
    void XDeviceHeartBeatReceived (juce::uint64 key, juce::uint16 status) override;

    void XDeviceLocalProgressUpdate (juce::uint64 key, bool first, bool last, const juce::String& caption,
                                     double fraction) override;

    /** Creates, replaces or refreshes the key's proxy from a report, announces
        a new one and sets its online state. A report of a new device from the
        network is dropped, with one rate-limited line per address, once its
        address has brought maximumNewDevicesPerAddress new devices in the
        period. A key that names no device is refused (refuseKeyOfNoDevice). */
    void XDeviceInfoReceived (juce::uint64 key, const XDeviceID* identity, bool online) override;

    /** A compact DSP proxy of the key reads its current values at once, on
        the calling service thread; other proxies ignore it. */
    void XDeviceValuesChanged (juce::uint64 key) override;

    /** A compact DSP proxy of the key queues its online check (command 8). */
    void XDeviceReadRequestReceived (juce::uint64 key) override;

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

    /** The address of the key's proxy; false without proxy or address. */
    bool XgetKnownDeviceAddress (juce::uint64 key, juce::String& ipText) override;

    //==============================================================================
    /** Heartbeats counted for the key since it last had a usable proxy. */
    int getMissedInformationCount (juce::uint64 key) const;

private:
    XHalvoranDeviceProxyManager();

    void keyRemoved (juce::uint64 key) override;
    static bool isPowerOfTwo (int value) noexcept;

    /** Whether a broadcast request may go now; notes it when it may. */
    bool takeInformationRequestTurn();

    /** Whether the address may bring one more new device now; counts it when it may. */
    bool takeNewDeviceTurn (const juce::String& address);

    struct NewDeviceCount
    {
        juce::int64 periodStart = 0;
        int count = 0;
    };

    std::unordered_map<juce::uint64, int> missedInfoCounts;
    juce::int64 lastInformationRequest = 0;     // under the lock; 0: none yet
    std::unordered_map<juce::String, NewDeviceCount> newDevicesByAddress;   // under the lock
};
