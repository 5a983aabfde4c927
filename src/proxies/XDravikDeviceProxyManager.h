#pragma once

#include "proxies/DeviceProxyManagerBase.h"
#include "proxies/HeartbeatTurns.h"
#include "services/XDravikServiceListeners.h"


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
        MAC taken from the key's low 48 bits, unconfirmed until the device
        answers its information read (UnconfirmedDevices: counted against
        the host that sent the heartbeat, the address it names when that is
        unknown; reading no cache file; left out of the known-device list).
        Nothing for an empty model, nor once the key has a proxy (another
        heartbeat of the device, handled at the same time, made it), nor
        while the heartbeat's host or all hosts have as many devices waiting
        as allowed: anyone may send heartbeats (one rate-limited line per
        host). Unconfirmed proxies whose device has not been heard for their
        lifetime are removed first. */
    void XDeviceNetworkInfoReceived (juce::uint64 key, const juce::String& model, const juce::String& ipText,
                                     const juce::String& gatewayText, const juce::String& maskText, bool dhcp) override;

    /** The device information could not be read: the proxy takes the
        heartbeat's network settings and is marked out of step (load state 2).
        Nothing changes for a device known at another address or control
        port: it answered there, perhaps while this read waited. */
    void XDeviceInfoRequestFailed (juce::uint64 key, const juce::String& ipText, int controlPort,
                                   const juce::String& gatewayText, const juce::String& maskText, bool dhcp) override;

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
        proxy that is out of step, and sets its online state. A report with a
        control port is the device's answer: an unconfirmed proxy is
        confirmed by it. A key that names no device is refused
        (refuseKeyOfNoDevice). */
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

    /** The report road of XDeviceInfoReceived; unconfirmedReport for heartbeat data. */
    void receiveReport (juce::uint64 key, const XDravikDeviceID& identity, bool online, bool unconfirmedReport);

    HeartbeatTurns heartbeatTurns { duplicateHeartbeatMilliseconds, informationIntervalMilliseconds };
};
