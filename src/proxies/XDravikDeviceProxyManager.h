#pragma once

#include "proxies/DeviceProxyManagerBase.h"
#include "proxies/HeartbeatTurns.h"
#include "services/XDravikServiceListeners.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

/**
    Owns the proxies of the rack-protocol devices and turns what the rack
    service hears into them: heartbeats (duplicates dropped, new devices
    announced, device information asked for at most once in 10 s per proxy
    and host that sends its heartbeats, see HeartbeatTurns),
    the network data of a heartbeat, fetched device information (a proxy of
    the class the model's record names, refreshed by later reports and
    replaced when an offline device reports another model), status words,
    transfer progress and UDP test replies.

    Life: a process-wide singleton, created on first use; the application
    registers it with the rack service at start-up, unregisters it at
    shut-down and deletes it last of the proxy managers.

    Thread: reports arrive on the rack service's threads, several at a time;
    the offline removal runs on the message thread; lookups come from any
    thread. Listeners are told on the message thread (posted from the
    service's threads). Failures are logged and the report dropped.
*/
class XDravikDSPDeviceProxy;

class XDravikDeviceProxyManager final : public XDravikDeviceServiceListener,
                                        public DeviceProxyManagerBase
{
public:
    /** Heartbeats of one device closer than this are duplicates. */
    static constexpr juce::int64 duplicateHeartbeatMilliseconds = 100;

    /** A proxy's device information is asked for at most once in this time. */
    static constexpr juce::int64 informationIntervalMilliseconds = 10000;

    /** Proxies made from heartbeat data whose device has not answered yet:
        at most this many per host that sent the heartbeats (the datagram's
        sender; the address the heartbeat names when that is unknown), so
        that hosts forging heartbeats cannot keep others' devices out... */
    static constexpr int maximumUnconfirmedPerHost = 64;

    /** ...and this many in all, to bound what forged heartbeats cost... */
    static constexpr int maximumUnconfirmedDevices = 4096;

    /** ...and one not heard for this long is removed, as no device may be
        behind it any more. One that keeps beating stays, its tile with it,
        however long it does not answer. */
    static constexpr juce::int64 unconfirmedLifetimeMilliseconds = 60000;

    /** The instance, created on first use. Any thread. */
    static XDravikDeviceProxyManager* XgetInstance();

    /** Deletes the instance, if there is one. Message thread, at shut-down. */
    static void XdeleteInstance();

    ~XDravikDeviceProxyManager() override;

    //==============================================================================
    /** duplicate: the key's last accepted heartbeat from the same host came
        less than 100 ms ago. Otherwise newDevice and informationDue for a key
        without proxy, and informationDue alone when more than 10 s passed
        since it was last due for that host: heartbeats from another host,
        naming the same device, take no turn of the device's own. A key that
        names no device (DeviceProxyManagerBase::namesNoDevice) is taken as
        a duplicate, with one line. */
    void XDeviceHeartBeatReceived (juce::uint64 key, bool& duplicate, bool& newDevice, bool& informationDue) override;

    /** The heartbeat data of a new device: an offline proxy without name, its
        MAC taken from the key's low 48 bits. Nothing for an empty model, nor
        once the key has a proxy (another heartbeat of the device, handled at
        the same time, made it), nor while the heartbeat's host or all hosts
        have as many such proxies waiting for their device's answer as
        allowed: anyone may send heartbeats (one rate-limited line per
        address). Such proxies whose device has not been heard for their
        lifetime are removed first. */
    void XDeviceNetworkInfoReceived (juce::uint64 key, const juce::String& model, const juce::String& ipText,
                                     const juce::String& gatewayText, const juce::String& maskText, bool dhcp) override;

    /** The device information could not be read: the proxy takes the
        heartbeat's network settings and is marked out of step (load state 2). */
    void XDeviceInfoRequestFailed (juce::uint64 key, const juce::String& ipText, const juce::String& gatewayText,
                                   const juce::String& maskText, bool dhcp) override;

    /** The proxy goes (or stays) online and stores the status word; nothing
        happens for a proxy made from heartbeat data whose device has not
        answered its information read yet, nor for a status delivered from
        the network (DatagramSource) by another host than the address the
        device is listed at (ListedSource, which logs it). */
    void XDeviceStatusReceived (juce::uint64 key, juce::int32 status) override;

    void XDeviceLocalProgressUpdate (juce::uint64 key, bool starting, bool stepFinished, const juce::String& text,
                                     double fraction) override;

    /** Creates, replaces or refreshes the key's proxy from a report, announces
        it (added or updated), queues the online read (command 6) of an online
        proxy that is out of step, and sets its online state. A key that
        names no device is refused (refuseKeyOfNoDevice). */
    void XDeviceInfoReceived (juce::uint64 key, const XDravikDeviceID* identity, bool online) override;

    void XDeviceUdpTestResponse (juce::uint64 key) override;

    /** Called before pushed values are dispatched: waits while a current-value
        read of the key's rack DSP proxy runs, so that older values read
        there do not overwrite the pushed ones. */
    void XDeviceUpdateReceived (juce::uint64 key) override;

    /** A new connection to the device: a rack DSP device proxy hears of it
        (XDravikDSPDeviceProxy::connectionFormed). */
    void deviceConnectionFormed (juce::uint64 key) override;

    /** Appends every rack DSP proxy (valid until removed); true when the
        array holds at least one entry afterwards. Any thread. */
    bool XgetDSPDeviceProxyList (juce::Array<XDravikDSPDeviceProxy*>& proxies) const;

    /** The address and control port of the key's proxy, once its device has
        answered an information fetch; false before and without proxy. */
    bool XgetKnownDeviceEndpoint (juce::uint64 key, juce::String& ipText, int& controlPort) override;

private:
    XDravikDeviceProxyManager();

    void keyRemoved (juce::uint64 key) override;

    HeartbeatTurns heartbeatTurns { duplicateHeartbeatMilliseconds, informationIntervalMilliseconds };

    /** Under the lock: forgets the key's unconfirmed entry, if it has one. */
    void forgetUnconfirmed (juce::uint64 key);

    /** Under the lock: the key's unconfirmed entry, if it has one, was heard at the time. */
    void noteHeard (juce::uint64 key, juce::int64 time);

    /** Under the lock: forgets the entries not heard for their lifetime and
        gives their keys, whose proxies are to be removed. */
    std::vector<juce::uint64> takeExpiredUnconfirmed (juce::int64 time);

    /** Removes the key's proxy while its device has never answered. No lock held. */
    void removeUnanswered (juce::uint64 key);

    struct Unconfirmed
    {
        juce::String host;
        juce::int64 lastHeard = 0;
    };

    std::unordered_map<juce::uint64, Unconfirmed> unconfirmedKeys;
    std::map<juce::String, int> unconfirmedByHost;
    std::set<std::pair<juce::int64, juce::uint64>> unconfirmedByLastHeard;   // (last heard, key), longest quiet first
};
