#pragma once

#include "services/GenericDescriptionFraming.h"
#include "services/GenericProtocolEngine.h"
#include "services/PeriodicServiceThread.h"
#include "services/XGenericDSPServiceListener.h"

#include "transport/LockedListenerList.h"
#include "transport/XNetworkListeners.h"
#include "transport/XTCPGenericClient.h"
#include "transport/XUDPClient.h"
#include "transport/XUDPGenericServer.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class XDSPGenericParameterID;
class XGenericFieldBuffer;
class XGenericMessageDescription;
class XGenericProtocolDescription;

/**
    Talks to devices of other makers whose protocol the user described.

    Registration: for each device (an IPv4 address text and a protocol
    description) the service keeps which incoming messages to parse, which
    start-up messages to send when a TCP connection opens, which messages to
    send periodically over TCP or UDP, and, when the description asks for it,
    a UDP server that listens for the device. Every table is keyed by the
    endpoint text, address ":" port.

    Traffic: the generic parameter proxies write and read parameters through
    the two command sends; values from replies and from messages the devices
    send by themselves go to the listeners.

    The messages, registrations and parameter identifiers come from the
    third-party subsystem's engine (GenericProtocolEngine), registered at
    start-up; without one nothing registers and no command is built.

    Life: one object per process, created by the first getInstance and
    deleted by deleteInstance at the very end. The start-up registers the
    engine, creates the clients (createClients) and starts (startService); the
    shut-down calls stopService. Stopped clients refuse every request; they
    are deleted only with the service, so that a late caller never meets a
    deleted client.

    Thread: the turns of the loop are the steps of the service's thread
    ("Generic Control Network Service"), which borrows a thread of the socket
    poller for each, and send the periodic messages. Incoming messages arrive on the
    generic UDP servers' threads and the generic TCP connections' threads;
    commands come on the generic proxies' threads; registration and clear on
    the application's. The service lock guards every table and is never held
    while a TCP client or a listener is called; the UDP-server lock guards the
    use of the UDP servers and is taken before the service lock, never after.
    A registration used outside the lock is marked busy: an incoming message
    for a busy registration is dropped, and a busy registration is never
    deleted.

    Failures are returned as false with an error line (and, for a
    registration, a text for the user); unmatched incoming messages are
    dropped without one.
*/
class XGenericDSPService final : public XGenericProtocolListener,
                                 public PeriodicServiceThread
{
public:
    /** One turn of the loop, and the unit its timing is counted in. */
    static constexpr int cycleMilliseconds = 200;

    /** Loop time between two purges of ended registrations. */
    static constexpr int purgeMilliseconds = 60000;

    /** The room for a TCP reply. */
    static constexpr int replyCapacity = 1024;

    /** The idle time-out of the TCP client's connections. */
    static constexpr int tcpIdleMilliseconds = 500;

    /** The message-table rows of the registration errors. */
    static constexpr int multipleProtocolsMessageRow = 236;
    static constexpr int cannotConnectMessageRow = 237;
    static constexpr int connectionHeldMessageRow = 238;
    static constexpr int cannotStartUdpServerMessageRow = 239;

    //==============================================================================
    /** The one service, created (not running, no clients) on first use. Any thread. */
    static XGenericDSPService& getInstance();

    /** Stops whatever still runs and deletes the service; the next
        getInstance creates a fresh one. Message thread, at shut-down. */
    static void deleteInstance();

    //==============================================================================
    /** The engine that makes messages, registrations and identifiers; null
        takes it away. It must outlive its use. */
    void setProtocolEngine (GenericProtocolEngine* newEngine) noexcept   { engine = newEngine; }
    GenericProtocolEngine* getProtocolEngine() const noexcept           { return engine; }

    /** Creates and starts the clients when there are none: a TCP client
        (connections closed after 500 ms idle) with the service as its
        listener, and a UDP client sending from ports the system chooses. */
    void createClients();

    /** Clears the stop flag and starts the service thread. */
    void startService();

    /** The shut-down: sets the stop flag, ends every registration, stops the
        thread (up to 10 s), then stops the clients. Message thread. */
    void stopService();

    XTCPGenericClient* getTcpClient() const;
    XUDPClient* getUdpClient() const;

    //==============================================================================
    /** Registers the device's protocol: its UDP server when the description
        needs one, its incoming, start and periodic messages, and the start
        messages' TCP connection. Registering the same description for a TCP
        endpoint again changes nothing and succeeds. On failure the error text
        says why, for the user; what was registered before the failing step
        stays until the next clear. False for a null description or without
        an engine. */
    bool XregisterGenericProtocolProcessing (const juce::String& address, const XGenericProtocolDescription* description,
                                             const XGenericFieldBuffer* deviceParameters, juce::String& errorText);

    /** Ends every registration: periodic sending stops, TCP connections are
        left to close, UDP servers are stopped and deleted, and the
        registrations are deleted once nobody uses them. Always true. */
    bool XclearAllGenericProtocolProcessing();

    /** Builds one message from the outgoing description with the identifier,
        proxy values (null: none) and value, and sends it to the identifier's
        address at REMOTE_PORT: from the device's UDP server when it listens on
        the local port, otherwise through the UDP client. */
    bool XsendDSPUDPCommand (const XGenericProtocolDescription* description, const XGenericMessageDescription* outMessage,
                             XDSPGenericParameterID* parameterID, const juce::Array<juce::var>* proxyValues,
                             const juce::var& value);

    /** Builds one message the same way and sends it over TCP to a registered
        endpoint; with a reply description it reads the reply and reports the
        values it holds, on a copy of the identifier, with no proxy created.
        Blocks the caller for the connect and the reply. */
    bool XsendDSPTCPCommand (const XGenericProtocolDescription* description, const XGenericMessageDescription* outMessage,
                             const XGenericMessageDescription* replyMessage, XDSPGenericParameterID* parameterID,
                             const juce::Array<juce::var>* proxyValues, const juce::var& value);

    /** Registers a listener; null and listeners already present are ignored. */
    void XaddListener (XGenericDSPServiceListener* listener);

    /** Removes the first equal entry, waiting for calls in progress. */
    void XremoveListener (XGenericDSPServiceListener* listener);

    //==============================================================================
    /** One framed message from a device: parsed with the registration of its
        endpoint (transport 0 TCP, 1 UDP) and its values reported. Dropped
        silently when the endpoint has no registration of that transport or
        the registration is busy with another message. */
    void XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                  const juce::uint8* bytes, int length) override;

    /** Decodes a message in the special report format (see
        GenericSpecialMessage) into the identifier's key fields and reports
        each value. False, reporting nothing, without a description or
        identifier, or when the bytes do not start with the marker. */
    bool xprocessSpecialMessage (const XGenericProtocolDescription* description, XDSPGenericParameterID* parameterID,
                                 const juce::uint8* bytes, int length);

    //==============================================================================
    /** One turn of the loop: sends the due periodic messages over TCP, then
        over UDP, and every 60 s of turns deletes the registrations ended and
        no longer in use. The service thread calls it every 200 ms; tests
        call it themselves. */
    void runCycle();

    //==============================================================================
    /** address ":" port, the key of every table. */
    static juce::String endpointKey (const juce::String& address, int port);

    /** The port the UDP server registered for the address and UDP_SERVER_PORT
        really got; 0 when there is none. */
    int getBoundUdpPort (const juce::String& address, int udpServerPort) const;

private:
    XGenericDSPService();
    ~XGenericDSPService() override;

    /** A turn of the loop, every cycleMilliseconds from the start. */
    int runStep() override;
    int getFirstStepDelay() const override     { return cycleMilliseconds; }

    enum class Kind { tcp, udp };

    /** One registration and what the service keeps beside it. */
    struct Processing
    {
        std::unique_ptr<GenericProtocolRegistration> registration;
        const XGenericProtocolFraming* framing = nullptr;
        juce::String address;
        int port = 0;
        int localUdpPort = 0;
        bool removed = false;
        bool busy = false;
    };

    using ProcessingTable = std::map<juce::String, Processing*>;

    /** The start messages of a registration, copied out of it to be sent
        without the lock. */
    struct StartupMessages
    {
        juce::Array<juce::MemoryBlock> messages;
        juce::Array<int> lengths;
        juce::Array<int> gaps;
    };

    /** What a registration does outside the lock once its tables are set. */
    struct RegistrationFollowUp
    {
        bool sendStartup = false;
        juce::String tcpKey;
        StartupMessages startup;
        XTCPGenericClient* client = nullptr;
        const XGenericProtocolFraming* framing = nullptr;
    };

    //==============================================================================
    bool registerTables (const juce::String& address, const XGenericProtocolDescription& description,
                         const XGenericFieldBuffer* deviceParameters, juce::String& errorText,
                         RegistrationFollowUp& followUp);

    bool xstartUDPServer (const juce::String& address, const XGenericProtocolDescription& description,
                          juce::var& boundPort);
    void xregisterIncomingProcessing (Kind kind, const juce::String& address, int port, const juce::String& key,
                                      const XGenericProtocolDescription& description,
                                      const XGenericFieldBuffer* deviceParameters);
    void xregisterTCPStartMessages (const juce::String& address, int port, const juce::String& key,
                                    const XGenericProtocolDescription& description,
                                    const XGenericFieldBuffer* deviceParameters);
    void xregisterPeriodicMessages (Kind kind, const juce::String& address, int port, const juce::String& key,
                                    const XGenericProtocolDescription& description,
                                    const XGenericFieldBuffer* deviceParameters, const juce::var& boundPort);
    void xpurgeRemovedProcessing();

    /** A new registration with its identifier, filed in the processing list;
        null without an engine. Service lock held. */
    Processing* createProcessing (const XGenericProtocolDescription& description, const juce::String& address,
                                  int port, int localUdpPort, const XGenericFieldBuffer* deviceParameters);

    /** Copies the start messages of the key's start registration; false when there is none. Service lock held. */
    bool collectStartupMessages (const juce::String& key, StartupMessages& startup) const;

    /** The framing of the description, the same object every time. Service lock held. */
    const XGenericProtocolFraming* framingFor (const XGenericProtocolDescription& description);

    //==============================================================================
    /** Marks every idle registration of the table busy and returns them. Service lock held. */
    std::vector<Processing*> collectIdle (const ProcessingTable& table);
    void releaseBusy (Processing* entry);

    /** The registrations a pass marked busy, handed out one at a time: each
        is released when the next is asked for, and whatever is left when
        the pass ends, however it ends. */
    class BusyEntries
    {
    public:
        BusyEntries (XGenericDSPService& owner, std::vector<Processing*> busyEntries)
            : service (owner), entries (std::move (busyEntries)) {}
        ~BusyEntries();

        Processing* next();

    private:
        XGenericDSPService& service;
        std::vector<Processing*> entries;
        size_t position = 0;
        Processing* current = nullptr;

        JUCE_DECLARE_NON_COPYABLE (BusyEntries)
    };

    void sendPeriodicTcp();
    void sendPeriodicUdp();

    /** Waits the send gap after a message; cut short by the stop. */
    void pauseAfter (int gapMilliseconds);

    //==============================================================================
    /** Parses an incoming message with the registration's messages and reports
        what the first match holds. */
    void processIncoming (Processing& entry, const XGenericProtocolDescription& description, const juce::String& address,
                          const juce::uint8* bytes, int length);

    /** Reads every process proxy of the matched message into the identifier
        and reports each value found. */
    void reportProxyValues (GenericProtocolEngine& maker, GenericProtocolMessage& message,
                            const XGenericMessageDescription& messageDescription, XDSPGenericParameterID& parameterID,
                            bool useProxyFlags);

    /** Builds the outgoing message; false when it cannot be loaded or built. */
    static bool buildMessage (GenericProtocolMessage& message, XDSPGenericParameterID* parameterID,
                              const juce::Array<juce::var>* proxyValues, const juce::var& value,
                              const juce::var& dynamicPort, int& sequenceNumber, const juce::uint8*& bytes, int& length);

    void notifyListeners (XDSPGenericParameterID* parameterID, juce::var& value, bool createProxyIfNeeded);

    //==============================================================================
    std::atomic<bool> stopFlag { false };
    std::atomic<GenericProtocolEngine*> engine { nullptr };
    juce::WaitableEvent stopSignal { true };
    int cycleTime = 0;

    std::unique_ptr<XTCPGenericClient> tcpClient;
    std::unique_ptr<XUDPClient> udpClient;

    // Guarded by the service lock.
    bool processingEnabled = false;
    std::map<juce::String, const XGenericProtocolDescription*> tcpProtocols, udpProtocols;
    std::map<juce::String, int> tcpSequenceNumbers, udpSequenceNumbers;
    std::map<juce::String, std::unique_ptr<XUDPGenericServer>> udpServers;
    std::map<juce::String, int> udpBoundPorts;
    std::map<int, XUDPGenericServer*> udpServersByPort;
    ProcessingTable tcpIncoming, tcpStart, tcpPeriodic, udpIncoming, udpPeriodic;
    std::vector<std::unique_ptr<Processing>> processingList;
    std::map<const XGenericProtocolDescription*, std::unique_ptr<GenericDescriptionFraming>> framings;

    // The UDP-server lock: held while a UDP server is chosen and used, and
    // while servers leave the tables. Taken before the service lock.
    juce::CriticalSection udpServerLock;
    mutable juce::CriticalSection serviceLock;

    LockedListenerList<XGenericDSPServiceListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (XGenericDSPService)
};
