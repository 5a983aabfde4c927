/*
 * Creates the process's one service for compact devices, starts and stops its UDP servers and its
 * clients, and filters what arrives on the value port. XstartClients comes before XstartService,
 * which fills the own device information and registers the identity before a new server reads its
 * first frame; shutting down stops the servers first and the clients last. Server pointers,
 * settings, the parameter maker and the polled-device set each have a lock of their own, held just
 * long enough to copy, move or look up, so slow work such as binding or stopping happens outside
 * it.
 */
#include "services/XHalvoranService.h"

#include "services/DeviceReceiveBuffer.h"

#include "transport/SocketPoller.h"

#include "identity/XDeviceID.h"

#include "foundation/XLog.h"

#include <juce_events/juce_events.h>

#include <cstring>

namespace
{
    constexpr const char* serviceThreadName = "Halvoran Network Service";
    constexpr int polledSlots = 101;

    // The request's command 14 (0x000E) with the top bit set, as the UDP test reply 0x8037 is
    // command 55 (0x0037) with that bit.
    constexpr juce::uint16 deviceInfoCommand = 0x800E;

    juce::CriticalSection& creationLock()
    {
        // Being local to the function, the lock is constructed on first use, so even a caller
        // running during static initialisation finds it ready.
        static juce::CriticalSection lock;
        return lock;
    }

    XHalvoranService* instance = nullptr;
}

//==============================================================================
XHalvoranService& XHalvoranService::getInstance()
{
    const juce::ScopedLock sl (creationLock());

    if (instance == nullptr)
        instance = new XHalvoranService();

    return *instance;
}

void XHalvoranService::deleteInstance()
{
    const juce::ScopedLock sl (creationLock());
    // The lock stays held through the destructor, so a getInstance on another thread waits and
    // then makes a fresh service instead of getting the dying one. References handed out earlier
    // are invalid from here on.
    delete instance;
    instance = nullptr;
}

XHalvoranService::XHalvoranService() : IdleServiceThread (serviceThreadName)
{
    // Only a starting capacity that avoids rehashing up to 101 devices; the set can grow beyond
    // it.
    polledDevices.reserve (polledSlots);
}

XHalvoranService::~XHalvoranService()
{
    // Servers stop first so that no new frame comes in, then the thread, and the clients last
    // because frame handling may still send through them.
    XstopService();
    stopThread();
    XstopClients();
}

//==============================================================================
void XHalvoranService::setNetworkSettings (const ServiceNetworkSettings& newSettings)
{
    const juce::ScopedLock sl (settingsLock);
    settings = newSettings;
}

ServiceNetworkSettings XHalvoranService::getNetworkSettings() const
{
    const juce::ScopedLock sl (settingsLock);
    return settings;
}

XHalvoranService::ParameterMaker XHalvoranService::setParameterMaker (ParameterMaker maker)
{
    // An empty maker is stored as a null pointer, so makeParameter has just the pointer to test.
    // The allocation is done before the spin lock is taken.
    auto next = maker ? std::make_shared<const ParameterMaker> (std::move (maker)) : nullptr;
    std::shared_ptr<const ParameterMaker> previous;

    {
        const juce::SpinLock::ScopedLockType sl (makerLock);
        previous = std::exchange (parameterMaker, std::move (next));
    }

    // Copied, not moved out: another thread in makeParameter may still be calling the same
    // function object.
    return previous != nullptr ? *previous : ParameterMaker();
}

std::unique_ptr<DSPParameterView> XHalvoranService::makeParameter()
{
    std::shared_ptr<const ParameterMaker> maker;

    {
        const juce::SpinLock::ScopedLockType sl (makerLock);
        // The shared pointer keeps the maker alive after the lock is released, even if it is
        // replaced during the call. Calling it under the spin lock, which is not re-entrant, would
        // hang a maker that registers another.
        maker = parameterMaker;
    }

    return maker != nullptr ? (*maker)() : nullptr;
}

//==============================================================================
void XHalvoranService::XstartClients()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (tcpClient == nullptr)
    {
        tcpClient = std::make_unique<XTCPClient>();
        tcpClient->setPeerCloseListener ([this] (const juce::String& address, int port)
        {
            if (port == getNetworkSettings().compactDeviceTcpPort)
                deviceListeners.call ([&address] (XHalvoranDeviceServiceListener& listener)
                                      { listener.deviceConnectionDropped (address); });
        });
    }

    if (udpClient == nullptr)
        udpClient = std::make_unique<XUDPClient>();

    // Outside the null checks, so that clients kept since an earlier XstopClients are started
    // again.
    tcpClient->XstartClient();
    udpClient->XstartClient();
}

bool XHalvoranService::XstartService (XDeviceID* identity, juce::Array<int>& failedPorts)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (identity != nullptr);

    failedPorts.clearQuick();
    // XstopClients stops both of these, so each start revives them, and does so before a new
    // server can deliver a report that needs testing.
    firstContacts.start();
    moveChecks.start();

    // Cleared here, not when the thread starts, so that a stop asked for
    // before the thread first runs is not lost.
    stopFlag = false;

    {
        // On a second start the earlier servers are still running here, and one of their threads
        // may be sending this very frame.
        const juce::ScopedLock sl (deviceInfoLock);
        juce::uint16 position = 0;
        ownDeviceInfo.XinitializeMessage (position, nullptr, 0);
        ownDeviceInfo.XloadCommand (deviceInfoCommand, 0, 0);

        if (identity != nullptr)
            ownDeviceInfo.XloadDeviceInfo (*identity);

        // Anyone on the network may ask for this frame: the password stays out of it.
        const auto passwordField = XHalvoranCPUDeviceInfoPayload::passwordSlot (0);
        int size = 0;

        // Must follow XloadDeviceInfo, so that whatever it put into the slot is overwritten.
        if (auto* frame = ownDeviceInfo.XgetMessageBuffer (size))
            std::memset (frame + HalvoranFrame::payloadOffset + passwordField.offset, 0, (size_t) passwordField.width);

        hasAnsweredDeviceInfo = false;
    }

    // Registered before any server runs, so that the first frame already
    // tells the computer's own broadcasts apart.
    ownIdentity = identity;
    XHalvoranMessage::XsetOwnDeviceID (identity);

    // A second start first lets go of the ports the first one holds.
    stopServers();

    // One snapshot, so the three ports belong together even if the settings change meanwhile.
    const auto ports = getNetworkSettings();
    Servers started;
    started.service = startServer (ports.compactServicePort, false, failedPorts);
    started.value = startServer (ports.compactValuePort, true, failedPorts);
    started.extra = startServer (ports.compactExtraPort, false, failedPorts);

    {
        const juce::ScopedLock sl (serverLock);
        servers = std::move (started);
    }

    return failedPorts.isEmpty();
}

std::unique_ptr<XUDPHalvoranServer> XHalvoranService::startServer (int port, bool filtered, juce::Array<int>& failedPorts)
{
    bool bound = false;
    auto server = std::make_unique<XUDPHalvoranServer> (port, bound);

    if (! bound)
    {
        // The service works on with the other servers; this one stays, not started, until stop.
        failedPorts.add (port);
        return server;
    }

    // Buffer size, listener and filter are all set before serving starts; otherwise early frames
    // could be lost or pass the value port unfiltered.
    DeviceReceiveBuffer::request (*server, getNetworkSettings().deviceReceiveBufferBytes);
    server->XaddServerListener (this);

    if (filtered)
    {
        server->XaddMessageFilterListener (this);
        server->XenableMessageFilter();
    }

    // The servers wait on the process's poller: a thread each would mostly wait.
    server->XstartServing (SocketPoller::getShared());
    return server;
}

void XHalvoranService::stopServer (std::unique_ptr<XUDPHalvoranServer>& server, XMessageFilterListener* filter)
{
    if (server == nullptr)
        return;

    if (filter != nullptr)
        server->XremoveMessageFilterListener (filter);

    // A server whose port could not be bound was never started, so it is merely deleted.
    if (server->XgetBoundPort() > 0)
        server->XstopServer();
}

bool XHalvoranService::XstopService()
{
    JUCE_ASSERT_MESSAGE_THREAD

    stopServers();
    // Set before endRun, so that a run being ended already sees the stop request.
    stopFlag = true;
    endRun();
    return true;
}

void XHalvoranService::stopServers()
{
    Servers stopping;

    {
        // Taking the servers out under the lock lets the long wait for their threads happen
        // without it. Meanwhile getServerPort returns 0, and a repeated stop finds null pointers
        // and does nothing.
        const juce::ScopedLock sl (serverLock);
        stopping = std::move (servers);
    }

    stopServer (stopping.service, nullptr);
    stopServer (stopping.value, this);
    stopServer (stopping.extra, nullptr);
}

bool XHalvoranService::XstopClients()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (tcpClient != nullptr)
        tcpClient->XstopClient();

    if (udpClient != nullptr)
        udpClient->XstopClient();

    // No confirmation asks anew once the workers are gone; those still waiting for a device end here.
    firstContacts.stop();
    moveChecks.stop();
    return true;
}

int XHalvoranService::getServerPort (int configuredPort) const
{
    const juce::ScopedLock sl (serverLock);

    // Matches the port each server was created with, not the current settings, so changed settings
    // do not hide a running server. An unbound server's port of -1, for example, becomes 0.
    for (auto* server : { servers.service.get(), servers.value.get(), servers.extra.get() })
        if (server != nullptr && server->XgetPort() == configuredPort)
            return juce::jmax (0, server->XgetBoundPort());

    return 0;
}

//==============================================================================
void XHalvoranService::XaddDeviceServiceListener (XHalvoranDeviceServiceListener* listener)
{
    deviceListeners.add (listener);
}

void XHalvoranService::XremoveDeviceServiceListener (XHalvoranDeviceServiceListener* listener)
{
    deviceListeners.remove (listener);
}

void XHalvoranService::XaddDSPServiceListener (XHalvoranDSPServiceListener* listener)
{
    dspListeners.add (listener);
}

void XHalvoranService::XremoveDSPServiceListener (XHalvoranDSPServiceListener* listener)
{
    dspListeners.remove (listener);
}

// Keys are not counted: after two adds of one device, a single removal ends its polling for
// everyone.
void XHalvoranService::XaddDSPPollDevice (juce::uint64 deviceKey)
{
    const juce::ScopedLock sl (pollLock);
    polledDevices.insert (deviceKey);
}

void XHalvoranService::XremoveDSPPollDevice (juce::uint64 deviceKey)
{
    const juce::ScopedLock sl (pollLock);
    polledDevices.erase (deviceKey);
}

// Sets skip to true or leaves it alone, so an earlier decision to drop stands. With only key 7 in
// the set, a mode 0 frame from 7 leaves skip unchanged and one from 9 sets it.
void XHalvoranService::XfilterMessage (int mode, const juce::uint8* message, int length, bool& skip)
{
    if (mode != 0)
    {
        skip = true;
        return;
    }

    const auto deviceKey = XHalvoranMessage::XgetDeviceID (message, length);
    bool polled = false;

    {
        // Held for the lookup alone, as this runs on a thread of the shared poller and waiting
        // here would delay other sockets.
        const juce::ScopedLock sl (pollLock);
        polled = polledDevices.count (deviceKey) != 0;
    }

    if (! polled)
        skip = true;
}
