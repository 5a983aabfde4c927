#pragma once

#include "XLoopbackUdpPeer.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

/**
    A stand-in for serial bridges, for tests of the serial-bridge service: a
    loopback UDP peer that records every datagram it receives (bytes, sender,
    arrival time) and answers each discovery probe with its reply, sent
    straight back to the probe's source as a bridge that does not broadcast
    would. It never talks to anything outside 127.0.0.0/8.

    Thread: one thread of its own receives and answers; every public function
    may be called from the test's thread at any time, and every wait is
    bounded.
*/
class XFakeSerialBridge final : private juce::Thread
{
public:
    using Bytes = std::vector<juce::uint8>;

    struct Datagram
    {
        Bytes bytes;
        juce::String senderAddress;
        int senderPort = 0;
        double receivedAt = 0.0;   // juce::Time::getMillisecondCounterHiRes
    };

    /** Listens on a free port of 127.0.0.1 and answers every probe with the reply. */
    explicit XFakeSerialBridge (Bytes reply);
    ~XFakeSerialBridge() override;

    bool isReady() const noexcept { return peer.isReady(); }
    int getPort() const { return peer.getPort(); }

    /** Every datagram received so far, oldest first. */
    std::vector<Datagram> getReceived() const;

    /** Waits up to timeoutMilliseconds until at least count datagrams came. */
    bool waitForCount (size_t count, int timeoutMilliseconds = 5000) const;

    /** The 40-byte discovery probe. */
    static Bytes probe();

private:
    void run() override;

    XLoopbackUdpPeer peer;
    const Bytes reply;
    mutable std::mutex mutex;
    std::vector<Datagram> received;

    JUCE_DECLARE_NON_COPYABLE (XFakeSerialBridge)
};
