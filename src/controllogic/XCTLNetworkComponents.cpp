/*
 * Moves bytes between a control schematic and its TCP or UDP peers through four blocks, two that
 * listen on a port and two that send to a configured address. Initialisation releases the old
 * state first, then makes the report paths, reads the settings and opens the transport; an early
 * return leaves the transport pointer null, and the sending code tests for that. Inbound bytes are
 * queued on a transport thread, which then calls the module listeners, and a later driver step
 * pops one block to the output. Outbound, a step copies a changed input into the block's own
 * buffer, reports it and hands it to the transport.
 */
#include "controllogic/XCTLNetworkComponents.h"

#include "controllogic/ControlBlockRuntime.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "transport/SocketPoller.h"
#include "transport/XTCPControllerClient.h"
#include "transport/XUDPClient.h"
#include "transport/XUDPControllerServer.h"

#include <limits>

using namespace ControlBlockRuntime;

namespace
{
    using Paths = juce::Array<const juce::String*>;

    /** The processor kind of the TCP server block's connections: one message per read. */
    constexpr int controllerProcessorKind = 4;

    /** The longest wait for a server thread to end. */
    constexpr int threadStopMilliseconds = 10000;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Reads a module-wide configuration value by its parameter number. Each caller converts the
    // returned reference to an int or String before it passes the same holder again; keep that
    // order when adding settings.
    const juce::var& readSetting (const XCompilableComponent& block, juce::var& holder, juce::uint8 parameter)
    {
        return readValue (block, holder, configurationType, moduleChannel, parameter);
    }

    // Both flags must be set: a changed flag on a buffer that holds no valid value yet does not
    // count as new input.
    bool inputChanged (const juce::uint8* valid, const juce::uint8* changed, int buffer) noexcept
    {
        return valid[buffer] != 0 && changed[buffer] != 0;
    }

    /** Steps 2 to 4 of the receiving blocks: the oldest queued block to the
        output, reported; true when more waits (the caller then tells its
        listeners, holding no lock). */
    bool moveOldestToOutput (NetworkReceiveQueue& queue, juce::MemoryBlock& cache, int outputBuffer,
                             juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                             const juce::String& path, Paths& paths, juce::StringArray& texts)
    {
        bool moreWaiting = false;
        juce::MemoryBlock received;

        if (queue.pop (received, moreWaiting))
        {
            // The swap hands the new bytes to the block's cache without copying them; the previous
            // content goes into the local and is freed on return. Output and report are then both
            // made from the cache, so they agree.
            cache.swapWith (received);
            writeOutput (values, valid, changed, outputBuffer, cache);
            report (paths, texts, path, bytesText (cache));
        }

        return moreWaiting;
    }

    /** A copy of the first length bytes of a message (never past its end). */
    void queueMessage (NetworkReceiveQueue& queue, const juce::MemoryBlock& message, int length)
    {
        // Tests the sign before the cast, since a negative length would become a huge size_t. With
        // length 10 and a message of 6 bytes, 6 are queued; with length 0, nothing is.
        if (length > 0)
            queue.push (message.getData(), juce::jmin ((size_t) length, message.getSize()));
    }
}

//==============================================================================
XCTLBTCPIN_CComponent::XCTLBTCPIN_CComponent() = default;

// The qualified call names this class's own release, since virtual dispatch no longer reaches a
// derived class here. It has to run in this destructor, while the queue, the lock and the
// connection map that the transport threads use still exist.
XCTLBTCPIN_CComponent::~XCTLBTCPIN_CComponent()
{
    XCTLBTCPIN_CComponent::XreleaseProcessControl();
}

// An unknown choice returns the value passed in, so a caller can assign the result
// unconditionally: with 60000 in force, choice 7 yields 60000 again, while choice 3 yields 0.
int XCTLBTCPIN_CComponent::timeoutForChoice (int choice, int previousMilliseconds) noexcept
{
    switch (choice)
    {
        case 0:  return 10000;
        case 1:  return 60000;
        case 2:  return 300000;
        case 3:  return 0;
        default: return previousMilliseconds;
    }
}

void XCTLBTCPIN_CComponent::XinitializeProcessControl()
{
    // Must come first: the release clears the paths and sets toAll to false, so running it later
    // would undo the lines below. It leaves connectionTimeout alone, which is why an unknown
    // choice can fall back on the time-out of the previous run.
    XreleaseProcessControl();

    txPath = makePath (*this, moduleChannel, 0);
    rxPath = makePath (*this, moduleChannel, 1);

    juce::var holder;
    port = (int) readSetting (*this, holder, 2);
    toAll = (int) readSetting (*this, holder, 3) == 0;
    connectionTimeout = timeoutForChoice ((int) readSetting (*this, holder, 4), connectionTimeout);

    // With a port of 0 or less no server is made and nothing is logged, but the base
    // initialisation at the end still runs.
    if (port > 0)
    {
        bool listening = false;
        // The fallback address goes into a copy, so the block's own settings stay empty and the
        // system setting is read afresh at the next initialisation.
        auto serverSettings = settings;

        if (serverSettings.bindAddress.isEmpty())
            serverSettings.bindAddress = XSystemSettings::XgetSystemSettings().controlServerAddress;

        auto created = std::make_unique<XTCPServer> (port, controllerProcessorKind, listening, serverSettings);

        if (! listening)
        {
            logError ("XCTLBTCPIN_CComponent::XinitializeProcessControl: Error setting up TCP Server Port : "
                      + juce::String (port));
            // Leaving here destroys the local server object and keeps the member null; the base
            // initialisation is skipped as well.
            return;
        }

        // Time-out and listener are in place before the server's thread starts, so that thread
        // never runs without them.
        created->XsetIdleTimeout (connectionTimeout);
        created->XaddListener (this);
        server = std::move (created);
        server->startThread();
    }

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLBTCPIN_CComponent::XreleaseProcessControl()
{
    if (server != nullptr)
    {
        // The block leaves the listener list before the server stops, and the object is destroyed
        // only after stopThread has waited for its thread, at most 10000 ms. The queue is cleared
        // further down, after the server is gone, so bytes that arrived during the stop do not
        // leak into the next run.
        server->XremoveListener (this);
        server->XstopServer();
        server->stopThread (threadStopMilliseconds);
        server.reset();
    }

    toAll = false;

    {
        // The stopped server deleted its processors without telling: forget them.
        const juce::ScopedLock sl (connectionLock);
        lastSender = -1;
        connections.clear();
        connectionIDs.Xreset();
    }

    txPath.clear();
    rxPath.clear();
    txBytes.reset();
    rxBytes.reset();
    queue.clear();
}

bool XCTLBTCPIN_CComponent::XisProcessRequired (const juce::uint8* flags)
{
    return ! queue.isEmpty() || flags[getInputBuffer (0)] != 0;
}

// The number is checked against the map, so a sender that has disconnected gives -1 rather than a
// stale number. The lock is released on return, before the caller sends.
int XCTLBTCPIN_CComponent::findLastSender()
{
    const juce::ScopedLock sl (connectionLock);
    return lastSender > 0 && connections.count ((juce::uint32) lastSender) != 0 ? lastSender : -1;
}

void XCTLBTCPIN_CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const int in = getInputBuffer (0);

    if (inputChanged (valid, changed, in))
    {
        // The input is cached and reported even when no server runs; only the sending depends on
        // the server and on there being bytes to send.
        XUtility::XcopyBytes (txBytes, bytesOf (*values[in]));
        report (paths, texts, txPath, bytesText (txBytes));

        if (server != nullptr && ! txBytes.isEmpty())
        {
            if (toAll)
            {
                server->XsendMessageToAllConnections (txBytes.getData(), (int) txBytes.getSize());
            }
            else
            {
                // This is the peer whose data arrived last, not necessarily the one whose block is
                // on the output. If connections 1 and 2 both have a block queued, in that order,
                // an answer goes to 2 even while the block from 1 is being shown.
                const int target = findLastSender();

                if (target > 0)
                    server->XsendMessageToConnection (target, txBytes.getData(), (int) txBytes.getSize());
            }
        }
    }

    // With three blocks queued, the first two steps each find more waiting and call the listeners
    // again; the third takes the last block and does not.
    if (moveOldestToOutput (queue, rxBytes, getOutputBuffer (0), values, valid, changed, rxPath, paths, texts))
        callModuleListeners();

    juce::ignoreUnused (reserved);
    setProcessPending (false);
}

// Applies a setting while the block runs, without reopening the port. Only the text "0" selects
// sending to all connections; any other text selects the last sender. Messages for other channels
// are dropped before they reach the base class.
void XCTLBTCPIN_CComponent::XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                                     const juce::String& value)
{
    if (channel != moduleChannel)
        return;

    if (parameterId == 3)
    {
        toAll = value == "0";
    }
    else if (parameterId == 4)
    {
        connectionTimeout = timeoutForChoice (leadingInteger (value), connectionTimeout);

        if (server != nullptr)
            server->XsetIdleTimeout (connectionTimeout);
    }

    XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
}

void XCTLBTCPIN_CComponent::XtcpConnectionCreatedHandler (XTCPProcessor* processor, int)
{
    if (dynamic_cast<XTCPControllerProcessor*> (processor) == nullptr)
    {
        logError ("XCTLBTCPIN_CComponent::XtcpConnectionCreatedHandler: Invalid Protocol");
        return;
    }

    const juce::ScopedLock sl (connectionLock);

    // Compares processors by pointer, because a new connection has no number from this block yet.
    // A repeated announcement keeps the entry and number it already has.
    for (const auto& entry : connections)
    {
        if (entry.second == processor)
        {
            logError ("XCTLBTCPIN_CComponent::XtcpConnectionCreatedHandler: duplicate TCP connection detected. ignore this new one!");
            return;
        }
    }

    const auto id = connectionIDs.XgetNextID (processor);

    // The table's keys are unsigned while connection numbers are int, so a key above the int
    // maximum could not be stored intact. Zero is refused because the lookups here accept only
    // positive numbers, and a key already in the map must not overwrite its entry.
    if (id == 0 || id > (juce::uint32) std::numeric_limits<int>::max() || connections.count (id) != 0)
    {
        logError ("XCTLBTCPIN_CComponent::XtcpConnectionCreatedHandler: Cannot obtain next unique ID. ignore this connection");
        return;
    }

    // The processor carries its number so that the removal handler can read it back and find the
    // map entry.
    processor->XsetConnectionID ((int) id);
    connections[id] = processor;
}

void XCTLBTCPIN_CComponent::XtcpConnectionRemovedHandler (XTCPProcessor* processor, int)
{
    if (dynamic_cast<XTCPControllerProcessor*> (processor) == nullptr)
    {
        logError ("XCTLBTCPIN_CComponent::XtcpConnectionRemovedHandler: Invalid Protocol");
        return;
    }

    const juce::ScopedLock sl (connectionLock);
    const int id = processor->XgetConnectionID();
    const auto found = id > 0 ? connections.find ((juce::uint32) id) : connections.end();

    // The pointer must match as well as the number, so a connection that was refused on arrival
    // cannot remove another connection's entry.
    if (found == connections.end() || found->second != processor)
    {
        logError ("XCTLBTCPIN_CComponent::XtcpConnectionRemovedHandler: Cannot location connection to remote. Ignore!");
        return;
    }

    // Erasing the entry and releasing the number happen under one lock, so a connection being
    // created at the same moment cannot be given a number that the map still holds.
    connections.erase (found);
    connectionIDs.XreleaseID ((juce::uint32) id);

    // Its number goes to the next connection: a reply meant for this peer must not reach that one.
    if (lastSender == id)
        lastSender = -1;
}

void XCTLBTCPIN_CComponent::XtcpMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                                                juce::MemoryBlock&, int& replyLength, juce::uint8& result)
{
    queueMessage (queue, message, length);

    {
        // Recorded before the driver hears of the data, so that its answer finds the sender.
        const juce::ScopedLock sl (connectionLock);
        lastSender = connectionId;
    }

    // Called after the lock's scope has ended, because a listener must not be called with a lock
    // held.
    callModuleListeners();
    // Nothing is answered from this thread; a reply leaves later, when the schematic changes the
    // transmit input.
    replyLength = 0;
    result = 0;
}

void XCTLBTCPIN_CComponent::XudpMessageHandler (const juce::MemoryBlock&, int, juce::uint8&)
{
}

//==============================================================================
XCTLBUDPIN_CComponent::XCTLBUDPIN_CComponent() = default;

XCTLBUDPIN_CComponent::~XCTLBUDPIN_CComponent()
{
    XCTLBUDPIN_CComponent::XreleaseProcessControl();
}

void XCTLBUDPIN_CComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();

    path = makePath (*this, moduleChannel, 0);
    juce::var holder;
    port = (int) readSetting (*this, holder, 1);

    if (port > 0)
    {
        bool bound = false;
        auto created = std::make_unique<XUDPControllerServer> (port, bound);

        // The local server object is destroyed on this path, so the member stays null and
        // isRunning gives false.
        if (! bound)
        {
            // The line names a TCP port: the wording is kept as operators know it.
            logError ("XCTLBUDPIN_CComponent::XinitializeProcessControl: Error setting up TCP Server Port : "
                      + juce::String (port));
            return;
        }

        // The listener is added before serving starts, so the first datagram already finds it.
        created->XaddServerListener (this);
        server = std::move (created);
        server->XstartServing (SocketPoller::getShared());
    }

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLBUDPIN_CComponent::XreleaseProcessControl()
{
    if (server != nullptr)
    {
        server->XremoveServerListener (this);
        server->XstopServer();
        server->stopThread (threadStopMilliseconds);
        server.reset();
    }

    path.clear();
    bytes.reset();
    queue.clear();
}

bool XCTLBUDPIN_CComponent::XisProcessRequired (const juce::uint8*)
{
    return ! queue.isEmpty();
}

void XCTLBUDPIN_CComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    // One datagram is moved per step, so each keeps its own output change; joining several would
    // lose their boundaries.
    if (moveOldestToOutput (queue, bytes, getOutputBuffer (0), values, valid, changed, path, paths, texts))
        callModuleListeners();

    juce::ignoreUnused (reserved);
    setProcessPending (false);
}

void XCTLBUDPIN_CComponent::XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result)
{
    queueMessage (queue, message, length);
    callModuleListeners();
    result = 0;
}

//==============================================================================
XCTLBTCPOUTCComponent::XCTLBTCPOUTCComponent() = default;

XCTLBTCPOUTCComponent::~XCTLBTCPOUTCComponent()
{
    XCTLBTCPOUTCComponent::XreleaseProcessControl();
}

void XCTLBTCPOUTCComponent::XinitializeProcessControl()
{
    // Runs before the paths are made and the state flags are used, since it clears both.
    // Parameters 0 to 3 are reported values and 4 to 6 are the settings read below.
    XreleaseProcessControl();

    txPath = makePath (*this, moduleChannel, 0);
    rxPath = makePath (*this, moduleChannel, 1);
    connectingPath = makePath (*this, moduleChannel, 2);
    connectedPath = makePath (*this, moduleChannel, 3);

    juce::var holder;
    address = readSetting (*this, holder, 4).toString();
    port = (int) readSetting (*this, holder, 5);
    keepConnected = (int) readSetting (*this, holder, 6) == 1;

    // Without a usable target no client is made. Steps still run and report a changed input, but
    // nothing is sent and the connected state stays false.
    if (address.isEmpty() || port <= 0)
    {
        logError ("XCTLBTCPOUTCComponent::XinitializeProcessControl: Empty IP address or invalid port. Port : "
                  + juce::String (port));
        return;
    }

    client = std::make_unique<XTCPControllerClient>();
    client->XaddListener (this);
    client->XstartClient();

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLBTCPOUTCComponent::XreleaseProcessControl()
{
    if (client != nullptr)
    {
        client->XdeactivateAllConnections();
        client->XstopClient();
        client->XremoveListener (this);
        client.reset();
    }

    // Both states restart at false together with the outputs' cache role, so after a new start a
    // state is first written when it turns true.
    connecting = false;
    connected = false;
    txPath.clear();
    rxPath.clear();
    connectingPath.clear();
    connectedPath.clear();
    txBytes.reset();
    rxBytes.reset();
    queue.clear();
}

bool XCTLBTCPOUTCComponent::XisProcessRequired (const juce::uint8*)
{
    return true;
}

void XCTLBTCPOUTCComponent::writeState (juce::var* const* values, juce::uint8* valid, juce::uint8* changed, int output,
                                        bool state, bool& cached, const juce::String& statePath, Paths& paths,
                                        juce::StringArray& texts)
{
    // Writes only on a change from the cached state: the sequence false, true, true, false
    // starting from a cached false gives two writes, at the first true and at the last false.
    if (state == cached)
        return;

    cached = state;
    writeOutput (values, valid, changed, getOutputBuffer (output), state);
    report (paths, texts, statePath, stateText (state));
}

void XCTLBTCPOUTCComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    if (moveOldestToOutput (queue, rxBytes, getOutputBuffer (0), values, valid, changed, rxPath, paths, texts))
        callModuleListeners();

    const int in = getInputBuffer (0);
    // Starts at false in every step and can become true only through a send in this step. If a
    // send reports true, the output goes true, and the next step without a changed input sets it
    // back to false.
    bool connectingNow = false;

    if (inputChanged (valid, changed, in))
    {
        XUtility::XcopyBytes (txBytes, bytesOf (*values[in]));
        report (paths, texts, txPath, bytesText (txBytes));

        if (client != nullptr)
            client->XsendMessage (address, port, ! keepConnected, txBytes.getData(), (int) txBytes.getSize(),
                                  connectingNow);
    }

    writeState (values, valid, changed, 1, connectingNow, connecting, connectingPath, paths, texts);

    // Asks with the same address, port and keep-open choice as the send above, so the answer
    // concerns the connection that the send uses.
    const bool connectedNow = client != nullptr && client->XisConnected (address, port, ! keepConnected);
    writeState (values, valid, changed, 2, connectedNow, connected, connectedPath, paths, texts);

    juce::ignoreUnused (reserved);
    setProcessPending (false);
    logError ("Processing TCP Output  module : " + juce::String (getDynamicID()));
}

void XCTLBTCPOUTCComponent::XprotocolMessageHandler (int transport, const juce::String&, int,
                                                     const juce::uint8* message, int length)
{
    if (transport != 0)
        return;

    // A negative length is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    if (message != nullptr)
        queue.push (message, (size_t) juce::jmax (0, length));

    callModuleListeners();
}

//==============================================================================
XCTLBUDPOUTCComponent::XCTLBUDPOUTCComponent() = default;

XCTLBUDPOUTCComponent::~XCTLBUDPOUTCComponent()
{
    XCTLBUDPOUTCComponent::XreleaseProcessControl();
}

void XCTLBUDPOUTCComponent::XinitializeProcessControl()
{
    XreleaseProcessControl();

    path = makePath (*this, moduleChannel, 0);
    juce::var holder;
    address = readSetting (*this, holder, 1).toString();
    remotePort = (int) readSetting (*this, holder, 2);
    localPort = (int) readSetting (*this, holder, 3);

    // Only the address and the remote port are checked; the local port is passed to the client as
    // it was configured.
    if (address.isEmpty() || remotePort <= 0)
    {
        logError ("XCTLBUDPOUTCComponent::XinitializeProcessControl: Empty IP address or invalid port. Port : "
                  + juce::String (remotePort));
        return;
    }

    client = std::make_unique<XUDPClient>();
    client->XstartClient();

    XCTLCompilableComponent::XinitializeProcessControl();
}

void XCTLBUDPOUTCComponent::XreleaseProcessControl()
{
    if (client != nullptr)
    {
        client->XstopClient();
        client.reset();
    }

    path.clear();
    bytes.reset();
}

void XCTLBUDPOUTCComponent::XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                                   juce::int32 reserved, Paths& paths, juce::StringArray& texts)
{
    const int in = getInputBuffer (0);

    if (inputChanged (valid, changed, in))
    {
        XUtility::XcopyBytes (bytes, bytesOf (*values[in]));
        report (paths, texts, path, bytesText (bytes));

        // A failed send is logged and not repeated; the next attempt waits for the next changed
        // input.
        if (client != nullptr && ! client->XsendMessage (address, remotePort, localPort, bytes.getData(), (int) bytes.getSize()))
            logError ("XCTLBUDPOUTCComponent::XprocessControlModule: Error sending UDP message to remote " + address + ":"
                      + juce::String (remotePort));
    }

    juce::ignoreUnused (reserved);
    setProcessPending (false);
}
