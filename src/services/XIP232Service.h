#pragma once

#include "services/PeriodicServiceThread.h"
#include "services/ServiceNetworkSettings.h"
#include "services/XIP232DeviceServiceListener.h"

#include "transport/LockedListenerList.h"
#include "transport/XNetworkListeners.h"
#include "transport/XUDPClient.h"
#include "transport/XUDPIP232Server.h"

#include <atomic>
#include <memory>

class XDeviceID;
class XIP232DeviceID;

/**
    Finds serial bridges and configures them.

    Every 10 s the service's thread broadcasts a fixed 40-byte probe to the
    bridges' port; each bridge answers with 35 bytes that describe it, which
    the service decodes into an XIP232DeviceID and hands to its listeners. A
    configuration is one 40-byte broadcast addressed by the bridge's MAC and
    carrying the access code of the settings record, followed by a probe so
    that the bridge reports its new settings.

    Probes and configurations leave from the socket of the service's own UDP
    server. A second socket on the same port (the UDP client's) would take
    every directed reply on this platform, so a bridge answering the sender
    rather than broadcasting would never be heard. The UDP client is kept
    running beside the server, as the start-up creates it; nothing is sent
    through it.

    Life: one object per process, created by the first getInstance and
    deleted by deleteInstance at shut-down. The start-up creates the client
    (createClient), starts the server (XstartService) and the thread; the
    shut-down calls stopService. Neither restarts.

    Thread: the probes go out in the steps of the service's thread ("IP232
    Network Service"), which borrows a thread of the socket poller for each;
    replies are decoded on the server's processor threads, several at a time,
    each into its own record; configurations are sent from the proxies'
    remote-command threads. Sends from the server socket are serialised with
    stopService by a lock. Listeners may be added and removed at any time,
    though not from inside their own call; once a removal has returned, the
    listener is not called again.

    Failures are returned as false with an error line; the access code and
    configuration datagrams never reach the log.
*/
class XIP232Service final : public PeriodicServiceThread,
                            public XServerListener
{
public:
    /** The sizes of the three datagrams and of the network block inside two of them. */
    static constexpr int probeSize = 40;
    static constexpr int replySize = XUDPIP232Server::XmessageSize;
    static constexpr int configRequestSize = 40;
    static constexpr int networkBlockSize = 21;

    /** The probe: the ten digits four times, no terminator. */
    static constexpr const char* probeText = "0123456789012345678901234567890123456789";

    /** Turns of the loop between two probes. */
    static constexpr int turnsPerProbe = 20;

    //==============================================================================
    /** The one service, created (not running, no server or client) on first
        use. Any thread. */
    static XIP232Service& getInstance();

    /** Stops whatever still runs and deletes the service; the next
        getInstance creates a fresh one. Message thread, at shut-down. */
    static void deleteInstance();

    //==============================================================================
    /** Takes the addresses and ports the next XstartService uses. */
    void setNetworkSettings (const ServiceNetworkSettings& newSettings);

    /** The length of one turn of the loop, 500 ms unless a test shortens it;
        a probe goes out every 20 turns. */
    void setLoopStep (int milliseconds);
    int getLoopStep() const noexcept { return loopStep; }

    /** Creates and starts the UDP client (default local port 1500) when there
        is none. */
    void createClient();

    /** Clears the stop flag, binds the UDP server on the local port and,
        when that worked, registers as its listener, starts its reading on
        the socket poller, keeps the system identity (not owned) and asks a
        running service thread for a probe now. False, with only the
        server's error line, when the port cannot be bound. Start the service
        thread afterwards. */
    bool XstartService (XDeviceID* systemIdentity);

    /** The shut-down: stops the server (after a read under way) and deletes
        it, sets the stop flag, stops the service thread (after a probe under
        way), then stops and deletes the client. Message thread. */
    void stopService();

    //==============================================================================
    /** Broadcasts one probe. False, logged, without a bound server or when the send fails. */
    bool xsendDiscoveryMessage();

    /** Broadcasts the configuration of the bridge the identity names (its MAC)
        with the identity's settings, then after 100 ms a probe. True once the
        configuration was sent, whether or not the bridge takes it. False,
        logged, for a null identity, without a bound server, or when the send
        fails. Any thread; blocks for the 100 ms. */
    bool XsendIP232Config (const XIP232DeviceID* identity);

    /** Registers a listener; null and listeners already present are ignored. */
    void XaddListener (XIP232DeviceServiceListener* listener);

    /** Removes the first equal entry, waiting for calls in progress. */
    void XremoveListener (XIP232DeviceServiceListener* listener);

    //==============================================================================
    void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) override;
    void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) override;

    /** Serial bridges speak no TCP: logs an error line. */
    void XtcpMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                             juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) override;

    /** Decodes a bridge's reply (the first 35 bytes; shorter ones are ignored)
        and, when it describes a bridge (isPlausibleReply), calls
        XDeviceInfoReceived on every listener, last registered first. Anyone
        can send 35 bytes to the port: the others are dropped with a
        rate-limited line. */
    void XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result) override;

    /** Whether a decoded reply can come from a bridge: a unicast MAC that is
        not zero, a device address that is neither zero, multicast nor
        broadcast, a contiguous mask that is not zero, and a standard baud
        rate. */
    static bool isPlausibleReply (const XIP232DeviceID& identity);

    //==============================================================================
    // The wire formats. Numbers are little-endian; addresses go out reversed
    // (a.b.c.d as d, c, b, a) while the record keeps them in dotted order.

    /** Writes the 21-byte network block: target address and port, device
        address and port, gateway, mode, the baud rate's low 24 bits, line
        parameters. */
    static void xwriteNetworkBlock (const XIP232DeviceID& identity, juce::uint8* block);

    /** Reads a network block into the identity (the device address through
        XsetIPAddress, so the broadcast address follows). */
    static void xreadNetworkBlock (const juce::uint8* block, XIP232DeviceID& identity);

    /** Reads the 35 bytes of a reply into the identity: MAC and device ID,
        version, configuration identifier and type, mask, then the network
        block. */
    static void xreadDiscoveryReply (const juce::uint8* reply, XIP232DeviceID& identity);

    /** Writes all 40 bytes of a configuration request: MAC, the six bytes of
        the access code, network block, configuration identifier and type,
        mask. False, with the code's field empty, when the code does not fit
        its six bytes: cut, it would be another code. */
    static bool xwriteConfigRequest (const XIP232DeviceID& identity, const juce::String& accessCode,
                                     juce::uint8* request);

    //==============================================================================
    /** The port the server is bound to; 0 without a server. */
    int getServerPort() const;

    XUDPClient* getClient() const noexcept { return client.get(); }
    XDeviceID* getSystemIdentity() const noexcept { return systemIdentity; }

private:
    XIP232Service();
    ~XIP232Service() override;

    enum class SendOutcome { sent, noServer, failed };

    /** Sends from the server socket to the bridges' port at the broadcast address. */
    SendOutcome sendToBridges (const void* bytes, int length);

    std::unique_ptr<XUDPIP232Server> takeServer();

    /** A probe, at once on every start and then every turnsPerProbe turns. */
    int runStep() override;
    int getFirstStepDelay() const override     { return 0; }

    std::atomic<bool> stopFlag { false };
    std::atomic<int> loopStep { 500 };

    mutable juce::CriticalSection senderLock;   // the server pointer and the settings
    std::unique_ptr<XUDPIP232Server> server;
    ServiceNetworkSettings settings;

    std::unique_ptr<XUDPClient> client;
    XDeviceID* systemIdentity = nullptr;

    LockedListenerList<XIP232DeviceServiceListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (XIP232Service)
};
