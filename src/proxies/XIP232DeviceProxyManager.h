#pragma once

#include "proxies/DeviceProxyManagerBase.h"
#include "services/XIP232DeviceServiceListener.h"

/**
    Owns the serial-bridge proxies, one per device key, and keeps them in
    step with the serial-bridge service's discovery replies: a first reply
    creates the proxy (announced as added), later ones refresh its identity
    (not announced), and every reply sets its online state and its load state
    (1 online, 0 offline). Bridges have no model: a key keeps its proxy until
    it is removed as offline or the manager goes.

    Life: a process-wide singleton, created on first use; the application
    registers it with the serial-bridge service at start-up, unregisters it
    at shut-down and deletes it first of the proxy managers.

    Thread: replies arrive on the service's processor threads, several at a
    time; the offline removal runs on the message thread; lookups come from
    any thread. A new proxy is announced on the message thread (posted from
    the service's threads). Failures are logged and the reply dropped.
*/
class XIP232DeviceProxyManager final : public XIP232DeviceServiceListener,
                                       public DeviceProxyManagerBase
{
public:
    /** The factory identifier of the serial-bridge proxy. */
    static constexpr int proxyTypeID = 300010;

    /** The instance, created on first use. Any thread. */
    static XIP232DeviceProxyManager* XgetInstance();

    /** Deletes the instance, if there is one. Message thread, at shut-down. */
    static void XdeleteInstance();

    ~XIP232DeviceProxyManager() override;

    /** Creates or refreshes the key's proxy from the reply, then sets its
        online and load states. A key that names no device is refused
        (refuseKeyOfNoDevice). */
    void XDeviceInfoReceived (juce::uint64 key, const XIP232DeviceID* identity, bool online) override;

private:
    XIP232DeviceProxyManager();
};
