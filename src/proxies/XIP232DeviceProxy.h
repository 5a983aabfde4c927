#pragma once

#include "proxies/XDeviceProxy.h"

class XIP232DeviceID;

/**
    The online representative of one serial bridge: a device proxy with a
    longer heartbeat grace (ten network-timer ticks on top of the setting),
    its own online announcement ("N"), its own image, and one remote command,
    22, which sends a new bridge configuration through the serial-bridge
    service.

    Ownership: the factory makes it (type identifier 300010, context: the
    identity it takes over); the serial-bridge proxy manager owns it.

    Thread: reports arrive on the serial-bridge service's threads, command 22
    runs on a pooled worker (or the caller's thread), ticks on the message
    thread. Failures: command 22 answers false for an argument that is not a
    serial-bridge record or when the service cannot send; other commands are
    refused by the base with its log line.
*/
class XIP232DeviceProxy : public XDeviceProxy
{
public:
    /** The remote command that sends a bridge configuration. */
    static constexpr int sendConfigurationCommand = 22;

    /** Ticks a bridge stays online beyond the setting after its last report. */
    static constexpr int bridgeHeartbeatGrace = 10;

    /** Takes over the identity (may be null). */
    explicit XIP232DeviceProxy (std::unique_ptr<XDeviceID> identity);
    ~XIP232DeviceProxy() override;

    using XBaseProxy::XperformRemoteCommand;

    /** Command 22 with a serial-bridge record: sends it; other numbers go to the base. */
    bool XperformRemoteCommand (int command, juce::var a1) override;

    /** Stores the flag; on a change sends "N" and answers true. */
    bool XsetOnlineFlag (bool online) override;

    /** "device_ip232_png". */
    juce::String XgetDeviceTypeName() const override;

    /** Sends the record's bridge configuration on the caller's thread; the service's result. */
    bool XsendIP232Config (const XIP232DeviceID& configuration);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XIP232DeviceProxy)
};
