/*
 * Manages the life of the rack service: its single instance, its clients, its UDP server and its
 * listener lists. Starting readies the contact pools before datagrams can arrive, and stopping
 * removes the server before the clients that its handlers rely on. The server pointer is exchanged
 * under serverLock but stopped outside it, while the settings are copied in and out under a lock
 * of their own. The methods that start or stop servers and clients belong to the message thread.
 */
#include "services/XDravikService.h"

#include "services/DeviceReceiveBuffer.h"
#include "services/RackFrameText.h"
#include "services/ServiceConstants.h"

#include "transport/SocketPoller.h"

#include "identity/XDeviceID.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"

#include <juce_events/juce_events.h>

namespace
{
    constexpr const char* serviceThreadName = "Dravik Network Service";

    // The spare client keeps no connection it does not use.
    constexpr int spareIdleTimeout = -1;

    // A function-local static is built on first use, so even a getInstance call during static
    // initialisation finds a ready lock.
    juce::CriticalSection& creationLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    XDravikService* instance = nullptr;
}

//==============================================================================
XDravikService& XDravikService::getInstance()
{
    const juce::ScopedLock sl (creationLock());

    if (instance == nullptr)
        instance = new XDravikService();

    return *instance;
}

// The lock is held through the destructor, so a getInstance call on another thread waits and then
// gets a fresh object. References obtained earlier are invalid afterwards.
void XDravikService::deleteInstance()
{
    const juce::ScopedLock sl (creationLock());
    delete instance;
    instance = nullptr;
}

XDravikService::XDravikService() : IdleServiceThread (serviceThreadName)
{
}

XDravikService::~XDravikService()
{
    // Repeats the shut-down in case it was skipped; a server or client that does not exist is
    // passed over. Reception ends first, because its handlers use the clients.
    XstopService();
    stopThread();
    stopClients();
}

//==============================================================================
void XDravikService::setNetworkSettings (const ServiceNetworkSettings& newSettings)
{
    const juce::ScopedLock sl (settingsLock);
    settings = newSettings;
}

ServiceNetworkSettings XDravikService::getNetworkSettings() const
{
    // Returns a copy made under the lock, so the caller never sees a mixture of old and new
    // addresses and ports.
    const juce::ScopedLock sl (settingsLock);
    return settings;
}

void XDravikService::createClients()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (controlClient != nullptr)
        return;

    // Built before any client starts, because all three are given its bytes and length.
    keepAliveMessage.XinitializeMessage (XdravikCommandKeepAlive);

    const auto* keepAlive = keepAliveMessage.XgetOutputBuffer();
    const auto keepAliveLength = (int) keepAliveMessage.XgetUsedLength();

    // The control and update clients report to the service; the spare one gets no listener, so its
    // frames are not dispatched here.
    const auto makeClient = [this] (bool listens)
    {
        auto client = std::make_unique<XTCPDravikClient>();

        if (listens)
            client->XaddListener (this);

        return client;
    };

    controlClient = makeClient (true);
    controlClient->XstartClient (false, keepAlive, keepAliveLength);

    updateClient = makeClient (true);
    updateClient->XstartClient (true, keepAlive, keepAliveLength);

    spareClient = makeClient (false);
    spareClient->XsetIdleTimeout (spareIdleTimeout);
    spareClient->XstartClient (false, keepAlive, keepAliveLength);

    udpClient = std::make_unique<XUDPClient>();
    udpClient->XstartClient();
}

bool XDravikService::XstartService (XDeviceID* identity, juce::Array<int>& failedPorts)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (identity != nullptr);

    failedPorts.clearQuick();
    systemIdentity = identity;

    // Cleared here, not when the thread starts, so that a stop asked for
    // before the thread first runs is not lost.
    stopFlag = false;
    // The assertion above is absent from release builds, so a null identity still has to give a
    // defined, empty text.
    ownMacText = identity != nullptr ? XUtility::XmacToString (identity->XgetMACAddress()) : juce::String();

    deviceInfoRequest.XinitializeMessage (XdravikCommandDevInfo);
    RackFrameText::addSegment (deviceInfoRequest, XdravikCommandDevInfo, "/Int/SrcMac", ownMacText);
    // The zero destination names no particular device, so this one prepared request can be sent to
    // any of them.
    RackFrameText::addSegment (deviceInfoRequest, XdravikCommandDevInfo, "/Int/DestMac", ServiceConstants::zeroMacText);

    const int port = getNetworkSettings().rackServiceLocalPort;
    bool bound = false;
    auto newServer = std::make_unique<XUDPDravikServer> (bound, port);

    // Started before the server, since the first heartbeat may need a fetch as soon as serving
    // begins. They are started even when the port is taken.
    firstContacts.start();
    claimChecks.start();

    if (bound)
    {
        DeviceReceiveBuffer::request (*newServer, getNetworkSettings().deviceReceiveBufferBytes);
        // Registered before serving starts, so that no early datagram arrives without a handler.
        newServer->XaddServerListener (this);
        newServer->XstartServing (SocketPoller::getShared());
    }
    else
    {
        // The service works on without UDP reception; the server object stays until stop.
        failedPorts.add (port);
    }

    std::unique_ptr<XUDPDravikServer> previous;

    {
        const juce::ScopedLock sl (serverLock);
        // Only the pointers change hands under the lock; the previous server, if there was one, is
        // stopped after it is released.
        previous = std::exchange (server, std::move (newServer));
    }

    if (previous != nullptr)
        previous->XstopServer();

    return bound;
}

bool XDravikService::XstopService()
{
    JUCE_ASSERT_MESSAGE_THREAD

    std::unique_ptr<XUDPDravikServer> stopping;

    {
        const juce::ScopedLock sl (serverLock);
        // Emptying the pointer first makes getServerPort answer 0 from here on, and leaves the
        // lock free while the stop waits for a read under way.
        stopping = std::move (server);
    }

    // A server that failed to bind was never set serving, so it is just deleted.
    if (stopping != nullptr && stopping->XgetBoundPort() > 0)
        stopping->XstopServer();

    stopping.reset();

    // Set before endRun, because isStopRequested reads this flag to end the run.
    stopFlag = true;
    endRun();
    return true;
}

void XDravikService::stopClients()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto* client : { controlClient.get(), updateClient.get(), spareClient.get() })
    {
        if (client != nullptr)
        {
            client->XdeactivateAllConnections();
            client->XstopClient();
            // Done after the stop, so the service still hears what the client reports while its
            // connections close. The spare client never had this listener.
            client->XremoveListener (this);
        }
    }

    if (udpClient != nullptr)
        udpClient->XstopClient();

    // With the clients stopped, a fetch still waiting for a device gives up at once.
    firstContacts.stop();
    claimChecks.stop();
}

int XDravikService::getServerPort() const
{
    const juce::ScopedLock sl (serverLock);
    // Anything but a bound port becomes 0: a port of -1 gives 0, as does having no server.
    return server != nullptr ? juce::jmax (0, server->XgetBoundPort()) : 0;
}

//==============================================================================
void XDravikService::XaddDeviceServiceListener (XDravikDeviceServiceListener* listener)
{
    deviceListeners.add (listener);
}

// Removal has to come before the listener is deleted; once this returns, the service no longer
// calls it.
void XDravikService::XremoveDeviceServiceListener (XDravikDeviceServiceListener* listener)
{
    deviceListeners.remove (listener);
}

void XDravikService::XaddDSPServiceListener (XDravikDSPServiceListener* listener)
{
    dspListeners.add (listener);
}

void XDravikService::XremoveDSPServiceListener (XDravikDSPServiceListener* listener)
{
    dspListeners.remove (listener);
}

void XDravikService::addControlCommandListener (XDravikControlCommandListener* listener)
{
    // The three listener lists do their own locking, so registering takes none of the service's
    // locks.
    controlListeners.add (listener);
}

void XDravikService::removeControlCommandListener (XDravikControlCommandListener* listener)
{
    controlListeners.remove (listener);
}
