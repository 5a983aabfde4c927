#pragma once

#include "controllogic/NetworkReceiveQueue.h"
#include "controllogic/XCTLCompilableComponent.h"
#include "model/XUniqueKeyTable.h"
#include "transport/XNetworkListeners.h"
#include "transport/XTCPServer.h"

#include <atomic>
#include <map>
#include <memory>

class XTCPControllerClient;
class XUDPClient;
class XUDPControllerServer;

/**
    The network blocks, which exchange byte streams between a control
    schematic and the network on ports the user chose as block parameters:
    a TCP server, a UDP server, a TCP client and a UDP client.

    XinitializeProcessControl opens the block's server or client (a block
    that cannot logs why and stays inert, its pending flag clear);
    XreleaseProcessControl and the destructor close it. Data that arrives on
    a transport thread goes into the block's receive queue (bounded, see
    NetworkReceiveQueue), and the block's module listeners are told from that
    thread; each processing step moves at most one queued block to the
    output and tells the listeners again while more waits. Peers are not
    checked: whoever reaches the port the user opened may send.

    Reports give bytes as lowercase hexadecimal pairs without separators.
    Owned by the control schematic; runtime operations on the one driver
    thread, which takes the block lock only to clear the pending flag.
*/

//==============================================================================
/**
    BTCPIN_C (800002): a TCP server on "TCP Port". Each received message (a
    line with its line end, or what a peer sent before it paused; see
    XTCPControllerProcessor) comes out on "Rx"; a changed "Tx" goes to every connection ("Tx Dest." 0)
    or to the connection that sent last (1), never before one has sent.
    Accepted connections are numbered from an XUniqueKeyTable; the numbers,
    the map of connections and the last sender are guarded by a lock of the
    block, which is never held while sending.
*/
class XCTLBTCPIN_CComponent final : public XCTLCompilableComponent,
                                    public XServerListener
{
public:
    XCTLBTCPIN_CComponent();
    ~XCTLBTCPIN_CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;

    /** Received data waits, or input 0's flag is set. */
    bool XisProcessRequired (const juce::uint8* flags) override;

    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** Channel 255 only: "Tx Dest." (P 3, "0" to all) and "Connection
        Timeout" (P 4, also given to a running server); then pending. */
    void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                  const juce::String& value) override;

    //==============================================================================
    // Transport threads.
    void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) override;
    void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) override;
    void XtcpMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                             juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) override;
    void XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result) override;

    //==============================================================================
    /** The idle time-out of a "Connection Timeout" choice (0 10 s, 1 1 min,
        2 5 min, 3 never = 0); any other choice keeps the previous one. */
    static int timeoutForChoice (int choice, int previousMilliseconds) noexcept;

    /** Where the server listens; the system keeps the defaults (the address
        of the setting CONTROL_SERVER_ADDRESS, all local addresses without
        one), tests choose the loopback address and a short retry. */
    void setServerSettings (const TCPServerSettings& newSettings)     { settings = newSettings; }

    /** The running server; null when stopped or inert. Driver thread. */
    XTCPServer* getServer() const noexcept              { return server.get(); }

    int getConnectionTimeout() const noexcept           { return connectionTimeout; }
    bool isSendingToAll() const noexcept                { return toAll; }
    int getNumWaitingBlocks() const                     { return queue.size(); }

private:
    /** The connection to answer in "last sender" mode, or -1. */
    int findLastSender();

    juce::String txPath, rxPath;
    juce::MemoryBlock txBytes, rxBytes;
    int port = 0;
    std::atomic<bool> toAll { false };
    std::atomic<int> connectionTimeout { XTCPServer::defaultIdleTimeoutMilliseconds };
    TCPServerSettings settings;
    std::unique_ptr<XTCPServer> server;
    NetworkReceiveQueue queue { "XCTLBTCPIN_CComponent::XtcpMessageHandler" };

    juce::CriticalSection connectionLock;       // the three below
    int lastSender = -1;
    XUniqueKeyTable connectionIDs;
    std::map<juce::uint32, XTCPProcessor*> connections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBTCPIN_CComponent)
};

//==============================================================================
/** BUDPIN_C (800003): a UDP server on "UDP Port"; each datagram comes out on
    the output, one per processing step, in the order queued. */
class XCTLBUDPIN_CComponent final : public XCTLCompilableComponent,
                                    public XServerListener
{
public:
    XCTLBUDPIN_CComponent();
    ~XCTLBUDPIN_CComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;

    /** Received data waits. */
    bool XisProcessRequired (const juce::uint8* flags) override;

    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    // Transport threads; only datagrams are taken.
    void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override {}
    void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override {}
    void XtcpMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&) override {}
    void XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result) override;

    bool isRunning() const noexcept                     { return server != nullptr; }
    int getNumWaitingBlocks() const                     { return queue.size(); }

private:
    juce::String path;
    juce::MemoryBlock bytes;
    int port = 0;
    std::unique_ptr<XUDPControllerServer> server;
    NetworkReceiveQueue queue { "XCTLBUDPIN_CComponent::XudpMessageHandler" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBUDPIN_CComponent)
};

//==============================================================================
/**
    BTCPOUTC (800004): a TCP client of "IP Address" and "TCP Port". A changed
    "Tx" is sent (forming the connection when needed); received messages come
    out on "Rx"; "Connecting" and "Connected" are written when they change.
    "Keep Connected" 0 lets the connection close when idle.
*/
class XCTLBTCPOUTCComponent final : public XCTLCompilableComponent,
                                    public XGenericProtocolListener
{
public:
    XCTLBTCPOUTCComponent();
    ~XCTLBTCPOUTCComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;

    /** Always: the connection state is asked in every step. */
    bool XisProcessRequired (const juce::uint8* flags) override;

    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    /** TCP data (transport 0) is queued; a connection's reader thread. */
    void XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                  const juce::uint8* message, int length) override;

    bool isRunning() const noexcept                     { return client != nullptr; }

private:
    void writeState (juce::var* const* values, juce::uint8* valid, juce::uint8* changed, int output,
                     bool state, bool& cached, const juce::String& statePath,
                     juce::Array<const juce::String*>& paths, juce::StringArray& texts);

    juce::String txPath, rxPath, connectingPath, connectedPath;
    juce::MemoryBlock txBytes, rxBytes;
    bool connecting = false, connected = false;
    juce::String address;
    int port = 0;
    bool keepConnected = false;
    std::unique_ptr<XTCPControllerClient> client;
    NetworkReceiveQueue queue { "XCTLBTCPOUTCComponent::XprotocolMessageHandler" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBTCPOUTCComponent)
};

//==============================================================================
/** BUDPOUTC (800005): sends each changed input as one datagram to "IP
    Address" and "UDP Remote Port" from "UDP Local Port"; failed sends are
    logged. */
class XCTLBUDPOUTCComponent final : public XCTLCompilableComponent
{
public:
    XCTLBUDPOUTCComponent();
    ~XCTLBUDPOUTCComponent() override;

    void XinitializeProcessControl() override;
    void XreleaseProcessControl() override;
    void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                juce::StringArray& texts) override;

    bool isRunning() const noexcept                     { return client != nullptr; }

private:
    juce::String path;
    juce::MemoryBlock bytes;
    juce::String address;
    int remotePort = 0, localPort = 0;
    std::unique_ptr<XUDPClient> client;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLBUDPOUTCComponent)
};
