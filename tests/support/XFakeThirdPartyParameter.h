#pragma once

#include "services/ThirdPartyParameter.h"

#include <atomic>

/**
    A third-party parameter for tests of the third-party service, set up field
    by field. Its read result is a given number of expected bytes (none by
    default), and its value is the byte at valueOffset of a reply, when the
    reply reaches that far.

    Header only; the test program links harborline_services. Thread: the test
    blocks may be read from any thread.
*/
class XFakeThirdPartyParameter final : public ThirdPartyParameter
{
public:
    juce::String getIP() const override                 { return ip; }
    int getPort() const override                        { return port; }
    int getTransport() const override                   { return transport; }
    bool keepsTcpConnection() const override            { return keepConnection; }
    int getEndType() const override                     { return endType; }
    juce::uint8 getEndByte() const override             { return endByte; }

    bool XprepareReadReply (juce::MemoryBlock& reply, int& expectedCount, bool& useEndByte,
                            juce::uint8& endByteOut) const override
    {
        expectedCount = expectedReadResultBytes;

        if (expectedCount > 0 && reply.getSize() < (size_t) expectedCount)
            reply.setSize ((size_t) expectedCount, true);

        useEndByte = endType != 0;
        endByteOut = endByte;
        return true;
    }

    bool XparseReplyValue (const juce::MemoryBlock& reply, int& value) const override
    {
        ++parseCalls;

        if (valueOffset < 0 || (size_t) valueOffset >= reply.getSize())
            return false;

        value = static_cast<const juce::uint8*> (reply.getData())[valueOffset];
        return true;
    }

    void setLastCommand (const juce::MemoryBlock& command) override
    {
        const juce::ScopedLock sl (lock);
        lastCommand = juce::MemoryBlock (command);   // JUCE's copy assignment hands memcpy a null pointer for empty blocks
    }

    juce::MemoryBlock getLastCommand() const
    {
        const juce::ScopedLock sl (lock);
        return lastCommand;
    }

    juce::MemoryBlock getLastReply() const override
    {
        const juce::ScopedLock sl (lock);
        return lastReply;
    }

    void setLastReply (const juce::MemoryBlock& reply) override
    {
        const juce::ScopedLock sl (lock);
        lastReply = juce::MemoryBlock (reply);
    }

    juce::String ip { "127.0.0.1" };
    int port = 0;
    int transport = transportTCP;
    bool keepConnection = false;
    int endType = 0;
    juce::uint8 endByte = 0x0D;
    int expectedReadResultBytes = 0;
    int valueOffset = -1;
    mutable std::atomic<int> parseCalls { 0 };

private:
    juce::CriticalSection lock;
    juce::MemoryBlock lastCommand, lastReply;
};
