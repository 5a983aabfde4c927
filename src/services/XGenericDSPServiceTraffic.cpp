/*
 * Carries messages between the devices and the rest of the program. Incoming bytes are matched to
 * a registered endpoint, parsed with that entry's message templates, and handed to the listeners
 * as parameter values. Outgoing commands are built from a message description and sent over UDP or
 * TCP; a TCP command may also wait for a reply, whose values reach the listeners by the same
 * route. Tables and sequence counters are read and written under serviceLock, while parsing,
 * sending and listener calls happen outside it.
 */
#include "services/XGenericDSPService.h"

#include "services/GenericSpecialMessage.h"

#include "protocol/XGenericMessageDescription.h"
#include "protocol/XGenericProtocolDescription.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"

#include <array>
#include <functional>

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    /** Hands what a special message sets and reports to the identifier and the service's listeners. */
    class SpecialMessageTarget final : public GenericSpecialMessage::Receiver
    {
    public:
        using Report = std::function<void (juce::var&)>;

        SpecialMessageTarget (GenericProtocolEngine& protocolEngine, XDSPGenericParameterID& id, Report reportToListeners)
            : engine (protocolEngine), parameterID (id), report (std::move (reportToListeners))
        {
        }

        void setKeyBytes (const juce::uint8* bytes, int size) override
        {
            // The byte form always fills key field 0, while setKeyByte chooses its field by index.
            engine.XsetKeyBinaryField (parameterID, 0, bytes, size);
        }

        void setKeyByte (int keyIndex, juce::uint8 value) override
        {
            engine.XsetKeyUInt8Field (parameterID, keyIndex, value);
        }

        void reportValue (const juce::var& value) override
        {
            // Runs before the report because listeners tell parameters apart by the identifier's
            // unique key, and the key fields may have changed since the last value. The returned
            // key itself is not needed here.
            engine.XgetUniqueKey (parameterID);
            // The report takes a non-const reference, so listeners get a copy and the walker's
            // value stays as it was.
            auto reported = value;
            report (reported);
        }

    private:
        GenericProtocolEngine& engine;
        XDSPGenericParameterID& parameterID;
        Report report;
    };
}

//==============================================================================
void XGenericDSPService::XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                                  const juce::uint8* bytes, int length)
{
    if (transport != X_TRANSPORT_TCP && transport != X_TRANSPORT_UDP)
        return;

    const auto key = endpointKey (address, port);
    const XGenericProtocolDescription* description = nullptr;
    Processing* entry = nullptr;

    {
        const juce::ScopedLock sl (serviceLock);

        const auto& protocols = transport == X_TRANSPORT_TCP ? tcpProtocols : udpProtocols;
        const auto& incoming = transport == X_TRANSPORT_TCP ? tcpIncoming : udpIncoming;
        const auto knownProtocol = protocols.find (key);
        const auto knownEntry = incoming.find (key);

        if (knownProtocol == protocols.end() || knownEntry == incoming.end())
            return;

        description = knownProtocol->second;
        entry = knownEntry->second;

        // A message that arrives while the previous one is parsed is dropped, not queued.
        if (entry->registration->getParameterID() == nullptr || entry->busy)
            return;

        // Set in the same locked section as the test above. Were the lock released in between, two
        // threads could both find the entry idle and parse into its one identifier at the same
        // time.
        entry->busy = true;
    }

    // Released when this returns, however it returns.
    BusyEntries busy (*this, { entry });
    // Makes the entry the current one; the destructor's own call to next() then releases it.
    busy.next();

    processIncoming (*entry, *description, address, bytes, length);
}

void XGenericDSPService::processIncoming (Processing& entry, const XGenericProtocolDescription& description,
                                          const juce::String& address, const juce::uint8* bytes, int length)
{
    // Loaded once into a local, so that the pointer tested for null is the very one used for the
    // whole message.
    auto* maker = engine.load();

    if (maker == nullptr)
        return;

    auto& registration = *entry.registration;
    auto& parameterID = *registration.getParameterID();

    // The entry's identifier is reused from message to message, so it is prepared again before
    // each parse. The device ID comes from the sender's address, not from the message content.
    maker->XinitializeParameterID (description, parameterID);
    maker->XsetDeviceID (parameterID, (juce::uint64) XUtility::XgetIPAddressValue (address));

    if (description.hasSpecialHandling())
    {
        xprocessSpecialMessage (&description, &parameterID, bytes, length);
        return;
    }

    // The templates are tried in registration order and the first one that accepts the bytes wins,
    // even if it then yields no value. Where two templates could match the same bytes, their order
    // decides the result.
    for (int i = 0; i < registration.getNumMessages() && ! stopFlag; ++i)
    {
        auto* message = registration.getMessage (i);

        if (message == nullptr || ! message->XinterpretMessageBuffer (bytes, length))
            continue;

        if (const auto* messageDescription = message->getMessageDescription())
            reportProxyValues (*maker, *message, *messageDescription, parameterID, true);

        return;
    }
}

// Shared by incoming messages and TCP replies. With useProxyFlags true, each proxy entry's own
// flag decides whether a missing proxy is requested; with false, as for replies, none is requested
// whatever the entry says.
void XGenericDSPService::reportProxyValues (GenericProtocolEngine& maker, GenericProtocolMessage& message,
                                            const XGenericMessageDescription& messageDescription,
                                            XDSPGenericParameterID& parameterID, bool useProxyFlags)
{
    for (auto* processProxy : messageDescription.getProcessProxies())
    {
        // A proxy entry that finds no value in the message reports nothing:
        // an empty value is no parameter value.
        juce::var value;

        if (! message.XreadMessageProxyParam (processProxy, &parameterID, value) || value.isVoid())
            continue;

        // Has to follow the read, which is given the identifier and may fill its key fields; the
        // listeners then see the key that belongs to this value.
        maker.XgetUniqueKey (parameterID);
        notifyListeners (&parameterID, value, useProxyFlags && processProxy->createsProxyIfNeeded());
    }
}

bool XGenericDSPService::xprocessSpecialMessage (const XGenericProtocolDescription* description,
                                                 XDSPGenericParameterID* parameterID, const juce::uint8* bytes,
                                                 int length)
{
    auto* maker = engine.load();

    if (description == nullptr || parameterID == nullptr || maker == nullptr)
        return false;

    // The callback keeps the raw identifier pointer, which is sound because the target lives only
    // for this call. Values from special messages never ask for a new proxy.
    SpecialMessageTarget target (*maker, *parameterID, [this, parameterID] (juce::var& value)
    {
        notifyListeners (parameterID, value, false);
    });

    return GenericSpecialMessage::walk (bytes, length, target);
}

//==============================================================================
bool XGenericDSPService::buildMessage (GenericProtocolMessage& message, XDSPGenericParameterID* parameterID,
                                       const juce::Array<juce::var>* proxyValues, const juce::var& value,
                                       const juce::var& dynamicPort, int& sequenceNumber, const juce::uint8*& bytes,
                                       int& length)
{
    if (! message.XloadMessageParamID (parameterID, proxyValues, value, dynamicPort, sequenceNumber))
        return false;

    length = 0;
    bytes = message.XgenerateMessageBuffer (length);
    return bytes != nullptr && length > 0;
}

bool XGenericDSPService::XsendDSPUDPCommand (const XGenericProtocolDescription* description,
                                             const XGenericMessageDescription* outMessage,
                                             XDSPGenericParameterID* parameterID,
                                             const juce::Array<juce::var>* proxyValues, const juce::var& value)
{
    if (parameterID == nullptr)
    {
        logError ("XGenericDSPService->XsendDSPUDPCommand: Error sending DSP command. Null param ID Send Aborted!");
        return false;
    }

    auto* maker = engine.load();
    std::unique_ptr<GenericProtocolMessage> message;
    const juce::uint8* bytes = nullptr;
    int length = 0;
    int localPort = 0;
    juce::String address;

    // Without a description or an outgoing message nothing is built, and the call ends in the send
    // error further down.
    if (description != nullptr && outMessage != nullptr)
    {
        if (maker != nullptr)
        {
            address = maker->getIP (*parameterID);
            message = maker->createMessage (outMessage);
        }

        localPort = description->getLocalUdpPort();
        const auto key = endpointKey (address, description->getUdpServerPort());
        int sequenceNumber = 0;

        {
            const juce::ScopedLock sl (serviceLock);

            // Looked up with find, so an endpoint without a counter starts at 0 and gains no table
            // entry by merely being read.
            const auto counter = udpSequenceNumbers.find (key);

            if (counter != udpSequenceNumbers.end())
                sequenceNumber = counter->second;

            // A port the system chose: the datagram leaves from the listening server's socket.
            if (description->needsUdpServer() && description->getUdpServerPort() == 0 && localPort == 0)
            {
                const auto bound = udpBoundPorts.find (key);
                // Zero if no port is recorded for the endpoint; the server lookup is then skipped
                // and the plain client sends.
                localPort = bound != udpBoundPorts.end() ? bound->second : 0;
            }
        }

        const int firstSequenceNumber = sequenceNumber;

        if (message == nullptr
            || ! buildMessage (*message, parameterID, proxyValues, value, description->getLocalUdpPort(),
                               sequenceNumber, bytes, length))
        {
            logError ("XGenericDSPService->XsendDSPUDPCommand: Error preparing out Message. Aborted!");
            return false;
        }

        // Stored only if building changed it: from 7 to 8 stores 8, while a message that leaves it
        // at 7 writes nothing. This happens before the send, so a failed send still uses up the
        // number.
        if (sequenceNumber != firstSequenceNumber)
        {
            const juce::ScopedLock sl (serviceLock);
            udpSequenceNumbers[key] = sequenceNumber;
        }
    }

    bool sent = false;

    if (message != nullptr)
    {
        // Held from the lookup through the send, so the server pointer is found and used under one
        // lock. serviceLock is nested inside it only for the lookups.
        const juce::ScopedLock udpLock (udpServerLock);
        XUDPGenericServer* server = nullptr;
        XUDPClient* client = nullptr;

        {
            const juce::ScopedLock sl (serviceLock);
            client = udpClient.get();

            if (localPort >= 1)
            {
                const auto found = udpServersByPort.find (localPort);

                if (found != udpServersByPort.end())
                    server = found->second;
            }
        }

        // The listening server takes precedence when one is bound to the local port. If its send
        // fails, the client is not tried as a second way.
        if (server != nullptr)
            sent = server->XsendMessage (address, description->getRemotePort(), bytes, length);
        else if (client != nullptr)
            sent = client->XsendMessage (address, description->getRemotePort(), localPort, bytes, length);
    }

    if (! sent)
    {
        logError ("XGenericDSPService->XsendDSPUDPCommand: Error sending DSP outGoing UDP command. Send Aborted!");
        return false;
    }

    return true;
}

bool XGenericDSPService::XsendDSPTCPCommand (const XGenericProtocolDescription* description,
                                             const XGenericMessageDescription* outMessage,
                                             const XGenericMessageDescription* replyMessage,
                                             XDSPGenericParameterID* parameterID,
                                             const juce::Array<juce::var>* proxyValues, const juce::var& value)
{
    if (parameterID == nullptr)
    {
        logError ("XGenericDSPService->XsendDSPTCPCommand: Error sending DSP command. Null param ID Send Aborted!");
        return false;
    }

    auto* client = getTcpClient();

    if (client == nullptr)
    {
        logError ("XGenericDSPService->XsendDSPTCPCommand: TCP Client not started yet!");
        return false;
    }

    auto* maker = engine.load();
    const auto address = maker != nullptr ? maker->getIP (*parameterID) : juce::String();
    const int remotePort = description != nullptr ? description->getRemotePort() : 0;
    // TCP endpoints are keyed by the remote port, whereas the UDP command above uses the server
    // port. Registration, counter and startup messages are all looked up with this key.
    const auto key = endpointKey (address, remotePort);

    bool registered = false;
    int sequenceNumber = 0;
    const XGenericProtocolFraming* framing = nullptr;
    StartupMessages startup;
    bool hasStartup = false;

    if (description != nullptr)
    {
        const juce::ScopedLock sl (serviceLock);
        registered = tcpProtocols.count (key) != 0;

        if (registered)
        {
            // Unlike the UDP lookup, the index operator creates a missing counter, starting at 0.
            // That is limited to registered endpoints by the test above.
            sequenceNumber = tcpSequenceNumbers[key];
            framing = framingFor (*description);
            hasStartup = collectStartupMessages (key, startup);
        }
    }

    // Also catches a null description, since registered then stays false. The code below relies on
    // this when it uses description without another test.
    if (! registered)
    {
        logError ("XGenericDSPService->XsendDSPTCPCommand: Protocol not registered yet, skipping TCP out message!");
        return false;
    }

    const int firstSequenceNumber = sequenceNumber;
    const juce::uint8* bytes = nullptr;
    int length = 0;
    auto message = maker != nullptr && outMessage != nullptr ? maker->createMessage (outMessage) : nullptr;

    if (message == nullptr
        || ! buildMessage (*message, parameterID, proxyValues, value, {}, sequenceNumber, bytes, length))
    {
        logError ("XGenericDSPService->XsendDSPTCPCommand: Error preparing out Message. Aborted!");
        return false;
    }

    if (sequenceNumber != firstSequenceNumber)
    {
        const juce::ScopedLock sl (serviceLock);
        tcpSequenceNumbers[key] = sequenceNumber;
    }

    const bool closeWhenIdle = ! description->keepsTcpConnection();

    // Startup messages go out ahead of the command. Their failure is logged but does not stop the
    // command, which is still tried and decides the result.
    if (hasStartup
        && ! client->XsendStartupMessage (address, remotePort, framing, closeWhenIdle, startup.messages,
                                          startup.lengths, startup.gaps))
    {
        logError ("XGenericDSPService->XsendDSPTCPCommand: Error sending TCP Startup message! Skipping");
    }

    // Without a reply description, success means only that the send succeeded; nothing is read
    // back or reported to the listeners.
    if (replyMessage == nullptr)
    {
        if (client->XsendMessage (address, remotePort, framing, closeWhenIdle, bytes, length))
            return true;

        logError ("XGenericDSPService->XsendDSPTCPCommand: Error sending DSP outGoing TCP command. Send Aborted!");
        return false;
    }

    // maker cannot be null here, because message could not have been created without it. A null
    // reply is noticed only after the exchange, so the command may already have gone out when
    // false is returned.
    auto reply = maker->createMessage (replyMessage);
    std::array<juce::uint8, (size_t) replyCapacity> replyBytes {};
    const int received = client->XsendMessageAndGetReply (address, remotePort, framing, closeWhenIdle, bytes, length,
                                                          replyBytes.data(), replyCapacity);

    if (received <= 0 || reply == nullptr || ! reply->XinterpretMessageBuffer (replyBytes.data(), received))
    {
        logError ("XGenericDSPService->XsendDSPTCPCommand: Error reading back message. Aborted!");
        return false;
    }

    // The caller's identifier keeps its key fields: the reply fills a copy.
    if (auto scratch = maker->copyParameterID (*parameterID))
        reportProxyValues (*maker, *reply, *replyMessage, *scratch, false);

    // True means the reply was received and understood, even if none of its proxy entries held a
    // value to report.
    return true;
}

//==============================================================================
void XGenericDSPService::XaddListener (XGenericDSPServiceListener* listener)
{
    listeners.add (listener);
}

void XGenericDSPService::XremoveListener (XGenericDSPServiceListener* listener)
{
    listeners.remove (listener);
}

// Calls the listeners one after another on the current thread, so a slow listener delays the parse
// or command behind it. For an incoming message the entry stays busy meanwhile, and further
// messages for it are dropped. All listeners get the same value object by reference, so a change
// made by one is seen by the next.
void XGenericDSPService::notifyListeners (XDSPGenericParameterID* parameterID, juce::var& value,
                                          bool createProxyIfNeeded)
{
    listeners.call ([&] (XGenericDSPServiceListener& listener)
    {
        listener.XDSPGenericDataUpdated (parameterID, value, createProxyIfNeeded);
    });
}
