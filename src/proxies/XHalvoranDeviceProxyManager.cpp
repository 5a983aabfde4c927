/*
 * Routes reports about devices, each named by a 64-bit key, to the proxies the base class keeps.
 * Information creates or refreshes a proxy; a heartbeat either keeps that proxy online or is
 * counted until it triggers a broadcast asking for the information again. A network report of an
 * unknown key takes the side path through receiveUnconfirmed, and the proxy made there is
 * confirmed when the same information comes in without a datagram source. The counts and the time
 * of the last request are shared between threads under the lock, which is released before a proxy
 * is called.
 */
#include "proxies/XHalvoranDeviceProxyManager.h"

#include "foundation/XLog.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/XHalvoranService.h"
#include "transport/DatagramSource.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace
{
    constexpr const char* owner = "XHalvoranDeviceProxyManager";

    // Requests go out on every missed heartbeat that is a power of two up to
    // this count, then on every multiple of it.
    constexpr int loggedRequestLimit = 128;

    // Guards the pointer below, not the use of the object it points to.
    std::mutex instanceLock;
    std::unique_ptr<XHalvoranDeviceProxyManager> instance;

    // Handed to receiveDeviceReport, which calls it when it needs an identity of the compact
    // class; the model definition plays no part in the choice. The caller owns the result.
    std::unique_ptr<XDeviceID> makeCompactIdentity (const XDeviceID& report, const XDravikDeviceDefinition&)
    {
        auto compact = std::make_unique<XHalvoranDeviceID>();
        compact->XcopyFrom (report, false);
        return compact;
    }
}

//==============================================================================
XHalvoranDeviceProxyManager* XHalvoranDeviceProxyManager::XgetInstance()
{
    // Held through the construction, so two first callers cannot each build an instance. The
    // pointer returned stays owned here and is good until XdeleteInstance.
    const std::lock_guard<std::mutex> guard (instanceLock);

    if (instance == nullptr)
        instance.reset (new XHalvoranDeviceProxyManager());

    return instance.get();
}

void XHalvoranDeviceProxyManager::XdeleteInstance()
{
    // Declared outside the inner block so that the destructor runs after the guard is gone:
    // instanceLock is not recursive, and a destructor that reached XgetInstance under it would
    // deadlock.
    std::unique_ptr<XHalvoranDeviceProxyManager> old;

    {
        const std::lock_guard<std::mutex> guard (instanceLock);
        old = std::move (instance);
    }
}

XHalvoranDeviceProxyManager::XHalvoranDeviceProxyManager()
    : DeviceProxyManagerBase ({ owner, "Halvoran", true })
{
}

XHalvoranDeviceProxyManager::~XHalvoranDeviceProxyManager() = default;

// Takes no lock itself, so the caller has to hold it, as the other accesses to missedInfoCounts
// do.
void XHalvoranDeviceProxyManager::keyRemoved (juce::uint64 key)
{
    missedInfoCounts.erase (key);
}

int XHalvoranDeviceProxyManager::getMissedInformationCount (juce::uint64 key) const
{
    const juce::ScopedLock sl (lock);
    // A find, since operator[] would add an entry for every key merely asked about.
    const auto found = missedInfoCounts.find (key);
    return found != missedInfoCounts.end() ? found->second : 0;
}

size_t XHalvoranDeviceProxyManager::getNumCountedKeys() const
{
    const juce::ScopedLock sl (lock);
    return missedInfoCounts.size();
}

bool XHalvoranDeviceProxyManager::takeInformationRequestTurn()
{
    // Every device answers each broadcast with about a kilobyte: devices
    // appearing together share one request per period.
    const auto time = now();
    const juce::ScopedLock sl (lock);

    // With the last request at 5000 ms, one at 5400 is refused and one at 6000 goes. A time before
    // 5000 goes too: after the clock is set back, requests would otherwise stop until it caught
    // up.
    if (lastInformationRequest != 0 && time - lastInformationRequest < informationRequestSpacingMilliseconds
        && time >= lastInformationRequest)
        return false;

    lastInformationRequest = time;
    return true;
}

bool XHalvoranDeviceProxyManager::isPowerOfTwo (int value) noexcept
{
    // A power of two has a single bit set, which the subtraction clears: 8 & 7 is 0, while 6 & 5
    // is 4. Zero needs its own test because 0 & -1 is 0 as well.
    return value > 0 && (value & (value - 1)) == 0;
}

//==============================================================================
void XHalvoranDeviceProxyManager::XDeviceHeartBeatReceived (juce::uint64 key, juce::uint16 status)
{
    if (refuseKeyOfNoDevice (key, "XDeviceHeartBeatReceived"))
        return;

    // Comes before the lookup, so that a proxy removed here is not found and its heartbeat counts
    // as one of an unknown key.
    removeExpiredUnconfirmed();
    const auto proxy = findDeviceProxy (key);

    // Anyone can send heartbeats: one of a device that has not answered its
    // test keeps it listed, and counts as missed information, whose request
    // brings the information that makes its next test due.
    if (proxy != nullptr && proxy->isUnconfirmed())
        noteUnconfirmedHeard (key);
    else if (proxy != nullptr && ((status & informationMissingBit) == 0 || proxy->XgetOnlineFlag()))
    {
        {
            // The device is usable again, so its next miss starts at one and is asked about at
            // once. An online proxy gets here even with the missing bit set; an offline one with
            // that bit is counted below and stays offline.
            const juce::ScopedLock sl (lock);
            missedInfoCounts.erase (key);
        }

        proxy->XsetDeviceStatusFlags (status);
        proxy->XsetDeviceOnlineStatus (true);
        return;
    }

    // Reached for a key without proxy, for an unconfirmed proxy, and for an offline one whose
    // status has the missing bit set.
    int count = 0;

    {
        const juce::ScopedLock sl (lock);

        // Only a new key can empty the map; a key already in it goes on counting when the map is
        // full.
        if (missedInfoCounts.size() >= maximumCountedKeys && missedInfoCounts.count (key) == 0)
            missedInfoCounts.clear();

        count = ++missedInfoCounts[key];
    }

    if (count <= loggedRequestLimit)
    {
        // The count is tested first, so a third miss does not use up the shared turn. A refused
        // turn is not made up for: if miss 4 finds it taken, this key next tries at 8.
        if (! isPowerOfTwo (count) || ! takeInformationRequestTurn())
            return;

        XUtility::XlogMessage (XUtility::XlogError,
                               "XHalvoranDeviceProxyManager::XDeviceHeartBeatReceived: *** Sending missed device info request!");
    }
    else if (count % loggedRequestLimit != 0 || ! takeInformationRequestTurn())
    {
        // Past the limit the tries come at 256, 384 and so on, and without a log line, so a device
        // that stays silent about itself does not fill the log.
        return;
    }

    XHalvoranService::getInstance().XsendDeviceInfoRequest();
}

void XHalvoranDeviceProxyManager::XDeviceLocalProgressUpdate (juce::uint64 key, bool, bool last,
                                                              const juce::String& caption, double fraction)
{
    if (const auto proxy = findDeviceProxy (key))
        proxy->XupdateLocalProgress (last, caption, fraction);
    else
        XUtility::XlogMessage (XUtility::XlogError,
                               "XHalvoranDeviceProxyManager::XDeviceLocalProgressUpdate: Error locating device proxy object");
}

void XHalvoranDeviceProxyManager::XDeviceInfoReceived (juce::uint64 key, const XDeviceID* identity, bool online)
{
    if (identity == nullptr || refuseKeyOfNoDevice (key, "XDeviceInfoReceived"))
        return;

    const auto source = DatagramSource::current();
    auto existing = findDeviceProxy (key);

    // From the network, anyone could have sent it: a device not known yet
    // waits, offline, until it answers a test where the report says it is.
    if (! source.isNull())
    {
        if (existing != nullptr && existing->isUnconfirmed())
        {
            noteUnconfirmedHeard (key);
            return;
        }

        // A confirmed proxy takes neither branch: the network report goes on to refresh it below.
        if (existing == nullptr)
        {
            receiveUnconfirmed (key, *identity, source.toString());
            return;
        }
    }

    ReportOutcome outcome;

    if (! receiveDeviceReport (key, *identity, makeCompactIdentity, outcome))
        return;

    auto& proxy = *outcome.proxy;

    // Not from the network: the known-device list, or the report of a device that answered its test.
    const bool confirmed = confirmUnconfirmed (key, proxy);

    if (outcome.existing)
        proxy.XupdateDeviceID (*identity);

    // One announcement at most: added wins over confirmed, and a plain refresh makes none.
    if (outcome.added)
        announce (Announcement::added, key, outcome.proxy);
    else if (confirmed)
        announce (Announcement::updated, key, outcome.proxy);

    proxy.XsetDeviceOnlineStatus (online);
}

void XHalvoranDeviceProxyManager::receiveUnconfirmed (juce::uint64 key, const XDeviceID& identity, const juce::String& host)
{
    // Asked before a proxy is built, so a refused report costs no more than this check.
    if (! admitUnconfirmed (key, host, identity.XgetIPAddressText(), "XDeviceInfoReceived"))
        return;

    ReportOutcome outcome;

    if (! receiveDeviceReport (key, identity, makeCompactIdentity, outcome, true))
    {
        // Admission has already noted the key; left there, a report that made no proxy would go on
        // using up one of the places for waiting devices.
        const juce::ScopedLock sl (lock);
        unconfirmed.forget (key);
        return;
    }

    if (outcome.added)
        announce (Announcement::added, key, outcome.proxy);
}

bool XHalvoranDeviceProxyManager::takeConfirmationTurn (juce::uint64 key)
{
    // Asked after every report of a device not known: most have no proxy, and need no lock.
    if (const auto proxy = findDeviceProxy (key); proxy == nullptr || ! proxy->isUnconfirmed())
        return false;

    const auto time = now();
    const juce::ScopedLock sl (lock);
    return unconfirmed.takeTestTurn (key, time);
}

void XHalvoranDeviceProxyManager::XDeviceValuesChanged (juce::uint64 key)
{
    // The cast gives null for a missing proxy as well as for one of another class, so one test
    // covers both.
    const auto proxy = findDeviceProxy (key);

    // A device that has not answered yet is not read: anyone may name it.
    if (auto* dsp = dynamic_cast<XHalvoranDSPDeviceProxy*> (proxy.get()); dsp != nullptr && ! dsp->isUnconfirmed())
        dsp->xreadDeviceCurrentValues();
}

void XHalvoranDeviceProxyManager::XDeviceReadRequestReceived (juce::uint64 key)
{
    const auto proxy = findDeviceProxy (key);

    if (auto* dsp = dynamic_cast<XHalvoranDSPDeviceProxy*> (proxy.get()); dsp != nullptr && ! dsp->isUnconfirmed())
        dsp->XprocessRemoteCommand (XBaseProxy::asynchronousMode, 8);
}

void XHalvoranDeviceProxyManager::XPCConfigReceived()
{
}

void XHalvoranDeviceProxyManager::XControlFirmwareReceived()
{
}

void XHalvoranDeviceProxyManager::XFrontPanelFlashRequest (bool)
{
}

bool XHalvoranDeviceProxyManager::XgetKnownDeviceAddress (juce::uint64 key, juce::String& ipText)
{
    const auto proxy = findDeviceProxy (key);

    // A device that never answered is known nowhere: its report may come from anyone.
    if (proxy == nullptr || proxy->isUnconfirmed())
        return false;

    // When the proxy has no address, the caller's text is overwritten with an empty one; the
    // earlier return leaves it as it was.
    ipText = proxy->XgetDeviceIPString();
    return ipText.isNotEmpty();
}

void XHalvoranDeviceProxyManager::deviceConnectionFormed (juce::uint64 key)
{
    const auto proxy = findDeviceProxy (key);

    if (auto* dsp = dynamic_cast<XHalvoranDSPDeviceProxy*> (proxy.get()))
        dsp->connectionFormed();
}

void XHalvoranDeviceProxyManager::deviceConnectionDropped (const juce::String& ipText)
{
    // Walks a snapshot, so the list may change while proxies are told. No stop at the first match,
    // since several proxies can have the same address.
    for (const auto& proxy : getProxySnapshot())
        if (auto* dsp = dynamic_cast<XHalvoranDSPDeviceProxy*> (proxy.get()))
            if (dsp->XgetDeviceIPString() == ipText)
                dsp->connectionDropped();
}

void XHalvoranDeviceProxyManager::XDeviceUdpTestReplyReceived (juce::uint64 key)
{
    const auto proxy = findDeviceProxy (key);

    // Cast to XHalvoranDeviceProxy and not to the DSP class as above, because the UDP test belongs
    // to the former.
    if (auto* tested = dynamic_cast<XHalvoranDeviceProxy*> (proxy.get()))
        tested->XudpTestResponseReceived();
}
