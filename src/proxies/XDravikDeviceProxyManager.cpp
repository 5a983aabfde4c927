#include "proxies/XDravikDeviceProxyManager.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XDravikDeviceProxy.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "identity/XDravikDeviceID.h"
#include "services/ListedSource.h"
#include "transport/DatagramSource.h"

#include <mutex>

namespace
{
    constexpr const char* owner = "XDravikDeviceProxyManager";
    constexpr int outOfStepLoadState = 2;
    constexpr int onlineReadCommand = 6;

    /** The host a heartbeat being delivered on this thread came from, as a number; 0 when unknown. */
    juce::uint32 heartbeatHost()
    {
        const auto source = DatagramSource::current();

        if (source.isNull())
            return 0;

        return ((juce::uint32) source.address[0] << 24) | ((juce::uint32) source.address[1] << 16)
             | ((juce::uint32) source.address[2] << 8) | (juce::uint32) source.address[3];
    }

    std::mutex instanceLock;
    std::unique_ptr<XDravikDeviceProxyManager> instance;

    std::unique_ptr<XDeviceID> makeRackIdentity (const XDeviceID& report, const XDravikDeviceDefinition& definition)
    {
        auto rack = std::make_unique<XDravikDeviceID>();
        rack->XcopyFrom (report, false);
        XDravikDeviceProxy::resolveCards (*rack, definition);
        return rack;
    }
}

//==============================================================================
XDravikDeviceProxyManager* XDravikDeviceProxyManager::XgetInstance()
{
    const std::lock_guard<std::mutex> guard (instanceLock);

    if (instance == nullptr)
        instance.reset (new XDravikDeviceProxyManager());

    return instance.get();
}

void XDravikDeviceProxyManager::XdeleteInstance()
{
    std::unique_ptr<XDravikDeviceProxyManager> old;

    {
        const std::lock_guard<std::mutex> guard (instanceLock);
        old = std::move (instance);
    }
}

XDravikDeviceProxyManager::XDravikDeviceProxyManager()
    : DeviceProxyManagerBase ({ owner, "Dravik", true })
{
}

XDravikDeviceProxyManager::~XDravikDeviceProxyManager() = default;

void XDravikDeviceProxyManager::keyRemoved (juce::uint64 key)
{
    // A later proxy of the key starts as a new one; the heartbeat times stay.
    heartbeatTurns.resetInformationTurns (key);
}

//==============================================================================
void XDravikDeviceProxyManager::XDeviceHeartBeatReceived (juce::uint64 key, bool& duplicate, bool& newDevice,
                                                          bool& informationDue)
{
    if (refuseKeyOfNoDevice (key, "XDeviceHeartBeatReceived"))
    {
        duplicate = true;
        newDevice = false;
        informationDue = false;
        return;
    }

    const auto host = heartbeatHost();
    std::vector<juce::uint64> expired;

    {
        // Every heartbeat of the site meets here: one pass through the lock
        // each (the clock re-enters it), so that they do not queue twice.
        const juce::ScopedLock sl (lock);
        const auto time = now();
        expired = unconfirmed.takeExpired (time);
        duplicate = ! heartbeatTurns.take (key, host, time);
        newDevice = false;
        informationDue = false;

        if (! duplicate)
        {
            unconfirmed.noteHeard (key, time);
            newDevice = findDeviceProxy (key) == nullptr;
            informationDue = newDevice || heartbeatTurns.takeInformationTurn (key, host, time);
        }
    }

    removeUnanswered (expired);
}

void XDravikDeviceProxyManager::XDeviceNetworkInfoReceived (juce::uint64 key, const juce::String& model,
                                                            const juce::String& ipText, const juce::String& gatewayText,
                                                            const juce::String& maskText, bool dhcp)
{
    // Heartbeats are handled on several threads: a later one of a new device
    // may still be taken as new after the first made the proxy and read the
    // full information. Its bare record must not replace that, nor take the
    // device offline.
    if (model.isEmpty() || findDeviceProxy (key) != nullptr || refuseKeyOfNoDevice (key, "XDeviceNetworkInfoReceived"))
        return;

    const auto source = DatagramSource::current();

    if (! admitUnconfirmed (key, source.isNull() ? ipText : source.toString(), ipText, "XDeviceNetworkInfoReceived"))
        return;

    XDravikDeviceID record;
    record.XsetID (key);
    record.XsetModelName (model);

    juce::uint8 mac[6] {};

    for (int i = 0; i < 6; ++i)
        mac[i] = (juce::uint8) (key >> (8 * (5 - i)));

    record.XsetMACAddress (mac);

    juce::uint8 address[4] {};

    if (XUtility::XparseIPAddress (ipText, address))
        record.XsetIPAddress (address);

    if (XUtility::XparseIPAddress (gatewayText, address))
        record.XsetGateway (address);

    if (XUtility::XparseIPAddress (maskText, address))
    {
        record.XsetSubnetMask (address);
        record.xupdateBroadcastAddress();
    }

    record.XsetDHCP (dhcp);
    receiveReport (key, record, false, true);
}

void XDravikDeviceProxyManager::XDeviceInfoRequestFailed (juce::uint64 key, const juce::String& ipText, int controlPort,
                                                          const juce::String& gatewayText, const juce::String& maskText,
                                                          bool dhcp)
{
    const auto proxy = findDeviceProxy (key);

    if (proxy == nullptr)
        return;

    // Judged and changed under the identity lock: the device's own answer,
    // confirming it elsewhere, may land while a read at another host waited,
    // and must not be followed by that host's address and an out-of-step mark.
    const juce::ScopedLock sl (proxy->getIdentityLock());
    const auto* known = dynamic_cast<const XDravikDeviceID*> (proxy->getDeviceIdentity());

    if (known != nullptr && known->XgetControlPort() != 0 && known->XgetIPAddressText().isNotEmpty()
         && (known->XgetIPAddressText() != ipText || (int) known->XgetControlPort() != controlPort))
        return;

    if (auto* rack = dynamic_cast<XDravikDeviceProxy*> (proxy.get()))
        rack->XsetDeviceNetworkInfo (ipText, gatewayText, maskText, dhcp);

    proxy->XsetDeviceLoadState (outOfStepLoadState);
}

void XDravikDeviceProxyManager::XDeviceStatusReceived (juce::uint64 key, juce::int32 status)
{
    const auto proxy = findDeviceProxy (key);

    if (proxy == nullptr)
        return;

    // Anyone can send heartbeats: a device is online once it has answered its
    // information read, and its status word is acted on from then on.
    if (proxy->isUnconfirmed())
        return;

    // A heartbeat from the network names any device it likes: a listed
    // rack's own comes from the address it is listed at.
    const auto source = DatagramSource::current();

    if (! source.isNull() && ! ListedSource::admits ("XDravikDeviceProxyManager::XDeviceStatusReceived", "status", key,
                                                     proxy->XgetDeviceIPString(), source.toString()))
        return;

    proxy->XsetDeviceOnlineStatus (true);
    proxy->XsetDeviceStatusFlags ((juce::uint32) status);
}

void XDravikDeviceProxyManager::XDeviceLocalProgressUpdate (juce::uint64 key, bool, bool stepFinished,
                                                            const juce::String& text, double fraction)
{
    if (const auto proxy = findDeviceProxy (key))
        proxy->XupdateLocalProgress (stepFinished, text, fraction);
    else
        XUtility::XlogMessage (XUtility::XlogError,
                               "XDravikDeviceProxyManager::XDeviceLocalProgressUpdate: Error locating device proxy object");
}

void XDravikDeviceProxyManager::XDeviceInfoReceived (juce::uint64 key, const XDravikDeviceID* identity, bool online)
{
    if (identity == nullptr || refuseKeyOfNoDevice (key, "XDeviceInfoReceived"))
        return;

    receiveReport (key, *identity, online, false);
}

void XDravikDeviceProxyManager::receiveReport (juce::uint64 key, const XDravikDeviceID& identity, bool online,
                                               bool unconfirmedReport)
{
    ReportOutcome outcome;

    if (! receiveDeviceReport (key, identity, makeRackIdentity, outcome, unconfirmedReport))
        return;

    // The device has answered: it no longer counts against the heartbeat-only ones.
    if (identity.XgetControlPort() != 0)
        confirmUnconfirmed (key, *outcome.proxy);

    auto& proxy = *outcome.proxy;

    if (outcome.existing)
        proxy.XupdateDeviceID (identity);

    announce (outcome.added ? Announcement::added : Announcement::updated, key, outcome.proxy);

    if (online && proxy.XgetOnlineFlag() && proxy.getLoadState() == outOfStepLoadState)
        proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, onlineReadCommand);

    proxy.XsetDeviceOnlineStatus (online);
}

void XDravikDeviceProxyManager::XDeviceUdpTestResponse (juce::uint64 key)
{
    const auto proxy = findDeviceProxy (key);

    if (auto* tested = dynamic_cast<XHalvoranDeviceProxy*> (proxy.get()))
        tested->XudpTestResponseReceived();
}

void XDravikDeviceProxyManager::XDeviceUpdateReceived (juce::uint64 key)
{
    const auto proxy = findDeviceProxy (key);

    if (auto* dsp = dynamic_cast<XDravikDSPDeviceProxy*> (proxy.get()))
        const juce::ScopedLock wait (dsp->getCurrentValueLock());
}

void XDravikDeviceProxyManager::deviceConnectionFormed (juce::uint64 key)
{
    const auto proxy = findDeviceProxy (key);

    if (auto* dsp = dynamic_cast<XDravikDSPDeviceProxy*> (proxy.get()))
        dsp->connectionFormed();
}

bool XDravikDeviceProxyManager::XgetKnownDeviceEndpoint (juce::uint64 key, juce::String& ipText, int& controlPort)
{
    const auto proxy = findDeviceProxy (key);

    if (proxy == nullptr)
        return false;

    const juce::ScopedLock sl (proxy->getIdentityLock());
    const auto* rack = dynamic_cast<const XDravikDeviceID*> (proxy->getDeviceIdentity());

    // A record made from heartbeat data alone was never confirmed by the device.
    if (rack == nullptr || rack->XgetControlPort() == 0 || rack->XgetIPAddressText().isEmpty())
        return false;

    ipText = rack->XgetIPAddressText();
    controlPort = (int) rack->XgetControlPort();
    return true;
}

bool XDravikDeviceProxyManager::XgetDSPDeviceProxyList (juce::Array<XDravikDSPDeviceProxy*>& proxies) const
{
    for (const auto& proxy : getProxySnapshot())
        if (auto* dsp = dynamic_cast<XDravikDSPDeviceProxy*> (proxy.get()))
            proxies.add (dsp);

    return ! proxies.isEmpty();
}
