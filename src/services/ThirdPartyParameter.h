#pragma once

#include <juce_core/juce_core.h>

/**
    What the third-party service needs of a third-party parameter: where its
    device is and how to reach it, how its reply ends and how long it is, how
    its value is read out of a reply, and the blocks that keep the last test
    exchange for the test screen.

    The parameter identifier of the third-party subsystem stands behind it (the
    model sits above the services); the service never owns one. Its reply
    bytes come from other makers' devices: XparseReplyValue must take any
    bytes without reading outside them.

    Thread: used on the caller's thread of each operation; callers serialise
    operations on one parameter. The test blocks may be read by the test
    screen meanwhile, so an implementation guards them.
*/
class ThirdPartyParameter
{
public:
    /** Values of TRANSPORT. */
    enum Transport
    {
        transportTCP = 0,
        transportUDP = 1
    };

    virtual ~ThirdPartyParameter() = default;

    //==============================================================================
    /** IP: the device's address text. */
    virtual juce::String getIP() const = 0;

    /** PORT. */
    virtual int getPort() const = 0;

    /** TRANSPORT (0 TCP, 1 UDP; any other value is not valid). */
    virtual int getTransport() const = 0;

    /** TCP_KEEP: whether the TCP connection stays open while idle. */
    virtual bool keepsTcpConnection() const = 0;

    /** END_TYPE: 0 when a reply has no end byte. */
    virtual int getEndType() const = 0;

    /** The end byte the end settings give. */
    virtual juce::uint8 getEndByte() const = 0;

    //==============================================================================
    /** Readies a reply block for a read: when READ_RESULT_RAW is not empty,
        expectedCount is the number of its expected bytes and the block grows
        to it (never shrinks); otherwise expectedCount is 0. useEndByte is
        END_TYPE other than 0, endByte the parameter's. True. */
    virtual bool XprepareReadReply (juce::MemoryBlock& reply, int& expectedCount, bool& useEndByte,
                                    juce::uint8& endByte) const = 0;

    /** Extracts the value from a reply; false when it holds none. */
    virtual bool XparseReplyValue (const juce::MemoryBlock& reply, int& value) const = 0;

    //==============================================================================
    /** The last-command block: the command of the last test exchange. */
    virtual void setLastCommand (const juce::MemoryBlock& command) = 0;

    /** The last-reply block: the reply of the last test exchange. */
    virtual juce::MemoryBlock getLastReply() const = 0;
    virtual void setLastReply (const juce::MemoryBlock& reply) = 0;
};
