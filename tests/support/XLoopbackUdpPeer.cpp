/*
 * Sends and receives datagrams through one socket bound to a loopback address. The constructor
 * sets ready only if the address starts with "127." and the bind succeeds; without it, sending
 * fails and receiving returns empty at once.
 */
#include "XLoopbackUdpPeer.h"

XLoopbackUdpPeer::XLoopbackUdpPeer (const juce::String& loopbackAddress)
    : address (loopbackAddress)
{
    jassert (address.startsWith ("127."));
    ready = address.startsWith ("127.") && socket.bindToPort (0, address);
}

int XLoopbackUdpPeer::getPort() const
{
    return socket.getBoundPort();
}

bool XLoopbackUdpPeer::send (int port, const std::vector<juce::uint8>& bytes)
{
    if (! ready)
        return false;

    return socket.write ("127.0.0.1", port, bytes.data(), (int) bytes.size()) == (int) bytes.size();
}

std::vector<juce::uint8> XLoopbackUdpPeer::receive (int timeoutMilliseconds)
{
    juce::String senderAddress;
    int senderPort = 0;
    return receive (timeoutMilliseconds, senderAddress, senderPort);
}

std::vector<juce::uint8> XLoopbackUdpPeer::receive (int timeoutMilliseconds, juce::String& senderAddress, int& senderPort)
{
    if (! ready || socket.waitUntilReady (true, timeoutMilliseconds) != 1)
        return {};

    // Larger than any UDP payload over IPv4 (65507 bytes), so no datagram is cut short.
    std::vector<juce::uint8> bytes (65536);
    const int received = socket.read (bytes.data(), (int) bytes.size(), false, senderAddress, senderPort);
    // A failed read returns a negative count, which becomes an empty result.
    bytes.resize ((size_t) juce::jmax (0, received));
    return bytes;
}
