/*
 * Keeps, for devices reached by address and port, the messages to parse and to send, and sets up
 * the clients and UDP servers that carry them. A registration fills the tables under the service
 * lock, then releases it to send copied start-up messages over TCP. The tables hold raw pointers
 * to entries owned by processingList, so clearing marks entries as removed and a purge deletes
 * those not busy. The engine must be set before a registration, and the TCP client created before
 * it if start-up messages are to go out.
 */
#include "services/XGenericDSPService.h"

#include "transport/ThreadStopping.h"

#include "protocol/XGenericFieldBuffer.h"
#include "protocol/XGenericProtocolDescription.h"

#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace
{
    constexpr const char* serviceThreadName = "Generic Control Network Service";
    // Applies to each UDP server in turn, so two servers that both hang can hold up a clear for
    // 240 seconds.
    constexpr int serverStopMilliseconds = 120000;

    juce::CriticalSection& creationLock()
    {
        // Built on the first call, which C++ makes thread-safe, so the lock exists even for a
        // caller that runs during static initialisation.
        static juce::CriticalSection lock;
        return lock;
    }

    XGenericDSPService* instance = nullptr;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
XGenericDSPService& XGenericDSPService::getInstance()
{
    const juce::ScopedLock sl (creationLock());

    if (instance == nullptr)
        instance = new XGenericDSPService();

    return *instance;
}

void XGenericDSPService::deleteInstance()
{
    // Held through the whole destructor, so a getInstance call on another thread waits until the
    // old object is gone and then creates a new one.
    const juce::ScopedLock sl (creationLock());
    delete instance;
    instance = nullptr;
}

XGenericDSPService::XGenericDSPService() : PeriodicServiceThread (serviceThreadName)
{
}

XGenericDSPService::~XGenericDSPService()
{
    // Threads and servers must be at rest before the members they use are destroyed. This also
    // brings in the message-thread requirement of stopService.
    stopService();

    // The connections frame by the framings below: they go first.
    tcpClient.reset();
    // Both clients are declared before framings, and members are destroyed in reverse order, so
    // without these explicit resets the framings would be gone first.
    udpClient.reset();
    xpurgeRemovedProcessing();
}

//==============================================================================
void XGenericDSPService::createClients()
{
    stopSignal.reset();

    // A stopped client is still non-null, so a call after stopService neither replaces nor
    // restarts it.
    if (getTcpClient() == nullptr)
    {
        auto client = std::make_unique<XTCPGenericClient>();
        client->XsetIdleTimeout (tcpIdleMilliseconds);
        client->XaddListener (this);
        client->XstartClient();

        // The client is stored only once it has its time-out and listener and has been started, so
        // getTcpClient cannot hand out a half-prepared one. The lock covers just the store, not
        // the start.
        const juce::ScopedLock sl (serviceLock);
        tcpClient = std::move (client);
    }

    if (getUdpClient() == nullptr)
    {
        auto client = std::make_unique<XUDPClient>();
        client->XstartClient();

        const juce::ScopedLock sl (serviceLock);
        udpClient = std::move (client);
    }
}

void XGenericDSPService::startService()
{
    // Cleared here, not when the thread starts, so that a stop asked for
    // before the thread first runs is not lost.
    stopFlag = false;
    // The event is manual-reset: after a stop it stays signalled, and waits on it would return at
    // once until it is cleared.
    stopSignal.reset();
    startThread();
}

void XGenericDSPService::stopService()
{
    JUCE_ASSERT_MESSAGE_THREAD

    stopFlag = true;
    // The flag is set before the signal, so a thread woken by the signal already sees the stop.
    stopSignal.signal();

    // Empties the tables before waiting for the thread, so a further turn finds no registrations
    // to send. The clients stop last, because a turn still in progress may be using them.
    XclearAllGenericProtocolProcessing();
    stopThread();

    if (auto* client = getTcpClient())
    {
        client->XstopClient();
        client->XremoveListener (this);
    }

    if (auto* client = getUdpClient())
        client->XstopClient();
}

XTCPGenericClient* XGenericDSPService::getTcpClient() const
{
    // The lock protects only the reading of the pointer. Callers go on using the client without
    // it, which works because the clients are deleted only in the destructor.
    const juce::ScopedLock sl (serviceLock);
    return tcpClient.get();
}

XUDPClient* XGenericDSPService::getUdpClient() const
{
    const juce::ScopedLock sl (serviceLock);
    return udpClient.get();
}

//==============================================================================
juce::String XGenericDSPService::endpointKey (const juce::String& address, int port)
{
    // The address text is used as it stands: "A" with port 5000 gives "A:5000". Two spellings of
    // one address therefore make two separate keys.
    return address + ":" + juce::String (port);
}

int XGenericDSPService::getBoundUdpPort (const juce::String& address, int udpServerPort) const
{
    const juce::ScopedLock sl (serviceLock);
    // Uses find because operator[] would insert an entry for an unknown endpoint, and could not be
    // used in a const method.
    const auto found = udpBoundPorts.find (endpointKey (address, udpServerPort));
    return found != udpBoundPorts.end() ? found->second : 0;
}

const XGenericProtocolFraming* XGenericDSPService::framingFor (const XGenericProtocolDescription& description)
{
    // The key is the description's address in memory, not its content. On first use operator[]
    // inserts a null pointer, and the reference lets the code below fill that same slot. Later
    // calls update the object in place, because connections, servers and Processing entries keep
    // the pointer returned here.
    auto& framing = framings[&description];

    if (framing == nullptr)
        framing = std::make_unique<GenericDescriptionFraming> (description);
    else
        framing->update (description);

    return framing.get();
}

//==============================================================================
bool XGenericDSPService::XregisterGenericProtocolProcessing (const juce::String& address,
                                                             const XGenericProtocolDescription* description,
                                                             const XGenericFieldBuffer* deviceParameters,
                                                             juce::String& errorText)
{
    // Leaves errorText untouched, as does the missing-engine case below, so a caller cannot count
    // on a text with each false.
    if (description == nullptr)
        return false;

    if (engine == nullptr)
    {
        logError ("XGenericDSPService::XregisterGenericProtocolProcessing: No generic message engine. Aborted!");
        return false;
    }

    // Carries copies of the start-up bytes and the pointers needed for sending out of the locked
    // block, so the send reads no table.
    RegistrationFollowUp followUp;

    {
        const juce::ScopedLock sl (serviceLock);

        if (! registerTables (address, *description, deviceParameters, errorText, followUp))
            return false;
    }

    // Connecting may take long: incoming messages must not wait for it.
    if (followUp.sendStartup
        && ! followUp.client->XsendStartupMessage (address, description->getRemotePort(), followUp.framing,
                                                   ! description->keepsTcpConnection(), followUp.startup.messages,
                                                   followUp.startup.lengths, followUp.startup.gaps))
    {
        logError ("XGenericDSPService->XregisterGenericProtocolProcessing: Error sending TCP Startup message! Skipping");

        const auto& texts = XTextLookup::XgetInstance();
        errorText = texts.XgetMessageText (cannotConnectMessageRow) + followUp.tcpKey
                    + texts.XgetMessageText (connectionHeldMessageRow);

        // Only the connection is given up here. The table entries made by registerTables stay in
        // place until the next clear.
        followUp.client->XdeactivateConnection (address, description->getRemotePort(), followUp.framing);
        return false;
    }

    // The lock was released for the connect, so it has to be taken again to write the flag. Failed
    // registrations return earlier and leave the flag as it was.
    const juce::ScopedLock sl (serviceLock);
    processingEnabled = true;
    return true;
}

bool XGenericDSPService::registerTables (const juce::String& address, const XGenericProtocolDescription& description,
                                         const XGenericFieldBuffer* deviceParameters, juce::String& errorText,
                                         RegistrationFollowUp& followUp)
{
    const auto& texts = XTextLookup::XgetInstance();
    const int udpServerPort = description.getUdpServerPort();
    const int remotePort = description.getRemotePort();
    // Stays void unless a UDP server is started. The periodic registration turns void into local
    // port 0.
    juce::var boundPort;

    // Independent of the transport below: a TCP description may also ask for a UDP server, and
    // then both parts run.
    if (description.needsUdpServer())
    {
        const auto udpKey = endpointKey (address, udpServerPort);

        if (! xstartUDPServer (address, description, boundPort))
        {
            errorText = texts.XgetMessageText (cannotStartUdpServerMessageRow) + udpKey;
            return false;
        }

        udpProtocols[udpKey] = &description;
        udpSequenceNumbers[udpKey] = 0;
        xregisterIncomingProcessing (Kind::udp, address, udpServerPort, udpKey, description, deviceParameters);
    }

    if (description.getTransport() == X_TRANSPORT_TCP)
    {
        const auto tcpKey = endpointKey (address, remotePort);
        const auto known = tcpProtocols.find (tcpKey);

        if (known != tcpProtocols.end())
        {
            // Compares pointers, so an equal description held in another object counts as a
            // conflict. Returning here leaves sendStartup false, and the start-up messages are not
            // sent a second time.
            if (known->second == &description)
                return true;

            logError ("XGenericDSPService::XregisterGenericProtocolProcessing: *** multiple TCP protocol registered to same IP address:"
                                      + tcpKey);
            errorText = texts.XgetMessageText (multipleProtocolsMessageRow) + address;
            return false;
        }

        tcpProtocols[tcpKey] = &description;
        // Must be set before the start messages are registered, since they take their first
        // sequence number from this entry.
        tcpSequenceNumbers[tcpKey] = 0;
        // In the table before the connection is opened, so that an answer to a start-up message
        // already finds its registration.
        xregisterIncomingProcessing (Kind::tcp, address, remotePort, tcpKey, description, deviceParameters);
        xregisterTCPStartMessages (address, remotePort, tcpKey, description, deviceParameters);
        xregisterPeriodicMessages (Kind::tcp, address, remotePort, tcpKey, description, deviceParameters, boundPort);

        // Without a TCP client the registration still succeeds, but no start-up messages are sent.
        if (tcpClient != nullptr && collectStartupMessages (tcpKey, followUp.startup))
        {
            followUp.sendStartup = true;
            followUp.tcpKey = tcpKey;
            followUp.client = tcpClient.get();
            followUp.framing = framingFor (description);
        }
    }
    else if (description.getTransport() == X_TRANSPORT_UDP)
    {
        // Without a listening server the device's own endpoint keys the entry,
        // so that every such device gets its periodic messages.
        const auto key = description.needsUdpServer() ? endpointKey (address, udpServerPort)
                                                      : endpointKey (address, remotePort);
        // The key and the stored port can differ. With a remote port of 5000 and a listening
        // server on 6000, the key is "A:6000" while the entry's port is 5000.
        xregisterPeriodicMessages (Kind::udp, address, remotePort, key, description, deviceParameters, boundPort);
    }

    return true;
}

bool XGenericDSPService::xstartUDPServer (const juce::String& address, const XGenericProtocolDescription& description,
                                          juce::var& boundPort)
{
    // The caller already holds this lock. A JUCE critical section is re-entrant, so taking it
    // again on the same thread does not block.
    const juce::ScopedLock sl (serviceLock);

    const int port = description.getUdpServerPort();
    const auto key = endpointKey (address, port);

    if (udpBoundPorts.count (key) != 0 || udpServers.count (key) != 0)
    {
        logError ("XGenericDSPService::xstartUDPServer: *** UDP port already used" + juce::String (port));
        return false;
    }

    // Set by the server's constructor. When it stays false the server is destroyed on return,
    // before it has entered a table or started its thread.
    bool bound = false;
    auto server = std::make_unique<XUDPGenericServer> (address, port, *framingFor (description), bound);

    if (! bound)
        return false;

    const int serverPort = server->XgetBoundPort();
    boundPort = serverPort;

    // The listener is added before the thread starts, so the first message received already has
    // somewhere to go.
    server->XaddGenericProtocolListener (this);
    server->startThread();

    // 0 and -1 say the socket has no port: they name no server.
    if (serverPort > 0 && udpServersByPort.count (serverPort) == 0)
        udpServersByPort[serverPort] = server.get();

    udpBoundPorts[key] = serverPort;
    // Comes last because the move empties the local pointer. The object itself stays where it is,
    // so the raw pointer kept in udpServersByPort remains valid.
    udpServers[key] = std::move (server);
    return true;
}

XGenericDSPService::Processing* XGenericDSPService::createProcessing (const XGenericProtocolDescription& description,
                                                                      const juce::String& address, int port,
                                                                      int localUdpPort,
                                                                      const XGenericFieldBuffer* deviceParameters)
{
    // Read once into a local, so the null check and the calls below work with the same engine even
    // if another thread changes it.
    auto* maker = engine.load();

    if (maker == nullptr)
        return nullptr;

    auto registration = maker->createRegistration (description, address, port, localUdpPort);
    auto parameterID = maker->createParameterID();

    if (registration == nullptr || parameterID == nullptr)
        return nullptr;

    // Runs before the device's parameters are copied in, so that initialising cannot overwrite
    // them.
    maker->XinitializeParameterID (description, *parameterID);

    if (deviceParameters != nullptr)
        maker->getDeviceParameterFields (*parameterID).XcopyFrom (deviceParameters);

    // Ownership passes to the registration. From here on the identifier is reached through
    // getParameterID.
    registration->XsetParameterID (std::move (parameterID));

    auto entry = std::make_unique<Processing>();
    entry->registration = std::move (registration);
    entry->framing = framingFor (description);
    entry->address = address;
    entry->port = port;
    entry->localUdpPort = localUdpPort;

    processingList.push_back (std::move (entry));
    // The vector owns the entries through unique_ptr, so this raw pointer survives a growing
    // vector and stays valid until a purge erases the entry.
    return processingList.back().get();
}

void XGenericDSPService::xregisterIncomingProcessing (Kind kind, const juce::String& address, int port,
                                                      const juce::String& key,
                                                      const XGenericProtocolDescription& description,
                                                      const XGenericFieldBuffer* deviceParameters)
{
    auto& table = kind == Kind::tcp ? tcpIncoming : udpIncoming;

    // An endpoint that already has an entry keeps it, and no second registration is created.
    if (table.count (key) != 0)
        return;

    auto* entry = createProcessing (description, address, port, 0, deviceParameters);

    if (entry == nullptr)
        return;

    auto& maker = *engine.load();

    for (auto* messageDescription : description.getProcessList())
    {
        if (auto message = maker.createMessage (messageDescription))
        {
            int length = 0;
            message->XgenerateMessageBuffer (length);
            // The three numbers are the period, start offset and send gap, as in the periodic
            // registration. Incoming messages are matched, not sent, so none applies.
            entry->registration->XaddMessage (std::move (message), -1, -1, -1);
        }
    }

    table[key] = entry;
}

void XGenericDSPService::xregisterTCPStartMessages (const juce::String& address, int port, const juce::String& key,
                                                    const XGenericProtocolDescription& description,
                                                    const XGenericFieldBuffer* deviceParameters)
{
    if (tcpStart.count (key) != 0)
        return;

    auto* entry = createProcessing (description, address, port, 0, deviceParameters);

    if (entry == nullptr)
        return;

    auto& maker = *engine.load();
    auto& registration = *entry->registration;
    // Works on a local copy that loading a message may advance. If the table holds 0 and two
    // messages each add one, the second is loaded with 1 and the table ends at 2.
    int sequenceNumber = tcpSequenceNumbers[key];
    const int firstSequenceNumber = sequenceNumber;

    for (auto* outMessage : description.getTcpStartMessages())
    {
        if (outMessage->getMessage() == nullptr)
            continue;

        if (auto message = maker.createMessage (outMessage->getMessage()))
        {
            int length = 0;
            message->XloadMessageParamID (registration.getParameterID(), nullptr, {}, {}, sequenceNumber);
            message->XgenerateMessageBuffer (length);
            // The period is -1 because a start message is not repeated. Its offset and gap come
            // from the description.
            registration.XaddMessage (std::move (message), -1, outMessage->getStartOffset(), outMessage->getSendGap());
        }
    }

    tcpStart[key] = entry;

    if (sequenceNumber != firstSequenceNumber)
        tcpSequenceNumbers[key] = sequenceNumber;
}

void XGenericDSPService::xregisterPeriodicMessages (Kind kind, const juce::String& address, int port,
                                                    const juce::String& key,
                                                    const XGenericProtocolDescription& description,
                                                    const XGenericFieldBuffer* deviceParameters,
                                                    const juce::var& boundPort)
{
    auto& table = kind == Kind::tcp ? tcpPeriodic : udpPeriodic;

    if (table.count (key) != 0)
        return;

    // Casting is done only for a non-void value, so 0 clearly means that this registration has no
    // UDP server of its own.
    const int localUdpPort = boundPort.isVoid() ? 0 : (int) boundPort;
    auto* entry = createProcessing (description, address, port, localUdpPort, deviceParameters);

    if (entry == nullptr)
        return;

    auto& maker = *engine.load();
    auto& registration = *entry->registration;
    const auto& outMessages = kind == Kind::tcp ? description.getTcpPeriodicMessages()
                                                : description.getUdpPeriodicMessages();

    for (auto* outMessage : outMessages)
    {
        if (outMessage->getMessage() == nullptr)
            continue;

        if (auto message = maker.createMessage (outMessage->getMessage()))
        {
            // Each periodic message numbers its own sequence from 0; the bytes never change after this.
            int sequenceNumber = 0;
            int length = 0;
            // The identifier is the registration's own copy, with the device's parameters already
            // in it. The port passed is the one the server really got, or void without a server.
            message->XloadMessageParamID (registration.getParameterID(), nullptr, {}, boundPort, sequenceNumber);
            message->XgenerateMessageBuffer (length);
            registration.XaddMessage (std::move (message), outMessage->getPeriodicTime(), outMessage->getStartOffset(),
                                      outMessage->getSendGap());
        }
    }

    table[key] = entry;
}

bool XGenericDSPService::collectStartupMessages (const juce::String& key, StartupMessages& startup) const
{
    const auto found = tcpStart.find (key);

    // Happens when createProcessing failed for the start messages. An entry without messages gives
    // true with empty lists, so the start-up send is still made.
    if (found == tcpStart.end())
        return false;

    const auto& registration = *found->second->registration;

    for (int i = 0; i < registration.getNumMessages(); ++i)
    {
        int length = 0;
        const auto* bytes = registration.getMessageBytes (i, length);
        // A null pointer or a negative length becomes an empty block: null with length 12 gives 0,
        // and so does a length of -1.
        const auto size = bytes != nullptr ? (size_t) juce::jmax (0, length) : 0;

        // MemoryBlock copies the bytes, so the registration may be purged while they are being
        // sent. The three arrays grow together, and index i means the same message in each.
        startup.messages.add (juce::MemoryBlock (bytes, size));
        startup.lengths.add ((int) size);
        startup.gaps.add (registration.XgetSendGap (i));
    }

    return true;
}

//==============================================================================
bool XGenericDSPService::XclearAllGenericProtocolProcessing()
{
    {
        const juce::ScopedLock sl (serviceLock);
        processingEnabled = false;
    }

    // Called without the service lock, because a connection's thread may be waiting for that lock
    // to deliver a message.
    if (auto* client = getTcpClient())
        client->XdeactivateAllConnections();

    std::vector<std::unique_ptr<XUDPGenericServer>> stopping;

    {
        // Once out of the tables under both locks, nobody can be using a server.
        const juce::ScopedLock udpLock (udpServerLock);
        // Second by rule: taking the two locks in the opposite order elsewhere could deadlock with
        // this block.
        const juce::ScopedLock sl (serviceLock);

        for (auto& entry : udpServers)
            stopping.push_back (std::move (entry.second));

        udpServers.clear();
        udpBoundPorts.clear();
        udpServersByPort.clear();
    }

    // Without the locks: a server's thread may be delivering into this service.
    for (auto& server : stopping)
    {
        server->XstopServer();
        // Waits for the server's thread to end. Under the service lock, a thread waiting to
        // deliver a message could never finish, and this would run to its time limit.
        ThreadStopping::stopOrLogKill (*server, serverStopMilliseconds);
    }

    stopping.clear();

    {
        const juce::ScopedLock sl (serviceLock);

        for (auto* table : { &tcpIncoming, &tcpStart, &tcpPeriodic, &udpIncoming, &udpPeriodic })
        {
            // Marked rather than deleted, because another thread may be using a busy entry outside
            // the lock. The table forgets it now, while processingList still owns it.
            for (auto& entry : *table)
                entry.second->removed = true;

            table->clear();
        }

        tcpProtocols.clear();
        tcpSequenceNumbers.clear();
        udpProtocols.clear();
        udpSequenceNumbers.clear();
    }

    // Deletes the idle entries at once. One that is still busy keeps its mark and waits for a
    // later purge.
    xpurgeRemovedProcessing();
    return true;
}

void XGenericDSPService::xpurgeRemovedProcessing()
{
    const juce::ScopedLock sl (serviceLock);

    processingList.erase (std::remove_if (processingList.begin(), processingList.end(),
                                          [] (const std::unique_ptr<Processing>& entry)
                                          {
                                              // Both conditions matter: an idle entry that is not
                                              // removed is still in a table, and a busy one is
                                              // still in use. Holding the service lock keeps the
                                              // flags from changing during the scan.
                                              return entry->removed && ! entry->busy;
                                          }),
                          processingList.end());
}

