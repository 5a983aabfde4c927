#pragma once

#include <juce_core/juce_core.h>

class XDravikDeviceID;

/**
    Hears what the rack-device service learns about rack devices: heartbeats,
    their network data, fetched device information, status, transfer progress,
    UDP test responses, pushed updates and new connections. The rack-device
    proxy manager is the one listener; it registers at start-up and leaves at
    shut-down.

    Called from the last registered listener to the first, on the threads that
    deliver the messages: UDP processor threads (several at a time), TCP
    connection threads and the callers of the service's requests. A listener
    must not add or remove listeners from inside a call.
*/
class XDravikDeviceServiceListener
{
public:
    virtual ~XDravikDeviceServiceListener() = default;

    /** A heartbeat addressed to the computer came from deviceId. The three
        flags start false; any listener may set them: skip drops the heartbeat,
        announce asks for XDeviceNetworkInfoReceived, fetchInformation for the
        device's full information over TCP. */
    virtual void XDeviceHeartBeatReceived (juce::uint64 deviceId, bool& skip, bool& announce, bool& fetchInformation) = 0;

    /** The network data a heartbeat carries, for a device a listener asked to announce. */
    virtual void XDeviceNetworkInfoReceived (juce::uint64 deviceId, const juce::String& model, const juce::String& ipText,
                                             const juce::String& gatewayText, const juce::String& subnetMaskText,
                                             bool dhcp) = 0;

    /** Fetching the device's information at the address and control port
        the heartbeat named failed; the heartbeat's network data. */
    virtual void XDeviceInfoRequestFailed (juce::uint64 deviceId, const juce::String& ipText, int controlPort,
                                           const juce::String& gatewayText, const juce::String& subnetMaskText,
                                           bool dhcp) = 0;

    /** The status word of every heartbeat that was not skipped, reported last. */
    virtual void XDeviceStatusReceived (juce::uint64 deviceId, juce::int32 status) = 0;

    /** Progress of a transfer to or from the device: starting before it
        begins, stepFinished when a step has succeeded, fraction 0.0 to 1.0. */
    virtual void XDeviceLocalProgressUpdate (juce::uint64 deviceId, bool starting, bool stepFinished,
                                             const juce::String& statusText, double fraction) = 0;

    /** A device-information reply addressed to the computer. identity belongs
        to the caller and ends when the call returns: copy what is kept.
        fromReply is true from the service. */
    virtual void XDeviceInfoReceived (juce::uint64 deviceId, const XDravikDeviceID* identity, bool fromReply) = 0;

    /** A UDP test response addressed to the computer came from deviceId. */
    virtual void XDeviceUdpTestResponse (juce::uint64 deviceId) = 0;

    /** The device pushed values ("Update" or "UpdateStr"); called before they
        are handed to the DSP service listeners. */
    virtual void XDeviceUpdateReceived (juce::uint64 deviceId) = 0;

    /** The service formed a new control or update connection to the device,
        before anything was sent on it: a device that restarted is connected
        to anew. Called on the thread that formed it, which waits: nothing
        here may wait for the network or make a request of the device. Does
        nothing unless overridden. */
    virtual void deviceConnectionFormed (juce::uint64 deviceId)
    {
        juce::ignoreUnused (deviceId);
    }

    /** Where a known device was last confirmed: its address and control port.
        False (the default) for a device the listener does not know; a report
        naming another address then needs the device's confirmation. */
    virtual bool XgetKnownDeviceEndpoint (juce::uint64 deviceId, juce::String& ipText, int& controlPort)
    {
        juce::ignoreUnused (deviceId, ipText, controlPort);
        return false;
    }
};

//==============================================================================
/**
    Hears the parameter values rack devices push, and tells the service which
    targets to subscribe when it opens a device's update connection. The DSP
    proxy manager is the one listener; it registers when it is created and
    leaves at shut-down.

    Called from the last registered listener to the first, on TCP connection
    threads and on the threads of the service's callers.
*/
class XDravikDSPServiceListener
{
public:
    virtual ~XDravikDSPServiceListener() = default;

    /** One pushed value: the device, the 64-bit key of the target text and
        the value text (empty when the device sent none). */
    virtual void XDSPDravikDataUpdated (juce::uint64 deviceId, juce::uint64 targetKey, const juce::String& value) = 0;

    /** Appends the target texts subscribed on the device. Adds nothing unless overridden. */
    virtual void XgetDeviceSubscriptionList (juce::uint64 deviceId, juce::StringArray& targets)
    {
        juce::ignoreUnused (deviceId, targets);
    }
};

//==============================================================================
/**
    Would act on the two requests a rack device may broadcast to the computer:
    a reset and a new network setting.

    The application implements and registers none, and must keep it so: these
    requests come by UDP from any host and name the computer only by a MAC text
    that anyone on the network can read from its own broadcasts, so nothing
    they carry may be acted on. Tests register one to see what the service
    would pass on.

    Called on UDP processor threads.
*/
class XDravikControlCommandListener
{
public:
    virtual ~XDravikControlCommandListener() = default;

    /** The first accepted reset request of the process. */
    virtual void resetRequested() = 0;

    /** An accepted network-setting request. The addresses are 32-bit values
        in network byte order (in memory, the first number of the dotted form
        comes first). */
    virtual void ethernetSetupRequested (const juce::uint32& ipAddress, const juce::uint32& gateway,
                                         const juce::uint32& subnetMask, const bool& dhcp,
                                         const juce::uint32& dnsServer) = 0;
};
