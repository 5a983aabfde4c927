#pragma once

#include "transport/GenericFrameBuffer.h"
#include "transport/LockedListenerList.h"
#include "transport/XGenericProtocolFraming.h"
#include "transport/XUDPServer.h"

/**
    The UDP listener of one device that speaks a user-described protocol: the
    generic DSP protocol service creates one per registered device that needs
    it, on the protocol's port.

    It cuts messages out of the received bytes by the description's framing
    (start and stop bytes, stop bytes only, or one datagram per message) and
    calls its protocol listeners itself, on its own thread, with the device
    address it was created for; it uses no processors and no network timer.
    Only datagrams sent from that address are read: others are dropped with a
    debug line. Received bytes are kept in a 1024-byte buffer between reads,
    so several messages in one datagram are all delivered.

    Ownership: the service owns the server; the description is not owned and
    must outlive it. Thread: the readers run on the server's thread (or, in a
    test, on the caller's thread while the server's thread is not running).
*/
class XUDPGenericServer : public XUDPServer
{
public:
    /** A server on the port for the device at address, framing by the
        description. */
    XUDPGenericServer (const juce::String& address, int port, const XGenericProtocolFraming& description,
                       bool& outcome);
    ~XUDPGenericServer() override;

    /** Registers a listener for framed messages; null and duplicates ignored. */
    void XaddGenericProtocolListener (XGenericProtocolListener* listener);

    /** Reads the next message into a destination of at least 1024 bytes, by
        the description's framing. Returns its length, or -1 when there is
        none (a framing kind other than 1, 2 or 4 never has one). Each call
        waits at most about 40 ms for the network. */
    int XreadNextMessage (juce::uint8* destination);

    void run() override;

private:
    int xreadNextIPFramingMessage (juce::uint8* destination);
    int xreadNextStopFramingMessage (juce::uint8* destination);
    int xreadNextStartStopFramingMessage (juce::uint8* destination);

    int pollOnce();
    void deliver (const juce::uint8* message, int length);
    bool isFromDevice (const juce::String& sender) const;

    const juce::String address;
    const XGenericProtocolFraming& description;

    LockedListenerList<XGenericProtocolListener> protocolListeners;

    GenericFrameBuffer held;
};
