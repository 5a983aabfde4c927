/*
 * Sets up a reader-thread TCP connection whose framing treats each read as a whole message, and
 * detaches it from the poller on destruction.
 */
#include "transport/XTCPControllerClientConnection.h"

namespace
{
    /** Every read is one message. */
    class ReadFraming final : public XGenericProtocolFraming
    {
    public:
        int XgetFrameType() const override              { return XframeByDatagram; }
        juce::MemoryBlock XgetStartBytes() const override  { return {}; }
        juce::MemoryBlock XgetStopBytes() const override   { return {}; }
    };

    // One stateless constant serves every connection, so reader threads can share it without a
    // lock.
    const ReadFraming readFraming;
}

XTCPControllerClientConnection::XTCPControllerClientConnection (const juce::String& remoteAddress, int remotePort,
                                                                const Timing& connectionTiming)
    : ThreadedTCPClientConnection ("XTCPControllerClientConnection", "TCP_Controller_", remoteAddress, remotePort,
                                   &readFraming, connectionTiming)
{
}

XTCPControllerClientConnection::~XTCPControllerClientConnection()
{
    // Belongs in this destructor, the most derived one: once its body ends, virtual calls no
    // longer reach this class.
    leavePoller();
}
