/*
 * Broadcasts probes and configuration requests from one UDP server socket and turns the datagrams
 * that come back into XIP232DeviceID records for the listeners. runStep sends a probe and returns
 * the delay to the next; XudpMessageHandler checks the length, decodes, tests plausibility and
 * then calls the listeners. XsendIP232Config goes the other way: it encodes a record and sends it
 * through the same sendToBridges. These paths run on different threads, so the server pointer and
 * the settings are touched only under senderLock.
 */
#include "services/XIP232Service.h"

#include "services/DeviceReceiveBuffer.h"

#include "transport/SocketPoller.h"

#include "identity/XIP232DeviceID.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XFixedFields.h"
#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "foundation/XSystemSettings.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iterator>

namespace
{
    constexpr const char* serviceThreadName = "IP232 Network Service";
    constexpr int probeAfterConfigMilliseconds = 100;
    constexpr int accessCodeSize = 6;

    // Offsets in the network block.
    namespace Block
    {
        // The fields follow each other without gaps: the three-byte baud rate fills 17 to 19 and
        // the line parameters byte 20, which makes 21 bytes.
        constexpr int targetIp = 0, targetPort = 4, deviceIp = 6, devicePort = 10, gateway = 12;
        constexpr int mode = 16, baudRate = 17, lineParameters = 20;
    }

    // Offsets in a reply.
    namespace Reply
    {
        // The network block fills bytes 7 to 27, so configId starts at 28; the mask ends at byte
        // 34, the last of 35.
        constexpr int mac = 0, version = 6, networkBlock = 7, configId = 28, configIdType = 30, subnetMask = 31;
    }

    // Offsets in a configuration request.
    namespace Config
    {
        // The six-byte access code pushes the network block to 12 to 32. The fields after it lie
        // five bytes further on than in a reply, so the two sets of offsets cannot be exchanged.
        constexpr int mac = 0, accessCode = 6, networkBlock = 12, configId = 33, configIdType = 35, subnetMask = 36;
    }

    void logError (const char* text)
    {
        XUtility::XlogMessage (XUtility::XlogError, text);
    }

    // Wire bytes 20, 1, 168, 192 become 192.168.1.20. The two arrays must not overlap, since bytes
    // are overwritten while others are still to be read.
    void readReversedAddress (const juce::uint8* wire, juce::uint8* dotted)
    {
        for (int i = 0; i < 4; ++i)
            dotted[i] = wire[3 - i];
    }

    void writeReversedAddress (const juce::uint8* dotted, juce::uint8* wire)
    {
        for (int i = 0; i < 4; ++i)
            wire[i] = dotted[3 - i];
    }

    // Low byte first: D0 07 gives 0x07D0, which is 2000. Working byte by byte keeps the result
    // independent of the machine's byte order and of alignment.
    juce::uint16 readUInt16 (const juce::uint8* p)
    {
        return (juce::uint16) (p[0] | (p[1] << 8));
    }

    void writeUInt16 (juce::uint16 value, juce::uint8* p)
    {
        p[0] = (juce::uint8) (value & 0xFF);
        p[1] = (juce::uint8) (value >> 8);
    }

    // A function-local static is built on first use, so the lock exists even for a caller that
    // runs during static initialisation.
    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    // Read and written only under creationLock.
    XIP232Service* instance = nullptr;
}

//==============================================================================
XIP232Service& XIP232Service::getInstance()
{
    const juce::ScopedLock sl (creationLock());

    if (instance == nullptr)
        instance = new XIP232Service();

    return *instance;
}

// The lock is held while the destructor stops the service, so a getInstance on another thread
// waits and then creates a fresh object instead of returning the dying one.
void XIP232Service::deleteInstance()
{
    const juce::ScopedLock sl (creationLock());
    delete instance;
    instance = nullptr;
}

XIP232Service::XIP232Service() : PeriodicServiceThread (serviceThreadName)
{
}

// Stopping must happen here and not in the base class: a step still running calls this class's
// runStep and uses its members, which are gone once this destructor has finished.
XIP232Service::~XIP232Service()
{
    stopService();
}

//==============================================================================
void XIP232Service::setNetworkSettings (const ServiceNetworkSettings& newSettings)
{
    // The local port and buffer size are read once, in XstartService, while sendToBridges reads
    // the broadcast address and bridge port at each send, so a change to those two applies from
    // the next datagram.
    const juce::ScopedLock sl (senderLock);
    settings = newSettings;
}

void XIP232Service::setLoopStep (int milliseconds)
{
    // At least 1, so the delay runStep returns stays above zero. A new value counts from the next
    // delay that runStep works out.
    loopStep = juce::jmax (1, milliseconds);
}

void XIP232Service::createClient()
{
    if (client != nullptr)
        return;

    client = std::make_unique<XUDPClient> (XUDPClient::XserialBridgeLocalPort);
    client->XstartClient();
}

bool XIP232Service::XstartService (XDeviceID* identity)
{
    // A second start replaces the server rather than leaving two on one port.
    if (auto previous = takeServer())
        previous->XstopServer();

    // stopService leaves the flag set, and runStep would send nothing while it is.
    stopFlag = false;

    // The settings are copied out so that the lock is not held while the socket is bound.
    int localPort = 0, receiveBufferBytes = 0;

    {
        const juce::ScopedLock sl (senderLock);
        localPort = settings.serialBridgeLocalPort;
        receiveBufferBytes = settings.deviceReceiveBufferBytes;
    }

    bool bound = false;
    auto newServer = std::make_unique<XUDPIP232Server> (bound, localPort);

    // The port may be taken by another program: the service runs on without bridges.
    if (! bound)
        return false;

    // The buffer request and the listener come before XstartServing, so that the first datagram
    // read already finds this object registered.
    DeviceReceiveBuffer::request (*newServer, receiveBufferBytes);
    newServer->XaddServerListener (this);
    newServer->XstartServing (SocketPoller::getShared());

    {
        // Until this point sendToBridges finds no server and reports noServer; from here on probes
        // leave from the new socket.
        const juce::ScopedLock sl (senderLock);
        server = std::move (newServer);
    }

    systemIdentity = identity;

    // The new server probes at once when the service thread already runs.
    stepSoon();
    return true;
}

void XIP232Service::stopService()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto stopping = takeServer())
        stopping->XstopServer();

    // Set before stopThread, so a step that begins in the meantime returns without probing.
    stopFlag = true;
    stopThread();

    // The client goes last, after the service thread has stopped. Without a client, as on a second
    // call, there is nothing to do.
    if (client != nullptr)
    {
        client->XstopClient();
        client.reset();
    }
}

// Moves the server out under the lock and leaves the member null. A send holds the same lock to
// its end, so once this returns no send is using the server, and the caller can stop and delete it
// without holding the lock.
std::unique_ptr<XUDPIP232Server> XIP232Service::takeServer()
{
    const juce::ScopedLock sl (senderLock);
    return std::move (server);
}

int XIP232Service::getServerPort() const
{
    const juce::ScopedLock sl (senderLock);
    return server != nullptr ? server->XgetBoundPort() : 0;
}

//==============================================================================
XIP232Service::SendOutcome XIP232Service::sendToBridges (const void* bytes, int length)
{
    // Held across the send itself, not just the pointer test, so that takeServer cannot remove the
    // server in the middle of it.
    const juce::ScopedLock sl (senderLock);

    if (server == nullptr || server->XgetBoundPort() <= 0)
        return SendOutcome::noServer;

    return server->XsendMessage (settings.broadcastAddress, settings.serialBridgePort, bytes, length)
               ? SendOutcome::sent
               : SendOutcome::failed;
}

bool XIP232Service::xsendDiscoveryMessage()
{
    switch (sendToBridges (probeText, probeSize))
    {
        case SendOutcome::sent:
            return true;

        case SendOutcome::noServer:
            logError ("XIP232Service->xsendDiscoveryMessage: UDP Client not available. Send Aborted!");
            return false;

        case SendOutcome::failed:
            break;
    }

    logError ("XIP232Service->xsendDiscoveryMessage: Error writing UDP message to remote");
    return false;
}

bool XIP232Service::XsendIP232Config (const XIP232DeviceID* identity)
{
    if (identity == nullptr)
    {
        logError ("XIP232Service->XsendIP232Config: Error sending UDP message to remote");
        return false;
    }

    // Left uninitialised because xwriteConfigRequest fills it completely: 6 + 6 + 21 + 2 + 1 + 4 =
    // 40 bytes.
    juce::uint8 request[configRequestSize];

    if (! xwriteConfigRequest (*identity, XSystemSettings::XgetSystemSettings().getSerialBridgeAccessCode(), request))
    {
        logError ("XIP232Service->XsendIP232Config: The access code does not fit its field. Send Aborted!");
        return false;
    }

    switch (sendToBridges (request, configRequestSize))
    {
        case SendOutcome::sent:
            break;

        case SendOutcome::noServer:
            logError ("XIP232Service->XsendIP232Config: Error sending UDP message to remote");
            return false;

        case SendOutcome::failed:
            logError ("XIP232Service->XsendIP232Config: Error writing UDP message to remote");
            return false;
    }

    // The bridge reports its new settings in its answer to this probe.
    juce::Thread::sleep (probeAfterConfigMilliseconds);
    // The result is ignored on purpose: the configuration has already gone out, and a failed probe
    // logs its own line. The pause before it holds no lock, so other sends can go ahead.
    xsendDiscoveryMessage();
    return true;
}

//==============================================================================
void XIP232Service::XaddListener (XIP232DeviceServiceListener* listener)
{
    listeners.add (listener);
}

void XIP232Service::XremoveListener (XIP232DeviceServiceListener* listener)
{
    listeners.remove (listener);
}

void XIP232Service::XtcpConnectionCreatedHandler (XTCPProcessor*, int)
{
}

void XIP232Service::XtcpConnectionRemovedHandler (XTCPProcessor*, int)
{
}

void XIP232Service::XtcpMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&)
{
    logError ("XIP232Service->XtcpMessageHandler: Do not expect TCP message received");
}

void XIP232Service::XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8&)
{
    // The smaller of the stated length and the block's real size counts. Length 35 with a 20-byte
    // block is dropped, and length 60 with a 60-byte block is read up to byte 35. A negative
    // length becomes 0 first, as the cast to size_t would otherwise turn it into a huge number.
    if (juce::jmin ((size_t) juce::jmax (0, length), message.getSize()) < (size_t) replySize)
        return;

    // A local record for each call, so replies decoded at the same time on several threads share
    // nothing. Its address goes to the listeners and is valid only during their calls.
    XIP232DeviceID identity;
    xreadDiscoveryReply (static_cast<const juce::uint8*> (message.getData()), identity);

    if (! isPlausibleReply (identity))
    {
        XUtility::XlogNetworkError (XUtility::XlogError, "serial bridge UDP", "implausible reply",
                                    "XIP232Service->XudpMessageHandler: A reply that describes no serial bridge. Ignored");
        return;
    }

    listeners.call ([&] (XIP232DeviceServiceListener& listener)
    {
        listener.XDeviceInfoReceived (identity.XgetID(), &identity, true);
    });
}

// The four tests must all hold. They look at the decoded record, so the addresses are in dotted
// order here, with the most significant byte first.
bool XIP232Service::isPlausibleReply (const XIP232DeviceID& identity)
{
    const auto* mac = identity.XgetMACAddress();
    const auto* ip = identity.XgetIPAddress();
    const auto* mask = identity.XgetSubnetMask();

    // The lowest bit of the first byte marks a group address: 01:... and the all-FF broadcast
    // fail, while 02:... passes.
    const bool macIsUnicast = (mac[0] & 0x01) == 0 && std::any_of (mac, mac + 6, [] (juce::uint8 b) { return b != 0; });

    const bool addressIsOwn = ip[0] != 0 && ip[0] < 224
                               && ! (ip[0] == 255 && ip[1] == 255 && ip[2] == 255 && ip[3] == 255);

    const auto maskBits = (juce::uint32) mask[0] << 24 | (juce::uint32) mask[1] << 16 | (juce::uint32) mask[2] << 8 | mask[3];
    const bool maskIsContiguous = maskBits != 0 && ((~maskBits + 1) & ~maskBits) == 0;

    static constexpr juce::uint32 standardRates[] = { 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400,
                                                      57600, 115200, 230400, 460800, 921600 };
    const bool rateIsStandard = std::find (std::begin (standardRates), std::end (standardRates), identity.XgetBaudRate())
                                != std::end (standardRates);

    return macIsUnicast && addressIsOwn && maskIsContiguous && rateIsStandard;
}

int XIP232Service::runStep()
{
    if (stopFlag)
        return -1;

    // An exception ends only this probe; the return below is still reached, so the next one stays
    // scheduled.
    try
    {
        xsendDiscoveryMessage();
    }
    catch (...)
    {
        logError ("XIP232Service->run: Exception detected! Skipping...");
    }

    // 20 turns of 500 ms give 10000 ms.
    return turnsPerProbe * loopStep;
}

//==============================================================================
void XIP232Service::xwriteNetworkBlock (const XIP232DeviceID& identity, juce::uint8* block)
{
    writeReversedAddress (identity.XgetTargetIP(), block + Block::targetIp);
    writeUInt16 (identity.XgetTargetPort(), block + Block::targetPort);
    writeReversedAddress (identity.XgetIPAddress(), block + Block::deviceIp);
    writeUInt16 (identity.XgetDevicePort(), block + Block::devicePort);
    writeReversedAddress (identity.XgetGateway(), block + Block::gateway);
    block[Block::mode] = identity.XgetIP232Mode();

    const auto baudRate = identity.XgetBaudRate();

    // Low byte first: 115200 is 0x01C200 and goes out as 00 C2 01. Bits above the 24th are
    // dropped.
    for (int i = 0; i < 3; ++i)
        block[Block::baudRate + i] = (juce::uint8) ((baudRate >> (8 * i)) & 0xFF);

    block[Block::lineParameters] = identity.XgetIP232Param();
}

void XIP232Service::xreadNetworkBlock (const juce::uint8* block, XIP232DeviceID& identity)
{
    // One scratch buffer serves all three addresses, so each must be handed to its setter before
    // the next is read.
    juce::uint8 address[4];

    readReversedAddress (block + Block::targetIp, address);
    identity.XsetTargetIP (address);
    identity.XsetTargetPort (readUInt16 (block + Block::targetPort));

    readReversedAddress (block + Block::deviceIp, address);
    identity.XsetIPAddress (address);
    identity.XsetDevicePort (readUInt16 (block + Block::devicePort));

    readReversedAddress (block + Block::gateway, address);
    identity.XsetGateway (address);

    identity.XsetIP232Mode (block[Block::mode]);
    identity.XsetBaudRate ((juce::uint32) block[Block::baudRate]
                           | ((juce::uint32) block[Block::baudRate + 1] << 8)
                           | ((juce::uint32) block[Block::baudRate + 2] << 16));
    identity.XsetIP232Param (block[Block::lineParameters]);
}

void XIP232Service::xreadDiscoveryReply (const juce::uint8* reply, XIP232DeviceID& identity)
{
    identity.XsetMACAddress (reply + Reply::mac);
    // The ID comes from the MAC, so a bridge keeps it when its IP address changes.
    identity.XsetID (XUtility::XmacBytesToValue (reply + Reply::mac));
    identity.XsetVersionNumber (reply[Reply::version]);
    identity.XsetIP232ID (readUInt16 (reply + Reply::configId));
    identity.XsetIP232IDType (reply[Reply::configIdType]);

    // Set before the network block is read, so the mask is already in the record when
    // XsetIPAddress updates the broadcast address.
    juce::uint8 mask[4];
    readReversedAddress (reply + Reply::subnetMask, mask);
    identity.XsetSubnetMask (mask);

    xreadNetworkBlock (reply + Reply::networkBlock, identity);
}

bool XIP232Service::xwriteConfigRequest (const XIP232DeviceID& identity, const juce::String& accessCode,
                                         juce::uint8* request)
{
    std::copy (identity.XgetMACAddress(), identity.XgetMACAddress() + 6, request + Config::mac);
    // A code that does not fit does not stop the writing; the other fields are still filled, and
    // the caller must discard the request when false comes back.
    const bool codeWhole = XUtility::XcopyWholeStringToFixedBuffer (request + Config::accessCode, accessCodeSize, accessCode);
    xwriteNetworkBlock (identity, request + Config::networkBlock);
    writeUInt16 (identity.XgetIP232ID(), request + Config::configId);
    request[Config::configIdType] = identity.XgetIP232IDType();
    writeReversedAddress (identity.XgetSubnetMask(), request + Config::subnetMask);
    return codeWhole;
}
