#pragma once

#include <juce_core/juce_core.h>

class XTCPProcessor;

/**
    The interfaces through which servers, processor threads, the network timer
    and their users meet. Each is a pure interface and owns nothing; whoever
    registers one must unregister it before it is destroyed.

    Every holder keeps its listeners in a LockedListenerList, which calls them
    from the last registered to the first, adds one only when it is absent
    (null ignored) and removes the first equal entry.
*/

//==============================================================================
/** Periodic network housekeeping, once a second.
    Called on the message thread by XNetworkTimerManager, under its listener lock. */
class XNetworkTimerListener
{
public:
    virtual ~XNetworkTimerListener() = default;

    virtual void XnetworkTimerCallback() = 0;
};

//==============================================================================
/** How processor threads hand a received message back to the server that created them. */
class XServerProcessListener
{
public:
    virtual ~XServerProcessListener() = default;

    /** A TCP message from the connection with the given id. The handler fills
        the reply and its length and sets the result byte. Called on the
        connection's processor thread. message may be larger than length. */
    virtual void XincomingTCPMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                                             juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) = 0;

    /** A UDP message. The sender is not part of the call: a listener learns it
        from the message's own contents. The result byte is ignored by every
        caller. Called on a UDP processor thread; several may run at once. */
    virtual void XincomingUDPMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result) = 0;
};

//==============================================================================
/** A server's user: the services and the control-logic network blocks. */
class XServerListener
{
public:
    virtual ~XServerListener() = default;

    /** A TCP connection was accepted. port is the server's own listening port,
        not the peer's. Called on the TCP server's thread. */
    virtual void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) = 0;

    /** A TCP connection ended; port as above. */
    virtual void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) = 0;

    /** The arguments of XServerProcessListener::XincomingTCPMessageHandler, unchanged. */
    virtual void XtcpMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                                     juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) = 0;

    /** The arguments of XServerProcessListener::XincomingUDPMessageHandler,
        unchanged. Called on UDP processor threads, several at a time, in any
        order across messages. */
    virtual void XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result) = 0;
};

//==============================================================================
/** Looks at a complete message before any processor sees it.
    Called on the receiving server's thread, which waits for it. */
class XMessageFilterListener
{
public:
    virtual ~XMessageFilterListener() = default;

    /** mode is 0 from the servers. Set skip to drop the message; leave it as
        it is otherwise (several filters share one flag). */
    virtual void XfilterMessage (int mode, const juce::uint8* message, int length, bool& skip) = 0;
};

//==============================================================================
/** Receives the messages of a user-described protocol. */
class XGenericProtocolListener
{
public:
    virtual ~XGenericProtocolListener() = default;

    /** transport is 0 for TCP, 1 for UDP; address is the TCP peer or the
        device address the UDP server was created for; port is the connection's
        port or the UDP server's own port. Called on the generic UDP server's
        thread or a generic TCP connection's thread; reading waits for it. */
    virtual void XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                          const juce::uint8* message, int length) = 0;
};
