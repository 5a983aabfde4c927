#pragma once

#include <juce_core/juce_core.h>

/**
    Receives the rack-device frames that arrive on a TCP client connection.

    The rack TCP client implements it to forward what its connections deliver;
    the rack-device service implements it to dispatch. A pure interface that
    owns nothing: whoever registers one removes it before it is destroyed.
*/
class XDravikProtocolListener
{
public:
    virtual ~XDravikProtocolListener() = default;

    /** One frame from a device.

        deviceId is the device the connection belongs to, address its dotted
        IPv4 text and port the connection's remote port. message holds the
        frame from offset 0, ESC and CR included; length is the frame's length,
        which may be less than the block's size. The block is reused for the
        next frame: copy what must be kept.

        Called on the thread of the connection that received the frame; the
        connection goes on reading only when the call returns.
    */
    virtual void XdravikMessageHandler (juce::uint64 deviceId, const juce::String& address, int port,
                                        const juce::MemoryBlock& message, int length) = 0;

    /** A connection to a device has just been formed: its connect succeeded,
        and nothing has been sent on it nor may anyone else use it yet.
        deviceId, address and port name the endpoint.

        Called on the thread that formed the connection, which waits for the
        call: nothing here may wait for the network or make a request of the
        client that formed it. Does nothing unless overridden.
    */
    virtual void connectionFormed (juce::uint64 deviceId, const juce::String& address, int port)
    {
        juce::ignoreUnused (deviceId, address, port);
    }
};
