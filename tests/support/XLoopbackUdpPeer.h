#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The far end of a UDP conversation for network tests: a socket bound to a
    free port on a loopback address (127.0.0.1 unless another 127.x.y.z is
    given) that sends datagrams to a local port and receives what is sent back.
    It never talks to anything outside 127.0.0.0/8.
*/
class XLoopbackUdpPeer
{
public:
    explicit XLoopbackUdpPeer (const juce::String& loopbackAddress = "127.0.0.1");

    /** True when the socket is bound. */
    bool isReady() const noexcept { return ready; }

    /** The address and port the peer sends from. */
    const juce::String& getAddress() const noexcept { return address; }
    int getPort() const;

    /** Sends one datagram to 127.0.0.1:port; true when it all went out. */
    bool send (int port, const std::vector<juce::uint8>& bytes);

    /** Waits up to timeoutMilliseconds for one datagram; empty when none came. */
    std::vector<juce::uint8> receive (int timeoutMilliseconds);

    /** The same, also telling where the datagram came from. */
    std::vector<juce::uint8> receive (int timeoutMilliseconds, juce::String& senderAddress, int& senderPort);

private:
    juce::String address;
    juce::DatagramSocket socket { false };
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (XLoopbackUdpPeer)
};
