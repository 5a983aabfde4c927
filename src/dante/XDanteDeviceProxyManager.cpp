/*
 * Turns events of the Dante layer into proxies and keeps them up to date. A handler copies its
 * arguments and hands the work to onMessageThread; there the proxy is looked up by name or ID,
 * made if that event may make one, updated, and shown to the added listeners once takeAnnouncement
 * agrees. ownedProxies holds the proxies, proxiesByName and proxiesByID only point to them, and
 * one re-entrant lock guards all three. A new proxy starts under an allocator ID and moves to its
 * device key when a later interface event brings one. Listeners are called with that lock
 * released.
 */
#include "dante/XDanteDeviceProxyManager.h"

#include "dante/XDanteBase.h"
#include "foundation/MessageThreadMailbox.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "model/XBaseObject.h"
#include "model/XObjectClassRegistry.h"
#include "proxies/DeviceProxyReferenceRole.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <mutex>

namespace
{
    constexpr const char* danteProxyClassName = "XDanteDeviceProxy";

    // Guards the instance pointer only, not the proxies. It is not recursive, so nothing run while
    // it is held may ask for the instance again.
    std::mutex instanceLock;
    std::unique_ptr<XDanteDeviceProxyManager> instance;

    // Device names come from the network: escaped, so they stay inside their log line.
    juce::String quoted (const juce::String& text)
    {
        return "\"" + XUtility::escapeForLog (text) + "\"";
    }

    // IDs are logged as signed numbers, so one with the top bit set shows as negative:
    // 18446744073709551615 is written as -1.
    juce::String signedID (juce::uint64 id)
    {
        return juce::String ((juce::int64) id);
    }

    // Splits the ID space in two. IDs below firstAllocatorID are device keys and are entered in
    // proxiesByID. The rest, firstAllocatorID included, are treated as the allocator's: they stay
    // out of that map and go back to the allocator when a proxy gives them up.
    bool isDeviceKey (juce::uint64 id) noexcept
    {
        return id < XDanteDeviceProxyManager::firstAllocatorID;
    }

    void logLine (XUtility::XLogLevel level, const juce::String& line)
    {
        XUtility::XlogMessageString (level, line);
    }
}

//==============================================================================
XDanteDeviceProxyManager* XDanteDeviceProxyManager::XgetInstance()
{
    // Held across both the test and the construction, so two threads asking at the same time get
    // the same manager.
    const std::lock_guard<std::mutex> guard (instanceLock);

    if (instance == nullptr)
    {
        instance.reset (new XDanteDeviceProxyManager());
        DanteProxyManagerRole::setInstance (instance.get());
    }

    return instance.get();
}

// Does not create a manager: the result is null before the first XgetInstance and after
// XdeleteInstance, and callers must test for it.
XDanteDeviceProxyManager* XDanteDeviceProxyManager::getInstanceIfExists() noexcept
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    return instance.get();
}

void XDanteDeviceProxyManager::XdeleteInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::unique_ptr<XDanteDeviceProxyManager> old;

    {
        const std::lock_guard<std::mutex> guard (instanceLock);
        // The manager is only moved out under the guard and is destroyed when the function ends.
        // Its destructor runs proxy destructors, and any of these asking for the instance would
        // otherwise block on instanceLock; now it gets null.
        old = std::move (instance);
    }
}

XDanteDeviceProxyManager::XDanteDeviceProxyManager() = default;

XDanteDeviceProxyManager::~XDanteDeviceProxyManager()
{
    // The role is cleared only while it still points here, so a manager registered in the meantime
    // is left in place.
    if (DanteProxyManagerRole::getInstance() == this)
        DanteProxyManagerRole::setInstance (nullptr);

    juce::OwnedArray<XDanteDeviceProxy> proxies;

    {
        // The maps are emptied in the same locked step that takes the proxies away, so no lookup
        // can return a proxy that is about to be destroyed.
        const juce::ScopedLock sl (lock);
        proxiesByID.clear();
        proxiesByName.clear();
        proxies.swapWith (ownedProxies);
    }

    // Each once, outside the lock, whichever maps still held it.
    proxies.clear();
}

//==============================================================================
void XDanteDeviceProxyManager::onMessageThread (Work work)
{
    // Without a message manager the work is dropped, not run on the calling thread, because the
    // proxies' caches take no lock and rely on the message thread.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return;

    // On the message thread the work has finished when this returns. From another thread it is
    // only queued, so a caller there must not expect to find its effect at once.
    if (manager->isThisTheMessageThread())
    {
        work (*this);
        return;
    }

    MessageThreadMailbox::post ([work = std::move (work)]
    {
        // The manager is looked up again at delivery instead of being captured, since it may have
        // been deleted while the work was waiting; the work then ends without effect.
        if (auto* current = getInstanceIfExists())
            work (*current);
    });
}

XDanteDeviceProxy* XDanteDeviceProxyManager::findByNameLocked (const juce::String& name) const
{
    // Unnamed proxies are not entered in the name map, so an empty name matches none of them.
    if (name.isEmpty())
        return nullptr;

    const auto found = proxiesByName.find (name);
    return found != proxiesByName.end() ? found->second : nullptr;
}

XDanteDeviceProxy* XDanteDeviceProxyManager::findByIDLocked (juce::uint64 id) const
{
    const auto found = proxiesByID.find (id);

    if (found != proxiesByID.end())
        return found->second;

    // A proxy shown before its device key is known is found by the ID it was shown under.
    if (isDeviceKey (id))
        return nullptr;

    // Allocator IDs are in no map, so the array is walked and compared with the ID each identity
    // carries now. After a proxy has been given its device key, its former allocator ID no longer
    // finds it.
    for (auto* proxy : ownedProxies)
        if (auto* identity = proxy->getDeviceIdentity(); identity != nullptr && identity->XgetID() == id)
            return proxy;

    return nullptr;
}

// The lock covers the lookup only. The pointer stays valid until the proxy is removed or the
// manager destroyed, so it should be used on the message thread and not kept across a removal.
XDanteDeviceProxy* XDanteDeviceProxyManager::XgetDeviceProxyByName (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    return findByNameLocked (name);
}

XDanteDeviceProxy* XDanteDeviceProxyManager::XgetDeviceProxyByID (juce::uint64 id) const
{
    const juce::ScopedLock sl (lock);
    return findByIDLocked (id);
}

//==============================================================================
void XDanteDeviceProxyManager::XaddProxyAddedListener (XProxyListener* listener)       { addedListeners.add (listener); }
void XDanteDeviceProxyManager::XremoveProxyAddedListener (XProxyListener* listener)    { addedListeners.remove (listener); }
void XDanteDeviceProxyManager::XaddProxyRemovedListener (XProxyListener* listener)     { removedListeners.add (listener); }
void XDanteDeviceProxyManager::XremoveProxyRemovedListener (XProxyListener* listener)  { removedListeners.remove (listener); }

// Call this with the lock released: listeners run code of their own, and holding the lock
// meanwhile would stall lookups from other threads and could deadlock with a lock the listener
// takes.
void XDanteDeviceProxyManager::announceAdded (XDanteDeviceProxy& proxy)
{
    addedListeners.call ([&proxy] (XProxyListener& l) { l.XproxyAddedHandler (&proxy); });
}

//==============================================================================
XDanteDeviceProxy* XDanteDeviceProxyManager::createDeviceProxy (const juce::String& name)
{
    auto identity = std::make_unique<XDanteDeviceID>();
    juce::uint64 id = 0;

    {
        // The allocator is shared state like the maps, so taking and releasing IDs happens under
        // the same lock.
        const juce::ScopedLock sl (lock);
        id = allocator.XgetNextID (identity.get());
    }

    identity->XsetID (id);
    identity->XsetName (name);

    // The factory takes the identity over only when it has the class to build.
    std::unique_ptr<XBaseObject> object;

    if (XObjectClassRegistry::XfindCreator (danteProxyClassName))
        object = XBaseObject::XcreateObject (danteDeviceProxyTypeID, nullptr, identity.release());

    // Null both when nothing was built and when the result is of another class. In the second case
    // object still owns it and frees it on return.
    auto* proxy = dynamic_cast<XDanteDeviceProxy*> (object.get());

    if (proxy == nullptr)
    {
        logLine (XUtility::XlogError, "XDanteDeviceProxyManager->createDeviceProxy: Cannot create device Proxy: " + XUtility::escapeForLog (name));
        // The ID was taken before the build was tried, so it is handed back here; otherwise each
        // failed attempt would use one up.
        const juce::ScopedLock sl (lock);
        allocator.XreleaseID (id);
        return nullptr;
    }

    // Gives up ownership without deleting, as ownedProxies takes the proxy over next. Keeping both
    // owners would delete it twice.
    object.release();

    const juce::ScopedLock sl (lock);
    ownedProxies.add (proxy);
    // The result can be ignored: a fresh proxy has no channel counts yet, so takeAnnouncement
    // could not agree. With an allocator ID this call enters the name alone.
    xaddDeviceProxy (id, name, *proxy);
    return proxy;
}

// Decides whether a proxy may be shown now and, if so, marks it as shown in the same step, so the
// answer is true once until setAnnounced (false) resets it. Call it under the lock. A caller that
// gets true must call announceAdded after releasing the lock, or the device stays hidden while
// counted as shown.
bool XDanteDeviceProxyManager::takeAnnouncement (XDanteDeviceProxy& proxy)
{
    // Manufacturer data comes only from a monitoring server: without one the channel counts are enough.
    const bool identified = proxy.hasManufacturerInfo() || XDanteBase::isMonitoringUnavailable();

    if (proxy.isAnnounced() || ! proxy.hasIOCount() || ! identified)
        return false;

    proxy.setAnnounced (true);
    return true;
}

// Enters the proxy under its key and name and returns whether the caller now has to announce it.
// It may be called again for a proxy already entered; that changes no entry but tests the
// announcement anew, which numberOfIOChanged relies on.
bool XDanteDeviceProxyManager::xaddDeviceProxy (juce::uint64 id, const juce::String& name, XDanteDeviceProxy& proxy)
{
    // Several callers already hold this lock; juce's critical section is re-entrant, so taking it
    // again on the same thread is allowed.
    const juce::ScopedLock sl (lock);
    bool announce = false;

    if (isDeviceKey (id))
    {
        // A key seen for the first time gets a null entry here, so null means free and only a
        // different, non-null proxy counts as a duplicate.
        auto& entry = proxiesByID[id];

        if (entry != nullptr && entry != &proxy)
        {
            logLine (XUtility::XlogWarning, "XDanteDeviceProxyManager->xaddDeviceProxy: try to add in duplicate device ID "
                                                + quoted (signedID (id)) + " device Name " + quoted (name));
        }
        else
        {
            // Entered now or already there: a proxy is announced once only,
            // whichever ID it carried then.
            announce = takeAnnouncement (proxy);
        }

        // The latest proxy takes the key. One it displaces loses this entry but stays in
        // ownedProxies, and so stays alive.
        entry = &proxy;
    }

    if (name.isEmpty())
        return announce;

    const auto found = proxiesByName.find (name);

    if (found == proxiesByName.end())
    {
        logLine (XUtility::XlogDebug, "XDanteDeviceProxyManager->xaddDeviceProxy: Add in Name list device ID "
                                          + quoted (signedID (id)) + " device Name " + quoted (name));
        proxiesByName[name] = &proxy;
    }
    else if (found->second != &proxy)
    {
        logLine (XUtility::XlogWarning, "XDanteDeviceProxyManager->xaddDeviceProxy: try to add in duplicate device Name "
                                            + quoted (signedID (id)) + " device Name " + quoted (name));
        // As with keys, the latest proxy wins the name, and later updates sent by that name go to
        // it.
        found->second = &proxy;
    }

    return announce;
}

bool XDanteDeviceProxyManager::xrenameDeviceProxy (XDanteDeviceProxy& proxy, const juce::String& oldName,
                                                   const juce::String& newName)
{
    const juce::ScopedLock sl (lock);

    // Renames only a proxy that is really entered under oldName, and only to a free name, so a
    // rename cannot displace another device. Renaming to the same name also ends here, since that
    // name is already taken by the proxy itself.
    if (oldName.isEmpty() || newName.isEmpty() || findByNameLocked (oldName) != &proxy || findByNameLocked (newName) != nullptr)
        return false;

    proxiesByName.erase (oldName);
    proxiesByName[newName] = &proxy;

    // The identity's name must change along with the map: configuration requests go by the
    // identity's name, while updates find the proxy through the map.
    if (auto* identity = proxy.getDeviceIdentity())
        identity->XsetName (newName);

    return true;
}

bool XDanteDeviceProxyManager::rekeyLocked (XDanteDeviceProxy& proxy, juce::uint64 key, const juce::String& name)
{
    // A key the Dante layer made up itself names no device yet: wait for the real one.
    if (! isDeviceKey (key))
        return false;

    // The old ID must be released before XsetDeviceID overwrites it, as it is kept nowhere else. A
    // former device key is not the allocator's and is not released.
    if (auto* identity = proxy.getDeviceIdentity(); identity != nullptr && ! isDeviceKey (identity->XgetID()))
        allocator.XreleaseID (identity->XgetID());

    proxy.XsetDeviceID (key);
    return xaddDeviceProxy (key, name, proxy);
}

// True for a proxy that listeners know under an allocator ID. Such a proxy cannot simply change
// its ID and has to go through rekeyShown.
bool XDanteDeviceProxyManager::isShownWithoutKey (const XDanteDeviceProxy& proxy)
{
    const auto* identity = proxy.getDeviceIdentity();
    return proxy.isAnnounced() && identity != nullptr && ! isDeviceKey (identity->XgetID());
}

// Must be called without the lock, because it calls listeners. The caller announces the proxy
// again if the result is true.
bool XDanteDeviceProxyManager::rekeyShown (XDanteDeviceProxy& proxy, juce::uint64 key, const juce::String& name)
{
    if (! isDeviceKey (key))
        return false;

    // The views keep a device by the ID it was shown under: it leaves under that
    // one and comes back under its key.
    removedListeners.call ([&proxy] (XProxyListener& l) { l.XproxyRemovedHandler (&proxy); });

    const juce::ScopedLock sl (lock);
    // Reset so that takeAnnouncement can agree a second time. If manufacturer data has not come
    // and monitoring is available again, it still refuses, and the proxy stays hidden until
    // manufacturerInfoChanged shows it.
    proxy.setAnnounced (false);
    return rekeyLocked (proxy, key, name);
}

void XDanteDeviceProxyManager::xremoveDeviceProxy (juce::uint64 id)
{
    // Declared outside the locked block so that the proxy outlives the lookup tables' entries: it
    // leaves them under the lock, but is destroyed only when the function ends, after listeners
    // and reference holders have let go of it.
    std::unique_ptr<XDanteDeviceProxy> proxy;

    {
        const juce::ScopedLock sl (lock);
        auto* found = findByIDLocked (id);

        if (found == nullptr)
        {
            logLine (XUtility::XlogError, "XDanteDeviceProxyManager::xremoveDeviceProxy: Cannot find Dante Device Proxy to delete");
            return;
        }

        proxiesByID.erase (id);

        // From here on the ID may be handed out again, which is why it is released in the same
        // locked step that removes the proxy.
        if (! isDeviceKey (id))
            allocator.XreleaseID (id);

        for (auto it = proxiesByName.begin(); it != proxiesByName.end();)
            it = it->second == found ? proxiesByName.erase (it) : std::next (it);

        // A proxy whose key changed may still be entered under the earlier one, because
        // rekeyLocked adds an entry and erases none. Comparing pointers catches every entry, where
        // erasing by id alone would leave one pointing to a destroyed proxy.
        for (auto it = proxiesByID.begin(); it != proxiesByID.end();)
            it = it->second == found ? proxiesByID.erase (it) : std::next (it);

        proxy.reset (ownedProxies.removeAndReturn (ownedProxies.indexOf (found)));
    }

    if (proxy == nullptr)
        return;

    // Listeners still get a complete object with its ID and name, though it can no longer be found
    // through the manager.
    removedListeners.call ([&proxy] (XProxyListener& l) { l.XproxyRemovedHandler (proxy.get()); });

    // Runs before the proxy is destroyed, so that references kept under this ID are dropped while
    // they still point to a live object.
    if (auto* references = DeviceProxyReferenceRole::getInstance())
        references->XreleaseDeviceProxyReferences (id);
}

bool XDanteDeviceProxyManager::XremoveOfflineProxy (juce::uint64 id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    bool online = false;

    {
        const juce::ScopedLock sl (lock);
        auto* proxy = findByIDLocked (id);

        if (proxy == nullptr)
        {
            logLine (XUtility::XlogWarning, "XDanteDeviceProxyManager::XremoveOfflineProxy: Device Not found! Device ID:" + signedID (id));
            return false;
        }

        // The flag is read under the lock, but the removal follows after it is released. Nothing
        // comes between on the message thread, where online updates are delivered as well.
        online = proxy->XgetOnlineFlag();
    }

    if (online)
    {
        logLine (XUtility::XlogWarning, "XDanteDeviceProxyManager::XremoveOfflineProxy: Device is ONLINE! Device ID:" + signedID (id));
        return false;
    }

    xremoveDeviceProxy (id);
    return true;
}

//==============================================================================
void XDanteDeviceProxyManager::XaddKnownDevice (juce::uint64 key, const XDanteDeviceID& saved)
{
    struct Interface
    {
        XDanteMacAddress mac {};
        XDanteIPv4 ip {};
    };

    // Everything needed is copied out of saved first, because the work may run after this call has
    // returned and saved may be gone by then.
    const auto name = saved.XgetName();
    const auto vendorName = saved.XgetDanteVendorName();
    const auto manufacturerId = saved.XgetDanteManufacturerID();
    const auto modelName = saved.XgetDanteModelName();
    const auto modelId = saved.XgetDanteModelID();
    const auto productVersion = saved.XgetDanteProductVersion();
    const auto numIn = (int) saved.XgetDanteNumIn();
    const auto numOut = (int) saved.XgetDanteNumOut();
    const auto count = (int) saved.XgetDanteNumInterface();
    // A negative count gives an empty vector instead of a huge size after the cast to size_t; the
    // loops then run zero times.
    std::vector<Interface> interfaces ((size_t) juce::jmax (0, count));

    for (int i = 0; i < count; ++i)
    {
        // An address that is not known leaves the zeros of the initialiser in place.
        if (auto* mac = saved.XgetDanteDeviceMac (i))
            std::memcpy (interfaces[(size_t) i].mac.data(), mac, 6);

        if (auto* ip = saved.XgetDanteDeviceIP (i))
            std::memcpy (interfaces[(size_t) i].ip.data(), ip, 4);
    }

    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        // The order matters. The manufacturer data makes the proxy if there is none, whereas
        // numberOfIOChanged only looks it up and would log an error. The counts come next, so that
        // the first interface event, which brings the key, can usually announce a device with both
        // already stored.
        m.manufacturerInfoChanged (name, vendorName, manufacturerId, modelName, modelId, productVersion);
        m.numberOfIOChanged (name, numIn, numOut);

        for (int i = 0; i < count; ++i)
        {
            // With two interfaces, the event for interface 0 moves the proxy to its key, and the
            // one for interface 1 then finds the same proxy by name and by key. Each link is
            // entered as down with speed 0 until a live event reports otherwise.
            m.interfaceAddressChanged (name, key, count, i, interfaces[(size_t) i].mac, interfaces[(size_t) i].ip);
            m.interfaceLinkChanged (name, key, i, false, 0);
        }
    });
}

//==============================================================================
void XDanteDeviceProxyManager::onlineStatusChanged (const juce::String& name, bool online)
{
    auto* proxy = XgetDeviceProxyByName (name);
    bool announce = false;

    if (proxy != nullptr)
    {
        const juce::ScopedLock sl (lock);
        // Tested again here because the answer can change without a new update to the proxy: when
        // monitoring becomes unavailable, a device with channel counts but no manufacturer data
        // becomes ready to show.
        announce = takeAnnouncement (*proxy);
    }
    else
    {
        proxy = createDeviceProxy (name);
    }

    if (proxy == nullptr)
        return;

    // Announced before the status is stored, so that listeners already know the proxy when its
    // online change is sent.
    if (announce)
        announceAdded (*proxy);

    proxy->XdeviceOnlineStatusUpdate (name, online);
}

void XDanteDeviceProxyManager::manufacturerInfoChanged (const juce::String& name, const juce::String& vendorName,
                                                        juce::uint64 manufacturerId, const juce::String& modelName,
                                                        juce::uint64 modelId, const juce::String& productVersion)
{
    auto* proxy = XgetDeviceProxyByName (name);

    if (proxy == nullptr)
        proxy = createDeviceProxy (name);

    if (proxy == nullptr)
        return;

    proxy->XdeviceManufacturerInfoUpdate (name, vendorName, manufacturerId, modelName, modelId, productVersion);
    bool announce = false;

    {
        const juce::ScopedLock sl (lock);
        // Set after the data has been stored and before the test, which reads it. A proxy whose
        // counts came earlier is shown here, even under an allocator ID if no key has come yet;
        // rekeyShown moves it later.
        proxy->setManufacturerInfoReceived (true);
        announce = takeAnnouncement (*proxy);
    }

    if (announce)
        announceAdded (*proxy);
}

void XDanteDeviceProxyManager::interfaceAddressChanged (const juce::String& name, juce::uint64 key, int count, int index,
                                                        const XDanteMacAddress& mac, const XDanteIPv4& ip)
{
    XDanteDeviceProxy* proxy = nullptr;
    XDanteDeviceProxy* renamed = nullptr;
    XDanteDeviceProxy* shownUnkeyed = nullptr;
    bool announce = false;

    {
        const juce::ScopedLock sl (lock);
        auto* byName = findByNameLocked (name);
        auto* byKey = findByIDLocked (key);

        // Known by name but not by key: the key is new for this proxy. If it is already shown, the
        // re-keying waits until the lock is released, since listeners must be told; otherwise it
        // is done here. Known by key only: the device has changed its name.
        if (byName != nullptr && byKey == nullptr && isShownWithoutKey (*byName))
            shownUnkeyed = byName;
        else if (byName != nullptr && byKey == nullptr)
            announce = rekeyLocked (*byName, key, name);
        else if (byName == nullptr && byKey != nullptr)
            renamed = byKey;

        // When name and key lead to different proxies, the name decides and neither entry is
        // changed.
        proxy = byName != nullptr ? byName : byKey;
    }

    if (shownUnkeyed != nullptr)
        announce = rekeyShown (*shownUnkeyed, key, name);

    // The old name is taken from the identity. If the new name is empty the rename is refused, and
    // the update below still reaches the proxy found by its key.
    if (renamed != nullptr)
        if (auto* identity = renamed->getDeviceIdentity())
            xrenameDeviceProxy (*renamed, identity->XgetName(), name);

    // The new proxy gets an allocator ID, not key. The next address or link event with this name
    // finds it by name and re-keys it.
    if (proxy == nullptr)
        proxy = createDeviceProxy (name);

    if (proxy == nullptr)
        return;

    // Stored before the announcement, so that added listeners can already read the address.
    proxy->XdeviceInterfaceUpdateHandler (count, index, mac, ip);

    if (announce)
        announceAdded (*proxy);
}

void XDanteDeviceProxyManager::interfaceLinkChanged (const juce::String& name, juce::uint64 key, int index, bool linkUp,
                                                     juce::uint32 speed)
{
    XDanteDeviceProxy* proxy = nullptr;
    XDanteDeviceProxy* shownUnkeyed = nullptr;
    bool announce = false;

    {
        const juce::ScopedLock sl (lock);
        auto* byName = findByNameLocked (name);
        auto* byKey = findByIDLocked (key);

        // Same choice as for an address event, except that a proxy found by both name and key gets
        // another chance to be announced, and one found by key alone is not marked for renaming.
        if (byName != nullptr && byKey == nullptr && isShownWithoutKey (*byName))
            shownUnkeyed = byName;
        else if (byName != nullptr && byKey == nullptr)
            announce = rekeyLocked (*byName, key, name);
        else if (byName != nullptr)
            announce = takeAnnouncement (*byName);

        // Under a known key with a new name the proxy keeps its name: only
        // an address event renames.
        proxy = byName != nullptr ? byName : byKey;
    }

    if (shownUnkeyed != nullptr)
        announce = rekeyShown (*shownUnkeyed, key, name);

    if (proxy == nullptr)
        proxy = createDeviceProxy (name);

    if (proxy == nullptr)
        return;

    proxy->XdeviceInterfaceOnlineStatusUpdateHandler (index, linkUp, (juce::int32) speed);

    if (announce)
        announceAdded (*proxy);
}

void XDanteDeviceProxyManager::numberOfIOChanged (const juce::String& name, int receiveChannels, int transmitChannels)
{
    // Does not make a proxy: counts for an unknown name are logged and dropped.
    auto* proxy = proxyForUpdate (name, "XdeviceNumberOfDanteIOUpdateHandler");

    if (proxy == nullptr)
        return;

    proxy->XdeviceNumberOfIOUpdate (receiveChannels, transmitChannels);
    bool announce = false;

    {
        const juce::ScopedLock sl (lock);
        // Must precede the calls below, since takeAnnouncement refuses a proxy without channel
        // counts.
        proxy->setIOCountReceived (true);

        if (auto* identity = proxy->getDeviceIdentity())
        {
            // Under a device key this call can already agree to the announcement. Under an
            // allocator ID it returns false, and only the test below can show the device.
            announce = xaddDeviceProxy (identity->XgetID(), name, *proxy);

            // Without a monitoring server no device key comes: the device is shown under the ID it has.
            if (! announce && ! isDeviceKey (identity->XgetID()) && XDanteBase::isMonitoringUnavailable())
                announce = takeAnnouncement (*proxy);
        }
    }

    if (announce)
        announceAdded (*proxy);
}

// Takes and releases the lock inside the lookup. A null loggedOperation makes a missing proxy
// silent; otherwise that text names the update in the error line.
XDanteDeviceProxy* XDanteDeviceProxyManager::proxyForUpdate (const juce::String& name, const char* loggedOperation) const
{
    auto* proxy = XgetDeviceProxyByName (name);

    if (proxy == nullptr && loggedOperation != nullptr)
        logLine (XUtility::XlogError, "XDanteDeviceProxyManager->" + juce::String (loggedOperation)
                                          + ": Cannot find device Proxy: " + XUtility::escapeForLog (name));

    return proxy;
}

//==============================================================================
void XDanteDeviceProxyManager::XdeviceDanteOnlineStatusChangedHandler (const juce::String& deviceName, bool online)
{
    // The lambda copies the values behind the reference parameters, so the caller's strings need
    // not outlive the call. It works through m and does not use this, which might be gone at
    // delivery.
    onMessageThread ([=] (XDanteDeviceProxyManager& m) { m.onlineStatusChanged (deviceName, online); });
}

void XDanteDeviceProxyManager::XdeviceDanteManufacturerInfoChangedHandler (const juce::String& deviceName, const juce::String& vendorName,
                                                                          juce::uint64 manufacturerId,
                                                                          const juce::String& manufacturerModelName,
                                                                          juce::uint64 modelId, const juce::String& productVersion)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        m.manufacturerInfoChanged (deviceName, vendorName, manufacturerId, manufacturerModelName, modelId, productVersion);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteInterfaceAddressChangedHandler (const juce::String& deviceName, juce::uint64 deviceId,
                                                                          int interfaceCount, int interfaceIndex,
                                                                          const XDanteMacAddress& macAddress,
                                                                          const XDanteIPv4& ipAddress)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        m.interfaceAddressChanged (deviceName, deviceId, interfaceCount, interfaceIndex, macAddress, ipAddress);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteInterfaceLinkChangedHandler (const juce::String& deviceName, juce::uint64 deviceId,
                                                                       int interfaceIndex, bool linkUp, juce::uint32 linkSpeed)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m) { m.interfaceLinkChanged (deviceName, deviceId, interfaceIndex, linkUp, linkSpeed); });
}

void XDanteDeviceProxyManager::XdeviceNumberOfDanteIOUpdateHandler (const juce::String& deviceName, int receiveChannels,
                                                                   int transmitChannels)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m) { m.numberOfIOChanged (deviceName, receiveChannels, transmitChannels); });
}

void XDanteDeviceProxyManager::monitoringAvailabilityChanged (bool)
{
    onMessageThread ([] (XDanteDeviceProxyManager& m)
    {
        juce::Array<XDanteDeviceProxy*> proxies;

        {
            // The pointers are copied so that the lock is free while the proxies run; iterating
            // ownedProxies directly would also break if a call added or removed a proxy.
            const juce::ScopedLock sl (m.lock);
            proxies.addArray (m.ownedProxies);
        }

        for (auto* proxy : proxies)
            proxy->monitoringAvailabilityChanged();
    });
}

// The updates that need a proxy already made: silently dropped without one
// (logged for the channel updates).

void XDanteDeviceProxyManager::XdeviceDanteInterfaceConfigChangedHandler (const juce::String& deviceName, int interfaceIndex,
                                                                         const XDanteIPv4& subnetMask, const XDanteIPv4& gateway,
                                                                         const XDanteIPv4& dnsServer, bool dhcp)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, nullptr))
            proxy->XdeviceInterfaceDetailUpdate (interfaceIndex, subnetMask, gateway, dnsServer, dhcp);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteVersionsChangedHandler (const juce::String& deviceName, const juce::String& modelName,
                                                                  const juce::String& softwareVersion,
                                                                  const juce::String& firmwareVersion, juce::int32 capabilityMask)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        // The cast keeps the bit pattern, so a mask of -1 arrives as 0xFFFFFFFF.
        if (auto* proxy = m.proxyForUpdate (deviceName, nullptr))
            proxy->XdeviceVersionsUpdate (modelName, softwareVersion, firmwareVersion, (juce::uint32) capabilityMask);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteSampleRateChangedHandler (const juce::String& deviceName, juce::uint64 sampleRate,
                                                                    const juce::Array<juce::uint64>& availableSampleRates)
{
    // The list of rates is copied with the other arguments, so the caller may change or free its
    // own at once.
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, nullptr))
            proxy->XdeviceSampleRateUpdate (sampleRate, availableSampleRates);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteEncodingChangedHandler (const juce::String& deviceName, juce::uint64 encoding,
                                                                  const juce::Array<juce::uint64>& availableEncodings)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, nullptr))
            proxy->XdeviceEncodingUpdate (encoding, availableEncodings);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteClockingChangedHandler (const juce::String& deviceName, juce::int32 servoState,
                                                                  bool preferredMaster, juce::uint32 clockingWord,
                                                                  juce::uint32 clockingExtWord, juce::int16 clockingExtField)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, nullptr))
            proxy->XdeviceClockingUpdate (servoState, preferredMaster, clockingWord, clockingExtWord, clockingExtField);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteClockStateChangedHandler (const juce::String& deviceName, int portIndex,
                                                                    juce::int32 clockState)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, nullptr))
            proxy->XdeviceClockingStateUpdate (portIndex, clockState);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteInterfaceStatisticsChangedHandler (const juce::String& deviceName, int interfaceIndex,
                                                                             juce::uint32 txErrors, juce::uint32 txUtilisation,
                                                                             juce::uint32 rxErrors, juce::uint32 rxUtilisation,
                                                                             juce::uint16 interfaceFlags)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, nullptr))
            proxy->XdeviceIfstatUpdate (interfaceIndex, txErrors, txUtilisation, rxErrors, rxUtilisation, interfaceFlags);
    });
}

void XDanteDeviceProxyManager::XdeviceDantePropertyInfoChangedHandler (const juce::String& deviceName, juce::uint64 latencyUs,
                                                                      juce::uint64 framesPerPacket, juce::uint64 minLatencyUs)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, nullptr))
            proxy->XdevicePropertyInfoUpdate (latencyUs, framesPerPacket, minLatencyUs);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteTransmitChannelNameChangedHandler (const juce::String& deviceName, int channel,
                                                                             const juce::String& name, const juce::String& label)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, "XdeviceDanteTransmitChannelNameChangedHandler"))
            proxy->XdeviceDanteTransmitChannelNameChanged (channel, name, label);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteTransmitChannelInfoChangedHandler (const juce::String& deviceName, int channel,
                                                                             const dr_format_t* format, bool enabled, bool muted)
{
    // Only the pointer is copied, not the format behind it. The proxy's channel table holds such
    // pointers too, so the format must stay alive after this call and not just until the work has
    // run.
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, "XdeviceDanteTransmitChannelInfoChangedHandler"))
            proxy->XdeviceDanteTransmitChannelInfoChanged (channel, format, enabled, muted);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteReceiveChannelNameChangedHandler (const juce::String& deviceName, int channel,
                                                                            const juce::String& name)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, "XdeviceDanteReceiveChannelNameChangedHandler"))
            proxy->XdeviceDanteReceiveChannelNameChanged (channel, name);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteReceiveChannelConnectionChangedHandler (const juce::String& deviceName, int channel,
                                                                                  const juce::String& connection)
{
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, "XdeviceDanteReceiveChannelConnectionChangedHandler"))
            proxy->XdeviceDanteReceiveChannelConnectionChanged (channel, connection);
    });
}

void XDanteDeviceProxyManager::XdeviceDanteReceiveChannelInfoChangedHandler (const juce::String& deviceName, int channel,
                                                                            const dr_format_t* format, bool muted)
{
    // The same lifetime rule holds for the receive format, whose pointer can end up in the receive
    // channel table.
    onMessageThread ([=] (XDanteDeviceProxyManager& m)
    {
        if (auto* proxy = m.proxyForUpdate (deviceName, "XdeviceDanteReceiveChannelInfoChangedHandler"))
            proxy->XdeviceDanteReceiveChannelInfoChanged (channel, format, muted);
    });
}
