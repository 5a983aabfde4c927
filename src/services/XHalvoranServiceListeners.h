#pragma once

#include <juce_core/juce_core.h>

class DSPParameterView;
class XDeviceID;

/**
    Hears what the compact-device service learns about compact devices:
    heartbeats, device information, notices that a device's values are to be
    read again, UDP test replies, the progress of data transfers, new
    connections and connections the device dropped. The
    compact-device proxy manager is the one listener; it registers at start-up
    and leaves at shut-down.

    Devices are named by their key: the frame's source MAC read as a 48-bit
    number, first byte most significant.

    Called from the last registered listener to the first, on the thread that
    handles the frame: UDP processor threads, several at a time, and the
    callers of the service's transfers (a dropped connection: the network
    timer's thread). A listener guards its own state and
    must not add or remove listeners from inside a call.
*/
class XHalvoranDeviceServiceListener
{
public:
    virtual ~XHalvoranDeviceServiceListener() = default;

    /** A heartbeat (CPU command 0x8000) came; status is its sequence field. */
    virtual void XDeviceHeartBeatReceived (juce::uint64 deviceKey, juce::uint16 status) = 0;

    /** Progress of a data transfer, after every segment: first and last mark
        the ends, fraction runs from 0.0 to 1.0. */
    virtual void XDeviceLocalProgressUpdate (juce::uint64 deviceKey, bool first, bool last,
                                             const juce::String& caption, double fraction) = 0;

    /** Device information (0x800E) whose content names its sender. identity
        is a compact identity that belongs to the caller and ends when the call
        returns: copy what is kept. online is always true. */
    virtual void XDeviceInfoReceived (juce::uint64 deviceKey, const XDeviceID* identity, bool online) = 0;

    /** The device's values are to be read again at once (0x8002). */
    virtual void XDeviceValuesChanged (juce::uint64 deviceKey) = 0;

    /** The same notice, to be answered by a queued read (0x8035). */
    virtual void XDeviceReadRequestReceived (juce::uint64 deviceKey) = 0;

    /** Never called by the service. */
    virtual void XPCConfigReceived() = 0;

    /** Never called by the service. */
    virtual void XControlFirmwareReceived() = 0;

    /** Never called by the service. */
    virtual void XFrontPanelFlashRequest (bool on) = 0;

    /** The reply to a UDP test (0x8037) came from the device. */
    virtual void XDeviceUdpTestReplyReceived (juce::uint64 deviceKey) = 0;

    /** A request to the device formed a new connection to it (compact
        connections close when idle, and when the device drops them), and its
        reply was read. Called on the requesting thread, which waits: nothing
        here may wait for the network or make a request of the device. Does
        nothing unless overridden. */
    virtual void deviceConnectionFormed (juce::uint64 deviceKey)
    {
        juce::ignoreUnused (deviceKey);
    }

    /** The device at this address closed or reset a connection to its TCP
        port that the service held unused between requests: it may have
        restarted or been cleared meanwhile. Called on the network timer's
        thread (the message thread): nothing here may wait for the network or
        make a request of the device. Does nothing unless overridden. */
    virtual void deviceConnectionDropped (const juce::String& ipText)
    {
        juce::ignoreUnused (ipText);
    }

    /** The address where a known device was last confirmed. False (the
        default) for a device the listener does not know; information naming
        another address then needs the device's confirmation. */
    virtual bool XgetKnownDeviceAddress (juce::uint64 deviceKey, juce::String& ipText)
    {
        juce::ignoreUnused (deviceKey, ipText);
        return false;
    }

    /** Asked after information from the network about a device the listener
        does not know (XgetKnownDeviceAddress false) was reported: true when
        the device waits to be confirmed and is due a TCP test at the address
        the information names now. The service then tests it, and reports the
        information again, from a thread of its own, once the device answered.
        False (the default): nothing is tested. */
    virtual bool takeConfirmationTurn (juce::uint64 deviceKey)
    {
        juce::ignoreUnused (deviceKey);
        return false;
    }
};

//==============================================================================
/**
    Hears the DSP parameter values compact devices push or are asked for, and
    says whose multi-value frames are wanted at all. The DSP proxy manager is
    the one listener; it registers when it is created and leaves at shut-down.

    Called from the last registered listener to the first, on UDP processor
    threads (several at a time) and on the callers' threads of the service's
    reads.
*/
class XHalvoranDSPServiceListener
{
public:
    virtual ~XHalvoranDSPServiceListener() = default;

    /** One value of the device. identifier holds the parameter's address
        fields and belongs to the caller: it ends, or is refilled for the next
        value, when the call returns. value is the raw 32-bit number of the
        frame. */
    virtual void XDSPHalvoranDataUpdated (juce::uint64 deviceKey, DSPParameterView* identifier, juce::uint32 value) = 0;

    /** Asked before the values of a multi-value frame are handed on. wanted
        starts false and passes from listener to listener; what the last one
        called leaves in it decides. */
    virtual void XisDeviceValueWanted (juce::uint64 deviceKey, bool& wanted) = 0;
};
