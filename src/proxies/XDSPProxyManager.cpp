/*
 * Keeps a two-level table, from device key to entry and from unique key to proxy, where obtain
 * calls, service reports and the timer pass meet. XobtainDSPProxy fills the table, while reports
 * look a proxy up, count as one of its users while they update it, and then let go. Proxies
 * without users are left for XnetworkTimerCallback, which, once raiseReleaseFlag has been called,
 * takes them out under the lock and then unsubscribes and deletes them with the lock released.
 * Reports and ticks arrive only between XregisterManager and XunregisterManager, and
 * XdeleteInstance comes last.
 */
#include "proxies/XDSPProxyManager.h"

#include <unordered_set>

#include "foundation/XHexAndVariant.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPTavrinParameterID.h"
#include "proxies/DSPProxyServices.h"
#include "proxies/XDSP3rdPartyProxy.h"
#include "services/XDravikService.h"
#include "services/XGenericDSPService.h"
#include "services/XHalvoranService.h"
#include "transport/XNetworkTimerManager.h"

#include <mutex>

namespace
{
    // These three codes are passed to XBaseObject::XcreateObject by createProxy, one for each kind
    // of parameter identifier.
    constexpr int tavrinProxyType = 310001;
    constexpr int thirdPartyProxyType = 310002;
    constexpr int genericProxyType = 310003;

    // The getDSPType value by which isCompactParameter picks out the devices to be polled.
    constexpr int compactFamily = 0;
    // Amount taken off the periodic countdown at each timer callback. Callbacks are counted;
    // elapsed time is not measured.
    constexpr int tickMilliseconds = 1000;
    // Countdown used while the configured period is zero or negative.
    constexpr int fallbackPeriodMilliseconds = 5000;

    // Guards only the instance pointer; the manager's tables have their own lock.
    std::mutex instanceMutex;
    XDSPProxyManager* instance = nullptr;
    // Lives outside the manager, so it can be raised without the tables' lock and even when no
    // manager exists.
    std::atomic<bool> releaseFlag { false };

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Joins number and name into one text and hashes it: parameter 12 of module "Gain" is keyed by
    // the hash of "12Gain". Writing and reading the cache must both go through here to agree on
    // the key.
    juce::int64 dataTypeKey (int parameterNumber, const juce::String& moduleName)
    {
        return (juce::String (parameterNumber) + moduleName).hashCode64();
    }

    // A null identifier gives false, since dynamic_cast of a null pointer yields null.
    bool isCompactParameter (const XDSPParameterID* identifier)
    {
        const auto* device = dynamic_cast<const XDSPTavrinParameterID*> (identifier);
        return device != nullptr && device->getDSPType() == compactFamily;
    }

    // Third-party and generic parameters are read periodically; own devices
    // report by subscription, polling and their sync timers.
    bool isPeriodicallyRead (const XDSPProxy& proxy)
    {
        const auto* identifier = proxy.XgetParameterID();
        return dynamic_cast<const XDSP3rdPartyParameterID*> (identifier) != nullptr
            || dynamic_cast<const XDSPGenericParameterID*> (identifier) != nullptr;
    }

    // Drops a user taken by obtainHeldProxy or findHeld.
    struct HeldProxy
    {
        // Adopts a user that has already been counted and adds none itself. Null is allowed, so a
        // lookup that found nothing can be wrapped directly. Copying is ruled out because two
        // copies would drop the same user twice.
        explicit HeldProxy (XDSPProxy* p) : proxy (p) {}
        ~HeldProxy() { if (proxy != nullptr) proxy->XreleaseProxyReference(); }
        XDSPProxy* proxy;
        JUCE_DECLARE_NON_COPYABLE (HeldProxy)
    };
}

//==============================================================================
XDSPProxyManager* XDSPProxyManager::XgetInstance()
{
    const std::lock_guard<std::mutex> guard (instanceMutex);

    if (instance == nullptr)
        instance = new XDSPProxyManager();

    return instance;
}

XDSPProxyManager* XDSPProxyManager::findInstance()
{
    const std::lock_guard<std::mutex> guard (instanceMutex);
    return instance;
}

// The pointer is cleared under the mutex but the delete happens outside it. The mutex is not
// re-entrant, so a findInstance call made while the proxies are being destroyed would otherwise
// block on itself; this way it gets null.
void XDSPProxyManager::XdeleteInstance()
{
    XDSPProxyManager* manager = nullptr;

    {
        const std::lock_guard<std::mutex> guard (instanceMutex);
        std::swap (manager, instance);
    }

    delete manager;
}

void XDSPProxyManager::raiseReleaseFlag() noexcept
{
    releaseFlag = true;
}

XDSPProxyManager::XDSPProxyManager() = default;

XDSPProxyManager::~XDSPProxyManager()
{
    // Declared outside the locked block so that the proxies are destroyed after the lock is
    // released. Anything that calls back into the manager meanwhile finds empty tables instead of
    // half-destroyed ones.
    std::unordered_map<juce::uint64, DeviceEntry> doomed;

    {
        const juce::ScopedLock sl (lock);
        doomed.swap (devices);
        dataTypes.clear();
    }
}

//==============================================================================
void XDSPProxyManager::XregisterManager()
{
    JUCE_ASSERT_MESSAGE_THREAD

    periodicReadOn = false;
    // The countdown and the data-type cache are ready before the listener lists are joined, so the
    // first report or tick finds them set up.
    restartCountdown();
    XconstructParamDataTypeCache();

    XDravikService::getInstance().XaddDSPServiceListener (this);
    XHalvoranService::getInstance().XaddDSPServiceListener (this);
    XGenericDSPService::getInstance().XaddListener (this);

    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XaddListener (this);
}

void XDSPProxyManager::XunregisterManager()
{
    JUCE_ASSERT_MESSAGE_THREAD

    XDravikService::getInstance().XremoveDSPServiceListener (this);
    XHalvoranService::getInstance().XremoveDSPServiceListener (this);
    XGenericDSPService::getInstance().XremoveListener (this);

    // The timer manager can be null, in which case there is no list to leave.
    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XremoveListener (this);
}

// Read from the settings at each call, so switching the period to zero or back takes effect at the
// next tick, and a new length at the next restart.
int XDSPProxyManager::periodicSeconds() const
{
    return XSystemSettings::XgetSystemSettings().thirdPartyPeriodicRead;
}

// A setting of 30 gives 30 * 1000 = 30000, while 0 or less gives 5000. The fallback leaves a
// usable countdown for when the setting later becomes positive.
void XDSPProxyManager::restartCountdown()
{
    const auto seconds = periodicSeconds();
    periodicCountdown = seconds > 0 ? seconds * tickMilliseconds : fallbackPeriodMilliseconds;
}

void XDSPProxyManager::XsetPeriodicRead (bool on)
{
    periodicReadOn = on;
    restartCountdown();
}

//==============================================================================
std::unique_ptr<XDSPProxy> XDSPProxyManager::createProxy (juce::uint64 deviceKey, XDSPParameterID& identifier)
{
    int typeID = 0;

    // The identifier's run-time type decides the kind of proxy. An identifier of none of the three
    // kinds yields null, which XobtainDSPProxy passes on to its caller.
    if (dynamic_cast<XDSPTavrinParameterID*> (&identifier) != nullptr)
        typeID = tavrinProxyType;
    else if (dynamic_cast<XDSP3rdPartyParameterID*> (&identifier) != nullptr)
        typeID = thirdPartyProxyType;
    else if (dynamic_cast<XDSPGenericParameterID*> (&identifier) != nullptr)
        typeID = genericProxyType;
    else
        return {};

    auto object = XBaseObject::XcreateObject (typeID);
    auto* made = dynamic_cast<XDSPProxy*> (object.get());

    // The factory returned nothing or an object that is not a proxy; in the second case the object
    // still owns it and deletes it on return.
    if (made == nullptr)
        return {};

    // Ownership passes in two steps: the new pointer takes the object, then the old one lets go
    // without deleting. Leaving out the release would delete the object twice.
    std::unique_ptr<XDSPProxy> proxy (made);
    object.release();

    // A rack parameter starts with its device's present state, offline when no device proxy is
    // found. The other kinds start online. The flag is set before the proxy is initialised.
    if (typeID == tavrinProxyType)
    {
        const auto device = DSPProxyServices::get().findDeviceProxy (deviceKey);
        proxy->XsetOnlineFlag (device != nullptr && device->XgetOnlineFlag());
    }
    else
    {
        proxy->XsetOnlineFlag (true);
    }

    proxy->XinitializeDSPProxyObject (&identifier);
    return proxy;
}

// Works in two locked steps with the creation between them, so the lock is not held while a proxy
// is made and initialised. No user is added to the result: a caller that needs it to outlast the
// next reaping pass must add one, or use obtainHeldProxy.
XDSPProxy* XDSPProxyManager::XobtainDSPProxy (juce::uint64 deviceKey, XDSPParameterID* identifier)
{
    if (identifier == nullptr)
        return nullptr;

    const auto uniqueKey = (juce::uint64) identifier->XgetUniqueKey();

    {
        const juce::ScopedLock sl (lock);
        auto entry = devices.find (deviceKey);

        if (entry == devices.end())
        {
            // The entry is made before the proxy. If creation then fails, the entry stays with an
            // empty table until a reaping pass removes it.
            devices.emplace (deviceKey, DeviceEntry());

            // Polling is asked for here only when the parameter that opens the entry is a compact
            // one; the reaping pass asks again for devices still in use.
            if (isCompactParameter (identifier))
                DSPProxyServices::get().addCompactPollDevice (deviceKey);
        }
        else
        {
            const auto found = entry->second.proxies.find (uniqueKey);

            if (found != entry->second.proxies.end())
                return found->second.get();
        }
    }

    auto made = createProxy (deviceKey, *identifier);

    if (made == nullptr)
        return nullptr;

    // Outlives the locked block below, so a surplus proxy is deleted after the lock is released.
    std::unique_ptr<XDSPProxy> loser;
    XDSPProxy* result = nullptr;

    {
        const juce::ScopedLock sl (lock);
        // Indexing creates the entry again if a reaping pass removed the empty one while the proxy
        // was being made.
        auto& entry = devices[deviceKey];
        auto& slot = entry.proxies[uniqueKey];

        // Another caller may have made the proxy meanwhile: its one is kept.
        if (slot != nullptr)
        {
            loser = std::move (made);
            result = slot.get();
        }
        else
        {
            slot = std::move (made);
            result = slot.get();

            // Only the proxy that enters the table gets the manager as listener; the reaping pass
            // takes it off again before deletion.
            if (XDSPTavrinProxy::isSubscribableParameter (identifier))
                if (auto* tavrin = dynamic_cast<XDSPTavrinProxy*> (result))
                    tavrin->XaddProxyListener (this);
        }
    }

    return result;
}

DSPParameterProxy* XDSPProxyManager::XobtainDSPProxy (juce::uint64 deviceKey, XDSPParameterID& identifier)
{
    return XobtainDSPProxy (deviceKey, &identifier);
}

XDSPProxy* XDSPProxyManager::obtainHeldProxy (juce::uint64 deviceKey, XDSPParameterID* identifier)
{
    if (identifier == nullptr)
        return nullptr;

    // Obtaining and adding the user are separate locked steps, so a pass in between can delete the
    // fresh proxy, which has no user yet. The second attempt makes a new one; if that is lost too,
    // the caller gets null.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (XobtainDSPProxy (deviceKey, identifier) == nullptr)
            return nullptr;

        // The reaper may have taken it between the two steps: take it again.
        if (auto* held = findHeld (deviceKey, (juce::uint64) identifier->XgetUniqueKey()))
            return held;
    }

    return nullptr;
}

XDSPProxy* XDSPProxyManager::findHeld (juce::uint64 deviceKey, juce::uint64 uniqueKey)
{
    const juce::ScopedLock sl (lock);
    const auto entry = devices.find (deviceKey);

    if (entry == devices.end())
        return nullptr;

    const auto found = entry->second.proxies.find (uniqueKey);

    if (found == entry->second.proxies.end())
        return nullptr;

    // The user is added under the same lock under which the reaping pass checks getUsers. The pass
    // therefore either sees this user and keeps the proxy, or has already removed it and the
    // lookup fails.
    found->second->XaddProxyReference();
    return found->second.get();
}

// Adds no user, so the pointer is only good for as long as somebody else keeps the proxy in use.
XDSPProxy* XDSPProxyManager::XfindDSPProxy (juce::uint64 deviceKey, juce::uint64 uniqueKey)
{
    const juce::ScopedLock sl (lock);
    const auto entry = devices.find (deviceKey);

    if (entry == devices.end())
        return nullptr;

    const auto found = entry->second.proxies.find (uniqueKey);
    return found != entry->second.proxies.end() ? found->second.get() : nullptr;
}

XDSPProxy* XDSPProxyManager::XfindDSPProxy (juce::uint64 deviceKey, XDSPParameterID* identifier)
{
    return identifier != nullptr ? XfindDSPProxy (deviceKey, (juce::uint64) identifier->XgetUniqueKey()) : nullptr;
}

bool XDSPProxyManager::XhasDSPProxy (juce::uint64 deviceKey, XDSPParameterID* identifier)
{
    return XfindDSPProxy (deviceKey, identifier) != nullptr;
}

int XDSPProxyManager::getNumProxies() const
{
    const juce::ScopedLock sl (lock);
    int count = 0;

    for (const auto& entry : devices)
        count += (int) entry.second.proxies.size();

    return count;
}

// The proxies and the subscription list stay in the table; what goes is each proxy's hold on its
// device.
void XDSPProxyManager::XreleaseDeviceID (juce::uint64 deviceKey)
{
    // Let go after the lock: the last holder of a device proxy waits for its
    // running commands, which may want this lock.
    std::vector<DeviceProxyManagerBase::ProxyPointer> released;

    {
        const juce::ScopedLock sl (lock);
        const auto entry = devices.find (deviceKey);

        if (entry != devices.end())
        {
            for (auto& proxy : entry->second.proxies)
            {
                if (auto* tavrin = dynamic_cast<XDSPTavrinProxy*> (proxy.second.get()))
                    released.push_back (tavrin->takeDeviceProxy());
                else
                    proxy.second->XreleaseDeviceID();
            }
        }
    }

    released.clear();
}

void XDSPProxyManager::releaseUsers (juce::uint64 deviceKey, const std::vector<XDSPProxy*>& proxies)
{
    const juce::ScopedLock sl (lock);
    const auto entry = devices.find (deviceKey);

    if (entry == devices.end())
        return;

    // Pointers are compared by address with those in the table before one is used, as a listed
    // proxy may already be deleted. A pointer listed twice drops two users.
    std::unordered_set<const XDSPProxy*> held;

    for (const auto& proxy : entry->second.proxies)
        held.insert (proxy.second.get());

    for (auto* proxy : proxies)
        if (held.count (proxy) > 0)
            proxy->XreleaseProxyReference();
}

void XDSPProxyManager::XsetDeviceDSPProxiesOnline (juce::uint64 deviceKey, bool online)
{
    const juce::ScopedLock sl (lock);
    const auto entry = devices.find (deviceKey);

    if (entry != devices.end())
        for (auto& proxy : entry->second.proxies)
            proxy.second->XsetOnlineFlag (online);
}

// An unknown device leaves the array as it was. The identifiers are added as the proxies return
// them, without counting the caller as a user.
void XDSPProxyManager::XgetActiveParameterIDs (juce::uint64 deviceKey, juce::Array<XDSPParameterID*>& identifiers)
{
    const juce::ScopedLock sl (lock);
    const auto entry = devices.find (deviceKey);

    if (entry == devices.end())
        return;

    for (auto& proxy : entry->second.proxies)
    {
        auto* identifier = proxy.second->XgetParameterID();

        if (proxy.second->getUsers() > 0 && identifier != nullptr
            && dynamic_cast<XDSPTavrinParameterID*> (identifier) != nullptr && identifier->XisNotModuleTypeOne())
            identifiers.add (identifier);
    }
}

//==============================================================================
void XDSPProxyManager::applyReport (XDSPProxy& proxy, const juce::var& value)
{
    proxy.XupdateValueFromNetwork (value);
    proxy.XsetOnlineFlag (true);
    proxy.XsetValueReceived();
}

void XDSPProxyManager::applyText (XDSPProxy& proxy, const juce::String& text)
{
    juce::var value;

    // Rack parameters are converted by the proxy's own data type. For other kinds the text is read
    // as an integer: "12" gives 12, and text without leading digits gives 0.
    if (auto* tavrin = dynamic_cast<XDSPTavrinProxy*> (&proxy))
        XUtility::XstringToVariant (value, tavrin->XgetDataType(), text);
    else
        value = text.getIntValue();

    applyReport (proxy, value);
}

void XDSPProxyManager::XapplyTextValue (XDSPParameterID* identifier, const juce::String& text)
{
    if (identifier == nullptr)
        return;

    // Makes the proxy when there is none, unlike the service reports, which look for an existing
    // one. The hold ends with the function, so a proxy made here with no other user can go at a
    // later reaping pass.
    const HeldProxy held (obtainHeldProxy (identifier->XgetDeviceID(), identifier));

    if (held.proxy != nullptr)
        applyText (*held.proxy, text);
}

void XDSPProxyManager::XapplyIntValue (XDSPParameterID* identifier, int value)
{
    if (identifier == nullptr)
        return;

    const HeldProxy held (obtainHeldProxy (identifier->XgetDeviceID(), identifier));

    if (held.proxy != nullptr)
        applyReport (*held.proxy, value);
}

void XDSPProxyManager::XDSPDravikDataUpdated (juce::uint64 deviceKey, juce::uint64 uniqueKey, const juce::String& value)
{
    // A value for a parameter without a proxy is dropped; no proxy is made for it.
    const HeldProxy held (findHeld (deviceKey, uniqueKey));

    if (held.proxy != nullptr)
        applyText (*held.proxy, value);
}

void XDSPProxyManager::XDSPHalvoranDataUpdated (juce::uint64 deviceKey, DSPParameterView* identifier, juce::uint32 value)
{
    if (identifier == nullptr)
    {
        logError ("XDSPProxyManager->XDSPHalvoranDataUpdated: Parameter ID not valid");
        return;
    }

    const HeldProxy held (findHeld (deviceKey, (juce::uint64) identifier->XgetUniqueKey()));

    // juce::var has no unsigned 32-bit form, so the value is stored as a signed int: 4294967295
    // arrives as -1.
    if (held.proxy != nullptr)
        applyReport (*held.proxy, (int) value);
}

void XDSPProxyManager::XisDeviceValueWanted (juce::uint64 deviceKey, bool& wanted)
{
    const juce::ScopedLock sl (lock);
    const auto entry = devices.find (deviceKey);
    // An entry whose table is empty, as after a failed creation, counts as not wanted.
    wanted = entry != devices.end() && ! entry->second.proxies.empty();
}

void XDSPProxyManager::XDSP3rdPartyDataUpdated (ThirdPartyParameter* parameter, const juce::MemoryBlock&)
{
    auto* identifier = ThirdPartyParameterAdapter::findIdentifier (parameter);

    if (identifier == nullptr)
    {
        logError ("XDSPProxyManager->XDSP3rdPartyDataUpdated: 3rd Parameter Parameter ID not valid");
        return;
    }

    // Only marks the value as received. The reply bytes are not used here, and the value and
    // online flag are left alone.
    const HeldProxy held (findHeld (identifier->XgetDeviceID(), (juce::uint64) identifier->XgetUniqueKey()));

    if (held.proxy != nullptr)
        held.proxy->XsetValueReceived();
}

// An existing proxy takes the value. Without one, the create flag decides between ignoring the
// report and making a proxy.
void XDSPProxyManager::XDSPGenericDataUpdated (XDSPGenericParameterID* identifier, juce::var& value, bool create)
{
    if (identifier == nullptr)
    {
        logError ("XDSPProxyManager->XDSPGenericDataUpdated: Generic Parameter Parameter ID not valid");
        return;
    }

    const auto deviceKey = identifier->XgetDeviceID();
    const auto uniqueKey = (juce::uint64) identifier->XgetUniqueKey();

    {
        // The inner scope drops this hold before the creation path below begins.
        const HeldProxy held (findHeld (deviceKey, uniqueKey));

        if (held.proxy != nullptr)
        {
            held.proxy->XupdateValueFromNetwork (value);
            held.proxy->XsetValueReceived();
            return;
        }
    }

    if (! create)
        return;

    // The reported value is not stored in the new proxy: it counts as received.
    const HeldProxy held (obtainHeldProxy (deviceKey, identifier));

    if (held.proxy != nullptr)
        held.proxy->XsetValueReceived();
}

//==============================================================================
void XDSPProxyManager::XgetDeviceSubscriptionList (juce::uint64 deviceKey, juce::StringArray& targets)
{
    const juce::ScopedLock sl (lock);
    const auto entry = devices.find (deviceKey);

    // Replaces the caller's list; for an unknown device the list is left unchanged.
    if (entry != devices.end())
        targets = entry->second.subscriptions;
}

void XDSPProxyManager::XDSPSubscriptionStateChangedHandler (juce::uint64 deviceKey, const juce::String& targetPath,
                                                            bool subscribed)
{
    const juce::ScopedLock sl (lock);
    const auto entry = devices.find (deviceKey);

    // No entry is opened for a subscription: the list belongs to a device that already has one
    // through its proxies.
    if (entry == devices.end())
    {
        logError ("XDSPProxyManager::XDSPSubscriptionStateChangedHandler: Cannot locate device subscription list");
        return;
    }

    auto& list = entry->second.subscriptions;

    if (subscribed)
    {
        // A repeated confirmation keeps a single copy, so one removal is enough to clear the path.
        list.addIfNotAlreadyThere (targetPath);
        return;
    }

    const auto index = list.indexOf (targetPath);

    if (index < 0)
        logError ("XDSPProxyManager::XDSPSubscriptionStateChangedHandler: Cannot locate target to unsubscribe");
    else
        list.remove (index);
}

//==============================================================================
void XDSPProxyManager::XnetworkTimerCallback()
{
    // Cleared before the pass, so that a release during it is seen next time.
    if (releaseFlag.exchange (false))
    {
        // Proxies and emptied entries are only moved here under the lock. They are destroyed at
        // the end of the pass, after their target paths have been used for unsubscribing.
        std::vector<std::unique_ptr<XDSPProxy>> reaped;
        std::vector<DeviceEntry> emptied;
        auto& services = DSPProxyServices::get();

        {
            const juce::ScopedLock sl (lock);

            for (auto entry = devices.begin(); entry != devices.end();)
            {
                auto& table = entry->second.proxies;
                bool polled = false;

                for (auto it = table.begin(); it != table.end();)
                {
                    // A user keeps the proxy. The compact test stops at the first match, as one
                    // compact parameter in use is enough to keep the device polled.
                    if (it->second->getUsers() > 0)
                    {
                        polled = polled || isCompactParameter (it->second->XgetParameterID());
                        ++it;
                        continue;
                    }

                    if (auto* tavrin = dynamic_cast<XDSPTavrinProxy*> (it->second.get()))
                    {
                        // The path leaves the device's list at once, so XgetDeviceSubscriptionList
                        // no longer returns it while the unsubscribe is still to be sent.
                        const auto index = entry->second.subscriptions.indexOf (tavrin->XgetTargetPath());

                        if (index >= 0)
                            entry->second.subscriptions.remove (index);

                        tavrin->XremoveProxyListener (this);
                    }

                    reaped.push_back (std::move (it->second));
                    // Erasing returns the next iterator; advancing the old one would use an
                    // element that no longer exists.
                    it = table.erase (it);
                }

                // Also catches entries that never received a proxy. The key is used for ending the
                // poll before the entry is erased.
                if (table.empty())
                {
                    services.removeCompactPollDevice (entry->first);
                    emptied.push_back (std::move (entry->second));
                    entry = devices.erase (entry);
                    continue;
                }

                if (polled)
                    services.addCompactPollDevice (entry->first);

                ++entry;
            }
        }

        // Unsubscribe the reaped paths, gathered per device identity in order.
        const XDeviceID* gatheredFor = nullptr;
        // Holds the device proxy whose identity gatheredFor points to, so that the pointer stays
        // usable until flush has sent the paths.
        DeviceProxyManagerBase::ProxyPointer gatheredDevice;
        juce::StringArray gathered;

        // Sends the collected paths in one call and empties the list. It does nothing before the
        // first device or when no path was collected.
        const auto flush = [&]
        {
            if (gatheredFor != nullptr && ! gathered.isEmpty())
                services.rackUnsubscribe (gatheredFor, gathered);

            gathered.clear();
        };

        for (auto& proxy : reaped)
        {
            auto* tavrin = dynamic_cast<XDSPTavrinProxy*> (proxy.get());

            // Only subscribable rack parameters have something to unsubscribe; the others are
            // simply deleted below.
            if (tavrin == nullptr || ! XDSPTavrinProxy::isSubscribableParameter (tavrin->XgetParameterID()))
                continue;

            const auto device = services.findDeviceProxy (tavrin->XgetParameterID()->XgetDeviceID());
            const auto* identity = device != nullptr ? device->getDeviceIdentity() : nullptr;

            // With no device proxy or identity there is nobody to address, so no unsubscribe is
            // sent for this path.
            if (identity == nullptr)
                continue;

            // Proxies were reaped device by device, so one device's paths are adjacent. For paths
            // a1, a2 of device A and b1 of B, the change to B sends a1 and a2 together, and b1
            // waits for the final flush.
            if (identity != gatheredFor)
            {
                flush();
                gatheredFor = identity;
                gatheredDevice = device;
            }

            gathered.add (tavrin->XgetTargetPath());
        }

        // The last group has no change of device after it, so it is sent here.
        flush();
        reaped.clear();
        emptied.clear();
    }

    // While reading is off or the period is zero, the countdown stands still rather than running
    // out.
    if (periodicReadOn && periodicSeconds() > 0)
    {
        periodicCountdown -= tickMilliseconds;

        // With a period of 5 the countdown runs 5000, 4000 and so on, and reaches 0 on the fifth
        // tick. Restarting after the read picks up a changed setting.
        if (periodicCountdown <= 0)
        {
            XreadPeriodicParameters();
            restartCountdown();
        }
    }
}

void XDSPProxyManager::XreadPeriodicParameters()
{
    const juce::ScopedLock sl (lock);

    for (auto& entry : devices)
        for (auto& proxy : entry.second.proxies)
            if (isPeriodicallyRead (*proxy.second))
                proxy.second->readFromNetwork();
}

//==============================================================================
void XDSPProxyManager::XconstructParamDataTypeCache()
{
    // Built aside and swapped in at the end, so a lookup from another thread sees either the old
    // cache or the complete new one.
    std::unordered_map<juce::int64, int> cache;
    auto& library = XDefinitionLibraryManager::XgetInstance();

    const auto enter = [&cache] (const XDSPModuleDefinition& module, bool controlLogic)
    {
        for (const auto parameterID : module.XgetParameterIDs())
        {
            auto* parameter = module.xfindParameterDefinitionByIndex (parameterID);

            // Each kind of module accepts only its own class of parameter definition. DSP
            // parameters of value type 0 are left out, as 0 is also the answer for an unknown
            // parameter.
            if (controlLogic ? dynamic_cast<XCTLParameterDefinition*> (parameter) == nullptr
                             : (dynamic_cast<XDSPParameterDefinition*> (parameter) == nullptr
                                || parameter->XgetValueType() == 0))
                continue;

            const auto key = dataTypeKey (parameterID, module.XgetName());

            // The first definition entered keeps the key; a later one is logged and ignored.
            if (cache.find (key) == cache.end())
                cache.emplace (key, parameter->XgetValueType());
            else
                logError ("XDSPProxyManager->XconstructParamDataTypeCache: duplicate parameter ID " + module.XgetName()
                          + " : " + juce::String (parameterID));
        }
    };

    // Control-logic modules are entered first, so their type wins where a DSP module has the same
    // name and parameter number.
    for (const auto kind : { XDefinitionLibraryManager::XkindCTL, XDefinitionLibraryManager::XkindDSP })
        for (const auto id : library.XgetLibraryDefinitionList (kind))
            if (auto* module = dynamic_cast<XDSPModuleDefinition*> (library.XgetDefinition (id)))
                enter (*module, kind == XDefinitionLibraryManager::XkindCTL);

    const juce::ScopedLock sl (lock);
    dataTypes.swap (cache);
}

int XDSPProxyManager::XgetParameterDataType (const juce::String& ownerName, int parameterNumber) const
{
    const juce::ScopedLock sl (lock);
    const auto found = dataTypes.find (dataTypeKey (parameterNumber, ownerName));
    return found != dataTypes.end() ? found->second : 0;
}

// Answers only from proxies already held: a missing one gives nullopt, and neither a proxy nor a
// read is started.
std::optional<juce::var> XDSPProxyManager::getCachedValue (juce::uint64 deviceID, juce::int64 parameterKey)
{
    const juce::ScopedLock sl (lock);
    const auto entry = devices.find (deviceID);

    if (entry == devices.end())
        return std::nullopt;

    // The signed key is cast to the unsigned form the table uses; the bits stay the same, so -1
    // looks up 18446744073709551615.
    const auto found = entry->second.proxies.find ((juce::uint64) parameterKey);

    if (found == entry->second.proxies.end())
        return std::nullopt;

    return found->second->XgetValue();
}
